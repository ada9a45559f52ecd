#pragma once

#include "dsn/retours/LectureNE.h"

#include <QList>

// The business report of a complementary organism: its declarations and their business returns,
// all read from attributes.

enum TCodeRetourDSN : quint8 {
    crdAcceptee,
    crdAccepteeErreursNonBloquantes,
    crdPartiellementAcceptee,
    crdRefusee
};

struct TNoeudRetourMetier
{
    int FNbErreursSimilaires = 0;
    QString FCodeRetour, FLibelleCodeRetour, FDescriptionRetour, FRubriqueRetour, FLibelleRubriqueRetour,
        FValeurRubrique, FLibelleValeurRubrique, FValeurCorrigeeAttendue, FLibelleValeurAttendue,
        FDateEvenement;
};

struct TNoeudDeclaration
{
    QString FCodeOc, FCodeDeleg, FNbSal, FComplementRetour;
    int FCodeRetour = crdAcceptee; // a value of TCodeRetourDSN as the report gives it, possibly outside it
    QList<TNoeudRetourMetier> FListeRetoursMetier;
};

class TLectureNE_OC : public TLectureNE
{
public:
    explicit TLectureNE_OC(const QString &Chemin);

    QString Serialize() const override;

    // "2 - Declaration partiellement acceptée : ..."; a code outside the four is written as its number.
    static QString LibelleCodeRetour(int Code);

    const QString &IdFlux() const { return FIdFlux; }
    const QString &TypeCRM() const { return FTypeCRM; }
    int NbDeclarations() const { return int(FListeDeclaration.size()); }
    const TNoeudDeclaration &RecupererNoeudDeclaration(int Index) const
    {
        return FListeDeclaration.at(Index);
    }

protected:
    void InterpreterXML() override;

private:
    QString FIdFlux, FTypeCRM;
    QList<TNoeudDeclaration> FListeDeclaration;
};
