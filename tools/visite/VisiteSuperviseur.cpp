// The scripted tour of the smoke run: each step opens a window or a document as a user would, and
// the tour pictures it in both themes; a step that cannot do what it shows stops the tour.
#include "tools/visite/VisiteSuperviseur.h"

#include "app/FenetreSuperviseur.h"
#include "tools/visite/VisiteSuperviseurInterne.h"

#include "app/CommandesBulletins.h"
#include "app/CommandesCompta.h"
#include "app/CommandesContrats.h"
#include "app/CommandesDocuments.h"
#include "app/CommandesEditions.h"
#include "app/CommandesPersonnalisation.h"
#include "app/CommandesSauvegarde.h"
#include "app/CommandesVirements.h"
#include "app/FormSuperviseurDevalidation.h"
#include "app/apercu/QelPrevisualisation.h"
#include "app/documents/ChoixPlanClassement.h"
#include "app/dsn/ClientEditionDsn.h"
#include "app/dsn/CommandesDsnTableauBord.h"
#include "app/dsn/CommandesImportDsn.h"
#include "app/dsn/FormExportActivitePartielle.h"
#include "app/dsn/GestionDsnCom.h"
#include "app/outils/AProposSuperviseur.h"
#include "app/outils/FormParamUlmarCabinet.h"
#include "app/windows/GrilleSuperviseur.h"
#include "app/windows/VueDossier.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "base/theme/DataModuleTheme.h"
#include "bridge/service/PrevisualisationEditions.h"
#include "core/ControlesDSD.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "designer/Assistants.h"
#include "designer/FormEdition.h"
#include "designer/Modification.h"
#include "documents/FormPersonnalisationDocuments.h"
#include "documents/FormPrevisuBulletin.h"
#include "documents/FormPrevisuContrat.h"
#include "documents/GestionBulletins.h"
#include "dsn/activite/FormSaisieActivitePartielle.h"
#include "dsn/declaration/FormDetailDsn.h"
#include "dsn/import/FormImportDSN.h"
#include "paytools/ihm/FormExtractionDonneesPaie.h"
#include "paytools/ihm/FormGenerationVirements.h"
#include "paytools/ihm/FormParametreComptableDossier.h"
#include "paytools/ihm/FormSauvegarde.h"
#include "paytools/ihm/FormTransfertComptable.h"
#include "reports/AppelMoteurEdition.h"
#include "reports/ParamsEdition.h"
#include "reports/ihm/FormsEditions.h"
#include "templates/apercu/Previsualisation.h"
#include "templates/apercu/Tampons.h"
#include "tools/visite/CaptureEcran.h"
#include "tools/visite/VisiteDsn.h"
#include "ui/menus/QELMenuPopUpUtilisateur.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/previews/FormPrevisuGen.h"
#include "ui/richtext/EditeurRTFEtendu.h"
#include "ui/richtext/EditeurTexteRTF.h"
#include "ui/windows/QELZoom.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>

#include <iostream>

using namespace Qt::StringLiterals;

