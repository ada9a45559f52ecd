/*
 * Moves a payroll dossier from one monthly period (text YYYYMM) to another while keeping two
 * databases in step: the dossier's own base, and the supervisor base whose AVANCEMENT_DOSSIER rows
 * follow the progress by address and period. Creating or validating a period first settles what an
 * earlier run left owed, then sends both writes through EcrireDossierEtAvancement. That uses one
 * transaction when the bases share a session; otherwise it stores a debt in PARAM_DOSSIER with the
 * dossier's rows, which TerminerAvancementDu applies and then removes. The remaining functions run
 * single steps of a validation, say what prevents one, or read and set the current period.
 */
#include "core/GestionPeriode.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/QELChaine.h"
#include "base/QELException.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/AvancementDossier.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "dal/engines/MariaDBConnexion.h"

#include <QRegularExpression>

#include <QMap>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Raises instead of returning null, so callers can use the result without testing it.
TCSuperviseur *Superviseur()
{
    TCSuperviseur *base = GetServeurQELPaie()->BaseCSuperviseur();
    if (!base)
        throw EQELException(u"TGestionPeriode"_s, u"La base superviseur n'est pas ouverte"_s, 0);
    return base;
}

TQELPaieDossier *Dossier(const QString &CodeDossier)
{
    return GetServeurQELPaie()->GetDossier(CodeDossier);
}

// Exactly the rows of the period become current.
void RendreCourante(TQELPaieDatabase *Base, const QString &Table, qint64 IdAdresse, const QString &Periode)
{
    // The comparison yields 1 or 0, so one statement both sets the new current row and clears the
    // former one. The period must already have its row: without it every row of the address gets 0
    // and the dossier is left with no current period.
    Base->ExecuterSQL(u"UPDATE %1 SET AD_B_EN_COURS = (AD_PERIODE = :P) WHERE (ADR_ID = :ADR)"_s.arg(Table),
                      {{u"P"_s, Periode}, {u"ADR"_s, IdAdresse}});
}

const QString TableAvancement = u"AVANCEMENT_DOSSIER"_s;

// Whether the supervisor base's rows can be written on the dossier base's session, in its transaction:
// both bases on one server, reached with one account (an installation's case; InnoDB's transactions
// span the bases of a server).
bool SessionCommune(const TQELPaieDatabase &Sup, const TQELPaieDatabase &Dossier)
{
    const TQELBddConnexion &a = Sup.Connexion();
    const TQELBddConnexion &b = Dossier.Connexion();
    // The hosts are compared as text. One server reached under two names therefore counts as two,
    // which only leads to the debt path, where the supervisor base is written after the dossier's
    // commit.
    return a.Hote.compare(b.Hote, Qt::CaseInsensitive) == 0 && a.Port == b.Port &&
           a.Utilisateur == b.Utilisateur;
}

// Where the bases cannot share a transaction, the dossier's write commits this setting with its own
// rows: "<kind>;<address id>;<period>", the change the supervisor base is still owed. It goes once the
// supervisor base holds it.
const QString CleAvancementDu = u"AVANCEMENT_DU"_s;

// Read in both directions: value() gives the text stored with a debt, key() finds the kind again.
// A kind added to TGenre needs its entry here, or its debt is stored with an empty name and
// refused on reading. The texts live in the dossier bases, so changing one makes the debts already
// stored under it unreadable.
const QMap<TGestionPeriode::TAvancementDu::TGenre, QString> &NomsGenres()
{
    using G = TGestionPeriode::TAvancementDu;
    static const QMap<G::TGenre, QString> noms{{G::Creation, u"CREATION"_s},
                                               {G::Ouverture, u"OUVERTURE"_s},
                                               {G::Reinitialisation, u"REINITIALISATION"_s},
                                               {G::Retour, u"RETOUR"_s},
                                               {G::Changement, u"CHANGEMENT"_s},
                                               {G::CalculBulletins, u"CALCUL_BULLETINS"_s},
                                               {G::CalculDsn, u"CALCUL_DSN"_s},
                                               {G::GenerationDsn, u"GENERATION_DSN"_s}};
    return noms;
}

