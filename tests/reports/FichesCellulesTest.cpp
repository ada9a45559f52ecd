// Every figure of the individual and tax sheets, as recorded: the printed pages and every cell of the
// report table at full precision, over the demo's dossier (with the workshop E9) and over a small
// dossier shaped as the benchmark's (contracts paid every month of the year) whose lines reach every
// row. Its lines also hold what the first-value rows depend on: a zero base before a non-zero one, the
// lists' own order rather than the rubriques', two payslips of one month whose earlier one holds the
// zero, a payslip over two months, payslips without lines and lines of the previous year. Whatever way
// the lines are read and summed, what prints must stay as recorded here.
#include "base/QELException.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionFiches.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/reports/DonneesFichesEssai.h"
#include "tests/reports/FiguresEnregistrees.h"

#include <QDate>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class FichesCellules : public DonneesEditions::AvecDonneesFiches
{
protected:
    static void SetUpTestSuite()
    {
        AvecDonneesFiches::SetUpTestSuite();
        if (!FDonnees)
            return;
        FBaseBanc = std::make_unique<ServeurMariaDB::BaseTemporaire>();
        BasesSuperviseur::CreerTables(*FBaseBanc, u"DB_PAIE.STRUCT"_s);
        TMariaDBConnexion cnx;
        cnx.Connecter(FBaseBanc->Parametres());
        // Two establishments with contracts, a third without.
        cnx.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE) VALUES (1, 'E1', "
                     "'Siège'), (2, 'E2', 'Dépôt'), (3, 'E3', 'Vide')"_s);
        cnx.Executer(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_NOM_USAGE, "
                     "SAL_PRENOM, SAL_NIR, SAL_DATE_NAISSANCE) SELECT seq, LPAD(seq, 5, '0'), CONCAT('NOM', "
                     "seq), IF(seq = 2, 'USAGE', ''), CONCAT('Prénom', seq), '1800375123456', IF(seq = 3, "
                     "'', '19850704') FROM seq_1_to_7"_s);
        // Contracts 1 to 5 and 7 in E1, 6 in E2; 7 has payslips but no line.
        cnx.Executer(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
                     "CTT_LIBELLE_EMPLOI) SELECT seq, seq, IF(seq = 6, 2, 1), '20200101', IF(seq = 5, "
                     "'20241115', ''), CONCAT('Emploi ', seq) FROM seq_1_to_7"_s);
        for (int mois = 1; mois <= 12; ++mois) {
            const QDate debut(2024, mois, 1);
            cnx.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) SELECT CTT_ID, '%1', "
                         "'%2' FROM CONTRAT WHERE CTT_ID <= 6 OR %3 <= 3"_s
                             .arg(debut.toString(u"yyyyMMdd"_s),
                                  debut.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s))
                             .arg(mois));
        }
        // December 2023 for contracts 1 and 2; a second June payslip of contract 3 from the 15th; a
        // payslip of contract 4 from 20 March to 5 April (and, once the lines are in, a payslip of
        // contract 1 without line in May).
        cnx.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, '20231201', "
                     "'20231231'), (2, '20231201', '20231231'), (3, '20240615', '20240630'), (4, "
                     "'20240320', '20240405')"_s);
        const auto lignes = [&cnx](int Rubrique, const QString &Montants, const QString &Condition) {
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_3, LB_R_MT_7) "
                "SELECT BUL_ID, %1, 'R%1', %2 FROM (SELECT BUL_ID, CTT_ID, BUL_DATE_DEB, MONTH(BUL_DATE_DEB) "
                "AS M, 1600 + 7 * CTT_ID + 3 * MONTH(BUL_DATE_DEB) + CTT_ID * MONTH(BUL_DATE_DEB) / 100 AS V "
                "FROM BULLETIN WHERE CTT_ID <> 7) b WHERE %3"_s.arg(QString::number(Rubrique), Montants,
                                                                    Condition));
        };
        // Amounts 1, 3 and 7 of each rubrique, from V (a base that differs by contract and month).
        const struct
        {
            int Rubrique;
            QString Montants;
            QString Condition;
        } rubriques[] = {
            {100, u"151.67, V, 0"_s, u"1 = 1"_s},
            {120, u"0, ROUND(V / 20, 2), 0"_s, u"MOD(CTT_ID, 2) = 0"_s},
            {500, u"0, 35.5, 0"_s, u"CTT_ID = 3"_s},
            {550, u"0, ROUND(V / 12, 2), 0"_s, u"M IN (3, 7)"_s},
            {600, u"0, -12.25, 0"_s, u"1 = 1"_s},
            {2000, u"151.67 + MOD(CTT_ID, 3), ROUND(V * 1.05, 2), 0"_s, u"1 = 1"_s},
            // The social-security gross base: 2100 is 0 on even months for contract 1, so 2104 then
            // gives it; contract 2's 2180 comes before its 2176 in the list; contract 3's June
            // payslips hold 0 then 500 on 2100.
            {2100, u"IF(CTT_ID = 1 AND MOD(M, 2) = 0, 0, V), ROUND(V * 0.069, 2), 0"_s,
             u"CTT_ID IN (1, 4, 5, 6) OR (CTT_ID = 3 AND M = 6)"_s},
            {2104, u"V + 1, ROUND(V * 0.001, 2), 0"_s, u"CTT_ID IN (1, 3)"_s},
            {2176, u"V + 2, 0, 0"_s, u"CTT_ID = 2"_s},
            {2180, u"V + 3, 0, 0"_s, u"CTT_ID = 2"_s},
            {2200, u"LEAST(V, 3864), ROUND(LEAST(V, 3864) * 0.069, 2), 0"_s, u"CTT_ID <> 2"_s},
            {2210, u"0, 18.4, 0"_s, u"CTT_ID = 5"_s},
            {2276, u"V - 1, 7.5, 0"_s, u"CTT_ID = 2"_s},
            {2333, u"0, 3.3, 0"_s, u"CTT_ID = 6"_s},
            {2600, u"IF(M = 5, 0, V), ROUND(V * 0.0405, 2), 0"_s, u"MOD(CTT_ID, 3) <> 0"_s},
            {3100, u"V, ROUND(V * 0.0315, 2), 0"_s, u"CTT_ID <= 4"_s},
            {4200, u"V + 5, ROUND(V * 0.0401, 2), 0"_s, u"CTT_ID > 4"_s},
            {3145, u"V, ROUND(V * 0.005, 2), 0"_s, u"1 = 1"_s},
            {3148, u"V, 2.1, 0"_s, u"CTT_ID = 1"_s},
            {3300, u"ROUND(V / 3, 2), ROUND(V * 0.0864 / 3, 2), 0"_s, u"CTT_ID > 4"_s},
            {3500, u"0, 4.2, 0"_s, u"1 = 1"_s},
            {4800, u"0, ROUND(V * 0.008, 2), 0"_s, u"MOD(CTT_ID, 2) = 1"_s},
            {5000, u"0, ROUND(V * 0.22, 2), 0"_s, u"1 = 1"_s},
            {5010, u"0, 25, 0"_s, u"CTT_ID = 4"_s},
            {5080, u"ROUND(V * 0.9825, 2), ROUND(V * 0.9825 * 0.068, 2), 0"_s, u"1 = 1"_s},
            {5095, u"0, 1.15, 0"_s, u"CTT_ID = 2"_s},
            {5100, u"0, ROUND(V * 0.8, 2), 0"_s, u"1 = 1"_s},
            {5200, u"ROUND(V * 0.9825, 2), ROUND(V * 0.9825 * 0.024, 2), 0"_s, u"1 = 1"_s},
            {5231, u"ROUND(V * 0.012, 2), 0.77, 0"_s, u"CTT_ID <= 3"_s},
            {6000, u"0, 15 + CTT_ID, 0"_s, u"1 = 1"_s},
            {6552, u"0, 4.5, 0"_s, u"MOD(CTT_ID, 2) = 1"_s},
            {6560, u"0, 2.25, 0"_s, u"CTT_ID = 6"_s},
            {6800, u"0, 30, 0"_s, u"M = 8"_s},
            {6900, u"0, -100, 0"_s, u"CTT_ID = 1"_s},
            {8500, u"0, 60, 0"_s, u"CTT_ID = 3"_s},
            {9950, u"0, 0, ROUND(V * 0.78, 2)"_s, u"1 = 1"_s},
        };
        for (const auto &r : rubriques)
            lignes(r.Rubrique, r.Montants, r.Condition);
        // Contract 3's second June payslip: its 2100 of 500 comes after the first payslip's 0.
        cnx.Executer(
            u"UPDATE LIGNE_BULLETIN L INNER JOIN BULLETIN B ON B.BUL_ID = L.BUL_ID SET L.LB_R_MT_1 = "
            "IF(B.BUL_DATE_DEB = '20240615', 500, 0) WHERE B.CTT_ID = 3 AND L.RUB_ID = 2100"_s);
        cnx.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, '20240510', "
                     "'20240520')"_s);
        FDossierBanc = DonneesDemo::TDonnees::Ouvrir(*FBaseBanc, u"DB_PAIE.STRUCT"_s);
    }
    static void TearDownTestSuite()
    {
        FDossierBanc.reset();
        FBaseBanc.reset();
        AvecDonneesFiches::TearDownTestSuite();
    }
    void TearDown() override { ListeIntegrationQR::Vider(); }

    // The printed texts of the sheet (print date and time masked), then each row of its table at full
    // precision without the base's ids; "(rien)" when nothing is to print.
    template<class TForm>
    QStringList Figures(TQELDataBase *Dossier, int Etab, TDateTime Deb, TDateTime Fin)
    {
        TParamsEdition p(Dossier, D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                         FDossier.path(), FDossier.path(), u"CAB"_s, u"Cabinet Durand"_s, u"D01"_s,
                         u"Boulangerie Martin"_s, TPeriode(Deb, Fin), Etab);
        TForm f;
        f.Initialiser(&p, {}, nullptr);
        try {
            f.Charger();
        } catch (const ERienAImprimerException &) {
            return {u"(rien)"_s};
        }
        QStringList lignes;
        TDataSet &t = *f.GetKbmMemTable();
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList cellules;
            for (int i = 0; i < t.FieldCount(); ++i) {
                TField *c = t.Fields(i);
                if (!c->FieldName().endsWith(u"_ID"_s))
                    cellules << c->FieldName() + u"="_s +
                                    (c->IsNull()                   ? u"(nul)"_s
                                     : c->DataType() == ftCurrency ? c->AsCurrency().ToString()
                                     : c->DataType() == ftFloat    ? QString::number(c->AsFloat(), 'g', 15)
                                                                   : c->AsString());
            }
            lignes << cellules.join(u"|"_s);
        }
        t.First();
        f.Imprimer();
        DonneesEditions::AjouterTexteImprime(f.Rapport().Texte(), lignes);
        return lignes;
    }

    static inline std::unique_ptr<ServeurMariaDB::BaseTemporaire> FBaseBanc;
    static inline std::unique_ptr<TQELPaieDatabase> FDossierBanc;
};

} // namespace

