// The payslip group preview, offscreen, over payslips of the demo's payroll data on the private MariaDB
// server printed through the installation's own payslip template: one group per contract, its
// documents as tabs, the group navigation, the explanation grids, the validation (the contract
// validation run, the button hidden afterwards, the next contract, the window closed after the
// last), the PDF files named "group - document.pdf" without "/" and the printed copies.
#include "base/Exception.h"
#include "base/QELParametre.h"
#include "core/ConfigSuperviseur.h"
#include "core/ParamDossier.h"
#include "core/ServeurQELPaie.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/EditionBulletins.h"
#include "documents/FormPrevisuBulletin.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/Peripheriques.h"
#include "templates/Destinations.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tools/demo/BulletinsDemo.h"
#include "tools/modele/Description.h"
#include "ui/messages/ErreurProgramme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class PrevisuBulletin : public DonneesDemo::AvecDonneesDemo
{
protected:
    static void SetUpTestSuite()
    {
        AvecDonneesDemo::SetUpTestSuite();
        if (!FDonnees)
            return;
        QELParametre::Initialiser({u"FICHIER_CONFIG="_s + D().Bases.FichierConfig()});
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        D().Bases.Configurer(*GetServeurQELPaie());
        // The contract validation reads the dossier's current period from the server's bases.
        QString erreur;
        ASSERT_TRUE(GetServeurQELPaie()->OuvrirBasesCommunes(erreur)) << erreur.toStdString();
        FEtats = std::make_unique<QTemporaryDir>();
        // The installation's payslip template, from its description.
        DescriptionModele::EcrireModele(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/bulletin.txt"_s,
                                        FEtats->filePath(u"Bulletin.mqt"_s));
        // One payslip of each contract in January 2025: two groups.
        TMariaDBConnexion dossier;
        dossier.Connecter(D().Bases.Dossier.Parametres());
        FBulA = BulletinsDemo::BulletinDeLignes(dossier, D().ContratA, u"202501"_s, 5);
        FBulB = BulletinsDemo::BulletinDeLignes(dossier, D().ContratB, u"202501"_s, 5);
        // Contracts calculated: "Valider" is offered.
        dossier.Executer(u"UPDATE CONTRAT SET CTT_I_ETAT = 40"_s);
        TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(u"2"_s);
        // A failure a button met would open a message box: it fails the test instead.
        ErreurProgramme::DefinirAffichage(
            [](const QString &Message, QWidget *) { ADD_FAILURE() << Message.toStdString(); });
    }
    static void TearDownTestSuite()
    {
        if (FDonnees)
            TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(QString());
        ErreurProgramme::DefinirAffichage({});
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        QELParametre::Initialiser({});
        FEtats.reset();
        AvecDonneesDemo::TearDownTestSuite();
    }

    static std::unique_ptr<TFormPrevisuBulletin> Previsu()
    {
        TContexteEditionBulletin c;
        c.Modeles.CodeDossier = D().Bases.CodeDossier();
        c.Modeles.BaseDossier = D().Dossier.get();
        c.Modeles.BaseSuperviseur = D().Superviseur.get();
        c.Modeles.RepEtat = FEtats->path();
        c.BaseCommune = D().Commune.get();
        TContextePrevisuBulletin p;
        p.Modeles = c.Modeles;
        p.BaseCommune = c.BaseCommune;
        auto f = std::make_unique<TFormPrevisuBulletin>(nullptr, p);
        f->Adopter(TGestionEditionBulletin::GenererBulletins(c, 0, int(D().Etab), u"202501"_s, 0, 0));
        return f;
    }
    static QStringList Onglets(const TFormPrevisuBulletin &F)
    {
        QStringList l;
        for (int i = 0; i < F.Frame()->TabControlEditions->count(); ++i)
            l << F.Frame()->TabControlEditions->tabText(i);
        return l;
    }
    static bool ValiderVisible(const TFormPrevisuBulletin &F)
    {
        return F.Frame()->ToolButtonValider->isVisibleTo(const_cast<TFormPrevisuBulletin *>(&F));
    }

    static inline std::unique_ptr<QTemporaryDir> FEtats;
    static inline qint64 FBulA = 0;
    static inline qint64 FBulB = 0;
};

} // namespace

