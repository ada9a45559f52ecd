// The partial-activity statement: its lines' checks and number forms, the XML file read back, and the
// entry window's refusals before it writes.
#include "dsn/activite/ActivitePartielle.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "dsn/activite/FormSaisieActivitePartielle.h"
#include "dsn/declaration/ImagesDsn.h"
#include "tests/dsn/activite/RelireActivitePartielle.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a line that passes its own checks, so a test has to spoil just the field it is about. The
// sixth argument, the hours already not worked, is -1 for "not known", and Quotite defaults to -1
// in the same sense. The written file treats the two differently: unknown hours leave an empty
// element, while an unknown Quotite leaves no element at all.
ActivitePartielle::TLigneSalarie Ligne(double Quotite = -1)
{
    return ActivitePartielle::TLigneSalarie(u"1800175123456"_s, u"MARTIN"_s, u"Léa"_s, u"03"_s, 12.5, -1,
                                            151.67, Quotite, u"FMENS"_s);
}

} // namespace

// The Dis... fields hold text as shown and typed, not numbers: the constructor formats its doubles
// with a comma and two decimals, so 12.5 becomes "12,50", and Erreurs() parses that text again. An
// empty result means that the line has no error.
TEST(ActivitePartielle, LinesKeepTheirNumbersWithTwoDecimalsAndListTheirErrors)
{
    const ActivitePartielle::TLigneSalarie l = Ligne();
    EXPECT_EQ(l.DisTxHoraire, u"12,50"_s);
    EXPECT_EQ(l.DisDureeContract, u"151,67"_s);
    EXPECT_EQ(l.DisNbheuresAvantMes, QString()); // -1: not known
    EXPECT_EQ(l.Erreurs(), QString());

    // Typed numbers may use a point or a comma as decimal mark and a space between thousands, so
    // "1 234,50" is as valid as "12.50".
    for (const QString &valide : {u"12.50"_s, u"12,50"_s, u"1 234,50"_s}) {
        ActivitePartielle::TLigneSalarie v = l;
        v.DisTxHoraire = valide;
        EXPECT_EQ(v.Erreurs(), QString()) << valide.toStdString();
    }
    // Two faults on one line give two messages, each quoting the text as typed and joined by
    // "\r\n". The order is part of the expectation: the hourly rate comes before the Quotite.
    ActivitePartielle::TLigneSalarie faux = l;
    faux.DisTxHoraire = u"12h"_s;
    faux.Quotite = u"x"_s;
    EXPECT_EQ(
        faux.Erreurs(),
        u"\"12h\" n'est pas un taux horaire valide.\r\n\"x\" n'est pas une quotité de travail valide."_s);

    // A default-built line lists its five mandatory fields in this order. Its number fields raise
    // nothing, so numbers left empty are accepted and just the identity, category and form are
    // required.
    EXPECT_EQ(
        ActivitePartielle::TLigneSalarie().Erreurs().split(u"\r\n"_s),
        (QStringList{u"Le NIR ou NTT est obligatoire."_s, u"Le nom est obligatoire."_s,
                     u"Le prénom est obigatoire."_s, u"La catégorie socio-professionnelle est obligatoire."_s,
                     u"La forme d'aménagement est obligatoire."_s}));
    // These lists hold "code=label" entries. The code before the equals sign is what a line
    // stores: Ligne() uses "03" as its category.
    EXPECT_EQ(ActivitePartielle::FormesAmenagement().size(), 9);
    EXPECT_EQ(ActivitePartielle::FormesAmenagement().first(), u"HORSAM=Hors aménagement"_s);
    EXPECT_EQ(ActivitePartielle::CategoriesSocioPro().last(), u"05=Contrat pro"_s);
}

