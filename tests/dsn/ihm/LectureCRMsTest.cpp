/*
 * Checks how the reports received for a declaration are read, listed and shown. TLectureCRMs gets
 * the documents from a callback and turns those it has a reader for into TCRMBase objects;
 * TFormLectureCRMs lists these in a grid and gives a frame to the current one. A reader keeps what
 * it has read, so its report can be shown again after its frame is gone. Errors come up as modal
 * message boxes, so a test that expects one must create its TRepondeur first, or the run would
 * wait on the box.
 */
#include "dsn/ihm/LectureCRMs.h"
#include "base/Exception.h"
#include "base/QELException.h"
#include "dsn/ihm/FormLectureCRMs.h"
#include "tests/dsn/FichierEssai.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Answers every message box that opens and keeps its text.
class TRepondeur
{
public:
    TRepondeur()
    {
        // A modal box runs its own event loop, in which this timer still fires; that is how the
        // box gets closed while the tested call is blocked on it.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                Textes << boite->text();
                boite->done(QMessageBox::Ok);
            }
        });
        FTimer.start(20);
    }
    QStringList Textes;

private:
    // Declared after Textes, so destroyed first: the lambda goes with its timer and cannot append
    // to a list already destroyed.
    QTimer FTimer;
};

class LectureCRMs : public ::testing::Test
{
protected:
    QString Ecrire(const QString &nom, const QByteArray &contenu)
    {
        return EcrireFichierEssai(QDir(FDossier.path()), nom, contenu);
    }

    QString Pdf()
    {
        const QString chemin = FDossier.filePath(u"aer.pdf"_s);
        QPdfWriter writer(chemin);
        // Destroyed before the writer, in reverse order of declaration, which ends the painting
        // and completes the file before the caller reads it.
        QPainter p(&writer);
        p.drawText(100, 100, u"AER"_s);
        return chemin;
    }

    static TCRMBase::TCRMDoc Doc(const QString &nature, const QString &fichier, const QString &statut = {})
    {
        TCRMBase::TCRMDoc doc;
        doc.CodeNature = nature;
        doc.NomFichier = fichier;
        doc.Statut = statut;
        // Derived from the nature so that a grid row can be traced to its document: nature 43
        // gives "OPS43".
        doc.CodeOPS = u"OPS"_s + nature;
        return doc;
    }

    static std::unique_ptr<TEntDSD> Mensuelle()
    {
        auto ent = std::make_unique<TEntDSD>();
        // Nature 1 is what makes the message say "DSN mensuelle"; the identifier 42 must come back
        // in the callback.
        ent->SetNatureDsn(1);
        ent->SetIdDsn(42);
        return ent;
    }

    QTemporaryDir FDossier;
};

// The sending is OK and the declaration KO, so the two acceptance edits cannot be mistaken for
// each other. The empty elements must add nothing to the anomaly's text.
const QByteArray RetourDsn =
    R"(<crm><envoi><envoi_identification><idflux>F</idflux><emetteur_siret/></envoi_identification>
  <envoi_bilan><envoi_etat>OK</envoi_etat></envoi_bilan>
  <envoi_anomalie><description><code>E1</code><categorie>bloquant</categorie><message>Refus</message><numero_ligne/>
  <nombre/></description></envoi_anomalie></envoi>
  <declaration><declaration_identification><SIREN>1</SIREN></declaration_identification>
  <declaration_bilan><etat>KO</etat></declaration_bilan></declaration></crm>)";

} // namespace

TEST_F(LectureCRMs, ContrastAndAcceptanceEdits)
{
    EXPECT_EQ(TFrameCRM::ContrasterCouleur(clYellow), clBlack);
    EXPECT_EQ(TFrameCRM::ContrasterCouleur(clRed), clWhite);
    EXPECT_EQ(TFrameCRM::ContrasterCouleur(clLime), clBlack);
    EXPECT_DOUBLE_EQ(TFrameCRM::CalculerLuminance(clRed), 0.299);

    QWidget parent;
    TFrameCRM_XML_OC frame(&parent);
    QLineEdit *edit = frame.AdvEditNivAcceptEnvoi();
    TFrameCRM::AfficherEtat(edit, TLectureNE::RecupererEtatEnvoi(u"ANO"_s));
    // isHidden() rather than isVisible(): the parent is never shown, so isVisible() would be false
    // whatever AfficherEtat() did.
    EXPECT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->text(), u"Anomalie"_s);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));
    TFrameCRM::AfficherEtat(edit, TLectureNE::RecupererEtatEnvoi(u"KO"_s));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::white));
    TFrameCRM::AfficherEtat(edit, TLectureNE::RecupererEtatEnvoi(QString()));
    EXPECT_TRUE(edit->isHidden());

    try {
        frame.Attacher(nullptr);
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Details(), u"Le composant sur lequel s'attacher est indéfini"_s);
    }
    TCRM_XML_OC crm(Doc(u"51"_s, u"x"_s));
    QWidget orphelin;
    // Two refusals with their own messages: no container at all, then a container that has no
    // parent.
    for (QWidget *conteneur : {static_cast<QWidget *>(nullptr), &orphelin}) {
        try {
            crm.Afficher(conteneur);
            FAIL();
        } catch (const EArgumentNilException &e) {
            EXPECT_EQ(e.Message(),
                      conteneur ? u"Paramètre Owner non assigné et obligatoire pour la création de la frame"_s
                                : u"Paramètre Conteneur non assigné"_s);
        }
    }
}

