/*
 * Exercises a list entity that keeps dated values in one text, "date=value;date=value", and turns
 * that text into an item list when DictionnaireDateValeurs is called. Control goes both ways: the
 * text is parsed into items, and a change to an item or to the list is written back into the text
 * and raises the list's modified flag. Most cases start from Liste, which yields an unmodified
 * entity, and compare through Valeurs. The remaining cases cover copies, refused input and the
 * change callback of a single item.
 */
#include "model/entities/ListeDeclarationModifContrat.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TDateTime Jour(int a, int m, int j)
{
    return DateSerial::EncodeDate(a, m, j);
}

// The setters run between Initialiser(true) and Initialiser(false), so loading does not count as a
// change. Tests that check EstModifie depend on this starting state.
std::unique_ptr<TListeDeclarationModifContrat> Liste(const QString &rubrique, const QString &texte)
{
    auto liste = std::make_unique<TListeDeclarationModifContrat>();
    liste->Initialiser(true);
    liste->SetRubrique(rubrique);
    liste->SetDateValeurs(texte);
    liste->Initialiser(false);
    return liste;
}

// With this rubric, values stay as written. With RubriqueDate, a value that is a date is stored as
// yyyymmdd and shown as dd/mm/yyyy.
const QString TexteLibre = TListeDeclarationModifContrat::RubriqueTexteLibre.toString();
const QString RubriqueDate = u"S21.G00.41.001"_s;

// The (date, value) pairs of the built list.
QList<std::pair<TDateTime, QString>> Valeurs(TListeDeclarationModifContrat &liste)
{
    // The pairs are copies, so the result stays usable when the list is a temporary, as in
    // Valeurs(*Liste(...)).
    QList<std::pair<TDateTime, QString>> valeurs;
    for (const TDateValeur *item : *liste.DictionnaireDateValeurs())
        valeurs.append({item->Date(), item->Valeur()});
    return valeurs;
}

} // namespace

TEST(ListeDeclarationModifContrat, TexteLibreLuEtReecrit)
{
    auto liste = Liste(TexteLibre, u"20240101=X;20240301=Y"_s);
    EXPECT_EQ(Valeurs(*liste),
              (QList<std::pair<TDateTime, QString>>{{Jour(2024, 1, 1), u"X"_s}, {Jour(2024, 3, 1), u"Y"_s}}));
    EXPECT_FALSE(liste->EstModifie()); // reading builds, it changes nothing

    // The item is changed directly, not through the list, yet the list's text and flag must
    // follow.
    liste->DictionnaireDateValeurs()->Items(1)->SetValeur(u"Y2"_s);
    EXPECT_EQ(liste->DateValeurs(), u"20240101=X;20240301=Y2"_s);
    EXPECT_TRUE(liste->EstModifie());
    // Changing the date rewrites only the part before "=": the value X and the position of the
    // entry stay.
    liste->DictionnaireDateValeurs()->Items(0)->SetDate(Jour(2023, 12, 1));
    EXPECT_EQ(liste->DateValeurs(), u"20231201=X;20240301=Y2"_s);
}

TEST(ListeDeclarationModifContrat, ValeursDatees)
{
    auto liste = Liste(RubriqueDate, u"20240101=20231215"_s);
    EXPECT_EQ(Valeurs(*liste), (QList<std::pair<TDateTime, QString>>{{Jour(2024, 1, 1), u"15/12/2023"_s}}));
    // The displayed 15/12/2023 is turned back into 20231215, so building the text returns what was
    // read.
    EXPECT_EQ(liste->ConstruireTexteDateValeurs(), u"20240101=20231215"_s);

    TDateValeur *item = liste->DictionnaireDateValeurs()->Items(0);
    // Read day first: 01/02/2024 is 1 February, hence 20240201 and not 20240102.
    item->SetValeur(u"01/02/2024"_s);
    EXPECT_EQ(liste->DateValeurs(), u"20240101=20240201"_s);
    // A value that is no date (a code, a workplace) is kept as it stands, and reads back so.
    item->SetValeur(u"02"_s);
    EXPECT_EQ(liste->DateValeurs(), u"20240101=02"_s);
    EXPECT_EQ(Valeurs(*Liste(RubriqueDate, liste->DateValeurs())),
              (QList<std::pair<TDateTime, QString>>{{Jour(2024, 1, 1), u"02"_s}}));
}

