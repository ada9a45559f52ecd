#pragma once

#include "base/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The SEPA variants of a credit transfer.
namespace VariantesSEPA {
inline const QString FR_001_001_02 = QStringLiteral("FR_001.001.02");
inline const QString FR_001_001_03 = QStringLiteral("FR_001.001.03");
inline const QString DE_001_002_03 = QStringLiteral("DE_001.002.03");
inline const QString GB_001_001_02 = QStringLiteral("GB_001.001.02");
inline const QString FP_001_001_03 = QStringLiteral("FP_001.001.03");
// In the order of the settings dialog's list.
const QStringList &Toutes();
} // namespace VariantesSEPA

// What the SEPA settings dialog hands the conversion: the chosen variant and the data it needs.
struct TParametresSEPA
{
    QString FFormatSepa; // empty means FR_001.001.02
    QString FRefClient;  // client reference (GB) or technical reference (FP)
    QString FIbanTG_RF;  // public treasury: treasury IBAN, BIC, bank label, codique
    QString FBicTG_RF;
    QString FLibBqe;
    QString FCodique;
    int FModeCompta = 0;           // accounting of the debit: 0 none, 1 global, 2 per transaction
    bool FResultTraitement = true; // false when the user cancelled
};

// One detail of an extended AFB160 file, its text fields cleaned.
struct TDetailAFB160
{
    QString Reference, RaisonSociale, Libelle, Iban, Bic;
    QString Montant; // shortest decimal writing, "." as separator
    QString RumPre, DateRumPre, TypePre;
    QString DestVoie, DestCp, DestVille, DestPays;
};

// An extended AFB160 file as read back: its header and its details sorted by kind.
struct TFichierAFB160
{
    QString RaisonSociale, Emetteur, Ics, DateExecution /* yyyy-MM-dd */, Iban, Bic, Siret, Monnaie;
    QString EmetVoie, EmetCp, EmetVille, EmetPays;
    bool EnTete = false, EnTeteVirement = false, EnTetePrelevement = false;
    int NbDetails = 0, NbFrst = 0, NbRcur = 0;
    Currency SommeDetails, SommeFrst, SommeRcur;
    QList<TDetailAFB160> Virements, Frst, Rcur;
};

// Conversion of an extended AFB160 file into a SEPA XML message (ISO 20022): a credit transfer
// initiation (pain.001) in one of five variants for a transfer file, direct debit initiations
// (pain.008.001.02, one file per sequence type) for a direct-debit file.
//
// Bad input raises EQELException with the message the user reads; the program goes on, and the input
// file stays. Every file goes to a temporary name and is renamed once complete, private to the user
// (it holds names, bank details and pay).
//
// Every detail read is carried into a file, or the conversion fails naming what would be lost: a
// direct-debit line in a transfer file, or a line of a direct-debit file whose sequence type is neither
// FRST nor RCUR, is refused rather than counted in the totals and written nowhere.
//
// Banks reject a message whose identifiers they have seen before. Each file's `MsgId` and `PmtInfId`
// therefore end in a part no other file holds: the time and a number drawn from a counter kept per
// user (below), never cut away when the identifier is brought within 35 characters. The public
// treasury's technical reference "XXXXXXXX-DFT-SCT-AAQQQ-NNN" gets its daily remittance number NNN
// from that counter.
namespace TSEPA {

// The messages of a refused input.
extern const QString MsgFichierAbsent;
extern const QString MsgPasAFB160;
extern const QString MsgFormat;

// The text the user reads of an error: an EQELException's details, any other exception's message.
QString TexteErreur(const std::exception &e);

// Replaces accented letters and the characters outside the SEPA set by one character each (positions
// in a fixed-width line do not move).
QString GestionCaractere(const QString &S);
// Removes "//" pairs from the left, then leading and trailing "/", then blanks at both ends.
QString GestionCaractereSlash(const QString &S);
// "FR", the two ISO 7064 check digits, "ZZZ" and the national emitter number; empty for none.
QString CleIdentifiantCreancierSEPA(const QString &Emetteur);
// NomETEBAC + ".xml" unless it already ends in ".xml".
QString NomFichierSEPA(const QString &NomETEBAC);

// Reads a file's bytes (Windows-1252 text). DossierSwift, when given, replaces the header's BIC.
TFichierAFB160 LireFichierAFB160(const QByteArray &Contenu, const QString &DossierSwift = QString());

// The circumstances of one conversion.
struct TOptions
{
    QString CodeDossier;
    QString DossierSwift;
    bool SEPAConfidentiel = false;
    int GestionBatchBook = 0; // direct debits: 1 true, 2 false, other: none
    QString AncienICS;
    QString BaliseMsgId;
    QString NomExecutable; // lower case, file name only
    QDateTime Maintenant;  // the creation stamp and the identifiers' dates; now when invalid
    // Draws the next number under Cle (restarting at 1 when Periode differs from the last draw's);
    // empty: NumeroSuivant, the user's persisted counters.
    std::function<qint64(const QString &Cle, const QString &Periode)> Numeroter;
    // Asked for the BIC of a foreign account that has none (the name given); empty: none.
    std::function<QString(const QString &Nom)> DemanderBIC;
};

// The counters behind the identifiers: an INI file of the user's data folder.
QString FichierCompteurs();
// The next number under Cle in that file, 1 for the first (and after a change of Periode), drawn under
// a lock so that two programs running at once never get the same. Raises EQELException when the file
// cannot be kept: a number that might repeat is not handed out.
qint64 NumeroSuivant(const QString &Cle, const QString &Periode = QString());

// The credit transfer message of a read file, as UTF-8 bytes. Raises EQELException when the file
// holds direct-debit lines, which a transfer message cannot carry.
QByteArray DocumentVirement(const TFichierAFB160 &Fichier, const QString &NomFichierSortie,
                            const TParametresSEPA &Parametres, const TOptions &Options);
// The direct-debit message of one sequence ("FRST" or "RCUR"); NbLignesEcrites counts the debit
// lines of the sequences already written in this run.
QByteArray DocumentPrelevement(const TFichierAFB160 &Fichier, const QString &Sequence,
                               const QString &NomFichierSequence, int NbLignesEcrites,
                               const TOptions &Options);
// The file of a direct-debit sequence: C:/T/Virement1.SEPA gives C:/T/Virement1FRST.SEPA.
QString NomFichierPrelevement(const QString &NomFichierSortie, const QString &Sequence);

// One file of a conversion: its name and its bytes.
struct TDocumentSEPA
{
    QString Nom;
    QByteArray Contenu;
};
// The files of a read file, built in memory: the transfer message of a transfer file, or one
// direct-debit message per sequence. Raises EQELException, with the message the user reads, when a
// document cannot be built or a detail would be carried into no file.
QList<TDocumentSEPA> Convertir(const TFichierAFB160 &Fichier, const QString &NomFichierSortie,
                               const TParametresSEPA &Parametres, const TOptions &Options);

// Converts FichierETEBAC into FichierSEPA (empty: NomFichierSEPA of it). Parametres gives the
// transfer settings for the file read (the settings dialog; a cancelled result writes nothing; none:
// the defaults). SupETEBAC deletes the input once converted. Returns the files written.
using TDemandeParametres = std::function<TParametresSEPA(const TFichierAFB160 &Fichier)>;
QStringList GenerationFichierSEPA(const QString &FichierETEBAC, const QString &FichierSEPA,
                                  const TOptions &Options, const TDemandeParametres &Parametres,
                                  bool SupETEBAC);

} // namespace TSEPA
