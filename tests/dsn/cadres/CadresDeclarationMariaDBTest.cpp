#include "base/Hooks.h"
#include "dal/NormeDsn.h"
#include "dal/engines/MariaDBConnexion.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cache/ResultatCtrl.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/cadres/FormGestionLieuxTravail.h"
#include "dsn/cadres/FrameBordereauCotisation.h"
#include "dsn/cadres/FrameContactDsn.h"
#include "dsn/cadres/FrameContrat.h"
#include "dsn/cadres/FrameDeclDestinataire.h"
#include "dsn/cadres/FrameEntreprise.h"
#include "dsn/cadres/FrameEtablissement.h"
#include "dsn/cadres/FrameFiscalDsn.h"
#include "dsn/cadres/FrameHonoraires.h"
#include "dsn/cadres/FrameLieuTravail.h"
#include "dsn/cadres/FrameModifContratDsn.h"
#include "dsn/cadres/FrameOrganismeProtection.h"
#include "dsn/cadres/FrameVersementDsn.h"
#include "dsn/cadres/FrameVersementOPS.h"
#include "model/entities/AffilRetraiteATort.h"
#include "model/entities/ArretTravail.h"
#include "model/entities/AssujettissementFiscal.h"
#include "model/entities/Caisse.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Cotisations.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/Employeur.h"
#include "model/entities/ListeDeclarationModifContrat.h"
#include "model/entities/Versement.h"
#include "tests/app/BoitesEssai.h"
#include "tests/dsn/DeclarationPreparee.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditChoixListe.h"
#include "ui/grids/EditDate.h"
#include "ui/grids/EditMonnaie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

// The frames of the declaration's blocks over the service of the DSN assemblies on a dossier base of
// the private MariaDB server, on the declaration of the DSN components' tests with its organisms:
// what a frame saves is what a new read of the base gives back, and what it refuses is not stored.
class CadresMariaDB : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(Fabrique.FBase);
        Service = DeclarationEnPreparation(Fabrique, D, 1);
        Dsn = Service->RecupDsnDossier(D.DsnId);
        Cache = std::make_unique<TCacheQelPaie>(Service.get(), false);
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { Messages.append(Texte); });
        // The first line of every chooser, unless a test says otherwise.
        TFrameDsn::Choisisseur = [this](const QStringList &Lignes, QString &Code) {
            Choix = Lignes;
            const QString ligne = LigneChoisie.isEmpty() ? Lignes.first() : LigneChoisie;
            Code = ligne.section(u'=', 0, 0);
            return true;
        };
    }
    void TearDown() override
    {
        TFrameDsn::Choisisseur = {};
        TFrameDsn::SurInformation = {};
        Hooks::DefinirMessageOK({});
    }

    // Asks the exception's message of Action; empty when nothing was raised.
    static QString Refus(const std::function<void()> &Action)
    {
        try {
            Action();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }

    // The results of a new control run of the declaration on the rubrics starting with Prefixe, as
    // "rubric/target".
    QStringList Controle(const QString &Prefixe)
    {
        Service->ControlerDsn(*Service->RecupDsnDossier(D.DsnId));
        QStringList resultats;
        const auto liste = Service->RecupResultatCtrlsParDsnId(D.DsnId);
        for (const TResultatCtrl *r : *liste)
            if (r->Segment().startsWith(Prefixe))
                resultats << r->Segment() + u'/' + QString::number(r->CibleId());
        return resultats;
    }
    // A stored row of a list read anew, as "type amount excluded" (the properties of those names), or
    // "absente".
    template<class L>
    static QString Stockee(const L &Liste, qint64 Id, const QString &Type,
                           const QString &Montant = u"Montant"_s)
    {
        for (const auto *e : *Liste)
            if (e->Id() == Id) {
                const TClasseEntite &c = e->ClasseEntite();
                const TProprieteEntite *exclure = c.TrouverPropriete(u"Exclure");
                return u"%1 %2 %3"_s.arg(c.Propriete(Type).Lire(*e).toString())
                    .arg(c.Propriete(Montant).Lire(*e).toDouble())
                    .arg(int(exclure && exclure->Lire(*e).toBool()));
            }
        return u"absente"_s;
    }
    TVersement *Versement() const { return Cache->GetVersements(D.DsnId)->Trouver(D.PremierVersementId); }
    // A contract's stored changes as "rubric:dated values", in the rubrics' order, joined by " | ".
    std::string ChangementsStockes(qint64 ContratId) const
    {
        QStringList stockes;
        const auto listes = Service->RecupListeDeclarationModifContratsParDsnId(D.DsnId);
        for (const TListeDeclarationModifContrat *l : *listes)
            if (l->DeclarationContratId() == ContratId)
                stockes << l->Rubrique() + u':' + l->DateValeurs();
        stockes.sort();
        return stockes.join(u" | "_s).toStdString();
    }
    // Runs Sql on the test's base through a session of its own.
    void ExecuterSql(const QString &Sql) const
    {
        TMariaDBConnexion cnx;
        cnx.Connecter(Fabrique.FBase.Parametres());
        cnx.Executer(Sql);
    }
    static TDateTime Jour(int J) { return DateSerial::EncodeDate(2024, 2, J); }

    FabriqueServiceMariaDB Fabrique;
    std::unique_ptr<TServiceQelPaieCT> Service;
    TDeclarationEssai D;
    std::unique_ptr<TDsnDossier> Dsn;
    std::unique_ptr<TCacheQelPaie> Cache;
    QStringList Messages;
    QStringList Choix;
    QString LigneChoisie;
};

// The norm of the tests gives no recipient codes: adding offers an empty list and stores nothing; a
// declared recipient is shown with its code and deleted on Yes.
TEST_F(CadresMariaDB, RecipientsAreAddedFromTheNormAndDeleted)
{
    TDeclarationDestinataire dest;
    dest.SetDsnId(D.DsnId);
    dest.SetCode(u"P0942"_s);
    Service->Stocker(dest);
    TFrameDeclDestinataire frame;
    frame.ChargerFrame(Cache.get(), Dsn.get());
    ASSERT_EQ(frame.Destinataires.Adapter->Count(), 1);
    EXPECT_TRUE(frame.Destinataires.Adapter->TexteCellule(0, 0).startsWith(u"P0942"_s));
    EXPECT_TRUE(frame.Destinataires.Adapter->CelluleLectureSeule(0, 0));
    frame.XPBitBtnAjoutDeclDestinataireClick();
    EXPECT_EQ(Messages, QStringList{u"La liste est vide !"_s});
    EXPECT_EQ(Service->RecupDeclarationDestinatairesParDsnId(D.DsnId)->Count(), 1);
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.XPBitBtnSupprDeclDestinataireClick();
    EXPECT_TRUE(Service->RecupDeclarationDestinatairesParDsnId(D.DsnId)->IsEmpty());
    EXPECT_FALSE(frame.Destinataires.Supprimer->isEnabled());
}

TEST_F(CadresMariaDB, AContactWithoutNameIsRefusedAndNotStored)
{
    TFrameContactDsn frame;
    frame.ChargerFrame(Cache.get(), Dsn.get());
    ASSERT_EQ(frame.Contacts.Adapter->Count(), 1);
    frame.XPBitBtnAjoutClick();
    auto *nouveau = static_cast<TContactDsn *>(frame.Contacts.Adapter->Current());
    nouveau->SetTel(u"0102030405"_s);
    frame.Contacts.Adapter->Post();
    EXPECT_EQ(Refus([&] { frame.Valider(); }), u"Le nom et le prénom doivent être renseignés."_s);
    // Nor can another one be added meanwhile.
    EXPECT_EQ(Refus([&] { frame.XPBitBtnAjoutClick(); }), u"Le nom et le prénom doivent être renseignés."_s);
    EXPECT_EQ(Service->RecupContactDsnsParDsnId(D.DsnId)->Count(), 1);
    nouveau->SetNom(u"Durand Marie"_s);
    frame.Valider();
    EXPECT_EQ(Service->RecupContactDsnsParDsnId(D.DsnId)->Count(), 2);

    // A known contact is copied; the dossier's list is read once for the frame's lifetime.
    frame.XPBitBtnAjoutExistantClick();
    frame.ChargerFrame(Cache.get(), Dsn.get());
    frame.XPBitBtnAjoutExistantClick();
    EXPECT_EQ(frame.NbLecturesRecherche(), 1);
    auto contacts = Service->RecupContactDsnsParDsnId(D.DsnId);
    ASSERT_EQ(contacts->Count(), 4);
    EXPECT_EQ(contacts->Items(3)->Nom(), contacts->Items(0)->Nom());
}

// A validation whose transaction fails stores nothing, and the rows it had added are new again: a
// second validation adds them instead of taking them for stored.
TEST_F(CadresMariaDB, RowsAddedInARolledBackValidationAreAddedAgain)
{
    TFrameContactDsn frame;
    frame.ChargerFrame(Cache.get(), Dsn.get());
    TAdapterListeEntites *a = frame.Contacts.Adapter;
    const auto ajouter = a->Ajouter;
    // Both rows wait unstored for the validation.
    a->Ajouter = nullptr;
    for (const QString &nom : {u"Durand Marie"_s, u"Martin Paul"_s}) {
        a->Append();
        static_cast<TContactDsn *>(a->Current())->SetNom(nom);
        a->Post();
    }
    int appels = 0;
    a->Ajouter = [&](TEntiteId &E) {
        ajouter(E);
        if (++appels == 2)
            throw Exception(u"Base indisponible"_s);
    };
    EXPECT_EQ(Refus([&] { frame.Valider(); }), u"Base indisponible"_s);
    EXPECT_EQ(Service->RecupContactDsnsParDsnId(D.DsnId)->Count(), 1);
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ(a->Items(1)->Id(), 0);
    EXPECT_EQ(a->Items(2)->Id(), 0);

    a->Ajouter = ajouter;
    frame.Valider();
    auto contacts = Service->RecupContactDsnsParDsnId(D.DsnId);
    ASSERT_EQ(contacts->Count(), 3);
    EXPECT_EQ(contacts->Items(1)->Nom(), u"Durand Marie"_s);
    EXPECT_EQ(contacts->Items(2)->Nom(), u"Martin Paul"_s);
}

TEST_F(CadresMariaDB, TaxLinesAreStoredWhenPostedWithAChange)
{
    TFrameFiscalDsn frame;
    frame.ChargerFrame(Cache.get(), Dsn.get());
    frame.XPBitBtnAjouterAssujettissementClick();
    TAdapterListeEntites *a = frame.Assujettissements.Adapter;
    ASSERT_TRUE(a->Edit());
    static_cast<TAssujettissementFiscal *>(a->Current())->SetCode(u"01"_s);
    static_cast<TAssujettissementFiscal *>(a->Current())->SetMillesime(2024);
    frame.Valider();
    auto stockes = Service->RecupAssujettissementFiscalsParDsnId(D.DsnId);
    ASSERT_EQ(stockes->Count(), 1);
    EXPECT_EQ(stockes->Items(0)->Code(), u"01"_s);
    EXPECT_EQ(stockes->Items(0)->Millesime(), 2024);
}

