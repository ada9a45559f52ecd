#include "ui/grids/QELCustomStringGrid.h"

#include "base/Conversions.h"
#include "base/FormatSettings.h"
#include "base/QELFormater.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsStyle.h"
#include "base/theme/QELUtilsTheme.h"
#include "ui/grids/QELDessiner.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString DateZero = u"30/12/1899"_s;
const QString MasqueDateVide = u"  /    "_s;

TQELCustomStringGrid::TChoixListe gChoixListe;

bool EstNumerique(TNatureColonne Nature)
{
    return Nature == ncMontant || Nature == ncTaux3 || Nature == ncTaux4;
}

bool EstDate(TNatureColonne Nature)
{
    return Nature == ncDate || Nature == ncDateSansJour;
}

// The trimmed text empty is the zero date; otherwise the first word, then the second, as a date.
bool LireDate(const QString &Texte, TDateTime &Date)
{
    const QString t = Texte.trimmed();
    if (t.isEmpty()) {
        Date = 0;
        return true;
    }
    const QStringList mots = t.split(u' ', Qt::SkipEmptyParts);
    if (Conversions::TryStrToDate(mots.at(0), Date))
        return true;
    return mots.size() >= 2 && Conversions::TryStrToDate(mots.at(1), Date);
}

// The default chooser: the lines in a list dialog.
bool ChoixParDefaut(const QStringList &Liste, QString &Value, bool MasquerCode, const QString &Titre)
{
    QStringList elements;
    int courant = 0;
    for (const QString &ligne : Liste) {
        const qsizetype egal = ligne.indexOf(u'=');
        const QString code = egal < 0 ? ligne : ligne.left(egal);
        const QString libelle = egal < 0 ? QString() : ligne.mid(egal + 1);
        if (code.compare(Value, Qt::CaseInsensitive) == 0)
            courant = int(elements.size());
        elements << (MasquerCode || libelle.isEmpty() ? (libelle.isEmpty() ? code : libelle)
                                                      : code + u" - "_s + libelle);
    }
    bool ok = false;
    const QString choix =
        QInputDialog::getItem(QApplication::activeWindow(), Titre, QString(), elements, courant, false, &ok);
    if (!ok)
        return false;
    const qsizetype i = elements.indexOf(choix);
    if (i < 0)
        return false;
    const QString &ligne = Liste.at(i);
    const qsizetype egal = ligne.indexOf(u'=');
    Value = egal < 0 ? ligne : ligne.left(egal);
    return true;
}

} // namespace

// --- columns ---

void TQELCustomStringGridColonne::SetValeursMax(int ARow, int ValeurMax)
{
    if (ARow < 0)
        return;
    if (FListeValeursMax.size() < size_t(ARow) + 1)
        FListeValeursMax.resize(size_t(ARow) + 1, 0);
    FListeValeursMax[size_t(ARow)] = ValeurMax;
}

int TQELCustomStringGridColonne::GetValeurMax(int ARow) const
{
    return ARow >= 0 && size_t(ARow) < FListeValeursMax.size() ? FListeValeursMax[size_t(ARow)] : 0;
}

void TQELCustomStringGridColonne::InsererLigneMax(int ARow)
{
    if (ARow >= 0 && size_t(ARow) < FListeValeursMax.size())
        FListeValeursMax.insert(FListeValeursMax.begin() + ARow, 0);
}

void TQELCustomStringGridColonne::RetirerLigneMax(int ARow)
{
    if (ARow >= 0 && size_t(ARow) < FListeValeursMax.size())
        FListeValeursMax.erase(FListeValeursMax.begin() + ARow);
}

bool TQELCustomStringGridColonne::Libelle(const QString &Code, QString &Libelle) const
{
    for (const QString &ligne : FListeValeurs) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0 && ligne.left(egal).compare(Code, Qt::CaseInsensitive) == 0) {
            Libelle = ligne.mid(egal + 1);
            return true;
        }
    }
    return false;
}

TQELCustomStringGridColonne *TQELCustomStringGridColonneCollection::Add()
{
    FItems.push_back(std::make_unique<TQELCustomStringGridColonne>());
    return FItems.back().get();
}

void TQELCustomStringGridColonneCollection::Assign(const TQELCustomStringGridColonneCollection &Source)
{
    if (&Source == this)
        return;
    FItems.clear();
    for (const auto &colonne : Source.FItems)
        FItems.push_back(std::make_unique<TQELCustomStringGridColonne>(*colonne));
}

// --- the cells ---

class TQELCustomStringGrid::TModele : public QAbstractTableModel
{
public:
    explicit TModele(TQELCustomStringGrid &Grille)
        : FGrille(Grille)
    {}

    int rowCount(const QModelIndex &Parent = {}) const override
    {
        return Parent.isValid() ? 0 : int(FLignes.size());
    }
    int columnCount(const QModelIndex &Parent = {}) const override
    {
        return Parent.isValid() ? 0 : FColonnes;
    }

    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole))
            return {};
        return Texte(Index.column(), Index.row());
    }

    Qt::ItemFlags flags(const QModelIndex &Index) const override
    {
        if (!Index.isValid() || FGrille.IsFixedCell(Index.column(), Index.row()))
            return Qt::NoItemFlags;
        Qt::ItemFlags drapeaux = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (FGrille.CanEditShow(Index.column(), Index.row()))
            drapeaux |= Qt::ItemIsEditable;
        return drapeaux;
    }

    QString Texte(int ACol, int ARow) const
    {
        if (ARow < 0 || ARow >= int(FLignes.size()) || ACol < 0)
            return {};
        const QStringList &ligne = FLignes[size_t(ARow)];
        return ACol < ligne.size() ? ligne.at(ACol) : QString();
    }

    void DefinirTexte(int ACol, int ARow, const QString &Valeur)
    {
        if (ARow < 0 || ARow >= int(FLignes.size()) || ACol < 0 || ACol >= FColonnes)
            return;
        QStringList &ligne = FLignes[size_t(ARow)];
        while (ligne.size() <= ACol)
            ligne.append(QString());
        if (ligne.at(ACol) == Valeur)
            return;
        ligne[ACol] = Valeur;
        const QModelIndex i = index(ARow, ACol);
        Q_EMIT dataChanged(i, i);
    }

    void DefinirNombreLignes(int Nombre)
    {
        Nombre = qMax(0, Nombre);
        const int actuel = int(FLignes.size());
        if (Nombre > actuel) {
            beginInsertRows({}, actuel, Nombre - 1);
            FLignes.resize(size_t(Nombre));
            endInsertRows();
        } else if (Nombre < actuel) {
            beginRemoveRows({}, Nombre, actuel - 1);
            FLignes.resize(size_t(Nombre));
            endRemoveRows();
        }
    }

    void DefinirNombreColonnes(int Nombre)
    {
        Nombre = qMax(0, Nombre);
        if (Nombre > FColonnes) {
            beginInsertColumns({}, FColonnes, Nombre - 1);
            FColonnes = Nombre;
            endInsertColumns();
        } else if (Nombre < FColonnes) {
            beginRemoveColumns({}, Nombre, FColonnes - 1);
            FColonnes = Nombre;
            for (QStringList &ligne : FLignes)
                if (ligne.size() > Nombre)
                    ligne.resize(Nombre);
            endRemoveColumns();
        }
    }

    QStringList Ligne(int ARow) const
    {
        return ARow >= 0 && ARow < int(FLignes.size()) ? FLignes[size_t(ARow)] : QStringList();
    }

    void DefinirLigne(int ARow, const QStringList &Cellules)
    {
        if (ARow < 0 || ARow >= int(FLignes.size()) || FColonnes <= 0)
            return;
        FLignes[size_t(ARow)] = Cellules.mid(0, FColonnes);
        Q_EMIT dataChanged(index(ARow, 0), index(ARow, FColonnes - 1));
    }

    void InsererLigne(int ARow)
    {
        ARow = qBound(0, ARow, int(FLignes.size()));
        beginInsertRows({}, ARow, ARow);
        FLignes.insert(FLignes.begin() + ARow, QStringList());
        endInsertRows();
    }

    void RetirerLigne(int ARow)
    {
        if (ARow < 0 || ARow >= int(FLignes.size()))
            return;
        beginRemoveRows({}, ARow, ARow);
        FLignes.erase(FLignes.begin() + ARow);
        endRemoveRows();
    }

    // Flags may have changed (options, read-only answers): the view asks again.
    void Rafraichir()
    {
        if (!FLignes.empty() && FColonnes > 0)
            Q_EMIT dataChanged(index(0, 0), index(int(FLignes.size()) - 1, FColonnes - 1));
    }

