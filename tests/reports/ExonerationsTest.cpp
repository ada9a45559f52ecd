/*
 * Checks the reduction and exemption reports (general reduction, home help, overseas, zones and
 * ACRE) in their detailed and global forms. The fixture seeds two establishments once for the
 * suite: a small one whose figures can be worked out by hand, and a full year of fourteen
 * contracts. Tests load a form through Charger, read its memory table back as maps with Lignes,
 * and compare the cells with literals or with SommeSQL, which queries the payslip lines directly.
 * Other tests check the line tables and the rounding without the database, then the printed pages
 * and the CSV files. The last one compares every report with a recorded text file, so a change in
 * the seeded data changes that file too.
 */
#include "base/QELException.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionCoutMoyenMainOeuvre.h"
#include "reports/EditionExonerations.h"
#include "reports/MoteurEditions.h"
#include "tests/reports/DonneesEditionsEssai.h"
#include "tests/reports/FiguresEnregistrees.h"
#include "tests/support/Fichiers.h"

#include <QDate>
#include <QFile>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

// Expected values become Currency like the results, so the two can be compared exactly.
Currency Cur(double V)
{
    return Currency::FromDouble(V);
}

// An establishment of its own: a general-reduction contract paid from April to June 2024 without any
// "Brut abattu", two zone contracts (types 52 and 27), an ACRE one and an overseas one, and a contract
// that left long ago.
class Exonerations : public DonneesEditions::AvecDonneesEditions
{
protected:
    static void SetUpTestSuite()
    {
        // This static method hides the base one, which GoogleTest will then not call by itself; it
        // must run first because it sets up FDonnees.
        AvecDonneesEditions::SetUpTestSuite();
        // Without the base data there is no dossier to connect to, and the ids below stay 0.
        if (!FDonnees)
            return;
        TMariaDBConnexion c;
        c.Connecter(FDonnees->Bases.Dossier.Parametres());
        c.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NUM_LIB_VOIE, "
                   "ETAB_CODE_POSTAL, ETAB_VILLE, ETAB_SIREN, ETAB_NIC) VALUES ('EX', 'Exonérée', "
                   "'3 rue Haute', '97400', 'Saint-Denis', '552100554', '00099')"_s);
        // The id has to be read before the next INSERT on this connection replaces it.
        Etab = c.DernierIdInsere();
        c.Executer(u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_NOM_USAGE, SAL_PRENOM) "
                   "VALUES ('00101', 'LEGRAND', 'PETIT', 'Anne')"_s);
        const qint64 anne = c.DernierIdInsere();
        c.Executer(u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES ('00102', "
                   "'BLANC', 'Luc')"_s);
        const qint64 luc = c.DernierIdInsere();
        TMariaDBCommande ctt(c, u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
                                "CTT_TYPE_EXO) VALUES (?, ?, ?, ?, ?)"_s);
        // Creates a contract in the small establishment and returns its id; an empty Sortie stands
        // for a contract still running.
        const auto contrat = [&](qint64 Sal, const QString &Entree, const QString &Sortie,
                                 const QString &Type) {
            ctt.Executer({Sal, Etab, Entree, Sortie, Type});
            return c.DernierIdInsere();
        };
        Reduc = contrat(anne, u"20230101"_s, QString(), QString());
        Zrr = contrat(luc, u"20230101"_s, QString(), u"52"_s);
        Zfu = contrat(luc, u"20240301"_s, QString(), u"27"_s);
        Acre = contrat(anne, u"20240101"_s, QString(), u"17"_s);
        Lodeom = contrat(luc, u"20240101"_s, QString(), u"40"_s);
        // Its id is not kept: the contract serves to prove that someone who left in 2015 is not
        // listed, as in the count of five rows in TheFormsPrint.
        contrat(anne, u"20100101"_s, u"20151231"_s, u"52"_s);
        TMariaDBCommande bul(c,
                             u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (?, ?, ?)"_s);
        TMariaDBCommande ligne(c, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3, LB_R_MT_6, "
                                  "LB_R_MT_8, LB_R_MT_9, LB_R_MT_10) VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
        // One payslip line: Rub goes to RUB_ID and each Mt to the LB_R_MT column of the same
        // number.
        struct TLigne
        {
            int Rub;
            double Mt3, Mt6, Mt8, Mt9;
        };
        // Creates a payslip and its lines. Month 4 gives 20240401 to 20240428; day 28 exists in
        // every month, and SommeSQL looks at no more than the month of the end date.
        const auto bulletin = [&](qint64 Ctt, int Mois, std::initializer_list<TLigne> Lignes) {
            const QString m = u"2024%1"_s.arg(Mois, 2, 10, QLatin1Char('0'));
            bul.Executer({Ctt, m + u"01"_s, m + u"28"_s});
            const qint64 id = c.DernierIdInsere();
            for (const TLigne &l : Lignes)
                ligne.Executer({id, l.Rub, l.Mt3, l.Mt6, l.Mt8, l.Mt9, 0.0});
        };
        for (int mois : {4, 5, 6}) {
            // May: the reduction lines sum to zero.
            const double reduc = mois == 5 ? 0 : -250.5;
            // The gross is 2004, 2005 then 2006, so months that were swapped would show. In April
            // the reduction is 250.5 + 10 + 5 = 265.5; rubrique 2579 lies just past the range
            // 2577:2578, and its -1000 would be obvious if it were counted.
            bulletin(Reduc, mois,
                     {{2000, 2000 + mois, 0, 0, 0},
                      {5000, 0, 900, 0, 0},
                      {7562, 0, 2000, 0, 0},
                      {7561, 0, 1766.92, 0, 2100},
                      {2561, 0, reduc, 0.3194, 0},
                      {2577, 0, mois == 5 ? 0 : -10, 0, 0},
                      {2578, 0, mois == 5 ? 0 : -5, 0, 0},
                      {2579, 0, -1000, 0, 0}});
        }
        // Each month has a coefficient of 0.2 + 0.05 = 0.25 and a reduction of 100 + 20 = 120, so
        // the two months give 240.
        for (int mois : {1, 2})
            bulletin(Zrr, mois,
                     {{2000, 1800, 0, 0, 0},
                      {2010, 1700, 0, 0, 0},
                      {7561, 0, 1766.92, 0, 0},
                      {2473, 0, -100, 0.2, 0},
                      {2480, 0, -20, 0.05, 0}});
        bulletin(Zfu, 3, {{2473, 0, -50, 0.1, 0}});
        bulletin(Acre, 2,
                 {{2000, 3000, 0, 0, 0},
                  {2010, 2900, 0, 0, 0},
                  {2200, 0, 0, 3864.0006, 0},
                  {2270, -100, -400, 0, 0}});
        // The coefficient is spread over two rubriques, 0.1234 + 0.01 = 0.1334.
        bulletin(Lodeom, 2, {{7463, 0, 0, 0, 0.1234}, {7464, 0, 0, 0, 0.01}, {2460, 0, -80, 0, 0}});
        SemerAnnee(c);
    }

    // An establishment of fourteen contracts paid over the year as a payroll pays them: every
    // exemption type, arrivals and departures in the year, a payslip that straddles the new year,
    // a month paid twice (a correction payslip), amounts of more than four decimals (some on a half of
    // the fourth decimal, whose rounding a sum could move), months without any of the rubriques.
    static void SemerAnnee(TMariaDBConnexion &C)
    {
        C.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NUM_LIB_VOIE, "
                   "ETAB_CODE_POSTAL, ETAB_VILLE, ETAB_SIREN, ETAB_NIC) VALUES ('EY', 'Année', '9 quai Bas', "
                   "'97200', 'Fort-de-France', '552100554', '00107')"_s);
        EtabAnnee = C.DernierIdInsere();
        // Exemption type of each contract, indexed by k in the loop below; the array and the loop
        // bound of 14 must change together.
        const char16_t *types[] = {u"",   u"",   u"",   u"40", u"40", u"19", u"27",
                                   u"52", u"54", u"17", u"17", u"",   u"17", u"52"};
        TMariaDBCommande sal(C, u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
                                "(?, ?, ?)"_s);
        TMariaDBCommande ctt(C, u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
                                "CTT_TYPE_EXO, CTT_CATEGORIE_QUALIF) VALUES (?, ?, ?, ?, ?, ?)"_s);
        TMariaDBCommande bul(C,
                             u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (?, ?, ?)"_s);
        for (int k = 0; k < 14; ++k) {
            // Gives employee numbers 20000 to 20013 and names SALARIE A to SALARIE N, so the order
            // by number is also the order by name.
            sal.Executer({u"2%1"_s.arg(k, 4, 10, QLatin1Char('0')), u"SALARIE %1"_s.arg(QChar(u'A' + k)),
                          u"Prénom %1"_s.arg(k)});
            const qint64 salarie = C.DernierIdInsere();
            // The third arrives in April, the fifth leaves in June, the last left in 2023.
            const int premier = k == 2 ? 4 : 1;
            // The fifth contract ends on 15 June, but its last payslip still covers the whole
            // month.
            const int dernier = k == 4 ? 6 : 12;
            const QString sortie = k == 4 ? u"20240615"_s : k == 13 ? u"20231130"_s : QString();
            // Every third contract, from k = 0, is in category CAD, the one the recorded test
            // filters on. The other category contains an apostrophe, which a bound parameter takes
            // without escaping.
            ctt.Executer({salarie, EtabAnnee, k == 2 ? u"20240401"_s : u"20220101"_s, sortie,
                          QString::fromUtf16(types[k]), k % 3 == 0 ? u"CAD"_s : u"A'B"_s});
            const qint64 contrat = C.DernierIdInsere();
            // Gathers the lines of all the contract's payslips as SQL tuples, so that a single
            // INSERT writes them at the end.
            QStringList lignes;
            // Inserts one payslip at once, since its id is needed, then queues its lines. Mois
            // feeds the amounts and may differ from the month of Deb, as it does for the payslip
            // that straddles the new year.
            const auto payer = [&](const QString &Deb, const QString &Fin, int Mois, bool Correction) {
                bul.Executer({contrat, Deb, Fin});
                const qint64 id = C.DernierIdInsere();
                const auto ligne = [&](int Rub, std::initializer_list<std::pair<int, double>> Montants) {
                    // Indexed by column number from 1 to 10, with slot 0 unused; the columns a
                    // line does not give are written as 0.
                    double mt[11] = {};
                    for (const auto &[col, v] : Montants)
                        mt[col] = v;
                    QStringList v{QString::number(id), QString::number(Rub)};
                    // Seventeen significant digits are enough to restore the same double, so the
                    // SQL text adds no rounding of its own.
                    for (int col = 1; col <= 10; ++col)
                        v << QString::number(mt[col], 'g', 17);
                    lignes << u"("_s + v.join(u", "_s) + u")"_s;
                };
                if (Correction) {
                    // Halves of the fourth decimal on each payslip of the month.
                    ligne(2561, {{6, -12.34565}, {8, 0.00015}});
                    ligne(2270, {{3, -0.00015}, {6, -1.23455}});
                    ligne(7561, {{6, 0.00025}, {9, 10.00005}});
                    ligne(2473, {{6, -3.33335}, {8, 0.00035}});
                    ligne(2000, {{3, 120.12345}});
                    // The correction carries these five lines and nothing else; they add to those
                    // of the ordinary March payslip.
                    return;
                }
                // August: holidays, none of the reports' rubriques.
                if (Mois == 8) {
                    ligne(9950, {{7, 1500}});
                    return;
                }
                // For k = 5 in March: 1800 + 187.5 + 3.75 + 0.123456 = 1991.373456, one of the
                // amounts with more than four decimals.
                const double brut = 1800 + 37.5 * k + 1.25 * Mois + (k % 4 == 1 ? 0.123456 : 0);
                ligne(2000, {{3, brut}});
                if (k % 2 == 0)
                    ligne(2010, {{3, brut * 0.9}});
                ligne(5000, {{6, brut * 0.45}});
                ligne(7562, {{6, brut + 12.5}});
                ligne(7561, {{6, 1766.92}, {9, 2000 + 50 * (k % 7)}});
                // For k = 2 in April: 0.3194 - 0.0246914 - 0.004 = 0.2907086.
                const double coeff = 0.3194 - 0.0123457 * (k % 5) - 0.001 * Mois;
                ligne(2561, {{6, -coeff * brut}, {8, coeff}});
                // Present in March, June, September and December only, so the lines that make up
                // the reduction vary from month to month.
                if (Mois % 3 == 0)
                    ligne(2577, {{6, -10.5}});
                ligne(2578, {{6, Mois == 5 ? 0 : -5.25}});
                // Just outside the range 2577:2578, as in the small establishment: it must never
                // enter the reduction.
                ligne(2579, {{6, -1000}});
                // From here on come the lines of the other reports. Contracts get them whatever
                // their exemption type, so a contract wrongly selected by a report would bring
                // figures with it.
                ligne(7560, {{9, 2400 + k}, {10, 0.257149 + 0.001 * k}});
                ligne(2556, {{6, -290.4 - Mois}});
                ligne(7463, {{9, 0.4021 + 0.00001 * Mois}});
                ligne(7464, {{9, 0.01}});
                ligne(2460, {{6, -402.6 + k}});
                ligne(2473, {{6, -380.1}, {8, 0.281537}});
                ligne(2480, {{6, -20}, {8, 0.05}});
                // A coefficient of zero for even k and of 0.1 for odd k, on a line that has no
                // amount.
                ligne(2513, {{8, k % 2 == 0 ? 0.0 : 0.1}});
                ligne(2200, {{8, 3864.0006 + Mois}});
                ligne(2270, {{3, -100 - k}, {6, -310.2 - 0.55555 * Mois}});
            };
            // Takes the place of the January payslip. It starts in 2023 but ends on 15 January
            // 2024, and its amounts are those of month 1.
            if (k == 1)
                payer(u"20231216"_s, u"20240115"_s, 1, false);
            // The bound of 0 gives the last contract no payslip in 2024; its only one, for
            // November 2023, is added after the loop.
            for (int mois = premier; mois <= (k == 13 ? 0 : dernier); ++mois) {
                if (k == 1 && mois == 1)
                    continue;
                // The end is found from the first of the next month less one day, which gives 29
                // February in 2024.
                const QDate d(2024, mois, 1);
                const QString deb = d.toString(u"yyyyMMdd"_s),
                              fin = d.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s);
                payer(deb, fin, mois, false);
                // March corrected on a second payslip for three contracts.
                if (mois == 3 && (k == 0 || k == 5 || k == 9))
                    payer(deb, fin, mois, true);
            }
            if (k == 13)
                payer(u"20231101"_s, u"20231130"_s, 11, false);
            // An INSERT with no tuple after VALUES would be a syntax error. The columns are listed
            // in the order in which the tuples were built.
            if (!lignes.isEmpty())
                C.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
                           "LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, LB_R_MT_9, LB_R_MT_10) "
                           "VALUES "_s +
                           lignes.join(u", "_s));
        }
    }

    void TearDown() override { ListeIntegrationQR::Vider(); }

    // Parameters for the small establishment, from the first day of DebMois to the last day of
    // FinMois: 4 and 5 give 01/04/2024 to 31/05/2024.
    std::unique_ptr<TParamsEdition> ParamsExo(int DebMois, int FinMois, int Annee = 2024)
    {
        return Params(int(Etab), EncodeDate(Annee, DebMois, 1),
                      TParamsEditionGen::FinMois(EncodeDate(Annee, FinMois, 1)));
    }

    // Builds and loads a form. P is passed by address and must stay alive while the form is in
    // use. An exception from Charger reaches the caller, and the form is freed on the way.
    template<class TForm>
    std::unique_ptr<TForm> Charger(TParamsEdition &P)
    {
        auto f = std::make_unique<TForm>();
        f->Initialiser(&P, {}, nullptr);
        f->Charger();
        return f;
    }

    // The rows of a contract: code (detailed) or nothing, and the row's fields.
    static QList<QVariantMap> Lignes(TDataSet &T, qint64 Ctt)
    {
        QList<QVariantMap> l;
        // Walks the whole table and leaves the cursor at its end, so a caller that needs a
        // position must set it again.
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName(u"CttId"_s)->AsInteger() != Ctt)
                continue;
            QVariantMap r;
            for (int i = 0; i < T.FieldCount(); ++i) {
                TField *f = T.Fields(i);
                // An empty cell stays a null QVariant, which lets the tests tell it from 0;
                // Currency becomes a double that Val can read.
                r.insert(f->FieldName(), f->IsNull()                   ? QVariant()
                                         : f->DataType() == ftCurrency ? QVariant(f->AsCurrency().ToDouble())
                                                                       : f->Value());
            }
            l << r;
        }
        return l;
    }

    // A null cell reads as 0, and so does a name that is not in the row; where the difference
    // matters the tests check isNull as well.
    static double Val(const QVariantMap &R, const QString &Champ) { return R.value(Champ).toDouble(); }

    // A column's sum over a contract's lines of rubriques in a month (0: the year), straight from SQL.
    double SommeSQL(qint64 Ctt, const QString &Colonne, const QString &Rubs, int Mois)
    {
        // The column name is put into the text because SQL cannot bind an identifier. Rubs is a
        // comma list without spaces and takes no ranges: 2577:2578 is written 2577,2578. Month 4
        // gives the pattern 202404%, month 0 gives 2024%, and COALESCE makes the sum 0 when no
        // line matches.
        auto q = RequeteDocuments::Ouvrir(
            D().Dossier->Base(),
            u"SELECT COALESCE(SUM(l.%1), 0) FROM LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID "
            u"WHERE "
            "b.CTT_ID = :CTT AND FIND_IN_SET(l.RUB_ID, :RUBS) AND b.BUL_DATE_FIN LIKE :MOIS"_s.arg(Colonne),
            {{u"CTT"_s, Ctt},
             {u"RUBS"_s, Rubs},
             {u"MOIS"_s, Mois ? u"2024%1%"_s.arg(Mois, 2, 10, QLatin1Char('0')) : u"2024%"_s}});
        return q->Fields(0)->AsFloat();
    }

    // Ids set once by SetUpTestSuite and read by the tests; they are static because GoogleTest
    // creates a new fixture object for each test.
    static inline qint64 Etab = 0, Reduc = 0, Zrr = 0, Zfu = 0, Acre = 0, Lodeom = 0, EtabAnnee = 0;
};

} // namespace

