#include "dsn/declaration/FormDetailDsn.h"

#include "base/DateSerial.h"
#include "tests/support/CheminsEssai.h"

#include "dal/NormeDsn.h"
#include "dal/StructureBase.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cache/ResultatCtrl.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/cadres/FrameArretTravail.h"
#include "dsn/cadres/FrameDsn.h"
#include "dsn/cadres/FrameEtablissement.h"
#include "dsn/cadres/FrameGestionArretTravails.h"
#include "dsn/cadres/FrameSalarie.h"
#include "dsn/cadres/FrameVersementDsn.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/Employeur.h"
#include "suite/client/BaseClient.h"
#include "suite/production/Production.h"
#include "tests/app/BoitesEssai.h"
#include "tests/dsn/DeclarationPreparee.h"
#include "tools/demo/DeclarationDemo.h"

#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditDate.h"
#include "ui/grids/EditMonnaie.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The detail window saving nothing, its message boxes answered OK and their texts kept.
void GarderMessages(TFormDetailDsn &Form, QStringList &Messages)
{
    Form.SetSauverComposant(false);
    Form.Boite = [&Messages](const QString &Texte, TMsgDlgType, TMsgDlgButtons) {
        Messages.append(Texte);
        return mrOk;
    };
}

// The whole road on the DSN assemblies: the window opens a declaration whose employee has a name
// too long, the control runs at opening, its result is listed and leads to the employee's name.
TEST(FormDetailDsnMariaDB, AControlRunListsItsResultAndJumpsToTheControl)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    const std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 2, false);
    auto dsn = service->RecupDsnDossier(d.DsnId);
    auto salaries = service->RecupDeclarationSalariesParDsnId(d.DsnId);
    TDeclarationSalarie *sal = salaries->Trouver(d.PremierSalarieId);
    sal->SetNomFam(QString(81, u'N'));
    service->Stocker(*sal);

    TCacheQelPaie cache(service.get(), false);
    TFormDetailDsn form;
    QStringList messages;
    GarderMessages(form, messages);
    form.CheckBoxControleAuto->setChecked(true);
    ASSERT_EQ(form.AfficherFeuille(&cache, dsn.get(), false), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(form.XPBitBtnControle->toolTip().endsWith(u"Version de l'outil de contrôle : 2601."_s));

    int ligne = -1;
    const QList<TResultatCtrl *> resultats = form.ResultatsAffiches();
    for (int i = 0; i < resultats.size(); ++i)
        if (resultats.at(i)->Segment() == u"S21.G00.30.002"_s &&
            resultats.at(i)->CibleId() == d.PremierSalarieId)
            ligne = i;
    ASSERT_GE(ligne, 0);
    EXPECT_GE(form.CptErr, 1);
    form.QELLiveGridResulat->setCurrentIndex(form.QELLiveGridResulat->model()->index(ligne, 1));
    form.DoubleClicResultat();
    QTreeWidgetItem *courant = form.TreeViewDecl->currentItem();
    ASSERT_NE(courant, nullptr);
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(courant), TFormDetailDsn::imgSalarie);
    EXPECT_EQ(static_cast<TEntiteId *>(TFormDetailDsn::DonneeNoeud(courant))->Id(), d.PremierSalarieId);
    ASSERT_EQ(form.FrameVisible(), form.FrameSalarie()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(form.FrameSalarie()->LabelNom->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form.ResultatsAffiches().at(ligne)->Tag(), 1);
}

// What a walk of the control results did: the blocks reached, the jumps, every result, the messages.
struct TSauts
{
    QSet<int> Blocs;
    int Nombre = 0;
    QStringList Tous;
    QStringList Messages;
};

