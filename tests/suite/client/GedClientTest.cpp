#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "suite/client/ChaineConnexion.h"
#include "suite/client/DialoguePlanClassement.h"
#include "suite/client/DocumentsPaie.h"
#include "suite/client/RequeteLiee.h"
#include "suite/client/StockDocuments.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

QByteArray Lire(const QString &Chemin)
{
    QFile fichier(Chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// Files of a folder, hidden ones included.
QStringList Fichiers(const QString &Dossier)
{
    return QDir(Dossier).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The log of the test in trace mode: the lines the program writes there, traces included.
class JournalEssai
{
public:
    explicit JournalEssai(const QString &Nom)
        : FChemin(QDir(TestSupport::ProcessFolder()).filePath(Nom))
    {
        EXPECT_TRUE(QELLog::CreerFichierLog(TestSupport::ProcessFolder(), Nom, true));
        QELLog::Activer();
    }
    ~JournalEssai() { QELLog::Desactiver(); }
    QString Texte() const { return QString::fromUtf8(Lire(FChemin)); }
    qsizetype Compter(const QString &Extrait) const { return Texte().count(Extrait); }

private:
    QString FChemin;
};

// The store and the component's key under a temporary folder, a signed-in front end, and the
// dossier D1 with a financial year 2024.
class GedClientTest : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped())
            return;
#ifdef QEL_PAR_SERVICE_CLIENT
        // The service's own store, exchange folder and key, emptied for each test.
        for (const QString &dossier : {Stock(), Echange()})
            QDir(dossier).removeRecursively();
        const QString cle = ServiceEssai::CheminCle();
        QFile::remove(cle);
#else
        const QString cle = FDossier.filePath(u"cle"_s);
#endif
        qputenv("QEL_VEYCLIENT_GED", Stock().toUtf8());
        qputenv("QEL_VEYCLIENT_ECHANGE", Echange().toUtf8());
        qputenv("QEL_VEYCLIENT_CLE", cle.toUtf8());
        ChaineConnexion::CreerCle(cle);
        ASSERT_TRUE(FFrontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        ASSERT_TRUE(FFrontal.ConnecteGED()) << FFrontal.ConnexionGED()->MessageErreurComplet().toStdString();
        ASSERT_TRUE(FFrontal.ConnexionGED()->DefinirCodeDossier(u"D1"_s));
        ASSERT_EQ(FFrontal.ConnexionGED()->CreerExercice(u"20241231"_s, u"20240101"_s), u"2024"_s);
        const QList<qint64> plan = FFrontal.ConnexionGED()->RecupererPlanDeClassementDossier();
        ASSERT_FALSE(plan.isEmpty());
        FNoeud = QString::number(plan.first());
    }
    void TearDown() override
    {
        for (const char *nom : {"QEL_VEYCLIENT_GED", "QEL_VEYCLIENT_ECHANGE", "QEL_VEYCLIENT_CLE"})
            qunsetenv(nom);
        AvecAssemblyClient::TearDown();
    }
#ifdef QEL_PAR_SERVICE_CLIENT
    static QString Stock()
    {
        return ServiceEssai::Ged();
    }
    static QString Echange()
    {
        return ServiceEssai::Echange();
    }
#else
    QString Stock() const
    {
        return FDossier.filePath(u"ged"_s);
    }
    QString Echange() const
    {
        return FDossier.filePath(u"echange"_s);
    }
#endif
    // D1's folder in the store, named after its number.
    QString Rangement()
    {
        return Stock() + u"/D%1"_s.arg(Compter(u"SELECT DOS_ADRID FROM DOSSIER WHERE DOS_CODE = 'D1'"_s));
    }
    QString Source(const QString &Nom, const QByteArray &Contenu)
    {
        const QString chemin = FDossier.filePath(Nom);
        QFile fichier(chemin);
        fichier.open(QIODevice::WriteOnly | QIODevice::Truncate);
        fichier.write(Contenu);
        return chemin;
    }
    // The component's base, as the system account sees it.
    qint64 Compter(const QString &Sql)
    {
        TConnexionClient cnx(CheminCompte());
        EXPECT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        return RequeteLiee::Lignes(cnx.Connexion(), Sql).first().begin().value().toLongLong();
    }
    qint64 Noeud(const QString &Code)
    {
        TConnexionClient cnx(CheminCompte());
        EXPECT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        return TStockDocuments(cnx, Stock()).NoeudParCode(Code);
    }

    TVeyClientSuperviseur FFrontal;
    QString FNoeud;
};

} // namespace

TEST(TRecupQELGedBase, DateDeCreationSansLesSecondes)
{
    const TDateTime date = DateSerial::EncodeDate(2024, 3, 5) + DateSerial::EncodeTime(9, 7, 45, 0);
    EXPECT_EQ(TRecupQELGedBase::FormaterDateHeureCreation(date), u"202403050907"_s);
}

TEST(TVeyClientSuperviseur, SeulesLesAdressesWebSOuvrent)
{
    for (const QString &adresse : {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"ftp://serveur/x"_s,
                                   u"/usr/bin/xterm"_s, QString(), u"http://"_s})
        EXPECT_FALSE(TVeyClientSuperviseur::OuvrirAdresse(adresse)) << adresse.toStdString();
}