// Attaching a second contract of a fund already declared reuses its fund declaration; detaching the
// second removes its membership only, detaching the last removes the fund declaration too. Contracts
// of another establishment and URSSAF contracts are never offered.
TEST_F(CadresMariaDB, OrganismsAttachAndDetachFundContracts)
{
    auto etabs = Service->RecupEtablissements();
    const qint64 etabId = Dsn->EtablissementId();
    TCaisse prevoyance;
    prevoyance.SetLibelle(u"PREVOYANCE"_s);
    prevoyance.SetTypeCaisseStr(u"09"_s);
    prevoyance.SetOpsId(u"P0001"_s);
    Service->Stocker(prevoyance);
    TCaisse urssaf;
    urssaf.SetLibelle(u"URSSAF"_s);
    urssaf.SetTypeCaisseStr(u"14"_s);
    Service->Stocker(urssaf);
    const auto contrat = [&](const TCaisse &Caisse, qint64 Etab, const QString &Ref) {
        TContratCaisse ct;
        ct.SetCaisseId(Caisse.Id());
        ct.SetEtablissementId(Etab);
        ct.SetReference(Ref);
        ct.SetLibelle(u"Contrat "_s + Ref);
        Service->Stocker(ct);
        return ct.Id();
    };
    const qint64 premier = contrat(prevoyance, etabId, u"A1"_s);
    const qint64 second = contrat(prevoyance, etabId, u"A2"_s);
    contrat(prevoyance, etabId + 1000, u"AUTRE"_s);
    contrat(urssaf, etabId, u"U1"_s);

    TFrameOrganismeProtection frame;
    frame.ChargerFrame(Cache.get(), Dsn.get(), false);
    ASSERT_EQ(frame.OC.Adapter->Count(), 1);
    const int caissesAvant = Service->RecupDeclarationCaissesParDsnId(D.DsnId)->Count();
    LigneChoisie = QString::number(premier) + u"="_s;
    frame.AjouterOrganisme(true);
    EXPECT_EQ(Choix.size(), 2);
    EXPECT_FALSE(Choix.join(u'|').contains(u"AUTRE"_s));
    EXPECT_FALSE(Choix.join(u'|').contains(u"U1"_s));
    LigneChoisie = QString::number(second) + u"="_s;
    frame.AjouterOrganisme(true);
    EXPECT_EQ(Choix.size(), 1);
    EXPECT_EQ(Service->RecupDeclarationCaissesParDsnId(D.DsnId)->Count(), caissesAvant + 1);
    ASSERT_EQ(frame.OC.Adapter->Count(), 3);
    auto dccs = Service->RecupDeclarationContratCaissesParDsnId(D.DsnId);
    EXPECT_EQ(dccs->Count(), 3);
    EXPECT_EQ(dccs->Items(2)->PersonnelCouvert(), u"01"_s);
    EXPECT_FALSE(dccs->Items(2)->IdTech().isEmpty());

    // The grid's texts of the fund are saved on the fund declaration.
    frame.OC.Adapter->Locate(dccs->Items(2)->Id());
    ASSERT_TRUE(frame.OC.Adapter->Edit());
    static_cast<TDeclarationContratCaisse *>(frame.OC.Adapter->Current())->SetReference(u"A2-BIS"_s);
    frame.Valider();
    EXPECT_EQ(Service->RecupDeclarationContratCaissesParDsnId(D.DsnId)->Items(2)->Reference(), u"A2-BIS"_s);

    for (int n : {2, 1}) {
        frame.OC.Adapter->Locate(Service->RecupDeclarationContratCaissesParDsnId(D.DsnId)->Items(n)->Id());
        BoitesEssai::RepondreBoite(u"&Oui"_s);
        frame.SupprimerEnregistrement(frame.OC.Adapter);
        EXPECT_EQ(Service->RecupDeclarationContratCaissesParDsnId(D.DsnId)->Count(), n);
        EXPECT_EQ(Service->RecupDeclarationCaissesParDsnId(D.DsnId)->Count(),
                  caissesAvant + (n == 2 ? 1 : 0));
    }
}

TEST_F(CadresMariaDB, PaymentComponentsAreStoredAndTheComputedAmountTakenBack)
{
    TFrameVersementOPS frame;
    frame.ChargerFrame(Cache.get(), Dsn.get());
    ASSERT_EQ(frame.Versements.Adapter->Count(), 1);
    // A payment to a complementary organism shows its components; its amount is their total.
    EXPECT_FALSE(frame.Composants.Groupe->isHidden());
    frame.XpBitBtnAjouterComposantVersementClick();
    TAdapterListeEntites *c = frame.Composants.Adapter;
    ASSERT_TRUE(c->Edit());
    static_cast<TComposantVersement *>(c->Current())->SetMontant(40.25);
    frame.Valider();
    auto composants = Service->RecupComposantVersementsParDsnId(D.DsnId);
    ASSERT_EQ(composants->Count(), 1);
    EXPECT_DOUBLE_EQ(composants->Items(0)->Montant(), 40.25);
    EXPECT_EQ(frame.Versements.Adapter->TexteCellule(5, 0), u"40,25"_s);
    // The bank missing is said at each load.
    EXPECT_TRUE(Messages.contains(u"Aucune banque existante à ajouter"_s));

    // "Aide", between the payments' add and delete buttons, tells the two ways of quarterly payments.
    QStringList aides;
    TFrameDsn::SurInformation = [&aides](const QString &Texte, TMsgDlgType) { aides << Texte; };
    auto *aide = frame.findChild<TXPBitBtn *>(u"XPBitBtnAide"_s);
    ASSERT_NE(aide, nullptr);
    EXPECT_EQ(aide->toolTip(), u"Aide"_s);
    EXPECT_EQ(frame.Versements.Panel->layout()->indexOf(aide), 1);
    aide->click();
    ASSERT_EQ(aides.size(), 1);
    EXPECT_TRUE(
        aides[0].startsWith(u"Nous vous rappelons que dans le cadre de la DSN, la norme autorise deux "
                            "façons d'effectuer les versements trimestriels : \r\n - Soit dans les "
                            "déclarations tous les mois"_s));
    EXPECT_EQ(aides[0].count(u"\r\n"_s), 2);
}

// The contribution follows base and rate (halves to even); an incomplete one is refused at
// validation, and moving to another slip is refused with it, before anything is stored.
TEST_F(CadresMariaDB, SlipsComputeTheContributionAndRefuseAnIncompleteOne)
{
    auto dccs = Cache->GetDeclarationsContratsCaisses(D.DsnId);
    TFrameBordereauCotisation frame;
    frame.ChargerFrame(Cache.get(), dccs->Items(0), Dsn.get(), false);
    ASSERT_EQ(frame.Bordereaux.Adapter->Count(), 1);
    TAdapterListeEntites *c = frame.CotisAgregees.Adapter;
    ASSERT_EQ(c->Count(), 2);
    EXPECT_EQ(frame.Bordereaux.Adapter->TexteCellule(3, 0), u"122,00"_s);
    auto *ca = static_cast<TCotisationAgregee *>(c->Items(0));
    for (const auto &[base, taux, attendu] : {std::tuple{1234.56, 7.3, 90.0}, std::tuple{10.0, 25.0, 2.0}}) {
        c->SetItemIndex(0);
        ca->SetAssMontant(base);
        c->SurCelluleModifiee(4, *ca);
        ca->SetCotTaux(taux);
        c->SurCelluleModifiee(5, *ca);
        EXPECT_DOUBLE_EQ(ca->CotMontant(), attendu);
    }
    // Adding validates first: the edited line is stored.
    frame.XPBitBtnAjoutCotisAgregeesClick();
    EXPECT_EQ(c->Count(), 3);
    EXPECT_DOUBLE_EQ(Service->RecupCotisationAgregeesParDsnId(D.DsnId)->Trouver(ca->Id())->CotMontant(), 2.0);
    ca->SetInsee(u"75056"_s);
    EXPECT_EQ(Refus([&] { frame.Valider(); }), u"Une cotisation n'est pas correctement renseignée."_s);
    // Nothing of the refused validation was stored, the other edited line included.
    auto stockees = Service->RecupCotisationAgregeesParDsnId(D.DsnId);
    EXPECT_EQ(stockees->Count(), 2);
    EXPECT_TRUE(stockees->Trouver(ca->Id())->Insee().isEmpty());
    EXPECT_EQ(c->Current(), c->Items(2));
    auto *nouvelle = static_cast<TCotisationAgregee *>(c->Items(2));
    nouvelle->SetCode(u"001"_s);
    nouvelle->SetAssQual(u"920"_s);
    frame.Valider();
    stockees = Service->RecupCotisationAgregeesParDsnId(D.DsnId);
    EXPECT_EQ(stockees->Count(), 3);
    EXPECT_EQ(stockees->Trouver(ca->Id())->Insee(), u"75056"_s);
}

TEST_F(CadresMariaDB, TheEstablishmentAndItsAddressAreSavedInOneValidation)
{
    TEtablissementAdresse mars, juin;
    for (auto [adresse, mois, ville] : {std::tuple{&mars, 3, u"Lyon"_s}, std::tuple{&juin, 6, u"Nantes"_s}}) {
        adresse->SetEtablissementId(Dsn->EtablissementId());
        adresse->SetDateDeb(DateSerial::EncodeDate(2023, mois, 1));
        adresse->SetLocalite(ville);
        Service->Stocker(*adresse);
    }
    TEtablissement *etab = Cache->Etablissements()->Trouver(Dsn->EtablissementId());
    TFrameEtablissement frame;
    frame.ChargerFrame(Cache.get(), Dsn.get(), etab, false, false);
    // February 2024: the June address, the latest one in force.
    EXPECT_EQ(frame.FrameAdresse()->EditVille->text(), u"Nantes"_s);
    ASSERT_NE(frame.EtablissementPeriode(), nullptr);
    EXPECT_EQ(Service->RecupEtablissementPeriodes()->Count(), 1);
    EXPECT_FALSE(frame.CotisEtab.Groupe->isHidden());
    ASSERT_EQ(frame.CotisEtab.Adapter->Count(), 1);
    EXPECT_NE(frame.TrouverControle(u"TMSFMXEditDistributionEtranger"_s), nullptr);

    frame.EditNIC->setText(u"00099"_s);
    frame.FrameAdresse()->EditVille->setText(u"Rennes"_s);
    // The line of the fixture has no dates: once changed, validation refuses it and stores nothing.
    auto *ligne = static_cast<TCotisationEtablissement *>(frame.CotisEtab.Adapter->Items(0));
    ligne->SetIdCrmReg(u"CRM1"_s);
    EXPECT_EQ(Refus([&] { frame.Valider(); }), u"Une cotisation n'est pas correctement renseignée."_s);
    EXPECT_EQ(Service->RecupEtablissements()->Trouver(etab->Id())->Nic(), u"00011"_s);
    ligne->SetDateDebRatt(DateSerial::EncodeDate(2024, 2, 1));
    ligne->SetDateFinRatt(DateSerial::EncodeDate(2024, 2, 29));
    frame.Valider();
    EXPECT_EQ(Service->RecupEtablissements()->Trouver(etab->Id())->Nic(), u"00099"_s);
    EXPECT_EQ(Service->RecupEtablissementAdresses()->Trouver(juin.Id())->Localite(), u"Rennes"_s);
    EXPECT_DOUBLE_EQ(Service->RecupCotisationEtablissementsParDsnId(D.DsnId)->Items(0)->DateDebRatt(),
                     DateSerial::EncodeDate(2024, 2, 1));
}

