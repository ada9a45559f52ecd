// The employees grid's payslip and employee entries on the dashboard offscreen: their captions and
// visibility for each kind of row, and the commands they run with their confirmations and messages,
// the program's operations replaced by recorders.
#include "app/CommandesBulletins.h"
#include "app/dsn/CommandesDsnTableauBord.h"
#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Hooks.h"
#include "base/QELException.h"
#include "tests/app/BoitesEssai.h"
#include "tests/app/windows/Fixtures.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// One establishment (id 3) over one contract (tracking id 12, contract 8), or an establishment alone.
struct TRangee
{
    bool SansSalarie = false;
    bool Voir = false;          // the view icon
    QString Vu = u"0"_s;        // BUL_VU
    QString Validation{};       // VALID_BUL
    bool IconeValider = false;  // the establishment's validate icon
    bool IconeVirement = false; // the establishment's transfer icon
    QString Sortie{};           // DATE_SORTIE
    QString Rappele = u"0"_s;
    QString Etat = u"4"_s;
};

class CommandesBulletinsTableauBord : public ::testing::Test
{
protected:
    CommandesBulletinsTableauBord()
        : Frame(Source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s)
    {
        Commandes = new TCommandesBulletins(Frame);
        new TCommandesDsnTableauBord(Frame);
        auto &o = Commandes->Operations;
        o.DatesValidationEtab = [this](qint64) { return Dates; };
        o.PeriodeEnCours = [this] { return EnCours; };
        o.BulletinsPeriodeSuivante = [this](const QString &P) {
            Appels << u"suivante "_s + P;
            return Suivante;
        };
        o.Visualiser = [this](qint64 E, qint64 C, int Tri, std::function<void()> ApresValidation) {
            Appels << u"voir %1/%2"_s.arg(E).arg(C);
            Tris << Tri;
            SurValidation = std::move(ApresValidation);
            return true;
        };
        o.Marquer = [this](qint64 E, qint64 C, bool Vu) { Appels << u"vu %1/%2 %3"_s.arg(E).arg(C).arg(Vu); };
        o.BloquerDsn = [](qint64) { return true; };
        o.ConfirmerRemplacementDsn = [](qint64, qint64) { return false; };
        o.Valider = [this](qint64 E, qint64 C, bool B, bool) {
            Appels << u"valider %1/%2 %3"_s.arg(E).arg(C).arg(B);
            return QString();
        };
        o.ControlerDsn = [this](qint64 E, qint64 C, const QString &Nom) {
            Appels << u"controler %1/%2 %3"_s.arg(E).arg(C).arg(Nom);
            return Controle;
        };
        o.Devalider = [this](qint64 E, qint64 C) { Appels << u"devalider %1/%2"_s.arg(E).arg(C); };
        o.Recalculer = [this](qint64 E, qint64 C) { Appels << u"recalculer %1/%2"_s.arg(E).arg(C); };
        o.Invalider = [this](qint64 E, qint64 C) { Appels << u"rouvrir %1/%2"_s.arg(E).arg(C); };
        o.ChoisirEtablissement = [this]() -> std::optional<qint64> { return Choix; };
        o.DsnMensuellePresente = [this](qint64) { return Mensuelle; };
        o.CreerDsnMensuelle = [this](qint64 E, bool B) {
            Appels << u"dsn %1 %2"_s.arg(E).arg(B);
            Mensuelle = true;
        };
    }

