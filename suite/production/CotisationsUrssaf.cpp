/*
 * Turns a month's payslip lines into URSSAF contribution lines and stores them as the linked
 * records of a declaration. DuMois has the payroll base sum the lines per item, then merges the
 * items that share a code and qualifier in the Codes table. Organisme looks up the fund to pay,
 * and Declarer takes both results and writes the records through the service. The first two read
 * the payroll base and write nothing; Declarer works on the declaration alone and trusts the
 * amounts it is given.
 */
#include "suite/production/CotisationsUrssaf.h"

#include "base/DateSerial.h"
#include "base/QELException.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "dal/engines/MariaDBConnexion.h"
#include "model/entities/Banque.h"
#include "model/entities/Caisse.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Cotisations.h"
#include "model/entities/Declaration.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Halves go away from zero, but on the binary value: 2.5 at 0 decimals gives 3, while 1.005 at 2
// decimals gives 1.00, since 1.005 * 100 falls just under 100.5.
double Arrondi(double Valeur, int Decimales = 2)
{
    const double f = std::pow(10.0, Decimales);
    return std::round(Valeur * f) / f;
}

// The pointer leads into the constant Codes table, so it stays valid and nobody frees it; null
// means the item has no entry, which the caller must test.
const CotisationsUrssaf::TCode *CodeDe(int Rubrique)
{
    for (const CotisationsUrssaf::TCode &c : CotisationsUrssaf::Codes)
        if (c.Rubrique == Rubrique)
            return &c;
    return nullptr;
}

// The organism of type URSSAF of one of the establishment's memberships, in the organisms' table named.
std::optional<CotisationsUrssaf::TOrganisme> OrganismeDe(TMariaDBConnexion &Paie, qint64 EtabId,
                                                         const QString &TableOrganismes)
{
    // With several URSSAF memberships the lowest ADH_ID wins, so the choice is stable from one
    // call to the next. The table name goes into the SQL as it is: a caller passing a qualified
    // name must quote its parts first.
    TMariaDBResultat r(
        Paie,
        u"SELECT COALESCE(o.ORG_LIBELLE, ''), COALESCE(o.ORG_SIRET, '') FROM ADHESION a JOIN "
        "ADHESION_ETAB ae ON ae.ADH_ID = a.ADH_ID JOIN %1 o ON o.ORG_ID = a.ORG_ID WHERE "
        "ae.ETAB_ID = %2 AND TRIM(o.ORG_TYPE) = '%3' ORDER BY a.ADH_ID LIMIT 1"_s.arg(TableOrganismes)
            .arg(EtabId)
            .arg(int(TCaisse::tcUrssaf)),
        true);
    if (!r.Suivant())
        return std::nullopt;
    return CotisationsUrssaf::TOrganisme{r.Texte(0).trimmed(), r.Texte(1).trimmed()};
}

} // namespace