TEST_F(CadresMariaDB, TheCompanyKeepsItsHeadcountForTheYearAndItsHeadEstablishment)
{
    TFrameEntreprise frame;
    frame.ChargerFrame(Cache.get(), Dsn.get(), Cache->Entreprise());
    ASSERT_NE(frame.EntrepriseMillesime(), nullptr);
    EXPECT_EQ(frame.EntrepriseMillesime()->Millesime(), 2024);
    EXPECT_TRUE(frame.FrameEtablissement()->PanelEntete->isHidden());
    // At company level the foreign distribution code carries the company block's name.
    EXPECT_NE(frame.TrouverControle(u"EditDistributionEtranger"_s), nullptr);
    frame.EditSIREN->setText(u"111222333"_s);
    frame.EditEff->setText(u"12"_s);
    EXPECT_TRUE(frame.EditEff->hasAcceptableInput());
    frame.Valider();
    EXPECT_EQ(Service->RecupEntreprise()->Siren(), u"111222333"_s);
    auto millesimes = Service->RecupEntrepriseMillesimes();
    ASSERT_EQ(millesimes->Count(), 1);
    EXPECT_EQ(millesimes->Items(0)->Effectif(), 12);
    frame.ActionAjouterCpltOeth();
    ASSERT_TRUE(frame.CpltOeth.Adapter->Edit());
    static_cast<TCpltOeth *>(frame.CpltOeth.Adapter->Current())->SetNbBoeth(1.5);
    frame.Valider();
    auto complements = Service->RecupCpltOethsParDsnId(D.DsnId);
    ASSERT_EQ(complements->Count(), 1);
    EXPECT_DOUBLE_EQ(complements->Items(0)->NbBoeth(), 1.5);
    // A complement is deleted by its identifier.
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.ActionSupprimerCpltOeth();
    EXPECT_TRUE(Service->RecupCpltOethsParDsnId(D.DsnId)->IsEmpty());
}

// Shown at their smallest, the establishment's information rows keep the height their controls need,
// at company level (fewer rows) as on the establishment's own frame.
TEST_F(CadresMariaDB, TheEstablishmentsInformationRowsAreNeverSquashed)
{
    TFrameEntreprise entreprise;
    entreprise.ChargerFrame(Cache.get(), Dsn.get(), Cache->Entreprise());
    TFrameEtablissement etablissement;
    etablissement.ChargerFrame(Cache.get(), Dsn.get(),
                               Cache->Etablissements()->Trouver(Dsn->EtablissementId()), false, false);
    for (QWidget *frame : {static_cast<QWidget *>(&entreprise), static_cast<QWidget *>(&etablissement)}) {
        frame->resize(frame->minimumSizeHint());
        frame->show();
        frame->layout()->activate();
        QGroupBox *infos = frame == &entreprise ? entreprise.FrameEtablissement()->GroupBoxInfos
                                                : etablissement.GroupBoxInfos;
        int controles = 0;
        for (QWidget *w : infos->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible() || qobject_cast<QLabel *>(w))
                continue;
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
            ++controles;
        }
        EXPECT_GE(controles, 3);
    }
}

TEST_F(CadresMariaDB, AFeeBeneficiaryIsStoredOnceItsIdentityIsComplete)
{
    TFrameHonoraires frame;
    frame.ChargerFrame(Cache.get(), Dsn.get());
    frame.XPBitBtnAjouterBeneficiaireClick();
    frame.EditNom->setText(u"Leroy"_s);
    EXPECT_FALSE(frame.Remunerations.Ajouter->isEnabled());
    EXPECT_EQ(Refus([&] { frame.Valider(); }),
              u"Vous devez renseigner le nom et le prénom, ou le SIREN, le NIC et la raison sociale."_s);
    EXPECT_TRUE(Service->RecupBeneficiaireHonorairesParDsnId(D.DsnId)->IsEmpty());
    frame.EditPrenom->setText(u"Anne"_s);
    frame.ControleCleClic();
    auto stockes = Service->RecupBeneficiaireHonorairesParDsnId(D.DsnId);
    ASSERT_EQ(stockes->Count(), 1);
    EXPECT_EQ(stockes->Items(0)->Prenom(), u"Anne"_s);
    EXPECT_TRUE(frame.Remunerations.Ajouter->isEnabled());
    frame.AjouterHonoraire(THonoraire::thRemuneration);
    auto honoraires = Service->RecupHonorairesParDsnId(D.DsnId);
    ASSERT_EQ(honoraires->Count(), 1);
    EXPECT_EQ(honoraires->Items(0)->TypeHonoraire(), u"43"_s);
    EXPECT_EQ(honoraires->Items(0)->BeneficiaireHonoraireId(), stockes->Items(0)->Id());
    // The known beneficiaries exclude those declared, compared regardless of case and blanks.
    frame.XPBitBtnAjoutExistantClick();
    EXPECT_TRUE(Messages.contains(u"Aucun bénéficiaire existant à ajouter"_s));
}

// A declaration that is not being prepared shows every frame without its add buttons.
TEST_F(CadresMariaDB, EveryFrameIsReadOnlyOutsideState10)
{
    Dsn->SetEtat(20);
    auto *dcc = Cache->GetDeclarationsContratsCaisses(D.DsnId)->Items(0);
    TEtablissement *etab = Cache->Etablissements()->Trouver(Dsn->EtablissementId());
    TFrameContactDsn contacts;
    TFrameDeclDestinataire destinataires;
    TFrameFiscalDsn fiscal;
    TFrameOrganismeProtection organismes;
    TFrameVersementOPS versements;
    TFrameBordereauCotisation bordereaux;
    TFrameEtablissement etablissement;
    TFrameHonoraires honoraires;
    contacts.ChargerFrame(Cache.get(), Dsn.get());
    destinataires.ChargerFrame(Cache.get(), Dsn.get());
    fiscal.ChargerFrame(Cache.get(), Dsn.get());
    organismes.ChargerFrame(Cache.get(), Dsn.get(), false);
    versements.ChargerFrame(Cache.get(), Dsn.get());
    bordereaux.ChargerFrame(Cache.get(), dcc, Dsn.get(), false);
    etablissement.ChargerFrame(Cache.get(), Dsn.get(), etab, false, false);
    honoraires.ChargerFrame(Cache.get(), Dsn.get());
    const std::pair<const char *, const TFrameDsn::TBlocListe *> blocs[] = {
        {"contacts", &contacts.Contacts},          {"destinataires", &destinataires.Destinataires},
        {"fiscal", &fiscal.Assujettissements},     {"OC", &organismes.OC},
        {"versements", &versements.Versements},    {"bordereaux", &bordereaux.Bordereaux},
        {"cotisations", &etablissement.CotisEtab}, {"beneficiaires", &honoraires.Beneficiaires},
    };
    for (const auto &[nom, bloc] : blocs) {
        SCOPED_TRACE(nom);
        EXPECT_FALSE(bloc->Ajouter->isEnabled() && bloc->Panel->isEnabled());
        EXPECT_FALSE(bloc->Supprimer->isEnabled());
        EXPECT_TRUE(bloc->Adapter->Count() == 0 || bloc->Adapter->CelluleLectureSeule(1, 0));
    }
    EXPECT_TRUE(etablissement.XPBitBtnAnnulerSaisie->isHidden());
    EXPECT_FALSE(etablissement.GroupBoxInfos->isEnabled());
}

// The payment frame writes its header back (an entered amount cleared is no amount), refuses a
// payment without date, gives new lines their defaults, and stores a liable base only once it is
// complete: validation refuses it until then and stores nothing of it.
TEST_F(CadresMariaDB, APaymentKeepsItsHeaderAndStoresCompleteLines)
{
    auto *versement = Cache->GetVersements(D.DsnId)->Trouver(D.PremierVersementId);
    ASSERT_NE(versement, nullptr);
    TFrameVersementDsn frame;
    frame.ChargerFrame(Cache.get(), versement, Dsn.get(), false);
    EXPECT_TRUE(frame.GroupBoxVersement->isEnabled());
    EXPECT_GT(frame.Rem.Adapter->Count(), 0);
    const int bases = frame.BaseAssujettie.Adapter->Count();

    frame.EditMonnaieFiscal->setText(u"1 234,50"_s);
    frame.EditMonnaieVerse->clear();
    frame.Valider();
    auto relu = Service->RecupVersementsParDsnId(D.DsnId);
    const TVersement *stocke = relu->Trouver(D.PremierVersementId);
    ASSERT_NE(stocke, nullptr);
    EXPECT_DOUBLE_EQ(double(stocke->NetFiscalSaisi()), 1234.5);
    EXPECT_FALSE(stocke->NetVerseSaisi().ContientValeur());

    // A bonus of the declaration's month, paid on the payment's date.
    frame.XPBitBtnAjoutPrimeClick();
    auto *prime = static_cast<TPrime *>(frame.Prime.Adapter->Current());
    ASSERT_NE(prime, nullptr);
    EXPECT_EQ(prime->DateDebRatt(), DateSerial::EncodeDate(2024, 2, 1));
    EXPECT_EQ(prime->DateFinRatt(), DateSerial::EncodeDate(2024, 2, 29));
    EXPECT_EQ(prime->DateVersOrigine(), versement->Date());

    // A liable base without its end date is refused and stays unstored.
    const int stockees = int(Service->RecupBaseAssujettiesParDsnId(D.DsnId)->Count());
    frame.XPBitBtnAjoutBAClick();
    auto *base = static_cast<TBaseAssujettie *>(frame.BaseAssujettie.Adapter->Current());
    ASSERT_NE(base, nullptr);
    base->SetCode(u"03"_s);
    base->SetDateFinRatt(0);
    EXPECT_EQ(Refus([&] { frame.Valider(); }), u"Une base assujettie n'est pas correctement renseignée."_s);
    EXPECT_EQ(frame.PageControlVersement->currentWidget(), frame.TabItemGestionBaseAssujettie);
    EXPECT_EQ(Service->RecupBaseAssujettiesParDsnId(D.DsnId)->Count(), stockees);
    base->SetDateFinRatt(DateSerial::EncodeDate(2024, 2, 29));
    frame.Valider();
    EXPECT_NE(base->Id(), 0);
    frame.ChargerFrame(Cache.get(), versement, Dsn.get(), false);
    EXPECT_EQ(frame.BaseAssujettie.Adapter->Count(), bases + 1);

    // Without a date nothing is written.
    frame.EditDateVersement->SetDate(0);
    frame.EditMonnaieFiscal->setText(u"99"_s);
    EXPECT_EQ(Refus([&] { frame.Valider(); }), u"La date doit être renseignée."_s);
    EXPECT_DOUBLE_EQ(double(versement->NetFiscalSaisi()), 1234.5);
}

// Outside state 10 the payment shows everything and edits nothing; a declaration of nature 07 has no
// net income, regularisation nor wrongful affiliation tab and shows its FCTU month.
TEST_F(CadresMariaDB, APaymentIsReadOnlyOutsideState10AndFollowsItsNature)
{
    auto *versement = Cache->GetVersements(D.DsnId)->Trouver(D.PremierVersementId);
    ASSERT_NE(versement, nullptr);
    Dsn->SetEtat(30);
    Dsn->SetNature(u"07"_s);
    TFrameVersementDsn frame;
    frame.ChargerFrame(Cache.get(), versement, Dsn.get(), false);
    EXPECT_FALSE(frame.GroupBoxVersement->isEnabled());
    EXPECT_FALSE(frame.Rem.Ajouter->isEnabled());
    EXPECT_TRUE(frame.Rem.Adapter->CelluleLectureSeule(0, 0));
    QTabWidget *onglets = frame.PageControlVersement;
    EXPECT_FALSE(onglets->isTabVisible(onglets->indexOf(frame.TabItemRevenuNet)));
    EXPECT_FALSE(onglets->isTabVisible(onglets->indexOf(frame.TabItemRegularisationPas)));
    EXPECT_FALSE(onglets->isTabVisible(onglets->indexOf(frame.TabItemAffilATort)));
    EXPECT_TRUE(onglets->isTabVisible(onglets->indexOf(frame.TabItemGestionBaseAssujettie)));
    EXPECT_EQ(frame.QELEditChoixListeMoisRattacheFCTU->Code(), u"01"_s);
    EXPECT_NO_THROW(frame.Valider());
    TVersement autre;
    autre.SetDsnId(D.DsnId + 1);
    EXPECT_EQ(Refus([&] { frame.ChargerFrame(Cache.get(), &autre, Dsn.get(), false); }),
              u"L'identifiant de déclaration n'est pas cohérent."_s);
}

