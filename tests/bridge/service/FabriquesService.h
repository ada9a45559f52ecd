#pragma once

#include "bridge/service/ServiceQelPaieCT.h"
#include "bridge/service/ServiceQelPaieMemoire.h"
#include "dal/NormeDsn.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/CheminsEssai.h"

#include <memory>

// The services the contract suite runs against. Each factory makes a service over an empty dossier
// and stores records directly (for the kinds the interface cannot add and to set up data).
struct FabriqueServiceMemoire
{
    std::unique_ptr<TServiceQelPaieAbstrait> Creer()
    {
        auto service = std::make_unique<TServiceQelPaieMemoire>();
        FService = service.get();
        return service;
    }
    void Stocker(TEntiteQelPaie &Entite) { FService->Stocker(Entite); }

    TServiceQelPaieMemoire *FService = nullptr;
};

// The service over the DSN assemblies of the build, on a schema of its own on the private MariaDB
// server (dropped with the factory). Null when the server is not given.
struct FabriqueServiceMariaDB
{
    std::unique_ptr<TServiceQelPaieAbstrait> Creer()
    {
        if (!FBase.Disponible())
            return nullptr;
        auto service = CreerSur(FBase.Nom());
        FService = service.get();
        return service;
    }
    std::unique_ptr<TServiceQelPaieCT> CreerSur(const QString &Schema) const
    {
        const TMariaDBParametres p = FBase.Parametres();
        TServiceQelPaieCT::DefinirRepertoireAssemblies(CheminEssai("REPERTOIRE_ASSEMBLIES_DSN"));
        TCabinet cabinet;
        TCollaborateur collaborateur;
        return TServiceQelPaieCT::CreateMySql(
            {}, false, false, p.Hote + QLatin1Char(':') + QString::number(p.Port), Schema, Schema,
            p.Utilisateur, p.MotDePasse, {}, {}, &cabinet, &collaborateur, QStringLiteral("1"));
    }
    void Stocker(TEntiteQelPaie &Entite) { FService->Stocker(Entite); }

    ServeurMariaDB::BaseTemporaire FBase;
    TServiceQelPaieCT *FService = nullptr;
};

// Seeds the norm tables of the common payroll base into Base's schema, as the service reads them,
// from the structure files and the norm's files under RepertoireCommun.
inline void ChargerNormeMariaDB(const ServeurMariaDB::BaseTemporaire &Base, const QString &RepertoireCommun)
{
    const TMariaDBParametres p = Base.Parametres();
    std::unique_ptr<TQELDataBase> commune(QELBdd::CreerConnexionMariaDB(
        Base.Nom(), p.Hote, QString::number(p.Port), p.Utilisateur, p.MotDePasse,
        RepertoireCommun + QStringLiteral("/base"), QStringLiteral("DB_C_PAIEQEL.STRUCT"), false));
    commune->SetDatabaseName(Base.Nom());
    commune->Open();
    NormeDsn::CreerTables(commune.get());
    NormeDsn::Charger(commune.get(), RepertoireCommun + QStringLiteral("/dsn-norm/P26V01"));
}
