/*
 * Builds a bold heading over a centred notice that the screen is not available, and leaves the
 * heading out when the caller gives no title.
 */
#include "dsn/cadres/FrameIndisponible.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrameIndisponible::TFrameIndisponible(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameIndisponible"_s);
    auto *disposition = new QVBoxLayout(this);
    PanelEntete = new QLabel(this);
    PanelEntete->setObjectName(u"PanelEntete"_s);
    QFont police = PanelEntete->font();
    police.setBold(true);
    PanelEntete->setFont(police);
    LabelMessage = new QLabel(u"Cet écran n'est pas encore disponible."_s, this);
    LabelMessage->setObjectName(u"LabelMessage"_s);
    LabelMessage->setAlignment(Qt::AlignCenter);
    disposition->addWidget(PanelEntete);
    // Stretch 1 gives the notice all the spare height, so the heading keeps its own at the top.
    disposition->addWidget(LabelMessage, 1);
}

void TFrameIndisponible::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, const QString &Titre)
{
    ChargerDeclaration(Cache, Dsn);
    PanelEntete->setText(Titre);
    PanelEntete->setVisible(!Titre.isEmpty());
}
