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

#include <QDate>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The dossier's bank account the payments are made from: the first active one, else a new one.
qint64 Banque(TServiceQelPaieCT &Service)
{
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

// The URSSAF fund of the DSN base, made once.
const auto LibelleUrssaf = u"URSSAF Île-de-France"_s;
const auto SiretUrssaf = u"78861779300013"_s;

qint64 Caisse(TServiceQelPaieCT &Service)
{
    const auto caisses = Service.RecupCaisses();
    for (const TCaisse *c : *caisses)
        if (c->TypeCaisse() == TCaisse::tcUrssaf)
            return c->Id();
    TCaisse c;
    c.SetLibelle(LibelleUrssaf);
    c.SetOpsId(SiretUrssaf);
    c.SetTypeCaisse(TCaisse::tcUrssaf);
    Service.Stocker(c);
    return c.Id();
}

// Lines of the slip: contribution code, base qualifier and rate; their base is the declaration's
// uncapped liable bases, which the production took from the payslips.
struct TLigne
{
    const char16_t *Code;
    const char16_t *Qualifiant;
    double Taux;
};
const TLigne Lignes[] = {
    {u"100", u"920", 0.226},
    {u"260", u"920", 0.098},
    {u"332", u"920", 0.004},
};

} // namespace

bool DeclarationDemo::Completer(TServiceQelPaieCT &Service, qint64 DsnId)
{
    const auto declarees = Service.RecupDeclarationCaissesParDsnId(DsnId);
    for (const TDeclarationCaisse *dc : *declarees)
        if (dc->TypeCaisse() == TCaisse::tcUrssaf)
            return false;
    const auto dsn = Service.RecupDsnDossier(DsnId);
    const QDate mois = DateSerial::ToQDate(dsn->DateMois());
    const TDateTime debut = DateSerial::FromQDate(QDate(mois.year(), mois.month(), 1));
    const TDateTime fin = DateSerial::FromQDate(QDate(mois.year(), mois.month(), 1).addMonths(1).addDays(-1));
    Service.EnTransaction([&] {
        const qint64 banque = Banque(Service);
        const qint64 caisseId = Caisse(Service);
        TContratCaisse contrat;
        contrat.SetCaisseId(caisseId);
        contrat.SetEtablissementId(dsn->EtablissementId());
        contrat.SetReference(u"URSSAF"_s);
        contrat.SetLibelle(LibelleUrssaf);
        Service.Stocker(contrat);
        TDeclarationCaisse caisse;
        caisse.SetDsnId(DsnId);
        caisse.SetCaisseId(caisseId);
        caisse.SetLibelle(LibelleUrssaf);
        caisse.SetOpsId(SiretUrssaf);
        caisse.SetTypeCaisse(TCaisse::tcUrssaf);
        Service.Stocker(caisse);
        TDeclarationContratCaisse adhesion;
        adhesion.SetDeclarationCaisseId(caisse.Id());
        adhesion.SetContratCaisseId(contrat.Id());
        adhesion.SetLibelle(LibelleUrssaf);
        Service.Stocker(adhesion);
        TBordereauCotisation bordereau;
        bordereau.SetDeclarationContratCaisseId(adhesion.Id());
        bordereau.SetDateDebRatt(debut);
        bordereau.SetDateFinRatt(fin);
        Service.Stocker(bordereau);
        double assiette = 0;
        const auto bases = Service.RecupBaseAssujettiesParDsnId(DsnId);
        for (const TBaseAssujettie *b : *bases)
            if (b->Code() == u"03"_s && !b->Exclure())
                assiette += b->Montant();
        double total = 0;
        int ordre = 0;
        for (const TLigne &l : Lignes) {
            const double montant = std::round(assiette * l.Taux * 100) / 100;
            TCotisationAgregee ca;
            ca.SetBordereauCotisationId(bordereau.Id());
            ca.SetCode(QString::fromUtf16(l.Code));
            ca.SetAssQual(QString::fromUtf16(l.Qualifiant));
            ca.SetAssMontantCalc(assiette);
            ca.SetCotMontantCalc(montant);
            ca.SetOrdre(++ordre);
            Service.Stocker(ca);
            total += montant;
        }
        TVersementOps versement;
        versement.SetDeclarationCaisseId(caisse.Id());
        versement.SetBanqueId(banque);
        versement.SetMontantCalc(total);
        versement.SetDateDeb(debut);
        versement.SetDateFin(fin);
        versement.SetModePaiment(u"05"_s);
        Service.Stocker(versement);
        // The first employee was off sick from the 10th to the 20th, with subrogation.
        const auto salaries = Service.RecupDeclarationSalariesParDsnId(DsnId);
        if (!salaries->IsEmpty()) {
            TDeclarationArretTravail arret;
            arret.SetDsnId(DsnId);
            arret.SetSalarieId(salaries->Items(0)->SalarieId());
            arret.SetMotifDeb(u"01"_s);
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
                if (ct->SalarieId() != arret.SalarieId())
                    continue;
                ct->SetInclure(true);
                Service.Stocker(*ct);
                TDeclarationSuspensionTravail conge;
                conge.SetDsnId(DsnId);
                conge.SetContratId(ct->ContratId());
                conge.SetMotif(u"301"_s);
                conge.SetDateDeb(DateSerial::FromQDate(QDate(mois.year(), mois.month(), 22)));
                conge.SetDateFin(DateSerial::FromQDate(QDate(mois.year(), mois.month(), 26)));
                Service.Stocker(conge);
                TQelListe<TListeDeclarationModifContrat> changements(true);
                auto *statut = new TListeDeclarationModifContrat();
                statut->SetDeclarationContratId(ct->Id());
                statut->SetRubrique(u"S21.G00.41.002"_s);
                statut->SetDateValeurs(mois.toString(u"yyyyMM01"_s) + u"=04"_s);
                changements.Add(statut);
                Service.SauverListeDeclarationModifContrats(changements);
                break;
            }
        }
    });
    return true;
}
