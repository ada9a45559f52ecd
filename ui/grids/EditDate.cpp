/*
 * Edits a date as ten fixed positions, with slashes at positions 2 and 5. keyPressEvent sends
 * digits and "/" to Taper and handles erasing and moving itself or through Effacer; Curseur tells
 * which position is acted on and Placer selects the next one, which gives the overwrite effect.
 * SetText turns the different forms of "no date" into "00/00/0000", while "_" marks a position
 * erased during typing. Valider checks the whole when the focus leaves.
 */
#include "ui/grids/EditDate.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/Hooks.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {

// The date of TDateTime 0, the value that Date and SetDate use for no date.
const QString DateZero = u"30/12/1899"_s;

bool Chiffre(QChar C)
{
    return C >= u'0' && C <= u'9';
}

} // namespace

TEditDate::TEditDate(QWidget *Parent)
    : QLineEdit(Parent)
{
    setMaxLength(10);
    // SetText converts the empty mask, so the box opens with "00/00/0000".
    SetText(MasqueVide);
    resize(73, sizeHint().height());
}

QString TEditDate::Text() const
{
    const QString t = text();
    if (t == MasqueVide || t.trimmed().isEmpty() || t == DateZero)
        return DateVide;
    return t;
}

void TEditDate::SetText(const QString &Valeur)
{
    setText(Valeur == MasqueVide || Valeur.trimmed().isEmpty() || Valeur == DateZero ? DateVide : Valeur);
}

TDateTime TEditDate::Date() const
{
    TDateTime date = 0;
    return Conversions::TryStrToDate(Text(), date) ? date : 0;
}

void TEditDate::SetDate(TDateTime Valeur)
{
    try {
        SetText(Valeur == 0 ? DateVide : Conversions::FormatDateTime(u"dd/mm/yyyy"_s, Valeur));
    } catch (const Exception &) {
        // A date out of range leaves the box as it is.
    }
}

QString TEditDate::Completer(const QString &Texte)
{
    // The mask supplies the missing tail by position: "12/0" becomes "12/0_/____".
    return Texte.length() >= MasqueVide.length() ? Texte : Texte + MasqueVide.mid(Texte.length());
}

bool TEditDate::Valider()
{
    SetText(Completer(text()));
    const QString t = Text();
    TDateTime date = 0;
    if (t == DateVide || Conversions::TryStrToDate(t, date))
        return true;
    Hooks::MessageOK(u"Date incorrecte !"_s, mtWarning);
    return false;
}

int TEditDate::Curseur() const
{
    // Placer leaves one character selected with Qt's cursor after it, so the start of the
    // selection is the real position.
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TEditDate::Placer(int Position)
{
    setCursorPosition(Position);
    if (Position < text().length())
        setSelection(Position, 1);
}

bool TEditDate::Taper(QChar Caractere)
{
    const int pos = Curseur();
    const bool barre = Caractere == u'/';
    if (barre && pos != 2 && pos != 5)
        return false;
    // A digit next to a slash position brings the slash along: at position 1, "2" is placed as
    // "2/" and the caret goes to 3; at position 2, "0" is placed as "/0" and the caret goes to 4.
    QString morceau(Caractere);
    if (!barre && (pos == 1 || pos == 4))
        morceau = QString(Caractere) + u'/';
    else if (!barre && (pos == 2 || pos == 5))
        morceau = u'/' + QString(Caractere);
    QString t = text();
    t.remove(pos, morceau.length());
    t.insert(pos, morceau);
    // At the end of a full box the insertion makes 11 characters, and the key is refused.
    if (t.length() > 10)
        return false;
    // Trailing blanks are cut, then restored by Completer. If no digit is left, the box returns to
    // no date.
    while (t.endsWith(u'_') || t.endsWith(u'/'))
        t.chop(1);
    bool chiffre = false;
    for (QChar c : std::as_const(t))
        chiffre = chiffre || Chiffre(c);
    SetText(chiffre ? Completer(t) : MasqueVide);
    Placer(pos + int(morceau.length()));
    return true;
}

void TEditDate::Effacer()
{
    const int pos = Curseur();
    if (pos <= 0)
        return;
    QString t = text();
    // From just after a slash the erasure jumps over it: position 3 blanks 1, position 6 blanks 4.
    const int cible = pos == 3 || pos == 6 ? pos - 2 : pos - 1;
    if (cible >= t.length())
        return;
    t[cible] = u'_';
    // Uses setText because SetText would turn a fully erased mask into "00/00/0000" during typing.
    setText(t);
    Placer(cible);
}

void TEditDate::keyPressEvent(QKeyEvent *Event)
{
    const int pos = Curseur();
    switch (Event->key()) {
    case Qt::Key_Delete: {
        QString t = text();
        if (pos < t.length()) {
            const QChar vide = pos == 2 || pos == 5 ? u'/' : u'_';
            if (t.at(pos) != vide) {
                t[pos] = vide;
                setText(t);
            }
        }
        Placer(pos);
        return;
    }
    case Qt::Key_Right:
        // Moves skip the slashes: right from 1 goes to 3, and left from 3 goes back to 1.
        Placer(qMin(int(text().length()), pos + (pos == 1 || pos == 4 ? 2 : 1)));
        return;
    case Qt::Key_Left:
        Placer(qMax(0, pos - (pos == 3 || pos == 6 ? 2 : 1)));
        return;
    case Qt::Key_Escape: {
        TDateTime date = 0;
        // An unreadable text becomes "no date", which Valider accepts, so leaving the box
        // afterwards brings no warning.
        if (!Conversions::TryStrToDate(text(), date))
            SetText(DateVide);
        QLineEdit::keyPressEvent(Event);
        return;
    }
    case Qt::Key_Backspace:
        Effacer();
        return;
    default:
        break;
    }
    const QString texte = Event->text();
    if (texte.length() == 1 && (Chiffre(texte.at(0)) || texte.at(0) == u'/')) {
        Taper(texte.at(0));
        return;
    }
    // Other printable characters are dropped; navigation and shortcuts go on.
    if (!texte.isEmpty() && texte.at(0).isPrint())
        return;
    QLineEdit::keyPressEvent(Event);
}

void TEditDate::focusOutEvent(QFocusEvent *Event)
{
    // The warning does not keep the focus.
    Valider();
    QLineEdit::focusOutEvent(Event);
}