TEST_F(LectureCRMs, ReceiptsOnlyGiveTheNoReportMessageAndNoWindow)
{
    TRepondeur repondeur;
    int appels = 0;
    TLectureCRMs lecture(nullptr, u"D1"_s, Mensuelle(), u"de janvier 2024"_s,
                         [&](const QString &code, qint64 idDsn) {
                             ++appels;
                             EXPECT_EQ(code, u"D1"_s);
                             EXPECT_EQ(idDsn, 42);
                             return QList<TCRMBase::TCRMDoc>{Doc(u"30"_s, u"a"_s), Doc(u"60"_s, u"b"_s)};
                         });
    lecture.Afficher();
    EXPECT_EQ(repondeur.Textes,
              QStringList{u"Il n'y a pas de compte rendu métier pour la DSN mensuelle de janvier 2024"_s});
    // The empty list counts as built: this second request, after the one made by Afficher(), must
    // not call the callback again.
    EXPECT_TRUE(lecture.ListeCRMs().isEmpty());
    EXPECT_EQ(appels, 1); // the list is built once
}

TEST_F(LectureCRMs, WindowShowsEachReportByItsKind)
{
    const QString xml = Ecrire(u"dsn.xml"_s, RetourDsn);
    const QString pdf = Pdf();
    TLectureCRMs lecture(nullptr, u"D1"_s, Mensuelle(), u"x"_s, [&](const QString &, qint64) {
        // Three documents give two rows: the PDF, third here, ends up in row 1 of the grid.
        return QList<TCRMBase::TCRMDoc>{Doc(u"10"_s, xml), Doc(u"50"_s, u"distribution"_s),
                                        Doc(u"43"_s, pdf, u"ok"_s)};
    });
    const QList<TCRMBase *> liste = lecture.ListeCRMs();
    ASSERT_EQ(liste.size(), 2); // the distribution report has no reader

    TFormLectureCRMs fenetre(nullptr);
    fenetre.Lier(liste);
    QTableWidget *grille = fenetre.AdvStringGridCRMs();
    EXPECT_EQ(grille->item(0, 0)->text(), u"Accusé d'enregistrement / Avis de rejet"_s);
    EXPECT_EQ(grille->item(1, 1)->text(), u"Pôle Emploi"_s);
    EXPECT_EQ(grille->item(1, 2)->text(), u"OPS43"_s);

    // Lier() alone makes the first report current and shows it; no cell has been selected yet.
    auto *dsn = dynamic_cast<TCRM_XML_Dsn *>(fenetre.CRMCourant());
    ASSERT_TRUE(dsn && dsn->Frame());
    EXPECT_EQ(dsn->Frame()->MemoCR()->toPlainText(), u"\nAnomalie E1 (Bloquante) : \"Refus\"\n"_s);
    EXPECT_EQ(dsn->Frame()->AdvEditNivAcceptEnvoi()->text(), u"OK"_s);
    EXPECT_EQ(dsn->Frame()->AdvEditNivAcceptDecl()->text(), u"KO"_s);

    // The wheel moves to the next report; the XML frame goes, the PDF one comes.
    QWheelEvent bas(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    // An angle of -120 is one notch downwards. The event goes to the viewport, where a scroll area
    // receives its wheel events, and sendEvent() returns once it is handled, so the checks can
    // follow at once.
    QApplication::sendEvent(grille->viewport(), &bas);
    EXPECT_EQ(grille->currentRow(), 1);
    EXPECT_EQ(dsn->Frame(), nullptr);
    auto *rapportPdf = dynamic_cast<TCRM_PDF *>(fenetre.CRMCourant());
    ASSERT_TRUE(rapportPdf && rapportPdf->Frame());
    EXPECT_EQ(rapportPdf->Frame()->Document()->pageCount(), 1);
    // This state comes from the document's Statut, "ok", not from the PDF, which holds only a
    // drawn word.
    EXPECT_EQ(rapportPdf->Frame()->AdvEditNivAcceptEnvoi()->text(), u"OK"_s);

    // Back to the XML report: shown from what was read, the file is not read again.
    QFile::remove(xml);
    grille->setCurrentCell(0, 0);
    ASSERT_TRUE(dsn->Frame());
    EXPECT_EQ(dsn->Frame()->MemoCR()->toPlainText(), u"\nAnomalie E1 (Bloquante) : \"Refus\"\n"_s);
}

TEST_F(LectureCRMs, AReaderErrorIsShownAndTheReportStaysEmpty)
{
    TRepondeur repondeur;
    const QString mauvais = Ecrire(u"oc.xml"_s, R"(<R><Declaration CodeRetourDecla="x"/></R>)");
    TCRM_XML_OC crm(Doc(u"51"_s, mauvais));
    TFormLectureCRMs fenetre(nullptr);
    // The window only borrows its readers: this one is on the stack, declared before the window so
    // that it outlives it.
    fenetre.Lier({&crm});
    EXPECT_EQ(
        repondeur.Textes,
        QStringList{u"TLectureNE_OC.InterpreterXML() : Erreur de lecture du fichier XML de retour !"_s});
    // A failed read still counts as loaded, which is why selecting the report again below gives an
    // empty memo and no second message.
    EXPECT_TRUE(crm.EstCharge());
    // No frame is left behind as an empty pane of the window.
    EXPECT_EQ(crm.Frame(), nullptr);
    EXPECT_TRUE(fenetre.findChildren<TFrameCRM *>().isEmpty());
    // Leaves the row first: setting the cell that is already current signals no change, so the
    // report would not be shown again.
    fenetre.AdvStringGridCRMs()->setCurrentCell(-1, -1);
    fenetre.AdvStringGridCRMs()->setCurrentCell(0, 0);
    ASSERT_TRUE(crm.Frame());
    EXPECT_EQ(crm.Frame()->MemoCR()->toPlainText(), QString());
    EXPECT_EQ(repondeur.Textes.size(), 1); // not read again
}

// A PDF that does not read and a report past the size bound of received files are refused with a
// word, the file past the bound unread, and leave no frame behind.
TEST_F(LectureCRMs, AnUnreadableOrOversizedReportIsRefusedWithAWord)
{
    const QString casse = Ecrire(u"casse.pdf"_s, "ceci n'est pas un PDF");
    QStringList gros;
    for (const QString &nom : {u"gros.xml"_s, u"gros.pdf"_s}) {
        gros << Ecrire(nom, "<crm/>");
        QFile f(gros.last());
        // One byte past the bound, the smallest size that must be refused.
        ASSERT_TRUE(f.resize(TLectureNE::TailleMaxFichier + 1)); // sparse: no disk used
    }
    TCRM_PDF pdfCasse(Doc(u"43"_s, casse, u"ok"_s));
    TCRM_XML_Dsn xmlGros(Doc(u"10"_s, gros.at(0)));
    TCRM_PDF pdfGros(Doc(u"43"_s, gros.at(1), u"ok"_s));
    TRepondeur repondeur;
    TFormLectureCRMs fenetre(nullptr);
    // Showing the first report already gives the first message; the two selections below give the
    // others, in the order of the expected list.
    fenetre.Lier({&pdfCasse, &xmlGros, &pdfGros});
    fenetre.AdvStringGridCRMs()->setCurrentCell(1, 0);
    fenetre.AdvStringGridCRMs()->setCurrentCell(2, 0);
    const QString tropGros = u"Le fichier de compte rendu \"%1\" dépasse la taille admise (%2 octets)."_s;
    // The XML reader puts its method's name before the message, the PDF report does not; both name
    // the file without its folder.
    EXPECT_EQ(repondeur.Textes,
              (QStringList{u"Le fichier PDF du compte rendu \"casse.pdf\" est illisible."_s,
                           u"TLectureNE_DSN.Create() : "_s +
                               tropGros.arg(u"gros.xml"_s).arg(TLectureNE::TailleMaxFichier),
                           tropGros.arg(u"gros.pdf"_s).arg(TLectureNE::TailleMaxFichier)}));
    EXPECT_TRUE(fenetre.findChildren<TFrameCRM *>().isEmpty());
}
