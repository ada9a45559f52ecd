#include "suite/dsn/metier/AccesDonneesDsn.h"

#include "suite/dsn/metier/BaseDsn.h"
#include "suite/dsn/metier/EditionPaie.h"
#include "suite/dsn/metier/MetierDsn.h"
#include "suite/dsn/metier/SchemaDsn.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The data-access component: every record kind of the dossier in one table of the dossier's base
// (the standard kinds in the common base), as the schema file "DSN.STRUCT" describes them: the
// table named as the kind upper-cased, one column per stored property, `ID` as the key given by the
// server. Its members are read from the descriptor table and take one of a few shapes, the same
// for every kind: read by Id, the list protocol (loader, count, read by position), save, delete.

namespace {

using TArguments = std::span<TValeurNet>;
using TPropriete = TEnregistrementNet::TPropriete;

// Declarations' natures the selections look for.
const QString NatureMensuelle = u"01"_s;
const QString NatureArretTravail = u"04"_s;
const QString NatureFinContrat = u"07"_s;
// The declaration's state once its file is generated (20), refused (30) or accepted (40).
constexpr int EtatDsnGeneree = 20;

struct TColonne
{
    QString Nom; // the property's
    TGenreNet Genre;
    int Index;
    QString Sql; // the column's name in the table
    bool NonNul; // a text column that refuses NULL receives an empty text instead
};

// One record kind and its table.
struct TGenreEnreg
{
    QString Nom;   // the record class's short name
    QString Table; // its table, as the schema names it
    const TTypeNet *Type = nullptr;
    // Its parameterless constructor, found once: a list makes one record per row.
    const TCreationNet *Creation = nullptr;
    std::span<const TPropriete> Proprietes;
    QList<TColonne> Colonnes; // the stored properties, in declared order
    QList<int> HorsColonnes;  // the record's other slots
    int IndexId = -1;         // -1: no Id of its own; rows then carry a hidden key
    QString Cle;              // the key column, quoted
    QString Insertion;        // the insert of a new record, a "?" per stored column but the key
    bool Commun = false;      // a standard (reference) kind, kept in the common base
    // How a row reaches its declaration: its own DsnId, or the ways through its links (a payment line
    // through its service line or its payment), each a chain of joins from the table (alias t0) to the
    // record holding the declaration's Id, in the order they take precedence: a row belongs to the
    // declaration its first way leads to with an Id other than 0. Empty when the kind belongs to no
    // declaration.
    struct TChemin
    {
        QList<int> Etapes; // its joins, in Etapes below, from the table on
        int Fin = 0;       // the join holding the declaration's Id at the way's end (its alias number)
    };
    // One join of a way: the record a link leads to, aliased by its number (its place in the list, plus
    // one), from the table (Depuis 0) or from an earlier join.
    struct TEtape
    {
        const TGenreEnreg *Parent = nullptr;
        int Depuis = 0;
        QString Lien; // the link's column in the record it goes from
    };
    QList<TChemin> Chemins;
    QList<TEtape> Etapes;
    bool AppartientADsn() const { return !Chemins.isEmpty(); }
    // A kind whose table has a DsnId column the kind has no property for: its rows carry the Id of the
    // declaration their links lead to (the ways in Liens), which the component writes at every save of
    // the row and of a record on those ways, so that a declaration's rows are read as those of a kind
    // with its own DsnId, through one index, where the ways took one statement each.
    bool DsnPorte = false;
    QList<TChemin> Liens;
    QList<TEtape> EtapesLiens;
    QList<int> SlotsLiens; // per way of Liens, the record's slot of the link it starts from
    // Its inserts, by the ways whose first link is set (bit i for Liens[i]): a link of 0 leads nowhere,
    // so its way is left out of the insert rather than looked up.
    QStringList InsertionsPortees;
    // Its insert with the declaration's Id sent as one parameter more, when the component knows it.
    QString InsertionDsn;
    bool ADsnId() const { return DsnPorte || AUneColonne(u"DsnId"_s); }
    bool SurUnLien = false; // a record of the kind lies on a way of a kind that carries the Id
    // The head of an insert of several rows under keys the component gives ("INSERT INTO `T` (`ID`,
    // ..., [`DsnId`]) VALUES "): the rows a block adds, held back and sent together.
    QString EnteteLot;
    // A kind on a way: its columns the block remembers of the rows it inserts (their links and their
    // declaration's Id), by their place in Colonnes; a kind that carries the Id remembers it after them.
    QList<int> ColonnesRetenues;
    // A kind that carries the Id: per way of Liens, per join, the place in the remembered values of its
    // record of the value to follow (the next join's link, the declaration's Id at the way's end).
    QList<QList<int>> PlacesRetenues;

