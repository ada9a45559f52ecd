#include "dsn/declaration/FormEditionSyntheseDsn.h"

#include "dal/NormeDsn.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/declaration/FormDetailDsn.h"
#include "tests/dsn/DeclarationPreparee.h"
#include "tools/demo/DeclarationDemo.h"
#include "ui/buttons/XPBitBtn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QProcess>

#include "tests/support/Fichiers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestSupport::TextePdf;

namespace {} // namespace

// The synthesis reports of a declaration of February 2024, produced by the service of the DSN
// assemblies on the private MariaDB server, opened from the declaration window's synthesis button,
// then mailed.
TEST(FormEditionSyntheseDsnMariaDB, TheSynthesisButtonPrintsTheTickedReports)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TDeclarationEssai d;
    const std::unique_ptr<TServiceQelPaieCT> service = DeclarationEnPreparation(fabrique, d, 1);
    // The demo's URSSAF slip: three aggregated contributions on the declaration's uncapped bases.
    ASSERT_TRUE(DeclarationDemo::Completer(*service, d.DsnId));
    auto dsn = service->RecupDsnDossier(d.DsnId);
    TCacheQelPaie cache(service.get(), false);

    TFormDetailDsn form;
    form.SetSauverComposant(false);
    form.Boite = [](const QString &, TMsgDlgType, TMsgDlgButtons) { return mrOk; };
    QList<std::pair<QString, QString>> montrees;
    form.AfficherEditionFichier = [&montrees](const QString &Titre, const QString &Fichier) {
        montrees.append({Titre, Fichier});
    };
    QString erreur;
    form.SurFenetreSynthese = [&](TFormEditionSyntheseDsn &F) {
        // December of the year before to the declaration's month, the latter chosen in both lists.
        EXPECT_EQ(F.ComboBoxDebut->count(), 3);
        EXPECT_EQ(F.ComboBoxDebut->itemText(0), u"décembre 2023"_s);
        EXPECT_EQ(F.ComboBoxFin->currentIndex(), 2);
        EXPECT_FALSE(F.XpBitBtnImprimer->isEnabled());
        // Each group says what its reports are: the per-employee details of the months chosen, the
        // sections of the declaration's synthesis.
        EXPECT_EQ(F.CheckBoxDetail->text(), u"Cotisations par salarié sur la période"_s);
        EXPECT_EQ(F.CheckBoxSynthese->text(), u"Editions de synthèse de la déclaration en cours"_s);
        try {
            F.VerifierSelection();
        } catch (const Exception &e) {
            erreur = e.Message();
        }
        F.CheckBoxTotalisationURSSAFCumul->click();
        EXPECT_TRUE(F.CheckBoxTotalisation->isChecked());
        EXPECT_TRUE(F.XpBitBtnImprimer->isEnabled());
        F.ComboBoxDebut->setCurrentIndex(2);
        F.ComboBoxFin->setCurrentIndex(1);
        try {
            F.VerifierSelection();
        } catch (const Exception &e) {
            erreur += u'|' + e.Message();
        }
        F.ComboBoxDebut->setCurrentIndex(1);
        F.ComboBoxFin->setCurrentIndex(2);
        F.CheckBoxVersementsOPS->click();
        F.CheckBoxHonoraires->click();
        F.XpBitBtnImprimerClick();
    };
    ASSERT_EQ(form.AfficherFeuille(&cache, dsn.get(), false), 0);
    form.XPBitBtnImpSynthese->click();
    EXPECT_EQ(erreur, u"Au moins une édition doit être sélectionnée.|"
                      "Le mois de début doit être inférieur au mois de fin."_s);
    QStringList noms;
    for (const auto &[titre, fichier] : montrees) {
        noms.append(titre);
        EXPECT_TRUE(QFileInfo(fichier).size() > 0) << fichier.toStdString();
    }
    EXPECT_EQ(noms, (QStringList{u"Bordereau URSSAF cumulé du 01/01/2024 au 29/02/2024"_s,
                                 u"Avis de paiements - 02/2024"_s, u"Honoraires - 02/2024"_s}));
    // The cumulated URSSAF slip totals the declaration's aggregated contributions.
    const QString bordereau = TextePdf(montrees.value(0).second);
    EXPECT_FALSE(bordereau.contains(u"Aucune donnée"_s)) << bordereau.toStdString();
    for (const QString &code : {u"Caisses de type 14"_s, u"100"_s, u"260"_s, u"332"_s})
        EXPECT_TRUE(bordereau.contains(code))
            << code.toStdString() << " missing from " << bordereau.toStdString();
    ASSERT_NE(form.FenetreSynthese(), nullptr);
    const QString corps = form.FenetreSynthese()->CorpsMail();
    EXPECT_TRUE(
        corps.contains(u"les éditions suivantes relatives à la période de janvier 2024 à février 2024 : \r\n"
                       "  - Bordereau URSSAF cumulé"_s))
        << corps.toStdString();
    EXPECT_TRUE(
        corps.contains(u"\r\nAinsi que les éditions suivantes relatives au mois de février 2024 : \r\n"
                       "  - Avis de paiements - 02/2024\r\n  - Honoraires - 02/2024\r\n"_s))
        << corps.toStdString();
    EXPECT_TRUE(corps.endsWith(u"\r\nEn vous souhaitant bonne réception,\r\nCordialement."_s));

    // "Envoi par mail" hands the reports to the mail program; a hand-over it refuses is said.
    TFormEditionSyntheseDsn &synthese = *form.FenetreSynthese();
    for (const bool pris : {true, false}) {
        QStringList envoyes;
        synthese.EnvoyerMail = [&](const QString &, const QString &Sujet, const QString &,
                                   const QStringList &Fichiers) {
            envoyes = QStringList{Sujet} + Fichiers;
            return pris;
        };
        QString refus;
        try {
            synthese.XpBitBtnEnvoiMailClick();
        } catch (const Exception &e) {
            refus = e.Message();
        }
        ASSERT_EQ(envoyes.size(), 4) << pris;
        EXPECT_EQ(envoyes.first(), u"Editions DSN"_s);
        EXPECT_EQ(refus, pris ? QString()
                              : u"Le programme de messagerie n'a pas pris le message : les éditions ne sont "
                                "pas envoyées."_s);
    }
}
