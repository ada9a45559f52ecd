/*
 * Undoes a payroll period of a dossier, either by resetting it or by returning to the one before,
 * and can also empty the dossier to start on another period. Each of these operations checks the
 * period, settles any progress write still due, then hands its SQL statements to
 * TGestionPeriode::EcrireDossierEtAvancement with a record of the operation. The reset and the
 * return share one routine, which collects what it needs before the rows disappear and turns to
 * the DSN module and the document store once the base is written. An error before that point says
 * nothing was changed; one after it says the period is reset and lists what remains.
 */
#include "core/DevalidationPeriode.h"

#include "base/QELException.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/GestionDSD.h"
#include "core/GestionPeriode.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "platform/dataset/Field.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The declarations of the period's tracking records.
QList<qint64> DeclarationsPeriode(TQELPaieDossier &Dossier, const QString &Periode)
{
    QList<qint64> r;
    const auto q = Dossier.CreerQuery(
        u"select DSN_ID from DONNEES_SUPERVISEUR_DSN where DSD_PERIODE = :P and DSN_ID <> 0"_s,
        {{u"P"_s, Periode}});
    for (q->First(); !q->Eof(); q->Next())
        r.append(q->FieldByName(u"DSN_ID"_s)->AsLargeInt());
    return r;
}

// The statements of the reset on the dossier base, inside its transaction.
void SupprimerDonneesPeriode(TQELPaieDossier &D, const QString &P)
{
    // The order of the statements matters. The events are found through DONNEES_SUPERVISEUR_DSN,
    // the advances through LIGNE_BULLETIN and the lines through BULLETIN, so each table is emptied
    // after the statements that read it.
    const TValeursSQL periode{{u"P"_s, P}};
    // Dates are matched by prefix: for P = 202403 the pattern 202403% finds a start date such as
    // 20240301.
    const TValeursSQL debut{{u"DEB"_s, P + u'%'}};
    // The triggering events of the period's records count as handled once their records go.
    D.ExecuterSQL(u"update EVENEMENTS set EVTS_I_ETAT = 2 where EVTS_ID in (select EVTS_ID from "
                  "DONNEES_SUPERVISEUR_DSN where DSD_PERIODE = :P and DSN_ID <> 0 and EVTS_ID <> 0)"_s,
                  periode);
    // Only advances a payslip line of the period repaid are given back; the others keep their amount.
    const QString lignes = u"from LIGNE_BULLETIN where BUL_ID in (select BUL_ID from BULLETIN where "
                           "BUL_PERIODE_REGUL IS NULL AND BUL_DATE_DEB like :DEB) and LB_I_TABLE_LIEE = 1 "
                           "and LB_I_ID_TABLE_LIEE = AVANCE_SAISIE_SALAIRE.ASS_ID"_s;
    // The same fragment serves the sum and the exists test, so just the advances with a matching
    // line are updated. The sum is added with its own sign and a NULL amount counts as 0: 100 with
    // lines totalling -40 becomes 60.
    D.ExecuterSQL(
        u"update AVANCE_SAISIE_SALAIRE set ASS_R_MTT_REMBOURSE = COALESCE(ASS_R_MTT_REMBOURSE, 0) + "
        "COALESCE((select SUM(LB_R_MT_3) "_s +
            lignes + u"), 0) where exists (select 1 "_s + lignes + u")"_s,
        {{u"DEB"_s, P + u'%'}});
    // Takes the lines of every bulletin starting in the period, including those with
    // BUL_PERIODE_REGUL set, which the advances step leaves out.
    D.ExecuterSQL(u"delete from LIGNE_BULLETIN where BUL_ID in (select BUL_ID from BULLETIN where "
                  "BUL_DATE_DEB like :DEB)"_s,
                  debut);
    D.ExecuterSQL(u"delete from BULLETIN where BUL_DATE_DEB like :DEB"_s, debut);
    D.ExecuterSQL(u"delete from VARIABLE where VAR_PERIODE = :P"_s, periode);
    D.ExecuterSQL(u"delete from VALEUR_REFERENCE where VR_PERIODE = :P"_s, periode);
    // Hours of the weeks the month touches, from its first Monday-started week to the last Sunday
    // within it; hours entered by hand stay.
    const QDate premier(P.left(4).toInt(), P.mid(4, 2).toInt(), 1);
    const QDate dernier = premier.addMonths(1).addDays(-1);
    // Steps back to the Monday of the week holding the 1st. For 202403 the 1st is a Friday (day
    // 5), so 4 days are taken off and the range starts on 26 February 2024.
    const QDate a = premier.addDays(1 - premier.dayOfWeek());
    // Ends on a Sunday inside the month. April 2024 ends on a Tuesday (day 2), so the range stops
    // on the 28th; the 29th and 30th belong to the range of May, which starts on Monday the 29th.
    const QDate b = dernier.dayOfWeek() == 7 ? dernier : dernier.addDays(-dernier.dayOfWeek());
    // The yyyyMMdd form sorts in date order, which the two comparisons depend on. A NULL
    // HEFF_B_MODIFIER counts as not modified, so the row is deleted.
    D.ExecuterSQL(u"delete from HEURES_EFFECTIVES where HEFF_DATE >= :A and HEFF_DATE <= :B and "
                  "COALESCE(HEFF_B_MODIFIER, 0) = 0"_s,
                  {{u"A"_s, a.toString(u"yyyyMMdd"_s)}, {u"B"_s, b.toString(u"yyyyMMdd"_s)}});
    D.ExecuterSQL(u"delete from DONNEES_SUPERVISEUR_DSN where DSD_PERIODE = :P"_s, periode);
    D.ExecuterSQL(u"delete from DONNEES_SUPERVISEUR_BULLETIN where DSB_PERIODE = :P"_s, periode);
    // MOIS is a month without a year, so the start date is what keeps older years out: for 202403
    // it takes month 03 from 20240201 on.
    D.ExecuterSQL(u"delete from EVENEMENT_TRAITE where ETR_DATE_DEB >= :DEB and ETR_I_PERIODE = :MOIS"_s,
                  {{u"DEB"_s, TGestionPeriode::PeriodePrecedente(P) + u"01"_s}, {u"MOIS"_s, P.mid(4, 2)}});
    D.ExecuterSQL(u"delete from RTT_SUIVI where RS_PERIODE = :P"_s, periode);
}

