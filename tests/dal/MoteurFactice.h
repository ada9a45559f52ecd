/*
 * Implements the engine interface with canned answers and keeps traces of some calls: Appels
 * receives the connection calls, refreshes and statements, TimeOuts the delays applied. Table and
 * record operations do nothing or return a fixed value, so a test drives the inherited code and
 * then reads the traces in the order they were filled. Opening the connection can be made to fail
 * through a flag, and the transaction hooks hand over to inherited functions.
 */
#pragma once

#include "dal/QELDAL.h"

#include <QStringList>
#include <stdexcept>

// A storage engine that stores nothing: it records what the layer asks of it, so that the engine
// interface and the database can be tested without a store.
class TMoteurFactice : public TQELDAL
{
public:
    explicit TMoteurFactice(TGenreMoteurQEL genre = moSQLite, const TParametresMoteur &parametres = {})
        : Genre(genre)
        , Parametres(parametres)
    {}
    QString ClassName() const override { return QStringLiteral("TMoteurFactice"); }
    TGenreMoteurQEL GenreMoteur() const override { return Genre; }
    QString NomBaseDeDonnees() const override { return Parametres.NomBase; }

    TGenreMoteurQEL Genre;
    TParametresMoteur Parametres;
    // One entry per AppliquerTimeOut call, in milliseconds and in call order, repeats included.
    QList<int> TimeOuts;
    QStringList Appels;
    // To be set before the connection is opened, since OuvrirConnexion reads it at each call.
    bool EchecConnexion = false;

    // The protected hooks, opened for the tests.
    using TQELDAL::ActiverBlocSynchronisation;
    using TQELDAL::AdapterRequeteGeneree;
    using TQELDAL::AdapterRequeteJet;
    using TQELDAL::AdapterRequeteMySQL;
    using TQELDAL::AdapterRequeteSQLite;
    using TQELDAL::DesactiverBlocSynchronisation;

    QString NomMoteur() const override { return QStringLiteral("Factice"); }
    void Rafraichir() override { Appels << QStringLiteral("Rafraichir"); }
    void OuvrirConnexion() override
    {
        // Thrown before the trace is written, so a failed opening leaves no entry in Appels.
        if (EchecConnexion)
            throw std::runtime_error("serveur injoignable");
        Appels << QStringLiteral("OuvrirConnexion");
    }
    void FermerConnexion() override { Appels << QStringLiteral("FermerConnexion"); }
    void CreerTable(bool, TQELDataSet *, TQELDataSet *) override {}
    void DetruireTable(TQELDataSet *) override {}
    void OuvrirTable(TQELDataSet *) override {}
    void ViderTable(const QString &) override {}
    void Ajouter(TQELDataSet *, const QVariant &) override {}
    void Modifier(TQELDataSet *, const QString &, const QStringList &, const QVariant &) override {}
    void Supprimer(TQELDataSet *) override {}
    void EnvoyerRequete(const QString &) override {}
    void EnvoyerRequeteParametree(const TQELQueryInfos &) override {}
    void ExecuterSQL(TQELDataSet *, const QString &, bool, bool, bool, bool) override {}
    int ExecuterSQLInsert(TQELDataSet *, const QString &, bool) override { return 0; }
    TDataSet *ObtenirDataSetReference(TQELDataSet *, const QString &) override { return nullptr; }
    bool BaseDeDonneesExiste(const QString &) override { return false; }
    // Replaces the content of the list received instead of adding to it.
    void ObtenirListeTables(QStringList &Liste) override { Liste = {QStringLiteral("PHYSIQUE")}; }
    void RenseignerTableDetail(TQELDataSet *, const QString &, const QVariant &) override {}
    void RecupererEnregistrements(TQELDataSet *, TDataSet *, const QString &, const QStringList &) override {}
    bool ChargerEnregistrement(TQELDataSet *, const QString &, const QVariantList &) override
    {
        return false;
    }
    QVariant ObtenirValeurChamp(TQELDataSet *, TDataSet *, int, int) override { return {}; }
    int NbEnregFindKey(TQELDataSet *) override { return 1; }

protected:
    void AppliquerTimeOut(int Millisecondes) override { TimeOuts << Millisecondes; }
    // Answers 3 whatever the statement, a value no other stub here returns, so a test can
    // recognise it when it comes back through a caller.
    int Executer(const QString &Requete) override
    {
        Appels << Requete;
        return 3;
    }
    // Unlike the form above, this one leaves Appels alone: the statement comes back as the only
    // element of Liste, and the result 1 matches that single row.
    int Executer(const QString &Requete, QStringList &Liste) override
    {
        Liste = {Requete};
        return 1;
    }
    void AdapterRequete(QString &) override {}
    void RemplirDataSet(TQELDataSet *, bool) override {}
    QString ChaineDateSQL(quint16, quint16, quint16, TDateTime) override { return QStringLiteral("0"); }
    // Both transaction hooks only switch the inherited state and record nothing in Appels, so a
    // test has to look at that state.
    void DebutBlocTransactionnel() override { ActiverBlocTransactionnel(); }
    void FinBlocTransactionnel() override { DesactiverBlocTransactionnel(); }
};
