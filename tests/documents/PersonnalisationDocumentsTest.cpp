#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ParamDossier.h"
#include "designer/FormEdition.h"
#include "documents/ClientGed.h"
#include "documents/FormPersonnalisationDocuments.h"
#include "suite/client/ChaineConnexion.h"
#include "templates/Bandes.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tools/modele/Description.h"
#include "ui/messages/ErreurProgramme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QByteArray Lire(const QString &Chemin)
{
    QFile f(Chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Ecrire(const QString &Chemin, const QByteArray &Contenu)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Contenu);
}

// The personalisation windows over the component's store, signed in as collaborator A of cabinet C1,
// which dossier D1 stands for, beside the demo's bases; the templates folder holds two payslip
// templates and the standard final settlement. Questions are answered from FReponses (No when empty),
// messages and shown errors are kept.
class PersonnalisationDocuments : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(FDonnees.Creer());
        qputenv("QEL_VEYCLIENT_GED", FDossier.filePath(u"ged"_s).toUtf8());
        qputenv("QEL_VEYCLIENT_ECHANGE", FDossier.filePath(u"echange"_s).toUtf8());
        qputenv("QEL_VEYCLIENT_CLE", FDossier.filePath(u"cle"_s).toUtf8());
        ChaineConnexion::CreerCle(FDossier.filePath(u"cle"_s));
        Lier(true);
        ASSERT_TRUE(FFrontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        ASSERT_TRUE(FFrontal.ConnecteGED());
        FFrontal.SetCodeCabinetEnCours(u"C1"_s);
        FGed = std::make_unique<TClientGedVey>(FFrontal);
        C.BaseSuperviseur = FDonnees.Superviseur.get();
        C.RepEtat = FDossier.filePath(u"etats"_s);
        C.Ged = FGed.get();
        QDir().mkpath(C.RepEtat);
        Ecrire(C.RepEtat + u"/Bulletin_A.mqt"_s, "modèle A");
        Ecrire(C.RepEtat + u"/bulletin_B.mqt"_s, "modèle B");
        Ecrire(C.RepEtat + u"/Modele_Solde_Tout_Compte.cmt"_s, "standard");
        Hooks::DefinirQuestion([this](const QString &Texte, TMsgDlgType, TMsgDlgButtons, int) {
            FQuestions << Texte;
            return FReponses.isEmpty() ? mrNo : FReponses.takeFirst();
        });
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { FMessages << Texte; });
        ErreurProgramme::DefinirAffichage([this](const QString &Texte, QWidget *) { FErreurs << Texte; });
    }
    void TearDown() override
    {
        Hooks::DefinirQuestion(nullptr);
        Hooks::DefinirMessageOK(nullptr);
        ErreurProgramme::DefinirAffichage({});
        for (const char *nom : {"QEL_VEYCLIENT_GED", "QEL_VEYCLIENT_ECHANGE", "QEL_VEYCLIENT_CLE"})
            qunsetenv(nom);
        AvecAssemblyClient::TearDown();
    }
    void Lier(bool Oui)
    {
        TMariaDBConnexion cnx;
        cnx.Connecter(FBase.Parametres());
        cnx.Executer(Oui ? u"UPDATE CABINET SET SOC_DOS_CODE = 'D1' WHERE SOC_CODE = 'C1'"_s
                         : u"UPDATE CABINET SET SOC_DOS_CODE = NULL WHERE SOC_CODE = 'C1'"_s);
    }
    QString Dossier(const QString &Cle) { return TParamDossier(FDonnees.Dossier.get()).LireValeur(Cle); }
    QString Cabinet(const QString &Cle) { return TParamCabinet(FDonnees.Superviseur.get()).LireValeur(Cle); }
    // The dossier's window prepared on D1 and shown.
    std::unique_ptr<TFormOutilPersonnalisationDocumentsDossier> FenetreDossier()
    {
        auto f = std::make_unique<TFormOutilPersonnalisationDocumentsDossier>(C);
        f->Preparer(u"D1"_s, FDonnees.Dossier.get());
        f->show();
        return f;
    }
    std::unique_ptr<TFormOutilPersonnalisationDocumentsCabinet> FenetreCabinet()
    {
        auto f = std::make_unique<TFormOutilPersonnalisationDocumentsCabinet>(C);
        f->Preparer();
        f->show();
        return f;
    }

    DonneesDemo::TDonnees FDonnees;
    TVeyClientSuperviseur FFrontal;
    std::unique_ptr<TClientGedVey> FGed;
    TContexteModeles C;
    QList<int> FReponses;
    QStringList FQuestions, FMessages, FErreurs;
};

} // namespace