TEST_F(GedClientTest, ClasseRetrouveRelitModifieEtSupprime)
{
    QByteArray contenu("%PDF bulletin\0\xff\xfe octets", 24);
    const QString id = FFrontal.FichierDansGED(
        u"D1"_s, Source(u"bulletin.pdf"_s, contenu), FNoeud, u"Bulletin Anne"_s, u"PAIE"_s, u"202402"_s,
        u" TYPEDOC = BULLETIN ;;PERIODE=02/2024; CTTQELPAIE=7;SANSVALEUR;=x"_s);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(FFrontal.ConnexionGED()->DernierArboGedId(), FNoeud.toLongLong());
    const qint64 daaId = id.toLongLong();

    const TQELDocument document = FFrontal.RecupererQELDocument(daaId, u"D1"_s);
    EXPECT_EQ(document.DocNom, u"Bulletin Anne"_s);
    EXPECT_EQ(document.ExoCode, u"2024"_s); // the year of 1 February 2024
    EXPECT_EQ(document.ArbogedId, FNoeud);
    QStringList criteres;
    for (const auto &c : FFrontal.RecupererCriteresDocument(daaId, u"D1"_s))
        criteres << c->Code() + u'=' + c->Valeur();
    EXPECT_EQ(criteres, (QStringList{u"CTTQELPAIE=7"_s, u"PERIODE=02/2024"_s, u"SANSVALEUR="_s,
                                     u"TYPEDOC=BULLETIN"_s}));

    // Read back byte for byte into a private file; enciphered filing keeps no clear copy in the store.
    const QString relu = FFrontal.RecupererFichierGED(document, u"D1"_s);
    EXPECT_EQ(Lire(relu), contenu);
    EXPECT_EQ(QFile::permissions(relu) & 0x0077, QFileDevice::Permissions());
    // In the program's private folder, through the service as in the program's process, and no folder
    // of its own left behind for it.
    EXPECT_EQ(QFileInfo(relu).absolutePath(), QFileInfo(PrivateTemp::Folder()).absoluteFilePath());
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({u"qelpaie-document-*"_s}, QDir::Dirs).isEmpty());
    const QString crypte = FFrontal.ConnexionGED()->AjouterDocumentCrypteAuto(
        Source(u"secret.txt"_s, "NIR 1 84 12 75 123 456 78"), FNoeud, u"secret"_s, u"PAIE"_s, u"2024"_s, {},
        0, 0, false);
    ASSERT_FALSE(crypte.isEmpty());
    for (const QString &nom : Fichiers(Rangement()))
        EXPECT_FALSE(Lire(Rangement() + u'/' + nom).contains("NIR 1 84"));
    EXPECT_EQ(Lire(FFrontal.ConnexionGED()->RecupererDocumentCrypte(crypte.toLongLong())),
              QByteArray("NIR 1 84 12 75 123 456 78"));

    // Found by every pair of a filter under its node, and after its criteria change.
    auto chercher = [&](const QList<std::pair<QString, QString>> &paires, const QString &noeud) {
        const auto filtre = QELFiltreCritere::Create();
        for (const auto &[code, valeur] : paires)
            filtre->AjouterCritere(code, valeur);
        return *FFrontal.RecupererDocumentsAvecFiltreCriteres(filtre.get(), u"D1"_s, noeud);
    };
    EXPECT_EQ(chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}, {u"CTTQELPAIE"_s, u"7"_s}}, FNoeud), QStringList{id});
    EXPECT_TRUE(chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}, {u"CTTQELPAIE"_s, u"8"_s}}, FNoeud).isEmpty());
    EXPECT_EQ(FFrontal.RecupererDocumentDaaIdAvecCritereCTTQELPAIE(u"D1"_s, u"BULLETIN"_s, 7),
              QStringList{id});
    EXPECT_TRUE(FFrontal.AffecterCritere(id, u"PERIODE"_s, u"03/2024"_s));
    EXPECT_TRUE(FFrontal.SupprimerCritere(id, u"SANSVALEUR"_s));
    EXPECT_FALSE(FFrontal.SupprimerCritere(id, u"SANSVALEUR"_s));
    EXPECT_EQ(chercher({{u"PERIODE"_s, u"03/2024"_s}}, {}), QStringList{id});

    EXPECT_FALSE(FFrontal.RecupererDiffusibiliteDocument(u"D1"_s, id));
    FFrontal.ModifierDiffusibiliteDocument(u"D1"_s, id, true);
    EXPECT_TRUE(FFrontal.RecupererDiffusibiliteDocument(u"D1"_s, id));

    // Deletions count what they deleted; an unknown id deletes nothing and says so.
    EXPECT_EQ(FFrontal.SupprimerDocumentGed(999999, u"D1"_s), 0);
    EXPECT_FALSE(FFrontal.ConnexionGED()->MessageErreurComplet().isEmpty());
    EXPECT_EQ(FFrontal.SupprimerBulletinsSurPeriode(u"D1"_s, u"202402"_s), 0);
    EXPECT_EQ(FFrontal.SupprimerBulletinsSurPeriode(u"D1"_s, u"202403"_s), 1);
    EXPECT_EQ(FFrontal.SupprimerDocumentGed(crypte.toLongLong(), u"D1"_s), 1);
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), 0);
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_CRITERE"_s), 0);
    EXPECT_TRUE(Fichiers(Rangement()).isEmpty());
}

// A row's file name is data: one that leaves the dossier's folder, or a link put in the place of a
// stored file, reaches no other file of the service, neither to read nor to remove.
TEST_F(GedClientTest, NomDeFichierDeLaLigneNeSortPasDuDossier)
{
    const QByteArray secret("password=secret du service\n");
    const QString compte = Source(u"secret.conf"_s, secret);
    const QString id =
        FFrontal.FichierDansGED(u"D1"_s, Source(u"b.pdf"_s, "y"), FNoeud, u"b"_s, u"PAIE"_s, u"202402"_s, {});
    ASSERT_FALSE(id.isEmpty());
    const QString stocke = Fichiers(Rangement()).first();
    const auto nommer = [&](const QString &Nom) {
        TConnexionClient cnx(CheminCompte());
        ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        RequeteLiee::Executer(cnx.Connexion(), u"UPDATE GED_DOCUMENT SET DAA_FICHIER = ? WHERE DAA_ID = ?"_s,
                              {Nom, id.toLongLong()});
    };
    for (const QString &nom : {u"../../secret.conf"_s, u".."_s, QFileInfo(compte).absoluteFilePath()}) {
        nommer(nom);
        const QString relu =
            FFrontal.RecupererFichierGED(FFrontal.RecupererQELDocument(id.toLongLong(), u"D1"_s), u"D1"_s);
        EXPECT_NE(Lire(relu), secret) << nom.toStdString();
    }
    // A link in the place of the stored file is not followed.
    nommer(stocke);
    QFile::remove(Rangement() + u'/' + stocke);
    ASSERT_TRUE(QFile::link(compte, Rangement() + u'/' + stocke));
    EXPECT_NE(
        Lire(FFrontal.RecupererFichierGED(FFrontal.RecupererQELDocument(id.toLongLong(), u"D1"_s), u"D1"_s)),
        secret);
    // Removing the document removes its rows, never the file its name points to.
    nommer(u"../../secret.conf"_s);
    EXPECT_EQ(FFrontal.SupprimerDocumentGed(id.toLongLong(), u"D1"_s), 1);
    EXPECT_EQ(Lire(compte), secret);
}

TEST_F(GedClientTest, DossierSansDroitRefuse)
{
    EXPECT_THROW(
        FFrontal.FichierDansGED(u"D2"_s, Source(u"a.pdf"_s, "x"), FNoeud, u"a"_s, u"PAIE"_s, u"202402"_s, {}),
        Exception);
    EXPECT_FALSE(FFrontal.ConnexionGED()->DefinirCodeDossier(u"D2"_s));
    // A document of D1 is not reachable from D3, where A also has a right.
    const QString id =
        FFrontal.FichierDansGED(u"D1"_s, Source(u"b.pdf"_s, "y"), FNoeud, u"b"_s, u"PAIE"_s, u"202402"_s, {});
    EXPECT_TRUE(FFrontal.RecupererQELDocument(id.toLongLong(), u"D3"_s).DocNom.isEmpty());
    EXPECT_EQ(FFrontal.SupprimerDocumentGed(id.toLongLong(), u"D3"_s), 0);
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), 1);
}

