#include "dal/UtilsBase.h"

#include "base/Exception.h"
#include "dal/QELQuery.h"
#include "dal/QELTable.h"

using namespace Qt::StringLiterals;

TQELTable *OuvrirTableBase(const QString &BDD, const QString &Table, const QString &Index)
{
    return QELBdd::CreerTable(BDD, Table, Index, true, mcPartiel, false);
}

TQELQuery *OuvrirRequeteBase(const QString &BDD, const QString &SQL)
{
    return QELBdd::CreerRequete(BDD, SQL, true);
}

int CompterNbEnregRequeteBase(const QString &BDD, const QString &SQL)
{
    return QELBdd::CompterNbEnregRequete(BDD, SQL);
}

void ExecuterSQLBase(const QString &BDD, const QString &SQL)
{
    QELBdd::ExecuterSQL(BDD, SQL);
}

TQELDataBase *CreerConnexionBase(const QString &DataBase, const QString &Nom, bool Ouvrir, const QString &Mdp,
                                 const QString &RepFichStruct, const QString &FichStruct,
                                 const QString &Utilisateur)
{
    return QELBdd::CreerConnexion(DataBase, Nom, Ouvrir, Mdp, RepFichStruct, FichStruct, Utilisateur);
}

std::unique_ptr<TDataSet> CreerMemTableRequete(const QString &Base, const QString &SQL, TCopyOptions Options)
{
    const std::unique_ptr<TQELQuery> requete(QELBdd::CreerRequete(Base, SQL, true));
    auto table = std::make_unique<TDataSet>();
    Options.Include(cpStructure);
    table->LoadFromDataSet(requete.get(), Options);
    table->First();
    return table;
}

std::unique_ptr<TDataSet> CreerMemTableRequeteIndexee(const QString &Base, const QString &SQL,
                                                      TCopyOptions Options, const QString &IndexActif,
                                                      const QStringList &Champs,
                                                      const QList<TIndexOptions> &OptionsIndex,
                                                      const QStringList &NomsIndex)
{
    if (Champs.size() != NomsIndex.size())
        throw Exception(u"Le nombre d'index diffère du nombre de champs index !"_s);
    if (OptionsIndex.size() != NomsIndex.size())
        throw Exception(u"Le nombre d'index diffère du nombre d'options d'index !"_s);
    auto table = CreerMemTableRequete(Base, SQL, Options);
    for (qsizetype i = 0; i < NomsIndex.size(); ++i)
        table->AddIndex(NomsIndex.at(i), Champs.at(i), OptionsIndex.at(i));
    table->RebuildIndexes();
    if (!IndexActif.isEmpty())
        table->SetIndexName(IndexActif);
    table->First();
    return table;
}
