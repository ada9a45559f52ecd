// Employment contracts and personalised annexes over the demo's payroll data on the private MariaDB
// server: the contract's merge data (base salary, schedule, civility, organisms), the contract and an
// annex printed through the installation's own page template and models with their merged values
// (pdftotext), the annexes' period and data-type rules, the contract preview's own model and filing.
#include "base/Currency.h"
#include "base/Hooks.h"
#include "base/UtilsGeneraux.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/FormParamDocumentsPerso.h"
#include "documents/FormPrevisuBulletin.h"
#include "documents/FormPrevisuContrat.h"
#include "documents/ImpressionAnnexe.h"
#include "documents/OutilAjouterSignaletique.h"
#include "documents/SignaletiqueAnnexe.h"
#include "documents/UtilitaireGed.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tools/modele/Description.h"
#include "ui/richtext/EditeurTexteRTF.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QString TextePDF(const QString &Fichier)
{
    QProcess p;
    p.start(u"pdftotext"_s, {Fichier, u"-"_s});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The merge table's text of a code, or its amount as text with "#" before it; "absent" without a row.
QString Valeur(TDataSet *T, const QString &Code)
{
    if (!T->Locate(u"CODE"_s, Code))
        return u"absent"_s;
    if (!T->FieldByName(u"MONTANT"_s)->IsNull())
        return u"#"_s + QString::number(T->FieldByName(u"MONTANT"_s)->AsFloat());
    return T->FieldByName(u"TEXTE"_s)->AsString();
}

void Ecrire(const QString &Chemin, const QByteArray &Contenu)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Contenu);
}

class ContratsEtAnnexes : public DonneesDemo::AvecDonneesDemo
{
protected:
    static void SetUpTestSuite()
    {
        AvecDonneesDemo::SetUpTestSuite();
        if (!FDonnees)
            return;
        FEtats = std::make_unique<QTemporaryDir>();
        DescriptionModele::EcrireModele(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/cmt.txt"_s,
                                        FEtats->filePath(u"CMT.mqt"_s));
    }
    static void TearDownTestSuite()
    {
        FEtats.reset();
        AvecDonneesDemo::TearDownTestSuite();
    }
    void SetUp() override
    {
        AvecDonneesDemo::SetUp();
        if (!FDonnees)
            return;
        FCnx.Connecter(D().Bases.Dossier.Parametres());
        Hooks::DefinirMessageOK([this](const QString &T, TMsgDlgType) { FMessages << T; });
    }
    void TearDown() override
    {
        Hooks::DefinirMessageOK(nullptr);
        if (!FDonnees)
            return;
        // Only this test's own rows go.
        for (const qint64 c : std::as_const(FContrats)) {
            FCnx.Executer(u"DELETE FROM SALAIRE_DE_BASE WHERE CTT_ID = %1"_s.arg(c));
            FCnx.Executer(u"DELETE FROM HEURES_THEORIQUE WHERE CTT_ID = %1"_s.arg(c));
            FCnx.Executer(u"DELETE FROM CONTRAT WHERE CTT_ID = %1"_s.arg(c));
        }
        FCnx.Executer(u"DELETE FROM HEURES_THEORIQUE WHERE CTT_ID = 0"_s);
        FCnx.Executer(u"UPDATE SALARIE SET SAL_TITRE = '' WHERE SAL_ID = %1"_s.arg(D().Salarie));
        FCnx.Executer(u"UPDATE ETABLISSEMENT SET ETAB_TITRE = '' WHERE ETAB_ID = %1"_s.arg(D().Etab));
    }

    // A contract of the demo's employee entered on that date; its id.
    qint64 Contrat(const QString &Entree, const QString &Sortie = QString(), double Heures = 151.67)
    {
        TMariaDBCommande c(FCnx,
                           u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
                           "CTT_NATURE_CONTRAT, CTT_MODALITE_EXERCICE, CTT_R_NB_HEURES, CTT_LIBELLE_EMPLOI, "
                           "CTT_R_COEFF) VALUES (?, ?, ?, ?, '01', '10', ?, 'Comptable', 2.5)"_s);
        c.Executer({D().Salarie, D().Etab, Entree, Sortie, Heures});
        FContrats << FCnx.DernierIdInsere();
        return FContrats.last();
    }
    std::unique_ptr<TEditionContrat> Edition(qint64 Ctt, const QString &Modele = QString())
    {
        return TEditionContrat::Creer(new TParamEditionContrat(int(Ctt), D().Dossier.get(), D().Commune.get(),
                                                               D().Superviseur.get(), D().Bases.CodeDossier(),
                                                               FEtats->filePath(u"CMT.mqt"_s), Modele, Modele,
                                                               u"A"_s, nullptr),
                                      true);
    }

    static inline std::unique_ptr<QTemporaryDir> FEtats;
    TMariaDBConnexion FCnx;
    QList<qint64> FContrats;
    QStringList FMessages;
};

} // namespace

