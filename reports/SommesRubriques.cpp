/*
 * Adds up amounts, or picks the first non-zero one, over ranges of rubriques, for payslip lines
 * held as record texts or as numbers. The overloads of Nombre, Rubrique and Montant hide the
 * difference between the two kinds of lines, so each calculation is written once as a template.
 * Debut finds where a range starts, Parcourir walks on from there and hands the amounts to a
 * lambda, and the public functions differ mainly in what that lambda does. The walk relies on the
 * ascending order of the rubriques. The only state kept between calls is the two fixed rubrique
 * lists, built on first use.
 */
#include "reports/SommesRubriques.h"

#include "base/Exception.h"
#include "base/ListeEnregistrement.h"

using namespace Qt::StringLiterals;

namespace {

int Nombre(const TListeEnregistrement &Liste)
{
    return Liste.Count();
}

int Nombre(const TLignesMontants &Lignes)
{
    return int(Lignes.size());
}

int Rubrique(const TLignesMontants &Lignes, int Ligne)
{
    return Lignes[std::size_t(Ligne)].Rubrique;
}

// Colonne is the field's position in a record, not an index into the amounts: 14 reads the second
// amount. A column outside 13 to 19 makes the array's at() throw.
Currency Montant(const TLignesMontants &Lignes, int Ligne, int Colonne)
{
    return Lignes[std::size_t(Ligne)].Montant(Colonne);
}

int Rubrique(const TListeEnregistrement &Liste, int Ligne)
{
    // An empty text fails the conversion and raises, whereas Montant reads an empty text as zero.
    bool ok = false;
    const QString texte = Liste.LElements(Ligne).value(ColonnesLigneBulletin::Rubrique);
    const int r = texte.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(u"'%1' n'est pas un nombre entier valide"_s.arg(texte));
    return r;
}

// The amounts are texts of the table's fields: the decimal comma of the program or a point.
Currency Montant(const TListeEnregistrement &Liste, int Ligne, int Colonne)
{
    QString texte = Liste.LElements(Ligne).value(Colonne).trimmed();
    if (texte.isEmpty())
        return Currency();
    texte.replace(u',', u'.');
    bool ok = false;
    const double v = texte.toDouble(&ok);
    if (!ok)
        throw EConvertError(
            u"'%1' n'est pas une valeur numérique valide"_s.arg(Liste.LElements(Ligne).value(Colonne)));
    return Currency::FromDouble(v);
}

// The first record of the lowest rubrique of the range present, -1 when none: one pass over the list
// gives what looking each rubrique of the range up in turn would.
template<class TLignes>
int Debut(const TLignes &Liste, int De, int A)
{
    int debut = -1;
    int plusBasse = 0;
    for (int i = 0; i < Nombre(Liste); ++i) {
        // The pass never stops early, so a rubrique text that is no number raises even when its
        // record lies outside the range.
        const int r = Rubrique(Liste, i);
        // The strict comparison keeps the earliest of several records of the same rubrique. For
        // 2102, 2100, 2100 and the range 2100 to 2199 the result is index 1. The test on debut
        // lets the first match in before plusBasse means anything.
        if (r >= De && r <= A && (debut < 0 || r < plusBasse)) {
            debut = i;
            plusBasse = r;
        }
    }
    return debut;
}

// Calls Visiter with each walked value until it answers false.
template<class TLignes, class F>
void Parcourir(const TLignes &Liste, int Colonne, int De, int A, F &&Visiter)
{
    const int n = Nombre(Liste);
    if (n == 0 || De > A)
        return;
    // Only the upper bound is tested here: it is the ascending order that keeps rubriques below De
    // out once the walk has started. With 2100, 2103, 2200 and the range 2101 to 2199, it starts
    // at index 1 and stops at 2200. A -1 from Debut skips the loop.
    for (int i = Debut(Liste, De, A); i >= 0 && i < n && Rubrique(Liste, i) <= A; ++i)
        if (!Visiter(Montant(Liste, i, Colonne)))
            return;
}

} // namespace

TFourchette Fourchette(int Debut, int Fin)
{
    return TFourchette{Debut, Fin};
}

// The lambda never asks to stop, so the walk runs to the end of the range. A range without records
// gives zero.
template<class TLignes>
Currency SommerFourchette(const TLignes &Liste, int Colonne, int Debut, int Fin)
{
    Currency s;
    Parcourir(Liste, Colonne, Debut, Fin, [&](Currency V) {
        s += V;
        return true;
    });
    return s;
}

template<class TLignes>
Currency SommerNegatifsFourchette(const TLignes &Liste, int Colonne, int Debut, int Fin)
{
    Currency s;
    Parcourir(Liste, Colonne, Debut, Fin, [&](Currency V) {
        if (V < Currency())
            s += V;
        return true;
    });
    return s;
}

template<class TLignes>
Currency SommerPositifsFourchette(const TLignes &Liste, int Colonne, int Debut, int Fin)
{
    Currency s;
    Parcourir(Liste, Colonne, Debut, Fin, [&](Currency V) {
        if (V > Currency())
            s += V;
        return true;
    });
    return s;
}

// Adds every walked record of the rubrique, where Cumuler takes one value per rubrique.
template<class TLignes>
Currency SommerRubrique(const TLignes &Liste, int Colonne, int Rubrique)
{
    return SommerFourchette(Liste, Colonne, Rubrique, Rubrique);
}

