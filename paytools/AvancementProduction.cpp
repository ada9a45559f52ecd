/*
 * Counts a month's payslips, DSN declarations and hiring declarations in the payroll database and
 * hands the figures to the client component's progress service. Envoyer connects, selects the
 * dossier, then takes three families in turn: it registers the family and its codes, runs a query
 * grouped by establishment and adds a value per code and row. The work-stoppage figures come from
 * a callback instead of a query. Applique closes the sequence once the values have been added.
 */
#include "paytools/AvancementProduction.h"

#include "bridge/client/wrappers/AvancementVeyClientBase.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"

#include <QDate>

using namespace Qt::StringLiterals;
using NET::QELVeyClientCOM::TAvancementVeyClientBase;

namespace {

// Points at string literals, so nothing is allocated until Enregistrer converts the texts to
// QString.
struct TCode
{
    const char16_t *Code;
    const char16_t *Description;
    const char16_t *Libelle;
};

// Codes does not own its elements. Their array lasts as long as the namespace constants below
// because these are brace-initialised in place; a copy taken from a shorter-lived TFamille would
// be left pointing at nothing.
struct TFamille
{
    const char16_t *Code;
    const char16_t *Libelle;
    std::initializer_list<TCode> Codes;
};

// AP_BULL is both the family's key and the key of its first code.
const TFamille Bulletins{
    u"AP_BULL",
    u"QEL Paie Bulletins",
    {{u"AP_BULL", u"Bulletins", u"Nombre de bulletins"},
     {u"AP_BULL_RATT", u"Bulletins de rattachement", u"Nombre de bulletins de rattachement"}}};
const TFamille Dsn{
    u"AP_DSN",
    u"QEL Paie DSN",
    {{u"AP_DSN_MENS", u"DSN Mensuelle", u"Nombre de DSN mensuelle"},
     {u"AP_DSN_MENS_AR", u"DSN Mensuelle Annule et Remplace", u"Nombre de DSN mensuelle annule et remplace"},
     {u"AP_DSN_FC", u"DSN Fin de Contrat", u"Nombre de DSN fin de contrat"},
     {u"AP_DSN_AT", u"DSN AT", u"Nombre de DSN AT hors accident"},
     {u"AP_DSN_AT_ACC", u"DSN AT Accident", u"Nombre de DSN AT accident"},
     {u"AP_DSN_NEANT", u"DSN à Néant", u"Nombre de DSN normal sans indiv"}}};
const TFamille Documents{u"AP_DOC",
                         u"QEL Paie Documents",
                         {{u"AP_DOC_DPAE", u"DPAE", u"Nombre de déclaration préalable à l’embauche"}}};

void Enregistrer(TAvancementVeyClientBase &Avancement, const TFamille &Famille)
{
    const QString famille = QString::fromUtf16(Famille.Code);
    Avancement.AjouterFamille(famille, QString::fromUtf16(Famille.Libelle), 20, 1);
    // The table holds Description before Libelle while the call takes Libelle first: swapping the
    // fields in one place only would exchange the two texts.
    for (const TCode &c : Famille.Codes)
        Avancement.AjouterCode(famille, QString::fromUtf16(c.Code), QString::fromUtf16(c.Libelle),
                               QString::fromUtf16(c.Description), true, false);
}

} // namespace

// Keeps a reference to Base, which must outlive this object. Siret and CompterDsnAt are public and
// have to be set before Envoyer for the work-stoppage figures to be sent.
TAvancementProduction::TAvancementProduction(const QString &CodeDossier, const QString &Periode,
                                             TQELPaieDatabase &Base)
    : FCodeDossier(CodeDossier)
    , FPeriode(Periode)
    , FDernierJour(DernierJour(Periode))
    , FBase(Base)
{}

QString TAvancementProduction::DernierJour(const QString &Periode)
{
    // "202402" is read as 1 February 2024, which has 29 days, and gives "20240229". A month has at
    // least 28 days, so the day always has two digits. A period that makes no date comes back
    // unchanged.
    const QDate premier = QDate::fromString(Periode + u"01"_s, u"yyyyMMdd"_s);
    return premier.isValid() ? Periode + QString::number(premier.daysInMonth()) : Periode;
}

