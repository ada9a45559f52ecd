#include "platform/dotnet/generator/Generateur.h"

#include "platform/dotnet/Signature.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Generateur {

namespace {

struct TScalaire
{
    const char16_t *Genre;
    const char16_t *TypeNet;
    const char16_t *Cpp;
    const char16_t *Parametre;
    const char16_t *Lecture;
    const char16_t *Ecriture;
    const char16_t *Boite;
    const char16_t *GenreComposant;
};

const TScalaire Scalaires[] = {
    {u"string", u"System.String", u"QString", u"const QString &", u"ReadString", u"WriteString",
     u"TBoxString", u"gnString"},
    {u"Boolean", u"System.Boolean", u"bool", u"bool ", u"ReadBoolean", u"WriteBoolean", u"TBoxBoolean",
     u"gnBoolean"},
    {u"Integer", u"System.Int32", u"qint32", u"qint32 ", u"ReadInt32", u"WriteInt32", u"TBoxInt32",
     u"gnInt32"},
    {u"Int64", u"System.Int64", u"qint64", u"qint64 ", u"ReadInt64", u"WriteInt64", u"TBoxInt64", u"gnInt64"},
    {u"Double", u"System.Double", u"double", u"double ", u"ReadDouble", u"WriteDouble", u"TBoxDouble",
     u"gnDouble"},
    {u"Decimal", u"System.Decimal", u"long double", u"long double ", u"ReadDecimal", u"WriteDecimal",
     u"TBoxDecimal", u"gnDecimal"},
};

const TScalaire *Scalaire(const QString &Genre)
{
    for (const TScalaire &scalaire : Scalaires)
        if (Genre == QStringView(scalaire.Genre))
            return &scalaire;
    return nullptr;
}

const QSet<QString> MotsReserves = {
    u"alignas"_s, u"alignof"_s, u"and"_s, u"asm"_s, u"auto"_s, u"bool"_s, u"break"_s, u"case"_s, u"catch"_s,
    u"char"_s, u"class"_s, u"const"_s, u"continue"_s, u"default"_s, u"delete"_s, u"do"_s, u"double"_s,
    u"else"_s, u"enum"_s, u"explicit"_s, u"export"_s, u"extern"_s, u"false"_s, u"float"_s, u"for"_s,
    u"friend"_s, u"goto"_s, u"if"_s, u"inline"_s, u"int"_s, u"long"_s, u"mutable"_s, u"namespace"_s, u"new"_s,
    u"not"_s, u"operator"_s, u"or"_s, u"private"_s, u"protected"_s, u"public"_s, u"register"_s, u"return"_s,
    u"short"_s, u"signed"_s, u"sizeof"_s, u"static"_s, u"struct"_s, u"switch"_s, u"template"_s, u"this"_s,
    u"throw"_s, u"true"_s, u"try"_s, u"typedef"_s, u"typename"_s, u"union"_s, u"unsigned"_s, u"using"_s,
    u"virtual"_s, u"void"_s, u"volatile"_s, u"while"_s, u"xor"_s,
    // members of the proxies' base
    u"Release"_s, u"CtorDone"_s, u"CTFireEvent"_s, u"NetTypeName"_s, u"mCtorDone"_s};

// The element of that name among the table's own, then among those its imports declare.
template<typename T>
const T *ParNom(const QList<T> &Propres, const QList<T> &Importes, const QString &Nom)
{
    for (const QList<T> *liste : {&Propres, &Importes})
        for (const T &element : *liste)
            if (element.Nom == Nom)
                return &element;
    return nullptr;
}

const TClasse *Classe(const TTable &Table, const QString &Nom)
{
    return ParNom(Table.Classes, Table.ClassesImportees, Nom);
}

const TEnumeration *Enumeration(const TTable &Table, const QString &Nom)
{
    return ParNom(Table.Enumerations, Table.EnumerationsImportees, Nom);
}

bool EstNonReference(const QString &Genre)
{
    return Genre == u"Unreferenced" || Genre.startsWith(u"Unreferenced(");
}

QString EspaceDe(const QString &Unite)
{
    return QString(Unite).replace(u'.', u"::"_s);
}

class TLecteur
{
public:
    TLecteur(const QString &Chemin, const std::function<QString(const QString &)> &LireImport)
        : FChemin(Chemin)
        , FLireImport(LireImport)
    {}

