#pragma once

#include "base/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TQELPaieDatabase;
namespace NET::QELVeyClientCOM {
struct TypeBanque;
}

// What a transfer run pays: the net pay of the period's payslips, or the period's advances.
enum TModeGenerationVirements { tmgvSalaires = 0, tmgvAcomptes = 1 };

// One amount to transfer: an employee of an establishment, with the payslip it pays (0 for an
// advance) and the accounts it goes to.
struct TLigneVirement
{
    qint64 sal_id = 0;
    qint64 bul_id = 0;
    QString sal_nom; // usage name when there is one, else birth name
    QString sal_prenom;
    qint64 etab_id = 0;
    Currency montant;
    QString etab_libelle;
    QString etab_siret; // SIREN followed by NIC
    QString sal_iban;
    QString sal_bic;
};

// The transfer table: rows grouped by establishment, in establishment order.
using TTableVirements = QList<TLigneVirement>;

// The extended AFB160 transfer files of a dossier: one fixed-width file per establishment, its
// header (0302, 240 characters), one detail per employee (0602, 226) and the total (0802, 160), the
// AFB160 layout widened with IBAN, BIC and SIRET; lines end in CR LF, text in Windows-1252.
//
// Writing is all or nothing: every account is checked before anything is written, each file goes to a
// temporary name and is renamed, the payslips are marked transferred in one transaction once every
// file of the run is in place, and a failure removes the files of the run and marks nothing.
namespace TETEBAC {

// The rows to pay for the chosen employees in period DateBul ("yyyymm..."); null when none is chosen.
// Employees without IBAN or without BIC are left out.
std::unique_ptr<TTableVirements> CreerKbmETEBAC(const QList<qint64> &SalariesChoisis,
                                                TQELPaieDatabase &Dossier, const QString &DateBul,
                                                TModeGenerationVirements ModeGen);

// Writes the files CheminFichier + "1.ETEBAC", "2.ETEBAC"... (one per establishment, in table order)
// and, with Marquer, marks the paid payslips with DateVirDSB ("yyyyMMdd"); DateVirETEBAC is the
// execution date as DDMMY. Returns the files written; none for an empty table. Raises EQELException,
// naming the employee, for an invalid IBAN or BIC, a negative amount; naming the bank for its own
// account. A caller that has more files to make from these marks the payslips itself once they exist.
QStringList GenererFichierETEBAC(const QString &CheminFichier, const TTableVirements &Table,
                                 const QString &DateVirETEBAC, const QString &DateVirDSB,
                                 const QString &LibVirement, const NET::QELVeyClientCOM::TypeBanque &Banque,
                                 TQELPaieDatabase &Dossier, bool Marquer = true);
// Records DateVirDSB on every payslip of the table and, in VIREMENT_EFFECTUE, what the run paid for
// each (the payslip's period and contract, the amount at the cent, the execution date), in one
// transaction.
void MarquerBulletinsVires(const TTableVirements &Table, const QString &DateVirDSB,
                           TQELPaieDatabase &Dossier);

// Whether a payslip of the dossier starts in the period ("yyyymm").
bool VerifierPresenceBulletins(TQELPaieDatabase &BaseDossier, const QString &DatePeriode);
// Whether the dossier holds an advance (reference value 141) for the period.
bool VerifierPresenceAcomptes(TQELPaieDatabase &BaseDossier, const QString &DatePeriode);

// The records, as the writer builds them (exposed for the tests and the SEPA reader's).
QString AjouterEnregistrementEmetteur(const QString &Emetteur, const QString &DateVirETEBAC,
                                      const QString &RaisonSociale, const QString &IbanBanque,
                                      const QString &BicBanque, const QString &Siret);
QString AjouterEnregistrementDestinataire(const QString &Emetteur, const TLigneVirement &Ligne,
                                          const QString &DateVirETEBAC, const QString &LibVirement);
QString AjouterEnregistrementTotal(const QString &Emetteur, Currency Total);
// The amount in cents, rounded halves away from zero, left-padded with "0" to 16 characters.
QString FormaterMontant(Currency Montant);
// The amount rounded to the cent, as each detail carries it.
Currency MontantAuCentime(Currency Montant);

// The text with only the letters a to z in capitals: accented letters stay as they are.
QString MajusculesAZ(const QString &Texte);
// The text without its accents: each accented letter as its plain letter (é as e, Ç as C), œ and æ as
// oe and ae.
QString SansAccents(const QString &Texte);
// The text wholly in capitals, accented letters as their plain capitals: what the bank files carry of a
// name, the same in every character set they are read in.
QString MajusculesSansAccents(const QString &Texte);

// IBAN: two letters, two check digits, up to 30 letters or digits, and its ISO 7064 key; spaces are
// ignored. BIC: 8 or 11 characters of the ISO 9362 form.
bool IbanValide(const QString &Iban);
bool BicValide(const QString &Bic);

} // namespace TETEBAC
