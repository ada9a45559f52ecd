/*
 * Shows contract documents and payslips in the group preview window, with grids that explain the
 * payslip on screen, and files the chosen documents in the document store. The window takes over a
 * manager, lists its groups and wires its validation into the frame. Showing a document goes
 * through the base window first, then ChargerFrame, which reads the payslip's lines from the
 * dossier's base into FLignes and fills three grids from them. FLignes is the shared state: the
 * leave and totals grids read it, so the lines must be loaded before them. The frame needs its
 * context from Initialiser before a document is shown, and reports back to the window through
 * callbacks.
 */
#include "documents/FormPrevisuBulletin.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELFormater.h"
#include "base/theme/QELUtilsTheme.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/EditionBulletins.h"
#include "documents/InfosVariable.h"
#include "documents/ParamDocument.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "templates/apercu/Preview.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/previews/FormPrevisuGen.h"
#include "ui/richtext/EditeurRTFEtendu.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The line grid's columns (the first one fixed); RUB_ID, EXPLICATIONS and RUB_B_IMPRIMER_GRAS hidden.
enum ColonneRubrique {
    // The values are the grid's column indexes. The visible columns come first, up to ColINFOS,
    // because the header texts and the width computed in ChargerLignes run from 0 to ColINFOS; a
    // new visible column belongs before ColRUB_ID and needs its entry in the header list at the
    // same position.
    ColFIXE,
    ColLIBELLE,
    ColFORFAIT,
    ColCRDS,
    ColEXCEDENT,
    ColBASE,
    ColTAUX_SAL,
    ColMTT_SAL,
    ColTAUX_PAT,
    ColMTT_PAT,
    ColINFOS,
    ColRUB_ID,
    ColEXPLICATION,
    ColGRAS,
    NbColonnesRubriques
};
// Two header rows above the lines.
constexpr int LignesEntete = 2;

const QStringList NomsColonnes{u""_s,
                               u"LIBELLE"_s,
                               u"FORFAIT"_s,
                               u"CSG"_s,
                               u"EXCEDENT"_s,
                               u"BASE"_s,
                               u"TAUX_SALARIAL"_s,
                               u"MONTANT_SALARIAL"_s,
                               u"TAUX_PATRONAL"_s,
                               u"MONTANT_PATRONAL"_s,
                               u"INFORMATIONS"_s,
                               u"RUB_ID"_s,
                               u"EXPLICATIONS"_s,
                               u"RUB_B_IMPRIMER_GRAS"_s};

// A read-only grid without selection. Qt's own headers are hidden because the titles are ordinary
// cells in the first rows and column, which lets them be merged with spans.
QTableWidget *Grille(QWidget *Parent, const QString &Nom)
{
    auto *g = new QTableWidget(Parent);
    g->setObjectName(Nom);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->hide();
    // The fixed heights given to the totals and leave grids count on this row height of 20.
    g->verticalHeader()->setDefaultSectionSize(20);
    return g;
}

// The grid takes ownership of the new item and deletes the one that was in the cell, so a pointer
// kept to the former item must not be used after this call.
QTableWidgetItem *Cellule(QTableWidget *G, int Ligne, int Colonne, const QString &Texte)
{
    auto *item = new QTableWidgetItem(Texte);
    G->setItem(Ligne, Colonne, item);
    return item;
}

// A grid with its column headers in row 0 and row labels in column 0.
void Entetes(QTableWidget *G, const QStringList &Colonnes, const QStringList &Lignes)
{
    G->clear();
    // One row and one column more than the labels, for the titles: two row labels and six column
    // headers give a grid of 3 rows by 7 columns, with the values starting at (1, 1).
    G->setRowCount(int(Lignes.size()) + 1);
    G->setColumnCount(int(Colonnes.size()) + 1);
    for (int c = 0; c < Colonnes.size(); ++c)
        Cellule(G, 0, c + 1, Colonnes.at(c))->setTextAlignment(Qt::AlignCenter);
    for (int l = 0; l < Lignes.size(); ++l)
        Cellule(G, l + 1, 0, Lignes.at(l));
}

// Every number of the explanation grids in the one amounts' format ("2 286,00"), as the payslip prints it.
QString Montant(double Valeur)
{
    return QELFormater::Nombre(Valeur, atcMonnetaire);
}

// An amount, or nothing when it would read as zero. The test is on the formatted text, not on the
// number, so a value too small to show in two decimals is left blank as well.
QString Deux(double Valeur)
{
    const QString t = Montant(Valeur);
    return t == u"0,00"_s ? QString() : t;
}

} // namespace