TEST(ReglesContrats, DatesPlagesCivilitesLibellesEtModeleLie)
{
    EXPECT_EQ(EditionContrats::Plage(u"0830"_s, u"1200"_s), u"08:30-12:00"_s);
    EXPECT_EQ(EditionContrats::Plage(QString(), QString()), QString());
    EXPECT_EQ(EditionContrats::DateAffichee(u"20240315"_s), u"15/03/2024"_s);
    EXPECT_EQ(EditionContrats::DateAffichee(QString()), QString());
    for (const auto &[titre, civilite] : {std::pair{u"01"_s, u"Monsieur"_s},
                                          {u"M."_s, u"Monsieur"_s},
                                          {u"02"_s, u"Madame"_s},
                                          {QString(), u"Madame"_s}})
        EXPECT_EQ(EditionContrats::Civilite(titre), civilite) << titre.toStdString();
    EXPECT_EQ(EditionContrats::LibelleGroupe(u"E1"_s, u"00042"_s, QString(), u"DUPONT"_s, u"Jean"_s,
                                             u"20200101"_s, QString()),
              u"E1 - 00042 - DUPONT Jean (20200101)"_s);
    EXPECT_EQ(EditionContrats::LibelleGroupe(u"E1"_s, u"00042"_s, u"MARTIN"_s, u"DUPONT"_s, u"Jean"_s,
                                             u"20200101"_s, u"20241231"_s),
              u"E1 - 00042 - MARTIN Jean (20200101-20241231)"_s);
    // The dossier's own model loses its dossier ending; the cabinet's its cabinet ending; the
    // contract's copy of it is named the same each time.
    for (const auto &[modele, attendu] :
         {std::pair{u"/tmp/x/Modele_CDI_D42.cmt"_s, u"/t/Modele_CDI_D42_42.cmt"_s},
          {u"/etats/Modele_CDI_C1.cmt"_s, u"/t/Modele_CDI_D42_42.cmt"_s},
          {u"Modele_CDI.cmt"_s, u"/t/Modele_CDI_D42_42.cmt"_s},
          {u"/t/Modele_CDI_D42_42.cmt"_s, u"/t/Modele_CDI_D42_42.cmt"_s}})
        EXPECT_EQ(EditionContrats::FichierModeleLie(modele, u"D42"_s, u"C1"_s, 42, u"/t"_s), attendu)
            << modele.toStdString();
}

TEST(ReglesContrats, VocabulaireDesAnnexesEtNumeroSuivant)
{
    const auto &v = SignaletiqueAnnexe::Vocabulaire();
    ASSERT_EQ(v.size(), 68);
    EXPECT_EQ(v.first().CodeTableDonnee, u"SAL_NOM_NAISSANCE"_s);
    EXPECT_EQ(v.last().CodeTableDonnee, u"CTT_NUM_CONTRAT"_s);
    const auto champ = [&v](const QString &Libelle) {
        for (const TSignaletiqueItem &s : v)
            if (s.LibelleComplet == Libelle)
                return SignaletiqueAnnexe::ChampFusion(s.CodeTableDonnee, s.TypeDonnee);
        return QString();
    };
    EXPECT_EQ(champ(u"Nombre d'enfants"_s), u"[TEXTE;SAL_I_NB_ENFANTS#RA]"_s);
    EXPECT_EQ(champ(u"Prénom du salarié"_s), u"[TEXTE;SAL_PRENOM#RA]"_s);
    EXPECT_EQ(champ(u"Coefficient (Professions particulières)"_s), u"[MONTANT;CTT_R_COEFF#RM]"_s);
    EXPECT_EQ(SignaletiqueAnnexe::ProchainCodeAnnexe({}), 1);
    EXPECT_EQ(SignaletiqueAnnexe::ProchainCodeAnnexe({u"1"_s, u"2"_s, u"7"_s}), 8);
    EXPECT_EQ(SignaletiqueAnnexe::ProchainCodeAnnexe({u"abc"_s}), 1);
    EXPECT_EQ(SignaletiqueAnnexe::CriteresPatron(3), u"ANX_PATRON=PATRON_PERSONNALISE;ANX_CODE=3;"_s);
}

