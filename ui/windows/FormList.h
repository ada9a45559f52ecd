#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

// Open forms kept under identifiers (compared without regard to case), so that a second request for
// an identifier brings its form back instead of opening another. A form freed elsewhere leaves the
// list by itself; the list frees the forms still registered when it goes, last first.
class TFormList
{
public:
    TFormList();
    TFormList(const TFormList &) = delete;
    TFormList &operator=(const TFormList &) = delete;
    ~TFormList();

    // Registers the form under the identifier; an identifier already registered keeps its form and
    // the new one is not registered.
    void Ajouter(const QString &Identifiant, QWidget *Form);
    // Brings the identifier's form back (restored when minimised, raised); false when none.
    bool Afficher(const QString &Identifiant);

private:
    struct TEntree
    {
        QString Identifiant;
        QPointer<QWidget> Form;
    };
    // The place of the identifier in the sorted list, or where it would go.
    qsizetype Position(const QString &Identifiant, bool &Trouve) const;
    void Retirer(QObject *Form);

    QList<TEntree> FFormList;
    // Context of the connections to the forms' destruction, cut before the list frees them.
    std::unique_ptr<QObject> FContexte;
};
