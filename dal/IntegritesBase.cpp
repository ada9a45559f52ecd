/*
 * Keeps a database's integrity rules in a map under upper-cased table names, numbering the further
 * rules of a same table. Creer builds the set and gives its ownership to the database, Ajouter
 * fills it, and Regles rebuilds the same keys to list a table's rules in the order they were
 * added.
 */
#include "dal/IntegritesBase.h"

#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"

using namespace Qt::StringLiterals;

TIntegritesBase *TIntegritesBase::Creer(TQELDataBase *QELDataBase)
{
    auto regles = std::make_unique<TIntegritesBase>(QELDataBase);
    // Taken before the move, which leaves regles empty.
    TIntegritesBase *resultat = regles.get();
    QELDataBase->SetRelationsIntegrites(std::move(regles));
    return resultat;
}

TIntegritesBase::TIntegritesBase(TQELDataBase *QELDataBase)
    : DataBase(QELDataBase)
{
    if (!QELDataBase || !QELDataBase->Connected())
        throw TQELDALException(QELDALMsg::Texte(64245));
}

TIntegritesBase::~TIntegritesBase() = default;

void TIntegritesBase::Ajouter(const QString &Table, std::unique_ptr<TTableIntegriteBase> Regle)
{
    const QString nom = Table.toUpper();
    // Three rules added for Salarie get the keys SALARIE, SALARIE__2 and SALARIE__3.
    QString cle = nom;
    for (int n = 2; FListeTablesIntegrite.count(cle); ++n)
        cle = nom + u"__"_s + QString::number(n);
    FListeTablesIntegrite.emplace(cle, std::move(Regle));
}

std::vector<TTableIntegriteBase *> TIntegritesBase::Regles(const QString &Table) const
{
    std::vector<TTableIntegriteBase *> regles;
    const QString nom = Table.toUpper();
    QString cle = nom;
    for (int n = 2;; ++n) {
        auto it = FListeTablesIntegrite.find(cle);
        if (it == FListeTablesIntegrite.end())
            break;
        regles.push_back(it->second.get());
        cle = nom + u"__"_s + QString::number(n);
    }
    return regles;
}
