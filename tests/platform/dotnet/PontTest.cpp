/*
 * Drives objects of a test assembly through the .NET bridge and checks values, object lifetimes,
 * error texts and start-up. Tests on the shared fixture rely on its one-time registration of the
 * assembly, then call through typed proxies such as Objet and Fiche, or straight through TRight to
 * send a chosen kind of value, name or stream. An error crosses the bridge as an exception, which
 * one helper turns into a text to compare. The version and path tests use no object. The
 * start-failure cases run in child processes, because a failed start stays failed for the life of
 * its process.
 */
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "tests/platform/dotnet/Essai.h"
#include "tests/support/CheminsEssai.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace NET::Essai;

namespace {

// The suite shares only the registered assembly. Each test creates its own objects, so tests may
// run in any order.
class Pont : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, not before each test, because the bridge and
    // its list of assemblies belong to the whole process.
    static void SetUpTestSuite()
    {
        NET::InitialiserUnite();
        NET::Essai::InitialiserUnite();
        TMiddle::AddAssembly(CheminEssai("ASSEMBLY_ESSAI"));
    }
    // The temporary object created to ask for the count is itself counted, hence the subtraction:
    // with two objects held by a test the answer is 3 and the result 2. The temporary is released
    // when the statement ends, so calling this leaves the count as it was.
    static qint32 Vivants() { return Objet::Create()->ObjetsVivants() - 1; }
};

// The message of the bridge exception a call raises; empty when it raises none.
template<typename F>
QString Erreur(F &&Appel)
{
    // Only the bridge's own exception type is caught. Any other exception leaves this helper and
    // fails the calling test instead of passing for an empty message.
    try {
        Appel();
    } catch (const ECTRightException &erreur) {
        return erreur.Message();
    }
    // A null QString compares equal to an empty one, so a comparison with QString() through
    // EXPECT_NE means that the call did raise.
    return {};
}

TEST_F(Pont, EveryValueKindGoesBothWays)
{
    auto objet = Objet::Create();
    objet->SetTexte(u"Clé été"_s);
    objet->SetBooleen(true);
    // The smallest 32-bit value is written as a subtraction because 2147483648 alone does not fit
    // an int.
    objet->SetEntier(-2147483647 - 1);
    // The largest 64-bit value needs more digits than a double can hold. A passage through a
    // double would round it to 9223372036854775808 and show up in the comparison.
    objet->SetLong(9223372036854775807LL);
    objet->SetReel(2.5);
    objet->SetDecimale(1234.5678L);
    objet->SetTeinte(Bleu);
    objet->SetChamp(u"champ"_s);
    EXPECT_EQ(objet->Texte(), u"Clé été"_s);
    EXPECT_TRUE(objet->Booleen());
    EXPECT_EQ(objet->Entier(), -2147483647 - 1);
    EXPECT_EQ(objet->Long(), 9223372036854775807LL);
    EXPECT_EQ(objet->Reel(), 2.5);
    // 1234.5678 has no exact binary form, so this equality also requires the way back to give the
    // very same long double as the literal.
    EXPECT_EQ(objet->Decimale(), 1234.5678L);
    EXPECT_EQ(objet->Teinte(), Bleu);
    EXPECT_EQ(objet->Champ(), u"champ"_s);
    EXPECT_EQ(objet->Fixe(), 42);
    EXPECT_EQ(Objet::Create(u"construit"_s)->Texte(), u"construit"_s);

    // Only the low byte of an enumeration's 32-bit value counts.
    TRight::SetPropValue(*objet, QString(), u"Teinte"_s, std::make_unique<TBoxInt32>(0x0103),
                         std::make_unique<TCTStreamWriter>());
    // 0x0103 is 259. Its low byte is 3, which reads back as Jaune; the 256 above it is dropped.
    EXPECT_EQ(objet->Teinte(), Jaune);
}

TEST_F(Pont, NullsAndEmptyTexts)
{
    auto objet = Objet::Create();
    EXPECT_EQ(objet->Texte(), u""_s); // a null text reads as the empty text
    EXPECT_EQ(objet->TexteNul(), u""_s);
    EXPECT_EQ(objet->Aucun(), nullptr);
    EXPECT_EQ(objet->Autre(), nullptr);
    EXPECT_TRUE(objet->EstNul(nullptr));
    EXPECT_FALSE(objet->EstNul(objet.get()));
    EXPECT_TRUE(objet->EstVide(u""_s)); // the empty text arrives as such, not as null
    // The property first refers to its own object so that the null has something to replace. It
    // starts out null, so without this step a setter that ignored null would go unnoticed.
    objet->SetAutre(objet.get());
    objet->SetAutre(nullptr);
    EXPECT_EQ(objet->Autre(), nullptr);
}

