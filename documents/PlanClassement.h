#pragma once

#include <QStringList>

// The filing-plan functions: the four-letter code every document filed in the store carries. The
// common payroll base's PLAN_CLASSEMENT lists them with their labels and default name masks; the
// supervisor base's holds the cabinet's node and mask of each function it configured.
namespace PlanClassement {

inline const QString Bulletins = QStringLiteral("PEBU");
inline const QString CertificatsTravail = QStringLiteral("PCTR");
inline const QString SoldesToutCompte = QStringLiteral("PSTC");
inline const QString CourriersReprise = QStringLiteral("PECR");
inline const QString ContratsTravail = QStringLiteral("PCDT");
inline const QString DocumentsPersonnalises = QStringLiteral("PEDA");
inline const QString AnnexesImprimees = QStringLiteral("PSDA");

// Every code, in the order of the plan.
inline const QStringList &Codes()
{
    static const QStringList codes{
        QStringLiteral("PEBU"), QStringLiteral("PCTR"), QStringLiteral("PSTC"), QStringLiteral("PECR"),
        QStringLiteral("PCDT"), QStringLiteral("PEDA"), QStringLiteral("PSDA"), QStringLiteral("PDSN"),
        QStringLiteral("PRAP"), QStringLiteral("PDAD"), QStringLiteral("PEJS"), QStringLiteral("PECG"),
        QStringLiteral("PECD"), QStringLiteral("PECB"), QStringLiteral("PECP"), QStringLiteral("PERG"),
        QStringLiteral("PERD"), QStringLiteral("PEAG"), QStringLiteral("PEAD"), QStringLiteral("PEEP"),
        QStringLiteral("PEMO"), QStringLiteral("PFID"), QStringLiteral("PFFI"), QStringLiteral("PRUP"),
        QStringLiteral("PVIR"), QStringLiteral("PETC"), QStringLiteral("PSVG")};
    return codes;
}

} // namespace PlanClassement
