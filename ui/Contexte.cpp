/*
 * A 16 by 16 icon widget that turns its own tooltip into an information message on a left click.
 * The click goes through AfficherInformation, which hands the message to the installed display
 * function or, when there is none, to the built-in popup. That function is shared by all
 * instances, while the anchoring control belongs to each icon.
 */
#include "ui/Contexte.h"

#include "base/theme/DataModuleTheme.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Empty by default, which selects AfficherPopup; installing an empty function brings that popup
// back.
TContexte::TAfficheurInformation gAfficheur;

// The default popup: a frameless window with its title and text, closed by a click elsewhere.
void AfficherPopup(QWidget *Controle, const QString &Texte, const QString &Titre)
{
    // Without a parent, the popup relies on WA_DeleteOnClose to be freed.
    auto *popup = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popup->setObjectName(u"FormHintFenetre"_s);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto *disposition = new QVBoxLayout(popup);
    auto *titre = new QLabel(Titre, popup);
    titre->setObjectName(u"Titre"_s);
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    auto *texte = new QLabel(Texte, popup);
    texte->setObjectName(u"MemoHint"_s);
    texte->setTextFormat(Qt::PlainText);
    texte->setWordWrap(true);
    texte->setMaximumWidth(550);
    texte->setTextInteractionFlags(Qt::TextSelectableByMouse);
    disposition->addWidget(titre);
    disposition->addWidget(texte);
    // Sized before placement, because the clamping below needs the final width and height.
    popup->adjustSize();

    QPoint coin = Controle->mapToGlobal(QPoint(Controle->width() / 2, Controle->height() / 2));
    // Kept inside the desktop.
    if (const QScreen *ecran = Controle->screen()) {
        const QRect bureau = ecran->availableGeometry();
        // With a desktop from 0 to 1919 and a popup 300 wide, a centre at 1800 is pulled back to
        // 1619. The left bound is applied last, so a popup wider than the desktop still shows its
        // start.
        coin.setX(qMax(bureau.left(), qMin(coin.x(), bureau.right() - popup->width())));
        coin.setY(qMax(bureau.top(), qMin(coin.y(), bureau.bottom() - popup->height())));
    }
    popup->move(coin);
    popup->show();
}

} // namespace

TContexte::TContexte(QWidget *AOwner)
    : QWidget(AOwner)
{
    setFixedSize(16, 16);
    FBitMap =
        QPixmap::fromImage(DataModuleTheme()->SVGIconImageCollection().Image(u"Commun\\Aide"_s, 16, 16));
}

void TContexte::SetControl(QWidget *Value)
{
    FControl = Value;
}

void TContexte::DefinirAfficheurInformation(TAfficheurInformation Afficheur)
{
    gAfficheur = std::move(Afficheur);
}

void TContexte::AfficherInformation(QWidget *Controle, const QString &Texte, const QString &Titre)
{
    if (gAfficheur)
        gAfficheur(Controle, Texte, Titre);
    else
        AfficherPopup(Controle, Texte, Titre);
}

void TContexte::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    peintre.drawPixmap(0, 0, FBitMap);
}

void TContexte::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton) {
        QString texte = toolTip();
        // The tooltip marks line breaks with ¤: "a¤b" shows as two lines. With no control set, the
        // icon itself is the anchor.
        texte.replace(u'¤', u'\n');
        AfficherInformation(FControl ? FControl.data() : this, texte, u"Information"_s);
    }
    QWidget::mousePressEvent(Event);
}
