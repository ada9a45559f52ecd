/*
 * Shows rows of text, icons, progress bars and merged cells, optionally grouped under expandable
 * nodes, in a string grid. The rows live in FLignes; Afficher flattens them into FAffichage, a
 * list of index pairs, and copies their texts to the base grid. Drawing, clicks and searches turn
 * a grid row back into its model row through LigneAffichee. Columns come first, since rows are
 * sized to them, and a change to FLignes must be followed by Afficher, or the pairs no longer
 * match the rows.
 */
#include "app/windows/GrilleSuperviseur.h"

#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsStyle.h"
#include "base/theme/QELUtilsTheme.h"
#include "ui/grids/QELDessiner.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Room beside a title: its own margins and the sort icon.
constexpr int MargeTitre = 20;
// A row's height at the application's font.
constexpr int HauteurLigne = 25;
// Room above and below a cell's text.
constexpr int MargeLigne = 6;

// A sortable form of a cell: a kind (0 number, 1 text) and its value.
struct TCle
{
    // Compared before the value, so in ascending order numbers and dates come before text.
    int Sorte = 1;
    qint64 Nombre = 0;
    QString Texte;
};

// The number written by the N ASCII digits of T from Debut; false when one of them is no such digit.
bool Chiffres(QStringView T, qsizetype Debut, qsizetype N, qint64 &Valeur)
{
    // Reset here and filled digit by digit, so after a false return it may hold a partial number;
    // use it only on true.
    Valeur = 0;
    for (qsizetype i = Debut; i < Debut + N; ++i) {
        const char16_t c = T[i].unicode();
        // The index is not checked: CleDe tests the text's size before it calls this.
        if (c < u'0' || c > u'9')
            return false;
        Valeur = Valeur * 10 + (c - u'0');
    }
    return true;
}

// Read by hand rather than by regular expressions: a grid's sort makes a key of each of its rows.
TCle CleDe(const QString &Cellule)
{
    const QString t = Cellule.trimmed();
    TCle cle;
    qint64 jour = 0;
    qint64 mois = 0;
    qint64 annee = 0;
    // "MM/YYYY"
    if (t.size() == 7 && t[2] == u'/' && Chiffres(t, 0, 2, mois) && Chiffres(t, 3, 4, annee)) {
        cle.Sorte = 0;
        // A month takes day 00 on the scale of full dates: "03/2024" gives (202400 + 3) * 100 =
        // 20240300, just before "01/03/2024" at 20240301.
        cle.Nombre = (annee * 100 + mois) * 100;
        return cle;
    }
    // "dd/mm/yyyy"
    if (t.size() == 10 && t[2] == u'/' && t[5] == u'/' && Chiffres(t, 0, 2, jour) &&
        Chiffres(t, 3, 2, mois) && Chiffres(t, 6, 4, annee)) {
        cle.Sorte = 0;
        // Year first, so that numeric order is date order: "15/03/2024" gives 20240000 + 300 + 15
        // = 20240315.
        cle.Nombre = annee * 10000 + mois * 100 + jour;
        return cle;
    }
    bool ok = false;
    // The whole text must be an integer that fits 64 bits. An empty cell or a decimal such as
    // "1.5" fails and is sorted as text.
    const qint64 n = t.toLongLong(&ok);
    if (ok) {
        cle.Sorte = 0;
        cle.Nombre = n;
        return cle;
    }
    // Lowered once in the key, so that comparisons ignore case without converting again.
    cle.Texte = t.toLower();
    return cle;
}

int ComparerCles(const TCle &A, const TCle &B)
{
    if (A.Sorte != B.Sorte)
        return A.Sorte - B.Sorte;
    // Compared rather than subtracted: the difference of two 64-bit values may not fit the int
    // returned.
    if (A.Sorte == 0)
        return A.Nombre < B.Nombre ? -1 : (A.Nombre > B.Nombre ? 1 : 0);
    return A.Texte.localeAwareCompare(B.Texte);
}