TEST_F(GedClientTest, UnEchecDeValidationNeLaisseNiLigneNiFichier)
{
    TConnexionClient cnx(CheminCompte());
    ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    TStockDocuments stock(cnx, Stock());
    ASSERT_TRUE(stock.SetCodeDossier(u"D1"_s));
    // The commit fails for real: the session is cut from the server just before it.
    stock.AvantValidation = [this](TMariaDBConnexion &Session) {
        const qint64 id = RequeteLiee::Lignes(Session, u"SELECT CONNECTION_ID() AS ID"_s)
                              .first()
                              .value(u"ID"_s)
                              .toLongLong();
        TMariaDBConnexion autre;
        autre.Connecter(FBase.Parametres());
        autre.Executer(u"KILL CONNECTION %1"_s.arg(id));
    };
    TDocumentStocke document;
    document.ArbogedId = FNoeud.toLongLong();
    document.DocNom = u"perdu"_s;
    document.Criteres = {{u"TYPEDOC"_s, {}, u"BULLETIN"_s}};
    EXPECT_EQ(stock.Ajouter(document, Source(u"perdu.pdf"_s, "contenu")), 0);
    EXPECT_FALSE(cnx.ErrMsgComplet().isEmpty());
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), 0);
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_CRITERE"_s), 0);
    EXPECT_TRUE(Fichiers(Rangement()).isEmpty());
}

#ifndef QEL_PAR_SERVICE_CLIENT
// Filing, failed at each statement, each commit and with the link cut before each statement: the row,
// its criteria and the file are stored together or not at all, the failure is said, and the next
// filing is stored. In the program's process only: the failure switch is the test program's, which
// the component's service, another process, does not reach.
TEST_F(GedClientTest, UnClassementInterrompuAChaqueEtapeNeLaisseRienAMoitie)
{
    auto cnx = std::make_unique<TConnexionClient>(CheminCompte());
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    std::unique_ptr<TStockDocuments> stock;
    TDocumentStocke document;
    document.ArbogedId = FNoeud.toLongLong();
    document.DocNom = u"bulletin"_s;
    document.DateCreation = u"20240131120000"_s;
    document.Criteres = {{u"TYPEDOC"_s, {}, u"BULLETIN"_s}, {u"PERIODE"_s, {}, u"202401"_s}};
    const QString source = Source(u"bulletin.pdf"_s, "contenu du bulletin");
    TMariaDBConnexion systeme;
    ConnecterServeur(systeme);
    systeme.ChangerBase(FBase.Nom());
    ConduitePannes::TRoute route;
    // Each run signs in again (a password hash): three steps of each kind in CI, every step through
    // scripts/test-pannes.
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    // The same client object throughout the failed run and the next ones: a session whose link was lost
    // is replaced at its next request.
    const auto ouvrir = [&] {
        stock.reset();
        cnx = std::make_unique<TConnexionClient>(CheminCompte());
        EXPECT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        stock = std::make_unique<TStockDocuments>(*cnx, Stock());
        EXPECT_TRUE(stock->SetCodeDossier(u"D1"_s));
    };
    route.Preparer = [&] {
        systeme.Executer(u"DELETE FROM GED_CRITERE; DELETE FROM GED_DOCUMENT"_s);
        for (const QString &nom : Fichiers(Rangement()))
            QFile::remove(Rangement() + u'/' + nom);
        ouvrir();
    };
    route.Rouler = [&] { return stock->Ajouter(document, source) > 0; };
    route.Empreintes = [&] {
        ConduitePannes::TEmpreintes e =
            ConduitePannes::EmpreintesMariaDB(FBase.Parametres(), {u"GED_DOCUMENT"_s, u"GED_CRITERE"_s},
                                              {u"DAA_ID"_s, u"DAA_FICHIER"_s, u"GC_DAA_ID"_s});
        QStringList contenus;
        for (const QString &nom : Fichiers(Rangement()))
            contenus << QString::fromLatin1(Lire(Rangement() + u'/' + nom).toHex());
        contenus.sort();
        e.insert(u"fichiers"_s, contenus.join(u','));
        return e;
    };
    route.TransactionsOuvertes = [&] {
        QStringList ouvertes =
            ConduitePannes::VerrousRestes(FBase.Parametres(), {u"GED_DOCUMENT"_s, u"GED_CRITERE"_s});
        if (cnx->Connexion().Connectee() && cnx->Connexion().TransactionEnCours())
            ouvertes << u"session du composant"_s;
        return ouvertes;
    };
    route.SauverApres = [&]() -> QString {
        TDocumentStocke autre = document;
        autre.DocNom = u"suivant"_s;
        const qint64 id = stock->Ajouter(autre, source);
        if (id == 0)
            return u"le classement suivant échoue : "_s + cnx->ErrMsgComplet();
        if (Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT WHERE DAA_ID = %1"_s.arg(id)) != 1)
            return u"le document %1 annoncé classé est absent après reconnexion"_s.arg(id);
        return {};
    };
    route.Terminer = [&] { stock.reset(); };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 5);
    EXPECT_EQ(rendu.Validations, 1);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}
#endif

// Only a file the store noted before writing it, whose filing died before its row was committed, is
// removed once its filing's lock is free or its note old; a file of the folder without such a note stays
// whatever the base says (a forged base names none of another dossier's files, and must not have them
// removed), and so does a recent note's whose filing still holds its lock.
TEST_F(GedClientTest, FichierSansLigneRetireSeulementSiLeStockLaNote)
{
    const QString dossier = Rangement();
    QDir().mkpath(dossier);
    const QString note = TStockDocuments::PrefixeEcriture();
    const QDateTime ancien = QDateTime::currentDateTimeUtc().addSecs(-2 * TStockDocuments::AgeOrphelin);
    // A filing under way on another session.
    TMariaDBConnexion enCours;
    ConnecterServeur(enCours);
    ASSERT_EQ(LignesSql(enCours, u"SELECT GET_LOCK('qel_ged_recent.pdf', 0)"_s), QStringList{u"1"_s});
    // name, old
    const QList<std::pair<QString, bool>> plantes{
        {u"mort.pdf"_s, true},         {note + u"mort.pdf"_s, true},
        {u".tmp-mort2"_s, true},       {note + u"mort2"_s, true},
        {u"sans-note.pdf"_s, true},    {u".tmp-sans-note"_s, true},
        {u"recent.pdf"_s, true},       {note + u"recent.pdf"_s, false},
        {u"recent-mort.pdf"_s, false}, {note + u"recent-mort.pdf"_s, false}};
    for (const auto &[nom, vieux] : plantes) {
        QFile fichier(dossier + u'/' + nom);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        if (vieux)
            fichier.setFileTime(ancien, QFileDevice::FileModificationTime);
    }
    const QString id = FFrontal.FichierDansGED(u"D1"_s, Source(u"garde.pdf"_s, "z"), FNoeud, u"g"_s,
                                               u"PAIE"_s, u"202402"_s, {});
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(FFrontal.ConnexionGED()->DefinirCodeDossier(u"D1"_s));
    QStringList restants = Fichiers(dossier);
    restants.sort();
    QStringList attendus{u"sans-note.pdf"_s, u".tmp-sans-note"_s, u"recent.pdf"_s, note + u"recent.pdf"_s};
    // The filed document, whose note went with its commit.
    for (const QString &nom : Fichiers(dossier))
        if (nom.size() > 30 && !nom.startsWith(u'.'))
            attendus << nom;
    attendus.sort();
    EXPECT_EQ(restants.join(u" "_s).toStdString(), attendus.join(u" "_s).toStdString());
    EXPECT_EQ(attendus.size(), 5);
}

