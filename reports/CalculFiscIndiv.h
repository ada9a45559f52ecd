#pragma once

#include "base/Currency.h"
#include "documents/RequeteDocuments.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <map>

class TDataSet;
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
// The server adds up what the rows print: for a window of months, one grouped query gives every sum row
// by block and month, one the payslip counts by contract and month, and one the lines of the first-value
// rows' rubriques, in the order those rows look for their value; each is read once, whatever the number
// of contracts.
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
    // A block: its establishment, employee and contract, 0 where the grouping does not tell them apart.
    using TCleBloc = std::array<qint64, 3>;
    // The 36 rows' values of each month of the year (January first).
    using TValeursBloc = std::array<std::array<Currency, NbLignesFicheFiscIndiv>, 12>;

    // The block of a contract's figures: its sums (Sommes) or its first values and payslip counts.
    TCleBloc Cle(qint64 EtabId, qint64 SalId, qint64 CttId, bool Sommes) const;
    // Reads the figures of the blocks of FAnnee's months FMoisDebut to FMoisFin, of the payslips of the
    // contracts Portee selects (a condition on B, the payslip, and C, its contract; its values bound).
    void Lire(const QString &Portee, const RequeteDocuments::TValeurs &Valeurs);
    void LireSommes(const QString &Portee, const RequeteDocuments::TValeurs &Valeurs);
    void LirePremieresValeurs(const QString &Portee, const RequeteDocuments::TValeurs &Valeurs);
    void LireNombres(const QString &Portee, const RequeteDocuments::TValeurs &Valeurs);
    // The month (1 to 12) of a "yyyymm" text when it lies in the window, else 0.
    int MoisFenetre(const QString &Mois) const;
    // The 36 rows of a block, each with the identity columns given; nothing when the block has no line.
    void AjouterBloc(qint64 EtabId, qint64 SalId, qint64 CttId,
                     const QList<std::pair<QString, QString>> &Identite);

    TDataSet &FKbmMemTableEdition;
    int FAnnee;
    int FMoisDebut = 1;
    int FMoisFin = 12;
    TQELDataBase *FBaseDossier;
    TTypeRegroupement FTypeRegroupement = ttContrat;
    // The window's figures by block: the sum rows, and the first values and payslip counts (in their
    // rows' places) added up over the block's contracts. A block with lines has its sums.
    std::map<TCleBloc, TValeursBloc> FSommes;
    std::map<TCleBloc, TValeursBloc> FParContrats;
};