// The rows in the order of their cells in ACol, equal cells keeping their order. Each cell's key is
// worked out once, not at every comparison: a sort compares each row about log2(n) times.
void TrierLignes(std::vector<TLigneGrille> &Lignes, int ACol, bool Croissant)
{
    std::vector<TCle> cles;
    cles.reserve(Lignes.size());
    for (const TLigneGrille &l : Lignes)
        cles.push_back(CleDe(l.Cellule(ACol)));
    // Indices are sorted instead of rows, so cles and Lignes stay aligned during the sort and each
    // row, with its lists and children, is moved just once at the end.
    std::vector<size_t> ordre(Lignes.size());
    for (size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(), [&](size_t A, size_t B) {
        const int c = ComparerCles(cles[A], cles[B]);
        // Descending order tests for greater instead of reversing an ascending result, which would
        // also reverse the equal rows.
        return Croissant ? c < 0 : c > 0;
    });
    std::vector<TLigneGrille> triees;
    triees.reserve(Lignes.size());
    // Each index occurs once in ordre, so no row is read after it was moved from.
    for (const size_t i : ordre)
        triees.push_back(std::move(Lignes[i]));
    Lignes = std::move(triees);
}

} // namespace

// Gives callers the same order as a title sort. Both keys are built anew at each call, which is
// why TrierLignes keeps its own.
int ComparerCellules(const QString &A, const QString &B)
{
    return ComparerCles(CleDe(A), CleDe(B));
}

// Only grows the lists: a row that already has more cells keeps them. New icons get -1, because 0
// is a valid icon index.
void TLigneGrille::Dimensionner(int NbColonnes)
{
    // Grown in one step: rows are built by the thousand. The bars are read by value() and grow only
    // on the rows that show one.
    if (Cellules.size() < NbColonnes)
        Cellules.resize(NbColonnes);
    if (Icones.size() < NbColonnes)
        Icones.resize(NbColonnes, -1);
}

// Col must not be negative. The row grows as needed, so a bar can be set before the row is handed
// to the grid.
void TLigneGrille::PoserBarre(int Col, int Valeur, int Total)
{
    Dimensionner(Col + 1);
    if (Barres.size() <= Col)
        Barres.resize(Col + 1);
    // Avoids a division by zero and also removes a bar set earlier on this cell.
    if (Total <= 0) {
        Cellules[Col].clear();
        Barres[Col] = TBarreGrille();
        return;
    }
    // The cell holds the percentage, which the sort then uses: 2 of 3 gives "67". It is not
    // capped, so 5 of 4 gives "125". Converting to double first keeps the product from overflowing
    // an int.
    Cellules[Col] = QString::number(qRound(double(Valeur) * 100.0 / Total));
    Barres[Col] = TBarreGrille{Valeur, Total};
}

TGrilleSuperviseur::TGrilleSuperviseur(QWidget *Parent)
    : TQELStringGrid(Parent)
{
    SetFixedCols(1);
    SetFixedRows(1);
    SetDefaultRowHeight(HauteurLigne);
    SetTriActif(false);
    TGridOptions options = Options();
    options.Include(goRowSelect);
    options.Include(goColSizing);
    options.Include(goFixedColClick);
    options.Include(goFixedRowClick);
    SetOptions(options);
    // Bold is set before the selection test, so a selected cell keeps it. The brush and pen of a
    // selected cell are left as the grid passed them.
    SurCellGetProprietesAffichage = [this](TQELCustomStringGrid *, int ACol, int ARow, QFont &Police,
                                           QBrush &Pinceau, QPen &Crayon, TGridDrawState Etat) {
        if (ARow < FixedRows() || ACol < FixedCols())
            return;
        if (ACol < FColonnes.size() && FColonnes.at(ACol).Gras)
            Police.setBold(true);
        if (Etat.Contains(gdSelected))
            return;
        TColor couleur = CouleurCellule(ACol, ARow);
        if (couleur == clDefault)
            couleur = CouleurBande(ARow);
        Pinceau = QBrush(Couleurs::VersQColor(Couleurs::ColorToRGB(couleur)));
        // A row's own colour is chosen for the light theme: the text stays readable on it in both.
        Crayon.setColor(QELUtilsStyle::CouleurLisible(Crayon.color(), Pinceau.color()));
    };
    // The order matters: DessinerCelluleSpeciale may fill the whole cell, so DessinerSupplement
    // paints after it. The LigneAffichee test keeps the blank row of an empty grid from reaching
    // subclasses.
    SurDessinCellule = [this](TQELCustomStringGrid *, int ACol, int ARow, QPainter &Canvas,
                              const QRect &ARect, TGridDrawState Etat) {
        DessinerCelluleSpeciale(Canvas, ACol, ARow, ARect, Etat);
        if (ACol >= FixedCols() && ARow >= FixedRows() && LigneAffichee(ARow))
            DessinerSupplement(Canvas, ACol, ARow, ARect);
        return true;
    };
    SurAffichageBouton = [this](TQELCustomStringGrid *, int ACol, int ARow) {
        return ARow >= FixedRows() && !Cells(ACol, ARow).trimmed().isEmpty() && LigneAffichee(ARow);
    };
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // change the cursor on a plain hover.
    setMouseTracking(true);
}

