#pragma once

#include <QString>

#include <functional>

class TQELPaieDatabase;

// The production figures of a dossier's month sent to the client component's production progress:
// per establishment (by NIC) the payslips and attachment payslips, the monthly, replacing, end-of-
// contract and empty DSN declarations and the hiring declarations; once for the dossier the work-
// stoppage declarations.
class TAvancementProduction
{
public:
    // The component's sign-in: the collaborator's code and password, the component's server and base.
    struct TAcces
    {
        QString Utilisateur;
        QString MotDePasse;
        QString Adresse;
        QString NomBase;
    };
    // The dossier's work-stoppage declarations of the month, without and with accident; false when
    // the DSN module cannot tell.
    using TCompteurAt = std::function<bool(int &NbDsnAt, int &NbDsnAtAcc)>;

    TAvancementProduction(const QString &CodeDossier, const QString &Periode, TQELPaieDatabase &Base);

    // The dossier's SIRET (its last five characters are the NIC of the AT figures) and their counter.
    QString Siret;
    TCompteurAt CompterDsnAt;

    // Connects the component's progress service and sends the figures; a refused connection or dossier
    // sends nothing. Query and component errors propagate.
    void Envoyer(const TAcces &Acces);
    // The last day of the period, "yyyymmdd".
    static QString DernierJour(const QString &Periode);

private:
    QString FCodeDossier;
    QString FPeriode;
    QString FDernierJour;
    TQELPaieDatabase &FBase;
};
