// Sign-in and views: the first screen and its refresh (steps premier-ecran, premier-ecran-f5), each
// dossier's current and previous month browsed row by row, its contracts' menus and its declarations
// (dossiers), and the session's end with a preview open (fin-de-session, quitter).
#include "tools/visite/ParcoursInterne.h"

#include "app/FenetreSuperviseur.h"
#include "app/SourcesSuperviseur.h"
#include "app/windows/AvancementDossiers.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/GrilleDsn.h"
#include "app/windows/GrilleSalaries.h"
#include "app/windows/VueGenerale.h"
#include "base/QELException.h"
#include "core/GestionPeriode.h"
#include "documents/FormPrevisuBulletin.h"
#include "dsn/declaration/FormDetailDsn.h"
#include "ui/buttons/XPBitBtn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;

namespace Parcours {

// The first screen: each dossier's row against its payroll base (employees, payslips calculated and
// validated of its current period).
QStringList EcartsPremierEcran(TFenetreSuperviseur &F)
{
    QStringList ecarts;
    TVueGenerale &vue = *F.VueGenerale();
    TGrilleSuperviseur &g = *vue.GrilleDossiers();
    const int colSal = g.Col(u"NB_SALARIE"_s), colCalc = g.Col(u"BUL_CALC"_s),
              colValid = g.Col(u"VALID_BUL"_s);
    for (const TDossierListe &d : F.Source().Dossiers(false)) {
        int ligne = -1;
        for (int l = g.FixedRows(); l < g.RowCount(); ++l)
            if (g.Valeur(u"CODE_DOS"_s, l) == d.Code)
                ligne = l;
        if (ligne < 0) {
            ecarts << u"%1 : absent du premier écran"_s.arg(d.Code);
            continue;
        }
        const QString periode = TGestionAD::PeriodeEnCoursDossier(d.AdresseId);
        if (g.Valeur(u"PERIODE"_s, ligne) != AvancementDossiers::PeriodeAffichee(periode))
            continue;
        const TValeursSQL p{{u"P"_s, periode}};
        const int sal = Compter(d.Code,
                                u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :P "
                                "AND (DSB_PERIODE_REGUL IS NULL OR DSB_PERIODE_REGUL = '')"_s,
                                p);
        const int total =
            Compter(d.Code, u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :P"_s, p);
        const int calc = Compter(d.Code,
                                 u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :P "
                                 "AND DSB_I_BUL_ETAT >= 4"_s,
                                 p);
        const int valid = Compter(d.Code,
                                  u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :P "
                                  "AND COALESCE(DSB_DATE_BUL_VALIDATION, '') <> ''"_s,
                                  p);
        const auto barre = [&](int Col) {
            const TBarreGrille b = g.Barre(Col, ligne);
            return u"%1/%2"_s.arg(b.Total > 0 ? b.Valeur : 0).arg(b.Total);
        };
        const QString montre = u"%1 salariés, %2 calculés, %3 validés"_s.arg(g.Valeur(u"NB_SALARIE"_s, ligne),
                                                                             barre(colCalc), barre(colValid));
        const QString base =
            u"%1 salariés, %2/%3 calculés, %4/%3 validés"_s.arg(sal).arg(calc).arg(total).arg(valid);
        const auto zero = [](const QString &T) { return QString(T).replace(u"0/0"_s, u"-"_s); };
        if (zero(montre) != zero(base))
            ecarts << u"%1 : le premier écran montre %2, la base de paie %3"_s.arg(d.Code, montre, base);
    }
    Q_UNUSED(colSal);
    return ecarts;
}

void PremierEcran(TFenetreSuperviseur &F, QStringList &Fautes, bool ToucheF5)
{
    Accueil(F);
    if (ToucheF5) {
        QTest::keyClick(&F, Qt::Key_F5);
        Attendre();
    }
    Fautes += EcartsPremierEcran(F);
}

namespace {

// One contract row: its menu's payslip entries clicked, each effect checked in the payroll base.
void ParcourirContrat(TFrameSuperviseurDossier &Vue, qint64 Ctt, QStringList &Fautes)
{
    TGrilleSalaries &g = *Vue.GrilleSalaries();
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const auto menuDe = [&]() -> QMenu * {
        const int ligne = LigneContrat(g, Ctt);
        return ligne < 0 ? nullptr : MenuContextuel(g, ligne);
    };
    const QString nom = g.Valeur(u"SALARIE"_s, LigneContrat(g, Ctt)).trimmed();
    const QString qui = u"%1 %2, %3"_s.arg(code, periode, nom);

    QMenu *menu = menuDe();
    if (!menu) {
        Fautes << qui + u" : le menu ne s'ouvre pas"_s;
        return;
    }
    if (QAction *voir = Entree(*menu, u"Visualiser bulletin"_s)) {
        const int avant = int(Erreurs().size());
        CliquerEntree(*menu, voir);
        bool montre = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            montre = montre || (dynamic_cast<TFormPrevisuBulletin *>(w) && w->isVisible());
        if (!montre && Erreurs().size() == avant)
            Fautes << qui + u" : « Visualiser bulletin » n'a montré aucun bulletin"_s;
        FermerFenetres<TFormPrevisuBulletin>();
    } else {
        menu->close();
    }
    menu = menuDe();
    if (QAction *valider = menu ? Entree(*menu, u"Valider bulletin"_s) : nullptr) {
        const auto avant = EtatSuivi(code, periode, Ctt);
        const qsizetype vus = Dialogues().size();
        CliquerEntree(*menu, valider);
        const auto apres = EtatSuivi(code, periode, Ctt);
        // The program may say why the payslip does not validate (a past period, not calculated).
        if (avant.first >= 4 && apres.second.isEmpty() && !Explique(vus))
            Fautes << qui +
                          u" : « Valider bulletin » n'a pas validé le bulletin (état %1)"_s.arg(apres.first);
        const int ligne = LigneContrat(g, Ctt);
        if (!apres.second.isEmpty() && (ligne < 0 || g.Valeur(u"VALID_BUL"_s, ligne).isEmpty()))
            Fautes << qui + u" : le tableau de bord ne montre pas la validation"_s;
        menu = menuDe();
    }
    if (QAction *devalider = menu ? Entree(*menu, u"Dévalider bulletin"_s) : nullptr) {
        const qsizetype vus = Dialogues().size();
        CliquerEntree(*menu, devalider);
        const auto apres = EtatSuivi(code, periode, Ctt);
        // The program may say why the payslip stays validated (its declaration in the platform's hands).
        if (!apres.second.isEmpty() && !Explique(vus))
            Fautes << qui + u" : « Dévalider bulletin » a laissé le bulletin validé"_s;
    } else if (menu && menu->isVisible()) {
        menu->close();
    }
    Attendre();
}

// The declaration window opened from the DSN grid's menu: its control run, every node selected, its
// net pay compared with the payslips'.
void ParcourirDeclarations(TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    TGrilleDsn &g = *Vue.GrilleDsn();
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    // Looking at a generated declaration does not reopen it for correction, which would send it back to
    // be generated again.
    ReponsesNon() << u"Cette déclaration a déjà été générée. Voulez-vous la modifier ?"_s;
    const auto oubli = qScopeGuard([] { ReponsesNon().clear(); });
    QList<qint64> ids;
    for (int l = 1; l <= g.NbLignesAffichees(); ++l)
        if (g.Valeur(u"DSN_ID"_s, l).toLongLong() > 0)
            ids << g.Valeur(u"DSN_ID"_s, l).toLongLong();
    for (const qint64 id : std::as_const(ids)) {
        const QString qui = u"%1 %2, DSN %3"_s.arg(code, periode).arg(id);
        QMenu *menu = nullptr;
        QAction *ouvrir = EntreeMenuDsn(g, u"DSN_ID"_s, id, u"Ouvrir la DSN..."_s, menu);
        if (!ouvrir) {
            Journal(qui + u" : le menu n'offre pas « Ouvrir la DSN... »"_s);
            continue;
        }
        Journal(qui + u" : ouverte"_s);
        bool vue = false;
        Traitants() << TTraitant{"TFormDetailDsn", [&](QWidget *W) {
                                     auto &fenetre = *static_cast<TFormDetailDsn *>(W);
                                     vue = true;
                                     Attendre();
                                     if (fenetre.XPBitBtnControle && fenetre.XPBitBtnControle->isVisible() &&
                                         fenetre.XPBitBtnControle->isEnabled()) {
                                         Cliquer(fenetre.XPBitBtnControle);
                                         Attendre();
                                         if (!fenetre.PanelResultat || !fenetre.PanelResultat->isVisible())
                                             Fautes << qui + u" : « Contrôler » n'a montré aucun résultat"_s;
                                     }
                                     for (QTreeWidgetItemIterator it(fenetre.TreeViewDecl); *it; ++it) {
                                         fenetre.TreeViewDecl->scrollToItem(*it);
                                         const QRect r = fenetre.TreeViewDecl->visualItemRect(*it);
                                         QTest::mouseClick(fenetre.TreeViewDecl->viewport(), Qt::LeftButton,
                                                           {}, r.center());
                                         Attendre();
                                     }
                                     for (const QString &e : EcartsNetDsn(code, periode, fenetre))
                                         Fautes << qui + u" : "_s + e;
                                     for (const QString &e : EcartsSyntheseDsn(code, fenetre))
                                         Fautes << qui + u" : "_s + e;
                                 }};
        CliquerEntree(*menu, ouvrir);
        if (!vue) {
            Traitants().clear();
            FermerFenetres<TFormDetailDsn>();
            if (Erreurs().isEmpty())
                Fautes << qui + u" : la déclaration ne s'est pas ouverte"_s;
        }
    }
}

// Complet: every row's menu and every declaration; else the dashboard's figures only.
void ParcourirMois(TFenetreSuperviseur &F, const QString &Code, bool Precedent, bool Complet,
                   QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, Code);
    vue.RevenirPeriodeEnCours();
    if (Precedent) {
        if (vue.IndexPeriode() == 0)
            return;
        vue.PeriodePrecedente();
    }
    Attendre();
    TGrilleSalaries &g = *vue.GrilleSalaries();
    QList<qint64> contrats;
    for (int l = g.FixedRows(); l < g.RowCount(); ++l)
        if (g.Valeur(u"ID"_s, l).toLongLong() > 0)
            contrats << g.Valeur(u"CTT_ID"_s, l).toLongLong();
    // The dashboard's validated rows are the payroll base's.
    int valides = 0;
    for (int l = g.FixedRows(); l < g.RowCount(); ++l)
        if (g.Valeur(u"ID"_s, l).toLongLong() > 0 && !g.Valeur(u"VALID_BUL"_s, l).isEmpty())
            ++valides;
    const int base = Compter(Code,
                             u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :P AND "
                             "COALESCE(DSB_DATE_BUL_VALIDATION, '') <> '' AND (DSB_PERIODE_REGUL IS NULL OR "
                             "DSB_PERIODE_REGUL = '')"_s,
                             {{u"P"_s, vue.PeriodeAffichee()}});
    if (valides != base)
        Fautes << u"%1 %2 : le tableau de bord montre %3 bulletin(s) validé(s), la base de paie %4"_s
                      .arg(Code, vue.PeriodeAffichee())
                      .arg(valides)
                      .arg(base);
    if (Complet) {
        for (const qint64 ctt : std::as_const(contrats))
            ParcourirContrat(vue, ctt, Fautes);
        ParcourirDeclarations(vue, Fautes);
    }
    vue.RevenirPeriodeEnCours();
    Attendre();
}

} // namespace

// The dossiers as the first screen lists them when the journey starts.
void EtapeDossiers(QWidget *W)
{
    TFenetreSuperviseur &F = Fenetre(W);
    // Every dossier and month is gone through; the faults of all are told at the end.
    QStringList echecs;
    // QEL_PARCOURS_DOSSIERS may name the dossiers to go through (a comma between codes). Each is
    // gone through row by row; QEL_PARCOURS_COMPLET may name the only ones gone through so, the
    // others' dashboards being checked (a quicker run).
    const QStringList seuls = qEnvironmentVariable("QEL_PARCOURS_DOSSIERS").split(u',', Qt::SkipEmptyParts);
    const QStringList complets = qEnvironmentVariable("QEL_PARCOURS_COMPLET").split(u',', Qt::SkipEmptyParts);
    for (const TDossierListe &d : F.Source().Dossiers(false)) {
        if (!seuls.isEmpty() && !seuls.contains(d.Code))
            continue;
        const bool complet = complets.isEmpty() || complets.contains(d.Code);
        for (const bool precedent : {false, true}) {
            const QString nom = u"%1-%2"_s.arg(d.Code, precedent ? u"mois-precedent"_s : u"mois-courant"_s);
            Dialogues().clear();
            Journal(u"étape "_s + nom);
            QStringList fautes;
            try {
                ParcourirMois(F, d.Code, precedent, complet, fautes);
                // What the dashboard changed shows on the first screen.
                PremierEcran(F, fautes, false);
                fautes += EcartsEtablissements();
                Conclure(nom, fautes);
            } catch (const Exception &e) {
                Journal(e.Message());
                echecs << e.Message();
                Dialogues().clear();
            }
        }
    }
    if (!echecs.isEmpty())
        throw Exception(echecs.join(u"\n"_s));
}

// A long session ends with windows open: a payslip preview stays open over the dashboards when the
// run leaves by the main window's closing, as "Quitter" does.
void EtapeFinDeSession(TFenetreSuperviseur &F, QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, F.Source().Dossiers(false).value(0).Code);
    TGrilleSalaries &g = *vue.GrilleSalaries();
    for (int l = g.FixedRows(); l < g.RowCount(); ++l) {
        if (g.Valeur(u"ID"_s, l).toLongLong() <= 0)
            continue;
        QMenu *menu = MenuContextuel(g, l);
        if (QAction *voir = menu ? Entree(*menu, u"Visualiser bulletin"_s) : nullptr) {
            CliquerEntree(*menu, voir);
            return;
        }
        if (menu)
            menu->close();
    }
    Fautes << u"aucun bulletin à laisser ouvert"_s;
}

// The session ends as a user ends it: "Quitter" on the first screen's ribbon, the preview open.
void EtapeQuitter(TFenetreSuperviseur &F, QStringList &Fautes)
{
    Accueil(F);
    QAbstractButton *quitter = nullptr;
    for (QAbstractButton *b : F.findChildren<QAbstractButton *>(u"QELMenuBoutonQuitter"_s))
        if (b->isVisible() && b->text().remove(u'&') == u"Quitter"_s)
            quitter = b;
    if (!quitter) {
        Fautes << u"pas de bouton « Quitter » sur le premier écran"_s;
        return;
    }
    Cliquer(quitter);
    Attendre();
    if (F.isVisible())
        Fautes << u"« Quitter » a laissé la fenêtre ouverte"_s;
}

} // namespace Parcours
