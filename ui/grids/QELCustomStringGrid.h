#pragma once

#include "base/theme/Couleurs.h"
#include "platform/dataset/DataSetTypes.h"
#include "ui/grids/GrilleTypes.h"

#include <QHash>
#include <QLineEdit>
#include <QPair>
#include <QPen>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QToolButton;
class TQELCustomStringGrid;

// What a column holds: it decides how the cell text is read, shown, edited and checked.
enum TNatureColonne {
    ncChaine,
    ncMontant,
    ncTaux3,
    ncTaux4,
    ncDate,
    ncDateSansJour,
    ncChoix,
    ncListe,
    ncImage,
    ncCoche,
    ncBarreProgress,
};

// One column of the typed grid (item N describes column N, fixed columns included).
class TQELCustomStringGridColonne
{
public:
    TNatureColonne Nature() const { return FNature; }
    void SetNature(TNatureColonne Valeur) { FNature = Valeur; }
    // "code=label" lines: the labels of ncChoix and the items of ncListe.
    const QStringList &ListeValeurs() const { return FListeValeurs; }
    void SetListeValeurs(const QStringList &Valeur) { FListeValeurs = Valeur; }
    bool AfficherCode() const { return FAfficherCode; }
    void SetAfficherCode(bool Valeur) { FAfficherCode = Valeur; }
    bool CelluleVideAutorisee() const { return FCelluleVideAutorisee; }
    void SetCelluleVideAutorisee(bool Valeur) { FCelluleVideAutorisee = Valeur; }
    bool ZeroVide() const { return FZeroVide; }
    void SetZeroVide(bool Valeur) { FZeroVide = Valeur; }
    bool AfficherBouton() const { return FAfficherBouton; }
    void SetAfficherBouton(bool Valeur) { FAfficherBouton = Valeur; }

    // The progress maximum of each row (ncBarreProgress); 0 for a row never set.
    void SetValeursMax(int ARow, int ValeurMax);
    int GetValeurMax(int ARow) const;
    // The maxima follow the rows when a row is put in or taken out.
    void InsererLigneMax(int ARow);
    void RetirerLigneMax(int ARow);

    // The label of a code (names compared without regard to case); false when the code is absent.
    bool Libelle(const QString &Code, QString &Libelle) const;

private:
    TNatureColonne FNature = ncChaine;
    QStringList FListeValeurs;
    std::vector<int> FListeValeursMax;
    bool FAfficherCode = true;
    bool FCelluleVideAutorisee = true;
    bool FZeroVide = false;
    bool FAfficherBouton = false;
};

class TQELCustomStringGridColonneCollection
{
public:
    explicit TQELCustomStringGridColonneCollection(TQELCustomStringGrid *Grille)
        : FGrille(Grille)
    {}
    TQELCustomStringGrid *Owner() const { return FGrille; }
    TQELCustomStringGridColonne *Add();
    int Count() const { return int(FItems.size()); }
    TQELCustomStringGridColonne *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    void SetItem(int Index, const TQELCustomStringGridColonne &Valeur) { *FItems.at(size_t(Index)) = Valeur; }
    void Clear() { FItems.clear(); }
    // Makes this collection a copy of Source.
    void Assign(const TQELCustomStringGridColonneCollection &Source);

private:
    TQELCustomStringGrid *FGrille;
    std::vector<std::unique_ptr<TQELCustomStringGridColonne>> FItems;
};

// The grid's in-place editor: a line edit with, on demand, an ellipsis button (ncChoix) or a
// drop-down list (ncListe). FCode is the code of the ncChoix cell being edited.
class TInternalInplaceEditList : public QLineEdit
{
    Q_OBJECT
public:
    enum TStyleEdition { esSimple, esEllipsis, esPickList };