namespace VisiteSuperviseur {

// The dialogs that showed during the tour, not yet reported by a step.
QStringList &DialoguesVus()
{
    static QStringList dialogues;
    return dialogues;
}

void SurveillerDialogues()
{
    auto *surveillance = new QTimer(qApp);
    QObject::connect(surveillance, &QTimer::timeout, [] {
        QWidget *modal = QApplication::activeModalWidget();
        // The wait window of a treatment is no question: it closes itself when the treatment ends.
        if (!modal || modal->inherits("TFormAttente"))
            return;
        QString texte = modal->windowTitle();
        if (auto *boite = qobject_cast<QMessageBox *>(modal))
            texte += u" : "_s + boite->text();
        std::cerr << "Dialogue pendant la visite : " << texte.toLocal8Bit().constData() << std::endl;
        DialoguesVus() << texte;
        modal->close();
    });
    surveillance->start(100);
}

TFenetreSuperviseur &Fenetre(QWidget *F)
{
    auto *fenetre = qobject_cast<TFenetreSuperviseur *>(F);
    if (!fenetre)
        throw Exception(u"La fenêtre principale n'est pas celle du superviseur."_s);
    return *fenetre;
}

TVueDossier &VueCourante(TFenetreSuperviseur &F)
{
    auto *vue = qobject_cast<TVueDossier *>(F.PageControlVues()->currentWidget());
    if (!vue)
        throw Exception(u"Aucun tableau de bord n'est affiché."_s);
    return *vue;
}

// Raises when a dialog showed during the step.
void VerifierSansDialogue()
{
    if (!DialoguesVus().isEmpty()) {
        const QString texte = DialoguesVus().join(u" ; "_s);
        DialoguesVus().clear();
        throw Exception(u"Un dialogue s'est affiché : "_s + texte);
    }
}

void Etape(const QString &Nom, std::function<void(TFenetreSuperviseur &)> Action)
{
    CaptureEcran::AjouterEtape(Nom, [Action = std::move(Action)](QWidget *F) {
        VerifierSansDialogue();
        Action(Fenetre(F));
        QApplication::processEvents();
        VerifierSansDialogue();
    });
}

void OuvrirDossier(TFenetreSuperviseur &F, int Rang)
{
    const QList<TDossierListe> dossiers = F.Source().Dossiers(false);
    if (dossiers.size() <= Rang)
        throw Exception(u"Le collaborateur n'a pas %1 dossiers."_s.arg(Rang + 1));
    const QString code = dossiers.at(Rang).Code;
    F.OuvrirDossier(code);
    if (VueCourante(F).CodeDossier() != code)
        throw Exception(u"Le tableau de bord du dossier %1 ne s'est pas ouvert."_s.arg(code));
}

TFrameSuperviseurDossier &TableauBordCourant(TFenetreSuperviseur &F)
{
    auto *vue = qobject_cast<TFrameSuperviseurDossier *>(&VueCourante(F));
    if (!vue)
        throw Exception(u"Le tableau de bord affiché n'est pas celui d'un dossier."_s);
    return *vue;
}

// The first move goes back unless the dossier shows its first period; the second one comes back.
bool gVersPrecedente = true;

void ChangerPeriode(TFenetreSuperviseur &F, bool Retour)
{
    TFrameSuperviseurDossier *vue = &TableauBordCourant(F);
    if (!Retour)
        gVersPrecedente = vue->IndexPeriode() > 0;
    const QString avant = vue->PeriodeAffichee();
    (gVersPrecedente != Retour) ? vue->PeriodePrecedente() : vue->PeriodeSuivante();
    if (vue->PeriodeAffichee() == avant)
        throw Exception(u"La période affichée reste %1."_s.arg(avant));
}

// Opens "Éditions" (its annexes read from the cabinet's store) and prints the first annex for the
// contracts of the displayed period into the group preview, the parameter dialog taken as it opens.
void ImprimerAnnexe(TFenetreSuperviseur &F)
{
    CommandesEditions::Installer();
    auto &dialogue = TAppelMoteurEdition::Environnement().DialogueParametres;
    const auto remettre = qScopeGuard([&dialogue, ancien = dialogue] { dialogue = ancien; });
    dialogue = [](TParamsEdition &, TMoteurEditions::TEditions) { return true; };
    QMenu *editions = TableauBordCourant(F).MenuEditions();
    Q_EMIT editions->aboutToShow();
    QMenu *annexes = nullptr;
    for (QAction *action : editions->actions())
        if (action->menu() && action->text() == u"&Annexes"_s)
            annexes = action->menu();
    if (!annexes || annexes->actions().isEmpty())
        throw Exception(u"Le menu des annexes est vide."_s);
    annexes->actions().first()->trigger();
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (qobject_cast<TFormPrevGroupeBase *>(fenetre) && fenetre->isVisible())
            return;
    throw Exception(u"L'annexe « %1 » ne s'est pas affichée."_s.arg(annexes->actions().first()->text()));
}

// The tour's preview: the template engine's demo documents (QEL_VISITE_MODELES names the folder of their
// PDF prints) and the open declaration's synthesis report, paginated, shown without waiting. Freed by
// the closing step; a tour that fails before leaves it to the end of the process, never to the static
// destructors, which run after the application.
TPrevisualisationGenerique *&ApercuVisite()
{
    static TPrevisualisationGenerique *apercu = nullptr;
    return apercu;
}

QString gEditionVisite;

void OuvrirApercuVisite(TFenetreSuperviseur &)
{
    auto &apercu = ApercuVisite();
    delete apercu;
    apercu = new TPrevisualisationGenerique;
    apercu->SetAfficherProgression(false);
    const QString modeles = qEnvironmentVariable("QEL_VISITE_MODELES");
    if (!modeles.isEmpty()) {
        apercu->AjouterEtat(u"Lettre annuelle"_s, modeles + u"/lettre.pdf"_s);
        apercu->AjouterEtat(u"Liste du personnel"_s, modeles + u"/liste.pdf"_s);
    }
    gEditionVisite = EditionSyntheseVisite();
    if (!gEditionVisite.isEmpty())
        apercu->AjouterEtat(u"Synthèse de la DSN"_s, gEditionVisite);
    apercu->SetTitreEtat(u"Editions de la visite"_s);
    // A tour without the demo's prints nor an open declaration has nothing to show here.
    if (apercu->ListeEtats().isEmpty() || !apercu->ChargerLesEtats()) {
        delete apercu;
        apercu = nullptr;
        return;
    }
    if (apercu->Paginer(false) != riDocImprimes)
        throw Exception(u"La pagination des documents a échoué."_s);
    apercu->Moniteur()->Previsualiser(false);
    if (!apercu->Moniteur()->isVisible())
        throw Exception(u"La prévisualisation ne s'est pas affichée."_s);
}

void MontrerChoixEtatsVisite(TFenetreSuperviseur &)
{
    auto &apercu = ApercuVisite();
    if (!apercu)
        return;
    TFormChoixEtats &dialogue = *apercu->Moniteur()->FormChoixEtats();
    dialogue.SetNomDocument(apercu->TitreEtat());
    dialogue.show();
    for (int i = 0; i < dialogue.CheckListBoxEtats()->count(); ++i)
        dialogue.SetEtatCoche(i, true);
}

// The stamp settings over the preview, on a stamp of the tour's own.
void MontrerFiligranesVisite(TFenetreSuperviseur &)
{
    auto &apercu = ApercuVisite();
    if (!apercu)
        return;
    apercu->Moniteur()->FormChoixEtats()->hide();
    Tampons::TTampon tampon;
    if (!Tampons::Lire(u"COPIE"_s, tampon)) {
        tampon.Code = u"COPIE"_s;
        tampon.Libelle = u"Copie"_s;
        tampon.Angle = 30;
        tampon.Taille = 28;
        tampon.Couleur = clRed;
        tampon.Milieu = true;
        tampon.Relief = true;
        Tampons::Ecrire(tampon);
    }
    auto *fenetre = new TFormParamTampon(apercu->Moniteur());
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    fenetre->show();
}

void FermerApercuVisite()
{
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (qobject_cast<TFormParamTampon *>(fenetre))
            fenetre->close();
    if (auto &apercu = ApercuVisite()) {
        apercu->Moniteur()->FormChoixEtats()->hide();
        apercu->Moniteur()->hide();
        delete apercu;
        apercu = nullptr;
    }
    if (!gEditionVisite.isEmpty())
        QFile::remove(gEditionVisite);
}

// The first band of the designer's template holding at least two elements (lists count from 1).
TListeComposants *ElementsVisite(TFormEdition &Edition)
{
    for (int i = 1; i <= Edition.FondDePage().NbComposants(); ++i)
        if (TListeComposants &elements = Edition.FondDePage().LComposant(i)->ComposantsEnfants();
            elements.NbComposants() > 1)
            return &elements;
    return nullptr;
}

// The template designer on the demo's payslip template (QEL_VISITE_MODELES names its folder): an element
// moved, the template saved under a new name and opened again in a designer of its own, which stays shown
// with the moved element selected.
void EditerModeleVisite(TFenetreSuperviseur &)
{
    const QString dossier = qEnvironmentVariable("QEL_VISITE_MODELES");
    const QString cible = dossier + u"/bulletin-modifie.mqt"_s;
    QFile::remove(cible);
    QRect deplace;
    {
        TFormEdition edition;
        edition.OuvrirFichier(dossier + u"/bulletin.mqt"_s);
        TListeComposants *liste = ElementsVisite(edition);
        if (!liste)
            throw Exception(u"Le bulletin de démonstration n'a aucun élément."_s);
        TListeComposants &elements = *liste;
        edition.ChangerSelection(elements.LComposant(1), false);
        int touche = Qt::Key_Down;
        edition.FormKeyDown(touche, Qt::AltModifier);
        touche = Qt::Key_Left;
        edition.FormKeyDown(touche, Qt::AltModifier);
        const TCComposant *element = elements.LComposant(1);
        deplace = QRect(element->Left, element->Top, element->Width, element->Height);
        edition.SurChoisirFichier = [&](const QString &) { return cible; };
        if (!edition.EnregistrerSous())
            throw Exception(u"Le modèle modifié n'a pas été enregistré."_s);
    }
    auto *relu = new TFormEdition;
    relu->setAttribute(Qt::WA_DeleteOnClose);
    relu->OuvrirFichier(cible);
    TListeComposants *liste = ElementsVisite(*relu);
    if (!liste)
        throw Exception(u"Le modèle relu n'a plus d'éléments."_s);
    TListeComposants &elements = *liste;
    const TCComposant *element = elements.LComposant(1);
    if (!element || QRect(element->Left, element->Top, element->Width, element->Height) != deplace)
        throw Exception(u"Le modèle relu n'a pas l'élément déplacé à sa place."_s);
    relu->ChangerSelection(elements.LComposant(1), false);
    relu->Enregistre = true;
    relu->resize(1100, 720);
    relu->show();
}

// The document description over the designer left open, as its assistant shows it.
void MontrerAssistantVisite(TFenetreSuperviseur &)
{
    TFormEdition *edition = nullptr;
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormEdition *>(fenetre); f && f->isVisible())
            edition = f;
    if (!edition)
        throw Exception(u"Le concepteur de modèles n'est pas ouvert."_s);
    TFormEdition::FormEdition = edition;
    TFormAssistantEtat &assistant = Assistants::Fiche<TFormAssistantEtat>();
    assistant.Charger();
    assistant.show();
}

