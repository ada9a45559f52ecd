#include "bridge/service/ConvertirClasseCT.h"
#include "model/base/QelDates.h"

#include "base/Exception.h"
#include "model/entities/Caisse.h"
#include "platform/dotnet/Right.h"

#include <mutex>

using namespace Qt::StringLiterals;

extern const char *const DescripteurEntitesDsn;
extern const char *const DescripteurMetierDsn;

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
};

// Fields that the two sides keep apart although their names agree.
bool JamaisCopie(const QString &Classe, const QString &Propriete)
{
    static const QStringList exclus = {u"TSalarie.LibNaissance"_s};
    return exclus.contains(Classe + u"."_s + Propriete);
}

// The record's name of the entity properties that the two sides spell differently.
QString NomProxy(const QString &Classe, const QString &Propriete)
{
    static const QHash<QString, QString> noms = {
        {u"TTitre.TypeTitreStr"_s, u"TypeTitre"_s},
        {u"TCaisse.TypeCaisseStr"_s, u"TypeCaisse"_s},
        {u"TDeclarationCaisse.TypeCaisseStr"_s, u"TypeCaisse"_s},
        {u"TDeclarationContratCaisse.PeriodicitePaiment"_s, u"PeriodicitePaiement"_s},
        {u"TDeclarationContratCaisse.Libelle"_s, u"Oldlibelle"_s},
        {u"TContrat.NbMoisPreavisPap"_s, u"NbMoisPreavis"_s},
        {u"TContrat.IegCoeffHierarchique"_s, u"IIegCoeffHierarchique"_s},
        {u"TContrat.SoldeCongesAcqNonPris"_s, u"SoldeCongesAcqNonPrisStr"_s},
        {u"TDeclarationContrat.NbMoisPreavisPap"_s, u"NbMoisPreavis"_s},
        {u"TDeclarationContrat.IegCoeffHierarchique"_s, u"IIegCoeffHierarchique"_s},
        {u"TDeclarationContrat.SoldeCongesAcqNonPris"_s, u"SoldeCongesAcqNonPrisStr"_s},
        {u"TDeclarationSuspensionTravail.SuspensionId"_s, u"SuspensionTravailId"_s},
        {u"TTempsPartielThera.DeclarationArretId"_s, u"DeclarationArretTravailId"_s},
        {u"TRevenuNet.TypeRevenu"_s, u"TypeEltRevenuNet"_s},
        {u"TRevenuNet.MontantCalc"_s, u"MttCalc"_s},
        {u"TRevenuNet.MontantSaisi"_s, u"MttSaisi"_s},
    };
    return noms.value(Classe + u"."_s + Propriete, Propriete);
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

TPlan FairePlan(const TClasseEntite &Classe)
{
    TPlan plan;
    const QString nomGenre = NomGenre(Classe.Nom());
    plan.Genre = DescripteursDsn::Genre(nomGenre);
    if (!plan.Genre)
        throw Exception(u"Aucun enregistrement DSN ne correspond à la classe %1"_s.arg(Classe.Nom()));
    for (const TProprieteEntite &p : Classe.Proprietes()) {
        if (p.Calculee() || p.LectureSeule() || JamaisCopie(Classe.Nom(), p.Nom()))
            continue;
        const DescripteursDsn::TPropriete *cible = plan.Genre->Propriete(NomProxy(Classe.Nom(), p.Nom()));
        if (!cible || cible->LectureSeule)
            continue;
        bool stocke = false;
        const bool dateHeure = p.Type() == tpeDouble && cible->Genre == gnString &&
                               Classe.Nom() == u"TValidationVersementOps"_s &&
                               p.Nom() == u"DateheureValidation"_s;
        if (!dateHeure && !GenresCompatibles(p.Type(), cible->Genre, stocke))
            throw Exception(u"La propriété %1.%2 ne correspond pas à %3.%4 (%5)"_s.arg(
                Classe.Nom(), p.Nom(), nomGenre, cible->Nom, NomGenreNet(cible->Genre)));
        plan.Proprietes << TCorrespondance{
            &p, cible->Nom, cible->Genre, stocke, EstTypeCaisse(Classe.Nom(), p.Nom()), dateHeure};
    }
    return plan;
}

const TPlan &Plan(const TClasseEntite &Classe)
{
    static std::mutex verrou;
    static QHash<const TClasseEntite *, std::shared_ptr<TPlan>> plans;
    std::lock_guard garde(verrou);
    auto &plan = plans[&Classe];
    if (!plan)
        plan = std::make_shared<TPlan>(FairePlan(Classe));
    return *plan;
}

QVariant LireProxy(TCTBaseObject &Proxy, const TCorrespondance &C)
{
    const auto appel = TRight::GetPropValue(Proxy, QString(), C.Proxy);
    switch (C.Genre) {
    case gnString:
        return appel->Results.ReadString();
    case gnInt32:
        return appel->Results.ReadInt32();
    case gnInt64:
        return appel->Results.ReadInt64();
    case gnDouble:
        return appel->Results.ReadDouble();
    case gnBoolean:
        return appel->Results.ReadBoolean();
    default:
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
    for (const TCorrespondance &c : plan.Proprietes) {
        QVariant valeur = LireProxy(*Proxy, c);
        if (c.TypeCaisse)
            valeur = TypeCaisseNormalise(valeur.toString());
        if (c.DateHeure)
            valeur = StrDsnToDate(valeur.toString());
        if (c.Stocke) {
            c.Entite->EcrireStocke(*entite, valeur);
            // The entity keeps the text; reading it back refuses a date or an amount that does not read.
            c.Entite->Lire(*entite);
        } else
            c.Entite->Ecrire(*entite, valeur);
    }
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
