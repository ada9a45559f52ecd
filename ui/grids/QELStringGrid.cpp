/*
 * Turns a typed cell grid into a list of whole rows that can be sorted, filtered, grouped and
 * drawn with merged cells. Filtering and collapsing both lift rows out of the grid into a side
 * collection with their cells and progress maxima, and put them back by row number, so the order
 * of hiding and restoring matters. Grouping sorts the rows, hides the grouped column and inserts
 * header rows, which are later recognised by their text alone. Painting runs the inherited drawing
 * first, then lays the sort icon, tree, header bands, merged ranges and selection frame over it.
 */
#include "ui/grids/QELStringGrid.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/QELChaine.h"
#include "base/theme/Couleurs.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsTheme.h"
#include "ui/grids/QELGrid.h"

#include <QHash>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Holds the grid's repaints back while rows move, and gives them back as they were.
class TGel
{
public:
    // Remembers whether repaints were already held back, so that these objects nest: an inner one
    // finds updates disabled, leaves them disabled and asks for no repaint. RechercherLigne relies
    // on this when it calls EffacerFiltre and Regrouper, which hold their own.
    explicit TGel(QWidget *Grille)
        : FGrille(Grille)
        , FAvant(Grille->updatesEnabled())
    {
        FGrille->setUpdatesEnabled(false);
    }
    ~TGel()
    {
        FGrille->setUpdatesEnabled(FAvant);
        if (FAvant)
            FGrille->update();
    }
    // A copy would give the repaints back once too often, while rows are still moving.
    TGel(const TGel &) = delete;
    TGel &operator=(const TGel &) = delete;

private:
    QWidget *FGrille;
    bool FAvant;
};

bool EstNatureNombre(TNatureColonne Nature)
{
    return Nature == ncMontant || Nature == ncTaux3 || Nature == ncTaux4 || Nature == ncBarreProgress;
}

// A sort key read once per row. Keys that do not read by the column's nature form one class of
// their own, placed before the readable ones (dates, amounts) or after the numbers (texts), so that
// the order is consistent whatever the rows hold.
struct TCleTri
{
    int Classe = 0;
    double Nombre = 0;
    QString Texte;
};

// Builds the key that AvantCle compares. Texte is filled only for a text that does not read as a
// number in a column of neither number nor date nature; elsewhere it stays empty and plays no part
// in the order.
TCleTri LireCle(TNatureColonne Nature, const QString &Texte)
{
    TCleTri cle;
    if (EstNatureNombre(Nature)) {
        cle.Classe = Conversions::TryStrToFloat(Texte, cle.Nombre) ? 1 : 0;
    } else if (Nature == ncDate || Nature == ncDateSansJour) {
        // A month/year value reads as the first of its month.
        TDateTime date = 0;
        // The whole text is tried as a date first. "03/2024" fails that and is tried again as
        // "01/03/2024".
        cle.Classe =
            Conversions::TryStrToDate(Texte, date) || Conversions::TryStrToDate(u"01/"_s + Texte, date);
        cle.Nombre = date;
    } else if (Conversions::TryStrToFloat(Texte, cle.Nombre)) {
        // In a text column the cells that read as numbers come first, in numeric order: "9", "10",
        // then "abc".
        cle.Classe = 0;
    } else {
        cle.Classe = 1;
        cle.Texte = Texte;
    }
    return cle;
}

bool AvantCle(const TCleTri &A, const TCleTri &B)
{
    // Class decides first, then number, then text. Keys equal on all three count as ties, and the
    // stable sort then keeps the rows in their present order.
    if (A.Classe != B.Classe)
        return A.Classe < B.Classe;
    if (A.Nombre != B.Nombre)
        return A.Nombre < B.Nombre;
    return A.Texte < B.Texte;
}

// A filter text: spaces match anything. A text that is no valid expression once its spaces are
// replaced is searched word for word as typed.
QRegularExpression ExpressionFiltre(const QString &Texte)
{
    // "du pont" becomes "du.*pont", which finds "Durand Dupont". Expression signs the user types
    // stay active as long as the result is valid, so "^du" matches only at the start of a cell.
    QRegularExpression expression(QELChaine::Remplacer(Texte, {u" "_s}, u".*"_s, {rfReplaceAll}),
                                  QRegularExpression::CaseInsensitiveOption);
    if (expression.isValid())
        return expression;
    // "a(b c" is no valid expression, so each word is escaped and the words are joined again with
    // ".*": the parenthesis is then searched as a plain character.
    QStringList mots = Texte.split(u' ');
    for (QString &mot : mots)
        mot = QRegularExpression::escape(mot);
    return QRegularExpression(mots.join(u".*"_s), QRegularExpression::CaseInsensitiveOption);
}

} // namespace

// --- rows kept aside ---

