#pragma once

// The bases both report benchmarks make on the private server and open through the data access layer.
#include "bench/ServeurBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "tests/support/CheminsEssai.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/demo/EditionsDemo.h"

#include <QDate>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace BasesBench {

// What every report benchmark holds once its bases are made: the common base, the dossiers by their
// number of contracts, and a folder for the files the reports write.
struct TBases
{
    std::unique_ptr<TQELDataBase> BaseCommune;
    std::map<int, std::unique_ptr<TQELDataBase>> Dossiers;
    QTemporaryDir Dossier;
};

inline std::unique_ptr<TQELDataBase> Ouvrir(const QString &Base, const QString &Struct)
{
    using namespace Qt::StringLiterals;
    const TMariaDBParametres p = ServeurBench::Parametres();
    std::unique_ptr<TQELDataBase> b(
        QELBdd::CreerConnexionMariaDB(Base, p.Hote, QString::number(p.Port), p.Utilisateur, p.MotDePasse,
                                      CheminEssai("COMMON_DIR") + u"/base"_s, Struct, false));
    b->SetDatabaseName(Base);
    b->Open();
    return b;
}

// The base made again empty from its structure file.
inline void Creer(TMariaDBConnexion &Cnx, const QString &Base, const QString &Struct)
{
    using namespace Qt::StringLiterals;
    Cnx.Executer(u"DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(Base));
    Cnx.ChangerBase(Base);
    TStructureBase s;
    s.ChargerFichier(CheminEssai("COMMON_DIR") + u"/base/"_s + Struct);
    for (const QString &i : BaseClient::InstructionsCreation(s))
        Cnx.Executer(i);
}

// A session on the private server: the benchmark stops at once when none is set.
inline void Connecter(TMariaDBConnexion &Cnx)
{
    ServeurBench::Exiger();
    Cnx.Connecter(ServeurBench::Parametres());
}

// The common base made again with the demo's rubriques, organisations and codes, and the payroll's
// rubriques too with Paie.
inline void CreerCommune(TMariaDBConnexion &Cnx, const QString &Base, bool Paie)
{
    using namespace Qt::StringLiterals;
    Creer(Cnx, Base, u"DB_C_PAIEQEL.STRUCT"_s);
    DocumentsDemo::PeuplerCommune(Cnx);
    EditionsDemo::PeuplerCommune(Cnx);
    if (Paie)
        EditionsDemo::PeuplerCommunePaie(Cnx);
}

// One payslip a month of the year for every contract of the base.
inline void BulletinsDeLAnnee(TMariaDBConnexion &Cnx, int Annee)
{
    using namespace Qt::StringLiterals;
    for (int mois = 1; mois <= 12; ++mois) {
        const QDate debut(Annee, mois, 1);
        Cnx.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) SELECT CTT_ID, '%1', '%2' "
                     "FROM CONTRAT"_s.arg(debut.toString(u"yyyyMMdd"_s),
                                          debut.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s)));
    }
}

} // namespace BasesBench
