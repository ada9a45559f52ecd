/*
 * Runs the in-memory payroll service through its public calls and looks at what it stores, joins,
 * refuses or shows. The storage test links records by the identifiers given on adding, and the
 * generation test overrides one virtual method to see how the list version uses it. For the
 * preview, a recording double is supplied through a factory; since the service owns the double,
 * what it saw is written to a journal held by the test. That factory stays set between services,
 * so the test that sets it also clears it.
 */
#include "bridge/service/ServiceQelPaieMemoire.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// What the in-memory service adds to the contract: removal of a declaration with its records, the
// joining of generation texts, and a clear refusal of what only the DSN components can do.

TEST(ServiceMemoire, RemovingADeclarationRemovesItsRecordsOnly)
{
    TServiceQelPaieMemoire s;
    TDsnDossier d1, d2;
    s.AjouterDsnDossier(d1);
    s.AjouterDsnDossier(d2);
    TVersement v1, v2;
    // The links are set only after both declarations were added, because the test relies on adding
    // to give d1 and d2 distinct identifiers. The same order holds for p1, which takes the
    // identifier of v1 once v1 is stored.
    v1.SetDsnId(d1.Id());
    v2.SetDsnId(d2.Id());
    s.AjouterVersement(v1);
    s.AjouterVersement(v2);
    TPrime p1;
    p1.SetVersementId(v1.Id());
    s.AjouterPrime(p1);

    s.SupprimerDsn(d1);
    EXPECT_FALSE(s.PresenceDsn(d1.Id()));
    // The premium points at v1 and not at d1, so an empty list shows that the removal goes two
    // levels down: declaration, payment, premium.
    EXPECT_TRUE(s.RecupPrimes()->IsEmpty());
    auto restants = s.RecupVersements();
    ASSERT_EQ(restants->Count(), 1);
    EXPECT_EQ(restants->Items(0)->Id(), v2.Id());
}

TEST(ServiceMemoire, GenerationTextsAreJoinedInListOrder)
{
    struct ServiceGenerant : TServiceQelPaieMemoire
    {
        QString GenererDsn(const TDsnDossier &Dsn, bool, const QString &) override { return Dsn.NumOrdre(); }
    } s;
    TQelListe<TDsnDossier> dsns;
    for (const QString &texte : {u"A"_s, u"B"_s}) {
        auto d = std::make_unique<TDsnDossier>();
        d->SetNumOrdre(texte);
        dsns.Add(std::move(d));
    }
    // A separator goes before each text, the first included, so "A" and "B" give ";A;B" and not
    // "A;B".
    EXPECT_EQ(s.GenererDsns(dsns, true, u"/tmp"_s), u";A;B"_s);
}

TEST(ServiceMemoire, BusinessOperationsAreRefusedByName)
{
    TServiceQelPaieMemoire s;
    try {
        s.ControlerFichiersDsn({u"a.dsn"_s});
        FAIL();
    } catch (const Exception &e) {
        // A one-file list does what the one-file check does.
        EXPECT_EQ(e.Message(),
                  u"Opération non disponible dans le service en mémoire : ControlerFichierDsn"_s);
    }
    EXPECT_THROW(s.CreerEditionHonoraires(1), Exception);
    EXPECT_THROW(s.ValiderFichierDsn(u"a.dsn"_s, true), Exception);
}

