/*
 * Handles the editing of cells, from the inline editor to the stored text. The column's nature
 * decides the editor's mask, its button and the keys it accepts. GetEditText prepares a cell's
 * text for editing, and SetEditText turns edited text back into the stored form; picks from the
 * drop-down list and from the chooser also go through it. For choice columns the editor may show a
 * label, so it keeps the code beside it in FCode. ClicBoutonEdition must read that code before it
 * closes the editor.
 */
#include "ui/grids/QELCustomStringGrid.h"

#include "base/FormatSettings.h"
#include "ui/grids/QELCustomStringGridInterne.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace QELCustomStringGridInterne;

namespace {

// Shared by all grids; while it is empty, ChoixParDefaut is used.
TQELCustomStringGrid::TChoixListe gChoixListe;

// The default chooser: the lines in a list dialog.
bool ChoixParDefaut(const QStringList &Liste, QString &Value, bool MasquerCode, const QString &Titre)
{
    // Built in the order of Liste, so that an index in one is valid in the other.
    QStringList elements;
    int courant = 0;
    for (const QString &ligne : Liste) {
        // Only the first equals sign separates: "FR=France" gives the code FR and the label
        // France, and a line without one is a code alone.
        const qsizetype egal = ligne.indexOf(u'=');
        const QString code = egal < 0 ? ligne : ligne.left(egal);
        const QString libelle = egal < 0 ? QString() : ligne.mid(egal + 1);
        // Without a match the first line stays preselected.
        if (code.compare(Value, Qt::CaseInsensitive) == 0)
            courant = int(elements.size());
        // "FR=France" shows as "France" when codes are hidden and as "FR - France" otherwise; a
        // line without a label shows its code either way.
        elements << (MasquerCode || libelle.isEmpty() ? (libelle.isEmpty() ? code : libelle)
                                                      : code + u" - "_s + libelle);
    }
    bool ok = false;
    const QString choix =
        QInputDialog::getItem(QApplication::activeWindow(), Titre, QString(), elements, courant, false, &ok);
    // On cancel Value is untouched, and false tells the caller to store nothing.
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
        // In a Qt mask 9 demands a digit while 0 merely allows one, so the change lets a date be
        // left blank or half typed. "99/99/9999;1" becomes "00/00/0000; ", where the space after
        // the semicolon is the blank character.
        qt.replace(u'9', u'0');
        setInputMask(qt + u"; "_s);
    }
    if (FStyle != esSimple) {
        FBouton = new QToolButton(this);
        FBouton->setText(FStyle == esEllipsis ? u"..."_s : u"\u25BE"_s);
        FBouton->setCursor(Qt::ArrowCursor);
        // A click must not take the focus from the editor, which could end the edit before the
        // click is handled.
        FBouton->setFocusPolicy(Qt::NoFocus);
        connect(FBouton, &QToolButton::clicked, this, [this] {
            if (FStyle == esEllipsis)
                FGrille->ClicBoutonEdition();
            else
                OuvrirListe();
        });
    }
}

// Under a mask, text() drops the blanks, so the displayed form is returned: an untouched month
// date reads as the blank pattern that SetEditText compares with MasqueDateVide.
QString TInternalInplaceEditList::Valeur() const
{
    return inputMask().isEmpty() ? text() : displayText();
}