TEST_F(Pont, MethodsAndOverloads)
{
    auto objet = Objet::Create();
    objet->Rien();
    EXPECT_EQ(objet->Additionner(qint32(2), qint32(3)), 5);
    // The result tells which overload ran. The 32-bit one returns the plain sum 5; the 64-bit one
    // adds 1000000000000 to it, giving 1000000000005.
    EXPECT_EQ(objet->Additionner(qint64(2), qint64(3)), 1000000000005LL);
    // Sent with the number 0 although it has arguments: the one overload that fits them is taken.
    EXPECT_EQ(objet->AdditionnerSansNumero(2, 3), 1000000000005LL);
    EXPECT_EQ(objet->Concatener(u"a"_s, u"b"_s), u"ab"_s);
    // The callee names the object it received, which shows that the argument arrives as the real
    // object, and a null pointer as null rather than as an object.
    EXPECT_EQ(objet->Nom(objet.get()), u"Essai.Objet"_s);
    EXPECT_EQ(objet->Nom(nullptr), u"null"_s);
}

TEST_F(Pont, OneProxyPerLinkedObjectAndReturnedObjectsBelongToTheCaller)
{
    // Counts below are compared with this starting value, so objects still alive from elsewhere in
    // the process do not disturb them.
    const qint32 avant = Vivants();
    auto objet = Objet::Create();
    auto autre = Objet::Create();
    objet->SetAutre(autre.get());
    // The property keeps the object; the proxy stays the caller's and alive.
    EXPECT_EQ(objet->Autre(), autre);
    // Comparing shared pointers compares the proxies' addresses. An object that returns itself
    // must therefore come back as the proxy already in hand, not as a second proxy on the same
    // object.
    EXPECT_EQ(objet->Soi(), objet);
    EXPECT_EQ(objet->Soi().get(), objet.get());

    std::shared_ptr<Objet> nouveau = objet->Nouveau();
    ASSERT_NE(nouveau, nullptr);
    EXPECT_EQ(nouveau->Texte(), u"nouveau"_s);
    // Three objects are held here: objet, autre and nouveau.
    EXPECT_EQ(Vivants(), avant + 3);
    nouveau.reset(); // freeing the returned proxy releases the object
    EXPECT_EQ(Vivants(), avant + 2);

    // Once the proxy is gone, the object still held by the property gets a new proxy.
    autre.reset();
    // The proxy of autre is gone but the property of objet still refers to the .NET object, so the
    // count stays at two above the start.
    EXPECT_EQ(Vivants(), avant + 2);
    auto relu = objet->Autre();
    ASSERT_NE(relu, nullptr);
    EXPECT_EQ(relu->Texte(), u""_s);
    // Two holders must let go before the object dies: the property here, then the proxy relu on
    // the next line. Only then does the count fall from two above the start to one.
    objet->SetAutre(nullptr);
    relu.reset();
    EXPECT_EQ(Vivants(), avant + 1);
    objet.reset();
    EXPECT_EQ(Vivants(), avant);
}