private:
    TQELCustomStringGrid &FGrille;
    std::vector<QStringList> FLignes;
    int FColonnes = 0;
};

// Painting goes to the grid's DrawCell; editors are the grid's in-place editor.
class TQELCustomStringGrid::TDelegue : public QStyledItemDelegate
{
public:
    explicit TDelegue(TQELCustomStringGrid &Grille)
        : QStyledItemDelegate(&Grille)
        , FGrille(Grille)
    {}

    void paint(QPainter *Peintre, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        TGridDrawState etat;
        const int col = Index.column();
        const int row = Index.row();
        if (FGrille.IsFixedCell(col, row))
            etat.Include(gdFixed);
        // A grid without records keeps one blank row under its titles: it is never shown selected.
        const bool seuleLigneVide = SeuleLigneVide(row);
        if ((Option.state & QStyle::State_Selected) && !seuleLigneVide)
            etat.Include(gdSelected);
        // As in any string grid, the current cell belongs to the selection.
        if (FGrille.currentIndex() == Index && !seuleLigneVide) {
            etat.Include(gdSelected);
            if (FGrille.hasFocus())
                etat.Include(gdFocused);
        }
        Peintre->save();
        FGrille.DrawCell(*Peintre, col, row, Option.rect, etat);
        Peintre->restore();
        // The focused cell shows a focus frame, as in any string grid.
        if (etat.Contains(gdFocused) && !FGrille.Options().Contains(goRowSelect)) {
            QStyleOptionFocusRect focus;
            focus.initFrom(&FGrille);
            focus.rect = Option.rect;
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.backgroundColor = Option.palette.color(QPalette::Base);
            FGrille.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, Peintre, &FGrille);
        }
    }

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &,
                          const QModelIndex &Index) const override
    {
        auto *editeur = new TInternalInplaceEditList(&FGrille, Index.column(), Index.row(), Parent);
        FGrille.FEditeur = editeur;
        return editeur;
    }

    void setEditorData(QWidget *Editeur, const QModelIndex &Index) const override
    {
        // Writes of the grid itself leave the open editor's text alone.
        if (FGrille.FEditUpdate > 0)
            return;
        if (auto *e = qobject_cast<TInternalInplaceEditList *>(Editeur))
            e->Rafraichir(FGrille.GetEditText(Index.column(), Index.row()));
    }

    void setModelData(QWidget *Editeur, QAbstractItemModel *, const QModelIndex &Index) const override
    {
        if (auto *e = qobject_cast<TInternalInplaceEditList *>(Editeur))
            FGrille.SetEditText(Index.column(), Index.row(), e->Valeur());
    }

    void updateEditorGeometry(QWidget *Editeur, const QStyleOptionViewItem &Option,
                              const QModelIndex &) const override
    {
        Editeur->setGeometry(Option.rect);
    }

private:
    bool SeuleLigneVide(int Row) const
    {
        if (Row != FGrille.FixedRows() || FGrille.RowCount() != FGrille.FixedRows() + 1)
            return false;
        for (int c = FGrille.FixedCols(); c < FGrille.ColCount(); ++c)
            if (!FGrille.Cells(c, Row).isEmpty())
                return false;
        return true;
    }

    TQELCustomStringGrid &FGrille;
};

namespace {

// A tip asked over a cell of Vue (the grid or one of its fixed views): the cell's whole text when its
// last painting cut it short, else no tip. False for any other event.
bool MontrerTexteCoupe(QEvent *Event, const QTableView &Vue, const TQELCustomStringGrid &Grille)
{
    if (Event->type() != QEvent::ToolTip)
        return false;
    auto *aide = static_cast<QHelpEvent *>(Event);
    const QModelIndex i = Vue.indexAt(aide->pos());
    const QString texte = i.isValid() ? Grille.TexteCoupe(i.column(), i.row()) : QString();
    if (texte.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(aide->globalPos(), texte, Vue.viewport());
    return true;
}

// The fixed views paint through the grid's delegate but never edit: a delegate of their own keeps
// the grid's editors, and the commits and closings they signal, to the grid alone.
class TDeleguePeinture : public QStyledItemDelegate
{
public:
    TDeleguePeinture(QAbstractItemDelegate &Peintre, QObject *Parent)
        : QStyledItemDelegate(Parent)
        , FPeintre(Peintre)
    {}

    void paint(QPainter *Peintre, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        FPeintre.paint(Peintre, Option, Index);
    }

    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }

private:
    QAbstractItemDelegate &FPeintre;
};

} // namespace

// The fixed rows, the fixed columns or their corner: the same cells, unscrolled in the direction
// they stay fixed in, laid over the grid's viewport. Clicks go to the grid's FixedCellClick, wheels
// to the grid.
class TQELCustomStringGrid::TVueFixe : public QTableView
{
public:
    // SuitHorizontal: the fixed rows follow the grid's horizontal scrolling; otherwise the fixed
    // columns follow its vertical one (the corner follows neither).
    TVueFixe(TQELCustomStringGrid &Grille, bool SuitHorizontal, bool SuitVertical)
        : QTableView(&Grille)
        , FGrille(Grille)
        , FSuitHorizontal(SuitHorizontal)
        , FSuitVertical(SuitVertical)
    {
        setModel(Grille.FModele);
        setItemDelegate(new TDeleguePeinture(*Grille.FDelegue, this));
        horizontalHeader()->hide();
        verticalHeader()->hide();
        horizontalHeader()->setMinimumSectionSize(0);
        verticalHeader()->setMinimumSectionSize(0);
        horizontalHeader()->setDefaultSectionSize(Grille.horizontalHeader()->defaultSectionSize());
        verticalHeader()->setDefaultSectionSize(Grille.verticalHeader()->defaultSectionSize());
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setSelectionMode(NoSelection);
        setEditTriggers(NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(ScrollPerPixel);
        setVerticalScrollMode(ScrollPerPixel);
        hide();
    }

    void Suivre()
    {
        if (FSuitHorizontal)
            horizontalScrollBar()->setValue(FGrille.horizontalScrollBar()->value());
        if (FSuitVertical)
            verticalScrollBar()->setValue(FGrille.verticalScrollBar()->value());
    }

protected:
    // The scroll range is known only once laid out.
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        Suivre();
    }
    // The tip of a title cut short shows it whole.
    bool viewportEvent(QEvent *Event) override
    {
        return MontrerTexteCoupe(Event, *this, FGrille) || QTableView::viewportEvent(Event);
    }
    void wheelEvent(QWheelEvent *Event) override { QApplication::sendEvent(FGrille.viewport(), Event); }
    void mousePressEvent(QMouseEvent *Event) override { Event->accept(); }
    void mouseMoveEvent(QMouseEvent *Event) override { Event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *Event) override { Event->accept(); }
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        const QModelIndex i = indexAt(Event->position().toPoint());
        if (Event->button() == Qt::LeftButton && i.isValid())
            FGrille.FixedCellClick(i.column(), i.row());
        Event->accept();
    }