TEST(ListeDeclarationModifContrat, EntreesVidesEtSeparateursAuxBords)
{
    // The leading ";" yields an item with date 0 and an empty value, while the trailing ";" yields
    // none.
    auto debut = Liste(TexteLibre, u";20240101=X;"_s);
    EXPECT_EQ(Valeurs(*debut),
              (QList<std::pair<TDateTime, QString>>{{0, QString()}, {Jour(2024, 1, 1), u"X"_s}}));
    // The empty item is left out of the text as soon as the text is written again.
    debut->DictionnaireDateValeurs()->Items(1)->SetValeur(u"Z"_s);
    EXPECT_EQ(debut->DateValeurs(), u"20240101=Z"_s);

    // A value without date keeps its "=", so that it reads back as a value and not as a date.
    auto sansDate = Liste(TexteLibre, QString());
    // The item has no callback of its own, so the text can only follow because the list takes part
    // when it is added.
    sansDate->DictionnaireDateValeurs()->Add(new TDateValeur(0, u"X"_s, nullptr));
    EXPECT_EQ(sansDate->DateValeurs(), u"=X"_s);
    EXPECT_EQ(Valeurs(*Liste(TexteLibre, sansDate->DateValeurs())),
              (QList<std::pair<TDateTime, QString>>{{0, u"X"_s}}));

    // A date without value, and trailing blanks, as the entries were always written.
    sansDate->DictionnaireDateValeurs()->Items(0)->SetValeur(u"  "_s);
    // With date 0 and a value of blanks only, nothing is left to write, not even the "=".
    EXPECT_EQ(sansDate->DateValeurs(), QString());
    // The value is still two blanks here. They are dropped, and the "=" goes with them.
    sansDate->DictionnaireDateValeurs()->Items(0)->SetDate(Jour(2024, 2, 1));
    EXPECT_EQ(sansDate->DateValeurs(), u"20240201"_s);
    // Only the end is trimmed: " a b " is written as " a b", with its leading blank kept.
    sansDate->DictionnaireDateValeurs()->Items(0)->SetValeur(u" a b "_s);
    EXPECT_EQ(sansDate->DateValeurs(), u"20240201= a b"_s);
}

// The text is written as other components read it, without escapes: "=" and "\" stay as they are
// and read back; ";" cannot be written, so a value holding one is refused when it is entered.
TEST(ListeDeclarationModifContrat, ValeursEcritesTellesQuelles)
{
    // Each case pairs a value as entered with the first entry expected in the text. Backslashes
    // are doubled for C++ only: "a\\=b" is the four characters a\=b. For "=x=" the entry is
    // "20240101==x=", where the first "=" separates and the others belong to the value.
    const struct
    {
        QString valeur;
        QString entree;
    } cas[] = {
        {u"abc"_s, u"20240101=abc"_s},     {u"C:\\dossier\\"_s, u"20240101=C:\\dossier\\"_s},
        {u"a=b"_s, u"20240101=a=b"_s},     {u"=x="_s, u"20240101==x="_s},
        {u"a\\=b"_s, u"20240101=a\\=b"_s}, {u"\\\\"_s, u"20240101=\\\\"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.valeur.toStdString());
        auto liste = Liste(TexteLibre, QString());
        liste->DictionnaireDateValeurs()->Add(new TDateValeur(Jour(2024, 1, 1), c.valeur, nullptr));
        // A second entry follows so that a value ending in a backslash, such as C:\dossier\,
        // stands right before the ";". If the backslash escaped it, both entries would merge into
        // one.
        liste->DictionnaireDateValeurs()->Add(new TDateValeur(Jour(2024, 6, 1), u"suite"_s, nullptr));
        EXPECT_EQ(liste->DateValeurs(), c.entree + u";20240601=suite"_s);
        // Read through a new list, so the text itself is parsed and not the items already in
        // memory.
        EXPECT_EQ(Valeurs(*Liste(TexteLibre, liste->DateValeurs())),
                  (QList<std::pair<TDateTime, QString>>{{Jour(2024, 1, 1), c.valeur},
                                                        {Jour(2024, 6, 1), u"suite"_s}}));
    }

    // A text read as it stands: a backslash escapes nothing.
    EXPECT_EQ(
        Valeurs(*Liste(TexteLibre, u"20240101=a\\;20240201=b\\=c"_s)),
        (QList<std::pair<TDateTime, QString>>{{Jour(2024, 1, 1), u"a\\"_s}, {Jour(2024, 2, 1), u"b\\=c"_s}}));
}