#ifndef QEL_PAR_SERVICE_CLIENT
// A filing killed with its file written and its rows not committed (a program that dies, its session
// ended by the server): while it still runs, another session's selection of the dossier keeps its files;
// once it is dead, the next filing removes them and leaves exactly what a filing alone leaves.
TEST_F(GedClientTest, UnClassementInterrompuParLaMortDuProgrammeEstEfaceParLeSuivant)
{
    const QString source = Source(u"bulletin.pdf"_s, "contenu du bulletin");
    QProcess aide;
    aide.start(CheminEssai("AIDE_CLASSEMENT"),
               {CheminCompte(), FServeur, FBase.Nom(), u"D1"_s, FNoeud, source});
    ASSERT_TRUE(aide.waitForStarted());
    aide.write("motdepasse A\n");
    QByteArray sortie;
    while (!sortie.contains('\n') && aide.state() == QProcess::Running)
        if (aide.waitForReadyRead(1000))
            sortie += aide.readAllStandardOutput();
    ASSERT_TRUE(sortie.startsWith("avant validation ")) << aide.readAllStandardError().toStdString();
    const QString session = QString::fromLatin1(sortie.mid(17).trimmed());
    QStringList laisses = Fichiers(Rangement());
    ASSERT_EQ(laisses.size(), 2) << laisses.join(u" "_s).toStdString(); // the file and its note
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), 0);

    // Under way: a selection of the dossier leaves its files alone.
    {
        TConnexionClient cnx(CheminCompte());
        ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        ASSERT_TRUE(TStockDocuments(cnx, Stock()).SetCodeDossier(u"D1"_s));
        QStringList restants = Fichiers(Rangement());
        restants.sort();
        laisses.sort();
        EXPECT_EQ(restants, laisses);
    }

    // Killed, and its session ended by the server.
    ASSERT_EQ(::kill(pid_t(aide.processId()), SIGKILL), 0);
    aide.waitForFinished();
    TMariaDBConnexion admin;
    ConnecterServeur(admin);
    ASSERT_TRUE(Attendre([&] {
        return LignesSql(admin, u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1"_s.arg(
                                    session.toULongLong())) == QStringList{u"0"_s};
    }));
    ASSERT_EQ(Fichiers(Rangement()).size(), 2);

    // The next filing: one document, its criterion and its file alone.
    TConnexionClient cnx(CheminCompte());
    ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    TStockDocuments stock(cnx, Stock());
    ASSERT_TRUE(stock.SetCodeDossier(u"D1"_s));
    TDocumentStocke document;
    document.ArbogedId = FNoeud.toLongLong();
    document.DocNom = u"bulletin"_s;
    document.Criteres = {{u"TYPEDOC"_s, {}, u"BULLETIN"_s}};
    const qint64 id = stock.Ajouter(document, source);
    ASSERT_GT(id, 0) << cnx.ErrMsgComplet().toStdString();
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), 1);
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_CRITERE"_s), 1);
    const QStringList restants = Fichiers(Rangement());
    ASSERT_EQ(restants.size(), 1) << restants.join(u" "_s).toStdString();
    EXPECT_EQ(Lire(stock.Fichier(id)), "contenu du bulletin");
}
#endif

TEST_F(GedClientTest, FichierDsnEtRetoursDeLaDeclaration)
{
    TConnexionClient cnx(CheminCompte());
    ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    RequeteLiee::Executer(cnx.Connexion(), u"ALTER TABLE GED_DOCUMENT AUTO_INCREMENT = 9"_s);
    const QString aDeposer = QString::number(Noeud(TStockDocuments::NoeudDsnADeposer()));
    TIGed &ged = *FFrontal.ConnexionGED();
    ged.DefinirCodeDossier(u"D1"_s);
    EXPECT_EQ(ged.AjouterDocumentAuto(Source(u"dsn9.txt"_s, "premier"), aDeposer, u"DSN"_s, u"DSN"_s, {},
                                      u"DSN_ID=55"_s, 0, 0, false),
              u"9"_s);
    EXPECT_EQ(ged.AjouterDocumentAuto(Source(u"dsn10.txt"_s, "second"), aDeposer, u"DSN"_s, u"DSN"_s, {},
                                      u"DSN_ID=55"_s, 0, 0, false),
              u"10"_s);
    // The latest file is the highest id as a number: 10, not "9" as text would have it.
    EXPECT_EQ(Lire(FFrontal.RecupererDSN(u"D1"_s, 55)), QByteArray("second"));
    // Once deposited, the files move to the history, where they are still found.
    FFrontal.DeplacerFichierDsnDansHistoDepot(u"D1"_s, 55);
    EXPECT_TRUE(
        FFrontal.RecupererDocumentsAvecFiltreCriteres(QELFiltreCritere::Create().get(), u"D1"_s, aDeposer)
            ->isEmpty());
    EXPECT_EQ(Lire(FFrontal.RecupererDSN(u"D1"_s, 55)), QByteArray("second"));
    try {
        FFrontal.RecupererDSN(u"D1"_s, 77);
        ADD_FAILURE() << "aucune exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Erreur, aucun document DSN en GED pour la DSN : 77 "_s);
    }

    const QString retours = QString::number(Noeud(TStockDocuments::NoeudRetoursCrm()));
    ged.AjouterDocumentAuto(
        Source(u"crm1.xml"_s, "<a/>"), retours, u"CRM"_s, u"DSN"_s, {},
        u"DSN_ID=55;NATURE=51;STATUT=OK;CAISSE_ID=OPS1;DELEG=X;DATE_PUBL=20240305101500"_s, 0, 0, false);
    ged.AjouterDocumentAuto(Source(u"crm2.xml"_s, "<b/>"), retours, u"CRM"_s, u"DSN"_s, {},
                            u"DSN_ID=55;NATURE=01;STATUT=KO"_s, 0, 0, false);
    ged.AjouterDocumentAuto(Source(u"crm3.xml"_s, "<c/>"), retours, u"CRM"_s, u"DSN"_s, {},
                            u"DSN_ID=56;NATURE=02"_s, 0, 0, false);
    const QList<TVeyClientSuperviseur::TCRM> crms = FFrontal.RecupererCRMsDepuisDSN(u"D1"_s, 55);
    ASSERT_EQ(crms.size(), 2);
    EXPECT_EQ(crms.at(0).CodeNature, u"01"_s);
    EXPECT_EQ(crms.at(0).Statut, u"KO"_s);
    EXPECT_EQ(crms.at(0).DatePublication, 0);
    EXPECT_EQ(Lire(crms.at(0).NomFichier), QByteArray("<b/>"));
    EXPECT_EQ(crms.at(1).CodeNature, u"51"_s);
    EXPECT_EQ(crms.at(1).CodeOPS, u"OPS1"_s);
    EXPECT_EQ(crms.at(1).Delegataire, u"X"_s);
    EXPECT_NE(crms.at(1).DatePublication, 0);
    // A report without its nature makes the whole reading fail.
    ged.AjouterDocumentAuto(Source(u"crm4.xml"_s, "<d/>"), retours, u"CRM"_s, u"DSN"_s, {},
                            u"DSN_ID=55;STATUT=OK"_s, 0, 0, false);
    EXPECT_THROW(FFrontal.RecupererCRMsDepuisDSN(u"D1"_s, 55), EQELException);
}

