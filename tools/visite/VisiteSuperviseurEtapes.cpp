// The tour's steps over a dossier's work: its declarations, partial activity, transfers, accounting,
// backups and restores, data extraction, documents' settings and payslip validation.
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
#include "app/documents/FormChoixMasqueDocument.h"
#include "app/dsn/ClientEditionDsn.h"
#include "app/dsn/CommandesDsnTableauBord.h"
#include "app/dsn/CommandesImportDsn.h"
#include "app/dsn/FormExportActivitePartielle.h"
#include "app/dsn/GestionDsnCom.h"
#include "app/outils/AProposSuperviseur.h"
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
#include "documents/FormChoixBulletin.h"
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
#include "reports/ParamsEdition.h"
#include "reports/ihm/FormsEditions.h"
#include "templates/apercu/Previsualisation.h"
#include "templates/apercu/Tampons.h"
#include "tools/visite/CaptureEcran.h"
#include "tools/visite/VisiteDsn.h"
#include "ui/forms/ChoixEnreg.h"
#include "ui/grids/FormChoixListe.h"
#include "ui/menus/QELMenuPopUpUtilisateur.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/previews/FormPrevisuGen.h"
#include "ui/richtext/EditeurRTFEtendu.h"
#include "ui/richtext/EditeurTexteRTF.h"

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
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>

#include <iostream>

using namespace Qt::StringLiterals;

