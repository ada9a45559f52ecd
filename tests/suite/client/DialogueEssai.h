#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

// A wrapper without a service, whose error texts are fixed.
class TDialogueEssai : public NET::QELVeyClientCOM::TDialogueVeyClient
{
public:
    bool AffecterFichierTraces(const QString &, bool) override { return true; }
    QString GetMessageErreur() const override { return QStringLiteral("court"); }
    QString GetMessageErreurComplet() const override { return QStringLiteral("complet"); }
};
