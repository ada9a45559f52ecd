#pragma once

#include "bridge/service/ClassementDsn.h"

class TVeyClientSuperviseur;

// The filing of generated DSN files in the client component's document store, through the front end the
// program signed in: the file goes under the dossier's node "DSN à déposer" with its criterion, where the
// front end's DSN reads (RecupererDSN) find it again. Set by the program once the store is signed in:
// TServiceQelPaieCT::DefinirClassementDsn(std::make_shared<TClassementDsnGed>(frontal)).
//
// The front end is used from the thread it lives on: generation runs on the wait window's worker thread,
// so the filing is carried to the application's thread and waited for there.
class TClassementDsnGed : public IClassementDsn
{
public:
    explicit TClassementDsnGed(TVeyClientSuperviseur &Frontal);

    // Raises when the store is not signed in, the folder is not the DSN one or the store refuses the file.
    void Classer(const QString &Fichier, const QString &CodeDossier, const QString &Periode,
                 const QString &Dossier, const QString &Critere, const QString &Valeur) override;

    // The document id of the last file filed.
    QString DernierDaaId() const { return FDernierDaaId; }

private:
    void ClasserIci(const QString &Fichier, const QString &CodeDossier, const QString &Periode,
                    const QString &Dossier, const QString &Critere, const QString &Valeur);

    TVeyClientSuperviseur &FFrontal;
    QString FDernierDaaId;
};