TEST_F(PrevisuBulletin, GroupesDocumentsEtNavigation)
{
    auto f = Previsu();
    f->Previsualiser(false);
    const TFramePrevisualisationBulletin &fr = *f->Frame();
    EXPECT_EQ(f->windowTitle(), u"Edition des bulletins"_s);
    EXPECT_EQ(fr.LabelGroupe->text(), u"Contrat"_s);
    ASSERT_EQ(fr.ComboBoxGroupe->count(), 2);
    EXPECT_EQ(fr.StaticTextNbGroupe->text(), u"2"_s);
    EXPECT_EQ(fr.EditGroupe->text(), u"1"_s);
    EXPECT_TRUE(fr.ComboBoxGroupe->itemText(0).startsWith(u"E1 - 00042 - DUPONT Jean"_s));
    EXPECT_EQ(Onglets(*f), QStringList({u"Bulletin clarifié"_s, u"Bulletin détaillé"_s}));
    EXPECT_GE(Peripheriques::Apercu().PageCount(), 1);
    EXPECT_EQ(fr.StaticTextNbPage->text(), QString::number(Peripheriques::Apercu().PageCount()));
    EXPECT_EQ(fr.IdBulAffiche(), f->Groupe()->ContratId() == D().ContratA ? FBulA : FBulB);

    // The document list of the output action: every document of every group, "group - document".
    const TSelectionEdition liste = f->ListeEditions();
    ASSERT_EQ(liste.size(), 4);
    EXPECT_EQ(liste[1].first, fr.ComboBoxGroupe->itemText(0) + u" - Bulletin détaillé"_s);

    // Out of range and the current group do nothing; F8 goes on, Shift+F7 back to the first.
    for (int n : {-1, 0, 2})
        f->AllerAuGroupe(n);
    EXPECT_EQ(f->GroupeCourant(), 0);
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QApplication::sendEvent(f.get(), &f8);
    EXPECT_EQ(f->GroupeCourant(), 1);
    EXPECT_EQ(fr.EditGroupe->text(), u"2"_s);
    QKeyEvent premier(QEvent::KeyPress, Qt::Key_F7, Qt::ShiftModifier);
    QApplication::sendEvent(f.get(), &premier);
    EXPECT_EQ(f->GroupeCourant(), 0);
    EXPECT_EQ(fr.TabControlEditions->currentIndex(), 0);

    // Zoom steps of 10 between 70 and 200.
    f->SetZoom(195);
    f->ZoomAvant();
    EXPECT_EQ(f->Zoom(), 205);
    f->ZoomAvant();
    EXPECT_EQ(f->Zoom(), 205);
    f->SetZoom(70);
    f->ZoomArriere();
    EXPECT_EQ(f->Zoom(), 70);
}

// From one document's tab to another's the preview keeps its width and its contract list shows whole labels:
// the buttons only the rich-text documents show ("Commentaire", "Supprimer " and its marker) have their room
// kept on every tab.
TEST_F(PrevisuBulletin, LaFenetreGardeSaLargeurDUnOngletALAutre)
{
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1366)
        GTEST_SKIP() << "run on a screen of 1366x768 (test_documents_apercu_largeur)";
    auto f = Previsu();
    f->Previsualiser(false);
    QApplication::processEvents();
    TFramePrevisualisationBulletin &fr = *f->Frame();
    int libelle = 0;
    for (int i = 0; i < fr.ComboBoxGroupe->count(); ++i)
        libelle =
            qMax(libelle, fr.ComboBoxGroupe->fontMetrics().horizontalAdvance(fr.ComboBoxGroupe->itemText(i)));
    const int largeur = f->width();
    const QList<QWidget *> documents = {fr.ToolButtonCommentaire->parentWidget(),
                                        fr.ToolButtonSupprimer->parentWidget(), fr.ContexteSuppression,
                                        fr.ToolButtonValider->parentWidget()};
    for (const bool riche : {true, false}) {
        for (QWidget *w : documents)
            w->setVisible(riche);
        QApplication::processEvents();
        EXPECT_EQ(f->width(), largeur) << riche;
        EXPECT_GE(fr.ComboBoxGroupe->width(), libelle + 20) << riche;
    }
}

