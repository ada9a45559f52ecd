#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"
#include "bridge/client/wrappers/DialogueVeyClientGed.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace NET::QELVeyClientCOM {

// The wrapper of the component's payroll service: sign-in (lazily, with the sign-in data its subclass
// gives), the dossier the service works on, the creation or upgrade of the dossier's bases, the
// cabinets' payroll parameters, the store's nodes of the DSN files and return reports, the payroll
// documents found by criteria, the document templates and the partner's calls. Outcomes of the calls
// that matter are written as trace lines on success and to the log on failure. It does not hand the
// trace file over at construction.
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

    // The store's nodes of the return reports, of the DSN files to deposit and of those deposited. They
    // never sign in: refused (false, logged) before a sign-in or without a selected dossier; true when
    // the service answers without error.
    bool RecupererArbogedidCRMs(QString &Arbogedid);
    bool RecupererArbogedIdDSNADeposer(QString &Arbogedid);
    bool RecupererArbogedIdDSNHistoDepot(QString &Arbogedid);
    // Moves the selected dossier's files of that declaration into the history of deposits; the number
    // moved.
    int DeplacerFichierDsnDansHistoDepot(qint64 DsnId);

    // The templates, a cabinet's in the dossier that stands for it. Without a sign-in a reading gives the
    // empty record and a saving does nothing (false).
    TQELDocument RecupererModeleCabinet(qint64 AdrIdDossierLieCabinet, const QString &IdentifiantModele);
    TQELDocument RecupererModeleContrat(const QString &IdentifiantModele, qint64 idContrat);
    TQELDocument RecupererModeleDossier(const QString &IdentifiantModele);
    bool SauverModeleCabinet(qint64 AdrIdDossierLieCabinet, const QString &IdentifiantModele,
                             const QString &Fichier);
    bool SauverModeleContrat(const QString &IdentifiantModele, const QString &Fichier, qint64 IdContrat);
    bool SauverModeleDossier(const QString &IdentifiantModele, const QString &Fichier);

    // The ids of the selected dossier's payroll documents matching the filter (of one contract); empty
    // without a sign-in.
    QStringList GetDocumentsCritereCTTQELPAIE(QELFiltreCritere *FiltreCritere);
    QStringList GetDocumentDaaIdAvecCritereCTTQELPAIE(QELFiltreCritere *FiltreCritere, qint64 IdContrat);

    // The partner's calls, made as they are.
    QString TelechargerDocumentsEtabUlmar(qint64 idEtab, qint64 planClass);
    bool ValiderTokenAsync(const QString &token);

protected:
    // Signs in when not signed in yet; false when that fails.
    bool ConnexionParesseuse();
    QString TexteErreurs() const;
    bool LireNoeud(const QString &Membre, const std::function<QString()> &Lire, QString &Arbogedid);

    std::shared_ptr<VeyQELPaie> FIVeyQELPaie;

private:
    bool FEstConnecte = false;
    QString FCodeAdresse;
};

} // namespace NET::QELVeyClientCOM