// Writes two lines and reads them back through RelireActivitePartielle::Salaries, which also
// checks that each SALARIE sits under FICHIER / LISTESALARIE. An element renamed, moved or
// reordered by the writer therefore fails here.
TEST(ActivitePartielle, TheFileReadsBackInTheStatementsStructure)
{
    QTemporaryDir dossier;
    const QString fichier = QDir(dossier.path()).filePath(u"D01_0001_03.xml"_s);
    // The second line covers what the first cannot: a known Quotite, written as "80,00", and a
    // name with an apostrophe, an ampersand and angle brackets, which must come back unchanged
    // after XML escaping.
    ActivitePartielle::TLigneSalarie echappe = Ligne(80);
    echappe.SalNom = u"O'NEIL & <FILS>"_s;
    ActivitePartielle::EcrireFichier(fichier, {Ligne(), echappe});
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\"?>"));
    QString racine;
    const QList<QStringList> salaries = RelireActivitePartielle::Salaries(xml, racine);
    EXPECT_EQ(racine, u"FICHIER"_s);
    ASSERT_EQ(salaries.size(), 2);
    // The whole list is compared, so this also proves the order of the elements and that no
    // QUOTITE appears when its value is -1.
    EXPECT_EQ(salaries[0], (QStringList{u"SALCODENIR=1800175123456"_s, u"SALNOM=MARTIN"_s, u"SALPRENOM=Léa"_s,
                                        u"SALCSP=03"_s, u"DISTXHORAIRE=12,50"_s, u"DISNBHEURESAVANTMES="_s,
                                        u"DISDUREECONTRACT=151,67"_s, u"DISFORMEAMENAGEMENT=FMENS"_s}));
    EXPECT_TRUE(salaries[1].contains(u"QUOTITE=80,00"_s));
    EXPECT_TRUE(salaries[1].contains(u"SALNOM=O'NEIL & <FILS>"_s));
    // Written through a temporary name: nothing else is left in the folder.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), QStringList{u"D01_0001_03.xml"_s});
    // The target folder must already exist: the writer throws instead of creating it, even when
    // there is no line to write.
    EXPECT_THROW(ActivitePartielle::EcrireFichier(QDir(dossier.path()).filePath(u"absent/x.xml"_s), {}),
                 Exception);
}

// The hours already not worked, the last column, are typed there: the window opens wide enough for
// every column whole, with no sideways scrolling (the tests' screen is smaller than the users').
TEST(ActivitePartielle, TheEntryWindowOpensWideEnoughForEveryColumn)
{
    TFormSaisieActivitePartielle form;
    const QTableWidget *grille = form.QELLiveGridSalaries();
    // Adds up what the grid needs: the row header, the frame on both sides, then the width of each
    // visible column. Hidden columns take no room and are skipped. With the layout's margins
    // added, the sum must fit in the form's initial width, so widening a column may mean widening
    // the form too.
    int largeur = grille->verticalHeader()->sizeHint().width() + 2 * grille->frameWidth();
    for (int c = 0; c < grille->columnCount(); ++c)
        if (!grille->isColumnHidden(c))
            largeur += grille->columnWidth(c);
    const QMargins marges = form.layout()->contentsMargins();
    EXPECT_LE(largeur + marges.left() + marges.right(), form.width());
}

