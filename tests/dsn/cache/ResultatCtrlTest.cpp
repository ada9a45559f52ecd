/*
 * Checks how a control result is traced back to the data it concerns. The fixture stores one chain
 * of linked entities in an in-memory service read through a cache; each case then gives a fresh
 * TInfosResultatCtrl a rubric and an identifier, and reads back the entity found and its parents.
 * TrouverComposantRC, which turns a rubric into a component name and a label, needs no stored
 * data.
 */
#include "dsn/cache/ResultatCtrl.h"

#include "bridge/service/ServiceQelPaieMemoire.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One declaration: an establishment, an employee with a contract, its payment with a remuneration
// and a base, a membership with an affiliation.
class ResultatCtrlTest : public ::testing::Test
{
protected:
    ResultatCtrlTest()
    {
        // Parents are stored before their children because each link copies the parent's Id() as
        // it stands at that moment.
        service->Stocker(etab);
        dsn.SetEtablissementId(etab.Id());
        service->Stocker(dsn);
        sal.SetDsnId(dsn.Id());
        // 70 and 80 are link values, not Id() results: the contract meets its employee through
        // SalarieId 70, and the payment meets its contract through ContratId 80, within the same
        // DsnId.
        sal.SetSalarieId(70);
        service->Stocker(sal);
        ct.SetDsnId(dsn.Id());
        ct.SetSalarieId(70);
        ct.SetContratId(80);
        ct.SetEtablissementId(etab.Id());
        service->Stocker(ct);
        vers.SetDsnId(dsn.Id());
        vers.SetContratId(80);
        service->Stocker(vers);
        rem.SetVersementId(vers.Id());
        service->Stocker(rem);
        caisse.SetDsnId(dsn.Id());
        service->Stocker(caisse);
        dcc.SetDeclarationCaisseId(caisse.Id());
        service->Stocker(dcc);
        aff.SetDeclarationContratId(ct.Id());
        aff.SetDeclarationContratCaisseId(dcc.Id());
        service->Stocker(aff);
    }

    // Declared before cache: members are initialised in this order, and cache takes the pointer.
    TServiceQelPaieMemoire *service = new TServiceQelPaieMemoire();
    TCacheQelPaie cache{service, true};
    TEtablissement etab;
    TDsnDossier dsn;
    TDeclarationSalarie sal;
    TDeclarationContrat ct;
    TVersement vers;
    TRemuneration rem;
    TDeclarationCaisse caisse;
    TDeclarationContratCaisse dcc;
    TAffiliationPrev aff;
};

} // namespace

TEST_F(ResultatCtrlTest, ARemunerationLeadsUpToItsEstablishment)
{
    TInfosResultatCtrl infos(&cache);
    infos.TrouverEntiteSegment(u"S21.G00.51.013"_s, rem.Id(), &dsn);
    ASSERT_NE(infos.Rem(), nullptr);
    EXPECT_EQ(infos.Vers()->Id(), vers.Id());
    EXPECT_EQ(infos.CT()->Id(), ct.Id());
    EXPECT_EQ(infos.Sal()->Id(), sal.Id());
    EXPECT_EQ(infos.Etab()->Id(), etab.Id());
    EXPECT_EQ(infos.BlocInt(), 51);
    const TComposantRC comp = TrouverComposantRC(infos.Rubrique());
    EXPECT_EQ(comp.Composant, u"QELLiveGridRem"_s);
    EXPECT_EQ(comp.LabelComp, u"5"_s);
}

TEST_F(ResultatCtrlTest, EachKindStartsAtItsOwnEntity)
{
    // A base that is not one falls back to the declared contract of that identifier.
    TInfosResultatCtrl base(&cache);
    base.TrouverEntiteSegment(u"S21.G00.78.001"_s, ct.Id(), &dsn);
    EXPECT_EQ(base.BA(), nullptr);
    ASSERT_NE(base.CT(), nullptr);
    EXPECT_EQ(base.CT()->Id(), ct.Id());

    TInfosResultatCtrl adhesion(&cache);
    // Block 71 serves two kinds: here the identifier is a membership's, with rubric 002 below it
    // is an affiliation's.
    adhesion.TrouverEntiteSegment(u"S21.G00.71.003"_s, dcc.Id(), &dsn);
    // Compares pointers, so the result must be the cache's own object, not a copy.
    EXPECT_EQ(adhesion.DeclarationContratCaisse(),
              cache.GetDeclarationsContratsCaisses(dsn.Id())->Trouver(dcc.Id()));
    EXPECT_EQ(adhesion.DeclarationCaisse()->Id(), caisse.Id());
    EXPECT_EQ(adhesion.AffCaisse(), nullptr);

    TInfosResultatCtrl affiliation(&cache);
    affiliation.TrouverEntiteSegment(u"S21.G00.71.002"_s, aff.Id(), &dsn);
    ASSERT_NE(affiliation.AffCaisse(), nullptr);
    EXPECT_EQ(affiliation.CT()->Id(), ct.Id());

    TInfosResultatCtrl inconnu(&cache);
    // An unhandled block still keeps its rubric and number, but a valid identifier finds no
    // entity.
    inconnu.TrouverEntiteSegment(u"S21.G00.99.001"_s, rem.Id(), &dsn);
    EXPECT_EQ(QString(inconnu.Rubrique()), u"S21.G00.99.001"_s);
    EXPECT_EQ(inconnu.BlocInt(), 99);
    EXPECT_EQ(inconnu.Rem(), nullptr);

    TInfosResultatCtrl vide(&cache);
    vide.TrouverEntiteSegment(u"  "_s, rem.Id(), &dsn);
    EXPECT_EQ(vide.BlocInt(), 0);
    // Seven characters reach the number conversion, which has no block digits to read; six raise
    // an argument error instead.
    EXPECT_THROW(TInfosResultatCtrl(&cache).TrouverEntiteSegment(u"S21.G00"_s, 1, &dsn), EConvertError);
    EXPECT_THROW(TInfosResultatCtrl(&cache).TrouverEntiteSegment(u"S21.G0"_s, 1, &dsn), EArgumentException);
}

TEST(ComposantRC, RubricThenBlockThenNothing)
{
    EXPECT_EQ(TrouverComposantRC(u"S21.G00.30.001"_s).Composant, u"EditNIR"_s);
    EXPECT_EQ(TrouverComposantRC(u"S21.G00.30.001"_s).LabelComp, u"LabelNIR"_s);
    EXPECT_EQ(TrouverComposantRC(u"S21.G00.06.009"_s).LabelComp, u"0"_s);
    EXPECT_EQ(TrouverComposantRC(u"S21.G93.40.001"_s).Composant, u"QELLiveGridLigneService"_s);
    // Without a match the label is still "0", unlike a row without control, whose label is empty.
    for (const QString &sans : {u"S20.G00.05.001"_s, u"n'importe quoi"_s}) {
        EXPECT_TRUE(TrouverComposantRC(sans).Composant.isEmpty());
        EXPECT_EQ(TrouverComposantRC(sans).LabelComp, u"0"_s);
    }
    // Rows without control give both texts empty.
    EXPECT_TRUE(TrouverComposantRC(u"S21.G00.11.019"_s).LabelComp.isEmpty());
}