TEST_F(Pont, ProxyValuedPropertiesArraysAndDates)
{
    auto objet = Objet::Create();
    // Index 1 is left unset on purpose, to see how an element that was never written reads back.
    auto tableau = NET::StringArray::Create(3);
    tableau->SetMethod(0, u"zéro"_s);
    tableau->SetMethod(2, u"deux"_s);
    EXPECT_EQ(tableau->Length(), 3);
    EXPECT_EQ(tableau->Get(0), u"zéro"_s);
    EXPECT_EQ(tableau->Get(1), u""_s);
    objet->SetTableau(tableau.get());
    EXPECT_EQ(objet->Tableau(), tableau); // still the caller's proxy
    EXPECT_EQ(tableau->Get(2), u"deux"_s);
    // The length is 3, so indices 0 to 2 are valid and 3 is the first one outside.
    EXPECT_EQ(Erreur([&] { tableau->Get(3); }),
              u"L'index 3 est en dehors des limites du tableau (longueur 3)"_s);
    // Only the fact that a negative length raises is checked; the wording is left open.
    EXPECT_NE(Erreur([] { NET::StringArray::Create(-1); }), QString());

    auto entiers = NET::Int32Array::Create(2);
    entiers->SetMethod(1, -7);
    EXPECT_EQ(entiers->Get(1), -7);
    auto longs = NET::Int64Array::Create(1);
    // 1LL << 40 has its low 32 bits all zero, so an element cut to 32 bits would read back as 0.
    longs->SetMethod(0, 1LL << 40);
    EXPECT_EQ(longs->Get(0), 1LL << 40);

    auto jour = NET::DateTime::Create(2024, 1, 31);
    objet->SetJour(jour.get());
    auto relu = objet->Jour();
    EXPECT_EQ(relu, jour);
    // The three parts are packed into one number to compare them at once: 2024 * 10000 + 1 * 100 +
    // 31 = 20240131.
    EXPECT_EQ(relu->Year() * 10000 + relu->Month() * 100 + relu->Day(), 20240131);
    // 2024 is a leap year, so February ends on the 29th and the 30th must be refused.
    EXPECT_NE(Erreur([] { NET::DateTime::Create(2024, 2, 30); }), QString());
}

TEST_F(Pont, RootObjectMembers)
{
    auto objet = Objet::Create();
    auto autre = Objet::Create();
    EXPECT_TRUE(objet->Equals(objet.get()));
    EXPECT_FALSE(objet->Equals(autre.get()));
    EXPECT_FALSE(objet->Equals(nullptr));
    // Only stability is required: the same object gives the same code twice. Nothing is assumed
    // about the codes of two different objects.
    EXPECT_EQ(objet->GetHashCode(), objet->GetHashCode());
    auto type = objet->GetType();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->ToString(), u"Essai.Objet"_s);
    // The type is obtained through another instance, so this compares the type itself and not the
    // object it came from. The temporary proxy lives until the end of the statement, which keeps
    // the raw pointer valid during the call.
    EXPECT_TRUE(type->Equals(autre->GetType().get()));
    EXPECT_EQ(objet->ToString(), u"Essai.Objet"_s);
    EXPECT_EQ(NET::TCTObject::Create()->ToString(), u"System.Object"_s);
}

TEST_F(Pont, ComponentExceptionsArriveAsTheirChainOfMessages)
{
    auto objet = Objet::Create();
    // Texts of the inner exceptions, outermost first, one per line. Each case below puts its own
    // outer message in front, so Lever gives three lines in all. Methods, property reads, property
    // writes and constructors must all build the same chain.
    const QString chaine = u"\nOuverture de la base impossible\nConnexion refusée"_s;
    EXPECT_EQ(Erreur([&] { objet->Lever(u"Echec de la lecture"_s); }), u"Echec de la lecture"_s + chaine);
    EXPECT_EQ(Erreur([&] { objet->Defaillante(); }), u"Lecture impossible"_s + chaine);
    EXPECT_EQ(Erreur([&] { objet->SetDefaillante(u"x"_s); }), u"Ecriture impossible"_s + chaine);

    const qint32 avant = Vivants();
    EXPECT_EQ(Erreur([] { Objet::Create(true); }), u"Construction refusée"_s + chaine);
    // A constructor that raises must leave no object behind, so the count is back at its starting
    // value.
    EXPECT_EQ(Vivants(), avant);
}

