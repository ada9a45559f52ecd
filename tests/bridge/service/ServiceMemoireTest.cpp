#include "bridge/service/ServiceQelPaieMemoire.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// What the in-memory service adds to the contract: removal of a declaration with its records, the
// joining of generation texts, and a clear refusal of what only the DSN components can do.

TEST(ServiceMemoire, RemovingADeclarationRemovesItsRecordsOnly)
{
    TServiceQelPaieMemoire s;
    TDsnDossier d1, d2;
    s.AjouterDsnDossier(d1);
    s.AjouterDsnDossier(d2);
    TVersement v1, v2;
    v1.SetDsnId(d1.Id());
    v2.SetDsnId(d2.Id());
    s.AjouterVersement(v1);
    s.AjouterVersement(v2);
    TPrime p1;
    p1.SetVersementId(v1.Id());
    s.AjouterPrime(p1);

    s.SupprimerDsn(d1);
    EXPECT_FALSE(s.PresenceDsn(d1.Id()));
    EXPECT_TRUE(s.RecupPrimes()->IsEmpty());
    auto restants = s.RecupVersements();
    ASSERT_EQ(restants->Count(), 1);
    EXPECT_EQ(restants->Items(0)->Id(), v2.Id());
}

TEST(ServiceMemoire, GenerationTextsAreJoinedInListOrder)
{
    struct ServiceGenerant : TServiceQelPaieMemoire
    {
        QString GenererDsn(const TDsnDossier &Dsn, bool, const QString &) override { return Dsn.NumOrdre(); }
    } s;
    TQelListe<TDsnDossier> dsns;
    for (const QString &texte : {u"A"_s, u"B"_s}) {
        auto d = std::make_unique<TDsnDossier>();
        d->SetNumOrdre(texte);
        dsns.Add(std::move(d));
    }
    EXPECT_EQ(s.GenererDsns(dsns, true, u"/tmp"_s), u";A;B"_s);
}

TEST(ServiceMemoire, BusinessOperationsAreRefusedByName)
{
    TServiceQelPaieMemoire s;
    try {
        s.ControlerFichiersDsn({u"a.dsn"_s});
        FAIL();
    } catch (const Exception &e) {
        // A one-file list does what the one-file check does.
        EXPECT_EQ(e.Message(),
                  u"Opération non disponible dans le service en mémoire : ControlerFichierDsn"_s);
    }
    EXPECT_THROW(s.CreerEditionHonoraires(1), Exception);
    EXPECT_THROW(s.ValiderFichierDsn(u"a.dsn"_s, true), Exception);
}
