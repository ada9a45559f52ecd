// The monitor's output runs: the outputs chosen in the dialog or by the program, each run to its
// destination (printer, PDF file, mail, document store), with stamps, copies, passwords and sealing.
#include "templates/apercu/FormPrev.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "base/QELChemin.h"
#include "base/QELFichier.h"
#include "base/Vorlesk.h"
#include "platform/mail/QELMail.h"
#include "platform/report/ExportPDF.h"
#include "platform/report/Peripheriques.h"
#include "templates/Destinations.h"
#include "templates/apercu/Preview.h"
#include "ui/macro/LecteurMacro.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/previews/FormPrevisuGen.h"
#include "ui/wait/FeuilleProgression.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QUrl>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Removes repeated separators too, but keeps a lone "/": "/a/b//" becomes "/a/b" and "/" stays as
// it is.
QString SansSeparateurFinal(QString Dossier)
{
    while (Dossier.size() > 1 && Dossier.endsWith(u'/'))
        Dossier.chop(1);
    return Dossier;
}

// The mail PDF's name: the cleaned title with ".pdf" in place of what follows its last ".".
QString NomPDFMail(const QString &TitreNettoye)
{
    if (TitreNettoye.isEmpty())
        return u"Document.PDF"_s;
    const qsizetype point = TitreNettoye.lastIndexOf(u'.');
    // Only the last "." counts: "bilan.v1.mqt" gives "bilan.v1.pdf", and "bilan" gives
    // "bilan.pdf".
    return (point < 0 ? TitreNettoye : TitreNettoye.left(point)) + u".pdf"_s;
}

} // namespace

// The PDF device is shared by all outputs, so this must run before each one, with an empty
// password too, or the settings of the previous file would carry over. Only the password and
// security fields are copied; the device's other parameters keep their values.
void TFormPrev::DefinirMotDePassePDF(const QString &MotDePasse)
{
    // With a password the file is encrypted at 128 bits, PDF/A off; without, the process defaults.
    TParametresPDF &parametres = Peripheriques::PDF().Parametres;
    const TParametresPDF nouveaux = ExportPDF::ParametresExport(MotDePasse);
    parametres.MotDePasseUtilisateur = nouveaux.MotDePasseUtilisateur;
    parametres.CrypterFichier = nouveaux.CrypterFichier;
    parametres.PDFA = nouveaux.PDFA;
    parametres.Securite = nouveaux.Securite;
    parametres.AutoriserImpression = nouveaux.AutoriserImpression;
    parametres.AutoriserCopie = nouveaux.AutoriserCopie;
    parametres.AutoriserFormulaires = nouveaux.AutoriserFormulaires;
    parametres.MotDePasseProprietaire = nouveaux.MotDePasseProprietaire;
}

// Documents get the progress bar only for the preview. For any other destination the pointer is
// null, so a later return to diPrevu is needed to give it back.
void TFormPrev::AffecterDestination(TDestinationImpression Destination)
{
    for (int i = 0; i < FListeImpressionMQT.Count(); ++i) {
        TImpressionMQT *imqt = FListeImpressionMQT.LElements(i).IMQT;
        imqt->DestImp = Destination;
        imqt->BarreDeProgression = Destination == TDestinationImpression::diPrevu ? FBarre.get() : nullptr;
    }
}

