// The payment frame's validation over the DSN component on the private MariaDB server, with each of its
// statements refused, each commit refused and the link cut before each statement: the rows it saves are
// stored together or not at all, the failure reaches the window, and the edits it could not store are
// stored by the next validation.
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/cadres/FrameVersementDsn.h"
#include "model/entities/AffilRetraiteATort.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/Versement.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/dsn/DeclarationPreparee.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList TablesATort{u"PERAFFILRETRAITEATORT"_s, u"BASEASSUJRETRAITEATORT"_s,
                              u"BASEASSUJREGVIEILLATORT"_s};

TDateTime Jour(int Annee, int Mois, int J)
{
    return DateSerial::EncodeDate(Annee, Mois, J);
}

} // namespace

// The "Affiliation à tort" and "Maladie/Vieillesse à tort" lists of a payment: a period of wrongful
// affiliation, a base declared for it and a base wrongly declared to a basic scheme, each edited in its
// grid, are posted by the frame's validation in one block.
TEST(PannesCadres, TheWrongfulAffiliationListsOfAPaymentAreWholeOrAbsentWhateverStepFails)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 1);

    // The rows the road edits, stored once; every run starts from these values.
    TPerAffilRetraiteATort periode;
    periode.SetVersementId(d.PremierVersementId);
    periode.SetDateDeb(Jour(2023, 1, 1));
    periode.SetDateFin(Jour(2023, 12, 31));
    service->AjouterPerAffilRetraiteATort(periode);
    TBaseAssujRetraiteATort retraite;
    retraite.SetPerAffilRetraiteATortId(periode.Id());
    retraite.SetCode(u"01"_s);
    retraite.SetDateDebRatt(periode.DateDeb());
    retraite.SetDateFinRatt(periode.DateFin());
    retraite.SetMontant(100);
    service->AjouterBaseAssujRetraiteATort(retraite);
    TBaseAssujRegVieillATort vieillesse;
    vieillesse.SetVersementId(d.PremierVersementId);
    vieillesse.SetCode(u"02"_s);
    vieillesse.SetDateDebRatt(Jour(2024, 2, 1));
    vieillesse.SetDateFinRatt(Jour(2024, 2, 29));
    vieillesse.SetMontant(200);
    service->AjouterBaseAssujRegVieillATort(vieillesse);

    TMariaDBConnexion cnx;
    cnx.Connecter(fabrique.FBase.Parametres());
    std::unique_ptr<TDsnDossier> dsn;
    std::unique_ptr<TCacheQelPaie> cache;
    std::unique_ptr<TFrameVersementDsn> frame;

    ConduitePannes::TRoute route;
    route.Session = u"dsn:"_s;
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    route.Preparer = [&] {
        frame.reset();
        cache.reset();
        service->SauverPerAffilRetraiteATort(periode);
        service->SauverBaseAssujRetraiteATort(retraite);
        service->SauverBaseAssujRegVieillATort(vieillesse);
        dsn = service->RecupDsnDossier(d.DsnId);
        cache = std::make_unique<TCacheQelPaie>(service.get(), false);
        frame = std::make_unique<TFrameVersementDsn>();
        frame->ChargerFrame(cache.get(), cache->GetVersements(d.DsnId)->Trouver(d.PremierVersementId),
                            dsn.get(), false);
        // Each grid's row edited and left pending, as the user leaves them before validating.
        const auto editer = [](TFrameDsn::TBlocListe &Bloc, qint64 Id, const char *Propriete,
                               const QVariant &Valeur) {
            TAdapterListeEntites *a = Bloc.Adapter;
            ASSERT_TRUE(a->Locate(Id));
            ASSERT_TRUE(a->Edit());
            a->Classe().Propriete(QString::fromLatin1(Propriete)).Ecrire(*a->Current(), Valeur);
        };
        editer(frame->PerAffilRetraiteATort, periode.Id(), "DateFin", QVariant::fromValue(Jour(2023, 6, 30)));
        editer(frame->BaseAssujRetraiteATort, retraite.Id(), "Montant", 150.0);
        editer(frame->BaseAssujRegVieillATort, vieillesse.Id(), "Montant", 250.0);
    };
    route.Rouler = [&] {
        frame->Valider();
        return true;
    };
    route.Empreintes = [&] {
        return ConduitePannes::EmpreintesMariaDB(fabrique.FBase.Parametres(), TablesATort);
    };
    route.TransactionsOuvertes = [&] {
        return ConduitePannes::VerrousRestes(fabrique.FBase.Parametres(), TablesATort);
    };
    // A wrongful base added afterwards through the same service is stored.
    route.SauverApres = [&]() -> QString {
        TBaseAssujRegVieillATort b;
        b.SetVersementId(d.PremierVersementId);
        b.SetCode(u"03"_s);
        service->AjouterBaseAssujRegVieillATort(b);
        TMariaDBConnexion lecture;
        lecture.Connecter(fabrique.FBase.Parametres());
        TMariaDBResultat r(lecture, u"SELECT 1 FROM `BASEASSUJREGVIEILLATORT` WHERE `Id` = %1"_s.arg(b.Id()),
                           true);
        if (!r.Suivant())
            return u"la base %1 annoncée enregistrée est absente après reconnexion"_s.arg(b.Id());
        cnx.Executer(u"DELETE FROM `BASEASSUJREGVIEILLATORT` WHERE `Id` = %1"_s.arg(b.Id()));
        return {};
    };
    route.Terminer = [&] {
        frame.reset();
        cache.reset();
    };

    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    // The three rows' saves between the two sessions' begins and commits.
    EXPECT_GE(rendu.Etapes, 7);
    EXPECT_EQ(rendu.Validations, 2);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    // The clean run stored the three edits.
    route.Preparer();
    route.Rouler();
    EXPECT_EQ(service->RecupPerAffilRetraiteATortParDsnId(d.DsnId)->Trouver(periode.Id())->DateFin(),
              Jour(2023, 6, 30));
    EXPECT_EQ(service->RecupBaseAssujRetraiteATortParDsnId(d.DsnId)->Trouver(retraite.Id())->Montant(), 150);
    EXPECT_EQ(service->RecupBaseAssujRegVieillATortParDsnId(d.DsnId)->Trouver(vieillesse.Id())->Montant(),
              250);
    route.Terminer();
}