TEST(ListeDeclarationModifContrat, PointVirguleRefuseALaSaisie)
{
    auto liste = Liste(TexteLibre, u"20240101=A"_s);
    TDateValeur *item = liste->DictionnaireDateValeurs()->Items(0);
    // The separator is tried inside the value, alone, at its end and at its start.
    for (const QString &valeur : {u"a;b"_s, u";"_s, u"fin;"_s, u";debut"_s}) {
        SCOPED_TRACE(valeur.toStdString());
        try {
            item->SetValeur(valeur);
            // Reached only if SetValeur accepted the value. It records the failure and lets the
            // loop go on to the other values.
            ADD_FAILURE();
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().contains(u"point-virgule"_s)) << e.Message().toStdString();
        }
        // The constructor refuses too, otherwise an item could be created with a value that the
        // text cannot carry.
        EXPECT_THROW(TDateValeur(Jour(2024, 2, 1), valeur, nullptr), EConvertError);
        // Writing the property by its name must meet the same check as calling the setter.
        EXPECT_THROW(TDateValeur::ClasseStatique().Propriete(u"Valeur"_s).Ecrire(*item, valeur),
                     EConvertError);
    }
    // Nothing changed: neither the item, nor the text, nor the modified flags.
    EXPECT_EQ(item->Valeur(), u"A"_s);
    // The refusal has to come before the value is stored or the flag is raised.
    EXPECT_FALSE(item->EstModifie());
    EXPECT_EQ(liste->DateValeurs(), u"20240101=A"_s);
    EXPECT_FALSE(liste->EstModifie());
    EXPECT_EQ(liste->DictionnaireDateValeurs()->Count(), 1);
}

TEST(ListeDeclarationModifContrat, ChangementsDeLaListe)
{
    auto liste = Liste(TexteLibre, u"20240101=A;20240201=B;20240301=C"_s);
    // The same item list is kept through the whole test. Each change made through it must show in
    // the text at once.
    auto *items = liste->DictionnaireDateValeurs();

    items->Delete(1);
    EXPECT_EQ(liste->DateValeurs(), u"20240101=A;20240301=C"_s);
    EXPECT_TRUE(liste->EstModifie());

    auto *ajoute = new TDateValeur(Jour(2024, 4, 1), u"D"_s, nullptr);
    items->Add(ajoute);
    EXPECT_EQ(liste->DateValeurs(), u"20240101=A;20240301=C;20240401=D"_s);
    ajoute->SetValeur(u"D2"_s); // an added item reports its changes
    EXPECT_EQ(liste->DateValeurs(), u"20240101=A;20240301=C;20240401=D2"_s);

    // Extract gives the object back without freeing it, so the unique_ptr takes it over.
    std::unique_ptr<TDateValeur> sorti(items->Extract(items->Items(0)));
    EXPECT_EQ(liste->DateValeurs(), u"20240301=C;20240401=D2"_s);
    sorti->SetValeur(u"hors liste"_s); // no longer reports
    EXPECT_EQ(liste->DateValeurs(), u"20240301=C;20240401=D2"_s);
}

TEST(ListeDeclarationModifContrat, EcritureDuTexte)
{
    auto liste = Liste(TexteLibre, u"20240101=A"_s);
    // Kept to check that writing an identical text leaves the built list in place, so that
    // pointers to it stay valid.
    auto *avant = liste->DictionnaireDateValeurs();
    liste->SetDateValeurs(u"20240101=A"_s);
    EXPECT_FALSE(liste->EstModifie());
    EXPECT_EQ(liste->DictionnaireDateValeurs(), avant);

    // A different text raises the flag, and the next read gives the new entries instead of the
    // items built before.
    liste->SetDateValeurs(u"20240101=B;20240201=C"_s);
    EXPECT_TRUE(liste->EstModifie());
    EXPECT_EQ(Valeurs(*liste),
              (QList<std::pair<TDateTime, QString>>{{Jour(2024, 1, 1), u"B"_s}, {Jour(2024, 2, 1), u"C"_s}}));

    // A malformed date fails the build, and keeps failing rather than leaving half a list.
    liste->SetDateValeurs(u"20240101=B;2024X1=C"_s);
    // Setting the text did not raise: parsing waits until the items are requested. The month part
    // of "2024X1" is "X1", which is not a number.
    EXPECT_THROW(liste->DictionnaireDateValeurs(), EConvertError);
    EXPECT_THROW(liste->DictionnaireDateValeurs(), EConvertError);
    // A valid text makes the entity usable again after the failed builds.
    liste->SetDateValeurs(u"20240101=B"_s);
    EXPECT_EQ(liste->DictionnaireDateValeurs()->Count(), 1);
}

