#include "dsn/declaration/FormDetailDsn.h"

#include "dal/NormeDsn.h"
#include "dsn/cadres/FrameSalarie.h"
#include "model/cache/CacheQelPaie.h"
#include "tests/bridge/service/FabriquesService.h"
#include "tests/suite/dsn/metier/DeclarationEssai.h"

#include "ui/buttons/XPBitBtn.h"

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
