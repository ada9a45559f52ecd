// The monitor's interactions: the fill-in of a page-background template, the Office documents edited
// in their application, and the comment file edited in the rich-text editor.
#include "base/Exception.h"
#include "base/QELLog.h"
#include "platform/office/QELExcel.h"
#include "platform/report/Peripheriques.h"
#include "templates/ChampDynamique.h"
#include "templates/ImprimanteFichier.h"
#include "templates/apercu/FormPrev.h"
#include "ui/buttons/QELProgressBar.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/richtext/EditeurRTFEtendu.h"
#include "ui/richtext/EditeurTexteRTF.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTextCursor>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The comment button depends only on a comment file name being set. The interaction button accepts
// a document with its own handler whatever its format. A page background also needs the FenetreFDP
// window to exist and the document to be accessible.
void TFormPrev::ActiverBoutonsEdition(TImpressionMQT &IMQT)
{
    const TFormatEtat format = IMQT.FormatEtat();
    FToolButtonCommentaires->setEnabled(!IMQT.Header.FichierCom.isEmpty());
    FToolButtonInteraction->setEnabled(bool(IMQT.SurInteraction) || format == TFormatEtat::feExcel ||
                                       format == TFormatEtat::feWord || format == TFormatEtat::feCmt ||
                                       (IMQT.FDP() && FenetreFDP && IMQT.Accessible()));
}

// Does nothing while the command panel is hidden or when there is no current document. A
// document's own SurInteraction takes precedence over the treatment chosen by format.
void TFormPrev::Interaction()
{
    if (FPanelCommande->isHidden())
        return;
    TImpressionMQT *imqt = EtatCourant();
    if (!imqt)
        return;
    if (SurAvantInteraction)
        SurAvantInteraction(this, FNumeroEtat);
    struct TRemettre
    {
        TQELProgressBar *Barre;
        // Runs on every way out, exceptions included, and so undoes the maximum that
        // ApresInteraction gives the bar.
        ~TRemettre() { Barre->SetMax(0); }
    } remettre{FQelProgressBar};
    if (imqt->SurInteraction) {
        imqt->SurInteraction(imqt);
        // Called here because the handler replaces InteractionFDP, InteractionExcel and
        // InteractionWord, which call it themselves.
        ApresInteraction();
        return;
    }
    switch (imqt->FormatEtat()) {
    case TFormatEtat::feMQT:
        // The result is a document index, so 0 is a valid next document and only a negative value
        // ends the chain.
        if (const int suivant = InteractionFDP(); suivant >= 0) {
            // The next document must be shown before the key event is handled, as that event works
            // on the current one. Posting the key instead of calling Interaction again lets this
            // call return, and the bar be reset, before the next interaction starts. The event
            // queue takes ownership of the event.
            AfficherEtat(suivant, true);
            // The interaction goes on with that document.
            QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
        }
        break;
    case TFormatEtat::feExcel:
        InteractionExcel();
        break;
    case TFormatEtat::feWord:
        InteractionWord();
        break;
    default:
        throw EMoteurImpression(TCodeErreur::ceInteractionImpossible, imqt->FichierSource());
    }
}

// Each turn handles the current document, then shows the one InteractionFDP returned. With three
// accessible documents, starting at 0 and always moving forward, the turns handle 0, 1 and 2, then
// -1 ends the loop.
void TFormPrev::InteractionSeule()
{
    // The monitor stays hidden: the sheet goes from document to document as the user leaves it.
    for (int suivant = FNumeroEtat; suivant >= 0;) {
        if (SurAvantInteraction)
            SurAvantInteraction(this, FNumeroEtat);
        suivant = InteractionFDP();
        if (suivant >= 0)
            AfficherEtat(suivant, true);
    }
}

