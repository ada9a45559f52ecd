/*
 * Builds and runs the SQL behind the progress grid, its totals and the list of periods. The
 * Requete functions only assemble text from a shared latest-period subquery, a period condition
 * and a payslip filter. The Charger functions run their statements on the given base through
 * Ouvrir; two of them hand the opened query to the caller, who owns it. Text and binding must get
 * the same period, because an empty one leaves the parameter out of both.
 */
#include "app/windows/AvancementDossiers.h"

#include "base/Exception.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "platform/dataset/Field.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace AvancementDossiers {

namespace {

// An unfinished select: each user adds its own where clause, if it needs one, and the group by
// ADR_ID that makes max() yield one row per dossier.
const QString DernieresPeriodes =
    u"select ADR_ID as ADR_ID2, max(AD_PERIODE) as AD_PERIODE2 from avancement_dossier"_s;

// The dossiers' address ids as an IN list ("0" when there is none, which matches no row). Integers
// only, so the list cannot change what the statement does.
QString ListeAdresses(const QList<int> &AdresseIds)
{
    QStringList ids;
    for (int id : AdresseIds)
        ids << QString::number(id);
    return ids.isEmpty() ? u"0"_s : ids.join(u',');
}

// The parameter is bound only for a non-empty period, the same test as in ConditionPeriode, so it
// is not looked up in a statement that lacks it.
std::unique_ptr<TQELQuery> Ouvrir(TQELDataBase &Base, const QString &Sql, const QString &Periode)
{
    auto q = std::make_unique<TQELQuery>();
    q->SetDataBase(&Base);
    q->SetSQL(Sql);
    if (!Periode.isEmpty())
        q->ParamByName(u"PERIODE"_s).SetAsString(Periode);
    q->Open();
    return q;
}

} // namespace

QString PeriodeDepuisCombo(const QString &TexteCombo)
{
    if (TexteCombo == u"Tout"_s)
        return {};
    static const QRegularExpression forme(u"^(\\d\\d)/(\\d{4})$"_s);
    const auto m = forme.match(TexteCombo);
    if (!m.hasMatch())
        throw Exception(u"Période invalide : %1"_s.arg(TexteCombo));
    // "05/2024" becomes "202405": with the year first, the order of the values is the order of
    // time.
    return m.captured(2) + m.captured(1);
}

QString PeriodeAffichee(const QString &Periode)
{
    if (Periode.size() != 6)
        return Periode;
    return Periode.mid(4, 2) + u'/' + Periode.left(4);
}

QString FiltreBulletins(const QString &Choix)
{
    // Each non-empty filter starts with "and", so it can only follow a complete condition.
    if (Choix == u"En attente"_s)
        return u"and (AD_NB_BUL_CALCULER <> AD_NB_BUL_TOTAL and AD_NB_BUL_TOTAL <> 0) "_s;
    if (Choix == u"Sans bulletin"_s)
        return u"and (AD_NB_BUL_CALCULER = 0 and AD_NB_BUL_TOTAL = 0)"_s;
    if (Choix == u"Valides"_s)
        return u"and (AD_NB_BUL_CALCULER = AD_NB_BUL_TOTAL and AD_NB_BUL_TOTAL <> 0) "_s;
    return {};
}

QString ConditionPeriode(const QString &Periode)
{
    return Periode.isEmpty() ? QString() : u"= :PERIODE "_s;
}

// Both reads take only the listed dossiers' rows into their latest-period groups: the grid shows no
// other dossier, and over a whole cabinet the server grouped and sorted every dossier's rows at each
// refresh of each workstation, where the unique index on (ADR_ID, AD_PERIODE) gives it the few it needs.
QString RequeteDossiers(const QString &Periode, const QString &ChoixBulletins, const QList<int> &AdresseIds)
{
    // The join keeps a dossier's latest period marked ad_b_en_cours, and the chosen period is
    // tested only afterwards: a dossier whose latest is 202405 gives no row when 202404 is asked,
    // rather than its older row.
    return u"select * from avancement_dossier as ad1 join ("_s + DernieresPeriodes +
           u" where (ad_b_en_cours = 1) and ADR_ID in ("_s + ListeAdresses(AdresseIds) +
           u") group by ADR_ID) as ad2 on ADR_ID = ADR_ID2 and AD_PERIODE = AD_PERIODE2 "
           u"where AD_PERIODE "_s +
           ConditionPeriode(Periode) + FiltreBulletins(ChoixBulletins) + u";"_s;
}

QString RequeteSynthese(const QString &Periode, const QString &ChoixBulletins, const QList<int> &AdresseIds)
{
    const QString ids = ListeAdresses(AdresseIds);
    // The latest period is sought here over all of a dossier's rows, without the ad_b_en_cours
    // test of RequeteDossiers. One row comes back per period, so a chosen period gives at most
    // one.
    return u"select AD_PERIODE as PERIODE, count(AD_ID) as NB_DOSSIER, sum(AD_I_NB_SAL) as NB_SAL_TOTAL, "
           u"sum(AD_NB_BUL_TOTAL) as NB_BUL_TOTAL, sum(AD_NB_BUL_CALCULER) as NB_BUL_CALC, "
           u"sum(AD_NB_BUL_VALIDER) as NB_BUL_VAL, sum(AD_NB_BUL_VIRER) as NB_BUL_VIRER, "
           u"sum(AD_NB_BUL_A_VIRER) as NB_BUL_A_VIRER, sum(AD_NB_DSN_ACCEPTER) as NB_DSN_OK, "
           u"sum(AD_NB_DSN_TOTAL) as NB_DSN_TOTAL from avancement_dossier where AD_ID in (select ad_id from "
           u"avancement_dossier as ad1 join ("_s +
           DernieresPeriodes + u" where ADR_ID in ("_s + ids +
           u") group by ADR_ID) as ad2 on ADR_ID = ADR_ID2 and AD_PERIODE = AD_PERIODE2) and AD_PERIODE "_s +
           ConditionPeriode(Periode) + FiltreBulletins(ChoixBulletins) + u"and ADR_ID in ("_s + ids +
           u") group by AD_PERIODE;"_s;
}

QStringList ChargerPeriodes(TQELDataBase &Base)
{
    auto q =
        Ouvrir(Base,
               u"select distinct AD_PERIODE from avancement_dossier as ad1 join ("_s + DernieresPeriodes +
                   u" group by ADR_ID) as ad2 on ADR_ID = ADR_ID2 and AD_PERIODE = AD_PERIODE2 order by "
                   u"AD_PERIODE;"_s,
               QString());
    QStringList periodes{u"Tout"_s};
    for (q->First(); !q->Eof(); q->Next()) {
        // Blank periods are dropped, so that "Tout" stays the single entry meaning no period.
        const QString p = q->FieldByName(u"AD_PERIODE"_s)->AsString().trimmed();
        if (!p.isEmpty())
            periodes << PeriodeAffichee(p);
    }
    return periodes;
}

std::unique_ptr<TQELQuery> ChargerDossiers(TQELDataBase &Base, const QString &Periode,
                                           const QString &ChoixBulletins, const QList<int> &AdresseIds)
{
    return Ouvrir(Base, RequeteDossiers(Periode, ChoixBulletins, AdresseIds), Periode);
}

std::unique_ptr<TQELQuery> ChargerSynthese(TQELDataBase &Base, const QString &Periode,
                                           const QString &ChoixBulletins, const QList<int> &AdresseIds)
{
    return Ouvrir(Base, RequeteSynthese(Periode, ChoixBulletins, AdresseIds), Periode);
}

} // namespace AvancementDossiers