// Courante: the dossier's current period before the progress rows are written.
void EtatsContrats(TQELPaieDossier &D, const QString &Courante, const QString &P, bool Retour)
{
    const QString suivante = TGestionPeriode::PeriodeSuivante(Courante);
    // This case comes first, so it also applies to a return: when P is the month after the current
    // period, contracts at 100 or below keep their state.
    if (P == suivante) {
        D.ExecuterSQL(u"update CONTRAT set CTT_I_ETAT = 100 where CTT_I_ETAT > 100"_s);
    } else if (Retour) {
        D.ExecuterSQL(u"update CONTRAT set CTT_I_ETAT = 100"_s);
    } else {
        // Must run before the next statement. A contract at 60 goes to 0 and one at 150 to 100; in
        // the reverse order the second would be brought to 100 and then to 0.
        D.ExecuterSQL(u"update CONTRAT set CTT_I_ETAT = 0 where CTT_I_ETAT <= 100"_s);
        D.ExecuterSQL(u"update CONTRAT set CTT_I_ETAT = 100 where CTT_I_ETAT > 100"_s);
    }
}

// The reset, the return when Retour; then the declarations and documents outside the two bases.
void Reinitialiser(const QString &CodeDossier, qint64 IdAdresse, const QString &P, bool Retour)
{
    TGestionPeriode::VerifierPeriode(P);
    const QString mois = TGestionPeriode::DateFormatAffichage(P);
    const QString rien =
        (Retour ? u"Le retour de la période %1 à la précédente n'a pas abouti : rien n'a été "
                  "modifié."_s
                : u"La réinitialisation de la période %1 n'a pas abouti : rien n'a été "
                  "modifié."_s)
            .arg(mois);
    // Done before anything is read, so that the current period and the declaration ids below
    // reflect the dossier once this is settled.
    TGestionPeriode::SolderAvancementDu(CodeDossier, rien);
    TQELPaieDossier *dossier = GetServeurQELPaie()->GetDossier(CodeDossier);
    const QString precedente = TGestionPeriode::PeriodePrecedente(P);
    QList<qint64> declarations;
    QString courante;
    bool documents = false;
    try {
        // The ids have to be taken now, because the reset deletes the tracking rows that hold them
        // and the module is called after that.
        declarations = DeclarationsPeriode(*dossier, P);
        // Read before the write below, as EtatsContrats compares P with the period that was
        // current until then.
        courante = TGestionAD::PeriodeEnCoursDossier(IdAdresse);
        // Whether the period's payslips were filed in the store: their documents go with them.
        documents =
            dossier->NbEnreg(u"select BUL_ID from BULLETIN where BUL_DATE_DEB like :DEB and "
                             "(COALESCE(DAA_ID, 0) > 0 or COALESCE(BUL_DAA_ID_BUL_CLARIFIE, 0) > 0)"_s,
                             {{u"DEB"_s, P + u'%'}}) > 0;
    } catch (const std::exception &e) {
        TGestionPeriode::Echec(rien, e);
    }
    // Stops before the first deletion: once the tracking rows are gone, the ids of the
    // declarations could not be found again. A period without declarations does not need the
    // module.
    if (!declarations.isEmpty() && !TGestionDSD::ModuleDsnDisponible())
        throw EQELException(u"TDevalidationPeriode.ReinitialiserPeriode()"_s,
                            u"Le module DSN n'est pas disponible : les déclarations de la période ne peuvent "
                            "pas être supprimées, rien n'a été modifié"_s,
                            0);
    using TDu = TGestionPeriode::TAvancementDu;
    TGestionPeriode::EcrireDossierEtAvancement(
        CodeDossier, {Retour ? TDu::Retour : TDu::Reinitialisation, IdAdresse, P},
        [&](TQELPaieDossier &D) {
            EtatsContrats(D, courante, P, Retour);
            SupprimerDonneesPeriode(D, P);
            if (Retour) {
                // Removes the previous month's rows whose EFFMEN_VAL_SAISIE is -1 and leaves the
                // others in place.
                D.ExecuterSQL(u"delete from EFFECTIF_MENSUEL where EFFMEN_DATE_PERIODE = :Q AND "
                              "EFFMEN_VAL_SAISIE = -1"_s,
                              {{u"Q"_s, precedente}});
                // A return from January also crosses a year. For P = 202401 the previous period is
                // 202312, so the row updated is that of 2022.
                if (P.mid(4, 2) == u"01"_s)
                    D.ExecuterSQL(u"update EFFECTIF_ANNUEL set EFFANN_R_VAL_SS_CALCUL = -1, "
                                  "EFFANN_R_VAL_GLOBAL_CALCUL = -1 where EFFANN_DATE_ANNEE = :A"_s,
                                  {{u"A"_s, QString::number(precedente.left(4).toInt() - 1)}});
            }
        },
        rien, u"La période %1 est réinitialisée dans le dossier"_s.arg(mois));
    // Outside the bases: a declaration left in the DSN module is unreachable but harmless, while a
    // record pointing at a deleted declaration would not be; so the module goes after the commit.
    QStringList echecs;
    // A failure is noted with its id and the loop goes on, so one declaration that cannot be
    // deleted does not hold back the others.
    for (qint64 id : declarations) {
        try {
            TGestionDSD::SupprimerDeclarationDsn(CodeDossier, P, IdAdresse, id);
        } catch (const Exception &e) {
            echecs << u"%1 (%2)"_s.arg(id).arg(e.Message());
        }
    }
    QStringList restes;
    if (!echecs.isEmpty())
        restes << u"ces déclarations restent dans le module DSN : "_s + echecs.join(u", "_s);
    // The documents of payslips that no longer exist: the user is told when they stay in the store.
    TVeyClientSuperviseur *vey = GetServeurQELPaie()->DllVey();
    const QString ged = u"les documents des bulletins de la période %1 restent dans la GED"_s.arg(mois);
    // When the store is connected the deletion is attempted whatever documents says. The flag
    // matters when it is not connected: the user is then told only if some payslip of the period
    // had been filed.
    if (vey && vey->ConnecteGED()) {
        try {
            vey->SupprimerBulletinsSurPeriode(CodeDossier, P);
        } catch (const std::exception &e) {
            // An Exception carries its own message; other standard exceptions give their what()
            // text, read as UTF-8.
            const auto *x = dynamic_cast<const Exception *>(&e);
            restes << ged + u" (%1)"_s.arg(x ? x->Message() : QString::fromUtf8(e.what()));
        }
    } else if (documents) {
        restes << ged + u", qui n'est pas connectée : ils sont à y supprimer"_s;
    }
    // Raised although the reset itself succeeded, so a caller must not take this exception as a
    // sign that the base was left unchanged.
    if (!restes.isEmpty())
        throw EQELException(u"TDevalidationPeriode.ReinitialiserPeriode()"_s,
                            u"La période est réinitialisée, mais "_s + restes.join(u" ; "_s), 0);
}

} // namespace