    TInternalInplaceEditList(TQELCustomStringGrid *Grille, int ACol, int ARow, QWidget *Parent);
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    QString Code() const { return FCode; }
    TStyleEdition StyleEdition() const { return FStyle; }
    // The text the user sees, blanks of an input mask included ("  /    " when empty).
    QString Valeur() const;
    // Puts the cell's edit text in the editor, then the code and, without code shown, the label.
    void Rafraichir(const QString &TexteEdition);
    // Opens the drop-down list (ncListe).
    void OuvrirListe();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    TQELCustomStringGrid *FGrille;
    int FCol;
    int FRow;
    QString FCode;
    TStyleEdition FStyle = esSimple;
    QToolButton *FBouton = nullptr;
};

// The string grid of the data-entry screens: every cell holds text, and each column's nature says
// how it is read, shown, edited and checked. Fixed rows and columns are cells of the grid, as data
// cells are (row 0 is usually the title row).
class TQELCustomStringGrid : public QTableView
{
    Q_OBJECT
public:
    using TSurCellBtnClic = std::function<void(TQELCustomStringGrid *, int ACol, int ARow, QString &Value)>;
    using TSurGetTexteAffichage =
        std::function<void(TQELCustomStringGrid *, int ACol, int ARow, QString &CellString)>;
    using TSurCellGetProprietesAffichage =
        std::function<void(TQELCustomStringGrid *, int ACol, int ARow, QFont &AFont, QBrush &ABrush,
                           QPen &APen, TGridDrawState Etat)>;
    using TDrawCellEvent = std::function<void(TQELCustomStringGrid *, int ACol, int ARow, QPainter &Canvas,
                                              const QRect &Rect, TGridDrawState State)>;
    using TFixedCellClickEvent = std::function<void(TQELCustomStringGrid *, int ACol, int ARow)>;
    using TSurGetLectureSeule = std::function<void(TQELCustomStringGrid *, int ACol, int ARow, bool &Value)>;
    using TSurAffichageRectangleSelection = std::function<void(
        TQELCustomStringGrid *, int ACol, int ARow, QPen &APen, TGridDrawState Etat, QRect &ARect)>;
    using TSurAffichageBouton = std::function<bool(TQELCustomStringGrid *, int ACol, int ARow)>;
    using TSurDessinCellule = std::function<bool(TQELCustomStringGrid *, int ACol, int ARow, QPainter &Canvas,
                                                 const QRect &ARect, TGridDrawState Etat)>;
    using TGetEditEvent = std::function<void(TQELCustomStringGrid *, int ACol, int ARow, QString &Value)>;
    using TSetEditEvent =
        std::function<void(TQELCustomStringGrid *, int ACol, int ARow, const QString &Value)>;
    // The list chooser of ncChoix cells: picks a code of Liste into Value; false when cancelled.
    using TChoixListe =
        std::function<bool(const QStringList &Liste, QString &Value, bool MasquerCode, const QString &Titre)>;

    explicit TQELCustomStringGrid(QWidget *Parent = nullptr);
    ~TQELCustomStringGrid() override;