// A list's records are read a whole record per call: the same values, kinds and errors as one
// property at a time, on whatever type each object is. A record's plain properties are copied from its
// slots; the amount in force is still worked out (its own slot holds nothing).
TEST_F(Pont, SeveralPropertiesReadInOneCallAsOneByOne)
{
    // One list of names serves both records and the object of another type. The order of the names
    // is the order in which the values must be read.
    const TRight::TLectureProprietes lecture({u"Libelle"_s, u"Nombre"_s, u"Montant"_s, u"Actif"_s});
    for (int i = 1; i <= 2; ++i) {
        auto fiche = Fiche::Create();
        fiche->SetLibelle(u"Prime %1"_s.arg(i));
        fiche->SetNombre(i);
        // The computed amounts are 10.5 and 21. Only the second record also gets an entered
        // amount, so Montant must read 10.5 for the first and 12.5 for the second, not 21.
        fiche->SetMontantCalc(10.5 * i);
        if (i == 2)
            fiche->SetMontantSaisi(u"12,5"_s);
        fiche->SetActif(i == 2);
        const auto valeurs = TRight::GetPropValues(*fiche, QString(), lecture);
        // A text taken out of the result is the one read.
        EXPECT_EQ(i == 1 ? valeurs->Results.ReadString() : valeurs->Results.TakeString(),
                  u"Prime %1"_s.arg(i));
        EXPECT_EQ(valeurs->Results.ReadInt32(), i);
        EXPECT_EQ(valeurs->Results.ReadDouble(), i == 2 ? 12.5 : 10.5);
        EXPECT_EQ(valeurs->Results.ReadBoolean(), i == 2);
        // Four names were asked for and four values read. A fifth read must raise and name the
        // kind it wanted.
        EXPECT_EQ(Erreur([&] { valeurs->Results.ReadString(); }),
                  u"Le résultat ne contient plus de valeur (System.String attendue)"_s);
        // An object of another type between two records: its own error, then the records read on.
        if (i == 1) {
            // Reading this object between the two records makes the same list meet Fiche, then
            // Objet, then Fiche again. Anything remembered about the first type must not be
            // applied to the next.
            auto objet = Objet::Create();
            EXPECT_EQ(Erreur([&] { TRight::GetPropValues(*objet, QString(), lecture); }),
                      u"Le type Essai.Objet n'a pas de propriété Libelle"_s);
            // Texte can be read and Defaillante raises. The grouped read must give the same error
            // text as reading the failing property alone.
            EXPECT_EQ(Erreur([&] {
                          TRight::GetPropValues(*objet, QString(),
                                                TRight::TLectureProprietes({u"Texte"_s, u"Defaillante"_s}));
                      }),
                      Erreur([&] { objet->Defaillante(); }));
        }
    }
}

// The same values read in place: each value once, of its kind, the amount in force worked out, a text
// taken from a lent value copied (the record keeps it), the same errors; a record read twice gives the
// same values again.
TEST_F(Pont, SeveralPropertiesReadInPlaceAsOneByOne)
{
    const TRight::TLectureProprietes lecture({u"Libelle"_s, u"Nombre"_s, u"Montant"_s, u"Actif"_s});
    auto fiche = Fiche::Create();
    fiche->SetLibelle(u"Prime été"_s);
    fiche->SetNombre(3);
    fiche->SetMontantCalc(10.5);
    fiche->SetMontantSaisi(u"12,5"_s);
    fiche->SetActif(true);
    for (int fois = 0; fois < 2; ++fois) {
        // Counts the callbacks that ran to their end. Without it, a callback that was never called
        // would skip its own checks and the test would still pass.
        int lues = 0;
        TRight::ReadPropValues(*fiche, QString(), lecture, [&](TCTStreamReader &Valeurs) {
            EXPECT_EQ(Valeurs.TakeString(), u"Prime été"_s);
            // The second value is the Int32 Nombre, so reading it as a text must raise. The error
            // is caught inside the callback, which then goes on to the counter.
            EXPECT_EQ(Erreur([&] { Valeurs.ReadString(); }),
                      u"Le résultat est de type System.Int32, le type System.String est attendu"_s);
            ++lues;
        });
        // The previous callback stopped after one value. This reading must still begin at Libelle,
        // so no position carries over from one call to the next.
        TRight::ReadPropValues(*fiche, QString(), lecture, [&](TCTStreamReader &Valeurs) {
            EXPECT_EQ(Valeurs.ReadString(), u"Prime été"_s);
            EXPECT_EQ(Valeurs.ReadInt32(), 3);
            EXPECT_EQ(Valeurs.ReadDouble(), 12.5);
            EXPECT_EQ(Valeurs.ReadBoolean(), true);
            EXPECT_EQ(Erreur([&] { Valeurs.ReadString(); }),
                      u"Le résultat ne contient plus de valeur (System.String attendue)"_s);
            ++lues;
        });
        EXPECT_EQ(lues, 2);
    }
    // The text was taken twice above, once per pass, and the record must still hold it.
    EXPECT_EQ(fiche->Libelle(), u"Prime été"_s);
    // An error of the reader's own reaches the caller; an object of another type raises before it runs.
    EXPECT_EQ(Erreur([&] {
                  TRight::ReadPropValues(*fiche, QString(), lecture,
                                         [](TCTStreamReader &) { throw ECTRightException(u"arrêt"_s); });
              }),
              u"arrêt"_s);
    auto objet = Objet::Create();
    bool appele = false;
    EXPECT_EQ(Erreur([&] {
                  TRight::ReadPropValues(*objet, QString(), lecture,
                                         [&](TCTStreamReader &) { appele = true; });
              }),
              u"Le type Essai.Objet n'a pas de propriété Libelle"_s);
    EXPECT_FALSE(appele);
}

