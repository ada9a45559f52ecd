#include "base/QELException.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/engines/QELMoteurMySQL.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/Peripheriques.h"
#include "reports/AppelMoteurEdition.h"
#include "reports/EditionTabCharges.h"
#include "reports/FormTabCharges.h"
#include "reports/MoteurEditions.h"
#include "templates/Destinations.h"
#include "templates/ImpressionMQT.h"
#include "tests/reports/DonneesEditionsEssai.h"
#include "tests/support/CheminsEssai.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class TabCharges : public DonneesEditions::AvecDonneesEditions
{
protected:
    void TearDown() override
    {
        ListeIntegrationQR::Vider();
        if (FBulletins.isEmpty())
            return;
        TMariaDBConnexion dossier;
        dossier.Connecter(D().Bases.Dossier.Parametres());
        for (const qint64 b : std::as_const(FBulletins)) {
            dossier.Executer(u"DELETE FROM LIGNE_BULLETIN WHERE BUL_ID = %1"_s.arg(b));
            dossier.Executer(u"DELETE FROM BULLETIN WHERE BUL_ID = %1"_s.arg(b));
        }
    }

    // One payslip line of a test: rubrique, base, employee rate and amount, employer rate and amount.
    struct TLigneEssai
    {
        int Rub;
        double Base, TauxSal, MontantSal, TauxPat, MontantPat;
    };
    // A payslip of a contract for this test alone (removed after it), dated from Deb to Fin
    // ("yyyymmdd"), regularising Regul ("yyyymm", empty for the month's own payslip).
    void Bulletin(qint64 Ctt, const QString &Deb, const QString &Fin, const QString &Regul,
                  const QList<TLigneEssai> &Lignes)
    {
        TMariaDBConnexion dossier;
        dossier.Connecter(D().Bases.Dossier.Parametres());
        TMariaDBConnexion commune;
        commune.Connecter(D().Bases.Commun.Parametres());
        dossier.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL, "
                         "BUL_DATE_REGL) VALUES (%1, '%2', '%3', '%4', '%3')"_s.arg(Ctt)
                             .arg(Deb, Fin, Regul));
        const qint64 b = dossier.DernierIdInsere();
        FBulletins << b;
        for (const TLigneEssai &l : Lignes) {
            commune.Executer(u"INSERT IGNORE INTO RUBRIQUE (RUB_ID, RUB_LIB, RUB_LIB_LONG, RUB_SAI_TYPE, "
                             "RUB_TYPE_CHARGE, RUB_B_IMPRIMER) VALUES (%1, 'Rubrique %1', 'Rubrique %1', "
                             "'C', '', 1)"_s.arg(l.Rub));
            dossier.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                             "LB_R_MT_3, LB_R_MT_5, LB_R_MT_6) VALUES (%1, %2, 'Rubrique %2', %3, %4, %5, "
                             "%6, %7)"_s.arg(b)
                                 .arg(l.Rub)
                                 .arg(l.Base)
                                 .arg(l.TauxSal)
                                 .arg(l.MontantSal)
                                 .arg(l.TauxPat)
                                 .arg(l.MontantPat));
        }
    }

    // The rows of a layout, each "establishment organisation CTP: base, employee and employer rates,
    // employee and employer amounts xcontracts", sorted.
    static QStringList Rangs(TDataSet &T)
    {
        QStringList l;
        for (T.First(); !T.Eof(); T.Next()) {
            QString r = T.FieldByName(u"EtabMatricule"_s)->AsString() + u' ' +
                        T.FieldByName(u"OrgCode"_s)->AsString();
            if (TField *ctp = T.FindField(u"CTP"_s)) {
                r += u' ' + ctp->AsString() + u':';
                for (const auto &[n, d] : {std::pair{u"Base"_s, 2},
                                           {u"TauxSal"_s, 3},
                                           {u"TauxPat"_s, 3},
                                           {u"MontantSal"_s, 2},
                                           {u"MontantPat"_s, 2}})
                    r += u' ' + QString::number(T.FieldByName(n)->AsFloat(), 'f', d);
                r += u" x"_s + T.FieldByName(u"NbSal"_s)->AsString();
            } else {
                r += u": "_s + QString::number(T.FieldByName(u"MontantGlob"_s)->AsFloat(), 'f', 2);
            }
            l << r;
        }
        l.sort();
        return l;
    }

    QList<qint64> FBulletins;

    // The form of a layout, loaded.
    std::unique_ptr<TFormTabCharges> Charger(TParamsEdition &P, TEditionTabCharges::TTypeEdition Type)
    {
        auto f = std::make_unique<TFormTabCharges>();
        f->SetTypeEdition(Type);
        f->Initialiser(&P, {}, nullptr);
        f->Charger();
        return f;
    }

    // MontantGlob summed over the rows of an establishment, and of an organisation code.
    static double Somme(TDataSet &T, const QString &Etab, const QString &Org = QString())
    {
        double s = 0;
        for (T.First(); !T.Eof(); T.Next())
            if (T.FieldByName(u"EtabMatricule"_s)->AsString() == Etab &&
                (Org.isEmpty() || T.FieldByName(u"OrgCode"_s)->AsString() == Org))
                s += T.FieldByName(u"MontantGlob"_s)->AsFloat();
        return s;
    }

    // The employee and employer amounts of the lines of rubriques of an establishment's payslips within
    // the dates (February by default).
    double SommeSQL(qint64 Etab, const QString &Rubriques, const QString &Deb = u"20240201"_s,
                    const QString &Fin = u"20240229"_s)
    {
        auto q =
            RequeteDocuments::Ouvrir(D().Dossier->Base(),
                                     u"select sum(LB_R_MT_3 + LB_R_MT_6) from LIGNE_BULLETIN l inner join "
                                     u"BULLETIN b on b.BUL_ID = l.BUL_ID "
                                     "inner join CONTRAT c on c.CTT_ID = b.CTT_ID where c.ETAB_ID = :ETAB "
                                     "and b.BUL_DATE_DEB >= :DEB "
                                     "and b.BUL_DATE_FIN <= :FIN and l.RUB_ID in (%1)"_s.arg(Rubriques),
                                     {{u"ETAB"_s, Etab}, {u"DEB"_s, Deb}, {u"FIN"_s, Fin}});
        return q->Fields(0)->AsFloat();
    }
};

} // namespace

