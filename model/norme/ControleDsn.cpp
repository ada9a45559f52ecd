/*
 * Checks a DSN against the norm's reference data and returns one result for each anomaly found.
 * ControlerLignes reads the lines into a tree, using the nesting of the declared nature, and
 * passes it to ControlerArbre, which also accepts a tree built in memory. One TContexte travels
 * through the recursive checks, carrying the nature, the expected places and the growing result
 * list. The nature must be settled before ControlerBloc runs, since an empty one turns off the
 * checks on the place and number of blocks. Anomalies in the content are reported, not thrown;
 * bytes in a wide encoding raise an exception.
 */
#include "model/norme/ControleDsn.h"

#include "base/Exception.h"

#include <QDate>
#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace ControleDsn {

namespace {

const QString BlocEnvoi = u"S10.G00.00"_s;
const QString BlocDeclaration = u"S20.G00.05"_s;
// Looked up twice: in the raw lines, to choose the nesting rule before a tree exists, then in the
// tree, to choose the checks.
const QString RubriqueNature = u"S20.G00.05.001"_s;
const QString BlocTotaux = u"S90.G00.90"_s;
const QString RubriqueNbRubriques = u"S90.G00.90.001"_s;
const QString RubriqueNbDeclarations = u"S90.G00.90.002"_s;
// A value quoted in a message keeps this many characters.
constexpr qsizetype LongueurCitee = 60;
// A rubric whose maximum length the controls do not give still holds no more than this: the norm's
// longest values are far shorter.
constexpr qsizetype LongueurSansMaximum = 255;

// State shared by the checks of one tree. It is filled by position in ControlerArbre, so the order
// of the fields matters. PlacesParParent only borrows the reference data's entries, which must
// stay in place until the walk is over.
struct TContexte
{
    const TReferentielDsn &Referentiel;
    QString Nature;
    bool Fichier = false; // read from a file: messages give the line
    QHash<QString, QList<const TReferentielDsn::TPlaceBloc *>> PlacesParParent;
    QList<TResultat> Resultats;