TEST(ActivitePartielle, TheEntryWindowRefusesBeforeWritingAndMarksFaultyLines)
{
    // NomXml appends a missing extension, keeps an existing one whatever its case, and replaces a
    // different one. ExporterFichier does not do this to the name in the edit field: further down,
    // "r.csv" is refused and not renamed.
    EXPECT_EQ(TFormSaisieActivitePartielle::NomXml(u"/tmp/releve"_s), u"/tmp/releve.xml"_s);
    EXPECT_EQ(TFormSaisieActivitePartielle::NomXml(u"/tmp/releve.XML"_s), u"/tmp/releve.XML"_s);
    EXPECT_EQ(TFormSaisieActivitePartielle::NomXml(u"/tmp/releve.txt"_s), u"/tmp/releve.xml"_s);

    QTemporaryDir dossier;
    QList<ActivitePartielle::TLigneSalarie> lignes{Ligne()};
    lignes[0].SalCsp.clear();
    TFormSaisieActivitePartielle form;
    QStringList messages;
    int reponse = mrNo;
    // Message stands in for the dialog box. It captures reponse by reference, so assigning reponse
    // later in the test changes the answer given to the questions that follow.
    form.Message = [&](const QString &Texte, int, bool) {
        messages << Texte;
        return reponse;
    };
    // The form works on the caller's list through this pointer: Ajouter and Supprimer below change
    // lignes itself. The list is declared before the form, so it outlives it.
    form.AfficherFeuille(nullptr, &lignes, QString(), false);
    QTableWidget *grille = form.QELLiveGridSalaries();
    ASSERT_EQ(grille->rowCount(), 1);
    // The mark is the program's picture of a line in error.
    const QIcon marque = grille->item(0, TFormSaisieActivitePartielle::cBtnErreurs)->icon();
    // Checked before the cache keys are compared, because two null icons share the same key and
    // would look equal.
    EXPECT_FALSE(marque.isNull());
    EXPECT_EQ(marque.cacheKey(), ImagesDsn::Icone(ImagesDsn::ImageLigneEnErreur).cacheKey());
    Q_EMIT grille->cellClicked(0, TFormSaisieActivitePartielle::cBtnErreurs);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], u"La catégorie socio-professionnelle est obligatoire."_s);

    const QString existant = QDir(dossier.path()).filePath(u"releve.xml"_s);
    QFile f(existant);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ancien");
    f.close();
    const struct
    {
        QString Fichier;
        QString Message;
    } refus[] = {
        {u"  "_s, u"Un nom de fichier doit être renseigné."_s},
        {QDir(dossier.path()).filePath(u"absent/r.xml"_s),
         u"Le répertoire indiqué n'existe pas ou ne peut pas être atteint."_s},
        {QDir(dossier.path()).filePath(u"r.csv"_s), u"Le fichier exporté doit avoir l'extension xml"_s},
        {existant, u"existe déjà.\r\nVoulez-vous le supprimer ?"_s},
    };
    // Each case must return false and leave its reason as the last message. The fourth is a
    // question, not a refusal: it is the answer mrNo that stops the export there.
    for (const auto &r : refus) {
        messages.clear();
        form.EditFichier()->setText(r.Fichier);
        EXPECT_FALSE(form.ExporterFichier()) << r.Fichier.toStdString();
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.last().contains(r.Message)) << messages.last().toStdString();
    }
    // The refused replacement must leave the former content whole, so the file is read again after
    // all the cases.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "ancien");
    f.close();

    // Yes to both questions (replace, lines with errors): written.
    reponse = mrYes;
    messages.clear();
    form.EditFichier()->setText(existant);
    EXPECT_TRUE(form.ExporterFichier());
    // The warning about faulty lines is the last message, so it comes after the question about
    // replacing the file.
    EXPECT_TRUE(messages.last().startsWith(u"Attention, une ou plusieurs lignes contiennent des erreurs."_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<SALCODENIR>1800175123456</SALCODENIR>"));

    // Add a line, delete it after confirmation.
    form.Ajouter();
    EXPECT_EQ(lignes.size(), 2);
    // The added line is at row 1, after the existing one. Supprimer acts on the current row, which
    // is why it is set first; reponse is still mrYes for its confirmation.
    form.QELLiveGridSalaries()->setCurrentCell(1, 0);
    form.Supprimer();
    EXPECT_EQ(lignes.size(), 1);

    // Leaving without the file asks before what was typed is lost; No keeps the window.
    reponse = mrNo;
    messages.clear();
    form.reject();
    EXPECT_EQ(messages,
              QStringList{u"Attention, si des modifications ont été apportées, elles seront perdues."
                          "\r\nVoulez-vous continuer ?"_s});
}

// Hours typed as text or below zero never reach the portal's file, whatever the user answers; a missing
// name stays the user's to confirm.
TEST(ActivitePartielle, NoFileIsWrittenWhileANumberIsInvalid)
{
    QTemporaryDir dossier;
    const QString fichier = QDir(dossier.path()).filePath(u"releve.xml"_s);
    TFormSaisieActivitePartielle form;
    QStringList messages;
    // Each question gets Yes, so a false return from ExporterFichier can come from the form's own
    // refusal alone.
    form.Message = [&](const QString &Texte, int, bool) {
        messages << Texte;
        return int(mrYes);
    };
    // "-0,5" is there beside "-5" because its whole part is zero: a sign test made on the integer
    // part would let it through.
    const struct
    {
        QString Heures;
        QString Erreur;
    } cas[] = {
        {u"abc"_s, u"\"abc\" n'est pas un nombre d'heures valide."_s},
        {u"-5"_s, u"\"-5\" n'est pas un nombre d'heures valide."_s},
        {u"-0,5"_s, u"\"-0,5\" n'est pas un nombre d'heures valide."_s},
    };
    for (const auto &c : cas) {
        // The faulty line is the second one, so that the message shows its numbering starts at 1:
        // index 1 is reported as "Ligne 2".
        QList<ActivitePartielle::TLigneSalarie> lignes{Ligne(), Ligne()};
        lignes[1].DisNbheuresAvantMes = c.Heures;
        EXPECT_EQ(lignes[1].Erreurs(), c.Erreur);
        form.AfficherFeuille(nullptr, &lignes, fichier, false);
        messages.clear();
        EXPECT_FALSE(form.ExporterFichier()) << c.Heures.toStdString();
        // A single message means that the refusal came without any question to confirm.
        ASSERT_EQ(messages.size(), 1) << c.Heures.toStdString();
        EXPECT_TRUE(messages[0].contains(u"Ligne 2 (MARTIN Léa) : "_s + c.Erreur))
            << messages[0].toStdString();
        EXPECT_FALSE(QFile::exists(fichier));
    }
    // Zero hours and a line without a category: the question, then the file.
    QList<ActivitePartielle::TLigneSalarie> lignes{Ligne()};
    // Zero is a valid number of hours, unlike a negative one. The missing category is an error
    // that the user may accept, so Yes lets the file be written.
    lignes[0].DisNbheuresAvantMes = u"0"_s;
    lignes[0].SalCsp.clear();
    form.AfficherFeuille(nullptr, &lignes, fichier, false);
    messages.clear();
    EXPECT_TRUE(form.ExporterFichier());
    EXPECT_TRUE(QFile::exists(fichier));
}
