#pragma once

#include "platform/dataset/DataSetTypes.h"
#include "ui/grids/QELCustomStringGrid.h"

#include <QStringList>

#include <memory>
#include <vector>

class TQELStringGrid;

enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

// A row taken out of the grid: the row it goes back to and its cells, one per line.
class TQELStringGridLigneInvisible
{
public:
    int NumLigne() const { return FNumLigne; }
    void SetNumLigne(int Valeur) { FNumLigne = Valeur; }
    const QStringList &ContenuLigne() const { return FContenuLigne; }
    void SetContenuLigne(const QStringList &Valeur) { FContenuLigne = Valeur; }
    // The row's progress maxima, given back with its cells.
    const QList<int> &ValeursMax() const { return FValeursMax; }
    void SetValeursMax(const QList<int> &Valeur) { FValeursMax = Valeur; }

private:
    int FNumLigne = 0;
    QStringList FContenuLigne;
    QList<int> FValeursMax;
};

// Rows kept aside, by the row they come from: those a filter hides, or those of a collapsed group.
// Every operation acts on the first item with the row number.
class TQELStringGridLigneInvisibleCollection
{
public:
    explicit TQELStringGridLigneInvisibleCollection(TQELStringGrid *Grille)
        : FGrille(Grille)
    {}
    TQELStringGrid *Grille() const { return FGrille; }
    int Count() const { return int(FItems.size()); }
    TQELStringGridLigneInvisible *GetItem(int Index) const { return FItems.at(size_t(Index)).get(); }
    void Clear() { FItems.clear(); }

    // A new item holding NumLigne and a copy of the cells of that row.
    TQELStringGridLigneInvisible *Ajouter(int NumLigne);
    void Supprimer(int NumLigne);
    bool EstInvisible(int NumLigne) const;
    // The stored cells; null when the row is not stored.
    const QStringList *RecupererContenu(int NumLigne) const;
    // Stores the row and takes it out of the grid, unless it is stored already.
    void MasquerLigne(int NumLigne);
    // Puts a stored row back at its place (rows from there on move down) and forgets it.
    void AfficherLigne(int NumLigne);

private:
    int Indice(int NumLigne) const;

    TQELStringGrid *FGrille;
    std::vector<std::unique_ptr<TQELStringGridLigneInvisible>> FItems;
};

// A group of rows sharing the value of the grouped column.
class TQELStringGridNoeud
{
public:
    explicit TQELStringGridNoeud(TQELStringGrid *Grille)
        : FLignes(Grille)
    {}
    const QString &NomNoeud() const { return FNomNoeud; }
    void SetNomNoeud(const QString &Valeur) { FNomNoeud = Valeur; }
    int NbrElement() const { return FNbrElement; }
    void SetNbrElement(int Valeur) { FNbrElement = Valeur; }
    bool Derouler() const { return FDerouler; }
    void SetDerouler(bool Valeur) { FDerouler = Valeur; }
    // The group's rows while it is collapsed.
    TQELStringGridLigneInvisibleCollection &Lignes() { return FLignes; }
    // The name, followed by the count in parentheses once it is above 0.
    QString TexteAffiche() const;

private:
    QString FNomNoeud;
    int FNbrElement = 0;
    bool FDerouler = true;
    TQELStringGridLigneInvisibleCollection FLignes;
};

class TQELStringGridNoeudCollection
{
public:
    explicit TQELStringGridNoeudCollection(TQELStringGrid *Grille)
        : FGrille(Grille)
    {}
    int Count() const { return int(FItems.size()); }
    TQELStringGridNoeud *GetItem(int Index) const { return FItems.at(size_t(Index)).get(); }
    TQELStringGridNoeud *Ajouter(const QString &Nom);
    // The first node whose name or display text is Texte; -1 for an empty text or none.
    int Trouver(const QString &Texte) const;
    // The grouped column, the column where header rows show their node, the grouped column's width
    // before grouping: -1 when not grouped.
    int ColonneRegrouper() const { return FColonneRegrouper; }
    int ColonneNomNoeud() const { return FColonneNomNoeud; }
    int ColonneTailleInit() const { return FColonneTailleInit; }
    void DefinirColonnes(int Regrouper, int NomNoeud, int TailleInit);
    // Gives the grouped column its width back and forgets the grouping and its nodes.
    void Degrouper();

private:
    TQELStringGrid *FGrille;
    std::vector<std::unique_ptr<TQELStringGridNoeud>> FItems;
    int FColonneRegrouper = -1;
    int FColonneNomNoeud = -1;
    int FColonneTailleInit = -1;
};

// A merged range: its top-left cell, its size in columns and rows, and how its text is aligned.
struct TQELStringGridFusion
{
    int ColFusion = 0;
    int LigneFusion = 0;
    int PlageX = 1;
    int PlageY = 1;
    TAlignment AlignementH = taLeftJustify;
    TVerticalAlignment AlignementV = taAlignTop;
};