    // Ligne counts from 1, and 0 means that there is no line to name. TypeMsg is not set here, so
    // NbErreurs sees the value a new TResultat has.
    void Ajouter(const QString &Segment, const QString &Msg, qint64 CibleId, int Ligne)
    {
        TResultat r;
        r.Segment = Segment;
        r.SegmentCdc = Segment;
        // The message is inserted last, so a percent sign in a quoted value is not taken for a
        // placeholder.
        r.Msg = Ligne > 0 ? u"Ligne %1 : %2"_s.arg(Ligne).arg(Msg) : Msg;
        r.CibleId = CibleId;
        r.Ligne = Ligne;
        Resultats << r;
    }
};

bool EstChiffre(QChar C)
{
    // Only 0 to 9: QChar::isDigit would also accept the digits of other scripts.
    return C >= u'0' && C <= u'9';
}

// Digits, an optional leading minus and at most one decimal point between digits.
bool EstNombre(QStringView Valeur)
{
    if (Valeur.startsWith(u'-'))
        Valeur = Valeur.mid(1);
    const qsizetype point = Valeur.indexOf(u'.');
    const QStringView entiere = point < 0 ? Valeur : Valeur.left(point);
    const QStringView decimale = point < 0 ? QStringView() : Valeur.mid(point + 1);
    const auto chiffres = [](QStringView T) {
        return !T.isEmpty() && std::all_of(T.begin(), T.end(), EstChiffre);
    };
    // Both sides of a point need a digit: "-12.5" passes, while "12.", ".5", "-" and the empty
    // text fail. "1.2.3" fails because its decimal part, "2.3", still holds a point.
    return chiffres(entiere) && (point < 0 || chiffres(decimale));
}

// "DDMMYYYY" of a day that exists; 0 when the text is not 8 digits, -1 when the day does not exist.
int LireDate(const QString &Valeur)
{
    if (Valeur.size() != 8 || !std::all_of(Valeur.begin(), Valeur.end(), EstChiffre))
        return 0;
    // "31022024" is read as day 31, month 2, year 2024: eight digits but no such day, hence -1
    // rather than 0, which lets the caller word the two cases differently.
    const QDate date(Valeur.mid(4, 4).toInt(), Valeur.mid(2, 2).toInt(), Valeur.left(2).toInt());
    return date.isValid() ? 1 : -1;
}

// An unknown code, a missing apostrophe or a value that is too short ends the checks, as later
// messages would only follow from the first. Past these, one value can give several results, for
// instance too long and also not a number.
void ControlerRubrique(TContexte &C, const TBlocDSN &Bloc, const TBlocDSN::TRubrique &R)
{
    const int ligne = C.Fichier ? R.Ligne + 1 : 0;
    const TReferentielDsn::TRubriqueNorme *norme = C.Referentiel.Rubrique(R.Code);
    if (!norme) {
        // A line without a comma has an empty code, so the result is filed under its block.
        C.Ajouter(R.Code.isEmpty() ? Bloc.Bloc : R.Code,
                  u"La rubrique \"%1\" n'existe pas dans la norme %2."_s.arg(Abreger(R.Code),
                                                                             C.Referentiel.Version()),
                  Bloc.CibleId, ligne);
        return;
    }
    // Reading removes the first apostrophe it meets, so 'ABC and ABC' both end up stored as ABC:
    // testing the end finds either one missing.
    if (!R.Valeur.endsWith(u'\'')) {
        C.Ajouter(R.Code, u"La valeur de la rubrique %1 n'est pas entre apostrophes."_s.arg(R.Code),
                  Bloc.CibleId, ligne);
        return;
    }
    const QString valeur = TBlocDSN::ValeurRubrique(R.Valeur);
    const QString citee = Abreger(valeur);
    const auto erreur = [&](const QString &Msg) { C.Ajouter(R.Code, Msg, Bloc.CibleId, ligne); };
    const qsizetype lgMax = norme->LgMax > 0 ? norme->LgMax : LongueurSansMaximum;
    if (valeur.size() > lgMax)
        erreur(
            u"La valeur \"%1\" de la rubrique %2 dépasse la longueur maximale : %3 caractères où %4 au plus "
            "sont permis."_s.arg(citee, R.Code)
                .arg(valeur.size())
                .arg(lgMax));
    if (valeur.size() < norme->LgMin) {
        erreur(valeur.isEmpty() ? u"La rubrique %1 est vide."_s.arg(R.Code)
                                : u"La valeur \"%1\" de la rubrique %2 est plus courte que le minimum (%3)."_s
                                      .arg(citee, R.Code)
                                      .arg(norme->LgMin));
        return;
    }
    if (norme->Nature == u'N' && !EstNombre(valeur))
        erreur(u"La valeur \"%1\" de la rubrique %2 n'est pas un nombre."_s.arg(citee, R.Code));
    else if (norme->Nature == u'D') {
        const int date = LireDate(valeur);
        if (date == 0)
            erreur(u"La valeur \"%1\" de la rubrique %2 n'est pas une date au format JJMMAAAA."_s.arg(
                citee, R.Code));
        else if (date < 0)
            erreur(u"La date \"%1\" de la rubrique %2 n'existe pas."_s.arg(citee, R.Code));
    }
    // Independent of the nature test above, so a badly formed date with a list of permitted values
    // can be reported twice.
    if (!norme->Datatype.isEmpty() && !C.Referentiel.ValeurPermise(norme->Datatype, valeur))
        erreur(u"La valeur \"%1\" de la rubrique %2 n'est pas une valeur permise par la norme."_s.arg(
            citee, R.Code));
}

int LigneBloc(const TContexte &C, const TBlocDSN &Bloc)
{
    // FLnDeb counts from 0, messages from 1. A tree built in memory gives 0, which leaves the line
    // out of the message.
    return C.Fichier ? Bloc.FLnDeb + 1 : 0;
}

// Checks the block itself, then its place under its parent, then the number of its children, and
// last goes down into each child. Messages about a block therefore come before those about its
// descendants.
void ControlerBloc(TContexte &C, const TBlocDSN &Bloc)
{
    // A block without rubrics is not written: it is as good as missing.
    if (Bloc.Rubriques.isEmpty())
        C.Ajouter(Bloc.Bloc, u"Le bloc %1 n'a aucune rubrique renseignée."_s.arg(Bloc.Bloc), Bloc.CibleId,
                  LigneBloc(C, Bloc));
    for (const TBlocDSN::TRubrique &r : Bloc.Rubriques)
        ControlerRubrique(C, Bloc, r);
    // Rubrics the norm requires in a block that is itself optional, which the norm's tables here do not
    // mark: a contact without its type would leave unnoticed, the editing grid keeping no code typed
    // outside its list.
    static const QHash<QString, QStringList> exigees = {{u"S20.G00.07"_s, {u"S20.G00.07.004"_s}}};
    // A block code that is not in the table gives an empty list, so nothing is required of it.
    for (const QString &code : exigees.value(Bloc.Bloc))
        if (std::none_of(Bloc.Rubriques.cbegin(), Bloc.Rubriques.cend(),
                         [&](const TBlocDSN::TRubrique &R) { return R.Code == code; })) {
            const TReferentielDsn::TRubriqueNorme *norme = C.Referentiel.Rubrique(code);
            C.Ajouter(code,
                      u"La rubrique obligatoire %1%2 est absente du bloc %3."_s.arg(
                          code, norme ? u" ("_s + norme->Libelle + u')' : QString(), Bloc.Bloc),
                      Bloc.CibleId, LigneBloc(C, Bloc));
        }
    // The root has no parent to compare with; ControlerArbre checks its code. A block that reading
    // attached under the wrong parent is named here.
    if (!C.Nature.isEmpty() && Bloc.BlocParent) {
        const TReferentielDsn::TPlaceBloc *place = C.Referentiel.Place(C.Nature, Bloc.Bloc);
        if (!place)
            C.Ajouter(
                Bloc.Bloc,
                u"Le bloc %1 n'a pas sa place dans une déclaration de nature %2."_s.arg(Bloc.Bloc, C.Nature),
                Bloc.CibleId, LigneBloc(C, Bloc));
        else if (place->Parent != Bloc.BlocParent->Bloc)
            C.Ajouter(Bloc.Bloc,
                      u"Le bloc %1 doit figurer sous le bloc %2, pas sous le bloc %3."_s.arg(
                          Bloc.Bloc, place->Parent, Bloc.BlocParent->Bloc),
                      Bloc.CibleId, LigneBloc(C, Bloc));
    }
    // Children are counted by code, and only the codes the norm places under this block are then
    // looked at. A misplaced child does not count here, and its proper parent can still be
    // reported as lacking it.
    if (!C.Nature.isEmpty()) {
        QHash<QString, int> occurrences;
        QHash<QString, const TBlocDSN *> premiers;
        for (const auto &enfant : Bloc.BlocEnfants) {
            ++occurrences[enfant->Bloc];
            if (!premiers.contains(enfant->Bloc))
                premiers.insert(enfant->Bloc, enfant.get());
        }
        for (const TReferentielDsn::TPlaceBloc *place : C.PlacesParParent.value(Bloc.Bloc)) {
            const int n = occurrences.value(place->Bloc);
            // A missing totals block is a file cut short, which the totals' control says.
            if (n == 0 && place->Obligatoire && place->Bloc == BlocTotaux)
                continue;
            // Min matters only once the block is present: with n at 0, only Obligatoire leads to a
            // message. A negative Max means no upper limit.
            if (n == 0 && place->Obligatoire)
                C.Ajouter(place->Bloc,
                          u"Le bloc obligatoire %1 est absent sous le bloc %2."_s.arg(place->Bloc, Bloc.Bloc),
                          Bloc.CibleId, LigneBloc(C, Bloc));
            else if (place->Max >= 0 && n > place->Max) {
                // Never null, as n is above a Max of at least 0. Three blocks where one is allowed
                // give a single message, placed on the first of the three.
                const TBlocDSN *premier = premiers.value(place->Bloc);
                C.Ajouter(place->Bloc,
                          u"Le bloc %1 figure %2 fois sous le bloc %3, %4 au plus."_s.arg(place->Bloc)
                              .arg(n)
                              .arg(Bloc.Bloc)
                              .arg(place->Max),
                          premier->CibleId, LigneBloc(C, *premier));
            } else if (n > 0 && n < place->Min)
                C.Ajouter(place->Bloc,
                          u"Le bloc %1 figure %2 fois sous le bloc %3, %4 au moins."_s.arg(place->Bloc)
                              .arg(n)
                              .arg(Bloc.Bloc)
                              .arg(place->Min),
                          Bloc.CibleId, LigneBloc(C, Bloc));
        }
    }
    for (const auto &enfant : Bloc.BlocEnfants)
        ControlerBloc(C, *enfant);
}

qsizetype NbRubriques(const TBlocDSN &Bloc)
{
    // Counted from the root, this includes the rubrics of the totals block itself, as well as
    // those with unknown codes.
    qsizetype n = Bloc.Rubriques.size();
    for (const auto &enfant : Bloc.BlocEnfants)
        n += NbRubriques(*enfant);
    return n;
}

// The totals block closes the sending: its absence, or that of one of its totals, is a file cut
// short; each total must be the tree's own count.
void ControlerTotaux(TContexte &C, const TBlocDSN &Racine)
{
    // Only direct children of the root are looked at. Should several totals blocks stand there,
    // the last one is kept.
    const TBlocDSN *totaux = nullptr;
    qsizetype nbDeclarations = 0;
    for (const auto &enfant : Racine.BlocEnfants) {
        if (enfant->Bloc == BlocTotaux)
            totaux = enfant.get();
        else if (enfant->Bloc == BlocDeclaration)
            ++nbDeclarations;
    }
    if (!totaux) {
        C.Ajouter(
            BlocTotaux,
            u"Fichier incomplet : le bloc des totaux %1 est absent, la DSN s'arrête avant sa fin."_s.arg(
                BlocTotaux),
            Racine.CibleId, 0);
        // Without the block there is nothing to compare, and its two rubrics would only repeat the
        // same message.
        return;
    }
    // The references point to constants of the namespace, which outlive the array.
    const struct
    {
        const QString &Rubrique;
        QString Libelle;
        qsizetype Trouve;
    } totauxAttendus[] = {
        {RubriqueNbRubriques, u"nombre total de rubriques"_s, NbRubriques(Racine)},
        {RubriqueNbDeclarations, u"nombre de DSN"_s, nbDeclarations},
    };
    for (const auto &t : totauxAttendus) {
        const TBlocDSN::TRubrique *rubrique = nullptr;
        for (const TBlocDSN::TRubrique &r : totaux->Rubriques)
            if (r.Code == t.Rubrique)
                rubrique = &r;
        if (!rubrique) {
            C.Ajouter(t.Rubrique,
                      u"Fichier incomplet : la rubrique %1 (%2) est absente du bloc des totaux."_s.arg(
                          t.Rubrique, t.Libelle),
                      totaux->CibleId, LigneBloc(C, *totaux));
            // Goes on to the other total, so both are reported when both are absent.
            continue;
        }
        const QString declare = TBlocDSN::ValeurRubrique(rubrique->Valeur);
        bool nombre = false;
        // Compared as numbers, so "0012" agrees with a count of 12. If the block announces 120 and
        // the tree holds 118, the message gives both figures.
        const qlonglong n = declare.toLongLong(&nombre);
        // A total that is no number is the rubric control's to report.
        if (!nombre || n == t.Trouve)
            continue;
        C.Ajouter(
            t.Rubrique,
            u"La rubrique %1 (%2) annonce %3, la DSN en compte %4."_s.arg(t.Rubrique, t.Libelle, declare)
                .arg(t.Trouve),
            totaux->CibleId, C.Fichier ? rubrique->Ligne + 1 : 0);
    }
}

// The first declaration under the root, or null. Its nature governs the checks of the whole tree,
// later declarations included.
const TBlocDSN *BlocDeclarationDe(const TBlocDSN &Racine)
{
    for (const auto &enfant : Racine.BlocEnfants)
        if (enfant->Bloc == BlocDeclaration)
            return enfant.get();
    return nullptr;
}

} // namespace