    TTable Lire(const QString &Texte)
    {
        const QStringList lignes = Texte.split(u'\n');
        TClasse *classe = nullptr;
        for (int i = 0; i < lignes.size(); ++i) {
            FLigne = i + 1;
            QString ligne = lignes[i];
            if (const qsizetype diese = ligne.indexOf(u'#'); diese >= 0)
                ligne.truncate(diese);
            const QStringList mots = ligne.simplified().split(u' ', Qt::SkipEmptyParts);
            if (mots.isEmpty())
                continue;
            const QString &instruction = mots[0];
            if (classe) {
                if (instruction == u"end") {
                    Attendre(mots.size() == 1, u"« end » ne prend rien"_s);
                    classe = nullptr;
                } else {
                    classe->Membres << LireMembre(mots, *classe);
                }
                continue;
            }
            if (instruction == u"unit") {
                Attendre(mots.size() == 3 && FTable.Unite.isEmpty(),
                         u"« unit <nom> <version> » attendu une fois"_s);
                FTable.Unite = mots[1];
                FTable.Version = mots[2];
            } else if (instruction == u"import") {
                Attendre(mots.size() == 2, u"« import <table> » attendu"_s);
                Importer(mots[1]);
            } else if (instruction == u"enum") {
                Attendre(mots.size() >= 3, u"« enum <nom> <membres...> » attendu"_s);
                VerifierNom(mots[1]);
                Attendre(!Classe(FTable, mots[1]) && !Enumeration(FTable, mots[1]),
                         u"nom déjà déclaré : "_s + mots[1]);
                FTable.Enumerations << TEnumeration{mots[1], mots.mid(2), {}};
            } else if (instruction == u"class") {
                Attendre((mots.size() == 3 || (mots.size() == 4 && mots[3] == u"record")),
                         u"« class <nom> <type> [record] » attendu"_s);
                VerifierNom(mots[1]);
                Attendre(!Classe(FTable, mots[1]) && !Enumeration(FTable, mots[1]),
                         u"nom déjà déclaré : "_s + mots[1]);
                TClasse nouvelle;
                nouvelle.Nom = mots[1];
                nouvelle.TypeNet = mots[2];
                nouvelle.Enregistrement = mots.size() == 4;
                nouvelle.Ligne = FLigne;
                FTable.Classes << nouvelle;
                classe = &FTable.Classes.last();
            } else {
                Erreur(u"instruction inconnue : "_s + instruction);
            }
        }
        FLigne = 0;
        Attendre(!classe, u"« end » manquant"_s);
        Attendre(!FTable.Unite.isEmpty(), u"« unit » manquant"_s);
        const QString espace = EspaceDe(FTable.Unite);
        for (TClasse &c : FTable.Classes)
            c.Espace = espace;
        for (TEnumeration &e : FTable.Enumerations)
            e.Espace = espace;
        // Kinds are checked once every class of the table is known.
        for (const TClasse &c : std::as_const(FTable.Classes))
            for (const TMembre &membre : c.Membres) {
                FLigne = membre.Ligne;
                if (!membre.Genre.isEmpty())
                    VerifierGenre(membre.Genre);
                for (const TParametre &parametre : membre.Parametres)
                    VerifierGenre(parametre.Genre);
                if (c.Enregistrement)
                    Attendre(membre.Sorte == TMembre::Propriete ||
                                 (membre.Sorte == TMembre::Constructeur && membre.Parametres.isEmpty()),
                             u"un enregistrement n'a que des propriétés et un constructeur sans paramètre"_s);
            }
        FTable.Inclusion = QString(FChemin).replace(QRegularExpression(u"\\.proxy$"_s), u".h"_s);
        return FTable;
    }

private:
    [[noreturn]] void Erreur(const QString &Message) const
    {
        const QString lieu = FLigne > 0 ? u"%1:%2: "_s.arg(FChemin).arg(FLigne) : FChemin + u": "_s;
        throw EGenerateur((lieu + Message).toStdString());
    }
    void Attendre(bool Condition, const QString &Message) const
    {
        if (!Condition)
            Erreur(Message);
    }
    void VerifierNom(const QString &Nom) const
    {
        static const QRegularExpression identifiant(u"^[\\p{L}_][\\p{L}\\p{N}_]*$"_s);
        Attendre(identifiant.match(Nom).hasMatch(), u"nom invalide : "_s + Nom);
        Attendre(!MotsReserves.contains(Nom), u"nom réservé : "_s + Nom);
    }
    void VerifierGenre(const QString &Genre) const
    {
        if (Scalaire(Genre) || Classe(FTable, Genre) || Enumeration(FTable, Genre))
            return;
        static const QRegularExpression nonReference(u"^Unreferenced(\\([\\w.\\[\\]`]+\\))?$"_s);
        Attendre(nonReference.match(Genre).hasMatch(), u"genre inconnu : "_s + Genre);
    }

