/*
 * Runs document filing and template choice against a store signed in for one dossier, next to the
 * demo's bases. The fixture opens both sides and hands them to the code under test through a
 * shared context holding the template folder, the bases and the store client. The tests put
 * templates or files in place, call the code, then read the result back from the store or the
 * disk, mostly comparing bytes. Connection, cabinet, dossier and exercise have to come in that
 * order before a filing node can be read. A last test needs no fixture and checks how a contract
 * is classed from two codes.
 */
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ParamDossier.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/CriteresBulletin.h"
#include "documents/GestionMQTBulletin.h"
#include "documents/MasqueDocument.h"
#include "documents/ParamDocument.h"
#include "documents/UtilitaireGed.h"
#include "platform/dataset/Field.h"
#include "suite/client/ChaineConnexion.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

// A file that cannot be opened reads as empty, so a missing template shows up as a content
// mismatch in the comparison and not as a crash.
QByteArray Lire(const QString &Chemin)
{
    QFile f(Chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The component's store signed in as collaborator A on dossier D1 (cabinet C1, which D1 stands for),
// beside the demo's supervisor, common and dossier bases.
class GedDocuments : public AvecAssemblyClient
{
protected:
    // The order matters: settings and key first, then the link from cabinet to dossier, then
    // sign-in, store, dossier, exercise and plan. The context is filled last because it points at
    // objects made earlier.
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        // A skip in the base fixture returns from the base function alone, so this one has to stop
        // by itself before touching bases that were not opened.
        if (IsSkipped())
            return;
        ASSERT_TRUE(FDonnees.Creer());
        qputenv("QEL_VEYCLIENT_GED", FDossier.filePath(u"ged"_s).toUtf8());
        qputenv("QEL_VEYCLIENT_ECHANGE", FDossier.filePath(u"echange"_s).toUtf8());
        qputenv("QEL_VEYCLIENT_CLE", FDossier.filePath(u"cle"_s).toUtf8());
        // The key is written at the very path QEL_VEYCLIENT_CLE has just been given, before the
        // front end connects.
        ChaineConnexion::CreerCle(FDossier.filePath(u"cle"_s));
        {
            // The inner block ends the direct connection and its result set before the front end
            // signs in to the same base.
            TMariaDBConnexion cnx;
            cnx.Connecter(FBase.Parametres());
            cnx.Executer(u"UPDATE CABINET SET SOC_DOS_CODE = 'D1' WHERE SOC_CODE = 'C1'"_s);
            TMariaDBResultat r(cnx, u"SELECT DOS_ADRID FROM DOSSIER WHERE DOS_CODE = 'D1'"_s);
            ASSERT_TRUE(r.Suivant());
            // Kept because the cabinet's templates are saved under this address id, not under the
            // cabinet's code.
            FAdrIdD1 = r.Texte(0).toLongLong();
        }
        ASSERT_TRUE(FFrontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        ASSERT_TRUE(FFrontal.ConnecteGED());
        FFrontal.SetCodeCabinetEnCours(u"C1"_s);
        ASSERT_TRUE(FFrontal.ConnexionGED()->DefinirCodeDossier(u"D1"_s));
        // The closing date comes first and the opening date second; the exercise running from
        // 20240101 to 20241231 is named "2024".
        ASSERT_EQ(FFrontal.ConnexionGED()->CreerExercice(u"20241231"_s, u"20240101"_s), u"2024"_s);
        const QList<qint64> plan = FFrontal.ConnexionGED()->RecupererPlanDeClassementDossier();
        ASSERT_FALSE(plan.isEmpty());
        // The plan's first node is the one filing target: the tests map their document codes to it
        // and Chercher looks under it.
        FNoeud = plan.first();
        FGed = std::make_unique<TClientGedVey>(FFrontal);
        C.CodeDossier = u"D1"_s;
        C.BaseDossier = FDonnees.Dossier.get();
        // The context takes raw pointers, so the fixture stays the owner of the bases and of the
        // store client for the whole test.
        C.BaseSuperviseur = FDonnees.Superviseur.get();
        C.RepEtat = FDossier.filePath(u"etats"_s);
        C.Ged = FGed.get();
        QDir().mkpath(C.RepEtat);
    }
    // GoogleTest runs this after a skipped or failed SetUp too; unsetting a variable that was
    // never set does no harm. Leaving them set would carry one test's folders into the next.
    void TearDown() override
    {
        for (const char *nom : {"QEL_VEYCLIENT_GED", "QEL_VEYCLIENT_ECHANGE", "QEL_VEYCLIENT_CLE"})
            qunsetenv(nom);
        AvecAssemblyClient::TearDown();
    }
    // Writes a file in the test's folder and returns its path. The same name again replaces the
    // content, and a name such as "etats/x" needs that subfolder to exist, which SetUp has seen
    // to.
    QString Source(const QString &Nom, const QByteArray &Contenu)
    {
        const QString chemin = FDossier.filePath(Nom);
        QFile f(chemin);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Contenu);
        return chemin;
    }
    // Puts every pair in one filter and searches dossier D1 at node FNoeud, so a document counts
    // by its criteria and its place together.
    QStringList Chercher(const QList<std::pair<QString, QString>> &Paires)
    {
        const auto filtre = QELFiltreCritere::Create();
        for (const auto &[code, valeur] : Paires)
            filtre->AjouterCritere(code, valeur);
        // The returned object is dereferenced into a list returned by value, so the caller keeps
        // nothing that belongs to the search.
        return *FFrontal.RecupererDocumentsAvecFiltreCriteres(filtre.get(), u"D1"_s, QString::number(FNoeud));
    }

    // Members are destroyed in reverse order: the context goes first, then the store client, then
    // the front end it was built on, and the demo's bases last.
    DonneesDemo::TDonnees FDonnees;
    TVeyClientSuperviseur FFrontal;
    std::unique_ptr<TClientGedVey> FGed;
    TContexteModeles C;
    qint64 FNoeud = 0;
    qint64 FAdrIdD1 = 0;
};

} // namespace