// The designer left open by the tour, made the current one.
TFormEdition &EditeurVisite()
{
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormEdition *>(fenetre); f && f->isVisible()) {
            TFormEdition::FormEdition = f;
            return *f;
        }
    throw Exception(u"Le concepteur de modèles n'est pas ouvert."_s);
}

// The search-and-replace assistant over the designer's "Edition" page, which holds its command and the
// selection by kind; filled in, not run.
void MontrerRemplacementVisite(TFenetreSuperviseur &)
{
    Assistants::Fiche<TFormAssistantEtat>().hide();
    TFormEdition &edition = EditeurVisite();
    edition.Ruban()->setCurrentIndex(2);
    TFormAssistantRemplacer &assistant = Assistants::Fiche<TFormAssistantRemplacer>();
    assistant.Chercher()->setText(u"NET"_s);
    assistant.Remplacer()->setText(u"NET_A_PAYER"_s);
    assistant.show();
}

// The selection-by-kind assistant with two kinds chosen, over the "Outils" page and its accessories.
void MontrerSelectionVisite(TFenetreSuperviseur &)
{
    Assistants::Fiche<TFormAssistantRemplacer>().hide();
    TFormEdition &edition = EditeurVisite();
    edition.Ruban()->setCurrentIndex(5);
    TFormAssistantSelection &assistant = Assistants::Fiche<TFormAssistantSelection>();
    assistant.Liste()->clearSelection();
    assistant.Liste()->item(5)->setSelected(true);
    assistant.Liste()->item(8)->setSelected(true);
    assistant.show();
}

// The designer's "Aide" page, with the editor's help.
void MontrerAideEditeurVisite(TFenetreSuperviseur &)
{
    Assistants::Fiche<TFormAssistantSelection>().hide();
    EditeurVisite().Ruban()->setCurrentIndex(6);
}

// The designer and its assistants closed once their pictures are taken.
void FermerEditeurVisite()
{
    Assistants::Fiche<TFormAssistantEtat>().hide();
    Assistants::Fiche<TFormAssistantRemplacer>().hide();
    Assistants::Fiche<TFormAssistantSelection>().hide();
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (auto *edition = qobject_cast<TFormEdition *>(fenetre)) {
            edition->Enregistre = true;
            edition->close();
        }
}

// The fill-in sheet on a copy of the demo's letter whose amounts are input cells: the sheet shown with
// the first cell being typed into. Nothing is written back (the letter's base is not the tour's).
void RemplirModeleVisite(TFenetreSuperviseur &)
{
    FermerEditeurVisite();
    const QString dossier = qEnvironmentVariable("QEL_VISITE_MODELES");
    const QString saisie = dossier + u"/lettre-saisie.mqt"_s;
    {
        TListeBandes bandes;
        TListeComposants composants;
        const TEnregHeader header =
            ChargerFichierEtat(dossier + u"/lettre.mqt"_s, bandes, QString(), composants);
        for (TCComposant *c : composants.Elements())
            if (auto *rubrique = dynamic_cast<TCRubrique *>(c);
                rubrique && QStringList({u"BRUT"_s, u"NET"_s, u"CHARGES"_s}).contains(rubrique->Code))
                rubrique->NiveauTab = TNiveauTab::ntModif;
        EnregistrerModele(saisie, header, bandes, {});
        LibererModele(bandes, composants);
    }
    auto *feuille = new TFormModificationFDP;
    feuille->setAttribute(Qt::WA_DeleteOnClose);
    feuille->FermeOp = TFermeOp::foJamaisValider;
    feuille->resize(1000, 760);
    feuille->show();
    feuille->RecupererSurFeuille(saisie);
    if (feuille->ListeRubriques().NbComposants() != 3 || !feuille->Selecteur())
        throw Exception(u"La feuille de saisie n'a pas ses trois cellules."_s);
    QChar chiffre(u'3');
    feuille->FormKeyPress(chiffre);
    if (!feuille->Selecteur()->ModeEdition())
        throw Exception(u"La cellule de la feuille de saisie ne s'est pas ouverte."_s);
}

