// The payment frame's validation over the DSN component on the private MariaDB server, with each of its
// statements refused, each commit refused and the link cut before each statement: the rows it saves are
// stored together or not at all, the failure reaches the window, and the edits it could not store are
// stored by the next validation.
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/cadres/FrameArretTravail.h"
#include "dsn/cadres/FrameBordereauCotisation.h"
#include "dsn/cadres/FrameContactDsn.h"
#include "dsn/cadres/FrameContrat.h"
#include "dsn/cadres/FrameEntreprise.h"
#include "dsn/cadres/FrameEtablissement.h"
#include "dsn/cadres/FrameFiscalDsn.h"
#include "dsn/cadres/FrameHonoraires.h"
#include "dsn/cadres/FrameModifContratDsn.h"
#include "dsn/cadres/FrameOrganismeProtection.h"
#include "dsn/cadres/FrameVersementDsn.h"
#include "dsn/cadres/FrameVersementOPS.h"
#include "model/entities/AffilRetraiteATort.h"
#include "model/entities/AssujettissementFiscal.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/Employeur.h"
#include "model/entities/Honoraire.h"
#include "model/entities/Versement.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/dsn/DeclarationPreparee.h"
#include "ui/grids/EditDate.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList TablesATort{u"PERAFFILRETRAITEATORT"_s, u"BASEASSUJRETRAITEATORT"_s,
                              u"BASEASSUJREGVIEILLATORT"_s};

TDateTime Jour(int Annee, int Mois, int J)
{
    return DateSerial::EncodeDate(Annee, Mois, J);
}

// Edits a grid's row as the user leaves it before validating: placed on it, in edit, one value changed.
void Editer(TFrameDsn::TBlocListe &Bloc, qint64 Id, const char *Propriete, const QVariant &Valeur)
{
    TAdapterListeEntites *a = Bloc.Adapter;
    ASSERT_TRUE(a->Locate(Id));
    ASSERT_TRUE(a->Edit());
    a->Classe().Propriete(QString::fromLatin1(Propriete)).Ecrire(*a->Current(), Valeur);
}