// Prints the current document to page files, loads the first one into the window and lets the user
// fill it in. Returns the index of the document to go to, or -1 to stop. A current document must
// exist, since the pointer is dereferenced at once.
int TFormPrev::InteractionFDP()
{
    TImpressionMQT &imqt = *EtatCourant();
    if (!FenetreFDP)
        throw EMoteurImpression(TCodeErreur::ceInteractionImpossible, imqt.FichierSource());
    // The page files live in the private temporary folder, whatever the engine was given.
    if (imqt.FichierDestination.isEmpty())
        imqt.FichierDestination = FichierTemporaire(u"interaction"_s);
    const QString racine = imqt.FichierDestination;
    // Every page file written goes when the interaction ends, also after a failure.
    struct TNettoyer
    {
        QString Racine;
        ~TNettoyer()
        {
            // Stops at the first missing number, so it relies on pages being numbered from 1
            // without a gap: with .mqt1 to .mqt3 on disk it removes three files and ends at 4.
            for (int page = 1; QFile::exists(Racine + u".mqt"_s + QString::number(page)); ++page)
                QFile::remove(Racine + u".mqt"_s + QString::number(page));
        }
    } nettoyer{racine};
    // The destination is changed only for this print and is put back on both the normal and the
    // failure path. Otherwise the next display of the document would write page files instead of
    // filling the preview.
    imqt.DestImp = TDestinationImpression::diFichiers;
    try {
        imqt.Imprimer();
    } catch (...) {
        imqt.DestImp = TDestinationImpression::diPrevu;
        throw;
    }
    imqt.DestImp = TDestinationImpression::diPrevu;
    FenetreFDP->RecupererSurFeuille(racine + u".mqt1"_s);
    // The static_cast makes no check: it relies on every top-level element of the page background
    // being a band. Only the children are tested for their type.
    for (TCComposant *b : FenetreFDP->FondDePage().Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements()) {
            if (auto *zone = dynamic_cast<TCCommentaire *>(c)) {
                // The handlers are connected before the RTF file is loaded and before the window
                // runs, so they are in place for any evaluation made from then on.
                zone->SurCodeCommentaire = imqt.SurEvaluerCommentaires;
                zone->ChargerFichierRTF();
            } else if (auto *calcul = dynamic_cast<TCCalcul *>(c)) {
                calcul->SurRefNonTrouvee = imqt.SurRefsNonTrouvees;
            }
        }
    FenetreFDP->Executer();
    ApresInteraction();
    const TDirection direction = FenetreFDP->Direction();
    if (direction == TDirection::dAucune)
        return -1;
    // Any direction other than none or next goes backwards. The search starts at the neighbour and
    // skips documents that are not accessible: from index 1 of 4, going forward with 2
    // inaccessible, it returns 3. Running off either end gives -1.
    const int pas = direction == TDirection::dSuivant ? 1 : -1;
    for (int i = FNumeroEtat + pas; i >= 0 && i < FListeImpressionMQT.Count(); i += pas)
        if (FListeImpressionMQT.LElements(i).IMQT->Accessible())
            return i;
    return -1;
}

namespace {

// Office automation does not exist here: the document opens in LibreOffice when it is installed.
QString ProgrammeOffice()
{
    const QString programme = QELExcel::ProgrammeLibreOffice();
    if (programme.isEmpty())
        throw EQELExcel(QELExcel::MessageNonDisponible());
    return programme;
}

} // namespace

void TFormPrev::InteractionExcel()
{
    TImpressionMQT &imqt = *EtatCourant();
    // Looked up first, so that a missing LibreOffice raises its error before the macro is run.
    const QString programme = ProgrammeOffice();
    imqt.ExecuterMacroXLS(true);
    // The monitor waits until the user has closed the workbook.
    QProcess classeur;
    classeur.start(programme, {imqt.FichierSource()});
    if (!classeur.waitForStarted())
        throw EQELExcel(u"Liaison Comptabilité/EXCEL : %1"_s.arg(classeur.errorString()));
    // The value -1 removes the time limit, and the call blocks until the process ends. The PDF is
    // made only afterwards, so that it is taken from the workbook as the user left it on disk.
    classeur.waitForFinished(-1);
    imqt.FichierExcelEnPdf = QELExcel::EnregistrerFichierExcelEnPdf(imqt.FichierSource());
    ApresInteraction();
}

// Unlike the workbook, the document is opened in a detached process that is not waited for. The
// message box holds the method instead, and the refresh follows once it is closed.
void TFormPrev::InteractionWord()
{
    TImpressionMQT &imqt = *EtatCourant();
    const QString programme = ProgrammeOffice();
    if (!QProcess::startDetached(programme, {imqt.FichierSource()}))
        throw EQELExcel(u"Liaison Comptabilité/WORD : %1"_s.arg(imqt.FichierSource()));
    QelMessageDlg::Afficher(u"Cliquez sur OK pour rafraichir l'aperçu."_s, mtInformation, {mbOK}, 0, mrOk,
                            this);
    ApresInteraction();
}