QString Abreger(const QString &Valeur)
{
    if (Valeur.size() <= LongueurCitee)
        return Valeur;
    // A character of two units is never cut in half.
    const qsizetype n = Valeur.at(LongueurCitee - 1).isHighSurrogate() ? LongueurCitee - 1 : LongueurCitee;
    return Valeur.left(n) + u'…';
}

QStringList LignesDuFichier(const QByteArray &Octets, const QString &NomFichier)
{
    // Stricter than LignesDepuisOctets, which decodes UTF-16 or UTF-32 text that has its mark:
    // here both are refused, marked or not, and the message names the file.
    const QString large = TBlocDSN::EncodageLarge(Octets);
    if (!large.isEmpty())
        throw EConvertError(u"Le fichier DSN %1 n'est pas un texte d'un octet par caractère (%2) et ne peut "
                            "être contrôlé : une DSN s'écrit en ANSI ou en UTF-8."_s.arg(NomFichier, large));
    return TBlocDSN::LignesDepuisOctets(Octets);
}

QStringList LireFichier(const QString &NomFichier)
{
    return LignesDuFichier(TBlocDSN::ChargerOctets(NomFichier), NomFichier);
}

QString ValeurDesLignes(const QStringList &Lignes, const QString &Rubrique)
{
    // The comma makes the code match whole, so a longer code with the same beginning is passed
    // over.
    const QString prefixe = Rubrique + u","_s;
    for (const QString &ligne : Lignes)
        if (ligne.startsWith(prefixe)) {
            QString valeur = ligne.mid(prefixe.size());
            // Either apostrophe may be missing: the nature must be readable even from a line that
            // the checks will later report.
            if (valeur.startsWith(u'\''))
                valeur.remove(0, 1);
            return valeur.endsWith(u'\'') ? valeur.chopped(1) : valeur;
        }
    return {};
}

