/*
 * Lets the user tick records of a data set in a modal window and keeps the ticked identifiers in a
 * component. Executer goes through Preparer, which copies the component's settings into the window
 * it owns, and Charger then reads the data set into the grid. Column 0 of the grid holds the tick
 * box, row 0 the titles, and the visible fields follow from column 1. Valider gathers the ticked
 * rows into the window's own list, which Executer copies back only when the window closes with OK.
 * FCopieRecherche is raised while code writes in the search box, so that the quick search ignores
 * the change.
 */
#include "ui/grids/SelectionMultiEnreg.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/QELStringGrid.h"
#include "ui/messages/QelMessageDlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Letters a to z upper-cased, nothing else changed.
QString MajusculesAscii(QString Texte)
{
    // Accented letters fall outside the tested range: "été" becomes "éTé", so a quick search for
    // "é" does not find "É".
    for (QChar &c : Texte)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return Texte;
}

// The button names the mode a click leads to, not the current one: it reads "Avancé >>>" while the
// simple mode is on.
const QString TexteAvance = u"Avancé >>>"_s;
const QString TexteSimplifie = u"Simplifié <<<"_s;

} // namespace

// --- the window ---

TFormSelectionMultiEnreg::TFormSelectionMultiEnreg(QWidget *Parent)
    : TQELForm(Parent, Qt::Dialog)
{
    setWindowTitle(u"Sélection"_s);
    auto *disposition = new QVBoxLayout(this);

    auto *haut = new QHBoxLayout;
    GroupeRecherche = new QGroupBox(u"Recherche"_s, this);
    auto *recherche = new QHBoxLayout(GroupeRecherche);
    EditRecherche = new QLineEdit(GroupeRecherche);
    EditRecherche->setObjectName(u"EditRecherche"_s);
    recherche->addWidget(EditRecherche);
    XPBitBtnAvance = new TXPBitBtn(TexteAvance, GroupeRecherche);
    XPBitBtnAvance->setObjectName(u"XPBitBtnAvance"_s);
    recherche->addWidget(XPBitBtnAvance);
    haut->addWidget(GroupeRecherche, 1);
    disposition->addLayout(haut);

    PanelFiltre = new QWidget(this);
    auto *filtre = new QVBoxLayout(PanelFiltre);
    filtre->setContentsMargins(0, 0, 0, 0);
    filtre->addWidget(new QLabel(u"Contenant les mots :"_s, PanelFiltre));
    MemoFiltre = new QPlainTextEdit(PanelFiltre);
    MemoFiltre->setObjectName(u"MemoFiltre"_s);
    MemoFiltre->setFixedHeight(48);
    filtre->addWidget(MemoFiltre);
    PanelFiltre->hide();
    disposition->addWidget(PanelFiltre);

    PanelSelection = new QWidget(this);
    auto *selection = new QHBoxLayout(PanelSelection);
    selection->setContentsMargins(0, 0, 0, 0);
    BoutonSelectTout = new TXPBitBtn(u"&Sélect. Tout"_s, PanelSelection);
    BoutonDeselectTout = new TXPBitBtn(u"&Désélect. Tout"_s, PanelSelection);
    selection->addWidget(BoutonSelectTout);
    selection->addWidget(BoutonDeselectTout);
    selection->addStretch();
    disposition->addWidget(PanelSelection);

    LabelAucunResultat = new QLabel(u"La sélection ne retourne aucun résultat."_s, this);
    LabelAucunResultat->hide();
    disposition->addWidget(LabelAucunResultat);

    QELStringGrid = new TQELStringGrid(this);
    QELStringGrid->setObjectName(u"QELStringGrid"_s);
    QELStringGrid->SetOptions(
        {goFixedVertLine, goFixedHorzLine, goVertLine, goColSizing, goEditing, goRowSelect});
    QELStringGrid->SetFixedCols(0);
    QELStringGrid->SetFixedRows(1);
    // Rows as high as their text in the window's font, with a little room: a fixed height cut the
    // letters under larger fonts.
    QELStringGrid->SetDefaultRowHeight(std::max(17, QELStringGrid->fontMetrics().height() + 4));
    QELStringGrid->SetTriActif(true);
    QELStringGrid->Colonnes().Add()->SetNature(ncCoche);
    QELStringGrid->SetColCount(1);
    // The title row plus one empty row, the shape the grid keeps when there is no record to show.
    QELStringGrid->SetRowCount(2);
    QELStringGrid->SetColWidths(0, 20);
    // Only the boxes change; the records' texts are shown, never edited.
    QELStringGrid->SurGetLectureSeule = [](TQELCustomStringGrid *, int ACol, int, bool &Value) {
        Value = ACol != 0;
    };
    // The rows alternate the theme's own two backgrounds, which its text colour reads on.
    QELStringGrid->SurCellGetProprietesAffichage = [](TQELCustomStringGrid *Grille, int ACol, int ARow,
                                                      QFont &, QBrush &ABrush, QPen &APen,
                                                      TGridDrawState Etat) {
        if (ACol == 0)
            return;
        const QPalette &p = Grille->palette();
        if (Etat.Contains(gdSelected)) {
            ABrush.setColor(p.color(QPalette::Highlight));
            APen.setColor(p.color(QPalette::HighlightedText));
        } else {
            // Row 0 holds the titles, so the first record is on row 1, which is odd and takes
            // Base; the second takes AlternateBase.
            ABrush.setColor(p.color(ARow % 2 == 1 ? QPalette::Base : QPalette::AlternateBase));
            APen.setColor(p.color(QPalette::Text));
        }
    };
    disposition->addWidget(QELStringGrid, 1);

    auto *bas = new QHBoxLayout;
    bas->addStretch();
    BoutonAnnuler = new TXPBitBtn(u"&Annuler"_s, this);
    BoutonOK = new TXPBitBtn(u"&OK"_s, this);
    BoutonOK->setDefault(true);
    bas->addWidget(BoutonAnnuler);
    bas->addWidget(BoutonOK);
    disposition->addLayout(bas);
    resize(560, 460);

    connect(BoutonOK, &QPushButton::clicked, this, &TFormSelectionMultiEnreg::Valider);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(XPBitBtnAvance, &QPushButton::clicked, this, [this] { ChangerMode(!FAvance); });
    connect(BoutonSelectTout, &QPushButton::clicked, this, [this] { SelectionnerTout(true); });
    connect(BoutonDeselectTout, &QPushButton::clicked, this, [this] { SelectionnerTout(false); });
    // textChanged also fires when code sets the text, unlike textEdited, which is why
    // RechercheRapide has to test FCopieRecherche.
    connect(EditRecherche, &QLineEdit::textChanged, this, &TFormSelectionMultiEnreg::RechercheRapide);
    connect(MemoFiltre, &QPlainTextEdit::textChanged, this, &TFormSelectionMultiEnreg::Filtrer);
    // This is tied to the selection model the grid has now. Giving the view another model would
    // replace that object, and the connection would have to be made again.
    connect(QELStringGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &Actuel) { LigneChoisie(Actuel.row()); });
    // A double click on a record's text toggles the box of its row. Column 0 is left to the grid's
    // own handling, and the title row and the empty row are refused.
    connect(QELStringGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &Index) {
        if (Index.column() != 0 && Index.row() >= QELStringGrid->FixedRows() &&
            !QELStringGrid->SansLigneDonnees())
            QELStringGrid->ChangerEtatCase(0, Index.row());
    });
}