// Opens the declaration in the window with its control run and walks every result that concerns a
// block of the company, its establishment, contacts, slips, recipients, organisms, payments to
// organisms, tax or fees: each must land on the frame of its block and, when the frame has the
// control the rubric names, on that control, visible and enabled.
TSauts ParcourirResultats(TCacheQelPaie &Cache, TDsnDossier &Dsn)
{
    TSauts s;
    TFormDetailDsn form;
    GarderMessages(form, s.Messages);
    form.CheckBoxControleAuto->setChecked(true);
    form.CheckBoxErreurs->setChecked(true);
    form.CheckBoxAvertis->setChecked(true);
    form.CheckBoxInfos->setChecked(true);
    EXPECT_EQ(form.AfficherFeuille(&Cache, &Dsn, false), 0) << s.Messages.join(u'\n').toStdString();
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    // The results of every node, from the company's (which keeps them all).
    form.TreeViewDecl->setCurrentItem(form.TreeViewDecl->topLevelItem(0));
    form.ChargerResultatCtrl(false);
    const QList<TResultatCtrl *> resultats = form.ResultatsAffiches();
    for (TResultatCtrl *r : resultats)
        s.Tous.append(r->Segment() + u'/' + r->SegmentCdc() + u'/' + QString::number(r->CibleId()));
    for (int i = 0; i < resultats.size(); ++i) {
        TResultatCtrl *r = resultats.at(i);
        if (r->CibleId() == 0 || r->SegmentCdc().isEmpty())
            continue;
        TInfosResultatCtrl infos(&Cache);
        try {
            infos.TrouverEntiteSegment(r->SegmentCdc(), r->CibleId(), &Dsn);
        } catch (const std::exception &) {
            continue;
        }
        const int bloc = infos.BlocInt();
        static const QMap<int, int> images = {
            {6, TFormDetailDsn::imgEntreprise},     {7, TFormDetailDsn::imgContacts},
            {8, TFormDetailDsn::imgDestinataires},  {11, TFormDetailDsn::imgEtablissement},
            {82, TFormDetailDsn::imgEtablissement}, {15, TFormDetailDsn::imgOrganismes},
            {20, TFormDetailDsn::imgVersementsOps}, {55, TFormDetailDsn::imgVersementsOps},
            {22, TFormDetailDsn::imgBordereau},     {23, TFormDetailDsn::imgBordereau},
            {42, TFormDetailDsn::imgFiscal},        {44, TFormDetailDsn::imgFiscal},
            {30, TFormDetailDsn::imgSalarie},       {50, TFormDetailDsn::imgVersement},
            {51, TFormDetailDsn::imgVersement},     {52, TFormDetailDsn::imgVersement},
            {53, TFormDetailDsn::imgVersement},     {54, TFormDetailDsn::imgVersement},
            {56, TFormDetailDsn::imgVersement},     {58, TFormDetailDsn::imgVersement},
            {78, TFormDetailDsn::imgVersement},     {79, TFormDetailDsn::imgVersement},
            {81, TFormDetailDsn::imgVersement},     {60, TFormDetailDsn::imgListeArrets},
        };
        if (!images.contains(bloc))
            continue;
        SCOPED_TRACE(r->SegmentCdc().toStdString());
        // Back to the company's node, whose list holds every result, and the jump from there.
        form.TreeViewDecl->setCurrentItem(form.TreeViewDecl->topLevelItem(0));
        form.AllerAuResultat(r->SegmentCdc(), r->CibleId());
        QApplication::processEvents();
        TFrameDsn *attendu = form.FrameDuNoeud(images.value(bloc));
        if (!attendu) {
            ADD_FAILURE() << "no frame for block " << bloc;
            continue;
        }
        EXPECT_EQ(form.FrameVisible(), attendu) << s.Messages.join(u'\n').toStdString();
        const TComposantRC rc = TrouverComposantRC(r->SegmentCdc());
        if (QWidget *controle = attendu->TrouverControle(rc.Composant)) {
            EXPECT_TRUE(controle->isVisible());
            EXPECT_TRUE(controle->isEnabled());
            if (form.isActiveWindow()) {
                EXPECT_TRUE(controle->hasFocus() || controle->isAncestorOf(QApplication::focusWidget()));
            }
        }
        s.Blocs.insert(bloc);
        ++s.Nombre;
    }
    return s;
}

// Every control result of a controlled declaration that concerns a block of the company, its
// establishment, contacts, slips, recipients, organisms, payments to organisms, tax or fees lands on
// the frame of its block and, when the frame has the control the rubric names, on that control,
// visible and enabled.
TEST(FormDetailDsnMariaDB, EveryResultOfTheBlockFramesJumpsToItsControl)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    const std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 2);
    auto dsn = service->RecupDsnDossier(d.DsnId);
    // Values too long for their rubrics in the blocks of these frames, so that the control reports on
    // each.
    auto entreprise = service->RecupEntreprise();
    entreprise->SetSiren(u"9876543210"_s);
    service->Stocker(*entreprise);
    auto etab = service->RecupEtablissements();
    etab->Items(0)->SetNic(u"000111"_s);
    service->Stocker(*etab->Items(0));
    auto contacts = service->RecupContactDsnsParDsnId(d.DsnId);
    contacts->Items(0)->SetNom(QString(81, u'C'));
    service->Stocker(*contacts->Items(0));
    TDeclarationDestinataire dest;
    dest.SetDsnId(d.DsnId);
    dest.SetCode(u"ABCDEFG"_s);
    service->Stocker(dest);
    auto adhesions = service->RecupDeclarationContratCaissesParDsnId(d.DsnId);
    adhesions->Items(0)->SetReference(QString(31, u'R'));
    service->Stocker(*adhesions->Items(0));
    TAssujettissementFiscal af;
    af.SetDsnId(d.DsnId);
    af.SetCode(u"1234"_s);
    af.SetMontantCalc(10);
    service->Stocker(af);
    auto cotisations = service->RecupCotisationEtablissementsParDsnId(d.DsnId);
    cotisations->Items(0)->SetIdCrmReg(QString(19, u'9'));
    service->Stocker(*cotisations->Items(0));

    TCacheQelPaie cache(service.get(), false);
    const TSauts sauts = ParcourirResultats(cache, *dsn);
    EXPECT_TRUE(sauts.Messages.isEmpty()) << sauts.Messages.join(u'\n').toStdString();
    EXPECT_GE(sauts.Nombre, 5) << sauts.Tous.join(u',').toStdString();
    // The faults seeded above were reported and reached (the control does not read the recipients'
    // and tax blocks' lengths: their results never come here).
    for (int bloc : {6, 7, 11, 15, 82})
        EXPECT_TRUE(sauts.Blocs.contains(bloc)) << bloc << " " << sauts.Tous.join(u',').toStdString();
}