    void Importer(const QString &CheminImport)
    {
        TLecteur lecteur(CheminImport, FLireImport);
        const TTable importee = lecteur.Lire(FLireImport(CheminImport));
        FTable.InclusionsImportees << importee.InclusionsImportees << importee.Inclusion;
        FTable.ClassesImportees << importee.ClassesImportees << importee.Classes;
        FTable.EnumerationsImportees << importee.EnumerationsImportees << importee.Enumerations;
        FTable.InclusionsImportees.removeDuplicates();
    }

    // "Nom" or "Nom=NomFil"
    void LireNoms(const QString &Mot, TMembre &Membre) const
    {
        const QStringList parties = Mot.split(u'=');
        Attendre(parties.size() <= 2, u"nom invalide : "_s + Mot);
        Membre.Nom = parties[0];
        Membre.NomFil = parties.value(1, parties[0]);
        VerifierNom(Membre.Nom);
        Attendre(!Membre.NomFil.isEmpty(), u"nom transmis vide : "_s + Mot);
    }

    QList<TParametre> LireParametres(const QStringList &Mots) const
    {
        QList<TParametre> parametres;
        QSet<QString> noms;
        for (const QString &mot : Mots) {
            const qsizetype deuxPoints = mot.indexOf(u':');
            Attendre(deuxPoints > 0, u"paramètre « nom:genre » attendu : "_s + mot);
            TParametre parametre{mot.left(deuxPoints), mot.mid(deuxPoints + 1)};
            VerifierNom(parametre.Nom);
            Attendre(!noms.contains(parametre.Nom), u"paramètre en double : "_s + parametre.Nom);
            noms.insert(parametre.Nom);
            parametres << parametre;
        }
        return parametres;
    }

    TMembre LireMembre(const QStringList &Mots, const TClasse &Classe)
    {
        TMembre membre;
        membre.Ligne = FLigne;
        const QString &sorte = Mots[0];
        if (sorte == u"create") {
            membre.Sorte = TMembre::Constructeur;
            membre.Nom = membre.NomFil = u"Create"_s;
            membre.Parametres = LireParametres(Mots.mid(1));
        } else if (sorte == u"property" || sorte == u"field") {
            membre.Sorte = sorte == u"field" ? TMembre::Champ : TMembre::Propriete;
            Attendre(Mots.size() == 3 || (Mots.size() == 4 && Mots[3] == u"readonly"),
                     u"« %1 <nom> <genre> [readonly] » attendu"_s.arg(sorte));
            LireNoms(Mots[1], membre);
            membre.Genre = Mots[2];
            membre.LectureSeule = Mots.size() == 4;
        } else if (sorte == u"method") {
            Attendre(Mots.size() >= 2, u"« method <nom> ... » attendu"_s);
            LireNoms(Mots[1], membre);
            QStringList reste = Mots.mid(2);
            if (reste.size() >= 2 && reste[reste.size() - 2] == u"signature") {
                bool ok = false;
                membre.SignatureForcee = reste.last().toUInt(&ok);
                Attendre(ok, u"numéro de signature invalide : "_s + reste.last());
                reste.resize(reste.size() - 2);
            }
            if (const qsizetype fleche = reste.indexOf(u"->"_s); fleche >= 0) {
                Attendre(fleche == reste.size() - 2, u"« -> <genre> » attendu en fin de méthode"_s);
                membre.Genre = reste.last();
                reste.resize(fleche);
            }
            membre.Parametres = LireParametres(reste);
        } else {
            Erreur(u"membre inconnu : "_s + sorte);
        }
        auto genres = [](const TMembre &M) {
            QStringList liste;
            for (const TParametre &parametre : M.Parametres)
                liste << parametre.Genre;
            return liste;
        };
        for (const TMembre &autre : Classe.Membres) {
            Attendre(
                !(autre.Sorte == membre.Sorte && autre.Nom == membre.Nom && genres(autre) == genres(membre)),
                u"membre en double dans %1 : %2"_s.arg(Classe.Nom, membre.Nom));
            const bool memeNom = autre.Nom == membre.Nom && membre.Sorte != TMembre::Methode &&
                                 membre.Sorte != TMembre::Constructeur;
            const bool accesseur = (autre.Sorte == TMembre::Propriete || autre.Sorte == TMembre::Champ) &&
                                   (membre.Nom == autre.Nom || membre.Nom == u"Set"_s + autre.Nom);
            Attendre(!memeNom && !accesseur &&
                         !(membre.Sorte == TMembre::Methode && autre.Nom == membre.Nom &&
                           autre.Sorte != TMembre::Methode),
                     u"membre en double dans %1 : %2"_s.arg(Classe.Nom, membre.Nom));
        }
        return membre;
    }

