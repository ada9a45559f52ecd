/*
 * Shows a dataset as a table that moves with its cursor: selecting a row makes its record current,
 * and a cursor move reported by the model moves the selection, with FSynchronisation keeping the
 * second from triggering the first. Cells and titles are painted by a delegate and a header class
 * that read the grid's state as they draw, so a new colour or sort setting only needs a repaint.
 * Toggles and cell editors both ask PeutEditerChamp first. The corner button opens a menu that
 * copies the rows to the clipboard, and one entry goes on to turn that text into a CSV file and
 * open it.
 */
#include "ui/grids/QELDbGrid.h"

#include "base/Hooks.h"
#include "base/QelGestionFichier.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELConvertir.h"
#include "base/theme/QELUtilsTheme.h"
#include "dal/Attente.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "ui/grids/QELDessiner.h"
#include "ui/grids/QELGrid.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString TexteEchecExcel = u"Echec de l'ouverture de l'application Excel !"_s;

// Shared by every grid of the program; while it is empty, OuvrirTableur falls back on the
// desktop's own opener.
TQELDbGrid::TOuvrirTableur gOuvrirTableur;

bool OuvrirAvecLeBureau(const QString &Fichier)
{
    // True only means that the xdg-open process started, not that an application then managed to
    // show the file.
    return QProcess::startDetached(u"xdg-open"_s, {Fichier});
}

bool ThemeActif()
{
    return DataModuleTheme()->GetEstThemeActif();
}

QColor CouleurFixe(TColor FixedColor)
{
    // The theme has the last word on the colour: the grid's own fixed colour is only handed to it
    // as an argument.
    const TColor c = QELUtilsTheme::ObtenirCouleurFondCellule(QELUtilsTheme::atcFixe, FixedColor);
    return Couleurs::VersQColor(Couleurs::ColorToRGB(c));
}

bool FinitParMarqueur(const QString &Titre)
{
    // The marker has to be the very last character: "Nom >" has one, "Nom > " with a trailing
    // space does not.
    return Titre.endsWith(u'>') || Titre.endsWith(u'<');
}

// One ';'-separated line of quoted fields from a tab-separated line of the copy.
QString LigneCSV(const QString &Ligne)
{
    // Empty cells survive the split, so each line keeps its number of columns. Quotes inside a
    // cell are doubled before it is wrapped: a cell reading 5" wide becomes "5"" wide", and an
    // empty cell becomes "".
    QStringList champs = Ligne.split(u'\t');
    for (QString &c : champs)
        c = u'"' + QString(c).replace(u"\""_s, u"\"\""_s) + u'"';
    return champs.join(u';');
}

} // namespace

// Data cells: Boolean fields as check boxes, the others as text in the theme's colours.
class TQELDbGrid::TDelegue : public QStyledItemDelegate
{
public:
    // The grid is also the Qt parent, so it deletes the delegate and the reference held here stays
    // valid for as long as cells are painted.
    explicit TDelegue(TQELDbGrid &Grille)
        : QStyledItemDelegate(&Grille)
        , FGrille(Grille)
    {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Null for a column whose field the dataset lacks; such a cell is still painted, as
        // left-aligned text.
        TField *f = FGrille.FModele.Champ(index.column());
        const bool selectionnee = option.state.testFlag(QStyle::State_Selected);
        // The palette's highlight or base colour is passed to the theme as the starting point, so
        // a palette set on the grid still counts.
        const TColor fond =
            selectionnee
                ? QELUtilsTheme::ObtenirCouleurFondCellule(
                      QELUtilsTheme::atcSelection,
                      Couleurs::DepuisQColor(option.palette.color(QPalette::Highlight)))
                : QELUtilsTheme::ObtenirCouleurFondCellule(
                      QELUtilsTheme::atcNormal, Couleurs::DepuisQColor(option.palette.color(QPalette::Base)));
        // Brush, pen and font are changed below, and the view uses the same painter for the next
        // cells, hence the save and the matching restore.
        p->save();
        p->setBrush(Couleurs::VersQColor(Couleurs::ColorToRGB(fond)));
        p->setPen(option.palette.color(QPalette::Text));
        p->setFont(option.font);
        if (f && f->DataType() == ftBoolean) {
            p->fillRect(option.rect, p->brush());
            // The model decides whether there is a state to show: with an invalid one the cell
            // keeps its background and gets no box.
            const QVariant etat = index.data(Qt::CheckStateRole);
            if (etat.isValid()) {
                // The style's check box at its own size, centred.
                const QStyle *style = FGrille.style();
                QStyleOptionButton caseACocher;
                caseACocher.state = QStyle::State_Enabled |
                                    (etat.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
                const int l = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &FGrille);
                const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &FGrille);
                // Half of the spare room goes on each side: in a cell 50 wide with a 16 wide
                // indicator, the box starts 17 pixels from the left edge.
                caseACocher.rect = QRect(option.rect.left() + (option.rect.width() - l) / 2,
                                         option.rect.top() + (option.rect.height() - h) / 2, l, h);
                style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caseACocher, p, &FGrille);
            }
        } else {
            QELDessiner::Texte(*p, option.rect, index.data(Qt::DisplayRole).toString(), option.font.bold(),
                               f ? f->Alignment() : taLeftJustify, clDefault, false, true);
        }
        // Drawn after the content so that the background does not cover it, and one pixel inside
        // the cell.
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            QStyleOptionFocusRect cadre;
            cadre.rect = option.rect.adjusted(1, 1, -1, -1);
            cadre.palette = option.palette;
            FGrille.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &cadre, p, &FGrille);
        }
        p->restore();
        // Called once the cell is complete and the painter restored, so the handler draws over the
        // default painting and does not inherit the pen, brush or font used above.
        if (FGrille.OnDrawColumnCell)
            FGrille.OnDrawColumnCell(&FGrille, *p, option.rect, index.column(), f, selectionnee);
    }

    // The grid toggles Boolean cells itself (only when allowed): the default toggling stays out.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Without this, the base class would flip a checkable cell on a click or the space bar by
        // writing to the model directly, without going through Basculer and its permission test.
        if (FGrille.EstBooleen(index.column()))
            return false;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    TQELDbGrid &FGrille;
};