TEST_F(ContratsEtAnnexes, SalaireHorairesCiviliteEtOrganismes)
{
    // A zero monthly amount: the hourly rate times the monthly hours.
    const qint64 horaire = Contrat(u"20230101"_s, QString(), 35);
    FCnx.Executer(
        u"INSERT INTO SALAIRE_DE_BASE (CTT_ID, SDB_R_MT_SAL, SDB_R_TX_SAL, SDB_DATE_PERIODE) VALUES "
        "(%1, 0, 12, '20230101')"_s.arg(horaire));
    // A salary dated before the entry is not the contract's.
    FCnx.Executer(u"INSERT INTO SALAIRE_DE_BASE (CTT_ID, SDB_R_MT_SAL, SDB_DATE_PERIODE) VALUES (%1, 9999, "
                  "'20221201')"_s.arg(horaire));
    FCnx.Executer(u"UPDATE SALARIE SET SAL_TITRE = '01' WHERE SAL_ID = %1"_s.arg(D().Salarie));
    // Its own schedule, one day of 7.5 hours.
    FCnx.Executer(
        u"INSERT INTO HEURES_THEORIQUE (CTT_ID, ETAB_ID, HTHEO_I_JOUR, HTHEO_HEURE_AM_DEB, "
        "HTHEO_HEURE_AM_FIN, HTHEO_HEURE_PM_DEB, HTHEO_HEURE_PM_FIN, HTHEO_R_HEURES) VALUES (%1, %2, 1, "
        "'0830', '1200', '1330', '1730', 7.5), (%1, %2, 9, '0800', '0900', '', '', 1)"_s.arg(horaire)
            .arg(D().Etab));
    // The establishment's schedule, for contracts without one.
    FCnx.Executer(u"INSERT INTO HEURES_THEORIQUE (CTT_ID, ETAB_ID, HTHEO_I_JOUR, HTHEO_HEURE_AM_DEB, "
                  "HTHEO_HEURE_AM_FIN, HTHEO_R_HEURES) VALUES (0, %1, 3, '0900', '1200', 3)"_s.arg(D().Etab));
    // Its organisms: a collection fund of the establishment (common base), a pension fund through the
    // contract's affiliation and a provident fund through a membership line (the dossier's own).
    TMariaDBConnexion commune;
    commune.Connecter(D().Bases.Commun.Parametres());
    commune.Executer(
        u"INSERT INTO ORGANISME (ORG_ID, ORG_CODE, ORG_LIBELLE, ORG_TYPE, ORG_ADRESSE_1, ORG_CODE_POSTAL, "
        "ORG_VILLE) VALUES (9001, 'U', 'URSSAF Test', '14', '3 rue Haute', '75001', 'Paris')"_s);
    FCnx.Executer(
        u"INSERT INTO ORGANISME (ORG_ID, ORG_CODE, ORG_LIBELLE, ORG_TYPE) VALUES (9002, 'R', 'Retraite "
        "Test', '01'), (9003, 'P', 'Prévoyance Test', '09')"_s);
    TMariaDBCommande adh(
        FCnx, u"INSERT INTO ADHESION (ORG_ID, ADH_REFERENCE_CONTRAT, ADH_I_TYPE_OPS) VALUES (?, ?, ?)"_s);
    adh.Executer({9001, u"AFF-1"_s, 0});
    const qint64 urssaf = FCnx.DernierIdInsere();
    adh.Executer({9002, u"R-1"_s, 0});
    const qint64 retraite = FCnx.DernierIdInsere();
    adh.Executer({9003, u"P-1"_s, 1});
    const qint64 prevoyance = FCnx.DernierIdInsere();
    FCnx.Executer(u"INSERT INTO ADHESION_ETAB (ADH_ID, ETAB_ID) VALUES (%1, %2)"_s.arg(urssaf).arg(D().Etab));
    FCnx.Executer(u"INSERT INTO AFFILIATION (ADH_ID, CTT_ID) VALUES (%1, %2)"_s.arg(retraite).arg(horaire));
    FCnx.Executer(u"INSERT INTO ADHESION_LIGNE (ADH_ID, AL_LIBELLE) VALUES (%1, 'Décès')"_s.arg(prevoyance));
    FCnx.Executer(
        u"INSERT INTO CONTRAT_ADHESION_LIGNE (AL_ID, CTT_ID) VALUES (%1, %2)"_s.arg(FCnx.DernierIdInsere())
            .arg(horaire));
    auto e = Edition(horaire);
    const auto nettoyer = qScopeGuard([&] {
        for (const qint64 a : {urssaf, retraite, prevoyance}) {
            FCnx.Executer(
                u"DELETE FROM CONTRAT_ADHESION_LIGNE WHERE AL_ID IN (SELECT AL_ID FROM ADHESION_LIGNE WHERE "
                "ADH_ID = %1)"_s.arg(a));
            for (const QString &table :
                 {u"ADHESION_LIGNE"_s, u"AFFILIATION"_s, u"ADHESION_ETAB"_s, u"ADHESION"_s})
                FCnx.Executer(u"DELETE FROM %1 WHERE ADH_ID = %2"_s.arg(table).arg(a));
        }
        FCnx.Executer(u"DELETE FROM ORGANISME WHERE ORG_ID IN (9002, 9003)"_s);
        commune.Executer(u"DELETE FROM ORGANISME WHERE ORG_ID = 9001"_s);
    });
    TDataSet *t = e->Donnees();
    EXPECT_EQ(Valeur(t, u"CONTRAT_CAISSE_URSSAF"_s), u"URSSAF Test"_s);
    EXPECT_EQ(Valeur(t, u"CONTRAT_NUM_AFFIL"_s), u"AFF-1"_s);
    EXPECT_EQ(Valeur(t, u"ORGA_ADRESSE_URSSAF_MSA"_s), u"URSSAF Test, 3 rue Haute, , 75001, Paris"_s);
    EXPECT_EQ(Valeur(t, u"CONTRAT_ORGA_AGIRC_ARRCO"_s), u"Retraite Test"_s);
    EXPECT_EQ(Valeur(t, u"ORGA_PREV_NOM"_s), u"Prévoyance Test"_s);
    EXPECT_EQ(e->Libelle(), u"Contrat de travail"_s);
    EXPECT_EQ(e->PlanClassCode(), u"PCDT"_s);
    EXPECT_EQ(Valeur(t, u"CONTRAT_REM_MEN"_s), u"#420"_s);
    EXPECT_EQ(Valeur(t, u"CONTRAT_HORAIRE_MENSUEL"_s), u"#35"_s);
    EXPECT_TRUE(Valeur(t, u"SALAIRE_MENSUEL_LETTRES"_s).toLower().contains(u"quatre cent vingt"_s))
        << Valeur(t, u"SALAIRE_MENSUEL_LETTRES"_s).toStdString();
    EXPECT_EQ(Valeur(t, u"SAL_CIVILITE"_s), u"Monsieur"_s);
    EXPECT_EQ(Valeur(t, u"SAL_CIVNOMPRENOM"_s), u"Monsieur Jean DUPONT"_s);
    EXPECT_EQ(Valeur(t, u"HEURE_LUNDI_MAT"_s), u"08:30-12:00"_s);
    EXPECT_EQ(Valeur(t, u"HEURE_LUNDI_APREM"_s), u"13:30-17:30"_s);
    // A day number outside 1-7 gives no code but counts in the week; hours keep their decimals.
    EXPECT_EQ(Valeur(t, u"HEURE_MERCREDI_MAT"_s), u"absent"_s);
    EXPECT_EQ(Valeur(t, u"CONTRAT_HORAIRE_HEBDO"_s), u"#8.5"_s);
    EXPECT_EQ(Valeur(t, u"DATE_DEB_CONT"_s), u"01/01/2023"_s);
    EXPECT_EQ(Valeur(t, u"SAL_DATE_SORTIE"_s), QString());
    // The place of signature: the establishment's town.
    EXPECT_EQ(Valeur(t, u"ETAB_CIV"_s), Valeur(t, u"ETAB_VILLE"_s));

    // No salary at all: zero; no schedule of its own: the establishment's; a woman's title; an
    // establishment with a title still signs in its town.
    FCnx.Executer(u"UPDATE SALARIE SET SAL_TITRE = '02' WHERE SAL_ID = %1"_s.arg(D().Salarie));
    FCnx.Executer(
        u"UPDATE ETABLISSEMENT SET ETAB_TITRE = 'Maître', ETAB_VILLE = 'Lyon' WHERE ETAB_ID = %1"_s.arg(
            D().Etab));
    auto sans = Edition(Contrat(u"20230201"_s, u"20231231"_s));
    t = sans->Donnees();
    EXPECT_EQ(Valeur(t, u"CONTRAT_REM_MEN"_s), u"#0"_s);
    EXPECT_EQ(Valeur(t, u"SALAIRE_MENSUEL_LETTRES"_s),
              MontantEnLettres(u"euros"_s, u"centimes"_s, Currency()));
    EXPECT_EQ(Valeur(t, u"SAL_CIVILITE"_s), u"Madame"_s);
    EXPECT_EQ(Valeur(t, u"ETAB_CIV"_s), u"Lyon"_s);
    EXPECT_EQ(Valeur(t, u"HEURE_MERCREDI_MAT"_s), u"09:00-12:00"_s);
    EXPECT_EQ(Valeur(t, u"HEURE_LUNDI_MAT"_s), u"absent"_s);
    EXPECT_EQ(Valeur(t, u"CONTRAT_HORAIRE_HEBDO"_s), u"#3"_s);
    EXPECT_EQ(Valeur(t, u"SAL_DATE_SORTIE"_s), u"31/12/2023"_s);

    // Neither schedule: no day, a week of 0.
    FCnx.Executer(u"DELETE FROM HEURES_THEORIQUE WHERE CTT_ID = 0"_s);
    auto aucun = Edition(Contrat(u"20230301"_s));
    EXPECT_EQ(Valeur(aucun->Donnees(), u"HEURE_MERCREDI_MAT"_s), u"absent"_s);
    EXPECT_EQ(Valeur(aucun->Donnees(), u"CONTRAT_HORAIRE_HEBDO"_s), u"#0"_s);
}