TEST_F(GedDocuments, UnBulletinClasseParLesCrochetsSeRetrouveSousSonNomEtSesCriteres)
{
    // Ties the document code PEBU to the node. The hook below is given PEBU and no node, and the
    // ArbogedId check relies on this row.
    FDonnees.Superviseur->ExecuterSQL(
        u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, ARBOGED_ID, ARBOGED_CH) VALUES ('PEBU', :NOEUD, 'Paie')"_s,
        {{u"NOEUD"_s, FNoeud}});
    TParamsMasque p;
    p.CodeDossier = u"D1"_s;
    // The period is the whole of February 2024, a leap year, hence the 29th. The expected name
    // ends in "22024": month 2 with no leading zero, followed by 2024.
    p.DateDebut = DateSerial::EncodeDate(2024, 2, 1);
    p.DateFin = DateSerial::EncodeDate(2024, 2, 29);
    p.BaseSuperviseur = FDonnees.Superviseur->Base();
    p.BaseCommune = FDonnees.Commune->Base();
    TMasqueDocument masque(p);
    masque.AjouterCodeValeur(u"SAL_NOM"_s, u"DUPONT"_s);
    masque.AjouterCodeValeur(u"SAL_PRENOM"_s, u"Jean"_s);
    const QString nom = masque.AppliquerMasque(u"PEBU"_s, u"Bulletin"_s, true);
    EXPECT_EQ(nom, u"Bulletin DUPONT Jean 22024"_s); // the mask of the demo's common base, corrected
    // These values come back below as stored criteria: the amount 1560 as "MONTNET=1560", the date
    // "20240229" rewritten as "PAYELE=29/02/2024", the contract id under CTTQELPAIE and "02/2024"
    // under PERIODE.
    const TCriteresBulletin criteres(false, u"00042"_s, u"DUPONT"_s, u"Jean"_s, u"180017500000042"_s,
                                     int(FDonnees.Etab), int(FDonnees.ContratA), u"02/2024"_s,
                                     Currency::FromDouble(1560), {}, {}, {}, {}, {}, {}, {}, 0,
                                     u"20240229"_s);

    int messages = 0;
    // The handler stands in for the message box and captures the local counter by reference, so it
    // has to be removed before the counter goes out of scope.
    Hooks::DefinirMessageOK([&](const QString &, TMsgDlgType) { ++messages; });
    TAppelGedEdition hook(
        *FGed, *FDonnees.Superviseur, [] { return u"nom du dialogue"_s; }, u"D1"_s, u"PEBU"_s, u"20240229"_s,
        criteres.EnString());
    // Both choices: filed automatically, under the node of the cabinet's plan.
    hook.SurAppelGEDEdition(Source(u"b.pdf"_s, "%PDF bulletin"),
                            TChoixUtilImpression{cuiGEDAuto, cuiGEDManuelle}, false, nom, true);
    Hooks::DefinirMessageOK(nullptr);
    // One document was filed although two choices were set, and one message was shown for it.
    EXPECT_EQ(messages, 1);

    const QStringList ids = Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s},
                                      {u"CTTQELPAIE"_s, QString::number(FDonnees.ContratA)},
                                      {u"PERIODE"_s, u"02/2024"_s}});
    // Fatal on purpose: the next lines take the first id, which an empty list does not have.
    ASSERT_EQ(ids.size(), 1);
    const TQELDocument doc = FFrontal.RecupererQELDocument(ids.first().toLongLong(), u"D1"_s);
    EXPECT_EQ(doc.DocNom, nom);
    EXPECT_EQ(doc.Origine, u"PAIE"_s);
    EXPECT_EQ(doc.ArbogedId, QString::number(FNoeud));
    // Fetches the file again from the store and compares its bytes with what was handed in, so the
    // name and criteria are not the only things proved.
    EXPECT_EQ(Lire(FFrontal.RecupererFichierGED(doc, u"D1"_s)), QByteArray("%PDF bulletin"));
    QStringList lus;
    for (const auto &c : FFrontal.RecupererCriteresDocument(ids.first().toLongLong(), u"D1"_s))
        lus << c->Code() + u'=' + c->Valeur();
    EXPECT_TRUE(lus.contains(u"MONTNET=1560"_s));
    EXPECT_TRUE(lus.contains(u"PAYELE=29/02/2024"_s));

    // A blank name gives way to the dialog's.
    hook.SurAppelGEDEdition(Source(u"c.pdf"_s, "%PDF 2"), TChoixUtilImpression{cuiGEDAuto}, false, u"  "_s,
                            false);
    // The period is left out of this search; the count goes from 1 to 2, so the document with the
    // blank name was filed too.
    EXPECT_EQ(Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}}).size(), 2);
    // Neither choice: nothing filed.
    hook.SurAppelGEDEdition(Source(u"d.pdf"_s, "%PDF 3"), TChoixUtilImpression{cuiPDF}, false, nom, false);
    EXPECT_EQ(Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}}).size(), 2);
    // The node -1 files nothing.
    TClassementGEDEdition classement(*FGed);
    // The empty string returned in place of a document id is how the caller learns that nothing
    // was filed.
    EXPECT_EQ(classement.ClasserFichierDansGED(u"D1"_s, Source(u"e.pdf"_s, "e"), u"-1"_s, u"e"_s, u"PAIE"_s,
                                               u"202402"_s, QString(), 0, 0, false),
              QString());
}

