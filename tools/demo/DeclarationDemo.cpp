/*
 * Completes one monthly declaration in three steps, each guarded by what the declaration already
 * holds. Without an URSSAF fund, it adds up the liable bases, works out the contribution lines and
 * has them declared. Payments without a bank account then receive the dossier's. Last, if there is
 * an employee and no sick leave yet, the first employee gets a sick leave, and their contract a
 * training leave and a status change, in one transaction.
 */
#include "tools/demo/DeclarationDemo.h"

#include "base/DateSerial.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "model/entities/Banque.h"
#include "model/entities/Caisse.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Cotisations.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/DeclarationSalarie.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/ListeDeclarationModifContrat.h"
#include "model/entities/Versement.h"
#include "suite/production/CotisationsUrssaf.h"

#include <QDate>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The dossier's bank account the payments are made from: the first active one, else a new one.
qint64 Banque(TServiceQelPaieCT &Service)
{
    // Completer asks for the account several times and expects the same one back, which is why a
    // new account is created active: the next call finds it in this loop instead of adding
    // another.
    const auto banques = Service.RecupBanques();
    for (const TBanque *b : *banques)
        if (b->Active())
            return b->Id();
    TBanque banque;
    banque.SetLib(u"Compte courant"_s);
    banque.SetIban(u"FR7630004000031234567890143"_s);
    banque.SetBic(u"BNPAFRPPXXX"_s);
    banque.SetActive(true);
    Service.Stocker(banque);
    return banque.Id();
}

// The URSSAF of the declarations made without payslips.
const auto LibelleUrssaf = u"URSSAF Île-de-France"_s;
const auto SiretUrssaf = u"78861779300013"_s;

// Lines of the slip of a declaration made without payslips: contribution code, base qualifier and
// rate, on the declaration's uncapped liable bases.
struct TLigne
{
    const char16_t *Code;
    const char16_t *Qualifiant;
    // A fraction of the base, not a percentage: 0.226 is 22.6 %.
    double Taux;
};
// On a base of 2250 these lines give 508.50, 220.50 and 9.00.
const TLigne Lignes[] = {
    {u"100", u"920", 0.226},
    {u"260", u"920", 0.098},
    {u"332", u"920", 0.004},
};

// Funds of other types do not count, so a declaration that holds none but those still gets its
// URSSAF.
bool AUrssaf(TServiceQelPaieCT &Service, qint64 DsnId)
{
    const auto declarees = Service.RecupDeclarationCaissesParDsnId(DsnId);
    for (const TDeclarationCaisse *dc : *declarees)
        if (dc->TypeCaisse() == TCaisse::tcUrssaf)
            return true;
    return false;
}

} // namespace

bool DeclarationDemo::Completer(TServiceQelPaieCT &Service, qint64 DsnId)
{
    // Follows the fund alone: giving an account to existing payments does not change what is
    // returned.
    bool ajoute = false;
    if (!AUrssaf(Service, DsnId)) {
        double assiette = 0;
        const auto bases = Service.RecupBaseAssujettiesParDsnId(DsnId);
        // Excluded bases and those of other codes are left out; if none remains, the lines are
        // still declared, with amounts of 0.
        for (const TBaseAssujettie *b : *bases)
            if (b->Code() == u"03"_s && !b->Exclure())
                assiette += b->Montant();
        QList<CotisationsUrssaf::TLigne> lignes;
        for (const TLigne &l : Lignes)
            lignes << CotisationsUrssaf::TLigne{QString::fromUtf16(l.Code), QString::fromUtf16(l.Qualifiant),
                                                0, assiette, std::round(assiette * l.Taux * 100) / 100};
        // The id is not needed here; the call makes sure that an active account exists before the
        // fund is declared.
        Banque(Service);
        ajoute = CotisationsUrssaf::Declarer(Service, DsnId, {LibelleUrssaf, SiretUrssaf}, lignes);
    }
    // The payments to organisms the production declared are made from the dossier's account.
    const auto paiements = Service.RecupVersementOpssParDsnId(DsnId);
    // Read after the fund is declared, so that a payment written with it is included. A payment
    // that already has an account keeps it.
    for (TVersementOps *v : *paiements)
        if (v->BanqueId() == 0) {
            v->SetBanqueId(Banque(Service));
            Service.Stocker(*v);
        }
    const auto salaries = Service.RecupDeclarationSalariesParDsnId(DsnId);
    // One sick leave, whoever's it is, is enough to stop here. The employee test also protects
    // Items(0) below.
    if (salaries->IsEmpty() || !Service.RecupDeclarationArretsParDsnId(DsnId)->IsEmpty())
        return ajoute;
    const auto dsn = Service.RecupDsnDossier(DsnId);
    const QDate mois = DateSerial::ToQDate(dsn->DateMois());
    // The sick leave is what marks this step as done. Stored without the contract's changes, it
    // would make the next run skip them, hence a single transaction.
    Service.EnTransaction([&] {
        const qint64 banque = Banque(Service);
        // The first employee was off sick from the 10th to the 20th, with subrogation.
        {
            TDeclarationArretTravail arret;
            arret.SetDsnId(DsnId);
            arret.SetSalarieId(salaries->Items(0)->SalarieId());
            arret.SetMotifDeb(u"01"_s);
            // The 9th is the day before the leave begins; the subrogation covers the leave itself,
            // from the 10th to its expected end on the 20th.
            arret.SetDateDjtp(DateSerial::FromQDate(QDate(mois.year(), mois.month(), 9)));
            arret.SetDateFinPrev(DateSerial::FromQDate(QDate(mois.year(), mois.month(), 20)));
            arret.SetSubrogation(true);
            arret.SetDateDebSub(DateSerial::FromQDate(QDate(mois.year(), mois.month(), 10)));
            arret.SetDateFinSub(arret.DateFinPrev());
            arret.SetBanqueId(banque);
            Service.Stocker(arret);
            // Their contract is declared (included), with a training leave in the last week and the
            // employee's previous conventional status until the month's first day.
            const auto contrats = Service.RecupDeclarationContratsParDsnId(DsnId);
            for (TDeclarationContrat *ct : *contrats) {
                // The employee's first contract in the list is the one changed, and the loop then
                // stops. If they have none here, the sick leave is stored alone.
                if (ct->SalarieId() != arret.SalarieId())
                    continue;
                ct->SetInclure(true);
                Service.Stocker(*ct);
                TDeclarationSuspensionTravail conge;
                conge.SetDsnId(DsnId);
                conge.SetContratId(ct->ContratId());
                conge.SetMotif(u"301"_s);
                // These days come after the sick leave's end on the 20th, so the two absences do
                // not overlap, and they exist in February too.
                conge.SetDateDeb(DateSerial::FromQDate(QDate(mois.year(), mois.month(), 22)));
                conge.SetDateFin(DateSerial::FromQDate(QDate(mois.year(), mois.month(), 26)));
                Service.Stocker(conge);
                TQelListe<TListeDeclarationModifContrat> changements(true);
                auto *statut = new TListeDeclarationModifContrat();
                // This takes the id of the declaration's own contract record, whereas the training
                // leave above takes ContratId.
                statut->SetDeclarationContratId(ct->Id());
                statut->SetRubrique(u"S21.G00.41.002"_s);
                // The digits 01 pass through the date format unchanged: March 2024 gives
                // "20240301=04", the date of the change and then the earlier value.
                statut->SetDateValeurs(mois.toString(u"yyyyMM01"_s) + u"=04"_s);
                changements.Add(statut);
                Service.SauverListeDeclarationModifContrats(changements);
                break;
            }
        }
    });
    return true;
}