TEST_F(ContratsEtAnnexes, ContratEtAnnexeImprimesAvecLeursValeurs)
{
    const qint64 ctt = Contrat(u"20230101"_s);
    FCnx.Executer(u"INSERT INTO SALAIRE_DE_BASE (CTT_ID, SDB_R_MT_SAL, SDB_DATE_PERIODE) VALUES (%1, 2150, "
                  "'20230101')"_s.arg(ctt));
    QTemporaryDir sortie;
    auto contrat =
        Edition(ctt, CheminEssai("SOURCE_DIR") +
                         u"/tools/modele/demo/modeles/Modele_Contrat_Duree_Inder_Temps_Plein.cmt"_s);
    const QString pdf = sortie.filePath(u"contrat.pdf"_s);
    EditionsPDF::ImprimerPDF(*contrat, pdf);
    const QString texte = TextePDF(pdf);
    EXPECT_TRUE(texte.contains(u"CONTRAT DE TRAVAIL À DURÉE INDÉTERMINÉE"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"Jean DUPONT"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"01/01/2023"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QRegularExpression(u"2\\D?150,00"_s))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"Comptable"_s)) << texte.toStdString();

    // An annex over the same contract: its text fields and its amount.
    const QString annexe = sortie.filePath(u"Annexe.cmt"_s);
    Ecrire(annexe,
           "{\\rtf1\\ansi\\ansicpg1252 Annexe de [TEXTE;SAL_PRENOM#RA] [TEXTE;SAL_NOM_NAISSANCE#RA], "
           "entr\\'e9e le [TEXTE;DATE_DEBUT_CONTRAT#RA], coefficient [MONTANT;CTT_R_COEFF#RM].\\par}");
    TParamsImpressionAnnexe p;
    p.BaseDossier = D().Dossier.get();
    p.CodeDossier = D().Bases.CodeDossier();
    p.DateDebut = QDate(2023, 1, 1);
    p.DateFin = QDate(2023, 1, 31);
    p.Etablissements = {D().Etab};
    // The same template twice, in two letter cases: one document per contract.
    TImpressionAnnexe impression(FEtats->filePath(u"CMT.mqt"_s), p,
                                 {annexe, QDir(sortie.path()).filePath(u"ANNEXE.CMT"_s)}, nullptr);
    TFormPrevGroupeCMT *f = impression.Afficher(false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Edition des patrons personnalisés"_s);
    // The demo's two contracts of 2020 and 2024: only the one of 2020 and this test's are present.
    QStringList groupes;
    for (int g = 0; g < f->NbGroupes(); ++g)
        groupes << f->LibelleGroupe(g);
    EXPECT_EQ(f->NbGroupes(), 2) << groupes.join(u'|').toStdString();
    int groupe = -1;
    for (int g = 0; g < f->NbGroupes(); ++g)
        if (f->EditionsGroupe(g).size() == 1 &&
            f->EditionsGroupe(g).front()->Donnees()->Locate(u"CODE"_s, u"DATE_DEBUT_CONTRAT"_s) &&
            f->EditionsGroupe(g).front()->Donnees()->FieldByName(u"TEXTE"_s)->AsString() == u"01/01/2023"_s)
            groupe = g;
    ASSERT_GE(groupe, 0);
    TEdition *document = f->EditionsGroupe(groupe).front();
    EXPECT_EQ(document->Libelle(), u"Annexe"_s);
    EXPECT_EQ(f->LibelleGroupe(groupe), u"E1 - 00042 - DUPONT Jean"_s);
    // A "double" field is an amount only.
    EXPECT_EQ(Valeur(document->Donnees(), u"CTT_R_COEFF"_s), u"#2.5"_s);
    EXPECT_EQ(Valeur(document->Donnees(), u"DATE_FIN_CONTRAT"_s), QString());
    const QString pdfAnnexe = sortie.filePath(u"annexe.pdf"_s);
    EditionsPDF::ImprimerPDF(*document, pdfAnnexe);
    const QString texteAnnexe = TextePDF(pdfAnnexe);
    EXPECT_TRUE(texteAnnexe.contains(u"Annexe de Jean DUPONT, entrée le 01/01/2023, coefficient 2,50"_s))
        << texteAnnexe.toStdString();
    f->close();
    delete f;

    // (The documents printed above told their empty values.)
    EXPECT_TRUE(FMessages.isEmpty() || FMessages.last().startsWith(u"Des valeurs sont absentes"_s));
    FMessages.clear();
    // Nothing present in the period: nothing shown, the user told.
    p.DateDebut = QDate(2010, 1, 1);
    p.DateFin = QDate(2010, 1, 31);
    TImpressionAnnexe vide(FEtats->filePath(u"CMT.mqt"_s), p, {annexe}, nullptr);
    EXPECT_EQ(vide.Afficher(false), nullptr);
    EXPECT_EQ(FMessages, QStringList{u"Aucun document à imprimer"_s});
}

