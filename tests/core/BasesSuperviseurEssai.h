#pragma once

// The supervisor's bases on the private MariaDB server, each a schema of its own made from the common
// folder's structure files: the supervisor base, the common payroll base (with its structure
// versions) and one dossier payroll base; the configuration file naming the common folder, and the
// server singleton pointed at them.
#include "base/QELParametre.h"
#include "core/ConfigSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/CheminsEssai.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace BasesSuperviseur {

using namespace Qt::StringLiterals;

inline QString Structure(const QString &Nom)
{
    return CheminEssai("COMMON_DIR") + u"/base/"_s + Nom;
}

// The structure file's version, as its first line says.
inline int Version(const QString &Nom)
{
    TStructureBase s;
    s.ChargerFichier(Structure(Nom));
    return s.NumVersion();
}

inline void CreerTables(const ServeurMariaDB::BaseTemporaire &Base, const QString &FichierStruct)
{
    TStructureBase s;
    s.ChargerFichier(Structure(FichierStruct));
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    for (const QString &instruction : BaseClient::InstructionsCreation(s))
        cnx.Executer(instruction);
}

// One statement on the base, on a session of its own.
inline void Executer(const ServeurMariaDB::BaseTemporaire &Base, const QString &Sql)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    cnx.Executer(Sql);
}

// The first value of the first row, as text; empty when no row.
inline QString Lire(const ServeurMariaDB::BaseTemporaire &Base, const QString &Sql)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    TMariaDBResultat r(cnx, Sql);
    return r.Suivant() ? r.Texte(0) : QString();
}

inline TQELBddConnexion Connexion(const ServeurMariaDB::BaseTemporaire &Base)
{
    const TMariaDBParametres p = Base.Parametres();
    return TQELBddConnexion::CreateDepuisHotePort(p.Hote, p.Port == 0 ? 3306 : p.Port, p.Utilisateur,
                                                  p.MotDePasse);
}

// The three bases, created with their tables and the structure versions of the files.
class Bases
{
public:
    bool Disponibles() const { return Sup.Disponible() && Commun.Disponible() && Dossier.Disponible(); }

    void Creer()
    {
        CreerTables(Sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        CreerTables(Commun, u"DB_C_PAIEQEL.STRUCT"_s);
        CreerTables(Dossier, u"DB_PAIE.STRUCT"_s);
        EcrireVersions();
        QFile config(FDossier.filePath(u"QELPaieSuperviseur.Config"_s));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("REPBMP=bmp\nREPETAT=etats\nREPCOMMUN=" + CheminEssai("COMMON_DIR").toUtf8() +
                     "\nREPEXE=exe\n");
    }

    // The common base's structure versions, those of the structure files.
    void EcrireVersions()
    {
        Executer(Commun, u"DELETE FROM VERSION_BASE"_s);
        Executer(Commun, u"DELETE FROM PARAMETRE WHERE PAR_SECTION = 'VERSION'"_s);
        Executer(Commun,
                 u"INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (4, %1), (2, %2), (2, 0)"_s
                     .arg(Version(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s))
                     .arg(Version(u"DB_PAIE.STRUCT"_s)));
        Executer(Commun, u"INSERT INTO PARAMETRE (PAR_SECTION, PAR_ENTREE, PAR_VAL) VALUES ('VERSION', "
                         "'VERSION_BASE', '%1')"_s.arg(Version(u"DB_C_PAIEQEL.STRUCT"_s)));
    }

    QString FichierConfig() const { return FDossier.filePath(u"QELPaieSuperviseur.Config"_s); }
    // The dossier whose payroll base is Dossier.
    QString CodeDossier() const { return Dossier.Nom().mid(PrefixeDossier().size()); }
    static QString PrefixeDossier() { return u"qeltest_"_s; }

    // Points a fresh server singleton at the bases (names, server, every dossier allowed).
    void Configurer(TServeurQELPaie &Serveur) const
    {
        Serveur.NomsBases() = {Sup.Nom(), Commun.Nom(), PrefixeDossier(), u"dsn_"_s};
        Serveur.DefinirServeurs(Connexion(Commun), Connexion(Dossier));
        Serveur.DefinirVerificationDroit([](const QString &) { return true; });
    }

    ServeurMariaDB::BaseTemporaire Sup;
    ServeurMariaDB::BaseTemporaire Commun;
    ServeurMariaDB::BaseTemporaire Dossier;

private:
    QTemporaryDir FDossier;
};

} // namespace BasesSuperviseur