namespace {

void Executer(const ServeurMariaDB::BaseTemporaire &Base, const QString &Sql)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    cnx.Executer(Sql);
}

void Creer(const ServeurMariaDB::BaseTemporaire &Base, const QString &Struct)
{
    TStructureBase s;
    s.ChargerFichier(CheminEssai("COMMON_DIR") + u"/base/"_s + Struct);
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    for (const QString &instruction : BaseClient::InstructionsCreation(s))
        cnx.Executer(instruction);
}

} // namespace

// The demo's road to a declaration: the production stand-in builds it from a payroll base like the
// demo's with the pay of its payslips (with NirFautif, one employee's NIR typed with its key, as the
// demo's ninth employee's), the demo adds its URSSAF fund, membership, slip and payment. The
// declaration is back in preparation under the norm's phase.
struct TDeclarationDemo
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, base;
    QTemporaryDir sortie;
    std::unique_ptr<TProduction> production;
    std::unique_ptr<TServiceQelPaieCT> service;
    qint64 dsnId = 0;

    // False (with a failure) when the declaration could not be made.
    bool Preparer(bool NirFautif)
    {
        Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        Creer(paie, u"DB_PAIE.STRUCT"_s);
        ChargerNormeMariaDB(commune, CheminEssai("COMMON_DIR"));
        Executer(paie,
                 u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC, "
                 "ETAB_APE) VALUES (1, 'E1', 'Siège', '552100554', '00011', '6920Z')"_s);
        Executer(paie,
                 u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_TITRE, SAL_NIR, "
                 "SAL_DATE_NAISSANCE) VALUES (1, 'MARTIN', 'Anne', 'Mme', '2800175123456', '19800117'), "
                 "(2, 'PETIT', 'Marc', 'M.', '%1', '19850203')"_s.arg(NirFautif ? u"185027512345742"_s
                                                                                : u"1850275123457"_s));
        Executer(paie,
                 u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_NUM_CONTRAT, CTT_DATE_ENTREE, "
                 "CTT_DATE_SORTIE, CTT_MOTIF_FIN, CTT_NATURE_CONTRAT) VALUES "
                 "(10, 1, 1, 'C1', '20200101', '', '', '01'), (11, 2, 1, 'C2', '20200101', '', '', '01')"_s);
        // The month's payslips, whose pay the production declares.
        Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES "
                       "(1, 10, '20240201', '20240229'), (2, 11, '20240201', '20240229')"_s);
        Executer(paie,
                 u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_3, LB_R_MT_7) "
                 "VALUES (1, 100, 'Salaire de base', 151.67, 2100, 0), (1, 9950, 'Net à payer', 0, 0, 1638), "
                 "(2, 100, 'Salaire de base', 151.67, 2250, 0), (2, 9950, 'Net à payer', 0, 0, 1755)"_s);
        Executer(paie,
                 u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSD_ID, ETAB_ID, CTT_ID, DSD_I_ETAT, DSD_PERIODE, "
                 "DSD_NATURE, DSD_TYPE, DSD_CHAMP) VALUES (1, 1, 0, 10, '202402', '01', '01', '01')"_s);
        TParametresProduction p;
        p.Serveur = sup.Parametres();
        p.BaseSuperviseur = sup.Nom();
        p.BaseCommune = commune.Nom();
        p.PrefixePaie = paie.Nom();
        p.PrefixeDsn = base.Nom();
        p.RepertoireDsn = sortie.path();
        p.RepertoireAssemblies = CheminEssai("REPERTOIRE_ASSEMBLIES_DSN");
        p.RepertoireCommun = CheminEssai("COMMON_DIR");
        production = std::make_unique<TProduction>(p);
        TBilanProduction bilan;
        production->TraiterDossier(QString(), 5, bilan);
        EXPECT_EQ(bilan.DsnCalculees, 1) << bilan.Erreurs.join(u'\n').toStdString();
        service = production->ServiceDossier(QString());
        auto dsns = service->RecupDsnDossiersAnnee(2024);
        if (dsns->Count() != 1) {
            ADD_FAILURE() << dsns->Count() << " declarations";
            return false;
        }
        dsnId = dsns->Items(0)->Id();
        EXPECT_TRUE(DeclarationDemo::Completer(*service, dsnId));
        EXPECT_FALSE(DeclarationDemo::Completer(*service, dsnId));
        auto dsn = service->RecupDsnDossier(dsnId);
        dsn->SetEtat(10);
        dsn->SetPhase(NormeDsn::PhaseNorme);
        service->Stocker(*dsn);
        return true;
    }
};