// The change of the progress rows, on Base's session into Table; written twice it gives what it gives
// once, so that completing a debt again is harmless. The statements go to the engine as they stand:
// the data layer's queries only know the tables of their own base's structure, and Table may be the
// supervisor base's seen from the dossier's session. Their values are an integer and a period checked
// as six digits, never text from outside.
void EcrireAvancement(TQELPaieDatabase *Base, const QString &Table, const TGestionPeriode::TAvancementDu &Du)
{
    using G = TGestionPeriode::TAvancementDu;
    // The period is placed between quotes in the SQL text rather than bound, so this check has to
    // stay ahead of every statement built below.
    TGestionPeriode::VerifierPeriode(Du.Periode);
    const QString adr = QString::number(Du.IdAdresse);
    const auto periode = [](const QString &P) { return u"'"_s + P + u"'"_s; };
    const QString p = periode(Du.Periode);
    const auto inserer = [&] {
        // The not exists guard keeps a repeated insertion from adding a second row for the same
        // address and period.
        Base->ExecuterSQL(u"insert into %1 (ADR_ID, AD_PERIODE) select %2, %3 from DUAL where not exists "
                          "(select 1 from %1 where ADR_ID = %2 and AD_PERIODE = %3)"_s.arg(Table, adr, p));
    };
    const auto rendreCourante = [&](const QString &P) {
        Base->ExecuterSQL(u"update %1 set AD_B_EN_COURS = (AD_PERIODE = %3) where ADR_ID = %2"_s.arg(
            Table, adr, periode(P)));
    };
    switch (Du.Genre) {
    case G::Creation:
        inserer();
        break;
    // The row must be inserted before it is made current, since rendreCourante only changes
    // existing rows.
    case G::Ouverture:
        inserer();
        rendreCourante(Du.Periode);
        // The month opened by a close has its payslips to calculate: the production is asked for them
        // with the opening itself, so that no month waits for a request nobody makes.
        Base->ExecuterSQL(u"update %1 set AD_BULLETIN_A_CALCULER = true where ADR_ID = %2 and AD_PERIODE = "
                          "%3"_s.arg(Table, adr, p));
        break;
    case G::Reinitialisation:
        // Clears the three requests to the production and the comment; the row, its counts and its
        // current flag stay.
        Base->ExecuterSQL(
            u"update %1 set AD_BULLETIN_A_CALCULER = 0, AD_DSN_A_CALCULER = 0, "
            "AD_DSN_A_GENERER = 0, AD_COMMENTAIRE = null where ADR_ID = %2 and AD_PERIODE = %3"_s.arg(
                Table, adr, p));
        break;
    case G::Retour:
        // Du.Periode is the period being left, not the one returned to: with 202402, the row of
        // 202402 is deleted and 202401 becomes current again. The previous period's row must
        // therefore exist.
        Base->ExecuterSQL(u"delete from %1 where ADR_ID = %2 and AD_PERIODE = %3"_s.arg(Table, adr, p));
        rendreCourante(TGestionPeriode::PeriodePrecedente(Du.Periode));
        break;
    case G::Changement:
        // Every period of the address goes, past ones included, so that the inserted row is the
        // only one left and the current one.
        Base->ExecuterSQL(u"delete from %1 where ADR_ID = %2"_s.arg(Table, adr));
        inserer();
        rendreCourante(Du.Periode);
        break;
    case G::CalculBulletins:
    case G::CalculDsn:
    case G::GenerationDsn:
        // The three requests differ only by the column raised. Nothing is inserted: without a row
        // for the period the statement changes nothing.
        Base->ExecuterSQL(u"update %1 set %4 = true where ADR_ID = %2 and AD_PERIODE = %3"_s.arg(
            Table, adr, p,
            Du.Genre == G::CalculBulletins ? u"AD_BULLETIN_A_CALCULER"_s
            : Du.Genre == G::CalculDsn     ? u"AD_DSN_A_CALCULER"_s
                                           : u"AD_DSN_A_GENERER"_s));
        break;
    }
}

// Everything the validation writes on the dossier base, read before anything is written.
struct TReports
{
    // The establishments having at least one payslip wholly inside the validated period.
    QList<qint64> EtablissementsTaxe;
    // Already formatted as text, the form in which PARAM_DOSSIER receives it.
    QString MasseSalariale;
    // The values are found by position: ValeursAReporter builds each list in this order and
    // EcrireValeursReportees reads it by index 0 to 6, so both change together.
    QList<QVariantList> ValeursReportees; // REF_ID, CTT_ID, VR_VALEUR, VR_REF_LIBELLE, PC_CODE, DEB, FIN
};

QList<qint64> EtablissementsAvecBulletins(TQELPaieDossier *Base, const QString &P)
{
    QList<qint64> etablissements;
    const auto etabs = Base->CreerQuery(u"SELECT ETAB_ID FROM ETABLISSEMENT"_s);
    for (; !etabs->Eof(); etabs->Next()) {
        const qint64 etab = etabs->FieldByName(u"ETAB_ID"_s)->AsLargeInt();
        // A payslip counts only when it both starts and ends in the period. For 202402 the bounds
        // are 20240201 and 20240231: 31 serves for every month because dates are compared as
        // year-month-day numbers, and 20240229 is still below it. A payslip running from 20240125
        // to 20240205 counts for neither month.
        if (Base->NbEnreg(u"SELECT B.BUL_ID FROM BULLETIN B INNER JOIN CONTRAT C ON (B.CTT_ID = C.CTT_ID) "
                          u"WHERE (C.ETAB_ID "
                          "= :ETAB) AND (BUL_DATE_DEB >= :DEB) AND (BUL_DATE_FIN <= :FIN)"_s,
                          {{u"ETAB"_s, etab},
                           {u"DEB"_s, (P + u"01"_s).toLongLong()},
                           {u"FIN"_s, (P + u"31"_s).toLongLong()}}) > 0)
            etablissements << etab;
    }
    return etablissements;
}