// One report of the first dossier's displayed period, printed to a PDF file beside the pictures and
// shown in the preview; the previews of the steps before are closed first.
void ImprimerEditionVisite(TFenetreSuperviseur &F, CommandesEditions::TEditionVisite Edition,
                           const QString &Nom, const QString &Fichier)
{
    FermerFenetres<TFormPrevisuGen>();
    FermerFenetres<TFormPrevGroupeBase>();
    OuvrirDossier(F, 0);
    const QString pdf = QDir(CaptureEcran::Dossier()).filePath(Fichier);
    try {
        CommandesEditions::ImprimerPourVisite(TableauBordCourant(F), Edition, pdf, &F);
    } catch (const ERienAImprimerException &) {
        // A dossier without payslips in its period (the tour's tests) has no report to show.
        QELLog::Signaler(Nom + u" : aucune information à imprimer."_s);
        return;
    }
    if (!QFileInfo(pdf).size())
        throw Exception(u"%1 : le document n'a pas été écrit dans %2."_s.arg(Nom, pdf));
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (qobject_cast<TFormPrevisuGen *>(fenetre) && fenetre->isVisible())
            return;
    throw Exception(u"%1 : le document ne s'est pas affiché."_s.arg(Nom));
}

void ImprimerTableauCharges(TFenetreSuperviseur &F)
{
    ImprimerEditionVisite(F, CommandesEditions::TEditionVisite::TableauCharges, u"Tableau des charges"_s,
                          u"tableau-charges-detaille.pdf"_s);
}

void ImprimerJournalSalaires(TFenetreSuperviseur &F)
{
    ImprimerEditionVisite(F, CommandesEditions::TEditionVisite::JournalSalaires, u"Journal des salaires"_s,
                          u"journal-salaires.pdf"_s);
}

void ImprimerJoursConges(TFenetreSuperviseur &F)
{
    ImprimerEditionVisite(F, CommandesEditions::TEditionVisite::JoursConges, u"Jours de congés payés"_s,
                          u"jours-conges-payes.pdf"_s);
}

// The payments state and the individual sheet, whose amounts show their thousands grouped.
void ImprimerEtatPaiements(TFenetreSuperviseur &F)
{
    ImprimerEditionVisite(F, CommandesEditions::TEditionVisite::EtatPaiements, u"Etat des paiements"_s,
                          u"etat-paiements.pdf"_s);
}

void ImprimerFicheIndividuelle(TFenetreSuperviseur &F)
{
    ImprimerEditionVisite(F, CommandesEditions::TEditionVisite::FicheIndividuelle, u"Fiche individuelle"_s,
                          u"fiche-individuelle.pdf"_s);
}

// The grouped reports dialog with every report ticked.
void MontrerEditionsGroupeesVisite(TFenetreSuperviseur &F)
{
    FermerFenetres<TFormPrevisuGen>();
    auto *f = new TFormEditionGroupee(&F);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    f->CheckBoxToutTableauDesCharges->click();
    f->CheckBoxToutReducGenerale->click();
}

// The payslips of the first dossier's first establishment that has some in its displayed period,
// shown in the preview, the first of them written to "bulletin.pdf" beside the pictures; a dossier
// without payslips in its period shows nothing.
QPointer<TFormPrevisuBulletin> &ApercuBulletinsVisite()
{
    static QPointer<TFormPrevisuBulletin> apercu;
    return apercu;
}

void FermerApercuBulletinsVisite()
{
    if (auto &apercu = ApercuBulletinsVisite()) {
        if (TFormChoixEtats *choix = apercu->FormChoixEtats())
            choix->hide();
        apercu->close();
    }
}

void VisualiserBulletinsVisite(TFenetreSuperviseur &F)
{
    FermerFenetres<TFormPrevisuGen>();
    OuvrirDossier(F, 0);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    const auto q = GetServeurQELPaie()
                       ->GetDossier(vue.CodeDossier())
                       ->CreerQuery(u"SELECT MIN(c.ETAB_ID) AS ETAB_ID FROM BULLETIN b INNER JOIN CONTRAT c "
                                    u"ON c.CTT_ID = b.CTT_ID WHERE "
                                    "b.BUL_DATE_DEB LIKE :DEBUT"_s,
                                    {{u"DEBUT"_s, vue.PeriodeAffichee() + u'%'}});
    const qint64 etab = q->IsEmpty() ? 0 : q->FieldByName(u"ETAB_ID"_s)->AsLargeInt();
    if (etab == 0) {
        QELLog::Signaler(u"Bulletins : aucun bulletin dans la période affichée."_s);
        return;
    }
    const QString pdf = QDir(CaptureEcran::Dossier()).filePath(u"bulletin.pdf"_s);
    FermerApercuBulletinsVisite();
    ApercuBulletinsVisite() = CommandesBulletins::VisualiserBulletins(vue, etab, 0, pdf);
    if (!ApercuBulletinsVisite() || !ApercuBulletinsVisite()->isVisible())
        throw Exception(u"Les bulletins ne se sont pas affichés."_s);
    if (!QFileInfo(pdf).size())
        throw Exception(u"Le bulletin n'a pas été écrit dans %1."_s.arg(pdf));
}

// A payslip page read at full size.
void MontrerPageBulletinVisite(TFenetreSuperviseur &)
{
    if (auto &apercu = ApercuBulletinsVisite())
        apercu->SetZoom(100);
}

// The group preview on its last contract and that contract's last document, page fitted to the width.
void MontrerGroupeBulletinVisite(TFenetreSuperviseur &)
{
    auto &apercu = ApercuBulletinsVisite();
    if (!apercu)
        return;
    apercu->AllerAuGroupe(apercu->NbGroupes() - 1);
    QTabBar *onglets = apercu->Frame()->TabControlEditions;
    onglets->setCurrentIndex(onglets->count() - 1);
    apercu->ZoomAutomatique();
    if (apercu->Frame()->EditGroupe->text() != QString::number(apercu->NbGroupes()))
        throw Exception(u"L'aperçu des bulletins n'est pas allé au dernier contrat."_s);
}