// The demo's declaration, one remuneration type made too long and the faulty NIR kept: every result of
// the frames' blocks lands on its control.
TEST(FormDetailDsnMariaDB, EveryResultOfTheDemoDeclarationJumpsToItsControl)
{
    TDeclarationDemo demo;
    QEL_EXIGER_SERVEUR_MARIADB(demo.sup);
    ASSERT_TRUE(demo.Preparer(true));
    TServiceQelPaieCT *service = demo.service.get();
    const qint64 dsnId = demo.dsnId;
    // A remuneration type too long for its rubric, so that the control reports on a payment.
    auto remunerations = service->RecupRemunerationsParDsnId(dsnId);
    ASSERT_FALSE(remunerations->IsEmpty());
    remunerations->Items(0)->SetTypeRem(u"0022"_s);
    service->Stocker(*remunerations->Items(0));
    auto dsn = service->RecupDsnDossier(dsnId);

    TCacheQelPaie cache(service, false);
    const TSauts sauts = ParcourirResultats(cache, *dsn);
    EXPECT_TRUE(sauts.Messages.isEmpty()) << sauts.Messages.join(u'\n').toStdString();
    // The faulty NIR is reported and reached on the employee's frame.
    EXPECT_TRUE(sauts.Blocs.contains(30)) << sauts.Tous.join(u',').toStdString();
    EXPECT_TRUE(sauts.Blocs.contains(51)) << sauts.Tous.join(u',').toStdString();
    // The window shows the demo's blocks: its slip node, and its payment with the bank account.
    EXPECT_EQ(cache.GetDeclarationsContratsCaisses(dsnId)->Count(), 1);
    EXPECT_EQ(cache.GetVersementsOps(dsnId)->Count(), 1);
    EXPECT_NE(cache.GetVersementsOps(dsnId)->Items(0)->BanqueId(), 0);
}