// The workplaces window: a workplace added and confirmed is stored with its new Id, one added and
// cancelled leaves no trace, one a contract uses cannot be deleted, another one is deleted on Yes. The
// frame applies the country rule and saves the distribution fields where they belong.
TEST_F(CadresMariaDB, WorkplacesAreAddedEditedAndDeletedWhenUnused)
{
    TFormGestionLieuxTravail fenetre;
    QStringList boites;
    int reponse = mrYes;
    fenetre.Boite = [&](const QString &Texte, bool) {
        boites.append(Texte);
        return reponse;
    };
    const int avant = int(Service->RecupLieuTravails()->Count());
    fenetre.AfficherFeuille(Cache.get(), Dsn.get(), false);
    const int lignes = fenetre.Adapter()->Count();

    fenetre.XPBitBtnAjouterModifierClick(true);
    ASSERT_TRUE(fenetre.EnEdition());
    TFrameLieuTravail *frame = fenetre.FrameLieuTravail();
    frame->EditCode->setText(u"55210055400011"_s);
    frame->EditDistrib->setText(u"Service courrier"_s);
    frame->QELEditChoixListePays->SetCode(u"DE"_s);
    frame->QELEditChoixListePaysCodeChanged();
    EXPECT_FALSE(frame->EditCP->isEnabled());
    frame->EditDistributionEtranger->setText(u"D-10115"_s);
    fenetre.XPBitBtnOkClick();
    EXPECT_FALSE(fenetre.EnEdition());
    auto stockes = Service->RecupLieuTravails();
    ASSERT_EQ(stockes->Count(), avant + 1);
    const TLieuTravail *lieu = stockes->Items(stockes->Count() - 1);
    EXPECT_EQ(lieu->CodeDistrib(), u"D-10115"_s);
    EXPECT_EQ(lieu->ServiceDistrib(), u"Service courrier"_s);
    EXPECT_EQ(fenetre.Adapter()->Count(), lignes + 1);
    EXPECT_NE(static_cast<TLieuTravail *>(fenetre.Adapter()->Current())->Id(), 0);

    fenetre.XPBitBtnAjouterModifierClick(true);
    fenetre.XPBitBtnAnnulerClick();
    EXPECT_EQ(fenetre.Adapter()->Count(), lignes + 1);
    EXPECT_EQ(Service->RecupLieuTravails()->Count(), avant + 1);

    // In use by a contract of the declaration: refused.
    auto *utilise = static_cast<TLieuTravail *>(fenetre.Adapter()->Items(lignes));
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    contrat->SetLieuTravailId(utilise->Id());
    fenetre.Adapter()->Locate(utilise->Id());
    fenetre.XPBitBtnSupprimerClick();
    ASSERT_EQ(boites.size(), 1);
    EXPECT_TRUE(boites.first().startsWith(u"Ce lieu de travail est utilisé"_s));
    EXPECT_EQ(Service->RecupLieuTravails()->Count(), avant + 1);
    contrat->SetLieuTravailId(0);
    reponse = mrNo;
    fenetre.XPBitBtnSupprimerClick();
    EXPECT_EQ(Service->RecupLieuTravails()->Count(), avant + 1);
    reponse = mrYes;
    fenetre.XPBitBtnSupprimerClick();
    EXPECT_EQ(Service->RecupLieuTravails()->Count(), avant);
    EXPECT_EQ(fenetre.Adapter()->Count(), lignes);
}

// Leaving the workplaces window by Escape or by its close box while a workplace is edited saves the
// edit, as its OK does; a new workplace left as it was added is dropped. None is left unsaved in the
// dossier's list.
TEST_F(CadresMariaDB, ClosingTheWorkplacesWindowWhileEditingSavesTheEdit)
{
    const auto stockes = [this] {
        QStringList codes;
        const auto lieux = Service->RecupLieuTravails();
        for (const TLieuTravail *l : *lieux)
            codes << l->Code();
        return codes;
    };
    const auto sansId = [this] {
        int n = 0;
        for (const TLieuTravail *l : *Cache->LieuxTravail())
            n += l->Id() == 0;
        return n;
    };
    const auto echap = [](QWidget &F) {
        QKeyEvent touche(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&F, &touche);
    };
    const struct
    {
        std::function<void(QWidget &)> Fermer;
        QString Code; // typed, none when empty
    } cas[] = {
        {echap, u"55210055400029"_s},
        {[](QWidget &F) { F.close(); }, u"55210055400037"_s},
        {echap, QString()},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Code.toStdString());
        const QStringList avant = stockes();
        TFormGestionLieuxTravail fenetre;
        // Modal as the contract frames open it: Escape closes a modal window only.
        fenetre.setModal(true);
        fenetre.AfficherFeuille(Cache.get(), Dsn.get(), false);
        const int lignes = fenetre.Adapter()->Count();
        fenetre.XPBitBtnAjouterModifierClick(true);
        ASSERT_TRUE(fenetre.EnEdition());
        if (!c.Code.isEmpty())
            fenetre.FrameLieuTravail()->EditCode->setText(c.Code);
        c.Fermer(fenetre);
        EXPECT_FALSE(fenetre.isVisible());
        EXPECT_FALSE(fenetre.EnEdition());
        EXPECT_EQ(stockes(), c.Code.isEmpty() ? avant : avant + QStringList{c.Code});
        EXPECT_EQ(fenetre.Adapter()->Count(), lignes + int(!c.Code.isEmpty()));
        EXPECT_EQ(sansId(), 0);
    }
}

// The contract frame writes its fields back (an integer typed with decimals keeps its whole part, the
// job code is never kept), selects and stores the workplace, and reports the user's exclusion, not the
// load's; outside state 10 nothing is editable.
TEST_F(CadresMariaDB, AContractSavesItsFieldsAndReportsItsExclusion)
{
    TLieuTravail lieu;
    lieu.SetCode(u"55210055400011"_s);
    lieu.SetLocalite(u"Paris"_s);
    Service->Stocker(lieu);
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    contrat->SetCodeMetier(u"X1"_s);
    contrat->SetInclure(true);
    QList<bool> exclusions;
    TFrameContrat frame;
    frame.ChargerFrame(Cache.get(), Dsn.get(), contrat, [&](bool Exclu) { exclusions.append(Exclu); });
    EXPECT_TRUE(exclusions.isEmpty());
    EXPECT_TRUE(frame.XPBitBtnAnnulerSaisie->isVisibleTo(&frame));
    static_cast<QLineEdit *>(frame.TrouverControle(u"EditEmploi"_s))->setText(u"Menuisier"_s);
    static_cast<TEditMonnaie *>(frame.TrouverControle(u"EditMonnaieIegEchelon"_s))->setText(u"3,9"_s);
    ASSERT_GE(frame.ComboBoxLieuTvl->count(), 2);
    frame.ComboBoxLieuTvl->setCurrentIndex(frame.ComboBoxLieuTvl->findData(lieu.Id()));
    frame.Valider();
    auto contrats = Service->RecupDeclarationContratsParDsnId(D.DsnId);
    const TDeclarationContrat *stocke = contrats->Trouver(contrat->Id());
    ASSERT_NE(stocke, nullptr);
    EXPECT_EQ(stocke->Emploi(), u"Menuisier"_s);
    EXPECT_EQ(stocke->IegEchelon(), 3);
    EXPECT_EQ(stocke->LieuTravailId(), lieu.Id());
    EXPECT_TRUE(stocke->CodeMetier().isEmpty());

    frame.CheckBoxExclureContrat->click();
    EXPECT_EQ(exclusions, QList<bool>{true});
    EXPECT_FALSE(frame.PageControlContrat->isVisibleTo(&frame));
    frame.Valider();
    EXPECT_FALSE(Service->RecupDeclarationContratsParDsnId(D.DsnId)->Trouver(contrat->Id())->Inclure());
    frame.ChargerFrame(Cache.get(), Dsn.get(), contrat, [&](bool Exclu) { exclusions.append(Exclu); });
    EXPECT_EQ(exclusions.size(), 1);
    EXPECT_TRUE(frame.CheckBoxExclureContrat->isChecked());

    Dsn->SetEtat(30);
    frame.ChargerFrame(Cache.get(), Dsn.get(), contrat);
    EXPECT_FALSE(frame.TrouverControle(u"GroupBoxSignal"_s)->isEnabled());
    EXPECT_FALSE(frame.CheckBoxExclureContrat->isEnabled());
    EXPECT_FALSE(frame.XPBitBtnAnnulerSaisie->isVisibleTo(&frame));
    TDeclarationContrat autre;
    autre.SetDsnId(D.DsnId + 1);
    EXPECT_TRUE(Refus([&] { frame.ChargerFrame(Cache.get(), Dsn.get(), &autre); }).startsWith(u"La DSN"_s));
}

// A code stored on the contract that the list of the declaration's phase lacks (a value of an older
// norm) is shown as it stands and saved back unchanged; once the user picks another value, that one is
// stored.
TEST_F(CadresMariaDB, AStoredCodeMissingFromThePhasesListIsKept)
{
    const struct
    {
        QString Controle, Propriete, Code;
    } cas[] = {
        {u"ComboBoxStatutEtranger"_s, u"StatutEtr"_s, u"ZZ"_s},  // list without empty item
        {u"ComboBoxCollegeCnieg"_s, u"CollegeCnieg"_s, u"98"_s}, // list with an empty item
        {u"EditAPECITA"_s, u"StatutApecita"_s, u"Q7"_s},         // list of phase 3 at least
    };
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    const TClasseEntite &classe = contrat->ClasseEntite();
    TFrameContrat frame;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Controle.toStdString());
        classe.Propriete(c.Propriete).Ecrire(*contrat, c.Code);
        Service->SauverDeclarationContrat(*contrat);
        contrat->SetEstModifie(false);
        frame.ChargerFrame(Cache.get(), Dsn.get(), contrat);
        auto *combo = qobject_cast<QComboBox *>(frame.TrouverControle(c.Controle));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), c.Code);
        static_cast<QLineEdit *>(frame.TrouverControle(u"EditEmploi"_s))->setText(u"Emploi "_s + c.Code);
        frame.Valider();
        auto stockes = Service->RecupDeclarationContratsParDsnId(D.DsnId);
        EXPECT_EQ(classe.Propriete(c.Propriete).Lire(*stockes->Trouver(contrat->Id())).toString(), c.Code);

        // The user's choice replaces it.
        const int autre = combo->findText(u" - "_s, Qt::MatchContains);
        ASSERT_GE(autre, 0);
        combo->setCurrentIndex(autre);
        const QString choisi = combo->currentText().section(u" - "_s, 0, 0);
        frame.Valider();
        stockes = Service->RecupDeclarationContratsParDsnId(D.DsnId);
        EXPECT_EQ(classe.Propriete(c.Propriete).Lire(*stockes->Trouver(contrat->Id())).toString(), choisi);
    }
}

