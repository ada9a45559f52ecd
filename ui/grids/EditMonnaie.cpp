/*
 * Provides two amount edits that share a character filter, the sign colours and the display
 * formats. TEditMonnaie owns its amount in FMontant: entering the box shows it as a plain number,
 * leaving it runs Valider, and SetMontant stores the result, ends the calculator mode and shows
 * the formatted text. TDBEditMonnaie has no amount of its own: the text is the bound field's,
 * handled by TDBEdit, and the formatted amount is painted over the box while it lacks the focus.
 * In both, a window switch or an opened menu does not count as leaving.
 */
#include "ui/grids/EditMonnaie.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/Hooks.h"
#include "base/QELFormater.h"
#include "base/Rounding.h"
#include "base/theme/Couleurs.h"
#include "base/theme/QELUtilsTheme.h"
#include "platform/dataset/Field.h"
#include "platform/formule/Evaluateur.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace Qt::StringLiterals;

namespace {

// The normal limit serves both edits; the calculator mode needs the longer one because the box
// then holds a whole formula.
constexpr int LongueurNormale = 15;
constexpr int LongueurCalculatrice = 64;
// The calculator mode's background: red 0, green 255, blue 128.
const QColor FondCalculatrice(0, 255, 128);
constexpr int DecimalesMonnaie = 2;

QChar Separateur()
{
    return FormatSettings().DecimalSeparator;
}

QColor CouleurMontant(bool Negatif, bool Actif, const QWidget *Controle)
{
    // A disabled control keeps the palette's disabled colour, whatever the sign.
    if (!Actif)
        return Controle->palette().color(QPalette::Disabled, QPalette::Text);
    return Couleurs::VersQColor(Negatif ? QELUtilsTheme::ObtenirCouleurMontantNegatif()
                                        : QELUtilsTheme::ObtenirCouleurMontantPositif());
}

// The position of the first character that keeps the text from reading as a number written with a
// point ([sign] digits [. digits]); -1 when it reads, the text's length when it ends too soon.
qsizetype PositionErreur(const QString &t)
{
    // "12a" gives 2 and "1.2.3" gives 3, the place of the second point.
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    bool chiffres = false;
    // isDigit also accepts the digits of other scripts, hence the limit to ASCII.
    while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128) {
        ++i;
        chiffres = true;
    }
    if (i < t.size() && t.at(i) == u'.') {
        ++i;
        while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128) {
            ++i;
            chiffres = true;
        }
    }
    if (i < t.size())
        return i;
    // "12." and ".5" read as numbers. "-" gives 1 and an empty text 0, both equal to the length,
    // which lets a caller tell an unfinished text from a wrong character.
    return chiffres ? -1 : t.size();
}

// The focus going to another window or to a menu, or coming back from it: the user neither leaves nor
// enters the box, and what is being typed stays as it is.
bool FocusPrete(Qt::FocusReason Raison)
{
    return Raison == Qt::ActiveWindowFocusReason || Raison == Qt::PopupFocusReason;
}

// Hands a possibly changed character on to the edit as if it had been typed.
QKeyEvent Retape(const QKeyEvent *Event, QChar Caractere)
{
    // The key code and modifiers stay those of the real key; the text, from which QLineEdit
    // inserts, carries the replacement.
    return QKeyEvent(Event->type(), Event->key(), Event->modifiers(), QString(Caractere),
                     Event->isAutoRepeat(), ushort(Event->count()));
}

} // namespace