    void Charger(const TRangee &R)
    {
        std::vector<TLigneGrille> lignes(1);
        TLigneGrille &etab = lignes.front();
        etab.Dimensionner(TGrilleSalaries::cNbColonnes);
        etab.Cellules[TGrilleSalaries::cETA_ID] = u"3"_s;
        etab.Cellules[TGrilleSalaries::cID] = u"0"_s;
        etab.Cellules[TGrilleSalaries::cMATRICULE] = u"00012-(E1) Siège"_s;
        if (R.Voir)
            etab.Icones[TGrilleSalaries::cVOIR_BUL] = 24;
        if (R.IconeValider)
            etab.Icones[TGrilleSalaries::cVALID_BUL] = 7;
        if (R.IconeVirement)
            etab.Icones[TGrilleSalaries::cGENER_VIR] = 8;
        if (!R.SansSalarie) {
            etab.Noeud = true;
            TLigneGrille c;
            c.Dimensionner(TGrilleSalaries::cNbColonnes);
            c.Cellules[TGrilleSalaries::cETA_ID] = u"3"_s;
            c.Cellules[TGrilleSalaries::cSAL_ID] = u"5"_s;
            c.Cellules[TGrilleSalaries::cCTT_ID] = u"8"_s;
            c.Cellules[TGrilleSalaries::cID] = u"12"_s;
            c.Cellules[TGrilleSalaries::cSALARIE] = u"DUPONT Jean "_s;
            c.Cellules[TGrilleSalaries::cBUL_ETAT] = R.Etat;
            c.Cellules[TGrilleSalaries::cBUL_VU] = R.Vu;
            c.Cellules[TGrilleSalaries::cVALID_BUL] = R.Validation;
            c.Cellules[TGrilleSalaries::cDATE_SORTIE] = R.Sortie;
            c.Cellules[TGrilleSalaries::cRAPPELE] = R.Rappele;
            if (R.Voir)
                c.Icones[TGrilleSalaries::cVOIR_BUL] = 24;
            etab.Enfants.push_back(c);
        }
        Frame.GrilleSalaries()->SetLignes(std::move(lignes));
    }

    // The visible entries of the menu for the row, by object name (separators left out) and caption; a
    // greyed one between brackets.
    QStringList Menu(int Ligne)
    {
        QStringList entrees;
        for (const QAction *a : Frame.MenuSalarie(Ligne)->actions())
            if (a->isVisible() && !a->isSeparator())
                entrees << (a->isEnabled() ? a->text() : u"["_s + a->text() + u"]"_s);
        return entrees;
    }

    TSourceTableauBordEssai Source;
    TFrameSuperviseurDossier Frame;
    TCommandesBulletins *Commandes;
    QStringList Dates;
    QString EnCours = u"202502"_s;
    bool Suivante = false;
    bool Controle = true;
    bool Mensuelle = false; // the establishment's monthly DSN record
    std::optional<qint64> Choix;
    // The order each preview was asked in, and what it calls after a validation.
    QList<int> Tris;
    std::function<void()> SurValidation;
    QStringList Appels;
};

} // namespace