    QString FChemin;
    std::function<QString(const QString &)> FLireImport;
    TTable FTable;
    int FLigne = 0;
};

// ----- writing -------------------------------------------------------------------------------------

QString NomQualifie(const QString &Espace, const QString &Nom)
{
    return u"::"_s + Espace + u"::"_s + Nom;
}

QString ClasseCpp(const TTable &Table, const QString &Genre)
{
    if (EstNonReference(Genre))
        return u"::NET::Unreferenced"_s;
    const TClasse *classe = Classe(Table, Genre);
    return NomQualifie(classe->Espace, classe->Nom);
}

// The C++ type of a result or property value.
QString TypeValeur(const TTable &Table, const QString &Genre)
{
    if (Genre.isEmpty())
        return u"void"_s;
    if (const TScalaire *scalaire = Scalaire(Genre))
        return QString::fromUtf16(scalaire->Cpp);
    if (const TEnumeration *enumeration = Enumeration(Table, Genre))
        return NomQualifie(enumeration->Espace, enumeration->Nom);
    return u"std::shared_ptr<"_s + ClasseCpp(Table, Genre) + u">"_s;
}

// The C++ declaration of a parameter (or a setter's value).
QString Parametre(const TTable &Table, const QString &Genre, const QString &Nom)
{
    if (const TScalaire *scalaire = Scalaire(Genre))
        return QString::fromUtf16(scalaire->Parametre) + Nom;
    if (const TEnumeration *enumeration = Enumeration(Table, Genre))
        return NomQualifie(enumeration->Espace, enumeration->Nom) + u" "_s + Nom;
    // Any proxy may stand for an object the unit does not wrap, and for the root object.
    if (EstNonReference(Genre) || Genre == u"TCTObject")
        return u"const TCTBaseObject *"_s + Nom;
    return u"const "_s + ClasseCpp(Table, Genre) + u" *"_s + Nom;
}

QString Ecriture(const TTable &Table, const QString &Genre, const QString &Nom)
{
    if (const TScalaire *scalaire = Scalaire(Genre))
        return u"%1(%2)"_s.arg(QString::fromUtf16(scalaire->Ecriture), Nom);
    if (Enumeration(Table, Genre))
        return u"WriteInt32(qint32(%1))"_s.arg(Nom);
    return u"WriteObject(%1)"_s.arg(Nom);
}

QString ExpressionLecture(const TTable &Table, const QString &Genre)
{
    if (const TScalaire *scalaire = Scalaire(Genre))
        return u"appel->Results."_s + QString::fromUtf16(scalaire->Lecture) + u"()"_s;
    if (const TEnumeration *enumeration = Enumeration(Table, Genre))
        return u"static_cast<%1>(quint8(appel->Results.ReadInt32()))"_s.arg(
            NomQualifie(enumeration->Espace, enumeration->Nom));
    return u"appel->Results.ReadObject<"_s + ClasseCpp(Table, Genre) + u">()"_s;
}

QString Litteral(const QString &Texte)
{
    QString echappe = Texte;
    echappe.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return u"u\""_s + echappe + u"\"_s"_s;
}

QString Signe(const TTable &Table, const TMembre &Membre, const QString &Classe, bool Declaration)
{
    QStringList parametres;
    for (const TParametre &parametre : Membre.Parametres)
        parametres << Parametre(Table, parametre.Genre, parametre.Nom);
    QString nom = Declaration ? Membre.Nom : Classe + u"::"_s + Membre.Nom;
    return nom + u"("_s + parametres.join(u", "_s) + u")"_s;
}

// The root object's members, present in every class.
QList<TMembre> MembresRacine()
{
    QList<TMembre> membres;
    TMembre equals;
    equals.Nom = equals.NomFil = u"Equals"_s;
    equals.Genre = u"Boolean"_s;
    equals.Parametres = {TParametre{u"aObj"_s, u"TCTObject"_s}};
    TMembre hash;
    hash.Nom = hash.NomFil = u"GetHashCode"_s;
    hash.Genre = u"Integer"_s;
    TMembre type;
    type.Nom = type.NomFil = u"GetType"_s;
    type.Genre = u"TypeNET"_s;
    TMembre texte;
    texte.Nom = texte.NomFil = u"ToString"_s;
    texte.Genre = u"string"_s;
    membres << equals << hash << type << texte;
    return membres;
}

QList<TMembre> Membres(const TClasse &Classe)
{
    QList<TMembre> membres = Classe.Membres;
    for (const TMembre &racine : MembresRacine()) {
        bool declare = false;
        for (const TMembre &membre : Classe.Membres)
            declare = declare || membre.Nom == racine.Nom;
        if (!declare)
            membres << racine;
    }
    return membres;
}

void EcrireCorpsMembre(const TTable &Table, const TClasse &Classe, const TMembre &Membre, QString &Corps)
{
    const QString classe = Classe.Nom;
    const QString nom = Litteral(Membre.NomFil);
    switch (Membre.Sorte) {
    case TMembre::Constructeur: {
        Corps += u"std::shared_ptr<%1> %2\n{\n    auto proxy = std::make_shared<%1>();\n"_s.arg(
            classe, Signe(Table, Membre, classe, false));
        QString flux = u"nullptr"_s;
        if (!Membre.Parametres.isEmpty()) {
            Corps += u"    auto flux = std::make_unique<TCTStreamWriter>();\n"_s;
            for (const TParametre &parametre : Membre.Parametres)
                Corps += u"    flux->%1;\n"_s.arg(Ecriture(Table, parametre.Genre, parametre.Nom));
            flux = u"std::move(flux)"_s;
        }
        Corps += u"    TRight::ObjectCreate(*proxy, NetTypeName(), %1u, %2);\n    return proxy;\n}\n\n"_s.arg(
            QString::number(Signature(Table, Membre)), flux);
        break;
    }
    case TMembre::Propriete:
    case TMembre::Champ: {
        const bool champ = Membre.Sorte == TMembre::Champ;
        Corps +=
            u"%1 %2::%3()\n{\n    const auto appel = TRight::%4(*this, QString(), %5);\n    return %6;\n}\n\n"_s
                .arg(TypeValeur(Table, Membre.Genre), classe, Membre.Nom,
                     champ ? u"GetFieldValue"_s : u"GetPropValue"_s, nom,
                     ExpressionLecture(Table, Membre.Genre));
        if (Membre.LectureSeule)
            break;
        const QString valeur = Parametre(Table, Membre.Genre, u"Value"_s);
        QString boite;
        if (const TScalaire *scalaire = Scalaire(Membre.Genre))
            boite = u"std::make_unique<%1>(Value)"_s.arg(QString::fromUtf16(scalaire->Boite));
        else if (Enumeration(Table, Membre.Genre))
            boite = u"std::make_unique<TBoxInt32>(qint32(Value))"_s;
        else
            boite = u"Value"_s; // the proxy itself
        if (champ)
            Corps +=
                u"void %1::Set%2(%3)\n{\n    TRight::SetFieldValue(*this, QString(), %4, %5);\n}\n\n"_s.arg(
                    classe, Membre.Nom, valeur, nom, boite);
        else
            Corps +=
                u"void %1::Set%2(%3)\n{\n    TRight::SetPropValue(*this, QString(), %4, %5, "
                "std::make_unique<TCTStreamWriter>());\n}\n\n"_s.arg(classe, Membre.Nom, valeur, nom, boite);
        break;
    }
    case TMembre::Methode: {
        Corps += u"%1 %2\n{\n"_s.arg(TypeValeur(Table, Membre.Genre), Signe(Table, Membre, classe, false));
        QString flux = u"nullptr"_s;
        if (!Membre.Parametres.isEmpty()) {
            Corps += u"    auto flux = std::make_unique<TCTStreamWriter>();\n"_s;
            for (const TParametre &parametre : Membre.Parametres)
                Corps += u"    flux->%1;\n"_s.arg(Ecriture(Table, parametre.Genre, parametre.Nom));
            flux = u"std::move(flux)"_s;
        }
        const QString appel = u"TRight::MethodCall(*this, QString(), %1, %2u, %3)"_s.arg(
            nom, QString::number(Signature(Table, Membre)), flux);
        if (Membre.Genre.isEmpty())
            Corps += u"    %1;\n}\n\n"_s.arg(appel);
        else
            Corps += u"    const auto appel = %1;\n    return %2;\n}\n\n"_s.arg(
                appel, ExpressionLecture(Table, Membre.Genre));
        break;
    }
    }
}

void EcrireDeclarationMembre(const TTable &Table, const TClasse &Classe, const TMembre &Membre,
                             QString &Entete)
{
    switch (Membre.Sorte) {
    case TMembre::Constructeur:
        Entete +=
            u"    static std::shared_ptr<%1> %2;\n"_s.arg(Classe.Nom, Signe(Table, Membre, Classe.Nom, true));
        break;
    case TMembre::Propriete:
    case TMembre::Champ:
        Entete += u"    %1 %2();\n"_s.arg(TypeValeur(Table, Membre.Genre), Membre.Nom);
        if (!Membre.LectureSeule)
            Entete += u"    void Set%1(%2);\n"_s.arg(Membre.Nom, Parametre(Table, Membre.Genre, u"Value"_s));
        break;
    case TMembre::Methode:
        Entete +=
            u"    %1 %2;\n"_s.arg(TypeValeur(Table, Membre.Genre), Signe(Table, Membre, Classe.Nom, true));
        break;
    }
}

QString Avertissement(const TTable &Table)
{
    return u"// Generated by qel_proxygen from %1; do not edit.\n"_s.arg(
        QString(Table.Inclusion).replace(QRegularExpression(u"\\.h$"_s), u".proxy"_s));
}

} // namespace