TEST_F(TabCharges, TheThreeLayoutsTotalAsTheirLines)
{
    auto p = Params();
    auto det = Charger(*p, TEditionTabCharges::teDetaillee);
    auto glob = Charger(*p, TEditionTabCharges::teGlobale);
    TDataSet &d = *det->GetKbmMemTable();
    TDataSet &g = *glob->GetKbmMemTable();
    // The URSSAF rows hold the contribution lines and the special scheme's, the organisations' rows their
    // payslip lines.
    EXPECT_NEAR(Somme(d, u"E1"_s, u"URSSAF75"_s), SommeSQL(D().Etab, u"2000, 4915"_s), 0.005);
    EXPECT_NEAR(Somme(d, u"E1"_s, u"AGIRC"_s), SommeSQL(D().Etab, u"3110"_s), 0.005);
    EXPECT_NEAR(Somme(d, u"E1"_s, u"PREV"_s), SommeSQL(D().Etab, u"4600"_s), 0.005);
    EXPECT_NEAR(Somme(d, u"E1"_s, u"MUT"_s), SommeSQL(D().Etab, u"4850"_s), 0.005);
    EXPECT_NEAR(Somme(d, u"E1"_s), SommeSQL(D().Etab, u"2000, 3110, 4600, 4850, 4915"_s), 0.005);
    // The global layout's totals are the detailed layout's, one row per organisation.
    EXPECT_NEAR(Somme(g, u"E1"_s), Somme(d, u"E1"_s), 0.005);
    EXPECT_EQ(Rangs(g).filter(QRegularExpression(u"^E1 "_s)).size(), 4);
    // An establishment without URSSAF contribution lines prints its other organisations' rows.
    EXPECT_NEAR(Somme(d, u"E2"_s), SommeSQL(Etab2, u"3110, 4600, 4850"_s), 0.005);
    EXPECT_EQ(Somme(d, u"E2"_s, u"URSSAF75"_s), 0.0);
    // The two contracts' February lines at the same rates are one detailed row.
    ASSERT_TRUE(d.Locate(u"CTP"_s, u"100"_s));
    EXPECT_EQ(d.FieldByName(u"NbSal"_s)->AsInteger(), 2);
    EXPECT_EQ(d.FieldByName(u"CTPRefCtt"_s)->AsString(), u"100 - Ass. plaf."_s);
    EXPECT_EQ(d.FieldByName(u"Libelle"_s)->AsString(), u"RG cas général"_s);
    // Rows are sorted by establishment, subtotal group, display order.
    d.First();
    EXPECT_EQ(d.FieldByName(u"OrgType"_s)->AsInteger(), 14);
    d.Last();
    EXPECT_EQ(d.FieldByName(u"OrgCode"_s)->AsString(), u"MUT"_s);

    // The special scheme's line in the bordereau, one row per code, qualifier and payroll item.
    auto bord = Charger(*p, TEditionTabCharges::teBordereau);
    TDataSet &b = *bord->GetKbmMemTable();
    ASSERT_TRUE(b.Locate(u"CTP"_s, u"995"_s));
    EXPECT_EQ(b.FieldByName(u"CTPRefCtt"_s)->AsString(), u"995 Autre ass."_s);
    EXPECT_EQ(b.FieldByName(u"Libelle"_s)->AsString(), u"Régime particulier"_s);
    EXPECT_NEAR(b.FieldByName(u"MontantGlob"_s)->AsFloat(), SommeSQL(D().Etab, u"4915"_s), 0.005);
}