int TQELStringGridLigneInvisibleCollection::Indice(int NumLigne) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->NumLigne() == NumLigne)
            return int(i);
    return -1;
}

// Copies the row without removing it, so it has to be called while the row is still in the grid.
// The returned pointer survives later additions, because the vector holds pointers to the items,
// not the items themselves.
TQELStringGridLigneInvisible *TQELStringGridLigneInvisibleCollection::Ajouter(int NumLigne)
{
    auto item = std::make_unique<TQELStringGridLigneInvisible>();
    item->SetNumLigne(NumLigne);
    item->SetContenuLigne(FGrille->LigneCellules(NumLigne));
    item->SetValeursMax(FGrille->LigneValeursMax(NumLigne));
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TQELStringGridLigneInvisibleCollection::Supprimer(int NumLigne)
{
    const int i = Indice(NumLigne);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
}

bool TQELStringGridLigneInvisibleCollection::EstInvisible(int NumLigne) const
{
    return Indice(NumLigne) >= 0;
}

const QStringList *TQELStringGridLigneInvisibleCollection::RecupererContenu(int NumLigne) const
{
    const int i = Indice(NumLigne);
    return i < 0 ? nullptr : &FItems[size_t(i)]->ContenuLigne();
}

void TQELStringGridLigneInvisibleCollection::MasquerLigne(int NumLigne)
{
    // A number already stored is refused, which keeps the numbers of one collection distinct; the
    // lookups return the first match and would not reach a second one.
    if (EstInvisible(NumLigne) || NumLigne < 0 || NumLigne >= FGrille->RowCount())
        return;
    // The copy must come before the removal: afterwards NumLigne designates the row that followed,
    // or an emptied one.
    Ajouter(NumLigne);
    FGrille->SupprimerLigne(NumLigne);
}

// Inserts an empty row and then fills in the stored cells and maxima. The rows from there on shift
// down by one, so several rows have to be restored in ascending order to land on their own
// numbers.
void TQELStringGridLigneInvisibleCollection::AfficherLigne(int NumLigne)
{
    const int i = Indice(NumLigne);
    if (i < 0)
        return;
    const QStringList contenu = FItems[size_t(i)]->ContenuLigne();
    const QList<int> maxima = FItems[size_t(i)]->ValeursMax();
    // The empty row a grid keeps when its last row went is taken again rather than kept beside.
    if (FGrille->SansLigneDonnees() && FGrille->RowCount() > FGrille->FixedRows())
        FGrille->SetRowCount(FGrille->FixedRows());
    // A row beyond the end goes back at the end: its cells are never lost.
    const int ligne = qMin(NumLigne, FGrille->RowCount());
    FGrille->InsererLigne(ligne);
    FGrille->SetLigneCellules(ligne, contenu);
    FGrille->SetLigneValeursMax(ligne, maxima);
    FItems.erase(FItems.begin() + i);
    FGrille->viewport()->update();
}

// --- nodes ---

QString TQELStringGridNoeud::TexteAffiche() const
{
    // "Lyon" while no row is counted, "Lyon (3)" with three. The header cell must hold exactly
    // this text, since the grid recognises a header row by it.
    return FNbrElement > 0 ? FNomNoeud + u" ("_s + QString::number(FNbrElement) + u')' : FNomNoeud;
}

TQELStringGridNoeud *TQELStringGridNoeudCollection::Ajouter(const QString &Nom)
{
    auto noeud = std::make_unique<TQELStringGridNoeud>(FGrille);
    noeud->SetNomNoeud(Nom);
    FItems.push_back(std::move(noeud));
    return FItems.back().get();
}

// Accepts the bare name as well as the display text, so a match alone does not prove that the text
// comes from a header row; EstNoeud makes that second check.
int TQELStringGridNoeudCollection::Trouver(const QString &Texte) const
{
    if (Texte.isEmpty())
        return -1;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->NomNoeud() == Texte || FItems[i]->TexteAffiche() == Texte)
            return int(i);
    return -1;
}

void TQELStringGridNoeudCollection::DefinirColonnes(int Regrouper, int NomNoeud, int TailleInit)
{
    FColonneRegrouper = Regrouper;
    FColonneNomNoeud = NomNoeud;
    FColonneTailleInit = TailleInit;
}

// Handles the column width and the nodes only. The header rows must already be gone from the grid,
// because they can no longer be recognised once the nodes are cleared.
void TQELStringGridNoeudCollection::Degrouper()
{
    // A grouping that made no node (every value empty) still hid its column: it comes back too.
    if (FColonneRegrouper >= 0)
        FGrille->SetColWidths(FColonneRegrouper, FColonneTailleInit);
    // Reset after the width has been restored, as this call erases both the column number and the
    // saved width.
    DefinirColonnes(-1, -1, -1);
    FItems.clear();
}

// --- merged ranges ---

