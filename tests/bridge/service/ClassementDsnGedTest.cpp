/*
 * Checks that a DSN file written by the payroll service is also filed in the document store and
 * can be read back from there. The fixture signs a front end in, builds a filing object on it and
 * registers that object on the service class, so every generation in these tests goes through it.
 * The tests then compare the filed copy with the generated file, run a generation from another
 * thread, and make the filing fail. The registration is static state: it is set before a
 * generation and cleared in TearDown.
 */
#include "bridge/service/ClassementDsnGed.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "suite/client/ChaineConnexion.h"
#include "tests/bridge/service/FabriquesService.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/suite/dsn/metier/DeclarationEssai.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray Lire(const QString &Chemin)
{
    QFile fichier(Chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// The client component with its store under a temporary folder and a signed-in front end (dossier D1,
// financial year 2024), and the payroll service of dossier D1 on a DSN base of its own, whose generation
// files through the front end.
class ClassementDsnGed : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        qputenv("QEL_VEYCLIENT_GED", FDossier.filePath(u"ged"_s).toUtf8());
        qputenv("QEL_VEYCLIENT_CLE", FDossier.filePath(u"cle"_s).toUtf8());
        ChaineConnexion::CreerCle(FDossier.filePath(u"cle"_s));
        ASSERT_TRUE(FFrontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        ASSERT_TRUE(FFrontal.ConnecteGED()) << FFrontal.ConnexionGED()->MessageErreurComplet().toStdString();
        ASSERT_TRUE(FFrontal.ConnexionGED()->DefinirCodeDossier(u"D1"_s));
        // The end date comes first, then the start date; the returned code is the one the filed
        // document carries later.
        ASSERT_EQ(FFrontal.ConnexionGED()->CreerExercice(u"20241231"_s, u"20240101"_s), u"2024"_s);
        FClassement = std::make_shared<TClassementDsnGed>(FFrontal);
        // Registered on the class and not on FService, so services built later inside a test use
        // it too.
        TServiceQelPaieCT::DefinirClassementDsn(FClassement);
        FService = Service(u"D1"_s);
    }
    void TearDown() override
    {
        // The registration is static and would otherwise outlive the fixture and reach later
        // tests.
        TServiceQelPaieCT::DefinirClassementDsn(nullptr);
        for (const char *nom : {"QEL_VEYCLIENT_GED", "QEL_VEYCLIENT_CLE"})
            qunsetenv(nom);
        AvecAssemblyClient::TearDown();
    }
    std::unique_ptr<TServiceQelPaieCT> Service(const QString &CodeDossier)
    {
        return TDeclarationEssai::Service(FDsn.FBase.Parametres(), FDsn.FBase.Nom(), CodeDossier);
    }
    // The generation's result: ";" and the file written.
    static QString Generer(TServiceQelPaieCT &Service, qint64 DsnId, const QString &Repertoire)
    {
        // The record's pointer is released into the list, so no unique_ptr here frees it any more.
        TQelListe<TDsnDossier> dsns(true);
        dsns.Add(Service.RecupDsnDossier(DsnId).release());
        return Service.GenererDsns(dsns, false, Repertoire);
    }

    // Members are destroyed from the last to the first, so the service and the filing go before
    // the front end and the base they were built on.
    FabriqueServiceMariaDB FDsn;
    TVeyClientSuperviseur FFrontal;
    std::shared_ptr<TClassementDsnGed> FClassement;
    std::unique_ptr<TServiceQelPaieCT> FService;
    QTemporaryDir FSortie;
};

} // namespace

