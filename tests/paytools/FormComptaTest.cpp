// The accounting transfer dialog, the split and accounting-dossier choice dialogs, and the accounting
// settings of a dossier and of the cabinet over bases of the private MariaDB server, offscreen.
#include "paytools/ihm/FormChoixDossierTransfertCompta.h"
#include "paytools/ihm/FormParamComptaVentilationSalarie.h"
#include "paytools/ihm/FormParametreComptableCabinet.h"
#include "paytools/ihm/FormParametreComptableDossier.h"
#include "paytools/ihm/FormTransfertComptable.h"

#include "base/QELException.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/paytools/VirementsEssai.h"
#include "ui/grids/QELCheckBoxList.h"
#include "ui/grids/QELDbGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using NET::QELVeyClientCOM::TypeIDossier;

TypeIDossier DossierClient(const QString &AdrId, const QString &Code, const QString &CodeCompta,
                           const QString &Nom, const QString &Prenom = {})
{
    TypeIDossier d;
    d.AdrId = AdrId;
    d.Code = Code;
    d.CodeCompta = CodeCompta;
    d.Nom = Nom;
    d.Prenom = Prenom;
    return d;
}

// The dossier of the transfer tests (three establishments) and, for the settings, the common and
// cabinet charts.
class Compta : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(Paie);
        Dossier = VirementsEssai::CreerDossier(Paie);
    }
    void Sql(const ServeurMariaDB::BaseTemporaire &Base, const QString &S)
    {
        BasesSuperviseur::Executer(Base, S);
    }
    QString Lire(const ServeurMariaDB::BaseTemporaire &Base, const QString &S)
    {
        return BasesSuperviseur::Lire(Base, S);
    }
    void CreerPlans()
    {
        BasesSuperviseur::CreerTables(Commun, u"DB_C_PAIEQEL.STRUCT"_s);
        BasesSuperviseur::CreerTables(Cabinet, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        BaseCommun = std::make_unique<TQELPaieDatabase>(Commun.Nom(),
                                                        BasesSuperviseur::Structure(u"DB_C_PAIEQEL.STRUCT"_s),
                                                        BasesSuperviseur::Connexion(Commun));
        BaseCabinet = std::make_unique<TQELPaieDatabase>(
            Cabinet.Nom(), BasesSuperviseur::Structure(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s),
            BasesSuperviseur::Connexion(Cabinet));
        Sql(Commun, u"INSERT INTO PLAN_COMPTABLE VALUES ('421', 'Personnel rémunérations dues', 1), "
                    "('431', 'Sécurité sociale', 0), ('601000', 'Achats', 0), ('6061', 'Fournitures', 0), "
                    "('1600', 'Emprunts', 0), ('641', 'Rémunérations du personnel', 1)"_s);
        Sql(Cabinet, u"INSERT INTO PLAN_COMPTABLE VALUES ('431', 'URSSAF'), ('999', 'Hors plan commun')"_s);
        Sql(Paie,
            u"INSERT INTO PLAN_COMPTABLE VALUES ('641', 'Salaires du dossier', 1), ('777', 'Hors plan', 0)"_s);
    }

    ServeurMariaDB::BaseTemporaire Paie, Commun, Cabinet;
    std::unique_ptr<TQELPaieDossier> Dossier;
    std::unique_ptr<TQELPaieDatabase> BaseCommun, BaseCabinet;
    QStringList Messages;
};

// --- Transfer dialog ---

TEST_F(Compta, TransfertPeriodesEtEtablissements)
{
    TFormTransfertComptable f;
    f.PeriodeEnCours = [](const QString &Code) {
        EXPECT_EQ(Code, u"D01"_s);
        return u"202403"_s;
    };
    f.Preparer(Dossier.get(), u"D01"_s);
    // Several establishments: none checked.
    ASSERT_EQ(f.CheckBoxListEtabs()->count(), 3);
    EXPECT_EQ(f.CheckBoxListEtabs()->item(1)->text(), u" - Dupont Atelier"_s);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(f.CheckBoxListEtabs()->Checked(i));
    struct TCas
    {
        QRadioButton *Choix;
        QDate Debut, Fin;
        bool Actifs;
    };
    for (const TCas &c : {TCas{f.RadioButtonPeriodeEnCours(), {2024, 3, 1}, {2024, 3, 31}, false},
                          TCas{f.RadioButtonDebutAnnee(), {2024, 1, 1}, {2024, 3, 31}, false},
                          TCas{f.RadioButtonManuelle(), {2024, 1, 1}, {2024, 3, 31}, true}}) {
        c.Choix->click();
        EXPECT_EQ(f.DateDebut(), c.Debut) << c.Choix->text().toStdString();
        EXPECT_EQ(f.DateFin(), c.Fin) << c.Choix->text().toStdString();
        EXPECT_EQ(f.DateTimePickerPerDeb()->isEnabled(), c.Actifs);
    }
    // A manual month covers the whole month.
    f.DateTimePickerPerFin()->setDate({2024, 2, 10});
    EXPECT_EQ(f.DateFin(), QDate(2024, 2, 29));

    // One establishment: it comes checked.
    Sql(Paie, u"DELETE FROM ETABLISSEMENT WHERE ETAB_ID > 1"_s);
    TFormTransfertComptable seul;
    seul.Preparer(Dossier.get(), u"D01"_s);
    ASSERT_EQ(seul.CheckBoxListEtabs()->count(), 1);
    EXPECT_TRUE(seul.CheckBoxListEtabs()->Checked(0));
}

