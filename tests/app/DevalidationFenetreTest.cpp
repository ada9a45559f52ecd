#include "app/FormSuperviseurDevalidation.h"
#include "tests/core/SuperviseurEssai.h"
#include "ui/buttons/XPBitBtn.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

class DevalidationFenetre : public SuperviseurEssai
{
protected:
    void SetUp() override
    {
        SuperviseurEssai::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (77, '202401', 0), "
            "(77, '202402', 1)"_s);
        Dossier(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB) VALUES (1, 1, '20240201')"_s);
    }
};

} // namespace

// The resets are offered only while the next period has no payslips; the return only when the
// previous period has a progress row.
TEST_F(DevalidationFenetre, BoutonsSelonLesPeriodesVoisines)
{
    const struct
    {
        QString Periode;
        bool Reinit, Retour;
    } cas[] = {
        {u"202402"_s, true, true},
        {u"202401"_s, false, false}, // February has a payslip
        {u"202312"_s, true, false},  // no progress row for November
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Periode.toStdString());
        TFormSuperviseurDevalidation f(nullptr, c.Periode, 77, code);
        EXPECT_EQ(f.ButtonInvalPeriode->isEnabled(), c.Reinit);
        EXPECT_EQ(f.ButtonChoixPeriode->isEnabled(), c.Reinit);
        EXPECT_EQ(f.ContexteInfoDevalidation->isVisibleTo(&f), !c.Reinit);
        EXPECT_EQ(f.ButtonPeriodePrec->isEnabled(), c.Retour);
    }
}

// The period change asks first: a refusal changes nothing, a yes restarts the dossier on the typed
// period.
TEST_F(DevalidationFenetre, ChangementDePeriodeConfirme)
{
    for (const bool oui : {false, true}) {
        TFormChoixPeriode f(code, 77, nullptr);
        QStringList questions;
        f.Confirmer = [&](const QString &Q) {
            questions << Q;
            return oui;
        };
        f.MaskEditPeriode->setText(u"202405"_s);
        EXPECT_EQ(f.MaskEditPeriode->text(), u"2024/05"_s);
        f.XPBitBtnValider->click();
        EXPECT_EQ(questions.size(), 1);
        EXPECT_EQ(LireSup(u"SELECT GROUP_CONCAT(AD_PERIODE ORDER BY AD_PERIODE) FROM AVANCEMENT_DOSSIER"_s),
                  oui ? u"202405"_s : u"202401,202402"_s);
        EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM BULLETIN"_s), oui ? u"0"_s : u"1"_s);
    }
}