TBlocDSN::TNidification Nidification(const TReferentielDsn &Referentiel, const QString &Nature)
{
    // The empty function sends TBlocDSN back to its fixed table, so a file of unknown nature still
    // gives a tree.
    if (!Referentiel.NatureConnue(Nature))
        return {};
    // Nature is copied but Referentiel is held by reference, and each block of the tree keeps a
    // copy of this function: the reference data must outlive it.
    return [&Referentiel, Nature](const QString &Parent, const QString &Enfant) {
        const TReferentielDsn::TPlaceBloc *place = Referentiel.Place(Nature, Enfant);
        return place && place->Parent == Parent;
    };
}

std::unique_ptr<TBlocDSN> Lire(const QStringList &Lignes, const TReferentielDsn &Referentiel)
{
    // Misplaced blocks are attached rather than ending the reading, which lets ControlerBloc
    // report them and go on with what follows.
    return TBlocDSN::DepuisLignes(Lignes, Nidification(Referentiel, ValeurDesLignes(Lignes, RubriqueNature)),
                                  TBlocDSN::mlRattacher);
}

QList<TResultat> ControlerArbre(const TBlocDSN &Racine, const TReferentielDsn &Referentiel)
{
    // NbLignes is set only when lines are loaded, so it tells a tree read from a file from one
    // built in memory.
    TContexte c{Referentiel, {}, Racine.NbLignes > 0, {}, {}};
    if (Racine.Bloc != BlocEnvoi) {
        c.Ajouter(Racine.Bloc,
                  u"Une DSN commence par le bloc %1, pas par \"%2\"."_s.arg(BlocEnvoi, Racine.Bloc),
                  Racine.CibleId, LigneBloc(c, Racine));
    }
    const TBlocDSN *declaration = BlocDeclarationDe(Racine);
    const QString nature =
        declaration ? TBlocDSN::ValeurRubrique(declaration->Valeur(RubriqueNature)) : QString();
    // One case at most applies. Nature is set only for a root of the right code with a declaration
    // of known nature; otherwise it stays empty, and only the rubrics and the blocks' own content
    // are checked.
    if (Racine.Bloc == BlocEnvoi && !declaration)
        c.Ajouter(BlocDeclaration, u"Le bloc obligatoire %1 est absent."_s.arg(BlocDeclaration),
                  Racine.CibleId, 0);
    else if (declaration && !Referentiel.NatureConnue(nature))
        c.Ajouter(RubriqueNature,
                  u"La nature de déclaration \"%1\" n'est pas décrite par la norme %2."_s.arg(
                      Abreger(nature), Referentiel.Version()),
                  declaration->CibleId, LigneBloc(c, *declaration));
    else if (Racine.Bloc == BlocEnvoi)
        c.Nature = nature;
    // Grouped by parent once, so that ControlerBloc need not go through the whole structure again
    // for each block.
    if (!c.Nature.isEmpty())
        for (const TReferentielDsn::TPlaceBloc &place : Referentiel.Structure(c.Nature))
            c.PlacesParParent[place.Parent] << &place;
    ControlerBloc(c, Racine);
    if (Racine.Bloc == BlocEnvoi)
        ControlerTotaux(c, Racine);
    return c.Resultats;
}

