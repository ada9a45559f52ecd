/*
 * Runs one document's template through its print engine, towards the preview, a printer or a PDF
 * device, and gathers the merge values left empty. Imprimer is the single path to the engine: it
 * sets destination and events, loads the template, attaches the data, runs, then passes the
 * missing codes to the collector. The collector's scopes share one process-wide list, so an export
 * of several documents warns once. PDF export opens one device, lets the documents add their pages
 * in turn, then moves the finished file into place.
 */
#include "documents/EditionGroupe.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELLog.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/Peripheriques.h"
#include "templates/Elements.h"
#include "templates/FichierMQT.h"
#include "templates/ImpressionMQT.h"
#include "templates/MoteurImpression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

TEdition::TEdition(const QString &Libelle, const QString &Fichier)
    : FLibelle(Libelle)
    , FImpressionMQT(std::make_unique<TImpressionMQT>())
{
    FImpressionMQT->SetFichierSource(Fichier);
}

TEdition::~TEdition()
{
    // The engine points at the data table: it goes first.
    FImpressionMQT.reset();
}

QString TEdition::Fichier() const
{
    return FImpressionMQT->FichierSource();
}

void TEdition::SetFichier(const QString &Valeur)
{
    FImpressionMQT->SetFichierSource(Valeur);
}

void TEdition::SetDonnees(std::unique_ptr<TDataSet> Donnees)
{
    // The engine gets the new table before FDonnees is replaced: the move keeps the table's
    // address, and the old table is destroyed only once the engine no longer points at it.
    FImpressionMQT->SetDonnees(Donnees.get());
    FDonnees = std::move(Donnees);
}

void TEdition::Afficher()
{
    Imprimer(TDestinationImpression::diPrevu);
}

void TEdition::Imprimer(TDestinationImpression Destination, TPeripheriquePDF *PDF)
{
    AvantImprimer();
    // The picture folder is the program's: it goes back once this document has printed.
    const QString images = DossierImages();
    // Runs on an exception too, so a failed document does not leave its picture folder to the next
    // one.
    const auto retour = qScopeGuard([&images] { DossierImages() = images; });
    if (!CheminImages.isEmpty())
        DossierImages() = CheminImages;
    TImpressionMQT &moteur = *FImpressionMQT;
    moteur.SurEvaluerDynas = SurEvaluerDynas;
    moteur.SurEvaluerCommentaires = SurEvaluerDynas;
    moteur.DestImp = Destination;
    moteur.PeripheriquePDF = PDF;
    // A device already writing keeps its document open: this one only adds its pages.
    moteur.GestionSpool = PDF == nullptr;
    // The device belongs to the caller and may be gone before the next run, so the engine drops it
    // on every exit.
    const auto detacher = qScopeGuard([&moteur] { moteur.PeripheriquePDF = nullptr; });
    moteur.Charger();
    if (!FichierCMT.isEmpty()) {
        const QFileInfo cmt(FichierCMT);
        moteur.ModifierCheminCommentaire(cmt.absolutePath());
        moteur.ModifierFichierCommentaire(cmt.fileName());
    }
    if (PDF) {
        // Set before the page is opened, since documents sharing one device can differ in
        // orientation; a header value other than 1 means portrait.
        PDF->Orientation =
            moteur.Header.Orientation == 1 ? TOrientationPage::Paysage : TOrientationPage::Portrait;
        PDF->DebutPage();
    }
    moteur.SetDonnees(FDonnees.get());
    moteur.InitialiserSourceDeDonnees();
    // Emptied so that the list describes this run alone, however often the document is shown.
    FValeursManquantes.clear();
    moteur.Imprimer();
    for (const QString &code : std::as_const(moteur.ValeursManquantes))
        if (!CodesFacultatifs.contains(code))
            FValeursManquantes << code;
    // What the employee is given (printed, written out, filed) tells what it lacks; the preview shows it.
    if (!FValeursManquantes.isEmpty() && Destination != TDestinationImpression::diPrevu &&
        Destination != TDestinationImpression::diNeant)
        TReleveValeursManquantes::Signaler(*this);
}

// --- missing values

namespace {

// Niveau counts the collectors alive; Lignes waits for the outermost one to end.
struct TReleveCourant
{
    int Niveau = 0;
    QStringList Lignes;
};

TReleveCourant &ReleveCourant()
{
    static TReleveCourant releve;
    return releve;
}

} // namespace

// Notes how many exceptions are in flight now. A higher count in the destructor means this scope
// is being unwound by an error of its own, even if it was opened during another unwinding.
TReleveValeursManquantes::TReleveValeursManquantes()
    : FExceptions(std::uncaught_exceptions())
{
    ++ReleveCourant().Niveau;
}