TEST_F(PrevisuBulletin, ExplicationDuBulletin)
{
    auto f = Previsu();
    f->Previsualiser(false);
    const TFramePrevisualisationBulletin &fr = *f->Frame();
    EXPECT_TRUE(fr.PanelGrille->isVisibleTo(f.get()));
    QTableWidget *g = fr.AdvColumnGridRubriques;
    // The nets after the lines; no withholding line, so no withholding row.
    const int avant = fr.LigneRubrique(9950);
    ASSERT_GE(avant, 2);
    EXPECT_EQ(g->item(avant, 1)->text(), u"NET A PAYER AVANT PAS"_s);
    EXPECT_EQ(g->item(avant + 1, 1)->text(), u"NET A PAYER APRES PAS"_s);
    EXPECT_EQ(fr.LigneRubrique(5105), -1);
    // Four lines of 25: gross 100, net 78 after withholding; the month's row of the totals reads 9950.
    EXPECT_EQ(g->item(avant + 1, 7)->text(), u"78,00"_s);
    EXPECT_EQ(fr.AdvColumnGridCumul->item(1, 0)->text(), u"MOIS"_s);
    EXPECT_EQ(fr.AdvColumnGridCP->item(0, 7)->text(), u"Jours décomptés"_s);
}

// The totals and paid-leave grids write amounts as the payslip does, digits grouped: "2 286,00", never
// "2286,00" beside it. Both contracts' payslips carry the amount: the two groups come in either order,
// and the first one is shown.
TEST_F(PrevisuBulletin, LesCumulsSEcriventCommeLesMontantsDuBulletin)
{
    TMariaDBConnexion dossier;
    dossier.Connecter(D().Bases.Dossier.Parametres());
    const QString remettre =
        u"UPDATE LIGNE_BULLETIN SET LB_R_MT_4 = %1 WHERE BUL_ID = %2 AND RUB_ID = 9950"_s;
    std::vector<std::pair<qint64, QString>> avant;
    for (qint64 bul : {FBulA, FBulB}) {
        TMariaDBResultat r(
            dossier, u"SELECT LB_R_MT_4 FROM LIGNE_BULLETIN WHERE BUL_ID = %1 AND RUB_ID = 9950"_s.arg(bul),
            true);
        ASSERT_TRUE(r.Suivant());
        avant.emplace_back(bul, r.Texte(0).isEmpty() ? u"0"_s : r.Texte(0));
    }
    const auto fin = qScopeGuard([&] {
        for (const auto &[bul, valeur] : avant)
            dossier.Executer(remettre.arg(valeur).arg(bul));
    });
    for (const auto &[bul, valeur] : avant)
        dossier.Executer(remettre.arg(u"2286"_s).arg(bul));
    auto f = Previsu();
    f->Previsualiser(false);
    EXPECT_EQ(f->Frame()->AdvColumnGridCumul->item(1, 4)->text(), u"2 286,00"_s);
}