void TQELStringGridFusionCollection::Ajouter(int Col, int Ligne, int X, int Y, TAlignment AlignementH,
                                             TVerticalAlignment AlignementV)
{
    // Overlapping ranges are accepted here; FusionDeCellule then gives a shared cell to the range
    // added first.
    FItems.push_back({Col, Ligne, X, Y, AlignementH, AlignementV});
}

void TQELStringGridFusionCollection::Supprimer(int Col, int Ligne)
{
    const auto i = std::find_if(FItems.begin(), FItems.end(), [&](const TQELStringGridFusion &f) {
        return f.ColFusion == Col && f.LigneFusion == Ligne;
    });
    if (i != FItems.end())
        FItems.erase(i);
}

// --- the grid ---

TQELStringGrid::TQELStringGrid(QWidget *Parent)
    : TQELCustomStringGrid(Parent)
    , FLignesInvisible(this)
    , FNoeuds(this)
    , FCellulesFusion(this)
{}

TQELStringGrid::~TQELStringGrid() = default;

void TQELStringGrid::InsererLigne(int NumLigne)
{
    // A number past the end appends the row, and a negative one inserts at the top.
    InsererLigneCellules(qBound(0, NumLigne, RowCount()));
}

void TQELStringGrid::SupprimerLigne(int NumLigne)
{
    // The row count does not drop when the last data row goes: with one fixed row and one data
    // row, the count falls to 1 and an empty row brings it back to 2. Callers cannot use RowCount
    // to tell whether a row was removed.
    if (NumLigne < 0 || NumLigne >= RowCount())
        return;
    RetirerLigneCellules(NumLigne);
    // The title row and one data row stay: the last row is then emptied instead.
    if (RowCount() < qMax(2, FixedRows() + 1))
        InsererLigneCellules(RowCount());
    viewport()->update();
}

bool TQELStringGrid::SansLigneDonnees() const
{
    if (RowCount() <= FixedRows())
        return true;
    if (RowCount() > FixedRows() + 1)
        return false;
    // A single data row counts as no data when its cells are all empty, which is how
    // SupprimerLigne leaves a grid whose last row was taken out.
    const QStringList cellules = LigneCellules(FixedRows());
    return std::all_of(cellules.begin(), cellules.end(), [](const QString &c) { return c.isEmpty(); });
}

// Copies the data rows with their keys, sorts the copies and writes them back over the same row
// positions, so rows are neither inserted nor deleted. The progress maxima and the selection are
// carried along separately.
void TQELStringGrid::TrierGrille(int ACol, const QString &Ordre)
{
    int colonne = ACol == -1 ? FColonneTrier : ACol;
    if (colonne == -1)
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (!Cells(c, 0).isEmpty()) {
                colonne = c;
                break;
            }
    if (colonne < 0 || colonne >= ColCount())
        return;

    const int debut = FixedRows();
    std::vector<int> barres;
    // Progress columns keep a maximum per row number outside the cell text, so writing cells back
    // would not move it.
    for (int c = 0; c < ColCount(); ++c)
        if (NatureColonne(c) == ncBarreProgress && Colonne(c))
            barres.push_back(c);

    struct TLigne
    {
        TCleTri Cle;
        QStringList Cellules;
    };
    std::vector<TLigne> lignes;
    QHash<QString, QString> maxima;
    const TNatureColonne nature = NatureColonne(colonne);
    for (int r = debut; r < RowCount(); ++r) {
        QStringList cellules = LigneCellules(r);
        if (!barres.empty()) {
            QString texte;
            for (int c : barres)
                texte += QString::number(Colonne(c)->GetValeurMax(r)) + u';';
            // The maxima are filed under the row's whole content, for example "100;50;" for two
            // progress columns, to be found again at the row's new position. Rows with identical
            // cells share the first entry.
            const QString cle = cellules.join(u'\n');
            if (!maxima.contains(cle))
                maxima.insert(cle, texte);
        }
        // The braces guarantee left-to-right evaluation: the key is read before the cells are
        // moved away.
        lignes.push_back({LireCle(nature, cellules.value(colonne)), std::move(cellules)});
    }

    // Without an explicit order, repeated sorts on one column give ">", "<", ">" and so on, and
    // another column starts at ">". FColonneTrier is updated afterwards because this test needs
    // the previous column.
    if (!Ordre.isEmpty())
        FSensTri = Ordre;
    else
        FSensTri = colonne == FColonneTrier && FSensTri != u"<"_s ? u"<"_s : u">"_s;
    FColonneTrier = colonne;

    // The current row is remembered by content, before the cells are overwritten, since its number
    // will mean another row after the sort.
    const QString courante = Row() >= debut ? LigneCellules(Row()).join(u'\n') : QString();
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const TLigne &A, const TLigne &B) { return AvantCle(A.Cle, B.Cle); });

    TGel gel(this);
    const int n = int(lignes.size());
    const bool croissant = FSensTri == u">"_s;
    int selection = -1;
    for (int k = 0; k < n; ++k) {
        // Descending order reads the ascending result backwards, so tied rows come out reversed
        // too: keys 1a, 1b, 2 give 2, 1b, 1a.
        const QStringList &cellules = lignes[size_t(croissant ? k : n - 1 - k)].Cellules;
        SetLigneCellules(debut + k, cellules);
        const QString texte = cellules.join(u'\n');
        if (selection < 0 && !courante.isNull() && texte == courante)
            selection = debut + k;
        if (!barres.empty()) {
            const QStringList valeurs = maxima.value(texte).split(u';');
            for (size_t b = 0; b < barres.size(); ++b)
                Colonne(barres[b])->SetValeursMax(debut + k, valeurs.value(int(b)).toInt());
        }
    }
    // The selection goes to the first row with the remembered content. In row-select mode it spans
    // the non-fixed columns, otherwise it is the cell in the sorted column.
    if (selection >= 0) {
        if (Options().Contains(goRowSelect))
            SetSelection({FixedCols(), selection, ColCount() - 1, selection});
        else
            SetSelection({colonne, selection, colonne, selection});
    }
}

