// The about box's version lines, the partner-token window and the technician tool's criterion rewrite.
#include "app/outils/AProposSuperviseur.h"
#include "app/outils/FormParamUlmarCabinet.h"
#include "app/outils/JetonPartenaire.h"
#include "app/outils/OutilsQELPaie.h"
#include "base/Exception.h"
#include "base/theme/DataModuleTheme.h"
#include "tests/app/BoitesEssai.h"
#include "tests/core/SuperviseurEssai.h"
#include "tests/ui/MacroEssai.h"
#include "ui/menus/QELMenuRuban.h"

#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Whether a picture of the theme's collection shows: drawn over a plain background, a good part of
// the widget is no longer that background, and the dark theme's set draws it too.
void VerifierImage(TVirtualImage *Image)
{
    // These assertions leave this helper only, not the calling test; they stop it before a null
    // pointer is used or an image without an index is drawn.
    ASSERT_NE(Image, nullptr);
    ASSERT_GE(Image->ImageIndex(), 0);
    QImage rendu(Image->size(), QImage::Format_ARGB32);
    // The background is a colour that the picture is not expected to use, so a pixel that differs
    // from it was painted.
    rendu.fill(Qt::magenta);
    Image->render(&rendu);
    int peints = 0;
    for (int y = 0; y < rendu.height(); ++y)
        for (int x = 0; x < rendu.width(); ++x)
            peints += rendu.pixelColor(x, y) != QColor(Qt::magenta);
    // More than half of the surface must be painted: for a 32 by 32 widget, at least 513 of its
    // 1024 pixels.
    EXPECT_GT(peints, rendu.width() * rendu.height() / 2) << qPrintable(Image->objectName());
    EXPECT_FALSE(
        DataModuleTheme()->SVGIconImageCollectionSombre().Image(Image->ImageIndex(), 32, 32).isNull());
}

TEST(AProposSuperviseur, LinesShowOnlyWhatIsKnown)
{
    QTemporaryDir dossier;
    const QString programme = dossier.filePath(u"QELPaieSuperviseur"_s);
    const QString module = dossier.filePath(u"QelInstallDSN.exe"_s);
    // Empty files are enough, since the lines depend here on whether the file exists and the
    // version text is passed in.
    for (const QString &chemin : {programme, module}) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(AProposSuperviseur::VersionFichier(u"\""_s + programme + u"\""_s, u"1.2.3"_s)
                    .startsWith(u"1.2.3.0 du "_s));
    // A file that does not exist gives an empty text, even with a version supplied.
    EXPECT_TRUE(AProposSuperviseur::VersionFichier(dossier.filePath(u"absent"_s), u"1"_s).isEmpty());

    // Reduces each line to its label and whether a version follows, so that file dates do not
    // matter: "X version 5.1" becomes "X|texte", and "X version " with nothing after it becomes
    // "X|vide".
    const auto debuts = [](const QStringList &Lignes) {
        QStringList d;
        for (const QString &l : Lignes)
            d << l.section(u" version "_s, 0, 0) + u"|"_s +
                     (l.section(u" version "_s, 1).trimmed().isEmpty() ? u"vide"_s : u"texte"_s);
        return d;
    };
    // All the fields are filled, which makes all six lines appear; the service path carries an
    // argument after the quoted program on purpose.
    TVersionsSuperviseur complet{programme, u"0.1.0"_s, module,      u"\""_s + programme + u"\" -service"_s,
                                 u"5.1"_s,  u"2.0"_s,   u"2026.12"_s};
    // A service command line with arguments gives an empty version text.
    EXPECT_EQ(debuts(AProposSuperviseur::Lignes(complet)),
              (QStringList{u"QELPaie|texte"_s, u"Module DSN|texte"_s, u"Service|vide"_s, u"Corvane|texte"_s,
                           u"Service QELPaie|texte"_s, u"Paramétrage|texte"_s}));
    EXPECT_EQ(AProposSuperviseur::Lignes(complet).at(3), u"Corvane version 5.1"_s);

    // The module path points into a folder that was never made and the other fields are empty, so
    // the program's own line is the only one left.
    const TVersionsSuperviseur seul{
        programme, u"0.1.0"_s, dossier.filePath(u"sans/QelInstallDSN.exe"_s), {}, {}, {}, {}};
    EXPECT_EQ(debuts(AProposSuperviseur::Lignes(seul)), QStringList{u"QELPaie|texte"_s});
    TFormAProposSuperviseur fenetre(complet);
    EXPECT_EQ(fenetre.RichEditRensClient->toPlainText().split(u'\n').size(), 6);
}