// Over several months each month's contribution lines come from that month's payslips only (the
// regularisation of February paid in March included), the organisations' rows from the whole period.
TEST_F(TabCharges, AQuarterTotalsTheLinesOfItsMonths)
{
    auto p = Params(0, EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    auto det = Charger(*p, TEditionTabCharges::teDetaillee);
    TDataSet &d = *det->GetKbmMemTable();
    const QString deb = u"20240101"_s, fin = u"20240331"_s;
    ASSERT_GT(SommeSQL(D().Etab, u"2000"_s, u"20240101"_s, u"20240131"_s), 0);
    ASSERT_GT(SommeSQL(D().Etab, u"2000"_s, u"20240301"_s, u"20240331"_s), 0);
    EXPECT_NEAR(Somme(d, u"E1"_s, u"URSSAF75"_s), SommeSQL(D().Etab, u"2000, 4915"_s, deb, fin), 0.005);
    for (const QString &org : {u"AGIRC"_s, u"PREV"_s, u"MUT"_s})
        EXPECT_NEAR(Somme(d, u"E1"_s, org),
                    SommeSQL(D().Etab,
                             org == u"AGIRC"_s  ? u"3110"_s
                             : org == u"PREV"_s ? u"4600"_s
                                                : u"4850"_s,
                             deb, fin),
                    0.005)
            << org.toStdString();
}

// An empty report says which data it lacks: payslips in the period, or (the bordereau, which prints
// URSSAF contributions alone) their URSSAF contributions (the second establishment's payslip has none
// once the slip computation gives none).
TEST_F(TabCharges, AMonthWithoutPayslipsHasNothingToPrint)
{
    const auto calcul = TEditionTabCharges::CalculBordereau();
    const auto remettre = qScopeGuard([calcul] { TEditionTabCharges::CalculBordereau() = calcul; });
    struct Cas
    {
        int Etab;
        TDateTime Deb, Fin;
        bool SansCalcul;
        QString Cause;
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {0, EncodeDate(2023, 6, 1), EncodeDate(2023, 6, 30), false,
              u"aucun bulletin de salaire du 01/06/2023 au 30/06/2023 dans les établissements choisis."_s},
             {int(Etab2), EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29), true,
              u"les bulletins de salaire du 01/02/2024 au 29/02/2024 n'ont aucune cotisation URSSAF ; sans "
              "elles, un établissement n'est pas imprimé."_s},
         }) {
        if (c.SansCalcul)
            TEditionTabCharges::CalculBordereau() = [](auto...) { return std::unique_ptr<TDataSet>(); };
        auto p = Params(c.Etab, c.Deb, c.Fin);
        try {
            Charger(*p, c.SansCalcul ? TEditionTabCharges::teBordereau : TEditionTabCharges::teDetaillee);
            ADD_FAILURE() << c.Cause.toStdString();
        } catch (const ERienAImprimerException &e) {
            EXPECT_EQ(e.Message(), c.Cause);
        }
    }
    auto p = Params(0, EncodeDate(2023, 6, 1), EncodeDate(2023, 6, 30));
    auto f = std::make_unique<TFormTabCharges>();
    f->Initialiser(p.get(), {}, nullptr);
    try {
        f->Charger();
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Details(),
                  u"L'édition demandeuse des données pour le tableau des charges est inconnue"_s);
    }
}