TReleveValeursManquantes::~TReleveValeursManquantes()
{
    TReleveCourant &r = ReleveCourant();
    // ImprimerPDFs holds one collector and Ecrire opens another: the inner end takes Niveau from 2
    // to 1 and returns, the outer one reaches 0 and shows the message.
    if (--r.Niveau > 0)
        return;
    // The list is emptied even when the run failed, so its lines cannot turn up in the next run's
    // message.
    const QStringList lignes = std::exchange(r.Lignes, {});
    // A run that fails tells its error; the lines are in the log.
    if (!lignes.isEmpty() && std::uncaught_exceptions() == FExceptions)
        Hooks::MessageOK(Message(lignes), mtWarning);
}

void TReleveValeursManquantes::Signaler(const TEdition &Edition)
{
    const QString document = Edition.LibelleGroupe.isEmpty()
                                 ? Edition.Libelle()
                                 : Edition.LibelleGroupe + u" - "_s + Edition.Libelle();
    const QString ligne = document + u" : "_s + Edition.ValeursManquantes().join(u", "_s);
    QELLog::Signaler(u"Valeurs absentes, laissées vides : "_s + ligne);
    TReleveCourant &r = ReleveCourant();
    if (r.Niveau == 0)
        Hooks::MessageOK(Message({ligne}), mtWarning);
    else if (!r.Lignes.contains(ligne))
        r.Lignes << ligne;
}

QString TReleveValeursManquantes::Message(const QStringList &Lignes)
{
    return u"Des valeurs sont absentes ; elles sont restées vides dans ces documents :\r\n"_s +
           Lignes.join(u"\r\n"_s);
}

namespace EditionMQT {

std::unique_ptr<TDataSet> CreerTableFusion()
{
    auto t = std::make_unique<TDataSet>();
    t->FieldDefs().Add(u"CODE"_s, ftString, 50);
    t->FieldDefs().Add(u"TEXTE"_s, ftMemo);
    t->FieldDefs().Add(u"MONTANT"_s, ftFloat);
    t->Open();
    // With the unique index a second row of the same CODE is refused, so a document must add each
    // code once.
    t->AddIndex(u"PRIMARY"_s, u"CODE"_s, {ixPrimary, ixUnique});
    t->SetIndexName(u"PRIMARY"_s);
    return t;
}

void AjouterTexte(TDataSet &Table, const QString &Code, const QString &Texte)
{
    Table.Append();
    Table.FieldByName(u"CODE"_s)->SetAsString(Code);
    Table.FieldByName(u"TEXTE"_s)->SetAsString(Texte);
    Table.Post();
}

void AjouterMontant(TDataSet &Table, const QString &Code, double Montant)
{
    Table.Append();
    Table.FieldByName(u"CODE"_s)->SetAsString(Code);
    Table.FieldByName(u"MONTANT"_s)->SetAsFloat(Montant);
    Table.Post();
}

} // namespace EditionMQT

namespace EditionsPDF {

void Ecrire(const QList<TEdition *> &Editions, const QString &Chemin)
{
    const TReleveValeursManquantes releve;
    // The documents of a run mostly share their template: read once for the whole file.
    const TLectureModelesUnique modeles;
    // The temporary file sits beside the target, so the final rename stays within one folder.
    const QString temporaire = Chemin + u".part"_s;
    QFile::remove(temporaire);
    TPeripheriquePDF pdf;
    pdf.FichierSortie = temporaire;
    pdf.BeginDoc();
    try {
        for (TEdition *edition : Editions)
            edition->Imprimer(TDestinationImpression::diPDF, &pdf);
        pdf.EndDoc();
    } catch (...) {
        pdf.Abort();
        QFile::remove(temporaire);
        throw;
    }
    // QFile::rename does not overwrite an existing file, so the previous export has to go first.
    QFile::remove(Chemin);
    if (!QFile::rename(temporaire, Chemin)) {
        QFile::remove(temporaire);
        throw Exception(u"Impossible d'écrire le fichier \"%1\""_s.arg(Chemin));
    }
}

void ImprimerPDF(TEdition &Edition, const QString &Chemin)
{
    Ecrire({&Edition}, Chemin);
}

QString NomFichier(const QString &Groupe, const QString &Document)
{
    // Copies, because remove changes the string in place: "A/B" and "Contrat" give "AB -
    // Contrat.pdf".
    QString g = Groupe;
    QString d = Document;
    return g.remove(u'/') + u" - "_s + d.remove(u'/') + u".pdf"_s;
}

void CreerDossier(const QString &Dossier)
{
    // mkpath also succeeds when the folder already exists, so exporting again to the same place
    // works.
    if (!QDir().mkpath(Dossier))
        throw Exception(u"Création du dossier \"%1\" impossible!"_s.arg(Dossier));
}

QString FichierTemporaire()
{
    QTemporaryFile f(PrivateTemp::Folder() + u"/tmpXXXXXX.pdf"_s);
    f.setAutoRemove(false);
    if (!f.open())
        throw Exception(u"Impossible de créer un fichier temporaire."_s);
    // The unique name is known only once the file is open. The file is then deleted, as only its
    // name is wanted.
    const QString chemin = f.fileName();
    f.close();
    QFile::remove(chemin);
    return chemin;
}

} // namespace EditionsPDF