class TQELStringGridFusionCollection
{
public:
    explicit TQELStringGridFusionCollection(TQELStringGrid *Grille)
        : FGrille(Grille)
    {}
    TQELStringGrid *Grille() const { return FGrille; }
    int Count() const { return int(FItems.size()); }
    const TQELStringGridFusion &GetItem(int Index) const { return FItems.at(size_t(Index)); }
    void Ajouter(int Col, int Ligne, int X, int Y, TAlignment AlignementH, TVerticalAlignment AlignementV);
    // Deletes the first range whose top-left cell is (Col, Ligne).
    void Supprimer(int Col, int Ligne);

private:
    TQELStringGrid *FGrille;
    std::vector<TQELStringGridFusion> FItems;
};

// The typed grid with list operations on whole rows: sort by a column (a click on its title), a
// word filter hiding the rows that do not match, grouping of the rows under collapsible header rows
// drawn as a tree, inserted and deleted rows, and merged cells. A hidden row is taken out of the
// grid and kept aside, so RowCount counts the visible rows only.
class TQELStringGrid : public TQELCustomStringGrid
{
    Q_OBJECT
public:
    explicit TQELStringGrid(QWidget *Parent = nullptr);
    ~TQELStringGrid() override;

    bool TriActif() const { return FTriActif; }
    void SetTriActif(bool Valeur) { FTriActif = Valeur; }

    // RowCount + 1; the rows from NumLigne on move down and row NumLigne is empty.
    void InsererLigne(int NumLigne);
    // The rows after NumLigne move up; the grid keeps its fixed rows and one data row (emptied).
    void SupprimerLigne(int NumLigne);

    // Sorts the data rows on ACol (-1: the last sort column, else the first titled one). Ordre ">"
    // ascending, "<" descending; empty reverses a second sort on the same column, else ascending.
    void TrierGrille(int ACol, const QString &Ordre);
    int RecupererColonneTrier() const { return FColonneTrier; }
    QString RecupererSensTri() const { return FSensTri; }

    // Hides the rows that fail any text. Spaces in a text match anything; letters match in any
    // case. A negative first column searches the default column; -2 searches every shown column.
    void RechercherLigne(const QString &Texte, int ColonneRechercher);
    void RechercherLigne(const QStringList &Textes, const QList<int> &ColonneRecherchers);
    // Every row hidden by the filter back at its place.
    void EffacerFiltre();
    bool EstFiltre() const { return FLignesInvisible.Count() > 0; }
    // The column searched when none is given: the sort column, else the first text column.
    int ColonneRechercheDefaut() const;

    void Regrouper(int Colonne, bool DejaTrier);
    void Degrouper();
    bool EstGroupe() const { return FNoeuds.ColonneRegrouper() >= 0; }
    TQELStringGridNoeudCollection &Noeuds() { return FNoeuds; }

    // True on a header row; Index is the node its node-name cell names (-1 without nodes).
    bool EstNoeud(int ARow, int &Index) const;
    // The nearest header row at or above ARow; -1 when none.
    int GetParentNoeud(int ARow) const;
    // The header row of node Index; the first data row when there is none.
    int GetLigneNoeud(int Index) const;
    // ARow's distance from its header row (0 on the header).
    int GetPositionNoeud(int ARow) const;
    void DeroulerReduireTout(bool Reduire);
    void DeroulerReduireNoeud(int Index, bool Reduire);

    void FusionnerCellule(int ACol, int ARow, int PlageX, int PlageY, TAlignment AlignementH,
                          TVerticalAlignment AlignementV);
    TQELStringGridFusionCollection &CellulesFusion() { return FCellulesFusion; }
    // The merged range the cell belongs to, -1 when none or while grouped or filtered.
    int FusionDeCellule(int ACol, int ARow) const;

    // No data row, or only the empty row the grid keeps when every row is gone.
    bool SansLigneDonnees() const;

    void EffacerSelection() override;
    void DrawCell(QPainter &Canvas, int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;

protected:
    void FixedCellClick(int ACol, int ARow) override;
    void paintEvent(QPaintEvent *Event) override;
    void currentChanged(const QModelIndex &Actuel, const QModelIndex &Precedent) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    // Applies the node's Derouler with its header at ARow.
    void AppliquerNoeud(int Index, int ARow);
    void DessinerArbre(QPainter &Canvas, int ARow, const QRect &ARect);
    void DessinerBandeau(QPainter &Canvas, int ARow, const QRect &ARect, TGridDrawState AState);
    void DessinerFusion(QPainter &Canvas, int Index, const QRect &ARect, TGridDrawState AState);
    // The rectangle of range Index, in the coordinates of ARect, the rect of its bottom-right cell.
    QRect RectFusion(int Index, const QRect &ARect) const;

    TQELStringGridLigneInvisibleCollection FLignesInvisible;
    TQELStringGridNoeudCollection FNoeuds;
    TQELStringGridFusionCollection FCellulesFusion;
    bool FTriActif = false;
    int FColonneTrier = -1;
    QString FSensTri;
};
