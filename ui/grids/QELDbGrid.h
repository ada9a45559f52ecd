#pragma once

#include "base/EnumSet.h"
#include "base/theme/Couleurs.h"
#include "ui/grids/QELDataSetModel.h"

#include <QIcon>
#include <QTableView>

#include <functional>

class QMenu;
class QPainter;
class TDataSource;
class TField;
class TQELDbGrid;

// The options of a DB grid: in-place editing, the title row, the record indicator column, title
// clicks, whole-row and multiple-row selection.
enum TDBGridOption { dgEditing, dgTitles, dgIndicator, dgTitleClick, dgRowSelect, dgMultiSelect };
using TDBGridOptions = TEnumSet<TDBGridOption>;

// The form's answer to "may this field be edited here?" (Autorise enters true).
using TDBGridCanEditEvent = std::function<void(TQELDbGrid *Sender, TField *F, bool &Autorise)>;

// The data grid of the settings windows, over a dataset through TQELDataSetModel: Boolean fields
// as check boxes (Space, Enter or a click on the current cell toggle them), fields the form refuses
// kept from editing, a copy menu in the top-left corner (copy to the clipboard, export to a
// spreadsheet), hideable scroll bars and sort arrows drawn from the titles' markers: a title ending
// with ">" is sorted ascending, with "<" descending (the form sorts on its title clicks and sets the
// markers). The title row is the horizontal header; the indicator column the vertical one.
class TQELDbGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TQELDbGrid(QWidget *parent = nullptr);
    ~TQELDbGrid() override;

    TDataSource *DataSource() const { return FModele.DataSource(); }
    void SetDataSource(TDataSource *Source) { FModele.SetDataSource(Source); }
    // The open dataset behind the grid, or null.
    TDataSet *DataSet() const { return FModele.DataSet(); }
    TQELDataSetModel &Modele() { return FModele; }
    const TQELDataSetModel &Modele() const { return FModele; }

    // The columns (see TQELDataSetModel); invisible columns are hidden.
    const QList<TQELColonneDonnees> &Colonnes() const { return FModele.Colonnes(); }
    void SetColonnes(const QList<TQELColonneDonnees> &Colonnes) { FModele.SetColonnes(Colonnes); }

    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Valeur);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Valeur) { FReadOnly = Valeur; }
    // 123: the grid swallows the right button (no current cell change, no context menu).
    int Tag() const { return FTag; }
    void SetTag(int Valeur) { FTag = Valeur; }
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Valeur);

    bool CopieEnCours() const { return FCopieEnCours; }
    bool CacherScrollBars() const { return FCacherScrollBars; }
    void SetCacherScrollBars(bool Valeur);
    bool GestionIconeTrieAuto() const { return FGestionIconeTrieAuto; }
    void SetGestionIconeTrieAuto(bool Valeur);

    // False for no field, a read-only grid or options without dgEditing; otherwise the form's
    // OnCanEditField answer (true without a handler).
    virtual bool PeutEditerChamp(TField *F);

    // Copies the grid (in the wait window) and opens the copy as a spreadsheet file: the lines of the
    // clipboard copy become a ';'-separated CSV file (UTF-8, CR LF) in the private temporary folder,
    // which the desktop's spreadsheet opens. The clipboard is emptied. Any failure warns "Echec de
    // l'ouverture de l'application Excel !".
    void CopierVersExcel();
    // The menu's clipboard copy: the whole grid, run in the wait window, the current record kept.
    void CopierDansPressePapier();
    // The file of the last export (empty before any).
    const QString &FichierExport() const { return FFichierExport; }

    // How an exported file is opened (default: the desktop's default program); false when it could not
    // be. Process-wide; an empty function puts the default back.
    using TOuvrirTableur = std::function<bool(const QString &Fichier)>;
    static void DefinirOuvrirTableur(TOuvrirTableur Ouvrir);
    // Opens a spreadsheet file the way DefinirOuvrirTableur set; false when it could not be.
    static bool OuvrirTableur(const QString &Fichier);
    // The warning of a spreadsheet that could not be opened.
    static QString TexteEchecTableur();

    // The copy menu of the top-left corner and the export icon drawn there.
    QMenu *PopupMenuCopier() const { return FPopupMenuCopier; }
    const QIcon &Icone() const { return FIcone; }
    // The rectangle of the top-left corner (titles and indicator), in the grid's coordinates.
    QRect RectangleCoin() const;

    TDBGridCanEditEvent OnCanEditField;
    // A title clicked (with dgTitleClick): the form sorts and marks the title.
    std::function<void(TQELDbGrid *Sender, int Colonne)> OnTitleClick;
    // After a data cell's own drawing, on the grid's painter.
    std::function<void(TQELDbGrid *Sender, QPainter &Canvas, const QRect &Rect, int Colonne, TField *F,
                       bool Selectionnee)>
        OnDrawColumnCell;

    using QTableView::edit;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class TDelegue;
    class TEntete;
    friend class TDelegue;
    friend class TEntete;

    bool EstBooleen(int Colonne) const;
    // Toggles the Boolean field of the current record when the grid allows it.
    void Basculer(TField *F);
    void SuivreLigneCourante(int Ligne);
    void AppliquerColonnesVisibles();
    void CreerIcone();
    // The copy of the grid to the clipboard in the wait window, repaints suspended.
    void CopierDansWaitWindow();

    TQELDataSetModel FModele;
    TDBGridOptions FOptions;
    bool FReadOnly = false;
    int FTag = 0;
    TColor FFixedColor = clBtnFace;
    bool FCopieEnCours = false;
    bool FCacherScrollBars = false;
    Qt::ScrollBarPolicy FPolitiqueH = Qt::ScrollBarAsNeeded;
    Qt::ScrollBarPolicy FPolitiqueV = Qt::ScrollBarAsNeeded;
    bool FGestionIconeTrieAuto = false;
    bool FSynchronisation = false;
    QIcon FIcone;
    QMenu *FPopupMenuCopier = nullptr;
    QString FFichierExport;
};
