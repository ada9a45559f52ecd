/*
 * Turns the three semicolon-separated tables of the DSN norm into hashes that answer lookups by
 * rubric code, value list and declaration nature. DepuisDossier reads the tables, Charger splits
 * and stores them, then CalculerObligatoires marks the mandatory blocks and builds the index that
 * Place uses. RemplacerControles can later swap the rubrics and value lists, and leaves the
 * structures as loaded. Rubrique and Place return pointers into these hashes, not copies.
 */
#include "model/norme/ReferentielDsn.h"

#include "base/Exception.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString BlocEnvoi = u"S10.G00.00"_s;
const QString BlocDeclaration = u"S20.G00.05"_s;
// First-column key of the structure.csv lines that are shared by the natures instead of belonging
// to one.
const QString Enveloppe = u"envelope"_s;

QByteArray LireFichier(const QString &Chemin)
{
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EFOpenError(u"Fichier de la norme DSN illisible : %1"_s.arg(Chemin));
    return fichier.readAll();
}

// The lines of a semicolon-separated file after its header, each split into Colonnes fields.
QList<QStringList> Lignes(const QByteArray &Octets, int Colonnes, const QString &Nom)
{
    QList<QStringList> lignes;
    // Dropping the carriage returns first makes both kinds of line ending split alike; a final
    // line feed leaves an empty piece, skipped below.
    const QStringList brutes = QString::fromUtf8(Octets).remove(u'\r').split(u'\n');
    for (qsizetype i = 1; i < brutes.size(); ++i) {
        if (brutes[i].isEmpty())
            continue;
        // With three columns, "a;b;c;d" becomes a, b and "c;d" in valeurs.csv; in the other two
        // files the extra field raises.
        QStringList champs = brutes[i].split(u';');
        // The last column of a value's label may itself hold semicolons.
        if (champs.size() > Colonnes && Nom == u"valeurs.csv"_s)
            champs = champs.mid(0, Colonnes - 1) << champs.mid(Colonnes - 1).join(u';');
        if (champs.size() != Colonnes)
            throw EConvertError(u"Ligne %1 de %2 mal formée"_s.arg(i + 1).arg(Nom));
        lignes << champs;
    }
    return lignes;
}

} // namespace

const TReferentielDsn &TReferentielDsn::Embarque()
{
    // Loaded on the first call and kept until the program ends; if loading raises, the next call
    // tries again.
    static const TReferentielDsn referentiel = DepuisDossier(u":/dsn/norme/P26V01"_s, u"P26V01"_s);
    return referentiel;
}

TReferentielDsn TReferentielDsn::DepuisDossier(const QString &Dossier, const QString &Version)
{
    TReferentielDsn r;
    r.FVersion = Version;
    const QDir dossier(Dossier);
    // The three files are read before Charger starts, so an unreadable one raises with nothing
    // parsed.
    r.Charger(LireFichier(dossier.filePath(u"rubriques.csv"_s)),
              LireFichier(dossier.filePath(u"valeurs.csv"_s)),
              LireFichier(dossier.filePath(u"structure.csv"_s)));
    return r;
}

int TReferentielDsn::NumeroVersion() const
{
    // "P26V01": the year of the norm and its version.
    QString chiffres;
    for (QChar c : FVersion)
        if (c.isDigit())
            chiffres += c;
    return chiffres.toInt();
}

void TReferentielDsn::Charger(const QByteArray &Rubriques, const QByteArray &Valeurs,
                              const QByteArray &Structure)
{
    for (const QStringList &l : Lignes(Rubriques, 7, u"rubriques.csv"_s)) {
        TRubriqueNorme r;
        r.Code = l[0];
        r.Libelle = l[3];
        r.Nature = l[4].isEmpty() ? QChar(u'X') : l[4].front();
        r.LgMax = l[5].toInt();
        // A flagged rubric uses its own code as the key of its value list, so that code must match
        // the first column of valeurs.csv.
        if (l[6] == u"1"_s)
            r.Datatype = r.Code;
        FRubriques.insert(r.Code, r);
        FRubriquesParBloc[l[1]] << r.Code;
    }
    for (const QStringList &l : Lignes(Valeurs, 3, u"valeurs.csv"_s))
        FValeurs[l[0]].insert(l[1]);
    QList<TPlaceBloc> enveloppe;
    QHash<QString, QList<TPlaceBloc>> natures;
    QStringList ordre;
    for (const QStringList &l : Lignes(Structure, 6, u"structure.csv"_s)) {
        TPlaceBloc place;
        place.Bloc = l[3];
        place.Min = l[4].toInt();
        place.Max = l[5].toInt();
        const bool deEnveloppe = l[0] == Enveloppe;
        // A parent given by the file wins. Without one, S10.G00.00 is the root and has no parent,
        // the other envelope blocks go under it, and a nature's block goes under S20.G00.05.
        place.Parent = !l[2].isEmpty() ? l[2]
                                       : (deEnveloppe ? (place.Bloc == BlocEnvoi ? QString() : BlocEnvoi)
                                                      : BlocDeclaration);
        if (deEnveloppe) {
            enveloppe << place;
        } else {
            if (!natures.contains(l[0]))
                ordre << l[0];
            natures[l[0]] << place;
        }
    }
    // A nature's blocks sit inside the envelope: S10.G00.00 and its own blocks, then S20.G00.05 with
    // the nature's blocks, then the totals.
    for (const QString &nature : std::as_const(ordre)) {
        QList<TPlaceBloc> places;
        for (const TPlaceBloc &p : std::as_const(enveloppe)) {
            places << p;
            if (p.Bloc == BlocDeclaration)
                places << natures.value(nature);
        }
        FStructures.insert(nature, places);
    }
    CalculerObligatoires();
}