TEST_F(GedClientTest, ClassementManuelParLArbre)
{
    const QString modeles = QString::number(Noeud(TStockDocuments::NoeudModeles()));
    auto choisir = [](const QString &Libelle, const QString &Dossier = {}) {
        QTimer::singleShot(50, [Libelle, Dossier] {
            auto *dialogue = qobject_cast<TDialoguePlanClassement *>(QApplication::activeModalWidget());
            ASSERT_NE(dialogue, nullptr);
            auto *arbre = dialogue->findChild<QTreeWidget *>(u"Arbre"_s);
            const QList<QTreeWidgetItem *> trouves =
                arbre->findItems(Libelle, Qt::MatchExactly | Qt::MatchRecursive);
            if (trouves.isEmpty()) {
                dialogue->reject();
                return;
            }
            arbre->setCurrentItem(trouves.first());
            if (!Dossier.isEmpty())
                dialogue->findChild<QComboBox *>(u"Dossiers"_s)->setCurrentText(Dossier);
            dialogue->accept();
        });
    };
    choisir(u"Modèles"_s);
    const QString id = FFrontal.AjouterDocumentManuel(u"D1"_s, Source(u"m.odt"_s, "modele"), FNoeud, u"m"_s,
                                                      u"PAIE"_s, u"202402"_s, u"TYPEDOC=COURRIER"_s);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(FFrontal.RecupererQELDocument(id.toLongLong(), u"D1"_s).ArbogedId, modeles);
    choisir(u"(aucun)"_s); // the user gives up
    EXPECT_THROW(FFrontal.AjouterDocumentManuel(u"D1"_s, Source(u"n.odt"_s, "x"), FNoeud, u"n"_s, u"PAIE"_s,
                                                u"202402"_s, {}),
                 Exception);
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), 1);

    // Semi-automatic filing asks nothing when the node is known.
    TIGed &ged = *FFrontal.ConnexionGED();
    EXPECT_FALSE(ged.AjouterDocumentSemiAuto(Source(u"s.pdf"_s, "s"), FNoeud, u"s"_s, u"PAIE"_s, {}, {}, 0, 0,
                                             false, false)
                     .isEmpty());
    // Into another dossier the collaborator may open, then back to the current one.
    choisir(u"Modèles"_s, u"D3"_s);
    const QString autre = ged.AjouterDocumentManuel(Source(u"o.pdf"_s, "o"), FNoeud, u"autre"_s, u"PAIE"_s,
                                                    {}, {}, 0, 0, true, false);
    ASSERT_FALSE(autre.isEmpty()) << ged.MessageErreurComplet().toStdString();
    EXPECT_EQ(ged.RecupererQELDocument(id.toLongLong()).DocNom, u"m"_s); // still on D1
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT WHERE DAA_DOS_CODE = 'D3'"_s), 1);
}

// The node chosen for a filing plan is given with its path, its levels joined by "/": two nodes of
// one label under different parents are told apart; a node at the root is its label alone.
TEST_F(GedClientTest, LeNoeudChoisiSeLitAvecSonChemin)
{
    qint64 bulletins = 0;
    {
        TConnexionClient cnx(CheminCompte());
        ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        const auto ajouter = [&](qint64 Parent, const QString &Libelle) {
            return RequeteLiee::Executer(cnx.Connexion(),
                                         u"INSERT INTO GED_ARBO (GA_PARENT_ID, GA_CODE, GA_LIBELLE) VALUES "
                                         "(?, '', ?)"_s,
                                         {Parent, Libelle})
                .IdInsere;
        };
        const qint64 paie = ajouter(0, u"Paie"_s);
        ajouter(ajouter(0, u"Social"_s), u"Mensuels"_s);
        bulletins = ajouter(ajouter(paie, u"Mensuels"_s), u"Bulletins"_s);
    }
    const auto choisir = [](const QString &Libelle) {
        QTimer::singleShot(50, [Libelle] {
            auto *dialogue = qobject_cast<TDialoguePlanClassement *>(QApplication::activeModalWidget());
            ASSERT_NE(dialogue, nullptr);
            auto *arbre = dialogue->findChild<QTreeWidget *>(u"Arbre"_s);
            const QList<QTreeWidgetItem *> trouves =
                arbre->findItems(Libelle, Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_FALSE(trouves.isEmpty());
            arbre->setCurrentItem(trouves.first());
            dialogue->accept();
        });
    };
    QString cle, valeur;
    choisir(u"Bulletins"_s);
    ASSERT_TRUE(FFrontal.DemanderPlanDeClassement(cle, valeur));
    EXPECT_EQ(cle, QString::number(bulletins));
    EXPECT_EQ(valeur, u"Paie/Mensuels/Bulletins"_s);
    choisir(u"Paie"_s);
    ASSERT_TRUE(FFrontal.DemanderPlanDeClassement(cle, valeur));
    EXPECT_EQ(valeur, u"Paie"_s);
}

TEST_F(GedClientTest, ModelesParNiveau)
{
    const QString fichier = Source(u"solde.odt"_s, "version 1");
    EXPECT_TRUE(FFrontal.SauverModeleDossier(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s, fichier));
    EXPECT_TRUE(
        FFrontal.SauverModeleContrat(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s, Source(u"c.odt"_s, "contrat"), 7));
    EXPECT_TRUE(
        FFrontal.SauverModeleDossier(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s, Source(u"solde.odt"_s, "version 2")));
    const TQELDocument dossier = FFrontal.RecupererModeleDossier(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s);
    EXPECT_EQ(Lire(FFrontal.RecupererFichierGED(dossier, u"D1"_s)), QByteArray("version 2"));
    const TQELDocument contrat = FFrontal.RecupererModeleContrat(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s, 7);
    EXPECT_EQ(Lire(FFrontal.RecupererFichierGED(contrat, u"D1"_s)), QByteArray("contrat"));
    EXPECT_TRUE(FFrontal.RecupererModeleContrat(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s, 8).DaaId.isEmpty());
    EXPECT_TRUE(FFrontal.RecupererModeleDossier(u"D1"_s, u"CERTIFICAT_TVL"_s).DaaId.isEmpty());
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), 2); // the replaced version is gone

    // A cabinet's template lives in the dossier that stands for it, under the collaborator's rights.
    const qint64 adrIdD3 = Compter(u"SELECT DOS_ADRID FROM DOSSIER WHERE DOS_CODE = 'D3'"_s);
    EXPECT_TRUE(FFrontal.SauverModeleCabinet(adrIdD3, u"COURRIER_REPRISE"_s, Source(u"r.odt"_s, "cabinet")));
    EXPECT_EQ(FFrontal.RecupererModeleCabinet(adrIdD3, u"COURRIER_REPRISE"_s).DocNom, u"r.odt"_s);
    const qint64 adrIdD2 = Compter(u"SELECT DOS_ADRID FROM DOSSIER WHERE DOS_CODE = 'D2'"_s);
    EXPECT_FALSE(FFrontal.SauverModeleCabinet(adrIdD2, u"COURRIER_REPRISE"_s, Source(u"r.odt"_s, "cabinet")));
}