QList<CotisationsUrssaf::TLigne> CotisationsUrssaf::DuMois(TMariaDBConnexion &Paie, qint64 EtabId,
                                                           const QString &Periode)
{
    // One payslip item's totals. The lowest and highest combined rates are both kept because they
    // reveal, without rereading the lines, whether the rate varied.
    struct TSomme
    {
        const TCode *Code;
        double Assiette, Montant, TauxMin, TauxMax;
    };
    QList<TSomme> sommes;
    // The filter takes the whole URSSAF range rather than the table's items, so that an item
    // missing from Codes comes back and is refused below instead of vanishing from the slip.
    // Amounts 3 and 6 are added for the contribution, 2 and 5 for its rate.
    TMariaDBResultat r(
        Paie,
        u"SELECT l.RUB_ID, ROUND(SUM(l.LB_R_MT_1), 2), ROUND(SUM(l.LB_R_MT_3 + l.LB_R_MT_6), 2), "
        "MIN(l.LB_R_MT_2 + l.LB_R_MT_5), MAX(l.LB_R_MT_2 + l.LB_R_MT_5) FROM BULLETIN b JOIN CONTRAT c ON "
        "c.CTT_ID = b.CTT_ID JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE c.ETAB_ID = %1 AND "
        "b.BUL_DATE_DEB LIKE %2 AND COALESCE(b.BUL_PERIODE_REGUL, '') = '' AND l.RUB_ID BETWEEN %3 AND %4 "
        "GROUP BY l.RUB_ID ORDER BY l.RUB_ID"_s.arg(EtabId)
            .arg(Paie.Litteral(Periode + u'%'))
            .arg(PremiereRubrique)
            .arg(DerniereRubrique),
        true);
    while (r.Suivant()) {
        const int rubrique = r.Texte(0).toInt();
        const TCode *code = CodeDe(rubrique);
        if (!code)
            throw Exception(u"La rubrique de cotisation %1 des bulletins de %2 n'a pas de code de cotisation "
                            "URSSAF : le bordereau ne peut pas être établi."_s.arg(rubrique)
                                .arg(Periode.mid(4, 2) + u'/' + Periode.left(4)));
        sommes << TSomme{code, r.Texte(1).toDouble(), r.Texte(2).toDouble(), r.Texte(3).toDouble(),
                         r.Texte(4).toDouble()};
    }
    // One line per code and qualifier, in the table's order (the items of one code summed on its first
    // entry), with its rate when every line of it has the same.
    QList<TLigne> lignes;
    for (const TCode &c : Codes) {
        // Compares the texts, not the pointers: equal literals in two entries need not share an
        // address.
        const auto memeCode = [&c](const TCode *x) {
            return QStringView(x->Code) == QStringView(c.Code) &&
                   QStringView(x->Qualifiant) == QStringView(c.Qualifiant);
        };
        // The range stops before the current entry, so a code and qualifier pair is handled at its
        // first entry and skipped at later ones. 100/920 and 100/921 differ by qualifier and stay
        // two lines.
        if (std::any_of(std::begin(Codes), &c, [&](const TCode &x) { return memeCode(&x); }))
            continue;
        TLigne l{QString::fromUtf16(c.Code), QString::fromUtf16(c.Qualifiant)};
        bool present = false, tauxUnique = true;
        double taux = 0;
        for (const TSomme &s : std::as_const(sommes)) {
            if (!memeCode(s.Code))
                continue;
            if (!present)
                taux = s.TauxMin;
            // The first item found sets the reference rate, and one differing minimum or maximum
            // is enough to drop it: items at 6.9 and 7.3 under one code leave the line without a
            // rate.
            tauxUnique = tauxUnique && s.TauxMin == taux && s.TauxMax == taux;
            present = true;
            l.Assiette += s.Assiette;
            l.Montant += s.Montant;
        }
        // Rounding must come before the zero test below: sums of doubles can leave a tiny residue,
        // as 0.1 + 0.2 - 0.3 does, which would keep an empty line.
        l.Assiette = Arrondi(l.Assiette);
        l.Montant = Arrondi(l.Montant);
        l.Taux = c.AvecTaux && tauxUnique ? Arrondi(taux, 4) : 0;
        // A line with a base but no amount is kept; it is dropped when both are zero.
        if (present && (l.Assiette != 0 || l.Montant != 0))
            lignes << l;
    }
    return lignes;
}

std::optional<CotisationsUrssaf::TOrganisme>
CotisationsUrssaf::Organisme(TMariaDBConnexion &Paie, qint64 EtabId, const QString &BaseCommune)
{
    if (auto o = OrganismeDe(Paie, EtabId, u"ORGANISME"_s))
        return o;
    if (BaseCommune.isEmpty())
        return std::nullopt;
    // The common base may have no such table, and selecting from a missing table is an SQL error,
    // so its presence is checked first.
    TMariaDBResultat t(Paie,
                       u"SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND "
                       "UPPER(TABLE_NAME) = 'ORGANISME'"_s.arg(Paie.Litteral(BaseCommune)),
                       true);
    if (!t.Suivant())
        return std::nullopt;
    // Only the organisms' table changes base here; the memberships are still read from the
    // dossier.
    return OrganismeDe(Paie, EtabId,
                       TMariaDBConnexion::Identifiant(BaseCommune) + u'.' +
                           TMariaDBConnexion::Identifiant(u"ORGANISME"_s));
}