TEST_F(Compta, TransfertChoixControlesEtResultats)
{
    // Two of December's payslips are not validated: the accounting link leaves them out, the dialog says so.
    Sql(Paie, u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_DATE_BUL_VALIDATION = '20270105120000' WHERE "
              "CTT_ID NOT IN (2, 6)"_s);
    const QString nonValides =
        u"\r\n- 12/2026 Martin-Lefèvre Jean-Christophe Alexandre\r\n- 12/2026 Müller Jörg"_s;
    TFormTransfertComptable f;
    f.PeriodeEnCours = [](const QString &) { return u"202612"_s; };
    f.Message = [this](const QString &T) { Messages << T; };
    QList<int> etabsRecus;
    QString bornes;
    int typeRecu = 0;
    TListeRetoursCompta reponse;
    f.Calculer = [&](const QString &, const QList<int> &E, const QString &D, const QString &F, int T) {
        etabsRecus = E;
        bornes = D + u'-' + F;
        typeRecu = T;
        return reponse;
    };
    f.Transferer = f.Calculer;
    QStringList affiches;
    f.Afficher = [&](const QString &, const QDate &D, const QDate &F, const TListeRetoursCompta &L,
                     const QString &Titre) {
        affiches << u"%1 %2-%3 (%4)"_s.arg(Titre, D.toString(u"yyyyMMdd"_s), F.toString(u"yyyyMMdd"_s))
                        .arg(L.size());
    };
    f.Preparer(Dossier.get(), u"D01"_s);

    // Both kinds unchecked: the first message whatever the establishments; nothing sent.
    f.CheckBoxODSalaire()->setChecked(false);
    f.CheckBoxODCharge()->setChecked(false);
    f.MenuItemToutSelectionnerClick();
    f.ButtonApercuClick();
    f.CheckBoxODCharge()->setChecked(true);
    f.MenuItemToutDeselectionnerClick();
    f.ButtonTransfererClick();
    EXPECT_EQ(Messages, (QStringList{u"Il faut sélectionner au moins une information à générer."_s,
                                     u"Il faut sélectionner au moins un établissement"_s}));
    EXPECT_TRUE(etabsRecus.isEmpty());

    // A preview: the results shown for the period under the preview's title.
    Messages.clear();
    f.CheckBoxListEtabs()->item(0)->setCheckState(Qt::Checked);
    f.CheckBoxListEtabs()->item(2)->setCheckState(Qt::Checked);
    f.ButtonApercuClick();
    EXPECT_EQ(etabsRecus, (QList<int>{1, 3}));
    EXPECT_EQ(bornes, u"20261201-20261231"_s);
    EXPECT_EQ(typeRecu, TFormTransfertComptable::odCharges);
    EXPECT_EQ(affiches, QStringList{u"Aperçu des écritures comptables 20261201-20261231 (0)"_s});
    EXPECT_EQ(Messages, QStringList{u"Les bulletins suivants ne sont pas validés : l'aperçu ne les reprend "
                                    "pas, le transfert non plus."_s +
                                    nonValides});

    // The transfer posts into the accounting product: it is asked first, and No posts nothing.
    QStringList questions;
    bool oui = false;
    f.Question = [&](const QString &Q) {
        questions << Q;
        return oui;
    };
    int transferts = 0;
    f.Transferer = [&](const QString &, const QList<int> &, const QString &, const QString &, int) {
        ++transferts;
        return reponse;
    };
    f.ButtonTransfererClick();
    // Validated, every payslip goes without a word.
    Sql(Paie, u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_DATE_BUL_VALIDATION = '20270105120000'"_s);
    f.ButtonTransfererClick();
    const QString question =
        u"Les écritures du 01/12/2026 au 31/12/2026 vont être transférées dans le dossier "
        "QEL Compta.%1\r\nVoulez-vous continuer ?"_s;
    EXPECT_EQ(questions,
              (QStringList{question.arg(u"\r\nLes bulletins suivants ne sont pas validés et ne seront pas "
                                        "transférés :"_s +
                                        nonValides),
                           question.arg(QString())}));
    EXPECT_EQ(transferts, 0);
    EXPECT_EQ(affiches.size(), 1);
    oui = true;
    f.ButtonTransfererClick();
    EXPECT_EQ(transferts, 1);
    EXPECT_EQ(affiches.last(), u"Transfert comptable 20261201-20261231 (0)"_s);

    // A refusal of the component is said, nothing is shown.
    f.Transferer = [](const QString &, const QList<int> &, const QString &, const QString &,
                      int) -> TListeRetoursCompta { throw std::runtime_error("Echec de connexion"); };
    Messages.clear();
    f.ButtonTransfererClick();
    EXPECT_EQ(Messages, QStringList{u"Echec de connexion"_s});
    EXPECT_EQ(affiches.size(), 2);

    // A transfer is taken back after its own question, for the same choice.
    int annulations = 0;
    f.Annuler = [&](const QString &, const QList<int> &E, const QString &D, const QString &F, int T) {
        ++annulations;
        etabsRecus = E;
        bornes = D + u'-' + F;
        typeRecu = T;
        return reponse;
    };
    questions.clear();
    oui = false;
    f.ButtonAnnulerTransfert()->click();
    EXPECT_EQ(annulations, 0);
    oui = true;
    f.ButtonAnnulerTransfert()->click();
    EXPECT_EQ(annulations, 1);
    EXPECT_EQ(etabsRecus, (QList<int>{1, 3}));
    EXPECT_EQ(bornes, u"20261201-20261231"_s);
    EXPECT_EQ(typeRecu, TFormTransfertComptable::odCharges);
    EXPECT_EQ(questions.value(0),
              u"Les écritures transférées du 01/12/2026 au 31/12/2026 pour les "
              "établissements cochés vont être retirées du dossier QEL Compta, pour pouvoir "
              "être transférées à nouveau.\r\nVoulez-vous continuer ?"_s);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(affiches.last(), u"Annulation du transfert comptable 20261201-20261231 (0)"_s);
}

// --- Split dialog ---

TEST_F(Compta, VentilationParametres)
{
    TFormParamComptaVentilationSalarie f;
    f.Message = [this](const QString &T) { Messages << T; };
    f.LongueurMatricule = [] { return 5; };
    struct TCas
    {
        QString Parametre;
        QString Suffixe;
        int LgSuffixe, LgPrenom;
        QString Saisi;
    };
    for (const TCas &c :
         {TCas{u"3;5;3"_s, u"Nom prénom"_s, 8, 3, u"3;5;3"_s}, TCas{u"1"_s, u"Aucun"_s, 0, 0, u"0;0;0"_s},
          TCas{u"2;4;7"_s, u"Nom"_s, 4, 0, u"2;4;0"_s}, TCas{u"9;4"_s, u"Aucun"_s, 0, 0, u"0;0;0"_s},
          TCas{u"3;20;0"_s, u"Nom prénom"_s, 12, 0, u"3;12;0"_s}}) {
        f.SetLongueurCompte(0);
        f.ChargerParametre(c.Parametre);
        EXPECT_EQ(f.ComboBoxSuffixe()->currentText(), c.Suffixe) << c.Parametre.toStdString();
        EXPECT_EQ(f.LongueurSuffixe(), c.LgSuffixe) << c.Parametre.toStdString();
        EXPECT_EQ(f.LongueurPrenom(), c.LgPrenom) << c.Parametre.toStdString();
        EXPECT_EQ(f.ParametreSaisi(), c.Saisi) << c.Parametre.toStdString();
    }
    // A typed 20 reads as 12; the first-name panel follows the kind.
    f.ChargerParametre(u"2;3;0"_s);
    EXPECT_FALSE(f.PanelPrenom()->isEnabled());
    EXPECT_FALSE(f.EditLgPrenom()->isEnabled());
    f.EditLgSuffixe()->setText(u"20"_s);
    EXPECT_EQ(f.LongueurSuffixe(), 12);

    // "Matricule" without length takes the dossier's longest employee number.
    f.ChargerParametre(u"0;0;0"_s);
    EXPECT_FALSE(f.PanelSuffixe()->isEnabled());
    f.ComboBoxSuffixe()->setCurrentIndex(TFormParamComptaVentilationSalarie::tsMatricule);
    f.ComboBoxSuffixeChange();
    EXPECT_EQ(f.LongueurSuffixe(), 5);

    // The checks of OK, in order.
    f.SetLongueurCompte(8);
    f.SetLongueurSuffixe(8);
    EXPECT_FALSE(f.Controler());
    f.SetLongueurSuffixe(0);
    EXPECT_FALSE(f.Controler());
    f.ComboBoxSuffixe()->setCurrentIndex(TFormParamComptaVentilationSalarie::tsNomPrenom);
    f.ComboBoxSuffixeChange();
    f.SetLongueurSuffixe(3);
    f.SetLongueurPrenom(4);
    EXPECT_FALSE(f.Controler());
    f.SetLongueurPrenom(2);
    EXPECT_TRUE(f.Controler());
    EXPECT_EQ(f.ParametreSaisi(), u"3;1;2"_s);
    EXPECT_EQ(Messages,
              (QStringList{u"La taille du suffixe doit être inférieure à la taille de compte"_s,
                           u"La taille du suffixe doit être renseignée pour le suffixe Matricule"_s,
                           u"La taille du prénom doit être inférieure ou égale à la taille du suffixe"_s}));
}

// --- Accounting-dossier choice ---

TEST_F(Compta, ChoixDossierRecherche)
{
    const TFormChoixDossierTransfertCompta::TListe complete{
        DossierClient(u"11"_s, u"DUP"_s, u"C11"_s, u"Dupont"_s, u"SARL"_s),
        DossierClient(u"12"_s, u"MAR"_s, u"C12"_s, u"Martin"_s),
        DossierClient(u"13"_s, u"DUR"_s, QString(), u"Durand"_s)};
    TFormChoixDossierTransfertCompta f;
    f.Preparer(complete, {complete.at(1)});
    const auto codes = [&f] {
        QStringList r;
        for (int l = 0; l < f.Grille()->rowCount(); ++l)
            r << (f.Grille()->item(l, 2) ? f.Grille()->item(l, 2)->text() : u"-"_s);
        return r;
    };
    EXPECT_EQ(codes(), QStringList{u"MAR"_s});
    f.CheckBoxPortefeuille()->click();
    EXPECT_EQ(codes(), (QStringList{u"DUP"_s, u"MAR"_s}));
    EXPECT_TRUE(f.Grille()->isColumnHidden(1));
    // "dup" keeps Dupont; Durand has no accounting code, whatever the search.
    f.EditRecherche()->setText(u"dup"_s);
    EXPECT_EQ(codes(), QStringList{u"DUP"_s});
    EXPECT_EQ(f.Grille()->item(0, 3)->text(), u"Dupont SARL"_s);
    EXPECT_EQ(f.IdChoisi(), u"11"_s);
    f.EditRecherche()->setText(u"dur"_s);
    EXPECT_EQ(codes(), QStringList{u"-"_s});
}

// --- Dossier settings ---

QString Ligne(TDataSet &T)
{
    const TField *v = T.FieldByName(u"PLC_VENT_SALARIE"_s);
    return u"%1|%2|%3|%4"_s.arg(T.FieldByName(u"PLC_CODE"_s)->DisplayText(),
                                T.FieldByName(u"PLC_LIBELLE"_s)->AsString(),
                                v->IsNull()      ? u"-"_s
                                : v->AsBoolean() ? u"V"_s
                                                 : u"F"_s,
                                T.FieldByName(u"REPRENDRE_LIBELLE"_s)->AsString());
}

QStringList Lignes(TDataSet &T)
{
    QStringList r;
    for (T.First(); !T.Eof(); T.Next())
        r << Ligne(T);
    return r;
}

TEST_F(Compta, ParametresDossierPlanComptable)
{
    CreerPlans();
    TFormParametreComptableDossier f(*BaseCommun, *BaseCabinet);
    f.LongueurCompteCompta = [](const QString &, QString &Erreur) {
        Erreur = u"Dossier comptable introuvable"_s;
        return -1;
    };
    Dossier->ParamDossier()->SetComptaLongueurCompte(8);
    f.Preparer(Dossier.get(), u"D01"_s);
    f.DoShow();
    // The stored length, editable, the reason shown; 421 shows as 42100000. The dossier's 777 is absent
    // from the common chart: not shown.
    EXPECT_EQ(f.LongueurDeCompte(), 8);
    EXPECT_TRUE(f.EditLgCompte()->isEnabled());
    EXPECT_EQ(f.LabelErreurLgCompte()->text(), u"Dossier comptable introuvable"_s);
    TDataSet &t = f.kbmMemTablePlc();
    EXPECT_EQ(Lignes(t),
              (QStringList{u"16000000|Emprunts|-|0"_s, u"42100000|Personnel rémunérations dues|F|0"_s,
                           u"43100000|URSSAF|-|0"_s, u"60100000|Achats|-|0"_s, u"60610000|Fournitures|-|0"_s,
                           u"64100000|Salaires du dossier|V|1"_s}));

    // A common account that forbids the split: empty cell, not editable.
    ASSERT_TRUE(t.Locate(u"PLC_CODE"_s, u"431"_s));
    EXPECT_TRUE(t.FieldByName(u"PLC_VENT_SALARIE"_s)->IsNull());
    EXPECT_FALSE(f.QELDbGridPlc()->PeutEditerChamp(t.FieldByName(u"PLC_VENT_SALARIE"_s)));
    EXPECT_TRUE(f.QELDbGridPlc()->PeutEditerChamp(t.FieldByName(u"PLC_LIBELLE"_s)));
    // Typing back the cabinet's label stores an empty dossier label and no reset image.
    t.Edit();
    t.FieldByName(u"PLC_LIBELLE"_s)->SetAsString(u"Cotisations"_s);
    t.Post();
    EXPECT_EQ(Ligne(t), u"43100000|Cotisations|-|1"_s);
    EXPECT_EQ(Lire(Paie, u"SELECT PLC_LIBELLE FROM PLAN_COMPTABLE WHERE PLC_CODE = '431'"_s),
              u"Cotisations"_s);
    t.Edit();
    t.FieldByName(u"PLC_LIBELLE"_s)->SetAsString(u"URSSAF"_s);
    t.Post();
    EXPECT_EQ(Ligne(t), u"43100000|URSSAF|-|0"_s);
    EXPECT_EQ(
        Lire(Paie, u"SELECT CONCAT('[', PLC_LIBELLE, ']') FROM PLAN_COMPTABLE WHERE PLC_CODE = '431'"_s),
        u"[]"_s);
    // The split of 421, then the reset of 641 to its common label.
    ASSERT_TRUE(t.Locate(u"PLC_CODE"_s, u"421"_s));
    t.Edit();
    t.FieldByName(u"PLC_VENT_SALARIE"_s)->SetAsBoolean(true);
    t.Post();
    EXPECT_EQ(Lire(Paie, u"SELECT PLC_I_VENTILATION FROM PLAN_COMPTABLE WHERE PLC_CODE = '421'"_s), u"1"_s);
    ASSERT_TRUE(t.Locate(u"PLC_CODE"_s, u"641"_s));
    f.MenuItemReprendreValeurClick();
    EXPECT_EQ(Ligne(t), u"64100000|Rémunérations du personnel|V|0"_s);
    EXPECT_EQ(Lire(Paie, u"SELECT CONCAT(PLC_I_VENTILATION, '[', PLC_LIBELLE, ']') FROM PLAN_COMPTABLE WHERE "
                         "PLC_CODE = '641'"_s),
              u"1[]"_s);
    EXPECT_EQ(Lire(Paie, u"SELECT PLC_LIBELLE FROM PLAN_COMPTABLE WHERE PLC_CODE = '777'"_s), u"Hors plan"_s);

    // Filter "60" on the account keeps 601000 and 6061, not 1600.
    f.AdvEditFiltreCompte()->setText(u"60"_s);
    QStringList codes;
    for (t.First(); !t.Eof(); t.Next())
        codes << t.FieldByName(u"PLC_CODE"_s)->AsString();
    EXPECT_EQ(codes, (QStringList{u"601000"_s, u"6061"_s}));
    f.AdvEditFiltreCompte()->clear();
    f.AdvEditFiltreLibelle()->setText(u"RÉMUNÉ"_s);
    EXPECT_EQ(t.RecordCount(), 2);
}

TEST_F(Compta, ParametresDossierReglages)
{
    CreerPlans();
    Sql(Paie, u"UPDATE ETABLISSEMENT SET ADR_ID_COMPTA = 11 WHERE ETAB_ID = 1"_s);
    Sql(Paie, u"UPDATE ETABLISSEMENT SET ADR_ID_COMPTA = 99 WHERE ETAB_ID = 2"_s);
    TFormParametreComptableDossier f(*BaseCommun, *BaseCabinet);
    f.LongueurCompteCompta = [](const QString &, QString &) { return 6; };
    f.DossiersGestion = [] {
        return TFormParametreComptableDossier::TListe{
            DossierClient(u"11"_s, u"DUP"_s, u"C11"_s, u"Dupont"_s, u"SARL"_s),
            DossierClient(u"12"_s, u"MAR"_s, u"C12"_s, u"Martin"_s)};
    };
    f.ChoisirDossier = [](const auto &, const auto &, QString &Id) {
        Id = u"12"_s;
        return int(QDialog::Accepted);
    };
    QString parametreRecu;
    f.ChoisirVentilation = [&](const QString &, int Lg, QString &Parametre) {
        parametreRecu = u"%1:%2"_s.arg(Lg).arg(Parametre);
        Parametre = u"1;4;0"_s;
        return int(QDialog::Accepted);
    };
    // Without dossier nothing opens.
    f.Preparer(nullptr, QString());
    EXPECT_THROW(f.DoShow(), EQELException);
    f.Preparer(Dossier.get(), u"D01"_s);
    f.DoShow();
    // The accounting product's length, not editable.
    EXPECT_EQ(f.LongueurDeCompte(), 6);
    EXPECT_FALSE(f.EditLgCompte()->isEnabled());
    EXPECT_FALSE(f.PanelErreurLgCompte()->isVisibleTo(&f));
    // Accounting dossiers by name; an unknown id named as such; none for 0.
    TDataSet &e = f.QELTableParamEtab();
    QStringList dossiers;
    for (e.First(); !e.Eof(); e.Next())
        dossiers << e.FieldByName(u"ADR_ID_COMPTA"_s)->DisplayText();
    EXPECT_EQ(dossiers, (QStringList{u"Dupont SARL"_s, u"Inconnu [99]"_s, QString()}));
    // The choice dialog's dossier and a typed journal go to the establishment.
    e.Last();
    f.DBGridParamEtabEditButtonClick();
    e.Edit();
    e.FieldByName(u"ETAB_JNL_OD"_s)->SetAsString(u"ODP"_s);
    e.Post();
    EXPECT_EQ(
        Lire(Paie, u"SELECT CONCAT(ADR_ID_COMPTA, ':', ETAB_JNL_OD) FROM ETABLISSEMENT WHERE ETAB_ID = 3"_s),
        u"12:ODP"_s);
    // Journals and the split setting go to the dossier's settings.
    f.EditJnlOD()->setText(u"OD"_s);
    f.EditJnlODExit();
    f.EditJnlVir()->setText(u"BQ"_s);
    f.EditJnlVirExit();
    Dossier->ParamDossier()->SetComptaVentilationODSalarie(u"2;3;0"_s);
    f.CBoutonListeVentilationClick();
    EXPECT_EQ(parametreRecu, u"6:2;3;0"_s);
    EXPECT_EQ(Dossier->ParamDossier()->ComptaJnlOD(), u"OD"_s);
    EXPECT_EQ(Dossier->ParamDossier()->ComptaJnlVirement(), u"BQ"_s);
    EXPECT_EQ(Dossier->ParamDossier()->ComptaVentilationODSalarie(), u"1;4;0"_s);
    // A length that is no number is not stored.
    f.EditLgCompte()->setText(u"x"_s);
    f.EditLgCompteExit();
    EXPECT_EQ(f.EditLgCompte()->text(), u"6"_s);
    // The split button belongs to the chart's page.
    EXPECT_FALSE(f.CBoutonListeVentilation()->isVisibleTo(&f));
}

// --- Cabinet labels ---

TEST_F(Compta, ParametresCabinet)
{
    CreerPlans();
    TFormParametreComptableCabinet f(*BaseCommun, *BaseCabinet);
    f.DoShow();
    TDataSet &t = f.kbmMemTablePlc();
    EXPECT_EQ(t.RecordCount(), 6);
    ASSERT_TRUE(t.FindKey({u"431"_s}));
    EXPECT_EQ(t.FieldByName(u"PLC_LIBELLE"_s)->AsString(), u"URSSAF"_s);
    EXPECT_EQ(t.FieldByName(u"REPRENDRE_VALEUR"_s)->AsInteger(), 1);
    const auto cabinet = [this] {
        return Lire(Cabinet,
                    u"SELECT GROUP_CONCAT(CONCAT(PLC_CODE, '=', PLC_LIBELLE) ORDER BY PLC_CODE) FROM "
                    "PLAN_COMPTABLE"_s);
    };
    // Renamed, then renamed back to the common label: no cabinet row.
    ASSERT_TRUE(t.FindKey({u"601000"_s}));
    t.Edit();
    t.FieldByName(u"PLC_LIBELLE"_s)->SetAsString(u"Achats stockés"_s);
    t.Post();
    EXPECT_EQ(cabinet(), u"431=URSSAF,601000=Achats stockés,999=Hors plan commun"_s);
    t.Edit();
    t.FieldByName(u"PLC_LIBELLE"_s)->SetAsString(u"Achats"_s);
    t.Post();
    EXPECT_EQ(t.FieldByName(u"REPRENDRE_VALEUR"_s)->AsInteger(), 0);
    // A cleared label deletes the cabinet row; the next showing gives the common label back. The cabinet's
    // 999, absent from the common chart, is neither shown nor deleted.
    ASSERT_TRUE(t.FindKey({u"431"_s}));
    t.Edit();
    t.FieldByName(u"PLC_LIBELLE"_s)->SetAsString(QString());
    t.Post();
    EXPECT_EQ(cabinet(), u"999=Hors plan commun"_s);
    f.DoShow();
    ASSERT_TRUE(t.FindKey({u"431"_s}));
    EXPECT_EQ(t.FieldByName(u"PLC_LIBELLE"_s)->AsString(), u"Sécurité sociale"_s);
    EXPECT_FALSE(t.FindKey({u"999"_s}));
    // The reset menu puts the common label back.
    ASSERT_TRUE(t.FindKey({u"6061"_s}));
    t.Edit();
    t.FieldByName(u"PLC_LIBELLE"_s)->SetAsString(u"Petit matériel"_s);
    t.Post();
    f.MenuItemReprendreValeurClick();
    EXPECT_EQ(t.FieldByName(u"PLC_LIBELLE"_s)->AsString(), u"Fournitures"_s);
    EXPECT_EQ(cabinet(), u"999=Hors plan commun"_s);
}

// --- Failures of the settings' saves ---

// Each row of the tables, "TABLE:key" → its columns, read on a connection of the test's own: the
// settings are saved one at a time as the user makes them, each a whole row.
ConduitePannes::TEmpreintes Rangees(const ServeurMariaDB::BaseTemporaire &Base,
                                    const QList<std::pair<QString, QString>> &Tables)
{
    ConduitePannes::TEmpreintes rangees;
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    for (const auto &[table, cle] : Tables) {
        TMariaDBResultat r(cnx, u"SELECT %1, t.* FROM %2 t"_s.arg(cle, table), true);
        while (r.Suivant()) {
            QStringList l;
            for (int i = 1; i < r.NbColonnes(); ++i)
                l << (r.Valeur(i).isNull() ? u"<null>"_s : r.Texte(i));
            rangees.insert(table + u':' + r.Texte(0), l.join(u'|'));
        }
    }
    return rangees;
}

// The tables' rows as they stand, kept aside to put them back before each run.
void Garder(const ServeurMariaDB::BaseTemporaire &Base, const QStringList &Tables)
{
    for (const QString &t : Tables)
        BasesSuperviseur::Executer(Base, u"CREATE TABLE %1_AVANT AS SELECT * FROM %1"_s.arg(t));
}
void Remettre(const ServeurMariaDB::BaseTemporaire &Base, const QStringList &Tables)
{
    for (const QString &t : Tables) {
        BasesSuperviseur::Executer(Base, u"DELETE FROM %1"_s.arg(t));
        BasesSuperviseur::Executer(Base, u"INSERT INTO %1 SELECT * FROM %1_AVANT"_s.arg(t));
    }
}

// The dossier's accounting settings, each saved as the user leaves it (a chart label, a split, an
// establishment's journal, the account length and the journals), failed at each statement and with the
// link cut before each: each setting is stored whole as before or as after, the failure raised to the
// window (the program's last guard shows it), the window keeps no length it did not store, and the same
// edits again complete the settings.
TEST_F(Compta, LesReglagesComptablesDuDossierSEnregistrentEntiersQuelleQueSoitLaPanne)
{
    CreerPlans();
    const QStringList tables{u"PLAN_COMPTABLE"_s, u"ETABLISSEMENT"_s, u"PARAM_DOSSIER"_s};
    Garder(Paie, tables);
    QStringList incoherences;
    ConduitePannes::TRoute route;
    route.Nom = u"réglages comptables du dossier"_s;
    route.Session = Paie.Nom();
    route.Convergente = true;
    route.Genres = {PanneEssai::TGenre::Instruction, PanneEssai::TGenre::Coupure}; // no transaction
    route.Echantillon = ConduitePannes::EchantillonCI(4);
    route.Preparer = [&] {
        Remettre(Paie, tables);
        Dossier = VirementsEssai::CreerSession(Paie);
    };
    route.Rouler = [&] {
        TFormParametreComptableDossier f(*BaseCommun, *BaseCabinet);
        f.LongueurCompteCompta = [](const QString &, QString &Erreur) {
            Erreur = u"Dossier comptable introuvable"_s;
            return -1;
        };
        f.Preparer(Dossier.get(), u"D01"_s);
        f.DoShow();
        TDataSet &t = f.kbmMemTablePlc();
        const auto poster = [](TDataSet &D, const QString &Champ, const QVariant &Valeur) {
            D.Edit();
            if (Valeur.typeId() == QMetaType::Bool)
                D.FieldByName(Champ)->SetAsBoolean(Valeur.toBool());
            else
                D.FieldByName(Champ)->SetAsString(Valeur.toString());
            D.Post();
        };
        if (!t.Locate(u"PLC_CODE"_s, u"431"_s))
            throw Exception(u"431 absent"_s);
        poster(t, u"PLC_LIBELLE"_s, u"Cotisations"_s);
        if (!t.Locate(u"PLC_CODE"_s, u"421"_s))
            throw Exception(u"421 absent"_s);
        poster(t, u"PLC_VENT_SALARIE"_s, true);
        TDataSet &e = f.QELTableParamEtab();
        e.Last();
        poster(e, u"ETAB_JNL_OD"_s, u"ODP"_s);
        // The length the window works with is the one stored: a failed save keeps the previous one.
        const int avant = f.LongueurDeCompte();
        f.EditLgCompte()->setText(u"7"_s);
        try {
            f.EditLgCompteExit();
        } catch (...) {
            if (f.LongueurDeCompte() != avant || f.EditLgCompte()->text() != QString::number(avant))
                incoherences << u"longueur %1 (saisie %2) après l'échec de son enregistrement, %3 avant"_s
                                    .arg(f.LongueurDeCompte())
                                    .arg(f.EditLgCompte()->text())
                                    .arg(avant);
            throw;
        }
        f.EditJnlOD()->setText(u"OD"_s);
        f.EditJnlODExit();
        f.EditJnlVir()->setText(u"BQ"_s);
        f.EditJnlVirExit();
        return true;
    };
    route.Empreintes = [&] {
        return Rangees(Paie, {{u"PLAN_COMPTABLE"_s, u"PLC_CODE"_s},
                              {u"ETABLISSEMENT"_s, u"ETAB_ID"_s},
                              {u"PARAM_DOSSIER"_s, u"PD_CLE"_s}});
    };
    route.TransactionsOuvertes = [&] { return ConduitePannes::VerrousRestes(Paie.Parametres(), tables); };
    route.SauverApres = [&]() -> QString {
        Dossier->ParamDossier()->SetComptaJnlVirement(u"APRES"_s);
        if (BasesSuperviseur::Lire(Paie, u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = "
                                         "'VIR_JOURNAL'"_s) != u"APRES"_s)
            return u"le journal enregistré après la panne est absent après reconnexion"_s;
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 10);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    EXPECT_TRUE(incoherences.isEmpty()) << incoherences.join(u'\n').toStdString();
}

// The cabinet's chart labels, each saved as its row is left (a new label, a cleared one, another new
// one), failed at each statement and with the link cut before each: each label stored whole as before
// or as after, the failure raised to the window, and the same edits again complete them.
TEST_F(Compta, LesLibellesDuCabinetSEnregistrentEntiersQuelleQueSoitLaPanne)
{
    CreerPlans();
    Garder(Cabinet, {u"PLAN_COMPTABLE"_s});
    ConduitePannes::TRoute route;
    route.Nom = u"libellés du cabinet"_s;
    route.Session = Cabinet.Nom();
    route.Convergente = true;
    route.Genres = {PanneEssai::TGenre::Instruction, PanneEssai::TGenre::Coupure};
    route.Echantillon = ConduitePannes::EchantillonCI(4);
    route.Preparer = [&] {
        Remettre(Cabinet, {u"PLAN_COMPTABLE"_s});
        BaseCabinet = std::make_unique<TQELPaieDatabase>(
            Cabinet.Nom(), BasesSuperviseur::Structure(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s),
            BasesSuperviseur::Connexion(Cabinet));
    };
    route.Rouler = [&] {
        TFormParametreComptableCabinet f(*BaseCommun, *BaseCabinet);
        f.DoShow();
        TDataSet &t = f.kbmMemTablePlc();
        for (const auto &[code, libelle] :
             {std::pair{u"601000"_s, u"Achats stockés"_s}, std::pair{u"431"_s, QString()},
              std::pair{u"6061"_s, u"Petit matériel"_s}}) {
            if (!t.FindKey({code}))
                throw Exception(code + u" absent"_s);
            t.Edit();
            t.FieldByName(u"PLC_LIBELLE"_s)->SetAsString(libelle);
            t.Post();
        }
        return true;
    };
    route.Empreintes = [&] { return Rangees(Cabinet, {{u"PLAN_COMPTABLE"_s, u"PLC_CODE"_s}}); };
    route.TransactionsOuvertes = [&] {
        return ConduitePannes::VerrousRestes(Cabinet.Parametres(), {u"PLAN_COMPTABLE"_s});
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 5);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

} // namespace
