#include "DeclarationEssai.h"
#include "bridge/service/proxies/QelDsnMetier.h"
#include "model/entities/DeclarationArretTravail.h"
#include "platform/dotnet/Right.h"
#include "tests/bridge/service/FabriquesService.h"
#include "tests/support/PanneEssai.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Two declarations and the records a payment line's ways go through: a declared contract of the
// first and one of none, a service line of each, a payment of each declaration.
class LecturesDsnLiens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
        service = fabrique.CreerSur(fabrique.FBase.Nom());
        service->AjouterDsnDossier(d1);
        service->AjouterDsnDossier(d2);
        dc1.SetDsnId(d1.Id());
        service->AjouterDeclarationContrat(dc1);
        service->AjouterDeclarationContrat(dcSansDsn);
        ls1.SetDeclarationContratId(dc1.Id());
        service->Stocker(ls1);
        lsSansDsn.SetDeclarationContratId(dcSansDsn.Id());
        service->Stocker(lsSansDsn);
        v1.SetDsnId(d1.Id());
        service->AjouterVersement(v1);
        v2.SetDsnId(d2.Id());
        service->AjouterVersement(v2);
    }

    FabriqueServiceMariaDB fabrique;
    std::unique_ptr<TServiceQelPaieCT> service;
    TDsnDossier d1, d2;
    TDeclarationContrat dc1, dcSansDsn;
    TLigneService ls1, lsSansDsn;
    TVersement v1, v2;
};

// A payment line reaches its declaration through its service line's declared contract first, then
// through its payment: it belongs to the first of those that leads to a declaration (an Id other than
// 0), and is read, in key order, with that declaration's lines only, in one statement; removing the
// declaration removes those.
TEST_F(LecturesDsnLiens, ALineIsReadWithTheDeclarationItsFirstWayLeadsTo)
{
    struct TCas
    {
        qint64 LigneServiceId;
        qint64 VersementId;
        const TDsnDossier *Dsn; // the declaration it belongs to
    };
    // In key order: the lines of each declaration alternate between its two ways.
    const TCas cas[] = {
        {ls1.Id(), v2.Id(), &d1},       // the service line comes first
        {0, v2.Id(), &d2},              // no service line
        {0, v1.Id(), &d1},              //
        {ls1.Id(), 0, &d1},             // no payment
        {999999, v1.Id(), &d1},         // a service line that is not stored
        {lsSansDsn.Id(), v2.Id(), &d2}, // a service line of no declaration
    };
    QHash<const TDsnDossier *, QList<qint64>> attendus;
    for (const TCas &c : cas) {
        TRemuneration r;
        r.SetLigneServiceId(c.LigneServiceId);
        r.SetVersementId(c.VersementId);
        service->AjouterRemuneration(r);
        attendus[c.Dsn] << r.Id();
    }

    PanneEssai::Relever();
    EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d1.Id())), attendus.value(&d1));
    const QList<PanneEssai::TInstruction> lectures = PanneEssai::Relevees();
    PanneEssai::Arreter();
    // One statement, whatever the ways the lines take.
    EXPECT_EQ(std::count_if(lectures.cbegin(), lectures.cend(),
                            [](const PanneEssai::TInstruction &i) { return i.Sql.startsWith(u"SELECT"_s); }),
              1);
    EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d2.Id())), attendus.value(&d2));
    EXPECT_EQ(service->RecupRemunerationsParDsnId(0)->Count(), 0);
    service->SupprimerDsn(d1);
    EXPECT_EQ(Ids(service->RecupRemunerations()), attendus.value(&d2));
    EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d2.Id())), attendus.value(&d2));
}