    // --- the string grid ---
    int ColCount() const;
    void SetColCount(int Valeur);
    int RowCount() const;
    void SetRowCount(int Valeur);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int Valeur);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int Valeur);
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString &Valeur);
    // The current cell; -1 when none.
    int Col() const;
    int Row() const;
    void SetCol(int Valeur);
    void SetRow(int Valeur);
    // A width of -1 hides the column; 0 leaves it in place without room.
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int Largeur);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int Valeur);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int Valeur);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Valeur);
    TGridRect Selection() const;
    void SetSelection(const TGridRect &Valeur);
    // The cell's rectangle in the viewport; empty for a cell out of the grid.
    QRect CellRect(int ACol, int ARow) const;
    int TopRow() const;
    int LeftCol() const;
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Valeur) { FDefaultDrawing = Valeur; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Valeur);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Valeur);
    bool EditorMode() const;

    // --- columns, colours and typed cells ---
    TQELCustomStringGridColonneCollection &Colonnes() { return FColonnes; }
    void SetColonnes(const TQELCustomStringGridColonneCollection &Valeur);
    // The column's description; null for a column beyond the collection (a plain text column).
    TQELCustomStringGridColonne *Colonne(int ACol) const;
    TNatureColonne NatureColonne(int ACol) const;
    TColor ColorLectureSeule() const { return FColorLectureSeule; }
    void SetColorLectureSeule(TColor Valeur);
    bool ColorierLignePaire() const { return FColorierLignePaire; }
    void SetColorierLignePaire(bool Valeur);
    TColor CouleurLignePaire() const { return FCouleurLignePaire; }
    // The colour even rows are painted with: the one set, else under a theme the style's alternate row.
    TColor CouleurLignePaireEffective() const;
    void SetCouleurLignePaire(TColor Couleur)
    {
        FCouleurLignePaire = Couleur;
        FCouleurLignePaireDefinie = true;
    }

    // "-1"/"0" written; any number, "True" or "False" read, anything else reads false.
    bool Booleans(int ACol, int ARow) const;
    void SetBooleans(int ACol, int ARow, bool Valeur);
    int Ints(int ACol, int ARow) const;
    void SetInts(int ACol, int ARow, int Valeur);
    double Floats(int ACol, int ARow) const;
    void SetFloats(int ACol, int ARow, double Valeur);
    bool EstDerniereCell() const;

    // The text a data cell shows (without the display event); what the cell reads as.
    QString TexteAffichage(int ACol, int ARow) const;

    // The cells of a whole row, one per column.
    QStringList LigneCellules(int ARow) const;
    void SetLigneCellules(int ARow, const QStringList &Cellules);

    void SetValeursMax(int ACol, int ARow, int ValeurMax);
    // The progress maxima of a row, one per column (0 where none), for rows kept aside and put back.
    QList<int> LigneValeursMax(int ARow) const;
    void SetLigneValeursMax(int ARow, const QList<int> &Valeurs);
    virtual void ChangerEtatCase(int ACol, int ARow);
    virtual void EffacerSelection();
    void RafraichirLigne(int ARow);
    void AjouterBarreDeProgession(QPainter &Canvas, int ACol, int ARow, bool EstThemeSombre);
    bool IsFixedCell(int ACol, int ARow) const;
    virtual bool EstLectureSeule(int ACol, int ARow) const;
    // Whether the in-place editor may open on the cell.
    bool CanEditShow(int ACol, int ARow) const;

    // Editing: the mask ("99/99/9999;1"), the editor style, the editor's text and the write back.
    QString GetEditMask(int ACol, int ARow) const;
    TInternalInplaceEditList::TStyleEdition GetEditStyle(int ACol, int ARow) const;
    QString GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const QString &Value);
    // The ellipsis of an ncChoix editor (or its double click): the chooser, then the write back.
    virtual void ClicBoutonEdition();
    // The open editor, if any.
    TInternalInplaceEditList *InplaceEditor() const { return FEditeur; }
    // The next cell the Tab key goes to.
    QPoint CelluleSuivanteTab() const;

    // The chooser every grid uses without SurCellBtnClic; the default one lists the lines in a dialog.
    static void DefinirChoixListe(TChoixListe Choix);

    // --- events ---
    TFixedCellClickEvent SurCellClicImage;
    TDrawCellEvent SurCellDrawImage;
    TSurCellBtnClic SurCellBtnClic;
    TSurGetTexteAffichage SurGetTexteAffichage;
    TSurCellGetProprietesAffichage SurCellGetProprietesAffichage;
    TSurAffichageRectangleSelection SurAffichageRectangleSelection;
    TSurAffichageBouton SurAffichageBouton;
    TSurDessinCellule SurDessinCellule;
    TSurGetLectureSeule SurGetLectureSeule;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;

    // Draws one cell (fixed cells plainly, data cells by nature), then raises SurDessinCellule.
    // A text wider than its cell is cut short with an ellipsis.
    virtual void DrawCell(QPainter &Canvas, int ACol, int ARow, const QRect &ARect, TGridDrawState AState);
    // The whole text of a cell that its last painting cut short; empty when it showed whole.
    QString TexteCoupe(int ACol, int ARow) const { return FTextesCoupes.value({ACol, ARow}); }