TEST_F(FichesCellules, EveryFigureIsAsRecorded)
{
    struct TCas
    {
        const char *Nom;
        bool Fiscale;
        bool Banc;
        int Etab;
        TDateTime Deb, Fin;
    };
    const TDateTime jan = EncodeDate(2024, 1, 1), fev = EncodeDate(2024, 2, 1),
                    finFev = EncodeDate(2024, 2, 29), finAnnee = EncodeDate(2024, 12, 31),
                    nov23 = EncodeDate(2023, 11, 1), dec23 = EncodeDate(2023, 12, 1),
                    finDec23 = EncodeDate(2023, 12, 31), juin = EncodeDate(2024, 6, 1),
                    finJuin = EncodeDate(2024, 6, 30);
    const TCas cas[] = {
        {"individual demo february", false, false, 0, fev, finFev},
        {"individual demo workshop year", false, false, int(Etab9), jan, finAnnee},
        {"individual bench year", false, true, 0, jan, finAnnee},
        {"individual bench first establishment over two years", false, true, 1, nov23, finFev},
        {"individual bench june", false, true, 0, juin, finJuin},
        {"individual bench establishment without contract", false, true, 3, jan, finAnnee},
        {"tax demo year", true, false, 0, jan, finAnnee},
        {"tax demo workshop", true, false, int(Etab9), juin, finJuin},
        {"tax bench year", true, true, 0, jan, finAnnee},
        {"tax bench second establishment", true, true, 2, jan, finAnnee},
        {"tax bench 2023", true, true, 0, dec23, finDec23},
        {"tax bench establishment without contract", true, true, 3, jan, finAnnee},
    };
    QStringList toutes;
    for (const TCas &c : cas) {
        toutes << u"# "_s + QString::fromLatin1(c.Nom);
        TQELDataBase *base = c.Banc ? FDossierBanc->Base() : D().Dossier->Base();
        toutes << (c.Fiscale ? Figures<TFormFicheFiscale>(base, c.Etab, c.Deb, c.Fin)
                             : Figures<TFormFicheIndividuelle>(base, c.Etab, c.Deb, c.Fin));
    }
    DonneesEditions::ComparerAuFichier(toutes, u"fiches_cellules.txt"_s);
}
