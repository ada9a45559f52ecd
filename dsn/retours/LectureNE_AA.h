/*
 * Declares the records and the two readers through which callers use an envelope: the outer reader
 * owns the nested ones, and these own their lists. Reading is finished when a constructor returns,
 * and the public methods are const, so callers just query the result. References handed out belong
 * to the reader and end with it.
 */
#pragma once

#include "base/Currency.h"
#include "dsn/retours/LectureNE.h"

#include <QList>

#include <memory>
#include <vector>

// The AGIRC-ARRCO envelope and the detailed reports it carries as XML text.

struct TNoeudPaiement
{
    QString FDateDebutPeriodeRattachement, FDateFinPeriodeRattachement, FDatePaiement, FIdOrganisme,
        FIdEntite, FLibelleBIC, FLibelleIBAN, FModePaiement, FSIRETPayeur, FLibelleGPS;
    Currency FMontantVersement;
};

// Filled by position from a braced list, as is TNoeudEditique: swapping two text fields still
// compiles but puts values in the wrong place.
struct TNoeudContrat
{
    QString FCodeStatutCategoriel, FLibelleStatutCategoriel;
    int FNombreContrat = 0;
};

struct TNoeudEditique
{
    QString FAdresseMail, FAdresseTelephone, FCodeGPS, FLibelleGPS, FAdresseWeb;
};

class TLectureNE_AA_CRE : public TLectureNE
{
public:
    // Reads the detailed report from its XML text, parsed as the text it is: no re-encoding, so no
    // character is lost.
    explicit TLectureNE_AA_CRE(const QString &ContenuFichier);

    QString Serialize() const override;

    // Test this before using the totals or the headcount; when false, they were not read from the
    // report.
    bool PresenceInfosDSN() const { return FPresenceInfosDSN; }
    Currency MontantTotalAgirc() const { return FMontantTotalAgirc; }
    Currency MontantTotalArrco() const { return FMontantTotalArrco; }
    int NbSalariesDeclares() const { return FNbSalariesDeclares; }
    int NbPaiements() const { return int(FListePaiements.size()); }
    int NbContrats() const { return int(FListeContrats.size()); }
    int NbEditiques() const { return int(FListeEditiques.size()); }
    // Index must run from 0 to the matching count minus one; QList::at checks it by assertion, not
    // by an exception.
    const TNoeudPaiement &RecupererNoeudPaiement(int Index) const { return FListePaiements.at(Index); }
    const TNoeudContrat &RecupererNoeudContrat(int Index) const { return FListeContrats.at(Index); }
    const TNoeudEditique &RecupererNoeudEditique(int Index) const { return FListeEditiques.at(Index); }

protected:
    void InterpreterXML() override;

private:
    bool FPresenceInfosDSN = false;
    Currency FMontantTotalAgirc, FMontantTotalArrco;
    int FNbSalariesDeclares = 0;
    QList<TNoeudPaiement> FListePaiements;
    QList<TNoeudContrat> FListeContrats;
    QList<TNoeudEditique> FListeEditiques;
};

class TLectureNE_AA : public TLectureNE
{
public:
    explicit TLectureNE_AA(const QString &Chemin);
    ~TLectureNE_AA() override;

    QString Serialize() const override;

    bool PresenceRetourNOT() const { return FPresenceRetourNOT; }
    int NbCRM() const { return int(FListeCRM.size()); }
    // A negative Index becomes a huge size_t, so vector::at throws std::out_of_range for it as for
    // one past the end.
    const TLectureNE_AA_CRE &RecupererListeCRM(int Index) const { return *FListeCRM.at(size_t(Index)); }

protected:
    void InterpreterXML() override;

private:
    bool FPresenceRetourNOT = false;
    // Readers cannot be copied, hence the pointers, and a std::vector because QList needs copyable
    // elements.
    std::vector<std::unique_ptr<TLectureNE_AA_CRE>> FListeCRM;
};
