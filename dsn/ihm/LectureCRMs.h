#pragma once

#include "core/EntDSD.h"
#include "dsn/ihm/CRM.h"

#include <functional>
#include <memory>
#include <vector>

// The return reports of one tracked DSN, read from the document store and shown in
// "Lecture des CRMs".
class TLectureCRMs
{
public:
    using TSourceCRMs = std::function<QList<TCRMBase::TCRMDoc>(const QString &CodeDossier, qint64 IdDsn)>;

    // Loads the tracking record IdDsd of the dossier; an unknown record raises.
    TLectureCRMs(QWidget *Owner, const QString &CodeDossier, qint64 IdDsd, const QString &LibDetailDsn);
    // With the tracking record already loaded, and the reports taken from Source (the document store
    // of the signed-in session when empty).
    TLectureCRMs(QWidget *Owner, const QString &CodeDossier, std::unique_ptr<TEntDSD> EntDSD,
                 const QString &LibDetailDsn, TSourceCRMs Source = {});
    ~TLectureCRMs();

    // The reports with a reader, in the store's order; built on first use.
    QList<TCRMBase *> ListeCRMs();
    // "mensuelle", "de fin de contrat", ... for the tracking record's nature.
    static QString TexteNature(TDsdNature Nature);
    // Shows the window, or says that the DSN has no report.
    void Afficher();

private:
    QWidget *FOwner;
    QString FCodeDossier;
    std::unique_ptr<TEntDSD> FEntDSD;
    QString FLibDetailDsn;
    TSourceCRMs FSource;
    bool FListeConstruite = false;
    std::vector<std::unique_ptr<TCRMBase>> FListeCRMs;
};