// The road of a net paid typed over the payslip's: browsing every node and tab of the demo's
// declaration types nothing (closing would ask nothing); a net paid typed is asked for when the window
// closes, stored on Yes, declared as typed, and the control names it beside the validated payslip's.
TEST(FormDetailDsnMariaDB, ANetPaidTypedOverThePayslipIsAskedForAndNamedByTheControl)
{
    TDeclarationDemo demo;
    QEL_EXIGER_SERVEUR_MARIADB(demo.sup);
    ASSERT_TRUE(demo.Preparer(false));
    TServiceQelPaieCT *service = demo.service.get();
    auto dsn = service->RecupDsnDossier(demo.dsnId);
    TCacheQelPaie cache(service, false);
    TFormDetailDsn form;
    form.SetSauverComposant(false);
    QStringList messages;
    form.Boite = [&messages](const QString &Texte, TMsgDlgType, TMsgDlgButtons) {
        messages.append(Texte);
        return mrYes;
    };
    ASSERT_EQ(form.AfficherFeuille(&cache, dsn.get(), false), 0);
    QList<QTreeWidgetItem *> noeuds;
    for (QTreeWidgetItemIterator it(form.TreeViewDecl); *it; ++it)
        noeuds.append(*it);
    TVersement *versement = nullptr;
    QTreeWidgetItem *noeudVersement = nullptr;
    for (QTreeWidgetItem *n : std::as_const(noeuds)) {
        form.TreeViewDecl->setCurrentItem(n);
        ASSERT_EQ(form.TreeViewDecl->currentItem(), n) << messages.join(u'\n').toStdString();
        TFrameDsn *frame = form.FrameVisible();
        if (!frame)
            continue;
        for (QTabWidget *onglets : frame->findChildren<QTabWidget *>())
            for (int i = 0; i < onglets->count(); ++i)
                onglets->setCurrentIndex(i);
        EXPECT_FALSE(frame->SaisieEnAttente()) << n->text(0).toStdString();
        auto *v = static_cast<TVersement *>(TFormDetailDsn::DonneeNoeud(n));
        if (TFormDetailDsn::ImageNoeud(n) == TFormDetailDsn::imgVersement && !versement && v &&
            v->NetVerseCalc() == 1638) {
            versement = v;
            noeudVersement = n;
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_NE(versement, nullptr);

    form.TreeViewDecl->setCurrentItem(noeudVersement);
    auto *frame = qobject_cast<TFrameVersementDsn *>(form.FrameVisible());
    ASSERT_NE(frame, nullptr);
    frame->EditMonnaieVerse->setText(u"1800,00"_s);
    form.close();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(u"Des modifications saisies ne sont pas encore enregistrées"_s));
    EXPECT_FALSE(form.isVisible());
    EXPECT_DOUBLE_EQ(service->RecupVersement(versement->Id())->NetVerseSaisi().Valeur(), 1800.0);

    service->ControlerDsn(*dsn);
    QStringList ecarts, tous;
    const auto resultats = service->RecupResultatCtrlsParDsnId(demo.dsnId);
    for (const TResultatCtrl *r : *resultats) {
        tous << u"%1/%2: %3"_s.arg(r->Segment()).arg(r->CibleId()).arg(r->Msg());
        if (r->Segment() == u"S21.G00.50.004"_s && r->CibleId() == versement->Id())
            ecarts << r->Msg();
    }
    EXPECT_EQ(ecarts.join(u'\n'), u"Montant net versé (S21.G00.50.004) saisi : 1\u00a0800,00, au lieu de "
                                  "1\u00a0638,00 du bulletin validé."_s)
        << tous.join(u'\n').toStdString();
}

// Once its NIRs are right, the demo's declaration passes the norm's control: its URSSAF fund, declared
// by its slip and payment, brings no error of its own.
TEST(FormDetailDsnMariaDB, TheDemoDeclarationWithRightNirsHasNoError)
{
    TDeclarationDemo demo;
    QEL_EXIGER_SERVEUR_MARIADB(demo.sup);
    ASSERT_TRUE(demo.Preparer(false));
    auto dsn = demo.service->RecupDsnDossier(demo.dsnId);
    TCacheQelPaie cache(demo.service.get(), false);
    TFormDetailDsn form;
    QStringList messages;
    GarderMessages(form, messages);
    form.CheckBoxControleAuto->setChecked(true);
    ASSERT_EQ(form.AfficherFeuille(&cache, dsn.get(), false), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    form.TreeViewDecl->setCurrentItem(form.TreeViewDecl->topLevelItem(0));
    form.ChargerResultatCtrl(false);
    QStringList erreurs;
    for (const TResultatCtrl *r : form.ResultatsAffiches())
        if (r->TypeMsg() == TResultatCtrl::Erreur)
            erreurs << r->SegmentCdc() + u": "_s + r->Msg();
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(u'\n').toStdString();
    EXPECT_EQ(form.CptErr, 0);
}

// A membership's result leads to its row in the organisms' frame, on the column of the rubric: the
// complementary organism's code too long for its rubric is reached on its code.
TEST(FormDetailDsnMariaDB, AMembershipResultLandsOnItsRowAndColumn)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    const std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 1);
    auto caisses = service->RecupDeclarationCaissesParDsnId(d.DsnId);
    ASSERT_EQ(caisses->Count(), 1);
    caisses->Items(0)->SetOpsId(u"78861779300013"_s);
    service->Stocker(*caisses->Items(0));
    const qint64 adhesion = service->RecupDeclarationContratCaissesParDsnId(d.DsnId)->Items(0)->Id();
    auto dsn = service->RecupDsnDossier(d.DsnId);

    TCacheQelPaie cache(service.get(), false);
    TFormDetailDsn form;
    QStringList messages;
    GarderMessages(form, messages);
    form.CheckBoxControleAuto->setChecked(true);
    ASSERT_EQ(form.AfficherFeuille(&cache, dsn.get(), false), 0);
    form.TreeViewDecl->setCurrentItem(form.TreeViewDecl->topLevelItem(0));
    form.ChargerResultatCtrl(false);
    QStringList tous;
    const TResultatCtrl *resultat = nullptr;
    for (const TResultatCtrl *r : form.ResultatsAffiches()) {
        tous << r->SegmentCdc();
        if (r->SegmentCdc() == u"S21.G00.15.002"_s)
            resultat = r;
    }
    ASSERT_NE(resultat, nullptr) << tous.join(u',').toStdString();
    EXPECT_EQ(resultat->CibleId(), adhesion);
    form.AllerAuResultat(resultat->SegmentCdc(), resultat->CibleId());
    ASSERT_NE(form.TreeViewDecl->currentItem(), nullptr);
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(form.TreeViewDecl->currentItem()), TFormDetailDsn::imgOrganismes);
    TFrameDsn *frame = form.FrameVisible();
    ASSERT_NE(frame, nullptr);
    TAdapterListeEntites *liste = frame->TrouverListe(u"AdapterBindSourceOC"_s);
    ASSERT_NE(liste, nullptr);
    ASSERT_NE(liste->Current(), nullptr);
    EXPECT_EQ(liste->Current()->Id(), adhesion);
    auto *grille = qobject_cast<QTableView *>(liste->WidgetGrille());
    ASSERT_NE(grille, nullptr);
    EXPECT_EQ(grille->currentIndex().column(), 2);
    EXPECT_EQ(grille->model()->index(grille->currentIndex().row(), 2).data().toString(), u"78861779300013"_s);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Adding a stoppage from an employee's node makes a real stoppage record, shown under the employee's