TEST_F(PersonnalisationDocuments, LesChoixDuDossierSeLisentALOuvertureEtSEcriventALaFermeture)
{
    // Nothing stored: the cabinet's value and the cabinet's template; closing writes them back.
    {
        auto f = FenetreDossier();
        EXPECT_EQ(f->ChoixBulletin()->checkedId(), 3);
        EXPECT_TRUE(f->ModeleCabinetBull()->isChecked());
        EXPECT_FALSE(f->ListeMQT()->isEnabled());
        EXPECT_EQ(f->ListeMQT()->item(0)->text(), u"Bulletin_A"_s);
        EXPECT_EQ(f->Document(tmSoldeToutCompte).Choix->checkedId(), 0);
        EXPECT_EQ(f->Document(tmContratCddTempsPartiel).Choix->button(0)->text(), u"Modèle cabinet"_s);
        EXPECT_FALSE(f->ModifierBull()->isEnabled());
        f->Document(tmCourrierReprise).Choix->button(1)->click();
        f->reject();
    }
    EXPECT_EQ(Dossier(u"TYPE_EDITION_BULLETIN"_s), QString());
    EXPECT_EQ(Dossier(u"TYPE_DOCUMENT_SOLDE"_s), u"0"_s);
    EXPECT_EQ(Dossier(u"TYPE_DE_DOCUMENT_COURRIER_REPRISE"_s), u"1"_s);
    EXPECT_EQ(Dossier(u"MODELE_BULLETIN"_s), QString());

    struct Cas
    {
        QString Edition, Modele;
        // MODELE_BULLETIN once closed without a change: the listed file's own name for a default template.
        QString Ecrit;
        int Choix;
        QRadioButton *(TFormOutilPersonnalisationDocuments::*Coche)() const; // none: no button checked
        int Ligne;
    };
    const Cas cas[] = {
        {u"-1"_s, u"-1.mqt"_s, u"-1.mqt"_s, 3, &TFormOutilPersonnalisationDocuments::ModelePersoBull, 0},
        {u"1"_s, u"BULLETIN_B.mqt"_s, u"bulletin_B.mqt"_s, 1,
         &TFormOutilPersonnalisationDocuments::ModeleDefautBull, 1},
        {u"2"_s, u"parti.mqt"_s, u"parti.mqt"_s, 2, nullptr, -1},
    };
    for (const Cas &c : cas) {
        TParamDossier(FDonnees.Dossier.get()).EcrireValeur(u"TYPE_EDITION_BULLETIN"_s, c.Edition);
        TParamDossier(FDonnees.Dossier.get()).EcrireValeur(u"MODELE_BULLETIN"_s, c.Modele);
        auto f = FenetreDossier();
        EXPECT_EQ(f->ChoixBulletin()->checkedId(), c.Choix) << c.Modele.toStdString();
        for (QRadioButton *b : {f->ModeleDefautBull(), f->ModelePersoBull(), f->ModeleCabinetBull()})
            EXPECT_EQ(b->isChecked(), c.Coche && b == (f.get()->*c.Coche)()) << c.Modele.toStdString();
        EXPECT_EQ(f->ListeMQT()->selectedItems().isEmpty() ? -1 : f->ListeMQT()->currentRow(), c.Ligne);
        EXPECT_EQ(f->ModifierBull()->isEnabled(), c.Modele == u"-1.mqt"_s);
        f->reject();
        // Closed without a change: the template setting as it was (a template gone from the folder too).
        EXPECT_EQ(Dossier(u"MODELE_BULLETIN"_s), c.Ecrit);
    }

    // The default template chosen in the list.
    auto f = FenetreDossier();
    f->ModeleDefautBull()->click();
    EXPECT_TRUE(f->ListeMQT()->isEnabled());
    f->ListeMQT()->setCurrentRow(0);
    f->ChoixBulletin()->button(0)->click();
    f->accept();
    EXPECT_EQ(Dossier(u"MODELE_BULLETIN"_s), u"Bulletin_A.mqt"_s);
    EXPECT_EQ(Dossier(u"TYPE_EDITION_BULLETIN"_s), u"0"_s);
}