TTable Lire(const QString &Texte, const QString &Chemin,
            const std::function<QString(const QString &)> &LireImport)
{
    TLecteur lecteur(Chemin, LireImport);
    return lecteur.Lire(Texte);
}

QStringList TypesParametres(const TTable &Table, const TMembre &Membre)
{
    QStringList types;
    for (const TParametre &parametre : Membre.Parametres) {
        const QString &genre = parametre.Genre;
        if (const TScalaire *scalaire = Scalaire(genre))
            types << QString::fromUtf16(scalaire->TypeNet);
        else if (const TEnumeration *enumeration = Enumeration(Table, genre))
            types << enumeration->Espace.mid(5).replace(u"::"_s, u"."_s) + u"."_s + enumeration->Nom;
        else if (genre.startsWith(u"Unreferenced("))
            types << genre.mid(13).chopped(1);
        else if (genre == u"Unreferenced")
            types << u"System.Object"_s;
        else
            types << Classe(Table, genre)->TypeNet;
    }
    return types;
}

quint32 Signature(const TTable &Table, const TMembre &Membre)
{
    if (Membre.SignatureForcee)
        return *Membre.SignatureForcee;
    QList<std::string> types;
    for (const QString &type : TypesParametres(Table, Membre))
        types << type.toStdString();
    return QELSignature::Numero(types);
}

