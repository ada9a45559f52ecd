// The transfer window over a dossier base of the private MariaDB server, offscreen: the employees it
// proposes, a whole run (files filed and valid against their schema, payslips marked, accounting
// called), the runs that leave nothing; and the SEPA settings dialog with its settings store.
#include "paytools/ihm/FormGenerationVirements.h"
#include "paytools/ihm/FormParametreSEPA.h"
#include "reports/ihm/FormsEditions.h"
#include "ui/grids/QELCheckBoxList.h"

#include "base/RegistreIni.h"
#include "core/QELPaieDatabase.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/paytools/EditionsEssai.h"
#include "tests/paytools/VirementsEssai.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace VirementsEssai;

namespace {

class FenetreVirements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(Paie);
        Base = CreerDossier(Paie);
        // The bank pays establishments 1 and 2; employee 3 was already paid.
        Sql(u"INSERT INTO BANQUE_ETABLISSEMENT (BQ_CLT_ID, ETAB_ID) VALUES (7001, 1), (7001, 2)"_s);
        Sql(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_DATE_BUL_VIREMENT = '20261201' WHERE BUL_ID = 3"_s);
        Form.Banques = [this](const QString &) { return BanquesDossier; };
        Form.Message = [this](const QString &Texte, bool) { Messages << Texte; };
        Form.Classer = [this](const QString &Code, const QString &Fichier, const QString &Libelle,
                              const QString &Plan) {
            EXPECT_EQ(Code, u"D01"_s);
            EXPECT_EQ(Plan, u"PVIR"_s);
            Libelles << Libelle;
            const QString copie = Ged.path() + u'/' + QFileInfo(Fichier).fileName();
            EXPECT_TRUE(QFile::copy(Fichier, copie));
            Classes << copie;
        };
        Form.Comptabiliser = [this](const QString &, const QList<TDonneeVirementCompta> &Donnees) {
            Comptabilises = Donnees.size();
            Currency total;
            for (const TDonneeVirementCompta &d : Donnees) {
                DateComptable = d.Date;
                total += d.Montant;
            }
            TotalComptabilise = total.ToDouble();
            return TListeRetoursCompta{{1, {}, u"Journal non paramétré."_s}};
        };
        Form.AfficherResultats = [this](const QString &Code, const QDate &D, const QDate &F,
                                        const TListeRetoursCompta &L, const QString &Titre) {
            Resultats << u"%1 %2 %3-%4 (%5)"_s
                             .arg(Code, Titre, D.toString(u"yyyyMMdd"_s), F.toString(u"yyyyMMdd"_s))
                             .arg(L.size());
        };
        ASSERT_TRUE(Env.Creer());
        Form.BaseCPaie = Env.BaseCPaie();
        Form.ParametresSEPA = [this](bool Afficher, const TFichierAFB160 &) {
            Affichages += Afficher ? 1 : 0;
            return Sepa;
        };
        Form.DossierTravail = Travail.path();
        Sepa.FFormatSepa = VariantesSEPA::FR_001_001_03;
    }

    void Sql(const QString &S) { BasesSuperviseur::Executer(Paie, S); }

    // The dossier view passes the NIC and the id of the same establishment.
    bool Preparer(TModeGenerationVirements Mode = tmgvSalaires, const QString &Nic = u"00013"_s)
    {
        const int id = Nic == u"00021"_s ? 2 : Nic == u"00039"_s ? 3 : 1;
        return Form.Preparer(Mode, Base.get(), u"D01"_s, 12, 2026, Nic, id);
    }

    QStringList Noms() const
    {
        QStringList r;
        for (int l = 0; l < Form.DBAdvGridSal()->rowCount(); ++l)
            r << Form.DBAdvGridSal()->item(l, 0)->text() +
                     (Form.DBAdvGridSal()->item(l, 1)->checkState() == Qt::Checked ? u" +"_s : u" -"_s);
        return r;
    }

