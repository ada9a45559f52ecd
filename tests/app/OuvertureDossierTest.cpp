#include "app/SourcesSuperviseur.h"
#include "core/GestionDSD.h"
#include "tests/core/SuperviseurEssai.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Opening a dossier completes what earlier writes left owed in its settings: the progress rows of a
// period change, a declaration the DSN module could not delete, the documents filed by a payslip
// validation that never finished. Each debt goes once completed.
TEST_F(SuperviseurEssai, LOuvertureDuDossierSoldeCeQuiEstDu)
{
    Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (77, '202401', 1)"_s);
    // A document a payslip points to stays in the store: its list goes without asking the store.
    Dossier(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, DAA_ID) VALUES (1, 1, '20240101', 55)"_s);
    Dossier(
        u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('AVANCEMENT_DU', 'CHANGEMENT;77;202405'), "
        "('DSN_SUPPR_DU_88', '77;202401'), ('GED_DU_essai', '55')"_s);
    QStringList supprimees;
    TGestionDSD::DefinirSuppressionDsn(
        [&](const QString &, const QString &, qint64 IdDsn, qint64 IdAdr, const QString &Periode) {
            supprimees << u"%1/%2/%3"_s.arg(IdDsn).arg(IdAdr).arg(Periode);
        });
    const auto oublier = qScopeGuard([] { TGestionDSD::DefinirSuppressionDsn({}); });
    TSourceTableauBord tableauBord;
    TSourceSuperviseur source(tableauBord);
    EXPECT_FALSE(source.RestaurationEnCours(code));
    EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM PARAM_DOSSIER WHERE PD_CLE IN ('AVANCEMENT_DU', "
                          "'GED_DU_essai') OR PD_CLE LIKE 'DSN_SUPPR_DU_%'"_s),
              u"0"_s);
    EXPECT_EQ(LireSup(u"SELECT GROUP_CONCAT(AD_PERIODE) FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 77"_s),
              u"202405"_s);
    EXPECT_EQ(supprimees, QStringList{u"88/77/202401"_s});
    EXPECT_EQ(LireDossier(u"SELECT DAA_ID FROM BULLETIN"_s), u"55"_s);
}
