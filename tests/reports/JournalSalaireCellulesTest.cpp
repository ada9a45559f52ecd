// Every figure of the pay journal, as recorded: the printed pages (each contract's block, each
// establishment's cumulated grid with its men and women) and every contract's 51 cells at full
// precision, over the demo's dossier and over a small dossier shaped as the benchmark's (one
// establishment, contracts paid every month of the year) whose lines reach every cell. Whatever way
// the lines are read and summed, what prints must stay as recorded here.
#include "base/QELException.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionJournalSalaire.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/reports/DonneesPaieEssai.h"
#include "tests/reports/FiguresEnregistrees.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class JournalSalaireCellules : public DonneesEditions::AvecDonneesPaie
{
protected:
    static void SetUpTestSuite()
    {
        AvecDonneesPaie::SetUpTestSuite();
        if (!FDonnees)
            return;
        // The rubriques of every cell's ranges, printable, and one that is not.
        TMariaDBConnexion commune;
        commune.Connecter(FDonnees->Bases.Commun.Parametres());
        TMariaDBCommande rub(commune,
                             u"INSERT INTO RUBRIQUE (RUB_ID, RUB_LIB, RUB_LIB_LONG, RUB_SAI_TYPE, "
                             "RUB_TYPE_CHARGE, RUB_B_IMPRIMER) VALUES (?, ?, ?, 'C', '', ?) ON DUPLICATE KEY "
                             "UPDATE RUB_B_IMPRIMER = VALUES(RUB_B_IMPRIMER)"_s);
        for (const TLigne &l : Lignes())
            rub.Executer({l.Rubrique, u"R%1"_s.arg(l.Rubrique), u"R%1"_s.arg(l.Rubrique), 1});
        rub.Executer({7000, u"Cachée"_s, u"Rubrique non imprimée"_s, 0});

        // The benchmark's dossier in small: six contracts of one establishment, a payslip a month of
        // 2024 each, and a woman who left long ago.
        FBaseBanc = std::make_unique<ServeurMariaDB::BaseTemporaire>();
        BasesSuperviseur::CreerTables(*FBaseBanc, u"DB_PAIE.STRUCT"_s);
        TMariaDBConnexion cnx;
        cnx.Connecter(FBaseBanc->Parametres());
        cnx.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E1', 'Siège')"_s);
        cnx.Executer(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_NOM_USAGE, "
                     "SAL_PRENOM, SAL_NIR) SELECT seq, LPAD(seq, 5, '0'), CONCAT('NOM', seq), IF(seq = 2, "
                     "'USAGE', ''), CONCAT('Prénom', seq), CASE MOD(seq, 3) WHEN 0 THEN '' WHEN 1 THEN "
                     "'1800375123456' ELSE '2850575123457' END FROM seq_1_to_7"_s);
        cnx.Executer(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) "
                     "SELECT seq, seq, 1, '20200101', IF(seq = 6, '20241115', '') FROM seq_1_to_6"_s);
        for (int mois = 1; mois <= 12; ++mois) {
            const QDate debut(2024, mois, 1);
            cnx.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) SELECT CTT_ID, '%1', "
                         "'%2' FROM CONTRAT"_s.arg(debut.toString(u"yyyyMMdd"_s),
                                                   debut.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s)));
        }
        cnx.Executer(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) "
                     "VALUES (7, 7, 1, '19990101', '20051231')"_s);
        // Amounts that differ by contract and month, so that a sum taken over the wrong contracts,
        // months or rubriques shows.
        for (const TLigne &l : Lignes()) {
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
                "LB_R_MT_4, LB_R_MT_6, LB_R_MT_7) SELECT BUL_ID, %1, 'R%1', %2 FROM (SELECT BUL_ID, CTT_ID, "
                "1600 + 7 * CTT_ID + 3 * MONTH(BUL_DATE_DEB) + CTT_ID * MONTH(BUL_DATE_DEB) / 100 AS V "
                "FROM BULLETIN) b WHERE %3"_s.arg(QString::number(l.Rubrique), l.Montants, l.Condition));
        }
        cnx.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_R_MT_7) SELECT "
                     "BUL_ID, 7000, 'Cachée', 999, 999 FROM BULLETIN"_s);
        FDossierBanc = DonneesDemo::TDonnees::Ouvrir(*FBaseBanc, u"DB_PAIE.STRUCT"_s);
    }
    static void TearDownTestSuite()
    {
        FDossierBanc.reset();
        FBaseBanc.reset();
        AvecDonneesPaie::TearDownTestSuite();
    }

    // A rubrique of the bench's lines: its amounts 1, 2, 3, 4, 6, 7 from V (a base that differs by
    // contract and month) and the payslips that carry it.
    struct TLigne
    {
        int Rubrique;
        QString Montants;
        QString Condition = u"1 = 1"_s;
    };
    static const QList<TLigne> &Lignes()
    {
        const auto part = [](double Sal, double Pat) {
            return u"V, %1, ROUND(V * %1 / 100, 2), 0, ROUND(V * %2 / 100, 2), 0"_s.arg(Sal).arg(Pat);
        };
        static const QList<TLigne> l{
            {100, u"151.67, ROUND(V / 151.67, 4), V, 0, 0, 0"_s},
            {510, u"0, 0, ROUND(V / 40, 2), 0, 0, 0"_s, u"MOD(CTT_ID, 2) = 0"_s},
            {1200, u"0, 0, -ROUND(V / 30, 2), 0, 0, 0"_s},
            {2000, u"151.67 + MOD(CTT_ID, 3), 0, ROUND(V * 1.05, 2), 0, 0, 0"_s},
            {2100, part(6.9, 8.55)},
            {2200, part(0.4, 2.02)},
            {2233, part(0.1, 0.2)},
            {2480, u"0, 0, 0, 0, -ROUND(V * 0.032, 2), 0"_s},
            {2600, part(0, 4.05), u"MOD(CTT_ID, 3) <> 0"_s},
            {2900, u"0, 0, 0, V, 0, 0"_s},
            {3100, u"IF(MOD(CTT_ID, 2) = 0, 0, V), 3.15, ROUND(V * 0.0315, 2), 0, ROUND(V * 0.0472, 2), 0"_s},
            {3145, part(0.5, 0.7)},
            {3150, part(0.86, 1.29)},
            {3300, part(8.64, 12.95), u"CTT_ID > 4"_s},
            {3500, part(0.3, 0.6)},
            {4200, part(0, 0), u"MOD(CTT_ID, 2) = 0"_s},
            {4210, part(3.15, 4.72), u"MOD(CTT_ID, 2) = 0"_s},
            {4300, part(8.64, 12.95), u"CTT_ID = 2"_s},
            {4800, part(0.8, 1.5)},
            {4910, part(0, 0.016)},
            {5000, u"0, 0, ROUND(V * 0.22, 2), 0, ROUND(V * 0.41, 2), 0"_s},
            {5080, u"ROUND(V * 0.9825, 2), 6.8, ROUND(V * 0.9825 * 0.068, 2), 0, 0, 0"_s},
            {5200, u"ROUND(V * 0.9825, 2), 2.4, ROUND(V * 0.9825 * 0.024, 2), 0, 0, 0"_s},
            {5220, u"ROUND(V * 0.9825, 2), 0.5, ROUND(V * 0.9825 * 0.005, 2), 0, 0, 0"_s},
            {5231, u"ROUND(V * 0.012, 2), 0, 0, 0, 0, 0"_s, u"CTT_ID <= 3"_s},
            {5100, u"0, 0, ROUND(V * 0.8, 2), 0, 0, 0"_s},
            {6000, u"0, 0, 15 + CTT_ID, 0, 0, 0"_s},
            {6100, u"0, 0, -(10 + CTT_ID), 0, 0, 0"_s},
            {6552, u"0, 0, 4.5, 0, 0, 0"_s, u"MOD(CTT_ID, 2) = 1"_s},
            {6900, u"0, 0, -100, 0, 0, 0"_s, u"CTT_ID = 1"_s},
            {9950, u"0, 0, 0, 0, 0, ROUND(V * 0.78, 2)"_s},
        };
        return l;
    }

    // The printed texts of the journal (print date and time masked), then each contract's cells at
    // full precision; "(rien)" when nothing is to print.
    QStringList Figures(TQELDataBase *Dossier, int Etab, TDateTime Deb, TDateTime Fin)
    {
        TParamsEdition p(Dossier, D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                         FDossier.path(), FDossier.path(), u"CAB"_s, u"Cabinet Durand"_s, u"D01"_s,
                         u"Boulangerie Martin"_s, TPeriode(Deb, Fin), Etab);
        TFormJournalSalaire f;
        f.Initialiser(&p, {}, nullptr);
        try {
            f.Charger();
        } catch (const ERienAImprimerException &) {
            return {u"(rien)"_s};
        }
        f.Imprimer();
        const QString aujourdhui = QDate::currentDate().toString(u"dd/MM/yyyy"_s);
        static const QRegularExpression heure(u"^- \\d\\d:\\d\\d(:\\d\\d)?$"_s);
        QStringList lignes;
        for (QString t : f.Rapport().Texte().split(u'\n')) {
            if (t == aujourdhui)
                t = u"(date)"_s;
            else if (heure.match(t).hasMatch())
                t = u"- (heure)"_s;
            lignes << t.replace(u'\f', u"\n(page)\n"_s);
        }
        auto contrats = TGenererEditionJournalSalaire::TableContrats(p);
        for (contrats->First(); !contrats->Eof(); contrats->Next()) {
            QStringList cellules;
            for (int i = 0; i < contrats->FieldCount(); ++i) {
                TField *c = contrats->Fields(i);
                // The contract's id is the base's own, not a printed figure.
                if (c->FieldName() != u"CttId"_s)
                    cellules << c->FieldName() + u"="_s +
                                    (c->DataType() == ftCurrency ? c->AsCurrency().ToString()
                                                                 : c->AsString());
            }
            lignes << cellules.join(u"|"_s);
        }
        return lignes;
    }

    static inline std::unique_ptr<ServeurMariaDB::BaseTemporaire> FBaseBanc;
    static inline std::unique_ptr<TQELPaieDatabase> FDossierBanc;
};

} // namespace