// In a rubrique list, semicolons separate the items and a colon marks a range with both bounds
// included.
TEST(LignesExonerations, TheRubriqueFilterAndTheRoundedProduct)
{
    const struct
    {
        QString Plages, Filtre;
    } filtres[] = {
        {u"2561;2577:2578"_s, u"((RUB_ID = 2561) or (RUB_ID >= 2577 and RUB_ID <= 2578))"_s},
        {u"2000"_s, u"((RUB_ID = 2000))"_s},
        {u"7463;7464"_s, u"((RUB_ID = 7463) or (RUB_ID = 7464))"_s},
    };
    for (const auto &f : filtres)
        EXPECT_EQ(ConstruireFiltreRubriques(f.Plages), f.Filtre) << f.Plages.toStdString();
    // Four decimals, halves to even.
    const struct
    {
        // 3864.0006 x 0.75 = 2898.00045 goes down to the even 2898.0004, while 3864.0002 x 0.75 =
        // 2898.00015 goes up to the even 2898.0002. The negative case mirrors the first one.
        double Valeur, Multiplicateur, Attendu;
    } produits[] = {{3864.0006, 0.75, 2898.0004},
                    {3864.0002, 0.75, 2898.0002},
                    {-3864.0006, 0.75, -2898.0004},
                    {1000, 0.75, 750},
                    {0.0001, 0.5, 0},
                    {0.0003, 0.5, 0.0002}};
    for (const auto &p : produits)
        EXPECT_EQ(MultiplierArrondi(Cur(p.Valeur), p.Multiplicateur), Cur(p.Attendu)) << p.Valeur;
}

