#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

#include <functional>

namespace NET::QELVeyClientCOM {

// The wrapper of the component's database tools: back up (as gzip-compressed SQL), restore, test and
// delete bases on a server.
// Failures answer false; a refused maintenance sign-in shows the full error text (through the display
// set with DefinirAffichage; only logged without one).
class TQELOutilsBase : public TDialogueVeyClient
{
public:
    TQELOutilsBase();
    ~TQELOutilsBase() override;

    // How a refused sign-in's text is shown; the user interface sets it.
    static void DefinirAffichage(std::function<void(const QString &)> Afficher);

    QString GetMessageErreur() const override;
    QString GetMessageErreurComplet() const override;
    bool AffecterFichierTraces(const QString &aFile, bool aReinitLog) override;

    const std::shared_ptr<QELOutilsSql> &OutilsSql() const { return FOutilsSql; }
    void SetOutilsSql(std::shared_ptr<QELOutilsSql> Valeur) { FOutilsSql = std::move(Valeur); }

    bool ConnectMaintenance(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse);
    bool BaseExiste(const QString &NomBase);
    bool SauvegarderBase(const QString &NomBase, const QString &Repertoire, const QString &NomFichier);
    bool RestaurerBase(const QString &Nomfichier, const QString &NomBase);
    // Restores two bases together (the second skipped when its file is empty): both are loaded into
    // new bases before either is replaced, so that a failure leaves both as they were. With an address,
    // the first is a dossier's payroll base restored for the dossier of that address id: the component
    // points its company establishment there (with the dossier's code where it had the archive's code
    // CodeArchive), sets its restore lock and keeps the progress rows Avancement (hexadecimal) in it.
    // With SessionVerrou (the server connection id of the session that holds the dossier's restore
    // lock), the bases are swapped only while that session still holds it.
    bool RestaurerBases(const QString &FichierPremiere, const QString &Premiere,
                        const QString &FichierSeconde, const QString &Seconde, const QString &Adresse = {},
                        const QString &CodeArchive = {}, const QString &Avancement = {},
                        const QString &SessionVerrou = {});
    bool SupprimerBase(const QString &NomBase);
    // The dossier's restore lock, held for this program by the component (in a session of its own,
    // under a name no collaborator's account can take first) until RendreVerrouRestauration, this
    // object's disconnection or the program's end; waits at most Attente seconds for another to let it
    // go. The server connection id of the session that holds it (for RestaurerBases), or empty when
    // another holds it (GetMessageErreur names who) or it was lost. Asked again while held, the same id
    // as long as the lock is still held.
    QString PrendreVerrouRestauration(const QString &CodeDossier, int Attente = 0);
    bool RendreVerrouRestauration(const QString &CodeDossier);
    // Who holds the dossier's restore lock, as the user is told; empty when nobody does. Raises when
    // the component cannot tell.
    QString DetenteurRestauration(const QString &CodeDossier);

private:
    std::shared_ptr<QELOutilsSql> FOutilsSql;
};

} // namespace NET::QELVeyClientCOM