namespace EditMonnaie {

// Returns whether the character may go on to the edit. Caractere can come back changed, and the
// function can write to the box itself, in which case it returns false so that the character is
// not inserted a second time.
bool FiltrerCaractere(QLineEdit *Edit, QChar &Caractere, bool ModeOp, bool AffCentimes, int Decimales)
{
    if (Edit->isReadOnly())
        return false;
    const QString s = Edit->text();
    // With everything selected the typed character replaces the whole text, so a separator already
    // present does not count.
    const bool toutSelectionne = Edit->hasSelectedText() && Edit->selectedText().size() == s.size();
    // The caret of the rules is the selection's start: entering the box selects its whole text with
    // Qt's cursor at the end, and a "-" typed then replaces the selection from its start.
    const int curseur = Edit->hasSelectedText() ? Edit->selectionStart() : Edit->cursorPosition();

    if (Caractere == Separateur() || Caractere == u'.') {
        // The point is accepted for the decimal separator of the settings, and what reaches the
        // box is that separator.
        Caractere = Separateur();
        if (ModeOp)
            return true;
        if (!AffCentimes)
            return false;
        if (s.contains(Separateur()) && !toutSelectionne)
            return false;
        if (s.isEmpty() || toutSelectionne) {
            // A separator typed first becomes "0" and the separator, with the caret after it,
            // ready for the decimals.
            Edit->setText(u'0' + QString(Separateur()));
            Edit->setCursorPosition(int(Edit->text().size()));
            return false;
        }
        return true;
    }
    if (Caractere == u'\b' || Caractere.unicode() == 27)
        return true;
    if (Caractere == u'(' || Caractere == u')' || Caractere == u'*' || Caractere == u'+' || Caractere == u'/')
        return ModeOp;
    if (Caractere == u'-')
        return ModeOp || s.isEmpty() || curseur == 0;
    if (Caractere >= u'0' && Caractere <= u'9') {
        if (ModeOp)
            return true;
        const qsizetype separateur = s.indexOf(Separateur());
        // With 2 decimals and a comma, "12,34" refuses a digit at its end (5 - 2 - 1 = 2) but
        // takes one before the comma. A selection is exempt, since the digit replaces it.
        if (separateur >= 0 && curseur > separateur && !Edit->hasSelectedText() &&
            s.size() - separateur - 1 >= Decimales)
            return false;
        return true;
    }
    return false;
}

} // namespace EditMonnaie

// ---------------------------------------------------------------------------------------------

TEditMonnaie::TEditMonnaie(QWidget *Parent)
    : QLineEdit(Parent)
{
    setMaxLength(LongueurNormale);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setToolTip(u"Appuyez sur F12 pour activer le mode calculatrice"_s);
    SetMontant(Currency());
}

void TEditMonnaie::SetMontant(Currency Valeur)
{
    FMontant = Valeur;
    // Leaving the calculator mode restores the limit of 15, which can cut a long formula, so it
    // comes before Afficher writes the amount. MettreCouleur reads FMontant and so follows its
    // assignment.
    SetModeOp(false);
    MettreCouleur();
    Afficher();
}

void TEditMonnaie::Afficher()
{
    // An empty box stands for MontantVide when FGestionVide is on, and for zero when FVideAZero is
    // on.
    if ((FGestionVide && FMontant == MontantVide) || (FVideAZero && FMontant == Currency())) {
        setText(QString());
        return;
    }
    // Hiding the cents wins over showing four decimals.
    const TQELTypeChamp format = !FAffCentimes      ? atcMonnetaireSansCts
                                 : FQuatreDecimales ? atc4Decimales
                                                    : atcMonnetaire;
    setText(QELFormater::Nombre(FMontant.ToDouble(), format));
}

void TEditMonnaie::MettreCouleur()
{
    QPalette p = palette();
    const QColor couleur = CouleurMontant(FMontant < Currency(), isEnabled(), this);
    // The Disabled group is left alone because CouleurMontant reads the disabled colour back from
    // it.
    p.setColor(QPalette::Active, QPalette::Text, couleur);
    p.setColor(QPalette::Inactive, QPalette::Text, couleur);
    setPalette(p);
}

void TEditMonnaie::SetVideAZero(bool Valeur)
{
    FVideAZero = Valeur;
    if (FVideAZero && FMontant == Currency())
        setText(QString());
}

void TEditMonnaie::SetAffCentimes(bool Valeur)
{
    if (Valeur == FAffCentimes)
        return;
    FAffCentimes = Valeur;
    // Four decimals make no sense without cents; showing the cents again does not bring them back.
    if (!FAffCentimes)
        FQuatreDecimales = false;
    Afficher();
}

void TEditMonnaie::SetModeOp(bool Valeur)
{
    if (Valeur == FModeOp)
        return;
    FModeOp = Valeur;
    setMaxLength(FModeOp ? LongueurCalculatrice : LongueurNormale);
    QPalette p = palette();
    // The normal background comes from the application's default palette, not from a colour saved
    // on entering the mode.
    p.setColor(QPalette::Base, FModeOp ? FondCalculatrice : QPalette().color(QPalette::Base));
    setPalette(p);
    update();
}

void TEditMonnaie::SetEnabled(bool Valeur)
{
    setEnabled(Valeur);
}