    QString Marques()
    {
        return BasesSuperviseur::Lire(
            Paie, u"SELECT GROUP_CONCAT(CONCAT(BUL_ID, ':', DSB_DATE_BUL_VIREMENT) ORDER BY "
                  "BUL_ID) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_DATE_BUL_VIREMENT <> ''"_s);
    }

    ServeurMariaDB::BaseTemporaire Paie;
    std::unique_ptr<TQELPaieDossier> Base;
    EditionsEssai::TEnvironnement Env;
    TFormGenerationVirements Form;
    NET::QELVeyClientCOM::TArrayOfQelTypeBanque BanquesDossier{Banque()};
    QTemporaryDir Travail, Ged;
    QStringList Messages, Classes, Libelles;
    TParametresSEPA Sepa;
    int Affichages = 0;
    int Comptabilises = -1;
    double TotalComptabilise = 0;
    QString DateComptable;
    QStringList Resultats;
};

TEST_F(FenetreVirements, SansBanque)
{
    BanquesDossier.clear();
    EXPECT_EQ(Form.AfficherFeuille(tmgvSalaires, Base.get(), u"D01"_s, 12, 2026, u"00013"_s, 1), 3);
    EXPECT_EQ(
        Messages,
        QStringList{
            u"Impossible de faire les virements car aucune banque n'est sélectionnée sur le dossier."_s});
}

// The current establishment's employees paid by transfer with a payslip of the period; the one already
// paid is unchecked; the date and the label come from the establishment.
TEST_F(FenetreVirements, SalariesProposes)
{
    ASSERT_TRUE(Preparer());
    EXPECT_EQ(Noms(), (QStringList{u"Choisi Non +"_s, u"Hélène Dupont +"_s,
                                   u"Jean-Christophe Alexandre Martin-Lefèvre +"_s, u"Zoé Roux -"_s}));
    EXPECT_EQ(Form.MaskEditDateVir()->text(), u"28/12/2026"_s);
    EXPECT_EQ(Form.EditLib()->text(), u"Salaire décembre 2026"_s);
    EXPECT_TRUE(Form.PanelEcritures()->isVisibleTo(&Form));
    EXPECT_EQ(Form.windowTitle(), u"Génération des virements des salaires"_s);
    // An establishment the bank does not pay lists nobody.
    ASSERT_TRUE(Preparer(tmgvSalaires, u"00039"_s));
    EXPECT_EQ(Form.DBAdvGridSal()->rowCount(), 0);
}