// Leaving the advanced mode empties the filter box before hiding it. If it held words, the change
// runs Filtrer with an empty text, so they do not go on filtering from a box the user cannot see.
void TFormSelectionMultiEnreg::ChangerMode(bool Avance)
{
    FAvance = Avance;
    XPBitBtnAvance->setText(Avance ? TexteSimplifie : TexteAvance);
    if (!Avance)
        MemoFiltre->clear();
    PanelFiltre->setVisible(Avance);
}

// Resets the controls first, then the grid, and only then reads the records. Without a data set it
// stops at an empty grid with no message; with a data set but no record kept, it shows the "aucun
// résultat" label.
void TFormSelectionMultiEnreg::Charger()
{
    // Empty parts are kept: an empty filter gives a list of one empty text, so a record whose
    // identifier is empty is left out. The sort is required by the binary_search in the reading
    // loop.
    QStringList exclus = FValeurFiltre.split(u';');
    std::sort(exclus.begin(), exclus.end());

    MemoFiltre->clear();
    ChangerMode(FRechAvance);
    if (FRechAvance)
        MemoFiltre->setFocus();
    else
        EditRecherche->setFocus();
    GroupeRecherche->setTitle(FTitreRecherche.isEmpty() ? u"Recherche"_s : FTitreRecherche);
    setWindowTitle(FTitreFenetre.isEmpty() ? u"Sélection"_s : FTitreFenetre);
    PanelSelection->setVisible(FBoutonSelection);

    // The last search's text and verdict go with it.
    FCopieRecherche = true;
    EditRecherche->clear();
    FCopieRecherche = false;
    LabelAucunResultat->hide();
    TQELStringGrid &grille = *QELStringGrid;
    grille.EffacerFiltre();
    grille.Degrouper();
    // The counts drop before they grow, so that the columns and rows of the last load are not
    // carried over into this one.
    grille.SetRowCount(0);
    grille.SetColCount(1);
    grille.SetRowCount(2);
    TDataSet *donnees = FDataSource ? FDataSource->DataSet() : nullptr;
    if (!donnees)
        return;
    donnees->Open();
    // The data set may already be open and standing on a later record. The reading loop moves its
    // own cursor and leaves it at the end.
    donnees->First();

    std::vector<TField *> champs;
    for (int i = 0; i < donnees->FieldCount(); ++i) {
        TField *champ = donnees->Fields(i);
        if (!champ->Visible())
            continue;
        // Invisible fields take no column, so a column number is the rank among the visible fields
        // plus one, not the field's index.
        const int colonne = grille.ColCount();
        grille.SetColCount(colonne + 1);
        grille.SetCells(colonne, 0, champ->DisplayLabel());
        // A hidden identifier keeps its column at width 0 instead of being dropped, because
        // Valider reads column 1. Otherwise the width is 8 pixels per character: a DisplayWidth of
        // 10 gives 80.
        grille.SetColWidths(colonne, i == 0 && FCacherColID ? 0 : 8 * champ->DisplayWidth());
        champs.push_back(champ);
    }
    TField *identifiant = donnees->FieldCount() > 0 ? donnees->Fields(0) : nullptr;

    const QSet<QString> coches(FListeCoche.begin(), FListeCoche.end());
    // The rows are gathered first because their number is known only once the exclusions are
    // applied; the grid is then sized once.
    std::vector<QStringList> lignes;
    while (!donnees->Eof()) {
        const QString id = identifiant ? identifiant->AsString() : QString();
        if (!std::binary_search(exclus.begin(), exclus.end(), id)) {
            // The box is a cell like the others, with "-1" for ticked and "0" for clear.
            QStringList cellules{coches.contains(id) ? u"-1"_s : u"0"_s};
            for (TField *champ : champs)
                cellules << champ->DisplayText();
            lignes.push_back(std::move(cellules));
        }
        donnees->Next();
    }
    if (lignes.empty()) {
        LabelAucunResultat->show();
        return;
    }
    // One more row for the titles: three records give four rows, with the records on rows 1 to 3.
    grille.SetRowCount(int(lignes.size()) + 1);
    for (size_t i = 0; i < lignes.size(); ++i)
        grille.SetLigneCellules(int(i) + 1, lignes[i]);
    // FColonneFocus counts grid columns, so 1 is the first visible field. With four columns, 1 to
    // 3 are accepted, while 0 or 4 falls back to sorting on column 1.
    if (FColonneFocus >= 1 && FColonneFocus < grille.ColCount())
        grille.TrierGrille(FColonneFocus, u">"_s);
    else
        grille.TrierGrille(1, {});
    // The window opens on its first row with an empty search: the row it starts on is no search of the
    // user's, and its text left in the box read as one.
    FCopieRecherche = true;
    grille.SetRow(grille.FixedRows());
    EditRecherche->clear();
    FCopieRecherche = false;
}