private:
    TQELCustomStringGrid &FGrille;
    bool FSuitHorizontal;
    bool FSuitVertical;
};

// --- the editor ---

TInternalInplaceEditList::TInternalInplaceEditList(TQELCustomStringGrid *Grille, int ACol, int ARow,
                                                   QWidget *Parent)
    : QLineEdit(Parent)
    , FGrille(Grille)
    , FCol(ACol)
    , FRow(ARow)
{
    setFrame(false);
    FStyle = Grille->GetEditStyle(ACol, ARow);
    const QString masque = Grille->GetEditMask(ACol, ARow);
    if (!masque.isEmpty()) {
        // "99/99/9999;1": digits, literals kept, blanks shown as spaces.
        QString qt = masque.section(u';', 0, 0);
        qt.replace(u'9', u'0');
        setInputMask(qt + u"; "_s);
    }
    if (FStyle != esSimple) {
        FBouton = new QToolButton(this);
        FBouton->setText(FStyle == esEllipsis ? u"..."_s : u"\u25BE"_s);
        FBouton->setCursor(Qt::ArrowCursor);
        FBouton->setFocusPolicy(Qt::NoFocus);
        connect(FBouton, &QToolButton::clicked, this, [this] {
            if (FStyle == esEllipsis)
                FGrille->ClicBoutonEdition();
            else
                OuvrirListe();
        });
    }
}

QString TInternalInplaceEditList::Valeur() const
{
    return inputMask().isEmpty() ? text() : displayText();
}

void TInternalInplaceEditList::Rafraichir(const QString &TexteEdition)
{
    setText(TexteEdition);
    const TQELCustomStringGridColonne *colonne = FGrille->Colonne(FCol);
    if (colonne && colonne->Nature() == ncChoix) {
        FCode = text();
        QString libelle;
        if (!colonne->AfficherCode() && colonne->Libelle(FCode, libelle))
            setText(libelle);
        else if (!colonne->AfficherCode())
            setText(QString());
    } else {
        FCode.clear();
    }
}

void TInternalInplaceEditList::OuvrirListe()
{
    const TQELCustomStringGridColonne *colonne = FGrille->Colonne(FCol);
    if (!colonne)
        return;
    auto *liste = new QListWidget(this);
    liste->setWindowFlags(Qt::Popup);
    liste->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &ligne : colonne->ListeValeurs())
        liste->addItem(ligne);
    const int lignes = qMin(10, qMax(1, liste->count()));
    liste->resize(width(), lignes * liste->sizeHintForRow(0) + 2 * liste->frameWidth());
    liste->move(mapToGlobal(QPoint(0, height())));
    connect(liste, &QListWidget::itemClicked, this, [this, liste](QListWidgetItem *Element) {
        setText(Element->text());
        liste->close();
        // A value picked is stored at once.
        FGrille->SetEditText(FCol, FRow, text());
    });
    liste->show();
}

void TInternalInplaceEditList::keyPressEvent(QKeyEvent *Event)
{
    const TNatureColonne nature = FGrille->NatureColonne(FCol);
    const TQELCustomStringGridColonne *colonne = FGrille->Colonne(FCol);
    const QString texte = Event->text();
    if (EstNumerique(nature) && (texte == u"."_s || texte == u","_s)) {
        const QChar separateur = FormatSettings().DecimalSeparator;
        // The keypad's decimal key types the separator; so does the comma key when the separator is ".".
        const bool pave = Event->modifiers() & Qt::KeypadModifier;
        if ((pave && texte == u"."_s && separateur == u',') || (texte == u","_s && separateur == u'.')) {
            insert(QString(separateur));
            return;
        }
        if (texte != QString(separateur))
            return;
    }
    const bool listeFermee = nature == ncListe || (nature == ncChoix && colonne && !colonne->AfficherCode());
    if (listeFermee && !texte.isEmpty() && texte.at(0).isPrint() && texte != u"."_s)
        return;
    if (nature == ncChoix && (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
        Event->modifiers() & Qt::ControlModifier) {
        FGrille->ClicBoutonEdition();
        return;
    }
    if (nature == ncListe && Event->key() == Qt::Key_Down && Event->modifiers() & Qt::AltModifier) {
        OuvrirListe();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TInternalInplaceEditList::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (FStyle == esEllipsis) {
        FGrille->ClicBoutonEdition();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(Event);
}

void TInternalInplaceEditList::resizeEvent(QResizeEvent *Event)
{
    QLineEdit::resizeEvent(Event);
    if (FBouton) {
        const int cote = height();
        FBouton->setGeometry(width() - cote, 0, cote, cote);
        setTextMargins(0, 0, cote, 0);
    }
}

// --- the grid ---

TQELCustomStringGrid::TQELCustomStringGrid(QWidget *Parent)
    : QTableView(Parent)
    , FModele(new TModele(*this))
    , FDelegue(new TDelegue(*this))
    , FColonnes(this)
{
    setModel(FModele);
    setItemDelegate(FDelegue);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(FDefaultColWidth);
    verticalHeader()->setDefaultSectionSize(24);
    setTabKeyNavigation(true);
    setMouseTracking(true);
    FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goColSizing, goEditing, goFixedRowDefAlign};
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    FModele->DefinirNombreColonnes(5);
    FModele->DefinirNombreLignes(5);

    FFixesLignes = new TVueFixe(*this, true, false);
    FFixesColonnes = new TVueFixe(*this, false, true);
    FFixesCoin = new TVueFixe(*this, false, false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int Colonne, int, int Largeur) {
        for (TVueFixe *vue : {FFixesLignes, FFixesColonnes, FFixesCoin})
            vue->setColumnWidth(Colonne, Largeur);
        PlacerFixes();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int Ligne, int, int Hauteur) {
        for (TVueFixe *vue : {FFixesLignes, FFixesColonnes, FFixesCoin})
            vue->setRowHeight(Ligne, Hauteur);
        PlacerFixes();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { FFixesLignes->Suivre(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FFixesColonnes->Suivre(); });
    connect(FModele, &QAbstractItemModel::rowsInserted, this, &TQELCustomStringGrid::PlacerFixes);
    connect(FModele, &QAbstractItemModel::rowsRemoved, this, &TQELCustomStringGrid::PlacerFixes);
    connect(FModele, &QAbstractItemModel::columnsInserted, this, &TQELCustomStringGrid::PlacerFixes);
    connect(FModele, &QAbstractItemModel::columnsRemoved, this, &TQELCustomStringGrid::PlacerFixes);
    AppliquerOptions();
}

int TQELCustomStringGrid::LargeurFixe() const
{
    int largeur = 0;
    for (int c = 0; c < qMin(FFixedCols, ColCount()); ++c)
        if (!isColumnHidden(c))
            largeur += columnWidth(c);
    return largeur;
}

int TQELCustomStringGrid::HauteurFixe() const
{
    int hauteur = 0;
    for (int r = 0; r < qMin(FFixedRows, RowCount()); ++r)
        hauteur += rowHeight(r);
    return hauteur;
}

void TQELCustomStringGrid::PlacerFixes()
{
    if (!FFixesCoin)
        return;
    const QRect vue = viewport()->geometry();
    const int largeur = qMin(LargeurFixe(), vue.width());
    const int hauteur = qMin(HauteurFixe(), vue.height());
    FFixesLignes->setGeometry(vue.x(), vue.y(), vue.width(), hauteur);
    FFixesColonnes->setGeometry(vue.x(), vue.y(), largeur, vue.height());
    FFixesCoin->setGeometry(vue.x(), vue.y(), largeur, hauteur);
    FFixesLignes->setVisible(hauteur > 0);
    FFixesColonnes->setVisible(largeur > 0);
    FFixesCoin->setVisible(largeur > 0 && hauteur > 0);
    FFixesLignes->Suivre();
    FFixesColonnes->Suivre();
    FFixesCoin->raise();
}

void TQELCustomStringGrid::Repeindre()
{
    viewport()->update();
    for (TVueFixe *vue : {FFixesLignes, FFixesColonnes, FFixesCoin})
        if (vue)
            vue->viewport()->update();
}

void TQELCustomStringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    PlacerFixes();
}

void TQELCustomStringGrid::scrollTo(const QModelIndex &Index, ScrollHint Indication)
{
    QTableView::scrollTo(Index, Indication);
    if (!Index.isValid())
        return;
    // A cell is not visible under the fixed rows and columns.
    const QRect rect = visualRect(Index);
    const int largeur = LargeurFixe();
    const int hauteur = HauteurFixe();
    if (Index.column() >= FFixedCols && rect.left() < largeur)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (largeur - rect.left()));
    if (Index.row() >= FFixedRows && rect.top() < hauteur)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (hauteur - rect.top()));
}