TEST_F(PersonnalisationDocuments, UnModeleDuDossierSEditeSeStockeEtSeSupprime)
{
    auto f = FenetreDossier();
    const auto &solde = f->Document(tmSoldeToutCompte);
    solde.Choix->button(2)->click();
    EXPECT_TRUE(solde.Modifier->isEnabled());
    EXPECT_FALSE(solde.Supprimer->isEnabled());

    // The first edit starts from a copy of the standard file, stored when the editor closes.
    QStringList edites;
    f->EditerDocumentRTF = [&](const QString &Fichier) {
        edites << Fichier;
        QFile fichier(Fichier);
        ASSERT_TRUE(fichier.open(QIODevice::Append));
        fichier.write(" modifié");
    };
    solde.Modifier->click();
    ASSERT_EQ(edites.size(), 1);
    EXPECT_EQ(edites.at(0), QDir(PrivateTemp::Folder()).filePath(u"Modele_Solde_Tout_Compte_C1_D1.cmt"_s));
    EXPECT_TRUE(solde.Supprimer->isEnabled());
    const QString stocke = FGed->FichierModeleDossier(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s);
    EXPECT_EQ(Lire(stocke), QByteArray("standard modifié"));
    // The next edit works on the stored model.
    solde.Modifier->click();
    ASSERT_EQ(edites.size(), 2);
    EXPECT_NE(QFileInfo(edites.at(1)).fileName(), QFileInfo(edites.at(0)).fileName());
    EXPECT_EQ(Lire(FGed->FichierModeleDossier(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s)),
              QByteArray("standard modifié modifié"));

    // Deletion asks first; No keeps the model.
    solde.Supprimer->click();
    EXPECT_EQ(FQuestions.value(0), u"Confirmez-vous la suppression du modèle de document lié au dossier ?"_s);
    EXPECT_FALSE(FGed->IdModeleDossier(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s).isEmpty());
    FReponses = {mrYes};
    solde.Supprimer->click();
    EXPECT_TRUE(FGed->IdModeleDossier(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s).isEmpty());
    EXPECT_FALSE(solde.Supprimer->isEnabled());

    // A standard file missing from the folder: the error names it, the editor does not open, nothing
    // is stored.
    const auto &certificat = f->Document(tmCertificatTvlMut);
    certificat.Choix->button(2)->click();
    certificat.Modifier->click();
    EXPECT_EQ(edites.size(), 2);
    ASSERT_EQ(FErreurs.size(), 1);
    EXPECT_TRUE(FErreurs.at(0).contains(u"Modele_Certificat_Tvl_Mutuelle.cmt"_s))
        << FErreurs.at(0).toStdString();
    EXPECT_TRUE(FGed->IdModeleDossier(u"D1"_s, u"CERTIFICAT_TVL_MUT"_s).isEmpty());
    f->reject();

    // The cabinet's template names a file outside the templates folder: only the folder's own file of
    // that name is read, and there is none.
    Ecrire(FDossier.filePath(u"ailleurs.mqt"_s), "hors du dossier");
    TParamCabinet(FDonnees.Superviseur.get()).SetModeleBulletin(u"../ailleurs.mqt"_s);
    f = FenetreDossier();
    f->ModelePersoBull()->click();
    bool ouvert = false;
    f->DemarrageEditeurMQT = [&](const QString &, const QString &) { ouvert = true; };
    FReponses = {mrYes};
    FErreurs.clear();
    f->ModifierBull()->click();
    EXPECT_FALSE(ouvert);
    ASSERT_EQ(FErreurs.size(), 1);
    EXPECT_TRUE(FErreurs.at(0).endsWith(QDir(C.RepEtat).filePath(u"ailleurs.mqt"_s)))
        << FErreurs.at(0).toStdString();
    f->reject();
    // The choice stays personalised after the deletion.
    EXPECT_EQ(Dossier(u"TYPE_DOCUMENT_SOLDE"_s), u"2"_s);
}