namespace {

// Files what it is given and remembers it.
class ClassementEssai : public TClassementGed
{
public:
    explicit ClassementEssai(QStringList &Journal)
        : FJournal(Journal)
    {}
    QString ClasserFichierDansGED(const QString &, const QString &CheminFichier, const QString &ArbogedId,
                                  const QString &DocNom, const QString &Origine, const QString &,
                                  const QString &Criteres, int, double, bool) override
    {
        FJournal << u"%1|%2|%3|%4|%5"_s.arg(ArbogedId, DocNom, Origine, Criteres)
                        .arg(QFile::exists(CheminFichier));
        return u"77"_s;
    }

private:
    QStringList &FJournal;
};

} // namespace

TEST_F(ContratsEtAnnexes, ModeleDuContratEtClassementSousUnSeulNoeud)
{
    QTemporaryDir temp;
    const QString modele = temp.filePath(u"Modele_CDI_"_s + D().Bases.CodeDossier() + u".cmt"_s);
    Ecrire(modele, "{\\rtf1\\ansi [TEXTE;SAL_PRENOM#RA]\\par}");
    // The store as the frame sees it: the contract's own model once it was stored.
    QString stocke;
    int demandes = 0;
    TGestionDocGed ged;
    ged.RecupererModeleContrat = [&](const QString &, const QString &, int) {
        return stocke.isEmpty() ? QString() : u"5"_s;
    };
    ged.SauverModeleContrat = [&](const QString &, const QString &Modele, const QString &Fichier, int) {
        EXPECT_EQ(Modele, u"CONTRAT_CDI_TEMPS_PLEIN"_s);
        stocke = Fichier;
    };
    ged.SupprimerDocumentGed = [&](qint64 DaaId, const QString &) {
        EXPECT_EQ(DaaId, 5);
        stocke.clear();
    };
    ged.DemanderPlanDeClassement = [&](QString &Cle, QString &Valeur) {
        ++demandes;
        Cle = u"12"_s;
        Valeur = u"Contrats"_s;
        return true;
    };
    const qint64 a = Contrat(u"20230101"_s), b = Contrat(u"20230201"_s);
    TFormPrevisuContrat f(nullptr, D().Bases.CodeDossier(), temp.path(), u"CONTRAT_CDI_TEMPS_PLEIN"_s,
                          u"C1"_s, ged);
    QStringList journal;
    for (const qint64 c : {a, b}) {
        auto *p = new TParamEditionContrat(int(c), D().Dossier.get(), D().Commune.get(),
                                           D().Superviseur.get(), D().Bases.CodeDossier(),
                                           FEtats->filePath(u"CMT.mqt"_s), modele, modele, u"A"_s,
                                           [&journal] { return std::make_unique<ClassementEssai>(journal); });
        f.Ajouter(EditionContrats::LibelleContrat(*D().Dossier, int(c)))->Ajouter(p, true);
    }
    int editions = 0;
    f.Frame()->EditerFichier = [&](const QString &) { ++editions; };
    f.Previsualiser(false);
    f.AfficherEdition(0);
    EXPECT_FALSE(f.Frame()->ToolButtonSuppressionModele->isEnabled());

    // "Commentaire": the contract's copy, named after the model without its dossier ending, stored; the
    // same copy the second time.
    f.Frame()->ToolButtonCommentairesClick();
    const QString copie =
        QDir(temp.path()).filePath(u"Modele_CDI_%1_%2.cmt"_s.arg(D().Bases.CodeDossier()).arg(a));
    EXPECT_EQ(stocke, copie);
    EXPECT_TRUE(QFile::exists(copie));
    EXPECT_EQ(f.Edition()->FichierCMT, copie);
    EXPECT_TRUE(f.Frame()->ToolButtonSuppressionModele->isEnabled());
    f.Frame()->ToolButtonCommentairesClick();
    EXPECT_EQ(editions, 2);
    EXPECT_EQ(stocke, copie);

    // "Supprimer ": the model chosen without the contract level again.
    Hooks::DefinirQuestion([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return int(mrYes); });
    f.Frame()->ToolButtonSuppressionModeleClick();
    Hooks::DefinirQuestion(nullptr);
    EXPECT_TRUE(stocke.isEmpty());
    EXPECT_EQ(f.Edition()->FichierCMT, modele);
    EXPECT_FALSE(f.Frame()->ToolButtonSuppressionModele->isEnabled());

    // Two contracts, the cabinet's plan without "PCDT": one node asked, both filed under it.
    const TSelectionEdition liste = f.ListeEditions();
    ASSERT_EQ(liste.size(), 2);
    f.ClasserDansGED(liste, TChoixUtilImpression{cuiGEDAuto}, false, true);
    EXPECT_EQ(demandes, 1);
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal.at(0),
              u"12|%1.pdf|PAIE|CTTQELPAIE=%2;TYPEDOC=CONTRAT;|1"_s.arg(liste.at(0).first).arg(a));
    EXPECT_TRUE(journal.at(1).endsWith(u"|CTTQELPAIE=%1;TYPEDOC=CONTRAT;|1"_s.arg(b)));
    EXPECT_EQ(FMessages.last(), u"Les documents ont été classés en GED avec succès."_s);
    // The copies made while the window was open go with it.
    f.close();
}

