/*
 * Offers a sign-in and a form address from the component's support service, with the error-text
 * and trace-file overrides of TDialogueVeyClient.
 */
#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

namespace NET::QELVeyClientCOM {

// The wrapper of the component's support service.
class TQELZendeskBase : public TDialogueVeyClient
{
public:
    TQELZendeskBase();
    ~TQELZendeskBase() override;

    QString GetMessageErreur() const override;
    QString GetMessageErreurComplet() const override;
    bool AffecterFichierTraces(const QString &aFile, bool aReinitLog) override;

    // A caller that copies this pointer keeps the component object alive after the wrapper, but
    // the wrapper's destructor still signs it out.
    const std::shared_ptr<QELZendesk> &Zendesk() const { return FZendesk; }
    bool Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                   const QString &NomBase);
    QString RecupererUrlFormulaire(int Logiciel, const QString &Version, const QString &Sujet,
                                   const QString &Description);

private:
    std::shared_ptr<QELZendesk> FZendesk;
};

} // namespace NET::QELVeyClientCOM