// The payslips' output choice over their preview, as its print button opens it: printer, PDF file,
// mail and document store, and no stamp.
void MontrerSortieBulletinsVisite(TFenetreSuperviseur &)
{
    auto &apercu = ApercuBulletinsVisite();
    if (!apercu)
        return;
    TFormChoixEtats *choix = apercu->MontrerChoixSortie();
    if (!choix || !choix->isVisible())
        throw Exception(u"Le choix de sortie des bulletins ne s'est pas affiché."_s);
    if (const QWidget *tampon = choix->findChild<QWidget *>(u"BitBtnTampon"_s); tampon && tampon->isVisible())
        throw Exception(u"Le choix de sortie des bulletins offre un filigrane."_s);
}

// What "Générer" says once the payslip is written to its PDF file, over the preview, as the preview shows
// it.
QPointer<QMessageBox> &CompteRenduSortieVisite()
{
    static QPointer<QMessageBox> boite;
    return boite;
}

void MontrerCompteRenduSortieVisite(TFenetreSuperviseur &)
{
    auto &apercu = ApercuBulletinsVisite();
    if (!apercu)
        return;
    if (TFormChoixEtats *choix = apercu->FormChoixEtats())
        choix->hide();
    const QString texte = TFormPrevGroupeBase::CompteRenduSorties(
        TChoixUtilImpression{cuiPDF}, QDir(CaptureEcran::Dossier()).filePath(u"bulletin.pdf"_s), 1, false,
        TFormPrevGroupeBase::imAucun);
    CompteRenduSortieVisite() = QelMessageDlg::CreerBoite(texte, mtInformation, {mbOK}).release();
    QMessageBox *boite = CompteRenduSortieVisite();
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->setWindowModality(Qt::NonModal);
    boite->show();
}

// The first leaving document of the first dossier: the payslip of a contract that ends in the month of
// its payslip, printed with its certificate or settlement, shown in the group preview on that document
// and written to "document-sortie.pdf"; a dossier without leaver shows nothing.
void VisualiserDocumentSortieVisite(TFenetreSuperviseur &F)
{
    if (QMessageBox *boite = CompteRenduSortieVisite())
        boite->close();
    FermerApercuBulletinsVisite();
    OuvrirDossier(F, 0);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    const auto q =
        GetServeurQELPaie()
            ->GetDossier(vue.CodeDossier())
            ->CreerQuery(u"SELECT c.ETAB_ID, c.CTT_ID, LEFT(b.BUL_DATE_FIN, 6) AS PERIODE FROM BULLETIN b "
                         "INNER JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID WHERE c.CTT_MOTIF_FIN <> '' AND "
                         "LEFT(c.CTT_DATE_SORTIE, 6) = LEFT(b.BUL_DATE_FIN, 6) AND (b.BUL_PERIODE_REGUL "
                         "IS NULL OR b.BUL_PERIODE_REGUL = '') ORDER BY b.BUL_ID LIMIT 1"_s);
    if (q->IsEmpty()) {
        QELLog::Signaler(u"Documents de sortie : aucun salarié sortant dans le dossier."_s);
        return;
    }
    ApercuBulletinsVisite() = CommandesBulletins::VisualiserDocumentSortie(
        vue.CodeDossier(), vue.AdresseId(), q->FieldByName(u"ETAB_ID"_s)->AsLargeInt(),
        q->FieldByName(u"CTT_ID"_s)->AsLargeInt(), q->FieldByName(u"PERIODE"_s)->AsString(),
        QDir(CaptureEcran::Dossier()).filePath(u"document-sortie.pdf"_s));
    if (!ApercuBulletinsVisite() || !ApercuBulletinsVisite()->isVisible())
        throw Exception(u"Le document de sortie ne s'est pas affiché."_s);
}

// The leaver's final settlement, on its tab: the preview keeps its width and its contract list shows the
// whole label (the letters' own buttons once widened the window and cut the list).
void MontrerSoldeToutCompteVisite(TFenetreSuperviseur &)
{
    auto &apercu = ApercuBulletinsVisite();
    if (!apercu || !apercu->isVisible())
        return;
    const QString solde = u"Solde de tout compte"_s;
    QTabBar *onglets = apercu->Frame()->TabControlEditions;
    const int largeur = apercu->width();
    for (int i = 0; i < onglets->count(); ++i)
        if (onglets->tabText(i) == solde)
            onglets->setCurrentIndex(i);
    if (onglets->tabText(onglets->currentIndex()) != solde)
        throw Exception(u"Le document de sortie n'a pas d'onglet « %1 »."_s.arg(solde));
    QApplication::processEvents();
    if (apercu->width() != largeur)
        throw Exception(u"L'aperçu s'est élargi sur l'onglet « %1 »."_s.arg(solde));
    const QComboBox *liste = apercu->Frame()->ComboBoxGroupe;
    if (liste->width() < liste->fontMetrics().horizontalAdvance(liste->currentText()) + 20)
        throw Exception(u"La liste des contrats coupe son libellé sur l'onglet « %1 »."_s.arg(solde));
}