// Sums LB_R_MT_1 over the listed RUB_ID values for the payslips starting in the period, and
// returns the amount as text. The headcount decides whether the contracts of schemes 64 and 65 are
// part of the sum.
QString MasseSalariale(TQELPaieDossier *Base, const QString &P)
{
    int mois = 0, annee = 0;
    TGestionPeriode::AnneeMois(P, mois, annee);
    double effectif = 0;
    // The entered headcount wins as soon as it is above -1: entered -1 and calculated 8 give 8,
    // entered 0 and calculated 8 give 0. The row read is that of ETAB_ID 0 for the period's year;
    // without one the headcount stays 0 and the rule for fewer than eleven applies.
    const auto eff =
        Base->CreerQuery(u"SELECT IF(EFFANN_R_VAL_GLOBAL_SAISIE > -1, EFFANN_R_VAL_GLOBAL_SAISIE, "
                         "EFFANN_R_VAL_GLOBAL_CALCUL) AS Effectif FROM EFFECTIF_ANNUEL WHERE ETAB_ID = 0 AND "
                         "EFFANN_DATE_ANNEE = :ANNEE"_s,
                         {{u"ANNEE"_s, annee}});
    if (!eff->IsEmpty())
        effectif = eff->FieldByName(u"Effectif"_s)->AsFloat();
    // The counting subquery is not tied to the payslip's contract: it asks whether the dossier has
    // at least one contract of scheme 64 or 65 that has not left before the period. When there is
    // none, no line at all is summed, whatever the headcount. An empty CTT_DATE_SORTIE stands for
    // a contract without an exit date.
    QString sql = u"SELECT SUM(LB_R_MT_1) AS MTT "
                  "FROM (LIGNE_BULLETIN INNER JOIN BULLETIN ON LIGNE_BULLETIN.BUL_ID = BULLETIN.BUL_ID) "
                  "INNER JOIN CONTRAT ON BULLETIN.CTT_ID = CONTRAT.CTT_ID "
                  "WHERE (RUB_ID IN (2100, 2141, 2243, 2344, 2360, 2364)) AND (BUL_DATE_DEB LIKE :MOTIF) "
                  "AND ((CTT_DATE_SORTIE >= :DEBUT1) OR (CTT_DATE_SORTIE = \"\")) "
                  "AND ((SELECT COUNT(CTT_ID) FROM CONTRAT WHERE (CTT_DISPOSITIF_PUBLIC IN (\"64\",\"65\")) "
                  "AND ((CTT_DATE_SORTIE >= :DEBUT2) OR (CTT_DATE_SORTIE = \"\"))) > 0) "_s;
    // Below eleven employees, the public-scheme contracts stay out of the payroll mass.
    if (effectif < 11)
        sql += u" AND (CTT_DISPOSITIF_PUBLIC NOT IN (\"64\", \"65\"))"_s;
    const QString debut = P + u"01"_s;
    // DEBUT1 and DEBUT2 carry the same first day, once for the payslip's contract and once for the
    // subquery; they must stay equal for both to speak of the same period.
    const auto masse = Base->CreerQuery(
        sql, {{u"MOTIF"_s, u"%"_s + P + u"%"_s}, {u"DEBUT1"_s, debut}, {u"DEBUT2"_s, debut}});
    const double montant = masse->IsEmpty() ? 0.0 : masse->FieldByName(u"MTT"_s)->AsFloat();
    return Conversions::Format(u"%0:f"_s, {montant});
}

// Selects the period's reference values marked as maintained, without those of contracts leaving
// during the period, for which there is nothing to carry forward. Nothing is written here;
// EcrireValeursReportees does it under the next period.
QList<QVariantList> ValeursAReporter(TQELPaieDossier *Base, const QString &P)
{
    QList<qint64> sortants;
    const auto fins = Base->CreerQuery(
        u"select CTT_ID from CONTRAT where CTT_DATE_SORTIE >= :DEB AND CTT_DATE_SORTIE <= :FIN"_s,
        {{u"DEB"_s, P + u"01"_s}, {u"FIN"_s, P + u"31"_s}});
    for (; !fins->Eof(); fins->Next())
        sortants << fins->FieldByName(u"CTT_ID"_s)->AsLargeInt();
    QList<QVariantList> lignes;
    const auto valeurs = Base->CreerQuery(
        u"select * from VALEUR_REFERENCE where VR_PERIODE = :P AND VR_B_MAINTIEN = true"_s, {{u"P"_s, P}});
    for (; !valeurs->Eof(); valeurs->Next()) {
        const qint64 contrat = valeurs->FieldByName(u"CTT_ID"_s)->AsLargeInt();
        // Values attached to no contract (CTT_ID 0) are not carried over either.
        if (contrat == 0 || sortants.contains(contrat))
            continue;
        const auto champ = [&](const QString &Nom) { return valeurs->FieldByName(Nom)->Value(); };
        lignes << QVariantList{champ(u"REF_ID"_s),     contrat,
                               champ(u"VR_VALEUR"_s),  champ(u"VR_REF_LIBELLE"_s),
                               champ(u"PC_CODE"_s),    champ(u"VR_DATE_DEB"_s),
                               champ(u"VR_DATE_FIN"_s)};
    }
    return lignes;
}

