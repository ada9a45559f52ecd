/*
 * Builds a popup sized to its text, places it and lets it destroy itself on closing. The
 * constructor creates the child widgets, measures the text through TailleTexte and takes a first
 * position from the control or the desktop. AfficherHintFenetre builds it hidden, corrects the
 * position, then shows it. Resize events lead to Redimensionner, which cuts the rounded shape,
 * pulls the window back from the desktop's right and bottom edges and lays out the memo; painting
 * handles the top and left. Keys, the close image and the end of a preview lead to close().
 */
#include "ui/messages/FormHintFenetre.h"

#include "base/theme/DataModuleTheme.h"
#include "ui/buttons/XPBitBtn.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegion>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// HauteurCadre matches the memo's place in Redimensionner, 28 pixels above it and 8 below, so the
// two change together. Arrondi is a diameter: it is halved to a radius of 8 for both the mask and
// the border.
constexpr int LargeurMax = 550;
constexpr int Marges = 48;
constexpr int HauteurMax = 170;
constexpr int HauteurCadre = 36;
constexpr int Arrondi = 16;

// Without a screen the result is an invalid rectangle, which Redimensionner tests before moving
// the window.
QRect Bureau(const QWidget *Fenetre)
{
    const QScreen *ecran = Fenetre->screen() ? Fenetre->screen() : QGuiApplication::primaryScreen();
    return ecran ? ecran->availableGeometry() : QRect();
}

// The theme's copy picture, which follows the theme, drawn by the button itself (a styled button
// paints no QIcon; the icon is for painting without styles). No character stands for it: the fonts
// installed with the system draw none of the usual ones. Without the picture, the desktop's copy icon
// or, failing that, the word.
void DonnerImageCopier(TXPBitBtn &Bouton)
{
    TSVGIconImageCollection &images = DataModuleTheme()->SVGIconImageCollection();
    const int copier = images.IndexOf(u"Commun\\Copier"_s);
    const QImage image = copier >= 0 ? images.Image(copier, 16, 16) : QImage();
    if (!image.isNull()) {
        Bouton.setIcon(QIcon(QPixmap::fromImage(image)));
        Bouton.SetImages(&images);
        Bouton.SetImageIndex(copier);
        return;
    }
    Bouton.setIcon(QIcon::fromTheme(u"edit-copy"_s));
    if (Bouton.icon().isNull()) {
        Bouton.setText(u"Copier"_s);
        // The button grows from its current width, so the caller sets its geometry before asking
        // for the picture.
        Bouton.resize(qMax(Bouton.width(), Bouton.sizeHint().width()), Bouton.height());
    }
}

} // namespace

TFormHintFenetre::TFormHintFenetre(QWidget *Controle, const QString &Texte, bool Visible,
                                   const QString &TitreEd, const QString &CadreEd1, const QString &CadreEd2,
                                   std::function<void()> EvtApercu)
    : TQELForm(nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(u"FormHintFenetre"_s);
    setWindowTitle(u"Information"_s);
    // Closing also deletes the object, so it must be created with new, and a pointer kept by a
    // caller dangles once the popup has closed.
    setAttribute(Qt::WA_DeleteOnClose);

    XPBitBtnApercu = new TXPBitBtn(this);
    XPBitBtnApercu->setObjectName(u"XPBitBtnApercu"_s);
    XPBitBtnApercu->setToolTip(u"Aperçu"_s);
    XPBitBtnApercu->setText(u"…"_s);
    XPBitBtnApercu->setGeometry(8, 4, 22, 22);
    XPBitBtnCopier = new TXPBitBtn(this);
    XPBitBtnCopier->setObjectName(u"XPBitBtnCopier"_s);
    XPBitBtnCopier->setToolTip(u"Copier"_s);
    XPBitBtnCopier->setGeometry(32, 4, 22, 22);
    DonnerImageCopier(*XPBitBtnCopier);
    VirtualImageFermer = new QLabel(u"✕"_s, this);
    VirtualImageFermer->setObjectName(u"VirtualImageFermer"_s);
    VirtualImageFermer->setAlignment(Qt::AlignCenter);
    VirtualImageFermer->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
    VirtualImageFermer->installEventFilter(this);
    MemoHint = new QPlainTextEdit(this);
    MemoHint->setObjectName(u"MemoHint"_s);
    MemoHint->setReadOnly(true);
    MemoHint->setFrameShape(QFrame::NoFrame);
    // The read-only memo would take the keys for itself; the filter sees them first and closes the
    // window.
    MemoHint->installEventFilter(this);
    connect(XPBitBtnCopier, &QPushButton::clicked, this, &TFormHintFenetre::Copier);
    connect(XPBitBtnApercu, &QPushButton::clicked, this, &TFormHintFenetre::Apercu);

    if (Controle) {
        const QPoint centre = Controle->mapToGlobal(QPoint(Controle->width() / 2, Controle->height() / 2));
        LeftSave = centre.x();
        TopSave = centre.y();
    }
    MemoHint->setPlainText(Texte);

    const QFontMetrics mesure = fontMetrics();
    resize(TailleTexte(
        Texte.split(u'\n'), [&mesure](const QString &Ligne) { return mesure.horizontalAdvance(Ligne); },
        mesure.height()));
    if (Controle) {
        move(LeftSave, TopSave);
    } else {
        const QRect bureau = Bureau(this);
        move(bureau.center() - QPoint(width() / 2, height() / 2));
    }

    QRTexteNote.SetTitre(TitreEd);
    QRTexteNote.SetEncadre1(CadreEd1);
    QRTexteNote.SetEncadre2(CadreEd2);
    FEvtApercu = std::move(EvtApercu);
    if (Visible)
        show();
}