TEST_F(CommandesBulletinsTableauBord, EntreesDuMenuSelonLaLigne)
{
    const QString fiches = u"Fiche contrat|Fiche salarié|Variables contrat|Supprimer contrat"_s;
    const struct
    {
        const char *Cas;
        TRangee Rangee;
        int Ligne;
        QString Periode; // the displayed period; the dossier's is 202502
        bool Suivante;   // payslips in the period after the displayed one
        QStringList Dates;
        QString Attendu;
    } cas[] = {
        {"contract, calculated, not seen",
         {.Voir = true},
         2,
         {},
         false,
         {},
         fiches +
             u"|Visualiser bulletin|Bulletin vu|Recalculer bulletin|Valider bulletin|Rouvrir la saisie"_s},
        {"contract, seen",
         {.Voir = true, .Vu = u"1"_s},
         2,
         {},
         false,
         {},
         fiches +
             u"|Visualiser bulletin|Bulletin non vu|Recalculer bulletin|Valider bulletin|Rouvrir la saisie"_s},
        {"contract, validated",
         {.Voir = true, .Validation = u"05/02/2025"_s},
         2,
         {},
         false,
         {},
         fiches + u"|Visualiser bulletin|Bulletin vu|Dévalider bulletin"_s},
        {"contract still to calculate: nothing to view, its validation greyed",
         {.Etat = u"0"_s},
         2,
         {},
         false,
         {},
         fiches + u"|Recalculer bulletin|[Valider bulletin]|Rouvrir la saisie"_s},
        {"contract leaving in the month",
         {.Sortie = u"15/02/2025"_s, .Etat = u"0"_s},
         2,
         {},
         false,
         {},
         fiches +
             u"|Recalculer bulletin|[Valider bulletin]|Rouvrir la saisie|Calculer la DSN fin de contrat unique"_s},
        {"contract leaving another month",
         {.Sortie = u"15/01/2025"_s, .Etat = u"0"_s},
         2,
         {},
         false,
         {},
         fiches + u"|Recalculer bulletin|[Valider bulletin]|Rouvrir la saisie"_s},
        {"recalled contract leaving another month",
         {.Sortie = u"15/01/2025"_s, .Rappele = u"-1"_s, .Etat = u"0"_s},
         2,
         {},
         false,
         {},
         fiches +
             u"|Recalculer bulletin|[Valider bulletin]|Rouvrir la saisie|Calculer la DSN fin de contrat unique"_s},
        {"older period, next one calculated",
         {.Voir = true, .Validation = u"05/01/2025"_s},
         2,
         u"202501"_s,
         true,
         {},
         fiches + u"|Visualiser bulletin|Bulletin vu"_s},
        {"older period, next one not calculated",
         {.Voir = true},
         2,
         u"202501"_s,
         false,
         {},
         fiches +
             u"|Visualiser bulletin|Bulletin vu|Recalculer bulletin|Valider bulletin|Rouvrir la saisie"_s},
        {"establishment, none validated",
         {.Voir = true, .IconeValider = true},
         1,
         {},
         false,
         {QString(), QString()},
         u"Fiche établissement|Visualiser bulletin|Recalculer bulletins|Valider bulletins|Rouvrir la saisie"_s},
        {"establishment, one validated",
         {.Voir = true, .IconeValider = true, .IconeVirement = true},
         1,
         {},
         false,
         {u"20250205"_s, QString()},
         u"Fiche établissement|Visualiser bulletin|Recalculer bulletins|Valider bulletins|Dévalider "
         u"bulletins|"
         "Rouvrir la saisie|Calculer la DSN"_s},
        {"establishment, all validated",
         {.Voir = true, .IconeVirement = true},
         1,
         {},
         false,
         {u"20250205"_s},
         u"Fiche établissement|Visualiser bulletin|Dévalider bulletins|Calculer la DSN"_s},
        {"establishment without employees",
         {.SansSalarie = true},
         1,
         {},
         false,
         {},
         u"Fiche établissement|Calculer la DSN"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        Charger(c.Rangee);
        if (!c.Periode.isEmpty())
            Frame.NaviguerPeriode(0);
        else
            Frame.NaviguerPeriode(1);
        Charger(c.Rangee);
        Suivante = c.Suivante;
        Dates = c.Dates;
        EXPECT_EQ(Menu(c.Ligne).join(u'|'), c.Attendu);
    }
    // The next period asked about is the one after the displayed period.
    EXPECT_TRUE(Appels.contains(u"suivante 202502"_s));
}

TEST_F(CommandesBulletinsTableauBord, CommandesEtConfirmations)
{
    Charger({.Voir = true});
    TGrilleSalaries *g = Frame.GrilleSalaries();
    // Validate a calculated contract: confirmation, then the validation with the DSN hold-back.
    g->SetRow(2);
    QString texte;
    BoitesEssai::RepondreBoite(u"&Annuler"_s, &texte);
    Commandes->MenuItemValidation->trigger();
    EXPECT_EQ(texte, u"Voulez-vous valider le bulletin du salarié DUPONT Jean ?"_s);
    EXPECT_TRUE(Appels.isEmpty());
    BoitesEssai::RepondreBoite(u"&OK"_s);
    Commandes->MenuItemValidation->trigger();
    EXPECT_EQ(Appels, QStringList{u"valider 3/8 1"_s});

    // A contract not calculated: the warning only.
    Appels.clear();
    Charger({.Etat = u"3"_s});
    g->SetRow(2);
    BoitesEssai::RepondreBoite(u"&OK"_s, &texte);
    Commandes->MenuItemValidation->trigger();
    EXPECT_EQ(texte, u"Veuillez calculer le bulletin avant cette opération"_s);
    EXPECT_TRUE(Appels.isEmpty());

    // The establishment's header row and its validate icon ask first, naming it by its title: its
    // payslips are all filed at once. An establishment picked in "Valider un établissement..." is
    // validated as picked.
    Charger({.Voir = true, .IconeValider = true});
    const QString question =
        u"Voulez-vous valider les bulletins de l'établissement 00012-(E1) Siège ?\r\nLes bulletins vont être "
        "générés dans la GED et la DSN va se calculer.\r\nCette opération peut prendre quelques minutes."_s;
    g->SetRow(1);
    for (const std::function<void()> &demander :
         {std::function<void()>([&] { Commandes->MenuItemValidation->trigger(); }),
          std::function<void()>([&] { g->SurValiderEtablissement(1); })}) {
        texte.clear();
        const qsizetype avant = Appels.size();
        BoitesEssai::RepondreBoite(u"&Annuler"_s, &texte);
        demander();
        EXPECT_EQ(texte, question);
        EXPECT_EQ(Appels.size(), avant);
        BoitesEssai::RepondreBoite(u"&OK"_s);
        demander();
    }
    Choix = 3;
    Commandes->ActionValiderEtablissement->trigger();
    Choix.reset();
    Commandes->ActionValiderEtablissement->trigger();
    EXPECT_EQ(Appels, (QStringList{u"valider 3/0 1"_s, u"valider 3/0 1"_s, u"valider 3/0 1"_s}));
    EXPECT_EQ(Commandes->ActionValiderEtablissement->shortcut(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F3));
    // With a name the establishment's validation asks first.
    Appels.clear();
    BoitesEssai::RepondreBoite(u"&Annuler"_s, &texte);
    Commandes->ValiderBulletinsEtablissement(3, u"Siège"_s);
    EXPECT_TRUE(texte.startsWith(u"Voulez-vous valider les bulletins de l'établissement Siège ?"_s));
    EXPECT_TRUE(Appels.isEmpty());
    // The question on an accepted declaration comes before the validation, which gets its answer; the
    // validation's report is shown once it is over.
    {
        auto &o = Commandes->Operations;
        const auto confirmer = o.ConfirmerRemplacementDsn;
        const auto valider = o.Valider;
        o.ConfirmerRemplacementDsn = [this](qint64 E, qint64 C) {
            Appels << u"remplacer? %1/%2"_s.arg(E).arg(C);
            return true;
        };
        o.Valider = [this](qint64 E, qint64 C, bool, bool Remplacer) {
            Appels << u"valider %1/%2 remplacer %3"_s.arg(E).arg(C).arg(Remplacer);
            return u"1 bulletin(s) de l'établissement non validé(s) :"_s;
        };
        BoitesEssai::RepondreBoite(u"&OK"_s, &texte);
        Commandes->ValiderBulletinsEtablissement(3, QString());
        EXPECT_EQ(Appels, (QStringList{u"remplacer? 3/0"_s, u"valider 3/0 remplacer 1"_s}));
        EXPECT_EQ(texte, u"1 bulletin(s) de l'établissement non validé(s) :"_s);
        o.ConfirmerRemplacementDsn = confirmer;
        o.Valider = valider;
        Appels.clear();
    }

    // Recalculate and reopen: No leaves everything unchanged.
    g->SetRow(2);
    BoitesEssai::RepondreBoite(u"&Non"_s, &texte);
    Commandes->MenuItemRecalculerBulletin->trigger();
    EXPECT_EQ(texte, u"Êtes-vous sûr de vouloir recalculer ?"_s);
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    Commandes->MenuItemRecalculerBulletin->trigger();
    BoitesEssai::RepondreBoite(u"&Oui"_s, &texte);
    Commandes->MenuItemRouvrirSaisie->trigger();
    EXPECT_EQ(texte, u"Êtes-vous sûr de vouloir rouvrir la saisie ?"_s);
    g->SetRow(1);
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    Commandes->MenuItemRecalculerBulletin->trigger();
    EXPECT_EQ(Appels, (QStringList{u"recalculer 3/8"_s, u"rouvrir 3/8"_s, u"recalculer 3/0"_s}));

    // Devalidate: the DSN check first; refused, nothing more.
    Appels.clear();
    g->SetRow(2);
    Controle = false;
    Commandes->MenuItemDevaliderBulletin->trigger();
    Controle = true;
    Commandes->MenuItemDevaliderBulletin->trigger();
    g->SetRow(1);
    Commandes->MenuItemDevaliderBulletin->trigger();
    EXPECT_EQ(Appels, (QStringList{u"controler 3/8 DUPONT Jean"_s, u"controler 3/8 DUPONT Jean"_s,
                                   u"devalider 3/8"_s, u"controler 3/0 "_s, u"devalider 3/0"_s}));

    // View and the seen marks; the view icon's click views the row's payslips.
    Appels.clear();
    g->SetRow(2);
    Commandes->MenuItemVisualiserBulletin->trigger();
    Commandes->MenuItemBulletinNonVu->trigger();
    g->SurVoirBulletins(1);
    Commandes->MenuItemBulletinVu->trigger();
    EXPECT_EQ(Appels, (QStringList{u"voir 3/8"_s, u"vu 3/8 1"_s, u"vu 3/8 0"_s, u"voir 3/0"_s, u"vu 3/0 1"_s,
                                   u"vu 3/0 1"_s}));

    // Alt+V and Alt+D in the grid click the entries.
    QStringList raccourcis;
    for (const QAction *a : g->actions())
        raccourcis << a->shortcut().toString();
    EXPECT_TRUE(raccourcis.contains(u"Alt+V"_s));
    EXPECT_TRUE(raccourcis.contains(u"Alt+D"_s));
}

// A payslip's devalidation that removed the establishment's monthly declaration: once the
// establishment has its validated payslips back (from the grid or from the preview) the declaration is
// asked again, once; not before, nor when the validation made it itself, nor after an establishment's
// devalidation (its validation makes the declaration).
TEST_F(CommandesBulletinsTableauBord, UneDsnRetireeParUneDevalidationRevientAvecLesBulletinsValides)
{
    TGrilleSalaries *g = Frame.GrilleSalaries();
    auto &o = Commandes->Operations;
    o.Devalider = [this](qint64 E, qint64 C) {
        Appels << u"devalider %1/%2"_s.arg(E).arg(C);
        Mensuelle = false;
        Dates[C > 0 ? 0 : 1] = QString();
    };
    bool valideFaitDsn = false;
    o.Valider = [&](qint64 E, qint64 C, bool B, bool) {
        Appels << u"valider %1/%2 %3"_s.arg(E).arg(C).arg(B);
        Dates[C > 0 ? 0 : 1] = u"20250212"_s;
        Mensuelle = Mensuelle || valideFaitDsn;
        return QString();
    };
    const auto devalider = [&](int Ligne) {
        Charger({.Voir = true, .Validation = u"20250210"_s});
        g->SetRow(Ligne);
        Commandes->MenuItemDevaliderBulletin->trigger();
    };
    const auto valider = [&] {
        Charger({.Voir = true});
        g->SetRow(2);
        BoitesEssai::RepondreBoite(u"&OK"_s);
        Commandes->MenuItemValidation->trigger();
    };
    const struct
    {
        const char *Cas;
        bool Mensuelle;       // before the devalidation
        int Ligne;            // 2: the contract, 1: the establishment
        bool ValideFaitDsn;   // the validation made the declaration itself
        bool AutreDevalide;   // another payslip of the establishment stays devalidated
        QStringList Attendus; // after the devalidation's calls
    } cas[] = {
        {"a removed declaration comes back", true, 2, false, false, {u"valider 3/8 1"_s, u"dsn 3 1"_s}},
        {"none before: none made", false, 2, false, false, {u"valider 3/8 1"_s}},
        {"made by the validation", true, 2, true, false, {u"valider 3/8 1"_s}},
        {"another payslip still devalidated", true, 2, false, true, {u"valider 3/8 1"_s}},
        {"the establishment's devalidation", true, 1, false, false, {u"valider 3/8 1"_s}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        Dates = {u"20250210"_s, u"20250210"_s};
        Mensuelle = c.Mensuelle;
        valideFaitDsn = c.ValideFaitDsn;
        devalider(c.Ligne);
        if (c.AutreDevalide)
            Dates[1] = QString();
        Appels.clear();
        valider();
        EXPECT_EQ(Appels, c.Attendus);
        // Asked once only: a later validation asks nothing more.
        Appels.clear();
        Mensuelle = false;
        valider();
        EXPECT_EQ(Appels, QStringList{u"valider 3/8 1"_s});
    }

    // Validated from the preview: its return asks the declaration again.
    Dates = {u"20250210"_s, u"20250210"_s};
    Mensuelle = true;
    devalider(2);
    Charger({.Voir = true});
    g->SetRow(2);
    Appels.clear();
    Commandes->MenuItemVisualiserBulletin->trigger();
    ASSERT_TRUE(SurValidation);
    Dates[0] = u"20250212"_s;
    SurValidation();
    EXPECT_TRUE(Appels.contains(u"dsn 3 1"_s)) << Appels.join(u',').toStdString();
}

// The payslips come in the grid's order (by code when it is sorted on "Code", else by name), and a
// validation made from the preview reloads the grids.
TEST_F(CommandesBulletinsTableauBord, LeBulletinSuitLeTriDeLaGrilleEtSaValidationRechargeLesGrilles)
{
    Charger({.Voir = true});
    TGrilleSalaries *g = Frame.GrilleSalaries();
    for (const int colonne : {-1, int(TGrilleSalaries::cMATRICULE), int(TGrilleSalaries::cSALARIE)}) {
        if (colonne >= 0)
            g->Trier(colonne, true);
        g->SetRow(2);
        Commandes->MenuItemVisualiserBulletin->trigger();
    }
    EXPECT_EQ(Tris, QList<int>({1, 0, 1}));
    ASSERT_TRUE(SurValidation);
    Source.Mises.clear();
    SurValidation();
    EXPECT_EQ(Source.Mises, QStringList{Frame.PeriodeAffichee()});
}

// "Visualiser bulletin" on a contract with its payslip makes the preview window on the interface's
// thread, with the program's wait (whose work runs on a thread of its own) installed: a window made
// off that thread ended the program at its first paint.
TEST_F(CommandesBulletinsTableauBord, LApercuSeFaitSurLeFilDeLInterface)
{
    Hooks::DefinirExecuterAttente([](const std::function<void()> &P, const QString &T, const QString &L) {
        TFormAttenteSansProgression::ExecuterAttendre(P, T, L);
    });
    const auto retablir = qScopeGuard([] { Hooks::DefinirExecuterAttente({}); });
    QThread *fil = nullptr;
    Commandes->Operations.Visualiser = [&](qint64, qint64 C, int, std::function<void()>) {
        fil = QThread::currentThread();
        Appels << u"voir %1"_s.arg(C);
        return true;
    };
    Charger({.Voir = true});
    Frame.GrilleSalaries()->SetRow(2);
    Commandes->MenuItemVisualiserBulletin->trigger();
    EXPECT_EQ(Appels.value(0), u"voir 8"_s);
    EXPECT_EQ(fil, QCoreApplication::instance()->thread());
}

// "Valider bulletin" on a payslip of a period older than the dossier's current one says it cannot be
// validated any more, before any question, and validates nothing (it was confirmed, then nothing
// happened).
TEST_F(CommandesBulletinsTableauBord, UnBulletinDUnePeriodePasseeNeSeValidePas)
{
    Frame.NaviguerPeriode(0);
    Charger({.Voir = true});
    Frame.GrilleSalaries()->SetRow(2);
    QString texte;
    BoitesEssai::RepondreBoite(u"&OK"_s, &texte);
    Commandes->MenuItemValidation->trigger();
    EXPECT_TRUE(texte.startsWith(u"Le bulletin de janvier 2025 ne peut plus être validé"_s))
        << texte.toStdString();
    EXPECT_FALSE(Appels.contains(u"valider 3/8 1"_s));
}

// A payslip whose document fails (its template unreadable, its component refusing) costs the user one
// message: the program goes on, the payslip is not marked seen, and the next "Visualiser bulletin"
// works.
TEST_F(CommandesBulletinsTableauBord, UnDocumentQuiEchoueSAfficheEtLeProgrammeContinue)
{
    auto voir = Commandes->Operations.Visualiser;
    Commandes->Operations.Visualiser = [](qint64, qint64, int, std::function<void()>) -> bool {
        throw EQELException(u"TModeleBulletin.Generer"_s, u"Le modèle du bulletin est illisible."_s);
    };
    Charger({.Voir = true});
    Frame.GrilleSalaries()->SetRow(2);
    QString texte;
    BoitesEssai::RepondreBoite(u"&OK"_s, &texte);
    Commandes->MenuItemVisualiserBulletin->trigger();
    EXPECT_TRUE(texte.contains(u"Le modèle du bulletin est illisible."_s)) << texte.toStdString();
    EXPECT_TRUE(Appels.isEmpty()) << Appels.join(u", "_s).toStdString();

    Commandes->Operations.Visualiser = voir;
    Commandes->MenuItemVisualiserBulletin->trigger();
    EXPECT_EQ(Appels, (QStringList{u"voir 3/8"_s, u"vu 3/8 1"_s}));
}

// The dashboard reloads itself while the grid's menu is open (the production's work done): an entry then
// acts on the row the menu was opened on, which the reload keeps even when it was the first row, and a
// row the reload took away closes the menu with a word to the user instead.
TEST_F(CommandesBulletinsTableauBord, UneEntreeDuMenuAgitSurLaLigneOuIlAEteOuvert)
{
    const auto etabs = Donnees({u"ETAB_ID"_s, u"ETAB_NIC"_s, u"ETAB_MATRICULE"_s, u"ETAB_LIBELLE"_s},
                               {{3, u"00012"_s, u"E1"_s, u"Siège"_s}});
    const QVariantList morel = Contrat(3, 8, 0, u"S1"_s, u"MOREL Jean"_s, 4);
    const QVariantList petit = Contrat(3, 9, 0, u"S2"_s, u"PETIT Luc"_s, 4);
    TGrilleSalaries *g = Frame.GrilleSalaries();
    const auto charger = [&](const QList<QVariantList> &Contrats) {
        auto contrats = Donnees(ChampsContrats(), Contrats);
        g->Charger(*contrats, *etabs, {Frame.PeriodeAffichee(), true, {}});
    };
    const auto ouvrirMenu = [&](int Ligne) {
        g->SetRow(Ligne);
        Frame.MenuSalarie(Ligne)->popup(QPoint(0, 0));
        return Frame.findChild<QMenu *>(u"PopupMenuSalarie"_s);
    };

    charger({morel, petit});
    QMenu *menu = ouvrirMenu(1);
    ASSERT_TRUE(menu && menu->isVisible());
    charger({morel, petit});
    EXPECT_TRUE(menu->isVisible());
    QString texte;
    BoitesEssai::RepondreBoite(u"&Annuler"_s, &texte);
    menu->hide();
    Commandes->MenuItemValidation->trigger();
    EXPECT_TRUE(
        texte.startsWith(u"Voulez-vous valider les bulletins de l'établissement 00012-(E1) Siège ?"_s))
        << texte.toStdString();

    // PETIT's row gone with the reload: the menu closes and says so; nothing is run.
    menu = ouvrirMenu(3);
    ASSERT_TRUE(menu->isVisible());
    texte.clear();
    BoitesEssai::RepondreBoite(u"&OK"_s, &texte);
    charger({morel});
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !texte.isEmpty(); }, 30000));
    EXPECT_EQ(texte,
              u"La ligne « PETIT Luc » n'est plus affichée après le rechargement du tableau de bord : le "
              "menu ouvert sur elle est refermé sans rien faire."_s);
    EXPECT_TRUE(Appels.isEmpty()) << Appels.join(u", "_s).toStdString();
}