// Takes the outputs from the dialog, or from ChoixAutoImpression when that is not empty, and runs
// them one by one through ImprimerSelonChoix. The return value is the result of the last output
// run: with printing and PDF both chosen, it is that of the PDF.
TResultatImpression TFormPrev::Imprimer()
{
    TFormChoixEtats &dialogue = *FFormChoixEtats;
    for (int i = 0; i < FListeImpressionMQT.Count(); ++i)
        dialogue.SetEtatCoche(i, FListeImpressionMQT.LImprimerEtat(i));
    dialogue.SetNomDocument(TitreEtat);
    dialogue.SetEmailDossier(AdresseEMailDest);
    const bool parUtilisateur = ChoixAutoImpression.IsEmpty();
    if (parUtilisateur)
        dialogue.exec();
    else
        dialogue.Initialisation(ChoixAutoImpression);
    // Read back because the dialog may have changed it; the output file names are built from this
    // title.
    TitreEtat = dialogue.NomDocument();
    const TChoixUtilImpression choix = parUtilisateur ? dialogue.ChoixUtilImpression() : ChoixAutoImpression;
    const bool certifier = dialogue.Certifier();

    TResultatImpression resultat = riRienAImprimer;
    if (choix.IsEmpty() || choix == TChoixUtilImpression{cuiAucun})
        return resultat;
    // Passes a set holding a single output, so ImprimerSelonChoix never has to settle between two
    // destinations. An output that was not chosen leaves the result untouched.
    auto lancer = [&](TChoixEnumImpression Sortie, bool Certifier, bool ParUtilisateur) {
        if (!choix.Contains(Sortie))
            return;
        ImprimerSelonChoix(TChoixUtilImpression{Sortie}, Certifier, ParUtilisateur);
        resultat = FResultatSortie;
    };
    // Paper output is never certified, and it is treated as a user's output even in an automatic
    // run.
    lancer(cuiImprimer, false, true);
    lancer(cuiGEDAuto, certifier, parUtilisateur);
    lancer(cuiGEDManuelle, certifier, parUtilisateur);
    lancer(cuiEMail, certifier, parUtilisateur);
    lancer(cuiPDF, certifier, parUtilisateur);
    // The PDF output runs last, so both the result and the device's file name are still its own
    // here.
    if (choix.Contains(cuiPDF) && resultat == riDocImprimes && dialogue.OuvrirPDF())
        QDesktopServices::openUrl(QUrl::fromLocalFile(Peripheriques::PDF().FichierSortie));
    return resultat;
}