void TQELCustomStringGrid::FixedCellClick(int, int) {}

TQELCustomStringGrid::~TQELCustomStringGrid() = default;

void TQELCustomStringGrid::DefinirChoixListe(TChoixListe Choix)
{
    gChoixListe = std::move(Choix);
}

int TQELCustomStringGrid::ColCount() const
{
    return FModele->columnCount();
}

void TQELCustomStringGrid::SetColCount(int Valeur)
{
    FModele->DefinirNombreColonnes(Valeur);
}

int TQELCustomStringGrid::RowCount() const
{
    return FModele->rowCount();
}

void TQELCustomStringGrid::SetRowCount(int Valeur)
{
    FModele->DefinirNombreLignes(Valeur);
}

QStringList TQELCustomStringGrid::LigneCellules(int ARow) const
{
    QStringList cellules = FModele->Ligne(ARow);
    while (cellules.size() < ColCount())
        cellules.append(QString());
    return cellules;
}

void TQELCustomStringGrid::SetLigneCellules(int ARow, const QStringList &Cellules)
{
    FModele->DefinirLigne(ARow, Cellules);
}

void TQELCustomStringGrid::InsererLigneCellules(int ARow)
{
    FModele->InsererLigne(ARow);
    for (int c = 0; c < FColonnes.Count(); ++c)
        FColonnes.Items(c)->InsererLigneMax(ARow);
}

void TQELCustomStringGrid::RetirerLigneCellules(int ARow)
{
    FModele->RetirerLigne(ARow);
    for (int c = 0; c < FColonnes.Count(); ++c)
        FColonnes.Items(c)->RetirerLigneMax(ARow);
}

QList<int> TQELCustomStringGrid::LigneValeursMax(int ARow) const
{
    QList<int> valeurs;
    for (int c = 0; c < FColonnes.Count(); ++c)
        valeurs << FColonnes.Items(c)->GetValeurMax(ARow);
    return valeurs;
}

void TQELCustomStringGrid::SetLigneValeursMax(int ARow, const QList<int> &Valeurs)
{
    for (int c = 0; c < FColonnes.Count() && c < Valeurs.size(); ++c)
        if (Valeurs.at(c) != 0 || FColonnes.Items(c)->GetValeurMax(ARow) != 0)
            FColonnes.Items(c)->SetValeursMax(ARow, Valeurs.at(c));
}

void TQELCustomStringGrid::SetFixedCols(int Valeur)
{
    FFixedCols = qMax(0, Valeur);
    FModele->Rafraichir();
    PlacerFixes();
}

void TQELCustomStringGrid::SetFixedRows(int Valeur)
{
    FFixedRows = qMax(0, Valeur);
    FModele->Rafraichir();
    PlacerFixes();
}

QString TQELCustomStringGrid::Cells(int ACol, int ARow) const
{
    return FModele->Texte(ACol, ARow);
}

void TQELCustomStringGrid::SetCells(int ACol, int ARow, const QString &Valeur)
{
    FModele->DefinirTexte(ACol, ARow, Valeur);
}

int TQELCustomStringGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

int TQELCustomStringGrid::Row() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TQELCustomStringGrid::SetCol(int Valeur)
{
    const int ligne = Row() >= 0 ? Row() : FFixedRows;
    setCurrentIndex(FModele->index(ligne, Valeur));
}

void TQELCustomStringGrid::SetRow(int Valeur)
{
    const int colonne = Col() >= 0 ? Col() : FFixedCols;
    setCurrentIndex(FModele->index(Valeur, colonne));
}

int TQELCustomStringGrid::ColWidths(int ACol) const
{
    return isColumnHidden(ACol) ? -1 : columnWidth(ACol);
}

void TQELCustomStringGrid::SetColWidths(int ACol, int Largeur)
{
    for (QTableView *vue :
         {static_cast<QTableView *>(this), static_cast<QTableView *>(FFixesLignes),
          static_cast<QTableView *>(FFixesColonnes), static_cast<QTableView *>(FFixesCoin)}) {
        vue->setColumnHidden(ACol, Largeur < 0);
        if (Largeur >= 0)
            vue->setColumnWidth(ACol, Largeur);
    }
    PlacerFixes();
}

void TQELCustomStringGrid::SetDefaultColWidth(int Valeur)
{
    FDefaultColWidth = Valeur;
    horizontalHeader()->setDefaultSectionSize(Valeur);
    for (TVueFixe *vue : {FFixesLignes, FFixesColonnes, FFixesCoin})
        vue->horizontalHeader()->setDefaultSectionSize(Valeur);
    PlacerFixes();
}

int TQELCustomStringGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void TQELCustomStringGrid::SetDefaultRowHeight(int Valeur)
{
    verticalHeader()->setDefaultSectionSize(Valeur);
    for (TVueFixe *vue : {FFixesLignes, FFixesColonnes, FFixesCoin})
        vue->verticalHeader()->setDefaultSectionSize(Valeur);
    PlacerFixes();
}

void TQELCustomStringGrid::SetOptions(TGridOptions Valeur)
{
    FOptions = Valeur;
    AppliquerOptions();
}