QSize TFormHintFenetre::TailleTexte(const QStringList &Lignes,
                                    const std::function<int(const QString &)> &Largeur, int HauteurLigne)
{
    int plusLarge = 0;
    int nbLignes = 0;
    for (const QString &ligne : Lignes) {
        const int largeur = Largeur(ligne);
        nbLignes += largeur + Marges > LargeurMax ? largeur / (LargeurMax - Marges) + 1 : 1;
        plusLarge = qMax(plusLarge, largeur);
    }
    const int largeur = plusLarge < 32 ? 80 : qMin(plusLarge + Marges, LargeurMax);
    const int hauteur = qMin(nbLignes * HauteurLigne + HauteurCadre, HauteurMax);
    return QSize(largeur, hauteur);
}

// The window keeps the size worked out for the constructor's text; a longer one scrolls in the
// memo.
void TFormHintFenetre::SetTexteInfos(const QString &Texte)
{
    MemoHint->setPlainText(Texte);
    show();
}

void TFormHintFenetre::Redimensionner()
{
    QPainterPath contour;
    contour.addRoundedRect(QRectF(rect()), Arrondi / 2.0, Arrondi / 2.0);
    setMask(QRegion(contour.toFillPolygon().toPolygon()));

    const QRect bureau = Bureau(this);
    if (bureau.isValid()) {
        QPoint coin = pos();
        // QRect::right() is the last column inside, hence the + 1. On a desktop from 0 to 1919, a
        // window 300 wide at 1700 would end at 2000, past 1920, and moves to 1620.
        if (coin.x() + width() > bureau.right() + 1)
            coin.setX(bureau.right() + 1 - width());
        if (coin.y() + height() > bureau.bottom() + 1)
            coin.setY(bureau.bottom() + 1 - height());
        if (coin != pos())
            move(coin);
    }
    // The memo starts below the buttons, which end at 26; qMax keeps its size from going negative
    // in a tiny window.
    MemoHint->setGeometry(8, 28, qMax(0, width() - 16), qMax(0, height() - 36));
    VirtualImageFermer->setGeometry(width() - 26, 4, 18, 18);
}

void TFormHintFenetre::Copier()
{
    QApplication::clipboard()->setText(MemoHint->toPlainText());
}

// close() comes last because it leads to the deletion of the window, while the preview still reads
// the memo and QRTexteNote. A given FEvtApercu receives no text and replaces the printout
// entirely.
void TFormHintFenetre::Apercu()
{
    FApercuEnCours = true;
    hide();
    if (FEvtApercu) {
        FEvtApercu();
    } else {
        QRTexteNote.SetDonnees(MemoHint->toPlainText().split(u'\n'));
        QRTexteNote.Imprimer();
    }
    FApercuEnCours = false;
    close();
}

void TFormHintFenetre::resizeEvent(QResizeEvent *Event)
{
    TQELForm::resizeEvent(Event);
    Redimensionner();
}

// Only the negative coordinate is replaced: at (-20, 50) with LeftSave 100, the window goes to
// (100, 50).
void TFormHintFenetre::paintEvent(QPaintEvent *Event)
{
    // A window pushed off the desktop's top or left goes back to its first place.
    if (x() < 0 || y() < 0)
        move(x() < 0 ? LeftSave : x(), y() < 0 ? TopSave : y());
    TQELForm::paintEvent(Event);
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(QPen(Qt::black, 1));
    peintre.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on the edge pixels, so the border stays
    // within the window.
    peintre.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Arrondi / 2.0, Arrondi / 2.0);
}

void TFormHintFenetre::keyPressEvent(QKeyEvent *Event)
{
    Event->accept();
    close();
}

// Returning true consumes the event. A modifier pressed alone is a key press too, so Ctrl+C in the
// memo closes the popup before anything is copied; XPBitBtnCopier does the copying.
bool TFormHintFenetre::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Objet == MemoHint && Event->type() == QEvent::KeyPress) {
        close();
        return true;
    }
    if (Objet == VirtualImageFermer && Event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return TQELForm::eventFilter(Objet, Event);
}

TFormHintFenetre *AfficherHintFenetre(QWidget *Controle, int Left, int Top, const QString &Texte,
                                      const QString &TitreEd, const QString &CadreEd1,
                                      const QString &CadreEd2)
{
    // Built with Visible false so that the popup is already at its final place when it appears.
    auto *fenetre = new TFormHintFenetre(Controle, Texte, false, TitreEd, CadreEd1, CadreEd2);
    QPoint coin = fenetre->pos();
    const QPoint origine = Controle ? Controle->mapToGlobal(QPoint(0, 0)) : QPoint();
    // For a control at 400 and 100 wide, a popup 300 wide goes to 400 - (300 - 100) / 2 = 300.
    // Without a control, -1 acts like -2 and keeps the constructor's position, so neither value
    // can serve as a real coordinate.
    if (Left == -1 && Controle)
        coin.setX(origine.x() - (fenetre->width() - Controle->width()) / 2);
    else if (Left != -2 && Left != -1)
        coin.setX(Left);
    if (Top == -1 && Controle)
        coin.setY(origine.y() - (fenetre->height() - Controle->height()) / 2);
    else if (Top != -2 && Top != -1)
        coin.setY(Top);
    fenetre->move(coin);
    // Brings the new position back inside the desktop before the first display, since a move alone
    // sends no resize event.
    fenetre->Redimensionner();
    fenetre->show();
    return fenetre;
}

TFormHintFenetre *AfficherHintFenetre(QWidget *Controle, const QString &Texte, const QString &TitreEd,
                                      const QString &CadreEd1, const QString &CadreEd2)
{
    return AfficherHintFenetre(Controle, -2, -2, Texte, TitreEd, CadreEd1, CadreEd2);
}