int TQELStringGrid::ColonneRechercheDefaut() const
{
    if (FColonneTrier >= 0)
        return FColonneTrier;
    for (int c = FixedCols(); c < ColCount(); ++c)
        if (NatureColonne(c) != ncImage && NatureColonne(c) != ncCoche)
            return c;
    return FixedCols();
}

void TQELStringGrid::RechercherLigne(const QString &Texte, int ColonneRechercher)
{
    RechercherLigne(QStringList{Texte}, QList<int>{ColonneRechercher});
}

// Rebuilds the filter from scratch: ungroups, restores the hidden rows, hides those that fail,
// then groups again. A row stays only if it matches each non-empty text, and a list of empty texts
// just clears the filter.
void TQELStringGrid::RechercherLigne(const QStringList &Textes, const QList<int> &ColonneRecherchers)
{
    TGel gel(this);
    // Read before Degrouper, which resets it to -1; the final Regrouper needs it.
    const int groupe = FNoeuds.ColonneRegrouper();
    if (EstGroupe())
        Degrouper();
    EffacerFiltre();

    const int defaut = ColonneRechercheDefaut();
    // -2 (every column) is no request for the default column, even first.
    const bool toutDefaut =
        ColonneRecherchers.isEmpty() || (ColonneRecherchers.first() < 0 && ColonneRecherchers.first() != -2);
    struct TCritere
    {
        QRegularExpression Expression;
        int Colonne;
    };
    std::vector<TCritere> criteres;
    for (qsizetype i = 0; i < Textes.size(); ++i) {
        if (Textes.at(i).isEmpty())
            continue;
        int colonne = toutDefaut ? defaut : ColonneRecherchers.value(i, defaut);
        if (colonne < 0 && colonne != -2)
            colonne = defaut;
        criteres.push_back({ExpressionFiltre(Textes.at(i)), colonne});
    }
    if (!criteres.empty()) {
        // From the bottom up, so that removing a row does not shift those still to be tested, and
        // each hidden row is stored under the number it had before filtering.
        for (int r = RowCount() - 1; r >= FixedRows(); --r) {
            for (const TCritere &critere : criteres) {
                bool trouve = false;
                if (critere.Colonne == -2) {
                    for (int c = FixedCols(); c < ColCount() && !trouve; ++c)
                        trouve = ColWidths(c) > 0 && critere.Expression.match(Cells(c, r)).hasMatch();
                } else {
                    trouve = critere.Expression.match(Cells(critere.Colonne, r)).hasMatch();
                }
                if (!trouve) {
                    FLignesInvisible.MasquerLigne(r);
                    // Leaving the loop is required, not just quicker: row r now holds a different
                    // row, which the remaining texts must not test.
                    break;
                }
            }
        }
    }
    // Sorted again, because the rows put back by clearing the filter may break up the groups.
    if (groupe >= 0)
        Regrouper(groupe, false);
}

void TQELStringGrid::EffacerFiltre()
{
    TGel gel(this);
    // The filter stores rows from the bottom up, so taking the last item first restores them in
    // ascending order. With rows 4 and 2 hidden in that order, 2 goes back first and 4 then finds
    // its place.
    while (FLignesInvisible.Count() > 0)
        FLignesInvisible.AfficherLigne(FLignesInvisible.GetItem(FLignesInvisible.Count() - 1)->NumLigne());
}