// A contribution's rate is that of its lines, never their sum: two payslips of a contract in one month
// (a regularisation beside the month's own) add their bases and amounts, the same base in another
// month is another row, and the bordereau's several contracts and months keep the rate they share.
// Two payroll items of one code on one payslip do add their rates: together they are the code's rate.
TEST_F(TabCharges, RatesAreThoseOfTheContributionsNotOfTheirLines)
{
    const auto calcul = TEditionTabCharges::CalculBordereau();
    const auto remettre = qScopeGuard([calcul] { TEditionTabCharges::CalculBordereau() = calcul; });
    const qint64 etab = D().Etab, ctt = D().ContratA;
    // January: one payslip; February: two, on the same base; items 2000 and 2010 of code 100.
    TEditionTabCharges::CalculBordereau() = [etab, ctt](auto *, auto *, TDataSet *Etab, auto *, auto *,
                                                        auto *, int Annee, int Mois) {
        auto t = TableCotisations();
        if (Etab->FieldByName(u"ETAB_ID"_s)->AsLargeInt() != etab || Mois > 2)
            return t;
        for (int bulletin = 1; bulletin <= Mois; ++bulletin)
            for (const auto &[rub, sal, pat] : {std::tuple{2000, 6.9, 8.55}, std::tuple{2010, 0.4, 1.9}}) {
                t->Append();
                const QVariantList valeurs{
                    u"100"_s,  u"921"_s, u"%1%2"_s.arg(Annee).arg(Mois, 2, 10, QChar(u'0')),
                    QString(), ctt,      etab,
                    rub,       2000.0,   sal,
                    pat,       0.0,      20 * sal,
                    20 * pat};
                for (int i = 0; i < valeurs.size(); ++i)
                    t->Fields(i)->SetValue(valeurs[i]);
                t->Post();
            }
        return t;
    };
    auto p = Params(0, EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    // The code's rows: base, employee and employer rates, employee and employer amounts, contracts.
    const auto lignes = [](TDataSet &T) {
        QStringList l;
        for (T.First(); !T.Eof(); T.Next())
            if (T.FieldByName(u"CTP"_s)->AsString() == u"100"_s) {
                QStringList c;
                for (const QString &n :
                     {u"Base"_s, u"TauxSal"_s, u"TauxPat"_s, u"MontantSal"_s, u"MontantPat"_s})
                    c << QString::number(T.FieldByName(n)->AsFloat(), 'f', 2);
                l << c.join(u" "_s) + u" x"_s + T.FieldByName(u"NbSal"_s)->AsString();
            }
        l.sort();
        return l.join(u" ; "_s).toStdString();
    };
    auto det = Charger(*p, TEditionTabCharges::teDetaillee);
    EXPECT_EQ(lignes(*det->GetKbmMemTable()),
              "2000.00 7.30 10.45 146.00 209.00 x1 ; 4000.00 7.30 10.45 292.00 418.00 x1");
    auto bord = Charger(*p, TEditionTabCharges::teBordereau);
    EXPECT_EQ(lignes(*bord->GetKbmMemTable()),
              "6000.00 0.40 1.90 24.00 114.00 x1 ; 6000.00 6.90 8.55 414.00 513.00 x1");
}

// Through the slip computation itself: a payslip and its regularisation in one month make one
// contribution at the rate of each, with their bases and amounts added (2 000 + 550 at 6.9 % and
// 4.2 %: 175.95 and 107.10).
TEST_F(TabCharges, APayslipAndItsRegularisationKeepTheirRate)
{
    TEditionTabCharges::CalculBordereau() = FCalculReel;
    const auto remettre = qScopeGuard([] { TEditionTabCharges::CalculBordereau() = CalculEssai; });
    Bulletin(D().ContratA, u"20240601"_s, u"20240630"_s, QString(), {{2100, 2000, 6.9, 138, 4.2, 84}});
    Bulletin(D().ContratA, u"20240601"_s, u"20240630"_s, u"202405"_s, {{2100, 550, 6.9, 37.95, 4.2, 23.1}});
    auto p = Params(0, EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 30));
    const QStringList attendu{u"E1 URSSAF75 100: 2550.00 6.900 4.200 175.95 107.10 x1"_s};
    EXPECT_EQ(Rangs(*Charger(*p, TEditionTabCharges::teDetaillee)->GetKbmMemTable()), attendu);
    EXPECT_EQ(Rangs(*Charger(*p, TEditionTabCharges::teBordereau)->GetKbmMemTable()), attendu);
}

// A rate that changes within the period: the row of the code (bordereau) and of the organisation's
// payroll item (detailed) print the rate their amounts carry, not the first one. July 2 000 at 6.9 %
// (138), August 1 000 at 7 % (70): 208 / 3 000 = 6.933 %; the pension 63 + 40 over 3 000: 3.433 %.
TEST_F(TabCharges, ARateThatChangesInThePeriodIsTheOneTheAmountsCarry)
{
    TEditionTabCharges::CalculBordereau() = FCalculReel;
    const auto remettre = qScopeGuard([] { TEditionTabCharges::CalculBordereau() = CalculEssai; });
    Bulletin(D().ContratA, u"20240701"_s, u"20240731"_s, QString(),
             {{2100, 2000, 6.9, 138, 4.2, 84}, {3010, 2000, 3.15, 63, 4.72, 94.4}});
    Bulletin(D().ContratB, u"20240801"_s, u"20240831"_s, QString(),
             {{2100, 1000, 7, 70, 4.2, 42}, {3010, 1000, 4, 40, 4.72, 47.2}});
    auto p = Params(0, EncodeDate(2024, 7, 1), EncodeDate(2024, 8, 31));
    EXPECT_EQ(Rangs(*Charger(*p, TEditionTabCharges::teBordereau)->GetKbmMemTable()),
              QStringList{u"E1 URSSAF75 100: 3000.00 6.933 4.200 208.00 126.00 x2"_s});
    const QStringList det = Rangs(*Charger(*p, TEditionTabCharges::teDetaillee)->GetKbmMemTable());
    EXPECT_TRUE(det.contains(u"E1 AGIRC : 3000.00 3.433 4.720 103.00 141.60 x2"_s))
        << det.join(u"\n"_s).toStdString();
    // Each month's own contribution keeps its own rate.
    EXPECT_TRUE(det.contains(u"E1 URSSAF75 100: 2000.00 6.900 4.200 138.00 84.00 x1"_s));
    EXPECT_TRUE(det.contains(u"E1 URSSAF75 100: 1000.00 7.000 4.200 70.00 42.00 x1"_s));
}

