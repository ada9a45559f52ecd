#include "tools/visite/Parcours.h"

#include "app/FenetreSuperviseur.h"
#include "app/SourcesSuperviseur.h"
#include "app/dsn/GestionDsnCom.h"
#include "app/windows/AvancementDossiers.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/GrilleDsn.h"
#include "app/windows/GrilleSalaries.h"
#include "app/windows/VueGenerale.h"
#include "base/Hooks.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "core/GestionPeriode.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "documents/FormPrevisuBulletin.h"
#include "dsn/declaration/FormDetailDsn.h"
#include "dsn/declaration/FormEditionSyntheseDsn.h"
#include "model/entities/Declaration.h"
#include "paytools/ihm/FormExtractionDonneesPaie.h"
#include "paytools/ihm/FormSauvegarde.h"
#include "platform/report/Rapport.h"
#include "reports/GenererEdition.h"
#include "reports/ihm/FormsEditions.h"
#include "tools/visite/CaptureEcran.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/FormChoixListe.h"
#include "ui/grids/QELCheckBoxList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

void Journal(const QString &Texte)
{
    std::cerr << "parcours: " << Texte.toLocal8Bit().constData() << std::endl;
}

// ---------------------------------------------------------------------------------------------------
// The dialogs: a timer looks at the active modal window, as a user looks at the screen, and answers it.

struct TDialogue
{
    QString Titre;
    QString Texte;
    int Reponse = 0; // the result of the button the journey clicked on a message box
};

// What showed since the step began.
QList<TDialogue> &Dialogues()
{
    static QList<TDialogue> dialogues;
    return dialogues;
}

// A modal window of a class handled by the step that opens it (the declaration window): the handler
// acts on it, then closes it.
struct TTraitant
{
    const char *Classe;
    std::function<void(QWidget *)> Action;
};
QList<TTraitant> &Traitants()
{
    static QList<TTraitant> traitants;
    return traitants;
}

// How many looks the window on top has had.
int gRegards = 0;
bool gReponseEnCours = false;
// The modal window a handler is acting on: the boxes it shows meanwhile are answered, it is not.
QPointer<QWidget> gEnTraitement;

void Cliquer(QAbstractButton *Bouton)
{
    QTest::mouseClick(Bouton, Qt::LeftButton, {}, Bouton->rect().center());
}

// An answer given after the look: a button that opens a dialog of its own holds its click until that
// dialog closes, and the watch's timer must be free to answer it.
void CliquerEnsuite(QAbstractButton *Bouton)
{
    QTimer::singleShot(0, Bouton, [b = QPointer<QAbstractButton>(Bouton)] {
        if (b && b->isVisible() && b->isEnabled())
            Cliquer(b);
    });
}

// The starts of the questions a step has the journey answer as Enter does, by their default button (the
// answer a question that may write what the user did not ask for must default to).
QStringList &ReponsesParDefaut()
{
    static QStringList debuts;
    return debuts;
}

void RepondreBoite(QMessageBox &Boite)
{
    Journal(u"boîte « %1 » : %2"_s.arg(Boite.windowTitle(), Boite.text().simplified()));
    // A question is answered yes, as a user going on with the month's work; any other box OK.
    QAbstractButton *choix = nullptr;
    const QString texte = Boite.text();
    if (std::none_of(ReponsesParDefaut().cbegin(), ReponsesParDefaut().cend(),
                     [&texte](const QString &Debut) { return texte.startsWith(Debut); }))
        for (QAbstractButton *b : Boite.buttons()) {
            const int r = b->property("ResultatModal").toInt();
            if (!choix && (r == mrOk || r == mrYes))
                choix = b;
        }
    if (!choix)
        choix = Boite.defaultButton() ? Boite.defaultButton() : Boite.buttons().value(0);
    Dialogues() << TDialogue{Boite.windowTitle(), texte,
                             choix ? choix->property("ResultatModal").toInt() : 0};
    if (choix)
        CliquerEnsuite(choix);
    else
        Boite.close();
}

void Regarder()
{
    if (gReponseEnCours)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    // The wait window of a treatment closes by itself.
    if (!modal || !modal->isVisible() || modal->inherits("TFormAttente") ||
        modal->inherits("TFormAttenteSansProgression") || modal->inherits("TFormProgression") ||
        modal == gEnTraitement)
        return;
    QScopedValueRollback<bool> enCours(gReponseEnCours, true);
    // The looks each window had, kept on the window: one that comes back on top once the window it
    // opened has closed was answered already, and is closed after a few more looks rather than
    // answered again (its default button may open that window again).
    gRegards = modal->property("RegardsParcours").toInt() + 1;
    modal->setProperty("RegardsParcours", gRegards);
    if (auto *boite = qobject_cast<QMessageBox *>(modal)) {
        if (gRegards == 1)
            RepondreBoite(*boite);
        else if (gRegards > 20)
            QTimer::singleShot(0, boite, [boite] { boite->close(); });
        return;
    }
    for (qsizetype i = 0; i < Traitants().size(); ++i)
        if (modal->inherits(Traitants().at(i).Classe)) {
            const auto action = Traitants().takeAt(i).Action;
            QPointer<QWidget> fenetre(modal);
            // The boxes the window shows while the handler acts are answered by the next looks.
            const QPointer<QWidget> precedent = gEnTraitement;
            gEnTraitement = modal;
            gReponseEnCours = false;
            const auto retablir = qScopeGuard([&] {
                gEnTraitement = precedent;
                gReponseEnCours = true;
            });
            // The watch's timer does not fire again while its own call runs: the boxes shown while the
            // handler acts are looked at by a timer of their own.
            QTimer regard;
            QObject::connect(&regard, &QTimer::timeout, [] { Regarder(); });
            regard.start(50);
            try {
                action(modal);
            } catch (const std::exception &e) {
                const auto *ex = dynamic_cast<const Exception *>(&e);
                Dialogues() << TDialogue{u"Échec"_s, ex ? ex->Message() : QString::fromUtf8(e.what())};
            }
            if (fenetre)
                fenetre->close();
            return;
        }
    // Any other dialog: its default answer, as Enter gives it; closed when it stays.
    if (gRegards == 1) {
        Dialogues() << TDialogue{modal->windowTitle(), QString::fromLatin1(modal->metaObject()->className())};
        Journal(u"dialogue « %1 » (%2) : Entrée"_s.arg(
            modal->windowTitle(), QString::fromLatin1(modal->metaObject()->className())));
        QPushButton *defaut = nullptr;
        for (QPushButton *b : modal->findChildren<QPushButton *>())
            if (b->isDefault() && b->isVisible() && b->isEnabled())
                defaut = b;
        if (defaut)
            CliquerEnsuite(defaut);
        else
            QTimer::singleShot(0, modal, [modal] { QTest::keyClick(modal, Qt::Key_Return); });
    } else if (gRegards == 10) {
        Journal(u"dialogue « %1 » resté ouvert : fermé"_s.arg(modal->windowTitle()));
        // Closed after the look too: closing may ask a question, which the next looks answer. A window
        // kept and shown again later (the preview) starts its looks again then.
        QTimer::singleShot(0, modal, [modal] {
            modal->close();
            modal->setProperty("RegardsParcours", 0);
        });
    }
}

void SurveillerDialogues()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] { Regarder(); });
    timer->start(50);
}

// The error boxes of the step (the program's error message, the declaration's own), in one text;
// the others are left to the step's checks.
QStringList Erreurs()
{
    QStringList erreurs;
    for (const TDialogue &d : std::as_const(Dialogues()))
        if (d.Titre == u"Erreur"_s || d.Titre == u"Échec"_s)
            erreurs << d.Texte.simplified();
    return erreurs;
}

// ---------------------------------------------------------------------------------------------------
// The windows.

void Attendre()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

TFenetreSuperviseur &Fenetre(QWidget *F)
{
    auto *fenetre = qobject_cast<TFenetreSuperviseur *>(F);
    if (!fenetre)
        throw Exception(u"La fenêtre principale n'est pas celle du superviseur."_s);
    return *fenetre;
}

TFrameSuperviseurDossier &TableauBord(TFenetreSuperviseur &F, const QString &Code)
{
    F.OuvrirDossier(Code);
    Attendre();
    auto *vue = qobject_cast<TFrameSuperviseurDossier *>(F.PageControlVues()->currentWidget());
    if (!vue || vue->CodeDossier() != Code)
        throw Exception(u"Le tableau de bord du dossier %1 ne s'est pas ouvert."_s.arg(Code));
    return *vue;
}