namespace {

// The preview as the service drives it: what was queued at each show, and how it was shown.
struct TJournalApercu
{
    // Counts constructions, so that a preview kept from one show to the next can be told from a
    // new one.
    int Creations = 0;
    QList<QStringList> Montres;
    QList<bool> Eclates;
    QList<bool> AvecRappels;
    QString Cle;
    QString RepTemporaire;
};

// Holds only a reference to the journal, which must therefore outlive every preview the factory
// makes.
class TApercuEssai : public IPrevisualisationEditions
{
public:
    explicit TApercuEssai(TJournalApercu &J)
        : FJ(J)
    {
        ++FJ.Creations;
    }
    void ViderListeEtats() override { FFile.clear(); }
    void SetRepTemporaire(const QString &V) override { FJ.RepTemporaire = V; }
    void SetCleRegistre(const QString &V) override { FJ.Cle = V; }
    void AjouterEtat(const QString &L, const QString &, const QString &C, int T) override
    {
        // The second argument, the file path, is left out of the record because the temporary
        // directory differs from run to run.
        FFile << u"%1|%2|%3"_s.arg(L, C).arg(T);
    }
    bool Executer(bool) override
    {
        // Showing copies the queue without emptying it. Only ViderListeEtats clears it, so a
        // service that forgot that call would show the old reports again.
        FJ.Montres << FFile;
        FJ.Eclates << false;
        // This overload receives neither a split flag nor callbacks. False is still appended to
        // both lists, so that one index means the same show in all three.
        FJ.AvecRappels << false;
        return true;
    }
    bool Executer(bool, bool Eclater, TClientPrevisualisation::TStocker S,
                  TClientPrevisualisation::TArboGedId A, TClientPrevisualisation::TAutoriser G) override
    {
        FJ.Montres << FFile;
        FJ.Eclates << Eclater;
        // True only when the three callbacks are all set; one empty callback makes it false.
        FJ.AvecRappels << (S && A && G);
        return true;
    }

private:
    TJournalApercu &FJ;
    QStringList FFile;
};

} // namespace

TEST(ServiceMemoire, ReportsShowInOnePreviewAndTheirFilesGoAfterwards)
{
    TJournalApercu journal;
    DefinirFabriquePrevisualisationEditions([&journal] { return std::make_unique<TApercuEssai>(journal); });
    QTemporaryDir dossier;
    // Creates a real, empty file and returns its path. The QFile closes on return, so nothing
    // holds the file open when the service deletes it.
    auto fichier = [&](const QString &Nom) {
        QFile f(dossier.filePath(Nom));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    };
    const QString a = fichier(u"a.pdf"_s);
    const QString c = fichier(u"c.pdf"_s);
    TClientPrevisualisation client([](auto &&...) { return QString(); }, [](int, bool) { return u"1"_s; },
                                   [](bool &A, bool &M) { A = M = true; });
    {
        TServiceQelPaieMemoire s(&client);
        s.AfficherEditions({TParamEdition::Create(u"A"_s, a, u"K=1"_s, 1),
                            TParamEdition::Create(u"B"_s, dossier.filePath(u"absent.pdf"_s), QString(), 0),
                            TParamEdition::Create(u"C"_s, c, QString(), 2)},
                           true);
        // The missing report is neither shown nor an error; the shown ones are gone.
        ASSERT_EQ(journal.Montres.size(), 1);
        EXPECT_EQ(journal.Montres.at(0), (QStringList{u"A|K=1|1"_s, u"C||2"_s}));
        EXPECT_TRUE(journal.Eclates.at(0));
        EXPECT_TRUE(journal.AvecRappels.at(0));
        EXPECT_FALSE(QFile::exists(a));
        EXPECT_FALSE(QFile::exists(c));
        EXPECT_EQ(journal.Cle, u"Software\\QelGroupe\\Global\\Fenetres\\ChoixEtats"_s);
        EXPECT_FALSE(journal.RepTemporaire.isEmpty());
        // The same preview again, from an empty queue; a single report is never split.
        s.AfficherEdition(u"D"_s, fichier(u"d.pdf"_s), QString(), 0);
        EXPECT_EQ(journal.Creations, 1);
        EXPECT_EQ(journal.Montres.at(1), QStringList{u"D||0"_s});
        EXPECT_FALSE(journal.Eclates.at(1));
    }
    // Without a preview client the reports show without the document-store callbacks.
    TServiceQelPaieMemoire sansClient;
    sansClient.AfficherEdition(u"E"_s, fichier(u"e.pdf"_s), QString(), 0);
    EXPECT_FALSE(journal.AvecRappels.last());
    // Drops the lambda that refers to the local journal. With no factory set, the show below has
    // to throw.
    DefinirFabriquePrevisualisationEditions(nullptr);
    EXPECT_THROW(TServiceQelPaieMemoire().AfficherEdition(u"F"_s, fichier(u"f.pdf"_s), QString(), 0),
                 Exception);
}
