#pragma once

#include "dsn/cadres/FrameDsn.h"

class QLabel;

// The frame of the tree nodes whose screen is not available yet: it says so and edits nothing.
class TFrameIndisponible : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameIndisponible(QWidget *Parent = nullptr);

    // Shows the node's title above the notice; the declaration is kept for nothing else.
    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, const QString &Titre = {});
    void Valider() override {}

    QLabel *PanelEntete = nullptr;
    QLabel *LabelMessage = nullptr;

protected:
    void Recharger() override {}
};