// An establishment whose payslips carry no URSSAF contribution (the second one's February payslip has
// only pension, provident and health lines) prints its organisations' rows; the bordereau, which has
// none to print for it, says so under the establishment.
TEST_F(TabCharges, AnEstablishmentWithoutURSSAFContributionsIsNotLeftOutUnsaid)
{
    TEditionTabCharges::CalculBordereau() = FCalculReel;
    const auto remettre = qScopeGuard([] { TEditionTabCharges::CalculBordereau() = CalculEssai; });
    auto p = Params();
    const QStringList det = Rangs(*Charger(*p, TEditionTabCharges::teDetaillee)->GetKbmMemTable());
    const QStringList e2 = det.filter(QRegularExpression(u"^E2 "_s));
    EXPECT_EQ(e2.size(), 3) << det.join(u"\n"_s).toStdString();
    for (const QString &org : {u"AGIRC"_s, u"PREV"_s, u"MUT"_s})
        EXPECT_EQ(e2.filter(u"E2 "_s + org + u' ').size(), 1) << org.toStdString();
    auto glob = Charger(*p, TEditionTabCharges::teGlobale);
    EXPECT_NEAR(Somme(*glob->GetKbmMemTable(), u"E2"_s), SommeSQL(Etab2, u"3110, 4600, 4850"_s), 0.005);
    auto bord = Charger(*p, TEditionTabCharges::teBordereau);
    TDataSet &b = *bord->GetKbmMemTable();
    ASSERT_TRUE(b.Locate(u"EtabMatricule"_s, u"E2"_s));
    EXPECT_EQ(b.FieldByName(u"OrgType"_s)->AsInteger(), 0);
    EXPECT_EQ(b.FieldByName(u"OrgLibelle"_s)->AsString(), u"Aucune cotisation URSSAF sur la période"_s);
    EXPECT_EQ(b.FieldByName(u"MontantGlob"_s)->AsFloat(), 0.0);
    bord->Imprimer();
    EXPECT_TRUE(bord->Rapport().Texte().contains(u"Aucune cotisation URSSAF sur la période"_s));
}

// A provident line's membership line leads to its membership: a membership line that is gone puts the
// line under an error organisation of its own, with nothing to pay; one whose membership is gone stops
// the report and names the line.
TEST_F(TabCharges, AMembershipLineThatLeadsNowhereIsShown)
{
    auto q = RequeteDocuments::Ouvrir(D().Dossier->Base(),
                                      u"SELECT l.LB_ID, l.AFF_ID, b.CTT_ID FROM LIGNE_BULLETIN l INNER JOIN "
                                      "BULLETIN b ON b.BUL_ID = l.BUL_ID WHERE l.RUB_ID = 4600 AND "
                                      "b.BUL_DATE_DEB = '20240201' ORDER BY b.CTT_ID"_s,
                                      {});
    ASSERT_FALSE(q->IsEmpty());
    const qint64 ligne = q->Fields(0)->AsLargeInt(), cal = q->Fields(1)->AsLargeInt(),
                 ctt = q->Fields(2)->AsLargeInt();
    TMariaDBConnexion dossier;
    dossier.Connecter(D().Bases.Dossier.Parametres());
    auto p = Params();
    {
        dossier.Executer(
            u"UPDATE LIGNE_BULLETIN SET AFF_ID = %1 WHERE LB_ID = %2"_s.arg(cal + 1000000).arg(ligne));
        const auto remettre = qScopeGuard([&] {
            dossier.Executer(u"UPDATE LIGNE_BULLETIN SET AFF_ID = %1 WHERE LB_ID = %2"_s.arg(cal).arg(ligne));
        });
        auto f = Charger(*p, TEditionTabCharges::teDetaillee);
        TDataSet &t = *f->GetKbmMemTable();
        QStringList erreurs;
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(u"OrgCode"_s)->AsString() == u"ERREUR"_s)
                erreurs << t.FieldByName(u"Libelle"_s)->AsString() + u" x"_s +
                               t.FieldByName(u"NbSal"_s)->AsString() + u" "_s +
                               QString::number(t.FieldByName(u"MontantGlob"_s)->AsFloat(), 'f', 2);
        EXPECT_EQ(erreurs.join(u" ; "_s), u"Prévoyance décès x1 0.00"_s);
    }
    // The first establishment's two contracts on one unknown membership line, then on two: one error
    // row per unknown membership, never one per line, in the detailed and the global layouts.
    {
        auto lignes = RequeteDocuments::Ouvrir(
            D().Dossier->Base(),
            u"SELECT l.LB_ID, l.AFF_ID FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID "
            "WHERE l.RUB_ID = 4600 AND b.BUL_DATE_DEB = '20240201' AND b.CTT_ID IN (%1, %2) "
            "ORDER BY b.CTT_ID, b.BUL_ID"_s.arg(D().ContratA)
                .arg(D().ContratB),
            {});
        QList<std::pair<qint64, qint64>> avant;
        for (lignes->First(); !lignes->Eof(); lignes->Next())
            avant.append({lignes->Fields(0)->AsLargeInt(), lignes->Fields(1)->AsLargeInt()});
        // The first contract's payslip and its regularisation, then the second contract's payslip.
        ASSERT_EQ(avant.size(), 3);
        const auto remettre = qScopeGuard([&] {
            for (const auto &[lb, aff] : std::as_const(avant))
                dossier.Executer(
                    u"UPDATE LIGNE_BULLETIN SET AFF_ID = %1 WHERE LB_ID = %2"_s.arg(aff).arg(lb));
        });
        const auto erreurs = [&](TEditionTabCharges::TTypeEdition Type) {
            auto f = Charger(*p, Type);
            return Rangs(*f->GetKbmMemTable()).filter(u"ERREUR"_s).join(u" ; "_s).toStdString();
        };
        for (const int autre : {0, 1}) {
            dossier.Executer(
                u"UPDATE LIGNE_BULLETIN SET AFF_ID = 9000001 WHERE LB_ID = %1"_s.arg(avant[0].first));
            for (qsizetype i = 1; i < avant.size(); ++i)
                dossier.Executer(
                    u"UPDATE LIGNE_BULLETIN SET AFF_ID = %1 WHERE LB_ID = %2"_s.arg(9000001 + autre)
                        .arg(avant[i].first));
            EXPECT_EQ(erreurs(TEditionTabCharges::teDetaillee),
                      autre ? "E1 ERREUR : 0.00 0.000 0.000 0.00 0.00 x1 ; E1 ERREUR : 0.00 0.000 0.000 0.00 "
                              "0.00 x2"
                            : "E1 ERREUR : 0.00 0.000 0.000 0.00 0.00 x2");
            EXPECT_EQ(erreurs(TEditionTabCharges::teGlobale),
                      autre ? "E1 ERREUR: 0.00 ; E1 ERREUR: 0.00" : "E1 ERREUR: 0.00");
        }
    }
    {
        dossier.Executer(
            u"UPDATE CONTRAT_ADHESION_LIGNE SET AL_ID = AL_ID + 1000000 WHERE CAL_ID = %1"_s.arg(cal));
        const auto remettre = qScopeGuard([&] {
            dossier.Executer(
                u"UPDATE CONTRAT_ADHESION_LIGNE SET AL_ID = AL_ID - 1000000 WHERE CAL_ID = %1"_s.arg(cal));
        });
        try {
            Charger(*p, TEditionTabCharges::teDetaillee);
            ADD_FAILURE() << "a membership line without its membership was printed";
        } catch (const EQELException &e) {
            EXPECT_EQ(e.Details(), u"L'affiliation #%1 référencée pour la rubrique 4600 du contrat %2 sur le "
                                   "bulletin de 20240201 est introuvable"_s.arg(cal)
                                       .arg(ctt));
        }
    }
}

