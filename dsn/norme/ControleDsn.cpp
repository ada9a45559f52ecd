/*
 * Checks a DSN, given as text lines or as a block tree, against the norm held by TReferentielDsn,
 * and collects the deviations as a list of TResultat. ControlerLignes builds the tree through
 * Lire, hands it to ControlerArbre, then reports the line where reading stopped early.
 * ControlerArbre settles the nature of the declaration, fills one TContexte and starts
 * ControlerBloc, which recurses parent first and passes the rubrics to ControlerRubrique. Nesting
 * and block counts depend on the nature, so it has to be found before either can be judged.
 */
#include "dsn/norme/ControleDsn.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace ControleDsn {

namespace {

const QString BlocEnvoi = u"S10.G00.00"_s;
const QString BlocDeclaration = u"S20.G00.05"_s;
const QString RubriqueNature = u"S20.G00.05.001"_s;

// State shared by one run over one tree. The norm is held by reference, so it must outlive the
// run.
struct TContexte
{
    const TReferentielDsn &Referentiel;
    // Stays empty when the nature cannot be used; ControlerBloc then skips the placement and count
    // checks but still checks the rubrics.
    QString Nature;
    bool Fichier = false; // read from a file: messages give the line
    QHash<QString, QList<const TReferentielDsn::TPlaceBloc *>> PlacesParParent;
    QList<TResultat> Resultats;

