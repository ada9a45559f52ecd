#include "DeclarationEssai.h"
#include "bridge/service/proxies/QelDsnMetier.h"
#include "model/entities/DeclarationArretTravail.h"
#include "platform/dotnet/Right.h"
#include "tests/bridge/service/FabriquesService.h"
#include "tests/support/PanneEssai.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QList<QStringList> Lire(TMariaDBConnexion &Cnx, const QString &Sql)
{
    TMariaDBResultat r(Cnx, Sql, true);
    QList<QStringList> lignes;
    while (r.Suivant()) {
        QStringList ligne;
        for (int i = 0; i < r.NbColonnes(); ++i)
            ligne << (r.EstNull(i) ? u"NULL"_s : r.Texte(i));
        lignes << ligne;
    }
    return lignes;
}

QList<qint64> Ids(const TServiceQelPaieAbstrait::PListe<TRemuneration> &Liste)
{
    QList<qint64> ids;
    for (const TRemuneration *r : *Liste)
        ids << r->Id();
    return ids;
}

} // namespace

// A payment line reaches its declaration through its service line's declared contract first, then
// through its payment: it belongs to the first of those that leads to a declaration (an Id other than
// 0), and is read, in key order, with that declaration's lines only; removing the declaration removes
// those.
TEST(LecturesDsn, ALineIsReadWithTheDeclarationItsFirstWayLeadsTo)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    TDsnDossier d1, d2;
    service->AjouterDsnDossier(d1);
    service->AjouterDsnDossier(d2);
    TDeclarationContrat dc1, dcSansDsn;
    dc1.SetDsnId(d1.Id());
    service->AjouterDeclarationContrat(dc1);
    service->AjouterDeclarationContrat(dcSansDsn);
    TLigneService ls1, lsSansDsn;
    ls1.SetDeclarationContratId(dc1.Id());
    service->Stocker(ls1);
    lsSansDsn.SetDeclarationContratId(dcSansDsn.Id());
    service->Stocker(lsSansDsn);
    TVersement v1, v2;
    v1.SetDsnId(d1.Id());
    service->AjouterVersement(v1);
    v2.SetDsnId(d2.Id());
    service->AjouterVersement(v2);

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

    EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d1.Id())), attendus.value(&d1));
    EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d2.Id())), attendus.value(&d2));
    EXPECT_EQ(service->RecupRemunerationsParDsnId(0)->Count(), 0);
    service->SupprimerDsn(d1);
    EXPECT_EQ(Ids(service->RecupRemunerations()), attendus.value(&d2));
    EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d2.Id())), attendus.value(&d2));
}

// Every read the data-access component makes, on a base holding the history of several declarations,
// finds its rows through an index: none reads a whole table, but the lists of every record of a kind.
// The statements are the component's own, caught as it sends them while each of its read members is
// called, then explained on the server.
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
    auto acces = NET::QelDsn::Metier::MetierPaieAccesDonneesCT::Create();
    acces->SetCodeDossierEnCours(u"1"_s);
    acces->CreerConnexionMySqlCommunStd(serveur, schema, p.Utilisateur, p.MotDePasse);
    acces->CreerConnexionMySqlDossier(serveur, schema, p.Utilisateur, p.MotDePasse, {}, {});
    QFile descripteur(CheminEssai("SOURCE_DIR") + u"/bridge/service/proxies/QelDsnMetier.proxy"_s);
    ASSERT_TRUE(descripteur.open(QIODevice::ReadOnly));
    bool composant = false;
    QStringList appeles;
    PanneEssai::Relever();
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
    const QList<PanneEssai::TInstruction> envoyees = PanneEssai::Relevees();
    PanneEssai::Arreter();
    ASSERT_TRUE(appeles.contains(u"RecupRemunerationsParDsnId"_s));

    QSet<QString> expliquees;
    QStringList lecturesEntieres;
    for (const PanneEssai::TInstruction &i : envoyees) {
        if (!i.Session.startsWith(u"dsn:"_s) || !i.Sql.startsWith(u"SELECT"_s) || expliquees.contains(i.Sql))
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