    // The column of a property, by the property's name without regard to case.
    const TColonne *Colonne(const QString &Propriete) const
    {
        for (const TColonne &c : Colonnes)
            if (c.Nom.compare(Propriete, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
    bool AUneColonne(const QString &Propriete) const { return Colonne(Propriete) != nullptr; }
    QString ListeColonnes(const QString &Alias) const
    {
        QStringList noms;
        for (const TColonne &c : Colonnes)
            noms << Alias + u"."_s + TBaseDsn::Identifiant(c.Sql);
        return noms.join(u", "_s);
    }
};

QHash<QString, std::shared_ptr<TGenreEnreg>> &Genres()
{
    static QHash<QString, std::shared_ptr<TGenreEnreg>> genres;
    return genres;
}

const TGenreEnreg *GenreParNom(const QString &Nom)
{
    const auto genre = Genres().constFind(Nom);
    return genre == Genres().constEnd() ? nullptr : genre->get();
}

// The kind a link property (XId) leads to: X itself, or the one kind whose name starts with X (a link
// named shorter than its kind, as DeclarationArretId).
const TGenreEnreg *GenreDuLien(const QString &Lien)
{
    const QString nom = Lien.chopped(2);
    if (const TGenreEnreg *genre = GenreParNom(nom))
        return genre;
    const TGenreEnreg *trouve = nullptr;
    for (const auto &genre : std::as_const(Genres()))
        if (genre->Nom.startsWith(nom)) {
            if (trouve)
                return nullptr;
            trouve = genre.get();
        }
    return trouve;
}

bool EstLien(const TColonne &Colonne)
{
    return Colonne.Genre == gnInt64 && Colonne.Nom.endsWith(u"Id"_s) && Colonne.Nom != u"Id"_s &&
           Colonne.Nom != u"DsnId"_s;
}

using TChemins = QList<TGenreEnreg::TChemin>;
using TEtapes = QList<TGenreEnreg::TEtape>;

// A join's alias: its number after the prefix, the table itself being t0.
QString AliasEtape(int Numero, QChar Prefixe = u'j')
{
    return Numero == 0 ? u"t0"_s : Prefixe + QString::number(Numero);
}

// "`TABLE` jN ON jN.`Id` = ...": the join of Etapes[Index].
QString Jointure(const TEtapes &Etapes, qsizetype Index, QChar Prefixe = u'j')
{
    const TGenreEnreg::TEtape &e = Etapes[Index];
    const QString alias = AliasEtape(int(Index) + 1, Prefixe);
    return u"%1 %2 ON %2.`Id` = %3.%4"_s.arg(TBaseDsn::Identifiant(e.Parent->Table), alias,
                                             AliasEtape(e.Depuis, Prefixe), TBaseDsn::Identifiant(e.Lien));
}

QString ColonneFin(const TGenreEnreg::TChemin &Chemin, QChar Prefixe = u'j')
{
    return AliasEtape(Chemin.Fin, Prefixe) + u".`DsnId`"_s;
}

// The ways from a row of Genre (aliased by the number Alias, reached from the table through Prefixe)
// to its declaration, appended to Chemins: its own DsnId (one it carries counting, but at the start,
// where the ways to fill it are sought), or each of its links that leads to a record of a
// declaration, followed further, as a payment line belongs to the declaration of its payment.
void CheminsDsn(const TGenreEnreg &Genre, int Alias, const QList<int> &Prefixe, int Profondeur,
                TChemins &Chemins, TEtapes &Etapes)
{
    if (Genre.ADsnId() && (Profondeur > 0 || !Genre.DsnPorte)) {
        Chemins << TGenreEnreg::TChemin{Prefixe, Alias};
        return;
    }
    // The links form a tree of a few levels; the bound guards against cycles.
    if (Profondeur > 3)
        return;
    for (const TColonne &colonne : Genre.Colonnes) {
        if (!EstLien(colonne))
            continue;
        const TGenreEnreg *parent = GenreDuLien(colonne.Nom);
        if (!parent || parent == &Genre || parent->Nom == u"Dsn"_s || parent->IndexId < 0)
            continue;
        const qsizetype etapes = Etapes.size();
        const qsizetype chemins = Chemins.size();
        Etapes << TGenreEnreg::TEtape{parent, Alias, colonne.Nom};
        CheminsDsn(*parent, int(etapes) + 1, QList<int>(Prefixe) << int(etapes), Profondeur + 1, Chemins,
                   Etapes);
        // A link that leads to no declaration adds no join.
        if (Chemins.size() == chemins)
            Etapes.resize(etapes);
    }
}

void CheminDsn(TGenreEnreg &Genre)
{
    CheminsDsn(Genre, 0, {}, 0, Genre.Chemins, Genre.Etapes);
    if (!Genre.DsnPorte)
        return;
    // The ways found fill the column; the rows are read by it.
    Genre.Liens = std::exchange(Genre.Chemins, {TGenreEnreg::TChemin{{}, 0}});
    Genre.EtapesLiens = std::exchange(Genre.Etapes, {});
    for (const TGenreEnreg::TChemin &lien : std::as_const(Genre.Liens))
        Genre.SlotsLiens << Genre.Colonne(Genre.EtapesLiens[lien.Etapes.first()].Lien)->Index;
}

// The declaration's Id a row of a kind that carries it must hold, as an expression: per way, in their
// order, the Id its joins lead to (each through the key of a record, so one row at most), the first
// other than 0 deciding, 0 when none does. Racine gives each way's first link (the row's own column,
// a literal or a statement's parameter); Voies the ways to follow (bit i for Liens[i]), the others
// known to lead nowhere.
QString ValeurDsn(const TGenreEnreg &Genre, const std::function<QString(const QString &Lien)> &Racine,
                  quint32 Voies = ~0u)
{
    QStringList voies;
    for (qsizetype v = 0; v < Genre.Liens.size(); ++v) {
        if (!(Voies & (1u << v)))
            continue;
        const TGenreEnreg::TChemin &lien = Genre.Liens[v];
        const int premiere = lien.Etapes.first();
        const TGenreEnreg::TEtape &e = Genre.EtapesLiens[premiere];
        QString sql = u"SELECT %1 FROM %2 %3"_s.arg(
            ColonneFin(lien, u'w'), TBaseDsn::Identifiant(e.Parent->Table), AliasEtape(premiere + 1, u'w'));
        for (qsizetype i = 1; i < lien.Etapes.size(); ++i)
            sql += u" JOIN "_s + Jointure(Genre.EtapesLiens, lien.Etapes[i], u'w');
        sql += u" WHERE %1.`Id` = %2"_s.arg(AliasEtape(premiere + 1, u'w'), Racine(e.Lien));
        voies << u"NULLIF((%1), 0)"_s.arg(sql);
    }
    return voies.isEmpty() ? u"0"_s : u"COALESCE(%1, 0)"_s.arg(voies.join(u", "_s));
}

// The statements that write again the declaration's Id of the rows of Genre, a kind that carries it,
// whose ways go through the record Id of Parent (saved or deleted): one per join to Parent, each
// reaching the rows from the link to it back through the links' indexes.
QStringList ActualisationsDsn(const TGenreEnreg &Genre, const TGenreEnreg &Parent, qint64 Id)
{
    QStringList instructions;
    const QString valeur = u"t0.`DsnId` = "_s + ValeurDsn(Genre, [](const QString &Lien) {
                               return u"t0."_s + TBaseDsn::Identifiant(Lien);
                           });
    for (qsizetype i = 0; i < Genre.EtapesLiens.size(); ++i) {
        const TGenreEnreg::TEtape &e = Genre.EtapesLiens[i];
        if (e.Parent != &Parent)
            continue;
        QStringList jointures;
        for (int depuis = e.Depuis; depuis > 0; depuis = Genre.EtapesLiens[depuis - 1].Depuis)
            jointures.prepend(u" JOIN "_s + Jointure(Genre.EtapesLiens, depuis - 1));
        instructions << u"UPDATE %1 t0%2 SET %3 WHERE %4.%5 = %6"_s
                            .arg(TBaseDsn::Identifiant(Genre.Table), jointures.join(QString()), valeur,
                                 AliasEtape(e.Depuis), TBaseDsn::Identifiant(e.Lien))
                            .arg(Id);
    }
    return instructions;
}

// A read (or a delete) of part of a table: its joins from the table (alias t0) and its condition.
struct TBranche
{
    QString Jointures;
    QString Condition;
};

// The rows of the declaration DsnId, one branch per way to it: each joins its way inward, so that the
// server starts from the declaration's rows of the way's last table (its index on DsnId) and follows
// the links' indexes back, where one condition over every way followed through left joins could only
// be tested row by row over every declaration's rows. A branch keeps the rows whose earlier ways lead
// nowhere: a row is read once, by the way that decides its declaration.
QList<TBranche> BranchesDsn(const TGenreEnreg &Genre, qint64 DsnId)
{
    const TChemins &chemins = Genre.Chemins;
    // A way through links, the declaration's Id a row carries included, counts only an Id other than 0.
    if (DsnId == 0 && (Genre.DsnPorte || !Genre.Etapes.isEmpty()))
        return {{QString(), u"FALSE"_s}};
    if (chemins.size() == 1 && chemins.first().Etapes.isEmpty())
        return {{QString(), u"%1 = %2"_s.arg(ColonneFin(chemins.first())).arg(DsnId)}};
    QList<TBranche> branches;
    for (qsizetype i = 0; i < chemins.size(); ++i) {
        TBranche branche;
        QList<int> jointes = chemins[i].Etapes;
        for (const int etape : jointes)
            branche.Jointures += u" JOIN "_s + Jointure(Genre.Etapes, etape);
        QStringList conditions{u"%1 = %2"_s.arg(ColonneFin(chemins[i])).arg(DsnId)};
        // A way's joins come parent first, and the parent is joined already when shared.
        for (qsizetype j = 0; j < i; ++j) {
            for (const int etape : chemins[j].Etapes)
                if (!jointes.contains(etape)) {
                    jointes << etape;
                    branche.Jointures += u" LEFT JOIN "_s + Jointure(Genre.Etapes, etape);
                }
            conditions << u"COALESCE(%1, 0) = 0"_s.arg(ColonneFin(chemins[j]));
        }
        branche.Condition = conditions.join(u" AND "_s);
        branches << branche;
    }
    return branches;
}

class TAccesDonnees : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;

    TBaseDsn Dossier;
    TBaseDsn Commun;
    // The loaded lists, by the number each list's name receives at the registration: a read by
    // position, once per record of a long list, finds its list without hashing the name.
    QHash<int, QList<TRefNet>> Listes;
    TValeurNet Cabinet;
    TValeurNet Collaborateur;
    QString CodeDossier;

    // The common session takes part in a block when it is connected; once a block began, the level it
    // reached on each session says which ones to end.
    void DebuterBloc()
    {
        Dossier.DebuterTransaction();
        if (!Commun.Connectee())
            return;
        try {
            Commun.DebuterTransaction();
        } catch (...) {
            Defaire(Dossier);
            throw;
        }
    }

    void ValiderBloc()
    {
        const bool commun = Commun.Connectee() && Commun.ProfondeurTransaction() > 0 &&
                            Commun.ProfondeurTransaction() >= Dossier.ProfondeurTransaction();
        try {
            Dossier.ValiderTransaction();
        } catch (...) {
            if (commun)
                Defaire(Commun);
            throw;
        }
        if (commun)
            try {
                Commun.ValiderTransaction();
            } catch (const std::exception &e) {
                if (Dossier.ProfondeurTransaction() > 0)
                    throw; // an inner block: the outer one is undone whole by its caller
                throw std::runtime_error(
                    u"Les enregistrements du dossier sont validés mais ceux de la base commune n'ont pas pu "
                    u"l'être et ont été annulés : %1"_s.arg(QString::fromUtf8(e.what()))
                        .toStdString());
            }
    }

    void AnnulerBloc()
    {
        std::exception_ptr erreur;
        for (TBaseDsn *base : {&Dossier, &Commun})
            if (base->Connectee() && base->ProfondeurTransaction() > 0)
                try {
                    base->AnnulerTransaction();
                } catch (...) {
                    if (!erreur)
                        erreur = std::current_exception();
                }
        if (erreur)
            std::rethrow_exception(erreur);
    }

    // Undoes the level a block began on a session, the first error being the one to report.
    static void Defaire(TBaseDsn &Base)
    {
        if (Base.ProfondeurTransaction() == 0)
            return;
        try {
            Base.AnnulerTransaction();
        } catch (const std::exception &) {
            // A lost session has undone its transaction with it.
        }
    }

    TBaseDsn &Base(const TGenreEnreg &Genre)
    {
        if (Genre.Commun) {
            if (!Commun.Connectee())
                throw std::runtime_error("La base commune n'est pas connectée");
            return Commun;
        }
        if (!Dossier.Connectee())
            throw std::runtime_error("La base DSN du dossier n'est pas connectée");
        return Dossier;
    }

    QString Litteral(TBaseDsn &Base, const TValeurNet &Valeur) const
    {
        switch (GenreNet(Valeur)) {
        case gnNull:
            return u"NULL"_s;
        case gnString:
            return Base.Litteral(std::get<QString>(Valeur));
        case gnBoolean:
            return std::get<bool>(Valeur) ? u"1"_s : u"0"_s;
        case gnInt32:
            return QString::number(std::get<qint32>(Valeur));
        case gnInt64:
            return QString::number(std::get<qint64>(Valeur));
        case gnDouble:
            return QString::number(std::get<double>(Valeur), 'g', 17);
        case gnDecimal:
            return QString::number(double(std::get<long double>(Valeur)), 'g', 17);
        default:
            throw std::invalid_argument("Un objet ne se stocke pas dans une colonne");
        }
    }

    static TParametreDsn Parametre(const TValeurNet &Valeur)
    {
        switch (GenreNet(Valeur)) {
        case gnNull:
            return std::monostate();
        case gnString:
            return std::get<QString>(Valeur).toUtf8();
        case gnBoolean:
            return qint64(std::get<bool>(Valeur) ? 1 : 0);
        case gnInt32:
            return qint64(std::get<qint32>(Valeur));
        case gnInt64:
            return std::get<qint64>(Valeur);
        case gnDouble:
            return std::get<double>(Valeur);
        case gnDecimal:
            return double(std::get<long double>(Valeur));
        default:
            throw std::invalid_argument("Un objet ne se stocke pas dans une colonne");
        }
    }

    // A number as the server writes it (plain digits, sign, decimal point and exponent) read by
    // std::from_chars, several times cheaper than the locale-aware readers; anything else it does not
    // read whole (blanks, a sign "+", an overflow) goes to those readers, which give 0 for what does
    // not read at all.
    template<class T, class Lecteur>
    static T Nombre(QByteArrayView Texte, Lecteur Qt)
    {
        T valeur{};
        const char *fin = Texte.data() + Texte.size();
        const auto [arret, erreur] = std::from_chars(Texte.data(), fin, valeur);
        if (erreur == std::errc() && arret == fin && !Texte.isEmpty())
            return valeur;
        return Qt(Texte);
    }

    // A column's value from its bytes as the server sent them, written in the slot of a record just
    // made, without a text in between. A NULL leaves the slot's default: no text, a zero number.
    static void Ecrire(TValeurNet &Case, const char *Octets, unsigned long Longueur, TGenreNet Genre)
    {
        if (!Octets)
            return;
        const QByteArrayView texte(Octets, qsizetype(Longueur));
        const auto entier = [](QByteArrayView t) { return t.toInt(); };
        const auto reel = [](QByteArrayView t) { return t.toDouble(); };
        // A number's slot holds a number of its kind already: assigning one is a plain store.
        switch (Genre) {
        case gnBoolean:
            Case = Nombre<qint32>(texte, entier) != 0;
            break;
        case gnInt32:
            Case = Nombre<qint32>(texte, entier);
            break;
        case gnInt64:
            Case = Nombre<qint64>(texte, [](QByteArrayView t) { return t.toLongLong(); });
            break;
        case gnDouble:
            Case = Nombre<double>(texte, reel);
            break;
        case gnDecimal:
            Case = static_cast<long double>(Nombre<double>(texte, reel));
            break;
        default:
            Case = QString::fromUtf8(texte);
            break;
        }
    }

    // Recyclables: the records of the list this selection replaces. One that nobody else holds (no proxy,
    // no caller) is reset and filled again, in their order: its memory is touched once, where freeing
    // the old list and making a new record per row went through all of it twice.
    TRefNet Enregistrement(const TGenreEnreg &Genre, const char *const *Valeurs,
                           const unsigned long *Longueurs, QList<TRefNet> *Recyclables,
                           qsizetype &Suivant) const
    {
        TRefNet objet;
        while (Recyclables && Suivant < Recyclables->size() && !objet) {
            TRefNet ancien = std::move((*Recyclables)[Suivant++]);
            if (ancien && ancien.use_count() == 1 && &ancien->Type() == Genre.Type)
                objet = std::move(ancien);
        }
        const bool recycle = objet != nullptr;
        if (!recycle)
            objet = (*Genre.Creation)({});
        auto &enregistrement = static_cast<TEnregistrementNet &>(*objet);
        // A record filled again: in one pass, each slot either written or put back to its default.
        if (recycle)
            for (const int index : Genre.HorsColonnes)
                enregistrement.Reinitialiser(index);
        for (qsizetype i = 0; i < Genre.Colonnes.size(); ++i) {
            const TColonne &colonne = Genre.Colonnes[i];
            if (recycle && !Valeurs[i])
                enregistrement.Reinitialiser(colonne.Index);
            else
                Ecrire(enregistrement.Modifiable(colonne.Index), Valeurs[i], Longueurs[i], colonne.Genre);
        }
        return objet;
    }

    QList<TRefNet> Selection(const TGenreEnreg &Genre, const QString &Jointures, const QString &Condition,
                             QList<TRefNet> *Recyclables = nullptr)
    {
        QString requete = u"SELECT %1 FROM %2 t0%3"_s.arg(Genre.ListeColonnes(u"t0"_s),
                                                          TBaseDsn::Identifiant(Genre.Table), Jointures);
        if (!Condition.isEmpty())
            requete += u" WHERE "_s + Condition;
        requete += u" ORDER BY t0."_s + Genre.Cle;
        QList<TRefNet> liste;
        if (Recyclables)
            liste.reserve(Recyclables->size());
        qsizetype suivant = 0;
        Base(Genre).Parcourir(requete,
                              [&](unsigned int, const char *const *Valeurs, const unsigned long *Longueurs) {
                                  liste << Enregistrement(Genre, Valeurs, Longueurs, Recyclables, suivant);
                              });
        return liste;
    }

    // The rows of the branches of a read (BranchesDsn) in key order, the order one statement gives.
    // A branch's rows come as its joins find them: each brings its key, and they are sorted here
    // rather than by the server, which would sort them whole, values included, in a temporary table.
    QList<TRefNet> SelectionBranches(const TGenreEnreg &Genre, const QList<TBranche> &Branches,
                                     QList<TRefNet> *Recyclables)
    {
        if (Branches.size() == 1 && Branches.first().Jointures.isEmpty())
            return Selection(Genre, {}, Branches.first().Condition, Recyclables);
        std::vector<std::pair<qint64, TRefNet>> lues;
        if (Recyclables)
            lues.reserve(size_t(Recyclables->size()));
        qsizetype suivant = 0;
        const qsizetype cle = Genre.Colonnes.size();
        for (const TBranche &branche : Branches)
            Base(Genre).Parcourir(
                u"SELECT %1, t0.%2 FROM %3 t0%4 WHERE %5"_s.arg(Genre.ListeColonnes(u"t0"_s), Genre.Cle,
                                                                TBaseDsn::Identifiant(Genre.Table),
                                                                branche.Jointures, branche.Condition),
                [&](unsigned int, const char *const *Valeurs, const unsigned long *Longueurs) {
                    const qint64 id = Nombre<qint64>(QByteArrayView(Valeurs[cle], qsizetype(Longueurs[cle])),
                                                     [](QByteArrayView t) { return t.toLongLong(); });
                    lues.emplace_back(id, Enregistrement(Genre, Valeurs, Longueurs, Recyclables, suivant));
                });
        const auto parCle = [](const auto &a, const auto &b) { return a.first < b.first; };
        if (!std::is_sorted(lues.begin(), lues.end(), parCle))
            std::sort(lues.begin(), lues.end(), parCle);
        QList<TRefNet> liste;
        liste.reserve(qsizetype(lues.size()));
        for (auto &lue : lues)
            liste << std::move(lue.second);
        return liste;
    }

    TRefNet LireParId(const TGenreEnreg &Genre, qint64 Id)
    {
        const QList<TRefNet> liste = Selection(Genre, {}, u"t0.%1 = %2"_s.arg(Genre.Cle).arg(Id));
        return liste.isEmpty() ? TRefNet() : liste.first();
    }

    // Inserts when Id is 0 (or the kind has none) and gives the stored record back, new key included;
    // an Id that no row holds is refused rather than silently added.
    TRefNet Sauver(const TGenreEnreg &Genre, const TRefNet &Objet)
    {
        if (!Objet || &Objet->Type() != Genre.Type)
            throw std::invalid_argument(
                u"Sauver%1 attend un enregistrement %1"_s.arg(Genre.Nom).toStdString());
        auto &source = static_cast<TEnregistrementNet &>(*Objet);
        TBaseDsn &base = Base(Genre);
        const qint64 id = Genre.IndexId >= 0 ? std::get<qint64>(source.Valeur(Genre.IndexId)) : 0;
        QStringList noms, valeurs, affectations;
        QList<TParametreDsn> parametres;
        parametres.reserve(Genre.Colonnes.size());
        // A new row's values, in the order of the kind's insert.
        QList<TValeurNet> nouvelles;
        for (const TColonne &c : Genre.Colonnes) {
            if (c.Nom == u"Id"_s)
                continue;
            TValeurNet valeur = source.Valeur(c.Index);
            if (c.NonNul && GenreNet(valeur) == gnNull)
                valeur = QString(u""_s);
            // The collaborator's password is never stored here.
            if (Genre.Nom == u"Collaborateur"_s && c.Nom == u"Mdp"_s)
                valeur = TValeurNet();
            if (id == 0) {
                parametres << Parametre(valeur);
                nouvelles << std::move(valeur);
                continue;
            }
            noms << TBaseDsn::Identifiant(c.Sql);
            valeurs << Litteral(base, valeur);
            affectations << noms.last() + u" = "_s + valeurs.last();
        }
        const QString table = TBaseDsn::Identifiant(Genre.Table);
        if (Genre.Nom == u"ListeDeclarationModifContrat"_s)
            RemplacerListeModif(base, source);
        if (id == 0 && !Genre.Commun && Genre.IndexId >= 0 && base.ProfondeurTransaction() > 0)
            return InsererEnBloc(Genre, source, base, nouvelles, parametres);
        if (id == 0) {
            const QString *insertion = &Genre.Insertion;
            if (Genre.DsnPorte) {
                quint32 voies = 0;
                for (qsizetype v = 0; v < Genre.SlotsLiens.size(); ++v) {
                    const TValeurNet &lien = source.Valeur(Genre.SlotsLiens[v]);
                    if (std::get<qint64>(lien) != 0) {
                        voies |= 1u << v;
                        parametres << Parametre(lien);
                    }
                }
                insertion = &Genre.InsertionsPortees[voies];
            }
            // A new record goes through the kind's insert, prepared once per session.
            return Stocke(Genre, source, base.ExecuterPrepare(*insertion, parametres));
        }
        if (Genre.DsnPorte)
            affectations << u"`DsnId` = "_s + ValeurDsn(Genre, [&](const QString &Lien) {
                                return Litteral(base, source.Valeur(Genre.Colonne(Lien)->Index));
                            });
        const QString modification =
            u"UPDATE %1 SET %2 WHERE %3 = %4"_s.arg(table, affectations.join(u", "_s), Genre.Cle).arg(id);
        qint64 touchees = 0;
        if (Genre.SurUnLien)
            // A record on the ways of rows that carry their declaration's Id may have changed its link:
            // those rows follow it in the same block.
            EnBloc(base, [&] {
                base.Executer(modification);
                touchees = base.LignesTouchees();
                if (touchees > 0)
                    SuivreLiens(base, Genre, {id});
            });
        else {
            base.Executer(modification);
            touchees = base.LignesTouchees();
        }
        // The reference lists are reloaded with the norm's own keys: a standard record not stored yet is
        // added under its key.
        if (touchees == 0 && Genre.Commun) {
            base.Executer(
                u"INSERT INTO %1 (%2, %3) VALUES (%4, %5)"_s.arg(table, Genre.Cle, noms.join(u", "_s))
                    .arg(id)
                    .arg(valeurs.join(u", "_s)));
            return Stocke(Genre, source, id);
        }
        if (touchees == 0)
            throw std::runtime_error(
                u"Aucun enregistrement %1 existant avec l'id %2"_s.arg(Genre.Nom).arg(id).toStdString());
        return Stocke(Genre, source, id);
    }

    // What the open block knows of the dossier's base, valid while the session's generation stays the
    // same (see TBaseDsn::Generation): per kind on a way, the remembered values (ColonnesRetenues) of
    // each row it inserted or read (those it read locked until the block ends, so that no other program
    // moves them meanwhile), and per kind the keys reserved for its next rows.
    QHash<const TGenreEnreg *, QHash<qint64, QList<qint64>>> Inseres;
    struct TCles
    {
        QList<qint64> Libres;
        qsizetype Suivante = 0;
        int Reserve = 0; // the keys the last reservation took
    };
    QHash<const TGenreEnreg *, TCles> Cles;
    quint64 GenerationBloc = 0;

    // The declaration a new row of Genre (a kind that carries it) belongs to, found as its insert would
    // find it, from the rows its links lead to, remembered or read once: none when one of them is not
    // stored (the server then looks the whole up in the insert).
    std::optional<qint64> DsnConnue(TBaseDsn &Base, const TGenreEnreg &Genre,
                                    const TEnregistrementNet &Source)
    {
        for (qsizetype v = 0; v < Genre.Liens.size(); ++v) {
            const QList<int> &etapes = Genre.Liens[v].Etapes;
            qint64 id = Entier(Source.Valeur(Genre.SlotsLiens[v]));
            qint64 dsn = 0;
            for (qsizetype i = 0; i < etapes.size() && id != 0; ++i) {
                const TGenreEnreg &parent = *Genre.EtapesLiens[etapes[i]].Parent;
                auto lignes = Inseres.constFind(&parent);
                if ((lignes == Inseres.constEnd() || !lignes->contains(id)) && !Retenir(Base, parent, id))
                    return std::nullopt;
                lignes = Inseres.constFind(&parent);
                const auto ligne = lignes->constFind(id);
                const int place = Genre.PlacesRetenues[v][i];
                if (place < 0)
                    return std::nullopt;
                const qint64 suivant = ligne->value(place);
                if (i + 1 < etapes.size())
                    id = suivant;
                else
                    dsn = suivant;
            }
            if (id != 0 && dsn != 0)
                return dsn;
        }
        return 0;
    }

    // Reads the values a block remembers of the stored row Id of a kind on a way, locked for the block:
    // false when no row has that key. The rows held back need not go first: every one of a kind on a
    // way is remembered already.
    bool Retenir(TBaseDsn &Base, const TGenreEnreg &Genre, qint64 Id)
    {
        QStringList colonnes;
        for (const int c : Genre.ColonnesRetenues)
            colonnes << TBaseDsn::Identifiant(Genre.Colonnes[c].Sql);
        if (Genre.DsnPorte)
            colonnes << u"`DsnId`"_s;
        bool trouvee = false;
        Base.Parcourir(
            u"SELECT %1 FROM %2 WHERE %3 = %4 LOCK IN SHARE MODE"_s
                .arg(colonnes.join(u", "_s), TBaseDsn::Identifiant(Genre.Table), Genre.Cle)
                .arg(Id),
            [&](unsigned int Colonnes, const char *const *Valeurs, const unsigned long *Longueurs) {
                QList<qint64> retenues;
                for (unsigned int i = 0; i < Colonnes; ++i)
                    retenues << (Valeurs[i] ? QByteArrayView(Valeurs[i], qsizetype(Longueurs[i])).toLongLong()
                                            : 0);
                Inseres[&Genre].insert(Id, retenues);
                trouvee = true;
            },
            false);
        return trouvee;
    }

    static qint64 Entier(const TValeurNet &Valeur)
    {
        const qint64 *entier = std::get_if<qint64>(&Valeur);
        return entier ? *entier : 0;
    }

    // A new record inside a block: its key taken from those the block reserved for its kind and its row
    // held back to go with the next ones in one statement, or, when none is left, inserted at once with
    // the next keys reserved (twice as many each time, so that a block adding one record wastes none
    // and one adding thousands takes a few reservations). A row that carries its declaration's Id is held
    // back only when the block knows that Id (DsnConnue): the server would otherwise look it up among
    // rows not sent yet.
    TRefNet InsererEnBloc(const TGenreEnreg &Genre, const TEnregistrementNet &Source, TBaseDsn &Base,
                          const QList<TValeurNet> &Valeurs, QList<TParametreDsn> &Parametres)
    {
        if (Base.Generation() != GenerationBloc) {
            Inseres.clear();
            Cles.clear();
            GenerationBloc = Base.Generation();
        }
        const std::optional<qint64> dsn =
            Genre.DsnPorte ? DsnConnue(Base, Genre, Source) : std::optional<qint64>(0);
        TCles &cles = Cles[&Genre];
        qint64 cle = 0;
        if (dsn && cles.Suivante < cles.Libres.size()) {
            cle = cles.Libres[cles.Suivante++];
            QString ligne = u"("_s + QString::number(cle);
            for (const TValeurNet &valeur : Valeurs)
                ligne += u","_s + Litteral(Base, valeur);
            if (Genre.DsnPorte)
                ligne += u","_s + QString::number(*dsn);
            ligne += u")"_s;
            Base.Differer(Genre.EnteteLot, ligne);
        } else {
            const QString *insertion = &Genre.Insertion;
            if (Genre.DsnPorte && dsn) {
                Parametres << TParametreDsn(*dsn);
                insertion = &Genre.InsertionDsn;
            } else if (Genre.DsnPorte) {
                quint32 voies = 0;
                for (qsizetype v = 0; v < Genre.SlotsLiens.size(); ++v)
                    if (const qint64 lien = Entier(Source.Valeur(Genre.SlotsLiens[v])); lien != 0) {
                        voies |= 1u << v;
                        Parametres << TParametreDsn(lien);
                    }
                insertion = &Genre.InsertionsPortees[voies];
            }
            const int reserve = dsn ? std::min(cles.Reserve > 0 ? cles.Reserve * 2 : 1, 1024) : 1;
            QList<qint64> libres;
            cle = Base.ExecuterPrepare(*insertion, Parametres, reserve, &libres);
            if (reserve > 1 || cles.Reserve == 0) {
                cles.Libres = std::move(libres);
                cles.Suivante = 0;
                cles.Reserve = reserve;
            }
        }
        if (Genre.SurUnLien && dsn) {
            QList<qint64> retenues;
            retenues.reserve(Genre.ColonnesRetenues.size() + 1);
            for (const int c : Genre.ColonnesRetenues)
                retenues << Entier(Source.Valeur(Genre.Colonnes[c].Index));
            if (Genre.DsnPorte)
                retenues << *dsn;
            Inseres[&Genre].insert(cle, retenues);
        }
        return Stocke(Genre, Source, cle);
    }

    // Travail in one block of the session, undone whole when it fails.
    static void EnBloc(TBaseDsn &Base, const std::function<void()> &Travail)
    {
        Base.DebuterTransaction();
        try {
            Travail();
            Base.ValiderTransaction();
        } catch (...) {
            Defaire(Base);
            throw;
        }
    }

    // The stored record as a new object: the strict session stores what it was sent or refuses it, so
    // the row is the values sent under its key (the password dropped), without reading it again.
    static TRefNet Stocke(const TGenreEnreg &Genre, const TEnregistrementNet &Source, qint64 Id)
    {
        TRefNet objet = (*Genre.Creation)({});
        auto &stocke = static_cast<TEnregistrementNet &>(*objet);
        for (const TColonne &c : Genre.Colonnes)
            if (!(Genre.Nom == u"Collaborateur"_s && c.Nom == u"Mdp"_s))
                stocke.Definir(c.Index, Source.Valeur(c.Index));
        if (Genre.IndexId >= 0)
            stocke.Definir(Genre.IndexId, Id);
        return objet;
    }

    // A declared contract's change list of one rubric is replaced by the one saved; the contract must
    // exist.
    void RemplacerListeModif(TBaseDsn &Base, const TEnregistrementNet &Source)
    {
        const TGenreEnreg &genre = *GenreParNom(u"ListeDeclarationModifContrat"_s);
        qint64 dcId = 0;
        QString rubrique;
        for (const TColonne &c : genre.Colonnes) {
            if (c.Nom == u"DeclarationContratId"_s)
                dcId = std::get<qint64>(Source.Valeur(c.Index));
            else if (c.Nom == u"Rubrique"_s)
                if (const QString *texte = std::get_if<QString>(&Source.Valeur(c.Index)))
                    rubrique = *texte;
        }
        if (Base.Lire(u"SELECT 1 FROM `DECLARATIONCONTRAT` WHERE `Id` = %1"_s.arg(dcId)).isEmpty())
            throw std::runtime_error(
                u"Aucun contrat déclaré existant avec l'id %1"_s.arg(dcId).toStdString());
        Base.Executer(u"DELETE FROM `LISTEDECLARATIONMODIFCONTRAT` WHERE `DeclarationContratId` = %1 AND "
                      "`Rubrique` = %2"_s.arg(dcId)
                          .arg(Base.Litteral(rubrique)));
    }

    // A declaration goes with every record that belongs to it, in one transaction.
    bool SupprimerDsn(qint64 Id)
    {
        const TGenreEnreg &dsn = *GenreParNom(u"Dsn"_s);
        TBaseDsn &base = Base(dsn);
        bool supprime = false;
        EnBloc(base, [&] {
            // The records reached through others go first, while the links that reach them still exist.
            // A kind reached through another has more joins than it.
            QList<const TGenreEnreg *> genres;
            for (const auto &genre : std::as_const(Genres()))
                if (genre->AppartientADsn() && !genre->Commun && genre.get() != &dsn)
                    genres << genre.get();
            std::sort(genres.begin(), genres.end(), [](const TGenreEnreg *a, const TGenreEnreg *b) {
                return a->Etapes.size() > b->Etapes.size();
            });
            // Each way's rows on their own, found through the indexes as a read finds them.
            for (const TGenreEnreg *genre : std::as_const(genres))
                for (const TBranche &branche : BranchesDsn(*genre, Id))
                    base.Executer(u"DELETE t0 FROM %1 t0%2 WHERE %3"_s.arg(
                        TBaseDsn::Identifiant(genre->Table), branche.Jointures, branche.Condition));
            base.Executer(u"DELETE FROM `DSN` WHERE `Id` = %1"_s.arg(Id));
            supprime = base.LignesTouchees() > 0;
        });
        return supprime;
    }

    bool Supprimer(const TGenreEnreg &Genre, const QString &Colonne, qint64 Valeur)
    {
        TBaseDsn &base = Base(Genre);
        const QString table = TBaseDsn::Identifiant(Genre.Table);
        const QString condition =
            u"%1 = %2"_s.arg(TBaseDsn::Identifiant(Genre.Colonne(Colonne)->Sql)).arg(Valeur);
        const QString suppression = u"DELETE FROM %1 WHERE %2"_s.arg(table, condition);
        if (!Genre.SurUnLien) {
            base.Executer(suppression);
            return base.LignesTouchees() > 0;
        }
        // A record taken off the ways of rows that carry their declaration's Id: those rows then belong
        // to the declaration of their next way.
        bool supprime = false;
        EnBloc(base, [&] {
            QList<qint64> ids;
            if (Colonne == u"Id"_s)
                ids << Valeur;
            else
                for (const QStringList &ligne :
                     base.Lire(u"SELECT %1 FROM %2 WHERE %3"_s.arg(Genre.Cle, table, condition)))
                    ids << ligne.value(0).toLongLong();
            base.Executer(suppression);
            supprime = base.LignesTouchees() > 0;
            SuivreLiens(base, Genre, ids);
        });
        return supprime;
    }

    // The declaration's Id written again on the rows whose ways go through the records Ids of Genre,
    // just saved or deleted.
    void SuivreLiens(TBaseDsn &Base, const TGenreEnreg &Genre, const QList<qint64> &Ids)
    {
        for (const auto &porteur : std::as_const(Genres()))
            if (porteur->DsnPorte)
                for (const qint64 id : Ids)
                    for (const QString &instruction : ActualisationsDsn(*porteur, Genre, id))
                        Base.Executer(instruction);
    }

    // The tables of the base from its schema file: the common base's norm tables for the standard
    // kinds, the dossier's DSN base for the others.
    void CreerTables(TBaseDsn &Base, bool Communs)
    {
        QStringList tables;
        for (const auto &genre : std::as_const(Genres()))
            if (genre->Commun == Communs)
                tables << genre->Table;
        tables.sort();
        (Communs ? TSchemaDsn::Commun() : TSchemaDsn::Dossier()).CreerOuCompleter(Base, tables);
        // A base of a version whose rows did not carry their declaration's Id gets the column empty:
        // each row's is written from its links, the rows left without one (an upgrade cut short, a
        // row written by such a version since) found through the column's index at the next opening.
        if (!Communs)
            for (const auto &genre : std::as_const(Genres()))
                if (genre->DsnPorte)
                    Base.Executer(u"UPDATE %1 t0 SET t0.`DsnId` = %2 WHERE t0.`DsnId` IS NULL"_s.arg(
                        TBaseDsn::Identifiant(genre->Table), ValeurDsn(*genre, [](const QString &Lien) {
                            return u"t0."_s + TBaseDsn::Identifiant(Lien);
                        })));
    }
};

TAccesDonnees &Acces(TObjetNet &Objet)
{
    return static_cast<TAccesDonnees &>(Objet);
}

// One member line of the descriptor table.
struct TMembre
{
    QString Nom;
    QStringList NomsParametres;
    QStringList GenresParametres;
    QString Resultat;
};

QList<TMembre> MembresAccesDonnees()
{
    QList<TMembre> membres;
    bool dedans = false;
    for (const QString &brute : QString::fromUtf8(DescripteurMetier).split(u'\n')) {
        const QString ligne = brute.trimmed();
        if (ligne.startsWith(u"class "_s))
            dedans = ligne.startsWith(u"class MetierPaieAccesDonneesCT "_s);
        else if (ligne == u"end"_s)
            dedans = false;
        if (!dedans || !ligne.startsWith(u"method "_s))
            continue;
        const QStringList mots = ligne.split(u' ', Qt::SkipEmptyParts);
        TMembre membre;
        membre.Nom = mots.value(1);
        for (qsizetype i = 2; i < mots.size(); ++i) {
            if (mots[i] == u"->"_s) {
                membre.Resultat = mots.value(i + 1);
                break;
            }
            const qsizetype deuxPoints = mots[i].indexOf(u':');
            if (deuxPoints < 0)
                break;
            membre.NomsParametres << mots[i].left(deuxPoints);
            membre.GenresParametres << mots[i].mid(deuxPoints + 1);
        }
        membres << membre;
    }
    return membres;
}

QString TypeParametre(const QString &Genre)
{
    static const QHash<QString, QString> scalaires = {
        {u"string"_s, u"System.String"_s}, {u"Boolean"_s, u"System.Boolean"_s},
        {u"Integer"_s, u"System.Int32"_s}, {u"Int64"_s, u"System.Int64"_s},
        {u"Double"_s, u"System.Double"_s}, {u"Decimal"_s, u"System.Decimal"_s}};
    if (const auto s = scalaires.constFind(Genre); s != scalaires.constEnd())
        return *s;
    if (const TGenreEnreg *genre = GenreParNom(Genre))
        return genre->Type->Nom;
    return Genre;
}

// An argument as a literal of the statement; a text goes through the session's escaping.
QString LitteralArgument(TAccesDonnees &Acces, const TGenreEnreg &Genre, const TValeurNet &Valeur)
{
    return Acces.Litteral(Acces.Base(Genre), Valeur);
}

// The selection a loader makes: its branches' joins and conditions, from its name and its arguments.
using TSelection = std::function<QList<TBranche>(TAccesDonnees &, TArguments)>;

TSelection SelectionDuChargeur(const TMembre &Membre, const QString &Liste, const TGenreEnreg &Genre)
{
    const auto dsn = [&Genre](TAccesDonnees &A, TArguments Args, const QString &Nature,
                              const QString &Autre) -> QList<TBranche> {
        Q_UNUSED(A);
        Q_UNUSED(Args);
        QString condition = u"t0.`Nature` = '%1'"_s.arg(Nature);
        if (!Autre.isEmpty())
            condition += u" AND "_s + Autre;
        return {{QString(), condition}};
    };
    if (Membre.NomsParametres.isEmpty()) {
        // Every record of the kind; the other lists without selection are the DSN component's business.
        if (Liste.startsWith(u"ListeRecherche"_s) || Liste == Genre.Nom + u"s"_s ||
            Liste == u"CodesTypePers"_s)
            return [](TAccesDonnees &, TArguments) { return QList<TBranche>{TBranche()}; };
        return {};
    }
    if (Genre.Nom == u"Dsn"_s) {
        if (Liste == u"DsnsAnnee"_s)
            return [](TAccesDonnees &, TArguments A) {
                return QList<TBranche>{
                    {QString(), u"t0.`DateMois` LIKE '%1%'"_s.arg(AttendreNet<gnInt32>(A[0], u"aAnnee"_s), 4,
                                                                  10, QChar(u'0'))}};
            };
        if (Liste == u"DsnsMensuellesEtablissementMois"_s)
            return [dsn, &Genre](TAccesDonnees &Ac, TArguments A) {
                const QString mois = AttendreNet<gnString>(A[1], u"aDateMois"_s).left(6);
                return dsn(Ac, A, NatureMensuelle,
                           u"t0.`EtablissementId` = %1 AND LEFT(t0.`DateMois`, 6) = %2"_s
                               .arg(AttendreNet<gnInt64>(A[0], u"aEtablissementId"_s))
                               .arg(LitteralArgument(Ac, Genre, mois)));
            };
        if (Liste == u"DsnFinContrat"_s)
            return [dsn](TAccesDonnees &Ac, TArguments A) {
                return dsn(Ac, A, NatureFinContrat,
                           u"EXISTS (SELECT 1 FROM `DECLARATIONCONTRAT` dc WHERE dc.`DsnId` = t0.`Id` AND "
                           "dc.`ContratId` = %1)"_s.arg(AttendreNet<gnInt64>(A[0], u"aContratId"_s)));
            };
        return {};
    }
    if (Membre.NomsParametres.size() != 1)
        return {};
    if (Liste.endsWith(u"ParDsnId"_s) || Liste.endsWith(u"ParDsnIds"_s)) {
        if (!Genre.AppartientADsn())
            return {};
        return [&Genre](TAccesDonnees &, TArguments A) {
            return BranchesDsn(Genre, AttendreNet<gnInt64>(A[0], u"aDsnId"_s));
        };
    }
    const QString colonne = Membre.NomsParametres.first().mid(1);
    if (!Genre.AUneColonne(colonne))
        return {};
    return [&Genre, colonne](TAccesDonnees &Ac, TArguments A) {
        return QList<TBranche>{
            {QString(), u"t0.%1 = %2"_s.arg(TBaseDsn::Identifiant(Genre.Colonne(colonne)->Sql),
                                            LitteralArgument(Ac, Genre, A[0]))}};
    };
}

[[noreturn]] void NonDisponible(const QString &Membre)
{
    throw std::runtime_error(
        (u"Opération non disponible dans le composant d'accès aux données DSN : "_s + Membre).toStdString());
}

// The common base's norm table of a reference kind.
QString TableNorme(const QString &Genre)
{
    static const QHash<QString, QString> tables = {{u"ListeDsn"_s, u"LISTE_DSN"_s},
                                                   {u"DsnControle"_s, u"DSN_CONTROLE"_s},
                                                   {u"CodeTypePers"_s, u"CODE_TYPE_PERS"_s}};
    return tables.value(Genre);
}

// A norm table's column of a property: the column whose name, after the table's prefix ("LD_") and
// an integer marker ("I_"), is the property's upper-cased (LD_I_PHASE for Phase).
const TColonneSchema *ColonneNorme(const TTableSchema &Table, const QString &Propriete)
{
    for (const TColonneSchema &c : Table.Colonnes) {
        QString mots = c.Nom.section(u'_', 1);
        if (mots.startsWith(u"I_"_s))
            mots = mots.mid(2);
        if (mots == Propriete.toUpper())
            return &c;
    }
    return nullptr;
}

void DeclarerGenres(IRegistreNet &Registre, const QList<TMembre> &Membres)
{
    if (!Genres().isEmpty())
        return;
    QStringList noms;
    for (const TMembre &m : Membres) {
        if (!m.Resultat.isEmpty())
            noms << m.Resultat;
        noms << m.GenresParametres;
    }
    noms.removeDuplicates();
    for (const QString &nom : std::as_const(noms)) {
        for (const QString &aire : {u"Dossier"_s, u"Standard"_s, u"Perso"_s}) {
            const TTypeNet *type = Registre.Type(u"QelDsn.Entites.%1.%2"_s.arg(aire, nom));
            if (!type)
                continue;
            auto genre = std::make_shared<TGenreEnreg>();
            genre->Nom = nom;
            genre->Type = type;
            genre->Commun = aire == u"Standard"_s;
            // A kind is stored only in the table its schema gives it, and only in the columns listed:
            // the reference lists in the common base's norm tables, the others in the dossier's base.
            const TTableSchema *table = genre->Commun ? TSchemaDsn::Commun().Table(TableNorme(nom))
                                                      : TSchemaDsn::Dossier().Table(nom);
            if (!table)
                break;
            genre->Table = table->Nom;
            genre->Cle = u"`LIGNEID`"_s;
            // The types are complete once registered: the constructor stays where it is.
            const auto constructeur = type->Constructeurs.constFind(0);
            if (constructeur == type->Constructeurs.constEnd())
                break;
            genre->Creation = &constructeur->Creer;
            const TRefNet modele = (*genre->Creation)({});
            genre->Proprietes = static_cast<TEnregistrementNet &>(*modele).Proprietes();
            for (size_t i = 0; i < genre->Proprietes.size(); ++i) {
                const TPropriete &p = genre->Proprietes[i];
                const QString propriete = QString::fromUtf16(p.Nom);
                const TColonneSchema *colonne =
                    genre->Commun ? ColonneNorme(*table, propriete) : table->Colonne(propriete);
                if (p.LectureSeule || p.Genre == gnObject || !colonne) {
                    genre->HorsColonnes << int(i);
                    continue;
                }
                genre->Colonnes << TColonne{propriete, p.Genre, int(i), colonne->Nom,
                                            colonne->NullInterdit && p.Genre == gnString};
                if (propriete == u"Id"_s) {
                    genre->IndexId = int(i);
                    genre->Cle = TBaseDsn::Identifiant(colonne->Nom);
                }
            }
            QStringList colonnes;
            for (const TColonne &c : std::as_const(genre->Colonnes))
                if (c.Nom != u"Id"_s)
                    colonnes << TBaseDsn::Identifiant(c.Sql);
            genre->Insertion = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                TBaseDsn::Identifiant(genre->Table), colonnes.join(u", "_s),
                QStringList(colonnes.size(), u"?"_s).join(u", "_s));
            genre->DsnPorte = !genre->Commun && table->Colonne(u"DsnId"_s) && !genre->AUneColonne(u"DsnId"_s);
            if (genre->DsnPorte)
                colonnes << u"`DsnId`"_s;
            genre->EnteteLot = u"INSERT INTO %1 (%2) VALUES "_s.arg(
                TBaseDsn::Identifiant(genre->Table), (QStringList{genre->Cle} + colonnes).join(u", "_s));
            if (genre->DsnPorte)
                genre->InsertionDsn = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                    TBaseDsn::Identifiant(genre->Table), colonnes.join(u", "_s),
                    QStringList(colonnes.size(), u"?"_s).join(u", "_s));
            Genres().insert(nom, genre);
            break;
        }
    }
    for (const auto &genre : std::as_const(Genres()))
        CheminDsn(*genre);
    for (const auto &genre : std::as_const(Genres()))
        for (const TGenreEnreg::TEtape &e : std::as_const(genre->EtapesLiens))
            Genres().value(e.Parent->Nom)->SurUnLien = true;
    // What a block remembers of the rows it inserts on the ways, and where each way reads it.
    for (const auto &genre : std::as_const(Genres()))
        if (genre->SurUnLien)
            for (qsizetype c = 0; c < genre->Colonnes.size(); ++c)
                if (EstLien(genre->Colonnes[c]) || genre->Colonnes[c].Nom == u"DsnId"_s)
                    genre->ColonnesRetenues << int(c);
    const auto place = [](const TGenreEnreg &Parent, const QString &Colonne) {
        if (Colonne == u"DsnId"_s && Parent.DsnPorte)
            return int(Parent.ColonnesRetenues.size());
        for (qsizetype i = 0; i < Parent.ColonnesRetenues.size(); ++i)
            if (Parent.Colonnes[Parent.ColonnesRetenues[i]].Nom == Colonne)
                return int(i);
        return -1;
    };
    for (const auto &genre : std::as_const(Genres()))
        for (const TGenreEnreg::TChemin &lien : std::as_const(genre->Liens)) {
            QList<int> places;
            for (qsizetype i = 0; i < lien.Etapes.size(); ++i)
                places << place(*genre->EtapesLiens[lien.Etapes[i]].Parent,
                                i + 1 < lien.Etapes.size() ? genre->EtapesLiens[lien.Etapes[i + 1]].Lien
                                                           : u"DsnId"_s);
            genre->PlacesRetenues << places;
        }
    // A new row of a kind that carries its declaration's Id gets it in its insert, from the links sent
    // with it (one parameter more per way followed).
    for (const auto &genre : std::as_const(Genres()))
        if (genre->DsnPorte) {
            QString insertion = genre->Insertion;
            insertion.replace(u") VALUES ("_s, u", `DsnId`) VALUES ("_s);
            insertion.chop(1);
            for (quint32 voies = 0; voies < 1u << genre->Liens.size(); ++voies)
                genre->InsertionsPortees << insertion + u", "_s +
                                                ValeurDsn(
                                                    *genre, [](const QString &) { return u"?"_s; }, voies) +
                                                u")"_s;
        }
}

} // namespace