// The title row (titles without their marker when the grid draws the arrows) and the indicator column
// (a black line on its right edge without the theme).
class TQELDbGrid::TEntete : public QHeaderView
{
public:
    TEntete(Qt::Orientation Orientation, TQELDbGrid &Grille)
        : QHeaderView(Orientation, &Grille)
        , FGrille(Grille)
    {}

protected:
    void paintSection(QPainter *p, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QString texte = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        TAlignment alignement = taCenter;
        QFont police = font();
        if (orientation() == Qt::Horizontal) {
            // "Nom >" loses its last character, then the space left before it, and is drawn as
            // "Nom". The marker itself is still needed for the arrow, which is why it is read
            // again from the model at the end.
            if (FGrille.FGestionIconeTrieAuto && FinitParMarqueur(texte))
                texte = texte.chopped(1).trimmed();
            // Only titles take the alignment and bold of their column; the indicator column keeps
            // centred text in the plain font.
            if (logicalIndex >= 0 && logicalIndex < FGrille.Colonnes().size()) {
                alignement = FGrille.Colonnes().at(logicalIndex).AlignementTitre;
                if (FGrille.Colonnes().at(logicalIndex).TitreGras)
                    police.setBold(true);
            }
        }
        p->save();
        p->setFont(police);
        if (ThemeActif()) {
            p->setBrush(CouleurFixe(FGrille.FFixedColor));
            // A title longer than its column is cut short, never written over the next one.
            const QRect zone = rect.adjusted(0, 0, -1, -1);
            // Intersecting keeps any clip the painter already had instead of widening it to this
            // section.
            p->setClipRect(zone, Qt::IntersectClip);
            p->fillRect(rect, p->brush());
            const QString affiche = orientation() == Qt::Horizontal
                                        ? p->fontMetrics().elidedText(texte, Qt::ElideRight, zone.width() - 6)
                                        : texte;
            QELDessiner::Texte(*p, zone, affiche, police.bold(), alignement, clDefault, false, true);
            // The grid's lines carried through the title row.
            p->setClipping(false);
            // The lines lie on the last column and row of pixels, which the clip excluded: for a
            // section 100 wide starting at 0, the text zone ends at 98 and the vertical line is at
            // 99. They would not show with the clip still on.
            p->setPen(FGrille.palette().color(QPalette::Mid));
            p->drawLine(rect.topRight(), rect.bottomRight());
            p->drawLine(rect.bottomLeft(), rect.bottomRight());
        } else {
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = rect;
            opt.section = logicalIndex;
            opt.text = texte;
            opt.textAlignment = alignement == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                : alignement == taCenter     ? Qt::AlignCenter
                                                             : Qt::AlignLeft | Qt::AlignVCenter;
            style()->drawControl(QStyle::CE_Header, &opt, p, this);
            if (orientation() == Qt::Vertical) {
                p->setPen(Qt::black);
                // One pixel longer at both ends, so that the segments of neighbouring rows join
                // into an unbroken line.
                p->drawLine(rect.right(), rect.top() - 1, rect.right(), rect.bottom() + 1);
            }
        }
        p->restore();
        // Drawn last, on top of either kind of title background. The full title is fetched from
        // the model because the local text has already lost its marker; an untitled column simply
        // passes an empty one.
        if (orientation() == Qt::Horizontal && FGrille.FGestionIconeTrieAuto) {
            const QString titre = FGrille.FModele.TitreColonne(logicalIndex);
            QELGrid::AfficherIconeColonneTrie(&FGrille, *p, logicalIndex, true, titre.right(1));
        }
    }

private:
    TQELDbGrid &FGrille;
};