void TEditMonnaie::changeEvent(QEvent *Event)
{
    QLineEdit::changeEvent(Event);
    // The colour depends on the enabled state, so it follows here, also when the change comes from
    // a parent widget. setPalette sends another type of event, so this does not loop.
    if (Event->type() == QEvent::EnabledChange)
        MettreCouleur();
}

QString TEditMonnaie::TexteSansFormat() const
{
    return text().trimmed().remove(u' ');
}

// Reads the amount being typed without touching the box or FMontant; the cleaned text is kept for
// TexteNumeriqueEnCoursSaisie.
Currency TEditMonnaie::MontantEnCoursSaisie()
{
    QString t = text();
    // The first character in the way is dealt with on each turn, in all its occurrences. With a
    // comma as separator, "1 234,50" loses its space, then its comma becomes a point, and
    // "1234.50" reads.
    for (qsizetype erreur = PositionErreur(t); erreur >= 0 && erreur < t.size(); erreur = PositionErreur(t)) {
        const QChar c = t.at(erreur);
        if (c == Separateur())
            t.replace(c, u'.');
        else
            t.remove(c);
    }
    FTexteNumeriqueEnCoursSaisie = t;
    // An unfinished text such as "-" counts as zero.
    if (PositionErreur(t) >= 0)
        return Currency();
    const double v = t.toDouble() * Currency::Scale;
    // The bound lies just under 2^63, about 9.22e18, so the scaled value still fits a signed
    // 64-bit integer; beyond it the result is zero.
    if (!(std::fabs(v) < 9.2e18))
        return Currency();
    return Currency::FromRaw(Rounding::HalfEven(v));
}

QString TEditMonnaie::TexteNumeriqueEnCoursSaisie()
{
    // Called for its side effect: it refreshes the text returned below.
    MontantEnCoursSaisie();
    return FTexteNumeriqueEnCoursSaisie;
}

void TEditMonnaie::Valider()
{
    // In the calculator mode "12*3" is evaluated and gives 36. Empty text and syntax errors give
    // zero, and in each case SetMontant ends the mode.
    if (FModeOp) {
        if (text().trimmed().isEmpty()) {
            SetMontant(Currency());
            return;
        }
        TEvaluateur evaluateur;
        evaluateur.SetFormule(text());
        try {
            const double v = evaluateur.Calculer(QString());
            SetMontant(FQuatreDecimales ? Currency::FromDouble(QELFormater::ArrondiDecimal(v, 4))
                                        : QELFormater::ArrondiMonnetaire(v));
        } catch (const Exception &) {
            Hooks::MessageOK(u"Erreur de syntaxe !"_s, mtWarning);
            SetMontant(Currency());
        }
        return;
    }
    const QString t = TexteSansFormat();
    // A lone "-" is a sign without a number and is treated as an empty box.
    if (t.isEmpty() || t == u"-"_s) {
        SetMontant(FGestionVide ? MontantVide : Currency());
        return;
    }
    double v = 0;
    Currency montant;
    try {
        // Raising the error here gives unreadable text the same warning as an EConvertError from
        // the conversion to Currency.
        if (!Conversions::TryStrToFloat(t, v))
            throw EConvertError(t);
        montant = Currency::FromDouble(v);
    } catch (const EConvertError &) {
        Hooks::MessageOK(u"Attention: montant incorrect !"_s, mtWarning);
        // FMontant keeps its previous value and the wrong text stays; the next real entry shows
        // the previous amount again.
        return;
    }
    SetMontant(montant);
}

void TEditMonnaie::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F12) {
        // F12 switches the mode on but not off; it ends when an amount is set, through Enter,
        // leaving the box or a caller.
        SetModeOp(true);
        Event->accept();
        return;
    }
    if (FModeOp && (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)) {
        Valider();
        selectAll();
        // Accepting the key keeps Enter from reaching the form, so the first Enter computes and
        // the result stays selected in the box.
        Event->accept();
        return;
    }
    // Keys without a character (moves, Delete, Return outside the calculator) keep their use.
    if (Event->text().isEmpty() || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter ||
        Event->key() == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    QChar c = Event->text().at(0);
    const int decimales = FQuatreDecimales ? 4 : DecimalesMonnaie;
    // A refused key is accepted as an event, so it does not travel on to the parent.
    if (!EditMonnaie::FiltrerCaractere(this, c, FModeOp, FAffCentimes, decimales)) {
        Event->accept();
        return;
    }
    QKeyEvent retape = Retape(Event, c);
    QLineEdit::keyPressEvent(&retape);
}

