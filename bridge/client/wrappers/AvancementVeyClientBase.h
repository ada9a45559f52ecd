#pragma once

#include "base/Currency.h"
#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

#include <QStringList>

namespace NET::QELVeyClientCOM {

// The wrapper of the component's production progress: families, codes and values of a dossier.
// Registrations that fail add a line to ListErreur and answer false (or 3) without stopping the
// following ones; deletions answer false (or 3) on failure. Argument records are freed after each call.
class TAvancementVeyClientBase : public TDialogueVeyClient
{
public:
    // The failure value of the operations that answer an Integer.
    static constexpr int Echec = 3;

    TAvancementVeyClientBase();
    ~TAvancementVeyClientBase() override;

    QString GetMessageErreur() const override;
    QString GetMessageErreurComplet() const override;
    bool AffecterFichierTraces(const QString &, bool) override { return true; }

    const QStringList &ListErreur() const { return FListErreur; }

    bool Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                   const QString &NomBase);
    bool DefinirCodeDossier(const QString &CodeDossier);
    bool AjouterFamille(const QString &Code, const QString &Libelle, int Type_, int SousType);
    bool AjouterCode(const QString &CodeFamille, const QString &CodeProd, const QString &Libelle,
                     const QString &Description, bool NicObligatoire, bool JournalObligatoire);
    // With a zero amount the count is sent, otherwise the amount; with InfentEnvoi, two tracking records
    // (kinds 1 and 2 with the ACS and ARS states) follow the value.
    int AjouterValeur(const QString &CodeProd, const QString &AAAAMM, const QString &Nic,
                      const QString &Journal, int NbRealise, const QString &DatePrevue,
                      const QString &DateRealisation, const QString &InfentEnvoi, int EtatEnvoiACS,
                      int EtatEnvoiARS, const QString &DestinataireEnvoi, Currency Montant);
    bool SupprimerValeur(const QString &CodeProd);
    int SupprimerCode(const QString &CodeFamille, const QString &CodeProd);
    int SupprimerCodeFamille(const QString &CodeFamille);
    int SupprimerValeurs(const QString &CodeFamille, const QString &CodeProd, const QString &Debut,
                         const QString &Fin);
    int ModifierACS(const QString &NumInfent, const QString &Destinataire, int EtatACS,
                    const QString &Information);
    int ModifierARS(const QString &NumInfent, const QString &Destinataire, int EtatARS,
                    const QString &Information);
    bool Applique();

private:
    std::shared_ptr<QELAvancement> FAvancement;
    QStringList FListErreur;
};

} // namespace NET::QELVeyClientCOM
