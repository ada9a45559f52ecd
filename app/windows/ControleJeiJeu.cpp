/*
 * Finds the establishments whose exempted amount goes over the limit and returns a message for the
 * user. ControlerLimiteJeiJeu checks the period, reads the highest amount per establishment and
 * stops there when it finds none; otherwise it reads the ceiling from the common base and compares
 * establishment by establishment. PeriodesBrutZero is queried inside that loop, in December only.
 * It shares its joins and contract condition with MontantsParEtablissement, so a change to those
 * texts affects both.
 */
#include "app/windows/ControleJeiJeu.h"

#include "base/Currency.h"
#include "base/Exception.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "platform/dataset/Field.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString Jointures =
    u"from ((LIGNE_BULLETIN join BULLETIN on LIGNE_BULLETIN.BUL_ID = BULLETIN.BUL_ID) join CONTRAT on "
    u"BULLETIN.CTT_ID = CONTRAT.CTT_ID) join DONNEES_SUPERVISEUR_BULLETIN on "
    u"DONNEES_SUPERVISEUR_BULLETIN.CTT_ID = CONTRAT.CTT_ID "_s;
// Whoever appends this condition must bind PERIODE. The trailing space, here and in Jointures,
// separates it from the clause that follows.
const QString ContratsJeiJeu = u"((CONTRAT.CTT_TYPE_EXO = '57') or (CONTRAT.CTT_TYPE_EXO = '58')) and "
                               u"(DONNEES_SUPERVISEUR_BULLETIN.DSB_PERIODE = :PERIODE) "_s;

// The highest exempted amount of a contract of each establishment. Every contract counts: one over the
// limit is enough, whatever the order the base gives them in.
QHash<qint64, Currency> MontantsParEtablissement(TQELDataBase &Base, const QString &Periode)
{
    TQELQuery montants;
    montants.SetDataBase(&Base);
    // Grouping by contract as well as establishment gives one sum per contract, so an
    // establishment with three contracts comes back as three rows.
    montants.SetSQL(u"select CONTRAT.ETAB_ID, SUM(LIGNE_BULLETIN.LB_R_MT_9) AS MTT_EXO_JEI_JEU "_s +
                    Jointures + u"where (LIGNE_BULLETIN.RUB_ID IN (2360, 2361, 2364, 2365)) and "_s +
                    ContratsJeiJeu + u"group by CONTRAT.ETAB_ID, CONTRAT.CTT_ID"_s);
    montants.ParamByName(u"PERIODE"_s).SetAsString(Periode);
    montants.Open();
    QHash<qint64, Currency> parEtablissement;
    for (montants.First(); !montants.Eof(); montants.Next()) {
        const qint64 etab = montants.FieldByName(u"ETAB_ID"_s)->AsLargeInt();
        const Currency montant = Currency::FromDouble(montants.FieldByName(u"MTT_EXO_JEI_JEU"_s)->AsFloat());
        // The contains test lets the first amount in even when it is negative, since value() would
        // answer zero for a missing key. Sums of 300 then 450 leave 450.
        if (!parEtablissement.contains(etab) || montant > parEtablissement.value(etab))
            parEtablissement.insert(etab, montant);
    }
    return parEtablissement;
}

// The ceiling in force in the period: the latest value of a month up to the period's.
Currency Plafond(TQELDataBase &Base, int Annee, int Mois)
{
    TQELQuery plafond;
    plafond.SetDataBase(&Base);
    // For May 2024 this takes the years before 2024, and 2024 up to month 5; the newest row wins.
    // The year is bound twice because each place has its own parameter name.
    plafond.SetSQL(u"SELECT VAR_R_BASE_SAL FROM VARIABLE WHERE VAR_I_CODE = 1 AND (VAR_I_ANNEE < :ANNEE "
                   u"OR (VAR_I_ANNEE = :ANNEE_PERIODE AND VAR_I_MOIS <= :MOIS)) ORDER BY VAR_I_ANNEE DESC, "
                   u"VAR_I_MOIS DESC LIMIT 1"_s);
    plafond.ParamByName(u"ANNEE"_s).SetAsInteger(Annee);
    plafond.ParamByName(u"ANNEE_PERIODE"_s).SetAsInteger(Annee);
    plafond.ParamByName(u"MOIS"_s).SetAsInteger(Mois);
    plafond.Open();
    return plafond.Eof() ? Currency() : Currency::FromDouble(plafond.Fields(0)->AsFloat());
}