// Receives the addresses the desktop would open.
class TNavigateurEssai : public QObject
{
    Q_OBJECT

public:
    QStringList Ouvertes;

public Q_SLOTS:
    // Must remain a slot of a Q_OBJECT class: QDesktopServices finds it by the name given as text,
    // and a rename would not be noticed by the compiler.
    void Ouvrir(const QUrl &Adresse) { Ouvertes << Adresse.toString(); }
};

TEST(AProposSuperviseur, ContactPanelLinksOpenTheMakersPages)
{
    TNavigateurEssai navigateur;
    // The handler is set for the whole process and takes over the https scheme, so no browser
    // opens. It has to be removed before navigateur goes out of scope.
    QDesktopServices::setUrlHandler(u"https"_s, &navigateur, "Ouvrir");
    TFormAProposSuperviseur fenetre(TVersionsSuperviseur{});
    ASSERT_NE(fenetre.findChild<QFrame *>(u"PanelContact"_s), nullptr);
    auto *teleassistance = fenetre.findChild<QLabel *>(u"LabelTeleassistance"_s);
    auto *site = fenetre.findChild<QLabel *>(u"LabelSiteWeb"_s);
    ASSERT_NE(teleassistance, nullptr);
    ASSERT_NE(site, nullptr);
    EXPECT_TRUE(teleassistance->text().contains(u"Téléassistance Web"_s));
    EXPECT_TRUE(teleassistance->text().contains(TFormAProposSuperviseur::AdresseTeleassistance()));
    // The site is shown without its scheme, so the part after the double slash is looked for.
    EXPECT_TRUE(site->text().contains(TFormAProposSuperviseur::AdresseSiteWeb().section(u"//"_s, 1)));
    // Emitting the signal stands for a click on the link and exercises the connection made by the
    // window.
    Q_EMIT teleassistance->linkActivated(TFormAProposSuperviseur::AdresseTeleassistance());
    Q_EMIT site->linkActivated(TFormAProposSuperviseur::AdresseSiteWeb());
    QDesktopServices::unsetUrlHandler(u"https"_s);
    EXPECT_EQ(navigateur.Ouvertes, (QStringList{TFormAProposSuperviseur::AdresseTeleassistance(),
                                                TFormAProposSuperviseur::AdresseSiteWeb()}));
}

// The about box shows the maker's logo, and a macro goes through it by its name.
TEST(AProposSuperviseur, ShowsTheMakersLogoAndPlaysItsMacroSection)
{
    TFormAProposSuperviseur fenetre(TVersionsSuperviseur{});
    VerifierImage(fenetre.ImageLogo);
    // The macro names the form, clicks its OK button and ends; Accepted shows that the button was
    // found by name and closed the dialog.
    EXPECT_EQ(MacroEssai::Jouer(fenetre, {u"#FORMAPROPOSSUPERVISEUR"_s, u"BOUTONOK CLIQUER"_s, u"FIN"_s}),
              QDialog::Accepted);
}

class OutilsTest : public SuperviseurEssai
{};