TEST(LignesExonerations, TheLineTablesOfTheFourReductions)
{
    using E = TEditionExo;
    // What sets one reduction's table apart from the others: the SMIC line, the coefficient line
    // and the rubriques of the reduction, each with the column it reads.
    struct TAttendu
    {
        std::function<std::unique_ptr<TFormQRBase>()> Forme;
        QString Smic;
        int ColSmic;
        E::TChampEdGlob ChampCoeff;
        QString Coeff;
        int ColCoeff;
        QString Reduc;
        // True when the SMIC and the coefficient have no meaning as a sum over several months.
        bool SansTotal;
    };
    const TAttendu attendus[] = {
        {[] { return std::make_unique<TFormReducGeneGlobale>(); }, u"7561"_s, 6, E::cegCoefficient, u"2561"_s,
         8, u"2561;2571;2577:2578;2563;2573"_s, false},
        {[] { return std::make_unique<TFormExoADFGlobale>(); }, u"7560"_s, 9, E::cegCoefficient, u"7560"_s,
         10, u"2556;2557;2558;2559"_s, false},
        {[] { return std::make_unique<TFormExoLODEOMGlobale>(); }, u"7561"_s, 6, E::cegCoefficient4Dec,
         u"7463;7464"_s, 9, u"2460;2461;2462;2463;2465;2466;2467;2468;2469;2470;2471"_s, false},
        {[] { return std::make_unique<TFormExoZrrZrdZfuGlobale>(); }, u"7561"_s, 6, E::cegCoefficient,
         u"2473;2480;2513;2517"_s, 8, u"2473;2474;2475;2476;2480;2481;2482;2483;2513;2517"_s, true},
    };
    for (const TAttendu &a : attendus) {
        // Declared before the builder, which receives its address, so that it is destroyed after
        // it.
        auto forme = a.Forme();
        SCOPED_TRACE(forme->ClassName().toStdString());
        std::unique_ptr<E> calcul;
        // Picks the builder from the row itself: each of the first three conditions holds for one
        // row of the table, and the general reduction is what remains. A new row has to fit this
        // chain.
        if (a.Smic == u"7560"_s)
            calcul = std::make_unique<TEditionReducADF>(forme.get());
        else if (a.ChampCoeff == E::cegCoefficient4Dec)
            calcul = std::make_unique<TEditionReducLODEOM>(forme.get());
        else if (a.SansTotal)
            calcul = std::make_unique<TEditionReducZrrZrdZfu>(forme.get());
        else
            calcul = std::make_unique<TEditionReducGene>(forme.get());
        E::TPropsLignes p;
        calcul->ObtenirPropsLignes(p);
        const QStringList libelles{u"Brut"_s,          u"Brut abattu"_s,      u"Total charges patronales"_s,
                                   u"Salaire versé"_s, u"Salaire habituel"_s, u"SMIC pour coeff."_s,
                                   u"Coefficient"_s,   u"Réduction"_s};
        // Entry i describes the line whose code is i + 1 in the detailed reports.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(p[i].Libelle, libelles[i]);
        // "Brut abattu" and the employer's charges belong to the detailed reports alone; the
        // global export has no column for them.
        EXPECT_EQ(p[1].TypeEd, E::teDetaillee);
        EXPECT_EQ(p[2].TypeEd, E::teDetaillee);
        EXPECT_EQ(p[4].PlagesRubs, u"7561"_s);
        EXPECT_EQ(p[4].Element, 9);
        EXPECT_EQ(p[5].PlagesRubs, a.Smic);
        EXPECT_EQ(p[5].Element, a.ColSmic);
        EXPECT_EQ(p[6].Champ, a.ChampCoeff);
        EXPECT_EQ(p[6].PlagesRubs, a.Coeff);
        EXPECT_EQ(p[6].Element, a.ColCoeff);
        EXPECT_EQ(p[5].TotalSansObjet, a.SansTotal);
        EXPECT_EQ(p[6].TotalSansObjet, a.SansTotal);
        EXPECT_EQ(p[7].PlagesRubs, a.Reduc);
        // The payslips store reductions as negative amounts, so the line shows the opposite. A sum
        // of zero leaves the cell empty, and the yearly total is kept for all four reductions.
        EXPECT_TRUE(p[7].ZeroEstNull && p[7].ValNegative && !p[7].TotalSansObjet);
    }
    // The ACRE table: the total exemption adds the employee column, the ceiling at 75 %.
    const auto &acre = TEditionEtatExoAcre::PropsLignes();
    EXPECT_EQ(acre[4].Multiplicateur, 0.75);
    EXPECT_EQ(acre[5].SecondElement, 3);
    EXPECT_EQ(acre[2].TypeEd, TEditionEtatExoAcre::teDetaillee);
}