void TAvancementProduction::Envoyer(const TAcces &Acces)
{
    TAvancementVeyClientBase avancement;
    // The dossier is selected only once connected; either refusal ends here, before any query is
    // run.
    if (!avancement.Connecter(Acces.Utilisateur, Acces.MotDePasse, Acces.Adresse, Acces.NomBase) ||
        !avancement.DefinirCodeDossier(FCodeDossier))
        return;
    const TValeursSQL periode{{u"PERIODE"_s, FPeriode}};
    // Fixes the arguments that are the same for all figures, leaving code, NIC, count and date to
    // the caller.
    const auto valeur = [&](const QString &Code, const QString &Nic, int Nombre, const QString &Date) {
        avancement.AjouterValeur(Code, FPeriode, Nic, QString(), Nombre, Date, QString(), QString(), 0, 0,
                                 QString(), Currency());
    };

    Enregistrer(avancement, Bulletins);
    {
        // One sum tests DSB_PERIODE_REGUL for equality and the other for inequality with the same
        // text, so no payslip counts in both; state 5 is asked only of the first. MAX brings the
        // NIC out of a group that holds a single establishment.
        const auto q = FBase.CreerQuery(
            u"select MAX(B.BUL_DATE_FIN) AS BUL_DATE_FIN, E.ETAB_ID, MAX(E.ETAB_NIC) AS ETAB_NIC, "
            "sum(CASE WHEN DSB_I_BUL_ETAT = 5 and DSB_PERIODE_REGUL = '' THEN 1 ELSE 0 END) as NB_BULL, "
            "sum(CASE WHEN DSB_PERIODE_REGUL != '' THEN 1 ELSE 0 END) as NB_BULL_RATT "
            "from DONNEES_SUPERVISEUR_BULLETIN as DSB inner join BULLETIN as B on DSB.BUL_ID = B.BUL_ID "
            "inner join CONTRAT as CTT on CTT.CTT_ID = DSB.CTT_ID inner join ETABLISSEMENT as E on "
            "CTT.ETAB_ID = E.ETAB_ID where DSB.DSB_PERIODE = :PERIODE group by E.ETAB_ID"_s,
            periode);
        // An establishment without a row for the period gets no value at all, not a zero. These
        // figures carry its latest payslip end date, unlike the others, dated on the last day of
        // the month.
        for (q->First(); !q->Eof(); q->Next()) {
            const QString nic = q->FieldByName(u"ETAB_NIC"_s)->AsString();
            const QString date = q->FieldByName(u"BUL_DATE_FIN"_s)->AsString();
            valeur(u"AP_BULL"_s, nic, q->FieldByName(u"NB_BULL"_s)->AsInteger(), date);
            valeur(u"AP_BULL_RATT"_s, nic, q->FieldByName(u"NB_BULL_RATT"_s)->AsInteger(), date);
        }
    }

    Enregistrer(avancement, Dsn);
    {
        // The sums overlap: a declaration of nature 01 and type 03 counts in both NB_DSN_MENS and
        // NB_DSN_MENS_AR, so they must not be added together.
        const auto q = FBase.CreerQuery(
            u"select E.ETAB_ID, MAX(E.ETAB_NIC) AS ETAB_NIC, "
            "sum(CASE WHEN DSD_NATURE = '01' THEN 1 ELSE 0 END) as NB_DSN_MENS, "
            "sum(CASE WHEN DSD_NATURE = '01' and DSD_TYPE = '03' THEN 1 ELSE 0 END) as NB_DSN_MENS_AR, "
            "sum(CASE WHEN DSD_NATURE = '02' or DSD_NATURE = '07' THEN 1 ELSE 0 END) as NB_DSN_FC, "
            "sum(CASE WHEN DSD_TYPE = '02' THEN 1 ELSE 0 END) as NB_DSN_NEANT "
            "from DONNEES_SUPERVISEUR_DSN as DSD inner join ETABLISSEMENT as E on DSD.ETAB_ID = E.ETAB_ID "
            "where DSD.DSD_PERIODE = :PERIODE group by E.ETAB_ID"_s,
            periode);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString nic = q->FieldByName(u"ETAB_NIC"_s)->AsString();
            // The first pair is written with its type so that the compiler can deduce the type of
            // the list; the others follow it.
            for (const auto &[code, champ] : {std::pair{u"AP_DSN_MENS"_s, u"NB_DSN_MENS"_s},
                                              {u"AP_DSN_MENS_AR"_s, u"NB_DSN_MENS_AR"_s},
                                              {u"AP_DSN_FC"_s, u"NB_DSN_FC"_s},
                                              {u"AP_DSN_NEANT"_s, u"NB_DSN_NEANT"_s}})
                valeur(code, nic, q->FieldByName(champ)->AsInteger(), FDernierJour);
        }
    }
    // The work-stoppage declarations are the dossier's, under the NIC of its SIRET.
    int nbAt = 0, nbAtAcc = 0;
    // An unset counter, or one that answers false, sends no figure, so that "unknown" is not shown
    // as zero.
    if (CompterDsnAt && CompterDsnAt(nbAt, nbAtAcc)) {
        const QString nic = Siret.right(5);
        valeur(u"AP_DSN_AT"_s, nic, nbAt, FDernierJour);
        valeur(u"AP_DSN_AT_ACC"_s, nic, nbAtAcc, FDernierJour);
    }

    Enregistrer(avancement, Documents);
    {
        // The join starts from the payslip table: a contract without a payslip row for the period
        // is not counted, whatever its flag.
        const auto q = FBase.CreerQuery(
            u"select sum(CASE WHEN CTT.CTT_B_DPAE_EFFECTUEE THEN 1 ELSE 0 END) as NB_DPAE, E.ETAB_ID, "
            "MAX(E.ETAB_NIC) AS ETAB_NIC from DONNEES_SUPERVISEUR_BULLETIN as DSB inner join CONTRAT as CTT "
            "on "
            "CTT.CTT_ID = DSB.CTT_ID inner join ETABLISSEMENT as E on CTT.ETAB_ID = E.ETAB_ID where "
            "DSB.DSB_PERIODE = :PERIODE group by E.ETAB_ID"_s,
            periode);
        for (q->First(); !q->Eof(); q->Next())
            valeur(u"AP_DOC_DPAE"_s, q->FieldByName(u"ETAB_NIC"_s)->AsString(),
                   q->FieldByName(u"NB_DPAE"_s)->AsInteger(), FDernierJour);
    }
    // Reached only when the queries and the counter have ended without raising.
    avancement.Applique();
}