TQELDbGrid::TQELDbGrid(QWidget *parent)
    : QTableView(parent)
    , FOptions{dgEditing, dgTitles, dgIndicator, dgTitleClick}
{
    setHorizontalHeader(new TEntete(Qt::Horizontal, *this));
    setVerticalHeader(new TEntete(Qt::Vertical, *this));
    setModel(&FModele);
    setItemDelegate(new TDelegue(*this));
    // A header view built by hand is not clickable by default, and sectionClicked would never be
    // emitted.
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(14);
    // The option and the handler are looked up at each click, so either can change later without
    // connecting again.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Colonne) {
        if (FOptions.Contains(dgTitleClick) && OnTitleClick)
            OnTitleClick(this, Colonne);
    });
    connect(&FModele, &TQELDataSetModel::LigneCouranteChangee, this, &TQELDbGrid::SuivreLigneCourante);
    // A reset can bring other columns, so their visibility is applied again. Connecting after
    // setModel makes this run once the view and its headers have dealt with the reset themselves.
    connect(&FModele, &QAbstractItemModel::modelReset, this, &TQELDbGrid::AppliquerColonnesVisibles);

    FPopupMenuCopier = new QMenu(this);
    FPopupMenuCopier->addAction(u"Copier dans Excel"_s, this, &TQELDbGrid::CopierVersExcel);
    FPopupMenuCopier->addAction(u"Copier dans presse papier"_s, this, &TQELDbGrid::CopierDansPressePapier);
    CreerIcone();

    // The top-left corner carries the export icon and opens the copy menu.
    if (auto *coin = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        coin->installEventFilter(this);
    // Comes after both headers are installed, since it shows or hides them; called earlier, it
    // would act on the ones they replace.
    SetOptions(FOptions);
}

TQELDbGrid::~TQELDbGrid()
{
    // The model dies with the grid: the view lets go of it first.
    setModel(nullptr);
}

void TQELDbGrid::DefinirOuvrirTableur(TOuvrirTableur Ouvrir)
{
    // Passing an empty function brings the desktop's opener back.
    gOuvrirTableur = std::move(Ouvrir);
}

bool TQELDbGrid::OuvrirTableur(const QString &Fichier)
{
    return gOuvrirTableur ? gOuvrirTableur(Fichier) : OuvrirAvecLeBureau(Fichier);
}

QString TQELDbGrid::TexteEchecTableur()
{
    return TexteEchecExcel;
}

void TQELDbGrid::CreerIcone()
{
    TDataModuleTheme *module = DataModuleTheme();
    const TSVGIconImageCollection &collection = module->SVGIconImageCollection();
    int index = collection.IndexOf(u"Commun\\Export_Grille"_s);
    // The second image name is only a fallback for a collection without the first; with neither,
    // the image stays null.
    if (index < 0)
        index = collection.IndexOf(u"Commun\\Exporter"_s);
    const QImage image = index >= 0 ? collection.Image(index, 12, 12) : QImage();
    FIcone = module->GetEstThemeActif() ? QELConvertir::ConvertirBitmapEnIcone(image, 12, 12)
                                        : QIcon(QPixmap::fromImage(image));
}

void TQELDbGrid::SetOptions(TDBGridOptions Valeur)
{
    // The stored set is also read later, by the title click, the corner and the permission test,
    // so it must be replaced together with the view settings derived from it below. dgEditing only
    // decides here which gestures may open an editor; PeutEditerChamp still rules on each field.
    FOptions = Valeur;
    horizontalHeader()->setVisible(FOptions.Contains(dgTitles));
    verticalHeader()->setVisible(FOptions.Contains(dgIndicator));
    setSelectionBehavior(FOptions.Contains(dgRowSelect) ? SelectRows : SelectItems);
    setSelectionMode(FOptions.Contains(dgMultiSelect) ? ExtendedSelection : SingleSelection);
    setEditTriggers(FOptions.Contains(dgEditing) ? (DoubleClicked | EditKeyPressed | AnyKeyPressed)
                                                 : NoEditTriggers);
}