// A remuneration and its activity both edited and left pending: the validation saves the remuneration
// first, whose save binds its activities anew; the activity's edit is stored too, not dropped.
TEST(PannesCadres, AnActivityEditedUnderItsRemunerationIsStoredByTheValidation)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 1);
    TRemuneration remuneration;
    remuneration.SetVersementId(d.PremierVersementId);
    remuneration.SetTypeRem(u"002"_s);
    remuneration.SetDateDeb(Jour(2024, 2, 1));
    remuneration.SetDateFin(Jour(2024, 2, 29));
    remuneration.SetMontant(1000);
    service->AjouterRemuneration(remuneration);
    TActivite activite;
    activite.SetRemunerationId(remuneration.Id());
    activite.SetTypeAct(u"01"_s);
    activite.SetUnite(u"10"_s);
    activite.SetMesure(100);
    service->AjouterActivite(activite);

    auto dsn = service->RecupDsnDossier(d.DsnId);
    TCacheQelPaie cache(service.get(), false);
    TFrameVersementDsn frame;
    frame.ChargerFrame(&cache, cache.GetVersements(d.DsnId)->Trouver(d.PremierVersementId), dsn.get(), false);
    ASSERT_TRUE(frame.Rem.Adapter->Locate(remuneration.Id()));
    ASSERT_TRUE(frame.Rem.Adapter->Edit());
    static_cast<TRemuneration *>(frame.Rem.Adapter->Current())->SetMontant(1100);
    ASSERT_TRUE(frame.Activite.Adapter->Locate(activite.Id()));
    ASSERT_TRUE(frame.Activite.Adapter->Edit());
    static_cast<TActivite *>(frame.Activite.Adapter->Current())->SetMesure(110);
    frame.Valider();
    EXPECT_EQ(service->RecupRemunerationsParDsnId(d.DsnId)->Trouver(remuneration.Id())->Montant(), 1100);
    EXPECT_EQ(service->RecupActivitesParDsnId(d.DsnId)->Trouver(activite.Id())->Mesure(), 110);
}
