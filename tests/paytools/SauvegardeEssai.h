#pragma once

// What the backup and restore tests share: a dossier's bases "paie_<code>" and "dsn_<code>" on the
// private MariaDB server, made from the structure files and dropped at the end; the supervisor and
// common bases opened as the program opens them; the environment of a backup or restore over them.
#include "core/QELPaieDatabase.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "paytools/SauvegardeDossier.h"
#include "suite/client/BaseClient.h"
#include "suite/client/MajStructureBase.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/CheminsEssai.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace SauvegardeEssai {

using namespace Qt::StringLiterals;

inline QString Structure(const QString &Nom)
{
    return CheminEssai("COMMON_DIR") + u"/base/"_s + Nom;
}

inline TQELBddConnexion Connexion(const TMariaDBParametres &p)
{
    return TQELBddConnexion::CreateDepuisHotePort(p.Hote, p.Port == 0 ? 3306 : p.Port, p.Utilisateur,
                                                  p.MotDePasse);
}

// The rows of a query, their columns joined by "|".
inline QStringList Lignes(TMariaDBConnexion &Cnx, const QString &Sql)
{
    QStringList lignes;
    TMariaDBResultat r(Cnx, Sql, true);
    while (r.Suivant()) {
        QStringList l;
        for (int i = 0; i < r.NbColonnes(); ++i)
            l << (r.Valeur(i).isNull() ? u"<null>"_s : r.Texte(i));
        lignes << l.join(u'|');
    }
    return lignes;
}

// Every table of a base with all its rows, sorted: what a backup must bring back exactly.
inline QStringList Contenu(TMariaDBConnexion &Cnx, const QString &Base)
{
    QStringList contenu;
    for (const QString &table : Cnx.Tables(Base)) {
        QStringList lignes = Lignes(Cnx, u"SELECT * FROM %1.%2"_s.arg(TMariaDBConnexion::Identifiant(Base),
                                                                      TMariaDBConnexion::Identifiant(table)));
        lignes.sort();
        contenu << table.toUpper() + u':' + QString::number(lignes.size()) << lignes;
    }
    return contenu;
}

// The working bases of a restore of the dossiers whose codes contain Marque (tests running beside
// have their own).
inline QStringList BasesDeTravail(TMariaDBConnexion &Cnx, const QString &Marque)
{
    QStringList bases;
    for (const QString &b :
         Lignes(Cnx, u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE "
                     "'%\\_qelrst\\_%' OR SCHEMA_NAME LIKE '%\\_qelanc\\_%'"_s))
        if (b.contains(Marque, Qt::CaseInsensitive))
            bases << b;
    return bases;
}

inline void CreerBase(TMariaDBConnexion &Cnx, const QString &Base, const QString &FichierStruct)
{
    Cnx.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(Base)));
    Cnx.Executer(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(TMariaDBConnexion::Identifiant(Base)));
    Cnx.Executer(u"USE %1"_s.arg(TMariaDBConnexion::Identifiant(Base)));
    TStructureBase s;
    QString texte;
    MajStructureBase::LireFichier(Structure(FichierStruct), s, texte);
    for (const QString &instruction : BaseClient::InstructionsCreation(s))
        Cnx.Executer(instruction);
    // Its version, as the program's creation records it.
    MajStructureBase::EnregistrerVersion(Cnx, Base, s, MajStructureBase::TypeDepuisFichier(FichierStruct),
                                         texte);
}

// The supervisor and common bases and the dossiers' payroll bases opened as the program opens them,
// and the environment of a backup or restore over them (SQL tools signed in with the server's account).
class BasesOuvertes
{
public:
    BasesOuvertes(const TMariaDBParametres &Parametres, const QString &Superviseur, const QString &Commune)
        : FParametres(Parametres)
        , FSup(std::make_unique<TQELPaieDatabase>(Superviseur, Structure(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s),
                                                  Connexion(Parametres)))
        , FCommune(std::make_unique<TQELPaieDatabase>(Commune, Structure(u"DB_C_PAIEQEL.STRUCT"_s),
                                                      Connexion(Parametres)))
    {}

    TQELPaieDatabase &Paie(const QString &Code)
    {
        auto &base = FPaie[Code];
        if (!base)
            base = std::make_unique<TQELPaieDatabase>(SauvegardeDossier::BasePaie(Code),
                                                      Structure(u"DB_PAIE.STRUCT"_s), Connexion(FParametres));
        return *base;
    }
    TQELPaieDatabase &Superviseur() { return *FSup; }

    TEnvironnementSauvegarde Environnement()
    {
        TEnvironnementSauvegarde env;
        env.Utilisateur = FParametres.Utilisateur;
        env.MotDePasse = FParametres.MotDePasse;
        env.Serveur = u"%1:%2"_s.arg(FParametres.Hote).arg(FParametres.Port == 0 ? 3306 : FParametres.Port);
        env.Superviseur = FSup.get();
        env.Commune = FCommune.get();
        env.BasePaie = [this](const QString &Code) { return &Paie(Code); };
        env.BaseDsn = [](const QString &) { return nullptr; };
        env.VersionComposant = u"1.0.0.0"_s;
        return env;
    }

private:
    TMariaDBParametres FParametres;
    std::unique_ptr<TQELPaieDatabase> FSup;
    std::unique_ptr<TQELPaieDatabase> FCommune;
    std::map<QString, std::unique_ptr<TQELPaieDatabase>> FPaie;
};

} // namespace SauvegardeEssai