// The grid row's context menu, opened by a right click on the row as the mouse gives it.
QMenu *MenuContextuel(QTableView &Grille, int Ligne)
{
    Grille.scrollTo(Grille.model()->index(Ligne, 0));
    const QPoint position = Grille.visualRect(Grille.model()->index(Ligne, 0)).center() + QPoint(20, 0);
    QContextMenuEvent clic(QContextMenuEvent::Mouse, position, Grille.viewport()->mapToGlobal(position));
    QApplication::sendEvent(Grille.viewport(), &clic);
    Attendre();
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QString Libelle(const QAction *Action)
{
    return Action->text().remove(u'&').trimmed();
}

// The menu's entry of that caption when it shows it enabled.
QAction *Entree(QMenu &Menu, const QString &Texte)
{
    for (QAction *a : Menu.actions())
        if (a->isVisible() && a->isEnabled() && Libelle(a) == Texte)
            return a;
    return nullptr;
}

// A click on the entry of the open menu: the command runs (its dialogs answered) before this returns.
void CliquerEntree(QMenu &Menu, QAction *Action)
{
    const QRect zone = Menu.actionGeometry(Action);
    QTest::mouseMove(&Menu, zone.center());
    QTest::mouseClick(&Menu, Qt::LeftButton, {}, zone.center());
    Attendre();
    if (Menu.isVisible()) {
        // The platform gave the click no entry: the keyboard's way.
        Menu.setActiveAction(Action);
        QTest::keyClick(&Menu, Qt::Key_Return);
        Attendre();
    }
}

// The entry of that caption in the DSN grid's menu opened on the row whose column Colonne holds Id;
// null, the menu closed, when the row or the enabled entry is missing.
QAction *EntreeMenuDsn(TGrilleDsn &Grille, const QString &Colonne, qint64 Id, const QString &Texte,
                       QMenu *&Menu)
{
    int ligne = -1;
    for (int l = 1; l <= Grille.NbLignesAffichees(); ++l)
        if (Grille.Valeur(Colonne, l).toLongLong() == Id)
            ligne = l;
    Menu = ligne < 0 ? nullptr : MenuContextuel(Grille, ligne);
    QAction *entree = Menu ? Entree(*Menu, Texte) : nullptr;
    if (!entree && Menu)
        Menu->close();
    return entree;
}

// The grid row of a contract; -1 when it does not show.
int LigneContrat(TGrilleSalaries &Grille, qint64 Ctt)
{
    for (int l = Grille.FixedRows(); l < Grille.RowCount(); ++l)
        if (Grille.Valeur(u"ID"_s, l).toLongLong() > 0 && Grille.Valeur(u"CTT_ID"_s, l).toLongLong() == Ctt)
            return l;
    return -1;
}

template<class TFenetre>
void FermerFenetres()
{
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (dynamic_cast<TFenetre *>(fenetre) && fenetre->isVisible())
            fenetre->close();
    Attendre();
}

// ---------------------------------------------------------------------------------------------------
// The payroll base's figures.

TQELPaieDatabase &Base(const QString &Code)
{
    return *GetServeurQELPaie()->GetDossier(Code);
}

int Compter(const QString &Code, const QString &Sql, const TValeursSQL &Valeurs)
{
    const auto q = Base(Code).CreerQuery(Sql, Valeurs);
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

// The payslip tracking row's state and validation date of the contract in the period.
QPair<int, QString> EtatSuivi(const QString &Code, const QString &Periode, qint64 Ctt)
{
    const auto q = Base(Code).CreerQuery(u"SELECT DSB_I_BUL_ETAT, COALESCE(DSB_DATE_BUL_VALIDATION, '') FROM "
                                         "DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = :P AND CTT_ID = "
                                         ":C AND (DSB_PERIODE_REGUL IS NULL OR DSB_PERIODE_REGUL = '')"_s,
                                         {{u"P"_s, Periode}, {u"C"_s, Ctt}});
    if (q->IsEmpty())
        return {-1, QString()};
    return {q->Fields(0)->AsInteger(), q->Fields(1)->AsString()};
}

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

// The declaration's net pay per contract against the payslips' net paid (the net line's amount 7).
QStringList EcartsNetDsn(const QString &Code, const QString &Periode, TFormDetailDsn &Fenetre)
{
    QStringList ecarts;
    if (!Fenetre.Dsn())
        return {u"la fenêtre n'a pas de déclaration"_s};
    const qint64 dsn = Fenetre.Dsn()->Id();
    const QString schema = GetServeurQELPaie()->GetSchemaDsn(Code);
    const auto q = Base(Code).CreerQuery(
        u"SELECT v.CONTRATID, SUM(IF(COALESCE(v.NETVERSESAISI, '') <> '', v.NETVERSESAISI + 0, "
        "v.NETVERSECALC)) AS DSN, (SELECT COALESCE(SUM(l.LB_R_MT_7), 0) FROM BULLETIN b INNER JOIN "
        "LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID AND l.RUB_ID = 9950 WHERE b.CTT_ID = v.CONTRATID AND "
        "b.BUL_DATE_DEB LIKE :DEBUT) AS PAIE FROM `%1`.VERSEMENT v WHERE v.DSNID = :DSN GROUP BY "
        "v.CONTRATID"_s.arg(schema),
        {{u"DEBUT"_s, Periode + u'%'}, {u"DSN"_s, dsn}});
    for (; !q->Eof(); q->Next()) {
        const double declare = q->Fields(1)->AsFloat(), paie = q->Fields(2)->AsFloat();
        if (qAbs(declare - paie) > 0.005)
            ecarts << u"contrat %1 : net déclaré %2, net des bulletins %3"_s.arg(q->Fields(0)->AsString())
                          .arg(declare, 0, 'f', 2)
                          .arg(paie, 0, 'f', 2);
    }
    return ecarts;
}

// The text of a PDF file the program wrote, as pdftotext reads it; empty when it cannot be read.
QString TextePdf(const QString &Fichier)
{
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {Fichier, u"-"_s});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The declaration's synthesis printed from its window ("Synthèse", its payments and remunerations
// ticked): every employee the declaration pays, by the payroll base's name, is named in both tables.
QStringList EcartsSyntheseDsn(const QString &Code, TFormDetailDsn &Fenetre)
{
    if (!Fenetre.Dsn() || !Fenetre.XPBitBtnImpSynthese || !Fenetre.XPBitBtnImpSynthese->isVisible() ||
        !Fenetre.XPBitBtnImpSynthese->isEnabled())
        return {};
    QStringList fichiers;
    Traitants() << TTraitant{
        "TFormEditionSyntheseDsn", [&fichiers](QWidget *W) {
            auto &s = *static_cast<TFormEditionSyntheseDsn *>(W);
            for (QCheckBox *c : {s.CheckBoxVersement, s.CheckBoxRemuneration})
                if (c && c->isEnabled() && !c->isChecked())
                    c->click(); // its label, as a click on a box wider than its text may miss it
            s.AfficherEditions = [&fichiers](const QList<TFormEditionSyntheseDsn::TEdition> &E) {
                for (const auto &e : E)
                    fichiers << e.Fichier;
            };
            Cliquer(s.XpBitBtnImprimer);
            Attendre();
        }};
    Cliquer(Fenetre.XPBitBtnImpSynthese);
    Attendre();
    Traitants().clear();
    QString texte;
    for (const QString &f : std::as_const(fichiers))
        if (QFileInfo(f).fileName().startsWith(u"SyntheseDsn"_s))
            texte += TextePdf(f);
    const QString qui = u"synthèse de la DSN %1"_s.arg(Fenetre.Dsn()->Id());
    // The payments' table, headed by its net paid, comes before the remunerations' title, its table
    // after it.
    const qsizetype versements = texte.indexOf(u"Net versé"_s);
    const qsizetype remunerations = texte.indexOf(u"Rémunérations"_s, qMax<qsizetype>(versements, 0));
    if (versements < 0 || remunerations < 0)
        return {qui + u" : pas de table des versements et des rémunérations ("_s + fichiers.join(u", "_s) +
                u')'};
    const QString tableVersements = texte.mid(versements, remunerations - versements);
    const QString tableRemunerations = texte.mid(remunerations);
    const auto q = Base(Code).CreerQuery(
        u"SELECT DISTINCT CONCAT(TRIM(s.SAL_NOM_NAISSANCE), ' ', TRIM(s.SAL_PRENOM)) FROM `%1`.VERSEMENT v "
        "INNER JOIN CONTRAT c ON c.CTT_ID = v.CONTRATID INNER JOIN SALARIE s ON s.SAL_ID = c.SAL_ID WHERE "
        "v.DSNID = :DSN"_s.arg(GetServeurQELPaie()->GetSchemaDsn(Code)),
        {{u"DSN"_s, Fenetre.Dsn()->Id()}});
    QStringList ecarts;
    int salaries = 0;
    for (; !q->Eof(); q->Next(), ++salaries) {
        const QString nom = q->Fields(0)->AsString();
        for (const auto &[table, titre] : {std::pair{&tableVersements, u"versements"_s},
                                           std::pair{&tableRemunerations, u"rémunérations"_s}})
            if (!table->contains(nom, Qt::CaseInsensitive))
                ecarts << u"%1 : « %2 » absent de la table des %3"_s.arg(qui, nom, titre);
    }
    if (salaries == 0)
        ecarts << qui + u" : la base ne tient aucun versement de la déclaration"_s;
    return ecarts;
}

// ---------------------------------------------------------------------------------------------------
// The establishments of the dossiers that have several: each keeps its own SIRET, name and address
// whatever the steps do (the head office's are never copied onto another establishment).

// One line per establishment, in the order of their ids.
QStringList LireEtablissements(const QString &Code)
{
    const auto q = Base(Code).CreerQuery(
        u"SELECT ETAB_MATRICULE, CONCAT(COALESCE(ETAB_SIREN, ''), COALESCE(ETAB_NIC, '')), "
        "COALESCE(ETAB_LIBELLE, ''), CONCAT_WS(' ', COALESCE(ETAB_NUM_LIB_VOIE, ''), "
        "COALESCE(ETAB_CODE_POSTAL, ''), COALESCE(ETAB_VILLE, '')) FROM ETABLISSEMENT ORDER BY ETAB_ID"_s,
        {});
    QStringList lignes;
    for (; !q->Eof(); q->Next())
        lignes << u"%1 : SIRET %2, « %3 », %4"_s.arg(
            q->Fields(0)->AsString().trimmed(), q->Fields(1)->AsString().trimmed(),
            q->Fields(2)->AsString().trimmed(), q->Fields(3)->AsString().simplified());
    return lignes;
}

// What each such dossier held when last looked at; empty before the journey's first step.
QMap<QString, QStringList> &EtablissementsVus()
{
    static QMap<QString, QStringList> vus;
    return vus;
}

void ReleverEtablissements(TFenetreSuperviseur &F)
{
    if (!EtablissementsVus().isEmpty())
        return;
    for (const TDossierListe &d : F.Source().Dossiers(false))
        if (const QStringList lignes = LireEtablissements(d.Code); lignes.size() > 1)
            EtablissementsVus().insert(d.Code, lignes);
}

// The establishments changed since the last look, and those sharing one SIRET; each change is told
// once, by the step that made it.
QStringList EcartsEtablissements()
{
    QStringList ecarts;
    for (auto it = EtablissementsVus().begin(); it != EtablissementsVus().end(); ++it) {
        const QStringList lignes = LireEtablissements(it.key());
        for (qsizetype i = 0; i < qMax(lignes.size(), it.value().size()); ++i)
            if (lignes.value(i) != it.value().value(i))
                ecarts << u"%1 : l'établissement « %2 » est devenu « %3 »"_s.arg(
                    it.key(), it.value().value(i), lignes.value(i));
        QMap<QString, QStringList> parSiret;
        for (const QString &l : lignes)
            parSiret[l.section(u", "_s, 0, 0).section(u"SIRET "_s, 1)] << l.section(u" : "_s, 0, 0);
        for (auto s = parSiret.cbegin(); s != parSiret.cend(); ++s)
            if (s.value().size() > 1 && lignes != it.value())
                ecarts << u"%1 : les établissements %2 partagent le SIRET %3"_s.arg(
                    it.key(), s.value().join(u", "_s), s.key());
        it.value() = lignes;
    }
    return ecarts;
}

// ---------------------------------------------------------------------------------------------------
// The reports the engine showed: their titles and texts, as the preview received them.

struct TEditionVue
{
    QString Titre;
    QString Texte;
};

QList<TEditionVue> &EditionsVues()
{
    static QList<TEditionVue> vues;
    return vues;
}

// Every establishment with payslips in the period is named in a report that names establishments:
// a report that prints one of them and drops another without a word is wrong.
QStringList EcartsEtablissementsEdition(const QString &Code, const QString &Periode,
                                        const TEditionVue &Edition)
{
    const auto q = Base(Code).CreerQuery(
        u"SELECT e.ETAB_MATRICULE, COALESCE(e.ETAB_LIBELLE, ''), COUNT(*) FROM BULLETIN b "
        "INNER JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID INNER JOIN ETABLISSEMENT e ON e.ETAB_ID = c.ETAB_ID "
        "WHERE b.BUL_DATE_DEB LIKE :DEBUT GROUP BY e.ETAB_ID, e.ETAB_MATRICULE, e.ETAB_LIBELLE "
        "ORDER BY e.ETAB_ID"_s,
        {{u"DEBUT"_s, Periode + u'%'}});
    struct TEtab
    {
        QString Matricule, Libelle;
        int Bulletins;
        bool Nomme;
    };
    QList<TEtab> etablissements;
    for (; !q->Eof(); q->Next()) {
        TEtab e{q->Fields(0)->AsString().trimmed(), q->Fields(1)->AsString().trimmed(),
                q->Fields(2)->AsInteger(), false};
        const QRegularExpression mot(u"(^|\\W)%1(\\W|$)"_s.arg(QRegularExpression::escape(e.Matricule)));
        e.Nomme = !e.Matricule.isEmpty() && Edition.Texte.contains(mot);
        etablissements << e;
    }
    QStringList ecarts;
    if (etablissements.size() < 2 ||
        std::none_of(etablissements.cbegin(), etablissements.cend(), [](const TEtab &e) { return e.Nomme; }))
        return ecarts;
    for (const TEtab &e : std::as_const(etablissements))
        if (!e.Nomme)
            ecarts
                << u"%1, « %2 » : l'établissement %3 (%4), %5 bulletin(s) sur la période, n'est pas imprimé "
                   "et l'édition ne dit pas pourquoi"_s.arg(Code, Edition.Titre, e.Matricule, e.Libelle)
                       .arg(e.Bulletins);
    return ecarts;
}

// An amount as the reports print it, and a report's text with its thousands separators taken out, so
// that the two compare.
QString TexteMontant(double Valeur)
{
    return QString::number(Valeur, 'f', 2).replace(u'.', u',');
}

QString SansMilliers(QString Texte)
{
    static const QRegularExpression milliers(u"(\\d)[\\s\\x{00A0}\\x{202F}](?=\\d{3}(\\D|$))"_s);
    return Texte.replace(milliers, u"\\1"_s);
}

// The figures a report values from the payroll base, against what it prints: the valued paid leave and
// the provisions (days at the day cost of their period, items 9006 to 9008), the general reduction
// (items 2561 to 2578, with the minimum wage of item 7561 and the salary paid of item 7562). When the
// base holds what they value, every contract's value computed from it must be printed: for the paid
// leave one of its values (per reference period or their sum, as the report's variant adds them), for
// the reduction its amount, minimum wage and salary paid; when the base lacks it, the report must say so.
QStringList EcartsFiguresEdition(const QString &Code, const QString &Periode, const TEditionVue &Edition)
{
    const QString titre = Edition.Titre.toLower();
    const QString texte = SansMilliers(Edition.Texte);
    const bool valorisation = titre.contains(u"valorisation"_s);
    const bool provision = titre.contains(u"provision"_s);
    const bool reduction = titre.contains(u"réduction générale"_s);
    if (!valorisation && !provision && !reduction)
        return {};
    // Per contract, the values the report must print: all of them (reduction) or one (paid leave).
    QMap<qint64, QList<double>> attendues;
    if (reduction) {
        const auto q = Base(Code).CreerQuery(
            u"SELECT b.CTT_ID, -SUM(IF(l.RUB_ID = 7561 OR l.RUB_ID = 7562, 0, l.LB_R_MT_6)), SUM(IF(l.RUB_ID "
            u"= "
            "7561, l.LB_R_MT_6, 0)), SUM(IF(l.RUB_ID = 7562, l.LB_R_MT_6, 0)) FROM BULLETIN b INNER JOIN "
            "LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE b.BUL_DATE_DEB LIKE :P AND l.RUB_ID IN (2561, "
            "2563, "
            "2571, 2573, 2577, 2578, 7561, 7562) GROUP BY b.CTT_ID"_s,
            {{u"P"_s, Periode + u'%'}});
        for (; !q->Eof(); q->Next())
            if (q->Fields(1)->AsFloat() != 0)
                attendues[q->Fields(0)->AsLargeInt()] = {q->Fields(1)->AsFloat(), q->Fields(2)->AsFloat(),
                                                         q->Fields(3)->AsFloat()};
        if (attendues.isEmpty() && !texte.contains(u"Aucun montant"_s))
            return {u"%1, « %2 » : aucune réduction sur les bulletins de %3 et l'édition ne le dit pas"_s.arg(
                Code, Edition.Titre, Periode)};
    } else {
        // Per contract and reference period (in progress, N, N-1): days acquired, taken, day cost.
        struct TJours
        {
            double Acquis = 0, Pris = 0, Cout = 0;
        };
        QHash<qint64, std::array<TJours, 3>> contrats;
        const auto q = Base(Code).CreerQuery(
            u"SELECT b.CTT_ID, l.RUB_ID, COALESCE(l.LB_R_MT_1, 0), COALESCE(l.LB_R_MT_2, 0), "
            "COALESCE(l.LB_R_MT_10, 0) FROM BULLETIN b INNER JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID "
            "WHERE b.BUL_DATE_DEB LIKE :P AND l.RUB_ID IN (9006, 9007, 9008, 9953, 9963, 9973)"_s,
            {{u"P"_s, Periode + u'%'}});
        bool jours = false;
        for (; !q->Eof(); q->Next()) {
            const int rub = q->Fields(1)->AsInteger();
            const int x = rub == 9008 || rub == 9973 ? 0 : rub == 9007 || rub == 9953 ? 1 : 2;
            TJours &j = contrats[q->Fields(0)->AsLargeInt()][x];
            if (rub < 9900)
                j.Cout = q->Fields(4)->AsFloat();
            else {
                j.Acquis = q->Fields(2)->AsFloat();
                j.Pris = q->Fields(3)->AsFloat();
                jours = jours || j.Acquis != 0 || j.Pris != 0;
            }
        }
        for (auto it = contrats.cbegin(); it != contrats.cend(); ++it) {
            QList<double> valeurs;
            double total = 0;
            for (const TJours &j : it.value()) {
                const double valeur =
                    provision ? std::round((j.Acquis - j.Pris) * j.Cout * 100) / 100 : j.Acquis * j.Cout;
                total += valeur;
                if (valeur != 0)
                    valeurs << valeur;
            }
            if (total != 0)
                attendues[it.key()] = valeurs << total;
        }
        if (jours && attendues.isEmpty() && !texte.contains(u"sans coût journalier"_s))
            return {u"%1, « %2 » : des jours de congés sans coût journalier sur les bulletins de %3 et "
                    "l'édition ne le dit pas"_s.arg(Code, Edition.Titre, Periode)};
    }
    QStringList ecarts;
    const auto imprime = [&](double V) { return texte.contains(TexteMontant(V)); };
    for (auto it = attendues.cbegin(); it != attendues.cend(); ++it) {
        const QList<double> &v = it.value();
        if (reduction ? std::all_of(v.cbegin(), v.cend(), imprime)
                      : std::any_of(v.cbegin(), v.cend(), imprime))
            continue;
        QStringList montants;
        for (const double m : v)
            montants << TexteMontant(m);
        ecarts << u"%1, « %2 », contrat %3 : %4 de la base pour %5 non imprimé(s) (%6)"_s.arg(
            Code, Edition.Titre, QString::number(it.key()),
            reduction ? u"les montants"_s : u"aucun montant"_s, Periode, montants.join(u", "_s));
    }
    return ecarts;
}

// An amount as a report prints it ("1 627,21", "-359,78"), or NaN for any other text.
double MontantImprime(const QString &Texte)
{
    static const QRegularExpression montant(u"^-?\\d{1,3}([\\s\\x{00A0}\\x{202F}]?\\d{3})*(,\\d+)?$"_s);
    const QString t = Texte.trimmed();
    if (!montant.match(t).hasMatch())
        return std::nan("");
    return SansMilliers(t)
        .remove(QRegularExpression(u"[\\s\\x{00A0}\\x{202F}]"_s))
        .replace(u',', u'.')
        .toDouble();
}

// The tax sheet, one page per establishment: each row's total is the sum of its months; the gross's
// and the deductions' details add up to their "TOTAL" rows; the gross, deductions and net to pay of the
// year are the payroll base's (items 2000 to 2009, 5000 and the net to pay of item 9950).
QStringList EcartsFicheFiscale(const QString &Code, const QString &Periode, const TEditionVue &Edition)
{
    if (!Edition.Titre.startsWith(u"Fiche fiscale"_s))
        return {};
    QStringList ecarts;
    const auto base = [&](const QString &Etab, const QString &Rubriques, const QString &Colonne) {
        const auto q = Base(Code).CreerQuery(
            u"SELECT COALESCE(SUM(l.%1), 0) FROM BULLETIN b INNER JOIN LIGNE_BULLETIN l ON l.BUL_ID = "
            u"b.BUL_ID "
            "INNER JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID INNER JOIN ETABLISSEMENT e ON e.ETAB_ID = c.ETAB_ID "
            "WHERE e.ETAB_MATRICULE = :E AND b.BUL_DATE_DEB LIKE :A AND l.RUB_ID %2"_s.arg(Colonne,
                                                                                           Rubriques),
            {{u"E"_s, Etab}, {u"A"_s, Periode.left(4) + u'%'}});
        return q->Fields(0)->AsFloat();
    };
    int pages = 0;
    for (const QString &page : Edition.Texte.split(u'\f')) {
        const QStringList lignes = page.split(u'\n');
        const qsizetype e = lignes.indexOf(u"Etablissement "_s);
        if (e < 0 || e + 1 >= lignes.size())
            continue;
        ++pages;
        const QString etab = lignes.at(e + 1).section(u' ', 0, 0);
        const QString qui = u"%1, « %2 », établissement %3"_s.arg(Code, Edition.Titre, etab);
        // The rows in print order: label, then the total and the months not blank.
        QList<std::pair<QString, QList<double>>> rangs;
        for (qsizetype i = e + 2; i < lignes.size(); ++i) {
            const double v = MontantImprime(lignes.at(i));
            if (!std::isnan(v) && !rangs.isEmpty())
                rangs.last().second << v;
            else if (std::isnan(v))
                rangs.append({lignes.at(i).trimmed(), {}});
        }
        const auto total = [](const std::pair<QString, QList<double>> &R) { return R.second.value(0); };
        const auto egal = [](double A, double B) { return std::abs(A - B) < 0.005; };
        for (const auto &r : std::as_const(rangs)) {
            double mois = 0;
            for (qsizetype m = 1; m < r.second.size(); ++m)
                mois += r.second.at(m);
            if (r.second.size() > 1 && !egal(mois, total(r)))
                ecarts << u"%1 : « %2 » totalise %3, ses mois %4"_s.arg(qui, r.first, TexteMontant(total(r)),
                                                                        TexteMontant(mois));
        }
        // A block's details (the rows between its heading and its "TOTAL") add up to that TOTAL.
        for (const auto &[bloc, details, rubriques, colonne] :
             {std::tuple{u"BRUT"_s,
                         QStringList{u"Sal. de base"_s, u"HR struct."_s, u"Av. en nature"_s, u"Autres"_s},
                         u"BETWEEN 2000 AND 2009"_s, u"LB_R_MT_3"_s},
              std::tuple{u"RETENUES"_s, QStringList(), u"= 5000"_s, u"LB_R_MT_3"_s}}) {
            qsizetype i = 0;
            while (i < rangs.size() && rangs.at(i).first != bloc)
                ++i;
            double somme = 0;
            for (++i; i < rangs.size() && rangs.at(i).first != u"TOTAL"_s; ++i)
                if (details.isEmpty() || details.contains(rangs.at(i).first))
                    somme += total(rangs.at(i));
            if (i >= rangs.size()) {
                ecarts << u"%1 : pas de ligne « TOTAL » sous « %2 »"_s.arg(qui, bloc);
                continue;
            }
            if (!egal(somme, total(rangs.at(i))))
                ecarts << u"%1 : le détail de « %2 » fait %3, son total %4"_s.arg(
                    qui, bloc, TexteMontant(somme), TexteMontant(total(rangs.at(i))));
            const double attendu = base(etab, rubriques, colonne);
            if (!egal(attendu, total(rangs.at(i))))
                ecarts << u"%1 : « TOTAL » de « %2 » %3, la base de paie %4"_s.arg(
                    qui, bloc, TexteMontant(total(rangs.at(i))), TexteMontant(attendu));
        }
        const auto net = std::find_if(rangs.cbegin(), rangs.cend(),
                                      [](const auto &R) { return R.first == u"NET A PAYER"_s; });
        const double attenduNet = base(etab, u"= 9950"_s, u"LB_R_MT_7"_s);
        if (net == rangs.cend() || !egal(total(*net), attenduNet))
            ecarts << u"%1 : « NET A PAYER » %2, le net à payer de la base %3"_s.arg(
                qui, net == rangs.cend() ? u"absent"_s : TexteMontant(total(*net)), TexteMontant(attenduNet));
    }
    if (pages == 0)
        ecarts << u"%1, « %2 » : aucune page d'établissement"_s.arg(Code, Edition.Titre);
    return ecarts;
}

// The payroll data extraction of the period: each employee's "Net à payer" (item 9950's employee
// amount, as the user picks it) is the net to pay of the employee's payslips of the period in the
// payroll base (item 9950's seventh amount), never the footer's gross.
QStringList EcartsExtraction(const QString &Code, const QString &Periode,
                             const ExtractionDonneesPaie::TExtraction &Extraction, const QString &Colonne)
{
    QMap<QString, double> extraits, attendus;
    TDataSet *r = Extraction.Resultat();
    if (!r || !r->FindField(Colonne))
        return {u"%1, extraction : pas de colonne « Net à payer »"_s.arg(Code)};
    for (r->First(); !r->Eof(); r->Next())
        extraits[r->FieldByName(u"SAL_MATRICULE"_s)->AsString().trimmed()] +=
            r->FieldByName(Colonne)->AsFloat();
    const auto q = Base(Code).CreerQuery(
        u"SELECT s.SAL_MATRICULE, SUM(l.LB_R_MT_7) FROM BULLETIN b INNER JOIN LIGNE_BULLETIN l ON l.BUL_ID = "
        "b.BUL_ID AND l.RUB_ID = 9950 INNER JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID INNER JOIN SALARIE s ON "
        "s.SAL_ID = c.SAL_ID WHERE b.BUL_DATE_DEB LIKE :P GROUP BY s.SAL_MATRICULE"_s,
        {{u"P"_s, Periode + u'%'}});
    for (; !q->Eof(); q->Next())
        attendus[q->Fields(0)->AsString().trimmed()] = q->Fields(1)->AsFloat();
    QStringList ecarts;
    for (auto it = attendus.cbegin(); it != attendus.cend(); ++it)
        if (std::abs(extraits.value(it.key()) - it.value()) >= 0.005)
            ecarts
                << u"%1 %2, extraction, salarié %3 : « Net à payer » %4, le net à payer de ses bulletins %5"_s
                       .arg(Code, Periode, it.key(), TexteMontant(extraits.value(it.key())),
                            TexteMontant(it.value()));
    for (auto it = extraits.cbegin(); it != extraits.cend(); ++it)
        if (!attendus.contains(it.key()) && std::abs(it.value()) >= 0.005)
            ecarts << u"%1 %2, extraction, salarié %3 : « Net à payer » %4 sans bulletin de la période"_s.arg(
                Code, Periode, it.key(), TexteMontant(it.value()));
    if (attendus.isEmpty())
        ecarts << u"%1 %2 : aucun net à payer dans la base pour l'extraction"_s.arg(Code, Periode);
    return ecarts;
}

// ---------------------------------------------------------------------------------------------------
// The steps.

// Raises with every fault the step collected.
void Conclure(const QString &Etape, QStringList Fautes)
{
    Fautes += Erreurs();
    Dialogues().clear();
    if (!Fautes.isEmpty())
        throw Exception(u"%1 :\n  "_s.arg(Etape) + Fautes.join(u"\n  "_s));
}

void Etape(const QString &Nom, std::function<void(TFenetreSuperviseur &, QStringList &Fautes)> Action)
{
    CaptureEcran::AjouterEtape(Nom, [Nom, Action = std::move(Action)](QWidget *F) {
        Dialogues().clear();
        Journal(u"étape "_s + Nom);
        ReleverEtablissements(Fenetre(F));
        QStringList fautes;
        Action(Fenetre(F), fautes);
        Attendre();
        fautes += EcartsEtablissements();
        Conclure(Nom, fautes);
    });
}

// Back to the first screen by the selector's "Accueil" button, as a user goes back.
void Accueil(TFenetreSuperviseur &F)
{
    F.CliquerSelecteur(0);
    Attendre();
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

// An information or a warning among the boxes shown since the Vus first: the program said why it did
// not do what was asked.
bool Explique(qsizetype Vus)
{
    for (qsizetype i = Vus; i < Dialogues().size(); ++i)
        if (Dialogues().at(i).Titre == u"Information"_s || Dialogues().at(i).Titre == u"Avertissement"_s)
            return true;
    return false;
}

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

// Every entry of a menu and of its submenus, with the dialogs' default answers.
void ParcourirMenu(TFrameSuperviseurDossier &Vue, QMenu &Menu, const QStringList &Saufs, QStringList &Fautes)
{
    Q_EMIT Menu.aboutToShow();
    for (QAction *a : Menu.actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || Saufs.contains(Libelle(a)))
            continue;
        if (a->menu()) {
            ParcourirMenu(Vue, *a->menu(), Saufs, Fautes);
            continue;
        }
        Journal(u"entrée « %1 »"_s.arg(Libelle(a)));
        const int avant = int(Erreurs().size());
        const qsizetype editions = EditionsVues().size();
        a->trigger();
        Attendre();
        for (const QString &e : Erreurs().mid(avant))
            Fautes << u"%1, « %2 » : %3"_s.arg(Vue.CodeDossier(), Libelle(a), e);
        // The reports it showed, against the payslips of each establishment.
        for (qsizetype i = editions; i < EditionsVues().size(); ++i) {
            TEditionVue vue = EditionsVues().at(i);
            if (vue.Titre.isEmpty())
                vue.Titre = Libelle(a);
            Fautes += EcartsEtablissementsEdition(Vue.CodeDossier(), Vue.PeriodeAffichee(), vue);
            Fautes += EcartsFiguresEdition(Vue.CodeDossier(), Vue.PeriodeAffichee(), vue);
            Fautes += EcartsFicheFiscale(Vue.CodeDossier(), Vue.PeriodeAffichee(), vue);
        }
        // The previews and windows it left open, as the user closes them before the next one.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != Vue.window() && !w->inherits("QMenu"))
                w->close();
        Attendre();
    }
}

// ---------------------------------------------------------------------------------------------------
// The month closed: "Validation de la période" on a dossier whose month only waits for the user.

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

QAbstractButton *BoutonValidationPeriode(TFrameSuperviseurDossier &Vue)
{
    return Vue.findChild<QAbstractButton *>(u"XPBitBtnOuverturePeriode"_s);
}

// The generated declarations of the dashboard's month recorded as the platform accepted them, from the
// DSN grid's menu ("Modifier l'état de la déclaration...", "Acceptée"); each then accepted in the base.
void AccepterDeclarations(TFrameSuperviseurDossier &Vue, const QString &Qui, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier();
    TGrilleDsn &d = *Vue.GrilleDsn();
    QList<qint64> suivis;
    for (int l = 1; l <= d.NbLignesAffichees(); ++l)
        if (d.Valeur(u"ID"_s, l).toLongLong() > 0 && d.Valeur(u"ETAT"_s, l).toInt() == 90)
            suivis << d.Valeur(u"ID"_s, l).toLongLong();
    for (const qint64 id : std::as_const(suivis)) {
        QMenu *menu = nullptr;
        QAction *modifier = EntreeMenuDsn(d, u"ID"_s, id, u"Modifier l'état de la déclaration..."_s, menu);
        if (!modifier) {
            Fautes << Qui + u", suivi DSN %1 : le menu n'offre pas « Modifier l'état de la déclaration... »"_s
                                .arg(id);
            continue;
        }
        bool choisi = false;
        Traitants() << TTraitant{"TFormModifEtatDecl", [&](QWidget *W) {
                                     for (QRadioButton *r : W->findChildren<QRadioButton *>())
                                         if (r->text() == u"Acceptée"_s) {
                                             Cliquer(r);
                                             choisi = r->isChecked();
                                         }
                                     if (auto *ok = W->findChild<QAbstractButton *>(u"ButtonOk"_s);
                                         ok && choisi)
                                         Cliquer(ok);
                                     Attendre();
                                 }};
        CliquerEntree(*menu, modifier);
        Traitants().clear();
        if (!choisi)
            Fautes << Qui + u", suivi DSN %1 : la fenêtre « Acceptée » ne s'est pas montrée"_s.arg(id);
        else if (Compter(code, u"SELECT DSD_I_ETAT FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_ID = :ID"_s,
                         {{u"ID"_s, id}}) != 120)
            Fautes << Qui + u", suivi DSN %1 : la déclaration n'est pas acceptée dans la base"_s.arg(id);
    }
}

// The dossier's month closed as the user closes it: the command greyed at first says what it waits
// for; each generated declaration recorded as accepted from the DSN grid's menu ("Modifier l'état de la
// déclaration...", "Acceptée"); then "Validation de la période" clicked, its questions answered. The next
// month must then be the dossier's current one in the payroll bases (its progress row, a tracking row per
// contract present, the contracts' states reset) and on the screens (the dashboard, the first screen).
void CloturerPeriode(TFenetreSuperviseur &F, const QString &Code, QStringList &Fautes)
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
    if (const int restes =
            Compter(Code, u"SELECT COUNT(*) FROM CONTRAT WHERE CTT_I_ETAT > 0 AND CTT_I_ETAT <= 100"_s, {});
        restes > 0)
        Fautes << qui + u" : %1 contrat(s) gardent l'état du mois clos"_s.arg(restes);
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

// The paid-leave reports' dialog, which prints nothing until establishments are chosen: its filters
// opened, every establishment ticked, then "Valider" with its other choices as it proposes them.
TTraitant TraitantCongesPayes()
{
    return {"TFormParamsEditionCP", [](QWidget *W) {
                Traitants() << TTraitant{"TFormFiltreEdition", [](QWidget *F) {
                                             auto &filtre = *static_cast<TFormFiltreEdition *>(F);
                                             for (int i = 0; i < filtre.Etabs()->count(); ++i)
                                                 if (!filtre.Etabs()->Checked(i))
                                                     filtre.Etabs()->Toggle(i);
                                             filtre.ButtonValiderClick();
                                         }};
                for (QPushButton *b : W->findChildren<QPushButton *>())
                    if (b->text() == u"&Tris && filtres"_s) {
                        Cliquer(b);
                        break;
                    }
                static_cast<TFormParamsEditionCP *>(W)->ButtonValiderClick();
            }};
}

// The "Éditions" menu gone through, the paid-leave reports' establishments chosen.
void ParcourirEditions(TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    for (int i = 0; i < 3; ++i)
        Traitants() << TraitantCongesPayes();
    ParcourirMenu(Vue, *Vue.MenuEditions(), {}, Fautes);
    Traitants().clear();
}

// What a restore must give back: the establishments' codes and the payroll figures.
QString Empreinte(const QString &Code)
{
    const auto q = Base(Code).CreerQuery(
        u"SELECT (SELECT GROUP_CONCAT(ETAB_MATRICULE ORDER BY ETAB_ID) FROM ETABLISSEMENT), (SELECT COUNT(*) "
        "FROM BULLETIN), (SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE COALESCE("
        "DSB_DATE_BUL_VALIDATION, '') <> ''), (SELECT COALESCE(SUM(LB_R_MT_5), 0) FROM LIGNE_BULLETIN WHERE "
        "RUB_ID = 9950), (SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN)"_s,
        {});
    return u"établissements %1, %2 bulletins, %3 validés, net %4, %5 suivis DSN"_s.arg(
        q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString(),
        q->Fields(3)->AsString(), q->Fields(4)->AsString());
}

// The path typed into the field key by key, over what the window put there.
void Taper(QLineEdit &Chemin, const QString &Texte, QStringList &Fautes)
{
    Chemin.setFocus();
    Chemin.selectAll();
    QTest::keyClick(&Chemin, Qt::Key_Delete);
    QTest::keyClicks(&Chemin, Texte);
    if (Chemin.text() != Texte)
        Fautes << u"le chemin tapé « %1 » est devenu « %2 »"_s.arg(Texte, Chemin.text());
}

QAction *EntreeMenu(QMenu &Menu, const QString &Texte)
{
    for (QAction *a : Menu.actions())
        if (Libelle(a) == Texte)
            return a;
    return nullptr;
}

// The menu's entry run, its window (of class TFenetre) given the archive's path typed into its field as a
// user types it, then confirmed; false when the menu lacks the entry.
template<class TFenetre>
bool LancerAvecChemin(QMenu &Menu, const QString &Libelle, const char *Classe, const QString &Archive,
                      QStringList &Fautes)
{
    QAction *entree = EntreeMenu(Menu, Libelle);
    if (!entree) {
        Fautes << u"pas d'entrée « %1 »"_s.arg(Libelle);
        return false;
    }
    Traitants() << TTraitant{Classe, [&](QWidget *W) {
                                 auto &fenetre = *static_cast<TFenetre *>(W);
                                 Taper(*fenetre.EditChemin(), Archive, Fautes);
                                 fenetre.Valider();
                             }};
    entree->trigger();
    Attendre();
    return true;
}

// The dossier backed up from the "Sauvegarde dossier..." window; false when no archive was written.
bool Sauvegarder(TFrameSuperviseurDossier &Vue, const QString &Archive, QStringList &Fautes)
{
    QFile::remove(Archive);
    if (!LancerAvecChemin<TFormSauvegarde>(*Vue.MenuExportation(), u"Sauvegarde dossier..."_s,
                                           "TFormSauvegarde", Archive, Fautes))
        return false;
    if (!QFileInfo(Archive).isFile()) {
        Fautes << u"la sauvegarde n'a pas écrit %1"_s.arg(Archive);
        return false;
    }
    return true;
}

// The archive restored over the dossier from "Restauration dossier"; the texts of the windows the
// restore showed, in their order (empty when the entry is missing).
QStringList Restaurer(TFrameSuperviseurDossier &Vue, const QString &Archive, QStringList &Fautes)
{
    const qsizetype vus = Dialogues().size();
    if (!LancerAvecChemin<TFormRestaure>(*Vue.MenuImportation(), u"Restauration dossier"_s, "TFormRestaure",
                                         Archive, Fautes))
        return {};
    QStringList textes;
    for (qsizetype i = vus; i < Dialogues().size(); ++i)
        textes << Dialogues().at(i).Texte.simplified();
    if (textes.isEmpty() || !textes.last().startsWith(u"Restauration du dossier effectuée"_s))
        Fautes << u"la restauration n'a pas dit qu'elle était faite : "_s + textes.join(u" / "_s);
    else if (textes.size() < 2)
        Fautes << u"la restauration a remplacé le dossier ouvert sans le demander"_s;
    return textes;
}

// The dossier backed up then restored over itself: the restore asks before it replaces the dossier,
// and gives back its establishments' codes and its figures.
void SauvegarderRestaurer(TFenetreSuperviseur &F, const QString &Code, QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, Code);
    const QString dossier = qEnvironmentVariable("QEL_PARCOURS_SAUVEGARDE");
    if (dossier.isEmpty())
        return;
    const QString archive = QDir(dossier).filePath(Code + u".aps"_s);
    const QString avant = Empreinte(Code);
    if (!Sauvegarder(vue, archive, Fautes))
        return;
    Restaurer(vue, archive, Fautes);
    const QString apres = Empreinte(Code);
    if (apres != avant)
        Fautes << u"la restauration a rendu %1 au lieu de %2"_s.arg(apres, avant);
}

// ---------------------------------------------------------------------------------------------------
// The month after a close: its payslips calculated by the production stand-in, validated one by one and
// by establishment, its declaration generated and accepted, the month closed in its turn.

// The dossier the close step closed a month of; empty when it closed none.
QString &DossierClos()
{
    static QString code;
    return code;
}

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

// The dashboard's grids read again by F5, as a user reads them again. The main window's shortcuts act
// in the active window only, and once the dialogs have closed none may be.
void Rafraichir(TFenetreSuperviseur &F)
{
    F.activateWindow();
    if (!QTest::qWaitForWindowActive(&F))
        Journal(u"la fenêtre principale ne devient pas active"_s);
    QTest::keyClick(&F, Qt::Key_F5);
    Attendre();
}

// The month's tracking rows (outside regularisations): contract, payslip state, validation date, the
// contract's state.
struct TSuiviMois
{
    qint64 Ctt = 0, Etab = 0;
    int EtatBulletin = 0, EtatContrat = 0;
    QString Validation, Commentaire;
};

QList<TSuiviMois> SuivisMois(const QString &Code, const QString &Periode)
{
    const auto q = Base(Code).CreerQuery(
        u"SELECT d.CTT_ID, c.ETAB_ID, d.DSB_I_BUL_ETAT, c.CTT_I_ETAT, "
        "COALESCE(d.DSB_DATE_BUL_VALIDATION, ''), COALESCE(d.DSB_MEMO_COMMENTAIRE, '') FROM "
        "DONNEES_SUPERVISEUR_BULLETIN d INNER JOIN CONTRAT c ON c.CTT_ID = d.CTT_ID WHERE d.DSB_PERIODE = :P "
        "AND COALESCE(d.DSB_PERIODE_REGUL, '') = '' ORDER BY "
        "d.CTT_ID"_s,
        {{u"P"_s, Periode}});
    QList<TSuiviMois> suivis;
    for (; !q->Eof(); q->Next())
        suivis << TSuiviMois{q->Fields(0)->AsLargeInt(), q->Fields(1)->AsLargeInt(),
                             q->Fields(2)->AsInteger(),  q->Fields(3)->AsInteger(),
                             q->Fields(4)->AsString(),   q->Fields(5)->AsString()};
    return suivis;
}

// The payslip tracking rows the stand-in calculated, against the base: each at 4 with its payslip, its
// contract from entry (0) to calculated (40), the progress row's request cleared.
void VerifierCalculProduction(const QString &Code, const QString &Periode, qint64 AdrId,
                              const QList<TSuiviMois> &Avant, QStringList &Fautes)
{
    const QString qui = u"%1 %2"_s.arg(Code, Periode);
    QHash<qint64, int> etatsAvant;
    for (const TSuiviMois &s : Avant)
        etatsAvant.insert(s.Ctt, s.EtatContrat);
    const QList<TSuiviMois> apres = SuivisMois(Code, Periode);
    if (apres.isEmpty())
        Fautes << qui + u" : aucune ligne de suivi des bulletins"_s;
    for (const TSuiviMois &s : apres) {
        const QString contrat = u"%1, contrat %2"_s.arg(qui).arg(s.Ctt);
        if (s.EtatBulletin != 4)
            Fautes << contrat + u" : bulletin à l'état %1 après la passe de la production (« %2 »)"_s.arg(
                                    QString::number(s.EtatBulletin), s.Commentaire.simplified());
        else if (s.EtatContrat != 40)
            Fautes << contrat +
                          u" : contrat à l'état %1 (avant la passe %2) au lieu de 40"_s.arg(
                              QString::number(s.EtatContrat), QString::number(etatsAvant.value(s.Ctt, -1)));
    }
    const int sansBulletin = Compter(
        Code,
        u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN d WHERE d.DSB_PERIODE = :P AND "
        "d.DSB_I_BUL_ETAT = 4 AND NOT EXISTS (SELECT 1 FROM BULLETIN b WHERE b.BUL_ID = d.BUL_ID AND b.BUL_DATE_DEB LIKE :DEBUT)"_s,
        {{u"P"_s, Periode}, {u"DEBUT"_s, Periode + u'%'}});
    if (sansBulletin > 0)
        Fautes << qui + u" : %1 ligne(s) de suivi calculée(s) sans bulletin du mois"_s.arg(sansBulletin);
    const auto demande = GetServeurQELPaie()->BaseCSuperviseur()->CreerQuery(
        u"SELECT AD_BULLETIN_A_CALCULER FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR AND AD_PERIODE = :P"_s,
        {{u"ADR"_s, AdrId}, {u"P"_s, Periode}});
    if (!demande->IsEmpty() && demande->Fields(0)->AsInteger() != 0)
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

// The ids of the store's documents of the criteria, in the dossier; null when the store cannot be read.
std::unique_ptr<QStringList> IdsGed(const QString &Code, const QList<std::pair<QString, QString>> &Criteres)
{
    const auto filtre = NET::QELVeyClientCOM::QELFiltreCritere::Create();
    for (const auto &[code, valeur] : Criteres)
        filtre->AjouterCritere(code, valeur);
    return Vey().RecupererDocumentsAvecFiltreCriteres(filtre.get(), Code, QString());
}

// How many documents of the criteria the store holds; -1 when it cannot be read.
int DocumentsGed(const QString &Code, const QList<std::pair<QString, QString>> &Criteres)
{
    const auto ids = IdsGed(Code, Criteres);
    return ids ? int(ids->size()) : -1;
}

// Each validated payslip of the month has its documents in the store, as many as the payslip names
// (simplified and detailed), and each establishment of validated payslips its summary; none of a payslip
// not validated.
void VerifierGed(const QString &Code, const QString &Periode, QStringList &Fautes)
{
    const QString mois = Periode.mid(4, 2) + u'/' + Periode.left(4);
    QSet<qint64> etablissements;
    for (const TSuiviMois &s : SuivisMois(Code, Periode)) {
        const QString qui = u"%1 %2, contrat %3"_s.arg(Code, Periode).arg(s.Ctt);
        const int nommes =
            Compter(Code,
                    u"SELECT (COALESCE(DAA_ID, 0) > 0) + (COALESCE(BUL_DAA_ID_BUL_CLARIFIE, 0) > 0) "
                    "FROM BULLETIN WHERE CTT_ID = :C AND BUL_DATE_DEB LIKE :P AND "
                    "COALESCE(BUL_PERIODE_REGUL, '') = '' ORDER BY BUL_ID LIMIT 1"_s,
                    {{u"C"_s, s.Ctt}, {u"P"_s, Periode + u'%'}});
        int ranges = 0;
        for (const QString &type : {u"BULLETIN"_s, u"BULLETIN DETAILLE"_s})
            ranges += DocumentsGed(
                Code,
                {{u"PERIODE"_s, mois}, {u"TYPEDOC"_s, type}, {u"CTTQELPAIE"_s, QString::number(s.Ctt)}});
        if (s.Validation.isEmpty()) {
            if (ranges != 0)
                Fautes << qui + u" : %1 document(s) dans la GED pour un bulletin non validé"_s.arg(ranges);
            continue;
        }
        etablissements.insert(s.Etab);
        if (nommes == 0 || ranges != nommes)
            Fautes << qui + u" : bulletin validé, %1 document(s) dans la GED, %2 nommé(s) par le bulletin"_s
                                .arg(ranges)
                                .arg(nommes);
    }
    for (const qint64 etab : std::as_const(etablissements)) {
        const int n = DocumentsGed(
            Code,
            {{u"PERIODE"_s, mois}, {u"TYPEDOC"_s, u"BULLETINS ETAB"_s}, {u"ETAB"_s, QString::number(etab)}});
        if (n != 1)
            Fautes << u"%1 %2, établissement %3 : %4 récapitulatif(s) dans la GED au lieu d'un"_s
                          .arg(Code, Periode)
                          .arg(etab)
                          .arg(n);
    }
}

// The replacement declarations ("03 - déclaration annule et remplace intégral") of the month.
int DeclarationsRemplacement(const QString &Code, const QString &Periode)
{
    return Compter(
        Code, u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_PERIODE = :P AND DSD_TYPE = '03'"_s,
        {{u"P"_s, Periode}});
}

// The month's declarations' tracking records (replacements aside) and their states.
QMap<qint64, int> EtatsDeclarations(const QString &Code, const QString &Periode)
{
    const auto q = Base(Code).CreerQuery(u"SELECT DSD_ID, DSD_I_ETAT FROM DONNEES_SUPERVISEUR_DSN WHERE "
                                         "DSD_PERIODE = :P AND DSD_TYPE <> '03' ORDER BY DSD_ID"_s,
                                         {{u"P"_s, Periode}});
    QMap<qint64, int> etats;
    for (; !q->Eof(); q->Next())
        etats.insert(q->Fields(0)->AsLargeInt(), q->Fields(1)->AsInteger());
    return etats;
}

QString TexteEtats(const QMap<qint64, int> &Etats)
{
    QStringList t;
    for (auto it = Etats.cbegin(); it != Etats.cend(); ++it)
        t << u"%1 : %2"_s.arg(it.key()).arg(it.value());
    return t.join(u", "_s);
}

// A key of the employees grid on the contract's row, as a user validates (Alt+V) or devalidates (Alt+D)
// one payslip from the keyboard: the row clicked, the keys typed in the grid, the question answered.
void ToucheContrat(TFenetreSuperviseur &F, TGrilleSalaries &Grille, int Ligne, Qt::Key Touche)
{
    F.activateWindow();
    if (!QTest::qWaitForWindowActive(&F))
        Journal(u"la fenêtre principale ne devient pas active"_s);
    static_cast<QTableView &>(Grille).scrollTo(Grille.model()->index(Ligne, 0));
    QTest::mouseClick(Grille.viewport(), Qt::LeftButton, {},
                      Grille.visualRect(Grille.model()->index(Ligne, 0)).center() + QPoint(20, 0));
    Grille.setFocus();
    Attendre();
    QTest::keyClick(&Grille, Touche, Qt::AltModifier);
    Attendre();
}

// The boxes since Vus that warn or fail, in one text each.
QStringList Avertissements(qsizetype Vus)
{
    QStringList textes;
    for (qsizetype i = Vus; i < Dialogues().size(); ++i)
        if (Dialogues().at(i).Titre == u"Avertissement"_s)
            textes << Dialogues().at(i).Texte.simplified();
    return textes;
}

// The month's payslips validated as a user does it: the first contract's by Alt+V, then each
// establishment's by "Valider bulletins" on its row. Every payslip is then validated, its documents and
// the establishment's in the store, and no replacement declaration made.
void ValiderMois(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(code, periode);
    TGrilleSalaries &g = *Vue.GrilleSalaries();
    const QList<TSuiviMois> suivis = SuivisMois(code, periode);
    if (suivis.isEmpty())
        return;
    const qint64 premier = suivis.first().Ctt;
    const int ligne = LigneContrat(g, premier);
    if (ligne < 0) {
        Fautes << qui + u", contrat %1 : absent du tableau de bord"_s.arg(premier);
        return;
    }
    qsizetype vus = Dialogues().size();
    ToucheContrat(F, g, ligne, Qt::Key_V);
    if (EtatSuivi(code, periode, premier).second.isEmpty())
        Fautes << qui + u", contrat %1 : Alt+V n'a pas validé le bulletin (%2)"_s.arg(premier).arg(
                            (Avertissements(vus) + Erreurs()).join(u" / "_s));
    // Each establishment's row, while it has payslips to validate.
    QList<qint64> etablissements;
    for (int l = g.FixedRows(); l < g.RowCount(); ++l)
        if (g.Valeur(u"ID"_s, l).toLongLong() == 0 && g.Valeur(u"ETA_ID"_s, l).toLongLong() > 0)
            etablissements << g.Valeur(u"ETA_ID"_s, l).toLongLong();
    for (const qint64 etab : std::as_const(etablissements)) {
        int l = g.FixedRows();
        while (l < g.RowCount() &&
               !(g.Valeur(u"ID"_s, l).toLongLong() == 0 && g.Valeur(u"ETA_ID"_s, l).toLongLong() == etab))
            ++l;
        QMenu *menu = l < g.RowCount() ? MenuContextuel(g, l) : nullptr;
        QAction *valider = menu ? Entree(*menu, u"Valider bulletins"_s) : nullptr;
        if (!valider) {
            if (menu)
                menu->close();
            continue;
        }
        vus = Dialogues().size();
        CliquerEntree(*menu, valider);
        for (const QString &t : Avertissements(vus))
            Fautes << qui + u", établissement %1 : « Valider bulletins » avertit : %2"_s.arg(etab).arg(t);
    }
    for (const TSuiviMois &s : SuivisMois(code, periode))
        if (s.Validation.isEmpty())
            Fautes << qui + u", contrat %1 : bulletin non validé (état %2, contrat %3)"_s.arg(s.Ctt)
                                .arg(s.EtatBulletin)
                                .arg(s.EtatContrat);
    VerifierGed(code, periode, Fautes);
    if (const int remplacements = DeclarationsRemplacement(code, periode); remplacements > 0)
        Fautes << qui + u" : %1 déclaration(s) « annule et remplace » faite(s) par la validation"_s.arg(
                            remplacements);
}

// The month's declarations brought to the deposit: the stand-in builds those the validation asked for,
// each is then "Valider et générer la DSN..." from the DSN grid's menu, and the stand-in generates it.
void GenererDeclarations(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(code, periode);
    if (EtatsDeclarations(code, periode).isEmpty()) {
        Fautes << qui + u" : la validation des bulletins n'a demandé aucune déclaration"_s;
        return;
    }
    if (!PasseProduction(code, Fautes))
        return;
    Rafraichir(F);
    QMap<qint64, int> etats = EtatsDeclarations(code, periode);
    TGrilleDsn &d = *Vue.GrilleDsn();
    for (auto it = etats.cbegin(); it != etats.cend(); ++it) {
        if (it.value() != 30 && it.value() != 50) {
            Fautes << qui +
                          u", suivi DSN %1 : à l'état %2 après la passe de la production"_s.arg(it.key()).arg(
                              it.value());
            continue;
        }
        QMenu *menu = nullptr;
        QAction *valider = EntreeMenuDsn(d, u"ID"_s, it.key(), u"Valider et générer la DSN..."_s, menu);
        if (!valider) {
            Fautes << qui + u", suivi DSN %1 : le menu n'offre pas « Valider et générer la DSN... »"_s.arg(
                                it.key());
            continue;
        }
        CliquerEntree(*menu, valider);
    }
    etats = EtatsDeclarations(code, periode);
    if (std::none_of(etats.cbegin(), etats.cend(), [](int E) { return E == 60; })) {
        Fautes << qui + u" : aucune déclaration validée pour le dépôt (%1)"_s.arg(TexteEtats(etats));
        return;
    }
    if (!PasseProduction(code, Fautes))
        return;
    Rafraichir(F);
    etats = EtatsDeclarations(code, periode);
    if (std::any_of(etats.cbegin(), etats.cend(), [](int E) { return E != 90; }))
        Fautes << qui + u" : déclarations non générées après la passe de la production (%1)"_s.arg(
                            TexteEtats(etats));
}

// A devalidated payslip has none of its documents left in the store.
void VerifierRetiresGed(const QString &Code, const QString &Periode, qint64 Ctt, const QString &Qui,
                        QStringList &Fautes)
{
    const QString mois = Periode.mid(4, 2) + u'/' + Periode.left(4);
    for (const QString &type : {u"BULLETIN"_s, u"BULLETIN DETAILLE"_s})
        if (const int n = DocumentsGed(
                Code, {{u"PERIODE"_s, mois}, {u"TYPEDOC"_s, type}, {u"CTTQELPAIE"_s, QString::number(Ctt)}});
            n != 0)
            Fautes << Qui + u" : %1 document(s) « %2 » restés dans la GED après la dévalidation"_s.arg(n).arg(
                                type);
}

// A payslip taken back once the month's declaration is accepted, then validated again: the validation
// that completes the establishment asks whether the accepted declaration is to be replaced ("annule et
// remplace"), No by default. The journey answers as Enter does: nothing is replaced, the declaration
// stays accepted, and the payslip is validated again with its documents in the store.
void RevaliderApresAcceptation(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(code, periode);
    const QMap<qint64, int> etats = EtatsDeclarations(code, periode);
    const QList<TSuiviMois> suivis = SuivisMois(code, periode);
    if (etats.isEmpty() || suivis.isEmpty() ||
        std::any_of(etats.cbegin(), etats.cend(), [](int E) { return E != 120; })) {
        Fautes << qui + u" : déclarations non acceptées avant la dévalidation (%1)"_s.arg(TexteEtats(etats));
        return;
    }
    TGrilleSalaries &g = *Vue.GrilleSalaries();
    const qint64 ctt = suivis.last().Ctt;
    const QString contrat = u"%1, contrat %2"_s.arg(qui).arg(ctt);
    qsizetype vus = Dialogues().size();
    ToucheContrat(F, g, LigneContrat(g, ctt), Qt::Key_D);
    if (!EtatSuivi(code, periode, ctt).second.isEmpty()) {
        // The program may keep it validated and say why: then there is nothing to replace.
        if (!Explique(vus))
            Fautes << contrat + u" : Alt+D n'a pas dévalidé le bulletin et ne dit pas pourquoi"_s;
        return;
    }
    VerifierRetiresGed(code, periode, ctt, contrat, Fautes);
    const QString question = u"La DSN mensuelle étant acceptée"_s;
    ReponsesParDefaut() << question;
    const auto oubli = qScopeGuard([] { ReponsesParDefaut().clear(); });
    vus = Dialogues().size();
    ToucheContrat(F, g, LigneContrat(g, ctt), Qt::Key_V);
    const auto posee = std::find_if(Dialogues().cbegin() + vus, Dialogues().cend(),
                                    [&](const TDialogue &D) { return D.Texte.startsWith(question); });
    if (posee == Dialogues().cend())
        Fautes << contrat + u" : la validation n'a pas demandé s'il fallait remplacer la DSN acceptée"_s;
    else if (posee->Reponse != mrNo)
        Fautes << contrat + u" : la question du remplacement répond %1 par défaut, et non « Non »"_s.arg(
                                posee->Reponse);
    if (EtatSuivi(code, periode, ctt).second.isEmpty())
        Fautes << contrat + u" : le bulletin n'est pas validé à nouveau"_s;
    if (const int remplacements = DeclarationsRemplacement(code, periode); remplacements > 0)
        Fautes << qui +
                      u" : %1 déclaration(s) « annule et remplace » faite(s) sans l'accord de l'utilisateur"_s
                          .arg(remplacements);
    if (const QMap<qint64, int> apres = EtatsDeclarations(code, periode); apres != etats)
        Fautes << qui + u" : les déclarations acceptées sont devenues %1"_s.arg(TexteEtats(apres));
    VerifierGed(code, periode, Fautes);
}

// Every validated payslip of the dossier that was filed has each document its row names (simplified
// and detailed) as a file the store hands back, and so has the summary of each establishment whose
// payslips of the month are all validated; the store's rows of the month are counted by VerifierGed.
void VerifierFichiersGed(const QString &Code, QStringList &Fautes)
{
    int fichiers = 0;
    const auto fichier = [&](const QString &Id, const QString &Quoi) {
        NET::QELVeyClientCOM::TQELDocument document;
        document.DaaId = Id;
        const QString copie = Vey().RecupererFichierGED(document, Code);
        if (copie.isEmpty()) {
            Fautes << Quoi + u" : le fichier du document %1 n'est pas dans la GED"_s.arg(Id);
            return;
        }
        QFile::remove(copie);
        ++fichiers;
    };
    QMap<QString, QSet<qint64>> recapitulatifs; // by period, the establishments whose summary is due
    for (auto q = Base(Code).CreerQuery(
             u"SELECT d.DSB_PERIODE, c.ETAB_ID, d.CTT_ID, b.DAA_ID, b.BUL_DAA_ID_BUL_CLARIFIE, NOT EXISTS "
             "(SELECT 1 FROM DONNEES_SUPERVISEUR_BULLETIN d2 JOIN CONTRAT c2 ON c2.CTT_ID = d2.CTT_ID WHERE "
             "d2.DSB_PERIODE = d.DSB_PERIODE AND c2.ETAB_ID = c.ETAB_ID AND "
             "COALESCE(d2.DSB_DATE_BUL_VALIDATION, '') = '') FROM DONNEES_SUPERVISEUR_BULLETIN d JOIN "
             "BULLETIN b ON b.BUL_ID = d.BUL_ID JOIN CONTRAT c ON c.CTT_ID = d.CTT_ID WHERE "
             "COALESCE(d.DSB_DATE_BUL_VALIDATION, '') <> '' ORDER BY d.DSB_PERIODE, d.CTT_ID"_s,
             {});
         !q->Eof(); q->Next()) {
        const QString periode = q->Fields(0)->AsString();
        for (int i : {3, 4})
            if (!q->Fields(i)->IsNull() && q->Fields(i)->AsLargeInt() > 0) {
                fichier(q->Fields(i)->AsString(),
                        u"%1 %2, contrat %3, bulletin validé"_s.arg(Code, periode, q->Fields(2)->AsString()));
                if (q->Fields(5)->AsInteger() != 0)
                    recapitulatifs[periode].insert(q->Fields(1)->AsLargeInt());
            }
    }
    for (auto it = recapitulatifs.cbegin(); it != recapitulatifs.cend(); ++it)
        for (const qint64 etab : it.value()) {
            const QString qui = u"%1 %2, établissement %3, récapitulatif"_s.arg(Code, it.key()).arg(etab);
            const auto ids = IdsGed(Code, {{u"PERIODE"_s, it.key().mid(4, 2) + u'/' + it.key().left(4)},
                                           {u"TYPEDOC"_s, u"BULLETINS ETAB"_s},
                                           {u"ETAB"_s, QString::number(etab)}});
            if (!ids || ids->isEmpty())
                Fautes << qui + u" : absent de la GED"_s;
            else
                for (const QString &id : *ids)
                    fichier(id, qui);
        }
    Journal(u"%1 : %2 fichier(s) de bulletins validés et de récapitulatifs lus dans la GED"_s.arg(Code).arg(
        fichiers));
}

// An archive of the dossier taken while the month's last payslip is validated, the payslip taken back
// (Alt+D takes its documents out of the store), then the archive restored: the base validates the
// payslip again while the store lost its documents, which the restore files back. It must say it is
// done and name no payslip left without its document; the store then holds every validated payslip's
// documents, rows and files.
void RestaurerArchiveAvantDevalidation(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue,
                                       QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(code, periode);
    const QString dossier = qEnvironmentVariable("QEL_PARCOURS_SAUVEGARDE");
    const QList<TSuiviMois> suivis = SuivisMois(code, periode);
    if (dossier.isEmpty() || suivis.isEmpty())
        return;
    const qint64 ctt = suivis.last().Ctt;
    const QString contrat = u"%1, contrat %2"_s.arg(qui).arg(ctt);
    if (EtatSuivi(code, periode, ctt).second.isEmpty()) {
        Fautes << contrat + u" : bulletin non validé avant la sauvegarde"_s;
        return;
    }
    const QString archive = QDir(dossier).filePath(code + u"-avant-devalidation.aps"_s);
    if (!Sauvegarder(Vue, archive, Fautes))
        return;
    TGrilleSalaries &g = *Vue.GrilleSalaries();
    ToucheContrat(F, g, LigneContrat(g, ctt), Qt::Key_D);
    if (!EtatSuivi(code, periode, ctt).second.isEmpty()) {
        Fautes << contrat + u" : Alt+D n'a pas dévalidé le bulletin avant la restauration"_s;
        return;
    }
    // What the restore has to file again.
    VerifierRetiresGed(code, periode, ctt, contrat, Fautes);
    const QStringList textes = Restaurer(Vue, archive, Fautes);
    if (!textes.isEmpty() && textes.last() != u"Restauration du dossier effectuée !"_s)
        Fautes << qui + u" : la restauration finit par « %1 »"_s.arg(textes.last());
    if (EtatSuivi(code, periode, ctt).second.isEmpty())
        Fautes << contrat + u" : le bulletin validé de l'archive ne l'est plus après la restauration"_s;
    VerifierGed(code, periode, Fautes);
    VerifierFichiersGed(code, Fautes);
}

// "Rémunération annuelle" of the displayed year, as a user runs it from the "Éditions" menu, the first
// establishment chosen when the dossier has several: no box (neither "Aucune information à imprimer" nor
// a failure), and one report per employee of the establishment paid in the year, which prints for each
// month of his payslips their gross, taxable net and net paid (items 2000, 5100 and 9950's amount 7) in
// its row, one after the other.
void VerifierRemunerationAnnuelle(TFenetreSuperviseur &F, const QString &Code, QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, Code);
    const QString annee = vue.PeriodeAffichee().left(4);
    const QString qui = u"%1, « Rémunération annuelle » %2"_s.arg(Code, annee);
    QAction *entree = EntreeMenu(*vue.MenuEditions(), u"Rémunération annuelle"_s);
    if (!entree) {
        Fautes << qui + u" : pas d'entrée dans le menu « Éditions »"_s;
        return;
    }
    QString etab;
    Traitants() << TTraitant{"TFormChoixListe", [&](QWidget *W) {
                                 auto &fenetre = *static_cast<TFormChoixListe *>(W);
                                 etab = fenetre.Valeur().section(u' ', 0, 0);
                                 Cliquer(fenetre.BoutonOk);
                             }};
    // The reports' texts, read from their files as they go to the preview.
    QStringList textes;
    TGestionDsnCom &com = *TGestionDsnCom::GetInstance();
    const auto afficher = com.AfficherEditions;
    com.AfficherEditions = [&](const QList<TParamEdition> &Editions, bool Eclater,
                               TClientEditionDsn &Client) {
        for (const TParamEdition &e : Editions)
            textes << SansMilliers(TextePdf(e.Fichier)).simplified();
        if (afficher)
            afficher(Editions, Eclater, Client);
    };
    const auto oubli = qScopeGuard([&] {
        Traitants().clear();
        com.AfficherEditions = afficher;
    });
    const qsizetype vus = Dialogues().size(), fautes = Fautes.size();
    entree->trigger();
    Attendre();
    // The boxes only: the preview is a dialog of its own.
    for (qsizetype i = vus; i < Dialogues().size(); ++i)
        if (const TDialogue &d = Dialogues().at(i);
            QStringList{u"Avertissement"_s, u"Information"_s, u"Erreur"_s, u"Échec"_s}.contains(d.Titre))
            Fautes << qui + u" : « %1 » %2"_s.arg(d.Titre, d.Texte.simplified());
    // Each report by the employee it names.
    static const QRegularExpression matricule(u"\\(matricule ([^,)]+)"_s);
    QHash<QString, QString> imprimes;
    for (const QString &t : std::as_const(textes))
        imprimes.insert(matricule.match(t).captured(1), t);
    // Per employee of the establishment, his payslips' months of the year.
    QMap<QString, QList<std::pair<QString, QString>>> attendues;
    for (auto q = Base(Code).CreerQuery(
             u"SELECT s.SAL_MATRICULE, SUBSTR(b.BUL_DATE_DEB, 1, 6), SUM(IF(l.RUB_ID = 2000, l.LB_R_MT_3, "
             u"0)), "
             "SUM(IF(l.RUB_ID = 5100, l.LB_R_MT_3, 0)), SUM(IF(l.RUB_ID = 9950, l.LB_R_MT_7, 0)) FROM "
             "BULLETIN b JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID JOIN SALARIE s ON s.SAL_ID = c.SAL_ID JOIN "
             "ETABLISSEMENT e ON e.ETAB_ID = c.ETAB_ID JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE "
             "b.BUL_DATE_DEB LIKE :A AND (e.ETAB_MATRICULE = :E OR :TOUS = 1) AND "
             "COALESCE(b.BUL_PERIODE_REGUL, '') = '' GROUP BY s.SAL_MATRICULE, SUBSTR(b.BUL_DATE_DEB, 1, 6) "
             "ORDER BY 1, 2"_s,
             {{u"A"_s, annee + u'%'}, {u"E"_s, etab}, {u"TOUS"_s, etab.isEmpty() ? 1 : 0}});
         !q->Eof(); q->Next()) {
        const QString mois = q->Fields(1)->AsString();
        attendues[q->Fields(0)->AsString()] << std::pair{
            mois.mid(4, 2) + u'/' + mois.left(4),
            u"%1 %2 %3"_s.arg(TexteMontant(q->Fields(2)->AsFloat()), TexteMontant(q->Fields(3)->AsFloat()),
                              TexteMontant(q->Fields(4)->AsFloat()))};
    }
    if (textes.size() != attendues.size())
        Fautes << qui + u", établissement « %1 » : %2 édition(s) pour %3 salarié(s) payé(s) dans l'année"_s
                            .arg(etab)
                            .arg(textes.size())
                            .arg(attendues.size());
    for (auto it = attendues.cbegin(); it != attendues.cend(); ++it) {
        const QString salarie = u"%1, matricule %2"_s.arg(qui, it.key());
        if (!imprimes.contains(it.key())) {
            Fautes << salarie + u" : aucune édition"_s;
            continue;
        }
        const QString &texte = imprimes.value(it.key());
        for (const auto &[mois, montants] : it.value())
            if (!texte.contains(mois) || !texte.contains(montants))
                Fautes << salarie +
                              u" : le mois %1 des bulletins (brut, net fiscal, net versé : %2) n'est pas "
                              "imprimé"_s.arg(mois, montants);
    }
    if (Fautes.size() == fautes)
        Journal(qui + u" : %1 salarié(s), les mois de leurs bulletins imprimés"_s.arg(attendues.size()));
    else
        Journal(qui + u", textes imprimés :\n"_s + textes.join(u"\n----\n"_s));
}

// The month after the close worked through: a payslip recalculated by hand asks the production for the
// month's payslips, the stand-in's pass calculates them (contracts 0 to 40, leave counters rolled), they
// are validated, the declaration generated, and the month closed as the one before.
void MoisApresCloture(TFenetreSuperviseur &F, const QString &Code, QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, Code);
    vue.RevenirPeriodeEnCours();
    Attendre();
    const QString periode = vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(Code, periode);
    const QList<TSuiviMois> avant = SuivisMois(Code, periode);
    TGrilleSalaries &g = *vue.GrilleSalaries();
    const int ligne = avant.isEmpty() ? -1 : LigneContrat(g, avant.first().Ctt);
    QMenu *menu = ligne < 0 ? nullptr : MenuContextuel(g, ligne);
    QAction *recalculer = menu ? Entree(*menu, u"Recalculer bulletin"_s) : nullptr;
    if (!recalculer) {
        if (menu)
            menu->close();
        Fautes << qui + u" : pas de contrat à « Recalculer bulletin » après la clôture"_s;
        return;
    }
    CliquerEntree(*menu, recalculer);
    if (!PasseProduction(Code, Fautes))
        return;
    Rafraichir(F);
    VerifierCalculProduction(Code, periode, vue.AdresseId(), avant, Fautes);
    VerifierConges(Code, periode, Fautes);
    ValiderMois(F, vue, Fautes);
    GenererDeclarations(F, vue, Fautes);
    if (!Fautes.isEmpty())
        return;
    AccepterDeclarations(vue, qui, Fautes);
    RestaurerArchiveAvantDevalidation(F, vue, Fautes);
    if (!Fautes.isEmpty())
        return;
    RevaliderApresAcceptation(F, TableauBord(F, Code), Fautes);
    VerifierRemunerationAnnuelle(F, Code, Fautes);
    if (!Fautes.isEmpty())
        return;
    CloturerPeriode(F, Code, Fautes);
    if (const int remplacements = DeclarationsRemplacement(Code, periode); remplacements > 0)
        Fautes << qui + u" : %1 déclaration(s) « annule et remplace » faite(s)"_s.arg(remplacements);
}

} // namespace