// Header names go in the first non-fixed column, or in the next one when that is the column being
// grouped and hidden. DejaTrier promises that equal values are adjacent; collapsing hides a run of
// rows directly under the header and depends on it.
void TQELStringGrid::Regrouper(int Colonne, bool DejaTrier)
{
    const int colonneNom = Colonne == FixedCols() ? FixedCols() + 1 : FixedCols();
    if (Colonne < FixedCols() || Colonne >= ColCount() || colonneNom >= ColCount())
        return;
    TGel gel(this);
    if (EstGroupe())
        Degrouper();
    TGridOptions options = Options();
    options.Include(goFixedColClick);
    SetOptions(options);
    if (!DejaTrier)
        TrierGrille(Colonne, u">"_s);

    // The width is saved before the column is hidden, for Degrouper to give back.
    FNoeuds.DefinirColonnes(Colonne, colonneNom, ColWidths(Colonne));
    SetColWidths(Colonne, -1);
    // Node index and header row of each value met.
    QHash<QString, std::pair<int, int>> connus;
    // RowCount is read again each turn because inserted headers lengthen the grid. For "Lyon" at
    // row 1, the header takes row 1, the data row moves to 2 and the next turn counts it, giving
    // "Lyon (1)". Rows with an empty value get no header.
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const QString valeur = Cells(Colonne, r);
        if (valeur.isEmpty())
            continue;
        const auto i = connus.constFind(valeur);
        if (i == connus.constEnd()) {
            // The header goes above the row, which the next turn counts.
            FNoeuds.Ajouter(valeur);
            InsererLigne(r);
            SetCells(colonneNom, r, FNoeuds.GetItem(FNoeuds.Count() - 1)->TexteAffiche());
            // The header's row number stays right during the loop, since later headers are
            // inserted below it.
            connus.insert(valeur, {FNoeuds.Count() - 1, r});
        } else {
            TQELStringGridNoeud *noeud = FNoeuds.GetItem(i->first);
            noeud->SetNbrElement(noeud->NbrElement() + 1);
            // The cell must follow each change of the count, or EstNoeud would stop recognising
            // the row as a header.
            SetCells(colonneNom, i->second, noeud->TexteAffiche());
        }
    }
}

void TQELStringGrid::Degrouper()
{
    if (!EstGroupe())
        return;
    TGel gel(this);
    // Collapsed rows are held by their nodes, so they must return to the grid before the nodes are
    // destroyed. The headers are deleted next, and the nodes go last because EstNoeud needs them.
    DeroulerReduireTout(false);
    for (int r = RowCount() - 1; r >= FixedRows(); --r) {
        int index = -1;
        if (EstNoeud(r, index))
            SupprimerLigne(r);
    }
    FNoeuds.Degrouper();
}

// Trouver also accepts the bare name, so a data cell reading "Lyon" finds the node shown as "Lyon
// (3)"; comparing the display text rejects it. Index can therefore be 0 or more on a false result,
// and callers must test the result itself.
bool TQELStringGrid::EstNoeud(int ARow, int &Index) const
{
    Index = -1;
    if (FNoeuds.Count() == 0)
        return false;
    const QString texte = Cells(FNoeuds.ColonneNomNoeud(), ARow);
    Index = FNoeuds.Trouver(texte);
    return Index >= 0 && FNoeuds.GetItem(Index)->TexteAffiche() == texte;
}

int TQELStringGrid::GetParentNoeud(int ARow) const
{
    if (FNoeuds.Count() == 0 || ARow < FixedRows())
        return -1;
    for (int r = qMin(ARow, RowCount() - 1); r >= FixedRows(); --r) {
        int index = -1;
        if (EstNoeud(r, index))
            return r;
    }
    return -1;
}

int TQELStringGrid::GetLigneNoeud(int Index) const
{
    // The fallback is an ordinary row number, not an error value, so a caller that must have a
    // header confirms it with EstNoeud, as DeroulerReduireNoeud does.
    if (Index < 0 || Index >= FNoeuds.Count())
        return FixedRows();
    const QString texte = FNoeuds.GetItem(Index)->TexteAffiche();
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (Cells(FNoeuds.ColonneNomNoeud(), r) == texte)
            return r;
    return FixedRows();
}

int TQELStringGrid::GetPositionNoeud(int ARow) const
{
    if (FNoeuds.Count() == 0 || ARow < FixedRows())
        return ARow;
    // With the header at row 4, row 6 gives 2. A row with no header above it gives its own number
    // back.
    const int parent = GetParentNoeud(ARow);
    return parent < 0 ? ARow : ARow - parent;
}