TFramePrevisualisationBulletin::TFramePrevisualisationBulletin(QWidget *Parent)
    : TFramePrevisualisationGroupe(Parent)
{
    setObjectName(u"FramePrevisualisationBulletin"_s);
    LabelGroupe->setText(u"Contrat"_s);

    // The three tool bars beside the framework's.
    auto *haut = static_cast<QHBoxLayout *>(PanelTop->layout());
    // The buttons each get a bar of their own because ChargerFrame shows and hides them through
    // parentWidget(): two buttons in one bar would vanish together.
    auto *barreCommentaire = new QToolBar(PanelTop);
    barreCommentaire->setObjectName(u"ToolBarCommentaire"_s);
    ToolButtonCommentaire = BarrePrevisualisation::Bouton(barreCommentaire, u"ToolButtonCommentaire"_s,
                                                          u"Commentaire"_s, u"Commentaires (F3)"_s);
    ToolButtonCommentaire->setShortcut(Qt::Key_F3);
    auto *barreSupprimer = new QToolBar(PanelTop);
    barreSupprimer->setObjectName(u"ToolBarSupprimer"_s);
    ToolButtonSupprimer = BarrePrevisualisation::Bouton(
        barreSupprimer, u"ToolButtonSupprimer"_s, u"Supprimer "_s, u"Supprimer le modèle lié au contrat"_s);
    ContexteSuppression = new QLabel(u"(!)"_s, PanelTop);
    ContexteSuppression->setObjectName(u"ContexteSuppression"_s);
    ContexteSuppression->setToolTip(u"Il existe un modèle de document lié à ce contrat.\nSupprimez-le pour "
                                    "retrouver le modèle par défaut ou personnalisé."_s);
    auto *barreValider = new QToolBar(PanelTop);
    barreValider->setObjectName(u"ToolBarValider"_s);
    ToolButtonValider =
        BarrePrevisualisation::Bouton(barreValider, u"ToolButtonValider"_s, u"Valider"_s, u"Valider"_s);
    // The four widgets are inserted at the same index, each pushing the former ones to the right,
    // so they appear in the reverse of the order below: comment, delete, the "(!)" mark, validate,
    // then the action bar.
    const int avant = haut->indexOf(ToolBarActionBtn);
    haut->insertWidget(avant, barreValider);
    haut->insertWidget(avant, ContexteSuppression);
    haut->insertWidget(avant, barreSupprimer);
    haut->insertWidget(avant, barreCommentaire);

    // The explanation panel right of the viewer.
    SplitterBulletin = new QSplitter(Qt::Horizontal, ZoneEdition);
    SplitterBulletin->setObjectName(u"SplitterBulletin"_s);
    // The viewer's panel leaves the base frame's layout for the splitter, which then takes its
    // place in that layout. The viewer must enter the splitter first, since the stretch factor
    // below goes to index 0.
    LayoutZoneEdition->removeWidget(PanelEdition);
    SplitterBulletin->addWidget(PanelEdition);
    PanelGrille = new QWidget(SplitterBulletin);
    PanelGrille->setObjectName(u"PanelGrille"_s);
    auto *grille = new QVBoxLayout(PanelGrille);
    grille->setContentsMargins(2, 2, 2, 2);
    LabelExplication = new QLabel(u"Explication du bulletin"_s, PanelGrille);
    LabelExplication->setObjectName(u"LabelExplication"_s);
    QFont titre = LabelExplication->font();
    titre.setBold(true);
    LabelExplication->setFont(titre);
    grille->addWidget(LabelExplication);
    AdvColumnGridRubriques = Grille(PanelGrille, u"AdvColumnGridRubriques"_s);
    grille->addWidget(AdvColumnGridRubriques, 1);
    GroupBoxCumuls = new QGroupBox(u"Cumuls"_s, PanelGrille);
    GroupBoxCumuls->setObjectName(u"GroupBoxCumuls"_s);
    (new QVBoxLayout(GroupBoxCumuls))
        ->addWidget(AdvColumnGridCumul = Grille(GroupBoxCumuls, u"AdvColumnGridCumul"_s));
    // Room for three rows of 20 (titles, month, running total) and 6 for the border, 66 in all.
    // The scroll bars are turned off below, so a further row would be out of sight unless this
    // height grows too.
    AdvColumnGridCumul->setFixedHeight(3 * 20 + 6);
    grille->addWidget(GroupBoxCumuls);
    GroupBoxConges = new QGroupBox(u"Congés"_s, PanelGrille);
    GroupBoxConges->setObjectName(u"GroupBoxConges"_s);
    (new QVBoxLayout(GroupBoxConges))
        ->addWidget(AdvColumnGridCP = Grille(GroupBoxConges, u"AdvColumnGridCP"_s));
    // Four rows here: the titles, the current period, N and N-1, so 4 * 20 + 6 = 86.
    AdvColumnGridCP->setFixedHeight(4 * 20 + 6);
    grille->addWidget(GroupBoxConges);
    SplitterBulletin->addWidget(PanelGrille);
    SplitterBulletin->setStretchFactor(0, 1);
    LayoutZoneEdition->addWidget(SplitterBulletin, 1);

    // The order of these titles is a contract with ChargerCumuls, which puts amount c of a line in
    // column c.
    Entetes(AdvColumnGridCumul,
            {u"Heures"_s, u"Plafond S.S."_s, u"Brut S.S."_s, u"Retenues"_s, u"Net Imposable"_s,
             u"Cotis. Patron."_s},
            {u"MOIS"_s, u"CUMUL"_s});
    for (QTableWidget *t : {AdvColumnGridCumul, AdvColumnGridCP}) {
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The plain and the CCN columns alternate, so that a kind's acquired, taken and balance lie
    // two columns apart; ChargerConges relies on that step.
    Entetes(AdvColumnGridCP,
            {u"Acquis"_s, u"Acquis CCN"_s, u"Pris"_s, u"Pris CCN"_s, u"Solde"_s, u"Solde CCN"_s,
             u"Jours décomptés"_s},
            {u"En cours"_s, u"N"_s, u"N-1"_s});

    // A failing base or store costs the user one message, never the window.
    connect(ToolButtonValider, &QToolButton::clicked, this,
            [this] { ErreurProgramme::Proteger(this, [this] { Valider(); }); });
    connect(ToolButtonCommentaire, &QToolButton::clicked, this,
            [this] { ErreurProgramme::Proteger(this, [this] { Commenter(); }); });
    connect(ToolButtonSupprimer, &QToolButton::clicked, this,
            [this] { ErreurProgramme::Proteger(this, [this] { SupprimerModele(); }); });
    // The mark in the information column carries the line's explanation as its tooltip; a click
    // shows it at once at the cursor, without waiting for the hover delay.
    connect(AdvColumnGridRubriques, &QTableWidget::cellClicked, this, [this](int Ligne, int Colonne) {
        QTableWidgetItem *info = AdvColumnGridRubriques->item(Ligne, ColINFOS);
        if (Colonne == ColINFOS && info && !info->text().isEmpty())
            QToolTip::showText(QCursor::pos(), u"Information\n"_s + info->toolTip(), AdvColumnGridRubriques);
    });
    // The letters' buttons and "Valider" have their room on every tab.
    AjusterLargeurHaut();
}

TFramePrevisualisationBulletin::~TFramePrevisualisationBulletin() = default;

// To be called before the first ChargerFrame, which reads the bases and callbacks from this copy
// of the context. Without a common base there is no variables module, and ChargerLignes then sorts
// without a list of base-salary items.
void TFramePrevisualisationBulletin::Initialiser(const TContextePrevisuBulletin &Contexte)
{
    FContexte = Contexte;
    if (FContexte.BaseCommune)
        FModuleInfosVariables = std::make_unique<TQelModuleInfosVariables>(FContexte.BaseCommune->Base());
}

// Finds the row through the hidden RUB_ID column, starting below the two header rows. The first
// match wins: 9950 has two rows when the nets are shown, and the one before the withholding is
// returned. -1 when the item has no row, which includes items read but not displayed.
int TFramePrevisualisationBulletin::LigneRubrique(int Rubrique) const
{
    for (int l = LignesEntete; l < AdvColumnGridRubriques->rowCount(); ++l)
        if (const QTableWidgetItem *i = AdvColumnGridRubriques->item(l, ColRUB_ID);
            i && i->text().toInt() == Rubrique)
            return l;
    return -1;
}

// Brings the buttons and the explanation panel in line with the document just shown. The grids are
// reloaded only when the payslip differs from the last one or another kind of document came in
// between; the state of the buttons is checked on each call.
void TFramePrevisualisationBulletin::ChargerFrame(TEditionDocContrat *Edition, int IdContrat)
{
    FEdition = Edition;
    FIdContrat = IdContrat;
    if (Edition && Edition->EstBulletin()) {
        const int bul = static_cast<TEditionBulletin *>(Edition)->BulId();
        if (bul != FIdBulAffiche) {
            FIdBulAffiche = bul;
            FGridExplicationEstCharge = false;
        }
        if (!FGridExplicationEstCharge) {
            ChargerExplication(bul);
            FGridExplicationEstCharge = true;
        }
        // A payslip validated in this run keeps its button hidden.
        if (SurBulletinValide && SurBulletinValide(bul))
            ToolButtonValider->parentWidget()->setVisible(false);
    } else {
        // Forgetting the payslip's id forces a full load when the user comes back to it. That load
        // is also what makes the panel visible again, since only ChargerExplication shows it.
        FIdBulAffiche = -1;
        ToolButtonValider->parentWidget()->setVisible(false);
        PanelGrille->setVisible(false);
        FGridExplicationEstCharge = false;
    }
    // Commenting and deleting a model concern only the documents that answer EstCMT(), so a
    // payslip hides both bars.
    const bool cmt = Edition && Edition->EstCMT();
    ToolButtonCommentaire->parentWidget()->setVisible(cmt);
    ToolButtonSupprimer->parentWidget()->setVisible(cmt);
    EvaluerSuppression();
    // Read afresh even when the grids are kept, so that a state changed since the last display is
    // taken into account. State 5 greys the button; an empty answer converts to 0 and leaves it
    // enabled.
    if (FIdBulAffiche >= 0 && FContexte.Modeles.BaseDossier) {
        const QString etat = RequeteDocuments::Lire(
            FContexte.Modeles.BaseDossier->Base(),
            u"SELECT DSB_I_BUL_ETAT FROM donnees_superviseur_bulletin WHERE BUL_ID = :BUL"_s,
            {{u"BUL"_s, FIdBulAffiche}});
        ToolButtonValider->setEnabled(etat.toInt() != 5);
    }
}

// Asks again whether the contract has a model of its own for this kind of document, and sets the
// delete button and its "(!)" mark together. With no document, a payslip or no lookup callback the
// answer is no. Call it after whatever may create or remove that model.
void TFramePrevisualisationBulletin::EvaluerSuppression()
{
    bool modele = false;
    if (FEdition && FEdition->EstCMT() && FContexte.ModeleContrat)
        modele =
            !FContexte
                 .ModeleContrat(TypeModeleCMT(static_cast<TEditionCMT *>(FEdition)->TypeDeCMT), FIdContrat)
                 .isEmpty();
    ToolButtonSupprimer->setEnabled(modele);
    ContexteSuppression->setVisible(modele);
}

void TFramePrevisualisationBulletin::ChargerExplication(int BulId)
{
    PanelGrille->setVisible(true);
    TQELDataBase *base = FContexte.Modeles.BaseDossier ? FContexte.Modeles.BaseDossier->Base() : nullptr;
    if (!base)
        return;
    const QString etat = RequeteDocuments::Lire(
        base,
        u"SELECT CTT_I_ETAT FROM contrat LEFT JOIN bulletin ON bulletin.CTT_ID = contrat.CTT_ID where BUL_ID = :BUL"_s,
        {{u"BUL"_s, BulId}});
    // The validation bar appears from contract state 40 on: 39 hides it, 40 shows it, and an empty
    // answer counts as 0. ChargerFrame may still hide it afterwards for a payslip already
    // validated, so this has to run first.
    ToolButtonValider->parentWidget()->setVisible(etat.toInt() >= 40);
    // The lines come first: the two other loaders make no query and take their figures from
    // FLignes through Ligne().
    ChargerLignes(BulId);
    ChargerConges();
    ChargerCumuls();
}

// Returns the first line read with this item number, or nullptr when the payslip has none. The
// pointer leads into FLignes and is good only until the next ChargerLignes, which clears that
// list.
const TFramePrevisualisationBulletin::TLigne *TFramePrevisualisationBulletin::Ligne(int Rubrique) const
{
    for (const TLigne &l : FLignes)
        if (l.Rubrique == Rubrique)
            return &l;
    return nullptr;
}

// Base and amounts are written as money, rates with four fixed decimals. A zero is normally left
// blank, so a rate of 0, "0,0000", gives an empty cell.
QString TFramePrevisualisationBulletin::TexteCellule(int Colonne, double Valeur, int Rubrique) const
{
    const bool montant = Colonne == ColBASE || Colonne == ColMTT_SAL || Colonne == ColMTT_PAT;
    const QString t =
        montant ? QELFormater::Nombre(Valeur, atcMonnetaire) : QELFormater::NombreFixe(Valeur, 4);
    // The zeros worth showing: all cells of 5105 and 9950, and the employee amount of 2000. A 2000
    // line with nothing in it thus reads "0,00" under that amount while its base stays blank.
    const bool garde = Rubrique == 5105 || Rubrique == 9950 || (Rubrique == 2000 && Colonne == ColMTT_SAL);
    if (!garde && (t == u"0,00"_s || t == u"0,0000"_s))
        return {};
    return t;
}

void TFramePrevisualisationBulletin::ChargerLignes(int BulId)
{
    TQELDataBase *base = FContexte.Modeles.BaseDossier->Base();
    // Base-salary lines first, then the others by item number.
    QStringList base1;
    // The module answers with item numbers separated by semicolons. Each goes through toInt and
    // back, so only integers reach the SQL text below, where the list is inserted by arg() and not
    // bound as a parameter: "10; 20" becomes "10,20".
    if (FModuleInfosVariables)
        for (const QString &r :
             FModuleInfosVariables
                 ->ListeRubriquesFamilles(u"REMUNERATION=SALAIRE_DE_BASE"_s, QString(), false)
                 .split(u';', Qt::SkipEmptyParts))
            base1 << QString::number(r.trimmed().toInt());
    // An empty "IN ()" is not valid SQL; 0 keeps the query correct when there is no base-salary
    // item or no module.
    if (base1.isEmpty())
        base1 << u"0"_s;
    auto q = RequeteDocuments::Ouvrir(
        base,
        u"SELECT LIGNE_BULLETIN.*, CASE WHEN LIGNE_BULLETIN.RUB_ID IN (%1) THEN 0 ELSE 1 END AS ORDRE_TRI "
        "FROM LIGNE_BULLETIN WHERE (BUL_ID = :BUL) ORDER BY ORDRE_TRI ASC, LIGNE_BULLETIN.RUB_ID ASC;"_s.arg(
            base1.join(u',')),
        {{u"BUL"_s, BulId}});
    // Print and bold flags by item number. They are in the common base while the lines are in the
    // dossier's, so the two are joined here in memory rather than in the query.
    QMap<int, std::pair<bool, bool>> drapeaux;
    if (FContexte.BaseCommune) {
        auto r = RequeteDocuments::Ouvrir(
            FContexte.BaseCommune->Base(),
            u"select RUB_ID, RUB_B_IMPRIMER, RUB_B_IMPRIMER_GRAS from RUBRIQUE;"_s, {});
        for (r->First(); !r->Eof(); r->Next())
            drapeaux.insert(r->Fields(0)->AsInteger(),
                            {r->Fields(1)->AsBoolean(), r->Fields(2)->AsBoolean()});
    }
    FLignes.clear();
    // FindField answers null for a column the table lacks, and the matching member then keeps its
    // initial value. RUB_ID and LB_LIBELLE are read with FieldByName instead, as no row makes
    // sense without them.
    const auto champ = [&q](const QString &Nom) { return q->FindField(Nom); };
    for (q->First(); !q->Eof(); q->Next()) {
        TLigne l;
        l.Rubrique = q->FieldByName(u"RUB_ID"_s)->AsInteger();
        l.Libelle = q->FieldByName(u"LB_LIBELLE"_s)->AsString();
        // The amounts are numbered from 1 as in the column names, LB_R_MT_1 to LB_R_MT_8, so Mt[k]
        // is column k and index 0 is not filled here.
        for (int k = 1; k <= 8; ++k)
            if (TField *f = champ(u"LB_R_MT_%1"_s.arg(k)))
                l.Mt[k] = f->AsFloat();
        if (TField *f = champ(u"LB_B_FORF_SOC"_s))
            l.ForfSoc = f->AsBoolean();
        if (TField *f = champ(u"LB_B_CRDS"_s))
            l.Crds = f->AsBoolean();
        if (TField *f = champ(u"LB_EXCEDENT"_s))
            l.Excedent = f->AsString();
        if (TField *f = champ(u"LB_MEMO_EXPL"_s))
            l.Explication = f->AsString();
        // An item unknown to the common base is not printed, and without that base none of the
        // ordinary lines is. The line is kept in FLignes all the same, because the nets, the leave
        // and the totals look theirs up whatever this flag says.
        if (const auto d = drapeaux.constFind(l.Rubrique); d != drapeaux.constEnd()) {
            l.Imprimer = d->first;
            l.Gras = d->second;
        } else {
            l.Imprimer = false;
        }
        FLignes << l;
    }
    // Whether this contract wants items 4982 to 4985 shown; an empty answer means no.
    const bool taxe =
        RequeteDocuments::Lire(base,
                               u"SELECT CTT_B_TAXE_SAL_VISIBLE_BUL FROM contrat LEFT JOIN bulletin ON "
                               "bulletin.CTT_ID = contrat.CTT_ID where BUL_ID = :BUL"_s,
                               {{u"BUL"_s, BulId}})
            .toInt() != 0;

    QTableWidget *g = AdvColumnGridRubriques;
    // Repainting is held back while the grid is rebuilt, and must be turned on again at the end.
    g->setUpdatesEnabled(false);
    g->clear();
    // clear() empties the cells but leaves the merged ones merged, hence the separate call.
    // Cutting the rows down to the two headers then drops the previous payslip's lines, as the new
    // ones are appended.
    g->clearSpans();
    g->setColumnCount(NbColonnesRubriques);
    g->setRowCount(LignesEntete);
    // One text per visible column, in the order of the enum. The empty ones after "Salarial" and
    // "Patronal" lie under the title that spans the rate and the amount.
    const QStringList entetes{QString(),     u"\nLibellé"_s, u"\nF"_s,      u"\nC"_s,
                              u"\nE"_s,      u"\nBase"_s,    u"Salarial"_s, QString(),
                              u"Patronal"_s, QString(),      u"\nInfos."_s};
    for (int c = 0; c < entetes.size(); ++c)
        Cellule(g, 0, c, entetes.at(c))->setTextAlignment(Qt::AlignCenter);
    // Single titles take both header rows; the two spans that follow join a rate and its amount
    // under one title, with "Taux" and "Montant" in the second row.
    for (int c : {ColFIXE, ColLIBELLE, ColFORFAIT, ColCRDS, ColEXCEDENT, ColBASE, ColINFOS})
        g->setSpan(0, c, 2, 1);
    g->setSpan(0, ColTAUX_SAL, 1, 2);
    g->setSpan(0, ColTAUX_PAT, 1, 2);
    for (int c : {ColTAUX_SAL, ColTAUX_PAT})
        Cellule(g, 1, c, u"Taux"_s)->setTextAlignment(Qt::AlignCenter);
    for (int c : {ColMTT_SAL, ColMTT_PAT})
        Cellule(g, 1, c, u"Montant"_s)->setTextAlignment(Qt::AlignCenter);
    for (int c : {ColRUB_ID, ColEXPLICATION, ColGRAS})
        g->setColumnHidden(c, true);
    // Colours come from the palette, so that the grid follows a change of theme; a negative amount
    // takes the theme's negative colour, readable on either.
    const QColor negatif = Couleurs::VersQColor(QELUtilsTheme::ObtenirCouleurMontantNegatif());
    // Appends one row and returns its index, so that the caller can complete it with the tick
    // marks. Columns absent from Valeurs get no item, except in a bold row. The colour follows the
    // sign of the number itself, not its text.
    const auto ajouter = [&](int Rubrique, const QString &Libelle,
                             const QList<std::pair<int, double>> &Valeurs, const QString &Explication,
                             bool Gras) {
        const int r = g->rowCount();
        g->insertRow(r);
        Cellule(g, r, ColLIBELLE, Libelle);
        for (const auto &[c, v] : Valeurs) {
            QTableWidgetItem *i = Cellule(g, r, c, TexteCellule(c, v, Rubrique));
            i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (v < 0)
                i->setForeground(negatif);
        }
        Cellule(g, r, ColRUB_ID, QString::number(Rubrique));
        Cellule(g, r, ColEXPLICATION, Explication);
        Cellule(g, r, ColGRAS, Gras ? u"1"_s : u"0"_s);
        if (!Explication.isEmpty()) {
            QTableWidgetItem *info = Cellule(g, r, ColINFOS, u"ⓘ"_s);
            info->setToolTip(Explication);
            info->setTextAlignment(Qt::AlignCenter);
        }
        // The font belongs to the items, so a bold row needs one in each column, and the empty
        // cells are given theirs here.
        if (Gras)
            for (int c = 0; c < NbColonnesRubriques; ++c) {
                QTableWidgetItem *i = g->item(r, c);
                if (!i)
                    i = Cellule(g, r, c, QString());
                QFont f = g->font();
                f.setBold(true);
                i->setFont(f);
            }
        return r;
    };
    for (const TLigne &l : FLignes) {
        // These are not ordinary lines: the nets and the withholding are added in a fixed order
        // after the loop, and others of this range feed the leave and totals grids.
        if (l.Rubrique >= 9950 || l.Rubrique == 5105)
            continue;
        if (!l.Imprimer)
            continue;
        // A line needs a base, an employee amount or an employer amount to be shown; a rate alone
        // is not enough. With Mt[2] at 2.5 and the three others at 0 it is skipped. Item 2000 is
        // exempt from the test.
        if (l.Mt[1] == 0 && l.Mt[3] == 0 && l.Mt[6] == 0 && l.Rubrique != 2000)
            continue;
        if (l.Rubrique >= 4982 && l.Rubrique <= 4985 && !taxe)
            continue;
        // For 2000 the base is passed as 0, which TexteCellule turns into a blank cell, whatever
        // Mt[1] holds.
        const int r = ajouter(l.Rubrique, l.Libelle,
                              {{ColBASE, l.Rubrique == 2000 ? 0 : l.Mt[1]},
                               {ColTAUX_SAL, l.Mt[2]},
                               {ColMTT_SAL, l.Mt[3]},
                               {ColTAUX_PAT, l.Mt[5]},
                               {ColMTT_PAT, l.Mt[6]}},
                              l.Explication, l.Gras);
        if (l.ForfSoc)
            Cellule(g, r, ColFORFAIT, u"✓"_s)->setTextAlignment(Qt::AlignCenter);
        if (l.Crds)
            Cellule(g, r, ColCRDS, u"✓"_s)->setTextAlignment(Qt::AlignCenter);
        Cellule(g, r, ColEXCEDENT, l.Excedent);
    }
    // The nets and the withholding after the lines.
    const TLigne *net = Ligne(9950);
    if (net)
        ajouter(9950, u"NET A PAYER AVANT PAS"_s, {{ColMTT_SAL, net->Mt[8]}}, QString(), true);
    // No row when the rate is zero. The amount is shown without its sign, so -85.3 reads "85,30"
    // and does not take the negative colour.
    if (const TLigne *pas = Ligne(5105); pas && pas->Mt[2] != 0)
        ajouter(5105, pas->Libelle,
                {{ColBASE, pas->Mt[1]}, {ColTAUX_SAL, pas->Mt[2]}, {ColMTT_SAL, std::abs(pas->Mt[3])}},
                pas->Explication, false);
    if (net)
        ajouter(9950, u"NET A PAYER APRES PAS"_s, {{ColMTT_SAL, net->Mt[7]}}, QString(), true);
    if (const TLigne *social = Ligne(9952))
        ajouter(9952, u"NET SOCIAL"_s, {{ColMTT_SAL, social->Mt[6]}}, QString(), true);
    // The columns must have their final widths before they are added up below.
    g->resizeColumnsToContents();
    g->setUpdatesEnabled(true);
    // The panel's minimum width follows the visible columns plus a margin of 25, capped at 900 so
    // that the viewer keeps some room: columns adding up to 640 give 665, and 1000 gives 900.
    int largeur = 25;
    for (int c = 0; c <= ColINFOS; ++c)
        largeur += g->columnWidth(c);
    PanelGrille->setMinimumWidth(std::min(largeur, 900));
}

void TFramePrevisualisationBulletin::ChargerConges()
{
    QTableWidget *g = AdvColumnGridCP;
    // Fresh empty cells wipe the previous payslip's figures, and also guarantee that an item
    // exists everywhere: the code below calls item(...)->setText without testing for null.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 7; ++c)
            Cellule(g, r, c, QString())->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setSpan(1, 7, 3, 1);
    const TLigne *decompte = Ligne(9986) ? Ligne(9986) : Ligne(9983);
    Cellule(g, 1, 7, u"\n\n"_s + Montant(decompte ? decompte->Mt[5] : 0))->setTextAlignment(Qt::AlignCenter);
    // Acquired, taken and balance of the columns from the first: the current period, N and N-1.
    const auto remplir = [g](int Ligne, int Colonne, double Acquis, double Pris, double Solde) {
        g->item(Ligne, Colonne)->setText(Deux(Acquis));
        g->item(Ligne, Colonne + 2)->setText(Deux(Pris));
        g->item(Ligne, Colonne + 4)->setText(Deux(Solde));
    };
    // The first pass fills the plain columns 1, 3 and 5, the second the CCN columns 2, 4 and 6,
    // from the matching lines. A missing line leaves its cells blank.
    for (int ccn = 0; ccn < 2; ++ccn) {
        const int col = 1 + ccn;
        if (const TLigne *l = Ligne(ccn ? 9976 : 9973)) {
            g->item(1, col)->setText(Deux(l->Mt[1]));
            g->item(1, col + 2)->setText(Deux(l->Mt[2]));
        }
        // This line serves two rows: its Mt[3] is the balance of the current period, whose
        // acquired and taken days come from the line above, and its first two amounts make row N.
        // There the balance is computed: 25 acquired and 10 taken give 15, and 25 taken would
        // leave the cell blank.
        if (const TLigne *l = Ligne(ccn ? 9972 : 9953)) {
            g->item(1, col + 4)->setText(Deux(l->Mt[3]));
            remplir(2, col, l->Mt[1], l->Mt[2], l->Mt[1] - l->Mt[2]);
        }
        if (const TLigne *l = Ligne(ccn ? 9971 : 9963))
            remplir(3, col, l->Mt[1], l->Mt[2], l->Mt[1] - l->Mt[2]);
    }
}

void TFramePrevisualisationBulletin::ChargerCumuls()
{
    QTableWidget *g = AdvColumnGridCumul;
    for (int r = 0; r < 2; ++r) {
        const TLigne *l = Ligne(r == 0 ? 9950 : 9951);
        for (int c = 1; c <= 6; ++c)
            Cellule(g, r + 1, c, l ? Montant(l->Mt[c]) : QString())
                ->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TFramePrevisualisationBulletin::Valider()
{
    if (FIdBulAffiche < 0)
        return;
    // Validation goes first. If it throws, the second callback is not reached and the window stays
    // on this payslip; when it succeeds, the move to the next contract finds the manager up to
    // date. The second callback may close the window, so nothing follows it.
    if (SurClickBoutonValider)
        SurClickBoutonValider(FIdBulAffiche);
    if (SurApresValidation)
        SurApresValidation();
}

void TFramePrevisualisationBulletin::Commenter()
{
    auto *cmt = FEdition && FEdition->EstCMT() ? static_cast<TEditionCMT *>(FEdition) : nullptr;
    if (!cmt || !cmt->AvantSauvegarde)
        return;
    // The document's own hook does the editing; only then is the document rebuilt and the viewer
    // refreshed, so that the preview shows the edited text. The delete button is evaluated again
    // because the contract may now have its own model.
    cmt->AvantSauvegarde(cmt);
    cmt->Afficher();
    if (SurRafraichirPreview)
        SurRafraichirPreview();
    EvaluerSuppression();
}

void TFramePrevisualisationBulletin::SupprimerModele()
{
    auto *cmt = FEdition && FEdition->EstCMT() ? static_cast<TEditionCMT *>(FEdition) : nullptr;
    if (!cmt || !FContexte.ModeleContrat)
        return;
    // Anything but an explicit yes, closing the question included, leaves the model in place.
    if (Hooks::Question(u"Confirmez-vous la suppression du modèle de document lié au contrat ?"_s, mtWarning,
                        TMsgDlgButtons{mbYes, mbNo}, mrNo) != mrYes)
        return;
    // The id is asked for at the moment of deletion rather than remembered from the last display;
    // an empty one means there is nothing left to delete, and the document is still given its
    // default model below.
    const QString daa = FContexte.ModeleContrat(TypeModeleCMT(cmt->TypeDeCMT), FIdContrat);
    if (!daa.isEmpty() && FContexte.SupprimerDocument)
        FContexte.SupprimerDocument(daa);
    EvaluerSuppression();
    // The dossier's (or cabinet's, or the standard) model of its kind again.
    const TContexteModeles &m = FContexte.Modeles;
    // The document still points to the deleted model, so its file is looked up again by kind
    // before Afficher rebuilds it. The four certificates share one lookup and differ by the number
    // passed: 0 for the plain one, 1, 2 and 3 for its variants. A new kind needs its case here, or
    // it keeps its former file.
    switch (cmt->TypeDeCMT) {
    case TTMonCMT::SoldeToutCompte:
        cmt->FichierCMT = ParamDocument::RecupererDocumentSolde(m, FIdContrat);
        break;
    case TTMonCMT::CertificatTravail:
        cmt->FichierCMT = ParamDocument::RecupererDocumentCertificat(m, 0, FIdContrat);
        break;
    case TTMonCMT::CertificatTravailPrevo:
        cmt->FichierCMT = ParamDocument::RecupererDocumentCertificat(m, 2, FIdContrat);
        break;
    case TTMonCMT::CertificatTravailMutu:
        cmt->FichierCMT = ParamDocument::RecupererDocumentCertificat(m, 3, FIdContrat);
        break;
    case TTMonCMT::CertificatTravailSansPorta:
        cmt->FichierCMT = ParamDocument::RecupererDocumentCertificat(m, 1, FIdContrat);
        break;
    case TTMonCMT::CourrierReprise:
        cmt->FichierCMT = ParamDocument::RecupererDocumentReprise(m, FIdContrat);
        break;
    }
    cmt->Afficher();
    if (SurRafraichirPreview)
        SurRafraichirPreview();
}

TFormPrevisuBulletin::TFormPrevisuBulletin(QWidget *Parent, const TContextePrevisuBulletin &Contexte)
    : TFormPrevGroupe(Parent)
    , FContexte(Contexte)
{
    setObjectName(u"FormPrevisuBulletin"_s);
    setWindowTitle(u"Edition des bulletins"_s);
    Frame()->Initialiser(Contexte);
    // Groups count from 0: with three of them, validating in group 1 moves to group 2, and
    // validating there closes the window, since 2 + 1 reaches NbGroupes().
    Frame()->SurApresValidation = [this] {
        // The next contract, or the window closed after the last one.
        if (GroupeCourant() + 1 >= NbGroupes())
            close();
        else
            AllerAuGroupe(GroupeCourant() + 1);
    };
}

TFormPrevisuBulletin::~TFormPrevisuBulletin() = default;

// Hides the template's Ajouter, which takes any arguments, behind the two a payslip group needs.
// The window owns the new group, so the returned pointer must not be deleted.
TGroupeBulletin *TFormPrevisuBulletin::Ajouter(const QString &Libelle, int ContratId)
{
    return TFormPrevGroupe::Ajouter(Libelle, ContratId);
}

// Takes ownership of the manager, because the template keeps plain pointers to groups it does not
// own and the callbacks below hold a plain pointer to the manager. Call it once per window: the
// groups are added to the list, not exchanged, and a second manager would destroy the first along
// with groups still listed.
void TFormPrevisuBulletin::Adopter(std::unique_ptr<TGestionEditionBulletin> Gestion)
{
    FGestion = std::move(Gestion);
    // Payslips are never stamped: the output choice offers no stamp.
    MasquerFiligranes = true;
    for (const auto &g : FGestion->Groupes())
        AjouterGroupe(g.get());
    TGestionEditionBulletin *gestion = FGestion.get();
    Frame()->SurClickBoutonValider = [gestion](int BulId) { gestion->ValiderBulletin(BulId); };
    Frame()->SurBulletinValide = [gestion](int BulId) { return gestion->BulletinValide(BulId); };
    // "Commentaire" opens the contract's copy of the model in the rich-text editor, modal.
    if (!gestion->EditeurModele)
        gestion->EditeurModele = [this](const QString &Fichier) {
            // The editor is the default one, installed only if the manager came without. exec()
            // returns once the editor is closed, so whatever the caller does next finds the file
            // as the user left it.
            TFormEditeurRTFEtendu editeur(this);
            editeur.SetModeUtilisation(tmuUnFichier);
            editeur.SetDocument(Fichier);
            editeur.exec();
        };
}

// Chemin is a folder: the template writes one file per document there, and the resulting list is
// then converted to the payslips' own entries.
QList<TFichierPDFBulletin> TFormPrevisuBulletin::ImprimerPDFBulletins(const QString &Chemin)
{
    return FichiersBulletins(ImprimerPDFs(Chemin));
}

QString TFormPrevisuBulletin::ImprimerPDFDocument(TEditionDocContrat &Document)
{
    // A slash in the label would be taken for a folder, so slashes are removed: "A/B" gives "
    // AB.pdf", with the leading space. The name depends on the label alone, so a second document
    // with the same label gets the same path. The file is left in place for the caller, who
    // receives its path.
    QString nom = u" "_s + Document.Libelle() + u".pdf"_s;
    const QString chemin = PrivateTemp::Folder() + u'/' + nom.remove(u'/');
    ImprimerPDF(Document, chemin);
    return chemin;
}

void TFormPrevisuBulletin::AfficherEdition(int Index)
{
    TFormPrevGroupe::AfficherEdition(Index);
    // The base has already limited the index for the viewer but does not hand it back, so the same
    // limit is applied here to keep the panel on the document shown: 5 among three documents gives
    // 2. The test for an empty group must stay in front, as clamp needs an upper bound not below
    // 0.
    if (TGroupeBulletin *g = Groupe(); g && !g->Editions().empty()) {
        const int i = std::clamp(Index, 0, int(g->Editions().size()) - 1);
        Frame()->ChargerFrame(g->Editions().at(std::size_t(i)).get(), g->ContratId());
    }
}

void TFormPrevisuBulletin::AutoriserClassementGED(bool &Autorise)
{
    // Filing is allowed by default for this window; the base is called last so that it can still
    // refuse.
    Autorise = true;
    TFormPrevGroupe::AutoriserClassementGED(Autorise);
}

void TFormPrevisuBulletin::ClasserDansGED(const TSelectionEdition &Liste, TChoixUtilImpression, bool,
                                          bool Auto)
{
    IClientGed *ged = FContexte.Modeles.Ged;
    if (!ged)
        throw Exception(u"La GED n'est pas disponible."_s);
    // Filled as codes are resolved, so that documents with the same code share one lookup or one
    // question.
    QMap<QString, QString> noeuds; // filing-plan code -> node id
    bool classe = false;
    for (const auto &[nom, edition] : Liste) {
        const QString code = edition->PlanClassCode();
        QString noeud = noeuds.value(code);
        // In automatic mode the supervisor's base may name the node; an empty answer or "-1" means
        // it has none, and the user is then asked as in manual mode.
        if (noeud.isEmpty() && Auto && FContexte.Modeles.BaseSuperviseur) {
            const QString n = RequeteDocuments::Lire(
                FContexte.Modeles.BaseSuperviseur->Base(),
                u"SELECT ARBOGED_ID FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s, {{u"CODE"_s, code}});
            if (!n.isEmpty() && n != u"-1"_s)
                noeud = n;
        }
        if (noeud.isEmpty()) {
            // Manual way: the user picks the node, once per function and call.
            QString libelle;
            if (FContexte.BaseCommune)
                libelle = RequeteDocuments::Lire(
                    FContexte.BaseCommune->Base(),
                    u"SELECT PLANC_LIBELLE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s,
                    {{u"CODE"_s, code}});
            Hooks::MessageOK(u"Sélection du plan de classement pour : "_s + libelle, mtWarning);
            QString cle;
            QString valeur;
            // A cancelled choice skips this document and goes on with the others. Nothing is
            // remembered for the code, so the next document that has it raises the question again.
            if (!FContexte.DemanderPlanDeClassement || !FContexte.DemanderPlanDeClassement(cle, valeur) ||
                cle.isEmpty())
                continue;
            noeud = cle;
        }
        noeuds.insert(code, noeud);
        // The list text becomes the file name, without slashes, which would otherwise be read as
        // folders.
        QString fichier = nom + u".pdf"_s;
        fichier.remove(u'/');
        const QString chemin = PrivateTemp::Folder() + u'/' + fichier;
        // The list carries the general document type; the cast holds because the entries come from
        // this window's own groups, so a list built elsewhere must not be passed in.
        ImprimerPDF(*static_cast<TEditionDocContrat *>(edition), chemin);
        const QString id =
            ged->FichierDansGED(FContexte.Modeles.CodeDossier, chemin, noeud, fichier, u"PAIE"_s,
                                static_cast<TEditionDocContrat *>(edition)->Periode(), QString());
        // The temporary copy goes before the answer is tested, so a refused document leaves no
        // file behind.
        QFile::remove(chemin);
        // An empty id is a refusal and stops the whole run: documents filed before it stay in the
        // store, the remaining ones are not sent, and the success message is not shown.
        if (id.isEmpty())
            throw Exception(
                u"Le document \"%1\" n'a pas été envoyé dans la GED : la GED n'est pas connectée."_s.arg(
                    fichier));
        classe = true;
    }
    // Silent when the user cancelled the choice for all the documents, since nothing was filed.
    if (classe)
        Hooks::MessageOK(u"Les documents ont été classés en GED avec succès."_s, mtInformation);
}