void ProgrammerParcours()
{
    // A step that waits for a window nobody answers must not hold a CI run: past the delay (minutes,
    // QEL_PARCOURS_DELAI, 20 by default) the journey ends with status 5 and says so.
    const int delai = qEnvironmentVariableIntValue("QEL_PARCOURS_DELAI") > 0
                          ? qEnvironmentVariableIntValue("QEL_PARCOURS_DELAI")
                          : 20;
    std::thread([delai] {
        std::this_thread::sleep_for(std::chrono::minutes(delai));
        Journal(u"délai de %1 minutes dépassé : le parcours attend une fenêtre"_s.arg(delai));
        std::_Exit(5);
    }).detach();
    CaptureEcran::ImagesSurEchecSeulement();
    SurveillerDialogues();
    // The reports the engine shows are read as they reach the preview, which then shows them.
    TPrevisualisationEditions::Afficheur() = [ancien = TPrevisualisationEditions::Afficheur()](
                                                 TPrevisualisationEditions &Prev,
                                                 const std::vector<std::shared_ptr<TRapport>> &Rapports) {
        for (const auto &r : Rapports)
            EditionsVues() << TEditionVue{Prev.TitreEtat.isEmpty() ? r->Titre() : Prev.TitreEtat, r->Texte()};
        if (ancien)
            ancien(Prev, Rapports);
    };
    Etape(u"premier-ecran"_s,
          [](TFenetreSuperviseur &F, QStringList &Fautes) { PremierEcran(F, Fautes, false); });
    Etape(u"premier-ecran-f5"_s,
          [](TFenetreSuperviseur &F, QStringList &Fautes) { PremierEcran(F, Fautes, true); });
    // The first dossier's declaration of last month, which the demo leaves in error on purpose (its
    // ninth employee's NIR carries its key twice), corrected as its README says: the NIR typed back to
    // its thirteen digits in the employee's frame, the control then finds no error.
    Etape(u"declaration-corrigee"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
        const QString code = F.Source().Dossiers(false).value(0).Code;
        TFrameSuperviseurDossier &vue = TableauBord(F, code);
        vue.RevenirPeriodeEnCours();
        if (vue.IndexPeriode() == 0) {
            Fautes << code + u" : pas de mois précédent"_s;
            return;
        }
        vue.PeriodePrecedente();
        Attendre();
        const auto retour = qScopeGuard([&vue] {
            vue.RevenirPeriodeEnCours();
            Attendre();
        });
        TGrilleDsn &g = *vue.GrilleDsn();
        QList<qint64> ids;
        for (int l = 1; l <= g.NbLignesAffichees(); ++l)
            if (g.Valeur(u"DSN_ID"_s, l).toLongLong() > 0)
                ids << g.Valeur(u"DSN_ID"_s, l).toLongLong();
        bool corrige = false;
        for (const qint64 id : std::as_const(ids)) {
            if (corrige)
                break;
            QMenu *menu = nullptr;
            QAction *ouvrir = EntreeMenuDsn(g, u"DSN_ID"_s, id, u"Ouvrir la DSN..."_s, menu);
            if (!ouvrir)
                continue;
            QString resultat;
            Traitants() << TTraitant{
                "TFormDetailDsn", [&](QWidget *W) {
                    auto &fenetre = *static_cast<TFormDetailDsn *>(W);
                    Attendre();
                    const auto cliquer = [&](QTreeWidgetItem *Noeud) {
                        fenetre.TreeViewDecl->scrollToItem(Noeud);
                        QTest::mouseClick(fenetre.TreeViewDecl->viewport(), Qt::LeftButton, {},
                                          fenetre.TreeViewDecl->visualItemRect(Noeud).center());
                        Attendre();
                    };
                    for (QTreeWidgetItemIterator it(fenetre.TreeViewDecl); *it && !corrige; ++it) {
                        cliquer(*it);
                        for (QLineEdit *nir : fenetre.findChildren<QLineEdit *>(u"EditNIR"_s))
                            if (nir->isVisible() && nir->isEnabled() && !nir->isReadOnly() &&
                                nir->text().trimmed().size() == 15) {
                                Taper(*nir, nir->text().trimmed().left(13), Fautes);
                                corrige = true;
                            }
                    }
                    if (!corrige || fenetre.TreeViewDecl->topLevelItemCount() == 0)
                        return;
                    // Leaving the frame keeps what was typed; the whole declaration
                    // is then controlled from its top.
                    cliquer(fenetre.TreeViewDecl->topLevelItem(0));
                    if (fenetre.XPBitBtnControle && fenetre.XPBitBtnControle->isVisible())
                        Cliquer(fenetre.XPBitBtnControle);
                    Attendre();
                    resultat = fenetre.LabelResultat ? fenetre.LabelResultat->text() : QString();
                    if (fenetre.LabelErreurs)
                        resultat += u" ; "_s + fenetre.LabelErreurs->text();
                }};
            CliquerEntree(*menu, ouvrir);
            Traitants().clear();
            FermerFenetres<TFormDetailDsn>();
            if (corrige && !resultat.contains(u"aucune anomalie détectée"_s) &&
                !resultat.contains(u"Erreurs (0)"_s))
                Fautes << u"%1, DSN %2 corrigée comme le dit le README : le contrôle répond « %3 »"_s
                              .arg(code)
                              .arg(id)
                              .arg(resultat);
        }
        if (!corrige)
            Fautes << u"%1 : aucune déclaration du mois précédent ne porte le NIR trop long à corriger"_s.arg(
                code);
    });
    // The dossiers as the first screen lists them when the journey starts.
    CaptureEcran::AjouterEtape(u"dossiers"_s, [](QWidget *W) {
        TFenetreSuperviseur &F = Fenetre(W);
        // Every dossier and month is gone through; the faults of all are told at the end.
        QStringList echecs;
        // QEL_PARCOURS_DOSSIERS may name the dossiers to go through (a comma between codes). Each is
        // gone through row by row; QEL_PARCOURS_COMPLET may name the only ones gone through so, the
        // others' dashboards being checked (a quicker run).
        const QStringList seuls =
            qEnvironmentVariable("QEL_PARCOURS_DOSSIERS").split(u',', Qt::SkipEmptyParts);
        const QStringList complets =
            qEnvironmentVariable("QEL_PARCOURS_COMPLET").split(u',', Qt::SkipEmptyParts);
        for (const TDossierListe &d : F.Source().Dossiers(false)) {
            if (!seuls.isEmpty() && !seuls.contains(d.Code))
                continue;
            const bool complet = complets.isEmpty() || complets.contains(d.Code);
            for (const bool precedent : {false, true}) {
                const QString nom =
                    u"%1-%2"_s.arg(d.Code, precedent ? u"mois-precedent"_s : u"mois-courant"_s);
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
    });
    Etape(u"editions-exportation"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
        const QString code = F.Source().Dossiers(false).value(0).Code;
        TFrameSuperviseurDossier &vue = TableauBord(F, code);
        ParcourirEditions(vue, Fautes);
        const QString colonne = u"9950_LB_R_MT_3"_s;
        bool extrait = false;
        // The extraction's bounds as the window proposes them (every establishment and employee, the
        // month), then its columns: the user adds the net to pay's line; its result is read as it shows.
        Traitants() << TTraitant{"TFormExtractionDonneesPaie",
                                 [](QWidget *W) {
                                     if (auto *ok = W->findChild<QAbstractButton *>(u"BoutonOK"_s))
                                         Cliquer(ok);
                                 }}
                    << TTraitant{"TFormInformationsExtractionDonneesPaie",
                                 [colonne](QWidget *W) {
                                     auto &colonnes =
                                         *static_cast<TFormInformationsExtractionDonneesPaie *>(W);
                                     colonnes.AjouterLignesBulletin({colonne + u"=Net à payer"_s});
                                     colonnes.Valider();
                                 }}
                    << TTraitant{"TFormRecapExtractionDonneesPaie", [&](QWidget *W) {
                                     extrait = true;
                                     Fautes += EcartsExtraction(
                                         code, vue.PeriodeAffichee(),
                                         static_cast<TFormRecapExtractionDonneesPaie *>(W)->Extraction(),
                                         colonne);
                                 }};
        // The backup is the step below's, with the path typed; the import windows are the tour's.
        ParcourirMenu(vue, *vue.MenuExportation(), {u"Sauvegarde dossier..."_s}, Fautes);
        Traitants().clear();
        if (!extrait)
            Fautes << code + u" : l'extraction des données de paie n'a montré aucun résultat"_s;
    });
    // The reports of a dossier of several establishments, each establishment's payslips in each.
    Etape(u"editions-etablissements"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
        const QString premier = F.Source().Dossiers(false).value(0).Code;
        for (const TDossierListe &d : F.Source().Dossiers(false))
            if (d.Code != premier && EtablissementsVus().contains(d.Code)) {
                TFrameSuperviseurDossier &vue = TableauBord(F, d.Code);
                ParcourirEditions(vue, Fautes);
                return;
            }
        Journal(u"aucun autre dossier de plusieurs établissements"_s);
    });
    // A month closed and the next opened, once the steps above have done their work on that month.
    Etape(u"cloture-periode"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
        const QString code = DossierACloturer(F);
        DossierClos().clear();
        if (code.isEmpty()) {
            Fautes << u"aucun dossier dont le mois n'attend que l'acceptation de ses déclarations"_s;
            return;
        }
        CloturerPeriode(F, code, Fautes);
        if (Fautes.isEmpty())
            DossierClos() = code;
    });
    // The month the close opened, worked through to its own close.
    Etape(u"mois-apres-cloture"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
        if (DossierClos().isEmpty())
            Fautes << u"aucun mois clos par l'étape précédente"_s;
        else
            MoisApresCloture(F, DossierClos(), Fautes);
    });
    // The payslip output's "Générer" to a PDF file: the file is written and the user told so.
    Etape(u"sortie-bulletin"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
        TFrameSuperviseurDossier &vue = TableauBord(F, F.Source().Dossiers(false).value(0).Code);
        TGrilleSalaries &g = *vue.GrilleSalaries();
        TFormPrevisuBulletin *apercu = nullptr;
        for (int l = g.FixedRows(); l < g.RowCount() && !apercu; ++l) {
            if (g.Valeur(u"ID"_s, l).toLongLong() <= 0)
                continue;
            QMenu *menu = MenuContextuel(g, l);
            QAction *voir = menu ? Entree(*menu, u"Visualiser bulletin"_s) : nullptr;
            if (!voir) {
                if (menu)
                    menu->close();
                continue;
            }
            CliquerEntree(*menu, voir);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = dynamic_cast<TFormPrevisuBulletin *>(w); b && b->isVisible())
                    apercu = b;
        }
        if (!apercu) {
            Fautes << u"aucun bulletin à générer"_s;
            return;
        }
        const QString pdf = QDir(CaptureEcran::Dossier()).filePath(u"sortie-bulletin.pdf"_s);
        QFile::remove(pdf);
        Traitants() << TTraitant{
            "TFormChoixImpression", [&](QWidget *W) {
                // The PDF file alone: no printer, mail or filing.
                for (const char *nom : {"CheckBoxImprimer", "CheckBoxMail", "CheckBoxGed"})
                    if (auto *c = W->findChild<QCheckBox *>(QLatin1String(nom)))
                        c->setChecked(false);
                if (auto *c = W->findChild<QCheckBox *>(u"CheckBoxPdf"_s))
                    c->setChecked(true);
                if (auto *c = W->findChild<QCheckBox *>(u"CheckBoxOuvrirPDF"_s))
                    c->setChecked(false);
                if (auto *e = W->findChild<QLineEdit *>(u"EditCheminNomPDF"_s))
                    e->setText(pdf);
                if (auto *b = W->findChild<QAbstractButton *>(u"XPBitBtnGenerer"_s))
                    Cliquer(b);
                Attendre();
            }};
        const qsizetype vus = Dialogues().size();
        apercu->ToolButtonImprimerClick();
        Attendre();
        Traitants().clear();
        bool dit = false;
        for (qsizetype i = vus; i < Dialogues().size(); ++i)
            dit = dit || Dialogues().at(i).Texte.startsWith(u"Génération terminée"_s);
        if (!QFileInfo(pdf).size())
            Fautes << u"« Générer » n'a pas écrit %1"_s.arg(pdf);
        else if (!dit)
            Fautes << u"« Générer » a écrit le bulletin sans le dire"_s;
        FermerFenetres<TFormPrevisuBulletin>();
    });
    Etape(u"sauvegarde"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
        SauvegarderRestaurer(F, F.Source().Dossiers(false).value(0).Code, Fautes);
    });
    // A long session ends with windows open: a payslip preview stays open over the dashboards when the
    // run leaves by the main window's closing, as "Quitter" does.
    Etape(u"fin-de-session"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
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
    });
    // The session ends as a user ends it: "Quitter" on the first screen's ribbon, the preview open.
    Etape(u"quitter"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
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
    });
}
