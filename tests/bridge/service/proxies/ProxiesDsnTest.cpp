/*
 * Checks the DSN proxies against the tables that describe them and against objects created through
 * the bridge. The fixture initialises both proxy units and registers the entities assembly before
 * a proxy is created. One test walks the table and writes then reads each property by name; the
 * next ones use the typed accessors, compare exact error texts and follow activities through the
 * data-access proxy. The signature test works on the table alone, so it needs no fixture.
 */
#include "bridge/service/proxies/QelDsnEntites.h"
#include "bridge/service/proxies/QelDsnMetier.h"
#include "platform/dotnet/generator/Generateur.h"
#include "tests/support/CheminsEssai.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace NET::QelDsn::Entites;
using NET::QelDsn::Metier::MetierPaieAccesDonneesCT;

namespace {

class ProxiesDsn : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; the tests share this registration but create
    // their own objects.
    static void SetUpTestSuite()
    {
        NET::QelDsn::Entites::InitialiserUnite();
        NET::QelDsn::Metier::InitialiserUnite();
        // Registered under its component-world name, as the payroll service does.
        TMiddle::AddAssembly(CheminEssai("DOSSIER_PROGRAMME") + u"\\QELDSN\\QelDsn.Entites.dll"_s);
    }
};

// Returns the message of the bridge error, or an empty string when the call succeeds, so comparing
// with an expected text also fails if nothing was thrown. Exceptions of other types pass through
// and fail the test.
QString Erreur(const std::function<void()> &Appel)
{
    try {
        Appel();
    } catch (const ECTRightException &erreur) {
        return erreur.Message();
    }
    return {};
}