// "Générer" tells what it produced; nothing produced, nothing told.
TEST(SortiesGroupe, LeCompteRenduDitCeQuiAEteProduit)
{
    using T = TFormPrevGroupeBase;
    const QString fait = u"Génération terminée.\n"_s;
    const struct
    {
        TChoixUtilImpression Choix;
        QString Pdf;
        int Nb;
        bool Classement;
        T::TIssueMail Mail;
        QString Attendu; // empty: no report
    } cas[] = {
        {TChoixUtilImpression{cuiPDF}, u"/tmp/Bulletins.pdf"_s, 2, false, T::imAucun,
         fait + u"Fichier PDF enregistré : /tmp/Bulletins.pdf"_s},
        {TChoixUtilImpression{cuiImprimer, cuiGEDAuto}, QString(), 3, true, T::imAucun,
         fait + u"3 document(s) envoyé(s) à l'imprimante\n3 document(s) classé(s) dans la GED"_s},
        {TChoixUtilImpression{cuiPDF, cuiEMail}, u"/tmp/a.pdf"_s, 1, false, T::imTransmis,
         fait + u"Fichier PDF enregistré : /tmp/a.pdf\n1 document(s) joint(s) au message"_s},
        // No mail program took the message: no claim that it holds the documents, and the saved file
        // to attach by hand.
        {TChoixUtilImpression{cuiEMail}, u"/tmp/a.pdf"_s, 1, false, T::imEchoue,
         u"Aucune messagerie n'a pu préparer le message : le document n'a pas été envoyé.\n"
         u"Fichier PDF enregistré : /tmp/a.pdf\nJoignez-le vous-même à votre message."_s},
        {TChoixUtilImpression{cuiImprimer, cuiEMail}, QString(), 2, false, T::imEchoue,
         u"Aucune messagerie n'a pu préparer le message : le document n'a pas été envoyé.\n"
         u"2 document(s) envoyé(s) à l'imprimante"_s},
        // The filing asked but not allowed is not claimed.
        {TChoixUtilImpression{cuiGEDManuelle}, QString(), 1, false, T::imAucun, {}},
        {TChoixUtilImpression{cuiPDF}, u"/tmp/a.pdf"_s, 0, false, T::imAucun, {}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(T::CompteRenduSorties(c.Choix, c.Pdf, c.Nb, c.Classement, c.Mail), c.Attendu);
}

// The output choice of the payslips offers no stamp.
TEST_F(PrevisuBulletin, LaSortieDesBulletinsNOffrePasDeFiligrane)
{
    auto f = Previsu();
    f->Previsualiser(false);
    bool vu = false;
    bool visible = true;
    QTimer::singleShot(0, f.get(), [&] {
        TFormChoixEtats *d = f->FormChoixEtats();
        if (!d)
            return;
        vu = true;
        const QWidget *tampon = d->findChild<QWidget *>(u"BitBtnTampon"_s);
        visible = tampon && tampon->isVisible();
        static_cast<QDialog *>(d)->reject();
    });
    f->ToolButtonImprimerClick();
    EXPECT_TRUE(vu);
    EXPECT_FALSE(visible);
}

// The output choice opens with the documents of the group on screen ticked, those of the other
// groups not: "Générer" right away gives what the user is looking at.
TEST_F(PrevisuBulletin, LaSortieCocheLesDocumentsDuGroupeAffiche)
{
    auto f = Previsu();
    f->Previsualiser(false);
    ASSERT_GE(f->NbGroupes(), 2);
    f->AllerAuGroupe(1);
    TFormChoixEtats *d = f->MontrerChoixSortie();
    ASSERT_TRUE(d);
    const TSelectionEdition liste = f->ListeEditions();
    int coches = 0;
    for (int i = 0; i < liste.size(); ++i) {
        const bool duGroupe = f->EditionsGroupe(1).contains(liste.at(i).second);
        EXPECT_EQ(d->EtatCoche(i), duGroupe) << liste.at(i).first.toStdString();
        coches += d->EtatCoche(i) ? 1 : 0;
    }
    EXPECT_GT(coches, 0);
    d->close();
}

TEST_F(PrevisuBulletin, UneValidationRefuseeLeDitEtGardeLeBouton)
{
    // The dossier has no current period here: the validation is refused, says why, and the preview
    // stays on the contract with "Valider" offered (a validation that passes is the lifecycle tests').
    D().Superviseur->ExecuterSQL(
        u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, ARBOGED_ID) VALUES ('PEBU', 1)"_s);
    QStringList messages;
    ErreurProgramme::DefinirAffichage(
        [&messages](const QString &Message, QWidget *) { messages << Message; });
    const auto retirer = qScopeGuard([] {
        D().Superviseur->ExecuterSQL(u"DELETE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = 'PEBU'"_s);
        ErreurProgramme::DefinirAffichage(
            [](const QString &Message, QWidget *) { ADD_FAILURE() << Message.toStdString(); });
    });
    auto f = Previsu();
    TGestionEditionBulletin *g = f->Gestion();
    int validations = 0;
    g->SurValidation = [&validations](TGestionEditionBulletin *) { ++validations; };
    f->Previsualiser(false);
    f->show();
    ASSERT_TRUE(ValiderVisible(*f));
    const int premier = f->Frame()->IdBulAffiche();
    f->Frame()->ToolButtonValider->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(u"la période en cours du dossier est inconnue"_s))
        << messages.first().toStdString();
    EXPECT_EQ(validations, 0);
    EXPECT_EQ(f->GroupeCourant(), 0);
    EXPECT_TRUE(ValiderVisible(*f));
    EXPECT_FALSE(g->BulletinValide(premier));
    EXPECT_TRUE(f->isVisible());
}

TEST_F(PrevisuBulletin, FichiersPDFGroupeTiretDocumentSansBarreOblique)
{
    TMariaDBConnexion dossier;
    dossier.Connecter(D().Bases.Dossier.Parametres());
    dossier.Executer(u"UPDATE BULLETIN SET BUL_PERIODE_REGUL = '202412' WHERE BUL_ID = %1"_s.arg(FBulA));
    auto f = Previsu();
    dossier.Executer(u"UPDATE BULLETIN SET BUL_PERIODE_REGUL = '' WHERE BUL_ID = %1"_s.arg(FBulA));
    TGroupeBulletin *a = nullptr;
    for (TGroupeBulletin *g : f->Groupes())
        if (g->ContratId() == D().ContratA)
            a = g;
    ASSERT_NE(a, nullptr);
    a->SetLibelle(u"E1/Siège"_s);
    QTemporaryDir sortie;
    const QString dossierPDF = sortie.filePath(u"ExportPDF"_s);
    const QList<TFichierPDFBulletin> fichiers = f->ImprimerPDFBulletins(dossierPDF);
    ASSERT_EQ(fichiers.size(), 4);
    QStringList noms;
    for (const TFichierPDFBulletin &b : fichiers) {
        noms << b.Nom;
        EXPECT_TRUE(QFile::exists(QDir(dossierPDF).filePath(b.Nom))) << b.Nom.toStdString();
        EXPECT_FALSE(b.Nom.contains(u'/'));
    }
    EXPECT_TRUE(noms.contains(u"E1Siège - Bulletin de régularisation du 122024 clarifié.pdf"_s))
        << noms.join(u" | "_s).toStdString();
    EXPECT_TRUE(noms.contains(u"E1Siège - Bulletin de régularisation du 122024 détaillé.pdf"_s));
    // In preview order, simplified then detailed for each payslip.
    EXPECT_TRUE(fichiers[0].Clarifie);
    EXPECT_FALSE(fichiers[1].Clarifie);
    // One file of a document in the temporary folder, and one file of everything.
    const QString un = f->ImprimerPDFDocument(*f->Groupes()[0]->Editions()[0]);
    EXPECT_TRUE(QFileInfo(un).fileName().startsWith(u' '));
    EXPECT_GT(QFileInfo(un).size(), 0);
    QFile::remove(un);
    const QString tout = f->ImprimerUnPDF();
    EXPECT_TRUE(tout.endsWith(u".pdf"_s));
    EXPECT_GT(QFileInfo(tout).size(), QFileInfo(QDir(dossierPDF).filePath(fichiers[0].Nom)).size());
    QFile::remove(tout);
    // The output action's PDF: the chosen documents, in list order, into the dialog's file.
    const TSelectionEdition liste = f->ListeEditions();
    const QString choisi = sortie.filePath(u"choisi.pdf"_s);
    EXPECT_EQ(
        f->ProduireSorties({liste[0], liste[3]}, TChoixUtilImpression{cuiPDF}, false, choisi, false, false),
        choisi);
    EXPECT_GT(QFileInfo(choisi).size(), 0);
    EXPECT_FALSE(QFile::exists(choisi + u".part"_s));
    // The PDF and the mail together: the file at the chosen path, and a private copy for the mail
    // program, gone once handed over.
    QString attache;
    qint64 tailleAttache = -1;
    f->SurEnvoyerMail = [&](const QString &Fichier) {
        attache = Fichier;
        tailleAttache = QFileInfo(Fichier).size();
        return true;
    };
    const QString avecMail = sortie.filePath(u"avec-mail.pdf"_s);
    EXPECT_EQ(
        f->ProduireSorties({liste[0]}, TChoixUtilImpression{cuiPDF, cuiEMail}, false, avecMail, true, false),
        avecMail);
    EXPECT_GT(QFileInfo(avecMail).size(), 0);
    EXPECT_GT(tailleAttache, 0);
    EXPECT_NE(attache, avecMail);
    EXPECT_FALSE(QFile::exists(attache));
    EXPECT_EQ(f->IssueMail(), TFormPrevGroupeBase::imTransmis);
    // No mail program: the mail alone still leaves the document where the user can attach it by hand.
    f->SurEnvoyerMail = [](const QString &) { return false; };
    const QString sansMessagerie = sortie.filePath(u"sans-messagerie.pdf"_s);
    EXPECT_EQ(
        f->ProduireSorties({liste[0]}, TChoixUtilImpression{cuiEMail}, false, sansMessagerie, true, false),
        sansMessagerie);
    EXPECT_GT(QFileInfo(sansMessagerie).size(), 0);
    EXPECT_EQ(f->IssueMail(), TFormPrevGroupeBase::imEchoue);
    // The PDF is named after the employees whose documents it holds, not after the first group.
    ASSERT_GE(f->NbGroupes(), 2);
    const auto deGroupe = [&](int G) {
        TSelectionEdition s;
        for (const auto &p : liste)
            if (f->EditionsGroupe(G).contains(p.second))
                s << p;
        return s;
    };
    for (const auto &[selection, nom] :
         {std::pair{deGroupe(1), f->LibelleGroupe(1)}, std::pair{deGroupe(0), f->LibelleGroupe(0)},
          std::pair{deGroupe(1) + deGroupe(0), f->LibelleGroupe(1) + u" et 1 autre(s)"_s},
          std::pair{TSelectionEdition(), QString()}})
        EXPECT_EQ(f->NomPdfSelection(selection), nom);
    EXPECT_NE(f->LibelleGroupe(0), f->LibelleGroupe(1));
    // Printing: the dialog's number of copies, each copy the whole selection in order; a count below
    // one still prints once.
    QStringList imprimes;
    f->SurImprimerEdition = [&imprimes](TEdition &E) { imprimes << E.Libelle(); };
    for (const auto &[copies, attendu] : {std::pair{3, 3}, std::pair{0, 1}}) {
        imprimes.clear();
        EXPECT_EQ(f->ProduireSorties({liste[0], liste[3]}, TChoixUtilImpression{cuiImprimer}, false,
                                     QString(), false, false, copies),
                  QString());
        QStringList ordre;
        for (int i = 0; i < attendu; ++i)
            ordre << liste[0].second->Libelle() << liste[3].second->Libelle();
        EXPECT_EQ(imprimes, ordre) << copies;
    }
    // A folder that cannot be made: the error, nothing written.
    QFile bloque(sortie.filePath(u"fichier"_s));
    ASSERT_TRUE(bloque.open(QIODevice::WriteOnly));
    bloque.close();
    EXPECT_THROW(f->ImprimerPDFBulletins(sortie.filePath(u"fichier/sous"_s)), Exception);
}

namespace {

// A letter whose merge data come from its parameter.
struct TParamLettre
{
    QString Nom;
    double Brut = 0;
};

class TLettre : public TEditionMQT<TParamLettre>
{
    friend class TEditionMQT<TParamLettre>;
    using TEditionMQT::TEditionMQT;

public:
    void ChargerDonnees() override
    {
        AjouterTexte(u"NOM"_s, GetParam()->Nom);
        AjouterMontant(u"BRUT"_s, Currency::FromDouble(GetParam()->Brut));
    }
    QString GetFichierEtat() const override { return u"/modeles/lettre.mqt"_s; }
    QString GetFichierCMT() const override { return u"/modeles/lettre.cmt"_s; }
    QString GetNom() const override { return u"Lettre de "_s + GetParam()->Nom; }
};

} // namespace

TEST(EditionMQT, LeParametreDonneLeDocumentEtSaTableDeFusion)
{
    auto *p = new TParamLettre{u"DUPONT"_s, 1234.5};
    const auto lettre = TEditionMQT<TParamLettre>::Creer<TLettre>(p, true);
    EXPECT_EQ(lettre->Libelle(), u"Lettre de DUPONT"_s);
    EXPECT_EQ(lettre->Fichier(), u"/modeles/lettre.mqt"_s);
    EXPECT_EQ(lettre->FichierCMT, u"/modeles/lettre.cmt"_s);
    EXPECT_TRUE(lettre->SurEvaluerDynas);
    TDataSet *t = lettre->Donnees();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RecordCount(), 2);
    ASSERT_TRUE(t->Locate(u"CODE"_s, u"BRUT"_s));
    EXPECT_DOUBLE_EQ(t->FieldByName(u"MONTANT"_s)->AsFloat(), 1234.5);
    ASSERT_TRUE(t->Locate(u"CODE"_s, u"NOM"_s));
    EXPECT_EQ(t->FieldByName(u"TEXTE"_s)->AsString(), u"DUPONT"_s);
    // The code is the key: a second row of a code is refused.
    EXPECT_ANY_THROW(EditionMQT::AjouterTexte(*t, u"NOM"_s, u"autre"_s));
    // The file name of an export keeps no "/" of its labels.
    EXPECT_EQ(EditionsPDF::NomFichier(u"E1/Siège"_s, u"Bulletin 12/2024"_s),
              u"E1Siège - Bulletin 122024.pdf"_s);
}
