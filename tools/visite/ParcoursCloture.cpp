// The month's close: "Validation de la période" on a dossier whose month only waits for the user
// (cloture-periode), then the next months worked through to their own close by the production
// stand-in's passes (mois-apres-cloture), and a dossier of several establishments worked through two
// months (cloture-etablissements). Every month closed is checked, before its close, for what the firm
// hands out: its declarations' contribution slips and its payslips' documents against the payroll base.
#include "tools/visite/ParcoursInterne.h"

#include "app/FenetreSuperviseur.h"
#include "app/SourcesSuperviseur.h"
#include "app/windows/AvancementDossiers.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/GrilleSalaries.h"
#include "app/windows/VueGenerale.h"
#include "core/GestionPeriode.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "ui/buttons/XPBitBtn.h"

#include <QAbstractButton>
#include <QProcess>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Parcours {

// ---------------------------------------------------------------------------------------------------
// The month closed: "Validation de la période" on a dossier whose month only waits for the user.

namespace {

// The first dossier after the first whose current month has every payslip validated and every
// declaration generated: recording the declarations as accepted is all the user's work left before the
// next month. Empty when there is none.
QString DossierACloturer(TFenetreSuperviseur &F)
{
    const QList<TDossierListe> dossiers = F.Source().Dossiers(false);
    for (qsizetype i = 1; i < dossiers.size(); ++i) {
        const QString &code = dossiers.at(i).Code;
        const TValeursSQL p{{u"P"_s, TGestionAD::PeriodeEnCoursDossier(dossiers.at(i).AdresseId)}};
        const int bulletins =
            Compter(code, u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :P"_s, p);
        const int valides =
            Compter(code,
                    u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :P "
                    "AND COALESCE(DSB_DATE_BUL_VALIDATION, '') <> ''"_s,
                    p);
        const int declarations = Compter(
            code,
            u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_PERIODE = :P AND DSD_TYPE <> '03'"_s, p);
        const int generees =
            Compter(code,
                    u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_PERIODE = :P AND "
                    "DSD_TYPE <> '03' AND DSD_I_ETAT = 90"_s,
                    p);
        if (bulletins > 0 && valides == bulletins && declarations > 0 && generees == declarations)
            return code;
    }
    return {};
}

// Whether the month's progress row asks the production for its payslips.
bool CalculDemande(qint64 AdrId, const QString &Periode)
{
    const auto demande = GetServeurQELPaie()->BaseCSuperviseur()->CreerQuery(
        u"SELECT AD_BULLETIN_A_CALCULER FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR AND AD_PERIODE = :P"_s,
        {{u"ADR"_s, AdrId}, {u"P"_s, Periode}});
    return !demande->IsEmpty() && demande->Fields(0)->AsInteger() != 0;
}

QAbstractButton *BoutonValidationPeriode(TFrameSuperviseurDossier &Vue)
{
    return Vue.findChild<QAbstractButton *>(u"XPBitBtnOuverturePeriode"_s);
}

// The dossier's month closed as the user closes it: the command greyed at first says what it waits
// for; each generated declaration recorded as accepted from the DSN grid's menu ("Modifier l'état de la
// déclaration...", "Acceptée"); its entries posted to the accounting (PosterMoisCompta); then "Validation
// de la période" clicked, its questions answered. With Reclasser, once the declarations are accepted,
// the establishments are taken back and validated again (RevaliderApresAcceptation), which files the
// documents of payslips validated before the store kept them. The next
// month must then be the dossier's current one in the payroll bases (its progress row, a tracking row per
// contract present, the contracts' states reset) and on the screens (the dashboard, the first screen).
void CloturerPeriode(TFenetreSuperviseur &F, const QString &Code, bool Reclasser, QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, Code);
    vue.RevenirPeriodeEnCours();
    Attendre();
    const QString periode = vue.PeriodeAffichee();
    const QString suivante = TGestionPeriode::PeriodeSuivante(periode);
    const QString qui = u"%1 %2"_s.arg(Code, periode);
    QAbstractButton *bouton = BoutonValidationPeriode(vue);
    if (!bouton || !bouton->isVisible()) {
        Fautes << qui + u" : pas de bouton « Validation de la période » sur la période en cours"_s;
        return;
    }
    // While generated declarations wait to be recorded as accepted, the command is greyed and says why.
    const bool attente =
        Compter(Code,
                u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_PERIODE = :P AND DSD_I_ETAT = 90"_s,
                {{u"P"_s, periode}}) > 0;
    if (attente && (bouton->isEnabled() || !bouton->toolTip().startsWith(u"Validation impossible"_s)))
        Fautes << qui + u" : avant le travail du mois, « Validation de la période » est %1 (« %2 »)"_s.arg(
                            bouton->isEnabled() ? u"active"_s : u"grisée"_s, bouton->toolTip());

    AccepterDeclarations(vue, qui, Fautes);
    if (Reclasser) {
        RevaliderApresAcceptation(TableauBord(F, Code), Fautes);
        if (!Fautes.isEmpty())
            return;
    }
    // What the month hands out, as it will stay once closed: each establishment's declaration and its
    // URSSAF slips, each payslip's documents in the store.
    VerifierCotisationsDsn(Code, periode, Fautes);
    VerifierBulletinsNommes(Code, periode, Fautes);
    // The month's entries posted into the accounting before it closes.
    PosterMoisCompta(F, vue, periode, Fautes);

    // The month closed.
    bouton = BoutonValidationPeriode(vue);
    if (!bouton || !bouton->isEnabled()) {
        Fautes << qui + u" : « Validation de la période » reste grisée (« %1 »)"_s.arg(
                            bouton ? bouton->toolTip() : QString());
        return;
    }
    Cliquer(bouton);
    Attendre();
    Journal(u"%1 : « Validation de la période » cliquée, le tableau de bord montre %2"_s.arg(
        qui, vue.PeriodeAffichee()));
    const TValeursSQL n{{u"N"_s, suivante}};
    const auto sup = GetServeurQELPaie()->BaseCSuperviseur()->CreerQuery(
        u"SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR AND AD_B_EN_COURS = 1"_s,
        {{u"ADR"_s, vue.AdresseId()}});
    QStringList courantes;
    for (; !sup->Eof(); sup->Next())
        courantes << sup->Fields(0)->AsString();
    if (courantes != QStringList{suivante})
        Fautes << qui + u" : la base du superviseur tient pour courante(s) %1 au lieu de %2"_s.arg(
                            courantes.join(u", "_s), suivante);
    // A tracking row for each contract present in the new month, as the payroll base gives them.
    const int presents = Compter(Code,
                                 u"SELECT COUNT(*) FROM CONTRAT WHERE CTT_DATE_ENTREE <> '' AND "
                                 "LEFT(CTT_DATE_ENTREE, 6) <= :N AND (CTT_DATE_SORTIE = '' OR "
                                 "LEFT(CTT_DATE_SORTIE, 6) >= :N)"_s,
                                 n);
    const int suivisN =
        Compter(Code, u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :N"_s, n);
    if (presents == 0 || suivisN != presents)
        Fautes << qui + u" : %1 ligne(s) de suivi des bulletins en %2 pour %3 contrat(s) présent(s)"_s
                            .arg(suivisN)
                            .arg(suivante)
                            .arg(presents);
    // A contract whose payslip of the new month was validated before the close starts it validated (100).
    if (const int restes =
            Compter(Code,
                    u"SELECT COUNT(*) FROM CONTRAT WHERE CTT_I_ETAT > 0 AND CTT_I_ETAT <= 100 AND "
                    "CTT_ID NOT IN (SELECT CTT_ID FROM DONNEES_SUPERVISEUR_BULLETIN WHERE "
                    "DSB_PERIODE = :N AND COALESCE(DSB_DATE_BUL_VALIDATION, '') <> '')"_s,
                    n);
        restes > 0)
        Fautes << qui + u" : %1 contrat(s) gardent l'état du mois clos"_s.arg(restes);
    // The new month's payslips asked of the production by the close itself.
    if (!CalculDemande(vue.AdresseId(), suivante))
        Fautes << qui + u" : la clôture ne demande pas le calcul des bulletins de %1"_s.arg(suivante);
    if (vue.PeriodeAffichee() != suivante)
        Fautes << qui +
                      u" : le tableau de bord montre %1 au lieu de %2"_s.arg(vue.PeriodeAffichee(), suivante);
    TGrilleSalaries &g = *vue.GrilleSalaries();
    int lignes = 0;
    for (int l = g.FixedRows(); l < g.RowCount(); ++l)
        if (g.Valeur(u"ID"_s, l).toLongLong() > 0)
            ++lignes;
    if (lignes != suivisN)
        Fautes << qui +
                      u" : le tableau de bord de %1 montre %2 contrat(s), la base de paie %3"_s.arg(suivante)
                          .arg(lignes)
                          .arg(suivisN);
    // The first screen shows the dossier at its new month.
    Accueil(F);
    TGrilleSuperviseur &premier = *F.VueGenerale()->GrilleDossiers();
    for (int l = premier.FixedRows(); l < premier.RowCount(); ++l)
        if (premier.Valeur(u"CODE_DOS"_s, l) == Code &&
            premier.Valeur(u"PERIODE"_s, l) != AvancementDossiers::PeriodeAffichee(suivante))
            Fautes << qui + u" : le premier écran montre la période « %1 »"_s.arg(
                                premier.Valeur(u"PERIODE"_s, l));
    Fautes += EcartsPremierEcran(F);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The month after a close: its payslips calculated by the production stand-in, validated one by one and
// by establishment, its declaration generated and accepted, the month closed in its turn.

namespace {

// The dossier the close step closed a month of; empty when it closed none.
QString &DossierClos()
{
    static QString code;
    return code;
}

} // namespace

// One pass of the production stand-in over the dossier, as the installation runs it beside the program
// (QEL_PARCOURS_PRODUCTION names the command the demo writes for it; the stand-in running in the
// background passes only once an hour, so that the other steps' figures stay still). The journey goes on
// once the pass has ended, which is when what it calculated is in the bases; its output goes to the log.
bool PasseProduction(const QString &Code, QStringList &Fautes)
{
    const QString commande = qEnvironmentVariable("QEL_PARCOURS_PRODUCTION");
    if (commande.isEmpty()) {
        Fautes << u"QEL_PARCOURS_PRODUCTION ne nomme pas la passe de la production"_s;
        return false;
    }
    QProcess passe;
    passe.setProcessChannelMode(QProcess::MergedChannels);
    passe.start(commande, {Code});
    // The pass's own bound is the journey's watchdog: a slow machine makes it long, never wrong.
    const bool finie = passe.waitForStarted() && passe.waitForFinished(-1);
    for (const QString &ligne : QString::fromLocal8Bit(passe.readAll()).split(u'\n', Qt::SkipEmptyParts))
        Journal(u"production : "_s + ligne);
    if (!finie || passe.exitStatus() != QProcess::NormalExit || passe.exitCode() != 0) {
        Fautes << u"%1 : la passe de la production a échoué (%2, code %3)"_s
                      .arg(Code, finie ? u"terminée"_s : passe.errorString())
                      .arg(passe.exitCode());
        return false;
    }
    return true;
}

namespace {

// The payslip tracking rows the stand-in calculated, against the base: each at 4 with its payslip, its
// contract from entry (0) to calculated (40), the progress row's request cleared. A payslip validated
// before the pass (ahead of its month's close, or in a month the user had begun) is left as it was.
void VerifierCalculProduction(const QString &Code, const QString &Periode, qint64 AdrId,
                              const QList<TSuiviMois> &Avant, QStringList &Fautes)
{
    const QString qui = u"%1 %2"_s.arg(Code, Periode);
    QHash<qint64, TSuiviMois> avant;
    for (const TSuiviMois &s : Avant)
        avant.insert(s.Ctt, s);
    const QList<TSuiviMois> apres = SuivisMois(Code, Periode);
    if (apres.isEmpty())
        Fautes << qui + u" : aucune ligne de suivi des bulletins"_s;
    for (const TSuiviMois &s : apres) {
        const QString contrat = u"%1, contrat %2"_s.arg(qui).arg(s.Ctt);
        const auto a = avant.constFind(s.Ctt);
        const int contratAvant = a != avant.cend() ? a->EtatContrat : -1;
        if (a != avant.cend() && !a->Validation.isEmpty()) {
            if (s.Validation != a->Validation || s.EtatBulletin != a->EtatBulletin ||
                s.EtatContrat != contratAvant)
                Fautes << contrat + u" : bulletin validé avant la passe de la production, puis à l'état %1 "
                                    "(contrat %2, validation « %3 »)"_s.arg(QString::number(s.EtatBulletin),
                                                                            QString::number(s.EtatContrat),
                                                                            s.Validation);
        } else if (s.EtatBulletin != 4)
            Fautes << contrat + u" : bulletin à l'état %1 après la passe de la production (« %2 »)"_s.arg(
                                    QString::number(s.EtatBulletin), s.Commentaire.simplified());
        else if (s.EtatContrat != 40)
            Fautes << contrat + u" : contrat à l'état %1 (avant la passe %2) au lieu de 40"_s.arg(
                                    QString::number(s.EtatContrat), QString::number(contratAvant));
    }
    const int sansBulletin = Compter(
        Code,
        u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN d WHERE d.DSB_PERIODE = :P AND "
        "d.DSB_I_BUL_ETAT = 4 AND NOT EXISTS (SELECT 1 FROM BULLETIN b WHERE b.BUL_ID = d.BUL_ID AND b.BUL_DATE_DEB LIKE :DEBUT)"_s,
        {{u"P"_s, Periode}, {u"DEBUT"_s, Periode + u'%'}});
    if (sansBulletin > 0)
        Fautes << qui + u" : %1 ligne(s) de suivi calculée(s) sans bulletin du mois"_s.arg(sansBulletin);
    if (CalculDemande(AdrId, Periode))
        Fautes << qui + u" : la demande de calcul des bulletins reste posée après la passe"_s;
}

// The paid-leave counters of the month's payslips against their contract's payslip of the month before,
// as a month's calculation rolls them (reference periods from January): 2.08 days acquired a month on
// the period in progress (item 9973, amount 1); in the month a period begins, N (9953) takes what the
// period in progress held and the new one starts with its own months, none taken (amount 2).
void VerifierConges(const QString &Code, const QString &Periode, QStringList &Fautes)
{
    const QString precedente = TGestionPeriode::PeriodePrecedente(Periode);
    const bool nouvellePeriode = precedente.left(4) != Periode.left(4);
    const int mois = Periode.mid(4, 2).toInt();
    const auto q = Base(Code).CreerQuery(
        u"SELECT b.CTT_ID, (SELECT l.LB_R_MT_1 FROM LIGNE_BULLETIN l WHERE l.BUL_ID = b.BUL_ID AND "
        "l.RUB_ID = 9973 LIMIT 1), (SELECT l.LB_R_MT_2 FROM LIGNE_BULLETIN l WHERE l.BUL_ID = b.BUL_ID AND "
        "l.RUB_ID = "
        "9973 LIMIT 1), (SELECT l.LB_R_MT_1 FROM LIGNE_BULLETIN l WHERE l.BUL_ID = b.BUL_ID AND l.RUB_ID = "
        "9953 LIMIT 1), (SELECT l.LB_R_MT_1 FROM LIGNE_BULLETIN l INNER JOIN BULLETIN p ON "
        "p.BUL_ID = l.BUL_ID WHERE p.CTT_ID = b.CTT_ID AND p.BUL_DATE_DEB LIKE :AVANT AND "
        "COALESCE(p.BUL_PERIODE_REGUL, '') = '' "
        "AND l.RUB_ID = 9973 ORDER BY p.BUL_ID LIMIT 1) FROM BULLETIN b WHERE b.BUL_DATE_DEB LIKE :P AND "
        "COALESCE(b.BUL_PERIODE_REGUL, '') = '' ORDER BY b.CTT_ID"_s,
        {{u"P"_s, Periode + u'%'}, {u"AVANT"_s, precedente + u'%'}});
    const auto egal = [](double A, double B) { return std::abs(A - B) < 0.005; };
    int roules = 0;
    for (; !q->Eof(); q->Next()) {
        if (q->Fields(4)->IsNull())
            continue; // no counter the month before: a hire's first payslip counts its own days
        ++roules;
        const QString qui = u"%1 %2, contrat %3, congés payés"_s.arg(Code, Periode, q->Fields(0)->AsString());
        const double avant = q->Fields(4)->AsFloat();
        const double acquis = q->Fields(1)->AsFloat(), pris = q->Fields(2)->AsFloat();
        const double attendu = nouvellePeriode ? 2.08 * mois : avant + 2.08;
        if (q->Fields(1)->IsNull() || !egal(acquis, attendu))
            Fautes << qui +
                          u" : %1 jour(s) acquis sur la période en cours, %2 attendus (%3 le mois d'avant)"_s
                              .arg(TexteMontant(acquis), TexteMontant(attendu), TexteMontant(avant));
        if (nouvellePeriode && !egal(pris, 0))
            Fautes << qui + u" : %1 jour(s) pris sur la nouvelle période"_s.arg(TexteMontant(pris));
        if (nouvellePeriode && (q->Fields(3)->IsNull() || !egal(q->Fields(3)->AsFloat(), avant)))
            Fautes << qui +
                          u" : la période N tient %1 jour(s) acquis, la période en cours du mois d'avant %2"_s
                              .arg(TexteMontant(q->Fields(3)->AsFloat()), TexteMontant(avant));
    }
    if (roules == 0)
        Fautes << u"%1 %2 : aucun bulletin dont les compteurs de congés suivent ceux du mois d'avant"_s.arg(
            Code, Periode);
}

// A month worked through to its close, as the user works each month: the payslips the month waits for
// (asked by the close, or left asked by the demo in a month the user had begun) calculated by the
// stand-in's pass (contracts 0 to 40, leave counters rolled), validated, the declarations generated and
// accepted, the month closed.
// Complet adds, on the first month the journey works, what it goes through once: one contract's next
// month calculated and validated meanwhile, a payslip taken back then restored from an archive, taken
// back and validated again around another archive, the annual remuneration.
void TravaillerMois(TFenetreSuperviseur &F, const QString &Code, bool Complet, QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, Code);
    vue.RevenirPeriodeEnCours();
    Attendre();
    const QString periode = vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(Code, periode);
    const QList<TSuiviMois> avant = SuivisMois(Code, periode);
    if (!PasseProduction(Code, Fautes))
        return;
    Rafraichir(F);
    VerifierCalculProduction(Code, periode, vue.AdresseId(), avant, Fautes);
    VerifierConges(Code, periode, Fautes);
    ValiderMois(F, vue, Complet, Fautes);
    // Restored at the journey's end: its declarations are not generated yet (the first month only).
    if (Complet)
        SauvegarderAvantGeneration(vue, Fautes);
    GenererDeclarations(F, vue, Fautes);
    if (!Fautes.isEmpty())
        return;
    AccepterDeclarations(vue, qui, Fautes);
    if (Complet) {
        RestaurerArchiveAvantDevalidation(F, vue, Fautes);
        if (!Fautes.isEmpty())
            return;
        VerifierRemunerationAnnuelle(F, Code, Fautes);
        if (!Fautes.isEmpty())
            return;
    }
    CloturerPeriode(F, Code, false, Fautes);
    if (const int remplacements = DeclarationsRemplacement(Code, periode); remplacements > 0)
        Fautes << qui + u" : %1 déclaration(s) « annule et remplace » faite(s)"_s.arg(remplacements);
}

// The first dossier of several establishments, other than the one whose months the steps above closed,
// with payslips in its current month. Empty when there is none.
QString DossierEtablissements(TFenetreSuperviseur &F)
{
    const QList<TDossierListe> dossiers = F.Source().Dossiers(false);
    for (qsizetype i = 1; i < dossiers.size(); ++i) {
        const QString &code = dossiers.at(i).Code;
        if (code == DossierClos() || Compter(code, u"SELECT COUNT(*) FROM ETABLISSEMENT"_s, {}) < 2)
            continue;
        const TValeursSQL p{{u"P"_s, TGestionAD::PeriodeEnCoursDossier(dossiers.at(i).AdresseId)}};
        if (Compter(code, u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :P"_s, p) >
            0)
            return code;
    }
    return {};
}

} // namespace

// A month closed and the next opened, once the steps above have done their work on that month.
void EtapeCloturePeriode(TFenetreSuperviseur &F, QStringList &Fautes)
{
    const QString code = DossierACloturer(F);
    DossierClos().clear();
    if (code.isEmpty()) {
        Fautes << u"aucun dossier dont le mois n'attend que l'acceptation de ses déclarations"_s;
        return;
    }
    // A month whose payslips were validated before the store kept their documents (the demo's month that
    // waits for its close is one) has them filed before it is checked and closed.
    CloturerPeriode(F, code, true, Fautes);
    if (Fautes.isEmpty())
        DossierClos() = code;
}

// The month the close opened, then the month after it, each worked through to its own close: three
// months closed in a row on the dossier.
void EtapeMoisApresCloture(TFenetreSuperviseur &F, QStringList &Fautes)
{
    if (DossierClos().isEmpty()) {
        Fautes << u"aucun mois clos par l'étape précédente"_s;
        return;
    }
    for (const bool complet : {true, false}) {
        TravaillerMois(F, DossierClos(), complet, Fautes);
        if (!Fautes.isEmpty())
            return;
    }
}

// A dossier of several establishments, its month in progress and the next worked through to their close:
// each month one declaration per establishment, each checked when the month closes.
void EtapeClotureEtablissements(TFenetreSuperviseur &F, QStringList &Fautes)
{
    const QString code = DossierEtablissements(F);
    if (code.isEmpty()) {
        Fautes << u"aucun autre dossier de plusieurs établissements dont le mois a des bulletins"_s;
        return;
    }
    for (int mois = 0; mois < 2; ++mois) {
        TravaillerMois(F, code, false, Fautes);
        if (!Fautes.isEmpty())
            return;
    }
}

} // namespace Parcours
