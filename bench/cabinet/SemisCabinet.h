#pragma once

// The firm-sized installation the cabinet benchmarks read, on the private server, made once and kept
// across runs: each base set carries a marker table written last, so that a run finds a finished seed
// and reuses it, and a seed cut short is made again. Every value goes to the server bound, many rows a
// statement, inside transactions.
//
// Per size (200 and 2,000 dossiers), a component base "qel_bench_cab<N>" with the cabinet "CAB", the
// dossiers D00001.. (address ids 1..N), 200 collaborators C001..C200 in ten teams (each team with a
// right on a tenth of the dossiers, each collaborator a portfolio of N / 200 of them) and the manager DIR
// with a right on every dossier; and its supervisor base "qel_bench_cab<N>_sup" with three progress rows
// a dossier, the last month current.
//
// Once, the 500-employee dossier: common base "qel_bench_commun" (structure versions, the documents'
// reference data), supervisor base "qel_bench_paie_sup" and payroll base "qel_bench_paie_p500": one
// establishment, 500 employees on open-ended contracts, one payslip of 40 printed lines each in February
// 2025 with its supervisor row.
#include "dal/engines/MariaDBConnexion.h"

#include <QString>

namespace SemisCabinet {

const QString Cabinet = QStringLiteral("CAB");
const QString Directeur = QStringLiteral("DIR");
const QString MotDePasseDirecteur = QStringLiteral("bench-dir"); // a bench base's password only
constexpr int NbCollaborateurs = 200;
constexpr int NbSalaries = 500;
const QString PeriodePaie = QStringLiteral("202502");
const QString CodeDossierPaie = QStringLiteral("p500");
const QString PrefixeDossiers = QStringLiteral("qel_bench_paie_");
const QString BaseCommune = QStringLiteral("qel_bench_commun");
const QString BaseSuperviseurPaie = QStringLiteral("qel_bench_paie_sup");

QString BaseClient(int NbDossiers);
QString BaseSuperviseur(int NbDossiers);

// The cabinet of NbDossiers, seeded unless its marker says it is there; Recreer drops it first.
void SemerCabinet(const TMariaDBParametres &Serveur, int NbDossiers, bool Recreer);
// The 500-employee dossier and its common and supervisor bases, likewise.
void SemerDossierPaie(const TMariaDBParametres &Serveur, bool Recreer);

} // namespace SemisCabinet