// A rubrique given twice is counted twice, and each entry costs its own search of the list.
template<class TLignes>
Currency SommerRubriques(const TLignes &Liste, int Colonne, const QList<int> &Rubriques)
{
    Currency s;
    for (int r : Rubriques)
        s += SommerRubrique(Liste, Colonne, r);
    return s;
}

template<class TLignes>
Currency PremiereValeurFourchette(const TLignes &Liste, int Colonne, int Debut, int Fin)
{
    Currency v;
    // The walk goes on only while the value is zero: 0, 12.50, 8 gives 12.50, and the 8 is never
    // converted.
    Parcourir(Liste, Colonne, Debut, Fin, [&](Currency V) {
        v = V;
        return V == Currency();
    });
    return v;
}

// The order of Rubriques sets the priority, not the order of the records: a later rubrique is
// looked at only when the earlier ones gave zero.
template<class TLignes>
Currency PremiereValeurRubriques(const TLignes &Liste, int Colonne, const QList<int> &Rubriques)
{
    for (int r : Rubriques) {
        const Currency v = PremiereValeurFourchette(Liste, Colonne, r, r);
        if (v != Currency())
            return v;
    }
    return Currency();
}

template<class TLignes>
Currency PremiereValeurFourchettes(const TLignes &Liste, int Colonne, const QList<TFourchette> &Fourchettes)
{
    for (const TFourchette &f : Fourchettes) {
        const Currency v = PremiereValeurFourchette(Liste, Colonne, f.Debut, f.Fin);
        if (v != Currency())
            return v;
    }
    return Currency();
}

const QList<int> &RubriquesBrutSS()
{
    static const QList<int> l = [] {
        QList<int> r{2100, 2102, 2103, 2104, 2106, 2107, 2108, 2109};
        // The two loops leave out 2190.
        for (int i = 2179; i <= 2189; ++i)
            r << i;
        for (int i = 2191; i <= 2199; ++i)
            r << i;
        r << 2176 << 2177 << 2243 << 2331 << 2333 << 2335 << 2337 << 2340 << 2342 << 2344;
        return r;
    }();
    return l;
}

const QList<int> &RubriquesPlafondSS()
{
    static const QList<int> l = [] {
        QList<int> r;
        for (int i = 2200; i <= 2209; ++i)
            r << i;
        r << 2213 << 2244;
        // Here the loops leave out 2290.
        for (int i = 2279; i <= 2289; ++i)
            r << i;
        for (int i = 2291; i <= 2299; ++i)
            r << i;
        r << 2276 << 2332 << 2333 << 2334 << 2336 << 2338 << 2341 << 2343 << 2345;
        return r;
    }();
    return l;
}

namespace {

// With 0, 50, 30 for one rubrique and 20 for another, the result is 70, where SommerRubriques
// would give 100.
template<class TLignes>
Currency Cumuler(const TLignes &Liste, int Colonne, const QList<int> &Rubriques)
{
    Currency s;
    for (int r : Rubriques)
        s += PremiereValeurFourchette(Liste, Colonne, r, r);
    return s;
}

} // namespace

template<class TLignes>
Currency CumulerPremieresValeursBrutSS(const TLignes &Liste, int Colonne)
{
    return Cumuler(Liste, Colonne, RubriquesBrutSS());
}

template<class TLignes>
Currency CumulerPremieresValeursPlafondSS(const TLignes &Liste, int Colonne)
{
    return Cumuler(Liste, Colonne, RubriquesPlafondSS());
}

Currency Pourcentage(Currency Base, Currency Taux)
{
    // Both raw values carry the scale, so dividing once by it and by 100 gives a raw result again.
    // The product of two 64-bit values needs 128 bits.
    const __int128 n = __int128(Base.Raw()) * Taux.Raw();
    const __int128 d = __int128(Currency::Scale) * 100;
    __int128 q = n / d;
    __int128 r = n % d;
    // C++ division truncates towards zero. Moving a negative remainder up to a positive one makes
    // q the floor, so the single half test below serves both signs: -2.5 becomes -3 with a half
    // left, and, -3 being odd, rounds to -2.
    if (r < 0) {
        q -= 1;
        r += d;
    }
    if (2 * r > d || (2 * r == d && q % 2 != 0))
        q += 1;
    return Currency::FromRaw(qint64(q));
}

// Both kinds of lines, the texts of a record list and the numbers read from the server.
#define QEL_SOMMES_RUBRIQUES(TLignes)                                                                        \
    template Currency SommerFourchette(const TLignes &, int, int, int);                                      \
    template Currency SommerNegatifsFourchette(const TLignes &, int, int, int);                              \
    template Currency SommerPositifsFourchette(const TLignes &, int, int, int);                              \
    template Currency SommerRubrique(const TLignes &, int, int);                                             \
    template Currency SommerRubriques(const TLignes &, int, const QList<int> &);                             \
    template Currency PremiereValeurFourchette(const TLignes &, int, int, int);                              \
    template Currency PremiereValeurRubriques(const TLignes &, int, const QList<int> &);                     \
    template Currency PremiereValeurFourchettes(const TLignes &, int, const QList<TFourchette> &);           \
    template Currency CumulerPremieresValeursBrutSS(const TLignes &, int);                                   \
    template Currency CumulerPremieresValeursPlafondSS(const TLignes &, int);
// The template bodies are in this file only, so a template missing from the macro would fail to
// link when called from elsewhere.
QEL_SOMMES_RUBRIQUES(TListeEnregistrement)
QEL_SOMMES_RUBRIQUES(TLignesMontants)
#undef QEL_SOMMES_RUBRIQUES