void TFormPrev::ApresInteraction()
{
    if (SurApresInteraction)
        SurApresInteraction(this, FNumeroEtat);
    // Every document showing the edited workbook or document takes it again.
    FQelProgressBar->SetMax(FListeImpressionMQT.Count());
    for (int i = 0; i < FListeImpressionMQT.Count(); ++i) {
        // Refreshed in all documents, not just the current one, because several may show the same
        // file. The preview is redrawn last, once the components have taken the new content.
        for (TCComposant *c : FListeImpressionMQT.LElements(i).IMQT->ComposantsOle().Elements())
            if (auto *ole = dynamic_cast<TCOle *>(c))
                ole->Rafraichir();
        FQelProgressBar->SetPosition(i + 1);
    }
    RafraichirApercu();
}

// The editor is created on first use and the same form serves later calls, so EditionCommentaire
// sets its mode and document each time.
TFormEditeurRTFEtendu &TFormPrev::FormEditeurRTF()
{
    if (!FFormEditeurRTF)
        FFormEditeurRTF = std::make_unique<TFormEditeurRTFEtendu>(this);
    return *FFormEditeurRTF;
}

void TFormPrev::EditionCommentaire()
{
    if (FPanelCommande->isHidden())
        return;
    TImpressionMQT *imqt = EtatCourant();
    if (!imqt)
        return;
    QString rep = imqt->Header.CheminCom;
    QString fichier = imqt->Header.FichierCom;
    bool enregistre = false;
    TFormEditeurRTFEtendu &editeur = FormEditeurRTF();
    try {
        if (SurAvantModifCommentaire)
            SurAvantModifCommentaire(rep, fichier);
        // Written back after the handler, so the document and the editor both use whatever path
        // and name it left.
        imqt->ModifierCheminCommentaire(rep);
        imqt->ModifierFichierCommentaire(fichier);
        editeur.SetSupprimerMenuOutils(false);
        editeur.SetModeUtilisation(tmuUnFichier);
        // Without a folder the name is used alone; otherwise "/notes" and "a.rtf" give
        // "/notes/a.rtf".
        editeur.SetDocument(rep.isEmpty() ? fichier : QDir(rep).filePath(fichier));
        if (!imqt->FichierStyle.isEmpty() && imqt->FontZoneCommentaire) {
            const TFont &police = *imqt->FontZoneCommentaire;
            TEditeurTexteRTF *texte = editeur.WPRichText();
            QTextCursor curseur(texte->document());
            // The whole text is selected and the format merged, so only family, size and colour
            // change while attributes such as bold stay.
            curseur.select(QTextCursor::Document);
            QTextCharFormat format;
            format.setFontFamilies({police.Name});
            format.setFontPointSize(police.Size);
            // Red is in the low byte and blue in the third: 0xFF8000 gives red 0, green 128, blue
            // 255.
            format.setForeground(
                QColor(police.Color & 0xFF, (police.Color >> 8) & 0xFF, (police.Color >> 16) & 0xFF));
            curseur.mergeCharFormat(format);
            // Moving the cursor drops the selection, so the editor does not open with all its text
            // selected.
            curseur.movePosition(QTextCursor::Start);
            texte->setTextCursor(curseur);
        }
        if (SurAfficherEditeurRTF)
            SurAfficherEditeurRTF(editeur);
        else
            editeur.exec();
        enregistre = editeur.DocModifie();
    } catch (const Exception &e) {
        QELLog::Signaler(e.Message());
        throw EMoteurImpression(TCodeErreur::ceErreurCommentaires, editeur.Document());
    }
    // Called even when nothing was modified; the first argument tells the handler which case it
    // is.
    if (SurApresModifCommentaire) {
        SurApresModifCommentaire(enregistre, rep, fichier);
        imqt->ModifierCheminCommentaire(rep);
        imqt->ModifierFichierCommentaire(fichier);
    }
    if (enregistre)
        RafraichirApercu();
}