// A payment line's declaration follows its links when they change after it was saved: its own, a
// payment or a declared contract moved to another declaration, a service line linked to another
// contract, a record of a way deleted. Its activities and a subject base on the same ways follow it.
TEST_F(LecturesDsnLiens, ALineFollowsItsLinksWhenTheyChange)
{
    TRemuneration parLigne, parVersement;
    parLigne.SetLigneServiceId(ls1.Id());
    parLigne.SetVersementId(v2.Id());
    service->AjouterRemuneration(parLigne);
    parVersement.SetVersementId(v1.Id());
    service->AjouterRemuneration(parVersement);
    TActivite activite;
    activite.SetRemunerationId(parLigne.Id());
    service->AjouterActivite(activite);
    TBaseAssujettie base;
    base.SetVersementId(v1.Id());
    service->AjouterBaseAssujettie(base);

    struct TEtape
    {
        const char *Quoi;
        std::function<void()> Faire;
        QList<qint64> LignesD1, LignesD2; // in key order
        int Base;                         // the subject base's declaration: 1 or 2
    };
    const qint64 l = parLigne.Id(), v = parVersement.Id();
    const TEtape etapes[] = {
        {"as saved", [] {}, {l, v}, {}, 1},
        {"the declared contract moved",
         [&] {
             dc1.SetDsnId(d2.Id());
             service->Stocker(dc1);
         },
         {v},
         {l},
         1},
        {"the service line linked to another contract",
         [&] {
             dc1.SetDsnId(d1.Id());
             service->Stocker(dc1);
             ls1.SetDeclarationContratId(dcSansDsn.Id());
             service->Stocker(ls1);
         },
         {v},
         {l},
         1},
        {"the service line linked back",
         [&] {
             ls1.SetDeclarationContratId(dc1.Id());
             service->Stocker(ls1);
         },
         {l, v},
         {},
         1},
        {"the payment moved",
         [&] {
             v1.SetDsnId(d2.Id());
             service->Stocker(v1);
         },
         {l},
         {v},
         2},
        {"the line linked to a service line",
         [&] {
             parVersement.SetLigneServiceId(ls1.Id());
             service->Stocker(parVersement);
         },
         {l, v},
         {},
         2},
        {"the service line deleted", [&] { service->SupprimerLigneService(ls1.Id()); }, {}, {l, v}, 2},
        {"the payment deleted", [&] { service->SupprimerVersement(v2); }, {}, {v}, 2},
    };
    for (const TEtape &e : etapes) {
        e.Faire();
        SCOPED_TRACE(e.Quoi);
        EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d1.Id())), e.LignesD1);
        EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d2.Id())), e.LignesD2);
        const bool activiteD1 = e.LignesD1.contains(l), activiteD2 = e.LignesD2.contains(l);
        EXPECT_EQ(service->RecupActivitesParDsnId(d1.Id())->Count(), activiteD1 ? 1 : 0);
        EXPECT_EQ(service->RecupActivitesParDsnId(d2.Id())->Count(), activiteD2 ? 1 : 0);
        EXPECT_EQ(service->RecupBaseAssujettiesParDsnId(d1.Id())->Count(), e.Base == 1 ? 1 : 0);
        EXPECT_EQ(service->RecupBaseAssujettiesParDsnId(d2.Id())->Count(), e.Base == 2 ? 1 : 0);
    }
}

// A base made before the rows carried their declaration's Id (the column and its index missing, or
// rows left without it) reads each declaration's rows once opened again.
TEST(LecturesDsn, ABaseOfAnOlderVersionReadsRightOnceOpened)
{
    const QString anciennes[] = {
        u"ALTER TABLE `REMUNERATION` DROP INDEX `IX_DSNID`, DROP COLUMN `DSNID`; "
        "ALTER TABLE `BASEASSUJETTIE` DROP INDEX `IX_DSNID`, DROP COLUMN `DSNID`"_s,
        u"UPDATE `REMUNERATION` SET `DSNID` = NULL; UPDATE `BASEASSUJETTIE` SET `DSNID` = NULL"_s};
    for (const QString &ancienne : anciennes) {
        SCOPED_TRACE(ancienne.toStdString());
        FabriqueServiceMariaDB fabrique;
        QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
        QList<qint64> dsn, remunerations, bases;
        {
            auto service = fabrique.CreerSur(fabrique.FBase.Nom());
            for (int i = 0; i < 2; ++i)
                dsn << TDeclarationEssai::Creer(*service, 2).DsnId;
            remunerations = Ids(service->RecupRemunerationsParDsnId(dsn[1]));
            bases = Ids(service->RecupBaseAssujettiesParDsnId(dsn[1]));
        }
        TMariaDBConnexion cnx;
        cnx.Connecter(fabrique.FBase.Parametres());
        ASSERT_FALSE(remunerations.isEmpty());
        ASSERT_FALSE(bases.isEmpty());
        cnx.Executer(u"USE `%1`; "_s.arg(fabrique.FBase.Nom()) + ancienne);

        auto service = fabrique.CreerSur(fabrique.FBase.Nom());
        EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(dsn[1])), remunerations);
        EXPECT_EQ(Ids(service->RecupBaseAssujettiesParDsnId(dsn[1])), bases);
        EXPECT_EQ(
            Lire(cnx, u"SELECT COUNT(*) FROM `%1`.`REMUNERATION` WHERE `DSNID` IS NULL OR `DSNID` = 0"_s.arg(
                          fabrique.FBase.Nom())),
            QList<QStringList>{{u"0"_s}});
    }
}