// The organisations' groups are read on a session and a thread of their own while the report reads the
// rest; an error there stops the report with its message, as on the report's own session.
TEST_F(TabCharges, OrganisationsAreReadBesideTheReportAndTheirErrorStopsIt)
{
    const auto lecture = TEditionTabCharges::LectureGroupesOrgs();
    const auto remettre = qScopeGuard([lecture] { TEditionTabCharges::LectureGroupesOrgs() = lecture; });
    const auto sessionDe = [](TQELDataBase *Base) {
        return dynamic_cast<TQELMoteurMySQL &>(*Base->Moteur()).MySQLDataBase()->IdSession();
    };
    auto p = Params();
    const auto cellules = [&] {
        auto f = Charger(*p, TEditionTabCharges::teDetaillee);
        TDataSet &t = *f->GetKbmMemTable();
        QStringList c;
        for (t.First(); !t.Eof(); t.Next())
            for (int i = 0; i < t.FieldCount(); ++i)
                c << t.Fields(i)->AsString();
        return c;
    };
    const QStringList attendues = cellules();

    // What the reads saw, kept past the report: a read the report no longer needs may still run.
    struct TVus
    {
        QMutex Verrou;
        QSet<unsigned long> Sessions;
        QSet<QThread *> Fils;
    };
    const auto vus = std::make_shared<TVus>();
    TEditionTabCharges::LectureGroupesOrgs() =
        [vus, lecture, sessionDe](TQELDataBase *Base, int Etab, const QString &Deb, const QString &Fin) {
            {
                QMutexLocker verrou(&vus->Verrou);
                vus->Sessions.insert(sessionDe(Base));
                vus->Fils.insert(QThread::currentThread());
            }
            return lecture(Base, Etab, Deb, Fin);
        };
    for (int fois = 0; fois < 2; ++fois)
        EXPECT_EQ(cellules(), attendues);
    {
        // One session for every read of both reports, neither the report's nor on its thread.
        QMutexLocker verrou(&vus->Verrou);
        EXPECT_EQ(vus->Sessions.size(), 1);
        EXPECT_FALSE(vus->Sessions.contains(sessionDe(D().Dossier->Base())));
        EXPECT_EQ(vus->Fils.size(), 1);
        EXPECT_FALSE(vus->Fils.contains(QThread::currentThread()));
    }

    // A statement that fails on the server: the same message as on the report's session.
    const auto echouer = [](TQELDataBase *Base, int, const QString &, const QString &) {
        return std::unique_ptr<TDataSet>(
            RequeteDocuments::Ouvrir(Base, u"SELECT ORG_ID FROM TABLE_ABSENTE"_s, {}));
    };
    QString attendu;
    try {
        echouer(D().Dossier->Base(), 0, {}, {});
    } catch (const std::exception &e) {
        attendu = QString::fromUtf8(e.what());
    }
    ASSERT_TRUE(attendu.contains(u"TABLE_ABSENTE"_s, Qt::CaseInsensitive)) << attendu.toStdString();
    TEditionTabCharges::LectureGroupesOrgs() = echouer;
    try {
        Charger(*p, TEditionTabCharges::teDetaillee);
        ADD_FAILURE() << "the report went on without its organisations";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), attendu);
    }
}