namespace VisiteSuperviseur {

// Opens, from the current dashboard's DSN grid, the first declaration that opens editable (a calculated or
// controlled record), in the displayed period or the one before. A dossier without one is left as it is
// and the log says so (the demo's smoke checks that its seeded declaration showed).
void OuvrirDeclaration(TFenetreSuperviseur &F)
{
    auto *vue = qobject_cast<TFrameSuperviseurDossier *>(&VueCourante(F));
    auto *commandes = vue ? vue->findChild<TCommandesDsnTableauBord *>() : nullptr;
    if (!commandes)
        throw Exception(u"Le tableau de bord n'a pas de commandes DSN."_s);
    for (int essai = 0; essai < 2; ++essai) {
        TGrilleDsn *g = vue->GrilleDsn();
        for (int l = 1; l <= g->NbLignesAffichees(); ++l) {
            const int etat = g->Valeur(u"ETAT"_s, l).toInt();
            if (g->Valeur(u"DSN_ID"_s, l).toLongLong() > 0 && etat >= 30 && etat <= 50) {
                DefinirFenetreDsnVisite(*TGestionDsnCom::GetInstance());
                commandes->OuvrirDsnLigne(l);
                AllerAuControleSalarieVisite();
                return;
            }
        }
        vue->PeriodePrecedente();
    }
    QELLog::Signaler(
        u"Visite : aucune déclaration calculée à ouvrir dans le dossier %1."_s.arg(vue->CodeDossier()));
}

// The identity-data import of the company whose DSN files the demo keeps aside (QEL_VISITE_IMPORT_DSN
// names their folder, named after the dossier): its dashboard opened, the import entry found enabled,
// the window shown with the files read and every establishment ticked and named.
QPointer<TFormImportDSN> gImport;

void OuvrirImportDsn(TFenetreSuperviseur &F)
{
    FermerFenetres<TFormEditeurRTFEtendu>();
    const QString dossier = qEnvironmentVariable("QEL_VISITE_IMPORT_DSN");
    const QString code = QDir(dossier).dirName();
    F.OuvrirDossier(code);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    if (vue.CodeDossier() != code)
        throw Exception(u"Le tableau de bord du dossier %1 ne s'est pas ouvert."_s.arg(code));
    Q_EMIT vue.MenuImportation()->aboutToShow();
    auto *entree = vue.MenuImportation()->findChild<QAction *>(u"ImportsignaltiqueDSN"_s);
    if (!entree)
        for (QAction *a : vue.MenuImportation()->actions())
            if (a->objectName() == u"ImportsignaltiqueDSN"_s)
                entree = a;
    if (!entree || !entree->isEnabled())
        throw Exception(u"L'import signalétique DSN n'est pas permis au dossier %1."_s.arg(code));
    gImport = new TFormImportDSN(&F);
    gImport->setAttribute(Qt::WA_DeleteOnClose);
    gImport->Message = [](const QString &Texte, int) {
        QELLog::Signaler(u"Visite, import DSN : "_s + Texte);
        return 1;
    };
    CommandesImportDsn::PreparerImport(*gImport, vue);
    gImport->ChoisirChemins({dossier});
    QTableWidget *grille = gImport->AdvColumnGridEtab();
    for (int l = 1; l < grille->rowCount(); ++l) {
        if (!grille->item(l, TFormImportDSN::cNic) || grille->item(l, TFormImportDSN::cNic)->text().isEmpty())
            continue;
        grille->item(l, TFormImportDSN::cCoche)->setCheckState(Qt::Checked);
        if (grille->item(l, TFormImportDSN::cCode)->text().isEmpty()) {
            grille->item(l, TFormImportDSN::cCode)->setText(u"E%1"_s.arg(l));
            grille->item(l, TFormImportDSN::cRs)
                ->setText(u"%1 établissement %2"_s.arg(vue.Dossier().Nom).arg(l));
        }
    }
    if (grille->rowCount() < 2 || !grille->item(1, TFormImportDSN::cNic))
        throw Exception(u"Aucun établissement lu dans %1."_s.arg(dossier));
    gImport->show();
}

// Ok on the import window: the dossier's payroll base filled, the dashboard shows its employees.
void EcrireImportDsn(TFenetreSuperviseur &F)
{
    if (!gImport)
        return;
    const QString code = TableauBordCourant(F).CodeDossier();
    gImport->XPBitBtnOkClick();
    if (gImport && gImport->isVisible())
        throw Exception(u"L'import signalétique DSN du dossier %1 n'a rien écrit."_s.arg(code));
    const auto q = GetServeurQELPaie()->GetDossier(code)->CreerQuery(u"SELECT COUNT(*) AS N FROM SALARIE"_s);
    if (q->FieldByName(u"N"_s)->AsInteger() == 0)
        throw Exception(u"Aucun salarié importé dans le dossier %1."_s.arg(code));
    TableauBordCourant(F).Rafraichir();
}

// The partial-activity export window of the first dossier, whose current payslips carry partial
// activity, the current month chosen; then OK, its lines handed to the entry window, shown without
// waiting with one line added to fill in.
QPointer<TFormExportActivitePartielle> gExport;
QList<ActivitePartielle::TLigneSalarie> gLignesActivite;
int gLignesCalculees = 0;

void OuvrirActivitePartielle(TFenetreSuperviseur &F)
{
    if (gImport)
        gImport->close();
    OuvrirDossier(F, 0);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    vue.RevenirPeriodeEnCours();
    const QString periode = vue.PeriodeAffichee();
    gExport = new TFormExportActivitePartielle(&F);
    gExport->setAttribute(Qt::WA_DeleteOnClose);
    if (!gExport->Preparer(vue.CodeDossier(), periode, periode.left(4).toInt(), vue.AdresseId()))
        throw Exception(u"Aucun établissement dans le dossier %1."_s.arg(vue.CodeDossier()));
    if (gExport->ComboBoxPeriode()->currentIndex() != periode.mid(4, 2).toInt() - 1)
        throw Exception(u"L'activité partielle ne s'ouvre pas sur le mois affiché (%1)."_s.arg(periode));
    gExport->show();
}

void SaisirActivitePartielle(TFenetreSuperviseur &F)
{
    if (!gExport)
        throw Exception(u"La fenêtre d'export de l'activité partielle n'est pas ouverte."_s);
    gExport->Message = [](const QString &Texte, int, bool) {
        QELLog::Signaler(u"Visite, activité partielle : "_s + Texte);
        return mrYes;
    };
    TFenetreSuperviseur *f = &F;
    gExport->Transmettre = [f](const TListeLigneActivitePartielle &Liste, const QString &NomFichier) {
        gLignesActivite = Liste.LignesSalarie();
        gLignesCalculees = Liste.Count();
        // No payslip holds the hours already not worked before the measure: the user types them, here
        // for the first employee; the other's stay to be typed, which the statement would say.
        if (!gLignesActivite.isEmpty())
            gLignesActivite.first().DisNbheuresAvantMes =
                ActivitePartielle::TLigneSalarie::FormaterNombre(14);
        auto *saisie = new TFormSaisieActivitePartielle(f);
        saisie->setAttribute(Qt::WA_DeleteOnClose);
        saisie->AfficherFeuille(nullptr, &gLignesActivite, NomFichier, false);
        saisie->Ajouter();
    };
    gLignesCalculees = 0;
    gExport->BitBtnOKClick();
    if (gLignesCalculees < 2)
        throw Exception(u"L'activité partielle du dossier %1 n'a donné que %2 ligne(s)."_s
                            .arg(TableauBordCourant(F).CodeDossier())
                            .arg(gLignesCalculees));
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (qobject_cast<TFormSaisieActivitePartielle *>(fenetre) && fenetre->isVisible())
            return;
    throw Exception(u"La saisie de l'activité partielle ne s'est pas affichée."_s);
}

// The annual remuneration's choice of establishment on the first dossier that has several (the demo's
// DEMO02): each named by its own name beside its company's. The chooser stays open for the picture; nothing
// is chosen, so the command ends there.
QPointer<TFormChoixListe> gChoixEtablissement;

void ChoisirEtablissementRemuneration(TFenetreSuperviseur &F)
{
    QString code;
    for (const TDossierListe &d : F.Source().Dossiers(false)) {
        const auto q =
            GetServeurQELPaie()->GetDossier(d.Code)->CreerQuery(u"SELECT COUNT(*) AS N FROM ETABLISSEMENT"_s);
        if (q->FieldByName(u"N"_s)->AsInteger() > 1) {
            code = d.Code;
            break;
        }
    }
    // An installation whose dossiers have one establishment each has no choice to show: the main window
    // stands for the step.
    if (code.isEmpty())
        return;
    F.OuvrirDossier(code);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    TGestionDsnCom &com = *TGestionDsnCom::GetInstance();
    const auto choix = com.ChoixEtablissement;
    QStringList libelles;
    com.ChoixEtablissement = [&libelles, &F](const QStringList &Libelles, QString &) {
        libelles = Libelles;
        gChoixEtablissement = new TFormChoixListe(&F);
        gChoixEtablissement->setAttribute(Qt::WA_DeleteOnClose);
        gChoixEtablissement->setWindowTitle(u"Choix d'un établissement"_s);
        gChoixEtablissement->Remplir(Libelles, false);
        gChoixEtablissement->show();
        return false;
    };
    const QString periode = vue.PeriodeAffichee();
    try {
        com.AfficherRemunerationAnnuelle(GetServeurQELPaie()->GetSchemaDsn(code), code, periode,
                                         vue.AdresseId(), periode.left(4).toInt());
    } catch (...) {
        com.ChoixEtablissement = choix;
        throw;
    }
    com.ChoixEtablissement = choix;
    if (libelles.size() < 2 || QSet<QString>(libelles.begin(), libelles.end()).size() != libelles.size())
        throw Exception(u"Le choix d'établissement du dossier %1 ne les distingue pas : %2"_s.arg(
            code, libelles.join(u" | "_s)));
}

void FermerChoixEtablissementRemuneration(TFenetreSuperviseur &)
{
    if (gChoixEtablissement)
        gChoixEtablissement->close();
}

// The salary transfer of the first dossier's first establishment: the window shown, then its run;
// QEL_VISITE_SEPA names the folder that keeps a copy of the SEPA files, which the demo checks.
QPointer<TFormGenerationVirements> gVirements;

void OuvrirVirements(TFenetreSuperviseur &F)
{
    // The partial-activity windows of the previous steps would stand behind the transfer window.
    if (gExport)
        gExport->close();
    // The tour typed nothing there, so leaving answers yes to the loss warning.
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (auto *saisie = qobject_cast<TFormSaisieActivitePartielle *>(fenetre)) {
            saisie->Message = [](const QString &, int, bool) { return mrYes; };
            saisie->close();
        }
    OuvrirDossier(F, 0);
    TableauBordCourant(F).RevenirPeriodeEnCours();
    gVirements = CommandesVirements::OuvrirPourVisite(TableauBordCourant(F), &F);
}

void GenererVirements(TFenetreSuperviseur &)
{
    if (!gVirements)
        throw Exception(u"La fenêtre des virements n'est pas ouverte."_s);
    CommandesVirements::GenererPourVisite(*gVirements, qEnvironmentVariable("QEL_VISITE_SEPA"));
}

// The accounting settings of the first dossier on both pages, then its accounting transfer dialog.
QPointer<TFormParametreComptableDossier> gParametresOD;
QPointer<TFormTransfertComptable> gTransfertComptable;

void OuvrirParametresOD(TFenetreSuperviseur &F)
{
    if (gVirements)
        gVirements->close();
    // The transfer report's preview.
    FermerFenetres<TFormPrevisuGen>();
    OuvrirDossier(F, 0);
    gParametresOD = CommandesCompta::OuvrirParametresPourVisite(TableauBordCourant(F), &F);
}

void MontrerPlanComptable(TFenetreSuperviseur &)
{
    if (!gParametresOD)
        throw Exception(u"Le paramétrage OD n'est pas ouvert."_s);
    gParametresOD->PageControl()->setCurrentIndex(1);
}

void OuvrirTransfertComptable(TFenetreSuperviseur &F)
{
    if (gParametresOD)
        gParametresOD->close();
    gTransfertComptable = CommandesCompta::OuvrirTransfertPourVisite(TableauBordCourant(F), &F);
}

// The dialog's preview of the entries on every establishment, in the preview monitor; a dossier whose
// accounting link answers nothing shows the dialog only.
void ApercuTransfertComptable(TFenetreSuperviseur &)
{
    if (!gTransfertComptable)
        throw Exception(u"Le transfert comptable n'est pas ouvert."_s);
    if (!CommandesCompta::ApercuPourVisite(*gTransfertComptable))
        QELLog::Signaler(u"Transfert comptable : aucune écriture à prévisualiser."_s);
}

// The backup of the first dossier into the folder QEL_VISITE_SAUVEGARDE names, its restore under the
// second dossier's code (the demo compares both dossiers' tables afterwards), and a small extraction of
// the first dossier written as CSV into the same folder. The windows' messages and questions go to the
// log, the questions answered Yes.
QPointer<TFormSauvegarde> gSauvegarde;
QPointer<TFormRestaure> gRestauration;
QPointer<TFormInformationsExtractionDonneesPaie> gColonnes;
QPointer<TFormRecapExtractionDonneesPaie> gRecap;
QPointer<TFormExtractionDonneesPaie> gBornes;
QString gArchive;
QStringList gMessagesOutils;
ExtractionDonneesPaie::TDemande gDemande;

TServicesSauvegarde ServicesVisite()
{
    TServicesSauvegarde s = CommandesSauvegarde::ServicesSauvegarde();
    s.Message = [](const QString &Texte, bool) {
        gMessagesOutils << Texte;
        QELLog::Signaler(u"Visite, outils : "_s + Texte);
    };
    s.Question = [](const QString &Texte) {
        QELLog::Signaler(u"Visite, question (oui) : "_s + Texte);
        return true;
    };
    return s;
}

// The transfer, accounting and partial-activity windows of the steps before, out of the way.
void FermerFenetresComptaVisite()
{
    FermerFenetres<TFormGenerationVirements>();
    CommandesCompta::FermerApercuPourVisite();
    if (gTransfertComptable)
        gTransfertComptable->close();
    // The partial-activity windows are set aside without closing: closing asks whether to drop the entry.
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (qobject_cast<TFormExportActivitePartielle *>(fenetre) ||
            qobject_cast<TFormSaisieActivitePartielle *>(fenetre))
            fenetre->hide();
}

void OuvrirSauvegarde(TFenetreSuperviseur &F)
{
    FermerFenetresComptaVisite();
    OuvrirDossier(F, 0);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    gSauvegarde = new TFormSauvegarde(ServicesVisite(), &F);
    gSauvegarde->setAttribute(Qt::WA_DeleteOnClose);
    gSauvegarde->Preparer(vue.CodeDossier(), vue.PeriodeAffichee(), QString::number(vue.AdresseId()));
    gArchive = QDir(qEnvironmentVariable("QEL_VISITE_SAUVEGARDE")).filePath(vue.CodeDossier() + u".aps"_s);
    gSauvegarde->EditChemin()->setText(gArchive);
    gSauvegarde->show();
}

void Sauvegarder(TFenetreSuperviseur &)
{
    if (!gSauvegarde)
        throw Exception(u"La fenêtre de sauvegarde n'est pas ouverte."_s);
    gMessagesOutils.clear();
    gSauvegarde->Valider();
    if (!QFileInfo(gArchive).isFile() || gMessagesOutils != QStringList{u"Sauvegarde effectuée !"_s})
        throw Exception(u"La sauvegarde n'a pas été faite : "_s + gMessagesOutils.join(u" / "_s));
    // Done, the window closes by itself.
    if (gSauvegarde && gSauvegarde->isVisible())
        throw Exception(u"La fenêtre de sauvegarde est restée ouverte après la sauvegarde."_s);
}

void OuvrirRestauration(TFenetreSuperviseur &F)
{
    OuvrirDossier(F, 1);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    QList<TFormRestaure::TDossier> dossiers;
    for (const TDossierListe &d : F.Source().Dossiers(false))
        dossiers.append({d.Code, QString::number(d.AdresseId)});
    gRestauration = new TFormRestaure(ServicesVisite(), dossiers, &F);
    gRestauration->setAttribute(Qt::WA_DeleteOnClose);
    gRestauration->Preparer(QString::number(vue.AdresseId()));
    gRestauration->EditChemin()->setText(gArchive);
    gRestauration->show();
}

void Restaurer(TFenetreSuperviseur &F)
{
    if (!gRestauration)
        throw Exception(u"La fenêtre de restauration n'est pas ouverte."_s);
    gMessagesOutils.clear();
    gRestauration->Valider();
    if (gMessagesOutils != QStringList{u"Restauration du dossier effectuée !"_s})
        throw Exception(u"La restauration n'a pas été faite : "_s + gMessagesOutils.join(u" / "_s));
    TableauBordCourant(F).Rafraichir();
    // The demo compares the two dossiers' bases: their codes, saved and restored.
    const QList<TDossierListe> dossiers = F.Source().Dossiers(false);
    QSaveFile codes(QDir(qEnvironmentVariable("QEL_VISITE_SAUVEGARDE")).filePath(u"restauration"_s));
    if (!codes.open(QIODevice::WriteOnly) ||
        codes.write((dossiers.at(0).Code + u' ' + dossiers.at(1).Code + u'\n').toUtf8()) < 0 ||
        !codes.commit())
        throw Exception(u"Les codes de la restauration ne peuvent pas être écrits."_s);
}

TServicesExtraction ServicesExtractionVisite()
{
    TServicesExtraction s = CommandesSauvegarde::ServicesExtraction();
    s.Message = [](const QString &Texte, bool) {
        gMessagesOutils << Texte;
        QELLog::Signaler(u"Visite, extraction : "_s + Texte);
    };
    return s;
}

// The extraction's dialogs open centred over the window they come from, not in the screen's corner.
void VerifierCentree(const QWidget &Dialogue, const QWidget &Parent)
{
    QApplication::processEvents();
    if ((Dialogue.frameGeometry().center() - Parent.frameGeometry().center()).manhattanLength() > 4)
        throw Exception(
            u"La fenêtre « %1 » ne s'est pas ouverte au milieu de sa fenêtre."_s.arg(Dialogue.windowTitle()));
}

void OuvrirExtraction(TFenetreSuperviseur &F)
{
    OuvrirDossier(F, 0);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    TQELPaieDatabase &dossier = *GetServeurQELPaie()->GetDossier(vue.CodeDossier());
    gBornes = new TFormExtractionDonneesPaie(dossier, ServicesExtractionVisite(), &F);
    gBornes->setAttribute(Qt::WA_DeleteOnClose);
    gBornes->Initialiser(vue.PeriodeAffichee());
    gBornes->CaseRupture()->setChecked(true);
    gBornes->show();
    VerifierCentree(*gBornes, F);
}

void ChoisirColonnes(TFenetreSuperviseur &F)
{
    if (!gBornes)
        throw Exception(u"La fenêtre d'extraction n'est pas ouverte."_s);
    TQELPaieDatabase &dossier = *GetServeurQELPaie()->GetDossier(TableauBordCourant(F).CodeDossier());
    gColonnes = new TFormInformationsExtractionDonneesPaie(dossier, ServicesExtractionVisite(), &F);
    gColonnes->setAttribute(Qt::WA_DeleteOnClose);
    gDemande = gBornes->LireSaisie();
    gColonnes->Preparer(gDemande);
    gColonnes->AjouterSignaletique({u"SAL_NOM_NAISSANCE"_s, u"SAL_PRENOM"_s, u"CTT_DATE_ENTREE"_s});
    gColonnes->AjouterLignesBulletin({u"5031_LB_R_MT_2=Taux horaire d'activité partielle"_s});
    gBornes->close();
    gColonnes->show();
    VerifierCentree(*gColonnes, F);
}

// The columns window's "add payslip lines" dialog over it, read as its button reads it, with its "..."
// chooser of the dossier's payslip lines over the dialog; both shown without waiting, so that the step
// returns to take their pictures.
QPointer<TFormAjoutLigneBulletin> gLigneBulletin;
QPointer<TFormChoixEnreg> gChoixLigne;

void ChoisirLigneBulletin(TFenetreSuperviseur &F)
{
    if (!gColonnes)
        throw Exception(u"La fenêtre des colonnes n'est pas ouverte."_s);
    TQELPaieDatabase &dossier = *GetServeurQELPaie()->GetDossier(TableauBordCourant(F).CodeDossier());
    QStringList titres;
    for (const auto &e : gColonnes->Liste())
        titres << e.second;
    gLigneBulletin = new TFormAjoutLigneBulletin(gColonnes);
    gLigneBulletin->setAttribute(Qt::WA_DeleteOnClose);
    gLigneBulletin->Preparer(dossier.Base(), ServicesExtractionVisite().SchemaCommun, titres);
    gLigneBulletin->show();
    gChoixLigne = &gLigneBulletin->ChoixLigne().Preparer();
    gChoixLigne->show();
    if (gLigneBulletin->Lignes()->IsEmpty())
        throw Exception(u"Le dossier n'offre aucune ligne de bulletin à extraire."_s);
}

void Extraire(TFenetreSuperviseur &F)
{
    if (gChoixLigne)
        gChoixLigne->close();
    if (gLigneBulletin)
        gLigneBulletin->close();
    if (!gColonnes)
        throw Exception(u"La fenêtre des colonnes n'est pas ouverte."_s);
    TQELPaieDatabase &dossier = *GetServeurQELPaie()->GetDossier(TableauBordCourant(F).CodeDossier());
    ExtractionDonneesPaie::TDemande demande = gDemande;
    demande.Elements = gColonnes->Liste();
    gColonnes->close();
    gRecap = new TFormRecapExtractionDonneesPaie(dossier, ServicesExtractionVisite(), &F);
    gRecap->setAttribute(Qt::WA_DeleteOnClose);
    gMessagesOutils.clear();
    gRecap->Preparer(demande);
    gRecap->show();
    VerifierCentree(*gRecap, F);
    const QString fichier = QDir(qEnvironmentVariable("QEL_VISITE_SAUVEGARDE")).filePath(u"extraction"_s);
    gRecap->Exporter(fichier);
    if (!QFileInfo::exists(fichier + u"_ExportQELPaie.csv"_s))
        throw Exception(u"L'extraction n'a pas été exportée : "_s + gMessagesOutils.join(u" / "_s));
}

// The document personalisation windows: the first dossier's from its dashboard's "Paramètres", then
// The result window closed once pictured: the later steps show their own windows.
void FermerExtraction(TFenetreSuperviseur &)
{
    if (gRecap)
        gRecap->close();
}

// the cabinet's from the main window's "Modèles QEL...", each shown alone over the main window.
QPointer<TFormOutilPersonnalisationDocumentsDossier> gPersoDossier;
QPointer<TFormOutilPersonnalisationDocumentsCabinet> gPersoCabinet;

void OuvrirPersonnalisationDossier(TFenetreSuperviseur &F)
{
    FermerFenetresComptaVisite();
    FermerFenetres<TFormEditeurRTFEtendu>();
    OuvrirDossier(F, 0);
    gPersoDossier = CommandesPersonnalisation::OuvrirDossierPourVisite(TableauBordCourant(F), &F);
}

void OuvrirPersonnalisationCabinet(TFenetreSuperviseur &F)
{
    if (gPersoDossier)
        gPersoDossier->close();
    gPersoCabinet = CommandesPersonnalisation::OuvrirCabinetPourVisite(F);
}

// The employees grid's menu on the first dossier's first contract row, shown at the row.
QPointer<QMenu> &MenuSalariesVisite()
{
    static QPointer<QMenu> menu;
    return menu;
}

void MontrerMenuSalariesVisite(TFenetreSuperviseur &F)
{
    OuvrirDossier(F, 0);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    TGrilleSalaries *grille = vue.GrilleSalaries();
    for (int ligne = grille->FixedRows(); ligne < grille->RowCount(); ++ligne)
        if (grille->Valeur(u"ID"_s, ligne).toLongLong() > 0) {
            grille->SetRow(ligne);
            QMenu *menu = vue.MenuSalarie(ligne);
            menu->popup(grille->viewport()->mapToGlobal(QPoint(60, grille->rowViewportPosition(ligne) + 8)));
            MenuSalariesVisite() = menu;
            return;
        }
    throw Exception(u"Le tableau de bord n'a pas de ligne de contrat."_s);
}

TCommandesBulletins &CommandesBulletinsVisite(TFrameSuperviseurDossier &Vue)
{
    auto *commandes = Vue.findChild<TCommandesBulletins *>();
    if (!commandes)
        throw Exception(u"Les commandes des bulletins ne sont pas branchées."_s);
    return *commandes;
}

// The establishment the tour validated and the states its rows reached.
qint64 gEtabValide = 0;

QString EtatsEtablissement(TFrameSuperviseurDossier &Vue, qint64 Etab)
{
    auto q = GetServeurQELPaie()
                 ->GetDossier(Vue.CodeDossier())
                 ->CreerQuery(u"SELECT GROUP_CONCAT(CONCAT(c.CTT_ID, ':', c.CTT_I_ETAT, '/', "
                              u"d.DSB_I_BUL_ETAT) ORDER BY c.CTT_ID) FROM "
                              "DONNEES_SUPERVISEUR_BULLETIN d INNER JOIN CONTRAT c ON c.CTT_ID = d.CTT_ID "
                              "WHERE d.DSB_PERIODE = "
                              ":PERIODE AND c.ETAB_ID = :ETAB"_s,
                              {{u"PERIODE"_s, Vue.PeriodeAffichee()}, {u"ETAB"_s, Etab}});
    return q->IsEmpty() || q->Fields(0)->IsNull() ? QString() : q->Fields(0)->AsString();
}

// "Valider bulletins" on an establishment of the first dossier that has calculated payslips (one that is
// not the head office, whose declaration would wait for the others): its payslips filed and validated.
void ValiderEtablissementVisite(TFenetreSuperviseur &F)
{
    if (auto &menu = MenuSalariesVisite())
        menu->close();
    OuvrirDossier(F, 0);
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    auto q = GetServeurQELPaie()
                 ->GetDossier(vue.CodeDossier())
                 ->CreerQuery(
                     u"SELECT c.ETAB_ID FROM DONNEES_SUPERVISEUR_BULLETIN d INNER JOIN CONTRAT c ON c.CTT_ID "
                     u"= d.CTT_ID "
                     "INNER JOIN ETABLISSEMENT e ON e.ETAB_ID = c.ETAB_ID WHERE d.DSB_PERIODE = :PERIODE AND "
                     "d.DSB_I_BUL_ETAT = 4 AND d.BUL_ID <> 0 AND c.CTT_I_ETAT IN (40, 140) ORDER BY "
                     "e.ETAB_B_ENTREPRISE, "
                     "c.ETAB_ID LIMIT 1"_s,
                     {{u"PERIODE"_s, vue.PeriodeAffichee()}});
    if (q->IsEmpty()) {
        QELLog::Signaler(u"Validation : aucun bulletin calculé dans la période affichée."_s);
        return;
    }
    gEtabValide = q->Fields(0)->AsLargeInt();
    CommandesBulletinsVisite(vue).ValiderBulletinsEtablissement(gEtabValide, QString());
    const QString etats = EtatsEtablissement(vue, gEtabValide);
    if (!etats.contains(u"/5"_s))
        throw Exception(u"Les bulletins de l'établissement ne sont pas validés : "_s + etats);
}

// "Dévalider bulletin" on one contract the tour validated (the declarations' check, which asks the user,
// left out): the contract back to calculated, its payslip kept.
void DevaliderContratVisite(TFenetreSuperviseur &F)
{
    if (gEtabValide == 0)
        return;
    TFrameSuperviseurDossier &vue = TableauBordCourant(F);
    auto q = GetServeurQELPaie()
                 ->GetDossier(vue.CodeDossier())
                 ->CreerQuery(u"SELECT c.CTT_ID FROM DONNEES_SUPERVISEUR_BULLETIN d INNER JOIN CONTRAT c ON "
                              u"c.CTT_ID = d.CTT_ID WHERE "
                              "d.DSB_PERIODE = :PERIODE AND c.ETAB_ID = :ETAB AND d.DSB_I_BUL_ETAT = 5 AND "
                              "c.CTT_I_ETAT IN (100, "
                              "200) ORDER BY c.CTT_ID LIMIT 1"_s,
                              {{u"PERIODE"_s, vue.PeriodeAffichee()}, {u"ETAB"_s, gEtabValide}});
    if (q->IsEmpty())
        throw Exception(u"Aucun contrat validé à dévalider : "_s + EtatsEtablissement(vue, gEtabValide));
    const qint64 ctt = q->Fields(0)->AsLargeInt();
    CommandesBulletinsVisite(vue).Operations.Devalider(gEtabValide, ctt);
    vue.ChargerGrilles();
    const QString etats = EtatsEtablissement(vue, gEtabValide);
    if (!etats.contains(u"%1:40/4"_s.arg(ctt)) && !etats.contains(u"%1:140/4"_s.arg(ctt)))
        throw Exception(u"Le contrat %1 n'est pas dévalidé : %2"_s.arg(ctt).arg(etats));
}

void FermerPersonnalisationCabinet(TFenetreSuperviseur &)
{
    if (gPersoCabinet)
        gPersoCabinet->close();
}

// The document-name mask of a function of the filing plan, as its menu "Masque de document" opens it.
QPointer<TFormChoixMasqueDocument> gMasque;

void MontrerMasqueDocument(TFenetreSuperviseur &F)
{
    gMasque = new TFormChoixMasqueDocument(&F);
    gMasque->setAttribute(Qt::WA_DeleteOnClose);
    gMasque->Preparer(u"Bulletin de salaire"_s, u"[CODE_DOSSIER]_[SAL_NOM]_[BUL_DATE_FIN]"_s);
    gMasque->show();
}

void FermerMasqueDocument(TFenetreSuperviseur &)
{
    if (gMasque)
        gMasque->close();
}

} // namespace VisiteSuperviseur
