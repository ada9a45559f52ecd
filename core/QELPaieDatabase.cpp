/*
 * Opens one MariaDB database per object and runs statements on it through the data layer. A
 * statement with values goes through Preparer, which binds them by name, and the public methods
 * then differ in how they run the prepared query. The supervisor and dossier classes add a
 * parameter object, built on first request over the same open connection and released before it.
 */
#include "core/QELPaieDatabase.h"

#include "core/ParamDossier.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/QELTable.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TQELPaieDatabase::TQELPaieDatabase(const QString &NomBase, const QString &FichierStructBase,
                                   const TQELBddConnexion &BddCnx)
    : FConnexion(BddCnx)
{
    // Kept to tell whether two bases share a server and an account; the password is not needed for it.
    FConnexion.MotDePasse.clear();
    // The path is split because the data layer takes folder and file apart: "/srv/commun/X.STRUCT"
    // gives "/srv/commun" and "X.STRUCT". The password comes from BddCnx, since the member copy
    // has already lost its own.
    const QFileInfo structure(FichierStructBase);
    FDatabase.reset(QELBdd::CreerConnexionMariaDB(NomBase, BddCnx.Hote, QString::number(BddCnx.Port),
                                                  BddCnx.Utilisateur, BddCnx.MotDePasse, structure.path(),
                                                  structure.fileName(), false));
    FDatabase->SetDatabaseName(NomBase);
    FDatabase->Open();
}

// Defined here because the header only forward-declares TQELDataBase, and unique_ptr needs the
// complete type to delete it.
TQELPaieDatabase::~TQELPaieDatabase() = default;

QString TQELPaieDatabase::Schema() const
{
    return FDatabase->DatabaseName();
}

std::unique_ptr<TQELQuery> TQELPaieDatabase::Preparer(const QString &Requete, const TValeursSQL &Valeurs)
{
    // Owned before the values are bound, so that an exception while setting a parameter still
    // frees the query.
    std::unique_ptr<TQELQuery> query(QELBdd::CreerRequete(FDatabase.get(), Requete, false));
    for (const auto &[nom, valeur] : Valeurs)
        query->ParamByName(nom).SetValue(valeur);
    return query;
}

std::unique_ptr<TQELQuery> TQELPaieDatabase::CreerQuery(const QString &Requete, const TValeursSQL &Valeurs)
{
    std::unique_ptr<TQELQuery> query = Preparer(Requete, Valeurs);
    query->Open();
    return query;
}

std::unique_ptr<TQELTable> TQELPaieDatabase::CreerTable(const QString &Table, const QString &Index)
{
    return std::unique_ptr<TQELTable>(
        QELBdd::CreerTable(FDatabase.get(), Table, Index, true, mcPartiel, false));
}

void TQELPaieDatabase::ExecuterSQL(const QString &Requete, const TValeursSQL &Valeurs)
{
    if (Valeurs.isEmpty()) {
        QELBdd::ExecuterSQL(FDatabase.get(), Requete);
        return;
    }
    // The temporary query lives until the end of this statement, so it is freed only after the
    // execution, or when it throws.
    Preparer(Requete, Valeurs)->ExecSQL();
}

qint64 TQELPaieDatabase::ExecuterInsertion(const QString &Requete, const TValeursSQL &Valeurs)
{
    return Preparer(Requete, Valeurs)->ExecSQLInsert(true);
}

// Opens the query and asks for its number of records, so Requete must select the rows themselves:
// a SELECT COUNT(*) returns a single row whatever the count.
int TQELPaieDatabase::NbEnreg(const QString &Requete, const TValeursSQL &Valeurs)
{
    return CreerQuery(Requete, Valeurs)->RecordCount();
}

void TQELPaieDatabase::DebutTransaction()
{
    FDatabase->DebutBlocTransactionnel(false);
}

void TQELPaieDatabase::FinTransaction()
{
    FDatabase->FinBlocTransactionnel();
}

void TQELPaieDatabase::AnnulerTransaction()
{
    FDatabase->AnnulerBlocTransactionnel();
}

TCSuperviseur::TCSuperviseur(const QString &NomBase, const QString &FichierStructBase,
                             const TQELBddConnexion &BddCnx)
    : TQELPaieDatabase(NomBase, FichierStructBase, BddCnx)
{}

TCSuperviseur::~TCSuperviseur()
{
    // The parameter object was built on this object, so it goes while the connection held by the
    // base class still exists.
    FParamCabinet.reset();
}

TParamCabinet *TCSuperviseur::ParamCabinet()
{
    if (!FParamCabinet)
        FParamCabinet = std::make_unique<TParamCabinet>(this);
    return FParamCabinet.get();
}

// NomBase arrives with its prefix while Code stays bare: with the default names, dossier "AB12"
// comes with the base "paie_AB12".
TQELPaieDossier::TQELPaieDossier(const QString &Code, const QString &NomBase,
                                 const QString &FichierStructBase, const TQELBddConnexion &BddCnx)
    : TQELPaieDatabase(NomBase, FichierStructBase, BddCnx)
    , FCode(Code)
{}

TQELPaieDossier::~TQELPaieDossier()
{
    FParamDossier.reset();
}

TParamDossier *TQELPaieDossier::ParamDossier()
{
    if (!FParamDossier)
        FParamDossier = std::make_unique<TParamDossier>(this);
    return FParamDossier.get();
}

TQELPaieDossierDSN::TQELPaieDossierDSN(const QString &Code, const QString &NomBase,
                                       const QString &FichierStructBase, const TQELBddConnexion &BddCnx)
    : TQELPaieDatabase(NomBase, FichierStructBase, BddCnx)
    , FCode(Code)
{}