TEST_F(Pont, BridgeErrorsAreClear)
{
    auto objet = Objet::Create();
    EXPECT_EQ(Erreur([&] { objet->Absente(); }), u"Le type Essai.Objet n'a pas de propriété Absente"_s);
    // Only the beginning is compared, because the message goes on after the method's name.
    EXPECT_TRUE(
        Erreur([&] { objet->Inconnue(); }).startsWith(u"Le type Essai.Objet n'a pas de méthode Inconnue"_s));
    // The component returns a 64-bit integer where the proxy reads a text. The mismatch must be
    // reported, not converted.
    EXPECT_EQ(Erreur([&] { objet->MauvaisGenre(); }),
              u"Le résultat est de type System.Int64, le type System.String est attendu"_s);
    EXPECT_EQ(Erreur([&] {
                  TRight::SetPropValue(*objet, QString(), u"Fixe"_s, std::make_unique<TBoxInt32>(1),
                                       std::make_unique<TCTStreamWriter>());
              }),
              u"Fixe de Essai.Objet est en lecture seule"_s);
    EXPECT_EQ(Erreur([&] {
                  TRight::SetPropValue(*objet, QString(), u"Entier"_s, std::make_unique<TBoxString>(u"1"_s),
                                       std::make_unique<TCTStreamWriter>());
              }),
              u"Entier attend une valeur System.Int32, pas System.String"_s);
    EXPECT_EQ(Erreur([] {
                  auto proxy = std::make_shared<NET::TCTObject>();
                  TRight::ObjectCreate(*proxy, u"Essai.Inconnu"_s, 0, nullptr);
              }),
              u"Type .NET inconnu : Essai.Inconnu"_s);
    // A proxy never linked (or whose constructor failed) is refused as an argument and released silently.
    auto libre = std::make_shared<Objet>();
    // Made directly and not through Create, so no .NET object stands behind it. The two messages
    // below differ by role: the first is for a proxy passed as an argument, the second for a proxy
    // that is itself called.
    EXPECT_FALSE(libre->CtorDone());
    EXPECT_EQ(Erreur([&] { objet->EstNul(libre.get()); }), u"Le proxy passé n'est lié à aucun objet .NET"_s);
    EXPECT_EQ(Erreur([&] { libre->Texte(); }), u"Le proxy n'est lié à aucun objet .NET"_s);
}

// A box and a stream that tell when they are freed.
class TBoxSuivie : public TBoxString
{
public:
    TBoxSuivie(const QString &Valeur, bool &Liberee)
        : TBoxString(Valeur)
        , FLiberee(Liberee)
    {}
    ~TBoxSuivie() override { FLiberee = true; }

private:
    // Refers to a local variable of the test, which must outlive the box. The test therefore
    // declares the flag before it creates the box.
    bool &FLiberee;
};

// Being a real argument stream, it can be filled and handed to a call like any other, and its
// destructor reports the moment it is freed.
class TFluxSuivi : public TCTStreamWriter
{
public:
    explicit TFluxSuivi(bool &Libere)
        : FLibere(Libere)
    {}
    ~TFluxSuivi() override { FLibere = true; }

private:
    bool &FLibere;
};

