/*
 * Checks the generator that turns proxy tables, texts with one declaration per line, into C++
 * source. Lire parses a text into a TTable and fetches imported units through a callback, so the
 * tests need no files. From that table Signature numbers a method by its parameter types, Proxies
 * writes the calling side and Composant the component side; both sides must agree on names, kinds
 * and numbers. The helpers below read a table, pick a member from it or return the error text.
 */
#include "platform/dotnet/generator/Generateur.h"
#include "platform/dotnet/Composant.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Generateur;

namespace {

// The unit that the tests import. StringArray has to stay last, with create before SetMethod,
// because the signature test reaches them by position.
const QString Systeme =
    u"unit NET 2.0.31\nclass TCTObject System.Object\nend\nclass TypeNET System.Type\nend\n"
    "class StringArray System.String[]\n  create n:Integer\n  method SetMethod=Set i:Integer v:string\nend\n"_s;

TTable LireTable(const QString &Texte)
{
    // The callback receives the import path as the table writes it, not joined to the folder of
    // the importing unit. Any other path raises the generator's own exception.
    return Lire(Texte, u"essai/Unite.proxy"_s, [](const QString &Chemin) {
        if (Chemin == u"sys/Systeme.proxy")
            return Systeme;
        throw EGenerateur("absente");
    });
}

// Rang picks among members of the same name, counting from 0. It goes down only when the name
// matches, since && stops earlier otherwise: with Rang 1 the first match is passed over and the
// second returned. Imported classes are not searched, and the reference returned points into
// Table, which must outlive it.
const TMembre &Membre(const TTable &Table, const QString &Classe, const QString &Nom, int Rang = 0)
{
    for (const TClasse &classe : Table.Classes)
        if (classe.Nom == Classe)
            for (const TMembre &membre : classe.Membres)
                if (membre.Nom == Nom && Rang-- == 0)
                    return membre;
    throw EGenerateur("membre absent");
}

// Returns an empty text when the table is accepted, so a missing error shows up as a failed
// comparison. Exceptions other than EGenerateur pass through.
QString ErreurDe(const QString &Texte)
{
    try {
        LireTable(Texte);
    } catch (const EGenerateur &erreur) {
        return QString::fromUtf8(erreur.what());
    }
    return {};
}

TEST(Generateur, SignatureNumbersDependOnlyOnTheParameterTypeList)
{
    const TTable table = LireTable(u"unit NET.Essai 2.0.31\nimport sys/Systeme.proxy\n"
                                   "class Connexion Client.Connexion\n"
                                   "  method Connect a:string b:string c:string d:string -> Boolean\n"
                                   "  method ConnectavecIHM w:string x:string y:string z:string -> Boolean\n"
                                   "  method Lire i:Integer -> string\n"
                                   "  method Trouver i:Int64 -> Connexion\n"
                                   "  method TrouverTexte s:string\n"
                                   "  method TrouverDeux s:string t:string\n"
                                   "  method Vide -> string\n"
                                   "  method Force i:Int64 -> Boolean signature 0\n"
                                   "  method Autre o:Unreferenced(Client.Autre)\n"
                                   "  method Objet o:Unreferenced(Client.Objet)\n"
                                   "end\n"_s);
    auto numero = [&](const QString &Nom) { return Signature(table, Membre(table, u"Connexion"_s, Nom)); };
    // Both take four strings; the method and parameter names differ and must not count.
    EXPECT_EQ(numero(u"Connect"_s), numero(u"ConnectavecIHM"_s));
    EXPECT_NE(numero(u"Connect"_s), 0u);
    // The array constructor with one Integer carries the number of every member with one Integer.
    const TClasse &tableau = table.ClassesImportees.last();
    EXPECT_EQ(Signature(table, tableau.Membres[0]), numero(u"Lire"_s));
    EXPECT_EQ(tableau.Membres[1].NomFil, u"Set"_s);
    // No parameters gives 0. Force also has 0, but because its declaration ends with signature 0,
    // which replaces the number its Int64 would give, the one Trouver carries.
    EXPECT_EQ(numero(u"Vide"_s), 0u);
    EXPECT_EQ(numero(u"Force"_s), 0u);
    // A set drops duplicates, so a size of 6 proves that no two numbers are equal. Autre and Objet
    // differ only in the type named inside Unreferenced, so that name must count, as must the
    // number of strings and the width of an integer.
    const QSet<quint32> distincts = {numero(u"Lire"_s),         numero(u"Trouver"_s),
                                     numero(u"TrouverTexte"_s), numero(u"TrouverDeux"_s),
                                     numero(u"Autre"_s),        numero(u"Objet"_s)};
    EXPECT_EQ(distincts.size(), 6);
    // The component side computes the same number from the same type names.
    EXPECT_EQ(numero(u"TrouverDeux"_s), NumeroSignature({u"System.String"_s, u"System.String"_s}));
    EXPECT_EQ(numero(u"Trouver"_s), NumeroSignature({u"System.Int64"_s}));
}

TEST(Generateur, TableErrorsNameTheLine)
{
    const struct
    {
        QString Table;
        QString Erreur;
    } cas[] = {
        {u"class A X.A\nend\n"_s, u"essai/Unite.proxy: « unit » manquant"_s},
        {u"unit U 1\nclass A X.A\n  property P Texte\nend\n"_s,
         u"essai/Unite.proxy:3: genre inconnu : Texte"_s},
        {u"unit U 1\nclass A X.A\n  property P string\n  property P Integer\nend\n"_s,
         u"essai/Unite.proxy:4: membre en double dans A : P"_s},
        {u"unit U 1\nclass A X.A\n  property P string\n  method SetP v:string\nend\n"_s,
         u"essai/Unite.proxy:4: membre en double dans A : SetP"_s},
        {u"unit U 1\nclass A X.A\n  method M a:string a:string\nend\n"_s,
         u"essai/Unite.proxy:3: paramètre en double : a"_s},
        {u"unit U 1\nclass A X.A\n  method M -> string extra\nend\n"_s,
         u"essai/Unite.proxy:3: « -> <genre> » attendu en fin de méthode"_s},
        {u"unit U 1\nclass A X.A record\n  method M\nend\n"_s,
         u"essai/Unite.proxy:3: un enregistrement n'a que des propriétés et un constructeur sans paramètre"_s},
        {u"unit U 1\nclass delete X.A\nend\n"_s, u"essai/Unite.proxy:2: nom réservé : delete"_s},
        {u"unit U 1\nclass A X.A\n"_s, u"essai/Unite.proxy: « end » manquant"_s},
        {u"unit U 1\ninterface A\n"_s, u"essai/Unite.proxy:2: instruction inconnue : interface"_s},
        {u"unit U 1\nclass A X.A\nend\nclass A X.B\nend\n"_s, u"essai/Unite.proxy:4: nom déjà déclaré : A"_s},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ErreurDe(c.Table), c.Erreur) << c.Table.toStdString();
}

TEST(Generateur, ProxiesKeepWireNamesKindsAndReadOnlyMarks)
{
    const TTable table = LireTable(u"unit NET.Essai 2.0.31\nimport sys/Systeme.proxy\n"
                                   "enum Usage UdA UdB\n"
                                   "class Controle Essai.Controle record\n"
                                   "  create\n"
                                   "  property Id Int64\n"
                                   "  property UsageAmorçage Usage readonly\n"
                                   "  property TypeNET=Type string\n"
                                   "  property MontantCalc Double\n"
                                   "  property MontantSaisi string\n"
                                   "  property Montant Double readonly\n"
                                   "end\n"
                                   "class Acces Essai.Acces\n"
                                   "  method Vider\n"
                                   "  method Lire aId:Int64 -> Controle\n"
                                   "end\n"_s);
    const TSource proxies = Proxies(table);
    EXPECT_TRUE(proxies.Entete.contains(u"enum Usage { UdA, UdB };"_s));
    EXPECT_TRUE(proxies.Entete.contains(u"::NET::Essai::Usage UsageAmorçage();"_s));
    EXPECT_FALSE(proxies.Entete.contains(u"SetUsageAmorçage"_s));
    // The parenthesis matters: SetMontant alone would also match the setters of MontantCalc and
    // MontantSaisi, which are writable.
    EXPECT_FALSE(proxies.Entete.contains(u"SetMontant(double"_s));
    // In TypeNET=Type the left name is used in C++ and the right one on the wire, so the setter
    // says TypeNET while the call below asks for Type.
    EXPECT_TRUE(proxies.Entete.contains(u"void SetTypeNET(const QString &Value);"_s));
    EXPECT_TRUE(proxies.Corps.contains(u"GetPropValue(*this, QString(), u\"Type\"_s)"_s));
    EXPECT_TRUE(proxies.Corps.contains(u"GetPropValue(*this, QString(), u\"UsageAmorçage\"_s)"_s));
    EXPECT_TRUE(proxies.Corps.contains(u"TRight::CheckVersion(u\"NET.Essai\"_s, u\"2.0.31\"_s);"_s));
    // Without parameters no stream goes and the number is 0; without result nothing is read.
    EXPECT_TRUE(proxies.Corps.contains(
        u"void Acces::Vider()\n{\n    TRight::MethodCall(*this, QString(), u\"Vider\"_s, 0u, nullptr);\n}"_s));
    EXPECT_TRUE(proxies.Entete.contains(u"std::shared_ptr<::NET::Essai::Controle> Lire(qint64 aId);"_s));
    // The same table gives the component side's record under the same names.
    const TSource composant = Composant(table);
    // The last value marks a read-only property: false for Type, true for UsageAmorçage. The
    // enumeration Usage is declared as a 32-bit integer on this side.
    EXPECT_TRUE(composant.Corps.contains(u"{u\"Type\", gnString, false}"_s));
    EXPECT_TRUE(composant.Corps.contains(u"{u\"UsageAmorçage\", gnInt32, true}"_s));
    EXPECT_TRUE(composant.Corps.contains(u"Registre.DeclarerType(u\"Essai.Controle\"_s)"_s));
}

} // namespace