QString LireFichier(const QString &Chemin)
{
    QFile fichier(CheminEssai("SOURCE_DIR") + u'/' + Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw std::runtime_error("table absente");
    return QString::fromUtf8(fichier.readAll());
}

// LireFichier is passed on as a callback too, so any further path the reader asks for is also
// resolved under SOURCE_DIR.
Generateur::TTable Table(const QString &Chemin)
{
    return Generateur::Lire(LireFichier(Chemin), Chemin, LireFichier);
}

// A value of the kind, distinct per property, and the box that carries it.
std::unique_ptr<TBox> Boite(const QString &Genre, int Rang)
{
    // The values are chosen to reveal a loss on the way: accents for the encoding, a number beyond
    // 32 bits for Int64, and a quarter, which a double holds exactly, for Double. Rank 3 gives
    // "é3ç", 5000000003, 3, 3.25 or true.
    if (Genre == u"string")
        return std::make_unique<TBoxString>(u"é%1ç"_s.arg(Rang));
    if (Genre == u"Int64")
        return std::make_unique<TBoxInt64>(5000000000LL + Rang);
    if (Genre == u"Integer")
        return std::make_unique<TBoxInt32>(Rang);
    if (Genre == u"Double")
        return std::make_unique<TBoxDouble>(Rang + 0.25);
    // Any other kind is taken as a boolean, true for odd ranks.
    return std::make_unique<TBoxBoolean>(Rang % 2 == 1);
}

// Rebuilds the expected value from the rank with the same formulas as Boite, so the two functions
// must change together. Lieu names the class and property in a failure, which the loop would
// otherwise hide.
void Verifier(TCTStreamReader &Lu, const QString &Genre, int Rang, const QString &Lieu)
{
    if (Genre == u"string")
        EXPECT_EQ(Lu.ReadString(), u"é%1ç"_s.arg(Rang)) << Lieu.toStdString();
    else if (Genre == u"Int64")
        EXPECT_EQ(Lu.ReadInt64(), 5000000000LL + Rang) << Lieu.toStdString();
    else if (Genre == u"Integer")
        EXPECT_EQ(Lu.ReadInt32(), Rang) << Lieu.toStdString();
    else if (Genre == u"Double")
        EXPECT_EQ(Lu.ReadDouble(), Rang + 0.25) << Lieu.toStdString();
    else
        EXPECT_EQ(Lu.ReadBoolean(), Rang % 2 == 1) << Lieu.toStdString();
}

// Every property of every record of the table goes through the bridge under its exact name, in its kind;
// a read-only property refuses a write.
TEST_F(ProxiesDsn, EveryRecordPropertyTravelsUnderItsNameAndKind)
{
    const Generateur::TTable table = Table(u"bridge/service/proxies/QelDsnEntites.proxy"_s);
    int proprietes = 0;
    int lectureSeule = 0;
    for (const Generateur::TClasse &classe : table.Classes) {
        // A generic proxy is enough here: ObjectCreate ties it to the type named in the table, so
        // no generated class is needed.
        auto proxy = std::make_shared<NET::Unreferenced>();
        TRight::ObjectCreate(*proxy, classe.TypeNet, 0, nullptr);
        int rang = 0;
        for (const Generateur::TMembre &membre : classe.Membres) {
            if (membre.Sorte != Generateur::TMembre::Propriete)
                continue;
            ++proprietes;
            const QString lieu = classe.Nom + u'.' + membre.NomFil;
            if (membre.LectureSeule) {
                ++lectureSeule;
                // An Int32 box is sent whatever the kind of the property, and the expected message
                // is still the read-only one.
                EXPECT_EQ(Erreur([&] {
                              TRight::SetPropValue(*proxy, QString(), membre.NomFil,
                                                   std::make_unique<TBoxInt32>(0),
                                                   std::make_unique<TCTStreamWriter>());
                          }),
                          membre.NomFil + u" de "_s + classe.TypeNet + u" est en lecture seule"_s);
                continue;
            }
            // Counts writable properties only and starts at 1, so the numbers written are never 0,
            // the value an untouched field could show.
            ++rang;
            TRight::SetPropValue(*proxy, QString(), membre.NomFil, Boite(membre.Genre, rang),
                                 std::make_unique<TCTStreamWriter>());
            Verifier(TRight::GetPropValue(*proxy, QString(), membre.NomFil)->Results, membre.Genre, rang,
                     lieu);
        }
    }
    // The index of the records: 67 classes, 853 properties, 35 of them read-only.
    EXPECT_EQ(table.Classes.size(), 67);
    // The loop alone would pass if the table lost rows, since it would simply check fewer of them;
    // the totals catch that.
    EXPECT_EQ(proprietes, 853);
    EXPECT_EQ(lectureSeule, 35);
}

TEST_F(ProxiesDsn, DatesAmountsAndNamesOfTheRecords)
{
    auto contrat = Contrat::Create();
    EXPECT_EQ(contrat->DateFin(), u""_s);
    contrat->SetMoisDsnDerElemsDeclFctu(u"20240301"_s);
    EXPECT_EQ(contrat->MoisDsnDerElemsDeclFctu(), u"20240301"_s);
    EXPECT_EQ(contrat->SoldeCongesAcqNonPrisStr(), u""_s);
    EXPECT_EQ(contrat->Periode(), nullptr);
    contrat->SetIIegCoeffHierarchique(u"12"_s);
    EXPECT_EQ(contrat->IIegCoeffHierarchique(), u"12"_s);
    EXPECT_EQ(Erreur([&] { TRight::GetPropValue(*contrat, QString(), u"DsnId"_s); }),
              u"Le type QelDsn.Entites.Dossier.Contrat n'a pas de propriété DsnId"_s);

    // The amount in force: the entered amount when there is one, else the computed one.
    auto versement = VersementOps::Create();
    versement->SetMontantCalc(120.5);
    EXPECT_EQ(versement->MontantSaisi(), u""_s);
    EXPECT_EQ(versement->Montant(), 120.5);
    // The entered amount is text with a decimal comma: "99,75" reads as 99.75 and replaces the
    // computed 120.5. While the text is empty the computed amount stands.
    versement->SetMontantSaisi(u"99,75"_s);
    EXPECT_EQ(versement->Montant(), 99.75);
    // The name travels exactly as DatePaiment; the neighbouring spelling DatePaiement is refused
    // just below.
    versement->SetDatePaiment(u"20240131"_s);
    EXPECT_EQ(Erreur([&] { TRight::GetPropValue(*versement, QString(), u"DatePaiement"_s); }),
              u"Le type QelDsn.Entites.Dossier.VersementOps n'a pas de propriété DatePaiement"_s);

    auto validation = ValidationVersementOps::Create();
    validation->SetDateheureValidation(u"20240131140509"_s);
    validation->SetFraction(u"11"_s);
    validation->SetMontant(10.0);
    EXPECT_EQ(validation->DateheureValidation(), u"20240131140509"_s);
    EXPECT_EQ(validation->Montant(), 10.0);

    auto controle = DsnControle::Create();
    // No setter has run, so this is the value a new record starts with.
    EXPECT_EQ(controle->UsageAmorçage(), UdObligatoire);
    auto code = CodeTypePers::Create();
    code->SetFormat(u"000"_s);
    EXPECT_EQ(code->Format(), u"000"_s);
    EXPECT_EQ(code->FormatEnum(), Redution);

    auto liste = ListeDeclarationModifContrat::Create();
    EXPECT_EQ(Erreur([&] { TRight::GetPropValue(*liste, QString(), u"Id"_s); }),
              u"Le type QelDsn.Entites.Dossier.ListeDeclarationModifContrat n'a pas de propriété Id"_s);
    EXPECT_EQ(controle->GetType()->ToString(), u"QelDsn.Entites.Standard.DsnControle"_s);
}

TEST_F(ProxiesDsn, DataAccessProxyCarriesRecordsBothWays)
{
    auto acces = MetierPaieAccesDonneesCT::Create();
    auto cabinet = Cabinet::Create();
    cabinet->SetRs(u"Cabinet Martin"_s);
    acces->SetCabinetEnCours(cabinet.get());
    // Compares pointers, so it passes only if the object read back leads to the very proxy that
    // was set.
    EXPECT_EQ(acces->CabinetEnCours(), cabinet);

    EXPECT_EQ(acces->RecupActivite(404), nullptr);
    auto activite = Activite::Create();
    activite->SetTypeAct(u"01"_s);
    activite->SetMesureCalc(151.67);
    auto sauvee = acces->SauverActivite(activite.get(), true);
    ASSERT_NE(sauvee, nullptr);
    EXPECT_NE(sauvee, activite);
    EXPECT_EQ(sauvee->Id(), 1);
    EXPECT_EQ(activite->Id(), 0);
    // The source still has Id 0, so this save adds a second record, with Id 2, and does not touch
    // the first.
    acces->SauverActivite(activite.get(), true);

    // The list protocol: loader, count, then each item as a new proxy.
    acces->RecupActivites();
    // Stops the test on a wrong count, because the proxies read by index are dereferenced below.
    ASSERT_EQ(acces->CompterActivites(), 2);
    auto premiere = acces->RecupActivitesParIndex(0);
    auto seconde = acces->RecupActivitesParIndex(1);
    EXPECT_EQ(premiere, sauvee); // the object is linked already: the same proxy
    EXPECT_EQ(seconde->Id(), 2);
    // Only SetMesureCalc was called before saving, so Mesure gives the computed 151.67.
    EXPECT_EQ(seconde->Mesure(), 151.67);
    EXPECT_EQ(acces->RecupActivite(2), seconde);

    // Overloads under one name, and the member sent with the number 0.
    EXPECT_EQ(acces->RecupListeDsn(qint64(3))->Valeur(), u"par identifiant"_s);
    // This overload returns its second argument, so "01" proves both the choice of overload and
    // the order of the arguments.
    EXPECT_EQ(acces->RecupListeDsn(u"TYPE"_s, u"01"_s)->Valeur(), u"01"_s);
    acces->RecupListeDsn(u"TYPE"_s);
    EXPECT_TRUE(acces->PresenceDsnFinContratGeneree(7));
    EXPECT_FALSE(acces->PresenceDsnFinContratGeneree(8));
    // Only the start of the message is compared, as the text may go on after the method name.
    EXPECT_TRUE(
        Erreur([&] {
            acces->Deconnecter();
        }).startsWith(u"Le type QelDsn.Metier.MetierPaieAccesDonneesCT n'a pas de méthode Deconnecter"_s));
}

TEST(ProxiesDsnSignatures, MembersOfTheDataAccessProxy)
{
    const Generateur::TTable table = Table(u"bridge/service/proxies/QelDsnMetier.proxy"_s);
    const Generateur::TClasse &acces = table.Classes.first();
    // Finds the first member with this name and parameter count. It cannot separate overloads of
    // equal count, and it throws when there is none, so an absent member is not mistaken for the
    // number 0.
    auto numero = [&](const QString &Nom, int Parametres) {
        for (const Generateur::TMembre &membre : acces.Membres)
            if (membre.Nom == Nom && membre.Parametres.size() == Parametres)
                return Generateur::Signature(table, membre);
        throw std::runtime_error("membre absent");
    };
    // This member has a parameter and still carries 0, unlike PresenceDsnFinContrat below, whose
    // number equals that of RecupActivite.
    EXPECT_EQ(numero(u"PresenceDsnFinContratGeneree"_s, 1), 0u);
    EXPECT_EQ(numero(u"PresenceDsnFinContrat"_s, 1), numero(u"RecupActivite"_s, 1));
    EXPECT_EQ(numero(u"CompterActivites"_s, 0), 0u);
    EXPECT_EQ(numero(u"Deconnecter"_s, 0), 0u);
    // The three overloads of RecupListeDsn carry the numbers of (Int64), (string) and (string, string).
    QSet<quint32> listeDsn;
    for (const Generateur::TMembre &membre : acces.Membres)
        if (membre.Nom == u"RecupListeDsn")
            listeDsn.insert(Generateur::Signature(table, membre));
    // A set drops duplicates, so a size of 3 means that the three numbers differ.
    EXPECT_EQ(listeDsn.size(), 3);
    EXPECT_TRUE(listeDsn.contains(numero(u"RecupDsnControle"_s, 1)));
    EXPECT_TRUE(listeDsn.contains(numero(u"RecupActivite"_s, 1)));
    // Both take two parameters, but different numbers are expected; the two index loaders below
    // share theirs despite their different names.
    EXPECT_NE(numero(u"SauverActivite"_s, 2), numero(u"SauverPrime"_s, 2));
    EXPECT_EQ(numero(u"RecupActivitesParIndex"_s, 1), numero(u"RecupVersementsParIndex"_s, 1));
}

} // namespace