void TQELCustomStringGrid::AppliquerOptions()
{
    setEditTriggers(FOptions.Contains(goEditing)
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(FOptions.Contains(goRowSelect) ? SelectRows : SelectItems);
    setSelectionMode(FOptions.Contains(goRangeSelect) ? ContiguousSelection : SingleSelection);
    setShowGrid(FOptions.Contains(goVertLine) || FOptions.Contains(goHorzLine));
    for (TVueFixe *vue : {FFixesLignes, FFixesColonnes, FFixesCoin})
        if (vue)
            vue->setShowGrid(showGrid());
    FModele->Rafraichir();
    Repeindre();
}

TGridRect TQELCustomStringGrid::Selection() const
{
    const QModelIndexList choisis = selectionModel()->selectedIndexes();
    if (choisis.isEmpty())
        return {Col(), Row(), Col(), Row()};
    TGridRect r{choisis.first().column(), choisis.first().row(), choisis.first().column(),
                choisis.first().row()};
    for (const QModelIndex &i : choisis) {
        r.Left = qMin(r.Left, i.column());
        r.Right = qMax(r.Right, i.column());
        r.Top = qMin(r.Top, i.row());
        r.Bottom = qMax(r.Bottom, i.row());
    }
    return r;
}

void TQELCustomStringGrid::SetSelection(const TGridRect &Valeur)
{
    if (Valeur.Left < 0 || Valeur.Top < 0) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(FModele->index(Valeur.Top, Valeur.Left), QItemSelectionModel::NoUpdate);
    selectionModel()->select(
        QItemSelection(FModele->index(Valeur.Top, Valeur.Left), FModele->index(Valeur.Bottom, Valeur.Right)),
        QItemSelectionModel::ClearAndSelect);
}

QRect TQELCustomStringGrid::CellRect(int ACol, int ARow) const
{
    return visualRect(FModele->index(ARow, ACol));
}

int TQELCustomStringGrid::TopRow() const
{
    const int r = rowAt(0);
    return r < 0 ? 0 : r;
}

int TQELCustomStringGrid::LeftCol() const
{
    const int c = columnAt(0);
    return c < 0 ? 0 : c;
}

void TQELCustomStringGrid::SetColor(TColor Valeur)
{
    FColor = Valeur;
    viewport()->update();
}

void TQELCustomStringGrid::SetFixedColor(TColor Valeur)
{
    FFixedColor = Valeur;
    Repeindre();
}

bool TQELCustomStringGrid::EditorMode() const
{
    return state() == EditingState;
}

void TQELCustomStringGrid::SetColonnes(const TQELCustomStringGridColonneCollection &Valeur)
{
    FColonnes.Assign(Valeur);
    FModele->Rafraichir();
    Repeindre();
}

TQELCustomStringGridColonne *TQELCustomStringGrid::Colonne(int ACol) const
{
    return ACol >= 0 && ACol < FColonnes.Count() ? FColonnes.Items(ACol) : nullptr;
}

TNatureColonne TQELCustomStringGrid::NatureColonne(int ACol) const
{
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    return colonne ? colonne->Nature() : ncChaine;
}

void TQELCustomStringGrid::SetColorLectureSeule(TColor Valeur)
{
    if (Valeur == FColorLectureSeule)
        return;
    FColorLectureSeule = Valeur;
    if (updatesEnabled())
        viewport()->update();
}

void TQELCustomStringGrid::SetColorierLignePaire(bool Valeur)
{
    if (Valeur == FColorierLignePaire)
        return;
    FColorierLignePaire = Valeur;
    if (updatesEnabled())
        viewport()->update();
}

bool TQELCustomStringGrid::Booleans(int ACol, int ARow) const
{
    bool valeur = false;
    return Conversions::TryStrToBool(Cells(ACol, ARow), valeur) && valeur;
}

void TQELCustomStringGrid::SetBooleans(int ACol, int ARow, bool Valeur)
{
    SetCells(ACol, ARow, Valeur ? u"-1"_s : u"0"_s);
}

int TQELCustomStringGrid::Ints(int ACol, int ARow) const
{
    int valeur = 0;
    return Conversions::TryStrToInt(Cells(ACol, ARow), valeur) ? valeur : 0;
}

void TQELCustomStringGrid::SetInts(int ACol, int ARow, int Valeur)
{
    SetCells(ACol, ARow, QString::number(Valeur));
}

double TQELCustomStringGrid::Floats(int ACol, int ARow) const
{
    double valeur = 0;
    return Conversions::TryStrToFloat(Cells(ACol, ARow), valeur) ? valeur : 0;
}

void TQELCustomStringGrid::SetFloats(int ACol, int ARow, double Valeur)
{
    SetCells(ACol, ARow, Conversions::FloatToStr(Valeur));
}

bool TQELCustomStringGrid::EstDerniereCell() const
{
    int derniere = -1;
    for (int c = 0; c < ColCount(); ++c)
        if (ColWidths(c) > 0)
            derniere = c;
    return Col() >= derniere && Row() == RowCount() - 1;
}

QString TQELCustomStringGrid::TexteAffichage(int ACol, int ARow) const
{
    const QString texte = Cells(ACol, ARow);
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    const TNatureColonne nature = colonne ? colonne->Nature() : ncChaine;
    const bool zeroVide = colonne && colonne->ZeroVide();
    if (EstNumerique(nature)) {
        double valeur = 0;
        if (!Conversions::TryStrToFloat(texte, valeur))
            return texte;
        if (valeur == 0 && zeroVide)
            return {};
        // Amounts in the program's one amounts' format, digits grouped as reports print them.
        if (nature == ncMontant)
            return QELFormater::Nombre(valeur, atcMonnetaire);
        return Conversions::Format(nature == ncTaux3 ? u"%3.3f"_s : u"%4.4f"_s, {valeur});
    }
    if (EstDate(nature)) {
        TDateTime date = 0;
        if (!LireDate(texte, date))
            return texte;
        if (date == 0)
            return {};
        return nature == ncDate ? Conversions::DateToStr(date)
                                : Conversions::FormatDateTime(u"mm/yyyy"_s, date);
    }
    if (nature == ncChoix && !texte.isEmpty()) {
        QString libelle;
        if (colonne->Libelle(texte, libelle))
            return colonne->AfficherCode() ? texte + u" - "_s + libelle : libelle;
        double nombre = 0;
        if (zeroVide && Conversions::TryStrToFloat(texte, nombre) && nombre == 0)
            return {};
        return texte + u" - Valeur non autorisée"_s;
    }
    return texte;
}

void TQELCustomStringGrid::SetValeursMax(int ACol, int ARow, int ValeurMax)
{
    if (TQELCustomStringGridColonne *colonne = Colonne(ACol))
        colonne->SetValeursMax(ARow, ValeurMax);
}

void TQELCustomStringGrid::ChangerEtatCase(int ACol, int ARow)
{
    if (NatureColonne(ACol) != ncCoche || EstLectureSeule(ACol, ARow))
        return;
    SetBooleans(ACol, ARow, !Booleans(ACol, ARow));
    if (FOptions.Contains(goRowSelect) && ARow == Row())
        viewport()->repaint(CellRect(ACol, ARow));
}

void TQELCustomStringGrid::EffacerSelection()
{
    SetSelection({-1, -1, -1, -1});
}

void TQELCustomStringGrid::RafraichirLigne(int ARow)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    const QRect cellule = CellRect(0, ARow);
    const int gauche = isColumnHidden(0) ? 0 : cellule.left();
    const int haut = rowViewportPosition(ARow);
    viewport()->update(QRect(gauche, haut, viewport()->width() - gauche, rowHeight(ARow)));
}