// stoppages node and in its frame; the next control reports on it (its start reason made too long for
// its rubric); the frame then saves what is typed and refuses a planned end before the last day worked.
TEST(FormDetailDsnMariaDB, AStoppageAddedIsStoredAndControlled)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    const std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 1, false);
    auto dsn = service->RecupDsnDossier(d.DsnId);
    TCacheQelPaie cache(service.get(), false);
    TFormDetailDsn form;
    QStringList messages;
    GarderMessages(form, messages);
    TFrameDsn::SurInformation = [](const QString &, TMsgDlgType) {};
    ASSERT_EQ(form.AfficherFeuille(&cache, dsn.get(), false), 0);
    QTreeWidgetItem *salarie = nullptr;
    for (QTreeWidgetItemIterator it(form.TreeViewDecl); *it; ++it)
        if (TFormDetailDsn::ImageNoeud(*it) == TFormDetailDsn::imgSalarie && !salarie)
            salarie = *it;
    ASSERT_NE(salarie, nullptr);
    form.TreeViewDecl->setCurrentItem(salarie);
    form.AjouterArretTravail();
    QTreeWidgetItem *courant = form.TreeViewDecl->currentItem();
    ASSERT_EQ(TFormDetailDsn::ImageNoeud(courant), TFormDetailDsn::imgListeArrets);
    EXPECT_EQ(courant->text(0), u"Arrêts de travail (1)"_s);
    auto stockes = service->RecupDeclarationArretsParDsnId(d.DsnId);
    ASSERT_EQ(stockes->Count(), 1);
    const qint64 arretId = stockes->Items(0)->Id();
    auto *frame = qobject_cast<TFrameGestionArretTravails *>(form.FrameVisible());
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->FrameArretTravail()->isHidden());
    EXPECT_EQ(frame->FrameArretTravail()->ArretTravail()->Id(), arretId);

    // A start reason too long for its rubric: the control must read the new record to report it.
    TDeclarationArretTravail *nouveau = frame->FrameArretTravail()->ArretTravail();
    nouveau->SetMotifDeb(u"0123"_s);
    service->SauverDeclarationArret(*nouveau);
    service->ControlerDsn(*service->RecupDsnDossier(d.DsnId));
    QStringList tous;
    bool vu = false;
    const auto resultats = service->RecupResultatCtrlsParDsnId(d.DsnId);
    for (TResultatCtrl *r : *resultats) {
        tous.append(r->Segment() + u'/' + QString::number(r->CibleId()));
        vu = vu || (r->CibleId() == arretId && r->Segment().startsWith(u"S21.G00.60"_s));
    }
    EXPECT_TRUE(vu) << tous.join(u',').toStdString();

    TFrameArretTravail *arret = frame->FrameArretTravail();
    arret->ComboBoxMotifDebut->setCurrentIndex(
        qMax(0, arret->ComboBoxMotifDebut->findText(u"01"_s, Qt::MatchStartsWith)));
    arret->EditDateDjtp->SetDate(DateSerial::EncodeDate(2024, 2, 9));
    arret->EditDateFinPrev->SetDate(DateSerial::EncodeDate(2024, 2, 8));
    form.TreeViewDecl->setCurrentItem(salarie);
    EXPECT_EQ(form.TreeViewDecl->currentItem(), courant);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(),
              u"La date du dernier jour travaillé doit être antérieure à la date de fin prévisionnelle."_s);
    arret->EditDateFinPrev->SetDate(DateSerial::EncodeDate(2024, 2, 20));
    form.TreeViewDecl->setCurrentItem(salarie);
    EXPECT_EQ(form.TreeViewDecl->currentItem(), salarie);
    auto relus = service->RecupDeclarationArretsParDsnId(d.DsnId);
    ASSERT_EQ(relus->Count(), 1);
    EXPECT_EQ(relus->Items(0)->DateFinPrev(), DateSerial::EncodeDate(2024, 2, 20));
    EXPECT_FALSE(relus->Items(0)->MotifDeb().isEmpty());
    TFrameDsn::SurInformation = {};
}