// Filing through a front end that never signed in has to raise an exception, and no message may be
// shown on the way.
TEST_F(GedDocuments, UnClassementSansGedConnecteeNEstPasAnnonceCommeReussi)
{
    // The code is mapped to a real node, so a missing plan entry cannot be what makes the filing
    // fail.
    FDonnees.Superviseur->ExecuterSQL(
        u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, ARBOGED_ID) VALUES ('PEJS', :NOEUD)"_s,
        {{u"NOEUD"_s, FNoeud}});
    TVeyClientSuperviseur horsLigne;
    TClientGedVey ged(horsLigne);
    int messages = 0;
    Hooks::DefinirMessageOK([&](const QString &, TMsgDlgType) { ++messages; });
    TAppelGedEdition hook(ged, *FDonnees.Superviseur, {}, u"D1"_s, u"PEJS"_s, u"202402"_s, QString());
    EXPECT_THROW(hook.AjouterDocumentManuelTest(u"D1"_s, Source(u"j.pdf"_s, "j"), u"PEJS"_s, u"Journal"_s,
                                                u"PAIE"_s, u"202402"_s, QString()),
                 Exception);
    Hooks::DefinirMessageOK(nullptr);
    EXPECT_EQ(messages, 0);
}

// Follows "-1.mqt", the name that asks for a template held in the store, through the payslip,
// dossier and cabinet places as templates are added to the store one by one.
TEST_F(GedDocuments, LesModelesDeBulletinDuDossierEtDuCabinetDansLaGed)
{
    // The temporary QFile creates an empty file and closes it at the end of the statement. Since
    // the templates on disk are empty, reading "cabinet" or "dossier" later proves that the
    // store's template was taken.
    QFile(QDir(C.RepEtat).filePath(u"Bulletin.mqt"_s)).open(QIODevice::WriteOnly);
    QFile(QDir(C.RepEtat).filePath(u"Dossier.mqt"_s)).open(QIODevice::WriteOnly);
    const int bul =
        FDonnees.Dossier->CreerQuery(u"SELECT MIN(BUL_ID) FROM BULLETIN"_s)->Fields(0)->AsInteger();
    // Answers with the chosen file's content, which tells the two stored templates apart although
    // both were saved as "-1.mqt".
    const auto choix = [&] {
        return Lire(GestionMQTBulletin::GetFichierMQT(C, int(FDonnees.Etab), int(FDonnees.ContratA), bul));
    };
    // Sets four places at once, the payslip and contract in their tables, the dossier and cabinet
    // through the setters. An empty string clears a place left by the previous call.
    const auto places = [&](const QString &Bulletin, const QString &Contrat, const QString &Dossier,
                            const QString &Cabinet) {
        FDonnees.Dossier->ExecuterSQL(u"UPDATE BULLETIN SET BUL_MODELE = :M WHERE BUL_ID = :ID"_s,
                                      {{u"M"_s, Bulletin}, {u"ID"_s, bul}});
        FDonnees.Dossier->ExecuterSQL(u"UPDATE CONTRAT SET CTT_MODELE_BULLETIN = :M WHERE CTT_ID = :ID"_s,
                                      {{u"M"_s, Contrat}, {u"ID"_s, FDonnees.ContratA}});
        GestionMQTBulletin::SetMQTDossier(C, Dossier);
        GestionMQTBulletin::SetMQTCabinet(C, Cabinet);
    };
    QFile(QDir(C.RepEtat).filePath(u"Contrat.mqt"_s)).open(QIODevice::WriteOnly);
    // The cabinet's template not stored yet: the payslip's "-1.mqt" goes on with the contract.
    places(u"-1.mqt"_s, u"Contrat.mqt"_s, u"Dossier.mqt"_s, u"-1.mqt"_s);
    // Compared by name here: this template is an empty file, and a file that could not be read
    // would give the same empty content.
    EXPECT_EQ(QFileInfo(GestionMQTBulletin::GetFichierMQT(C, int(FDonnees.Etab), int(FDonnees.ContratA), bul))
                  .fileName(),
              u"Contrat.mqt"_s);
    // Nothing else changes, yet the answer moves from the contract's file to the store's: the
    // payslip's "-1.mqt" can now be served.
    ASSERT_TRUE(FFrontal.SauverModeleCabinet(FAdrIdD1, u"-1.mqt"_s, Source(u"cab.mqt"_s, "cabinet")));
    EXPECT_EQ(choix(), QByteArray("cabinet"));
    // The dossier set to "-1.mqt" without a stored template: place 4 does not try the cabinet's, place 5
    // does.
    places(QString(), QString(), u"-1.mqt"_s, u"-1.mqt"_s);
    EXPECT_EQ(choix(), QByteArray("cabinet"));
    // With a template stored for the dossier itself, place 4 succeeds and the search no longer
    // reaches the cabinet's.
    ASSERT_TRUE(FFrontal.SauverModeleDossier(u"D1"_s, u"-1.mqt"_s, Source(u"dos.mqt"_s, "dossier")));
    EXPECT_EQ(choix(), QByteArray("dossier"));
    // Both templates are now in the store, and the dossier's is the one served.
    places(u"-1.mqt"_s, QString(), u"-1.mqt"_s, u"Dossier.mqt"_s);
    EXPECT_EQ(choix(), QByteArray("dossier"));
}