namespace QelDsnMetier {

void EnregistrerAccesDonnees(IRegistreNet &Registre)
{
    const QList<TMembre> membres = MembresAccesDonnees();
    DeclarerGenres(Registre, membres);

    TTypeNet &type = Registre.DeclarerType(u"QelDsn.Metier.MetierPaieAccesDonneesCT"_s);
    type.Constructeur({}, [&type](TArguments) { return std::make_shared<TAccesDonnees>(type); });
    type.Propriete(
        u"CabinetEnCours"_s, [](TObjetNet &O) { return Acces(O).Cabinet; },
        [](TObjetNet &O, TValeurNet &&V) {
            Acces(O).Cabinet = AttendreNet<gnObject>(V, u"CabinetEnCours"_s);
        });
    type.Propriete(
        u"CollaborateurEnCours"_s, [](TObjetNet &O) { return Acces(O).Collaborateur; },
        [](TObjetNet &O, TValeurNet &&V) {
            // The component keeps the collaborator without the password it may carry.
            TRefNet recu = AttendreNet<gnObject>(V, u"CollaborateurEnCours"_s);
            if (recu) {
                auto &source = static_cast<TEnregistrementNet &>(*recu);
                TRefNet copie = recu->Type().Constructeurs.value(0).Creer({});
                auto &cible = static_cast<TEnregistrementNet &>(*copie);
                for (size_t i = 0; i < source.Proprietes().size(); ++i)
                    if (QStringView(source.Proprietes()[i].Nom) != u"Mdp")
                        cible.Definir(int(i), source.Valeur(int(i)));
                recu = copie;
            }
            Acces(O).Collaborateur = recu;
        });
    type.Propriete(
        u"CodeDossierEnCours"_s, [](TObjetNet &O) { return TValeurNet(Acces(O).CodeDossier); },
        [](TObjetNet &O, TValeurNet &&V) {
            Acces(O).CodeDossier = AttendreNet<gnString>(V, u"CodeDossierEnCours"_s);
        });

    // The list each count and each read by position addresses: the kind its reads give back.
    QHash<QString, const TGenreEnreg *> listes;
    for (const TMembre &m : membres)
        if (m.Nom.startsWith(u"Recup"_s) && m.Nom.endsWith(u"ParIndex"_s) &&
            m.NomsParametres == QStringList{u"aIndex"_s})
            listes.insert(m.Nom.mid(5).chopped(8), GenreParNom(m.Resultat));
    QHash<QString, int> numeros;
    for (auto l = listes.cbegin(); l != listes.cend(); ++l)
        numeros.insert(l.key(), int(numeros.size()));

    for (const TMembre &m : membres) {
        QStringList parametres;
        for (const QString &g : m.GenresParametres)
            parametres << TypeParametre(g);
        const QString nom = m.Nom;
        const TGenreEnreg *resultat = GenreParNom(m.Resultat);
        TAppelNet appel;

        if (nom.startsWith(u"Compter"_s) && m.NomsParametres.isEmpty() && listes.contains(nom.mid(7))) {
            const int numero = numeros.value(nom.mid(7));
            appel = [numero](TObjetNet &O, TArguments) {
                return TValeurNet(qint32(Acces(O).Listes.value(numero).size()));
            };
        } else if (nom.startsWith(u"Recup"_s) && nom.endsWith(u"ParIndex"_s) &&
                   listes.contains(nom.mid(5).chopped(8)) && m.NomsParametres == QStringList{u"aIndex"_s}) {
            const QString liste = nom.mid(5).chopped(8);
            const int numero = numeros.value(liste);
            appel = [liste, numero](TObjetNet &O, TArguments A) {
                const qint32 index = AttendreNet<gnInt32>(A[0], u"aIndex"_s);
                static const QList<TRefNet> aucune;
                const auto trouvee = std::as_const(Acces(O).Listes).constFind(numero);
                const QList<TRefNet> &items = trouvee == Acces(O).Listes.constEnd() ? aucune : *trouvee;
                if (index < 0 || index >= items.size())
                    throw std::out_of_range(u"Index %1 hors de la liste %2 (%3 éléments)"_s.arg(index)
                                                .arg(liste)
                                                .arg(items.size())
                                                .toStdString());
                return TValeurNet(items[index]);
            };
        } else if (nom.startsWith(u"Recup"_s) && m.Resultat.isEmpty() && listes.value(nom.mid(5))) {
            const QString liste = nom.mid(5);
            const TGenreEnreg &genre = *listes.value(liste);
            const int numero = numeros.value(liste);
            if (const TSelection selection = SelectionDuChargeur(m, liste, genre))
                appel = [numero, &genre, selection](TObjetNet &O, TArguments A) {
                    const QList<TBranche> branches = selection(Acces(O), A);
                    // The list loaded before is given up first, its records serving the new rows: a
                    // failed load leaves no list, as before.
                    QList<TRefNet> &chargee = Acces(O).Listes[numero];
                    QList<TRefNet> anciens = std::move(chargee);
                    chargee.clear();
                    chargee = Acces(O).SelectionBranches(genre, branches, &anciens);
                    return TValeurNet();
                };
        } else if (resultat && nom == u"Recup"_s + resultat->Nom &&
                   m.NomsParametres == QStringList{u"aId"_s} && resultat->IndexId >= 0) {
            appel = [resultat](TObjetNet &O, TArguments A) {
                return TValeurNet(Acces(O).LireParId(*resultat, AttendreNet<gnInt64>(A[0], u"aId"_s)));
            };
        } else if (nom.startsWith(u"Sauver"_s) && !m.GenresParametres.isEmpty() &&
                   GenreParNom(m.GenresParametres.first()) && m.NomsParametres.size() <= 2) {
            const TGenreEnreg *genre = GenreParNom(m.GenresParametres.first());
            const bool rendu = resultat != nullptr;
            appel = [genre, rendu](TObjetNet &O, TArguments A) {
                TRefNet stocke = Acces(O).Sauver(*genre, AttendreNet<gnObject>(A[0], u"aEntite"_s));
                return rendu ? TValeurNet(stocke) : TValeurNet();
            };
        } else if (nom == u"SupprimerDsn"_s) {
            appel = [](TObjetNet &O, TArguments A) {
                return TValeurNet(Acces(O).SupprimerDsn(AttendreNet<gnInt64>(A[0], u"aId"_s)));
            };
        } else if (nom == u"DebuterTransaction"_s || nom == u"ValiderTransaction"_s ||
                   nom == u"AnnulerTransaction"_s) {
            // A block of saves and deletes that stands or falls as a whole on each base: the dossier's,
            // and the common one for the reference lists when it is a session of its own. A block
            // opened inside another (a service's save inside a window's validation, the component's
            // own computations inside either) is part of it: its end commits nothing.
            // The two sessions begin, commit and undo as one: a block that could not begin on the common
            // session is undone on the dossier's (its later saves would otherwise sit in a transaction
            // nobody ends, reported stored and dropped when the dossier closes), a commit refused on
            // one undoes the other, and every failure reaches the caller.
            enum class TOrdre { Debuter, Valider, Annuler };
            const TOrdre ordre = nom == u"DebuterTransaction"_s   ? TOrdre::Debuter
                                 : nom == u"ValiderTransaction"_s ? TOrdre::Valider
                                                                  : TOrdre::Annuler;
            appel = [ordre](TObjetNet &O, TArguments) {
                TAccesDonnees &acces = Acces(O);
                if (!acces.Dossier.Connectee())
                    throw std::runtime_error("La base DSN du dossier n'est pas connectée");
                switch (ordre) {
                case TOrdre::Debuter:
                    acces.DebuterBloc();
                    break;
                case TOrdre::Valider:
                    acces.ValiderBloc();
                    break;
                case TOrdre::Annuler:
                    acces.AnnulerBloc();
                    break;
                }
                return TValeurNet();
            };
        } else if (nom.startsWith(u"Supprimer"_s) && m.NomsParametres.size() == 1 &&
                   m.Resultat == u"Boolean"_s) {
            const TGenreEnreg *genre = GenreParNom(nom.mid(9));
            const QString colonne = m.NomsParametres.first().mid(1);
            if (genre && genre->AUneColonne(colonne))
                appel = [genre, colonne](TObjetNet &O, TArguments A) {
                    return TValeurNet(
                        Acces(O).Supprimer(*genre, colonne, AttendreNet<gnInt64>(A[0], u"aId"_s)));
                };
        } else if (nom.startsWith(u"Vider"_s) && m.NomsParametres.isEmpty()) {
            const TGenreEnreg *genre = listes.value(nom.mid(5));
            if (genre)
                appel = [genre](TObjetNet &O, TArguments) {
                    Acces(O).Base(*genre).Executer(u"DELETE FROM "_s + TBaseDsn::Identifiant(genre->Table));
                    return TValeurNet();
                };
        } else if (nom == u"CreerConnexionMySqlCommunStd"_s || nom == u"CreerConnexionMySqlDossier"_s) {
            const bool commun = nom.endsWith(u"CommunStd"_s);
            appel = [commun](TObjetNet &O, TArguments A) {
                TBaseDsn &base = commun ? Acces(O).Commun : Acces(O).Dossier;
                base.Connecter(AttendreNet<gnString>(A[0], u"aAdresseBase"_s),
                               AttendreNet<gnString>(A[1], u"aNomBase"_s),
                               AttendreNet<gnString>(A[2], u"aUtilisateur"_s),
                               AttendreNet<gnString>(A[3], u"aMotDePasse"_s));
                Acces(O).CreerTables(base, commun);
                return TValeurNet();
            };
        } else if (nom == u"Deconnecter"_s) {
            appel = [](TObjetNet &O, TArguments) {
                Acces(O).Dossier.Deconnecter();
                Acces(O).Commun.Deconnecter();
                Acces(O).Listes.clear();
                return TValeurNet();
            };
        } else if (nom == u"RecupEntreprise"_s && resultat) {
            appel = [resultat](TObjetNet &O, TArguments) {
                return TValeurNet(Acces(O).Selection(*resultat, {}, {}).value(0));
            };
        } else if (nom == u"RecupDeclarationContratParIndex"_s && resultat) {
            appel = [resultat](TObjetNet &O, TArguments A) {
                return TValeurNet(Acces(O)
                                      .Selection(*resultat, {},
                                                 u"t0.`ContratId` = %1 AND t0.`DsnId` = %2"_s
                                                     .arg(AttendreNet<gnInt64>(A[0], u"aContratId"_s))
                                                     .arg(AttendreNet<gnInt64>(A[1], u"aDsnId"_s)))
                                      .value(0));
            };
        } else if (nom == u"RecupEtablissementParIndex"_s || nom == u"RecupSalarieParIndex"_s ||
                   nom == u"RecupLieuTravailParIndex"_s) {
            appel = [resultat](TObjetNet &O, TArguments A) {
                return TValeurNet(
                    Acces(O)
                        .Selection(*resultat, {},
                                   u"t0.`Code` = "_s + LitteralArgument(Acces(O), *resultat, A[0]))
                        .value(0));
            };
        } else if (nom == u"PresenceDsnFinContrat"_s || nom == u"PresenceDsnFinContratGeneree"_s ||
                   nom == u"PresenceDsnArretTravail"_s) {
            const bool fin = nom != u"PresenceDsnArretTravail"_s;
            const bool generee = nom == u"PresenceDsnFinContratGeneree"_s;
            const TGenreEnreg *dsn = GenreParNom(u"Dsn"_s);
            appel = [fin, generee, dsn](TObjetNet &O, TArguments A) {
                QString condition = u"t0.`Nature` = '%1' AND EXISTS (SELECT 1 FROM `DECLARATIONCONTRAT` dc "
                                    "WHERE dc.`DsnId` = t0.`Id` AND dc.`ContratId` = %2)"_s
                                        .arg(fin ? NatureFinContrat : NatureArretTravail)
                                        .arg(AttendreNet<gnInt64>(A[0], u"aContratId"_s));
                // Generated, then refused or accepted: each went through a generation.
                if (generee)
                    condition += u" AND t0.`Etat` >= %1"_s.arg(EtatDsnGeneree);
                if (!fin)
                    condition += u" AND LEFT(t0.`DateMois`, 6) = '%1%2'"_s
                                     .arg(AttendreNet<gnInt32>(A[1], u"aAnnee"_s), 4, 10, QChar(u'0'))
                                     .arg(AttendreNet<gnInt32>(A[2], u"aMois"_s), 2, 10, QChar(u'0'));
                return TValeurNet(!Acces(O).Selection(*dsn, {}, condition).isEmpty());
            };
        } else if (nom == u"CreerNumeroOrdreDsn"_s) {
            const TGenreEnreg *dsn = GenreParNom(u"Dsn"_s);
            // The next order number: one more than the highest stored, as a number.
            appel = [dsn](TObjetNet &O, TArguments) {
                const QList<QStringList> lignes = Acces(O).Base(*dsn).Lire(
                    u"SELECT COALESCE(MAX(CAST(`NumOrdre` AS UNSIGNED)), 0) + 1 FROM `DSN`"_s);
                return TValeurNet(lignes.value(0).value(0));
            };
        }
        if (!appel)
            appel = [nom](TObjetNet &, TArguments) -> TValeurNet { NonDisponible(nom); };
        type.Methode(nom, parametres, std::move(appel));
    }
}

} // namespace QelDsnMetier

namespace {

void Enregistrer(IRegistreNet &Registre)
{
    QelDsnMetier::EnregistrerAccesDonnees(Registre);
    QelDsnMetier::EnregistrerMetierDsn(Registre);
    QelDsnMetier::EnregistrerEditionPaie(Registre);
}

} // namespace

QEL_ASSEMBLY_NET(Enregistrer)