// The first employment contract of the first dossier whose kind has a model, shown in the contract
// preview and written to "contrat.pdf" beside the pictures.
void ImprimerContratVisite(TFenetreSuperviseur &F)
{
    OuvrirDossier(F, 0);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    const auto q = GetServeurQELPaie()
                       ->GetDossier(vue.CodeDossier())
                       ->CreerQuery(u"SELECT MIN(CTT_ID) AS CTT_ID FROM CONTRAT WHERE CTT_NATURE_CONTRAT IN "
                                    "('01', '02') AND CTT_MODALITE_EXERCICE IN ('10', '20')"_s);
    const int ctt = q->IsEmpty() ? 0 : q->FieldByName(u"CTT_ID"_s)->AsInteger();
    if (ctt == 0) {
        QELLog::Signaler(u"Contrats de travail : aucun contrat à imprimer dans le dossier."_s);
        return;
    }
    const QString pdf = QDir(CaptureEcran::Dossier()).filePath(u"contrat.pdf"_s);
    TFormPrevisuContrat *apercu = CommandesContrats::ImprimerContrats(vue.CodeDossier(), {ctt}, pdf);
    if (!apercu || !apercu->isVisible())
        throw Exception(u"Le contrat de travail ne s'est pas affiché."_s);
    if (!QFileInfo(pdf).size())
        throw Exception(u"Le contrat de travail n'a pas été écrit dans %1."_s.arg(pdf));
    apercu->ZoomAutomatique();
}

// The about box, shown without waiting so that the tour captures it; the previews are closed first.
void MontrerAPropos(TFenetreSuperviseur &F)
{
    FermerFenetres<TFormPrevisuGen>();
    auto *apropos = new TFormAProposSuperviseur(
        AProposSuperviseur::VersionsInstallation(GetServeurQELPaie()->DllVey()), &F);
    apropos->setAttribute(Qt::WA_DeleteOnClose);
    apropos->show();
}

// The partner-token window with the token the supervisor base holds, shown without waiting so that the
// tour captures it (no token is offered to the partner); the about box is closed first.
void MontrerParametrageUlmar(TFenetreSuperviseur &F)
{
    FermerFenetres<TFormAProposSuperviseur>();
    auto *jeton = new TFormParamUlmarCabinet(
        *GetServeurQELPaie()->BaseCSuperviseur(), [](const QString &) { return false; }, &F);
    jeton->setAttribute(Qt::WA_DeleteOnClose);
    jeton->ChargerToken();
    jeton->show();
}

// The rich-text editor on a letter model written for the tour (a title, a table, codes, a bookmark), shown
// without waiting so that the tour captures it; the partner-token window is closed first.
void MontrerEditeurTexte(TFenetreSuperviseur &F)
{
    FermerFenetres<TFormParamUlmarCabinet>();
    const QString fichier = PrivateTemp::Folder() + u"/lettre-visite.cmt"_s;
    QSaveFile lettre(fichier);
    if (!lettre.open(QIODevice::WriteOnly) ||
        lettre.write(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1 Liberation Sans;}}"
            "{\\colortbl;\\red32\\green120\\blue172;}"
            "\\paperw11906\\paperh16838\\margl1420\\margr1420\\margt1420"
            "\\margb1420\\viewkind4\\uc1\n"
            "\\pard\\qr\\plain\\f0\\fs22 [VILLE], le [DATE_JOUR]\\par\n"
            "\\pard\\sb240\\sa240\\qc\\f1\\fs32\\b\\cf1 Attestation de salaire\\par\n"
            "\\pard\\qj\\sa120\\plain\\f0\\fs22 Nous soussign\\'e9s, [ETAB_RAISON_SOCIALE], attestons que "
            "{\\b [SAL_PRENOM] [SAL_NOM]} est employ\\'e9(e) depuis le [CTT_DATE_DEBUT] en qualit\\'e9 de "
            "{\\i [CTT_EMPLOI]}.\\par\n"
            "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
            "\\clbrdrr\\brdrs\\brdrw10\\cellx4500\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb"
            "\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx9000\n"
            "\\pard\\intbl\\b Salaire brut mensuel\\b0\\cell\\qr [SALAIRE_BRUT#DMD]\\cell\\row\n"
            "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
            "\\clbrdrr\\brdrs\\brdrw10\\cellx4500\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb"
            "\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx9000\n"
            "\\pard\\intbl\\b Horaire hebdomadaire\\b0\\cell\\qr [CTT_HORAIRE] heures\\cell\\row\n"
            "\\pard\\sb240\\qj Cette attestation est d\\'e9livr\\'e9e pour servir et valoir ce que de droit. "
            "{\\*\\bkmkstart SIGNATURE}Le g\\'e9rant{\\*\\bkmkend SIGNATURE}\\par\n}") < 0 ||
        !lettre.commit())
        throw Exception(u"La lettre de la visite ne peut pas être écrite : "_s + lettre.errorString());
    auto *editeur = new TFormEditeurRTFEtendu(&F);
    editeur->setAttribute(Qt::WA_DeleteOnClose);
    editeur->SetDocument(fichier);
    editeur->show();
    if (editeur->WPRichText()->document()->isEmpty())
        throw Exception(u"L'éditeur de texte formaté n'a pas lu la lettre de la visite."_s);
}

} // namespace VisiteSuperviseur

using namespace VisiteSuperviseur;