TEST_F(Pont, StreamsAndBoxesAreConsumedAlsoOnFailure)
{
    auto objet = Objet::Create();
    // Three outcomes of one call: a write that succeeds, a setter that raises in the component and
    // a name the type does not have. The box and the stream must be freed in each.
    for (const QString &propriete : {u"Texte"_s, u"Defaillante"_s, u"Absente"_s}) {
        bool boite = false;
        bool flux = false;
        // The message is dropped on purpose; the helper is used here only to catch the exception
        // so that the loop goes on.
        Erreur([&] {
            TRight::SetPropValue(*objet, QString(), propriete, std::make_unique<TBoxSuivie>(u"v"_s, boite),
                                 std::make_unique<TFluxSuivi>(flux));
        });
        EXPECT_TRUE(boite) << propriete.toStdString();
        EXPECT_TRUE(flux) << propriete.toStdString();
    }
    for (const QString &methode : {u"Concatener"_s, u"Lever"_s, u"Inconnue"_s}) {
        bool flux = false;
        // This pointer lives until the end of the loop body. If the call left the stream with it,
        // the flag would still be false at the check below. The flag is declared first, so it
        // outlives the stream in either case.
        auto arguments = std::make_unique<TFluxSuivi>(flux);
        arguments->WriteString(u"a"_s);
        arguments->WriteString(u"b"_s);
        Erreur([&] { TRight::MethodCall(*objet, QString(), methode, 0, std::move(arguments)); });
        EXPECT_TRUE(flux) << methode.toStdString();
    }
}

TEST_F(Pont, GeneratedRecordIsATypedPropertyBag)
{
    auto fiche = Fiche::Create();
    EXPECT_EQ(fiche->Id(), 0);
    EXPECT_EQ(fiche->Libelle(), u""_s);
    EXPECT_EQ(fiche->Usage(), Rouge);
    EXPECT_EQ(fiche->Lien(), nullptr);
    // The value does not fit 32 bits, so a shortened identifier would be noticed.
    fiche->SetId(123456789012LL);
    fiche->SetLibelle(u"Prime"_s);
    fiche->SetNombre(4);
    fiche->SetActif(true);
    fiche->SetMontantCalc(100.25);
    EXPECT_EQ(fiche->Id(), 123456789012LL);
    EXPECT_EQ(fiche->Libelle(), u"Prime"_s);
    EXPECT_EQ(fiche->Nombre(), 4);
    EXPECT_TRUE(fiche->Actif());
    // The amount in force: the entered amount when there is one, else the computed one.
    EXPECT_EQ(fiche->MontantSaisi(), u""_s);
    EXPECT_EQ(fiche->Montant(), 100.25);
    // The entered text is read in the French manner: the blank groups thousands and the comma is
    // the decimal sign, hence 1234.5.
    fiche->SetMontantSaisi(u"1 234,5"_s);
    EXPECT_EQ(fiche->Montant(), 1234.5);
    // Clearing the entered amount must bring back 100.25, so the computed amount has to survive
    // while the entered one hides it.
    fiche->SetMontantSaisi(u""_s);
    EXPECT_EQ(fiche->Montant(), 100.25);
    // The value 4 would fit an Int32, yet a box of another kind is refused: no narrowing takes
    // place. The wording differs from the one for a property of Objet.
    EXPECT_EQ(Erreur([&] {
                  TRight::SetPropValue(*fiche, QString(), u"Nombre"_s, std::make_unique<TBoxInt64>(4),
                                       std::make_unique<TCTStreamWriter>());
              }),
              u"La propriété Nombre attend une valeur System.Int32, pas System.Int64"_s);
    // The box is of the right kind, a double, so the refusal comes from the property being worked
    // out and not stored.
    EXPECT_EQ(Erreur([&] {
                  TRight::SetPropValue(*fiche, QString(), u"Montant"_s, std::make_unique<TBoxDouble>(1.0),
                                       std::make_unique<TCTStreamWriter>());
              }),
              u"Montant de Essai.Fiche est en lecture seule"_s);
}

TEST(PontVersion, CheckVersionComparesWithTheBridgesOwn)
{
    EXPECT_NO_THROW(TRight::CheckVersion(u"NET.Essai"_s, u"2.0.31"_s));
    EXPECT_EQ(
        Erreur([] { TRight::CheckVersion(u"NET.Essai"_s, u"2.0.30"_s); }),
        u"L'unité NET.Essai a été générée pour la version 2.0.30 du pont .NET, la version 2.0.31 est attendue"_s);
}

