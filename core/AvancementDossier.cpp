/*
 * Rebuilds a dossier's progress figures by counting in the payroll base and writing the results to
 * the supervisor base. Recompter is the full path: it first has the payslip tracking rows
 * completed and pruned, because the payslip counts are taken from them, then reads the counts per
 * period into lists, and last zeroes and rewrites the progress rows. The other functions touch the
 * payroll base alone.
 */
#include "core/AvancementDossier.h"

#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"

#include <QList>
#include <QPair>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace AvancementDossier {

namespace {

// The order is shared with the value lists built in Recompter: column i receives n.at(i), so a
// change here must be made there too.
const QString ChampsCompteurs[] = {u"AD_I_NB_SAL"_s,       u"AD_NB_BUL_TOTAL"_s, u"AD_NB_BUL_CALCULER"_s,
                                   u"AD_NB_BUL_VALIDER"_s, u"AD_NB_BUL_VIRER"_s, u"AD_NB_BUL_A_VIRER"_s};

} // namespace

void InsererSuivisBulletins(TQELPaieDatabase &Dossier, const QString &Periode)
{
    // Dates are compared as text. The entry date is cut to six characters because "20240315" <=
    // "202403" is false; the exit date stays whole, so "20240310" >= "202403" holds and a contract
    // ended during the period still counts. A cancelled or forgotten payslip lifts only the exit
    // condition, not the entry one.
    Dossier.ExecuterSQL(
        u"insert into DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID) select :P1, CTT_ID from CONTRAT "
        "where ((LEFT(CTT_DATE_ENTREE, 6) <= :P2) and (CTT_DATE_ENTREE <> \"\")) "
        "and (CTT_DATE_SORTIE >= :P3 or CTT_DATE_SORTIE = \"\" or CTT_ID in "
        "(select CTT_ID from BULLETINS_ANNULES_OU_OUBLIES where BAO_PERIODE_BULLETIN_ANNULATION = :P4)) "
        "and CTT_ID not in (select CTT_ID from DONNEES_SUPERVISEUR_BULLETIN where DSB_PERIODE = :P5)"_s,
        {{u"P1"_s, Periode}, {u"P2"_s, Periode}, {u"P3"_s, Periode}, {u"P4"_s, Periode}, {u"P5"_s, Periode}});
}

void SupprimerSuivisOrphelins(TQELPaieDatabase &Dossier)
{
    // Testing for absence from the contracts with an entry date also removes rows whose contract
    // is gone from CONTRAT.
    Dossier.ExecuterSQL(
        u"delete from DONNEES_SUPERVISEUR_BULLETIN where CTT_ID not in (select CTT_ID from CONTRAT where "
        "CTT_DATE_ENTREE <> \"\")"_s);
}

void MettreAJourSuivisBulletins(TQELPaieDatabase &Dossier)
{
    QStringList periodes;
    // The periods are collected before any write, because the insertions go into the very table
    // this query reads.
    const auto query = Dossier.CreerQuery(u"select distinct DSB_PERIODE from DONNEES_SUPERVISEUR_BULLETIN"_s);
    for (; !query->Eof(); query->Next())
        periodes << query->FieldByName(u"DSB_PERIODE"_s)->AsString();
    Dossier.EnTransaction([&] {
        for (const QString &periode : periodes)
            InsererSuivisBulletins(Dossier, periode);
        SupprimerSuivisOrphelins(Dossier);
    });
}

