// The accounting road: each month the journey closes is posted from the dossier's "Transfert
// comptable..." dialog, as the user posts it, and the entries written are checked against the payroll
// base: each entry balances, the staff account keeps exactly the net to pay that the month's transfers
// settle, each body's contribution account and the charges equal the payslips' amounts, and the split per
// employee appears on the accounts it is set on, each employee's account settled by his transfers.
#include "tools/visite/ParcoursInterne.h"

#include "app/CommandesCompta.h"
#include "app/CommandesVirements.h"
#include "app/FenetreSuperviseur.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/GrilleSalaries.h"
#include "base/Exception.h"
#include "dal/QELQuery.h"
#include "paytools/ihm/FormGenerationVirements.h"
#include "paytools/ihm/FormTransfertComptable.h"
#include "ui/previews/FormPrevisuGen.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Parcours {

namespace {

// The sum a query gives, 0 when it gives none.
double Somme(const QString &Code, const QString &Sql, const TValeursSQL &Valeurs)
{
    const auto q = Base(Code).CreerQuery(Sql, Valeurs);
    return q->IsEmpty() ? 0.0 : q->Fields(0)->AsFloat();
}

// The month's entries' balance (debit less credit) on the accounts that begin with Racine: the payroll
// entries only, or with the salary transfers' entries too.
double SoldeCompte(const QString &Code, const TValeursSQL &Mois, const QString &Racine,
                   bool AvecVirements = false)
{
    TValeursSQL v = Mois;
    v.append({u"R"_s, Racine + u'%'});
    return Somme(
        Code,
        u"SELECT ROUND(COALESCE(SUM(L.LEC_R_DEBIT - L.LEC_R_CREDIT), 0), 2) FROM ECRITURE_COMPTA E JOIN "
        "LIGNE_ECRITURE_COMPTA L ON L.EC_ID = E.EC_ID WHERE E.EC_I_ANNEE = :A AND E.EC_I_MOIS = :M AND "
        "%1 AND L.LEC_COMPTE LIKE :R"_s.arg(AvecVirements ? u"E.EC_I_TYPE_OD <> 0"_s
                                                          : u"E.EC_I_TYPE_OD > 0"_s),
        v);
}

// The month's salary transfers of each establishment row of the dashboard, "Générer les écritures"
// ticked, as the user pays the nets once the payroll is posted; answers the transfer entries written.
int VirerSalaires(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, const QString &Qui,
                  QStringList &Fautes)
{
    TGrilleSalaries *g = Vue.GrilleSalaries();
    int etablissements = 0;
    for (int l = 0; l < g->RowCount(); ++l)
        if (g->Valeur(u"ID"_s, l) == u"0"_s && !g->Valeur(u"ETA_ID"_s, l).isEmpty())
            ++etablissements;
    // The SEPA files are filed in the dossier's store; their copies are not looked at here.
    QTemporaryDir copies;
    int ecritures = 0;
    for (int e = 0; e < etablissements; ++e) {
        try {
            QPointer<TFormGenerationVirements> form = CommandesVirements::OuvrirPourVisite(Vue, &F, e);
            Attendre();
            QCheckBox *passer = form->CheckBoxTransfertEcrituresCompta();
            // The box spans the window's width: the click goes on its square, as a user's does.
            if (!passer->isChecked())
                QTest::mouseClick(passer, Qt::LeftButton, {}, QPoint(8, passer->height() / 2));
            if (!passer->isVisible() || !passer->isChecked()) {
                Fautes << Qui + u" : la case « Générer les écritures » ne se coche pas"_s;
                form->close();
                continue;
            }
            form->Question = [&](const QString &Texte) {
                Fautes << Qui + u" : "_s + Texte.simplified();
                return false;
            };
            form->AfficherResultats = [&](const QString &, const QDate &, const QDate &,
                                          const TListeRetoursCompta &L, const QString &) {
                Journal(u"%1 : %2 retour(s) de la comptabilité"_s.arg(Qui).arg(L.size()));
                for (const TRetourEcrituresCompta &r : L) {
                    ecritures += int(r.Ecritures.size());
                    if (!r.MessagesErreurs.isEmpty())
                        Fautes << Qui + u" : "_s + r.MessagesErreurs.simplified();
                }
            };
            CommandesVirements::GenererPourVisite(*form, copies.path());
            if (form)
                form->close();
        } catch (const Exception &x) {
            Fautes << Qui + u" : "_s + x.Message();
        }
        // The transfer report shown without waiting.
        FermerFenetres<TFormPrevisuGen>();
    }
    Journal(u"%1 : %2 établissement(s) payé(s), %3 écriture(s) de virement"_s.arg(Qui)
                .arg(etablissements)
                .arg(ecritures));
    if (ecritures == 0)
        Fautes << Qui + u" : les virements de salaires n'ont passé aucune écriture"_s;
    return ecritures;
}

// An amount column's sum over the month's validated payslips, for the rubrics Debut to Fin.
double SommeBulletins(const QString &Code, const QString &Periode, const QString &Colonnes, int Debut,
                      int Fin)
{
    return Somme(
        Code,
        u"SELECT ROUND(COALESCE(SUM(%1), 0), 2) FROM LIGNE_BULLETIN L JOIN BULLETIN B ON B.BUL_ID = "
        "L.BUL_ID WHERE LEFT(B.BUL_DATE_DEB, 6) = :P AND L.RUB_ID BETWEEN :D AND :F AND EXISTS (SELECT 1 "
        "FROM DONNEES_SUPERVISEUR_BULLETIN D WHERE D.CTT_ID = B.CTT_ID AND D.DSB_PERIODE = :P AND "
        "COALESCE(D.DSB_DATE_BUL_VALIDATION, '') <> '')"_s.arg(Colonnes),
        {{u"P"_s, Periode}, {u"D"_s, Debut}, {u"F"_s, Fin}});
}

bool Ecart(double A, double B)
{
    return std::abs(A - B) >= 0.005;
}

} // namespace

