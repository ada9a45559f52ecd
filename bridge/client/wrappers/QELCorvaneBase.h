#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

namespace NET::QELVeyClientCOM {

// The wrapper of the component's online-platform service: sessions of the collaborator, of a dossier
// or of a user, and their variables. It does not hand the trace file over at construction.
class TQELCorvaneBase : public TDialogueVeyClient
{
public:
    TQELCorvaneBase();
    ~TQELCorvaneBase() override;

    QString GetMessageErreur() const override;
    QString GetMessageErreurComplet() const override;
    bool AffecterFichierTraces(const QString &aFile, bool aReinitLog) override;

    bool Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                   const QString &NomBase);
    void Deconnecter();
    bool SetCodeDossier(const QString &AdrCode);
    // The platform's address of a new session, carrying its "UUID" query parameter.
    QString GenereSessionCollab(const QString &ColCode);
    QString GenereSessionDossier(const QString &AdrCode);
    QString GenereSessionUser(const QString &Email);
    bool AjouteVariableSession(const QString &Variable, const QString &Valeur);
    bool SupprimeVariablesSession();

private:
    std::shared_ptr<QELCorvane> FIQELCorvane;
};

} // namespace NET::QELVeyClientCOM