TEST(LignesExonerations, ABuilderNeedsItsParentForm)
{
    // A plain EXPECT_THROW would not check the message and the function name that the exception
    // carries.
    try {
        TEditionReducGene calcul(nullptr);
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Details(), u"La classe parente doit être assignée"_s);
        EXPECT_EQ(e.Fonction(), u"TEditionReducGene.Create()"_s);
    }
    EXPECT_THROW(TEditionEtatExoAcre(nullptr), EQELException);
}

// Asks for March alone, a month in which the contract has no payslip: the detailed report still
// shows the whole year.
TEST_F(Exonerations, TheDetailedReductionMonthByMonth)
{
    auto p = ParamsExo(3, 3);
    auto f = Charger<TFormReducGeneDetaillee>(*p);
    TDataSet &t = *f->GetKbmMemTable();
    const auto lignes = Lignes(t, Reduc);
    // No "Brut abattu" in the year: seven lines, in code order.
    ASSERT_EQ(lignes.size(), 7);
    // Code 2, "Brut abattu", is the one left out.
    const QList<int> codes{1, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(lignes[i].value(u"Code"_s).toInt(), codes[i]);
    const QVariantMap &brut = lignes[0];
    // The usage name takes the place of the birth name LEGRAND, and the SIRET is the SIREN
    // followed by the NIC.
    EXPECT_EQ(brut.value(u"SalNom"_s).toString(), u"PETIT"_s);
    EXPECT_EQ(brut.value(u"EtabSIRET"_s).toString(), u"55210055400099"_s);
    // Paid from April: January to March stay empty.
    for (int m = 1; m <= 3; ++m)
        EXPECT_TRUE(brut.value(u"ValP%1"_s.arg(m)).isNull()) << m;
    for (int m = 4; m <= 6; ++m)
        EXPECT_DOUBLE_EQ(Val(brut, u"ValP%1"_s.arg(m)), SommeSQL(Reduc, u"LB_R_MT_3"_s, u"2000"_s, m)) << m;
    EXPECT_DOUBLE_EQ(Val(brut, u"ValTotal"_s), SommeSQL(Reduc, u"LB_R_MT_3"_s, u"2000"_s, 0));
    // The reduction: the opposite of its rubriques' sum (the range's bounds included, 2579 left out);
    // May sums to zero and stays empty, out of the total, while the coefficient shows 0.
    const QVariantMap &reduc = lignes[6];
    // The range 2577:2578 is written out, as SommeSQL requires.
    const QString rubs = u"2561,2571,2577,2578,2563,2573"_s;
    EXPECT_DOUBLE_EQ(Val(reduc, u"ValP4"_s), -SommeSQL(Reduc, u"LB_R_MT_6"_s, rubs, 4));
    // The literal backs up the SQL check, which would miss a mistake made in both places: 250.5 +
    // 10 + 5.
    EXPECT_DOUBLE_EQ(Val(reduc, u"ValP4"_s), 265.5);
    EXPECT_TRUE(reduc.value(u"ValP5"_s).isNull());
    // April and June, 2 x 265.5.
    EXPECT_DOUBLE_EQ(Val(reduc, u"ValTotal"_s), 531);
    EXPECT_FALSE(lignes[5].value(u"ValP5"_s).isNull());
    EXPECT_DOUBLE_EQ(Val(lignes[5], u"ValP5"_s), 0.3194);

    // The zone report: contracts of the zone types only, with "Brut abattu" and no yearly total of the
    // coefficient.
    auto z = Charger<TFormExoZrrZrdZfuDetaillee>(*p);
    TDataSet &tz = *z->GetKbmMemTable();
    // The general-reduction contract has no exemption type, so the zone report must not list it.
    EXPECT_TRUE(Lignes(tz, Reduc).isEmpty());
    const auto zrr = Lignes(tz, Zrr);
    ASSERT_EQ(zrr.size(), 8);
    // Codes run from 1 to 8 without a gap here, so index 1 is "Brut abattu": 2 x 1700.
    EXPECT_DOUBLE_EQ(Val(zrr[1], u"ValTotal"_s), 3400);
    EXPECT_TRUE(zrr[6].value(u"ValTotal"_s).isNull());
    EXPECT_DOUBLE_EQ(Val(zrr[6], u"ValP1"_s), 0.25);
    // January and February, 2 x (100 + 20).
    EXPECT_DOUBLE_EQ(Val(zrr[7], u"ValTotal"_s), 240);
}

TEST_F(Exonerations, TheGlobalReportsOverThePeriod)
{
    // April and May: the general reduction sums the months, its coefficient too.
    auto p = ParamsExo(4, 5);
    auto f = Charger<TFormReducGeneGlobale>(*p);
    const auto r = Lignes(*f->GetKbmMemTable(), Reduc);
    ASSERT_EQ(r.size(), 1);
    // 2004 for April and 2005 for May.
    EXPECT_DOUBLE_EQ(Val(r[0], u"Brut"_s), 4009);
    EXPECT_DOUBLE_EQ(Val(r[0], u"SMICPourCoeff"_s), 2 * 1766.92);
    EXPECT_DOUBLE_EQ(Val(r[0], u"Coefficient"_s), 2 * 0.3194);
    // April alone, since the reduction lines of May sum to zero.
    EXPECT_DOUBLE_EQ(Val(r[0], u"Reduction"_s), 265.5);
    // The table has two coefficient columns and a report fills the one it uses; this one leaves
    // the four-decimal column empty.
    EXPECT_TRUE(r[0].value(u"Coefficient4Dec"_s).isNull());
    // Every contract of the period has its row; without lines its reduction stays empty.
    const auto acre = Lignes(*f->GetKbmMemTable(), Acre);
    ASSERT_EQ(acre.size(), 1);
    EXPECT_DOUBLE_EQ(Val(acre[0], u"Brut"_s), 0);
    EXPECT_TRUE(acre[0].value(u"Reduction"_s).isNull());

    // The zone report over two months leaves out the SMIC and the coefficient; over one it has them.
    auto deux = ParamsExo(1, 2);
    auto z = Charger<TFormExoZrrZrdZfuGlobale>(*deux);
    auto zrr = Lignes(*z->GetKbmMemTable(), Zrr);
    ASSERT_EQ(zrr.size(), 1);
    // A SMIC or a coefficient added over two months would mean nothing for the zones, so the cells
    // stay empty while the reduction is still summed.
    EXPECT_TRUE(zrr[0].value(u"SMICPourCoeff"_s).isNull());
    EXPECT_TRUE(zrr[0].value(u"Coefficient"_s).isNull());
    EXPECT_DOUBLE_EQ(Val(zrr[0], u"Reduction"_s), 240);
    auto un = ParamsExo(2, 2);
    auto z1 = Charger<TFormExoZrrZrdZfuGlobale>(*un);
    zrr = Lignes(*z1->GetKbmMemTable(), Zrr);
    ASSERT_EQ(zrr.size(), 1);
    EXPECT_DOUBLE_EQ(Val(zrr[0], u"Coefficient"_s), 0.25);

    // The overseas report: its coefficient in four decimals.
    auto o = Charger<TFormExoLODEOMGlobale>(*un);
    const auto lodeom = Lignes(*o->GetKbmMemTable(), Lodeom);
    ASSERT_EQ(lodeom.size(), 1);
    // 0.1234 + 0.01, from rubriques 7463 and 7464.
    EXPECT_DOUBLE_EQ(Val(lodeom[0], u"Coefficient4Dec"_s), 0.1334);
    EXPECT_TRUE(lodeom[0].value(u"Coefficient"_s).isNull());
    EXPECT_DOUBLE_EQ(Val(lodeom[0], u"Reduction"_s), 80);
}

TEST_F(Exonerations, TheAcreState)
{
    auto p = ParamsExo(2, 2);
    auto g = Charger<TFormEtatExoAcreGlobale>(*p);
    TDataSet &t = *g->GetKbmMemTable();
    // One of the five contracts running in February has the ACRE type.
    EXPECT_EQ(t.RecordCount(), 1);
    const auto r = Lignes(t, Acre);
    ASSERT_EQ(r.size(), 1);
    EXPECT_DOUBLE_EQ(Val(r[0], u"Brut"_s), 3000);
    EXPECT_DOUBLE_EQ(Val(r[0], u"BrutAbattu"_s), 2900);
    EXPECT_DOUBLE_EQ(Val(r[0], u"Plafond"_s), 3864.0006);
    // 75 % of the ceiling is 2898.00045, which rounds to the even fourth decimal.
    EXPECT_DOUBLE_EQ(Val(r[0], u"75PPlafond"_s), 2898.0004);
    EXPECT_DOUBLE_EQ(Val(r[0], u"ExoPat"_s), 400);
    EXPECT_DOUBLE_EQ(Val(r[0], u"ExoSal"_s), 100);
    EXPECT_DOUBLE_EQ(Val(r[0], u"ExoTotale"_s), 500);
    // value() is also null for a field the table does not have, so this holds whether the column
    // is empty or absent.
    EXPECT_TRUE(r[0].value(u"SalaireVerse"_s).isNull());

    auto d = Charger<TFormEtatExoAcreDetaillee>(*p);
    const auto l = Lignes(*d->GetKbmMemTable(), Acre);
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(l[5].value(u"Libelle"_s).toString(), u"Exonération totale"_s);
    // The total comes just before the two parts it adds up: 500 = 400 + 100.
    EXPECT_DOUBLE_EQ(Val(l[5], u"ValP2"_s), Val(l[6], u"ValP2"_s) + Val(l[7], u"ValP2"_s));
    EXPECT_DOUBLE_EQ(Val(l[5], u"ValP2"_s), -(SommeSQL(Acre, u"LB_R_MT_6"_s, u"2270"_s, 2) +
                                              SommeSQL(Acre, u"LB_R_MT_3"_s, u"2270"_s, 2)));
    // The contract starts in January but has no payslip for that month, so the cell is empty and
    // not 0.
    EXPECT_TRUE(l[5].value(u"ValP1"_s).isNull());
}

TEST_F(Exonerations, NothingToPrintAndAFormOfAnotherClass)
{
    // A year without any of these contracts.
    auto p = ParamsExo(2, 2, 2019);
    EXPECT_THROW(Charger<TFormEtatExoAcreGlobale>(*p), ERienAImprimerException);
    EXPECT_THROW(Charger<TFormReducGeneDetaillee>(*p), ERienAImprimerException);
    TFormCoutMoyenMainOeuvre autre;
    autre.Initialiser(p.get(), {}, nullptr);
    // The builder accepts any form when it is created and checks its class in Charger. The period
    // has nothing to print either, yet the error about the class is the one expected.
    TEditionReducGene calcul(&autre);
    try {
        calcul.Charger();
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Fonction(), u"TFormCoutMoyenMainOeuvre.Charger()"_s);
        EXPECT_EQ(e.Details(), u"L'édition demandeuse des données pour la réduction générale est inconnue"_s);
    }
}