namespace {

// The store of the annex templates in memory: documents by id with their criteria, the node's label.
class StockPatronsEssai : public IStockPatrons
{
public:
    QMap<qint64, TPatronStocke> Patrons;
    QMap<qint64, QString> Fichiers;
    QString Libelle = u"Documents personnalisés"_s;
    qint64 Suivant = 1;

    QStringList DocumentsAvecCriteres(const QString &, qint64,
                                      const QList<std::pair<QString, QString>> &Criteres) override
    {
        QStringList ids;
        for (auto it = Patrons.cbegin(); it != Patrons.cend(); ++it) {
            bool tous = true;
            for (const auto &c : Criteres)
                tous = tous && it->Criteres.contains(c);
            if (tous)
                ids << QString::number(it.key());
        }
        return ids;
    }
    QString LibelleNoeud(const QString &, qint64) override { return Libelle; }
    // The criteria in the order of their codes, as the client component's store gives them.
    std::optional<TPatronStocke> Patron(const QString &, const QString &Id) override
    {
        if (!Patrons.contains(Id.toLongLong()))
            return std::nullopt;
        TPatronStocke p = Patrons.value(Id.toLongLong());
        std::sort(p.Criteres.begin(), p.Criteres.end());
        return p;
    }
    QString FichierPatron(const QString &, qint64 Id) override { return Fichiers.value(Id); }
    void Classer(const QString &, const QString &Fichier, qint64, const QString &Nom, const QString &,
                 const QString &Criteres) override
    {
        TPatronStocke p;
        p.DocNom = Nom;
        for (const QString &c : Criteres.split(u';', Qt::SkipEmptyParts))
            p.Criteres << std::pair{c.section(u'=', 0, 0), c.section(u'=', 1)};
        Fichiers.insert(Suivant, Fichier);
        Patrons.insert(Suivant++, p);
    }
    void Supprimer(const QString &, qint64 Id) override { Patrons.remove(Id); }
};

} // namespace