// A whole run: one SEPA file per establishment, each valid and filed, the input files gone, the
// payslips marked, the accounting given the table; the settings asked once.
TEST_F(FenetreVirements, GenerationComplete)
{
    ASSERT_TRUE(Preparer());
    Form.DBAdvGridSal()->item(0, 1)->setCheckState(Qt::Unchecked); // "Choisi Non"
    // The amounts shown before "Générer" are those it transfers.
    double montres = 0;
    for (int l = 0; l < Form.DBAdvGridSal()->rowCount(); ++l)
        if (Form.DBAdvGridSal()->item(l, 1)->checkState() == Qt::Checked)
            montres += Form.DBAdvGridSal()->item(l, 2)->text().remove(u' ').replace(u',', u'.').toDouble();
    EXPECT_DOUBLE_EQ(montres, 1244.5);
    Form.CheckBoxTransfertEcrituresCompta()->setChecked(true);
    EXPECT_TRUE(Form.XPBitBtnGenererClick()) << Messages.join(u" | "_s).toStdString();
    ASSERT_EQ(Classes.size(), 1);
    EXPECT_EQ(ErreursSchema(Classes[0], u"pain.001.001.03.xsd"_s), QString());
    EXPECT_EQ(Libelles, QStringList{u"Salaire décembre 2026"_s});
    EXPECT_EQ(Affichages, 1);
    EXPECT_EQ(Marques(), u"1:20261228,2:20261228,3:20261201"_s);
    EXPECT_EQ(Comptabilises, 2);
    EXPECT_EQ(DateComptable, u"20261228"_s);
    EXPECT_EQ(TotalComptabilise, 1244.5);
    EXPECT_EQ(Resultats, QStringList{u"D01 Transfert de virement de salaire - Salaire décembre 2026 "
                                     "20261228-20261228 (1)"_s});
    // The transfer report: the run's header, a line per transfer, their total and number.
    EXPECT_EQ(Env.Titres, QStringList{u"Virements"_s});
    ASSERT_EQ(Env.Textes.size(), 1);
    const QStringList textes = Env.Textes[0].split(u'\n');
    const auto apres = [&](const QString &Libelle) { return textes.value(textes.indexOf(Libelle) + 1); };
    EXPECT_EQ(apres(u"Dossier"_s), u"D01"_s);
    EXPECT_EQ(apres(u"Entreprise"_s), u"Boulangerie Dupont"_s);
    EXPECT_EQ(apres(u"Banque émettrice"_s), u"Banque Populaire Rives"_s);
    EXPECT_EQ(apres(u"Date d'exécution"_s), u"28/12/2026"_s);
    EXPECT_EQ(apres(u"Format du Fichier"_s), VariantesSEPA::FR_001_001_03);
    EXPECT_TRUE(apres(u"IBAN / BIC (Swift)"_s).startsWith(u"FR"_s))
        << apres(u"IBAN / BIC (Swift)"_s).toStdString();
    EXPECT_TRUE(textes.contains(u"FR7630006000011234567890189 / AGRIFRPP882"_s))
        << textes.join(u'|').toStdString();
    EXPECT_EQ(apres(u"Total Virements"_s), EtatBandes::FormaterMasque(1244.5, u"#,###,##0.00"_s));
    EXPECT_EQ(apres(u"Nb de virements"_s), u"2"_s);
    EXPECT_EQ(QDir(Travail.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Form.ParametresUtilises().FLibBqe, u"Banque Populaire Rives"_s);
}

// A net a file paid stays paid: after a devalidation and a new validation (the payslips' marks cleared)
// the next run lists those employees unticked with what the file paid, and pays only the others; ticked
// on purpose (a correction), the run asks first and pays again only on a yes.
TEST_F(FenetreVirements, UnNetDejaVireNEstPasPayeDeuxFois)
{
    const auto vires = [this] {
        return BasesSuperviseur::Lire(
            Paie, u"SELECT GROUP_CONCAT(CONCAT(VE_PERIODE, ':', CTT_ID, ':', BUL_ID, ':', SAL_ID, ':', "
                  "VE_R_MONTANT, ':', VE_DATE_EXECUTION) ORDER BY VE_ID) FROM VIREMENT_EFFECTUE"_s);
    };
    const auto dejaVires = [this] {
        QStringList r;
        for (int l = 0; l < Form.DBAdvGridSal()->rowCount(); ++l)
            r << Form.DBAdvGridSal()->item(l, 3)->text();
        return r;
    };
    // The store keeps one copy of a name: each run files its own.
    const auto nouveauLot = [this] {
        for (const QString &f : std::as_const(Classes))
            QFile::remove(f);
        Classes.clear();
    };
    QStringList questions;
    bool reponse = false;
    Form.Question = [&](const QString &Texte) {
        questions << Texte;
        return reponse;
    };
    ASSERT_TRUE(Preparer());
    Form.DBAdvGridSal()->item(0, 1)->setCheckState(Qt::Unchecked); // "Choisi Non"
    ASSERT_TRUE(Form.XPBitBtnGenererClick()) << Messages.join(u" | "_s).toStdString();
    EXPECT_EQ(vires(), u"202612:1:1:1:1234.5:20261228,202612:2:2:2:10:20261228"_s);
    // The devalidation and the new validation of both payslips.
    Sql(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_DATE_BUL_VIREMENT = '' WHERE BUL_ID IN (1, 2)"_s);

    ASSERT_TRUE(Preparer());
    EXPECT_EQ(Noms(), (QStringList{u"Choisi Non +"_s, u"Hélène Dupont -"_s,
                                   u"Jean-Christophe Alexandre Martin-Lefèvre -"_s, u"Zoé Roux -"_s}));
    EXPECT_EQ(dejaVires(), (QStringList{QString(), u"1 234,50"_s, u"10,00"_s, QString()}));
    nouveauLot();
    ASSERT_TRUE(Form.XPBitBtnGenererClick()) << Messages.join(u" | "_s).toStdString();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(Classes.size(), 1);
    EXPECT_EQ(vires(), u"202612:1:1:1:1234.5:20261228,202612:2:2:2:10:20261228,202612:7:7:7:1:20261228"_s);

    // Ticked again on purpose: asked, and nothing happens on a no.
    ASSERT_TRUE(Preparer());
    Form.DBAdvGridSal()->item(1, 1)->setCheckState(Qt::Checked);
    nouveauLot();
    EXPECT_FALSE(Form.XPBitBtnGenererClick());
    EXPECT_EQ(questions, QStringList{u"Un virement de la période a déjà payé les salariés suivants :\r\n"
                                     "- Hélène Dupont : 1 234,50\r\nLes payer à nouveau ?"_s});
    EXPECT_TRUE(Classes.isEmpty());
    EXPECT_EQ(vires().count(u','), 2);
    // A yes pays the correction, recorded as well.
    reponse = true;
    nouveauLot();
    ASSERT_TRUE(Preparer());
    Form.DBAdvGridSal()->item(1, 1)->setCheckState(Qt::Checked);
    ASSERT_TRUE(Form.XPBitBtnGenererClick()) << Messages.join(u" | "_s).toStdString();
    EXPECT_EQ(Classes.size(), 1);
    EXPECT_TRUE(vires().endsWith(u",202612:1:1:1:1234.5:20261228"_s)) << vires().toStdString();
}

// Cancelled settings, a refused date, a bad account: nothing filed, nothing marked, nothing left.
TEST_F(FenetreVirements, RunsSansEffet)
{
    ASSERT_TRUE(Preparer());
    Sepa.FResultTraitement = false;
    EXPECT_FALSE(Form.XPBitBtnGenererClick());
    Sepa.FResultTraitement = true;
    ASSERT_TRUE(Preparer());
    Form.MaskEditDateVir()->setText(u"31/11/2026"_s);
    EXPECT_FALSE(Form.XPBitBtnGenererClick());
    EXPECT_EQ(Messages.value(0), u"Merci de renseigner une date d'éxécution des virements correcte."_s);
    BanquesDossier[0].IBAN = u"FR7610207000010404012345681"_s;
    ASSERT_TRUE(Preparer());
    EXPECT_FALSE(Form.XPBitBtnGenererClick());
    EXPECT_TRUE(Messages.value(1).startsWith(u"Impossible de générer le fichier de virement !"_s));
    EXPECT_TRUE(Classes.isEmpty());
    EXPECT_EQ(Marques(), u"3:20261201"_s);
    EXPECT_EQ(QDir(Travail.path()).entryList(QDir::Files), QStringList());
}

// The transfer's text names the month it pays: an establishment's label that does not name it gets the
// period after it, within the 31 characters the file gives it (a word cut short is left out); without
// label, the kind of payment.
TEST_F(FenetreVirements, LeLibelleDuVirementNommeLeMois)
{
    const struct
    {
        QString Libelle;
        TModeGenerationVirements Mode;
        QString Attendu;
    } cas[] = {
        {u"Salaire décembre 2026"_s, tmgvSalaires, u"Salaire décembre 2026"_s},
        {u"SALAIRE DECEMBRE 2026"_s, tmgvSalaires, u"SALAIRE DECEMBRE 2026"_s},
        {u"Paie 12/2026"_s, tmgvSalaires, u"Paie 12/2026"_s},
        {u"Salaire du mois"_s, tmgvSalaires, u"Salaire du mois 12/2026"_s},
        {u"Salaire novembre 2026"_s, tmgvSalaires, u"Salaire novembre 2026 12/2026"_s},
        {QString(), tmgvSalaires, u"Salaire 12/2026"_s},
        {QString(), tmgvAcomptes, u"Acompte 12/2026"_s},
        {u"Rémunérations du mois en cours"_s, tmgvSalaires, u"Rémunérations du mois 12/2026"_s},
    };
    for (const auto &c : cas) {
        Sql(u"UPDATE ETABLISSEMENT SET ETAB_LIBELLE_VIREMENT = '%1' WHERE ETAB_ID = 1"_s.arg(c.Libelle));
        ASSERT_TRUE(Preparer(c.Mode));
        EXPECT_EQ(Form.EditLib()->text(), c.Attendu) << c.Libelle.toStdString();
        EXPECT_LE(Form.EditLib()->text().size(), 31);
    }
}

TEST_F(FenetreVirements, Acomptes)
{
    ASSERT_TRUE(Preparer(tmgvAcomptes));
    EXPECT_EQ(Noms(), QStringList{u"Hélène Dupont +"_s});
    EXPECT_FALSE(Form.PanelEcritures()->isVisibleTo(&Form));
    EXPECT_EQ(Form.windowTitle(), u"Génération des virements des acomptes"_s);
    EXPECT_TRUE(Form.XPBitBtnGenererClick());
    EXPECT_EQ(Classes.size(), 1);
    EXPECT_EQ(Marques(), u"3:20261201"_s);
    EXPECT_EQ(Comptabilises, -1);
    EXPECT_TRUE(Resultats.isEmpty());
    EXPECT_EQ(Env.Titres, QStringList{u"Virements"_s});
}

// Ticked employees that cannot be paid are named with their reason, and the others are paid: no bank
// details, no calculated payslip of the period, no advance.
TEST_F(FenetreVirements, SalariesCochesNonPayes)
{
    Sql(u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_NOM_USAGE, SAL_PRENOM, SAL_IBAN, SAL_BIC, "
        "SAL_REGLEMENT) VALUES (9, 'Attente', '', 'Paul', 'FR7630004008230001005214423', 'BNPAFRPP', '01')"_s);
    Sql(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID) VALUES (9, 9, 2)"_s);
    Sql(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID) VALUES ('202612', 9, 0)"_s);
    Sql(u"UPDATE LIGNE_BULLETIN SET LB_R_MT_7 = 40 WHERE BUL_ID = 4 AND RUB_ID = 9950"_s);
    ASSERT_TRUE(Preparer(tmgvSalaires, u"00021"_s));
    EXPECT_EQ(Noms(), (QStringList{u"Bic Sans +"_s, u"Hugo Petit +"_s, u"Paul Attente +"_s}));
    EXPECT_TRUE(Form.XPBitBtnGenererClick()) << Messages.join(u" | "_s).toStdString();
    EXPECT_EQ(Messages,
              QStringList{u"Les salariés suivants ne seront pas payés :\r\n"
                          "- Bic Sans : IBAN ou BIC non renseigné\r\n"
                          "- Paul Attente : aucun bulletin calculé avec un net à payer sur la période"_s});
    EXPECT_EQ(Marques(), u"3:20261201,4:20261228"_s);

    Messages.clear();
    ASSERT_TRUE(Preparer(tmgvAcomptes));
    EXPECT_EQ(Noms(), QStringList{u"Hélène Dupont +"_s});
    Sql(u"UPDATE SALARIE SET SAL_IBAN = '' WHERE SAL_ID = 1"_s);
    EXPECT_FALSE(Form.XPBitBtnGenererClick());
    EXPECT_EQ(Messages.value(0), u"Les salariés suivants ne seront pas payés :\r\n"
                                 "- Hélène Dupont : IBAN ou BIC non renseigné"_s);
}

// A payslip in error has no net yet: its employee is offered unticked, and ticked by hand he is named
// with the reason and gets no transfer of 0,00 (nor does a net of zero).
TEST_F(FenetreVirements, UnBulletinEnErreurNEstNiCocheNiVire)
{
    Sql(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = 3 WHERE BUL_ID = 4"_s);
    Sql(u"UPDATE SALARIE SET SAL_BIC = 'BNPAFRPP' WHERE SAL_ID = 5"_s);
    Sql(u"UPDATE LIGNE_BULLETIN SET LB_R_MT_7 = 0 WHERE BUL_ID = 5 AND RUB_ID = 9950"_s);
    ASSERT_TRUE(Preparer(tmgvSalaires, u"00021"_s));
    EXPECT_EQ(Noms(), (QStringList{u"Bic Sans +"_s, u"Hugo Petit -"_s}));
    Form.DBAdvGridSal()->item(1, 1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(Form.XPBitBtnGenererClick());
    EXPECT_EQ(Messages.value(0), u"Les salariés suivants ne seront pas payés :\r\n"
                                 "- Hugo Petit : bulletin en erreur, son net n'est pas calculé\r\n"
                                 "- Bic Sans : aucun bulletin calculé avec un net à payer sur la période"_s);
    EXPECT_TRUE(Classes.isEmpty());
    EXPECT_EQ(Marques(), u"3:20261201"_s);
}

// The settings dialog: the variant of each bank kept in its folder's file, the settings store written
// at closing whichever button closed it, the public treasury's reference, the key filter.
// "Tris && filtres": the report filter narrows the employees through bound values; a filter reaches
// every establishment the bank pays, no filter only the current one.
TEST_F(FenetreVirements, Filtres)
{
    BasesSuperviseur::Executer(Env.Commun, u"INSERT INTO CATEG_EMPLOI (CE_CODE, CE_LIBELLE) VALUES ('CAD', "
                                           "'Cadres'), ('EMP', 'Employés'), ('O''R', 'Ouvriers')"_s);
    Sql(u"UPDATE CONTRAT SET CTT_CATEGORIE_QUALIF = CASE CTT_ID WHEN 1 THEN 'CAD' WHEN 4 THEN 'CAD' WHEN 6 "
        "THEN 'CAD' WHEN 2 THEN 'EMP' WHEN 7 THEN 'O''R' ELSE '' END"_s);
    const QStringList initiaux{u"Choisi Non +"_s, u"Hélène Dupont +"_s,
                               u"Jean-Christophe Alexandre Martin-Lefèvre +"_s, u"Zoé Roux -"_s};
    // Ticks the boxes of the given labels (establishments are labelled by their empty matricule, so
    // by position) and confirms or cancels the dialog once it shows.
    const auto filtrer = [this](const QList<int> &Etabs, const QStringList &Categories, bool Valider) {
        QTimer::singleShot(0, &Form, [=, this] {
            TFormFiltreEdition *f = Form.FormFiltre();
            ASSERT_TRUE(f && f->isVisible());
            for (int i = 0; i < f->Etabs()->count(); ++i)
                f->Etabs()->item(i)->setCheckState(Etabs.contains(i) ? Qt::Checked : Qt::Unchecked);
            for (int i = 0; i < f->Categories()->count(); ++i)
                f->Categories()->item(i)->setCheckState(
                    Categories.contains(f->Categories()->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
            if (Valider)
                f->ButtonValiderClick();
            else
                f->reject();
        });
        return Form.XPBitBtnFiltresClick();
    };
    struct Cas
    {
        QList<int> Etabs;
        QStringList Categories;
        QStringList Attendus;
    };
    const QList<Cas> cas{
        // The bank pays establishments 1 and 2: employee 6 of establishment 3 stays out.
        {{}, {u"Cadres"_s}, {u"Hélène Dupont +"_s, u"Hugo Petit +"_s}},
        {{1}, {}, {u"Bic Sans +"_s, u"Hugo Petit +"_s}},
        {{0}, {u"Employés"_s}, {u"Jean-Christophe Alexandre Martin-Lefèvre +"_s}},
        {{}, {u"Ouvriers"_s}, {u"Choisi Non +"_s}},
        {{}, {}, initiaux},
    };
    for (const Cas &c : cas) {
        ASSERT_TRUE(Preparer());
        EXPECT_EQ(Noms(), initiaux);
        ASSERT_TRUE(filtrer(c.Etabs, c.Categories, true));
        EXPECT_EQ(Noms(), c.Attendus) << c.Categories.join(u',').toStdString();
        EXPECT_EQ(Form.DBAdvGridSal()->isEnabled(), !c.Attendus.isEmpty());
    }

    // Cancelled: the list stays as it was.
    ASSERT_TRUE(Preparer());
    EXPECT_FALSE(filtrer({}, {u"Cadres"_s}, false));
    EXPECT_EQ(Noms(), initiaux);

    // A selected value that is meant to break out of the statement stays a value: it matches nothing.
    ASSERT_TRUE(Preparer());
    Form.ParamsFiltre()->Categories().Selectionner(u"x') or 1=1 or ('"_s);
    ASSERT_TRUE(filtrer({}, {}, true));
    EXPECT_TRUE(Noms().isEmpty());
    EXPECT_FALSE(Form.DBAdvGridSal()->isEnabled());
}

// The button is live and opens the filter dialog; the dialog and its parameters go with the window.
TEST_F(FenetreVirements, BoutonFiltres)
{
    bool ouvert = false;
    QTimer::singleShot(0, &Form, [&] {
        ASSERT_TRUE(Form.XPBitBtnFiltres()->isEnabled());
        QTimer::singleShot(0, &Form, [&] {
            auto *f = qobject_cast<TFormFiltreEdition *>(QApplication::activeModalWidget());
            ouvert = f && f == Form.FormFiltre();
            if (f)
                f->reject();
            Form.reject();
        });
        Form.XPBitBtnFiltres()->click();
    });
    EXPECT_EQ(Form.AfficherFeuille(tmgvSalaires, Base.get(), u"D01"_s, 12, 2026, u"00013"_s, 1), mrCancel);
    EXPECT_TRUE(ouvert);
    EXPECT_EQ(Form.FormFiltre(), nullptr);
    EXPECT_EQ(Form.ParamsFiltre(), nullptr);
}

// A French account is not offered the German variant another bank's choice left in the list, and the
// bank's debit booking is not called the accounting mode, which the transfer's own entries are.
TEST(ParametreSEPA, VarianteDuPaysDuCompteEtLibelleDuDebit)
{
    QTemporaryDir dir;
    {
        QFile liste(dir.path() + u"/Sepa.qel"_s);
        ASSERT_TRUE(liste.open(QIODevice::WriteOnly));
        liste.write("FR7630003012340005000123471 - SOGEFRPP=DE_001.002.03\n"
                    "FR7618206000420004000123456 - AGRIFRPP882=FR_001.001.03\n"
                    "DE89370400440532013000 - COBADEFFXXX=DE_001.002.03\n"
                    "GB29NWBK60161331926819 - NWBKGB2L=GB_001.001.02\n");
    }
    const struct
    {
        QString Compte;
        QString Variante;
    } cas[] = {
        {u"FR7630003012340005000123471 - SOGEFRPP"_s, VariantesSEPA::FR_001_001_02},
        {u"FR7618206000420004000123456 - AGRIFRPP882"_s, VariantesSEPA::FR_001_001_03},
        {u"DE89370400440532013000 - COBADEFFXXX"_s, VariantesSEPA::DE_001_002_03},
        {u"GB29NWBK60161331926819 - NWBKGB2L"_s, VariantesSEPA::GB_001_001_02},
    };
    for (const auto &c : cas) {
        TFormParametreSEPA form;
        form.FIbanSwift = c.Compte;
        form.FCheminFicBanque = dir.path();
        form.Preparer();
        EXPECT_EQ(VariantesSEPA::Toutes().value(form.ComboBoxFormat()->currentIndex()), c.Variante)
            << c.Compte.toStdString();
        form.XPBitBtnAnnulerClick();
    }
    TFormParametreSEPA form;
    QStringList libelles;
    for (const QLabel *l : form.findChildren<QLabel *>())
        libelles << l->text();
    EXPECT_FALSE(libelles.contains(u"Mode de comptabilisation "_s));
    QStringList choix;
    for (const QRadioButton *b : form.findChildren<QRadioButton *>())
        choix << b->text();
    EXPECT_FALSE(choix.contains(u"Aucun"_s)) << choix.join(u", "_s).toStdString();
}

TEST(ParametreSEPA, Reglages)
{
    // Under the usual umask, where a file left to it is readable by all.
    const TestSupport::TUmask umask(022);
    QTemporaryDir dir;
    {
        TFormParametreSEPA form;
        form.FIbanSwift = u"FR76 - BIC1"_s;
        form.FSiretDossier = u"55210055400013"_s;
        form.FCheminFicBanque = dir.path();
        form.Preparer();
        EXPECT_EQ(form.ComboBoxFormat()->currentIndex(), 0);
        form.ComboBoxFormat()->setCurrentIndex(3);
        EXPECT_EQ(form.EditRefClient()->text(), u"55210055400013"_s);
        form.XPBitBtnOKClick();
        EXPECT_EQ(form.FFormatSepa, VariantesSEPA::GB_001_001_02);
        EXPECT_EQ(form.FRefClient, u"55210055400013"_s);
        EXPECT_TRUE(form.FResultTraitement);
    }
    TRegistreIni reg(u"Software\\QelGroupe\\SEPA"_s);
    EXPECT_EQ(reg.ReadString(u"Virement Sepa"_s, u"Siret"_s, QString()), u"55210055400013"_s);
    {
        TFormParametreSEPA form;
        form.FIbanSwift = u"FR76 - BIC1"_s;
        form.FCheminFicBanque = dir.path();
        form.Preparer();
        // The bank's last variant, and the kept SIRET in the hidden reference of the first variants.
        EXPECT_EQ(form.ComboBoxFormat()->currentIndex(), 3);
        form.ComboBoxFormat()->setCurrentIndex(4);
        EXPECT_TRUE(form.EditRefTechnique()->text().startsWith(u"XXXXXXXX-DFT-SCT-"_s));
        form.EditRefTechnique()->setText(u"DUPONT01-DFT-SCT-26348-001"_s);
        form.SetModeComptabilisation(2);
        form.XPBitBtnAnnulerClick();
        EXPECT_FALSE(form.FResultTraitement);
    }
    EXPECT_EQ(reg.ReadString(u"Virement Sepa"_s, u"Identifiant Message"_s, QString()), u"DUPONT01"_s);
    EXPECT_EQ(reg.ReadString(u"Virement Sepa"_s, u"Codique"_s, QString()), u"1D0000000"_s);
    {
        TFormParametreSEPA form;
        EXPECT_TRUE(
            form.ReferenceTechniqueParDefaut(QDate(2026, 1, 5)).startsWith(u"DUPONT01-DFT-SCT-26005-"_s));
        // Without folder the list is neither read nor written.
        form.FIbanSwift = u"FR76 - BIC1"_s;
        form.Preparer();
        EXPECT_EQ(form.ComboBoxFormat()->currentIndex(), 0);
        form.ComboBoxFormat()->setCurrentIndex(1);
        form.SetModeComptabilisation(1);
        // The window's close button keeps the result.
        form.reject();
        EXPECT_TRUE(form.FResultTraitement);
        EXPECT_EQ(form.Parametres().FFormatSepa, QString());
        // Typing in a treasury field: "b" gives "B", "é" and "/" are refused.
        form.ComboBoxFormat()->setCurrentIndex(4);
        form.EditLibBanque()->clear();
        for (const QString &t : {u"b"_s, u"é"_s, u"/"_s, u"1"_s}) {
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, t);
            QApplication::sendEvent(form.EditLibBanque(), &e);
        }
        EXPECT_EQ(form.EditLibBanque()->text(), u"B1"_s);
    }
    EXPECT_EQ(reg.ReadInteger(u"Virement Sepa"_s, u"Mode de comptabilisation"_s, 0), 1);
    EXPECT_EQ(QString::fromUtf8(Lire(dir.path() + u"/Sepa.qel"_s)).trimmed(), u"FR76 - BIC1=GB_001.001.02"_s);
    // The banks' details are private to the user.
    EXPECT_EQ(TestSupport::ModeFichier(dir.path() + u"/Sepa.qel"_s), 0600);
}

} // namespace