// Carries out one output: it settles the file, checks that it can be written, applies the password
// and stamps, prints, then certifies and hands over the file. The outcome is left in
// FResultatSortie, which Imprimer reads after each call.
void TFormPrev::ImprimerSelonChoix(TChoixUtilImpression Choix, bool Certifier, bool ParUtilisateur)
{
    TFormChoixEtats &dialogue = *FFormChoixEtats;
    const QString titreNettoye = QELFichier::SupprimerCaracteresInterdit(TitreEtat);
    TDestinationImpression destination = TDestinationImpression::diNeant;
    if (Choix.Contains(cuiImprimer))
        destination = TDestinationImpression::diImprimante;
    else if (Choix.Contains(cuiEMail) || Choix.Contains(cuiPDF) || Choix.Contains(cuiGEDAuto) ||
             Choix.Contains(cuiGEDManuelle))
        destination = TDestinationImpression::diPDF;

    TPeripheriquePDF &pdf = Peripheriques::PDF();
    bool remplacer = true;
    if (destination == TDestinationImpression::diPDF) {
        if (Choix.Contains(cuiGEDAuto) || Choix.Contains(cuiGEDManuelle)) {
            pdf.FichierSortie = FichierTemporaire(u"GED.PDF"_s);
        } else if (Choix.Contains(cuiEMail)) {
            pdf.FichierSortie = FichierTemporaire(NomPDFMail(titreNettoye));
        } else {
            QString macro;
            // A file name given by the macro comes before the dialog's path. In an automatic run
            // with neither a macro nor separate files, the name already set on the PDF device is
            // kept.
            if (LecteurMacro::LireCommandeMacro(u"IMPRIMERPDF"_s, macro) && !macro.isEmpty()) {
                pdf.FichierSortie = TFormPrevisuGen::NomFichierMacroPDF(macro, titreNettoye);
            } else if (ParUtilisateur) {
                const QFileInfo chemin(dialogue.CheminNomDuPDF().trimmed());
                // Only the last part of the path is cleaned of forbidden characters; the folder is
                // kept as typed, apart from its final separators.
                const QString fichier = SansSeparateurFinal(chemin.path()) + u'/' +
                                        QELFichier::SupprimerCaracteresInterdit(chemin.fileName());
                if (QFile::exists(fichier) &&
                    QelMessageDlg::Afficher(
                        u"Le fichier \"%1\" existe déjà !\nVoulez-vous le remplacer ?"_s.arg(fichier),
                        mtConfirmation, {mbYes, mbNo}, 0, mrYes, this) != mrYes)
                    remplacer = false;
                pdf.FichierSortie = fichier;
            } else if (DissocierLesDocumentsPDF) {
                // A provisional name that lets the checks below go through.
                // ImprimerEtatSelectionne then gives each document its own file.
                pdf.FichierSortie = FichierTemporaire(u"defaut.pdf"_s);
            }
        }
        // Refusing to replace the file turns the output into diNeant, which ends the method
        // further down with nothing printed.
        if (!remplacer)
            destination = TDestinationImpression::diNeant;
    }
    if (destination == TDestinationImpression::diPDF) {
        // The file is written under a temporary name and renamed once whole: an existing one is only
        // checked here, so that a failed run leaves it as it was.
        const QFileInfo sortie(pdf.FichierSortie);
        // The folder must be writable in both cases, because renaming a file into place changes
        // the folder. An existing file must also be writable itself.
        if (sortie.exists() ? !sortie.isWritable() || !QFileInfo(sortie.path()).isWritable()
                            : !QFileInfo(sortie.path()).isWritable())
            throw EMoteurImpression(TCodeErreur::ceEcritureImpossible, pdf.FichierSortie);
        QString motDePasse = dialogue.MotDePasse();
        // In an automatic run the program may supply the password, given the file name without its
        // folder. What the handler leaves in the variable is applied.
        if (!ParUtilisateur && SurDefinirMotDePasse)
            SurDefinirMotDePasse(this, sortie.fileName(), motDePasse);
        DefinirMotDePassePDF(motDePasse);
    }
    // In an automatic run the selection already held by the list stands; only a user's ticks are
    // copied back to it.
    if (ChoixAutoImpression.IsEmpty())
        for (int i = 0; i < FListeImpressionMQT.Count(); ++i)
            FListeImpressionMQT.EImprimerEtat(i, dialogue.EtatCoche(i));
    // Called before the test on diNeant, so the program also hears of an output that is about to
    // be dropped.
    if (SurApresChoixEtats)
        SurApresChoixEtats(this, destination, Choix);
    if (destination == TDestinationImpression::diNeant) {
        // Must be set here: Imprimer would otherwise read the result of the previous output as
        // that of this one.
        FResultatSortie = riRienAImprimer;
        return;
    }
    const QString tampon = dialogue.Tampon();
    // The output's own stamps go on every path: a print, mail or filing that fails must not leave them
    // on the documents, where every later output would print them.
    const auto retirerTampons = qScopeGuard([this, avecTampon = !tampon.isEmpty()] {
        if (avecTampon)
            for (int i = 0; i < FListeImpressionMQT.Count(); ++i)
                RetirerTampons(i, true);
    });
    if (!tampon.isEmpty())
        for (int i = 0; i < FListeImpressionMQT.Count(); ++i) {
            const TFormatEtat format = FListeImpressionMQT.LElements(i).IMQT->FormatEtat();
            // Documents in other formats take no stamp and are printed as they are.
            if (format == TFormatEtat::feMQT || format == TFormatEtat::fePDF)
                DeposerTampon(i, tampon, true);
        }
    if (destination == TDestinationImpression::diImprimante) {
        // The program printer takes the printer chosen in the dialog.
        Peripheriques::Imprimante().SetNomImprimante(dialogue.PrintDialog()->printer()->printerName());
    }
    FResultatSortie = ImprimerEtats(destination, AfficherProgression);
    bool certifie = false;
    // Only a complete PDF is certified, never one that was cancelled. Both passwords are passed
    // along, as set on the device by DefinirMotDePassePDF.
    if (Certifier && destination == TDestinationImpression::diPDF && FResultatSortie == riDocImprimes) {
        LireRepertoireInstallationVorlesk();
        certifie = CertifierFichierVorlesk(pdf.FichierSortie, pdf.Parametres.MotDePasseProprietaire,
                                           pdf.Parametres.MotDePasseUtilisateur);
    }
    if (FResultatSortie == riDocImprimes) {
        if (Choix.Contains(cuiGEDAuto) || Choix.Contains(cuiGEDManuelle)) {
            PrivateTemp::RestrictFile(pdf.FichierSortie);
            if (FSurAppelGED)
                FSurAppelGED(pdf.FichierSortie, Choix, certifie, AfficherMessage);
        } else if (Choix.Contains(cuiEMail)) {
            // A private copy, removed as soon as the message has been handed over or has failed.
            PrivateTemp::RestrictFile(pdf.FichierSortie);
            // The guard holds its own copy of the name, so it deletes this file even if the device
            // is given another name in the meantime.
            const auto retirer = qScopeGuard([f = pdf.FichierSortie] { QFile::remove(f); });
            if (SurAppelMail) {
                SurAppelMail(AdresseEMailDest, pdf.FichierSortie);
            } else {
                // Read once, so that the date and time in the message belong to the same instant
                // even around midnight.
                const TDateTime maintenant = DateSerial::Now();
                TQELMail::EnvoyerMAPI(AdresseEMailDest, u"Transfert d'une édition par e-mail"_s,
                                      u"Edition générée le %1 à %2."_s.arg(
                                          Conversions::DateToStr(maintenant),
                                          Conversions::FormatDateTime(u"hh:nn:ss"_s, maintenant)),
                                      pdf.FichierSortie);
            }
        }
    }
}