// The end-of-contract tab follows the nature and, for a monthly declaration, an end date inside the
// declared month (February 2024), as soon as the date is typed.
TEST_F(CadresMariaDB, TheEndOfContractTabFollowsTheNatureAndTheEndDate)
{
    const struct
    {
        QString Nature, Fin;
        bool Visible;
    } cas[] = {
        {u"01"_s, {}, false},
        {u"01"_s, u"15/02/2024"_s, true},
        {u"01"_s, u"31/01/2024"_s, true},
        {u"01"_s, u"05/03/2024"_s, false},
        {u"02"_s, {}, true},
        {u"07"_s, {}, true},
    };
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    TFrameContrat frame;
    for (const auto &c : cas) {
        SCOPED_TRACE((c.Nature + u" "_s + c.Fin).toStdString());
        Dsn->SetNature(c.Nature);
        frame.ChargerFrame(Cache.get(), Dsn.get(), contrat);
        static_cast<TEditDate *>(frame.TrouverControle(u"EditDateFin"_s))->SetText(c.Fin);
        EXPECT_EQ(frame.PageControlContrat->isTabVisible(
                      frame.PageControlContrat->indexOf(frame.TabSheetFinContrat)),
                  c.Visible);
    }
}

// The contract's lists refuse a line without its code when the contract is validated, with the list's
// message on the list's tab, and store nothing; the completed line is stored through the service.
TEST_F(CadresMariaDB, TheContractsListsRefuseALineWithoutItsCode)
{
    TDeclarationCaisse caisse;
    caisse.SetDsnId(D.DsnId);
    caisse.SetTypeCaisseStr(u"01"_s);
    caisse.SetLibelle(u"Retraite"_s);
    Service->Stocker(caisse);
    TDeclarationContratCaisse adhesion;
    adhesion.SetDeclarationCaisseId(caisse.Id());
    adhesion.SetReference(u"R-01"_s);
    Service->Stocker(adhesion);
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    TFrameContrat frame;
    frame.ChargerFrame(Cache.get(), Dsn.get(), contrat);
    frame.AjouterRetraiteComp(u"RETA"_s);
    ASSERT_EQ(frame.RetraiteComp.Adapter->Count(), 1);
    EXPECT_NE(frame.RetraiteComp.Adapter->Current()->Id(), 0);

    const struct
    {
        TFrameDsn::TBlocListe *Bloc;
        std::function<void()> Ajouter;
        QWidget *Onglet;
        QString Propriete, Code, Message;
        std::function<int()> Stockes;
    } cas[] = {
        {&frame.Suspension, [&] { frame.XPBitBtnAjoutSuspClick(); }, frame.TabSheetSuspension, u"Motif"_s,
         u"501"_s, u"Le motif doit être renseigné"_s,
         [&] { return int(Service->RecupDeclarationSuspensionsParDsnId(D.DsnId)->Count()); }},
        {&frame.Anciennete, [&] { frame.XPBitBtnAjoutAncClick(); }, frame.TabSheetAnciennete, u"TypeAnc"_s,
         u"01"_s, u"Le type doit être renseigné"_s,
         [&] { return int(Service->RecupAnciennetesParDsnId(D.DsnId)->Count()); }},
        {&frame.AffilRetraiteATort, [&] { frame.XPBitBtnAjouterAffilRetraiteATortClick(); },
         frame.TabSheetOrganisme, u"Option"_s, u"IRCANTEC"_s, u"Le code doit être renseigné"_s,
         [&] { return int(Service->RecupAffilRetraiteATortParDsnId(D.DsnId)->Count()); }},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Message.toStdString());
        const int avant = c.Stockes();
        c.Ajouter();
        ASSERT_NE(c.Bloc->Adapter->Current(), nullptr);
        EXPECT_EQ(Refus([&] { frame.Valider(); }), c.Message);
        EXPECT_EQ(frame.PageControlContrat->currentWidget(), c.Onglet);
        EXPECT_EQ(c.Stockes(), avant);
        TEntiteId *ligne = c.Bloc->Adapter->Current();
        ligne->ClasseEntite().Propriete(c.Propriete).Ecrire(*ligne, c.Code);
        frame.Valider();
        EXPECT_EQ(c.Stockes(), avant + 1);
        EXPECT_NE(ligne->Id(), 0);
    }
    // The affiliation's employer reference is open to IRCANTEC lines only.
    EXPECT_FALSE(frame.AffilRetraiteATort.Adapter->CelluleLectureSeule(1, 0));
}

// Adding a membership line: no membership of the code's funds gives the warning and no line; an
// unknown code is refused; a provident line gets its technical id and its links at once. Deleting
// without a line says so.
TEST_F(CadresMariaDB, AffiliationsComeFromTheDeclarationsMemberships)
{
    QStringList informations;
    TFrameDsn::SurInformation = [&](const QString &Texte, TMsgDlgType) { informations.append(Texte); };
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    TFrameContrat frame;
    frame.ChargerFrame(Cache.get(), Dsn.get(), contrat);
    EXPECT_FALSE(frame.LabelAucunePrev->isHidden());
    frame.AjouterRetraiteComp(u"CAVEC"_s);
    EXPECT_EQ(informations, QStringList{u"Aucune affiliation correspondante dans la déclaration."_s});
    EXPECT_EQ(frame.RetraiteComp.Adapter->Count(), 0);
    EXPECT_EQ(Refus([&] { frame.AjouterRetraiteComp(u"XYZ"_s, u"Régime X"_s); }),
              u"Le menu \"Régime X\" est inconnu"_s);
    for (QAction *a : frame.PopupMenuListeRetraiteComp->actions())
        EXPECT_NE(a->toolTip(), u"90000"_s);

    const int avant = int(Service->RecupAffiliationPrevsParDsnId(D.DsnId)->Count());
    frame.XPBitBtnAjouterPrevClick();
    auto stockees = Service->RecupAffiliationPrevsParDsnId(D.DsnId);
    ASSERT_EQ(stockees->Count(), avant + 1);
    const TAffiliationPrev *a = stockees->Items(stockees->Count() - 1);
    EXPECT_EQ(a->DeclarationContratId(), contrat->Id());
    EXPECT_FALSE(a->IdTech().isEmpty());
    EXPECT_EQ(frame.Prev.Adapter->Count(), 1);
    EXPECT_TRUE(frame.LabelAucunePrev->isHidden());
    EXPECT_TRUE(frame.Prev.Adapter->TexteCellule(0, 0).endsWith(u"CTR-01"_s));

    informations.clear();
    const struct
    {
        TFrameDsn::TBlocListe *Bloc;
        QString Message;
    } vides[] = {
        {&frame.Preavis, u"Aucun préavis à supprimer."_s},
        {&frame.Penibilite, u"Aucun facteur de pénibilité à supprimer."_s},
        {&frame.Anciennete, u"Aucune ancienneté à supprimer."_s},
    };
    for (const auto &v : vides)
        frame.Supprimer(*v.Bloc);
    EXPECT_EQ(informations, (QStringList{vides[0].Message, vides[1].Message, vides[2].Message}));
}

// A notice line starts within the declared month; typing the type 90 stores it without dates. An
// arduousness line is stored by the contract's validation only.
TEST_F(CadresMariaDB, NoticeAndArduousnessLinesAreStoredByTheirRules)
{
    Dsn->SetNature(u"07"_s);
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    TFrameContrat frame;
    frame.ChargerFrame(Cache.get(), Dsn.get(), contrat);
    frame.XPBitBtnAjoutPreavisClick();
    auto *p = static_cast<TPreavis *>(frame.Preavis.Adapter->Current());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->DateDeb(), DateSerial::EncodeDate(2024, 2, 1));
    EXPECT_EQ(p->DateFin(), DateSerial::EncodeDate(2024, 2, 29));
    frame.Preavis.Adapter->SetTexteCellule(0, 0, u"90"_s);
    frame.Preavis.Adapter->Update();
    auto preavis = Service->RecupPreavisParDsnId(D.DsnId);
    ASSERT_EQ(preavis->Count(), 1);
    EXPECT_EQ(preavis->Items(0)->TypePreavis(), u"90"_s);
    EXPECT_TRUE(DateSerial::IsZeroDate(preavis->Items(0)->DateDeb()));

    frame.XPBitBtnAjoutPenibiliteClick();
    frame.Penibilite.Adapter->SetTexteCellule(0, 0, u"01"_s);
    frame.Penibilite.Adapter->Update();
    EXPECT_EQ(Service->RecupPenibilitesParDsnId(D.DsnId)->Count(), 0);
    frame.Valider();
    auto penibilites = Service->RecupPenibilitesParDsnId(D.DsnId);
    ASSERT_EQ(penibilites->Count(), 1);
    EXPECT_EQ(penibilites->Items(0)->DeclarationContratId(), contrat->Id());

    // The previously declared data of a nature 07 contract are created once typed.
    frame.EditSIRETContratPrec->setText(u"55210055400011"_s);
    frame.Valider();
    auto donnees = Service->RecupDonneesPreceDeclParDsnId(D.DsnId);
    ASSERT_EQ(donnees->Count(), 1);
    EXPECT_EQ(donnees->Items(0)->SiretDeclContratPrece(), u"55210055400011"_s);
}

// The contract changes: every rubric of the change block is listed with its count; a second value on
// the same date is refused with its message and stores nothing; two dates are stored; removing every
// value deletes the contract's changes through the service.
TEST_F(CadresMariaDB, AContractChangeRefusesTwoValuesOnOneDate)
{
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    TFrameContrat frame;
    frame.ChargerFrame(Cache.get(), Dsn.get(), contrat);
    TFrameModifContratDSN *modif = frame.FrameModifCt();
    ASSERT_GT(modif->ListBoxRubriques->count(), 1);
    for (int i = 0; i < modif->ListBoxRubriques->count(); ++i)
        EXPECT_TRUE(modif->ListBoxRubriques->item(i)->text().endsWith(u" [0]"_s));
    modif->CheckBoxAffichage->setChecked(true);
    EXPECT_EQ(modif->ListBoxRubriques->count(), 0);
    EXPECT_FALSE(modif->LabelPasDeDetail->isHidden());
    modif->CheckBoxAffichage->setChecked(false);

    ASSERT_TRUE(modif->SelectionnerRubrique(u"S21.G00.41.002"_s));
    TAdapterListeEntites *a = modif->Valeurs.Adapter;
    const auto saisir = [&](const QString &Date, const QString &Valeur) {
        modif->XPBitBtnAjouterValeurClick();
        a->SetTexteCellule(0, a->ItemIndex(), Date);
        a->SetTexteCellule(1, a->ItemIndex(), Valeur);
        a->Update();
    };
    const auto stockees = [&] {
        auto listes = Service->RecupListeDeclarationModifContratsParDsnId(D.DsnId);
        for (const TListeDeclarationModifContrat *l : *listes)
            if (l->DeclarationContratId() == contrat->Id() && l->Rubrique() == u"S21.G00.41.002"_s)
                return l->DateValeurs();
        return QString();
    };
    saisir(u"01/02/2024"_s, u"02"_s);
    saisir(u"01/02/2024"_s, u"03"_s);
    EXPECT_EQ(Refus([&] { frame.Valider(); }),
              u"Un changement existe déjà au 01/02/2024 pour cette rubrique : une seule valeur par date."_s);
    EXPECT_TRUE(stockees().isEmpty());

    ASSERT_TRUE(a->Edit());
    a->SetTexteCellule(0, a->ItemIndex(), u"15/02/2024"_s);
    a->Update();
    frame.Valider();
    EXPECT_EQ(stockees(), u"20240201=02;20240215=03"_s);
    ASSERT_TRUE(modif->SelectionnerRubrique(u"S21.G00.41.002"_s));
    EXPECT_TRUE(modif->ListBoxRubriques->currentItem()->text().endsWith(u" [2]"_s));

    while (a->Current())
        a->Delete();
    frame.Valider();
    EXPECT_TRUE(stockees().isEmpty());
}

