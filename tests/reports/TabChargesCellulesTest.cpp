// Every cell of the charges tables, as recorded: each layout the dialog offers over the demo's dossier
// and over a small dossier shaped as the benchmark's (one establishment, contracts paid every month of
// the year), with the tests' contribution computation and with the real slip rules. Whatever way the
// totals are computed, organisation, contribution code, month and amounts must stay as recorded here.
#include "base/QELException.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/FormTabCharges.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/reports/DonneesEditionsEssai.h"
#include "tests/reports/FiguresEnregistrees.h"

#include <QDate>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class TabChargesCellules : public DonneesEditions::AvecDonneesEditions
{
protected:
    static void SetUpTestSuite()
    {
        AvecDonneesEditions::SetUpTestSuite();
        if (!FDonnees)
            return;
        // The benchmark's dossier in small: six contracts of one establishment, a payslip a month of
        // 2024 each with its social security line, and the demo's memberships and contribution lines.
        FBaseBanc = std::make_unique<ServeurMariaDB::BaseTemporaire>();
        BasesSuperviseur::CreerTables(*FBaseBanc, u"DB_PAIE.STRUCT"_s);
        TMariaDBConnexion cnx;
        cnx.Connecter(FBaseBanc->Parametres());
        cnx.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC) VALUES "
                     "('E1', 'Siège', '552100554', '00011')"_s);
        cnx.Executer(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE) SELECT seq, seq, "
                     "CONCAT('Salarié ', seq) FROM seq_1_to_6"_s);
        cnx.Executer(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT seq, seq, 1, "
                     "'20200101' FROM seq_1_to_6"_s);
        for (int mois = 1; mois <= 12; ++mois) {
            const QDate debut(2024, mois, 1);
            cnx.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) SELECT CTT_ID, '%1', "
                         "'%2' FROM CONTRAT"_s.arg(debut.toString(u"yyyyMMdd"_s),
                                                   debut.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s)));
        }
        // Bases and amounts that differ by contract and month, so that a total taken over the wrong
        // contracts or months shows.
        cnx.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                     "LB_R_MT_3, LB_R_MT_5, LB_R_MT_6) SELECT BUL_ID, 2000, 'Sécurité sociale', 2000 + "
                     "CTT_ID * 10 + MONTH(BUL_DATE_DEB), 6.9, ROUND((2000 + CTT_ID * 10 + "
                     "MONTH(BUL_DATE_DEB)) * 0.069, 2), 8.55, ROUND((2000 + CTT_ID * 10 + "
                     "MONTH(BUL_DATE_DEB)) * 0.0855, 2) FROM BULLETIN"_s);
        EditionsDemo::PeuplerDossier(cnx);
        // The pension's rate and label change in July, and the first contract's January line has no
        // rate: an organisation's row takes the first non-zero rates of its lines and the last label,
        // however its lines are gathered.
        cnx.Executer(
            u"UPDATE LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID SET l.LB_R_MT_2 = "
            "3.0, l.LB_LIBELLE = 'Retraite T1 second semestre' WHERE l.RUB_ID = 3110 AND "
            "b.BUL_DATE_DEB >= '20240701'"_s);
        cnx.Executer(
            u"UPDATE LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID SET l.LB_R_MT_2 = "
            "0, l.LB_R_MT_5 = 0 WHERE l.RUB_ID = 3110 AND b.BUL_DATE_DEB = '20240101' AND b.CTT_ID = "
            "1"_s);
        FDossierBanc = DonneesDemo::TDonnees::Ouvrir(*FBaseBanc, u"DB_PAIE.STRUCT"_s);
    }
    static void TearDownTestSuite()
    {
        FDossierBanc.reset();
        FBaseBanc.reset();
        AvecDonneesEditions::TearDownTestSuite();
    }

    // Every cell of the table of a layout, a row a line, in the table's order; "(rien)" when nothing
    // is to print.
    QStringList Cellules(TQELDataBase *Dossier, TEditionTabCharges::TTypeEdition Type, TDateTime Deb,
                         TDateTime Fin, bool Decroissant)
    {
        TParamsEdition p(Dossier, D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                         FDossier.path(), FDossier.path(), u"CAB"_s, u"Cabinet Durand"_s, u"D01"_s,
                         u"Boulangerie Martin"_s, TPeriode(Deb, Fin), 0);
        if (Decroissant) {
            p.SetCritereTri(TParamsEditionGen::ctEtab);
            p.SetOrdreTri(TParamsEditionGen::otDecroissant);
        }
        TFormTabCharges f;
        f.SetTypeEdition(Type);
        f.Initialiser(&p, {}, nullptr);
        try {
            f.Charger();
        } catch (const ERienAImprimerException &) {
            return {u"(rien)"_s};
        }
        TDataSet &t = *f.GetKbmMemTable();
        QStringList lignes;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList cellules;
            for (int i = 0; i < t.FieldCount(); ++i) {
                TField *c = t.Fields(i);
                const QString v =
                    c->DataType() == ftFloat ? QString::number(c->AsFloat(), 'f', 4) : c->AsString();
                // The establishment's id is the base's own, not a printed figure.
                if (c->FieldName() != u"EtabId"_s)
                    cellules << c->FieldName() + u"="_s + v;
            }
            lignes << cellules.join(u"|"_s);
        }
        return lignes;
    }

    static inline std::unique_ptr<ServeurMariaDB::BaseTemporaire> FBaseBanc;
    static inline std::unique_ptr<TQELPaieDatabase> FDossierBanc;
};

} // namespace