    void Ajouter(const QString &Segment, const QString &Msg, qint64 CibleId, int Ligne)
    {
        TResultat r;
        r.Segment = Segment;
        r.SegmentCdc = Segment;
        // Ligne counts from 1, and 0 means that no line is known and no prefix is written. Msg is
        // inserted last, so a percent marker inside a quoted value is not replaced.
        r.Msg = Ligne > 0 ? u"Ligne %1 : %2"_s.arg(Ligne).arg(Msg) : Msg;
        r.CibleId = CibleId;
        r.Ligne = Ligne;
        Resultats << r;
    }
};

// Accepts "-12.50" and "7"; rejects "12,5", ".5", "+3" and the empty text.
bool EstNombre(const QString &Valeur)
{
    static const QRegularExpression nombre(u"^-?[0-9]+(\\.[0-9]+)?$"_s);
    return nombre.match(Valeur).hasMatch();
}

// "DDMMYYYY" of a day that exists; 0 when the text is not 8 digits, -1 when the day does not exist.
int LireDate(const QString &Valeur)
{
    static const QRegularExpression huitChiffres(u"^[0-9]{8}$"_s);
    if (!huitChiffres.match(Valeur).hasMatch())
        return 0;
    // QDate does the calendar check: "31022024" becomes year 2024, month 2, day 31, which is
    // invalid and gives -1.
    const QDate date(Valeur.mid(4, 4).toInt(), Valeur.mid(2, 2).toInt(), Valeur.left(2).toInt());
    return date.isValid() ? 1 : -1;
}

// Unknown code, missing closing apostrophe and too short a value each end the check, since the
// later tests would have nothing sound to work on. The other tests add up: one value can be too
// long, of the wrong type and outside the permitted values, and gives three messages.
void ControlerRubrique(TContexte &C, const TBlocDSN &Bloc, const TBlocDSN::TRubrique &R)
{
    // R.Ligne counts from 0, the messages from 1.
    const int ligne = C.Fichier ? R.Ligne + 1 : 0;
    const TReferentielDsn::TRubriqueNorme *norme = C.Referentiel.Rubrique(R.Code);
    if (!norme) {
        C.Ajouter(R.Code.isEmpty() ? Bloc.Bloc : R.Code,
                  u"La rubrique \"%1\" n'existe pas dans la norme %2."_s.arg(R.Code, C.Referentiel.Version()),
                  Bloc.CibleId, ligne);
        return;
    }
    if (!R.Valeur.endsWith(u'\'')) {
        C.Ajouter(R.Code, u"La valeur de la rubrique %1 n'est pas entre apostrophes."_s.arg(R.Code),
                  Bloc.CibleId, ligne);
        return;
    }
    const QString valeur = TBlocDSN::ValeurRubrique(R.Valeur);
    const auto erreur = [&](const QString &Msg) { C.Ajouter(R.Code, Msg, Bloc.CibleId, ligne); };
    // A LgMax of 0 or less means no upper limit.
    if (norme->LgMax > 0 && valeur.size() > norme->LgMax)
        erreur(u"La valeur \"%1\" de la rubrique %2 dépasse la longueur maximale (%3 caractères pour %4)."_s
                   .arg(valeur, R.Code)
                   .arg(norme->LgMax)
                   .arg(valeur.size()));
    if (valeur.size() < norme->LgMin) {
        erreur(valeur.isEmpty() ? u"La rubrique %1 est vide."_s.arg(R.Code)
                                : u"La valeur \"%1\" de la rubrique %2 est plus courte que le minimum (%3)."_s
                                      .arg(valeur, R.Code)
                                      .arg(norme->LgMin));
        return;
    }
    if (norme->Nature == u'N' && !EstNombre(valeur))
        erreur(u"La valeur \"%1\" de la rubrique %2 n'est pas un nombre."_s.arg(valeur, R.Code));
    else if (norme->Nature == u'D') {
        const int date = LireDate(valeur);
        if (date == 0)
            erreur(u"La valeur \"%1\" de la rubrique %2 n'est pas une date au format JJMMAAAA."_s.arg(
                valeur, R.Code));
        else if (date < 0)
            erreur(u"La date \"%1\" de la rubrique %2 n'existe pas."_s.arg(valeur, R.Code));
    }
    if (!norme->Datatype.isEmpty() && !C.Referentiel.ValeurPermise(norme->Datatype, valeur))
        erreur(u"La valeur \"%1\" de la rubrique %2 n'est pas une valeur permise par la norme."_s.arg(
            valeur, R.Code));
}

int LigneBloc(const TContexte &C, const TBlocDSN &Bloc)
{
    return C.Fichier ? Bloc.FLnDeb + 1 : 0;
}

void ControlerBloc(TContexte &C, const TBlocDSN &Bloc)
{
    // A block without rubrics is not written: it is as good as missing.
    if (Bloc.Rubriques.isEmpty())
        C.Ajouter(Bloc.Bloc, u"Le bloc %1 n'a aucune rubrique renseignée."_s.arg(Bloc.Bloc), Bloc.CibleId,
                  LigneBloc(C, Bloc));
    for (const TBlocDSN::TRubrique &r : Bloc.Rubriques)
        ControlerRubrique(C, Bloc, r);
    // The root has no parent to compare with, so only the blocks below it are tested for their
    // place.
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
    if (!C.Nature.isEmpty()) {
        // Counts the direct children by code and keeps the first of each, so that a message about
        // too many can point at a real block.
        QHash<QString, int> occurrences;
        QHash<QString, const TBlocDSN *> premiers;
        for (const auto &enfant : Bloc.BlocEnfants) {
            ++occurrences[enfant->Bloc];
            if (!premiers.contains(enfant->Bloc))
                premiers.insert(enfant->Bloc, enfant.get());
        }
        // Only the places the norm puts under this block are counted; a child that belongs
        // elsewhere is reported by its own placement check. A negative Max means no upper limit.
        // With Max 1 and three children, one message is given, at the first of them. Min applies
        // only once the block is present: an absent block is reported only if Obligatoire.
        for (const TReferentielDsn::TPlaceBloc *place : C.PlacesParParent.value(Bloc.Bloc)) {
            const int n = occurrences.value(place->Bloc);
            if (n == 0 && place->Obligatoire)
                C.Ajouter(place->Bloc,
                          u"Le bloc obligatoire %1 est absent sous le bloc %2."_s.arg(place->Bloc, Bloc.Bloc),
                          Bloc.CibleId, LigneBloc(C, Bloc));
            else if (place->Max >= 0 && n > place->Max) {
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

// Looks at direct children only and returns the first match, or null.
const TBlocDSN *BlocDeclarationDe(const TBlocDSN &Racine)
{
    for (const auto &enfant : Racine.BlocEnfants)
        if (enfant->Bloc == BlocDeclaration)
            return enfant.get();
    return nullptr;
}

} // namespace

QString ValeurDesLignes(const QStringList &Lignes, const QString &Rubrique)
{
    // The comma keeps a longer code that begins with the same text from matching. The line
    // S20.G00.05.001,'01' gives 01; the first matching line wins, and no match gives an empty
    // text.
    const QString prefixe = Rubrique + u","_s;
    for (const QString &ligne : Lignes)
        if (ligne.startsWith(prefixe)) {
            QString valeur = ligne.mid(prefixe.size());
            if (valeur.startsWith(u'\''))
                valeur.remove(0, 1);
            return valeur.endsWith(u'\'') ? valeur.chopped(1) : valeur;
        }
    return {};
}

TBlocDSN::TNidification Nidification(const TReferentielDsn &Referentiel, const QString &Nature)
{
    if (!Referentiel.NatureConnue(Nature))
        return {};
    // The returned function copies Nature but refers to Referentiel, which must live as long as
    // the function is used.
    return [&Referentiel, Nature](const QString &Parent, const QString &Enfant) {
        const TReferentielDsn::TPlaceBloc *place = Referentiel.Place(Nature, Enfant);
        return place && place->Parent == Parent;
    };
}

std::unique_ptr<TBlocDSN> Lire(const QStringList &Lignes, const TReferentielDsn &Referentiel)
{
    // The nature is taken from the raw lines because the tree that would hold it cannot be nested
    // without it.
    return TBlocDSN::DepuisLignes(Lignes, Nidification(Referentiel, ValeurDesLignes(Lignes, RubriqueNature)),
                                  TBlocDSN::mlRattacher);
}

QList<TResultat> ControlerArbre(const TBlocDSN &Racine, const TReferentielDsn &Referentiel)
{
    TContexte c{Referentiel, {}, Racine.NbLignes > 0, {}, {}};
    if (Racine.Bloc != BlocEnvoi) {
        c.Ajouter(Racine.Bloc,
                  u"Une DSN commence par le bloc %1, pas par \"%2\"."_s.arg(BlocEnvoi, Racine.Bloc),
                  Racine.CibleId, LigneBloc(c, Racine));
    }
    const TBlocDSN *declaration = BlocDeclarationDe(Racine);
    // Nature is copied into the context only when the root is the expected block and the norm
    // knows the nature; otherwise the walk below runs without structure checks.
    const QString nature =
        declaration ? TBlocDSN::ValeurRubrique(declaration->Valeur(RubriqueNature)) : QString();
    if (Racine.Bloc == BlocEnvoi && !declaration)
        c.Ajouter(BlocDeclaration, u"Le bloc obligatoire %1 est absent."_s.arg(BlocDeclaration),
                  Racine.CibleId, 0);
    else if (declaration && !Referentiel.NatureConnue(nature))
        c.Ajouter(RubriqueNature,
                  u"La nature de déclaration \"%1\" n'est pas décrite par la norme %2."_s.arg(
                      nature, Referentiel.Version()),
                  declaration->CibleId, LigneBloc(c, *declaration));
    else if (Racine.Bloc == BlocEnvoi)
        c.Nature = nature;
    // Groups the places by parent once, for a single lookup per block. The map keeps addresses, so
    // the list from Structure must stay in place until the walk ends.
    if (!c.Nature.isEmpty())
        for (const TReferentielDsn::TPlaceBloc &place : Referentiel.Structure(c.Nature))
            c.PlacesParParent[place.Parent] << &place;
    ControlerBloc(c, Racine);
    return c.Resultats;
}

QList<TResultat> ControlerLignes(const QStringList &Lignes, const TReferentielDsn &Referentiel)
{
    // The tree is dereferenced below without a null test, so empty input is answered here.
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
                .arg(ligne.left(80))
                .arg(Lignes.size() - racine->LnFin - 1);
        resultats << r;
    }
    return resultats;
}

// Nothing above sets TypeMsg, so whether those results count depends on the value a new TResultat
// carries.
qsizetype NbErreurs(const QList<TResultat> &Resultats)
{
    return std::count_if(Resultats.begin(), Resultats.end(),
                         [](const TResultat &r) { return r.TypeMsg == tmErreur; });
}

} // namespace ControleDsn