TEST_F(GedDocuments, ChoixDuModeleDeContratEtDesDocumentsDeFin)
{
    // Source writes under the test's folder, so the "etats/" prefix lands these files in
    // C.RepEtat, where the standard models are looked up. They share one content, "standard".
    for (const TTypeModele t :
         {tmContratCdiTempsPlein, tmContratCddTempsPartiel, tmCertificatTvl, tmSoldeToutCompte})
        Source(u"etats/"_s + ParamDocument::Description(t).FichierStandard, "standard");
    // Filled by the call with the name of the model chosen, beside the path it returns.
    QString modele;
    const int a = int(FDonnees.ContratA), b = int(FDonnees.ContratB);
    // Contract A is permanent and full time, B fixed-term and part time; both follow the standard file.
    EXPECT_EQ(Lire(ParamDocument::RecupererDocumentContrat(C, modele, a, false)), QByteArray("standard"));
    EXPECT_EQ(modele, u"CONTRAT_CDI_TEMPS_PLEIN"_s);
    ParamDocument::RecupererDocumentContrat(C, modele, b, false);
    EXPECT_EQ(modele, u"CONTRAT_CDD_TEMPS_PARTIEL"_s);

    // The contract's own model wins, unless it is to be ignored.
    ASSERT_TRUE(
        FFrontal.SauverModeleContrat(u"D1"_s, u"CONTRAT_CDI_TEMPS_PLEIN"_s, Source(u"a.cmt"_s, "propre"), a));
    // The last argument decides: false takes the contract's own model "propre", true passes over
    // it and falls back to the standard file.
    EXPECT_EQ(Lire(ParamDocument::RecupererDocumentContrat(C, modele, a, false)), QByteArray("propre"));
    EXPECT_EQ(Lire(ParamDocument::RecupererDocumentContrat(C, modele, a, true)), QByteArray("standard"));

    // The dossier set to its own model with none stored: a contract fails, a certificate takes the standard.
    TParamDossier(FDonnees.Dossier.get()).EcrireEntier(u"TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PARTIEL"_s, 2);
    TParamDossier(FDonnees.Dossier.get()).EcrireEntier(u"TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU_PREVO"_s, 2);
    // Written out as try and catch because the message text is checked too; ADD_FAILURE reports a
    // call that returns normally.
    try {
        ParamDocument::RecupererDocumentContrat(C, modele, b, false);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Fusion impossible: le contrat ne répond à aucun critère de fusion."_s);
    }
    const QString certificat = ParamDocument::RecupererDocumentCertificat(C, 0, a);
    EXPECT_EQ(Lire(certificat), QByteArray("standard"));
    EXPECT_TRUE(certificat.startsWith(PrivateTemp::Folder()));
    // Number 4 has no document here and gives an empty path, not an exception.
    EXPECT_EQ(ParamDocument::RecupererDocumentCertificat(C, 4, a), QString());

    // Following the cabinet, set to its own model with none stored: the standard file.
    TParamCabinet(FDonnees.Superviseur.get()).EcrireEntier(u"TYPE_DOCUMENT_SOLDE"_s, 1);
    EXPECT_EQ(Lire(ParamDocument::RecupererDocumentSolde(C, a)), QByteArray("standard"));
    ASSERT_TRUE(
        FFrontal.SauverModeleCabinet(FAdrIdD1, u"SOLDE_TOUT_COMPTE"_s, Source(u"s.cmt"_s, "cabinet")));
    // Same parameter as before; the only change is that the cabinet's model is now stored, so it
    // replaces the standard file.
    EXPECT_EQ(Lire(ParamDocument::RecupererDocumentSolde(C, a)), QByteArray("cabinet"));

    // The contract's copy, edited, stored as its model.
    const QString copie = ParamDocument::SauvegarderContratDocument(C, certificat, u"CERTIFICAT_TVL"_s, b,
                                                                    [](const QString &F) {
                                                                        // The callback receives the path of the copy and
                                                                        // appends to it, as a user's edit would: "standard"
                                                                        // becomes "standard modifié".
                                                                        QFile f(F);
                                                                        f.open(QIODevice::Append);
                                                                        f.write(" modifié");
                                                                    });
    // The copy's name is the source's base name, the dossier and the contract id: for a source
    // X.cmt and contract 7 it would be X_D1_7.cmt.
    EXPECT_EQ(QFileInfo(copie).fileName(),
              u"%1_D1_%2.cmt"_s.arg(QFileInfo(certificat).completeBaseName()).arg(b));
    // Contract B now has a certificate model of its own, so the lookup returns the edited text and
    // not the standard one.
    EXPECT_EQ(Lire(ParamDocument::RecupererDocumentCertificat(C, 0, b)), QByteArray("standard modifié"));
}