TEST_F(PersonnalisationDocuments, LeModeleDeBulletinDuDossierSOuvreDansLeConcepteur)
{
    TParamCabinet(FDonnees.Superviseur.get()).SetModeleBulletin(u"Bulletin_A.mqt"_s);
    auto f = FenetreDossier();
    f->ModelePersoBull()->click();
    ASSERT_TRUE(f->ModifierBull()->isEnabled());
    EXPECT_FALSE(f->SupprimerBull()->isEnabled());
    QStringList ouverts;
    QByteArray contenu;
    f->DemarrageEditeurMQT = [&](const QString &Fichier, const QString &) {
        ouverts << Fichier;
        contenu = Lire(Fichier);
    };
    int choix = 0;
    f->ChoisirModeleBulletin = [&](QString &) {
        ++choix;
        return false;
    };
    // The cabinet's template refused and the chooser cancelled: nothing opens, nothing is stored.
    f->ModifierBull()->click();
    EXPECT_EQ(FQuestions.value(0), u"Il existe un modèle cabinet. Souhaitez-vous le reprendre ?"_s);
    EXPECT_EQ(choix, 1);
    EXPECT_TRUE(ouverts.isEmpty());
    // Taken over: the designer opens on a copy of it, which is stored as the dossier's template.
    FReponses = {mrYes};
    f->ModifierBull()->click();
    ASSERT_EQ(ouverts.size(), 1);
    EXPECT_EQ(QFileInfo(ouverts.at(0)).fileName(), u"C1_D1_-1.mqt"_s);
    EXPECT_EQ(contenu, QByteArray("modèle A"));
    EXPECT_EQ(Lire(FGed->FichierModeleDossier(u"D1"_s, u"-1.mqt"_s)), QByteArray("modèle A"));
    EXPECT_TRUE(f->SupprimerBull()->isEnabled());
    f->reject();
    EXPECT_EQ(Dossier(u"MODELE_BULLETIN"_s), u"-1.mqt"_s);
}

