// The journey's common ground: the watch that answers the dialogs as a user going on with the work,
// the clicks and the waits on the windows, the payroll base's figures every road compares with, the
// establishments watched across the steps, and the frame every step runs in.
#include "tools/visite/ParcoursInterne.h"

#include "app/FenetreSuperviseur.h"
#include "app/SourcesSuperviseur.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/GrilleDsn.h"
#include "app/windows/GrilleSalaries.h"
#include "base/Hooks.h"
#include "base/QELException.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "tools/visite/CaptureEcran.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <iostream>

using namespace Qt::StringLiterals;

namespace Parcours {

void Journal(const QString &Texte)
{
    std::cerr << "parcours: " << Texte.toLocal8Bit().constData() << std::endl;
}

// ---------------------------------------------------------------------------------------------------
// The dialogs: a timer looks at the active modal window, as a user looks at the screen, and answers it.

// What showed since the step began.
QList<TDialogue> &Dialogues()
{
    static QList<TDialogue> dialogues;
    return dialogues;
}

QList<TTraitant> &Traitants()
{
    static QList<TTraitant> traitants;
    return traitants;
}

namespace {

// How many looks the window on top has had.
int gRegards = 0;
bool gReponseEnCours = false;
// The modal window a handler is acting on: the boxes it shows meanwhile are answered, it is not.
QPointer<QWidget> gEnTraitement;

} // namespace

void Cliquer(QAbstractButton *Bouton)
{
    QTest::mouseClick(Bouton, Qt::LeftButton, {}, Bouton->rect().center());
}

namespace {

// An answer given after the look: a button that opens a dialog of its own holds its click until that
// dialog closes, and the watch's timer must be free to answer it.
void CliquerEnsuite(QAbstractButton *Bouton)
{
    QTimer::singleShot(0, Bouton, [b = QPointer<QAbstractButton>(Bouton)] {
        if (b && b->isVisible() && b->isEnabled())
            Cliquer(b);
    });
}

} // namespace

// The starts of the questions a step has the journey answer as Enter does, by their default button (the
// answer a question that may write what the user did not ask for must default to).
QStringList &ReponsesParDefaut()
{
    static QStringList debuts;
    return debuts;
}

// The starts of the questions a step has the journey answer No, as a user who only looks.
QStringList &ReponsesNon()
{
    static QStringList debuts;
    return debuts;
}

namespace {

void RepondreBoite(QMessageBox &Boite)
{
    Journal(u"boîte « %1 » : %2"_s.arg(Boite.windowTitle(), Boite.text().simplified()));
    // A question is answered yes, as a user going on with the month's work; any other box OK.
    QAbstractButton *choix = nullptr;
    const QString texte = Boite.text();
    if (std::any_of(ReponsesNon().cbegin(), ReponsesNon().cend(),
                    [&texte](const QString &Debut) { return texte.startsWith(Debut); }))
        for (QAbstractButton *b : Boite.buttons())
            if (!choix && b->property("ResultatModal").toInt() == mrNo)
                choix = b;
    if (!choix && std::none_of(ReponsesParDefaut().cbegin(), ReponsesParDefaut().cend(),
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

} // namespace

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

// The text of a PDF file the program wrote, as pdftotext reads it (with Disposition, each printed line
// kept as one line, its columns in place); empty when it cannot be read.
QString TextePdf(const QString &Fichier, bool Disposition)
{
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s,
                    Disposition ? QStringList{u"-layout"_s, Fichier, u"-"_s} : QStringList{Fichier, u"-"_s});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// ---------------------------------------------------------------------------------------------------
// The establishments of the dossiers that have several: each keeps its own SIRET, name and address
// whatever the steps do (the head office's are never copied onto another establishment).

namespace {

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

} // namespace

// What each such dossier held when last looked at; empty before the journey's first step.
QMap<QString, QStringList> &EtablissementsVus()
{
    static QMap<QString, QStringList> vus;
    return vus;
}

namespace {

void ReleverEtablissements(TFenetreSuperviseur &F)
{
    if (!EtablissementsVus().isEmpty())
        return;
    for (const TDossierListe &d : F.Source().Dossiers(false))
        if (const QStringList lignes = LireEtablissements(d.Code); lignes.size() > 1)
            EtablissementsVus().insert(d.Code, lignes);
}

} // namespace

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

// An information or a warning among the boxes shown since the Vus first: the program said why it did
// not do what was asked.
bool Explique(qsizetype Vus)
{
    for (qsizetype i = Vus; i < Dialogues().size(); ++i)
        if (Dialogues().at(i).Titre == u"Information"_s || Dialogues().at(i).Titre == u"Avertissement"_s)
            return true;
    return false;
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

} // namespace Parcours