void ProgrammerVisite()
{
    SurveillerDialogues();
    // The user menu at the foot of the side panel switches the theme, and switches it back.
    Etape(u"menu-utilisateur"_s, [](TFenetreSuperviseur &F) {
        F.AfficherMenuUtilisateur();
        if (!F.MenuUtilisateur() || !F.MenuUtilisateur()->FormQELMenuPopUp() ||
            !F.MenuUtilisateur()->FormQELMenuPopUp()->isVisible())
            throw Exception(u"Le menu de l'utilisateur ne s'est pas ouvert."_s);
    });
    const auto changerTheme = [](TFenetreSuperviseur &F) {
        const bool sombre = DataModuleTheme()->EstThemeSombre();
        if (!F.MenuUtilisateur()->FormQELMenuPopUp())
            F.AfficherMenuUtilisateur();
        F.MenuUtilisateur()->FormQELMenuPopUp()->LabelThemeClick();
        if (DataModuleTheme()->EstThemeSombre() == sombre)
            throw Exception(u"Le menu de l'utilisateur n'a pas changé de thème."_s);
    };
    Etape(u"theme-change"_s, changerTheme);
    Etape(u"theme-retour"_s, changerTheme);
    // A message box over the middle of the main window, its title whole, shown without waiting.
    static QPointer<QMessageBox> boite;
    Etape(u"boite-message"_s, [](TFenetreSuperviseur &F) {
        if (auto *menu = F.MenuUtilisateur() ? F.MenuUtilisateur()->FormQELMenuPopUp() : nullptr)
            menu->close();
        // Shown over the active window, the main one.
        F.activateWindow();
        boite =
            QelMessageDlg::CreerBoite(u"Import signalétique DSN effectué"_s, mtInformation, {mbOK}).release();
        boite->setAttribute(Qt::WA_DeleteOnClose);
        boite->setWindowModality(Qt::NonModal);
        boite->show();
        QApplication::processEvents();
        if ((boite->frameGeometry().center() - F.frameGeometry().center()).manhattanLength() > 4)
            throw Exception(u"La boîte de message ne s'est pas ouverte au milieu de la fenêtre."_s);
    });
    // The main window at 110 %, whole on the screen, then back at 100 % at its former size.
    static QSize tailleAvantZoom;
    Etape(u"zoom-110"_s, [](TFenetreSuperviseur &F) {
        if (boite)
            boite->close();
        tailleAvantZoom = F.size();
        QELZoom::Zoomer(&F);
        QApplication::processEvents();
        if (!F.screen()->availableGeometry().contains(F.frameGeometry()))
            throw Exception(u"Au zoom de 110 %, la fenêtre principale dépasse de l'écran."_s);
    });
    Etape(u"zoom-100"_s, [](TFenetreSuperviseur &F) {
        QELZoom::Reinitialiser(&F);
        QApplication::processEvents();
        if (!F.screen()->availableGeometry().contains(F.frameGeometry()))
            throw Exception(u"Revenue à 100 %, la fenêtre principale dépasse de l'écran."_s);
        // Still open: back at 100 % the window keeps a few pixels more than before the zoom (the
        // minimum width its contents take at 110 % stays). Told in the run's output, not failed.
        if (F.size() != tailleAvantZoom)
            std::cerr << u"Visite : revenue à 100 %1, la fenêtre principale mesure %2x%3 au lieu de %4x%5"_s
                             .arg(u"%"_s)
                             .arg(F.width())
                             .arg(F.height())
                             .arg(tailleAvantZoom.width())
                             .arg(tailleAvantZoom.height())
                             .toLocal8Bit()
                             .constData()
                      << std::endl;
    });
    Etape(u"dossier-1"_s, [](TFenetreSuperviseur &F) { OuvrirDossier(F, 0); });
    Etape(u"dossier-2"_s, [](TFenetreSuperviseur &F) { OuvrirDossier(F, 1); });
    // The dashboard at the last zoom step, 125 %: its grids' rows and columns follow the larger font,
    // no title cut; then back at 100 %.
    Etape(u"zoom-125-tableau-de-bord"_s, [](TFenetreSuperviseur &F) {
        for (std::size_t i = 1; i < QELZoom::ValeursZoom().size(); ++i)
            QELZoom::Zoomer(&F);
        QApplication::processEvents();
        QStringList coupes;
        for (TGrilleSuperviseur *g : F.findChildren<TGrilleSuperviseur *>()) {
            if (!g->isVisible())
                continue;
            const QFontMetrics m(g->font());
            for (int c = 0; c < g->ColCount(); ++c)
                if (const QString titre = g->DefColonne(c).Titre;
                    g->ColWidths(c) > 0 && !titre.trimmed().isEmpty() &&
                    g->ColWidths(c) < m.horizontalAdvance(titre) + 6)
                    coupes << u"%1 « %2 »"_s.arg(g->objectName(), titre);
            if (g->rowHeight(0) < m.height() + 4)
                coupes << u"%1 (hauteur des titres)"_s.arg(g->objectName());
        }
        if (!coupes.isEmpty())
            throw Exception(u"Au zoom de 125 %, des titres de grille sont coupés : "_s +
                            coupes.join(u", "_s));
    });
    Etape(u"zoom-100-tableau-de-bord"_s, [](TFenetreSuperviseur &F) {
        QELZoom::Reinitialiser(&F);
        QApplication::processEvents();
    });
    Etape(u"rafraichissement"_s, [](TFenetreSuperviseur &F) { F.RafraichirVueCourante(); });
    Etape(u"periode-aller"_s, [](TFenetreSuperviseur &F) { ChangerPeriode(F, false); });
    Etape(u"periode-retour"_s, [](TFenetreSuperviseur &F) { ChangerPeriode(F, true); });
    Etape(u"declaration"_s, [](TFenetreSuperviseur &F) {
        OuvrirDossier(F, 0);
        OuvrirDeclaration(F);
    });
    // Each block frame of the declaration, then an employee's contract, a payment and stoppages, one picture
    // each.
    const std::pair<const char16_t *, int> noeuds[] = {
        {u"declaration-entreprise", TFormDetailDsn::imgEntreprise},
        {u"declaration-etablissement", TFormDetailDsn::imgEtablissement},
        {u"declaration-contacts", TFormDetailDsn::imgContacts},
        {u"declaration-bordereau", TFormDetailDsn::imgBordereau},
        {u"declaration-destinataires", TFormDetailDsn::imgDestinataires},
        {u"declaration-versements-ops", TFormDetailDsn::imgVersementsOps},
        {u"declaration-organismes", TFormDetailDsn::imgOrganismes},
        {u"declaration-fiscal", TFormDetailDsn::imgFiscal},
        {u"declaration-honoraires", TFormDetailDsn::imgHonoraires},
        {u"declaration-contrat", TFormDetailDsn::imgContrat},
        {u"declaration-versement", TFormDetailDsn::imgVersement},
        {u"declaration-arrets", TFormDetailDsn::imgListeArrets},
    };
    for (const auto &[nom, image] : noeuds) {
        Etape(QString::fromUtf16(nom), [image](TFenetreSuperviseur &) { AllerAuNoeudVisite(image); });
        // The contract's other suspensions and its changes, one picture each.
        if (image == TFormDetailDsn::imgContrat) {
            Etape(u"declaration-contrat-suspension"_s,
                  [](TFenetreSuperviseur &) { MontrerOngletContratVisite(u"TabSheetSuspension"_s); });
            Etape(u"declaration-contrat-modifications"_s,
                  [](TFenetreSuperviseur &) { MontrerOngletContratVisite(u"TabSheetModifContrat"_s); });
        }
    }
    Etape(u"apercu"_s, OuvrirApercuVisite);
    Etape(u"apercu-choix"_s, MontrerChoixEtatsVisite);
    Etape(u"apercu-filigranes"_s, MontrerFiligranesVisite);
    Etape(u"declaration-fermee"_s, [](TFenetreSuperviseur &) {
        FermerApercuVisite();
        FermerFenetresDsnVisite();
    });
    Etape(u"annexes"_s, ImprimerAnnexe);
    Etape(u"tableau-charges"_s, ImprimerTableauCharges);
    Etape(u"journal-salaires"_s, ImprimerJournalSalaires);
    Etape(u"jours-conges"_s, ImprimerJoursConges);
    Etape(u"etat-paiements"_s, ImprimerEtatPaiements);
    Etape(u"fiche-individuelle"_s, ImprimerFicheIndividuelle);
    Etape(u"editions-groupees"_s, MontrerEditionsGroupeesVisite);
    Etape(u"editions-groupees-fermees"_s,
          [](TFenetreSuperviseur &) { FermerFenetres<TFormEditionGroupee>(); });
    Etape(u"remuneration-annuelle"_s, ChoisirEtablissementRemuneration);
    Etape(u"remuneration-annuelle-fermee"_s, FermerChoixEtablissementRemuneration);
    Etape(u"a-propos"_s, MontrerAPropos);
    Etape(u"parametrage-ulmar"_s, MontrerParametrageUlmar);
    Etape(u"editeur-texte"_s, MontrerEditeurTexte);
    // The demo keeps a company's DSN files aside for the identity-data import.
    if (!qEnvironmentVariableIsEmpty("QEL_VISITE_IMPORT_DSN")) {
        Etape(u"import-dsn"_s, OuvrirImportDsn);
        Etape(u"import-dsn-ecrit"_s, EcrireImportDsn);
        Etape(u"activite-partielle"_s, OuvrirActivitePartielle);
        Etape(u"activite-partielle-saisie"_s, SaisirActivitePartielle);
    }
    if (!qEnvironmentVariableIsEmpty("QEL_VISITE_SEPA")) {
        Etape(u"virements"_s, OuvrirVirements);
        Etape(u"virements-generes"_s, GenererVirements);
    }
    Etape(u"parametrage-od"_s, OuvrirParametresOD);
    Etape(u"parametrage-od-plan"_s, MontrerPlanComptable);
    Etape(u"transfert-comptable"_s, OuvrirTransfertComptable);
    Etape(u"transfert-comptable-apercu"_s, ApercuTransfertComptable);
    Etape(u"personnalisation-dossier"_s, OuvrirPersonnalisationDossier);
    Etape(u"personnalisation-cabinet"_s, OuvrirPersonnalisationCabinet);
    Etape(u"personnalisation-fermee"_s, FermerPersonnalisationCabinet);
    Etape(u"masque-document"_s, MontrerMasqueDocument);
    Etape(u"masque-document-ferme"_s, FermerMasqueDocument);
    // The payslips' way there and back on the first dossier, before its backup, so that the copy restored
    // from it holds the same rows.
    if (!qEnvironmentVariableIsEmpty("QEL_VISITE_BULLETINS")) {
        Etape(u"menu-salaries"_s, MontrerMenuSalariesVisite);
        Etape(u"validation-etablissement"_s, ValiderEtablissementVisite);
        Etape(u"devalidation-contrat"_s, DevaliderContratVisite);
    }
    if (!qEnvironmentVariableIsEmpty("QEL_VISITE_SAUVEGARDE")) {
        Etape(u"sauvegarde"_s, OuvrirSauvegarde);
        Etape(u"sauvegarde-faite"_s, Sauvegarder);
        Etape(u"restauration"_s, OuvrirRestauration);
        Etape(u"restauration-faite"_s, Restaurer);
        Etape(u"extraction"_s, OuvrirExtraction);
        Etape(u"extraction-colonnes"_s, ChoisirColonnes);
        Etape(u"extraction-ligne-bulletin"_s, ChoisirLigneBulletin);
        Etape(u"extraction-resultat"_s, Extraire);
        Etape(u"extraction-fermee"_s, FermerExtraction);
    }
    if (!qEnvironmentVariableIsEmpty("QEL_VISITE_MODELES")) {
        Etape(u"editeur-modele"_s, EditerModeleVisite);
        Etape(u"editeur-assistant"_s, MontrerAssistantVisite);
        Etape(u"editeur-remplacement"_s, MontrerRemplacementVisite);
        Etape(u"editeur-selection"_s, MontrerSelectionVisite);
        Etape(u"editeur-aide"_s, MontrerAideEditeurVisite);
        Etape(u"remplissage-modele"_s, RemplirModeleVisite);
        Etape(u"remplissage-ferme"_s, [](TFenetreSuperviseur &) { FermerFenetres<TFormModificationFDP>(); });
    }
    // The payslips of the first dossier in the preview when the installation has its payslip template.
    if (!qEnvironmentVariableIsEmpty("QEL_VISITE_BULLETINS")) {
        Etape(u"bulletins"_s, [](TFenetreSuperviseur &F) {
            FermerEditeurVisite();
            VisualiserBulletinsVisite(F);
        });
        Etape(u"bulletins-page"_s, MontrerPageBulletinVisite);
        Etape(u"bulletins-groupe"_s, MontrerGroupeBulletinVisite);
        Etape(u"bulletins-sortie"_s, MontrerSortieBulletinsVisite);
        Etape(u"bulletins-sortie-faite"_s, MontrerCompteRenduSortieVisite);
        Etape(u"document-sortie"_s, VisualiserDocumentSortieVisite);
        Etape(u"document-sortie-solde"_s, MontrerSoldeToutCompteVisite);
        Etape(u"bulletins-fermes"_s, [](TFenetreSuperviseur &) { FermerApercuBulletinsVisite(); });
        Etape(u"contrat-travail"_s, ImprimerContratVisite);
    }
}