// The designer itself, the cabinet naming no template: it opens, modally, on a copy of the folder's
// default payslip template (the one the dossier's payslips print from until then; "Bulletin_A.mqt",
// the folder having no "Bulletin.mqt"), never on an empty page, and its caption names the template, not
// the working copy's path.
TEST_F(PersonnalisationDocuments, LeConcepteurSOuvreSurUneCopieDuModeleParDefaut)
{
    DescriptionModele::EcrireModele(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/bulletin.txt"_s,
                                    C.RepEtat + u"/Bulletin_A.mqt"_s);
    auto f = FenetreDossier();
    f->ModelePersoBull()->click();
    QString ouvert, titre;
    int bandes = 0, elements = 0;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *fenetre : QApplication::topLevelWidgets())
            if (auto *edition = qobject_cast<TFormEdition *>(fenetre); edition && edition->isVisible()) {
                ouvert = edition->NomFichier();
                titre = edition->windowTitle();
                bandes = edition->FondDePage().NbComposants();
                for (TCComposant *b : edition->FondDePage().Elements())
                    elements += static_cast<TCBande *>(b)->ComposantsEnfants().NbComposants();
                modal = QApplication::activeModalWidget() == edition || edition->isModal();
                edition->close();
            }
    });
    f->ModifierBull()->click();
    EXPECT_EQ(ouvert, QDir(PrivateTemp::Folder()).filePath(u"C1_D1_-1.mqt"_s));
    EXPECT_EQ(Lire(ouvert), Lire(C.RepEtat + u"/Bulletin_A.mqt"_s));
    EXPECT_EQ(bandes, 1);
    EXPECT_GT(elements, 20);
    EXPECT_EQ(titre, u"Modèle de bulletin personnalisé du dossier D1 [Bulletin de paie (Démonstration)]"_s);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(FQuestions.isEmpty()) << FQuestions.join(u' ').toStdString();
    EXPECT_TRUE(FErreurs.isEmpty()) << FErreurs.join(u' ').toStdString();
    // The copy is stored as the dossier's template, as the cabinet's copy is.
    EXPECT_EQ(Lire(FGed->FichierModeleDossier(u"D1"_s, u"-1.mqt"_s)), Lire(C.RepEtat + u"/Bulletin_A.mqt"_s));
    EXPECT_TRUE(f->SupprimerBull()->isEnabled());
    f->reject();
}

TEST_F(PersonnalisationDocuments, SansDossierLieLeCabinetAvertitEtGardeSesChoix)
{
    Lier(false);
    TParamCabinet(FDonnees.Superviseur.get()).EcrireEntier(u"TYPE_DOCUMENT_SOLDE"_s, 1);
    TParamCabinet(FDonnees.Superviseur.get()).EcrireEntier(u"TYPE_DE_DOCUMENT_COURRIER_REPRISE"_s, 1);
    auto f = FenetreCabinet();
    const QString avertissement =
        u"Personnalisation de document impossible: Veuillez lier un dossier au cabinet"_s;
    // One warning for each lookup of the two personalised documents.
    EXPECT_EQ(FMessages, QStringList({avertissement, avertissement}));
    EXPECT_TRUE(f->Document(tmSoldeToutCompte).Modifier->isEnabled());
    EXPECT_FALSE(f->Document(tmSoldeToutCompte).Supprimer->isEnabled());
    EXPECT_FALSE(f->Document(tmCourrierReprise).Supprimer->isEnabled());
    EXPECT_EQ(f->Document(tmCourrierReprise).Choix->button(0)->text(), u"Modèle par défaut "_s);
    // Nothing stored for the payslip: the default template the payslips then take, shown chosen (the
    // folder has no "Bulletin.mqt": the list's first); Clarifié.
    EXPECT_TRUE(f->ModeleDefautBull()->isChecked());
    EXPECT_FALSE(f->ModelePersoBull()->isChecked());
    EXPECT_EQ(f->ListeMQT()->currentRow(), 0);
    EXPECT_EQ(f->ChoixBulletin()->checkedId(), 0);
    FMessages.clear();
    bool edite = false;
    f->EditerDocumentRTF = [&](const QString &) { edite = true; };
    f->Document(tmSoldeToutCompte).Modifier->click();
    EXPECT_FALSE(edite);
    EXPECT_EQ(FMessages, QStringList({avertissement}));
    f->Document(tmContratCdiTempsPlein).Choix->button(1)->click();
    f->reject();
    EXPECT_EQ(Cabinet(u"TYPE_EDITION_BULLETIN"_s), u"0"_s);
    EXPECT_EQ(Cabinet(u"TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PLEIN"_s), u"1"_s);
    EXPECT_EQ(Cabinet(u"MODELE_BULLETIN"_s), QString());
}