// Remunerations and their activities through the payment frame: a row added, changed, taken back to
// its computed values, excluded and deleted is stored at each step, and the next control run reads
// what was stored.
TEST_F(CadresMariaDB, RemunerationsAndActivitiesReachTheBaseAndTheControl)
{
    TFrameVersementDsn frame;
    frame.ChargerFrame(Cache.get(), Versement(), Dsn.get(), false);
    TAdapterListeEntites *rem = frame.Rem.Adapter;
    ASSERT_EQ(rem->Count(), 1);
    auto *production = static_cast<TRemuneration *>(rem->Items(0));
    ASSERT_TRUE(production->OrigineProd());
    const auto lue = [this](qint64 Id) {
        return Stockee(Service->RecupRemunerationsParDsnId(D.DsnId), Id, u"TypeRem"_s);
    };

    // Added with a type too long for its rubric: stored, and reported by the control.
    frame.XPBitBtnAjoutRemClick();
    auto *nouvelle = static_cast<TRemuneration *>(rem->Current());
    ASSERT_NE(nouvelle, production);
    nouvelle->SetTypeRem(u"0099"_s);
    nouvelle->SetDateDeb(Jour(1));
    nouvelle->SetDateFin(Jour(29));
    nouvelle->SetMontant(120);
    frame.Valider();
    const qint64 id = nouvelle->Id();
    ASSERT_NE(id, 0);
    EXPECT_EQ(lue(id), u"0099 120 0"_s);
    const QString resultat = u"S21.G00.51.011/%1"_s.arg(id);
    EXPECT_TRUE(Controle(u"S21.G00.51"_s).contains(resultat));

    // Changed: stored, and the control no longer reports it.
    ASSERT_TRUE(rem->Locate(id));
    ASSERT_TRUE(rem->Edit());
    nouvelle->SetTypeRem(u"002"_s);
    frame.Valider();
    EXPECT_EQ(lue(id), u"002 120 0"_s);
    EXPECT_FALSE(Controle(u"S21.G00.51"_s).contains(resultat));

    // Its activity is stored at once, then with what is typed, under the remuneration.
    ASSERT_TRUE(rem->Locate(id));
    frame.XPBitBtnAjoutActClick();
    ASSERT_EQ(frame.Activite.Adapter->Count(), 1);
    auto *activite = static_cast<TActivite *>(frame.Activite.Adapter->Current());
    ASSERT_NE(activite->Id(), 0);
    ASSERT_TRUE(frame.Activite.Adapter->Edit());
    activite->SetTypeAct(u"01"_s);
    activite->SetUnite(u"10"_s);
    activite->SetMesure(151.67);
    frame.Valider();
    const qint64 idActivite = activite->Id();
    const auto activites = [this, idActivite] {
        return Stockee(Service->RecupActivitesParDsnId(D.DsnId), idActivite, u"TypeAct"_s, u"Mesure"_s);
    };
    EXPECT_EQ(activites(), u"01 151.67 0"_s);
    EXPECT_EQ(Service->RecupActivitesParDsnId(D.DsnId)->Trouver(idActivite)->RemunerationId(), id);
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.Activite);
    EXPECT_EQ(activites(), u"absente"_s);

    // The production row: an entered amount is stored, and the computed values come back on the mark.
    ASSERT_TRUE(rem->Locate(production->Id()));
    ASSERT_TRUE(rem->Edit());
    production->SetMontant(650);
    frame.Valider();
    EXPECT_EQ(lue(production->Id()), u"001 650 0"_s);
    EXPECT_TRUE(rem->SurImageEcart(11, *production));
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    rem->SurClicImage(11, *production);
    EXPECT_EQ(lue(production->Id()), u"001 500 0"_s);
    EXPECT_FALSE(Service->RecupRemunerationsParDsnId(D.DsnId)
                     ->Trouver(production->Id())
                     ->MontantSaisi()
                     .ContientValeur());

    // Deleting: the added row goes; the production row is excluded, then included back.
    ASSERT_TRUE(rem->Locate(id));
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.Rem);
    EXPECT_EQ(lue(id), u"absente"_s);
    ASSERT_TRUE(rem->Locate(production->Id()));
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.Rem);
    EXPECT_EQ(lue(production->Id()), u"001 500 1"_s);
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.Rem);
    EXPECT_EQ(lue(production->Id()), u"001 500 0"_s);
}

// Bonuses, gross incomes and net income elements share one road: added (with a type too long for its
// rubric, which the control reports), changed, deleted, and a production row's computed amount taken
// back on the mark.
TEST_F(CadresMariaDB, BonusesAndIncomesReachTheBaseAndTheControl)
{
    // A production row of each list, for the computed amount.
    TPrime prime;
    prime.SetVersementId(D.PremierVersementId);
    prime.SetTypePrime(u"001"_s);
    prime.SetDateDebRatt(Jour(1));
    prime.SetDateFinRatt(Jour(29));
    prime.SetMontantCalc(80);
    Service->Stocker(prime);
    TRevenuBrut brut;
    brut.SetVersementId(D.PremierVersementId);
    brut.SetTypeRevenu(u"01"_s);
    brut.SetDateDebRatt(Jour(1));
    brut.SetDateFinRatt(Jour(29));
    brut.SetMontantCalc(45);
    Service->Stocker(brut);
    TRevenuNet net;
    net.SetVersementId(D.PremierVersementId);
    net.SetTypeRevenu(u"01"_s);
    net.SetDateDeb(Jour(1));
    net.SetDateFin(Jour(29));
    net.SetMontantCalc(30);
    Service->Stocker(net);

    TFrameVersementDsn frame;
    frame.ChargerFrame(Cache.get(), Versement(), Dsn.get(), false);
    struct TCas
    {
        TFrameDsn::TBlocListe &Bloc;
        std::function<void()> Ajouter;
        QString Type, Rubrique, TypeValide;
        bool Controlee; // the DSN component writes the block, so that its control reads it
        qint64 Production;
        double Calcule;
        std::function<QString(qint64 Id)> Lue;
    };
    const QList<TCas> cas = {
        {frame.Prime, [&] { frame.XPBitBtnAjoutPrimeClick(); }, u"TypePrime"_s, u"S21.G00.52.001"_s, u"002"_s,
         true, prime.Id(), 80,
         [this](qint64 Id) { return Stockee(Service->RecupPrimesParDsnId(D.DsnId), Id, u"TypePrime"_s); }},
        {frame.Revenu, [&] { frame.XPBitBtnAjoutRevenuClick(); }, u"TypeRevenu"_s, u"S21.G00.54.001"_s,
         u"03"_s, true, brut.Id(), 45,
         [this](qint64 Id) {
             return Stockee(Service->RecupRevenuBrutsParDsnId(D.DsnId), Id, u"TypeRevenu"_s);
         }},
        {frame.RevenuNet, [&] { frame.XPBitBtnAjoutEltRevenuNetClick(); }, u"TypeRevenu"_s,
         u"S21.G00.58.003"_s, u"03"_s, false, net.Id(), 30,
         [this](qint64 Id) {
             return Stockee(Service->RecupRevenuNetsParDsnId(D.DsnId), Id, u"TypeRevenu"_s);
         }},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Rubrique.toStdString());
        TAdapterListeEntites *a = c.Bloc.Adapter;
        const TClasseEntite &classe = a->Classe();
        c.Ajouter();
        TEntiteId *ligne = a->Current();
        ASSERT_NE(ligne, nullptr);
        ASSERT_TRUE(a->Edit());
        classe.Propriete(c.Type).Ecrire(*ligne, u"9999"_s);
        classe.Propriete(u"Montant"_s).Ecrire(*ligne, 17.5);
        frame.Valider();
        const qint64 id = ligne->Id();
        ASSERT_NE(id, 0);
        EXPECT_EQ(c.Lue(id), u"9999 17.5 0"_s);
        const QString resultat = c.Rubrique + u'/' + QString::number(id);
        if (c.Controlee)
            EXPECT_TRUE(Controle(c.Rubrique).contains(resultat));

        ASSERT_TRUE(a->Locate(id));
        ASSERT_TRUE(a->Edit());
        classe.Propriete(c.Type).Ecrire(*ligne, c.TypeValide);
        classe.Propriete(u"Montant"_s).Ecrire(*ligne, 18.25);
        frame.Valider();
        EXPECT_EQ(c.Lue(id), c.TypeValide + u" 18.25 0"_s);
        if (c.Controlee)
            EXPECT_FALSE(Controle(c.Rubrique).contains(resultat));

        ASSERT_TRUE(a->Locate(id));
        BoitesEssai::RepondreBoite(u"&Oui"_s);
        frame.Supprimer(c.Bloc);
        EXPECT_EQ(c.Lue(id), u"absente"_s);

        ASSERT_TRUE(a->Locate(c.Production));
        TEntiteId *production = a->Current();
        ASSERT_TRUE(a->Edit());
        classe.Propriete(u"Montant"_s).Ecrire(*production, c.Calcule + 1);
        frame.Valider();
        EXPECT_TRUE(c.Lue(c.Production).contains(QString::number(c.Calcule + 1)));
        BoitesEssai::RepondreBoite(u"&Oui"_s);
        a->SurClicImage(4, *production);
        EXPECT_TRUE(c.Lue(c.Production).endsWith(u" %1 0"_s.arg(c.Calcule)))
            << c.Lue(c.Production).toStdString();
    }
}