TEST_F(Exonerations, TheFormsPrint)
{
    // Five contracts of the period have their row; only one has payslips in April and May: the count is
    // of the employees paid.
    auto p = ParamsExo(4, 5);
    auto g = Charger<TFormReducGeneGlobale>(*p);
    EXPECT_EQ(g->GetKbmMemTable()->RecordCount(), 5);
    g->Imprimer();
    QString texte = g->Rapport().Texte();
    // The total of 265,50 is April's reduction alone, and the heading gives the exact days of the
    // period.
    for (const QString &attendu :
         {u"Etat réduction générale globale"_s, u"Pour la période du 01/04/2024 au 31/05/2024"_s,
          u"Aucun filtre - Aucun tri"_s, u"D01"_s, u"SIRET : 55210055400099"_s, u"97400 Saint-Denis"_s,
          u"Total des 1 employés"_s, u"Total Exonérations"_s, u"265,50"_s, u"Page 1"_s})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
    // No cell may print an undefined number, even for the contracts without payslips.
    EXPECT_FALSE(texte.contains(u"nan"_s, Qt::CaseInsensitive));

    // Each contract of the detailed report on its own page.
    auto d = Charger<TFormReducGeneDetaillee>(*p);
    d->Imprimer();
    texte = d->Rapport().Texte();
    // Contracts with no payslip at all in the general-reduction rubriques still get their page,
    // one for each of the five rows.
    EXPECT_EQ(d->Rapport().NbPages(), 5);
    for (const QString &attendu : {u"Etat réduction générale détaillée"_s, u"Pour l'année 2024"_s,
                                   u"00101 - Anne PETIT"_s, u"Décembre"_s, u"0,3194"_s})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();

    // The zone title: the first contract's zone, or none.
    auto z = Charger<TFormExoZrrZrdZfuGlobale>(*p);
    z->Imprimer();
    EXPECT_EQ(z->Rapport().Titre(), u"Exonération ZRR globale"_s);
    auto ancien = ParamsExo(2, 2, 2019);
    // This form is not loaded, so it has no first contract to take a zone from.
    TFormExoZrrZrdZfuDetaillee vide;
    vide.Initialiser(ancien.get(), {}, nullptr);
    EXPECT_EQ(vide.TypeExo(), QString());
    bool imprimer = true;
    // Called directly to build the title without printing. The empty zone leaves two spaces in a
    // row in the text.
    vide.QuickRepBeforePrint(imprimer);
    EXPECT_EQ(vide.QuickRep().Titre, u"Exonération  détaillée"_s);
}