void TQELCustomStringGrid::AjouterBarreDeProgession(QPainter &Canvas, int ACol, int ARow, bool EstThemeSombre)
{
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    if (!colonne || colonne->GetValeurMax(ARow) <= 0)
        return;
    const int maximum = colonne->GetValeurMax(ARow);
    const int valeur = Ints(ACol, ARow);
    // A value beyond its maximum fills the bar, no more.
    const double ratio = qMin(1.0, double(valeur) / maximum);
    TColor remplissage = 0x00BFD3AD;
    TColor contour = clWindowText;
    if (EstThemeSombre) {
        remplissage = QELUtilsStyle::ObtenirNegatifCouleur(remplissage);
        contour = QELUtilsStyle::ObtenirNegatifCouleur(clBlack);
    }
    const QRect cellule = CellRect(ACol, ARow);
    const QRect exterieur = cellule.adjusted(3, 3, -3, -3);
    Canvas.setPen(Couleurs::VersQColor(Couleurs::ColorToRGB(contour)));
    Canvas.drawRect(exterieur.adjusted(0, 0, -1, -1));
    if (ratio > 0) {
        const int droite = int(std::trunc((exterieur.width() - 1) * ratio + exterieur.left()));
        const QRect interieur(QPoint(exterieur.left() + 1, exterieur.top() + 1),
                              QPoint(droite - 1, exterieur.bottom() - 1));
        Canvas.fillRect(interieur, Couleurs::VersQColor(remplissage));
    }
    // A clear brush that keeps the cell's colour: the text's colour is chosen against it.
    Canvas.setBrush(QBrush(Canvas.brush().color(), Qt::NoBrush));
    if (exterieur.height() >= QFontMetrics(Canvas.font()).height())
        QELDessiner::Texte(Canvas, cellule, QString::number(valeur) + u'/' + QString::number(maximum), false,
                           taCenter, clWindowText, false, true);
}

TColor TQELCustomStringGrid::CouleurLignePaireEffective() const
{
    if (FCouleurLignePaireDefinie || !DataModuleTheme()->GetEstThemeActif())
        return FCouleurLignePaire;
    return QELUtilsTheme::ObtenirCouleurFondCellule(QELUtilsTheme::atcAlternatif, FCouleurLignePaire);
}

bool TQELCustomStringGrid::IsFixedCell(int ACol, int ARow) const
{
    return ACol < FFixedCols || ARow < FFixedRows;
}

bool TQELCustomStringGrid::EstLectureSeule(int ACol, int ARow) const
{
    const TNatureColonne nature = NatureColonne(ACol);
    if (!FOptions.Contains(goEditing) || nature == ncImage || nature == ncBarreProgress ||
        IsFixedCell(ACol, ARow))
        return true;
    bool lectureSeule = false;
    if (SurGetLectureSeule)
        SurGetLectureSeule(const_cast<TQELCustomStringGrid *>(this), ACol, ARow, lectureSeule);
    return lectureSeule;
}

bool TQELCustomStringGrid::CanEditShow(int ACol, int ARow) const
{
    // A check box toggles in place: its editor would close at once.
    return NatureColonne(ACol) != ncCoche && !EstLectureSeule(ACol, ARow);
}

QString TQELCustomStringGrid::GetEditMask(int ACol, int) const
{
    switch (NatureColonne(ACol)) {
    case ncDate:
        return u"99/99/9999;1"_s;
    case ncDateSansJour:
        return u"99/9999;1"_s;
    default:
        return {};
    }
}

TInternalInplaceEditList::TStyleEdition TQELCustomStringGrid::GetEditStyle(int ACol, int) const
{
    switch (NatureColonne(ACol)) {
    case ncChoix:
        return TInternalInplaceEditList::esEllipsis;
    case ncListe:
        return TInternalInplaceEditList::esPickList;
    default:
        return TInternalInplaceEditList::esSimple;
    }
}

QString TQELCustomStringGrid::GetEditText(int ACol, int ARow)
{
    QString texte = Cells(ACol, ARow);
    if (NatureColonne(ACol) == ncDateSansJour)
        texte = texte == DateZero ? QString() : texte.mid(3);
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, texte);
    return texte;
}

void TQELCustomStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    ++FEditUpdate;
    struct Fin
    {
        int &Compteur;
        ~Fin() { --Compteur; }
    } fin{FEditUpdate};

    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    const TNatureColonne nature = colonne ? colonne->Nature() : ncChaine;
    if (nature == ncDateSansJour) {
        if (Value != Cells(ACol, ARow))
            SetCells(ACol, ARow,
                     Value == MasqueDateVide || Value.trimmed() == u"/"_s ? DateZero : u"01/"_s + Value);
        if (OnSetEditText)
            OnSetEditText(this, ACol, ARow, Value);
        return;
    }
    if (nature == ncChoix) {
        QString libelle;
        TInternalInplaceEditList *editeur =
            FEditeur && FEditeur->Col() == ACol && FEditeur->Row() == ARow ? FEditeur.data() : nullptr;
        if (colonne->Libelle(Value, libelle) || colonne->AfficherCode() || !editeur)
            SetCells(ACol, ARow, Value);
        else
            SetCells(ACol, ARow, editeur->Code());
        if (OnSetEditText)
            OnSetEditText(this, ACol, ARow, Value);
        return;
    }
    SetCells(ACol, ARow, Value);
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

void TQELCustomStringGrid::ClicBoutonEdition()
{
    const int col = Col();
    const int row = Row();
    const TQELCustomStringGridColonne *colonne = Colonne(col);
    if (!colonne || colonne->Nature() != ncChoix)
        return;
    QString valeur = FEditeur ? FEditeur->Code() : Cells(col, row);
    if (FEditeur)
        closeEditor(FEditeur, QAbstractItemDelegate::RevertModelCache);
    if (SurCellBtnClic)
        SurCellBtnClic(this, col, row, valeur);
    else if (!(gChoixListe ? gChoixListe : ChoixParDefaut)(colonne->ListeValeurs(), valeur,
                                                           !colonne->AfficherCode(), u"Sélectionner"_s))
        return;
    if (valeur != Cells(col, row))
        SetEditText(col, row, valeur);
}

QPoint TQELCustomStringGrid::CelluleSuivanteTab() const
{
    for (int c = Col() + 1; c < ColCount(); ++c)
        if (ColWidths(c) > 0)
            return {c, Row()};
    int premiere = FFixedCols;
    for (int c = FFixedCols; c < ColCount(); ++c)
        if (ColWidths(c) > 0) {
            premiere = c;
            break;
        }
    const int ligne = Row() + 1 < RowCount() ? Row() + 1 : FFixedRows;
    return {premiere, ligne};
}

bool TQELCustomStringGrid::AfficheBouton(int ACol, int ARow) const
{
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    if (!colonne || !colonne->AfficherBouton() || colonne->Nature() >= ncChoix || IsFixedCell(ACol, ARow))
        return false;
    return !SurAffichageBouton || SurAffichageBouton(const_cast<TQELCustomStringGrid *>(this), ACol, ARow);
}

QRect TQELCustomStringGrid::RectBouton(const QRect &Cellule) const
{
    QRect r = Cellule.adjusted(1, 1, -1, -1);
    r.setLeft(r.right() + 1 - r.height());
    return r;
}

TAlignment TQELCustomStringGrid::AlignementCellule(int ACol, int) const
{
    // Amounts and rates line up on their decimals, as the dataset's numeric fields do.
    return EstNumerique(NatureColonne(ACol)) ? taRightJustify : taLeftJustify;
}

