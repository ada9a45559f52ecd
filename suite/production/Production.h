#pragma once

#include "dal/engines/MariaDBConnexion.h"

#include <QString>
#include <QStringList>

#include <memory>

class TServiceQelPaieCT;

// The production stand-in: what the suite's production services do for the supervisor, on the
// dossiers' bases of one MariaDB server. It calculates the payslips a period asks for, builds the DSN
// declarations the tracking records request (state 10) through the payroll service, controls them,
// and generates those validated for deposit (state 60), so that every state the supervisor shows is
// reached.
struct TParametresProduction
{
    TMariaDBParametres Serveur; // where and as whom; its Base is not used
    QString BaseSuperviseur = QStringLiteral("c_superviseur_paie");
    QString BaseCommune = QStringLiteral("c_paieqel");
    QString PrefixePaie = QStringLiteral("paie_");
    QString PrefixeDsn = QStringLiteral("dsn_");
    QString RepertoireDsn;        // where the generated files go
    QString RepertoireAssemblies; // the DSN component's folder; empty for the service's default
    QString RepertoireCommun;     // the common folder, whose "base" subfolder holds the structure files
    QString CabinetSiren = QStringLiteral("123456789");
    QString CabinetNic = QStringLiteral("00012");
    QString CabinetRs;
};

// What one pass did.
struct TBilanProduction
{
    int BulletinsCalcules = 0;
    int DsnCalculees = 0; // built, whatever the control found
    int DsnEnErreur = 0;  // could not be built (state 20) or generated
    int DsnGenerees = 0;
    QStringList Erreurs; // one line per failure, naming the dossier and the record
};

class TProduction
{
public:
    explicit TProduction(TParametresProduction Parametres);

    // One pass over the dossier (its code names its bases; AdrId its progress rows). When the pass
    // changed payslips or declarations, the progress rows' counters are computed again from them, as
    // the supervisor computes them.
    void TraiterDossier(const QString &CodeDossier, qint64 AdrId, TBilanProduction &Bilan);

    // The payroll service over the dossier's DSN base, as the passes use it.
    std::unique_ptr<TServiceQelPaieCT> ServiceDossier(const QString &CodeDossier) const;

    // The dossiers of the client component's base (code and address id) whose payroll base exists.
    QList<QPair<QString, qint64>> Dossiers(const QString &BaseClient);

private:
    QStringList CalculerBulletins(TMariaDBConnexion &Paie, qint64 AdrId, TBilanProduction &Bilan);
    // Builds and controls the requested declarations; gives the months whose request is done, which
    // the caller clears once the progress rows are counted again.
    QStringList CalculerDsn(const QString &CodeDossier, TMariaDBConnexion &Paie, qint64 AdrId,
                            TBilanProduction &Bilan);
    // The months whose DSN request is set while their declarations are built and none waits: a pass
    // that failed after building them left the request.
    QStringList DemandesDsnFaites(TMariaDBConnexion &Paie, qint64 AdrId) const;
    void GenererDsn(const QString &CodeDossier, TMariaDBConnexion &Paie, qint64 AdrId,
                    TBilanProduction &Bilan);
    // The months whose request flag (a column of the progress rows) is set for the dossier.
    QStringList Demandees(qint64 AdrId, const QString &Colonne) const;
    // The dossier's current period, empty when no progress row is marked current.
    QString PeriodeEnCours(qint64 AdrId) const;
    // Clears a request flag of the dossier's progress rows of the months.
    void EffacerDemandes(qint64 AdrId, const QString &Colonne, QStringList Periodes);
    void RecompterAvancement(const QString &CodeDossier, qint64 AdrId);
    TMariaDBParametres Parametres(const QString &Base) const;

    TParametresProduction F;
};