// A stoppage as the user types it: the accident date follows the start reason, the subrogation
// proposes its dates from the last day worked and the return (else the planned end). Deleting the only
// stoppage deletes it and its node. A therapeutic line added runs over the months of the stored
// stoppage; a production line is only excluded, and says so; another one is deleted.
TEST(FormDetailDsnMariaDB, AStoppagesRulesItsDeletionAndItsTherapeuticLines)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    const std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 1, false);
    auto dsn = service->RecupDsnDossier(d.DsnId);
    TCacheQelPaie cache(service.get(), false);
    TFormDetailDsn form;
    QStringList messages;
    GarderMessages(form, messages);
    TFrameDsn::SurInformation = [](const QString &, TMsgDlgType) {};
    const auto remettre = qScopeGuard([] { TFrameDsn::SurInformation = {}; });
    ASSERT_EQ(form.AfficherFeuille(&cache, dsn.get(), false), 0);
    const auto noeud = [&form](int Image) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(form.TreeViewDecl); *it; ++it)
            if (TFormDetailDsn::ImageNoeud(*it) == Image)
                return *it;
        return nullptr;
    };
    QTreeWidgetItem *salarie = noeud(TFormDetailDsn::imgSalarie);
    ASSERT_NE(salarie, nullptr);
    const auto ajouter = [&]() -> TFrameGestionArretTravails * {
        form.TreeViewDecl->setCurrentItem(salarie);
        form.AjouterArretTravail();
        return qobject_cast<TFrameGestionArretTravails *>(form.FrameVisible());
    };
    TFrameGestionArretTravails *liste = ajouter();
    ASSERT_NE(liste, nullptr);
    TFrameArretTravail *arret = liste->FrameArretTravail();
    const auto jour = [](int J, int M) { return DateSerial::EncodeDate(2024, M, J); };
    const auto motif = [&arret](const QString &Code) {
        arret->ComboBoxMotifDebut->setCurrentIndex(
            arret->ComboBoxMotifDebut->findText(Code, Qt::MatchStartsWith));
        return arret->ComboBoxMotifDebut->currentIndex() >= 0;
    };

    const std::pair<const char16_t *, bool> motifs[] = {
        {u"04", true}, {u"01", false}, {u"05", true}, {u"06", true}, {u"07", false}};
    for (const auto &[code, accident] : motifs) {
        SCOPED_TRACE(QString::fromUtf16(code).toStdString());
        ASSERT_TRUE(motif(QString::fromUtf16(code)));
        EXPECT_EQ(arret->EditDateAccident->isEnabled(), accident);
        if (accident)
            arret->EditDateAccident->SetDate(jour(5, 3));
        else
            EXPECT_EQ(arret->EditDateAccident->Date(), 0);
    }

    arret->EditDateDjtp->SetDate(jour(10, 3));
    arret->EditDateFinPrev->SetDate(jour(31, 3));
    arret->EditDateReprise->SetDate(jour(20, 3));
    arret->CheckBoxSubro->click();
    EXPECT_TRUE(arret->EditDateDebutSubro->isEnabled());
    EXPECT_EQ(arret->EditDateDebutSubro->Date(), jour(11, 3));
    EXPECT_EQ(arret->EditDateFinSubro->Date(), jour(19, 3));
    arret->CheckBoxSubro->click();
    EXPECT_EQ(arret->EditDateDebutSubro->Date(), 0);
    EXPECT_EQ(arret->EditDateFinSubro->Date(), 0);
    EXPECT_TRUE(arret->EditSiretCent->text().isEmpty());
    arret->EditDateReprise->SetDate(0);
    arret->CheckBoxSubro->click();
    EXPECT_EQ(arret->EditDateFinSubro->Date(), jour(31, 3));

    // The only stoppage deleted: gone from the base, and its node from the tree.
    liste->Confirmer = [](const QString &) { return true; };
    liste->XPBitBtnSupprClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(service->RecupDeclarationArretsParDsnId(d.DsnId)->IsEmpty());
    EXPECT_EQ(noeud(TFormDetailDsn::imgListeArrets), nullptr);
    EXPECT_EQ(form.TreeViewDecl->currentItem(), salarie);

    // A stoppage stored from 15/02 with its return on 10/04.
    liste = ajouter();
    ASSERT_NE(liste, nullptr);
    arret = liste->FrameArretTravail();
    ASSERT_TRUE(motif(u"01"_s));
    arret->EditDateDjtp->SetDate(jour(15, 2));
    arret->EditDateFinPrev->SetDate(jour(30, 4));
    arret->EditDateReprise->SetDate(jour(10, 4));
    liste->Valider();
    ASSERT_FALSE(arret->PanelTpsPartielTherapeutique->isHidden());
    TAdapterListeEntites *tpt = arret->TpsPartiel.Adapter;
    arret->XPBitBtnAjoutTpsPartielTherapeutiqueClick();
    auto *ligne = static_cast<TTempsPartielThera *>(tpt->Current());
    ASSERT_NE(ligne, nullptr);
    EXPECT_EQ(ligne->DateDeb(), jour(1, 2));
    EXPECT_EQ(ligne->DateFin(), jour(30, 4));
    ligne->SetMontant(250);
    liste->Valider();
    ASSERT_EQ(service->RecupTempsPartielTherasParDsnId(d.DsnId)->Count(), 1);
    const qint64 manuelle = ligne->Id();

    TTempsPartielThera production;
    production.SetDeclarationArretId(arret->ArretTravail()->Id());
    production.SetDateDeb(jour(1, 3));
    production.SetDateFin(jour(31, 3));
    production.SetMontant(100);
    production.SetMontantCalc(100);
    service->Stocker(production);
    auto copie = std::make_unique<TTempsPartielThera>();
    copie->Assigner(&production);
    copie->SetEstModifie(false);
    cache.GetTempsPartielsTheras(d.DsnId)->Add(std::move(copie));
    arret->ChargerFrame(&cache, arret->ArretTravail(), dsn.get());
    const auto stockee = [&](qint64 Id) -> QString {
        const auto lignes = service->RecupTempsPartielTherasParDsnId(d.DsnId);
        const TTempsPartielThera *l = lignes->Trouver(Id);
        return l ? QString::number(int(l->Exclure())) : u"absente"_s;
    };
    ASSERT_TRUE(tpt->Locate(production.Id()));
    QString question;
    BoitesEssai::RepondreBoite(u"&Oui"_s, &question);
    arret->XPBitBtnSupprTpsPartielTherapeutiqueClick();
    EXPECT_EQ(question, u"Voulez vous exclure ce temps partiel thérapeutique ?"_s);
    EXPECT_EQ(stockee(production.Id()), u"1"_s);
    ASSERT_TRUE(tpt->Locate(production.Id()));
    EXPECT_EQ(tpt->TexteCellule(0, tpt->ItemIndex()), u"Temps partiel du 01/03/2024 au 31/03/2024 exclu !"_s);
    ASSERT_TRUE(tpt->Locate(manuelle));
    BoitesEssai::RepondreBoite(u"&Oui"_s, &question);
    arret->XPBitBtnSupprTpsPartielTherapeutiqueClick();
    EXPECT_EQ(question, u"Voulez vous supprimer ce temps partiel thérapeutique ?"_s);
    EXPECT_EQ(stockee(manuelle), u"absente"_s);
    EXPECT_EQ(tpt->Count(), 1);
}