TEST_F(ClassementDsnGed, GeneratedFileIsFiledAsADsnToDepositAndFoundAgainByItsId)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*FService, 2);
    const QString resultat = Generer(*FService, d.DsnId, FSortie.path());
    ASSERT_TRUE(resultat.startsWith(u';')) << resultat.toStdString();
    // Drops the leading ";" to leave the path alone.
    const QString fichier = resultat.mid(1);
    const QByteArray contenu = Lire(fichier);
    // Without this check, two failed reads would compare equal below.
    ASSERT_FALSE(contenu.isEmpty());

    // RecupererDSN gives a path, so this compares the filed copy with the generated file byte for
    // byte.
    EXPECT_EQ(Lire(FFrontal.RecupererDSN(u"D1"_s, d.DsnId)), contenu);
    const qint64 daaId = FClassement->DernierDaaId().toLongLong();
    const NET::QELVeyClientCOM::TQELDocument document = FFrontal.RecupererQELDocument(daaId, u"D1"_s);
    EXPECT_EQ(document.ArbogedId, FFrontal.RecupererArbogedIdDSNADeposer(u"D1"_s));
    EXPECT_EQ(FFrontal.RecupererLibelleAvecArboId(u"D1"_s, document.ArbogedId), u"DSN à déposer"_s);
    EXPECT_EQ(document.DocNom, QFileInfo(fichier).fileName());
    EXPECT_EQ(document.ExoCode, u"2024"_s); // the declaration's month, February 2024
    QStringList criteres;
    for (const auto &c : FFrontal.RecupererCriteresDocument(daaId, u"D1"_s))
        criteres << c->Code() + u'=' + c->Valeur();
    // The whole list is compared: for declaration 7 it must be exactly "DSN_ID=7", and one more
    // criterion would fail.
    EXPECT_EQ(criteres, QStringList{u"DSN_ID=%1"_s.arg(d.DsnId)});
    // Another declaration's file is not taken for this one's.
    EXPECT_THROW(FFrontal.RecupererDSN(u"D1"_s, d.DsnId + 1), Exception);
}

// The wait window runs the generation on a worker thread; the front end is used from its own.
TEST_F(ClassementDsnGed, FilingFromTheGenerationsWorkerThreadRunsOnTheApplicationsThread)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*FService, 1);
    QString resultat;
    QEventLoop boucle;
    std::unique_ptr<QThread> travail(QThread::create([&] {
        // An exception must not leave the thread's function; its message lands in resultat, fails
        // the ";" check and is printed there.
        try {
            resultat = Generer(*FService, d.DsnId, FSortie.path());
        } catch (const Exception &e) {
            resultat = e.Message();
        }
    }));
    // Connected before the start so that the end cannot be missed; quit is queued to this thread
    // and handled once the loop runs.
    QObject::connect(travail.get(), &QThread::finished, &boucle, &QEventLoop::quit);
    travail->start();
    // The loop keeps this thread handling events while the worker generates; a bare wait() would
    // block whatever the worker hands over to it.
    boucle.exec();
    // resultat is read only after the worker has ended, so it needs no lock.
    travail->wait();
    ASSERT_TRUE(resultat.startsWith(u';')) << resultat.toStdString();
    EXPECT_EQ(Lire(FFrontal.RecupererDSN(u"D1"_s, d.DsnId)), Lire(resultat.mid(1)));
}

TEST_F(ClassementDsnGed, AFilingThatFailsIsReportedAndTheFileStays)
{
    TVeyClientSuperviseur sansConnexion;
    const struct
    {
        const char *Cas;
        QString CodeDossier;
        TVeyClientSuperviseur *Frontal;
    } cas[] = {
        {"store not signed in", u"D1"_s, &sansConnexion},
        {"dossier the collaborator may not open", u"D2"_s, &FFrontal},
    };
    QList<qint64> ids;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        // Replaces the fixture's registration for this case; TearDown clears the last one.
        TServiceQelPaieCT::DefinirClassementDsn(std::make_shared<TClassementDsnGed>(*c.Frontal));
        const std::unique_ptr<TServiceQelPaieCT> service = Service(c.CodeDossier);
        const TDeclarationEssai d = TDeclarationEssai::Creer(*service, 1);
        ids << d.DsnId;
        QTemporaryDir sortie;
        try {
            Generer(*service, d.DsnId, sortie.path());
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(u"n'a pas été classé dans la GED"_s))
                << e.Message().toStdString();
        }
        // The folder is new for each case, so the single file is the one this generation wrote
        // before its filing failed.
        EXPECT_EQ(QDir(sortie.path()).entryList(QDir::Files).size(), 1);
    }
    // The first id comes from the D1 case, whose filing used the front end that was never signed
    // in, so the signed-in one finds nothing.
    EXPECT_THROW(FFrontal.RecupererDSN(u"D1"_s, ids.first()), Exception);
}