TEST_F(PersonnalisationDocuments, LesModelesDuCabinetVontDansLaGedDuDossierLie)
{
    auto f = FenetreCabinet();
    EXPECT_TRUE(FMessages.isEmpty());
    const auto &solde = f->Document(tmSoldeToutCompte);
    solde.Choix->button(1)->click();
    QStringList edites;
    f->EditerDocumentRTF = [&](const QString &Fichier) { edites << Fichier; };
    solde.Modifier->click();
    ASSERT_EQ(edites.size(), 1);
    EXPECT_EQ(QFileInfo(edites.at(0)).fileName(), u"Modele_Solde_Tout_Compte_C1.cmt"_s);
    EXPECT_EQ(Lire(FGed->FichierModeleCabinet(u"SOLDE_TOUT_COMPTE"_s)), QByteArray("standard"));
    EXPECT_TRUE(solde.Supprimer->isEnabled());

    // The payslip: the chooser always asked, the designer on the chosen template's copy.
    f->ModelePersoBull()->click();
    QStringList ouverts;
    f->DemarrageEditeurMQT = [&](const QString &Fichier, const QString &) { ouverts << Fichier; };
    f->ChoisirModeleBulletin = [](QString &Modele) {
        Modele = u"bulletin_B.mqt"_s;
        return true;
    };
    f->ModifierBull()->click();
    EXPECT_TRUE(FQuestions.isEmpty());
    ASSERT_EQ(ouverts.size(), 1);
    EXPECT_EQ(QFileInfo(ouverts.at(0)).fileName(), u"C1_-1.mqt"_s);
    EXPECT_EQ(Lire(FGed->FichierModeleCabinet(u"-1.mqt"_s)), QByteArray("modèle B"));

    FReponses = {mrYes};
    f->SupprimerBull()->click();
    EXPECT_EQ(FQuestions.value(0), u"Confirmez-vous la suppression du modèle de document lié au cabinet ?"_s);
    EXPECT_TRUE(FGed->FichierModeleCabinet(u"-1.mqt"_s).isEmpty());
    // The deleted model's choice falls back on the default template, which the window shows.
    EXPECT_FALSE(f->SupprimerBull()->isEnabled());
    EXPECT_FALSE(f->ModifierBull()->isEnabled());
    EXPECT_TRUE(f->ModeleDefautBull()->isChecked());
    EXPECT_EQ(f->ListeMQT()->currentRow(), 0);
    // So does the final settlement's, deleted with its bin.
    FReponses = {mrYes};
    solde.Supprimer->click();
    EXPECT_TRUE(FGed->FichierModeleCabinet(u"SOLDE_TOUT_COMPTE"_s).isEmpty());
    EXPECT_EQ(solde.Choix->checkedId(), 0);
    EXPECT_FALSE(solde.Modifier->isEnabled());
    EXPECT_FALSE(solde.Supprimer->isEnabled());
    f->reject();
    EXPECT_EQ(Cabinet(u"MODELE_BULLETIN"_s), u"Bulletin_A.mqt"_s);
    EXPECT_EQ(Cabinet(u"TYPE_DOCUMENT_SOLDE"_s), u"0"_s);
}