protected:
    virtual void DessinerCellule(QPainter &Canvas, int ACol, int ARow, QRect ARect, TGridDrawState AState);
    // Whether the cell shows its "..." button.
    bool AfficheBouton(int ACol, int ARow) const;
    // The button's square at the right end of the cell.
    QRect RectBouton(const QRect &Cellule) const;
    virtual TAlignment AlignementCellule(int ACol, int ARow) const;
    // Whether the grid's own drawing (SurDessinCellule) paints the data cell whole after the common
    // drawing: its text and button are then left out, as nobody would see them.
    virtual bool CelluleRecouverte(int, int) const { return false; }
    QString DerniereValeur() const { return FDerniereValeur; }
    // Draws Texte on one line within Zone, cut short with an ellipsis when too wide (noted for the tip).
    void DessinerTexte(QPainter &Canvas, int ACol, int ARow, const QRect &Zone, Qt::Alignment Alignement,
                       const QString &Texte);
    QRect RectangleSelection() const { return FRectangleSelection; }
    // The pen SurAffichageRectangleSelection chose for the rectangle.
    QPen CrayonSelection() const { return FCrayonSelection; }
    // An empty row put in at ARow (RowCount appends), row ARow taken out.
    void InsererLigneCellules(int ARow);
    void RetirerLigneCellules(int ARow);

    void paintEvent(QPaintEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void currentChanged(const QModelIndex &Actuel, const QModelIndex &Precedent) override;
    void scrollContentsBy(int Dx, int Dy) override;
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modificateurs) override;
    void closeEditor(QWidget *Editeur, QAbstractItemDelegate::EndEditHint Indication) override;
    void scrollTo(const QModelIndex &Index, ScrollHint Indication = EnsureVisible) override;
    void updateGeometries() override;
    // The tip of a cell cut short shows its whole text.
    bool viewportEvent(QEvent *Event) override;
    // A left click released on a fixed cell.
    virtual void FixedCellClick(int ACol, int ARow);

private:
    class TModele;
    class TDelegue;
    class TVueFixe;
    friend class TDelegue;
    friend class TInternalInplaceEditList;

    void CalculerRectangleSelection();
    void DessinerBouton(QPainter &Canvas, const QRect &Rect, bool Case, bool Coche, bool Enfonce) const;
    void AppliquerOptions();
    // The fixed rows and columns stay in place: the same cells painted over the scrolled ones.
    void PlacerFixes();
    int LargeurFixe() const;
    int HauteurFixe() const;
    void Repeindre();

    TModele *FModele;
    TDelegue *FDelegue;
    TVueFixe *FFixesLignes = nullptr;
    TVueFixe *FFixesColonnes = nullptr;
    TVueFixe *FFixesCoin = nullptr;
    TQELCustomStringGridColonneCollection FColonnes;
    TColor FColorLectureSeule = clBtnFace;
    bool FColorierLignePaire = false;
    TColor FCouleurLignePaire = 0x00FCEFD5;
    // Under a theme the even rows take the style's alternate colour unless the caller chose one.
    bool FCouleurLignePaireDefinie = false;
    int FEtatBouton = 1;
    QString FDerniereValeur;
    QHash<QPair<int, int>, QString> FTextesCoupes;
    QRect FRectangleSelection;
    QPen FCrayonSelection;

    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    TGridOptions FOptions;
    bool FDefaultDrawing = true;
    TColor FColor = clWindow;
    TColor FFixedColor = clBtnFace;
    int FEditUpdate = 0;
    QPointer<TInternalInplaceEditList> FEditeur;
};