TEST_F(ContratsEtAnnexes, PatronsDAnnexesCreesModifiesSupprimes)
{
    TMariaDBConnexion sup;
    sup.Connecter(D().Bases.Sup.Parametres());
    sup.Executer(u"DELETE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = 'PEDA'"_s);
    StockPatronsEssai stock;
    TFormParamDocumentsPerso f(stock);
    // No "PEDA" in the cabinet's plan, then a node without a label: the window is not shown.
    EXPECT_EQ(f.AfficherFeuille(D().Superviseur->Base(), u"CAB"_s, QString()), int(mrCancel));
    sup.Executer(
        u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, ARBOGED_ID) VALUES ('PEDA', 'Annexes', 9)"_s);
    stock.Libelle = u" "_s;
    EXPECT_FALSE(f.Preparer(D().Superviseur->Base(), u"CAB"_s, QString()));
    EXPECT_EQ(FMessages, (QStringList{u"Veuillez remplir le plan de classement pour PEDA."_s,
                                      u"Veuillez mettre à jour le plan de classement pour PEDA."_s}));
    stock.Libelle = u"Annexes"_s;
    ASSERT_TRUE(f.Preparer(D().Superviseur->Base(), u"CAB"_s, QString()));
    EXPECT_EQ(f.MaxCodeAnnexe(), 1);

    // Deleting with nothing chosen says so.
    f.XPBitBtnSupprimerClick();
    EXPECT_EQ(FMessages.last(), u"Veuillez sélectionner une annexe à supprimer."_s);

    // "Lettre.docx" is edited as "Lettre.CMT" and filed as "Lettre" under number 1; the temporary file goes.
    QString edite;
    f.DemanderNom = [](QString &Nom) {
        Nom = u"Lettre.docx"_s;
        return true;
    };
    f.EditerFichier = [&edite](const QString &Fichier) {
        edite = Fichier;
        return true;
    };
    f.XPBitBtnCreerClick();
    EXPECT_TRUE(edite.endsWith(u"/Patron personnalise/Lettre.CMT"_s)) << edite.toStdString();
    EXPECT_FALSE(QFile::exists(edite));
    ASSERT_EQ(stock.Patrons.size(), 1);
    EXPECT_EQ(stock.Patrons.first().DocNom, u"Lettre"_s);
    EXPECT_EQ(stock.Patrons.first().Criteres,
              (QList<std::pair<QString, QString>>{{u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s},
                                                  {u"ANX_CODE"_s, u"1"_s}}));
    EXPECT_EQ(f.EditCodeAnnexe->text(), u"1"_s);

    // Templates numbered 2 and 7 filed elsewhere: the next number is 8 once the window reads them again.
    stock.Patrons.insert(50,
                         {u"Deux"_s, {{u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s}, {u"ANX_CODE"_s, u"2"_s}}});
    stock.Patrons.insert(51,
                         {u"Sept"_s, {{u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s}, {u"ANX_CODE"_s, u"7"_s}}});
    QTemporaryDir dossier;
    const QString fichierSept = dossier.filePath(u"Sept.CMT"_s);
    Ecrire(fichierSept, "{\\rtf1 sept\\par}");
    stock.Fichiers.insert(51, fichierSept);
    ASSERT_TRUE(f.Preparer(D().Superviseur->Base(), u"CAB"_s, QString()));
    EXPECT_EQ(f.MaxCodeAnnexe(), 8);

    // Modifying number 7: stored as number 8, number 7 deleted, the list on the new entry.
    f.ComboBoxModelePersonnalise->setCurrentIndex(2);
    f.ComboBoxModelePersonnaliseSelect();
    ASSERT_EQ(f.EditCodeAnnexe->text(), u"7"_s);
    f.XPBitBtnModifierClick();
    EXPECT_EQ(edite, fichierSept);
    EXPECT_FALSE(stock.Patrons.contains(51));
    EXPECT_EQ(f.EditCodeAnnexe->text(), u"8"_s);
    EXPECT_EQ(f.EditNomAnnexe->text(), u"Sept"_s);

    // Deleting after confirmation.
    Hooks::DefinirQuestion([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return int(mrYes); });
    f.XPBitBtnSupprimerClick();
    Hooks::DefinirQuestion(nullptr);
    EXPECT_EQ(stock.Patrons.size(), 2);

    // The editor's tool inserts the chosen merge field at the caret: an integer takes the text form.
    TFormEditeurRTFEtendu editeur;
    TOutilAjouterSignaletique outil(f.DataSourceSignaletique(), u"LibelleComplet"_s, u"LibelleComplet"_s);
    EXPECT_EQ(outil.Libelle, u"Ajouter signalétique"_s);
    EXPECT_FALSE(outil.Persistant);
    outil.Choisir = [&f](TChoixEnreg &) {
        return f.Signaletique()->Locate(u"LibelleComplet"_s, u"Nombre d'enfants"_s);
    };
    outil.Executer(&editeur);
    EXPECT_EQ(editeur.WPRichText()->toPlainText(), u"[TEXTE;SAL_I_NB_ENFANTS#RA]"_s);
    sup.Executer(u"DELETE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = 'PEDA'"_s);
}

