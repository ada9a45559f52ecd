#pragma once

#include "base/DateSerial.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TQELDataBase;

// What a document-name mask reads of the report that produces the documents: the dossier, the
// period, the establishment, category and service-team lists with their selections (codes, in list
// and selection order), and the two bases holding the filing plan.
struct TParamsMasque
{
    QString CodeDossier;
    TDateTime DateDebut = 0;
    TDateTime DateFin = 0;
    QStringList Etablissements;
    QStringList EtablissementsChoisis;
    QStringList Categories;
    QStringList CategoriesChoisies;
    QStringList Services;
    QStringList ServicesChoisis;
    TQELDataBase *BaseSuperviseur = nullptr;
    TQELDataBase *BaseCommune = nullptr;
};

// The tags a mask dialog offers, with their labels, in the dialog's order.
struct TEnregCodeMasque
{
    const char16_t *Code;
    const char16_t *Libelle;
};
extern const TEnregCodeMasque CodesMasque[18];

// The name of a document built from the mask of its filing-plan function (PLAN_CLASSEMENT of the
// supervisor base, else of the common payroll base): fixed tags from the report, per-document values
// added by the caller, range tags of the report's selections.
class TMasqueDocument
{
public:
    explicit TMasqueDocument(const TParamsMasque &ParamsEdition)
        : FParamsEdition(ParamsEdition)
    {}

    // Adds or replaces one tag value; a code without brackets gets them, and an end-of-range sentinel
    // ("ZZZZ" for ETAB_FIN...) is stored empty.
    void AjouterCodeValeur(const QString &Code, const QString &Valeur);
    // The document name for the function PlanClassCode; NomDocParDefaut without a mask. Corriger
    // removes the characters file names forbid (path separators among them).
    QString AppliquerMasque(const QString &PlanClassCode, const QString &NomDocParDefaut, bool Corriger);

    // The path of a document named Nom with Extension directly in Dossier. A name that would lead
    // elsewhere (a separator, a parent step, a name of dots) is refused with an exception.
    static QString CheminDocument(const QString &Dossier, const QString &Nom, const QString &Extension);

    const QList<QPair<QString, QString>> &ListeCodeValeur() const { return FListeCodeValeur; }

private:
    QString Masque(TQELDataBase *Base, const QString &PlanClassCode) const;

    QList<QPair<QString, QString>> FListeCodeValeur;
    TParamsMasque FParamsEdition;
};