// Leaving a frame whose input is refused keeps the user on it, the refusal said, and everything typed
// in it and in the frame nested in it stays there, unstored; once corrected, leaving stores it all.
TEST(FormDetailDsnMariaDB, LeavingARefusedFrameKeepsTheUserThereAndWhatWasTyped)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    const std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 1);
    auto dsn = service->RecupDsnDossier(d.DsnId);
    TEtablissementAdresse adresse;
    adresse.SetEtablissementId(dsn->EtablissementId());
    adresse.SetDateDeb(DateSerial::EncodeDate(2023, 6, 1));
    adresse.SetLocalite(u"Nantes"_s);
    service->Stocker(adresse);
    TCacheQelPaie cache(service.get(), false);
    TFormDetailDsn form;
    QStringList messages;
    GarderMessages(form, messages);
    ASSERT_EQ(form.AfficherFeuille(&cache, dsn.get(), false), 0);
    const auto noeud = [&form](int Image) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(form.TreeViewDecl); *it; ++it)
            if (TFormDetailDsn::ImageNoeud(*it) == Image)
                return *it;
        return nullptr;
    };
    QTreeWidgetItem *etablissement = noeud(TFormDetailDsn::imgEtablissement);
    QTreeWidgetItem *entreprise = noeud(TFormDetailDsn::imgEntreprise);
    ASSERT_TRUE(etablissement && entreprise);
    form.TreeViewDecl->setCurrentItem(etablissement);
    auto *frame = dynamic_cast<TFrameEtablissement *>(form.FrameVisible());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->CotisEtab.Adapter->Count(), 1);
    messages.clear();

    frame->EditNIC->setText(u"00099"_s);
    frame->FrameAdresse()->EditVille->setText(u"Rennes"_s);
    // The contribution line has no dates: once changed, the frame refuses to be left.
    auto *ligne = static_cast<TCotisationEtablissement *>(frame->CotisEtab.Adapter->Items(0));
    ligne->SetIdCrmReg(u"CRM1"_s);
    form.TreeViewDecl->setCurrentItem(entreprise);
    EXPECT_EQ(form.TreeViewDecl->currentItem(), etablissement);
    EXPECT_EQ(form.FrameVisible(), frame);
    EXPECT_EQ(messages, QStringList{u"Une cotisation n'est pas correctement renseignée."_s});
    EXPECT_EQ(frame->EditNIC->text(), u"00099"_s);
    EXPECT_EQ(frame->FrameAdresse()->EditVille->text(), u"Rennes"_s);
    EXPECT_EQ(ligne->IdCrmReg(), u"CRM1"_s);
    EXPECT_EQ(service->RecupEtablissements()->Trouver(dsn->EtablissementId())->Nic(), u"00011"_s);

    ligne->SetDateDebRatt(DateSerial::EncodeDate(2024, 2, 1));
    ligne->SetDateFinRatt(DateSerial::EncodeDate(2024, 2, 29));
    form.TreeViewDecl->setCurrentItem(entreprise);
    EXPECT_EQ(form.TreeViewDecl->currentItem(), entreprise);
    EXPECT_EQ(service->RecupEtablissements()->Trouver(dsn->EtablissementId())->Nic(), u"00099"_s);
    EXPECT_EQ(service->RecupEtablissementAdresses()->Trouver(adresse.Id())->Localite(), u"Rennes"_s);
}