// The partner's logo and address both open the partner's site.
TEST_F(OutilsTest, TokenWindowShowsThePartnersLogoAndAddress)
{
    // The validation function answers false, but no token is validated in this test.
    TFormParamUlmarCabinet fenetre(*serveur->BaseCSuperviseur(), [](const QString &) { return false; });
    VerifierImage(fenetre.VirtualImageUlmar);
    ASSERT_NE(fenetre.LabelUlmar, nullptr);
    EXPECT_EQ(fenetre.LabelUlmar->toolTip(), TFormParamUlmarCabinet::AdressePartenaire());

    TNavigateurEssai navigateur;
    QDesktopServices::setUrlHandler(u"https"_s, &navigateur, "Ouvrir");
    // The picture is not a link, so a left press is sent to it directly, at a point inside it.
    QMouseEvent clic(QEvent::MouseButtonPress, QPointF(8, 8), QPointF(8, 8), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(fenetre.VirtualImageUlmar, &clic);
    Q_EMIT fenetre.LabelUlmar->linkActivated(TFormParamUlmarCabinet::AdressePartenaire());
    QDesktopServices::unsetUrlHandler(u"https"_s);
    // The same address twice: once from the press on the picture and once from the link.
    EXPECT_EQ(navigateur.Ouvertes, (QStringList{TFormParamUlmarCabinet::AdressePartenaire(),
                                                TFormParamUlmarCabinet::AdressePartenaire()}));
}

TEST_F(OutilsTest, TokenWindowShowsTheStoredTokenMasked)
{
    QStringList proposes;
    bool accepte = false;
    // The function reads accepte by reference, so the test can change the answer between two
    // validations of the same window.
    TFormParamUlmarCabinet fenetre(*serveur->BaseCSuperviseur(), [&](const QString &Token) {
        proposes << Token;
        return accepte;
    });
    EXPECT_EQ(fenetre.edtTokenUlmar->echoMode(), QLineEdit::Password);
    // Without a stored token the edit keeps its text.
    fenetre.edtTokenUlmar->setText(u"tapé"_s);
    fenetre.ChargerToken();
    EXPECT_EQ(fenetre.edtTokenUlmar->text(), u"tapé"_s);
    Sup(u"INSERT INTO PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('TOKEN_ULMAR', 's3cr3t')"_s);
    fenetre.ChargerToken();
    EXPECT_EQ(fenetre.edtTokenUlmar->text(), u"s3cr3t"_s);

    // A refused token warns and keeps the window open; an accepted one closes it.
    fenetre.show();
    QString message;
    // Arranged before Valider, because the warning box has to be answered while that call is still
    // running.
    BoitesEssai::RepondreBoite(u"&OK"_s, &message);
    fenetre.Valider();
    EXPECT_EQ(message, u"Erreur lors de la validation du token."_s);
    EXPECT_TRUE(fenetre.isVisible());
    accepte = true;
    fenetre.Valider();
    EXPECT_FALSE(fenetre.isVisible());
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    // Valider passed the token to the function both times, so a refusal neither clears nor alters
    // the edit.
    EXPECT_EQ(proposes, (QStringList{u"s3cr3t"_s, u"s3cr3t"_s}));
    // The window itself writes nothing.
    EXPECT_EQ(LireSup(u"SELECT COUNT(*) FROM PARAM_CABINET"_s), u"1"_s);
}

// The client component decides; the supervisor base follows an accepted token with its fingerprint, and
// a refused token changes nothing. A stored fingerprint is no token: the window does not show it.
TEST_F(OutilsTest, SupervisorBaseFollowsTheAcceptedTokenWithItsFingerprintOnly)
{
    // An older value is stored first, to show that a refusal keeps it and that an acceptance
    // replaces it.
    Sup(u"INSERT INTO PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('TOKEN_ULMAR', 'ancien')"_s);
    TQELPaieDatabase &base = *serveur->BaseCSuperviseur();
    // Accepts the single token "bon", which fixes both outcomes without a real component.
    const auto composant = [](const QString &Jeton) { return Jeton == u"bon"_s; };
    EXPECT_FALSE(JetonPartenaire::Valider(base, composant, u"mauvais"_s));
    EXPECT_EQ(LireSup(u"SELECT PC_VALEUR FROM PARAM_CABINET WHERE PC_CLE = 'TOKEN_ULMAR'"_s), u"ancien"_s);
    EXPECT_TRUE(JetonPartenaire::Valider(base, composant, u"bon"_s));
    EXPECT_EQ(LireSup(u"SELECT PC_VALEUR FROM PARAM_CABINET WHERE PC_CLE = 'TOKEN_ULMAR'"_s),
              u"72b90a0d25a6e8f71d5f2ed323a8d4412fa7fb9c08c62a8c7a1810ab3176361c"_s);
    // Still one row: the fingerprint replaced the old value under the same key and was not added
    // beside it.
    EXPECT_EQ(LireSup(u"SELECT COUNT(*) FROM PARAM_CABINET"_s), u"1"_s);

    TFormParamUlmarCabinet fenetre(base, composant);
    // The typed text survives the load because the stored value is now a fingerprint, which is
    // treated as if no token were stored.
    fenetre.edtTokenUlmar->setText(u"tapé"_s);
    fenetre.ChargerToken();
    EXPECT_EQ(fenetre.edtTokenUlmar->text(), u"tapé"_s);
}

// The store's documents and their criteria; Echec names the step that fails for a document.
class GedEssai : public IGedCriteres
{
public:
    // The criteria are kept as an ordered list of code and value for each document id, so the
    // tests can also see where a new criterion was added.
    std::map<QString, QList<std::pair<QString, QString>>> Documents;
    std::map<QString, QString> Echec; // id -> "affecter" (returns false) or "supprimer" (throws)

    std::optional<QList<std::pair<QString, QString>>> Criteres(const QString &, const QString &DaaId) override
    {
        // An unknown document gives no value, which differs from a known document with an empty
        // list.
        const auto it = Documents.find(DaaId);
        return it == Documents.end() ? std::nullopt : std::optional(it->second);
    }
    bool AffecterCritere(const QString &DaaId, const QString &Code, const QString &Valeur) override
    {
        // The failure comes before the change, so the document's criteria stay as they were.
        if (Echec[DaaId] == u"affecter"_s)
            return false;
        Documents[DaaId] << std::pair{Code, Valeur};
        return true;
    }
    bool SupprimerCritere(const QString &DaaId, const QString &Code) override
    {
        // A standard exception and not the program's own Exception, to show that the rewrite also
        // copes with errors raised outside its own code.
        if (Echec[DaaId] == u"supprimer"_s)
            throw std::runtime_error("connexion perdue");
        // Removes each pair carrying the code, whatever its value.
        Documents[DaaId].removeIf([&](const auto &c) { return c.first == Code; });
        return true;
    }
    // Writes the criteria as code=value joined by commas, in stored order, so one comparison
    // covers content and order.
    QString Codes(const QString &DaaId)
    {
        QStringList codes;
        for (const auto &[code, valeur] : Documents[DaaId])
            codes << code + u"="_s + valeur;
        return codes.join(u","_s);
    }
};

TEST_F(OutilsTest, CriterionRewriteNeverLosesACriterion)
{
    // Row 1 reaches two documents; row 2 none; row 3 a document without the criterion; row 4 two
    // documents that will fail, one at each step.
    Dossier(u"INSERT INTO BULLETIN (CTT_ID, DAA_ID, BUL_DAA_ID_BUL_CLARIFIE) VALUES (1, 10, 11), (2, 0, 0), "
            "(3, 12, 0), (4, 13, 14)"_s);
    GedEssai ged;
    ged.Documents = {{u"10"_s, {{u"NIVEAU"_s, u"B"_s}, {u"ACTPAIE"_s, u"A10"_s}}},
                     {u"11"_s, {{u"ACTPAIE"_s, u"A11"_s}}},
                     {u"12"_s, {{u"NIVEAU"_s, u"B"_s}}},
                     {u"13"_s, {{u"ACTPAIE"_s, u"A13"_s}}},
                     {u"14"_s, {{u"ACTPAIE"_s, u"A14"_s}}}};
    TQELPaieDossier &base = *serveur->GetDossier(code);
    // The list pairs each document id with the value of its ACTPAIE criterion. Row 1 gives 10 and
    // 11, from its two document columns; an id of 0 means no document, and 12 is left out because
    // it lacks the criterion.
    const auto documents = CritereBulletin::DocumentsAMettreAJour(base, ged, code);
    EXPECT_EQ(documents,
              (QList<std::pair<QString, QString>>{
                  {u"10"_s, u"A10"_s}, {u"11"_s, u"A11"_s}, {u"13"_s, u"A13"_s}, {u"14"_s, u"A14"_s}}));

    // 13: the new criterion cannot be set; 14: the removal of the old one fails after it was set.
    ged.Echec = {{u"13"_s, u"affecter"_s}, {u"14"_s, u"supprimer"_s}};
    // The new criterion is set before the old one is removed. In the reverse order, a failure
    // between the two steps would leave the document with neither.
    const QList<TResultatCritere> resultats = CritereBulletin::Remplacer(ged, documents);
    // One result per document, in the order of the list: the failure of 13 does not stop the work
    // on 14.
    ASSERT_EQ(resultats.size(), 4);
    EXPECT_TRUE(resultats.at(0).Erreur.isEmpty());
    EXPECT_TRUE(resultats.at(1).Erreur.isEmpty());
    EXPECT_FALSE(resultats.at(2).Erreur.isEmpty());
    // The text of the exception becomes the document's error, and the exception does not leave
    // Remplacer.
    EXPECT_EQ(resultats.at(3).Erreur, u"connexion perdue"_s);
    // The value A10 moves to the new code, added at the end, and the unrelated criterion NIVEAU is
    // untouched.
    EXPECT_EQ(ged.Codes(u"10"_s), u"NIVEAU=B,CTTQELPAIE=A10"_s);
    EXPECT_EQ(ged.Codes(u"11"_s), u"CTTQELPAIE=A11"_s);
    EXPECT_EQ(ged.Codes(u"12"_s), u"NIVEAU=B"_s);
    // Setting the new criterion failed, so the old one was not removed.
    EXPECT_EQ(ged.Codes(u"13"_s), u"ACTPAIE=A13"_s);
    // Both criteria remain with the same value: the document is left with a duplicate, but its
    // value is not lost.
    EXPECT_EQ(ged.Codes(u"14"_s), u"ACTPAIE=A14,CTTQELPAIE=A14"_s);
}

TEST_F(OutilsTest, DocumentReachedTwiceChangesNothing)
{
    // Document 20 is reached by row 1 through the first column and by row 2 through the second.
    Dossier(
        u"INSERT INTO BULLETIN (CTT_ID, DAA_ID, BUL_DAA_ID_BUL_CLARIFIE) VALUES (1, 20, 0), (2, 21, 20)"_s);
    GedEssai ged;
    ged.Documents = {{u"20"_s, {{u"ACTPAIE"_s, u"A"_s}}}, {u"21"_s, {{u"ACTPAIE"_s, u"B"_s}}}};
    TFormOutilsQELPaie fenetre(nullptr, code, *serveur->GetDossier(code), ged);
    // The duplicate is found before anything is written: 21 is reached once and has a criterion to
    // replace, yet it stays unchanged too.
    EXPECT_THROW(fenetre.MettreAJourCritereBulletin(), Exception);
    EXPECT_EQ(ged.Codes(u"20"_s), u"ACTPAIE=A"_s);
    EXPECT_EQ(ged.Codes(u"21"_s), u"ACTPAIE=B"_s);

    // A dossier without such documents says so and changes nothing.
    Dossier(u"DELETE FROM BULLETIN"_s);
    QString message;
    // The answer is prepared before the call, as the message box opens during it.
    BoitesEssai::RepondreBoite(u"&OK"_s, &message);
    fenetre.MettreAJourCritereBulletin();
    EXPECT_EQ(message, u"Aucun document à mettre à jour."_s);
}

} // namespace

#include "OutilsTest.moc"