// A wrongful base added through the same service after the failure: stored, and read back on a session
// of the test's own; then taken away again. Empty when so, otherwise what went wrong.
QString SauverApres(TServiceQelPaieCT &Service, const TDeclarationEssai &D,
                    const TMariaDBParametres &Parametres)
{
    TBaseAssujRegVieillATort b;
    b.SetVersementId(D.PremierVersementId);
    b.SetCode(u"03"_s);
    Service.AjouterBaseAssujRegVieillATort(b);
    TMariaDBConnexion lecture;
    lecture.Connecter(Parametres);
    TMariaDBResultat r(lecture, u"SELECT 1 FROM `BASEASSUJREGVIEILLATORT` WHERE `Id` = %1"_s.arg(b.Id()),
                       true);
    if (!r.Suivant())
        return u"la base %1 annoncée enregistrée est absente après reconnexion"_s.arg(b.Id());
    lecture.Executer(u"DELETE FROM `BASEASSUJREGVIEILLATORT` WHERE `Id` = %1"_s.arg(b.Id()));
    return {};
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
        Editer(frame->PerAffilRetraiteATort, periode.Id(), "DateFin", QVariant::fromValue(Jour(2023, 6, 30)));
        Editer(frame->BaseAssujRetraiteATort, retraite.Id(), "Montant", 150.0);
        Editer(frame->BaseAssujRegVieillATort, vieillesse.Id(), "Montant", 250.0);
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
    route.SauverApres = [&] { return SauverApres(*service, d, fabrique.FBase.Parametres()); };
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

// The validation of each editing frame of a declaration, the user's edits left pending in its controls
// and grids: with each statement refused, each commit refused and the link cut before each statement,
// what the frame stores is whole or absent, the failure reaches the window, the validation made again
// gives the clean run's tables, and the same service saves afterwards.
TEST(PannesCadres, EveryFramesValidationIsWholeOrAbsentWhateverStepFails)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 1);
    const TMariaDBParametres parametres = fabrique.FBase.Parametres();

    // The rows the roads edit that the test declaration lacks, stored once.
    TAssujettissementFiscal fiscal;
    fiscal.SetDsnId(d.DsnId);
    fiscal.SetCode(u"01"_s);
    fiscal.SetMillesime(2024);
    service->Stocker(fiscal);
    TBeneficiaireHonoraire beneficiaire;
    beneficiaire.SetDsnId(d.DsnId);
    beneficiaire.SetNom(u"Leroy"_s);
    beneficiaire.SetPrenom(u"Anne"_s);
    service->Stocker(beneficiaire);
    TDeclarationArretTravail arret;
    arret.SetDsnId(d.DsnId);
    arret.SetSalarieId(1000);
    service->AjouterDeclarationArret(arret);
    TEtablissementAdresse adresse;
    {
        auto dsn = service->RecupDsnDossier(d.DsnId);
        adresse.SetEtablissementId(dsn->EtablissementId());
    }
    adresse.SetDateDeb(Jour(2023, 3, 1));
    adresse.SetLocalite(u"Lyon"_s);
    service->Stocker(adresse);

    using TCharger = std::function<std::unique_ptr<TFrameDsn>(TCacheQelPaie &, TDsnDossier &)>;
    const auto contrat = [](TCacheQelPaie &C, TDsnDossier &Dsn) {
        return C.GetDeclarationsContrats(Dsn.Id())->Items(0);
    };
    const struct
    {
        const char *Nom;
        QStringList Tables;
        TCharger Charger;
    } routes[] = {
        {"contrat",
         {u"DECLARATIONCONTRAT"_s, u"LISTEDECLARATIONMODIFCONTRAT"_s},
         [&](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameContrat>();
             f->ChargerFrame(&C, &Dsn, contrat(C, Dsn));
             static_cast<QLineEdit *>(f->TrouverControle(u"EditEmploi"_s))->setText(u"Menuisier"_s);
             return f;
         }},
        {"établissement",
         {u"ETABLISSEMENT"_s, u"ETABLISSEMENTADRESSE"_s, u"ETABLISSEMENTPERIODE"_s,
          u"COTISATIONETABLISSEMENT"_s},
         [](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameEtablissement>();
             f->ChargerFrame(&C, &Dsn, C.Etablissements()->Trouver(Dsn.EtablissementId()), false, false);
             f->EditNIC->setText(u"00099"_s);
             f->FrameAdresse()->EditVille->setText(u"Rennes"_s);
             return f;
         }},
        {"arrêt de travail",
         {u"DECLARATIONARRETTRAVAIL"_s},
         [&](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameArretTravail>();
             f->ChargerFrame(&C, C.GetDeclarationsArrets(Dsn.Id())->Trouver(arret.Id()), &Dsn);
             f->ComboBoxMotifDebut->setCurrentIndex(
                 qMax(0, f->ComboBoxMotifDebut->findText(u"01"_s, Qt::MatchStartsWith)));
             f->EditDateDjtp->SetDate(Jour(2024, 2, 9));
             f->EditDateFinPrev->SetDate(Jour(2024, 2, 20));
             return f;
         }},
        {"honoraires",
         {u"BENEFICIAIREHONORAIRE"_s},
         [](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameHonoraires>();
             f->ChargerFrame(&C, &Dsn);
             f->EditNom->setText(u"Leroy-Martin"_s);
             return f;
         }},
        {"organismes de protection",
         {u"DECLARATIONCONTRATCAISSE"_s},
         [](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameOrganismeProtection>();
             f->ChargerFrame(&C, &Dsn, false);
             Editer(f->OC, C.GetDeclarationsContratsCaisses(Dsn.Id())->Items(0)->Id(), "Reference",
                    u"A2-BIS"_s);
             return f;
         }},
        {"modifications du contrat",
         {u"LISTEDECLARATIONMODIFCONTRAT"_s},
         [&](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameModifContratDSN>();
             f->ChargerFrame(&C, contrat(C, Dsn), &Dsn);
             EXPECT_TRUE(f->SelectionnerRubrique(u"S21.G00.41.002"_s));
             TAdapterListeEntites *a = f->Valeurs.Adapter;
             for (const auto &[date, valeur] :
                  {std::pair{u"01/02/2024"_s, u"02"_s}, {u"15/02/2024"_s, u"03"_s}}) {
                 f->XPBitBtnAjouterValeurClick();
                 a->SetTexteCellule(0, a->ItemIndex(), date);
                 a->SetTexteCellule(1, a->ItemIndex(), valeur);
                 a->Update();
             }
             return f;
         }},
        {"entreprise",
         {u"ENTREPRISE"_s, u"ENTREPRISEMILLESIME"_s, u"ETABLISSEMENT"_s, u"ETABLISSEMENTADRESSE"_s},
         [](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameEntreprise>();
             f->ChargerFrame(&C, &Dsn, C.Entreprise());
             f->EditSIREN->setText(u"111222333"_s);
             f->EditEff->setText(u"12"_s);
             return f;
         }},
        {"bordereau de cotisation",
         {u"COTISATIONAGREGEE"_s, u"BORDEREAUCOTISATION"_s},
         [](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameBordereauCotisation>();
             f->ChargerFrame(&C, C.GetDeclarationsContratsCaisses(Dsn.Id())->Items(0), &Dsn, false);
             Editer(f->CotisAgregees, f->CotisAgregees.Adapter->Items(0)->Id(), "Insee", u"75056"_s);
             return f;
         }},
        {"versement OPS",
         {u"VERSEMENTOPS"_s, u"COMPOSANTVERSEMENT"_s},
         [](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameVersementOPS>();
             f->ChargerFrame(&C, &Dsn);
             Editer(f->Versements, f->Versements.Adapter->Items(0)->Id(), "SiretPayeur", u"55210055400011"_s);
             return f;
         }},
        {"contact",
         {u"CONTACTDSN"_s},
         [](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameContactDsn>();
             f->ChargerFrame(&C, &Dsn);
             Editer(f->Contacts, f->Contacts.Adapter->Items(0)->Id(), "Nom", u"Durand Marie"_s);
             return f;
         }},
        {"fiscal",
         {u"ASSUJETTISSEMENTFISCAL"_s},
         [&](TCacheQelPaie &C, TDsnDossier &Dsn) -> std::unique_ptr<TFrameDsn> {
             auto f = std::make_unique<TFrameFiscalDsn>();
             f->ChargerFrame(&C, &Dsn);
             Editer(f->Assujettissements, fiscal.Id(), "Millesime", 2023);
             return f;
         }},
    };

    for (const auto &r : routes) {
        SCOPED_TRACE(r.Nom);
        ConduitePannes::CopierTables(parametres, r.Tables, false);
        std::unique_ptr<TDsnDossier> dsn;
        std::unique_ptr<TCacheQelPaie> cache;
        std::unique_ptr<TFrameDsn> frame;
        ConduitePannes::TRoute route;
        route.Nom = QString::fromUtf8(r.Nom);
        route.Session = u"dsn:"_s;
        route.Echantillon = ConduitePannes::EchantillonCI(3);
        route.Preparer = [&] {
            frame.reset();
            cache.reset();
            ConduitePannes::CopierTables(parametres, r.Tables, true);
            dsn = service->RecupDsnDossier(d.DsnId);
            cache = std::make_unique<TCacheQelPaie>(service.get(), false);
            frame = r.Charger(*cache, *dsn);
        };
        route.Rouler = [&] {
            frame->Valider();
            return true;
        };
        // A rolled back insert still uses up its key.
        route.Empreintes = [&] {
            return ConduitePannes::EmpreintesMariaDB(parametres, r.Tables, {u"Id"_s, u"LigneId"_s});
        };
        route.TransactionsOuvertes = [&] { return ConduitePannes::VerrousRestes(parametres, r.Tables); };
        route.SauverApres = [&] { return SauverApres(*service, d, parametres); };
        route.Terminer = [&] {
            frame.reset();
            cache.reset();
        };
        // The clean run stores the edits.
        route.Preparer();
        const ConduitePannes::TEmpreintes avant = route.Empreintes();
        route.Rouler();
        EXPECT_NE(route.Empreintes(), avant);
        route.Terminer();

        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_GE(rendu.Validations, 1);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
        std::printf("%s: %lld instructions, %lld validations, %d essais\n", r.Nom, rendu.Etapes,
                    rendu.Validations, rendu.Essais);
        ConduitePannes::CopierTables(parametres, r.Tables, true);
    }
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
