/*
 * Runs the banded report engine over small in-memory record sets and checks the texts it leaves on
 * the pages. TSourceEssai supplies the records, a test describes bands and groups on a
 * TEtatBandes, and Executer walks the source and fills a TRapport that TextesPage reads back.
 * Hooks and expressions capture the source or a counter by reference, so what they see depends on
 * the record the engine stands on when it prints. Number masks are checked on their own, without a
 * report.
 */
#include "platform/report/EtatBandes.h"
#include "platform/report/Rapport.h"

#include <QVariantMap>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Records in memory, one map of fields each.
class TSourceEssai : public ISourceEtat
{
public:
    explicit TSourceEssai(QList<QVariantMap> Lignes)
        : FLignes(std::move(Lignes))
    {}
    int NbLignes() override { return int(FLignes.size()); }
    void Positionner(int Ligne) override { FCourante = Ligne; }
    // QList::value and QVariantMap::value return an empty map and an invalid QVariant for a row
    // out of range or an unknown field, so a wrong position does not assert here.
    QVariant Valeur(const QString &Champ) override { return FLignes.value(FCourante).value(Champ); }

private:
    QList<QVariantMap> FLignes;
    int FCourante = 0;
};

// Keeps the order in which the page holds its texts, which lets the tests read the page header
// with first() and the page footer with last().
QStringList TextesPage(const TRapport &R, int Page)
{
    QStringList t;
    for (const TTexteRapport &x : R.Page(Page).Textes)
        t << x.Texte;
    return t;
}

} // namespace

