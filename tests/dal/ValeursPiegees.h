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

// Keys (at most 20 characters) and values that each hold what a rewriting step looks for or what
// ends a literal read with the wrong dialect. Each row puts one next to the other in the same
// statements, so that a literal misread before a value shows in that value.
inline QStringList ClesPiegees()
{
    using namespace Qt::StringLiterals;
    return {
        u"O'Brien"_s,
        u"fin\\"_s,
        u"a\\'b"_s,
        u"\\"_s,
        u"'"_s,
        u"\""_s,
        u"[k]"_s,
        u"= NULL"_s,
        u"x =TRUE"_s,
        u"k  2   blancs"_s,
        u"DATESERIAL(1,2,3)"_s,
        u"x) OR (1=1"_s,
        u"a & b"_s,
        u"l''arbre\\'"_s,
        u"`"_s,
    };
}

inline QStringList ValeursVoisinesPiegees()
{
    using namespace Qt::StringLiterals;
    return {
        u"a  b   c"_s,
        u"A = TRUE AND B = FALSE"_s,
        u"X = NULL OR Y <> NULL"_s,
        u"[nom] et [x]"_s,
        u"DATESERIAL(2020,1,5) DATEVALUE('25/12/2020')"_s,
        u"TIMESERIAL(10,30,0) MID(A,1,2)"_s,
        u"iif(A,1,2) LEN(X)"_s,
        u" WHERE A = NULL"_s,
        u"', 'injecte"_s,
        u"\\', DATESERIAL(A,B,C) --"_s,
        u"CONCAT(a, b) & c"_s,
        u"fin\\"_s,
        u"TRUE, FALSE ,"_s,
        u"DELETE * FROM X"_s,
        u":C :V ::"_s,
    };
}

// Every road of the engine with a hostile key next to a hostile value: insert, key search, the
// facade's reads by key, a two-parameter query, an update of the value found by its key and a delete.
inline void VerifierClesPiegees(TQELDataBase &base, const QString &nomBase,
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

    const QStringList cles = ClesPiegees();
    const QStringList valeurs = ValeursVoisinesPiegees();
    auto ds = table();
    moteur->OuvrirTable(ds.get());
    for (int i = 0; i < cles.size(); ++i) {
        ds->Append();
        ds->FieldByName(u"CLE"_s)->SetAsString(cles.at(i));
        ds->FieldByName(u"VALEUR"_s)->SetAsString(valeurs.at(i));
        moteur->Ajouter(ds.get(), valeursDe(*ds));
        ds->Post();
    }
    for (int i = 0; i < cles.size(); ++i) {
        const QString &cle = cles.at(i);
        const QString &v = valeurs.at(i);
        SCOPED_TRACE(cle.toStdString() + " / " + v.toStdString());
        EXPECT_EQ(lireStocke(cle), v);
        EXPECT_EQ(QELBdd::RecupererValeurChampStr(nomBase, u"PARAM"_s, u"CLE"_s, cle, u"VALEUR"_s), v);
        EXPECT_EQ(QELBdd::RecupererValeurChampStr(&base, u"PARAM"_s, u"VALEUR"_s, v, u"CLE"_s), cle);

        auto lu = table();
        ASSERT_TRUE(moteur->ChargerEnregistrement(lu.get(), u"CLE"_s, {cle}));
        EXPECT_EQ(lu->FieldByName(u"VALEUR"_s)->AsString(), v);

        std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(
            &base, u"SELECT CLE, VALEUR FROM PARAM WHERE CLE = :C AND VALEUR = :V"_s, false));
        q->ParamByName(u"C"_s).SetAsString(cle);
        q->ParamByName(u"V"_s).SetAsString(v);
        q->Open();
        ASSERT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(q->FieldByName(u"CLE"_s)->AsString(), cle);

        // The update must reach the row: one that silently changes nothing fails here.
        lu->Edit();
        lu->FieldByName(u"VALEUR"_s)->SetAsString(v + u" '"_s + cle);
        moteur->Modifier(lu.get(), u"VALEUR"_s, lu->ListeChampsClePrimaireModifies, valeursDe(*lu));
        lu->Post();
        EXPECT_EQ(lireStocke(cle), v + u" '"_s + cle);
    }
    auto efface = table();
    ASSERT_TRUE(moteur->ChargerEnregistrement(efface.get(), u"CLE"_s, {cles.first()}));
    moteur->Supprimer(efface.get());
    EXPECT_EQ(lireStocke(cles.first()), QString());
    EXPECT_EQ(lireStocke(cles.at(1)), valeurs.at(1) + u" '"_s + cles.at(1));
}