// Expects Derouler to be switched already and moves the rows to match. It must run once per change
// of state, with ARow on the node's own header.
void TQELStringGrid::AppliquerNoeud(int Index, int ARow)
{
    TQELStringGridNoeud *noeud = FNoeuds.GetItem(Index);
    TQELStringGridLigneInvisibleCollection &lignes = noeud->Lignes();
    TGel gel(this);
    if (noeud->Derouler()) {
        // Renumbered from the header's present row: the rows come back under it even when groups
        // above were collapsed meanwhile.
        const int nombre = lignes.Count();
        // Collapsing stored the bottom row first, so numbers are given in reverse: with the header
        // at row 5 and three rows, items 0, 1 and 2 become 8, 7 and 6.
        for (int i = 0; i < nombre; ++i)
            lignes.GetItem(i)->SetNumLigne(ARow + nombre - i);
        // Ascending, so that each row is inserted directly below the one just restored.
        for (int r = ARow + 1; r <= ARow + nombre; ++r)
            lignes.AfficherLigne(r);
    } else {
        // The group is the NbrElement rows directly under the header. Hiding them from the bottom
        // keeps the numbers of those still to hide valid.
        for (int r = qMin(ARow + noeud->NbrElement(), RowCount() - 1); r > ARow; --r)
            lignes.MasquerLigne(r);
    }
}

void TQELStringGrid::DeroulerReduireTout(bool Reduire)
{
    TGel gel(this);
    // Going upwards, the rows moved by one node lie below the headers still to visit. Nodes
    // already in the requested state are passed over, so their rows are not moved twice.
    for (int r = RowCount() - 1; r >= FixedRows(); --r) {
        int index = -1;
        if (EstNoeud(r, index) && FNoeuds.GetItem(index)->Derouler() == Reduire) {
            FNoeuds.GetItem(index)->SetDerouler(!Reduire);
            AppliquerNoeud(index, r);
        }
    }
}

void TQELStringGrid::DeroulerReduireNoeud(int Index, bool Reduire)
{
    if (Index < 0 || Index >= FNoeuds.Count() || FNoeuds.GetItem(Index)->Derouler() != Reduire)
        return;
    // The node's own header row: another row would hide or bring back the wrong rows.
    const int ligne = GetLigneNoeud(Index);
    int trouve = -1;
    if (!EstNoeud(ligne, trouve) || trouve != Index)
        return;
    FNoeuds.GetItem(Index)->SetDerouler(!Reduire);
    AppliquerNoeud(Index, ligne);
}

void TQELStringGrid::FixedCellClick(int ACol, int ARow)
{
    TQELCustomStringGrid::FixedCellClick(ACol, ARow);
    // Title clicks do not sort while grouped, as a sort would separate the header rows from their
    // groups.
    if (ARow == 0 && FTriActif && !EstGroupe())
        TrierGrille(ACol, {});
    int index = -1;
    // The last fixed column, where the tree box is drawn, opens and closes a group.
    if (ACol == FixedCols() - 1 && ARow >= FixedRows() && EstNoeud(ARow, index)) {
        FNoeuds.GetItem(index)->SetDerouler(!FNoeuds.GetItem(index)->Derouler());
        AppliquerNoeud(index, ARow);
    }
}

void TQELStringGrid::FusionnerCellule(int ACol, int ARow, int PlageX, int PlageY, TAlignment AlignementH,
                                      TVerticalAlignment AlignementV)
{
    FCellulesFusion.Ajouter(ACol, ARow, PlageX, PlageY, AlignementH, AlignementV);
    viewport()->update();
}

int TQELStringGrid::FusionDeCellule(int ACol, int ARow) const
{
    // Ranges are held by fixed row and column numbers, which no longer designate the same cells
    // once rows are hidden or headers inserted.
    if (EstGroupe() || EstFiltre())
        return -1;
    for (int i = 0; i < FCellulesFusion.Count(); ++i) {
        const TQELStringGridFusion &f = FCellulesFusion.GetItem(i);
        if (ACol >= f.ColFusion && ACol <= f.ColFusion + f.PlageX - 1 && ARow >= f.LigneFusion &&
            ARow <= f.LigneFusion + f.PlageY - 1)
            return i;
    }
    return -1;
}

// Walks left and up from the bottom-right cell. If that cell starts at x = 140 and the two columns
// before it are 80 and 60 wide, the range starts at 0. Hidden columns take no width.
QRect TQELStringGrid::RectFusion(int Index, const QRect &ARect) const
{
    const TQELStringGridFusion &f = FCellulesFusion.GetItem(Index);
    int gauche = ARect.left();
    for (int c = f.ColFusion; c < f.ColFusion + f.PlageX - 1; ++c)
        if (!isColumnHidden(c))
            gauche -= columnWidth(c);
    int haut = ARect.top();
    for (int r = f.LigneFusion; r < f.LigneFusion + f.PlageY - 1; ++r)
        haut -= rowHeight(r);
    return QRect(QPoint(gauche, haut), ARect.bottomRight());
}

void TQELStringGrid::EffacerSelection()
{
    TQELCustomStringGrid::EffacerSelection();
    if (FCellulesFusion.Count() > 0)
        viewport()->update();
}

