#pragma once

#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "tests/dal/BaseSQLite.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Texts that break out of a badly built literal or get mangled on the way: every engine must store
// and give them back exactly, through inserts, updates, key searches and parameters.
inline QStringList ValeursPiegees()
{
    using namespace Qt::StringLiterals;
    return {
        u"O'Brien"_s,
        u"a\\b"_s,
        u"fin\\"_s,
        u"x' OR '1'='1"_s,
        u"\"quoted\""_s,
        u"x\" OR \"1\"=\"1"_s,
        u"nul\0milieu"_s,
        u"ligne1\r\nligne2\nligne3\r"_s,
        u"a\tb"_s,
        u"Hélène Çà ÿ œ €"_s,
        u"Привет 東京 😀"_s,
        u":ID ; -- /* */"_s,
        u"a = TRUE, b =FALSE"_s,
    };
}

// The same checks on any engine, over the table PARAM of DB_CLIENTS.STRUCT (CLE, VALEUR): each value
// goes in through the engine's insert, then is found by the facade's existence tests and value
// reads, a key search, a query parameter, and is changed by an update. `lireStocke` reads VALEUR of
// a key straight from the store.
inline void VerifierValeursPiegees(TQELDataBase &base, const QString &nomBase,
                                   const std::function<QString(const QString &)> &lireStocke)
{
    using namespace Qt::StringLiterals;
    TQELDAL *moteur = base.Moteur();
    const auto table = [&] {
        auto ds = std::make_unique<TTableTest>(u"PARAM"_s);
        ds->SetDataBase(&base);
        base.CreerChampsPersistantsTable(ds.get());
        ds->SetChampsClePrimaire(base.ObtenirChampsClePrimaire(u"PARAM"_s));
        return ds;
    };
    const auto valeursDe = [](TQELDataSet &ds) {
        QVariantList v;
        for (int i = 0; i < ds.FieldCount(); ++i)
            v << ds.Fields(i)->Value();
        v << QVariant();
        return QVariant(v);
    };

    const QStringList valeurs = ValeursPiegees();
    auto ds = table();
    moteur->OuvrirTable(ds.get());
    for (int i = 0; i < valeurs.size(); ++i) {
        ds->Append();
        ds->FieldByName(u"CLE"_s)->SetAsString(u"K%1"_s.arg(i));
        ds->FieldByName(u"VALEUR"_s)->SetAsString(valeurs.at(i));
        moteur->Ajouter(ds.get(), valeursDe(*ds));
        ds->Post();
    }
    for (int i = 0; i < valeurs.size(); ++i) {
        const QString &v = valeurs.at(i);
        const QString cle = u"K%1"_s.arg(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(lireStocke(cle), v);
        EXPECT_TRUE(QELBdd::ExisteValeur(&base, u"PARAM"_s, u"VALEUR"_s, v));
        EXPECT_TRUE(QELBdd::ExisteValeur(nomBase, u"PARAM"_s, u"VALEUR"_s, v));
        EXPECT_EQ(QELBdd::RecupererValeurChampStr(&base, u"PARAM"_s, u"VALEUR"_s, v, u"CLE"_s), cle);
        EXPECT_EQ(QELBdd::RecupererValeurChampStr(nomBase, u"PARAM"_s, u"CLE"_s, cle, u"VALEUR"_s), v);

        auto lu = table();
        ASSERT_TRUE(moteur->ChargerEnregistrement(lu.get(), u"VALEUR"_s, {v}));
        EXPECT_EQ(lu->FieldByName(u"CLE"_s)->AsString(), cle);

        std::unique_ptr<TQELQuery> q(
            QELBdd::CreerRequete(&base, u"SELECT CLE, VALEUR FROM PARAM WHERE VALEUR = :V"_s, false));
        q->ParamByName(u"V"_s).SetAsString(v);
        q->Open();
        ASSERT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(q->FieldByName(u"VALEUR"_s)->AsString(), v);

        lu->Edit();
        lu->FieldByName(u"VALEUR"_s)->SetAsString(v + u"!"_s);
        moteur->Modifier(lu.get(), u"VALEUR"_s, lu->ListeChampsClePrimaireModifies, valeursDe(*lu));
        lu->Post();
        EXPECT_EQ(lireStocke(cle), v + u"!"_s);
    }
}