// Runs the documents to one destination, repeating the whole run for each copy, with or without
// the progress sheet. All documents are switched to the destination first, and the destructor of
// retour puts them back to the preview, also when an exception leaves the method.
TResultatImpression TFormPrev::ImprimerEtats(TDestinationImpression Destination, bool AvecProgression)
{
    AffecterDestination(Destination);
    struct TRetour
    {
        TFormPrev *F;
        ~TRetour() { F->AffecterDestination(TDestinationImpression::diPrevu); }
    } retour{this};
    if (SurAvantImprimerLesEtats)
        SurAvantImprimerLesEtats(this, Destination);
    // Here diNeant means counting pages, which covers the whole list, whereas a real output covers
    // the selected documents only: with 5 documents of which 3 are selected, that makes 5 steps
    // against 3.
    const bool pagination = Destination == TDestinationImpression::diNeant;
    const int maximum = pagination ? FListeImpressionMQT.Count() : FListeImpressionMQT.NbSelectionnes();
    FTexteOrgProgression = pagination                                            ? u"Pagination en cours..."_s
                           : Destination != TDestinationImpression::diImprimante ? u"Génération en cours..."_s
                                                                                 : FTexteOrgProgression;
    const bool peripherique =
        Destination == TDestinationImpression::diImprimante || Destination == TDestinationImpression::diPDF;
    // Copies apply to paper only, and a count below 1 is raised to 1. Because the whole run is
    // repeated, two copies of A and B come out as A, B, A, B.
    const int copies =
        Destination == TDestinationImpression::diImprimante ? std::max(1, FFormChoixEtats->NbCopies()) : 1;
    // Starts a new list of separate files; ImprimerEtatSelectionne adds an entry for each one it
    // finishes.
    if (ChoixAutoImpression.Contains(cuiPDF) && DissocierLesDocumentsPDF && !pagination)
        FFichiersPDFDissocies.clear();
    TResultatImpression resultat = riRienAImprimer;
    for (int copie = 1; copie <= copies; ++copie) {
        if (Destination == TDestinationImpression::diImprimante) {
            Peripheriques::Imprimante().SetOrientation(TOrientationPage::Portrait);
            FTexteOrgProgression = u"Impression en cours (%1/%2)..."_s.arg(copie).arg(copies);
        }
        // Steps are numbered from 1, both for the progress sheet and for the plain loop.
        auto etape = [&](int i) {
            if (pagination)
                PaginerEtat(i);
            else
                ImprimerEtatSelectionne(i);
        };
        bool annule = false;
        if (AvecProgression) {
            FProgression->SetAnnuler(false);
            FProgression->SetTexte(FTexteOrgProgression);
            FProgression->SetValeurMaxi(maximum);
            std::exception_ptr erreur;
            // An exception is kept and the sheet told to stop, so that it does not travel through
            // the sheet's own loop. It is thrown again once Executer has returned.
            FProgression->SurIncrementationValeur = [&](TFeuilleProgression *P) {
                try {
                    etape(P->Valeur());
                } catch (...) {
                    erreur = std::current_exception();
                    P->SetAnnuler(true);
                }
            };
            FProgression->Executer();
            // The handler refers to local variables of this method, so it must not outlive this
            // block.
            FProgression->SurIncrementationValeur = nullptr;
            // Tested before the cancel flag, which the failure also sets; otherwise an error would
            // be reported as a cancellation by the user.
            if (erreur) {
                if (peripherique)
                    Peripheriques::AnnulerImpression(Destination);
                std::rethrow_exception(erreur);
            }
            annule = FProgression->Annuler();
        } else {
            try {
                for (int i = 1; i <= maximum; ++i)
                    etape(i);
            } catch (...) {
                // The failure may come before the device has started a job, in which case there is
                // nothing to cancel.
                if (peripherique && Peripheriques::ImpressionEnCours(Destination))
                    Peripheriques::AnnulerImpression(Destination);
                throw;
            }
        }
        if (annule) {
            if (peripherique)
                Peripheriques::AnnulerImpression(Destination);
            resultat = riImpressionAnnulee;
        } else {
            // Each copy is closed as a job of its own. When documents go to separate PDF files,
            // the last one has already been closed, hence the test for a job in progress.
            if (peripherique && Peripheriques::ImpressionEnCours(Destination))
                Peripheriques::TerminerImpression(Destination);
            resultat = riDocImprimes;
        }
    }
    // The documents still carry the output destination at this point, since retour acts only on
    // return. A failed run does not reach this call.
    if (SurApresImprimerLesEtats)
        SurApresImprimerLesEtats(this, Destination);
    return resultat;
}