// By the table, natures 01 and 91 give a permanent contract, 02 and 60 a fixed-term one;
// modalities 10 and 99 are full time, 20 and 42 part time. Nature 03 or modality 30 makes the
// classing fail.
TEST(ParamDocumentClasses, NatureEtTempsDeTravail)
{
    struct Cas
    {
        QString Nature, Modalite;
        bool Classe;
        TTypeModele Type;
    };
    const Cas cas[] = {
        {u"01"_s, u"10"_s, true, tmContratCdiTempsPlein},  {u"91"_s, u"42"_s, true, tmContratCdiTempsPartiel},
        {u"60"_s, u"99"_s, true, tmContratCddTempsPlein},  {u"02"_s, u"20"_s, true, tmContratCddTempsPartiel},
        {u"03"_s, u"10"_s, false, tmContratCdiTempsPlein}, {u"01"_s, u"30"_s, false, tmContratCdiTempsPlein},
    };
    for (const Cas &c : cas) {
        // Starts from a type that no row expects, so a call that returns true without setting it
        // is caught.
        TTypeModele t = tmSoldeToutCompte;
        EXPECT_EQ(ParamDocument::ClasserContrat(c.Nature, c.Modalite, t), c.Classe) << c.Nature.toStdString();
        // The type is compared for classed contracts alone; in the two refused rows it is not
        // read.
        if (c.Classe) {
            EXPECT_EQ(t, c.Type);
        }
    }
}
