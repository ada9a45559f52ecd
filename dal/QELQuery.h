#pragma once

#include "dal/QELDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Params.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <memory>

class TDataSource;

// The dataset of one SQL statement, written in the application's dialect. Opening a SELECT loads its
// rows into memory through the database's engine (fields are created from the result when the query
// has none); other statements run through ExecSQL. Named parameters (":NAME") take their values as
// literals before the text is sent. A live query (RequestLive) writes each post and delete of its
// single table back through the engine.
class TQELQuery : public TQELDataSet
{
public:
    explicit TQELQuery(TComponent *owner = nullptr);
    ~TQELQuery() override;
    QString ClassName() const override { return QStringLiteral("TQELQuery"); }

    // --- Statement ---
    const QStringList &SQL() const { return FSQL; }
    // Closes the query and takes the new lines (nothing when unchanged); a live query refuses a
    // statement naming several tables (message 64248).
    void SetSQL(const QStringList &lignes);
    void SetSQL(const QString &texte) { SetSQL(QStringList{texte}); }
    // Takes the lines without the checks of SetSQL.
    void SetQ(const QStringList &lignes);
    // The statement as the parameter parser returns it (every parameter a "?").
    const QString &Text() const { return FText; }
    const QByteArray &SQLBinary() const { return FSQLBinary; }
    void SetSQLBinary(const QByteArray &valeur) { FSQLBinary = valeur; }

    // --- Parameters ---
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool valeur) { FParamCheck = valeur; }
    TParams &Params() { return FParams; }
    // Gives the same-named parameters the values of `params`.
    void SetParams(const TParams &params) { FParams.AssignValues(params); }
    TParam &ParamByName(const QString &nom) const { return FParams.ParamByName(nom); }
    quint16 GetParamsCount() const { return quint16(FParams.Count()); }

    bool RequestLive() const { return FRequestLive; }
    void SetRequestLive(bool valeur);
    bool Synchrone() const { return FSynchrone; }
    void SetSynchrone(bool valeur) { FSynchrone = valeur; }
    bool ForcerEnvoi() const { return FForcerEnvoi; }
    void SetForcerEnvoi(bool valeur) { FForcerEnvoi = valeur; }
    // The master data source of a parameterised detail query: its parameters take the values of
    // the master's same-named fields, and the query is read again whenever the master moves.
    TDataSource *DataSource() const { return MasterSource(); }
    void SetDataSource(TDataSource *source);

    QString NomTable(bool AutoriserPlusieursTables = false) override;
    bool RequeteAAdapter() const override { return !FRequestLive; }

    // Runs the statement: a SELECT is opened, anything else goes to the engine.
    void ExecSQL();
    // Runs an INSERT and, when asked, returns the auto-increment value the store gave.
    int ExecSQLInsert(bool RenvoyerAutoInc);

    // --- Text of the statement ---
    // Line breaks outside literals become blanks; those inside literals stay.
    static QString NormaliserRequete(const QString &texte);
    QString NormaliserRequete() const { return NormaliserRequete(FSQL.join(u"\r\n")); }
    // The statement sent: normalised, every parameter replaced by its value's literal. Parameters are
    // replaced as whole names outside literals; texts are quoted for the application's dialect (the
    // engine escapes them for its own).
    QString TexteRequeteFinal() const;
    // True when the statement's command word is SELECT or SHOW.
    static bool RenvoieEnregistrements(const QString &texte);
    // The upper-cased names of the tables the statement touches (message 64247 for an unknown
    // command, 64204 when none is found).
    void ExtraireTables(const QString &texte);
    const QStringList &ListeTables() const { return FListeTables; }
    int NbTables();

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoBeforeEdit() override;
    void DoAfterEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void InternalDelete() override;

private:
    friend class TLienMaitreRequete;
    void MaitreDeplace();
    void SQLModifie();
    void TracerOperation(const QString &operation);
    void CopierParametresMaitre();
    void VerifierBaseConnectee();
    void AvantOuverture();
    void ApresOuverture();
    QString LitteralParametre(const TParam &param) const;

    QStringList FSQL;
    TParams FParams;
    QByteArray FSQLBinary;
    QString FText;
    QStringList FListeTables;
    TDataSetState StatePrecedent = dsInactive;
    bool LectureSeule = false;
    bool FParamCheck = true;
    bool FRequestLive = false;
    bool FSynchrone = false;
    bool FForcerEnvoi = false;
    qint64 SauvAutoIncMax = -1;
    bool FOuvertureEnCours = false;
    QElapsedTimer FChronoOuverture;
    std::unique_ptr<TDataLink> FLienMaitre;
    bool FRelectureMaitre = false;
};