void Recompter(TQELPaieDatabase &Superviseur, TQELPaieDatabase &Dossier, qint64 IdAdresse)
{
    MettreAJourSuivisBulletins(Dossier);
    // Everything is read first; the progress rows are then written in one transaction.
    QList<QPair<QString, QList<int>>> bulletins;
    // Inside the subqueries PERIODE is the outer row's alias and DSB_PERIODE the inner table's
    // column, which ties each count to its period. With 10 rows whose DSB_PERIODE_REGUL is empty
    // and 2 where it is filled, NB_SAL is 10 and NB_BUL_TOTAL 12.
    const auto dsb = Dossier.CreerQuery(
        u"select DSB_PERIODE as PERIODE, "
        "(select count(*) from DONNEES_SUPERVISEUR_BULLETIN "
        " where DSB_PERIODE = PERIODE and DSB_PERIODE_REGUL = \"\") as NB_SAL, "
        "(select count(*) from DONNEES_SUPERVISEUR_BULLETIN where DSB_PERIODE = PERIODE) as "
        "NB_BUL_TOTAL, "
        "(select count(*) from DONNEES_SUPERVISEUR_BULLETIN "
        " where DSB_I_BUL_ETAT >= 4 and DSB_PERIODE = PERIODE) as NB_BUL_CALC, "
        "(select count(*) from DONNEES_SUPERVISEUR_BULLETIN "
        " where DSB_DATE_BUL_VALIDATION <> \"\" and DSB_PERIODE = PERIODE) as NB_BUL_VALID, "
        "(select count(*) from DONNEES_SUPERVISEUR_BULLETIN "
        " where DSB_DATE_BUL_VIREMENT <> \"\" and DSB_PERIODE = PERIODE) as NB_BUL_VIR "
        "from DONNEES_SUPERVISEUR_BULLETIN group by DSB_PERIODE"_s);
    for (; !dsb->Eof(); dsb->Next()) {
        const auto n = [&](const QString &Nom) { return dsb->FieldByName(Nom)->AsInteger(); };
        // NB_BUL_TOTAL is given twice, at index 1 for AD_NB_BUL_TOTAL and at index 5 for
        // AD_NB_BUL_A_VIRER.
        bulletins.append({dsb->FieldByName(u"PERIODE"_s)->AsString(),
                          {n(u"NB_SAL"_s), n(u"NB_BUL_TOTAL"_s), n(u"NB_BUL_CALC"_s), n(u"NB_BUL_VALID"_s),
                           n(u"NB_BUL_VIR"_s), n(u"NB_BUL_TOTAL"_s)}});
    }
    QList<QPair<QString, QList<int>>> dsn;
    const auto dsd = Dossier.CreerQuery(
        u"Select DSD_PERIODE as PERIODE, "
        "(select count(*) from donnees_superviseur_dsn where DSD_I_ETAT = 120 and DSD_PERIODE = PERIODE "
        " and DSN_ID not in (select DSN_LIEE_ID from donnees_superviseur_dsn)) as NB_DSN_ACPT, "
        "(select count(*) from donnees_superviseur_dsn "
        " where DSD_PERIODE = PERIODE AND DSD_TYPE <> \"03\") as NB_DSN_TOTAL "
        "FROM donnees_superviseur_dsn group by DSD_PERIODE"_s);
    for (; !dsd->Eof(); dsd->Next())
        dsn.append({dsd->FieldByName(u"PERIODE"_s)->AsString(),
                    {dsd->FieldByName(u"NB_DSN_ACPT"_s)->AsInteger(),
                     dsd->FieldByName(u"NB_DSN_TOTAL"_s)->AsInteger()}});
    Superviseur.EnTransaction([&] {
        // A period whose tracking rows are gone (an emptied dossier, a cancelled period) counts nothing:
        // every row starts from zero, so that no figure outlives the data it counted.
        QStringList remises;
        for (const QString &champ : ChampsCompteurs)
            remises << champ + u" = 0"_s;
        Superviseur.ExecuterSQL(
            u"update AVANCEMENT_DOSSIER set %1, AD_NB_DSN_ACCEPTER = 0, AD_NB_DSN_TOTAL = 0 "
            "where ADR_ID = :ADR"_s.arg(remises.join(u", "_s)),
            {{u"ADR"_s, IdAdresse}});
        for (const auto &[periode, n] : bulletins) {
            TValeursSQL valeurs{{u"ADR"_s, IdAdresse}, {u"P"_s, periode}};
            QStringList affectations;
            // Round 0 yields "AD_I_NB_SAL = :N0" and binds N0 to n.at(0). The bound must equal the
            // length of ChampsCompteurs and of the lists built above.
            for (int i = 0; i < 6; ++i) {
                affectations << ChampsCompteurs[i] + u" = :N"_s + QString::number(i);
                valeurs.append({u"N"_s + QString::number(i), n.at(i)});
            }
            Superviseur.ExecuterSQL(
                u"update AVANCEMENT_DOSSIER set %1 where ADR_ID = :ADR and AD_PERIODE = :P"_s.arg(
                    affectations.join(u", "_s)),
                valeurs);
        }
        // A period may have declarations but no payslip rows, or the reverse, so each loop writes
        // its own columns and leaves the others at the reset value.
        for (const auto &[periode, n] : dsn)
            Superviseur.ExecuterSQL(
                u"update AVANCEMENT_DOSSIER set AD_NB_DSN_ACCEPTER = :ACPT, AD_NB_DSN_TOTAL = :TOTAL where "
                "ADR_ID = :ADR and AD_PERIODE = :P"_s,
                {{u"ACPT"_s, n.at(0)}, {u"TOTAL"_s, n.at(1)}, {u"ADR"_s, IdAdresse}, {u"P"_s, periode}});
    });
}

} // namespace AvancementDossier
