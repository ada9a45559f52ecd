/*
 * Draws a small help icon and, on a left click, sends its hint to one display function shared by
 * all markers. Whatever DefinirAfficheurInformation installs therefore changes every marker at
 * once.
 */
#include "ui/messages/Contexte.h"

#include "base/theme/DataModuleTheme.h"
#include "ui/messages/FormHintFenetre.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

TContexte::TAfficheurInformation gAfficheur;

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
        AfficherHintFenetre(Controle, Texte, Titre);
}

bool TContexte::event(QEvent *Event)
{
    if (Event->type() == QEvent::ToolTip && !FAffichageAutomatique) {
        // Returning before the base class keeps the tip from showing; the ignored event can still
        // go on to the parent widget.
        Event->ignore();
        return true;
    }
    return QWidget::event(Event);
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
        texte.replace(u'¤', u'\n');
        // FControl turns null when the documented control is destroyed, and the marker then serves
        // as the anchor.
        AfficherInformation(FControl ? FControl.data() : this, texte, u"Information"_s);
    }
    QWidget::mousePressEvent(Event);
}
