#include "dsn/declaration/FormDetailDsn.h"

#include "dal/NormeDsn.h"
#include "dsn/cadres/FrameSalarie.h"
#include "model/cache/CacheQelPaie.h"
#include "model/cache/ResultatCtrl.h"
#include "tests/bridge/service/FabriquesService.h"
#include "tests/suite/dsn/metier/DeclarationEssai.h"

#include "ui/buttons/XPBitBtn.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The whole road on the DSN assemblies: the window opens a declaration whose employee has a name
// too long, the control runs at opening, its result is listed and leads to the employee's name.
TEST(FormDetailDsnMariaDB, AControlRunListsItsResultAndJumpsToTheControl)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    ChargerNormeMariaDB(fabrique.FBase, QStringLiteral(QEL_COMMON_DIR));
    const TMariaDBParametres p = fabrique.FBase.Parametres();

    std::unique_ptr<TServiceQelPaieCT> service = TDeclarationEssai::Service(p, fabrique.FBase.Nom());
    const TDeclarationEssai d = TDeclarationEssai::Creer(*service, 2);
    auto dsn = service->RecupDsnDossier(d.DsnId);
    dsn->SetEtat(10);
    dsn->SetPhase(NormeDsn::PhaseNorme);
    service->Stocker(*dsn);
    auto salaries = service->RecupDeclarationSalariesParDsnId(d.DsnId);
    TDeclarationSalarie *sal = salaries->Trouver(d.PremierSalarieId);
    sal->SetNomFam(QString(81, u'N'));
    service->Stocker(*sal);

    TCacheQelPaie cache(service.get(), false);
    TFormDetailDsn form;
    form.SetSauverComposant(false);
    QStringList messages;
    form.Boite = [&messages](const QString &Texte, TMsgDlgType, TMsgDlgButtons) {
        messages.append(Texte);
        return mrOk;
    };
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

// Every control result of a controlled declaration that concerns a block of the company, its
// establishment, contacts, slips, recipients, organisms, payments to organisms, tax or fees lands on
// the frame of its block and, when the frame has the control the rubric names, on that control,
// visible and enabled.
TEST(FormDetailDsnMariaDB, EveryResultOfTheBlockFramesJumpsToItsControl)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    ChargerNormeMariaDB(fabrique.FBase, QStringLiteral(QEL_COMMON_DIR));
    std::unique_ptr<TServiceQelPaieCT> service =
        TDeclarationEssai::Service(fabrique.FBase.Parametres(), fabrique.FBase.Nom());
    const TDeclarationEssai d = TDeclarationEssai::Creer(*service, 2);
    d.AjouterOrganismes(*service);
    auto dsn = service->RecupDsnDossier(d.DsnId);
    dsn->SetEtat(10);
    dsn->SetPhase(NormeDsn::PhaseNorme);
    service->Stocker(*dsn);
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
    TFormDetailDsn form;
    form.SetSauverComposant(false);
    QStringList messages;
    form.Boite = [&messages](const QString &Texte, TMsgDlgType, TMsgDlgButtons) {
        messages.append(Texte);
        return mrOk;
    };
    form.CheckBoxControleAuto->setChecked(true);
    form.CheckBoxErreurs->setChecked(true);
    form.CheckBoxAvertis->setChecked(true);
    form.CheckBoxInfos->setChecked(true);
    ASSERT_EQ(form.AfficherFeuille(&cache, dsn.get(), false), 0);
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    // The results of every node, from the company's (which keeps them all).
    form.TreeViewDecl->setCurrentItem(form.TreeViewDecl->topLevelItem(0));
    form.ChargerResultatCtrl(false);
    const QList<TResultatCtrl *> resultats = form.ResultatsAffiches();
    QStringList tous;
    for (TResultatCtrl *r : resultats)
        tous.append(r->Segment() + u'/' + r->SegmentCdc() + u'/' + QString::number(r->CibleId()));
    QSet<int> blocsVus;
    int sauts = 0;
    for (int i = 0; i < resultats.size(); ++i) {
        TResultatCtrl *r = resultats.at(i);
        if (r->CibleId() == 0 || r->SegmentCdc().isEmpty())
            continue;
        TInfosResultatCtrl infos(&cache);
        try {
            infos.TrouverEntiteSegment(r->SegmentCdc(), r->CibleId(), dsn.get());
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
        };
        if (!images.contains(bloc))
            continue;
        SCOPED_TRACE(r->SegmentCdc().toStdString());
        // Back to the company's node, whose list holds every result, and the jump from there.
        form.TreeViewDecl->setCurrentItem(form.TreeViewDecl->topLevelItem(0));
        form.AllerAuResultat(r->SegmentCdc(), r->CibleId());
        QApplication::processEvents();
        TFrameDsn *attendu = form.FrameDuNoeud(images.value(bloc));
        ASSERT_NE(attendu, nullptr);
        ASSERT_EQ(form.FrameVisible(), attendu) << messages.join(u'\n').toStdString();
        const TComposantRC rc = TrouverComposantRC(r->SegmentCdc());
        if (QWidget *controle = attendu->TrouverControle(rc.Composant)) {
            EXPECT_TRUE(controle->isVisible());
            EXPECT_TRUE(controle->isEnabled());
            if (form.isActiveWindow())
                EXPECT_TRUE(controle->hasFocus() || controle->isAncestorOf(QApplication::focusWidget()));
        }
        blocsVus.insert(bloc);
        ++sauts;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_GE(sauts, 5) << tous.join(u',').toStdString();
    // The faults seeded above were reported and reached (the control does not read the recipients'
    // and tax blocks' lengths: their results never come here).
    for (int bloc : {6, 7, 11, 15, 82})
        EXPECT_TRUE(blocsVus.contains(bloc)) << bloc << " " << tous.join(u',').toStdString();
}
