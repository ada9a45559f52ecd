#pragma once

#include "base/Currency.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class TDataSet;
class TFichierBulletin;
class TParamsEditionGen;
class TQELDataBase;

// What one block of rows of the individual and tax sheets stands for.
enum TTypeRegroupement { ttSalarie, ttContrat, ttEtablissement };

// How a row's monthly value is obtained: a sum over rubrique ranges, the first non-zero value found, a
// heading without values, the number of payslips.
enum TTypeCalculFourchette { tcfSomme, tcfPremVal, tcfLibelle, tcfNombreBulletin };

struct TTypeCalcul
{
    QString Libelle;
    TTypeCalculFourchette TypeCalculFourchette = tcfLibelle;
    // The amount column of the payslip lines read.
    QString Colonne;
    // Ranges "a-b" or single rubriques, ";" between.
    QString Rubriques;
    int AnneeDebutValidite = 0;
    int AnneeFinValidite = 0;
};

inline constexpr int NbLignesFicheFiscIndiv = 36;
// The 36 rows of a block; a row's position is its CODE in the report table.
const std::array<TTypeCalcul, NbLignesFicheFiscIndiv> &LignesFicheFiscIndiv();

// The ranges of a row's rubrique text, in order: "a-b" gives a to b, "a" (or "a-") a to a. A bound
// that is no number raises EConvertError.
QList<std::pair<int, int>> DecouperFourchettes(const QString &Rubriques);

// The stored date "yyyyMMdd" as "dd/mm/yyyy"; an empty date (an employee whose birth date was never
// entered, a contract without exit) stays empty instead of failing the report.
QString DateAffichee(const QString &Date);

// Fills the report table of the individual sheet (one block of 36 rows per contract and calendar year)
// or of the tax sheet (one block per establishment) from the payslip lines of the dossier base. Each
// computed row holds one value per month of the period in P1..P12 and their sum in TOTAL.
//
// The report table needs the columns CODE, ETAB_ID, LIBELLE, P1..P12, TOTAL, and for the individual
// sheet SAL_ID, CTT_ID, ANNEE and the identity columns. The blocks of two calendar years of one contract
// are kept apart by ANNEE.
class TCalculFiscIndiv
{
public:
    TCalculFiscIndiv(TDataSet &KbmMemTableEdition, int Annee, TQELDataBase *BaseCPaie,
                     TQELDataBase *BaseDossier);
    ~TCalculFiscIndiv();
    TCalculFiscIndiv(const TCalculFiscIndiv &) = delete;
    TCalculFiscIndiv &operator=(const TCalculFiscIndiv &) = delete;

    // ttEtablissement is refused with EQELException; nothing is written then.
    void RenseignerKbmEditionPourFicheIndividuelle(TParamsEditionGen &ParamsEdition,
                                                   TTypeRegroupement TypeRegroupement);
    // EtabIds: the selected establishments' ids as texts, every establishment when empty; a non-numeric
    // id raises EConvertError.
    void RenseignerKbmEditionPourFicheFiscale(const QStringList &EtabIds);

private:
    struct TLigne
    {
        int CttId;
        int EtabId;
        int SalId;
        int RubId;
        QString DateDeb;
        std::array<Currency, 11> Mt;
    };
    struct TTriple
    {
        int EtabId, SalId, CttId;
    };

    void ChargerLignes(TDataSet &Bulletins);
    // The 36 rows of a block, each with the identity columns given.
    void AjouterBloc(int EtabId, int SalId, int CttId, const QList<std::pair<QString, QString>> &Identite);
    Currency ValeurMois(const TTypeCalcul &Ligne, int EtabId, int SalId, int CttId, int Mois);
    // A contract's first non-zero amount of the month over a range of rubriques, 0 when none.
    Currency PremiereValeur(int Colonne, int De, int A, int CttId, const QString &Mois) const;
    int CompterBulletins(int EtabId, int SalId, int CttId, int Mois);

    TDataSet &FKbmMemTableEdition;
    int FAnnee;
    int FMoisDebut = 1;
    int FMoisFin = 12;
    TQELDataBase *FBaseCPaie;
    TQELDataBase *FBaseDossier;
    TTypeRegroupement FTypeRegroupement = ttContrat;
    // The current block's payslip lines, ascending by rubrique, and their positions there per month
    // ("yyyymm") and per contract and month, in the same order.
    QList<TLigne> FLignes;
    QHash<QString, QList<int>> FParMois;
    QHash<QString, QList<int>> FParContratMois;
    // The positions of a list whose rubriques lie from De to A.
    std::pair<QList<int>::const_iterator, QList<int>::const_iterator> Plage(const QList<int> &Positions,
                                                                            int De, int A) const;
    // Every (establishment, employee, contract) met in the lines read so far.
    QList<TTriple> FListeAct;
    std::unique_ptr<TFichierBulletin> FFichierBulletin;
};