QList<TResultat> ControlerLignes(const QStringList &Lignes, const TReferentielDsn &Referentiel)
{
    // Answered here because DepuisLignes throws on an empty list.
    if (Lignes.isEmpty()) {
        TResultat vide;
        vide.Segment = vide.SegmentCdc = BlocEnvoi;
        vide.Msg = u"Le fichier DSN est vide."_s;
        return {vide};
    }
    const std::unique_ptr<TBlocDSN> racine = Lire(Lignes, Referentiel);
    QList<TResultat> resultats = ControlerArbre(*racine, Referentiel);
    if (racine->LnFin < Lignes.size()) {
        const QString &ligne = Lignes.at(racine->LnFin);
        TResultat r;
        r.Segment = r.SegmentCdc = ligne.section(u',', 0, 0);
        r.Ligne = racine->LnFin + 1;
        r.Msg =
            u"Ligne %1 : la lecture s'arrête sur \"%2\" ; cette ligne et les %3 suivantes ne sont pas lues."_s
                .arg(r.Ligne)
                .arg(Abreger(ligne))
                .arg(Lignes.size() - racine->LnFin - 1);
        resultats << r;
    }
    return resultats;
}

qsizetype NbErreurs(const QList<TResultat> &Resultats)
{
    // Results of another type stay in the list but are not counted.
    return std::count_if(Resultats.begin(), Resultats.end(),
                         [](const TResultat &r) { return r.TypeMsg == tmErreur; });
}

} // namespace ControleDsn