TEST_F(JournalSalaireCellules, EveryFigureIsAsRecorded)
{
    struct TCas
    {
        const char *Nom;
        bool Banc;
        int Etab;
        TDateTime Deb, Fin;
    };
    const TDateTime jan = EncodeDate(2024, 1, 1), fev = EncodeDate(2024, 2, 1),
                    finFev = EncodeDate(2024, 2, 29), mars = EncodeDate(2024, 3, 1),
                    finMars = EncodeDate(2024, 3, 31), finAnnee = EncodeDate(2024, 12, 31);
    const int etab = int(D().Etab);
    const TCas cas[] = {
        {"demo february", false, 0, fev, finFev},
        {"demo quarter", false, 0, jan, finMars},
        {"demo march first establishment", false, etab, mars, finMars},
        {"demo establishment without payslip", false, int(Etab3), fev, finFev},
        {"bench year", true, 0, jan, finAnnee},
        {"bench february", true, 0, fev, finFev},
    };
    QStringList toutes;
    for (const TCas &c : cas) {
        toutes << u"# "_s + QString::fromLatin1(c.Nom);
        toutes << Figures(c.Banc ? FDossierBanc->Base() : D().Dossier->Base(), c.Etab, c.Deb, c.Fin);
    }
    DonneesEditions::ComparerAuFichier(toutes, u"journal_salaires_cellules.txt"_s);
}