// Liable bases, their components and individual contributions: each added, changed and deleted is
// stored, a computed amount comes back on the mark, and the control reads the contributions.
TEST_F(CadresMariaDB, LiableBasesComponentsAndContributionsReachTheBase)
{
    TFrameVersementDsn frame;
    frame.ChargerFrame(Cache.get(), Versement(), Dsn.get(), true);
    TAdapterListeEntites *bases = frame.BaseAssujettie.Adapter;
    ASSERT_EQ(bases->Count(), 1);
    auto *base = static_cast<TBaseAssujettie *>(bases->Items(0));
    ASSERT_TRUE(bases->Locate(base->Id()));
    ASSERT_TRUE(bases->Edit());
    const auto baseLue = [this, base] {
        return Stockee(Service->RecupBaseAssujettiesParDsnId(D.DsnId), base->Id(), u"Code"_s);
    };

    // The production base: an entered amount, stored (with the dates a base needs), then the computed
    // one back on the mark.
    base->SetDateDebRatt(Jour(1));
    base->SetDateFinRatt(Jour(29));
    base->SetMontant(2600);
    frame.Valider();
    EXPECT_EQ(baseLue(), u"02 2600 0"_s);
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    bases->SurClicImage(6, *base);
    EXPECT_EQ(baseLue(), u"02 2500 0"_s);

    // A component of the base: added, changed, deleted.
    frame.XPBitBtnAjoutCpltBAClick();
    auto *cplt = static_cast<TCpltBaseAssujettie *>(frame.CpltBA.Adapter->Current());
    ASSERT_NE(cplt, nullptr);
    EXPECT_EQ(cplt->BaseAssujettieId(), base->Id());
    cplt->SetTypeCba(u"999"_s);
    cplt->SetMontant(300);
    frame.Valider();
    ASSERT_NE(cplt->Id(), 0);
    const qint64 idCplt = cplt->Id();
    const auto cpltLu = [this, idCplt] {
        return Stockee(Service->RecupCpltBaseAssujettiesParDsnId(D.DsnId), idCplt, u"TypeCba"_s);
    };
    EXPECT_EQ(cpltLu(), u"999 300 0"_s);
    ASSERT_TRUE(frame.CpltBA.Adapter->Locate(idCplt));
    ASSERT_TRUE(frame.CpltBA.Adapter->Edit());
    cplt->SetTypeCba(u"03"_s);
    frame.Valider();
    EXPECT_EQ(cpltLu(), u"03 300 0"_s);
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.CpltBA);
    EXPECT_EQ(cpltLu(), u"absente"_s);

    // The payment to the contribution's organism, computed anew from its slip (121.50) after every
    // stored change of a contribution: set apart beforehand, it shows whether the change reached it.
    const auto paiementOps = [this] {
        return Service->RecupVersementOpssParDsnId(D.DsnId)->Items(0)->MontantCalc();
    };
    const auto decalerPaiementOps = [this, &paiementOps] {
        auto paiements = Service->RecupVersementOpssParDsnId(D.DsnId);
        ASSERT_EQ(paiements->Count(), 1);
        paiements->Items(0)->SetMontantCalc(321.5);
        Service->Stocker(*paiements->Items(0));
        ASSERT_DOUBLE_EQ(paiementOps(), 321.5);
    };

    // The production contribution: an entered rate and amount, then the computed ones back.
    TAdapterListeEntites *cots = frame.CotPro.Adapter;
    ASSERT_EQ(cots->Count(), 1);
    auto *cot = static_cast<TCotisationProportionnelle *>(cots->Items(0));
    const auto cotLue = [this, cot] {
        return Stockee(Service->RecupCotisationProportionnellesParDsnId(D.DsnId), cot->Id(), u"Code"_s,
                       u"CotMontant"_s);
    };
    auto dccs = Cache->GetDeclarationsContratsCaisses(D.DsnId);
    ASSERT_GT(dccs->Count(), 0);
    ASSERT_TRUE(cots->Locate(cot->Id()));
    ASSERT_TRUE(cots->Edit());
    cot->SetDeclarationContratCaisseId(dccs->Items(0)->Id());
    cot->SetCotMontant(99);
    decalerPaiementOps();
    frame.Valider();
    EXPECT_EQ(cotLue(), u"001 99 0"_s);
    EXPECT_DOUBLE_EQ(paiementOps(), 121.5) << "a changed contribution recomputes its organism's payment";
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    cots->SurClicImage(7, *cot);
    EXPECT_EQ(cotLue(), u"001 10 0"_s);
    EXPECT_FALSE(Service->RecupCotisationProportionnellesParDsnId(D.DsnId)
                     ->Trouver(cot->Id())
                     ->CotMontantSaisi()
                     .ContientValeur());

    // A new contribution of a code too long: stored with the base's organism, reported, then deleted.
    frame.XPBitBtnAjoutCotProClick();
    auto *nouvelle = static_cast<TCotisationProportionnelle *>(cots->Current());
    ASSERT_NE(nouvelle, cot);
    nouvelle->SetCode(u"9999"_s);
    nouvelle->SetDeclarationContratCaisseId(dccs->Items(0)->Id());
    nouvelle->SetAssMontant(2500);
    nouvelle->SetCotMontant(25);
    decalerPaiementOps();
    frame.Valider();
    const qint64 idCot = nouvelle->Id();
    ASSERT_NE(idCot, 0);
    EXPECT_DOUBLE_EQ(paiementOps(), 121.5) << "an added contribution recomputes its organism's payment";
    EXPECT_TRUE(Controle(u"S21.G00.81"_s).contains(u"S21.G00.81.001/%1"_s.arg(idCot)));
    ASSERT_TRUE(cots->Locate(idCot));
    decalerPaiementOps();
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.CotPro);
    EXPECT_DOUBLE_EQ(paiementOps(), 121.5) << "a deleted contribution recomputes its organism's payment";
    EXPECT_EQ(Stockee(Service->RecupCotisationProportionnellesParDsnId(D.DsnId), idCot, u"Code"_s),
              u"absente"_s);
    EXPECT_FALSE(Controle(u"S21.G00.81"_s).contains(u"S21.G00.81.001/%1"_s.arg(idCot)));

    // A new base is stored once complete; deleting it leaves the production base alone.
    frame.XPBitBtnAjoutBAClick();
    auto *autre = static_cast<TBaseAssujettie *>(bases->Current());
    ASSERT_NE(autre, base);
    autre->SetCode(u"03"_s);
    autre->SetMontant(100);
    frame.Valider();
    ASSERT_NE(autre->Id(), 0);
    const qint64 idBase = autre->Id();
    EXPECT_EQ(Stockee(Service->RecupBaseAssujettiesParDsnId(D.DsnId), idBase, u"Code"_s), u"03 100 0"_s);
    ASSERT_TRUE(bases->Locate(idBase));
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.BaseAssujettie);
    EXPECT_EQ(Stockee(Service->RecupBaseAssujettiesParDsnId(D.DsnId), idBase, u"Code"_s), u"absente"_s);
    EXPECT_EQ(baseLue(), u"02 2500 0"_s);
}

// Withholding-tax regularisations and wrongful affiliation periods: added, changed and deleted, each
// stored.
TEST_F(CadresMariaDB, RegularisationsAndWrongfulAffiliationsReachTheBase)
{
    TFrameVersementDsn frame;
    frame.ChargerFrame(Cache.get(), Versement(), Dsn.get(), false);
    const auto regLue = [this](qint64 Id) {
        return Stockee(Service->RecupRegularisationPassParDsnId(D.DsnId), Id, u"TypeRegPas"_s, u"Mtt"_s);
    };
    frame.XPBitBtnAjoutRegPasClick();
    auto *reg = static_cast<TRegularisationPas *>(frame.RegularisationPas.Adapter->Current());
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->VersementId(), D.PremierVersementId);
    ASSERT_TRUE(frame.RegularisationPas.Adapter->Edit());
    reg->SetDateMois(DateSerial::EncodeDate(2024, 1, 1));
    reg->SetTypeRegPas(u"999"_s);
    reg->SetMtt(12.5);
    frame.Valider();
    const qint64 id = reg->Id();
    ASSERT_NE(id, 0);
    EXPECT_EQ(regLue(id), u"999 12.5 0"_s);
    ASSERT_TRUE(frame.RegularisationPas.Adapter->Locate(id));
    ASSERT_TRUE(frame.RegularisationPas.Adapter->Edit());
    reg->SetTypeRegPas(u"01"_s);
    reg->SetMtt(13);
    frame.Valider();
    EXPECT_EQ(regLue(id), u"01 13 0"_s);
    ASSERT_TRUE(frame.RegularisationPas.Adapter->Locate(id));
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.RegularisationPas);
    EXPECT_EQ(regLue(id), u"absente"_s);

    frame.XPBitBtnAjoutPerAffilRetraiteATortClick();
    auto *periode = static_cast<TPerAffilRetraiteATort *>(frame.PerAffilRetraiteATort.Adapter->Current());
    ASSERT_NE(periode, nullptr);
    ASSERT_TRUE(frame.PerAffilRetraiteATort.Adapter->Edit());
    periode->SetDateDeb(DateSerial::EncodeDate(2023, 1, 1));
    periode->SetDateFin(DateSerial::EncodeDate(2023, 12, 31));
    frame.Valider();
    const qint64 idPeriode = periode->Id();
    ASSERT_NE(idPeriode, 0);
    const auto periodeLue = [this, idPeriode] {
        const auto liste = Service->RecupPerAffilRetraiteATortParDsnId(D.DsnId);
        const TPerAffilRetraiteATort *p = liste->Trouver(idPeriode);
        return p ? DateSerial::ToQDate(p->DateFin()).toString(u"yyyyMMdd"_s) : u"absente"_s;
    };
    EXPECT_EQ(periodeLue(), u"20231231"_s);
    ASSERT_TRUE(frame.PerAffilRetraiteATort.Adapter->Locate(idPeriode));
    ASSERT_TRUE(frame.PerAffilRetraiteATort.Adapter->Edit());
    periode->SetDateFin(DateSerial::EncodeDate(2023, 6, 30));
    frame.Valider();
    EXPECT_EQ(periodeLue(), u"20230630"_s);
    ASSERT_TRUE(frame.PerAffilRetraiteATort.Adapter->Locate(idPeriode));
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.PerAffilRetraiteATort);
    EXPECT_EQ(periodeLue(), u"absente"_s);
}

// The two wrongful-base lists: a base without its code cannot be left nor validated, the warning on
// its own tab; once coded it passes.
TEST_F(CadresMariaDB, AWrongfulBaseCannotBeLeftWithoutItsCode)
{
    TFrameVersementDsn frame;
    frame.ChargerFrame(Cache.get(), Versement(), Dsn.get(), false);
    frame.XPBitBtnAjoutPerAffilRetraiteATortClick();
    ASSERT_NE(frame.PerAffilRetraiteATort.Adapter->Current(), nullptr);
    ASSERT_NE(frame.PerAffilRetraiteATort.Adapter->Current()->Id(), 0);
    const struct
    {
        TFrameDsn::TBlocListe *Bloc;
        void (TFrameVersementDsn::*Ajouter)();
        QWidget *Onglet;
    } cas[] = {
        {&frame.BaseAssujRetraiteATort, &TFrameVersementDsn::XPBitBtnAjoutBaseAssujRetraiteATortClick,
         frame.TabItemAffilATort},
        {&frame.BaseAssujRegVieillATort, &TFrameVersementDsn::XPBitBtnAjoutBaseAssujRegVieillATortClick,
         frame.TabItemMalVieillATort},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Onglet->objectName().toStdString());
        TAdapterListeEntites *a = c.Bloc->Adapter;
        const auto coder = [&](const QString &Code) {
            ASSERT_TRUE(a->Edit());
            a->Classe().Propriete(u"Code").Ecrire(*a->Current(), Code);
            a->Post();
        };
        (frame.*c.Ajouter)();
        ASSERT_EQ(a->Count(), 1);
        coder(u"01"_s);
        (frame.*c.Ajouter)();
        ASSERT_EQ(a->Count(), 2);
        // The new base is stored at once, without its code, and cannot be left so.
        frame.PageControlVersement->setCurrentIndex(0);
        QString texte;
        BoitesEssai::RepondreBoite(u"&OK"_s, &texte);
        a->SetItemIndex(0);
        EXPECT_EQ(a->ItemIndex(), 1);
        EXPECT_EQ(texte, u"Le code doit être renseigné !"_s);
        EXPECT_EQ(frame.PageControlVersement->currentWidget(), c.Onglet);
        frame.PageControlVersement->setCurrentIndex(0);
        EXPECT_EQ(Refus([&] { frame.Valider(); }), u"Le code doit être renseigné !"_s);
        EXPECT_EQ(frame.PageControlVersement->currentWidget(), c.Onglet);
        coder(u"02"_s);
        frame.Valider();
        a->SetItemIndex(0);
        EXPECT_EQ(a->ItemIndex(), 0);
        EXPECT_EQ(c.Bloc->Adapter->Count(), 2);
    }
}

// Contract changes typed in the changes tab: the values of a rubric, added on one line each.
static void SaisirChangements(TFrameModifContratDSN &Modif, const QString &Rubrique,
                              const QList<std::pair<QString, QString>> &Valeurs)
{
    ASSERT_TRUE(Modif.SelectionnerRubrique(Rubrique));
    TAdapterListeEntites *a = Modif.Valeurs.Adapter;
    for (const auto &[date, valeur] : Valeurs) {
        Modif.XPBitBtnAjouterValeurClick();
        a->SetTexteCellule(0, a->ItemIndex(), date);
        a->SetTexteCellule(1, a->ItemIndex(), valeur);
        a->Update();
    }
}