TEST_F(GedClientTest, JetonEtDocumentsDuPartenaire)
{
    {
        // The partner token is the installation's setting: written with the administration right.
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.DonnerDroitAdministration(u"A"_s);
        TConnexionClient cnx(CheminCompte());
        ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        cnx.SetParamMemo(TDocumentsPaie::SectionJeton(), u"C1"_s,
                         TDocumentsPaie::EmpreinteJeton(u"jeton-C1"_s));
        admin.RetirerDroitAdministration(u"A"_s);
    }
    EXPECT_TRUE(FFrontal.ValiderTokenAsync(u"jeton-C1"_s));
    for (const QString &jeton : {u"jeton-C2"_s, QString(), TDocumentsPaie::EmpreinteJeton(u"jeton-C1"_s)})
        EXPECT_FALSE(FFrontal.ValiderTokenAsync(jeton)) << jeton.toStdString();

    const qint64 adrId = Compter(u"SELECT DOS_ADRID FROM DOSSIER WHERE DOS_CODE = 'D1'"_s);
    const QString depot = Echange() + u"/D%1/E12"_s.arg(adrId);
    QDir().mkpath(depot);
#ifdef QEL_PAR_SERVICE_CLIENT
    // The service files only what someone else dropped: the partner's files are another user's.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the partner's files are dropped as another user, as root";
    const uid_t partenaire = 65534;
#endif
    for (const auto &[nom, contenu] :
         {std::pair{u"a.pdf"_s, QByteArray("A")}, {u"b.txt"_s, QByteArray("B")}}) {
        QFile fichier(depot + u'/' + nom);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(contenu);
#ifdef QEL_PAR_SERVICE_CLIENT
        ASSERT_EQ(::fchown(fichier.handle(), partenaire, gid_t(-1)), 0);
#endif
    }
    EXPECT_TRUE(FFrontal.RecupererDocumentCritereCTTQELPAIE(u"D1"_s, u"X"_s).isEmpty()); // selects D1
    // What is not a plain file of a partner document's size stays where it is, unfiled: a link to
    // a file of the service's, symbolic or hard, a pipe (which would hold the service), a file beyond
    // the bound, and in the service a file of its own account.
    const QByteArray secret("password=secret du service\n");
    const QString compte = Source(u"secret.conf"_s, secret);
    ASSERT_TRUE(QFile::link(compte, depot + u"/lien.pdf"_s));
    ASSERT_EQ(
        ::link(QFile::encodeName(compte).constData(), QFile::encodeName(depot + u"/dur.pdf"_s).constData()),
        0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(depot + u"/tube.pdf"_s).constData(), 0600), 0);
    {
        QFile gros(depot + u"/gros.pdf"_s);
        ASSERT_TRUE(gros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(gros.resize(TDocumentsPaie::TailleMaxDepose + 1)); // sparse: no room taken
    }
#ifdef QEL_PAR_SERVICE_CLIENT
    {
        QFile propre(depot + u"/propre.pdf"_s);
        ASSERT_TRUE(propre.open(QIODevice::WriteOnly) && propre.write("P") == 1);
    }
    const QStringList laisses{u"dur.pdf"_s, u"gros.pdf"_s, u"lien.pdf"_s, u"propre.pdf"_s, u"tube.pdf"_s};
#else
    const QStringList laisses{u"dur.pdf"_s, u"gros.pdf"_s, u"lien.pdf"_s, u"tube.pdf"_s};
#endif
    const QStringList lignes =
        FFrontal.TelechargerDocumentsEtabUlmar(12, FNoeud.toLongLong()).trimmed().split(u"\r\n"_s);
    ASSERT_EQ(lignes.size(), 2 + laisses.size()) << lignes.join(u'\n').toStdString();
    EXPECT_TRUE(lignes.at(0).startsWith(u"a.pdf : classé (n°"_s)) << lignes.at(0).toStdString();
    EXPECT_TRUE(lignes.at(1).startsWith(u"b.txt : classé (n°"_s));
    for (qsizetype i = 2; i < lignes.size(); ++i)
        EXPECT_TRUE(lignes.at(i).startsWith(laisses.at(i - 2) + u" : non classé : "_s))
            << lignes.at(i).toStdString();
    EXPECT_TRUE(lignes.at(2).contains(u"2 noms"_s)) << lignes.at(2).toStdString();
    EXPECT_TRUE(lignes.at(4).contains(u"c'est un lien"_s)) << lignes.at(4).toStdString();
#ifdef QEL_PAR_SERVICE_CLIENT
    EXPECT_TRUE(lignes.at(5).contains(u"compte du service"_s)) << lignes.at(5).toStdString();
#endif
    EXPECT_EQ(QDir(depot).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              laisses); // the filed ones gone
    EXPECT_EQ(Lire(compte), secret);
    const auto filtre = QELFiltreCritere::Create();
    filtre->AjouterCritere(u"ETAB"_s, u"12"_s);
    EXPECT_EQ(FFrontal.RecupererDocumentsAvecFiltreCriteres(filtre.get(), u"D1"_s, FNoeud)->size(), 2);
}

// The partner's calls sign the payroll service in first: a refused sign-in raises with its reason
// instead of reading as a refused token.
TEST_F(GedClientTest, ConnexionRefuseeDuServiceDePaieSignaleeAuPartenaire)
{
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).Bloquer(u"A"_s, true);
    EXPECT_THROW(FFrontal.ValiderTokenAsync(u"jeton-C1"_s), EQELException);
    EXPECT_THROW(FFrontal.TelechargerDocumentsEtabUlmar(12, FNoeud.toLongLong()), EQELException);
}