TEST_F(TabCharges, TheReportPrintsTitlesGroupsAndTotals)
{
    auto p = Params();
    auto f = Charger(*p, TEditionTabCharges::teDetaillee);
    f->Imprimer();
    ASSERT_GE(f->Rapport().NbPages(), 1);
    EXPECT_EQ(f->Rapport().LargeurPapier(), 2970);
    const QString texte = f->Rapport().Texte();
    for (const QString &attendu :
         {u"Tableau des charges détaillé"_s, u"D01 - Boulangerie Martin"_s,
          u"Période du 01/02/2024 au 29/02/2024"_s, u"Aucun filtre - Aucun tri"_s, u"Etablissement :"_s,
          u"E1 - Siège"_s, u"55210055400011"_s, u"AGIRC - Retraite complémentaire Agirc-Arrco"_s,
          u"Total AGIRC - Retraite complémentaire Agirc-Arrco"_s, u"Sous-Total"_s, u"TOTAL ÉTABLISSEMENT"_s,
          u"Cabinet Durand"_s, u"Page - 1"_s,
          // The column titles whole, never cut with an ellipsis.
          u"Montant salarial"_s, u"Montant patronal"_s, u"Montant global"_s})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
    // The global layout has no detail lines: no membership reference shows.
    auto g = Charger(*p, TEditionTabCharges::teGlobale);
    g->Imprimer();
    EXPECT_FALSE(g->Rapport().Texte().contains(u"RC-0042"_s));
    EXPECT_TRUE(f->Rapport().Texte().contains(u"RC-0042"_s));
}