void PosterMoisCompta(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, const QString &Periode,
                      QStringList &Fautes)
{
    const QString code = Vue.CodeDossier();
    const QString qui = u"%1 %2, transfert comptable"_s.arg(code, Periode);
    const QDate debut = QDate::fromString(Periode + u"01"_s, u"yyyyMMdd"_s);
    const TValeursSQL mois{{u"A"_s, debut.year()}, {u"M"_s, debut.month()}};
    // A dossier posted before gets the split per employee on its staff account for this month, as
    // "Paramétrage OD..." stores it ("Matricule" of 5 characters), with accounts long enough for it.
    if (Compter(code, u"SELECT COUNT(*) FROM ECRITURE_COMPTA WHERE EC_I_TYPE_OD > 0"_s, {}) > 0) {
        Base(code).ExecuterSQL(u"REPLACE INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES "
                               "('OD_VENTILATION_SALARIE', '1;5;0'), ('COMPTA_LONGUEUR_COMPTE', '8')"_s);
        Base(code).ExecuterSQL(
            u"INSERT INTO PLAN_COMPTABLE (PLC_CODE, PLC_LIBELLE, PLC_I_VENTILATION) VALUES "
            "('421', '', 1) ON DUPLICATE KEY UPDATE PLC_I_VENTILATION = 1"_s);
        Journal(qui +
                u" : ventilation par salarié sur le compte 421 (matricule, 5 caractères, comptes de 8)"_s);
    }
    QPointer<TFormTransfertComptable> form = CommandesCompta::OuvrirTransfertPourVisite(Vue, &F);
    Attendre();
    // The month chosen by hand, every establishment, both kinds; the question read and answered yes, the
    // results kept instead of the preview.
    Cliquer(form->RadioButtonManuelle());
    form->DateTimePickerPerDeb()->setDate(debut);
    form->DateTimePickerPerFin()->setDate(debut);
    form->MenuItemToutSelectionnerClick();
    form->Message = [&](const QString &Texte) { Fautes << qui + u" : "_s + Texte; };
    form->Question = [&](const QString &Texte) {
        Journal(qui + u", question (oui) : "_s + Texte);
        if (Texte.contains(u"ne sont pas validés"_s))
            Fautes << qui + u" : des bulletins du mois clos ne sont pas validés"_s;
        return true;
    };
    TListeRetoursCompta resultats;
    form->Afficher = [&](const QString &, const QDate &, const QDate &, const TListeRetoursCompta &L,
                         const QString &) { resultats = L; };
    form->ButtonTransfererClick();
    form->close();
    Attendre();
    int ecritures = 0;
    for (const TRetourEcrituresCompta &r : resultats) {
        ecritures += int(r.Ecritures.size());
        if (!r.MessagesErreurs.isEmpty())
            Fautes << qui + u" : "_s + r.MessagesErreurs.simplified();
    }
    Journal(u"%1 : %2 écriture(s) transférée(s)"_s.arg(qui).arg(ecritures));
    if (ecritures == 0) {
        Fautes << qui + u" : aucune écriture transférée"_s;
        return;
    }
    // Each entry balances.
    const auto q = Base(code).CreerQuery(u"SELECT E.EC_LIBELLE, ROUND(SUM(L.LEC_R_DEBIT), 2), "
                                         u"ROUND(SUM(L.LEC_R_CREDIT), 2) FROM ECRITURE_COMPTA E "
                                         "JOIN LIGNE_ECRITURE_COMPTA L ON L.EC_ID = E.EC_ID WHERE "
                                         "E.EC_I_ANNEE = :A AND E.EC_I_MOIS = :M GROUP BY "
                                         "E.EC_ID, E.EC_LIBELLE"_s,
                                         mois);
    for (; !q->Eof(); q->Next())
        if (Ecart(q->Fields(1)->AsFloat(), q->Fields(2)->AsFloat()))
            Fautes << qui + u" : l'écriture « %1 » ne s'équilibre pas (débit %2, crédit %3)"_s.arg(
                                q->Fields(0)->AsString(), TexteMontant(q->Fields(1)->AsFloat()),
                                TexteMontant(q->Fields(2)->AsFloat()));
    // Against the payslips: the gross on the staff costs, each body's contributions (social security up
    // to 2999, the others after) and the employer's charges, and the staff account keeps the net to pay
    // for the month's transfers to settle.
    struct TControle
    {
        QString Compte;
        double Ecritures;
        double Bulletins;
    };
    const QList<TControle> controles{
        {u"641"_s, SoldeCompte(code, mois, u"641"_s),
         SommeBulletins(code, Periode, u"L.LB_R_MT_3"_s, 2000, 2000)},
        {u"431"_s, -SoldeCompte(code, mois, u"431"_s),
         SommeBulletins(code, Periode, u"L.LB_R_MT_3 + L.LB_R_MT_6"_s, 2001, 2999)},
        {u"437"_s, -SoldeCompte(code, mois, u"437"_s),
         SommeBulletins(code, Periode, u"L.LB_R_MT_3 + L.LB_R_MT_6"_s, 3000, 4999)},
        {u"645"_s, SoldeCompte(code, mois, u"645"_s),
         SommeBulletins(code, Periode, u"L.LB_R_MT_6"_s, 2001, 4999)},
        {u"421"_s, -SoldeCompte(code, mois, u"421"_s),
         SommeBulletins(code, Periode, u"L.LB_R_MT_7"_s, 9950, 9950)},
    };
    for (const TControle &c : controles)
        if (Ecart(c.Ecritures, c.Bulletins))
            Fautes << qui + u" : le compte %1 porte %2, les bulletins %3"_s.arg(
                                c.Compte, TexteMontant(c.Ecritures), TexteMontant(c.Bulletins));
    const auto ventilation = Base(code).CreerQuery(
        u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'OD_VENTILATION_SALARIE'"_s);
    const int genre =
        ventilation->IsEmpty() ? 0 : ventilation->Fields(0)->AsString().section(u';', 0, 0).toInt();
    // The nets paid: the transfer entries debit the staff account by what the salary entry credits it,
    // which leaves it settled over the month; split per employee, each employee's account is.
    if (VirerSalaires(F, Vue, u"%1 %2, virements de salaires"_s.arg(code, Periode), Fautes) > 0) {
        const double solde = SoldeCompte(code, mois, u"421"_s, true);
        const double virements = SoldeCompte(code, mois, u"421"_s, true) - SoldeCompte(code, mois, u"421"_s);
        Journal(u"%1 : compte 421 débité de %2 par les virements, solde du mois %3"_s.arg(
            qui, TexteMontant(virements), TexteMontant(solde)));
        if (Ecart(solde, 0))
            Fautes << qui + u" : après les virements de salaires, le compte 421 garde un solde de %1 "
                            "(virements %2, net à payer des bulletins %3)"_s.arg(
                                TexteMontant(solde), TexteMontant(virements),
                                TexteMontant(SommeBulletins(code, Periode, u"L.LB_R_MT_7"_s, 9950, 9950)));
        if (genre > 0) {
            int soldes = 0;
            for (auto c = Base(code).CreerQuery(
                     u"SELECT L.LEC_COMPTE, ROUND(SUM(L.LEC_R_DEBIT - L.LEC_R_CREDIT), 2) FROM "
                     "ECRITURE_COMPTA E JOIN LIGNE_ECRITURE_COMPTA L ON L.EC_ID = E.EC_ID WHERE "
                     "E.EC_I_ANNEE = :A AND E.EC_I_MOIS = :M AND E.EC_I_TYPE_OD <> 0 AND L.LEC_COMPTE "
                     "LIKE '421%' GROUP BY L.LEC_COMPTE ORDER BY L.LEC_COMPTE"_s,
                     mois);
                 !c->Eof(); c->Next()) {
                if (!Ecart(c->Fields(1)->AsFloat(), 0))
                    ++soldes;
                else
                    Fautes << qui +
                                  u" : après les virements de salaires, le compte %1 garde un solde de %2 : "
                                  u"les virements ne soldent pas le compte de chaque salarié"_s.arg(
                                      c->Fields(0)->AsString(), TexteMontant(c->Fields(1)->AsFloat()));
            }
            Journal(u"%1 : %2 compte(s) 421 par salarié soldé(s) par les virements"_s.arg(qui).arg(soldes));
        }
    }
    // The split per employee, when set, gives the employees' accounts.
    if (genre > 0) {
        const int comptes = Compter(
            code,
            u"SELECT COUNT(DISTINCT L.LEC_COMPTE) FROM ECRITURE_COMPTA E JOIN LIGNE_ECRITURE_COMPTA L ON "
            u"L.EC_ID "
            "= E.EC_ID JOIN PLAN_COMPTABLE P ON (P.PLC_I_VENTILATION & 1) = 1 AND L.LEC_COMPTE LIKE "
            "CONCAT(TRIM(TRAILING '0' FROM P.PLC_CODE), '%') WHERE E.EC_I_ANNEE = :A AND E.EC_I_MOIS = :M"_s,
            mois);
        if (comptes < 2)
            Fautes << qui + u" : la ventilation par salarié est paramétrée et les écritures n'ont pas de "
                            u"compte par "
                            "salarié"_s;
    }
}

} // namespace Parcours
