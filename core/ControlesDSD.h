#pragma once

#include "base/Hooks.h"
#include "core/EntDSD.h"

#include <QString>
#include <QStringList>

#include <functional>

// The checks made on a dossier's DSN tracking records before a DSN is recalculated or deleted and
// before payslips are invalidated; each shows its own message and answers whether the caller may go
// on. Also the chain of an employee's successive contracts. CodeDossier is the dossier's code, Periode
// "YYYYMM", -1 any value of an id criterion.
namespace TGestionDSD {

// How the checks ask and tell: the program's message box (Hooks::Question) unless replaced; the
// answer is the modal result (mrYes = 6). An empty function restores the message box.
using TQuestionDSD = std::function<int(const QString &Message, TMsgDlgType Type, TMsgDlgButtons Boutons)>;
void DefinirQuestion(TQuestionDSD Question);

// Whether the payslips of a contract are validated (the payslip module's answer). Until it is set, a
// contract counts as validated, so that a work-stoppage declaration is never deleted on a guess.
using TContratValide = std::function<bool(const QString &CodeDossier, qint64 IdCtt)>;
void DefinirContratValide(TContratValide ContratValide);

// Whether the DSN module holds the contract's declaration in a tracked DSN (schema of the dossier's
// DSN base, dossier code, DSN id, address id, contract id, period). Until it is set, none is found.
using TDeclarationContrat =
    std::function<bool(const QString &SchemaDsn, const QString &CodeDossier, qint64 IdDsn, qint64 AdrId,
                       qint64 IdCtt, const QString &Periode)>;
void DefinirDeclarationContrat(TDeclarationContrat DeclarationContrat);

// The dossier's current period; the client component's answer (TGestionAD) unless replaced.
using TPeriodeCourante = std::function<QString(const QString &CodeDossier)>;
void DefinirPeriodeCourante(TPeriodeCourante PeriodeCourante);

bool ControlerDerniereDSNPourCalcul(const QString &CodeDossier, const QString &Periode, qint64 IdEtab,
                                    qint64 IdCtt, qint64 IdEvts, TDsdNature Nature);
// A missing record raises EQELException.
bool ControlerDSNPourSuppression(const QString &CodeDossier, qint64 IdDsd);
// 0 no record, 1 present, 2 refused, 3 accepted, 4 being calculated, 5 being processed (the highest met).
int ControlerDsnsContratPeriode(const QString &CodeDossier, const QString &Periode, qint64 IdEtab,
                                qint64 IdContrat, qint64 AdrId);
bool ControlerDSNsContratPourDevalid(const QString &CodeDossier, const QString &Periode,
                                     const QString &NomSalarie, qint64 IdEtab, qint64 IdContrat,
                                     qint64 AdrId);
bool ControlerDSNsEtabPourDevalid(const QString &CodeDossier, const QString &Periode, const QString &NomEtab,
                                  qint64 IdEtab);
// The employees of the establishment (0: of every one) whose payslip of the period is in error (its
// calculation failed), as "code name", in code order.
QStringList BulletinsEnErreur(const QString &CodeDossier, const QString &Periode, qint64 IdEtab);
// Before a declaration of the period is calculated or generated: the payslips in error named (their pay
// would be declared as nothing) and the user asked whether to go on. True when there is none or on Yes.
bool ControlerBulletinsEnErreurPourDsn(const QString &CodeDossier, const QString &Periode, qint64 IdEtab);
// The employees whose payslip of the period is not validated (in error ones aside: they are named
// apart), as BulletinsEnErreur gives them.
QStringList BulletinsNonValides(const QString &CodeDossier, const QString &Periode, qint64 IdEtab);
// Before a declaration of the period is generated: those payslips named (their pay may still change)
// and the user asked whether to go on. True when there is none or on Yes.
bool ControlerBulletinsNonValidesPourDsn(const QString &CodeDossier, const QString &Periode, qint64 IdEtab);
bool VerifierDerniereDSNAccepte(const QString &CodeDossier, const QString &Periode, qint64 IdEtab,
                                qint64 IdCtt, qint64 IdEvts, TDsdNature Nature);
bool VerifierFCTUEnAuto(const QString &CttModaliteFin, const QString &CttNatureContrat,
                        const QString &CttMotifFin, const QString &CttMotifExclusionDsn);

// The ids of the contracts chained with each contract of IdsContrats ("12" or "12,15"), newest first.
// Every id is checked as a number and reaches the statement as a bound value; a bad one raises.
QStringList RecupererChaineContrats(const QString &CodeDossier, const QString &IdsContrats);
QStringList RecupererChaineContrats(const QString &CodeDossier, qint64 IdContrat);
// A contract of an employee and the one it continues (CTT_I_ACT_PREC, 0 for none).
struct TLienContrat
{
    qint64 Id = 0;
    qint64 Prec = 0;
};
// The chain of contract Id among its employee's contracts ordered newest entry first (the rows
// RecupererChaineContrats reads), newest first; empty when Id is not among them. For callers that read
// the contracts of many employees at once.
QList<qint64> ChaineContrats(const QList<TLienContrat> &Contrats, qint64 Id);
// The exit date of the chain's newest contract and the entry date of its oldest; an unknown contract
// raises EQELException naming it.
QString RecupererDateSortieChaineContrats(const QString &CodeDossier, qint64 IdContrat);
QString RecupererDateEntreeChaineContrats(const QString &CodeDossier, qint64 IdContrat);

} // namespace TGestionDSD