TEST(PontChemins, WindowsAssemblyPathsMapToSharedLibraries)
{
    // Each row pairs a requested path with the expected one. Backslashes become slashes, the file
    // name gains the prefix lib, and the ending .dll, in either case, becomes .so. A path that
    // already names a shared library stays as it is, and a bare name gets no folder.
    const struct
    {
        QString Demande;
        QString Local;
    } cas[] = {
        {u"/opt/qel\\VeyClientCOM\\Fendral\\QELVeyClientCOM.dll"_s,
         u"/opt/qel/VeyClientCOM/Fendral/libQELVeyClientCOM.so"_s},
        {u"/opt/qel/QELDSN/QelDsn.Entites.DLL"_s, u"/opt/qel/QELDSN/libQelDsn.Entites.so"_s},
        {u"/opt/qel/lib/libQelEssai.so"_s, u"/opt/qel/lib/libQelEssai.so"_s},
        {u"Essai.dll"_s, u"libEssai.so"_s},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TMiddle::CheminLocal(c.Demande), c.Local) << c.Demande.toStdString();
}

TEST_F(Pont, AssemblyAddedAfterTheStartLoadsAtOnce)
{
    Objet::Create(); // started
    const QFileInfo essai(CheminEssai("ASSEMBLY_ESSAI"));
    // The same file under its component-world name is loaded once, not twice.
    EXPECT_NO_THROW(TMiddle::AddAssembly(essai.path() + u"\\QelEssai.dll"_s));
    // The bridge is running, so AddAssembly itself raises, whereas before the start it only lists
    // the file. The message names the mapped file libAbsente.so, not the Absente.dll that was
    // asked for.
    EXPECT_EQ(Erreur([&] { TMiddle::AddAssembly(essai.path() + u"/Absente.dll"_s); }),
              u"Assembly introuvable : "_s + essai.path() + u"/libAbsente.so"_s);
    // A failed addition must leave the running bridge usable.
    EXPECT_EQ(Objet::Create(u"toujours"_s)->Texte(), u"toujours"_s);
}

// A start that fails raises at the first call, and every later call again with the same text. The bridge
// lives once per process: each case runs in a process of its own.
void DemarrageEchoue(const QString &Assembly, const QString &Attendu)
{
    // The good assembly is listed first, so the failure can only come from the second one.
    TMiddle::AddAssembly(CheminEssai("ASSEMBLY_ESSAI"));
    TMiddle::AddAssembly(Assembly); // only listed: no error yet
    TRight::CheckVersion(u"NET.Essai"_s, u"2.0.31"_s);
    // Two different types are created, to show that the failure belongs to the bridge and not to
    // the object first asked for.
    const QString premiere = Erreur([] { Objet::Create(); });
    const QString seconde = Erreur([] { NET::StringArray::Create(1); });
    const QString attendue = u"Le pont .NET n'a pas pu démarrer : "_s + Attendu;
    // This runs in a child process, where a failed expectation would not reach the parent. The
    // exit code carries the verdict and stderr the two texts.
    if (premiere != attendue || seconde != attendue) {
        fprintf(stderr, "%s\n%s\n", qPrintable(premiere), qPrintable(seconde));
        std::exit(1);
    }
    std::exit(0);
}

TEST(PontDemarrage, StartFailureIsSticky)
{
    // In this style the child starts the test program afresh and runs only this test. A plain fork
    // would inherit a bridge that earlier tests may already have started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString absente = QFileInfo(CheminEssai("ASSEMBLY_ESSAI")).path() + u"/libAbsente.so"_s;
    // The empty pattern accepts any output on stderr, so the exit code alone decides.
    EXPECT_EXIT(DemarrageEchoue(absente, u"Assembly introuvable : "_s + absente),
                ::testing::ExitedWithCode(0), "");
    const QString pasAssembly = CheminEssai("PAS_ASSEMBLY");
    EXPECT_EXIT(DemarrageEchoue(pasAssembly, pasAssembly + u" n'est pas une assembly du pont .NET"_s),
                ::testing::ExitedWithCode(0), "");
    // This library does export the version function, but it answers 1.9.0, so the refusal must
    // quote both versions.
    const QString autreVersion = CheminEssai("AUTRE_VERSION");
    EXPECT_EXIT(DemarrageEchoue(autreVersion,
                                u"L'assembly "_s + autreVersion +
                                    u" est de la version 1.9.0 du pont, la version 2.0.31 est attendue"_s),
                ::testing::ExitedWithCode(0), "");
}

} // namespace