TEST(ListeDeclarationModifContrat, CopiesIndependantes)
{
    auto source = Liste(TexteLibre, u"20240101=X;20240301=Y"_s);
    // 2^33 does not fit in 32 bits, so a copy that narrowed the identifier would lose it.
    source->SetDeclarationContratId(Q_INT64_C(1) << 33);
    source->SetDateProfondeurRecalcul(Jour(2023, 1, 1));
    // Cleared so that the check on the source further down can only fail through a change coming
    // from one of the copies.
    source->SetEstModifie(false);
    source->DictionnaireDateValeurs(); // built before the copies are made

    auto clone = source->Cloner();
    // Cloner marks its result as modified, whereas the target of Assigner below stays unmodified.
    EXPECT_TRUE(clone->EstModifie());
    EXPECT_EQ(clone->Rubrique(), TexteLibre);
    EXPECT_EQ(clone->DeclarationContratId(), Q_INT64_C(1) << 33);
    EXPECT_EQ(clone->DateProfondeurRecalcul(), Jour(2023, 1, 1));
    EXPECT_EQ(clone->DictionnaireDateValeurs()->Count(), 2);
    EXPECT_NE(clone->DictionnaireDateValeurs(), source->DictionnaireDateValeurs());

    TListeDeclarationModifContrat copie;
    copie.Assigner(source.get());
    EXPECT_FALSE(copie.EstModifie());
    EXPECT_EQ(copie.DictionnaireDateValeurs()->Count(), 2);
    EXPECT_NE(copie.DictionnaireDateValeurs(), source->DictionnaireDateValeurs());

    // Each copy changes a different item. If a copied item still reported to the source, "clone"
    // or "copie" would turn up in the source's text or raise its flag.
    clone->DictionnaireDateValeurs()->Items(0)->SetValeur(u"clone"_s);
    copie.DictionnaireDateValeurs()->Items(1)->SetValeur(u"copie"_s);
    EXPECT_EQ(source->DateValeurs(), u"20240101=X;20240301=Y"_s);
    EXPECT_FALSE(source->EstModifie());
    EXPECT_EQ(clone->DateValeurs(), u"20240101=clone;20240301=Y"_s);
    EXPECT_EQ(copie.DateValeurs(), u"20240101=X;20240301=copie"_s);

    source.reset(); // the copies outlive it
    EXPECT_EQ(Valeurs(*clone).size(), 2);
    EXPECT_EQ(Valeurs(copie).size(), 2);
}

TEST(ListeDeclarationModifContrat, DateValeurSignaleSesChangements)
{
    int appels = 0;
    TDateValeur item(Jour(2024, 1, 1), u"A"_s, [&](TDateValeur *) { ++appels; });
    EXPECT_FALSE(item.EstModifie()); // the constructor marks nothing
    // Setting the value already held is not a change, so the callback is not called.
    item.SetValeur(u"A"_s);
    EXPECT_EQ(appels, 0);
    item.SetValeur(u"B"_s);
    item.SetDate(Jour(2024, 2, 1));
    // One call for the new value and one for the new date.
    EXPECT_EQ(appels, 2);
    // Changes made between Initialiser(true) and Initialiser(false) are not reported, so the count
    // stays at 2.
    item.Initialiser(true);
    item.SetValeur(u"C"_s);
    item.Initialiser(false);
    EXPECT_EQ(appels, 2);
    EXPECT_EQ(item.LibAffichage(), u"TDateValeur"_s);
}