void TQELCustomStringGrid::DessinerBouton(QPainter &Canvas, const QRect &Rect, bool Case, bool Coche,
                                          bool Enfonce) const
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = Rect;
    option.state = QStyle::State_Enabled;
    if (Case) {
        // The box keeps its own size, centred in the cell.
        const int cote = qMin(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                              qMin(Rect.width(), Rect.height()));
        option.rect = QRect(Rect.left() + (Rect.width() - cote) / 2, Rect.top() + (Rect.height() - cote) / 2,
                            cote, cote);
        option.state |= Coche ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &Canvas, this);
        return;
    }
    option.state |= Enfonce ? QStyle::State_Sunken : QStyle::State_Raised;
    option.text = u"..."_s;
    style()->drawControl(QStyle::CE_PushButton, &option, &Canvas, this);
}

void TQELCustomStringGrid::DrawCell(QPainter &Canvas, int ACol, int ARow, const QRect &ARect,
                                    TGridDrawState AState)
{
    if (IsFixedCell(ACol, ARow)) {
        Canvas.fillRect(ARect, Couleurs::VersQColor(Couleurs::ColorToRGB(FFixedColor)));
        Canvas.setPen(Couleurs::VersQColor(
            QELUtilsTheme::ObtenirCouleurTexteGrille(QELUtilsTheme::atcFixe, clDefault)));
        // A title stays within its column, cut short with an ellipsis, and sits over its values.
        const QRect zone = ARect.adjusted(3, 2, -3, -2);
        const Qt::Alignment alignement =
            ARow < FFixedRows && AlignementCellule(ACol, FFixedRows) == taRightJustify ? Qt::AlignRight
                                                                                       : Qt::AlignLeft;
        Canvas.save();
        Canvas.setClipRect(ARect, Qt::IntersectClip);
        DessinerTexte(Canvas, ACol, ARow, zone, alignement | Qt::AlignTop, Cells(ACol, ARow));
        Canvas.restore();
    } else {
        DessinerCellule(Canvas, ACol, ARow, ARect, AState);
    }
    if (SurDessinCellule)
        SurDessinCellule(this, ACol, ARow, Canvas, ARect, AState);
}

void TQELCustomStringGrid::DessinerTexte(QPainter &Canvas, int ACol, int ARow, const QRect &Zone,
                                         Qt::Alignment Alignement, const QString &Texte)
{
    // One line: the breaks of a multi-line text read as spaces, as the single-line drawing shows them.
    QString ligne = Texte;
    ligne.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    const QString affiche = Canvas.fontMetrics().elidedText(ligne, Qt::ElideRight, qMax(0, Zone.width()));
    if (affiche != ligne)
        FTextesCoupes.insert({ACol, ARow}, Texte);
    else
        FTextesCoupes.remove({ACol, ARow});
    Canvas.drawText(Zone, Alignement | Qt::TextSingleLine, affiche);
}

bool TQELCustomStringGrid::viewportEvent(QEvent *Event)
{
    return MontrerTexteCoupe(Event, *this, *this) || QTableView::viewportEvent(Event);
}

void TQELCustomStringGrid::DessinerCellule(QPainter &Canvas, int ACol, int ARow, QRect ARect,
                                           TGridDrawState AState)
{
    if (!FOptions.Contains(goHorzLine))
        ARect.setBottom(ARect.bottom() + 1);
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    const TNatureColonne nature = colonne ? colonne->Nature() : ncChaine;
    const QString texte = Cells(ACol, ARow);

    // 2. The value, read by nature.
    bool lue = false;
    double nombre = 0;
    if (EstNumerique(nature))
        lue = Conversions::TryStrToFloat(texte, nombre);
    else if (EstDate(nature)) {
        TDateTime date = 0;
        lue = LireDate(texte, date);
    } else if (nature == ncImage) {
        if (SurCellDrawImage)
            SurCellDrawImage(this, ACol, ARow, Canvas, ARect, AState);
        return;
    } else if (nature == ncCoche) {
        DessinerBouton(Canvas, ARect.adjusted(2, 2, -2, -2), true, Booleans(ACol, ARow), false);
        lue = !texte.isEmpty();
    }

    // 3. Font colour, 4. brush.
    QFont police = font();
    QPen crayon(palette().color(QPalette::Text));
    const bool sombre = DataModuleTheme()->GetEstThemeActif() && DataModuleTheme()->EstThemeSombre();
    QBrush pinceau(Qt::SolidPattern);
    const bool selectionnee = AState.Contains(gdSelected) &&
                              (!AState.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
                               FOptions.Contains(goRowSelect));
    if (selectionnee) {
        pinceau.setColor(Couleurs::VersQColor(Couleurs::ColorToRGB(clHighlight)));
        crayon.setColor(Couleurs::VersQColor(Couleurs::ColorToRGB(clHighlightText)));
    } else if (EstLectureSeule(ACol, ARow)) {
        pinceau.setColor(Couleurs::VersQColor(Couleurs::ColorToRGB(FColorLectureSeule)));
    } else {
        pinceau.setColor(Couleurs::VersQColor(Couleurs::ColorToRGB(FColor)));
    }
    // A selected cell keeps the highlight its text colour was chosen for.
    if (FColorierLignePaire && ARow % 2 == 0 && !selectionnee)
        pinceau.setColor(Couleurs::VersQColor(CouleurLignePaireEffective()));
    if (EstNumerique(nature) && lue && !selectionnee) {
        // The dark theme takes the readable counterpart of blue and red on the cell's own fill.
        QColor montant = Couleurs::VersQColor(nombre < 0 ? clRed : clBlue);
        if (sombre)
            montant = QELUtilsStyle::CouleurLisible(
                Couleurs::VersQColor(nombre < 0 ? QELUtilsTheme::ObtenirCouleurMontantNegatif()
                                                : QELUtilsTheme::ObtenirCouleurMontantPositif()),
                pinceau.color());
        crayon.setColor(montant);
    }

    // 5. The caller's last word on the colours.
    if (SurCellGetProprietesAffichage)
        SurCellGetProprietesAffichage(this, ACol, ARow, police, pinceau, crayon, AState);
    // A row's or cell's own colour is chosen for the light theme: on a dark one it is toned down to
    // the theme's base, and its text made to read on it.
    if (!selectionnee) {
        const QColor fond = QELUtilsStyle::FondSelonTheme(pinceau.color(), palette().color(QPalette::Base));
        if (fond != pinceau.color()) {
            pinceau.setColor(fond);
            crayon.setColor(QELUtilsStyle::CouleurLisible(crayon.color(), fond));
        }
    }
    Canvas.setFont(police);
    Canvas.setBrush(pinceau);
    Canvas.setPen(crayon);

    // 6. Progress bars draw nothing else.
    if (nature == ncBarreProgress) {
        Canvas.fillRect(ARect, Canvas.brush());
        AjouterBarreDeProgession(Canvas, ACol, ARow, sombre);
        return;
    }

    // 7. The text.
    if (FDefaultDrawing) {
        if (nature == ncCoche && lue)
            return;
        QString affiche = TexteAffichage(ACol, ARow);
        if (SurGetTexteAffichage)
            SurGetTexteAffichage(this, ACol, ARow, affiche);
        Qt::Alignment alignement = Qt::AlignLeft;
        switch (AlignementCellule(ACol, ARow)) {
        case taRightJustify:
            alignement = Qt::AlignRight;
            break;
        case taCenter:
            alignement = Qt::AlignHCenter;
            break;
        default:
            break;
        }
        Canvas.fillRect(ARect, Canvas.brush());
        QRect zone = ARect.adjusted(3, 2, -3, -2);
        // The text stops short of the cell's button.
        if (AfficheBouton(ACol, ARow))
            zone.setRight(qMin(zone.right(), RectBouton(ARect).left() - 2));
        DessinerTexte(Canvas, ACol, ARow, zone, alignement | Qt::AlignTop, affiche);
        FDerniereValeur = affiche;
    }

    // 8. The cell's button.
    if (AfficheBouton(ACol, ARow))
        DessinerBouton(Canvas, RectBouton(ARect), false, false,
                       FEtatBouton == 3 && Col() == ACol && Row() == ARow);

    // 9. An empty mandatory cell is framed in red.
    if (colonne && !EstLectureSeule(ACol, ARow) && !colonne->CelluleVideAutorisee() &&
        (texte.isEmpty() || (EstDate(nature) && texte == DateZero))) {
        Canvas.setBrush(Qt::NoBrush);
        Canvas.setPen(QPen(Couleurs::VersQColor(clRed), 1));
        Canvas.drawRect(ARect.adjusted(0, 0, -1, -1));
    }
}

