/*
 * Shows a code and its label in a read-only box and lets the user change the code through two
 * buttons. Whatever the source of a change, a click, a key or a caller, it passes through SetCode,
 * which stores the code, rebuilds the text with AfficherCodeEnCours and then notifies. The text is
 * derived from the code, the list and the display options, so changing one of these rebuilds it
 * without a notification. The inner box's keys and focus are watched through eventFilter.
 */
#include "ui/grids/EditChoixListe.h"

#include "base/theme/DataModuleTheme.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/FormChoixListe.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

TQELEditChoixListe::TQELEditChoixListe(QWidget *Parent)
    : QWidget(Parent)
    , FNomFenetre(u"Sélection"_s)
{
    // Tab reaches the composite, whose focusInEvent hands the focus to the inner box.
    setFocusPolicy(Qt::TabFocus);
    FPanel = new QFrame(this);
    FPanel->setFrameShape(QFrame::Box);
    FPanel->setLineWidth(1);
    // Filled like a line edit, in the light theme as in the dark one.
    FPanel->setAutoFillBackground(true);
    FPanel->setBackgroundRole(QPalette::Base);
    auto *disposition = new QHBoxLayout(FPanel);
    disposition->setContentsMargins(1, 1, 1, 1);
    disposition->setSpacing(0);

    FEdit = new QLineEdit(FPanel);
    FEdit->setReadOnly(true);
    FEdit->setFrame(false);
    FEdit->installEventFilter(this);
    disposition->addWidget(FEdit, 1);

    FButtonEfface = new TXPBitBtn(FPanel);
    // The theme's cross, drawn by the button itself (a styled button paints no QIcon).
    TSVGIconImageCollection &images = DataModuleTheme()->SVGIconImageCollection();
    const int croix = images.IndexOf(u"Commun\\Supprimer"_s);
    // When the theme's collection has no such image the index is negative, and the button shows a
    // letter instead.
    if (croix < 0) {
        FButtonEfface->setText(u"X"_s);
    } else {
        FButtonEfface->setIcon(QIcon(QPixmap::fromImage(images.Image(croix, 16, 16))));
        FButtonEfface->SetImages(&images);
        FButtonEfface->SetImageIndex(croix);
        FButtonEfface->SetTailleImages(QSize(12, 12));
    }
    FButtonEfface->setVisible(false);
    // Called from the constructor, this runs the version of this class even when a subclass
    // overrides PlacerBouton.
    PlacerBouton(FButtonEfface);
    disposition->addWidget(FButtonEfface);

    FButtonRecherche = new TXPBitBtn(u"..."_s, FPanel);
    PlacerBouton(FButtonRecherche);
    disposition->addWidget(FButtonRecherche);

    // Tab goes from the box to the chooser and then to the clear button, although the layout puts
    // the clear button before the chooser.
    setTabOrder(FEdit, FButtonRecherche);
    setTabOrder(FButtonRecherche, FButtonEfface);
    connect(FButtonRecherche, &QAbstractButton::clicked, this, [this] { ClicRecherche(); });
    connect(FButtonEfface, &QAbstractButton::clicked, this, [this] { ClicEffacer(); });
    // A layout gives it a line edit's height and never less.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resize(121, sizeHint().height());
}

QSize TQELEditChoixListe::sizeHint() const
{
    // A throwaway framed line edit gives the height to match, as the inner one has no frame. With
    // a frame width of 1, cadre is 4: the frame and the layout's margin of 1, above and below.
    QLineEdit modele;
    modele.setFont(font());
    const int cadre = 2 * (FPanel->frameWidth() + 1);
    return {121, qMax(modele.sizeHint().height(), FEdit->sizeHint().height() + cadre)};
}

QSize TQELEditChoixListe::minimumSizeHint() const
{
    // The box keeps room for a few characters beside its two square buttons.
    const int hauteur = sizeHint().height();
    // For a height of 24 the minimum width is 72: two squares of at most 24 and the rest for the
    // text.
    return {3 * hauteur, hauteur};
}

void TQELEditChoixListe::PlacerBouton(QWidget *Control)
{
    Control->setFocusPolicy(Qt::StrongFocus);
    Control->setContentsMargins(0, 0, 0, 0);
    // The panel may have no usable height yet, and a side below 1 would not make a button.
    const int cote = qMax(1, FPanel->contentsRect().height());
    Control->setFixedSize(cote, cote);
}

void TQELEditChoixListe::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // The panel is resized first because PlacerBouton takes the buttons' side from its height.
    FPanel->setGeometry(rect());
    PlacerBouton(FButtonRecherche);
    PlacerBouton(FButtonEfface);
}