namespace TDevalidationPeriode {

// Looks at the month after Periode: for 202403 it searches start dates beginning with 202404, and
// one bulletin is enough for true.
bool PresenceBulletinPeriodeSuivante(const QString &CodeDossier, const QString &Periode)
{
    TGestionPeriode::VerifierPeriode(Periode);
    return GetServeurQELPaie()
               ->GetDossier(CodeDossier)
               ->NbEnreg(u"select BUL_ID from BULLETIN where BUL_DATE_DEB like :DEB"_s,
                         {{u"DEB"_s, TGestionPeriode::PeriodeSuivante(Periode) + u'%'}}) > 0;
}

void ReinitialiserPeriode(const QString &CodeDossier, qint64 IdAdresse, const QString &Periode)
{
    Reinitialiser(CodeDossier, IdAdresse, Periode, false);
}

// Does all that ReinitialiserPeriode does, plus the headcount steps on the previous period, and
// differs in the states given to the contracts.
void RetourPeriodePrecedente(const QString &CodeDossier, qint64 IdAdresse, const QString &Periode)
{
    Reinitialiser(CodeDossier, IdAdresse, Periode, true);
}

QString PeriodeSaisie(const QString &Texte)
{
    QString p = Texte.trimmed();
    // Slashes are dropped before the check, so "2024/03" is checked and returned as "202403".
    p.remove(u'/');
    TGestionPeriode::VerifierPeriode(p);
    return p;
}

// Empties the listed tables whatever the period of their rows, unlike the reset, which filters on
// one month. It calls neither the DSN module nor the document store.
void ChangerPeriode(const QString &CodeDossier, qint64 IdAdresse, const QString &TextePeriode)
{
    const QString p = PeriodeSaisie(TextePeriode);
    const QString rien = u"Le changement de période du dossier n'a pas abouti : rien n'a été modifié."_s;
    TGestionPeriode::SolderAvancementDu(CodeDossier, rien);
    // The new period travels in the progress record and not in the statements, which is why the
    // function below captures nothing.
    TGestionPeriode::EcrireDossierEtAvancement(
        CodeDossier, {TGestionPeriode::TAvancementDu::Changement, IdAdresse, p},
        [](TQELPaieDossier &D) {
            // The dossier's tracking tables live in its own base, with the rest of its data.
            for (const QString &table :
                 {u"AVANCE_SAISIE_SALAIRE"_s, u"LIGNE_BULLETIN"_s, u"BULLETIN"_s, u"VARIABLE"_s,
                  u"VALEUR_REFERENCE"_s, u"HEURES_EFFECTIVES"_s, u"DONNEES_SUPERVISEUR_DSN"_s,
                  u"DONNEES_SUPERVISEUR_BULLETIN"_s, u"EFFECTIF_MENSUEL"_s})
                D.ExecuterSQL(u"delete from "_s + table);
            // With the payslips gone each contract starts again from 0, including those that were
            // above 100.
            D.ExecuterSQL(u"update CONTRAT set CTT_I_ETAT = 0"_s);
        },
        rien,
        u"Les données du dossier sont effacées pour repartir sur la période %1"_s.arg(
            TGestionPeriode::DateFormatAffichage(p)));
}

} // namespace TDevalidationPeriode
