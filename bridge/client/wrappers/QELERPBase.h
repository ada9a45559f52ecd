#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

namespace NET::QELVeyClientCOM {

// The wrapper of the component's connection strings: the component enciphers and deciphers them; the
// program never deciphers one itself.
class TQELERPBase : public TDialogueVeyClient
{
public:
    TQELERPBase();
    ~TQELERPBase() override;

    QString GetMessageErreur() const override;
    QString GetMessageErreurComplet() const override;
    bool AffecterFichierTraces(const QString &aFile, bool aReinitLog) override;

    // The record the component deciphers; empty when it gives none (its texts then tell why).
    TQELChaineCnxAES128 DecrypterChaineConnexion(const QString &ChaineCryptee, const QString &CleCryptage);
    TQELChaineCnxAES128 DecrypterChaineConnexionSansCle(const QString &ChaineCryptee);
    // MotDePasse is given in its stored, scrambled form and restored before it is enciphered.
    QString CrypterChaineConnexion(const QString &Login, const QString &MotDePasse, const QString &Serveur,
                                   const QString &BDD, const QString &CodeDossier);

private:
    std::shared_ptr<QELERP> FIQELERP;
};

} // namespace NET::QELVeyClientCOM