// Replaces the columns and leaves a single data row. FLignes and the sort column are not touched,
// so rows are to be given after this call, when PoserLignes can size them to the new columns.
void TGrilleSuperviseur::DefinirColonnes(const QList<TColonneGrille> &Colonnes)
{
    FColonnes = Colonnes;
    SetColCount(int(Colonnes.size()));
    SetRowCount(FixedRows() + 1);
    // "this->" is needed because the parameter Colonnes hides the base grid's method of that name.
    this->Colonnes().Clear();
    for (int c = 0; c < Colonnes.size(); ++c) {
        TQELCustomStringGridColonne *colonne = this->Colonnes().Add();
        colonne->SetNature(ncChaine);
        SetCells(c, 0, Colonnes.at(c).Titre);
        // Changes the grid's own copy, not the caller's list. With a title 70 pixels wide, a width
        // of 64 becomes 90; a width of 0 or a blank title is left alone.
        TColonneGrille &def = FColonnes[c];
        if (!def.Cachee && def.Largeur > 0 && !def.Titre.trimmed().isEmpty())
            def.Largeur = qMax(def.Largeur, fontMetrics().horizontalAdvance(def.Titre) + MargeTitre);
        // -1 hides the column; SuivrePolice and Afficher test the width before they resize, so
        // that it stays hidden.
        SetColWidths(c, def.Cachee ? -1 : LargeurColonne(c));
    }
    SuivrePolice();
}

// Ratio of the two font heights: 24 against 16 gives 1.5. A height of 0 falls back to 1, which
// leaves sizes as defined.
double TGrilleSuperviseur::Echelle() const
{
    const double application = QFontMetricsF(QApplication::font(this)).height();
    return application > 0 ? QFontMetricsF(font()).height() / application : 1.0;
}

// ACol must be a defined column. At a scale of 1.5 a width of 64 becomes 96. The title is measured
// in the current font, so it needs no scaling.
int TGrilleSuperviseur::LargeurColonne(int ACol) const
{
    const TColonneGrille &def = FColonnes.at(ACol);
    int largeur = int(std::lround(def.Largeur * Echelle()));
    if (def.Largeur > 0 && !def.Titre.trimmed().isEmpty())
        largeur = qMax(largeur, fontMetrics().horizontalAdvance(def.Titre) + MargeTitre);
    return largeur;
}

// The larger of two heights wins: at a scale of 1.5 with a font 24 pixels high, round(37.5) = 38
// beats 24 + 6 = 30. Widths are computed afresh, so one set by dragging a column is replaced.
void TGrilleSuperviseur::SuivrePolice()
{
    SetDefaultRowHeight(
        qMax(int(std::lround(HauteurLigne * Echelle())), fontMetrics().height() + MargeLigne));
    // A column the grid hides (-1) stays hidden.
    for (int c = 0; c < FColonnes.size(); ++c)
        if (!FColonnes.at(c).Cachee && ColWidths(c) >= 0)
            SetColWidths(c, FColonnes.at(c).Entiere ? qMax(LargeurColonne(c), LargeurContenu(c))
                                                    : LargeurColonne(c));
}

// The font can change before any column is defined; DefinirColonnes calls SuivrePolice itself, so
// nothing is lost by skipping it here.
void TGrilleSuperviseur::changeEvent(QEvent *Event)
{
    TQELStringGrid::changeEvent(Event);
    if (Event->type() == QEvent::FontChange && !FColonnes.isEmpty())
        SuivrePolice();
}