// Column 2 exists only from three columns up. With just the box and a hidden identifier, the
// answer stays 1.
int TFormSelectionMultiEnreg::ColonneRecherche() const
{
    // The first column the user sees: the identifiers' one, hidden, is searched by no one.
    return FCacherColID && QELStringGrid->ColCount() > 2 ? 2 : 1;
}

// Goes down from the first record and stops at the first row that begins with the typed text: "du"
// is compared as "DU" with the first two letters of "Dupont". An empty search matches any row and
// so returns to the first; without a match the current row stays.
void TFormSelectionMultiEnreg::RechercheRapide()
{
    if (FCopieRecherche)
        return;
    const QString cherche = MajusculesAscii(EditRecherche->text().trimmed());
    TQELStringGrid &grille = *QELStringGrid;
    for (int r = grille.FixedRows(); r < grille.RowCount(); ++r)
        if (MajusculesAscii(grille.Cells(ColonneRecherche(), r)).left(cherche.size()) == cherche) {
            grille.SetRow(r);
            return;
        }
}

// Runs at each change of the filter box, including when code clears it, so the label follows what
// the filter leaves in the grid.
void TFormSelectionMultiEnreg::Filtrer()
{
    QELStringGrid->RechercherLigne(MemoFiltre->toPlainText(), -1);
    LabelAucunResultat->setVisible(QELStringGrid->SansLigneDonnees());
}