void TQELEditChoixListe::SetCode(const QString &Valeur)
{
    if (Valeur == FCode)
        return;
    // The code and text are up to date before the callback runs, so a handler can read them; if it
    // sets the same code again, the test above ends the recursion.
    FCode = Valeur;
    AfficherCodeEnCours();
    if (OnCodeChanged)
        OnCodeChanged(this);
}

void TQELEditChoixListe::SetListe(const QStringList &Valeur)
{
    // The code is kept even when the new list lacks it; the box then says that the value is
    // absent.
    FListe = Valeur;
    AfficherCodeEnCours();
}

void TQELEditChoixListe::SetAfficherCode(bool Valeur)
{
    if (Valeur == FAfficherCode)
        return;
    FAfficherCode = Valeur;
    AfficherCodeEnCours();
}

void TQELEditChoixListe::SetCharCase(TEditCharCase Valeur)
{
    FCharCase = Valeur;
    AfficherCodeEnCours();
}

bool TQELEditChoixListe::AfficherBouttonEffacer() const
{
    // isHidden gives the button's own setting, whereas isVisible would be false as long as the
    // window is not shown.
    return !FButtonEfface->isHidden();
}

void TQELEditChoixListe::SetAfficherBouttonEffacer(bool Valeur)
{
    FButtonEfface->setVisible(Valeur);
}

bool TQELEditChoixListe::ReadOnly() const
{
    // The chooser's enabled state is the only record of read-only, so a control disabled as a
    // whole also reads as read-only.
    return !FButtonRecherche->isEnabled();
}

void TQELEditChoixListe::SetReadOnly(bool Valeur)
{
    FButtonRecherche->setEnabled(!Valeur);
    FButtonEfface->setEnabled(FButtonRecherche->isEnabled());
}

QString TQELEditChoixListe::Text() const
{
    return FEdit->text();
}

QString TQELEditChoixListe::Libelle() const
{
    const QString texte = FEdit->text();
    if (!FAfficherCode)
        return texte;
    // The first separator counts: "A1 - Nord - Est" gives "Nord - Est".
    const qsizetype i = texte.indexOf(u" - "_s);
    return i < 0 ? QString() : texte.mid(i + 3);
}

void TQELEditChoixListe::AfficherCodeEnCours()
{
    QString texte;
    if (!FCode.isEmpty()) {
        texte = FAfficherCode ? FCode + u" - "_s : QString();
        // The label of the first line whose name is the code.
        bool trouve = false;
        for (const QString &ligne : std::as_const(FListe)) {
            // The first "=" separates code and label, so "A1=Nord=Est" has the label "Nord=Est".
            // Lines without "=" are skipped, and the comparison is case-sensitive.
            const qsizetype egal = ligne.indexOf(u'=');
            if (egal >= 0 && ligne.left(egal) == FCode) {
                texte += ligne.mid(egal + 1);
                trouve = true;
                break;
            }
        }
        if (!trouve)
            texte += u"Valeur absente de la liste"_s;
    }
    // The case applies to the displayed text alone; FCode keeps its own.
    if (FCharCase == ecUpperCase)
        texte = texte.toUpper();
    else if (FCharCase == ecLowerCase)
        texte = texte.toLower();
    FEdit->setText(texte);
    FEdit->setCursorPosition(0);
}

void TQELEditChoixListe::ClicRecherche()
{
    // The picker works on a copy, so a cancelled choice leaves the code untouched.
    QString valeur = FCode;
    if (TFormChoixListe::AfficherFeuille(FListe, valeur, FNomFenetre, !FAfficherCode))
        SetCode(valeur);
}

void TQELEditChoixListe::ClicEffacer()
{
    SetCode({});
}

void TQELEditChoixListe::focusInEvent(QFocusEvent *Event)
{
    QWidget::focusInEvent(Event);
    FEdit->setFocus(Event->reason());
}

bool TQELEditChoixListe::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Objet == FEdit) {
        // The inner box is read-only, so these keys are free to mean "clear", under the same
        // conditions as the button: shown and enabled.
        if (Event->type() == QEvent::KeyPress && AfficherBouttonEffacer() && !ReadOnly()) {
            const int touche = static_cast<QKeyEvent *>(Event)->key();
            if (touche == Qt::Key_Backspace || touche == Qt::Key_Delete) {
                ClicEffacer();
                return true;
            }
        } else if (Event->type() == QEvent::FocusOut) {
            // Brings a long label back to its beginning after the user has moved along it.
            FEdit->setCursorPosition(0);
        }
    }
    return QWidget::eventFilter(Objet, Event);
}