// December: the lines of gross pay at zero of an establishment's JEI/JEU payslip of the period.
int PeriodesBrutZero(TQELDataBase &Base, qint64 Etablissement, const QString &Periode)
{
    TQELQuery brut;
    brut.SetDataBase(&Base);
    brut.SetSQL(u"select COUNT(*) AS NBRES_PERIODES_BRUT_ZERO "_s + Jointures +
                u"where (LIGNE_BULLETIN.RUB_ID = 2000) and (LIGNE_BULLETIN.LB_R_MT_3 = 0) and "
                u"(CONTRAT.ETAB_ID = :ETAB_ID) and "_s +
                ContratsJeiJeu + u"group by BULLETIN.BUL_ID limit 1"_s);
    brut.ParamByName(u"ETAB_ID"_s).SetAsLargeInt(Etablissement);
    brut.ParamByName(u"PERIODE"_s).SetAsString(Periode);
    brut.Open();
    // With the group by, no zero line means no row at all, where a plain COUNT would return a row
    // holding 0: hence the test for an empty result.
    return brut.Eof() ? 0 : brut.Fields(0)->AsInteger();
}

} // namespace

QString ControlerLimiteJeiJeu(TQELDataBase &BaseDossier, TQELDataBase &BaseCommune, const QString &Periode)
{
    static const QRegularExpression modele(u"^\\d{4}(0[1-9]|1[0-2])$"_s);
    // "202413" is refused here, so the two slices below are known to be numbers and the month lies
    // between 1 and 12.
    if (!modele.match(Periode).hasMatch())
        throw Exception(u"Période invalide : %1 (aaaamm attendu)"_s.arg(Periode));
    const int annee = Periode.left(4).toInt();
    const int mois = Periode.mid(4).toInt();
    const QHash<qint64, Currency> montants = MontantsParEtablissement(BaseDossier, Periode);
    if (montants.isEmpty())
        return {};
    const Currency plafond = Plafond(BaseCommune, annee, mois);

    TQELQuery etablissements;
    etablissements.SetDataBase(&BaseDossier);
    etablissements.SetSQL(u"SELECT ETAB_ID, ETAB_LIBELLE FROM ETABLISSEMENT ORDER BY ETAB_ID"_s);
    etablissements.Open();
    QString constat;
    for (etablissements.First(); !etablissements.Eof(); etablissements.Next()) {
        const qint64 etab = etablissements.FieldByName(u"ETAB_ID"_s)->AsLargeInt();
        // An establishment with no such contract is missing from the map and reads as zero, which
        // skips it.
        const Currency montant = montants.value(etab);
        if (montant == Currency())
            continue;
        const QString libelle = etablissements.FieldByName(u"ETAB_LIBELLE"_s)->AsString();
        if (mois == 12) {
            // A count of 0 leaves 12 months and a limit of 60 ceilings, as in the other months; a
            // count of 2 leaves 10 months and 50 ceilings.
            const int nombreMois = 12 - PeriodesBrutZero(BaseDossier, etab, Periode);
            if (montant > plafond * (qint64(nombreMois) * 5))
                constat =
                    u"La limite d'exonération JEI / JEU (5 fois le plafond annuel de la Sécurité Sociale "
                    u"sur l'année civile) est dépassée pour : "_s +
                    libelle;
        } else if (montant > plafond * qint64(60)) {
            constat =
                u"La limite d'exonération JEI / JEU (5 fois le plafond annuel de la Sécurité Sociale sur "
                u"l'année civile) est dépassée pour "_s +
                libelle +
                u". Nous vous conseillons de neutraliser temporairement l'exonération "
                u"JEI / JEU sur les contrats concernées jusqu'à la fin de l'année civile en cours"_s;
        }
    }
    return constat;
}
