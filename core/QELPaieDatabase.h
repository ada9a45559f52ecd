#pragma once

#include "dal/QELBdd.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

class TQELDataBase;
class TQELQuery;
class TQELTable;
class TParamCabinet;
class TParamDossier;

// Values given to a statement's named parameters (":NAME"); they reach the engine as values, never as
// part of the statement's text.
using TValeursSQL = QList<QPair<QString, QVariant>>;

// One MySQL database of the supervisor: its connection, opened at creation, and the few operations the
// program runs on it.
class TQELPaieDatabase
{
public:
    // Connects to NomBase on the server of BddCnx; the structure file gives the folder and file the data
    // layer reads. Connection failures raise the data layer's exceptions.
    TQELPaieDatabase(const QString &NomBase, const QString &FichierStructBase,
                     const TQELBddConnexion &BddCnx);
    virtual ~TQELPaieDatabase();
    TQELPaieDatabase(const TQELPaieDatabase &) = delete;
    TQELPaieDatabase &operator=(const TQELPaieDatabase &) = delete;

    TQELDataBase *Base() const { return FDatabase.get(); }
    QString Schema() const;
    // The server and account the base was opened with (without the password).
    const TQELBddConnexion &Connexion() const { return FConnexion; }

    // An opened query, freed by the caller.
    std::unique_ptr<TQELQuery> CreerQuery(const QString &Requete, const TValeursSQL &Valeurs = {});
    // An opened table in partial loading mode on the given index, freed by the caller.
    std::unique_ptr<TQELTable> CreerTable(const QString &Table, const QString &Index);
    void ExecuterSQL(const QString &Requete, const TValeursSQL &Valeurs = {});
    // Runs an INSERT and returns the key the server gave to the new row, read from the connection.
    qint64 ExecuterInsertion(const QString &Requete, const TValeursSQL &Valeurs = {});
    int NbEnreg(const QString &Requete, const TValeursSQL &Valeurs = {});

    // Runs Travail inside one transaction of this base: everything or nothing.
    template<typename F>
    void EnTransaction(F &&Travail)
    {
        DebutTransaction();
        try {
            Travail();
        } catch (...) {
            AnnulerTransaction();
            throw;
        }
        FinTransaction();
    }

private:
    void DebutTransaction();
    void FinTransaction();
    void AnnulerTransaction();
    std::unique_ptr<TQELQuery> Preparer(const QString &Requete, const TValeursSQL &Valeurs);

    std::unique_ptr<TQELDataBase> FDatabase;
    TQELBddConnexion FConnexion;
};

// The supervisor base.
class TCSuperviseur : public TQELPaieDatabase
{
public:
    TCSuperviseur(const QString &NomBase, const QString &FichierStructBase, const TQELBddConnexion &BddCnx);
    ~TCSuperviseur() override;
    TParamCabinet *ParamCabinet();

private:
    std::unique_ptr<TParamCabinet> FParamCabinet;
};

// The payroll base of one dossier.
class TQELPaieDossier : public TQELPaieDatabase
{
public:
    TQELPaieDossier(const QString &Code, const QString &NomBase, const QString &FichierStructBase,
                    const TQELBddConnexion &BddCnx);
    ~TQELPaieDossier() override;
    const QString &Code() const { return FCode; }
    TParamDossier *ParamDossier();

private:
    QString FCode;
    std::unique_ptr<TParamDossier> FParamDossier;
};

// The DSN base of one dossier.
class TQELPaieDossierDSN : public TQELPaieDatabase
{
public:
    TQELPaieDossierDSN(const QString &Code, const QString &NomBase, const QString &FichierStructBase,
                       const TQELBddConnexion &BddCnx);
    const QString &Code() const { return FCode; }

private:
    QString FCode;
};