// Every read the data-access component makes, on a base holding the history of several declarations,
// finds its rows through an index: none reads a whole table, but the lists of every record of a kind.
// The statements are the component's own, caught as it sends them while it opens the base and each of
// its read members is called, then explained on the server; so are its updates when records on the
// ways of the rows that carry their declaration's Id are saved or deleted.
TEST(LecturesDsn, EveryReadReachesItsRowsThroughAnIndex)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    TDeclarationEssai d;
    for (int i = 0; i < 3; ++i) {
        d = TDeclarationEssai::Creer(*service, 3);
        d.AjouterOrganismes(*service);
    }

    // Every table of the base filled with rows spread over 20 declarations and 1,000 parents per link, and
    // the server's statistics taken: the plans are those of a base with history, not of near-empty
    // tables that cost nothing to read whole.
    TMariaDBConnexion cnx;
    cnx.Connecter(fabrique.FBase.Parametres());
    const QString schema = fabrique.FBase.Nom();
    QMap<QString, QStringList> colonnes, valeurs;
    for (
        const QStringList &c : Lire(
            cnx,
            u"SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, EXTRA, IS_NULLABLE = 'NO' AND COLUMN_DEFAULT IS "
            "NULL, COALESCE(CHARACTER_MAXIMUM_LENGTH, 0) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1'"_s
                .arg(schema))) {
        const bool cle = c[3].contains(u"auto_increment"_s), exigee = c[4] == u"1"_s;
        QString valeur;
        if (cle)
            valeur = u"NULL"_s;
        else if (c[1].compare(u"DsnId"_s, Qt::CaseInsensitive) == 0)
            valeur = u"seq % 20 + 10"_s;
        else if (c[2] == u"bigint"_s)
            valeur = u"seq % 1000 + 10"_s;
        else if (exigee) // a norm table's code: each row its own
            valeur = c[5] != u"0"_s ? u"LEFT(HEX(seq), %1)"_s.arg(c[5]) : u"seq"_s;
        else
            continue;
        colonnes[c[0]] << u"`%1`"_s.arg(c[1]);
        valeurs[c[0]] << valeur;
    }
    QStringList tables;
    for (auto t = colonnes.cbegin(); t != colonnes.cend(); ++t) {
        tables << u"`%1`"_s.arg(t.key());
        cnx.Executer(u"INSERT INTO `%1` (%2) SELECT %3 FROM seq_1_to_4000"_s.arg(
            t.key(), t.value().join(u", "_s), valeurs.value(t.key()).join(u", "_s)));
    }
    cnx.Executer(u"ANALYZE TABLE "_s + tables.join(u", "_s));

    // The component as the service opens it, each of its read members called with a declaration's
    // values.
    const TMariaDBParametres p = fabrique.FBase.Parametres();
    const QString serveur = p.Hote + u":"_s + QString::number(p.Port);
    PanneEssai::Relever();
    auto acces = NET::QelDsn::Metier::MetierPaieAccesDonneesCT::Create();
    acces->SetCodeDossierEnCours(u"1"_s);
    acces->CreerConnexionMySqlCommunStd(serveur, schema, p.Utilisateur, p.MotDePasse);
    acces->CreerConnexionMySqlDossier(serveur, schema, p.Utilisateur, p.MotDePasse, {}, {});
    QFile descripteur(CheminEssai("SOURCE_DIR") + u"/bridge/service/proxies/QelDsnMetier.proxy"_s);
    ASSERT_TRUE(descripteur.open(QIODevice::ReadOnly));
    bool composant = false;
    QStringList appeles;
    for (const QString &brute : QString::fromUtf8(descripteur.readAll()).split(u'\n')) {
        const QStringList mots = brute.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (mots.value(0) == u"class"_s)
            composant = mots.value(1) == u"MetierPaieAccesDonneesCT"_s;
        if (!composant || mots.value(0) != u"method"_s ||
            !(mots.value(1).startsWith(u"Recup"_s) || mots.value(1).startsWith(u"Presence"_s)))
            continue;
        auto flux = std::make_unique<TCTStreamWriter>();
        bool appelable = true;
        for (qsizetype i = 2; i < mots.size() && mots[i] != u"->"_s; ++i) {
            const QString genre = mots[i].section(u':', 1);
            if (genre == u"Int64"_s)
                flux->WriteInt64(d.DsnId);
            else if (genre == u"Integer"_s)
                flux->WriteInt32(2024);
            else if (genre == u"string"_s)
                flux->WriteString(u"E1"_s);
            else
                appelable = false;
        }
        if (!appelable)
            continue;
        appeles << mots[1];
        try {
            TRight::MethodCall(*acces, QString(), mots[1], 0u, std::move(flux));
        } catch (const std::exception &) {
            // A read by position past its list, or a member the component leaves to another: no statement.
        }
    }
    // A record of each kind on those ways saved again, and a payment deleted, among the history's.
    constexpr qint64 historique = 10;
    const auto sauverPremier = [&](const auto &Liste) {
        ASSERT_GT(Liste->Count(), 0);
        service->Stocker(*Liste->Items(0));
    };
    sauverPremier(service->RecupVersementsParDsnId(historique));
    sauverPremier(service->RecupDeclarationContratsParDsnId(historique));
    sauverPremier(service->RecupLigneServiceParDsnId(historique));
    sauverPremier(service->RecupAffiliationPrevsParDsnId(historique));
    sauverPremier(service->RecupDeclarationContratCaissesParDsnId(historique));
    sauverPremier(service->RecupDeclarationCaissesParDsnId(historique));
    service->SupprimerVersement(*service->RecupVersementsParDsnId(historique)->Items(0));
    const QList<PanneEssai::TInstruction> envoyees = PanneEssai::Relevees();
    PanneEssai::Arreter();
    ASSERT_TRUE(appeles.contains(u"RecupRemunerationsParDsnId"_s));
    const auto suivies =
        std::count_if(envoyees.cbegin(), envoyees.cend(), [](const PanneEssai::TInstruction &i) {
            return i.Sql.startsWith(u"UPDATE"_s) && i.Sql.contains(u"SET t0.`DsnId` ="_s);
        });
    EXPECT_GE(suivies, 8);

    QSet<QString> expliquees;
    QStringList lecturesEntieres;
    for (const PanneEssai::TInstruction &i : envoyees) {
        // The server's catalogue, read at the opening, is not the base's.
        if (!i.Session.startsWith(u"dsn:"_s) ||
            !(i.Sql.startsWith(u"SELECT"_s) || i.Sql.startsWith(u"UPDATE"_s)) ||
            i.Sql.contains(u"information_schema"_s) || expliquees.contains(i.Sql))
            continue;
        expliquees << i.Sql;
        // A list of every record of a kind reads its table whole, as it should; so does the list of the
        // norm's controls of a phase, which holds a large part of them, in the common base whose
        // structure is the payroll's, with no index by phase.
        if (!i.Sql.contains(u" WHERE "_s))
            continue;
        for (const QStringList &plan : Lire(cnx, u"EXPLAIN "_s + i.Sql)) {
            // id, select_type, table, type, possible_keys, key, key_len, ref, rows, Extra
            const QString table = plan.value(2), type = plan.value(3);
            if (!table.startsWith(u'<') && (type == u"ALL"_s || type == u"index"_s) &&
                !i.Sql.contains(u"FROM `DSN_CONTROLE` t0 WHERE t0.`DC_I_PHASE` ="_s))
                lecturesEntieres << u"%1 (%2, %3 rows): %4"_s.arg(table, type, plan.value(8), i.Sql);
        }
    }
    EXPECT_GT(expliquees.size(), 50);
    EXPECT_TRUE(lecturesEntieres.isEmpty()) << lecturesEntieres.join(u"\n"_s).toStdString();
}