void TFormSelectionMultiEnreg::LigneChoisie(int ARow)
{
    // The row test also covers -1, the row of the invalid index Qt sends when no row is current.
    // While a widget named QELLiveGrid has the focus, the search box is left as it is.
    QWidget *focus = QApplication::focusWidget();
    if ((focus && focus->objectName() == u"QELLiveGrid"_s) || ARow < QELStringGrid->FixedRows())
        return;
    // The copy must not send the quick search to another row with the same beginning.
    FCopieRecherche = true;
    EditRecherche->setText(QELStringGrid->Cells(ColonneRecherche(), ARow));
    FCopieRecherche = false;
}

void TFormSelectionMultiEnreg::SelectionnerTout(bool Coche)
{
    TQELStringGrid &grille = *QELStringGrid;
    // The empty row left when nothing is shown is no record.
    if (grille.SansLigneDonnees())
        return;
    for (int r = grille.FixedRows(); r < grille.RowCount(); ++r)
        grille.SetBooleans(0, r, Coche);
    grille.viewport()->update();
}

// The filter must go before the loop, which sees only the rows the grid holds at that moment. The
// list is rebuilt from nothing: it comes out in the grid's row order, and an earlier identifier
// that matched no loaded record is dropped.
void TFormSelectionMultiEnreg::Valider()
{
    MemoFiltre->clear();
    EditRecherche->clear();
    TQELStringGrid &grille = *QELStringGrid;
    grille.EffacerFiltre();
    FListeCoche.clear();
    for (int r = grille.FixedRows(); r < grille.RowCount(); ++r)
        if (grille.Booleans(0, r))
            FListeCoche << grille.Cells(1, r);
    accept();
}

// --- the component ---

TSelectionMultiEnreg::TSelectionMultiEnreg(TComponent *Owner)
    : TComponent(Owner)
    , FFenetre(std::make_unique<TFormSelectionMultiEnreg>())
{}

// Called here while the object is still whole: once the base destructor runs, this class's
// overrides and fields no longer exist.
TSelectionMultiEnreg::~TSelectionMultiEnreg()
{
    NotifyDestruction();
}

// The source is not owned, only watched. The old one is released before the new one is registered,
// and setting the same source again leaves its registration alone.
void TSelectionMultiEnreg::SetDataSource(TDataSource *Valeur)
{
    if (FDataSource == Valeur)
        return;
    if (FDataSource)
        RemoveFreeNotification(FDataSource);
    FDataSource = Valeur;
    if (FDataSource)
        FreeNotification(FDataSource);
}

// Forgets a source that is being destroyed, so the pointer does not outlive it; Executer then
// gives its warning as if none had been set.
void TSelectionMultiEnreg::Notification(TComponent *Component, TOperation Operation)
{
    if (Operation == opRemove && Component == FDataSource)
        FDataSource = nullptr;
    TComponent::Notification(Component, Operation);
}

QString TSelectionMultiEnreg::Coche() const
{
    QString texte;
    for (const QString &id : FListeCoche)
        texte += id + u';';
    return texte;
}

void TSelectionMultiEnreg::SetCoche(const QString &Valeur)
{
    // Coche ends its text with ";", which would come back as an extra empty identifier: "3;7;"
    // must give "3" and "7" only.
    FListeCoche = Valeur.split(u';', Qt::SkipEmptyParts);
}

// The window is kept from one call to the next, so every setting is copied again each time. Ticks
// left by a cancelled run are overwritten here by the component's own list. The window returned
// still belongs to the component.
TFormSelectionMultiEnreg &TSelectionMultiEnreg::Preparer()
{
    TFormSelectionMultiEnreg &f = *FFenetre;
    f.FCacherColID = FCacherColID;
    f.FValeurFiltre = FValeurFiltre;
    f.FDataSource = FDataSource;
    f.FTitreRecherche = FTitreRecherche;
    f.FTitreFenetre = FTitreFenetre;
    f.FRechAvance = FRechAvance;
    f.FColonneFocus = FColonneFocus;
    f.FBoutonSelection = FBoutonSelection;
    f.FListeCoche = FListeCoche;
    f.Charger();
    return f;
}

bool TSelectionMultiEnreg::Executer()
{
    // A source without a data set has nothing to offer either.
    if (!FDataSource || !FDataSource->DataSet()) {
        QelMessageDlg::Afficher(u"Aucun DataSource sélectionné ! "_s, mtWarning, {mbOK}, 0, mrOk);
        return false;
    }
    TFormSelectionMultiEnreg &f = Preparer();
    // Half the window's size is taken from the centre of the usable area: on 1920 by 1040 at the
    // origin, a 560 by 460 window goes to 959 - 279 = 680 and 519 - 229 = 290.
    if (const QScreen *ecran = QApplication::primaryScreen())
        f.move(ecran->availableGeometry().center() - f.rect().center());
    if (f.exec() != mrOk)
        return false;
    FListeCoche = f.FListeCoche;
    return true;
}
