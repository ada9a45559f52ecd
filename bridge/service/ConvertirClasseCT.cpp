#include "bridge/service/ConvertirClasseCT.h"

#include "base/Exception.h"
#include "model/base/QelDates.h"
#include "model/entities/Caisse.h"
#include "platform/dotnet/Right.h"

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

extern const char *const DescripteurEntitesDsn;
extern const char *const DescripteurMetierDsn;
extern const char *const ConversionsDsn;

namespace DescripteursDsn {
namespace {

struct TDescripteurs
{
    QHash<QString, TGenre> Genres;
    QHash<QString, QList<TMembre>> Membres;
};

TGenreNet GenreScalaire(const QString &Genre)
{
    static const QHash<QString, TGenreNet> genres = {{u"string"_s, gnString}, {u"Boolean"_s, gnBoolean},
                                                     {u"Integer"_s, gnInt32}, {u"Int64"_s, gnInt64},
                                                     {u"Double"_s, gnDouble}, {u"Decimal"_s, gnDecimal}};
    return genres.value(Genre, gnObject);
}

TDescripteurs Lire()
{
    TDescripteurs d;
    TGenre *genre = nullptr;
    for (const QString &brute : QString::fromUtf8(DescripteurEntitesDsn).split(u'\n')) {
        const QStringList mots = brute.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (mots.size() >= 4 && mots[0] == u"class"_s && mots[3] == u"record"_s) {
            genre = &d.Genres[mots[1]];
            genre->Nom = mots[1];
            genre->TypeNet = mots[2];
        } else if (mots.value(0) == u"end"_s)
            genre = nullptr;
        else if (genre && mots.size() >= 3 && mots[0] == u"property"_s)
            genre->Proprietes << TPropriete{mots[1], GenreScalaire(mots[2]), mots.contains(u"readonly"_s)};
    }
    bool dedans = false;
    for (const QString &brute : QString::fromUtf8(DescripteurMetierDsn).split(u'\n')) {
        const QStringList mots = brute.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (mots.value(0) == u"class"_s)
            dedans = mots.value(1) == u"MetierPaieAccesDonneesCT"_s;
        if (!dedans || mots.value(0) != u"method"_s)
            continue;
        TMembre membre;
        membre.Nom = mots.value(1);
        bool signatureZero = false;
        for (qsizetype i = 2; i < mots.size(); ++i) {
            if (mots[i] == u"->"_s)
                membre.Resultat = mots.value(++i);
            else if (mots[i] == u"signature"_s)
                signatureZero = mots.value(++i) == u"0"_s;
            else if (const qsizetype deuxPoints = mots[i].indexOf(u':'); deuxPoints > 0) {
                const QString type = mots[i].mid(deuxPoints + 1);
                const TGenreNet g = GenreScalaire(type);
                membre.Parametres << (g == gnObject ? d.Genres.value(type).TypeNet : NomGenreNet(g));
            }
        }
        membre.Signature = signatureZero ? 0 : NumeroSignature(membre.Parametres);
        d.Membres[membre.Nom] << membre;
    }
    return d;
}

const TDescripteurs &Descripteurs()
{
    static const TDescripteurs d = Lire();
    return d;
}

} // namespace

const TPropriete *TGenre::Propriete(const QString &NomPropriete) const
{
    for (const TPropriete &p : Proprietes)
        if (p.Nom.compare(NomPropriete, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TGenre *Genre(const QString &Nom)
{
    const auto g = Descripteurs().Genres.constFind(Nom);
    return g == Descripteurs().Genres.constEnd() ? nullptr : &*g;
}

QList<const TGenre *> Genres()
{
    QList<const TGenre *> genres;
    for (const TGenre &genre : Descripteurs().Genres)
        genres << &genre;
    std::sort(genres.begin(), genres.end(), [](const TGenre *a, const TGenre *b) { return a->Nom < b->Nom; });
    return genres;
}

QList<const TMembre *> Membres(const QString &Nom)
{
    QList<const TMembre *> membres;
    const auto m = Descripteurs().Membres.constFind(Nom);
    if (m != Descripteurs().Membres.constEnd())
        for (const TMembre &membre : *m)
            membres << &membre;
    return membres;
}

const TMembre &Membre(const QString &Nom, qsizetype NbParametres)
{
    const auto m = Descripteurs().Membres.constFind(Nom);
    if (m != Descripteurs().Membres.constEnd())
        for (const TMembre &membre : *m)
            if (membre.Parametres.size() == NbParametres)
                return membre;
    throw Exception(
        u"Le composant d'accès aux données DSN n'a pas de membre %1 à %2 paramètres"_s.arg(Nom).arg(
            NbParametres));
}

} // namespace DescripteursDsn

namespace TConvertirClasseCT {
namespace {

// One property that crosses: the entity's, the record's name and kind, and whether it travels in its
// stored text form.
struct TCorrespondance
{
    const TProprieteEntite *Entite;
    QString Proxy;
    TGenreNet Genre;
    bool Stocke;
    bool TypeCaisse;
    // A date and time the entity keeps as its value and the record as "YYYYMMDDHHNNSS".
    bool DateHeure = false;
};

struct TPlan
{
    const DescripteursDsn::TGenre *Genre = nullptr;
    QList<TCorrespondance> Proprietes;
    // The record's properties of the list, in its order, read in one call per record.
    std::unique_ptr<TRight::TLectureProprietes> Lecture;
};

// One property of a kind's copy list: the record's name, the entity's, how it travels.
struct TCopie
{
    QString Proxy;
    QString Entite;
    QString Marque;
};

struct TListeCopies
{
    QString Genre; // the record class
    QList<TCopie> Copies;
};

// The copy lists of the conversion table, by entity class.
const QHash<QString, TListeCopies> &ListesCopies()
{
    static const QHash<QString, TListeCopies> listes = [] {
        QHash<QString, TListeCopies> l;
        for (const QString &brute : QString::fromUtf8(ConversionsDsn).split(u'\n')) {
            const QStringList mots = brute.trimmed().split(u' ', Qt::SkipEmptyParts);
            if (mots.size() < 2 || mots[0].startsWith(u'#'))
                continue;
            TListeCopies &liste = l[mots[1]];
            liste.Genre = mots[0];
            for (qsizetype i = 2; i < mots.size(); ++i) {
                const QString nom = mots[i].section(u':', 0, 0);
                const QString proxy = nom.section(u'=', 0, 0);
                const QString entite = nom.contains(u'=') ? nom.section(u'=', 1) : proxy;
                liste.Copies << TCopie{proxy, entite, mots[i].section(u':', 1)};
            }
        }
        return l;
    }();
    return listes;
}

// Whether the entity property is of the kind its mark says; the code conversions are checked by the
// record's value kind alone.
bool MarqueCompatible(const QString &Marque, const TProprieteEntite &P)
{
    if (Marque.isEmpty())
        return P.Type() == tpeTexte;
    if (Marque == u"code"_s || Marque == u"ordinal"_s)
        return true;
    static const QHash<QString, std::pair<TTypeProprieteEntite, int>> marques = {
        {u"id"_s, {tpeId, -1}},
        {u"int"_s, {tpeEntier, -1}},
        {u"dbl"_s, {tpeDouble, -1}},
        {u"bool"_s, {tpeBooleen, -1}},
        {u"nullable"_s, {tpeNullable, -1}},
        {u"date"_s, {tpeDate, FormatDsnDate}},
        {u"date-time"_s, {tpeDate, FormatDsnDateHeure}},
        {u"month"_s, {tpeDate, FormatDsnMois}},
    };
    const auto m = marques.constFind(Marque);
    return m != marques.constEnd() && m->first == P.Type() && m->second == P.FormatDate();
}

// A fund's type travels as a number that the entity keeps as two-digit text: read as an integer
// (blanks ignored), written back with two digits.
bool EstTypeCaisse(const QString &Classe, const QString &Propriete)
{
    return Classe == u"TCaisse"_s && Propriete == u"TypeCaisseStr"_s;
}

QString TypeCaisseNormalise(const QString &Texte)
{
    return TCaisse::TypeCaisseToString(TCaisse::StringToTypeCaisse(Texte));
}

bool GenresCompatibles(TTypeProprieteEntite Type, TGenreNet Genre, bool &Stocke)
{
    Stocke = Type == tpeDate || Type == tpeNullable;
    switch (Type) {
    case tpeTexte:
    case tpeDate:
    case tpeNullable:
        return Genre == gnString;
    case tpeEntier:
        return Genre == gnInt32;
    case tpeId:
        return Genre == gnInt64;
    case tpeDouble:
        return Genre == gnDouble;
    case tpeBooleen:
        return Genre == gnBoolean;
    }
    return false;
}

// The plan of an entity class: its copy list, each property checked on both sides. A list that names a
// property one side lacks, or in another kind, is refused.
TPlan FairePlan(const TClasseEntite &Classe)
{
    TPlan plan;
    const auto liste = ListesCopies().constFind(Classe.Nom());
    if (liste == ListesCopies().constEnd() || liste->Genre != NomGenre(Classe.Nom()))
        throw Exception(u"Aucune liste de conversion pour la classe %1"_s.arg(Classe.Nom()));
    plan.Genre = DescripteursDsn::Genre(liste->Genre);
    if (!plan.Genre)
        throw Exception(u"Aucun enregistrement DSN ne correspond à la classe %1"_s.arg(Classe.Nom()));
    for (const TCopie &copie : liste->Copies) {
        const TProprieteEntite *p = Classe.TrouverPropriete(copie.Entite);
        const DescripteursDsn::TPropriete *cible = plan.Genre->Propriete(copie.Proxy);
        bool stocke = false;
        // A payment validation's date and time: a number in the entity, "YYYYMMDDHHNNSS" in the record.
        const bool dateHeure = p && cible && copie.Marque == u"date-time"_s && p->Type() == tpeDouble &&
                               cible->Genre == gnString;
        if (!p || p->Nom() != copie.Entite || p->Calculee() || p->LectureSeule() || !cible ||
            cible->Nom != copie.Proxy || cible->LectureSeule ||
            (!dateHeure &&
             (!MarqueCompatible(copie.Marque, *p) || !GenresCompatibles(p->Type(), cible->Genre, stocke))))
            throw Exception(u"La propriété %1.%2 ne se copie pas dans %3.%4"_s.arg(
                Classe.Nom(), copie.Entite, liste->Genre, copie.Proxy));
        plan.Proprietes << TCorrespondance{
            p, cible->Nom, cible->Genre, stocke, EstTypeCaisse(Classe.Nom(), p->Nom()), dateHeure};
    }
    QStringList noms;
    for (const TCorrespondance &c : std::as_const(plan.Proprietes))
        noms << c.Proxy;
    plan.Lecture = std::make_unique<TRight::TLectureProprietes>(noms);
    return plan;
}

const TPlan &Plan(const TClasseEntite &Classe)
{
    // A list converts its records one after the other, all of one class: the plan found last on this
    // thread serves again without the lock and the look-up (plans are made once and never dropped).
    thread_local const TClasseEntite *classeDerniere = nullptr;
    thread_local const TPlan *planDernier = nullptr;
    if (classeDerniere == &Classe)
        return *planDernier;
    static std::mutex verrou;
    static QHash<const TClasseEntite *, std::shared_ptr<TPlan>> plans;
    std::lock_guard garde(verrou);
    auto &plan = plans[&Classe];
    if (!plan)
        plan = std::make_shared<TPlan>(FairePlan(Classe));
    classeDerniere = &Classe;
    planDernier = plan.get();
    return *plan;
}

// The next value of the record's properties, read in the plan's order.
QVariant LireValeur(TCTStreamReader &Valeurs, const TCorrespondance &C)
{
    switch (C.Genre) {
    case gnString:
        return Valeurs.TakeString();
    case gnInt32:
        return Valeurs.ReadInt32();
    case gnInt64:
        return Valeurs.ReadInt64();
    case gnDouble:
        return Valeurs.ReadDouble();
    case gnBoolean:
        return Valeurs.ReadBoolean();
    default:
        // A plan carries no other kind (GenresCompatibles), so no value is left unread here.
        return {};
    }
}

std::unique_ptr<TBox> Boite(const QVariant &Valeur, TGenreNet Genre)
{
    switch (Genre) {
    case gnString:
        return std::make_unique<TBoxString>(Valeur.toString());
    case gnInt32:
        return std::make_unique<TBoxInt32>(Valeur.toInt());
    case gnInt64:
        return std::make_unique<TBoxInt64>(Valeur.toLongLong());
    case gnDouble:
        return std::make_unique<TBoxDouble>(Valeur.toDouble());
    case gnBoolean:
        return std::make_unique<TBoxBoolean>(Valeur.toBool());
    default:
        return {};
    }
}

} // namespace

QString NomGenre(const QString &ClasseEntite)
{
    if (ClasseEntite == u"TDsnDossier"_s)
        return u"Dsn"_s;
    if (ClasseEntite == u"TRevenuNet"_s)
        return u"EltRevenuNet"_s;
    return ClasseEntite.mid(1);
}

std::unique_ptr<TEntiteBase> From(const TClasseEntite &Classe, TCTBaseObject *Proxy)
{
    if (!Proxy)
        return nullptr;
    const TPlan &plan = Plan(Classe);
    std::unique_ptr<TEntiteBase> entite = Classe.Creer();
    entite->Initialiser(true);
    // The record's values are read where it keeps them and each goes once, in its own type, to the
    // entity's setter. The plan has matched each property's type with the record's value kind, and the
    // reader gives only that kind: the values are written without a check of their own.
    TRight::ReadPropValues(*Proxy, QString(), *plan.Lecture, [&](TCTStreamReader &Valeurs) {
        for (const TCorrespondance &c : plan.Proprietes) {
            if (c.Stocke) {
                const QString texte = Valeurs.ReadString();
                c.Entite->EcrireNatif(*entite, texte, true);
                // The entity keeps the text; reading it back refuses a date or an amount that does not
                // read (the empty text is none, and always reads).
                if (!texte.isEmpty())
                    c.Entite->Lire(*entite);
                continue;
            }
            if (c.TypeCaisse || c.DateHeure) {
                QVariant valeur = LireValeur(Valeurs, c);
                valeur = c.TypeCaisse ? QVariant(TypeCaisseNormalise(valeur.toString()))
                                      : QVariant(StrDsnToDate(valeur.toString()));
                c.Entite->EcrireVerifie(*entite, valeur, false);
                continue;
            }
            switch (c.Genre) {
            case gnString:
                c.Entite->EcrireNatif(*entite, Valeurs.ReadString(), false);
                break;
            case gnInt32:
                c.Entite->EcrireNatif(*entite, int(Valeurs.ReadInt32()), false);
                break;
            case gnInt64:
                c.Entite->EcrireNatif(*entite, qint64(Valeurs.ReadInt64()), false);
                break;
            case gnDouble:
                c.Entite->EcrireNatif(*entite, Valeurs.ReadDouble(), false);
                break;
            case gnBoolean:
                c.Entite->EcrireNatif(*entite, Valeurs.ReadBoolean(), false);
                break;
            default:
                // A plan carries no other kind (GenresCompatibles), so no value is left unread here.
                break;
            }
        }
    });
    entite->Initialiser(false);
    return entite;
}

std::shared_ptr<TCTBaseObject> To(const TEntiteBase *Entite)
{
    if (!Entite)
        return nullptr;
    const TPlan &plan = Plan(Entite->ClasseEntite());
    auto proxy = std::make_shared<TEnregistrementCT>();
    TRight::ObjectCreate(*proxy, plan.Genre->TypeNet, 0u, nullptr);
    for (const TCorrespondance &c : plan.Proprietes) {
        QVariant valeur = c.Stocke ? c.Entite->LireStocke(*Entite) : c.Entite->Lire(*Entite);
        if (c.TypeCaisse)
            valeur = TypeCaisseNormalise(valeur.toString());
        if (c.DateHeure)
            valeur = DateToStrDsn(FormatDsnDateHeure, valeur.toDouble());
        TRight::SetPropValue(*proxy, QString(), c.Proxy, Boite(valeur, c.Genre), nullptr);
    }
    return proxy;
}

QStringList Correspondances(const TClasseEntite &Classe)
{
    QStringList paires;
    for (const TCorrespondance &c : Plan(Classe).Proprietes)
        paires << c.Entite->Nom() + u"="_s + c.Proxy;
    return paires;
}

} // namespace TConvertirClasseCT