TEST_F(Exonerations, TheFilterAndSortLabelAndTheExport)
{
    auto p = ParamsExo(2, 2);
    TFormReducGeneGlobale f;
    f.Initialiser(p.get(), {}, nullptr);
    EXPECT_EQ(f.ObtenirLibFiltreEtTri(), u"Aucun filtre - Aucun tri"_s);
    // The parameters change after Initialiser and the label follows, so the form reads them at the
    // time of the call and keeps no copy of the label.
    p->SetCritereTri(TParamsEditionGen::ctCategorie);
    p->SetOrdreTri(TParamsEditionGen::otDecroissant);
    p->Categories().Selectionner(u"CAD"_s);
    EXPECT_EQ(f.ObtenirLibFiltreEtTri(), u"Filtre sur catégories - Tri décroissant par catégorie"_s);
    // Sorting by establishment counts as no sort in the label, even with the descending order
    // still set; the filter part does not change.
    p->SetCritereTri(TParamsEditionGen::ctEtab);
    EXPECT_EQ(f.ObtenirLibFiltreEtTri(), u"Filtre sur catégories - Aucun tri"_s);

    using namespace TMoteurEditions;
    auto e = ParamsExo(2, 2);
    e->SetFormat(TParamsEditionGen::fExportCSV);
    e->SetCheminExport(FDossier.path());
    // One call produces both reports, each in its own file named after the report, the dossier and
    // the month.
    GenererEditions({eExoLODEOMGlobale, eEtatExoAcreDetaillee}, *e, {}, {}, nullptr);
    QFile csv(FDossier.filePath(u"Exonération Outre-mer globale (D01 02.2024).csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lignes = TestSupport::TexteCsv(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The header and the single overseas contract.
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0], u"SIRET;Matricule sal.;Nom sal.;Prénom sal.;Brut;Salaire versé;Salaire habituel;"
                         "SMIC pour coeff.;Coefficient;Réduction;Coefficient"_s);
    QFile detail(FDossier.filePath(u"Etat exonération ACRE détaillée (D01 02.2024).csv"_s));
    ASSERT_TRUE(detail.open(QIODevice::ReadOnly));
    // Keeps the first line alone; the detailed file has one column per month whatever period was
    // asked.
    const QString entete = TestSupport::TexteCsv(detail.readAll()).section(u"\r\n"_s, 0, 0);
    EXPECT_EQ(entete,
              u"SIRET;Matricule sal.;Nom sal.;Prénom sal.;Code;Libellé;Janvier;Février;Mars;Avril;Mai;"
              "Juin;Juillet;Août;Septembre;Octobre;Novembre;Décembre;Total"_s);
}

