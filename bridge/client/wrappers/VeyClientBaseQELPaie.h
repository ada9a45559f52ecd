#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

#include <QString>

#include <memory>

namespace NET::QELVeyClientCOM {

// The wrapper of the component's payroll service: sign-in (lazily, with the sign-in data its subclass
// gives), the dossier the service works on, the creation or upgrade of the dossier's bases and the
// cabinets' payroll parameters. Outcomes of the calls that matter are written as trace lines on
// success and to the log on failure. It does not hand the trace file over at construction.
class TVeyClientBaseQELPaie : public TDialogueVeyClient
{
public:
    TVeyClientBaseQELPaie();
    ~TVeyClientBaseQELPaie() override;

    QString GetMessageErreur() const override;
    QString GetMessageErreurComplet() const override;

    // The sign-in data.
    virtual QString CodeUtil() const = 0;
    virtual QString PassUtil() const = 0;
    virtual QString AdrServeurSQL() const = 0;
    virtual QString NomBaseVey() const = 0;
    virtual QString AdrDosCourant() const = 0;

    bool EstConnecte() const { return FEstConnecte; }
    const QString &CodeAdresse() const { return FCodeAdresse; }

    bool Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                   const QString &NomBase);
    bool Connecter();
    // Signs out when signed in; not signed in afterwards even when that fails.
    void Deconnecter();

    // Chooses the dossier the service works on; with Optimise, choosing the current one again costs no
    // call. A refusal empties CodeAdresse.
    bool SelectionnerDossier(const QString &PCodeAdresse, bool Optimise = true);
    bool SelectionnerDossier();
    bool CreerOuMajBasePaie(const QString &PCodeAdresse, const QString &PeriodeSurCreation = {});
    bool CreerOuMajBasePaie();
    bool CreerOuMajBasePaieSurPeriode(const QString &Periode);
    // The cabinet's payroll parameters, owned by the caller, or none.
    std::shared_ptr<QELPaieParametres> RecupererParametres(const QString &codeCabinet);
    QString RecupererFichierStructDalBasePaie(const QString &Repertoire, const QString &NomFichier);

protected:
    // Signs in when not signed in yet; false when that fails.
    bool ConnexionParesseuse();
    QString TexteErreurs() const;

    std::shared_ptr<VeyQELPaie> FIVeyQELPaie;

private:
    bool FEstConnecte = false;
    QString FCodeAdresse;
};

} // namespace NET::QELVeyClientCOM