// Measures the texts held by the grid, so children of a collapsed node do not count. Cells of a
// Gras column are measured in bold, as they are drawn, and the title in the plain font. The
// title's margin is missing here, so callers take the larger of this and LargeurColonne.
int TGrilleSuperviseur::LargeurContenu(int ACol) const
{
    QFont police = font();
    police.setBold(ACol < FColonnes.size() && FColonnes.at(ACol).Gras);
    const QFontMetrics metriques(police);
    int largeur = fontMetrics().horizontalAdvance(Cells(ACol, 0));
    for (int r = FixedRows(); r < RowCount(); ++r) {
        int texte = metriques.horizontalAdvance(Cells(ACol, r));
        // An icon takes the cell's left end.
        if (const TLigneGrille *l = LigneAffichee(r); l && l->Icone(ACol) >= 0)
            texte += 26;
        largeur = qMax(largeur, texte);
    }
    // The cell's text stands 3 pixels in from each side.
    return largeur + 8;
}

void TGrilleSuperviseur::SetIconeCoin(int Valeur)
{
    FIconeCoin = Valeur;
    viewport()->update();
}

// Ignores case, and the first column wins when two share a name. The -1 of an unknown name can be
// passed to Cellule or Icone, which then answer an empty text or -1.
int TGrilleSuperviseur::Col(const QString &Nom) const
{
    for (int c = 0; c < FColonnes.size(); ++c)
        if (FColonnes.at(c).Nom.compare(Nom, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Leaves FAffichage with the pairs of the previous rows, so LigneAffichee must not be used until
// Afficher has run. Only direct children are sized, since only one level is ever shown.
void TGrilleSuperviseur::PoserLignes(std::vector<TLigneGrille> Lignes)
{
    FLignes = std::move(Lignes);
    for (TLigneGrille &l : FLignes) {
        l.Dimensionner(int(FColonnes.size()));
        for (TLigneGrille &e : l.Enfants)
            e.Dimensionner(int(FColonnes.size()));
    }
}

void TGrilleSuperviseur::SetLignes(std::vector<TLigneGrille> Lignes)
{
    PoserLignes(std::move(Lignes));
    Afficher();
}

void TGrilleSuperviseur::SetLignesTriees(std::vector<TLigneGrille> Lignes)
{
    PoserLignes(std::move(Lignes));
    if (EstTrie())
        TrierLignesSelonTri();
    Afficher();
}

// Rebuilds the shown rows from scratch. An expanded node with two children followed by a plain row
// gives the pairs (0,-1), (0,0), (0,1), (1,-1); collapsed, the node leaves (0,-1), (1,-1).
void TGrilleSuperviseur::Afficher()
{
    const int courante = Row();
    FAffichage.clear();
    for (int i = 0; i < int(FLignes.size()); ++i) {
        FAffichage.emplace_back(i, -1);
        if (FLignes[size_t(i)].Noeud && FLignes[size_t(i)].Etendu)
            for (int e = 0; e < int(FLignes[size_t(i)].Enfants.size()); ++e)
                FAffichage.emplace_back(i, e);
    }
    const int n = int(FAffichage.size());
    // An empty model still keeps one data row, blanked just below. It has no pair in FAffichage,
    // so LigneAffichee answers null for it.
    SetRowCount(FixedRows() + qMax(1, n));
    if (n == 0)
        SetLigneCellules(FixedRows(), QStringList());
    {
        // The views hear of the rows once, below, rather than row by row.
        const QSignalBlocker bloqueur(model());
        for (int r = 0; r < n; ++r) {
            const TLigneGrille *ligne = LigneAffichee(FixedRows() + r);
            if (ligne->FusionNb <= 1) {
                SetLigneCellules(FixedRows() + r, ligne->Cellules);
                continue;
            }
            // Merged cells are painted as one by DessinerCelluleSpeciale; the grid holds their text once.
            QStringList cellules = ligne->Cellules;
            // Blanks a copy, so the model keeps the covered texts. The merged range must fit
            // within the row's cells, because they are indexed directly.
            for (int c = ligne->FusionCol + 1; c < ligne->FusionCol + ligne->FusionNb; ++c)
                cellules[c].clear();
            SetLigneCellules(FixedRows() + r, cellules);
        }
    }
    // The blocker has gone out of scope, so this signal reaches the views. It must span all the
    // rows written above, or some would keep showing old text.
    if (n > 0 && ColCount() > 0)
        Q_EMIT model()->dataChanged(model()->index(FixedRows(), 0),
                                    model()->index(FixedRows() + n - 1, ColCount() - 1));
    // Restores the row number, not the record: after a sort or a collapse another record may stand
    // there.
    if (courante >= FixedRows() && courante < RowCount())
        SetRow(courante);
    for (int c = 0; c < FColonnes.size(); ++c)
        if (FColonnes.at(c).Entiere && ColWidths(c) > 0)
            SetColWidths(c, qMax(LargeurColonne(c), LargeurContenu(c)));
    // Runs once texts, current row and widths are set, so an override can read them. An override
    // that calls Afficher without a condition would recurse endlessly.
    ApresAffichage();
    viewport()->update();
}

// With one fixed row, grid row 3 is pair 2 of FAffichage. The pointer leads into FLignes or a
// node's Enfants, so do not keep it across a sort or a replacement of the rows.
TLigneGrille *TGrilleSuperviseur::LigneAffichee(int ARow)
{
    const int i = ARow - FixedRows();
    if (i < 0 || i >= int(FAffichage.size()))
        return nullptr;
    const auto [haut, enfant] = FAffichage[size_t(i)];
    TLigneGrille &l = FLignes[size_t(haut)];
    return enfant < 0 ? &l : &l.Enfants[size_t(enfant)];
}

const TLigneGrille *TGrilleSuperviseur::LigneAffichee(int ARow) const
{
    // The cast only reuses the lookup above, which changes nothing, and the result is const again.
    return const_cast<TGrilleSuperviseur *>(this)->LigneAffichee(ARow);
}

// Reads the model rather than the grid, so a cell covered by a merge still gives its own text. An
// unknown column or a row without a model row gives an empty string.
QString TGrilleSuperviseur::Valeur(const QString &NomCol, int ARow) const
{
    const TLigneGrille *l = LigneAffichee(ARow);
    return l ? l->Cellule(Col(NomCol)) : QString();
}

int TGrilleSuperviseur::IconeCellule(int ACol, int ARow) const
{
    const TLigneGrille *l = LigneAffichee(ARow);
    return l ? l->Icone(ACol) : -1;
}

TBarreGrille TGrilleSuperviseur::Barre(int ACol, int ARow) const
{
    const TLigneGrille *l = LigneAffichee(ARow);
    // Barres may be shorter than the row, as it grows only where a bar is set; value() then gives
    // a bar with Total 0, which means none.
    return l ? l->Barres.value(ACol) : TBarreGrille();
}

bool TGrilleSuperviseur::TriAutorise(int ACol) const
{
    return ACol >= FixedCols() && ACol < FColonnes.size() && FColonnes.at(ACol).Triable;
}

// A column out of range is ignored and the former sort stays. TriAutorise is not consulted here,
// only on a title click, so code can sort on a column closed to the user.
void TGrilleSuperviseur::Trier(int ACol, bool Croissant)
{
    if (ACol < 0 || ACol >= FColonnes.size())
        return;
    FColTri = ACol;
    FCroissant = Croissant;
    TrierLignesSelonTri();
    Afficher();
}

void TGrilleSuperviseur::TrierLignesSelonTri()
{
    // A single node is enough to keep the top rows in their given order; then only children are
    // sorted, those of collapsed nodes included, so they are in order when expanded.
    const bool noeuds =
        std::any_of(FLignes.begin(), FLignes.end(), [](const TLigneGrille &l) { return l.Noeud; });
    if (noeuds) {
        for (TLigneGrille &l : FLignes)
            TrierLignes(l.Enfants, FColTri, FCroissant);
    } else {
        TrierLignes(FLignes, FColTri, FCroissant);
    }
}

// SurNoeud is called after the display, so a handler sees the new rows. It is also called when the
// node already was in the requested state.
void TGrilleSuperviseur::DeroulerNoeud(int IndexHaut, bool Etendu)
{
    if (IndexHaut < 0 || IndexHaut >= int(FLignes.size()) || !FLignes[size_t(IndexHaut)].Noeud)
        return;
    FLignes[size_t(IndexHaut)].Etendu = Etendu;
    Afficher();
    if (SurNoeud)
        SurNoeud(IndexHaut, Etendu);
}

// Displays once for all the nodes and, unlike DeroulerNoeud, does not call SurNoeud.
void TGrilleSuperviseur::DeroulerTout(bool Etendu)
{
    for (TLigneGrille &l : FLignes)
        if (l.Noeud)
            l.Etendu = Etendu;
    Afficher();
}

int TGrilleSuperviseur::NoeudALaLigne(int ARow) const
{
    const int i = ARow - FixedRows();
    // A second index of 0 or more is a child's row, which is never treated as a node itself.
    if (i < 0 || i >= int(FAffichage.size()) || FAffichage[size_t(i)].second >= 0)
        return -1;
    return FLignes[size_t(FAffichage[size_t(i)].first)].Noeud ? FAffichage[size_t(i)].first : -1;
}

// Looks for the top row's own pair and does not test Noeud, so a plain top row is found as well.
int TGrilleSuperviseur::LigneDuNoeud(int IndexHaut) const
{
    for (int i = 0; i < int(FAffichage.size()); ++i)
        if (FAffichage[size_t(i)] == std::make_pair(IndexHaut, -1))
            return FixedRows() + i;
    return -1;
}

// Does not wrap round, and a Debut outside the shown rows gives -1 at once. Children of collapsed
// nodes are not searched. With Partiel, an empty Texte matches the first accepted row, provided
// Colonnes is not empty.
int TGrilleSuperviseur::Chercher(const QString &Texte, const QList<int> &Colonnes, int Debut, bool Arriere,
                                 bool Partiel, const std::function<bool(int)> &Accepter) const
{
    const int premiere = FixedRows();
    const int derniere = FixedRows() + NbLignesAffichees() - 1;
    for (int r = Debut; r >= premiere && r <= derniere; r += Arriere ? -1 : 1) {
        if (Accepter && !Accepter(r))
            continue;
        // Never null here: the loop stays within the rows counted by FAffichage.
        const TLigneGrille *l = LigneAffichee(r);
        for (int c : Colonnes) {
            const QString cellule = l->Cellule(c);
            if (Partiel ? cellule.contains(Texte, Qt::CaseInsensitive)
                        : cellule.compare(Texte, Qt::CaseInsensitive) == 0)
                return r;
        }
    }
    return -1;
}

QString TGrilleSuperviseur::Hint(int, int) const
{
    return {};
}

bool TGrilleSuperviseur::CurseurMain(int, int) const
{
    return false;
}

TColor TGrilleSuperviseur::CouleurCellule(int, int) const
{
    return clDefault;
}

TColor TGrilleSuperviseur::CouleurBande(int ARow) const
{
    const TColor primaire = QELUtilsTheme::ObtenirCouleurFondCellule(QELUtilsTheme::atcNormal, Color());
    // Counted from the first data row: with one fixed row, row 1 gives 0 and the primary colour,
    // row 2 gives 1 and the other. The band follows the position shown, not the record.
    return (ARow - FixedRows()) % 2 == 0 ? primaire : CouleurLignePaireEffective();
}

// Three cases in order: a title, the corner, then a node's box in column 0. A title that may not
// be sorted stops at once, without reaching SurTri.
void TGrilleSuperviseur::FixedCellClick(int ACol, int ARow)
{
    TQELCustomStringGrid::FixedCellClick(ACol, ARow);
    if (ARow == 0 && ACol >= FixedCols()) {
        if (!TriAutorise(ACol))
            return;
        // A first click on a column sorts it ascending; another click on the same column reverses
        // it.
        Trier(ACol, ACol == FColTri ? !FCroissant : true);
        if (SurTri)
            SurTri(ACol);
        return;
    }
    if (ACol == 0 && ARow == 0) {
        if (SurClicCellule)
            SurClicCellule(0, 0);
        return;
    }
    const int noeud = NoeudALaLigne(ARow);
    // NoeudALaLigne gives an index into FLignes, not a grid row, which is what DeroulerNoeud
    // expects.
    if (ACol == 0 && noeud >= 0)
        DeroulerNoeud(noeud, !FLignes[size_t(noeud)].Etendu);
}

bool TGrilleSuperviseur::viewportEvent(QEvent *Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto *aide = static_cast<QHelpEvent *>(Event);
        const QModelIndex i = indexAt(aide->pos());
        const QString texte = i.isValid() ? Hint(i.column(), i.row()) : QString();
        // Without a hint of its own, a cell cut short shows its whole text.
        if (texte.isEmpty())
            return TQELStringGrid::viewportEvent(Event);
        QToolTip::showText(aide->globalPos(), texte, viewport());
        return true;
    }
    return TQELStringGrid::viewportEvent(Event);
}

void TGrilleSuperviseur::mouseMoveEvent(QMouseEvent *Event)
{
    const QModelIndex i = indexAt(Event->position().toPoint());
    viewport()->setCursor(i.isValid() && CurseurMain(i.column(), i.row()) ? Qt::PointingHandCursor
                                                                          : Qt::ArrowCursor);
    TQELStringGrid::mouseMoveEvent(Event);
}

void TGrilleSuperviseur::mouseReleaseEvent(QMouseEvent *Event)
{
    // The cell and its button are worked out before the base handler runs, so the click is judged
    // on the grid as it stood at the release.
    const QModelIndex i = indexAt(Event->position().toPoint());
    const bool surBouton = i.isValid() && AfficheBouton(i.column(), i.row()) &&
                           RectBouton(visualRect(i)).contains(Event->position().toPoint());
    TQELStringGrid::mouseReleaseEvent(Event);
    // Fixed cells are left out, because CliquerCellule would pass them to FixedCellClick. A
    // release on the cell's button does not count as a click on the cell.
    if (Event->button() == Qt::LeftButton && i.isValid() && !surBouton && !IsFixedCell(i.column(), i.row()))
        CliquerCellule(i.column(), i.row());
}

void TGrilleSuperviseur::CliquerCellule(int ACol, int ARow)
{
    if (IsFixedCell(ACol, ARow))
        FixedCellClick(ACol, ARow);
    else if (SurClicCellule)
        SurClicCellule(ACol, ARow);
}

// Must agree with the drawing in DessinerCelluleSpeciale, which calls it. A merge starting at
// column 2 over 3 columns covers 2, 3 and 4. Column 0 is excluded, as it carries the node boxes.
bool TGrilleSuperviseur::CelluleRecouverte(int ACol, int ARow) const
{
    const TLigneGrille *l = ACol == 0 ? nullptr : LigneAffichee(ARow);
    if (!l)
        return false;
    const bool fusion = l->FusionNb > 1 && ACol >= l->FusionCol && ACol < l->FusionCol + l->FusionNb;
    const int colonne = fusion ? l->FusionCol : ACol;
    return fusion || l->Barres.value(colonne).Total > 0 || l->Icone(colonne) >= 0;
}

// Handles the corner, then the node box, then covered data cells, and returns without painting for
// the others. Among covered cells a merge comes before a bar, and a bar before an icon.
void TGrilleSuperviseur::DessinerCelluleSpeciale(QPainter &Canvas, int ACol, int ARow, const QRect &ARect,
                                                 TGridDrawState Etat)
{
    if (ACol == 0 && ARow == 0 && FIconeCoin >= 0) {
        // At most 16 pixels, and 2 less than the cell's shorter side, so the icon does not touch
        // the edges.
        const int cote = qMin(16, qMin(ARect.width(), ARect.height()) - 2);
        QELDessiner::Image(Canvas,
                           QRect(ARect.center().x() - cote / 2, ARect.center().y() - cote / 2, cote, cote),
                           FIconeCoin, FImages, false);
        return;
    }
    // The title row and the blank row of an empty grid have no model row and end here.
    const TLigneGrille *l = LigneAffichee(ARow);
    if (!l)
        return;
    if (ACol == 0) {
        // A node without children gets no box, since expanding it would show nothing.
        if (!l->Noeud || l->Enfants.empty())
            return;
        // The node's box: "-" expanded, "+" collapsed.
        const QRect boite(ARect.center().x() - 4, ARect.center().y() - 4, 9, 9);
        Canvas.save();
        Canvas.setPen(palette().color(QPalette::Text));
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(boite);
        Canvas.drawLine(boite.left() + 2, boite.center().y(), boite.right() - 2, boite.center().y());
        if (!l->Etendu)
            Canvas.drawLine(boite.center().x(), boite.top() + 2, boite.center().x(), boite.bottom() - 2);
        Canvas.restore();
        return;
    }
    // What CelluleRecouverte foresees (this class's, whatever a subclass answers): the cell filled
    // whole, then drawn.
    if (!TGrilleSuperviseur::CelluleRecouverte(ACol, ARow))
        return;
    const bool fusion = l->FusionNb > 1 && ACol >= l->FusionCol && ACol < l->FusionCol + l->FusionNb;
    // Every cell of a merge takes its icon and colour from the range's first column, so that the
    // parts look like one cell.
    const int colonne = fusion ? l->FusionCol : ACol;
    const TBarreGrille barre = l->Barres.value(colonne);
    const int icone = l->Icone(colonne);
    Canvas.save();
    const bool selection = Etat.Contains(gdSelected);
    TColor fond = CouleurCellule(colonne, ARow);
    if (fond == clDefault)
        fond = CouleurBande(ARow);
    // The text colours below are chosen against this same background, so the two must change
    // together.
    const QColor couleurFond =
        selection ? palette().color(QPalette::Highlight)
                  : QELUtilsStyle::FondSelonTheme(Couleurs::VersQColor(Couleurs::ColorToRGB(fond)),
                                                  palette().color(QPalette::Base));
    Canvas.fillRect(ARect, couleurFond);
    if (fusion) {
        // Each cell of the range paints its part of the whole range.
        QRect zone = ARect;
        // Cells with an empty rectangle are skipped, so that they do not count in the merged zone.
        for (int c = l->FusionCol; c < l->FusionCol + l->FusionNb; ++c)
            if (const QRect r = CellRect(c, ARow); !r.isEmpty())
                zone = zone.united(r);
        // Each cell draws the whole text from the same origin but shows only its own part; without
        // the clip it would paint over its neighbours.
        Canvas.setClipRect(ARect);
        const int cote = qMin(20, ARect.height() - 4);
        int gauche = zone.left() + 2;
        if (icone >= 0) {
            QELDessiner::Image(Canvas, QRect(gauche, zone.top() + (zone.height() - cote) / 2, cote, cote),
                               icone, FImages, selection);
            gauche += cote + 4;
        }
        Canvas.setPen(selection
                          ? palette().color(QPalette::HighlightedText)
                          : QELUtilsStyle::CouleurLisible(palette().color(QPalette::Text), couleurFond));
        DessinerTexte(Canvas, ACol, ARow, QRect(gauche, zone.top(), zone.right() - gauche, zone.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, l->Cellule(l->FusionCol));
        Canvas.restore();
        return;
    }
    if (barre.Total > 0) {
        // The fill follows the percentage in the cell's text, while the caption uses barre. A text
        // that is no integer counts as 0.
        const int pourcent = Cells(ACol, ARow).toInt();
        const QRect exterieur = ARect.adjusted(3, 3, -3, -3);
        Canvas.setPen(palette().color(QPalette::Text));
        // drawRect with a thin pen covers one pixel more than the rectangle's width and height,
        // hence the -1.
        Canvas.drawRect(exterieur.adjusted(0, 0, -1, -1));
        // In a cell 66 pixels wide the frame takes 60 and its inside 58, so 50 % fills 29. The
        // bound keeps a percentage above 100 within the frame.
        const int largeur = int(std::trunc((exterieur.width() - 2) * qBound(0, pourcent, 100) / 100.0));
        if (largeur > 0)
            Canvas.fillRect(QRect(exterieur.left() + 1, exterieur.top() + 1, largeur, exterieur.height() - 2),
                            palette().color(QPalette::Highlight).lighter(150));
        Canvas.setBrush(QBrush(couleurFond, Qt::NoBrush));
        QELDessiner::Texte(Canvas, ARect, u"%1/%2"_s.arg(barre.Valeur).arg(barre.Total), false, taCenter,
                           clWindowText, false, true);
    } else {
        // Neither a merge nor a bar applies here, so icone is at least 0. In a row 25 pixels high
        // the side is min(20, 21) = 20 and the text starts at 26, the room LargeurContenu counts.
        const int cote = qMin(20, ARect.height() - 4);
        const QRect carre(ARect.left() + 2, ARect.top() + (ARect.height() - cote) / 2, cote, cote);
        QELDessiner::Image(Canvas, carre, icone, FImages, selection);
        const QString texte = Cells(ACol, ARow);
        if (!texte.isEmpty()) {
            Canvas.setBrush(QBrush(couleurFond, Qt::NoBrush));
            Canvas.setPen(selection
                              ? palette().color(QPalette::HighlightedText)
                              : QELUtilsStyle::CouleurLisible(palette().color(QPalette::Text), couleurFond));
            DessinerTexte(Canvas, ACol, ARow, ARect.adjusted(cote + 6, 0, -3, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, texte);
        }
    }
    Canvas.restore();
}