// Resets the forced exemption flag on two tax lines of each establishment given; an empty list
// writes nothing. The caller supplies the transaction that makes the loop one change.
void EcrireTaxe(TQELPaieDossier *Base, const QList<qint64> &Etablissements)
{
    const QString sql = u"UPDATE TAXE SET TAX_B_EXO_APP_FORCE = FALSE "
                        "WHERE (ETAB_ID = :ETAB) AND (RUB_ID IN (4915, 4921))"_s;
    for (const qint64 etab : Etablissements)
        Base->ExecuterSQL(sql, {{u"ETAB"_s, etab}});
}

void EcrireMasseSalariale(TQELPaieDossier *Base, const QString &Masse)
{
    // Inserts the parameter or replaces its value, so the figure of the last calculation is the
    // only one kept. M1 and M2 are the same amount, bound once for each branch.
    const QString sql = u"insert into PARAM_DOSSIER (PD_CLE, PD_VALEUR) values (\"MASSE_SALARIALE\", :M1) "
                        "on duplicate key update PD_VALEUR = :M2"_s;
    Base->ExecuterSQL(sql, {{u"M1"_s, Masse}, {u"M2"_s, Masse}});
}

// The kept values carried over into the next period.
void EcrireValeursReportees(TQELPaieDossier *Base, const QString &Suivante,
                            const QList<QVariantList> &Valeurs)
{
    // The copies are marked as maintained in their turn, so the next validation carries them on
    // again. The insert has no test for an existing row: running it twice for the same period does
    // not give the result of running it once, which is why a validation already stored must not be
    // replayed.
    const QString sql =
        u"insert into VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, VR_VALEUR, VR_REF_LIBELLE, "
        "PC_CODE, VR_DATE_DEB, VR_DATE_FIN, VR_B_MAINTIEN) "
        "values (:REF, :P, :CTT, :VAL, :LIB, :PC, :DEB, :FIN, 1)"_s;
    for (const QVariantList &v : Valeurs)
        Base->ExecuterSQL(sql, {{u"REF"_s, v.at(0)},
                                {u"P"_s, Suivante},
                                {u"CTT"_s, v.at(1)},
                                {u"VAL"_s, v.at(2)},
                                {u"LIB"_s, v.at(3)},
                                {u"PC"_s, v.at(4)},
                                {u"DEB"_s, v.at(5)},
                                {u"FIN"_s, v.at(6)}});
}

} // namespace