void TQELDbGrid::SetFixedColor(TColor Valeur)
{
    FFixedColor = Valeur;
    // The cells and the two headers each have their own viewport, and updating one does not
    // repaint the others.
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void TQELDbGrid::SetCacherScrollBars(bool Valeur)
{
    // Needed for more than speed: a second call with true would save the "always off" policies as
    // the ones to restore, and the scroll bars would never come back.
    if (Valeur == FCacherScrollBars)
        return;
    FCacherScrollBars = Valeur;
    if (Valeur) {
        FPolitiqueH = horizontalScrollBarPolicy();
        FPolitiqueV = verticalScrollBarPolicy();
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setHorizontalScrollBarPolicy(FPolitiqueH);
        setVerticalScrollBarPolicy(FPolitiqueV);
    }
}

void TQELDbGrid::SetGestionIconeTrieAuto(bool Valeur)
{
    FGestionIconeTrieAuto = Valeur;
    horizontalHeader()->viewport()->update();
}

bool TQELDbGrid::PeutEditerChamp(TField *F)
{
    // The handler is asked last, only for a field the grid itself would let the user edit, so it
    // can forbid but cannot override FReadOnly or a missing dgEditing.
    if (!F || FReadOnly || !FOptions.Contains(dgEditing))
        return false;
    // Starts as true so that a handler which leaves it untouched allows the edit.
    bool autorise = true;
    if (OnCanEditField)
        OnCanEditField(this, F, autorise);
    return autorise;
}

bool TQELDbGrid::EstBooleen(int Colonne) const
{
    const TField *f = FModele.Champ(Colonne);
    return f && f->DataType() == ftBoolean;
}

void TQELDbGrid::Basculer(TField *F)
{
    if (!F || !PeutEditerChamp(F))
        return;
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    try {
        // A record already being edited or inserted stays in that state. The new value goes into
        // the pending record and is not posted here.
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        F->SetAsBoolean(!F->AsBoolean());
    } catch (const Exception &e) {
        // Entering edit or setting the value may be refused by an exception; it stops here instead
        // of travelling up through Qt's event handling.
        Hooks::MessageOK(e.Message(), mtError);
    }
}

bool TQELDbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // These two triggers do not come from a user asking to edit, so they go straight to the base
    // class without consulting OnCanEditField.
    if (index.isValid() && trigger != QAbstractItemView::CurrentChanged &&
        trigger != QAbstractItemView::NoEditTriggers) {
        TField *f = FModele.Champ(index.column());
        // PeutEditerChamp refuses a null field, so the type is only read on a real one. Boolean
        // cells never get an editor, as they are toggled in place.
        if (!PeutEditerChamp(f) || f->DataType() == ftBoolean)
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void TQELDbGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex courant = currentIndex();
    const int touche = event->key();
    // The keys are consumed even when Basculer declines the change, so Return or Space on a
    // Boolean cell never reaches the base class.
    if (courant.isValid() && EstBooleen(courant.column()) &&
        (touche == Qt::Key_Space || touche == Qt::Key_Return || touche == Qt::Key_Enter)) {
        Basculer(FModele.Champ(courant.column()));
        viewport()->update(visualRect(currentIndex()));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TQELDbGrid::mousePressEvent(QMouseEvent *event)
{
    // A right press makes the cell current as a left one does, before any context menu.
    if (event->button() == Qt::RightButton) {
        // The copy differs only in its buttons: right is taken out of the held set and left put
        // in. As the copy is a left press, the nested call cannot enter this branch again.
        QMouseEvent gauche(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                           Qt::LeftButton, (event->buttons() & ~Qt::RightButton) | Qt::LeftButton,
                           event->modifiers());
        mousePressEvent(&gauche);
        event->setAccepted(gauche.isAccepted());
        return;
    }
    const QModelIndex clique = indexAt(event->position().toPoint());
    const QModelIndex courant = currentIndex();
    // Worked out before the base call, which makes the clicked cell current and would render the
    // comparison true for every click. A first click on a Boolean cell therefore only selects it,
    // and a second one toggles it.
    const bool surCourante = event->button() == Qt::LeftButton && clique.isValid() && clique == courant;
    QTableView::mousePressEvent(event);
    if (surCourante && EstBooleen(clique.column())) {
        Basculer(FModele.Champ(clique.column()));
        viewport()->update(visualRect(clique));
    }
}

void TQELDbGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // Qt delivers a menu asked for from the keyboard to the grid and not to its viewport, so
    // viewportEvent alone would not stop it.
    if (FTag == 123) {
        event->accept();
        return;
    }
    QTableView::contextMenuEvent(event);
}

bool TQELDbGrid::viewportEvent(QEvent *event)
{
    // With Tag 123 the right button does nothing at all: its press would make the clicked cell
    // current (moving the record, posting an edit), its release or double click could open the
    // editor, and its context menu must not show, whatever the grid's menu policy.
    if (FTag == 123) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Left and middle buttons leave the switch and get their normal handling; only the
            // right one falls through to be swallowed.
            if (static_cast<QMouseEvent *>(event)->button() != Qt::RightButton)
                break;
            Q_FALLTHROUGH();
        case QEvent::ContextMenu:
            event->accept();
            // Returning true ends the event here: none of the mouse or context menu handlers sees
            // it.
            return true;
        default:
            break;
        }
    }
    return QTableView::viewportEvent(event);
}

void TQELDbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Nothing to do when the selection is only following the dataset, when there is no current
    // cell, or when the dataset is already on that row.
    if (FSynchronisation || !current.isValid() || current.row() == FModele.LigneCourante())
        return;
    try {
        // Can throw, since a pending edit of the record being left is posted first. The correction
        // below is queued so that it runs after the view has finished its own change of cell, and
        // it reads the dataset's row at that moment.
        FModele.AllerALaLigne(current.row());
    } catch (const Exception &e) {
        Hooks::MessageOK(e.Message(), mtError);
    }
    // A refused move, or records that moved on posting: the view goes back to the dataset's row.
    if (FModele.LigneCourante() != current.row())
        QMetaObject::invokeMethod(
            this, [this] { SuivreLigneCourante(FModele.LigneCourante()); }, Qt::QueuedConnection);
}

void TQELDbGrid::SuivreLigneCourante(int Ligne)
{
    // Covers a dataset without a current record, where the row is -1, as well as a row or column
    // the model does not have.
    if (Ligne < 0 || Ligne >= FModele.rowCount() || FModele.columnCount() == 0)
        return;
    const QModelIndex courant = currentIndex();
    // Already on the row: the user's column and selection are left alone.
    if (courant.isValid() && courant.row() == Ligne)
        return;
    int colonne = courant.isValid() ? courant.column() : 0;
    // Goes right to the first shown column: with 0 and 1 hidden and no current cell, it lands on
    // 2. The search stops at the last column whatever its state, so the index stays valid.
    while (colonne < FModele.columnCount() - 1 && isColumnHidden(colonne))
        ++colonne;
    // setCurrentIndex calls currentChanged before it returns; without the flag, that would send
    // the dataset a move it has just made. The guard clears it on every way out.
    FSynchronisation = true;
    const auto fin = qScopeGuard([this] { FSynchronisation = false; });
    const QModelIndex cible = FModele.index(Ligne, colonne);
    selectionModel()->setCurrentIndex(
        cible,
        QItemSelectionModel::ClearAndSelect |
            (FOptions.Contains(dgRowSelect) ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    scrollTo(cible);
}

void TQELDbGrid::showEvent(QShowEvent *event)
{
    // The timer below is tied to the grid, so its action is dropped if the grid is destroyed
    // before it fires.
    QTableView::showEvent(event);
    // The record the grid was opened on was placed before the title row had its height: once laid
    // out, it is shown whole.
    QTimer::singleShot(0, this, [this] {
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    });
}

void TQELDbGrid::AppliquerColonnesVisibles()
{
    // Visible columns are set too, not just hidden ones, so a column shown again does not stay
    // hidden from an earlier layout.
    for (int c = 0; c < FModele.columnCount(); ++c)
        setColumnHidden(c, !FModele.Colonnes().at(c).Visible);
}

QRect TQELDbGrid::RectangleCoin() const
{
    // Qt gives the corner button no accessor; it is found as the grid's direct child button, as in
    // the constructor.
    auto *coin = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    return coin ? coin->geometry() : QRect();
}

bool TQELDbGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *coin = qobject_cast<QAbstractButton *>(watched);
    // Filters out other watched objects, and buttons that belong to a child of the grid.
    if (!coin || coin->parent() != this)
        return QTableView::eventFilter(watched, event);
    const bool titresEtIndicateur = FOptions.Contains(dgTitles) && FOptions.Contains(dgIndicator);
    if (event->type() == QEvent::Paint) {
        QPainter p(coin);
        if (ThemeActif()) {
            p.fillRect(coin->rect(), CouleurFixe(FFixedColor));
        } else {
            QStyleOptionHeader opt;
            opt.initFrom(coin);
            opt.rect = coin->rect();
            opt.position = QStyleOptionHeader::OnlyOneSection;
            style()->drawControl(QStyle::CE_Header, &opt, &p, coin);
        }
        if (titresEtIndicateur)
            p.drawPixmap(0, 0, FIcone.pixmap(12, 12));
        // Stops the button from painting itself over what was just drawn.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *souris = static_cast<QMouseEvent *>(event);
        const QPoint pos = souris->position().toPoint();
        // Only the icon's area opens the menu: a press at (10, 16) does, one at (11, 16) is left
        // to the button's normal behaviour. It also needs an open dataset, as there is nothing to
        // copy otherwise.
        if (titresEtIndicateur && DataSet() && pos.x() < 11 && pos.y() < 17) {
            FPopupMenuCopier->popup(souris->globalPosition().toPoint());
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TQELDbGrid::paintEvent(QPaintEvent *event)
{
    // No repaint while the copy moves the records.
    if (FCopieEnCours)
        return;
    QTableView::paintEvent(event);
}

void TQELDbGrid::CopierDansWaitWindow()
{
    FCopieEnCours = true;
    // Cleared even when the copy throws; if it stayed set, paintEvent would ignore the grid from
    // then on.
    const auto fin = qScopeGuard([this] { FCopieEnCours = false; });
    TAttente attente(u"Copie de la grille..."_s, [this] { QELGrid::CopierDBGridDansClipBoard(this, true); });
    attente.Executer();
}

void TQELDbGrid::CopierDansPressePapier()
{
    try {
        // An abort is caught before the general case because it is an exception too, and would
        // otherwise be shown as an error.
        CopierDansWaitWindow();
    } catch (const EAbort &) {
        // The wait window has already told the user.
    } catch (const Exception &e) {
        Hooks::MessageOK(e.Message(), mtError);
    }
}

void TQELDbGrid::CopierVersExcel()
{
    // Becomes true only at the very end, so a closed dataset, a file that cannot be written, an
    // opener that fails and an exception all lead to the same warning.
    bool reussi = false;
    try {
        // Without records the clipboard would still hold someone else's text.
        if (DataSet()) {
            // The clipboard carries the rows from this step to the next, so the copy has to finish
            // before the file is built.
            CopierDansWaitWindow();
            TAttente ouverture(u"Ouverture du document Excel..."_s, [this, &reussi] {
                QClipboard *pressePapier = QGuiApplication::clipboard();
                QStringList lignes = pressePapier->text().split(u"\r\n"_s);
                // The text was only in transit: once read it is removed, and the user's clipboard
                // ends up empty.
                pressePapier->clear();
                // A copy ending with a line break splits into one empty piece too many:
                // "a\r\nb\r\n" gives "a", "b" and "". Left in, it would add a last row holding one
                // empty cell.
                if (!lignes.isEmpty() && lignes.last().isEmpty())
                    lignes.removeLast();
                QString contenu;
                for (const QString &l : std::as_const(lignes))
                    contenu += LigneCSV(l) + u"\r\n"_s;
                const QString fichier =
                    TQelGestionFichier::CreerFichierTemporaire(u"Copie_grille"_s, u"csv"_s, false);
                // QSaveFile writes aside and puts the file in place on commit, so leaving early
                // never shows a half-written export under the final name.
                QSaveFile sortie(fichier);
                if (!sortie.open(QIODevice::WriteOnly))
                    return;
                // The byte-order mark lets spreadsheets read the accents.
                sortie.write("\xEF\xBB\xBF");
                sortie.write(contenu.toUtf8());
                if (!sortie.commit())
                    return;
                // Recorded once the file really exists, and before the opening, so it is known
                // even if no application could be started.
                FFichierExport = fichier;
                reussi = OuvrirTableur(fichier);
            });
            ouverture.Executer();
        }
    } catch (const Exception &) {
        reussi = false;
    }
    if (!reussi)
        Hooks::MessageOK(TexteEchecExcel, mtWarning);
}