bool CotisationsUrssaf::Declarer(TServiceQelPaieCT &Service, qint64 DsnId, const TOrganisme &Urssaf,
                                 const QList<TLigne> &Lignes)
{
    // This test makes a second call harmless: the declaration's existing URSSAF fund is left as it
    // stands, whatever lines are passed.
    const auto declarees = Service.RecupDeclarationCaissesParDsnId(DsnId);
    for (const TDeclarationCaisse *dc : *declarees)
        if (dc->TypeCaisse() == TCaisse::tcUrssaf)
            return false;
    const auto dsn = Service.RecupDsnDossier(DsnId);
    const QDate mois = DateSerial::ToQDate(dsn->DateMois());
    const QDate premier(mois.year(), mois.month(), 1);
    const TDateTime debut = DateSerial::FromQDate(premier);
    // Stepping back from the next month's first day gives the right end for any month length:
    // February 2024 goes to 1 March, then 29 February.
    const TDateTime fin = DateSerial::FromQDate(premier.addMonths(1).addDays(-1));
    // One transaction for the whole chain: a fund stored without its slip would make the test
    // above refuse the next attempt. Parents are stored before children, since each child needs
    // the Id its parent has once stored.
    Service.EnTransaction([&] {
        qint64 caisseId = 0;
        // The lists are held for the loop: a range over a temporary list would free it first.
        const auto caisses = Service.RecupCaisses();
        // There is no early exit, so the last matching fund is kept if several share the SIRET; 0
        // stands for none found.
        for (const TCaisse *c : *caisses)
            if (c->TypeCaisse() == TCaisse::tcUrssaf && c->OpsId() == Urssaf.Siret)
                caisseId = c->Id();
        if (caisseId == 0) {
            TCaisse c;
            c.SetLibelle(Urssaf.Libelle);
            c.SetOpsId(Urssaf.Siret);
            c.SetTypeCaisse(TCaisse::tcUrssaf);
            Service.Stocker(c);
            caisseId = c.Id();
        }
        qint64 contratId = 0;
        const auto contrats = Service.RecupContratCaisses();
        // The contract must match both the fund and the establishment, as one fund can serve
        // several establishments.
        for (const TContratCaisse *c : *contrats)
            if (c->CaisseId() == caisseId && c->EtablissementId() == dsn->EtablissementId())
                contratId = c->Id();
        if (contratId == 0) {
            TContratCaisse contrat;
            contrat.SetCaisseId(caisseId);
            contrat.SetEtablissementId(dsn->EtablissementId());
            contrat.SetReference(u"URSSAF"_s);
            contrat.SetLibelle(Urssaf.Libelle);
            Service.Stocker(contrat);
            contratId = contrat.Id();
        }
        TDeclarationCaisse caisse;
        caisse.SetDsnId(DsnId);
        caisse.SetCaisseId(caisseId);
        caisse.SetLibelle(Urssaf.Libelle);
        caisse.SetOpsId(Urssaf.Siret);
        caisse.SetTypeCaisse(TCaisse::tcUrssaf);
        Service.Stocker(caisse);
        // This record joins the declaration's fund to the contract, and the slip below hangs from
        // it rather than from the fund.
        TDeclarationContratCaisse adhesion;
        adhesion.SetDeclarationCaisseId(caisse.Id());
        adhesion.SetContratCaisseId(contratId);
        adhesion.SetLibelle(Urssaf.Libelle);
        Service.Stocker(adhesion);
        TBordereauCotisation bordereau;
        bordereau.SetDeclarationContratCaisseId(adhesion.Id());
        bordereau.SetDateDebRatt(debut);
        bordereau.SetDateFinRatt(fin);
        Service.Stocker(bordereau);
        double total = 0;
        int ordre = 0;
        for (const TLigne &l : Lignes) {
            TCotisationAgregee ca;
            ca.SetBordereauCotisationId(bordereau.Id());
            ca.SetCode(l.Code);
            ca.SetAssQual(l.Qualifiant);
            ca.SetCotTaux(l.Taux);
            ca.SetAssMontantCalc(l.Assiette);
            ca.SetCotMontantCalc(l.Montant);
            // The order starts at 1 and follows the list received, hence the Codes table's order
            // when it comes from DuMois.
            ca.SetOrdre(++ordre);
            Service.Stocker(ca);
            // Amounts keep their sign, so a negative reduction lowers the payment: 120.00 + 900.00
            // - 300.00 gives 720.00.
            total += l.Montant;
        }
        qint64 banque = 0;
        const auto banques = Service.RecupBanques();
        // The test on 0 keeps the first active account, unlike the searches above; with none
        // active, the payment is stored with bank 0.
        for (const TBanque *b : *banques)
            if (b->Active() && banque == 0)
                banque = b->Id();
        TVersementOps versement;
        versement.SetDeclarationCaisseId(caisse.Id());
        versement.SetBanqueId(banque);
        versement.SetMontantCalc(Arrondi(total));
        versement.SetDateDeb(debut);
        versement.SetDateFin(fin);
        versement.SetModePaiment(u"05"_s);
        Service.Stocker(versement);
    });
    return true;
}
