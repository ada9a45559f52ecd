/*
 * Opens and wires the window that generates bank transfers for an establishment row of the
 * employees grid. Brancher on the dashboard adds two menu actions and a callback that shows or
 * hides them for a given row; triggering one goes through Ouvrir and Preparer, which wires the
 * window before preparing it from the row and the displayed period. The window then reaches banks,
 * filing and accounting through callbacks that look up the client component when they are called.
 * OuvrirPourVisite followed by GenererPourVisite takes the same route unattended, replacing the
 * steps that would wait for a user.
 */
#include "app/CommandesVirements.h"

#include "app/CommandesCompta.h"
#include "app/CommandesEditions.h"
#include "app/documents/PlanClassementFonction.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Exception.h"
#include "base/RegistryStore.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ControlesDSD.h"
#include "core/GestionPeriode.h"
#include "core/ServeurQELPaie.h"
#include "paytools/ihm/FormGenerationVirements.h"
#include "paytools/ihm/FormParametreSEPA.h"
#include "ui/messages/QelMessageDlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Turns an absent component into an exception, so callers can use the reference without testing
// it.
TVeyClientSuperviseur &Frontal()
{
    TVeyClientSuperviseur *f = GetServeurQELPaie()->DllVey();
    if (!f)
        throw Exception(u"Le composant client n'est pas connecté."_s);
    return *f;
}

// The transfer entries posted by the client component's accounting link, its results copied out.
::TListeRetoursCompta Comptabiliser(const QString &CodeDossier, const QList<TDonneeVirementCompta> &Donnees)
{
    // The component takes its own shared objects, so each entry is rebuilt field by field:
    // identifiers are narrowed to int and the amount becomes a double.
    QList<std::shared_ptr<NET::QELVeyClientCOM::DonneesDeVirementCT>> donnees;
    for (const TDonneeVirementCompta &v : Donnees) {
        auto d = NET::QELVeyClientCOM::DonneesDeVirementCT::Create();
        d->SetEtablissementId(int(v.EtablissementId));
        d->SetSalarieId(int(v.SalarieId));
        d->SetDate(v.Date);
        d->SetMontant(v.Montant.ToDouble());
        donnees << d;
    }
    return CommandesCompta::Copier(Frontal().TransfererEcritureVirementComptaQEL(CodeDossier, donnees));
}

// The window opened on a row of the employees grid: the row's establishment, the displayed period.
bool Preparer(TFormGenerationVirements &Form, TFrameSuperviseurDossier &Vue, int Ligne,
              TModeGenerationVirements Mode)
{
    // Shared by the menu and the unattended run, so both open the window with the same inputs;
    // Ligne must be an establishment row, as its MATRICULE and ETA_ID cells are read as such.
    TGrilleSalaries *g = Vue.GrilleSalaries();
    const QString periode = Vue.PeriodeAffichee();
    // The establishment title starts with its NIC and a "-".
    const QString nic = g->Valeur(u"MATRICULE"_s, Ligne).section(u'-', 0, 0).trimmed();
    // The callbacks go in first so that they are already set when Form.Preparer runs.
    CommandesVirements::Brancher(Form);
    // The period is read as AAAAMM: "202403" gives month 3 from mid(4, 2) and year 2024 from
    // left(4). On a false answer Ouvrir skips the dialog, while OuvrirPourVisite raises.
    return Form.Preparer(Mode, GetServeurQELPaie()->GetDossier(Vue.CodeDossier()), Vue.CodeDossier(),
                         periode.mid(4, 2).toInt(), periode.left(4).toInt(), nic,
                         g->Valeur(u"ETA_ID"_s, Ligne).toInt());
}

// Runs the window modally on the grid's current row; the form lives on the stack and is gone when
// this returns.
void Ouvrir(TFrameSuperviseurDossier &Vue, TModeGenerationVirements Mode)
{
    TFormGenerationVirements form(&Vue);
    const int ligne = Vue.GrilleSalaries()->Row();
    if (Preparer(form, Vue, ligne, Mode)) {
        // A payslip in error has no net to pay yet: the user is told whose before choosing.
        if (Mode == tmgvSalaires) {
            // Looked up for the row's establishment only, and for salaries only. The warning does
            // not block: the transfer window opens after it is acknowledged.
            const QStringList erreurs =
                TGestionDSD::BulletinsEnErreur(Vue.CodeDossier(), Vue.PeriodeAffichee(),
                                               Vue.GrilleSalaries()->Valeur(u"ETA_ID"_s, ligne).toLongLong());
            // With two names the list reads "- A", then "- B" on its own line: the first dash
            // comes from the message, the following ones from the join separator.
            if (!erreurs.isEmpty())
                QelMessageDlg::Afficher(
                    u"Les bulletins de %1 sont en erreur pour :\r\n- %2\r\nLeur net n'est pas calculé : "
                    "ne le virez pas avant de les recalculer."_s.arg(
                        TGestionPeriode::DateFormatAffichage(Vue.PeriodeAffichee()),
                        erreurs.join(u"\r\n- "_s)),
                    mtWarning, TMsgDlgButtons{mbOK}, 0, mrOk, &Vue);
        }
        form.exec();
    }
    // The grids are reloaded whether the window was shown, cancelled or could not be prepared; an
    // exception raised above skips this.
    Vue.ChargerGrilles();
}

} // namespace

