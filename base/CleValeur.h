#pragma once

#include "base/Currency.h"

#include <QString>
#include <QStringList>

// A list of "key=value" lines; keys are looked up without regard to case. Amounts are written with
// the decimal separator of the format settings.
class TCleValeur : public QStringList
{
public:
    // The key's line is removed when present, then "Cle=Valeur" is appended.
    void Ajouter(const QString &Cle, const QString &Valeur);
    void Ajouter(const QString &Cle, Currency Valeur);
    void Modifier(const QString &Cle, const QString &Valeur) { Ajouter(Cle, Valeur); }
    void Modifier(const QString &Cle, Currency Valeur) { Ajouter(Cle, Valeur); }
    void Supprimer(const QString &Cle);
    void SupprimerTout() { clear(); }
    bool CleExiste(const QString &Cle) const { return IndexCle(Cle) >= 0; }
    // The key's value, empty when the key is absent.
    QString ValeurCle(const QString &Cle) const;
    // The key's value as an amount; 0 when the key is absent, its value empty or not a number.
    Currency ValeurCleCurrency(const QString &Cle) const;

private:
    qsizetype IndexCle(const QString &Cle) const;
};
