#pragma once

#include <QString>

#include <optional>

class TConnexionClient;

// One production-progress value of a dossier, for a month ("yyyymm") and an establishment (NIC).
struct TValeurAvancement
{
    QString CodeProd;
    QString AAAAMM;
    QString Nic;
    QString Journal;
    QString DatePrevue;
    QString DateRealisation;
    int NbRealise = 0;
    double Montant = 0;
};

// The component's production progress over a signed-in session: families of progress codes, progress
// codes, and values of one dossier per month and establishment with their recipients and tracking
// states. The dossier is chosen by SetCodeDossier, under the collaborator's rights. The families and codes
// are the installation's, shared by every dossier: a collaborator adds those it lacks, rewriting or
// deleting one asks the administration right. Failures answer false or -1 with the reason in the
// session's error texts.
class TAvancementClient
{
public:
    explicit TAvancementClient(TConnexionClient &Connexion);

    bool SetCodeDossier(const QString &CodeDossier);
    bool AjouteCodeFamille(const QString &Code, const QString &Libelle, int Type, int SousType);
    bool AjouteCode(const QString &CodeFamille, const QString &CodeProd, const QString &Libelle,
                    const QString &Description, bool NicObligatoire, bool JournalObligatoire);
    // The new value's number, -1 on failure.
    int AjouteValeur(const TValeurAvancement &Valeur);
    bool AjouteDestinataire(int IdValeur, const QString &Destinataire, const QString &IdInfent, int Etat,
                            int TypeSuivi, const QString &Info);
    // Sets the state and text of a recipient of the dossier's values carrying IdInfent, for one kind
    // of tracking; the number of recipients changed, -1 on failure.
    int DefinirEtat(int TypeSuivi, const QString &IdInfent, const QString &Destinataire, int Etat,
                    const QString &Info);
    // Marks the dossier's values of a progress code as deleted.
    bool SupprimerValeur(const QString &CodeProd);
    // The number of rows removed, -1 on failure.
    int SupprimerCode(const QString &CodeFamille, const QString &CodeProd);
    int SupprimerCodeFamille(const QString &Code);
    // The dossier's values of a family (and code, when given) between two months, both included.
    int SupprimerValeurs(const QString &CodeFamille, const QString &CodeProd, const QString &Debut,
                         const QString &Fin);

private:
    bool ExigerDossier();
    // Whether the collaborator holds the administration right; none when that cannot be told (said).
    std::optional<bool> Administrateur();
    bool ExigerAdministration();
    int Executer(const QString &Sql);

    TConnexionClient &FConnexion;
    QString FDossier;
};
