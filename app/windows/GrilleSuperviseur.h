#pragma once

#include "base/theme/Couleurs.h"
#include "platform/dataset/DataSetTypes.h"
#include "ui/grids/QELStringGrid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One column of a supervisor grid, found by its name.
struct TColonneGrille
{
    QString Nom;
    QString Titre;
    int Largeur = 64;
    bool Cachee = false;
    TAlignment Alignement = taLeftJustify;
    bool Triable = true;
    bool Gras = false;
    // Widened to its longest text at every display, never cut.
    bool Entiere = false;
};

// A progress cell: Valeur out of Total; no bar when Total is 0 or below.
struct TBarreGrille
{
    int Valeur = 0;
    int Total = 0;
};

// One row of a supervisor grid: its cells by column, an icon per cell (-1: none), a progress bar
// per cell. A node row (an establishment) holds its children, shown below it while it is expanded.
struct TLigneGrille
{
    QStringList Cellules;
    QList<int> Icones;
    QList<TBarreGrille> Barres;
    bool Noeud = false;
    bool Etendu = true;
    // Cells merged on this row: the first column and the number of columns (0: none).
    int FusionCol = -1;
    int FusionNb = 0;
    std::vector<TLigneGrille> Enfants;

    void Dimensionner(int NbColonnes);
    QString Cellule(int Col) const { return Cellules.value(Col); }
    int Icone(int Col) const { return Icones.value(Col, -1); }
    // The cell becomes round(Valeur x 100 / Total) with a bar "Valeur/Total"; emptied when Total is
    // 0 or below.
    void PoserBarre(int Col, int Valeur, int Total);
};

// The grids of the supervisor's windows: rows kept in a model of their own (top rows, and children
// under node rows) and shown in the typed grid; columns by name, hidden columns, icons of an image
// list, progress bars (the cell holds the percentage, the bar shows "value/total"), band colours,
// hints, hand cursor, sort by a title click and search.
class TGrilleSuperviseur : public TQELStringGrid
{
    Q_OBJECT
public:
    explicit TGrilleSuperviseur(QWidget *Parent = nullptr);

    // A column is at least as wide as its title and a margin of 20, so that no title is cut.
    void DefinirColonnes(const QList<TColonneGrille> &Colonnes);
    // A shown column's width at the grid's font: its defined width (set for the application's font)
    // grown as the font grows with the zoom, never narrower than its title and the margin.
    int LargeurColonne(int ACol) const;
    // The column of that name; -1 when none.
    int Col(const QString &Nom) const;
    const TColonneGrille &DefColonne(int ACol) const { return FColonnes.at(ACol); }
    // The names of the theme's icons, by index.
    void SetImages(const QStringList &Images) { FImages = Images; }
    // The icon of the fixed corner cell; -1: none.
    int IconeCoin() const { return FIconeCoin; }
    void SetIconeCoin(int Valeur);
    const QStringList &Images() const { return FImages; }

    // The rows, shown at once; the current row is kept when still within the rows.
    void SetLignes(std::vector<TLigneGrille> Lignes);
    // The same, put in the grid's sort first when it has one: shown once, not once given and again sorted.
    void SetLignesTriees(std::vector<TLigneGrille> Lignes);
    std::vector<TLigneGrille> &Lignes() { return FLignes; }
    // Shows the model again (after a change of the rows in place).
    void Afficher();
    // The model row shown at grid row ARow; null for the title row or an empty grid.
    TLigneGrille *LigneAffichee(int ARow);
    const TLigneGrille *LigneAffichee(int ARow) const;
    // The number of data rows shown.
    int NbLignesAffichees() const { return int(FAffichage.size()); }
    QString Valeur(const QString &NomCol, int ARow) const;
    int IconeCellule(int ACol, int ARow) const;
    TBarreGrille Barre(int ACol, int ARow) const;