void TQELStringGrid::currentChanged(const QModelIndex &Actuel, const QModelIndex &Precedent)
{
    TQELCustomStringGrid::currentChanged(Actuel, Precedent);
    // A merge is painted with its last cell: the whole range is painted again.
    if (FCellulesFusion.Count() > 0)
        viewport()->update();
}

void TQELStringGrid::scrollContentsBy(int Dx, int Dy)
{
    // Scrolling moves the pixels already drawn and repaints the uncovered strip, which would leave
    // a merged range partly painted.
    TQELCustomStringGrid::scrollContentsBy(Dx, Dy);
    if (FCellulesFusion.Count() > 0)
        viewport()->update();
}

void TQELStringGrid::DrawCell(QPainter &Canvas, int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    TQELCustomStringGrid::DrawCell(Canvas, ACol, ARow, ARect, AState);
    if (IsFixedCell(ACol, ARow)) {
        if (ARow == 0 && FTriActif && ACol == FColonneTrier && !FSensTri.isEmpty())
            QELGrid::AfficherIconeColonneTrie(this, Canvas, ACol, false, FSensTri);
        if (FNoeuds.Count() > 0 && ARow > 0 && ACol < FixedCols())
            DessinerArbre(Canvas, ARow, ARect);
    } else {
        int index = -1;
        if (EstNoeud(ARow, index))
            DessinerBandeau(Canvas, ARow, ARect, AState);
    }
    // The range is painted from its bottom-right cell, after its other cells, which would
    // otherwise be drawn over it.
    const int fusion = FusionDeCellule(ACol, ARow);
    if (fusion >= 0) {
        const TQELStringGridFusion &f = FCellulesFusion.GetItem(fusion);
        if (ACol == f.ColFusion + f.PlageX - 1 && ARow == f.LigneFusion + f.PlageY - 1)
            DessinerFusion(Canvas, fusion, ARect, AState);
    }
}

void TQELStringGrid::DessinerArbre(QPainter &Canvas, int ARow, const QRect &ARect)
{
    const int x = ARect.left() + ARect.width() / 2;
    const int y = ARect.top() + ARect.height() / 2;
    const int trait = showGrid() ? 1 : 0;
    Canvas.save();
    Canvas.setPen(Couleurs::VersQColor(clGray));
    Canvas.drawLine(ARect.right(), y, x, y);
    // The vertical line starts at mid-height on the first data row and stops there on the last.
    // Elsewhere it reaches over the grid line to join the neighbouring rows.
    const int haut = ARow == FixedRows() ? y : ARect.top() - trait;
    const int bas = ARow == RowCount() - 1 ? y : ARect.bottom() + trait;
    Canvas.drawLine(x, haut, x, bas);
    int index = -1;
    if (EstNoeud(ARow, index)) {
        Canvas.setRenderHint(QPainter::Antialiasing, false);
        Canvas.setBrush(Qt::white);
        Canvas.setPen(Couleurs::VersQColor(0x00B59878));
        Canvas.drawRoundedRect(QRect(QPoint(x - 4, y - 4), QPoint(x + 5, y + 5)), 2, 2);
        Canvas.setPen(Qt::black);
        Canvas.drawLine(x - 2, y, x + 3, y);
        // The second stroke turns the minus into a plus while the node is collapsed.
        if (!FNoeuds.GetItem(index)->Derouler())
            Canvas.drawLine(x, y - 2, x, y + 3);
    }
    Canvas.restore();
}