// The norm's files give every block a minimum of one occurrence under its parent, present or not:
// a block is taken as mandatory when its parent is and it occurs exactly once there (the envelope,
// the declaration, the company and its establishment). The other blocks are optional, and their
// minimum holds only for blocks of the same parent that are present.
void TReferentielDsn::CalculerObligatoires()
{
    for (auto it = FStructures.begin(); it != FStructures.end(); ++it) {
        QSet<QString> obligatoires;
        // One pass is enough only if a parent comes before its children in the list, since
        // obligatoires must already hold it. A block with Min 1 and Max -1 is optional, and so is
        // what sits below it.
        for (TPlaceBloc &p : *it) {
            const bool parentObligatoire = p.Parent.isEmpty() || obligatoires.contains(p.Parent);
            p.Obligatoire = parentObligatoire && p.Min >= 1 && p.Max == 1;
            if (p.Obligatoire)
                obligatoires.insert(p.Bloc);
        }
        QHash<QString, int> index;
        for (qsizetype i = 0; i < it->size(); ++i)
            index.insert(it->at(i).Bloc, int(i));
        FIndexPlaces.insert(it.key(), index);
    }
}

const TReferentielDsn::TRubriqueNorme *TReferentielDsn::Rubrique(const QString &Code) const
{
    // The pointer refers to the stored rubric: RemplacerControles clears the hash and makes it
    // invalid.
    const auto r = FRubriques.constFind(Code);
    return r == FRubriques.constEnd() ? nullptr : &*r;
}

bool TReferentielDsn::ValeurPermise(const QString &Datatype, const QString &Valeur) const
{
    // An unknown list refuses any value, so a rubric whose Datatype is empty should not be tested
    // here.
    return FValeurs.value(Datatype).contains(Valeur);
}

void TReferentielDsn::RemplacerControles(const QList<TRubriqueNorme> &Rubriques,
                                         const QList<std::pair<QString, QString>> &Valeurs)
{
    // Replaces, never merges: a rubric or list absent from the arguments is gone afterwards.
    FRubriques.clear();
    FRubriquesParBloc.clear();
    for (const TRubriqueNorme &r : Rubriques) {
        FRubriques.insert(r.Code, r);
        // The block is the first ten characters of the code: "S20.G00.05.001" goes under
        // "S20.G00.05".
        FRubriquesParBloc[r.Code.left(10)] << r.Code;
    }
    for (auto it = FRubriquesParBloc.begin(); it != FRubriquesParBloc.end(); ++it)
        it->sort();
    FValeurs.clear();
    for (const auto &[datatype, valeur] : Valeurs)
        FValeurs[datatype].insert(valeur);
}

const QList<TReferentielDsn::TPlaceBloc> &TReferentielDsn::Structure(const QString &Nature) const
{
    // Gives the returned reference something lasting to point at for an unknown nature.
    static const QList<TPlaceBloc> aucune;
    const auto s = FStructures.constFind(Nature);
    return s == FStructures.constEnd() ? aucune : *s;
}

const TReferentielDsn::TPlaceBloc *TReferentielDsn::Place(const QString &Nature, const QString &Bloc) const
{
    const auto index = FIndexPlaces.constFind(Nature);
    if (index == FIndexPlaces.constEnd())
        return nullptr;
    const auto i = index->constFind(Bloc);
    // The index was built from the same structure under the same nature, so the second lookup
    // needs no test.
    return i == index->constEnd() ? nullptr : &FStructures.constFind(Nature)->at(*i);
}