void TQELCustomStringGrid::CalculerRectangleSelection()
{
    const int ligne = Row();
    const int colonne = Col();
    FRectangleSelection = QRect();
    if (ligne < FFixedRows || colonne < 0)
        return;
    const int premiereVisible = rowAt(0) < 0 ? 0 : rowAt(0);
    const int derniereVisible =
        rowAt(viewport()->height() - 1) < 0 ? RowCount() - 1 : rowAt(viewport()->height() - 1);
    QRect rect = CellRect(qMax(colonne, LeftCol()), ligne);
    if (FOptions.Contains(goRangeSelect)) {
        const TGridRect selection = Selection();
        const int haut = qMax(selection.Top, premiereVisible);
        const int bas = qMin(selection.Bottom, derniereVisible);
        rect.setTop(CellRect(colonne, haut).top());
        rect.setBottom(CellRect(colonne, bas).bottom());
    } else if (!FOptions.Contains(goDrawFocusSelected)) {
        FOptions.Include(goDrawFocusSelected);
    }
    if (FOptions.Contains(goRowSelect)) {
        int droite = rect.right();
        for (int c = LeftCol(); c < ColCount(); ++c)
            if (ColWidths(c) > 0)
                droite = qMax(droite, CellRect(c, ligne).right());
        rect.setLeft(CellRect(LeftCol(), ligne).left());
        rect.setRight(droite);
    }
    QPen crayon;
    SurAffichageRectangleSelection(this, colonne, ligne, crayon, {}, rect);
    FCrayonSelection = crayon;
    const int w = crayon.width();
    if (w == 1)
        rect.adjust(0, 0, -1, -1);
    else if (w % 2 == 1)
        rect.adjust(w / 2, w / 2, -(w / 2 + 1), -(w / 2 + 1));
    else
        rect.adjust(w / 2, w / 2, -(w / 2), -(w / 2));
    FRectangleSelection = rect;
}

void TQELCustomStringGrid::paintEvent(QPaintEvent *Event)
{
    QTableView::paintEvent(Event);
    if (SurAffichageRectangleSelection)
        CalculerRectangleSelection();
}

void TQELCustomStringGrid::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) {
        const QPoint suivante = CelluleSuivanteTab();
        setCurrentIndex(FModele->index(suivante.y(), suivante.x()));
        Event->accept();
        return;
    }
    if (Event->key() == Qt::Key_Space && NatureColonne(Col()) == ncCoche) {
        ChangerEtatCase(Col(), Row());
        if (Row() + 1 < RowCount())
            setCurrentIndex(FModele->index(Row() + 1, Col()));
        Event->accept();
        return;
    }
    QTableView::keyPressEvent(Event);
}

QModelIndex TQELCustomStringGrid::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modificateurs)
{
    // The editor's Tab commits and asks for the next cell: the grid's own Tab order.
    if (Action == MoveNext || Action == MovePrevious) {
        const QPoint suivante = CelluleSuivanteTab();
        return FModele->index(suivante.y(), suivante.x());
    }
    return QTableView::moveCursor(Action, Modificateurs);
}

void TQELCustomStringGrid::closeEditor(QWidget *Editeur, QAbstractItemDelegate::EndEditHint Indication)
{
    if (Editeur == FEditeur)
        FEditeur = nullptr;
    // Tab from the editor moves in the grid's Tab order and leaves the next cell closed, as a Tab
    // outside the editor does.
    if (Indication == QAbstractItemDelegate::EditNextItem ||
        Indication == QAbstractItemDelegate::EditPreviousItem) {
        const QPoint suivante = CelluleSuivanteTab();
        QTableView::closeEditor(Editeur, QAbstractItemDelegate::NoHint);
        setCurrentIndex(FModele->index(suivante.y(), suivante.x()));
        return;
    }
    QTableView::closeEditor(Editeur, Indication);
}

void TQELCustomStringGrid::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && (state() == NoState)) {
        const QModelIndex i = indexAt(Event->position().toPoint());
        if (i.isValid() && !IsFixedCell(i.column(), i.row()) && AfficheBouton(i.column(), i.row())) {
            FEtatBouton = 1;
            if (RectBouton(visualRect(i)).contains(Event->position().toPoint())) {
                FEtatBouton = 3;
                setCurrentIndex(i);
                viewport()->update(visualRect(i));
                return;
            }
        }
    }
    QTableView::mousePressEvent(Event);
}

void TQELCustomStringGrid::mouseMoveEvent(QMouseEvent *Event)
{
    if ((Event->buttons() & Qt::LeftButton) && FOptions.Contains(goRangeSelect)) {
        const int sous = rowAt(int(Event->position().y()));
        if (sous >= 0 && Row() >= 0)
            for (int r = qMin(sous, Row()); r <= qMax(sous, Row()); ++r)
                RafraichirLigne(r);
    }
    QTableView::mouseMoveEvent(Event);
}

void TQELCustomStringGrid::mouseReleaseEvent(QMouseEvent *Event)
{
    const QModelIndex i = indexAt(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton && i.isValid() && !IsFixedCell(i.column(), i.row()) &&
        state() == NoState) {
        const int col = i.column();
        const int row = i.row();
        const TNatureColonne nature = NatureColonne(col);
        if (nature == ncImage) {
            if (SurCellClicImage)
                SurCellClicImage(this, col, row);
        } else if (nature == ncCoche) {
            ChangerEtatCase(col, row);
        } else if (FEtatBouton == 3 && AfficheBouton(col, row)) {
            FEtatBouton = 1;
            viewport()->update(visualRect(i));
            if (SurCellBtnClic) {
                QString valeur = Cells(col, row);
                SurCellBtnClic(this, col, row, valeur);
                if (valeur != Cells(col, row))
                    SetEditText(col, row, valeur);
            }
        }
    }
    FEtatBouton = 1;
    QTableView::mouseReleaseEvent(Event);
}

void TQELCustomStringGrid::currentChanged(const QModelIndex &Actuel, const QModelIndex &Precedent)
{
    QTableView::currentChanged(Actuel, Precedent);
    if (SurAffichageRectangleSelection) {
        RafraichirLigne(Precedent.row());
        RafraichirLigne(Actuel.row());
    }
}

void TQELCustomStringGrid::scrollContentsBy(int Dx, int Dy)
{
    for (int c = 0; c < FColonnes.Count(); ++c)
        if (FColonnes.Items(c)->Nature() == ncBarreProgress) {
            viewport()->update();
            break;
        }
    QTableView::scrollContentsBy(Dx, Dy);
}