TSource Proxies(const TTable &Table)
{
    const QString espace = EspaceDe(Table.Unite);
    TSource source;
    QString &h = source.Entete;
    h += u"#pragma once\n\n"_s + Avertissement(Table) + u"\n"_s;
    h += u"#include \"platform/dotnet/Right.h\"\n"_s;
    for (const QString &inclusion : Table.InclusionsImportees)
        h += u"#include \"%1\"\n"_s.arg(inclusion);
    h += u"\n#include <memory>\n\nnamespace %1 {\n\n"_s.arg(espace);
    for (const TEnumeration &enumeration : Table.Enumerations)
        h += u"enum %1 { %2 };\n"_s.arg(enumeration.Nom, enumeration.Valeurs.join(u", "_s));
    for (const TClasse &classe : Table.Classes)
        h += u"class %1;\n"_s.arg(classe.Nom);
    h += u"\n// Checks that the unit matches the bridge it runs on; called once at start-up.\n"_s
         u"void InitialiserUnite();\n"_s;
    for (const TClasse &classe : Table.Classes) {
        h += u"\nclass %1 : public TCTBaseObject\n{\npublic:\n"_s.arg(classe.Nom);
        h += u"    static QString NetTypeName() { return QStringLiteral(\"%1\"); }\n"_s.arg(classe.TypeNet);
        for (const TMembre &membre : Membres(classe))
            EcrireDeclarationMembre(Table, classe, membre, h);
        h += u"};\n"_s;
    }
    h += u"\n} // namespace %1\n"_s.arg(espace);

    QString &c = source.Corps;
    c += Avertissement(Table) +
         u"\n#include \"%1\"\n\nusing namespace Qt::StringLiterals;\n\nnamespace %2 {\n\n"_s.arg(
             Table.Inclusion, espace);
    c += u"void InitialiserUnite()\n{\n    TRight::CheckVersion(%1, %2);\n}\n\n"_s.arg(
        Litteral(Table.Unite), Litteral(Table.Version));
    for (const TClasse &classe : Table.Classes)
        for (const TMembre &membre : Membres(classe))
            EcrireCorpsMembre(Table, classe, membre, c);
    c += u"} // namespace %1\n"_s.arg(espace);
    return source;
}