void TFormPrev::ImprimerEtatSelectionne(int Rang)
{
    int index = -1;
    // The rank counts selected documents only, because ++n is evaluated just for those. With the
    // second and third documents selected, rank 2 stops at index 2. A rank beyond the selection
    // finds nothing and returns.
    for (int i = 0, n = 0; i < FListeImpressionMQT.Count(); ++i)
        if (FListeImpressionMQT.LImprimerEtat(i) && ++n == Rang) {
            index = i;
            break;
        }
    if (index < 0)
        return;
    const bool dissocier = ChoixAutoImpression.Contains(cuiPDF) && DissocierLesDocumentsPDF;
    TPeripheriquePDF &pdf = Peripheriques::PDF();
    if (dissocier) {
        const QString dossier = FichierTemporaire(RepertoirePDF);
        // The folder is made once, on the first rank, and serves the following ones.
        if (Rang == 1)
            QDir().mkpath(dossier);
        // The rank in front keeps two documents of the same name apart, as in "1-bilan.pdf" and
        // "2-bilan.pdf".
        pdf.FichierSortie = u"%1/%2-%3.pdf"_s.arg(dossier).arg(Rang).arg(
            QELFichier::SupprimerCaracteresInterdit(QFileInfo(NomEtats.value(index)).fileName()));
        // Starts again from the dialog's password for each file, so one chosen by the handler for
        // a document does not pass to the next.
        QString motDePasse = FFormChoixEtats->MotDePasse();
        if (SurDefinirMotDePasse)
            SurDefinirMotDePasse(this, QFileInfo(pdf.FichierSortie).fileName(), motDePasse);
        DefinirMotDePassePDF(motDePasse);
    }
    AfficherEtat(index, true);
    if (dissocier) {
        // Closing the job here ends this file, so that the next document starts a new one. The
        // file is recorded under the document's index in the list, not its rank.
        Peripheriques::TerminerImpression(FListeImpressionMQT.LElements(index).IMQT->DestImp);
        FFichiersPDFDissocies.insert(index, pdf.FichierSortie);
    }
}

void TFormPrev::PaginerEtat(int Numero)
{
    // The step number starts at 1 and the list index at 0. Displaying the document with the
    // destination at diNeant is what runs it for the page count.
    AfficherEtat(Numero - 1, true);
}