namespace TGestionPeriode {

// Accepts a four-digit year followed by a month from 01 to 12: 202412 passes, 202400 and 202413
// raise EConvertError. The functions taking a period call it before building bounds such as P
// followed by 01, or SQL text, from it.
void VerifierPeriode(const QString &Periode)
{
    static const QRegularExpression modele(u"^[0-9]{4}(0[1-9]|1[0-2])$"_s);
    if (!modele.match(Periode).hasMatch())
        throw EConvertError(u"\"%1\" n'est pas une période valide (AAAAMM)"_s.arg(Periode));
}

// The outputs come month first, then year, contrary to the order in the name. Both are int, so
// swapped arguments would compile without a word.
void AnneeMois(const QString &Periode, int &Mois, int &Annee)
{
    VerifierPeriode(Periode);
    Annee = QELChaine::ConvertirEnEntier(Periode.left(4), true);
    Mois = QELChaine::ConvertirEnEntier(Periode.mid(4, 2), true);
}

QString PeriodePrecedente(const QString &Periode)
{
    int mois = 0, annee = 0;
    AnneeMois(Periode, mois, annee);
    // January goes back to December of the year before: 202401 gives month 0, then 12 and 2023,
    // hence 202312.
    if (--mois == 0) {
        mois = 12;
        --annee;
    }
    return Conversions::Format(u"%.4d%.2d"_s, {annee, mois});
}

QString PeriodeSuivante(const QString &Periode)
{
    int mois = 0, annee = 0;
    AnneeMois(Periode, mois, annee);
    // December passes to January of the next year: 202312 gives month 13, then 1 and 2024. The
    // format pads the month to two digits, giving 202401, without which the text would no longer
    // compare or sort as a period.
    if (++mois == 13) {
        mois = 1;
        ++annee;
    }
    return Conversions::Format(u"%.4d%.2d"_s, {annee, mois});
}

QString DateFormatAffichage(const QString &Periode)
{
    int mois = 0, annee = 0;
    AnneeMois(Periode, mois, annee);
    // The first of the month is used because every month has that day; only the month's name and
    // the year are shown.
    return Conversions::FormatDateTime(u"mmmm yyyy"_s, DateSerial::EncodeDate(annee, mois, 1));
}

bool TesterPeriodeExiste(qint64 IdAdresse, const QString &PeriodeATester)
{
    VerifierPeriode(PeriodeATester);
    return Superviseur()->NbEnreg(
               u"select * from AVANCEMENT_DOSSIER where ADR_ID = :ADR and AD_PERIODE = :P"_s,
               {{u"ADR"_s, IdAdresse}, {u"P"_s, PeriodeATester}}) > 0;
}

void CreerPeriode(const QString &CodeDossier, qint64 IdAdresse, const QString &PeriodeACreer)
{
    VerifierPeriode(PeriodeACreer);
    const QString rien = u"La création de la période %1 n'a pas abouti : rien n'a été modifié."_s.arg(
        DateFormatAffichage(PeriodeACreer));
    // An older debt is settled first, because EcrireDossierEtAvancement has room for only one. Its
    // kind does not matter here: the creation goes on in each case, and its progress row is
    // inserted only if absent.
    SolderAvancementDu(CodeDossier, rien);
    EcrireDossierEtAvancement(
        CodeDossier, {TAvancementDu::Creation, IdAdresse, PeriodeACreer},
        [&](TQELPaieDossier &D) { AvancementDossier::InsererSuivisBulletins(D, PeriodeACreer); }, rien,
        u"La période %1 est créée dans le dossier"_s.arg(DateFormatAffichage(PeriodeACreer)));
}

// Adds the period's follow-up rows and removes the orphaned ones in one transaction, so that a
// failure between the two leaves neither done.
void MiseAJourDSB(const QString &CodeDossier, const QString &Periode)
{
    VerifierPeriode(Periode);
    TQELPaieDossier *dossier = Dossier(CodeDossier);
    dossier->EnTransaction([&] {
        AvancementDossier::InsererSuivisBulletins(*dossier, Periode);
        AvancementDossier::SupprimerSuivisOrphelins(*dossier);
    });
}

void MiseAJourDSB(const QString &CodeDossier)
{
    AvancementDossier::MettreAJourSuivisBulletins(*Dossier(CodeDossier));
}

// Recounts the progress, with one second attempt. A first failure calls the function again with
// AppelDepuisErreur true, and a failure there goes up to the caller. Passing true from outside
// asks for a single attempt.
void MajAVANCMENT_DOSSIER(const QString &CodeDossier, qint64 IdAdresse, bool AppelDepuisErreur)
{
    try {
        AvancementDossier::Recompter(*Superviseur(), *Dossier(CodeDossier), IdAdresse);
    } catch (const std::exception &) {
        if (AppelDepuisErreur)
            throw;
        MajAVANCMENT_DOSSIER(CodeDossier, IdAdresse, true);
    }
}

// Fills the list in chronological order, which the text order of YYYYMM gives, and returns the
// position of the current period in it. When there is no current period, PeriodeEnCoursDossier
// returns an empty text, which is not found, and the function raises; the list is already filled
// by then.
int RemplirStringListPeriode(qint64 IdAdresse, QStringList &ListePeriode)
{
    ListePeriode.clear();
    const auto query = Superviseur()->CreerQuery(
        u"select distinct AD_PERIODE from AVANCEMENT_DOSSIER where ADR_ID = :ADR order by AD_PERIODE asc"_s,
        {{u"ADR"_s, IdAdresse}});
    for (; !query->Eof(); query->Next())
        ListePeriode << query->FieldByName(u"AD_PERIODE"_s)->AsString();
    const qsizetype index = ListePeriode.indexOf(TGestionAD::PeriodeEnCoursDossier(IdAdresse));
    if (index < 0)
        throw EQELException(
            u"TGestionPeriode.RemplirStringListPeriode()"_s,
            u"La période courante du dossier n'a pas été trouvée dans l'avancement du dossier"_s, 0);
    return int(index);
}

// Changes the supervisor base alone, outside the debt mechanism. The period's row must exist
// beforehand, as RendreCourante creates none.
void MiseAJourAvancementDossier(qint64 IdAdresse, const QString &Periode)
{
    VerifierPeriode(Periode);
    RendreCourante(Superviseur(), TableAvancement, IdAdresse, Periode);
}

void DiminuerNbDSNTotal(qint64 IdAdresse, const QString &Periode)
{
    VerifierPeriode(Periode);
    // The server subtracts from the stored value, so no count read earlier can overwrite a change
    // made in between.
    Superviseur()->ExecuterSQL(
        u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_TOTAL = AD_NB_DSN_TOTAL - 1 WHERE (ADR_ID = :ADR) and "
        "(AD_PERIODE = :P)"_s,
        {{u"ADR"_s, IdAdresse}, {u"P"_s, Periode}});
}

bool TesterValidationPeriodePossible(const QString &CodeDossier, qint64 IdAdresse,
                                     const QString &PeriodeActuelle)
{
    return ObstacleValidationPeriode(CodeDossier, IdAdresse, PeriodeActuelle).isEmpty();
}

// True while at least one of the three requests of the period is raised: payslips to calculate,
// DSN to calculate or DSN to generate. EcrireAvancement raises them, and its Reinitialisation case
// lowers all three together. A period without a row gives false.
bool TravailProductionDemande(qint64 IdAdresse, const QString &Periode)
{
    VerifierPeriode(Periode);
    return Superviseur()->NbEnreg(
               u"select ADR_ID from AVANCEMENT_DOSSIER where (ADR_ID = :ADR) and (AD_PERIODE = :P) and "
               "(AD_BULLETIN_A_CALCULER <> 0 or AD_DSN_A_CALCULER <> 0 or AD_DSN_A_GENERER <> 0)"_s,
               {{u"ADR"_s, IdAdresse}, {u"P"_s, Periode}}) > 0;
}

// Returns an empty text when validation is possible, otherwise one sentence gathering every
// reason, so that the user sees them all at once. TesterValidationPeriodePossible relies on that
// empty text.
QString ObstacleValidationPeriode(const QString &CodeDossier, qint64 IdAdresse,
                                  const QString &PeriodeActuelle)
{
    VerifierPeriode(PeriodeActuelle);
    QStringList manques;
    const auto dsn = Superviseur()->CreerQuery(
        u"select AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL from AVANCEMENT_DOSSIER where (ADR_ID = :ADR) and "
        "(AD_PERIODE = :P)"_s,
        {{u"ADR"_s, IdAdresse}, {u"P"_s, PeriodeActuelle}});
    const int acceptees = dsn->IsEmpty() ? 0 : dsn->FieldByName(u"AD_NB_DSN_ACCEPTER"_s)->AsInteger();
    const int total = dsn->IsEmpty() ? 0 : dsn->FieldByName(u"AD_NB_DSN_TOTAL"_s)->AsInteger();
    // A missing progress row and a total of 0 are treated alike, as an obstacle: 0 accepted out of
    // 0 would otherwise pass as complete. With 3 accepted out of 5 the second message applies.
    if (total == 0)
        manques << u"aucune DSN de la période n'est acceptée"_s;
    else if (acceptees != total)
        manques << u"%1 DSN acceptée(s) sur %2"_s.arg(acceptees).arg(total);
    // Counts the contracts present at some time in the period, entered by its end and not left
    // before its start, whose state is still below 100. An empty exit date has its own test
    // because as text it would compare lower than any start date.
    const int nonValides =
        Dossier(CodeDossier)
            ->NbEnreg(u"select * from CONTRAT where CTT_I_ETAT < 100 and CTT_DATE_ENTREE <= :FIN and "
                      "(CTT_DATE_SORTIE >= :DEB or CTT_DATE_SORTIE = \"\")"_s,
                      {{u"FIN"_s, PeriodeActuelle + u"31"_s}, {u"DEB"_s, PeriodeActuelle + u"01"_s}});
    if (nonValides > 0)
        manques << u"%1 contrat(s) de la période dont le bulletin n'est pas validé"_s.arg(nonValides);
    return manques.isEmpty() ? QString() : u"Validation impossible : "_s + manques.join(u" ; "_s) + u"."_s;
}

// Applies the stored debt to the supervisor base and returns it, or returns nothing when none is
// stored. The returned value lets ValiderPeriode recognise its own interrupted work.
std::optional<TAvancementDu> TerminerAvancementDu(TQELPaieDatabase &Sup, TQELPaieDatabase &Dossier)
{
    const auto lu = Dossier.CreerQuery(u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s,
                                       {{u"CLE"_s, CleAvancementDu}});
    if (lu->IsEmpty())
        return std::nullopt;
    const QString texte = lu->FieldByName(u"PD_VALEUR"_s)->AsString();
    const QStringList valeurs = texte.split(u';');
    // A debt reads like OUVERTURE;42;202402: kind, address, period. An unknown kind gives -1,
    // which the table does not contain, so it is refused together with any text not made of three
    // parts. The setting then stays in place, and no progress row is touched.
    const auto genre = NomsGenres().key(valeurs.value(0), TAvancementDu::TGenre(-1));
    if (!NomsGenres().contains(genre) || valeurs.size() != 3)
        throw EQELException(
            u"TGestionPeriode.TerminerAvancementDu()"_s,
            u"L'avancement dû de la base %1 est illisible : %2"_s.arg(Dossier.Schema(), texte), 0);
    const TAvancementDu du{genre, valeurs.at(1).toLongLong(), valeurs.at(2)};
    VerifierPeriode(du.Periode);
    // The supervisor base must be committed before the debt is deleted. In the opposite order, a
    // stop between the two would lose the change with nothing left to tell of it.
    Sup.EnTransaction([&] { EcrireAvancement(&Sup, TableAvancement, du); });
    // Committed: the debt goes (a run stopped before this line writes the same rows again).
    Dossier.ExecuterSQL(u"DELETE FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s, {{u"CLE"_s, CleAvancementDu}});
    return du;
}

// The address inside the debt decides whose progress rows TerminerAvancementDu changes, so it has
// to be corrected before the debt is settled. For address 57, OUVERTURE;42;202402 becomes
// OUVERTURE;57;202402; kind and period are kept.
void ReadresserAvancementDu(TQELPaieDatabase &Dossier, qint64 IdAdresse)
{
    const auto lu = Dossier.CreerQuery(u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s,
                                       {{u"CLE"_s, CleAvancementDu}});
    if (lu->IsEmpty())
        return;
    QStringList valeurs = lu->FieldByName(u"PD_VALEUR"_s)->AsString().split(u';');
    // An unreadable debt is left for TerminerAvancementDu to refuse.
    if (valeurs.size() != 3 || valeurs.at(1) == QString::number(IdAdresse))
        return;
    valeurs[1] = QString::number(IdAdresse);
    Dossier.ExecuterSQL(u"UPDATE PARAM_DOSSIER SET PD_VALEUR = :V WHERE PD_CLE = :CLE"_s,
                        {{u"V"_s, valeurs.join(u';')}, {u"CLE"_s, CleAvancementDu}});
}

std::optional<TAvancementDu> TerminerAvancementDu(const QString &CodeDossier)
{
    return TerminerAvancementDu(*Superviseur(), *Dossier(CodeDossier));
}

// Raises a plain Exception whose text is the given message followed by the cause's own on a new
// line. The cause's type is lost, so callers cannot catch these failures by kind. Being noreturn,
// it lets the value-returning functions end on their catch block.
[[noreturn]] void Echec(const QString &Message, const std::exception &Cause)
{
    const auto *e = dynamic_cast<const Exception *>(&Cause);
    throw Exception(Message + u"\r\n"_s + (e ? e->Message() : QString::fromUtf8(Cause.what())));
}

// Settles the debt on behalf of an operation about to start. A failure is reported with
// RienModifie, since that operation has not written anything yet.
std::optional<TAvancementDu> SolderAvancementDu(TQELPaieDatabase &Sup, TQELPaieDatabase &Dossier,
                                                const QString &RienModifie)
{
    try {
        return TerminerAvancementDu(Sup, Dossier);
    } catch (const std::exception &e) {
        Echec(RienModifie, e);
    }
}

std::optional<TAvancementDu> SolderAvancementDu(const QString &CodeDossier, const QString &RienModifie)
{
    return SolderAvancementDu(*Superviseur(), *Dossier(CodeDossier), RienModifie);
}

// Runs TravailDossier and the progress change as one operation as far as the two bases allow.
// Callers settle any earlier debt first and give two messages: RienModifie for a failure before
// the dossier's commit, DossierFait for one after it, when the dossier's part is stored and must
// not be run again.
void EcrireDossierEtAvancement(TQELPaieDatabase &Sup, TQELPaieDatabase &Dossier, const TAvancementDu &Du,
                               const std::function<void()> &TravailDossier, const QString &RienModifie,
                               const QString &DossierFait)
{
    const bool commune = SessionCommune(Sup, Dossier);
    try {
        Dossier.EnTransaction([&] {
            // One transaction holds both bases where they share a session: whatever fails, neither moves.
            if (commune)
                EcrireAvancement(&Dossier,
                                 TMariaDBConnexion::Identifiant(Sup.Schema()) + u'.' + TableAvancement, Du);
            else
                Dossier.ExecuterSQL(
                    u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (:CLE, :V)"_s,
                    {{u"CLE"_s, CleAvancementDu},
                     {u"V"_s,
                      u"%1;%2;%3"_s.arg(NomsGenres().value(Du.Genre)).arg(Du.IdAdresse).arg(Du.Periode)}});
            TravailDossier();
        });
    } catch (const std::exception &e) {
        Echec(RienModifie, e);
    }
    if (commune)
        return;
    // Another server or another account: the supervisor base is written after the dossier's commit,
    // and what it is owed stays written in the dossier until then.
    try {
        // Goes through the same path as a later recovery: the debt just committed is read back,
        // applied and deleted. If this fails it simply remains, and the next settlement takes it
        // up.
        TerminerAvancementDu(Sup, Dossier);
    } catch (const std::exception &e) {
        Echec(DossierFait + u", mais l'avancement des dossiers n'a pas pu être mis à jour : il le sera à la "
                            "prochaine ouverture du dossier."_s,
              e);
    }
}

// TravailDossier receives the very object whose transaction is open; it must write through that
// one for its rows to be committed or undone with the rest.
void EcrireDossierEtAvancement(const QString &CodeDossier, const TAvancementDu &Du,
                               const std::function<void(TQELPaieDossier &)> &TravailDossier,
                               const QString &RienModifie, const QString &DossierFait)
{
    TQELPaieDossier *dossier = Dossier(CodeDossier);
    EcrireDossierEtAvancement(
        *Superviseur(), *dossier, Du, [&] { TravailDossier(*dossier); }, RienModifie, DossierFait);
}

// Closes Periode and opens the next one. The conditions listed by ObstacleValidationPeriode are
// not tested here; asking for them beforehand is the caller's part. On failure the message says
// whether the dossier was left as it was or already holds the validation.
void ValiderPeriode(const QString &CodeDossier, qint64 IdAdresse, const QString &Periode)
{
    VerifierPeriode(Periode);
    const QString suivante = PeriodeSuivante(Periode);
    const QString mois = DateFormatAffichage(Periode);
    const QString rien =
        u"La validation de la période %1 n'a pas abouti : rien n'a été modifié, %1 reste la période en cours."_s
            .arg(mois);
    // A validation whose dossier part is stored is completed, never made twice: the contracts' states
    // and the carried values would be written over again.
    const std::optional<TAvancementDu> du = SolderAvancementDu(CodeDossier, rien);
    // When validating 202401, a settled debt OUVERTURE for 202402 means the dossier's part was
    // committed by an earlier run and the supervisor base has just caught up, so nothing remains
    // to do. Any other debt belonged to another operation and the validation goes on.
    if (du && du->Genre == TAvancementDu::Ouverture && du->Periode == suivante)
        return;
    bool creer = false;
    TReports reports;
    TQELPaieDossier *dossier = Dossier(CodeDossier);
    try {
        // Everything the steps need is read first.
        creer = !TesterPeriodeExiste(IdAdresse, suivante);
        reports.EtablissementsTaxe = EtablissementsAvecBulletins(dossier, Periode);
        reports.MasseSalariale = MasseSalariale(dossier, Periode);
        reports.ValeursReportees = ValeursAReporter(dossier, Periode);
    } catch (const std::exception &e) {
        Echec(rien, e);
    }
    EcrireDossierEtAvancement(
        CodeDossier, {TAvancementDu::Ouverture, IdAdresse, suivante},
        [&](TQELPaieDossier &D) {
            if (creer)
                AvancementDossier::InsererSuivisBulletins(D, suivante);
            // This update must come before the next one. States 40 and 100 become 0, then 120
            // becomes 100. In the reverse order 120 would first become 100 and then be swept down
            // to 0 with the others.
            D.ExecuterSQL(u"update CONTRAT set CTT_I_ETAT = 0 where CTT_I_ETAT <= 100"_s);
            D.ExecuterSQL(u"update CONTRAT set CTT_I_ETAT = 100 where CTT_I_ETAT > 100"_s);
            D.ExecuterSQL(u"update CONTRAT set CTT_B_RAPPELE = 0 where CTT_B_RAPPELE = 1"_s);
            // Only values read before the transaction are written from here on, so the updates of
            // CONTRAT just above cannot alter what is carried over.
            EcrireTaxe(&D, reports.EtablissementsTaxe);
            EcrireMasseSalariale(&D, reports.MasseSalariale);
            EcrireValeursReportees(&D, suivante, reports.ValeursReportees);
        },
        rien, u"La période %1 est validée dans le dossier"_s.arg(mois));
}

// The tax step of a validation on its own, for the establishments having payslips in the period.
// The reading stays outside the transaction, which covers only the updates.
void GestionTaxeApprentiExo(const QString &CodeDossier, const QString &Periode)
{
    VerifierPeriode(Periode);
    TQELPaieDossier *dossier = Dossier(CodeDossier);
    const QList<qint64> etablissements = EtablissementsAvecBulletins(dossier, Periode);
    dossier->EnTransaction([&] { EcrireTaxe(dossier, etablissements); });
}

// The payroll mass step on its own. It needs no explicit transaction because a single statement
// writes the result.
void CalculerEtSauvegarderMasseSalariale(const QString &CodeDossier, const QString &Periode)
{
    VerifierPeriode(Periode);
    TQELPaieDossier *dossier = Dossier(CodeDossier);
    EcrireMasseSalariale(dossier, MasseSalariale(dossier, Periode));
}

// The carry-over step on its own: Periode is the source and the copies go to the month after it.
// It repeats what ValiderPeriode does, so calling it for a period already validated would insert
// the values a second time.
void ReporterValeursReferencesMaintenues(const QString &CodeDossier, const QString &Periode)
{
    VerifierPeriode(Periode);
    TQELPaieDossier *dossier = Dossier(CodeDossier);
    const QList<QVariantList> valeurs = ValeursAReporter(dossier, Periode);
    dossier->EnTransaction([&] { EcrireValeursReportees(dossier, PeriodeSuivante(Periode), valeurs); });
}

} // namespace TGestionPeriode

namespace TGestionAD {

// Returns an empty text when no row is marked current. Should several be, the descending order
// makes the latest period win.
QString PeriodeEnCoursDossier(qint64 IdAdresse)
{
    const auto query =
        Superviseur()->CreerQuery(u"SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE (ADR_ID = :ADR) AND "
                                  "(AD_B_EN_COURS = 1) order by AD_PERIODE desc"_s,
                                  {{u"ADR"_s, IdAdresse}});
    return query->IsEmpty() ? QString() : query->FieldByName(u"AD_PERIODE"_s)->AsString();
}

// Finds the dossier's address through the supervisor client, then asks by address. An unknown
// dossier gives an empty text, the same answer as a dossier without a current period.
QString PeriodeEnCoursDossier(const QString &CodeDossier)
{
    const auto dossier = GetServeurQELPaie()->DllVey()->RecupererDossierComplet(CodeDossier);
    if (!dossier)
        return QString();
    return PeriodeEnCoursDossier(QELChaine::ConvertirEnEntier64(dossier->adrid(), true));
}

} // namespace TGestionAD

namespace TGestionRestauration {

// Valeur is left as it was when the setting is absent, so the caller must give it its default
// before the call.
void RecupValeurAccesRestau(const QString &CodeDossier, QString &Valeur)
{
    const auto query = Dossier(CodeDossier)
                           ->CreerQuery(u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s,
                                        {{u"CLE"_s, u"BLOQUE_ACCES_RESTAU"_s}});
    if (!query->IsEmpty())
        Valeur = query->FieldByName(u"PD_VALEUR"_s)->AsString();
}

} // namespace TGestionRestauration

namespace QELSuperviseur {

QString GetNomApplication()
{
    return u"QEL Paie"_s;
}

} // namespace QELSuperviseur