TEST_F(GedClientTest, MembresCommunsDuService)
{
#ifdef QEL_PAR_SERVICE_CLIENT
    // Through the service the store serves what the program calls; the other members stay closed.
    const auto fermee = QELGed::Create();
    EXPECT_FALSE(fermee->ConnectService(FCompte.Login, FCompte.Password, FServeur, FBase.Nom()));
    EXPECT_THROW(fermee->ConnectCnx(QELConnexion::Create().get()), std::exception);
    return;
#endif
    const auto cnx = QELConnexion::Create();
    const auto ged = QELGed::Create();
    // The store takes over the session of a signed-in connection, under the same collaborator's rights.
    EXPECT_FALSE(ged->ConnectCnx(cnx.get()));
    EXPECT_FALSE(ged->errmsg().isEmpty());
    EXPECT_FALSE(ged->ConnectCnx(nullptr));
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    ASSERT_TRUE(ged->ConnectCnx(cnx.get())) << ged->errmsgcomplet().toStdString();
    EXPECT_TRUE(ged->SetCodeDossier(u"D1"_s));
    EXPECT_FALSE(ged->SetCodeDossier(u"D2"_s));
    // A success after a refusal answers no error: the refusal was the other call's.
    EXPECT_FALSE(ged->errmsg().isEmpty());
    EXPECT_TRUE(ged->SetCodeDossier(u"D1"_s));
    EXPECT_TRUE(ged->errmsg().isEmpty()) << ged->errmsg().toStdString();
    // The service sign-in stays refused: the store answers collaborators only.
    EXPECT_FALSE(ged->ConnectService(FCompte.Login, FCompte.Password, FServeur, FBase.Nom()));

    EXPECT_TRUE(ged->isMySQLAccessible(FServeur));
    EXPECT_FALSE(ged->isMySQLAccessible(u"127.0.0.1:1"_s));
    EXPECT_TRUE(ged->errmsg().contains(u"127.0.0.1:1"_s));
    EXPECT_FALSE(ged->isNomade());
    EXPECT_EQ(ged->getDLLDirectorys(u"QELVeyClientCOM.Ged"_s),
              QFileInfo(CheminEssai("ASSEMBLY_CLIENT")).absolutePath());
    EXPECT_TRUE(ged->getDLLDirectorys(u"Autre.Espace"_s).isEmpty());
    ged->SetHandleFenetreParent(u"0"_s);
    ged->DeconnectMaintenance();
    ged->SupprimerConnexionVeyEnAttente();
    ged->SupprimerConnexionSystemeEnAttente();
    EXPECT_TRUE(ged->SetCodeDossier(u"D1"_s)); // none of these ends the session

    // The trace file the store is given; a file that cannot be written leaves none in use.
    const QString traces = FDossier.filePath(u"ged.rpt"_s);
    EXPECT_TRUE(ged->setLog(traces, true));
    EXPECT_TRUE(QFileInfo::exists(traces));
    EXPECT_FALSE(ged->setLog(FDossier.filePath(u"absent/ged.rpt"_s), false));
}

// The payroll wrapper's nodes of the store: refused before a sign-in (without signing in) and without a
// selected dossier, each refusal logged; once selected, the store's nodes, traced. Two selections of one
// dossier cost one call with the shortcut, two without.
TEST_F(GedClientTest, NoeudsDuServiceDePaieRefusesSansConnexionNiDossier)
{
    const JournalEssai journal(u"paie-noeuds.rpt"_s);
    TVeyClientQELPaie paie(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom());
    QString noeud = u"ancien"_s;
    EXPECT_FALSE(paie.RecupererArbogedidCRMs(noeud));
    EXPECT_TRUE(noeud.isEmpty());
    EXPECT_FALSE(paie.EstConnecte());
    EXPECT_EQ(
        journal.Compter(u"La classe TQELPaieVeyClientBase doit être connectée pour pouvoir être utilisée"_s),
        1);

    EXPECT_FALSE(paie.SelectionnerDossier(u"D2"_s));
    EXPECT_TRUE(paie.EstConnecte());
    EXPECT_TRUE(paie.CodeAdresse().isEmpty());
    EXPECT_TRUE(journal.Texte().contains(u"FIVeyQELPaie.SetCodeDossier(\"D2\") = Faux ("_s));
    EXPECT_FALSE(paie.RecupererArbogedIdDSNHistoDepot(noeud));
    EXPECT_EQ(journal.Compter(u"La classe TQELPaieVeyClientBase doit être rattachée à un code dossier pour "
                              u"pouvoir être utilisée"_s),
              1);

    const QString selection = u"FIVeyQELPaie.SetCodeDossier(\"D1\") = Vrai"_s;
    ASSERT_TRUE(paie.SelectionnerDossier(u"D1"_s));
    EXPECT_TRUE(paie.SelectionnerDossier(u"D1"_s));
    EXPECT_EQ(journal.Compter(selection), 1);
    EXPECT_TRUE(paie.SelectionnerDossier(u"D1"_s, false));
    EXPECT_EQ(journal.Compter(selection), 2);

    // A refusal of an earlier call is not the node reading's outcome.
    EXPECT_FALSE(paie.SauverModeleContrat(u"SOLDE_TOUT_COMPTE"_s, Source(u"c.odt"_s, "c"), 0));
    ASSERT_FALSE(paie.MessageErreur().isEmpty());
    using TLecture = bool (TVeyClientQELPaie::*)(QString &);
    for (const auto &[lire, membre, code] :
         {std::tuple<TLecture, QString, QString>{&TVeyClientQELPaie::RecupererArbogedidCRMs,
                                                 u"RecupererArbogedidRetoursCRMs"_s,
                                                 TStockDocuments::NoeudRetoursCrm()},
          {&TVeyClientQELPaie::RecupererArbogedIdDSNADeposer, u"RecupererArbogedIdDSNADeposer"_s,
           TStockDocuments::NoeudDsnADeposer()},
          {&TVeyClientQELPaie::RecupererArbogedIdDSNHistoDepot, u"RecupererArbogedIdDSNHistoDepot"_s,
           TStockDocuments::NoeudDsnHistorique()}}) {
        ASSERT_TRUE((paie.*lire)(noeud)) << membre.toStdString() << " " << paie.MessageErreur().toStdString();
        EXPECT_EQ(noeud, QString::number(Noeud(code)));
        EXPECT_TRUE(journal.Texte().contains(u"FIVeyQELPaie.%1(%2) : /"_s.arg(membre, noeud)));
    }
}