namespace CommandesVirements {

// Must run on a window before it is prepared or generates anything, as it supplies the callbacks
// and paths it works with.
void Brancher(TFormGenerationVirements &Form)
{
    CommandesEditions::Installer();
    // The component is looked up when the window asks for banks, not here, so a lost connection
    // raises at that moment.
    Form.Banques = [](const QString &Code) { return Frontal().GetBanquesDossier(Code); };
    // Filed where the cabinet's filing plan puts the function, else where the user chooses.
    Form.Classer = [](const QString &Code, const QString &Fichier, const QString &Libelle,
                      const QString &Plan) {
        // A negative first member means the plan has no node for this function. Node 0 counts as a
        // valid one, hence the test on >= 0.
        const auto noeud =
            PlanClassementFonction::PlanDeFonction(*GetServeurQELPaie()->BaseCSuperviseur(), Plan);
        if (noeud.first >= 0)
            Frontal().FichierDansGED(Code, Fichier, QString::number(noeud.first), Libelle, u"PAIE"_s,
                                     QString(), QString());
        else
            Frontal().AjouterDocumentManuel(Code, Fichier, QString(), Libelle, u"PAIE"_s, QString(),
                                            QString());
    };
    Form.Comptabiliser = &Comptabiliser;
    Form.BaseCPaie = GetServeurQELPaie()->BaseCPaieQEL()->Base();
    // The per-bank variants beside the user's settings store.
    Form.DossierParametresSEPA = QFileInfo(RegistryStore::FichierUtilisateur()).path();
    // Creates the folder with its missing parents, and does nothing when it already exists.
    QDir().mkpath(Form.DossierParametresSEPA);
}

QPointer<TFormGenerationVirements> OuvrirPourVisite(TFrameSuperviseurDossier &Vue, QWidget *Parent,
                                                    int Etablissement)
{
    // Etablissement is a zero-based rank among establishment rows, not a grid row number; a rank
    // beyond the last one leaves ligne at -1 and raises.
    TGrilleSalaries *g = Vue.GrilleSalaries();
    int ligne = -1;
    // The rank advances only on establishment rows, because && stops before rang++ on the others.
    // With IDs 0, 57, 58, 0 and rank 1, row 0 compares 0 with 1 and moves rang to 1, rows 1 and 2
    // are skipped, and row 3 matches. The test on ligne then ends the loop.
    for (int l = 0, rang = 0; l < g->RowCount() && ligne < 0; ++l)
        if (g->Valeur(u"ID"_s, l) == u"0"_s && !g->Valeur(u"ETA_ID"_s, l).isEmpty() &&
            rang++ == Etablissement)
            ligne = l;
    if (ligne < 0)
        throw Exception(
            u"Aucun établissement dans le tableau de bord du dossier %1."_s.arg(Vue.CodeDossier()));
    // The entry is found by the object name that Brancher gives it, so the two must stay
    // identical. Its visibility is the one decided for this row, which keeps this path under the
    // same conditions as the menu.
    QAction *entree = nullptr;
    for (QAction *a : Vue.MenuSalarie(ligne)->actions())
        if (a->objectName() == u"MenuItemVirementSalaires"_s)
            entree = a;
    if (!entree || !entree->isVisible())
        throw Exception(
            u"Le menu n'offre pas le virement des salaires au dossier %1."_s.arg(Vue.CodeDossier()));
    // The window deletes itself when closed, so the caller gets a QPointer that turns null at that
    // point instead of a plain pointer.
    QPointer<TFormGenerationVirements> form = new TFormGenerationVirements(Parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (!Preparer(*form, Vue, ligne, tmgvSalaires))
        throw Exception(u"Le dossier %1 n'a pas de banque."_s.arg(Vue.CodeDossier()));
    form->show();
    return form;
}

// Expects a window already wired and prepared, as OuvrirPourVisite returns it: the existing filing
// callback and SEPA folder are reused below.
void GenererPourVisite(TFormGenerationVirements &Form, const QString &DossierCopie)
{
    QStringList messages;
    // Messages are collected instead of displayed, to explain a failed generation in the exception
    // at the end.
    Form.Message = [&messages](const QString &Texte, bool) { messages << Texte; };
    const QString dossier = Form.DossierParametresSEPA;
    // Fills the SEPA settings form from the file's bank and presses its OK button in code, without
    // showing it. The folder is captured by value, so the callback does not depend on this
    // function's locals.
    Form.ParametresSEPA = [dossier](bool, const TFichierAFB160 &F) {
        TFormParametreSEPA p;
        p.FIbanSwift = F.Iban + u" - "_s + F.Bic;
        p.FSiretDossier = F.Siret;
        p.FCheminFicBanque = dossier;
        p.Preparer();
        p.XPBitBtnOKClick();
        return p.Parametres();
    };
    // The current callback is kept and called by its replacement, so the file is still filed as
    // usual after being copied.
    const auto classer = Form.Classer;
    Form.Classer = [classer, DossierCopie](const QString &Code, const QString &Fichier,
                                           const QString &Libelle, const QString &Plan) {
        QDir().mkpath(DossierCopie);
        const QString copie = QDir(DossierCopie).filePath(QFileInfo(Fichier).fileName());
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run has to
        // go first.
        QFile::remove(copie);
        QFile::copy(Fichier, copie);
        classer(Code, Fichier, Libelle, Plan);
    };
    // The transfer report is shown without waiting.
    const auto ancien = TPrevisualisationEditions::Afficheur();
    // The report viewer is a setting shared beyond this window, so the previous one must be put
    // back on both the normal and the exceptional exit.
    TPrevisualisationEditions::Afficheur() =
        CommandesEditions::AfficheurSansAttente(QString(), Form.parentWidget());
    bool genere = false;
    try {
        genere = Form.XPBitBtnGenererClick();
    } catch (...) {
        // Restores the viewer before passing the exception on unchanged; without this, later
        // previews would keep the non-waiting viewer.
        TPrevisualisationEditions::Afficheur() = ancien;
        throw;
    }
    TPrevisualisationEditions::Afficheur() = ancien;
    // A refusal comes back as false rather than as an exception; it is turned into one carrying
    // the collected messages, separated by " ; ".
    if (!genere)
        throw Exception(u"Virement des salaires non généré : "_s + messages.join(u" ; "_s));
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    // The lambdas hold a guarded pointer and do nothing once the dashboard has been destroyed.
    QPointer<TFrameSuperviseurDossier> vue(&Vue);
    auto *salaires = new QAction(u"Virement de salaires"_s, &Vue);
    salaires->setObjectName(u"MenuItemVirementSalaires"_s);
    auto *acomptes = new QAction(u"Virement des acomptes"_s, &Vue);
    acomptes->setObjectName(u"MenuItemVirementAcomptes"_s);
    QObject::connect(salaires, &QAction::triggered, &Vue, [vue] {
        if (vue)
            Ouvrir(*vue, tmgvSalaires);
    });
    QObject::connect(acomptes, &QAction::triggered, &Vue, [vue] {
        if (vue)
            Ouvrir(*vue, tmgvAcomptes);
    });
    // The callback receives the row concerned and sets both entries' visibility for it. The
    // actions belong to the dashboard, hence the check on vue before they are touched.
    Vue.AjouterEntreesSalarie({salaires, acomptes}, [vue, salaires, acomptes](int Ligne) {
        if (!vue)
            return;
        // A row whose ID is "0" stands for an establishment, the same test as in OuvrirPourVisite.
        const bool etablissement = vue->GrilleSalaries()->Valeur(u"ID"_s, Ligne) == u"0"_s;
        const QString periode = vue->PeriodeAffichee();
        TQELPaieDossier *base = GetServeurQELPaie()->GetDossier(vue->CodeDossier());
        // On an employee row && stops at the first operand, so the dossier's base is queried for
        // establishment rows only.
        salaires->setVisible(etablissement && TETEBAC::VerifierPresenceBulletins(*base, periode));
        acomptes->setVisible(etablissement && TETEBAC::VerifierPresenceAcomptes(*base, periode));
    });
}

} // namespace CommandesVirements
