#pragma once

#include <QObject>

// The same work as the benchmark's component type, reached through Qt's own by-name dispatch.
class CompteurQt : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Nom READ Nom WRITE SetNom)

public:
    QString Nom() const { return FNom; }
    void SetNom(const QString &Valeur) { FNom = Valeur; }
    Q_INVOKABLE int Ajouter(int a, int b) { return a + b; }

private:
    QString FNom;
};