// The choices written as the window closes, failed at each statement, at each commit and with the link
// cut before each, on the base that keeps them (the dossier's for its window, the supervisor's for the
// cabinet's): they are all as before or all as chosen, and a failure is shown.
TEST_F(PersonnalisationDocuments, LesChoixSEcriventEntiersQuelleQueSoitLaPanne)
{
    struct TCas
    {
        QString Nom;
        const ServeurMariaDB::BaseTemporaire &Base;
        QString Table, Fichier;
        std::unique_ptr<TQELPaieDatabase> &Ouverte;
    };
    const TCas cas[] = {
        {u"choix du dossier"_s, FDonnees.Bases.Dossier, u"PARAM_DOSSIER"_s, u"DB_PAIE.STRUCT"_s,
         FDonnees.Dossier},
        {u"choix du cabinet"_s, FDonnees.Bases.Sup, u"PARAM_CABINET"_s, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s,
         FDonnees.Superviseur},
    };
    for (const TCas &c : cas) {
        const bool dossier = c.Table == u"PARAM_DOSSIER"_s;
        const auto executer = [&](const QString &Sql) {
            TMariaDBConnexion cnx;
            cnx.Connecter(c.Base.Parametres());
            cnx.Executer(Sql);
        };
        ConduitePannes::TRoute route;
        route.Nom = c.Nom;
        route.Session = c.Base.Nom();
        route.Echantillon = ConduitePannes::EchantillonCI(4);
        route.Preparer = [&] {
            executer(u"DELETE FROM %1"_s.arg(c.Table));
            // A base whose link the failure cut is opened again, as the program's next window would.
            c.Ouverte = DonneesDemo::TDonnees::Ouvrir(c.Base, c.Fichier);
            C.BaseSuperviseur = FDonnees.Superviseur.get();
            FErreurs.clear();
        };
        // Every document on its own model, the payslip on the list's second template, "Clarifié".
        route.Rouler = [&] {
            FErreurs.clear();
            std::unique_ptr<TFormOutilPersonnalisationDocuments> f;
            if (dossier)
                f = FenetreDossier();
            else
                f = FenetreCabinet();
            for (const TTypeModele t :
                 {tmSoldeToutCompte, tmCertificatTvlSansPort, tmCertificatTvl, tmCertificatTvlMut,
                  tmCertificatTvlPrev, tmContratCdiTempsPlein, tmContratCdiTempsPartiel,
                  tmContratCddTempsPlein, tmContratCddTempsPartiel, tmCourrierReprise})
                f->Document(t).Choix->button(1)->click();
            f->ModeleDefautBull()->click();
            f->ListeMQT()->setCurrentRow(1);
            f->ChoixBulletin()->button(0)->click();
            f->accept();
            return FErreurs.isEmpty();
        };
        route.Empreintes = [&] { return ConduitePannes::EmpreintesMariaDB(c.Base.Parametres(), {c.Table}); };
        route.TransactionsOuvertes = [&] {
            return ConduitePannes::VerrousRestes(c.Base.Parametres(), {c.Table});
        };
        // On the base the window wrote through, not one opened again.
        route.SauverApres = [&]() -> QString {
            if (dossier)
                TParamDossier(c.Ouverte.get()).EcrireValeur(u"ESSAI_APRES_PANNE"_s, u"1"_s);
            else
                TParamCabinet(c.Ouverte.get()).EcrireValeur(u"ESSAI_APRES_PANNE"_s, u"1"_s);
            TMariaDBConnexion cnx;
            cnx.Connecter(c.Base.Parametres());
            TMariaDBResultat q(cnx, u"SELECT COUNT(*) FROM %1 WHERE %2 = 'ESSAI_APRES_PANNE'"_s.arg(
                                        c.Table, dossier ? u"PD_CLE"_s : u"PC_CLE"_s));
            if (!q.Suivant() || q.Valeur(0).toInt() != 1)
                return u"le réglage enregistré après la panne est absent après reconnexion"_s;
            return {};
        };
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_GE(rendu.Etapes, 12) << c.Nom.toStdString();
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << c.Nom.toStdString() << "\n"
                                            << rendu.Fautes.join(u'\n').toStdString();
    }
}

TEST(PersonnalisationDocumentsNoms, LesCodesNeSortentPasDuDossierTemporaire)
{
    EXPECT_EQ(TFormOutilPersonnalisationDocuments::CodeFichier(u"D-01_a"_s), u"D-01_a"_s);
    EXPECT_EQ(TFormOutilPersonnalisationDocuments::CodeFichier(u"../x/y\\z"_s), u"___x_y_z"_s);
}