void TQELStringGrid::DessinerBandeau(QPainter &Canvas, int ARow, const QRect &ARect, TGridDrawState AState)
{
    // From the fixed columns' right edge to the last column's, from the column widths alone.
    int gauche = 0;
    int droite = 0;
    for (int c = 0; c < ColCount(); ++c) {
        const int largeur = isColumnHidden(c) ? 0 : columnWidth(c);
        if (c < FixedCols())
            gauche += largeur;
        droite += largeur;
    }
    // The band stops at the visible edge even when the columns extend beyond it.
    droite = qMin(droite, viewport()->width());
    const QRect bande(QPoint(gauche, ARect.top()), QPoint(droite - 1, ARect.bottom()));
    const bool sombre = DataModuleTheme()->GetEstThemeActif() && DataModuleTheme()->EstThemeSombre();
    Canvas.save();
    if (AState.Contains(gdSelected)) {
        Canvas.fillRect(bande, Canvas.brush());
    } else {
        // White to $00A8D3FF, one step per pixel row; their negatives in the dark theme, as the
        // theme gives the grouping headers.
        const int hauteur = bande.height();
        QColor debut(255, 255, 255);
        QColor fin(255, 211, 168);
        if (sombre) {
            debut = QColor(255 - debut.red(), 255 - debut.green(), 255 - debut.blue());
            fin = QColor(255 - fin.red(), 255 - fin.green(), 255 - fin.blue());
        }
        // Whole-number steps, so the last pixel row only approaches the end colour: at height 20,
        // green falls by 2 and blue by 4 per row, ending at 217 and 179. A height of 1 would
        // divide by zero, hence the test.
        const int pasR = hauteur > 1 ? (fin.red() - debut.red()) / (hauteur - 1) : 0;
        const int pasV = hauteur > 1 ? (fin.green() - debut.green()) / (hauteur - 1) : 0;
        const int pasB = hauteur > 1 ? (fin.blue() - debut.blue()) / (hauteur - 1) : 0;
        for (int i = 0; i < hauteur; ++i) {
            Canvas.setPen(QColor(qBound(0, debut.red() + pasR * i, 255),
                                 qBound(0, debut.green() + pasV * i, 255),
                                 qBound(0, debut.blue() + pasB * i, 255)));
            Canvas.drawLine(bande.left(), bande.top() + i, bande.right(), bande.top() + i);
        }
    }
    Canvas.setPen(AState.Contains(gdSelected) ? Couleurs::VersQColor(Couleurs::ColorToRGB(clHighlightText))
                  : sombre                    ? QColor(Qt::white)
                                              : QColor(Qt::black));
    Canvas.drawText(bande.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    Cells(FNoeuds.ColonneNomNoeud(), ARow));
    Canvas.restore();
}

void TQELStringGrid::DessinerFusion(QPainter &Canvas, int Index, const QRect &ARect, TGridDrawState AState)
{
    const TQELStringGridFusion &f = FCellulesFusion.GetItem(Index);
    const int col = f.ColFusion + f.PlageX - 1;
    const int row = f.LigneFusion + f.PlageY - 1;
    const QRect rect = RectFusion(Index, ARect);
    const bool fixe = IsFixedCell(col, row);
    Canvas.save();
    if (fixe) {
        Canvas.fillRect(rect, Couleurs::VersQColor(Couleurs::ColorToRGB(FixedColor())));
        Canvas.setPen(Couleurs::VersQColor(
            QELUtilsTheme::ObtenirCouleurTexteGrille(QELUtilsTheme::atcFixe, clDefault)));
    } else {
        // Uses the brush left on the canvas for this cell, or the grid's own colour when there is
        // none, so that the texts of the covered cells disappear.
        Canvas.fillRect(rect, Canvas.brush().style() == Qt::NoBrush
                                  ? QBrush(Couleurs::VersQColor(Couleurs::ColorToRGB(Color())))
                                  : Canvas.brush());
        if (AState.Contains(gdSelected))
            Canvas.setPen(Couleurs::VersQColor(Couleurs::ColorToRGB(clHighlightText)));
    }
    Qt::Alignment alignement = Qt::AlignLeft;
    if (f.AlignementH == taRightJustify)
        alignement = Qt::AlignRight;
    else if (f.AlignementH == taCenter)
        alignement = Qt::AlignHCenter;
    if (f.AlignementV == taAlignBottom)
        alignement |= Qt::AlignBottom;
    else if (f.AlignementV == taVerticalCenter)
        alignement |= Qt::AlignVCenter;
    else
        alignement |= Qt::AlignTop;
    // A fixed range shows the text of its bottom-right cell, not of its top-left one.
    Canvas.drawText(rect.adjusted(4, 4, -4, -4), alignement | Qt::TextSingleLine,
                    fixe ? Cells(col, row) : DerniereValeur());
    Canvas.restore();
}

void TQELStringGrid::paintEvent(QPaintEvent *Event)
{
    // The inherited painting must finish first: the frame goes on top of the cells, and a second
    // painter cannot be opened on the viewport while another is active.
    TQELCustomStringGrid::paintEvent(Event);
    if (Row() < FixedRows() || !SurAffichageRectangleSelection)
        return;
    QRect rect = RectangleSelection();
    const int fusion = FusionDeCellule(Col(), Row());
    if (fusion >= 0 && !Options().Contains(goRowSelect)) {
        const TQELStringGridFusion &f = FCellulesFusion.GetItem(fusion);
        // A current cell inside a merge is framed as the whole range. In row-select mode the
        // inherited rectangle is kept.
        rect = RectFusion(fusion, CellRect(f.ColFusion + f.PlageX - 1, f.LigneFusion + f.PlageY - 1))
                   .adjusted(0, 1, 0, -1);
    }
    if (rect.height() <= 1)
        return;
    QPainter peintre(viewport());
    QPen crayon = CrayonSelection();
    peintre.setPen(crayon);
    peintre.setBrush(Qt::NoBrush);
    peintre.drawPolyline(
        QPolygon({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft(), rect.topLeft()}));
}