static void ViderRubrique(TFrameModifContratDSN &Modif, const QString &Rubrique)
{
    ASSERT_TRUE(Modif.SelectionnerRubrique(Rubrique));
    while (Modif.Valeurs.Adapter->Current())
        Modif.Valeurs.Adapter->Delete();
}

// The first contract's frame, with one dated value typed in each rubric given and validated.
static std::unique_ptr<TFrameContrat>
ContratAvecChangements(TCacheQelPaie &Cache, TDsnDossier &Dsn, TDeclarationContrat &Contrat,
                       const QList<std::tuple<QString, QString, QString>> &Changements)
{
    auto frame = std::make_unique<TFrameContrat>();
    frame->ChargerFrame(&Cache, &Dsn, &Contrat);
    for (const auto &[rubrique, date, valeur] : Changements)
        SaisirChangements(*frame->FrameModifCt(), rubrique, {{date, valeur}});
    frame->Valider();
    return frame;
}

// A rubric emptied while another keeps its values is deleted with the save: a new read of the base
// gives the other one only, and so does the frame once reloaded.
TEST_F(CadresMariaDB, AnEmptiedContractChangeIsDeletedWithTheOthersSave)
{
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    const auto frame = ContratAvecChangements(*Cache, *Dsn, *contrat,
                                              {{u"S21.G00.41.002"_s, u"01/02/2024"_s, u"02"_s},
                                               {u"S21.G00.41.014"_s, u"10/02/2024"_s, u"ANCIEN-1"_s}});
    TFrameModifContratDSN *modif = frame->FrameModifCt();
    const std::string deux = "S21.G00.41.002:20240201=02 | S21.G00.41.014:20240210=ANCIEN-1";
    ASSERT_EQ(ChangementsStockes(contrat->Id()), deux);

    // Emptied, the other one unchanged; then emptied while the other one changes.
    ViderRubrique(*modif, u"S21.G00.41.002"_s);
    frame->Valider();
    EXPECT_EQ(ChangementsStockes(contrat->Id()), "S21.G00.41.014:20240210=ANCIEN-1");
    SaisirChangements(*modif, u"S21.G00.41.002"_s, {{u"01/02/2024"_s, u"02"_s}});
    frame->Valider();
    ASSERT_EQ(ChangementsStockes(contrat->Id()), deux);
    ViderRubrique(*modif, u"S21.G00.41.014"_s);
    SaisirChangements(*modif, u"S21.G00.41.002"_s, {{u"15/02/2024"_s, u"03"_s}});
    frame->Valider();
    EXPECT_EQ(ChangementsStockes(contrat->Id()), "S21.G00.41.002:20240201=02;20240215=03");

    // What the frame shows after the save is what the base holds.
    TFrameContrat relu;
    relu.ChargerFrame(Cache.get(), Dsn.get(), contrat);
    ASSERT_TRUE(relu.FrameModifCt()->SelectionnerRubrique(u"S21.G00.41.014"_s));
    EXPECT_TRUE(relu.FrameModifCt()->ListBoxRubriques->currentItem()->text().endsWith(u" [0]"_s));
    ASSERT_TRUE(relu.FrameModifCt()->SelectionnerRubrique(u"S21.G00.41.002"_s));
    EXPECT_TRUE(relu.FrameModifCt()->ListBoxRubriques->currentItem()->text().endsWith(u" [2]"_s));
}

// The changes' save stands or falls as a whole: when the server refuses one rubric, the rubric
// emptied and the one written before it are as they were, and the refusal reaches the caller.
TEST_F(CadresMariaDB, AContractChangesSaveRefusedMidwayLeavesTheBaseAsItWas)
{
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    const auto frame = ContratAvecChangements(*Cache, *Dsn, *contrat,
                                              {{u"S21.G00.41.002"_s, u"01/02/2024"_s, u"02"_s},
                                               {u"S21.G00.41.011"_s, u"01/02/2024"_s, u"1486"_s},
                                               {u"S21.G00.41.014"_s, u"10/02/2024"_s, u"ANCIEN-1"_s}});
    TFrameModifContratDSN *modif = frame->FrameModifCt();
    const std::string avant = ChangementsStockes(contrat->Id());
    ASSERT_EQ(avant, "S21.G00.41.002:20240201=02 | S21.G00.41.011:20240201=1486 | "
                     "S21.G00.41.014:20240210=ANCIEN-1");

    // The server refuses the last rubric written, after the others.
    ExecuterSql(u"CREATE TRIGGER refus_modif BEFORE INSERT ON LISTEDECLARATIONMODIFCONTRAT FOR EACH ROW "
                "BEGIN IF NEW.DATEVALEURS LIKE '%REFUS%' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                "'changement refuse'; END IF; END"_s);
    ViderRubrique(*modif, u"S21.G00.41.002"_s);
    SaisirChangements(*modif, u"S21.G00.41.011"_s, {{u"20/02/2024"_s, u"1501"_s}});
    SaisirChangements(*modif, u"S21.G00.41.014"_s, {{u"20/02/2024"_s, u"REFUS"_s}});
    EXPECT_THROW(frame->Valider(), std::exception);
    EXPECT_EQ(ChangementsStockes(contrat->Id()), avant);
}

// Cancel after edits: nothing of them is stored, the frame shows the stored values again and keeps
// the rubric selected.
TEST_F(CadresMariaDB, CancellingContractChangesStoresNothingAndShowsTheStoredValues)
{
    auto *contrat = Cache->GetDeclarationsContrats(D.DsnId)->Items(0);
    const auto frame =
        ContratAvecChangements(*Cache, *Dsn, *contrat, {{u"S21.G00.41.002"_s, u"01/02/2024"_s, u"02"_s}});
    TFrameModifContratDSN *modif = frame->FrameModifCt();
    const std::string avant = ChangementsStockes(contrat->Id());
    ASSERT_EQ(avant, "S21.G00.41.002:20240201=02");

    SaisirChangements(*modif, u"S21.G00.41.002"_s, {{u"15/02/2024"_s, u"03"_s}});
    SaisirChangements(*modif, u"S21.G00.41.014"_s, {{u"10/02/2024"_s, u"ANCIEN-1"_s}});
    frame->XPBitBtnAnnulerSaisieClick();
    EXPECT_EQ(ChangementsStockes(contrat->Id()), avant);
    ASSERT_NE(modif->ListeCourante(), nullptr);
    EXPECT_EQ(modif->ListeCourante()->Rubrique(), u"S21.G00.41.014"_s);
    EXPECT_TRUE(modif->ListBoxRubriques->currentItem()->text().endsWith(u" [0]"_s));
    EXPECT_EQ(modif->Valeurs.Adapter->Count(), 0);
    ASSERT_TRUE(modif->SelectionnerRubrique(u"S21.G00.41.002"_s));
    EXPECT_TRUE(modif->ListBoxRubriques->currentItem()->text().endsWith(u" [1]"_s));
    EXPECT_EQ(modif->ListeCourante()->DateValeurs(), u"20240201=02"_s);

    // Emptying the only rubric with values, then cancelling, deletes nothing either.
    ViderRubrique(*modif, u"S21.G00.41.002"_s);
    frame->XPBitBtnAnnulerSaisieClick();
    EXPECT_EQ(ChangementsStockes(contrat->Id()), avant);
    EXPECT_EQ(modif->ListeCourante()->DateValeurs(), u"20240201=02"_s);
}

// The declaration's payment to the tax administration: its fund declaration, and the computed amount
// of its stored payment, or -1 when none is stored.
static qint64 AjouterCaisseDgfip(TServiceQelPaieCT &Service, qint64 DsnId)
{
    TDeclarationCaisse caisse;
    caisse.SetDsnId(DsnId);
    caisse.SetTypeCaisse(TCaisse::tcDgfip);
    Service.Stocker(caisse);
    return caisse.Id();
}
static double VersementDgfip(TServiceQelPaieCT &Service, qint64 DsnId)
{
    const auto liste = Service.RecupVersementOpssParDsnId(DsnId);
    for (const TVersementOps *v : *liste)
        if (v->Entite() == u"DGFIP_PAS"_s)
            return v->MontantCalc();
    return -1;
}

// A stored regularisation changes what the tax administration is paid: its update and its deletion
// compute the payment again (withholding tax of the payments plus the regularisations' amounts); its
// addition, stored with empty values, does not.
TEST_F(CadresMariaDB, TheTaxPaymentFollowsTheRegularisations)
{
    AjouterCaisseDgfip(*Service, D.DsnId);
    {
        const auto versements = Service->RecupVersementsParDsnId(D.DsnId);
        TVersement *v = versements->Trouver(D.PremierVersementId);
        v->SetMttPas(300);
        Service->Stocker(*v);
    }
    TFrameVersementDsn frame;
    frame.ChargerFrame(Cache.get(), Versement(), Dsn.get(), false);
    TAdapterListeEntites *a = frame.RegularisationPas.Adapter;

    frame.XPBitBtnAjoutRegPasClick();
    auto *reg = static_cast<TRegularisationPas *>(a->Current());
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(reg->Id(), 0);
    EXPECT_EQ(VersementDgfip(*Service, D.DsnId), -1);
    ASSERT_TRUE(a->Edit());
    reg->SetDateMois(DateSerial::EncodeDate(2024, 1, 1));
    reg->SetTypeRegPas(u"01"_s);
    reg->SetMtt(-6.6);
    a->Post();
    EXPECT_DOUBLE_EQ(VersementDgfip(*Service, D.DsnId), 293.4);
    ASSERT_TRUE(a->Edit());
    reg->SetMtt(12.25);
    a->Post();
    EXPECT_DOUBLE_EQ(VersementDgfip(*Service, D.DsnId), 312.25);
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.Supprimer(frame.RegularisationPas);
    EXPECT_DOUBLE_EQ(VersementDgfip(*Service, D.DsnId), 300);
}

// A payment's validation is one block: the tax payment computed on the way is part of it, so that a
// refusal later in the validation leaves both the payment and the tax payment as they were.
TEST_F(CadresMariaDB, ARefusedPaymentValidationKeepsTheTaxPaymentAsItWas)
{
    AjouterCaisseDgfip(*Service, D.DsnId);
    TFrameVersementDsn frame;
    frame.ChargerFrame(Cache.get(), Versement(), Dsn.get(), false);
    frame.EditMonnaieMttPas->setText(u"250"_s);
    // A wrongful base without its code refuses the validation after the payment is saved.
    frame.XPBitBtnAjoutBaseAssujRegVieillATortClick();
    ASSERT_NE(frame.BaseAssujRegVieillATort.Adapter->Current(), nullptr);
    EXPECT_EQ(Refus([&] { frame.Valider(); }), u"Le code doit être renseigné !"_s);
    EXPECT_EQ(Service->RecupVersementsParDsnId(D.DsnId)->Trouver(D.PremierVersementId)->MttPas(), 0);
    EXPECT_EQ(VersementDgfip(*Service, D.DsnId), -1);

    TAdapterListeEntites *a = frame.BaseAssujRegVieillATort.Adapter;
    ASSERT_TRUE(a->Edit());
    a->Classe().Propriete(u"Code").Ecrire(*a->Current(), u"01"_s);
    a->Post();
    frame.Valider();
    EXPECT_EQ(Service->RecupVersementsParDsnId(D.DsnId)->Trouver(D.PremierVersementId)->MttPas(), 250);
    EXPECT_DOUBLE_EQ(VersementDgfip(*Service, D.DsnId), 250);
}