// Every figure of the ten reduction and exemption reports, as recorded: each row of the report's table
// at full precision (its employee and filled cells) and the printed pages, over the year's
// establishment (the year, one month, a category filter sorted by category) and the whole dossier.
// However the payslip lines are read and added up, what prints must stay as recorded here.
TEST_F(Exonerations, EveryFigureIsAsRecorded)
{
    // Annee chooses the establishment of fourteen contracts; otherwise the whole dossier is read,
    // with the small establishment and the base data.
    const struct
    {
        const char *Nom;
        bool Annee;
        int Deb, Fin;
        bool Filtre;
    } cas[] = {
        {"year's establishment, the year", true, 1, 12, false},
        {"year's establishment, March", true, 3, 3, false},
        {"year's establishment, first half, category CAD sorted by category", true, 1, 6, true},
        {"whole dossier, the year", false, 1, 12, false},
    };
    // The order of the reports, and of the cases within each, is the order of the recorded file.
    // They are factories, so that each case starts from a new form.
    const std::pair<const char *, std::function<std::unique_ptr<TFormQRBase>()>> formes[] = {
        {"general reduction, detailed", [] { return std::make_unique<TFormReducGeneDetaillee>(); }},
        {"general reduction, global", [] { return std::make_unique<TFormReducGeneGlobale>(); }},
        {"home help, detailed", [] { return std::make_unique<TFormExoADFDetaillee>(); }},
        {"home help, global", [] { return std::make_unique<TFormExoADFGlobale>(); }},
        {"overseas, detailed", [] { return std::make_unique<TFormExoLODEOMDetaillee>(); }},
        {"overseas, global", [] { return std::make_unique<TFormExoLODEOMGlobale>(); }},
        {"zones, detailed", [] { return std::make_unique<TFormExoZrrZrdZfuDetaillee>(); }},
        {"zones, global", [] { return std::make_unique<TFormExoZrrZrdZfuGlobale>(); }},
        {"ACRE, detailed", [] { return std::make_unique<TFormEtatExoAcreDetaillee>(); }},
        {"ACRE, global", [] { return std::make_unique<TFormEtatExoAcreGlobale>(); }},
    };
    QStringList toutes;
    for (const auto &[nomForme, creer] : formes)
        for (const auto &c : cas) {
            // The detailed reports read the whole year of the period's end: one month is the year again.
            auto f = creer();
            // The cast relies on every form of the list being a TFormExo, so a form added here
            // must derive from it. Skipping March for the five detailed reports leaves 10 x 4 - 5
            // = 35 sections.
            if (c.Deb == c.Fin && !static_cast<TFormExo &>(*f).Def().Globale)
                continue;
            // Written before loading, so that a case with nothing to print also has its heading,
            // followed by "(rien)".
            toutes << u"# %1, %2"_s.arg(QLatin1StringView(nomForme), QLatin1StringView(c.Nom));
            auto p = Params(c.Annee ? int(EtabAnnee) : 0, EncodeDate(2024, c.Deb, 1),
                            TParamsEditionGen::FinMois(EncodeDate(2024, c.Fin, 1)));
            if (c.Filtre) {
                p->Categories().Selectionner(u"CAD"_s);
                // The filter keeps five of the fourteen contracts, those with k = 0, 3, 6, 9 and
                // 12.
                p->SetCritereTri(TParamsEditionGen::ctCategorie);
            }
            f->Initialiser(p.get(), {}, nullptr);
            try {
                f->Charger();
            } catch (const ERienAImprimerException &) {
                toutes << u"(rien)"_s;
                continue;
            }
            // The employee, then the row's filled cells (the identity prints on the pages).
            DonneesEditions::AjouterLignesTable(*f->GetKbmMemTable(), toutes, [](TField *C, int I) {
                // Of the first fifteen columns only the employee number is kept; from index 15 on,
                // each cell that is not null is recorded.
                return !C->IsNull() && (I >= 15 || C->FieldName() == u"SalMatricule"_s);
            });
            f->Imprimer();
            DonneesEditions::AjouterTexteImprime(f->Rapport().Texte(), toutes);
        }
    // Compared once, after all the cases, so the text gathered covers every report even when
    // several of them differ.
    DonneesEditions::ComparerAuFichier(toutes, u"exonerations_cellules.txt"_s);
}