TEST_F(TabCharges, TheEngineNamesExportsAndClearsItsRegistrations)
{
    using namespace TMoteurEditions;
    EXPECT_EQ(EditionToString({eTabChargesDetaille, eTabChargesGlobal}), u"Editions Groupées"_s);
    EXPECT_EQ(EditionToString({}), u"Aucune édition sélectionnée"_s);
    EXPECT_EQ(EditionToString({eGenerique}), u"Edition inconnue"_s);
    EXPECT_EQ(EditionToStringCp({eCongesPayes, eCpValorises}), u"Aucune édition sélectionnée"_s);
    try {
        GetClassEdition(eGenerique);
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Details(), u"L'édition eGenerique n'a pas de classe associée !"_s);
    }

    // A preview of the detailed and global tables, titled after the first.
    TitreDocument() = [](TParamsEditionGen &, const QString &Code, const QString &Nom) {
        return Code + u" "_s + Nom;
    };
    QStringList titres;
    QString titreEtat;
    TPrevisualisationEditions::Afficheur() = [&](TPrevisualisationEditions &Prev,
                                                 const std::vector<std::shared_ptr<TRapport>> &Rapports) {
        titreEtat = Prev.TitreEtat;
        for (const auto &r : Rapports)
            titres << r->Titre();
        EXPECT_NE(ListeIntegrationQR::TrouverIQR(u"tiqrtabchargesdetaille"_s), nullptr);
    };
    auto p = Params();
    GenererEditions({eTabChargesDetaille, eTabChargesGlobal}, *p, {}, {}, nullptr);
    EXPECT_EQ(titres, QStringList({u"Tableau des charges détaillé"_s, u"Tableau des charges global"_s}));
    EXPECT_EQ(titreEtat, u"PECD Tableau des charges détaillé"_s);
    EXPECT_EQ(ListeIntegrationQR::Count(), 0);

    // Nothing in the period: nothing to print, said once.
    auto vide = Params(0, EncodeDate(2023, 6, 1), EncodeDate(2023, 6, 30));
    EXPECT_THROW(GenererEditions({eTabChargesDetaille, eTabChargesGlobal}, *vide, {}, {}, nullptr),
                 ERienAImprimerException);
    EXPECT_EQ(ListeIntegrationQR::Count(), 0);

    // CSV: one file per kind, named after the report and the period, never over an earlier one.
    p->SetFormat(TParamsEditionGen::fExportCSV);
    p->SetCheminExport(FDossier.path());
    GenererEditions({eTabChargesDetaille}, *p, {}, {}, nullptr);
    GenererEditions({eTabChargesDetaille}, *p, {}, {}, nullptr);
    GenererEditions({eTabChargesDetaille}, *p, {}, {}, nullptr);
    EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::Files),
              QStringList({u"Tableau des charges détaillé (D01 02.2024).csv"_s,
                           u"Tableau des charges détaillé (D01 02.2024)_1.csv"_s,
                           u"Tableau des charges détaillé (D01 02.2024)_2.csv"_s}));
    QFile csv(FDossier.filePath(u"Tableau des charges détaillé (D01 02.2024).csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray contenu = csv.readAll();
    QFile golden(CheminEssai("TEST_DATA_DIR") + u"/reports/tableau_charges_detaille.csv"_s);
    if (qEnvironmentVariableIsSet("QEL_ECRIRE_GOLDEN") && golden.open(QIODevice::WriteOnly))
        golden.write(contenu);
    else if (golden.open(QIODevice::ReadOnly))
        EXPECT_EQ(contenu, golden.readAll());
    else
        ADD_FAILURE() << "no golden file";
    EXPECT_EQ(ListeIntegrationQR::Count(), 0);
}

// The export's closing message names the file written, under the name it took ("_1" when the first
// was taken already).
TEST_F(TabCharges, TheCsvExportSaysWhereItWroteItsFile)
{
    auto p = Params();
    p->SetFormat(TParamsEditionGen::fExportCSV);
    QTemporaryDir dossier;
    p->SetCheminExport(dossier.path());
    QStringList messages;
    TAppelMoteurEdition::TEnvironnement &env = TAppelMoteurEdition::Environnement();
    const auto avant = env.Confirmation;
    env.Confirmation = [&](const QString &Texte) { messages << Texte; };
    TAppelMoteurEdition::AppelerEditions({TMoteurEditions::eTabChargesDetaille}, *p, nullptr);
    TAppelMoteurEdition::AppelerEditions({TMoteurEditions::eTabChargesDetaille}, *p, nullptr);
    env.Confirmation = avant;
    const QString nom = dossier.filePath(u"Tableau des charges détaillé (D01 02.2024)"_s);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], u"Export CSV terminé avec succès.\r\nFichier : "_s + nom + u".csv"_s);
    EXPECT_EQ(messages[1], u"Export CSV terminé avec succès.\r\nFichier : "_s + nom + u"_1.csv"_s);
    EXPECT_TRUE(QFile::exists(nom + u"_1.csv"_s));
}

TEST_F(TabCharges, ThePrintEngineFindsTheReportByItsClassName)
{
    auto p = Params();
    auto *iqr = new TIQRTabChargesGlobal;
    iqr->Charger(p.get(), {}, nullptr);
    TImpressionMQT moteur;
    moteur.SetFichierSource(u"*TIQRTabChargesGlobal"_s);
    moteur.DestImp = TDestinationImpression::diPDF;
    Peripheriques::PDF().FichierSortie = FDossier.filePath(u"global.pdf"_s);
    moteur.Executer();
    EXPECT_FALSE(moteur.EtatVide());
    EXPECT_TRUE(QFile::exists(FDossier.filePath(u"global.pdf"_s)));
}

TEST(GenererEdition, CsvLinesKeepVisibleColumnsQuotedWhereNeeded)
{
    TDataSet t;
    TFormQRBase::ChargerStructure(t, {{u"A"_s, ftString, 20, false, u"Colonne A"_s, QString(), false},
                                      {u"Cache"_s, ftInteger, 0, false, QString(), QString(), true},
                                      {u"M"_s, ftFloat, 0, false, QString(), u"#,##0.00"_s, false}});
    t.Append();
    t.FieldByName(u"Cache"_s)->SetAsInteger(7);
    t.FieldByName(u"M"_s)->SetAsFloat(1234.5);
    t.Post();
    t.Append();
    t.FieldByName(u"A"_s)->SetAsString(u"x;\"y\""_s);
    t.Post();
    QStringList lignes;
    TGenererEditionGen::ConvertirDataSetEnLignesCSV(t, lignes);
    EXPECT_EQ(lignes, QStringList({u"Colonne A;M"_s, u";1234,5"_s, u"\"x;\"\"y\"\"\";"_s}));
}

TEST(AppelMoteurEdition, APeriodTextGivesItsMonth)
{
    const TPeriode p = TAppelMoteurEdition::ObtenirPeriode(u"202502"_s);
    EXPECT_EQ(ToQDate(p.Deb), QDate(2025, 2, 1));
    EXPECT_EQ(ToQDate(p.Fin), QDate(2025, 2, 28));
    EXPECT_THROW(TAppelMoteurEdition::ObtenirPeriode(u"2025-2"_s), Exception);
}