// Without a sign-in the payroll wrapper's templates read as the empty record, saves store nothing and
// searches find nothing; each refused sign-in is logged (never its password). Signed in lazily, the
// same calls reach the store.
TEST_F(GedClientTest, SansConnexionLesModelesEtRecherchesDuServiceDePaieSontVides)
{
    const JournalEssai journal(u"paie-repli.rpt"_s);
    const qint64 adrIdD1 = Compter(u"SELECT DOS_ADRID FROM DOSSIER WHERE DOS_CODE = 'D1'"_s);
    ASSERT_TRUE(FFrontal.SauverModeleCabinet(adrIdD1, u"COURRIER_REPRISE"_s, Source(u"r.odt"_s, "cabinet")));
    const auto filtre = QELFiltreCritere::Create();
    filtre->AjouterCritere(u"MODELE"_s, u"COURRIER_REPRISE"_s);

    TVeyClientQELPaie refuse(u"INCONNU"_s, u"mot refusé"_s, FServeur, FBase.Nom());
    EXPECT_TRUE(refuse.RecupererModeleCabinet(adrIdD1, u"COURRIER_REPRISE"_s).DaaId.isEmpty());
    EXPECT_TRUE(refuse.RecupererModeleDossier(u"COURRIER_REPRISE"_s).DaaId.isEmpty());
    EXPECT_FALSE(refuse.SauverModeleCabinet(adrIdD1, u"SOLDE_TOUT_COMPTE"_s, Source(u"s.odt"_s, "s")));
    EXPECT_TRUE(refuse.GetDocumentsCritereCTTQELPAIE(filtre.get()).isEmpty());
    EXPECT_FALSE(refuse.EstConnecte());
    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), 1);
    EXPECT_EQ(journal.Compter(u"FIVeyQELPaie.Connect(\"INCONNU\") = Faux ("_s), 4);
    EXPECT_FALSE(journal.Texte().contains(u"mot refusé"_s));

    TVeyClientQELPaie paie(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom());
    EXPECT_EQ(paie.RecupererModeleCabinet(adrIdD1, u"COURRIER_REPRISE"_s).DocNom, u"r.odt"_s);
    EXPECT_TRUE(paie.EstConnecte());
    ASSERT_TRUE(paie.SelectionnerDossier(u"D1"_s));
    EXPECT_EQ(paie.GetDocumentsCritereCTTQELPAIE(filtre.get()).size(), 1);
    EXPECT_TRUE(paie.SauverModeleDossier(u"SOLDE_TOUT_COMPTE"_s, Source(u"s.odt"_s, "s")));
    EXPECT_EQ(paie.RecupererModeleDossier(u"SOLDE_TOUT_COMPTE"_s).DocNom, u"s.odt"_s);
}

// A dossier the payroll service refuses to select leaves it on no dossier: the template saves and
// readings and the payroll searches that follow reach nothing of the dossier selected before, through
// the front end as through the wrapper alone, and a cabinet's template read in between does not bring
// the service back onto the cabinet's dossier.
TEST_F(GedClientTest, UnDossierRefuseNeLaissePasLeServiceDePaieSurLePrecedent)
{
    ASSERT_TRUE(FFrontal.SauverModeleDossier(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s, Source(u"d1.odt"_s, "de D1")));
    ASSERT_TRUE(
        FFrontal.SauverModeleContrat(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s, Source(u"c1.odt"_s, "contrat D1"), 7));
    ASSERT_FALSE(FFrontal
                     .FichierDansGED(u"D1"_s, Source(u"contrat.pdf"_s, "contrat"), FNoeud, u"Contrat"_s,
                                     u"PAIE"_s, u"202402"_s, u"TYPEDOC=CONTRAT;CTTQELPAIE=7;"_s)
                     .isEmpty());
    const qint64 avant = Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s);
    // D1's templates as read back (a save into D1 would replace them).
    const auto modelesDeD1 = [this] {
        return QList<QByteArray>{
            Lire(FFrontal.RecupererFichierGED(
                FFrontal.RecupererModeleDossier(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s), u"D1"_s)),
            Lire(FFrontal.RecupererFichierGED(
                FFrontal.RecupererModeleContrat(u"D1"_s, u"SOLDE_TOUT_COMPTE"_s, 7), u"D1"_s))};
    };
    const QList<QByteArray> modeles{"de D1", "contrat D1"};
    ASSERT_EQ(modelesDeD1(), modeles);
    ASSERT_EQ(FFrontal.RecupererDocumentCritereCTTQELPAIE(u"D1"_s, u"CONTRAT"_s).size(), 1);

    // The front end, D1 selected last.
    EXPECT_FALSE(FFrontal.SauverModeleDossier(u"D2"_s, u"SOLDE_TOUT_COMPTE"_s, Source(u"d2.odt"_s, "de D2")));
    EXPECT_FALSE(
        FFrontal.SauverModeleContrat(u"D2"_s, u"SOLDE_TOUT_COMPTE"_s, Source(u"c2.odt"_s, "contrat D2"), 7));
    EXPECT_TRUE(FFrontal.RecupererModeleDossier(u"D2"_s, u"SOLDE_TOUT_COMPTE"_s).DaaId.isEmpty());
    EXPECT_TRUE(FFrontal.RecupererModeleContrat(u"D2"_s, u"SOLDE_TOUT_COMPTE"_s, 7).DaaId.isEmpty());
    EXPECT_TRUE(FFrontal.RecupererDocumentCritereCTTQELPAIE(u"D2"_s, u"CONTRAT"_s).isEmpty());
    EXPECT_TRUE(FFrontal.RecupererDocumentDaaIdAvecCritereCTTQELPAIE(u"D2"_s, u"CONTRAT"_s, 7).isEmpty());

    // The wrapper alone, calling on after the refusal.
    TVeyClientQELPaie paie(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom());
    const auto filtre = QELFiltreCritere::Create();
    filtre->AjouterCritere(u"TYPEDOC"_s, u"CONTRAT"_s);
    const qint64 adrIdD1 = Compter(u"SELECT DOS_ADRID FROM DOSSIER WHERE DOS_CODE = 'D1'"_s);
    ASSERT_TRUE(paie.SelectionnerDossier(u"D1"_s));
    ASSERT_EQ(paie.GetDocumentsCritereCTTQELPAIE(filtre.get()).size(), 1);
    for (const bool cabinetLu : {false, true}) {
        if (cabinetLu)
            paie.RecupererModeleCabinet(adrIdD1, u"COURRIER_REPRISE"_s);
        else
            EXPECT_FALSE(paie.SelectionnerDossier(u"D2"_s));
        EXPECT_FALSE(paie.SauverModeleDossier(u"SOLDE_TOUT_COMPTE"_s, Source(u"d2.odt"_s, "de D2")))
            << cabinetLu;
        EXPECT_FALSE(paie.SauverModeleContrat(u"SOLDE_TOUT_COMPTE"_s, Source(u"c2.odt"_s, "contrat D2"), 7))
            << cabinetLu;
        EXPECT_TRUE(paie.RecupererModeleDossier(u"SOLDE_TOUT_COMPTE"_s).DaaId.isEmpty()) << cabinetLu;
        EXPECT_TRUE(paie.GetDocumentsCritereCTTQELPAIE(filtre.get()).isEmpty()) << cabinetLu;
        EXPECT_TRUE(paie.GetDocumentDaaIdAvecCritereCTTQELPAIE(filtre.get(), 7).isEmpty()) << cabinetLu;
    }

    EXPECT_EQ(Compter(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), avant);
    EXPECT_EQ(modelesDeD1(), modeles);
}