    // Sorts the rows (the children within their node when the grid has nodes) on ACol.
    void Trier(int ACol, bool Croissant);
    int ColonneTri() const { return FColTri; }
    bool TriCroissant() const { return FCroissant; }
    bool EstTrie() const { return FColTri >= 0; }
    virtual bool TriAutorise(int ACol) const;

    // Expands or collapses a node row (by its index among the top rows), or all of them.
    void DeroulerNoeud(int IndexHaut, bool Etendu);
    void DeroulerTout(bool Etendu);
    // The index among the top rows of the node shown at ARow; -1 when ARow is no node row.
    int NoeudALaLigne(int ARow) const;
    // The row a node is shown at; -1 when not shown.
    int LigneDuNoeud(int IndexHaut) const;

    // The first shown row from Debut (going down, or up with Arriere) whose cell in one of Colonnes
    // holds Texte (without regard to case; Partiel: anywhere in the cell, else the whole cell);
    // -1 when none. Rows that Accepter refuses are passed over.
    int Chercher(const QString &Texte, const QList<int> &Colonnes, int Debut, bool Arriere, bool Partiel,
                 const std::function<bool(int)> &Accepter = {}) const;

    // A click on a cell, as the mouse gives it: a title sorts, the corner and node boxes toggle, a data
    // cell raises SurClicCellule.
    void CliquerCellule(int ACol, int ARow);

    // What the rules of a grid add: the hint and the hand cursor of a cell, its background colour.
    virtual QString Hint(int ACol, int ARow) const;
    virtual bool CurseurMain(int ACol, int ARow) const;
    // clDefault keeps the band colour.
    virtual TColor CouleurCellule(int ACol, int ARow) const;
    // The band colour of a data row: odd rows the primary colour, even rows the secondary one.
    TColor CouleurBande(int ARow) const;

    // Raised after a title click sorted the grid.
    std::function<void(int ACol)> SurTri;
    // Raised by a click on a data cell (not on its button).
    std::function<void(int ACol, int ARow)> SurClicCellule;
    // Raised by a node row's expansion or collapse (its index among the top rows).
    std::function<void(int IndexHaut, bool Etendu)> SurNoeud;

protected:
    void FixedCellClick(int ACol, int ARow) override;
    // A new font (the window's zoom) resizes the rows and the shown columns to it.
    void changeEvent(QEvent *Event) override;
    bool viewportEvent(QEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    // Runs after every display of the rows; nothing by default.
    virtual void ApresAffichage() {}
    // What a grid paints over a data cell after the common drawing; nothing by default.
    virtual void DessinerSupplement(QPainter &, int, int, const QRect &) {}
    // A bar, an icon or merged cells: DessinerCelluleSpeciale paints the cell whole.
    bool CelluleRecouverte(int ACol, int ARow) const override;

private:
    // Takes the rows, each sized to the columns, without showing them.
    void PoserLignes(std::vector<TLigneGrille> Lignes);
    // Puts the rows in the order of the sort column, without showing them.
    void TrierLignesSelonTri();
    // The width that shows every text of the column whole, margins included.
    int LargeurContenu(int ACol) const;
    // How much larger the grid's font is than the application's, for which sizes are defined.
    double Echelle() const;
    // Row heights and shown columns' widths at the grid's font.
    void SuivrePolice();
    void DessinerCelluleSpeciale(QPainter &Canvas, int ACol, int ARow, const QRect &ARect,
                                 TGridDrawState Etat);

    QList<TColonneGrille> FColonnes;
    QStringList FImages;
    std::vector<TLigneGrille> FLignes;
    // Shown rows: index among the top rows and among its children (-1 for the top row itself).
    std::vector<std::pair<int, int>> FAffichage;
    int FColTri = -1;
    bool FCroissant = true;
    int FIconeCoin = -1;
};

// The sort key of a cell text: "MM/YYYY" and "dd/mm/yyyy" as dates, integers as numbers, any other
// text without regard to case. Negative when A sorts before B.
int ComparerCellules(const QString &A, const QString &B);