TSource Composant(const TTable &Table)
{
    const QString espace = EspaceDe(Table.Unite) + u"::Composant"_s;
    TSource source;
    source.Entete =
        u"#pragma once\n\n"_s + Avertissement(Table) +
        u"\n#include \"platform/dotnet/Composant.h\"\n\nnamespace %1 {\n\n"
        "// Declares the unit's record types, each a typed property bag with a parameterless constructor.\n"
        "void EnregistrerTypes(IRegistreNet &Registre);\n\n} // namespace %1\n"_s.arg(espace);
    QString &c = source.Corps;
    c += Avertissement(Table) +
         u"\n#include \"%1Composant.h\"\n\nusing namespace Qt::StringLiterals;\n\nnamespace {\n\n"_s.arg(
             Table.Inclusion.chopped(2));
    for (const TClasse &classe : Table.Classes) {
        if (!classe.Enregistrement)
            continue;
        c += u"const TEnregistrementNet::TPropriete Proprietes%1[] = {\n"_s.arg(classe.Nom);
        for (const TMembre &membre : classe.Membres) {
            if (membre.Sorte != TMembre::Propriete)
                continue;
            QString genre = u"gnObject"_s;
            if (const TScalaire *scalaire = Scalaire(membre.Genre))
                genre = QString::fromUtf16(scalaire->GenreComposant);
            else if (Enumeration(Table, membre.Genre))
                genre = u"gnInt32"_s;
            c += u"    {u\"%1\", %2, %3},\n"_s.arg(membre.NomFil, genre,
                                                   membre.LectureSeule ? u"true"_s : u"false"_s);
        }
        c += u"};\n\n"_s;
    }
    c += u"} // namespace\n\nnamespace %1 {\n\nvoid EnregistrerTypes(IRegistreNet &Registre)\n{\n"_s.arg(
        espace);
    for (const TClasse &classe : Table.Classes)
        if (classe.Enregistrement)
            c += u"    TEnregistrementNet::Declarer(Registre.DeclarerType(%1), Proprietes%2);\n"_s.arg(
                Litteral(classe.TypeNet), classe.Nom);
    c += u"}\n\n} // namespace %1\n"_s.arg(espace);
    return source;
}

} // namespace Generateur