void TEditMonnaie::focusInEvent(QFocusEvent *Event)
{
    QLineEdit::focusInEvent(Event);
    // Showing the amount as a plain number again would replace what was typed before going away.
    if (FEntree && FocusPrete(Event->reason()))
        return;
    // FEntree stays true from a real entry to a real exit, which lets the test above recognise a
    // mere return from a window or menu.
    FEntree = true;
    // The plain number replaces the display format during editing, so a zero appears as "0" even
    // when FVideAZero shows it as an empty box.
    if (text() != u"-"_s)
        setText(FGestionVide && FMontant == MontantVide ? QString()
                                                        : Conversions::FloatToStr(FMontant.ToDouble()));
    selectAll();
}

void TEditMonnaie::focusOutEvent(QFocusEvent *Event)
{
    // During a window switch or an open menu nothing is validated, so a formula being typed keeps
    // both its text and its mode.
    if (!FocusPrete(Event->reason())) {
        FEntree = false;
        Valider();
    }
    QLineEdit::focusOutEvent(Event);
}

// ---------------------------------------------------------------------------------------------

TDBEditMonnaie::TDBEditMonnaie(QWidget *Parent)
    : TDBEdit(Parent)
{
    setMaxLength(LongueurNormale);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TDBEditMonnaie::keyPressEvent(QKeyEvent *Event)
{
    if (Event->text().isEmpty() || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter ||
        Event->key() == Qt::Key_Escape || Event->key() == Qt::Key_Tab) {
        TDBEdit::keyPressEvent(Event);
        return;
    }
    QChar c = Event->text().at(0);
    if (c == u'.')
        c = Separateur();
    // The record goes into edit before the filter may write "0," itself.
    if (ToucheModifiante(Event) && !PreparerSaisie()) {
        Event->accept();
        return;
    }
    // There is no calculator here and cents are accepted in all cases. A "0," written by the
    // filter marks the box as modified through textChanged.
    if (!EditMonnaie::FiltrerCaractere(this, c, false, true, FQuatreDecimales ? 4 : DecimalesMonnaie)) {
        Event->accept();
        return;
    }
    // TDBEdit prepares the record once more for this event, which finds it already in edit.
    QKeyEvent retape = Retape(Event, c);
    TDBEdit::keyPressEvent(&retape);
}

void TDBEditMonnaie::focusInEvent(QFocusEvent *Event)
{
    // Makes paintEvent show the real text with its caret instead of the formatted amount.
    FALeFocus = true;
    TDBEdit::focusInEvent(Event);
    update();
}

void TDBEditMonnaie::focusOutEvent(QFocusEvent *Event)
{
    // The text stays out of the field until the box is left: the field would give back "0," as "0",
    // and the box would show the field's formatted amount instead of what is being typed. A record
    // posted meanwhile still takes the text.
    if (FocusPrete(Event->reason())) {
        // Calls QLineEdit directly to bypass TDBEdit's write to the field. FALeFocus stays true,
        // so the typed text remains on display.
        QLineEdit::focusOutEvent(Event);
        return;
    }
    FALeFocus = false;
    TDBEdit::focusOutEvent(Event);
    update();
}

void TDBEditMonnaie::paintEvent(QPaintEvent *Event)
{
    TField *champ = Field();
    // With the focus, or without a field, the ordinary painting applies. Otherwise the amount is
    // drawn from the field, and the box's own text stays unformatted.
    if (FALeFocus || !champ) {
        TDBEdit::paintEvent(Event);
        return;
    }
    QPainter peintre(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &peintre, this);
    // An empty field shows just the frame; going on would draw its numeric value as an amount.
    if (champ->Text().isEmpty())
        return;
    const double valeur = champ->AsFloat();
    const QRect zone =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(0, 2, -2, 0);
    peintre.setFont(font());
    peintre.setPen(CouleurMontant(valeur < 0, isEnabled(), this));
    peintre.drawText(zone, Qt::AlignRight | Qt::AlignTop,
                     QELFormater::Nombre(valeur, FQuatreDecimales ? atc4Decimales : atcMonnetaire));
}