TEST_F(TabChargesCellules, EveryCellOfEveryLayoutIsAsRecorded)
{
    struct TCas
    {
        const char *Nom;
        bool Banc;
        bool CalculReel;
        TEditionTabCharges::TTypeEdition Type;
        TDateTime Deb, Fin;
        bool Decroissant = false;
    };
    const TDateTime fev = EncodeDate(2024, 2, 1), finFev = EncodeDate(2024, 2, 29);
    const TDateTime jan = EncodeDate(2024, 1, 1), finMars = EncodeDate(2024, 3, 31),
                    finAnnee = EncodeDate(2024, 12, 31);
    using E = TEditionTabCharges;
    const TCas cas[] = {
        {"demo detailed february", false, false, E::teDetaillee, fev, finFev},
        {"demo global february", false, false, E::teGlobale, fev, finFev},
        {"demo slip february", false, false, E::teBordereau, fev, finFev},
        {"demo detailed quarter", false, false, E::teDetaillee, jan, finMars},
        {"demo global quarter", false, false, E::teGlobale, jan, finMars},
        {"demo slip quarter", false, false, E::teBordereau, jan, finMars},
        {"demo detailed quarter descending", false, false, E::teDetaillee, jan, finMars, true},
        {"demo detailed quarter slip rules", false, true, E::teDetaillee, jan, finMars},
        {"demo global quarter slip rules", false, true, E::teGlobale, jan, finMars},
        {"demo slip quarter slip rules", false, true, E::teBordereau, jan, finMars},
        {"bench detailed year", true, false, E::teDetaillee, jan, finAnnee},
        {"bench global year", true, false, E::teGlobale, jan, finAnnee},
        {"bench slip year", true, false, E::teBordereau, jan, finAnnee},
        {"bench detailed february", true, false, E::teDetaillee, fev, finFev},
        {"bench detailed year slip rules", true, true, E::teDetaillee, jan, finAnnee},
        {"bench global year slip rules", true, true, E::teGlobale, jan, finAnnee},
        {"bench slip year slip rules", true, true, E::teBordereau, jan, finAnnee},
    };
    QStringList toutes;
    for (const TCas &c : cas) {
        TEditionTabCharges::CalculBordereau() = c.CalculReel ? FCalculReel : CalculEssai;
        toutes << u"# "_s + QString::fromLatin1(c.Nom);
        toutes << Cellules(c.Banc ? FDossierBanc->Base() : D().Dossier->Base(), c.Type, c.Deb, c.Fin,
                           c.Decroissant);
    }
    TEditionTabCharges::CalculBordereau() = CalculEssai;
    DonneesEditions::ComparerAuFichier(toutes, u"tableau_charges_cellules.txt"_s);
}