TEST_F(ContratsEtAnnexes, ContratsDUnEtablissementParGenre)
{
    // The demo's two contracts: a full-time permanent one and a part-time fixed-term one.
    TQELDataBase *base = D().Dossier->Base();
    ASSERT_EQ(EditionContrats::Genres().size(), 4);
    EXPECT_EQ(EditionContrats::ContratsEtablissement(base, 0, D().Etab), QList<int>{int(D().ContratA)});
    EXPECT_EQ(EditionContrats::ContratsEtablissement(base, 3, D().Etab), QList<int>{int(D().ContratB)});
    // No contract of the kind, another establishment, no kind: an empty list.
    EXPECT_TRUE(EditionContrats::ContratsEtablissement(base, 1, D().Etab).isEmpty());
    EXPECT_TRUE(EditionContrats::ContratsEtablissement(base, 0, D().Etab + 1000).isEmpty());
    EXPECT_TRUE(EditionContrats::ContratsEtablissement(base, 4, D().Etab).isEmpty());
}

// The annexes', contracts' and payslips' previews at their default size (1100 wide) on a 1366x768
// screen: every button of their tool bars shows whole inside the window, none hides behind a "»" that
// cannot show buttons added as controls; the window grows to hold them, within the screen's width.
TEST(BarresDesApercus, ChaqueBoutonVisibleALaTailleParDefaut)
{
    std::vector<std::unique_ptr<TFramePrevisualisationGroupe>> cadres;
    cadres.push_back(std::make_unique<TFramePrevisualisationGroupe>());
    cadres.push_back(std::make_unique<TFramePrevisualisationContrat>());
    cadres.push_back(std::make_unique<TFramePrevisualisationBulletin>());
    for (const auto &cadre : cadres) {
        SCOPED_TRACE(cadre->objectName().toStdString());
        cadre->resize(1100, 720);
        cadre->show();
        cadre->layout()->activate();
        EXPECT_LE(cadre->width(), 1366 - 16);
        int boutons = 0;
        for (const QToolBar *barre : cadre->findChildren<QToolBar *>()) {
            for (QAction *action : barre->actions()) {
                QWidget *bouton = barre->widgetForAction(action);
                ASSERT_NE(bouton, nullptr);
                SCOPED_TRACE(bouton->objectName().toStdString());
                EXPECT_TRUE(bouton->isVisible());
                EXPECT_TRUE(
                    cadre->rect().contains(QRect(bouton->mapTo(cadre.get(), QPoint()), bouton->size())));
                ++boutons;
            }
        }
        EXPECT_GE(boutons, 12);
    }
}
