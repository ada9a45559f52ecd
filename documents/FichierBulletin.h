#pragma once

#include "documents/RequeteDocuments.h"

#include <functional>
#include <memory>

class TDataSet;
class TQELQuery;
class TQELDataBase;
class TQelModuleInfosVariables;

// How payslip lines are summed: line by line, per contract (with rubrique, establishment and
// employee), per rubrique and establishment, or per payslip dates, rubrique and establishment.
enum TRegroupementLigne { rlAucun, rlContrat, rlEtablissement, rlEtablissementPeriode };

// The payslip lines of a dossier over a range of months, for one contract, one establishment or one
// employee, in an in-memory table of a fixed layout that the caller owns. A payslip counts when it
// starts on or after the first day of the first month and ends on or before the last day of the last
// month; with RubImprimer only the lines of rubriques marked printable are kept.
class TFichierBulletin
{
public:
    // Neither base is owned.
    TFichierBulletin(TQELDataBase *BaseDossier, TQELDataBase *BaseCPaieQel);
    ~TFichierBulletin();
    TFichierBulletin(const TFichierBulletin &) = delete;
    TFichierBulletin &operator=(const TFichierBulletin &) = delete;

    std::unique_ptr<TDataSet> CreerKbmContrat(int ContratId, int AnneeDebut, int MoisDebut, int AnneeFin,
                                              int MoisFin, bool RubImprimer, TRegroupementLigne Regroupement);
    std::unique_ptr<TDataSet> CreerKbmEtablissement(int EtabId, int AnneeDebut, int MoisDebut, int AnneeFin,
                                                    int MoisFin, bool RubImprimer,
                                                    TRegroupementLigne Regroupement);
    // ClauseWhere is a condition written by the calling code (never typed by a user); its values come
    // as bound parameters in ValeursClause.
    std::unique_ptr<TDataSet>
    CreerKbmEtablissementAvecClauseWhere(int EtabId, int AnneeDebut, int MoisDebut, int AnneeFin, int MoisFin,
                                         bool RubImprimer, const QString &ClauseWhere,
                                         TRegroupementLigne Regroupement,
                                         const RequeteDocuments::TValeurs &ValeursClause = {});
    std::unique_ptr<TDataSet> CreerKbmSalarie(int SalId, int EtabId, int AnneeDebut, int MoisDebut,
                                              int AnneeFin, int MoisFin, bool RubImprimer,
                                              TRegroupementLigne Regroupement);

    // The lines CreerKbmEtablissement would keep, straight from the server's rows without the
    // in-memory table: Visiter gets the query on each kept row (fields named as the table's, the amounts
    // LB_R_MT_1 to LB_R_MT_7 only, those the establishment's reports add up), in the server's order.
    void LireEtablissement(int EtabId, int AnneeDebut, int MoisDebut, int AnneeFin, int MoisFin,
                           bool RubImprimer, TRegroupementLigne Regroupement,
                           const std::function<void(TQELQuery &)> &Visiter);

    // An empty table of the layout, opened, with its indexes.
    static std::unique_ptr<TDataSet> CreerTableVide();

private:
    void Lire(const QString &Selection, RequeteDocuments::TValeurs Valeurs, int AnneeDebut, int MoisDebut,
              int AnneeFin, int MoisFin, bool RubImprimer, TRegroupementLigne Regroupement,
              const std::function<void(TQELQuery &)> &Visiter, bool Etablissement = false);
    std::unique_ptr<TDataSet> Creer(const QString &Selection, RequeteDocuments::TValeurs Valeurs,
                                    int AnneeDebut, int MoisDebut, int AnneeFin, int MoisFin,
                                    bool RubImprimer, TRegroupementLigne Regroupement);

    TQELDataBase *FBaseDossier;
    TQELDataBase *FBaseCPaieQel;
    std::unique_ptr<TQelModuleInfosVariables> FInfosVar;
};