TEST(EtatBandes, MasksFormatAsTheirSectionsSay)
{
    // Sections split at semicolons serve positive, negative and zero values in turn. A second
    // section without a minus prints -2.5 as 2,500, and a third section of one blank prints zero
    // as a blank. With a single section the minus is added, unless rounding leaves zero: -0.001
    // gives 0,00.
    struct
    {
        double Valeur;
        const char16_t *Masque;
        const char16_t *Attendu;
    } const cas[] = {
        {1234567.891, u"#,##0.00", u"1 234 567,89"},
        {-1234.5, u"#,##0.00", u"-1 234,50"},
        {0, u"#,##0.00", u"0,00"},
        {12.3456, u"#,##0.000;#,##0.000; ", u"12,346"},
        {-2.5, u"#,##0.000;#,##0.000; ", u"2,500"},
        {0, u"#,##0.000;#,##0.000; ", u" "},
        {0.005, u"#,##0.00", u"0,01"},
        {-0.001, u"#,##0.00", u"0,00"},
        {42, u"0", u"42"},
        {7.5, u"#.##", u"7,5"},
        {1.25, u"", u"1,25"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(EtatBandes::FormaterMasque(c.Valeur, QString::fromUtf16(c.Masque)),
                  QString::fromUtf16(c.Attendu))
            << c.Valeur << " " << QString::fromUtf16(c.Masque).toStdString();
}

TEST(EtatBandes, GroupsPrintTheirHeadersFootersAndSumsAndRepeatOnNewPages)
{
    // Two groups of 30 records, a page holding about 40 detail lines: the second group's records run
    // onto a second page, where its header is printed again.
    QList<QVariantMap> lignes;
    // 30 x 1.5 makes 45,00 for A, 30 x -2.25 makes -67,50 for B, and both together make -22,50.
    // The three figures differ, so a total reset at the wrong moment cannot pass for another.
    for (int i = 0; i < 60; ++i)
        lignes << QVariantMap{{u"G"_s, i < 30 ? u"A"_s : u"B"_s},
                              {u"M"_s, i < 30 ? 1.5 : -2.25},
                              {u"L"_s, u"ligne %1"_s.arg(i)}};
    TSourceEssai source(lignes);
    TEtatBandes etat(u"Essai"_s);
    const QFont police(u"Arial"_s, 8);
    etat.EnteteDePage().Hauteur = 8;
    etat.EnteteDePage().Ajouter(TElementEtat::TitreEtat, 0, 0, 100, police);
    etat.PiedDePage().Hauteur = 8;
    etat.PiedDePage().Ajouter(TElementEtat::NumeroPage, 0, 0, 50, police).Prefixe = u"Page - "_s;
    TGroupeEtat &g = etat.AjouterGroupe(u"G"_s, u"G"_s);
    g.RepeterEntete = true;
    g.Entete.Hauteur = 6;
    g.Entete.AjouterDonnee(u"G"_s, 0, 0, 50, police).Prefixe = u"Groupe "_s;
    g.Pied.Hauteur = 6;
    // Total A is expected, so when this footer prints the source must still stand on a record of
    // the group being closed, not on the first record of the next one.
    g.Pied.AjouterExpression([&source] { return u"Total "_s + source.Valeur(u"G"_s).toString(); }, 0, 0, 50,
                             police);
    g.Pied.AjouterSomme(u"M"_s, 60, 0, 30, police, u"#,##0.00"_s);
    etat.Detail().Hauteur = 6;
    etat.Detail().AjouterDonnee(u"L"_s, 0, 0, 50, police);
    TElementEtat &montant =
        etat.Detail().AjouterDonnee(u"M"_s, 60, 0, 30, police, Qt::AlignRight, u"#,##0.00"_s);
    int rouges = 0;
    // Both colours are set because the change is made on the element itself and could otherwise
    // stay for the records that follow.
    montant.AvantImpression = [&rouges](TElementEtat &E, QString &Texte) {
        E.Couleur = Texte.startsWith(u'-') ? Qt::red : Qt::black;
        rouges += Texte.startsWith(u'-');
    };
    etat.Resume().Hauteur = 6;
    etat.Resume().AjouterSomme(u"M"_s, 60, 0, 30, police, u"#,##0.00"_s).RemiseAZeroApresImpression = false;

    TRapport rapport;
    etat.Executer(source, rapport);
    ASSERT_EQ(rapport.NbPages(), 2);
    EXPECT_EQ(rapport.LargeurPapier(), 2100);
    const QStringList p1 = TextesPage(rapport, 0);
    const QStringList p2 = TextesPage(rapport, 1);
    EXPECT_EQ(p1.first(), u"Essai"_s);
    EXPECT_TRUE(p1.contains(u"Groupe A"_s) && p1.contains(u"Total A"_s) && p1.contains(u"45,00"_s));
    EXPECT_TRUE(p1.contains(u"Groupe B"_s));
    EXPECT_EQ(p1.last(), u"Page - 1"_s);
    // The group's header again on the page it goes on to, its total reset after the first group's.
    EXPECT_TRUE(p2.contains(u"Groupe B"_s));
    EXPECT_TRUE(p2.contains(u"Total B"_s) && p2.contains(u"-67,50"_s));
    // The summary's sum runs over every record.
    EXPECT_TRUE(p2.contains(u"-22,50"_s));
    EXPECT_EQ(p2.last(), u"Page - 2"_s);
    EXPECT_EQ(rouges, 30);
}

// A group on several fields opens once per combination, even where a sum or a run of the values
// would make two neighbouring records look alike: ids 1 + 3 and 2 + 2, codes "99" "91" and "999" "1".
TEST(EtatBandes, AGroupOnSeveralFieldsSeparatesRecordsASumOrARunWouldMerge)
{
    const struct
    {
        QVariant A1, B1, A2, B2;
    } cas[] = {
        {1, 3, 2, 2},
        {u"99"_s, u"91"_s, u"999"_s, u"1"_s},
        {7, 5, 7, 6},
    };
    for (const auto &c : cas) {
        TSourceEssai source({{{u"A"_s, c.A1}, {u"B"_s, c.B1}, {u"M"_s, 1.0}},
                             {{u"A"_s, c.A2}, {u"B"_s, c.B2}, {u"M"_s, 2.0}}});
        TEtatBandes etat(u"Essai"_s);
        const QFont police(u"Arial"_s, 8);
        TGroupeEtat &g = etat.AjouterGroupe(u"G"_s, QStringList{u"A"_s, u"B"_s});
        g.Entete.Hauteur = 6;
        g.Entete.AjouterExpression([&source] { return u"Groupe "_s + source.Valeur(u"A"_s).toString(); }, 0,
                                   0, 50, police);
        g.Pied.Hauteur = 6;
        g.Pied.AjouterSomme(u"M"_s, 60, 0, 30, police, u"#,##0.00"_s).Prefixe = u"Total "_s;
        TRapport rapport;
        etat.Executer(source, rapport);
        const QStringList p = TextesPage(rapport, 0);
        // count() on a string list compares whole texts, so Groupe 99 is not found in Groupe 999.
        // Two headers give 1 + 1 = 2 when the A values differ; when they are equal both counts see
        // both headers, 2 + 2 = 4.
        EXPECT_EQ(p.count(u"Groupe "_s + c.A1.toString()) + p.count(u"Groupe "_s + c.A2.toString()),
                  c.A1 == c.A2 ? 4 : 2)
            << p.join(u" | "_s).toStdString();
        EXPECT_TRUE(p.contains(u"Total 1,00"_s) && p.contains(u"Total 2,00"_s))
            << p.join(u" | "_s).toStdString();
    }
}

TEST(EtatBandes, ABandHookCanStopItAndAReportHookCanStopTheRun)
{
    TSourceEssai source({{{u"X"_s, 1}}, {{u"X"_s, 2}}});
    TEtatBandes etat(u"Essai"_s, true);
    etat.Detail().AjouterDonnee(u"X"_s, 0, 0, 20, QFont(u"Arial"_s, 8));
    etat.Detail().AvantImpression = [&source](TBandeEtat &, bool &Imprimer) {
        Imprimer = source.Valeur(u"X"_s).toInt() != 1;
    };
    TRapport rapport;
    etat.Executer(source, rapport);
    ASSERT_EQ(rapport.NbPages(), 1);
    EXPECT_EQ(rapport.LargeurPapier(), 2970) << "landscape";
    EXPECT_EQ(TextesPage(rapport, 0), QStringList{u"2"_s});
    etat.AvantImpression = [](TEtatBandes &, bool &Imprimer) { Imprimer = false; };
    // The TRapport still holds the page of the first run, so zero pages afterwards shows that a
    // cancelled run empties it too.
    etat.Executer(source, rapport);
    EXPECT_EQ(rapport.NbPages(), 0);
}