// Loads a text into the editor. In a choice column the text is a code: it is kept in FCode and,
// when codes are hidden, replaced on screen by its label, or by nothing if the code has no label.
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
    // Room for one to ten rows: an empty list still gets one, and 25 values show ten at a time.
    const int lignes = qMin(10, qMax(1, liste->count()));
    liste->resize(width(), lignes * liste->sizeHintForRow(0) + 2 * liste->frameWidth());
    liste->move(mapToGlobal(QPoint(0, height())));
    connect(liste, &QListWidget::itemClicked, this, [this, liste](QListWidgetItem *Element) {
        // The item belongs to the list, which is destroyed once closed, so its text is read first.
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
    // With a comma as separator, the keypad's point types a comma and the main keyboard's point is
    // dropped. With a point as separator, either comma key types a point. The separator itself
    // goes through as an ordinary key.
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
    // These columns take their value from a list, so printable keys other than the point are
    // dropped, while keys such as Backspace and the arrows still reach the base class.
    const bool listeFermee = nature == ncListe || (nature == ncChoix && colonne && !colonne->AfficherCode());
    if (listeFermee && !texte.isEmpty() && texte.at(0).isPrint() && texte != u"."_s)
        return;
    // Ctrl+Enter does the work of the button; it returns at once because that closes this editor.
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
        // The button is a square as high as the editor, and the text margin keeps typed text from
        // running under it.
        const int cote = height();
        FBouton->setGeometry(width() - cote, 0, cote, cote);
        setTextMargins(0, 0, cote, 0);
    }
}

void TQELCustomStringGrid::DefinirChoixListe(TChoixListe Choix)
{
    // An empty function brings the default chooser back.
    gChoixListe = std::move(Choix);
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
    // The day is hidden: "01/05/2024" is edited as "05/2024", and the zero date as an empty text.
    // SetEditText puts the day back.
    if (NatureColonne(ACol) == ncDateSansJour)
        texte = texte == DateZero ? QString() : texte.mid(3);
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, texte);
    return texte;
}

void TQELCustomStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    // The counter stays above zero while the cell is written; the local object lowers it again on
    // each way out, exceptions included.
    ++FEditUpdate;
    struct Fin
    {
        int &Compteur;
        ~Fin() { --Compteur; }
    } fin{FEditUpdate};

    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    const TNatureColonne nature = colonne ? colonne->Nature() : ncChaine;
    // "05/2024" is stored as "01/05/2024" and a blank mask as DateZero. The callback receives the
    // text as edited, without the day.
    if (nature == ncDateSansJour) {
        if (Value != Cells(ACol, ARow))
            SetCells(ACol, ARow,
                     Value == MasqueDateVide || Value.trimmed() == u"/"_s ? DateZero : u"01/"_s + Value);
        if (OnSetEditText)
            OnSetEditText(this, ACol, ARow, Value);
        return;
    }
    // The value is stored as given if it is a known code, if codes are shown, or if no editor is
    // open on this cell. Otherwise it is taken for the label on screen, and the editor's code is
    // stored. The column cannot be null here, since without one the nature is ncChaine.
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
    // The code is read before the editor closes, and the closing hint discards what was typed, so
    // only the choice made below can be stored.
    QString valeur = FEditeur ? FEditeur->Code() : Cells(col, row);
    if (FEditeur)
        closeEditor(FEditeur, QAbstractItemDelegate::RevertModelCache);
    // The grid's own callback takes the place of the chooser; without it, a cancelled choice
    // leaves the cell as it was.
    if (SurCellBtnClic)
        SurCellBtnClic(this, col, row, valeur);
    else if (!(gChoixListe ? gChoixListe : ChoixParDefaut)(colonne->ListeValeurs(), valeur,
                                                           !colonne->AfficherCode(), u"Sélectionner"_s))
        return;
    // Choosing the same value again writes nothing and triggers no edit callback.
    if (valeur != Cells(col, row))
        SetEditText(col, row, valeur);
}

QPoint TQELCustomStringGrid::CelluleSuivanteTab() const
{
    // Hidden columns have zero width and are passed over.
    for (int c = Col() + 1; c < ColCount(); ++c)
        if (ColWidths(c) > 0)
            return {c, Row()};
    // If all the scrollable columns are hidden, the first of them is returned anyway.
    int premiere = FFixedCols;
    for (int c = FFixedCols; c < ColCount(); ++c)
        if (ColWidths(c) > 0) {
            premiere = c;
            break;
        }
    // After the last row the move wraps to the first data row: with 10 rows and one fixed, row 9
    // leads to row 1.
    const int ligne = Row() + 1 < RowCount() ? Row() + 1 : FFixedRows;
    return {premiere, ligne};
}
