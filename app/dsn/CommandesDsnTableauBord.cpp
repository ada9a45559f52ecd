/*
 * Carries out the DSN commands of the payroll dashboard: opening, validating, changing state,
 * saving, deleting and calculating declarations. Actions, context menus and the grid's opening
 * hook lead to Executer, which runs the work under the program's error handling. The work reads
 * its ids from the grid row, passes them to TGestionDSD and TGestionDsnCom, then usually reloads
 * the grid from the base. Menu actions work on the grid's current row, so a right click must
 * select its row before the menu opens. Access to the client component, the file dialog and some
 * windows goes through function members filled in by the constructor.
 */
#include "app/dsn/CommandesDsnTableauBord.h"

#include "app/dsn/FormModifEtatDecl.h"
#include "app/dsn/GestionDsnCom.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Exception.h"
#include "base/QELChemin.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "bridge/service/ClassementDsnGed.h"
#include "core/ControlesDSD.h"
#include "core/GestionDSD.h"
#include "core/GestionPeriode.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "documents/EditionBulletins.h"
#include "dsn/ihm/LectureCRMs.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The program's own Exception carries its text as a QString, so it is tried first. Other
// exceptions only offer what(), read here as UTF-8.
QString MessageDe(const std::exception &E)
{
    const auto *ex = dynamic_cast<const Exception *>(&E);
    return ex ? ex->Message() : QString::fromUtf8(E.what());
}

// The component is looked up at each call, so one connected after the dashboard was built is still
// found. When there is none, the caller gets an exception and never a null reference.
TVeyClientSuperviseur &Frontal()
{
    TVeyClientSuperviseur *f = GetServeurQELPaie()->DllVey();
    if (!f)
        throw Exception(u"Le composant client n'est pas connecté."_s);
    return *f;
}

} // namespace

TCommandesDsnTableauBord::TCommandesDsnTableauBord(TFrameSuperviseurDossier &Frame)
    : QObject(&Frame)
    , FFrame(Frame)
{
    setObjectName(u"CommandesDsn"_s);
    // Travail is captured by value, because the local function is gone by the time the action is
    // triggered. The frame is the parent of the action and deletes it.
    auto action = [this](const QString &Nom, const QString &Texte, std::function<void()> Travail) {
        auto *a = new QAction(Texte, &FFrame);
        a->setObjectName(Nom);
        connect(a, &QAction::triggered, this, [this, Travail] { Executer(Travail); });
        return a;
    };
    ActionOuvrirDSN =
        action(u"ActionOuvrirDSN"_s, u"&Ouvrir la DSN..."_s, [this] { OuvrirDsnLigne(LigneCourante()); });
    ActionValiderDSN =
        action(u"ActionValiderDSN"_s, u"&Valider et générer la DSN..."_s, [this] { ValiderDsnCourante(); });
    ActionAnnulerValidationDSN =
        action(u"ActionAnnulerValidationDSN"_s, u"&Annuler la validation de la DSN..."_s,
               [this] { AnnulerValidationDsnCourante(); });
    ActionModifierEtatDecl = action(u"ActionModifierEtatDecl"_s, u"&Modifier l'état de la déclaration..."_s,
                                    [this] { ModifierEtatDeclaration(LigneCourante()); });
    ActionLectureCRMs =
        action(u"ActionLectureCRMs"_s, u"&Lecture des CRM pour cette déclaration..."_s, [this] {
            // The row is read once, so that the id and the label come from the same declaration.
            const int l = LigneCourante();
            AfficherCompteRendus(Cellule(u"ID"_s, l), FFrame.GrilleDsn()->Valeur(u"LibEtabSalCtt"_s, l));
        });
    ActionEnregistrerDSN = action(u"ActionEnregistrerDSN"_s, u"&Enregistrer Fichier DSN sous…"_s,
                                  [this] { EnregistrerDsnCourante(); });
    ActionSupprimerDSN =
        action(u"ActionSupprimerDSN"_s, u"&Supprimer la DSN..."_s, [this] { SupprimerDsnCourante(); });
    ActionAnnulerDecl =
        action(u"ActionAnnulerDecl"_s, u"Annuler la Déclaration"_s, [this] { AnnulerDeclCourante(); });
    PopupMenuDSN = new QMenu(&FFrame);
    PopupMenuDSN->setObjectName(u"PopupMenuDSN"_s);
    // addActions does not take ownership: the actions stay the frame's children. The order of this
    // list is the order shown in the menu.
    PopupMenuDSN->addActions({ActionOuvrirDSN, ActionValiderDSN, ActionAnnulerValidationDSN,
                              ActionModifierEtatDecl, ActionLectureCRMs, ActionEnregistrerDSN,
                              ActionSupprimerDSN, ActionAnnulerDecl});

    ActionCalculerDSN = action(u"ActionCalculerDSN"_s, u"Calculer la DSN"_s,
                               [this] { CalculerDsnEtablissement(FFrame.GrilleSalaries()->Row()); });
    ActionCalculerFCT = action(u"ActionCalculerFCT"_s, u"Calculer la DSN fin de contrat unique"_s,
                               [this] { CalculerFctContrat(FFrame.GrilleSalaries()->Row()); });
    // Entries of the employees grid's one menu, which the dashboard opens.
    FFrame.AjouterEntreesSalarie({ActionCalculerDSN, ActionCalculerFCT},
                                 [this](int Ligne) { PreparerMenuSalaries(Ligne); });

    RestaurationEnCours = [](const QString &CodeDossier) {
        QString valeur;
        TGestionRestauration::RecupValeurAccesRestau(CodeDossier, valeur);
        return valeur == u"1"_s;
    };
    ChoisirEtat = &TFormModifEtatDecl::AfficherFeuille;
    EstConnecterTeledeclaration = [](const QString &AdrId) {
        return Frontal().EstConnecterTeledeclaration(AdrId);
    };
    DeplacerFichierDsnDansHistoDepot = [](const QString &CodeDossier, qint64 IdDsn) {
        Frontal().DeplacerFichierDsnDansHistoDepot(CodeDossier, IdDsn);
    };
    RecupererDSN = [](const QString &CodeDossier, qint64 IdDsn) {
        return Frontal().RecupererDSN(CodeDossier, IdDsn);
    };
    ClasserDsn = [](const QString &CodeDossier, qint64 IdDsn, const QString &Periode,
                    const QString &Fichier) {
        TClassementDsnGed(Frontal()).Classer(Fichier, CodeDossier, Periode, u"DSN à déposer"_s, u"DSN_ID"_s,
                                             QString::number(IdDsn));
    };
    DemanderFichier = [this](const QString &Propose) {
        return QFileDialog::getSaveFileName(&FFrame, QString(), Propose);
    };
    LectureCRMs = [this](qint64 IdDsd, const QString &Libelle) {
        TLectureCRMs crms(&FFrame, FFrame.CodeDossier(), IdDsd, Libelle);
        crms.Afficher();
    };
    // The call passes the address before the establishment, the reverse of this function's own
    // parameters, and narrows both ids to int. Take care not to swap them when changing either
    // side.
    BloquerDSNEtab = [](const QString &CodeDossier, const QString &Periode, qint64 IdEtab, qint64 AdrId) {
        TServeurQELPaie *serveur = GetServeurQELPaie();
        return TGestionEditionBulletin::BloquerDSNEtab(
            serveur->GetDossier(CodeDossier), serveur->BaseCSuperviseur(), Periode, int(AdrId), int(IdEtab));
    };
    SchemaDsn = [](const QString &CodeDossier) { return GetServeurQELPaie()->GetSchemaDsn(CodeDossier); };
    Informer = [](const QString &Message) {
        QelMessageDlg::Afficher(Message, mtInformation, {mbOK}, 0, mrOk);
    };

    TGrilleDsn *dsn = FFrame.GrilleDsn();
    dsn->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row comes from the click's height alone. A click under the last row gives -1, which
    // PreparerMenuDsn turns down.
    connect(dsn, &QWidget::customContextMenuRequested, this,
            [this, dsn](const QPoint &P) { MenuContextuelDsn(dsn->rowAt(P.y())); });
    dsn->SurOuvrirDeclaration = [this](int Ligne) { Executer([this, Ligne] { OuvrirDsnLigne(Ligne); }); };
    // The button is looked up by object name. Where the frame has no such button, nothing is
    // connected and the rest still works.
    if (auto *bouton = FFrame.findChild<QAbstractButton *>(u"btnGenererDsnAmorcage"_s))
        connect(bouton, &QAbstractButton::clicked, this,
                [this] { Executer([this] { GenererDsnAmorcage(); }); });
}

void TCommandesDsnTableauBord::Executer(const std::function<void()> &Action)
{
    ErreurProgramme::Proteger(&FFrame, Action);
}

// An empty or non-numeric cell gives 0, which the callers treat as "no id" for DSN_ID and as "no
// contract" for CTT_ID.
qint64 TCommandesDsnTableauBord::Cellule(const QString &Colonne, int Ligne) const
{
    return FFrame.GrilleDsn()->Valeur(Colonne, Ligne).toLongLong();
}

int TCommandesDsnTableauBord::LigneCourante() const
{
    return FFrame.GrilleDsn()->Row();
}

QString TCommandesDsnTableauBord::Periode() const
{
    return FFrame.PeriodeAffichee();
}

void TCommandesDsnTableauBord::RechargerEtatEtDsn()
{
    FFrame.MajEtatPeriode();
    FFrame.ChargerGrilleDsn();
}

bool TCommandesDsnTableauBord::PreparerMenuDsn(int Ligne)
{
    TGrilleDsn *g = FFrame.GrilleDsn();
    // The header rows, the hidden rows and the rows without a record id get no menu. The test
    // comes first, so that the selection does not move for them.
    if (Ligne < g->FixedRows() || !g->LigneAffichee(Ligne) || g->Valeur(u"ID"_s, Ligne).isEmpty())
        return false;
    // The actions read LigneCourante() when triggered, not the row clicked. Without this
    // selection, the menu would describe one declaration and act on another.
    g->SetRow(Ligne);
    const QString code = FFrame.CodeDossier();
    CommandesDsn::TLigneDsn l;
    l.Etat = TDsdEtat(Cellule(u"ETAT"_s, Ligne));
    l.IdDsn = Cellule(u"DSN_ID"_s, Ligne);
    // The second character of the label is taken as the nature's digit: a label starting with "08"
    // gives 8. A missing or non-digit character gives 0.
    l.ChiffreNature = g->Valeur(u"LibNature"_s, Ligne).mid(1, 1).toInt();
    l.Visualisee = TGestionDSD::EstVisualisee(code, Cellule(u"ID"_s, Ligne));
    // This asks the client component, so without a connection the exception leaves through
    // Executer and the menu is not opened.
    l.ConnecteTeledeclaration = EstConnecterTeledeclaration(QString::number(FFrame.AdresseId()));
    l.DsnLiee = TGestionDSD::GetDerniereIdDsnLiee(code, l.IdDsn);
    l.PeriodeCourante = Periode() == TGestionAD::PeriodeEnCoursDossier(qint64(FFrame.AdresseId()));
    // The facts gathered above are all the rule receives. What is visible or enabled is decided
    // there, and the loop below only applies it to the actions.
    const CommandesDsn::TMenuDsn m = CommandesDsn::RegleMenuDsn(l);
    const std::pair<QAction *, CommandesDsn::TEntree> entrees[] = {
        {ActionOuvrirDSN, m.Ouvrir},
        {ActionValiderDSN, m.Valider},
        {ActionAnnulerValidationDSN, m.AnnulerValidation},
        {ActionModifierEtatDecl, m.ModifierEtat},
        {ActionLectureCRMs, m.LectureCRMs},
        {ActionEnregistrerDSN, m.Enregistrer},
        {ActionSupprimerDSN, m.Supprimer},
        {ActionAnnulerDecl, m.AnnulerDecl}};
    for (const auto &[a, e] : entrees) {
        a->setVisible(e.Visible);
        a->setEnabled(e.Actif);
    }
    return true;
}

void TCommandesDsnTableauBord::MenuContextuelDsn(int Ligne)
{
    Executer([this, Ligne] {
        // The restoration is checked before anything is read from the row or selected. While it
        // runs, the user gets the message in place of the menu.
        if (RestaurationEnCours(FFrame.CodeDossier())) {
            Informer(u"Action impossible, une restauration sur ce dossier est en cours !"_s);
            return;
        }
        if (PreparerMenuDsn(Ligne))
            PopupMenuDSN->popup(QCursor::pos());
    });
}

void TCommandesDsnTableauBord::PreparerMenuSalaries(int Ligne)
{
    TGrilleSalaries *g = FFrame.GrilleSalaries();
    // A row with a positive ID is a contract, and any other is treated as an establishment. The
    // two calculations therefore never show on the same row.
    const bool contrat = g->Valeur(u"ID"_s, Ligne).toLongLong() > 0;
    // An establishment without employees (a nil declaration) or with a validated payslip.
    ActionCalculerDSN->setVisible(!contrat && (g->NoeudALaLigne(Ligne) < 0 ||
                                               g->IconeCellule(TGrilleSalaries::cGENER_VIR, Ligne) >= 0));
    ActionCalculerDSN->setEnabled(true);
    // A contract leaving in the displayed month ("dd/mm/yyyy"), or a recalled one.
    const QString sortie = g->Valeur(u"DATE_SORTIE"_s, Ligne);
    const QString P = Periode();
    // For "31/01/2024", mid(6, 4) gives "2024" and mid(3, 2) gives "01", which match the period
    // "202401". The day plays no part.
    const bool dansLeMois = sortie.mid(6, 4) == P.left(4) && sortie.mid(3, 2) == P.mid(4, 2);
    const QString rappele = g->Valeur(u"RAPPELE"_s, Ligne);
    ActionCalculerFCT->setVisible(contrat && !sortie.isEmpty() &&
                                  (dansLeMois || (rappele != u"0"_s && !rappele.isEmpty())));
    ActionCalculerFCT->setEnabled(true);
}

void TCommandesDsnTableauBord::OuvrirDsnLigne(int Ligne)
{
    TGrilleDsn *g = FFrame.GrilleDsn();
    if (Ligne < g->FixedRows() || !g->LigneAffichee(Ligne))
        return;
    AfficherDSN(Cellule(u"ID"_s, Ligne), Cellule(u"DSN_ID"_s, Ligne), Cellule(u"ETAB_ID"_s, Ligne));
}

void TCommandesDsnTableauBord::AfficherDSN(qint64 IdDsd, qint64 IdDsn, qint64 /*IdEtab*/)
{
    // Without a declaration id there is nothing to open, and the record is not marked as viewed
    // either.
    if (IdDsn <= 0)
        return;
    const QString code = FFrame.CodeDossier();
    const QString schema = SchemaDsn(code);
    const QString P = Periode();
    const qint64 adr = FFrame.AdresseId();
    // The state of the record the grid shows now, read again: the grid may be older than the record.
    const auto ent = TGestionDSD::GetEnt(code, IdDsd);
    const TDsdEtat etat = ent ? ent->Etat() : TDsdEtat(Cellule(u"ETAT"_s, LigneCourante()));
    TGestionDsnCom *com = TGestionDsnCom::GetInstance();
    // The state is written before the window opens, because the callback compares it with the
    // state found afterwards. A declaration opened with a state other than 10 and found at 10 has
    // been set back to editable.
    com->MajEtatDsn(schema, code, P, adr, IdDsn, CommandesDsn::EtatDeclarationPourOuverture(etat));
    com->AfficherDsn(schema, code, P, adr, IdDsn, [&] {
        // A generated or refused declaration the user chose to correct was set back to editable by the
        // window: its record is to be generated again, calculated, so that the row says so and offers
        // "Valider et générer"; the control's counts below then move it as for any calculated one.
        const bool corrigee = CommandesDsn::EtatDeclarationPourOuverture(etat) != 10 &&
                              com->EtatDsn(schema, code, P, adr, IdDsn) == 10;
        if (corrigee)
            TGestionDSD::SetEtatDSN(code, IdDsd, dsdeCalculee);
        // The order matters: a corrected record is first put back to calculated, then the
        // control's counts are stored on it. The grid is loaded last, so that it shows the result
        // of both.
        qint64 erreurs = 0, averts = 0;
        com->ObtenirResultCtrl(schema, code, P, adr, IdDsn, erreurs, averts);
        TGestionDSD::MettreAJourResultatCtrl(code, IdDsd, int(erreurs), int(averts));
        TGestionDSD::AjouterSyntheseVersementsOPS(code, IdDsd);
        if (corrigee)
            FFrame.MajEtatPeriode();
        FFrame.ChargerGrilleDsn();
    });
    // The first opening is recorded once. PreparerMenuDsn reads the same mark to choose the menu
    // entries, and the grids are reloaded only when it changes.
    if (!TGestionDSD::EstVisualisee(code, IdDsd)) {
        TGestionDSD::MarquerVisualisee(code, IdDsd);
        FFrame.ChargerGrilles();
    }
}

void TCommandesDsnTableauBord::ValiderDsnCourante()
{
    const int ligne = LigneCourante();
    // An establishment's declaration is generated with the pay of every payslip of the month: those in
    // error, then those not validated, are named first.
    if (Cellule(u"CTT_ID"_s, ligne) == 0 &&
        (!TGestionDSD::ControlerBulletinsEnErreurPourDsn(FFrame.CodeDossier(), Periode(),
                                                         Cellule(u"ETAB_ID"_s, ligne)) ||
         !TGestionDSD::ControlerBulletinsNonValidesPourDsn(FFrame.CodeDossier(), Periode(),
                                                           Cellule(u"ETAB_ID"_s, ligne))))
        return;
    TGestionDSD::Valider(FFrame.CodeDossier(), FFrame.AdresseId(), Cellule(u"ID"_s, ligne));
    RechargerEtatEtDsn();
}

void TCommandesDsnTableauBord::AnnulerValidationDsnCourante()
{
    TGestionDSD::AnnulerValidation(FFrame.CodeDossier(), Cellule(u"ID"_s, LigneCourante()));
    FFrame.ChargerGrilleDsn();
}

void TCommandesDsnTableauBord::ModifierEtatDeclaration(int Ligne)
{
    const TDsdEtat E = TDsdEtat(Cellule(u"ETAT"_s, Ligne));
    const TDsdEtat C = ChoisirEtat(E);
    const bool courante = Periode() == TGestionAD::PeriodeEnCoursDossier(qint64(FFrame.AdresseId()));
    // E is the state shown in the row and C the one chosen. The rule returns two separate states,
    // one for the follow-up record and one for the declaration itself, and says whether the file
    // must move.
    const CommandesDsn::TChangementEtat changement = CommandesDsn::ChangementEtat(E, C, courante);
    if (!changement.Changer) {
        // The rule is asked again without the month. If it would then accept the change, the
        // closed month is what blocks it, and the user is told so. A choice that changes nothing
        // stays silent.
        if (!courante && CommandesDsn::ChangementEtat(E, C).Changer)
            Informer(u"Sur un mois clos, seule l'issue de la déclaration, acceptée ou refusée, peut être "
                     "enregistrée."_s);
        return;
    }
    const QString code = FFrame.CodeDossier();
    const qint64 idDsn = Cellule(u"DSN_ID"_s, Ligne);
    TGestionDSD::SetEtatDSN(code, Cellule(u"ID"_s, Ligne), changement.EtatSuivi);
    // An EtatDeclaration of 0 means that the declaration keeps its state and only the follow-up
    // record changes.
    if (changement.EtatDeclaration != 0)
        TGestionDsnCom::GetInstance()->MajEtatDsn(SchemaDsn(code), code, Periode(), FFrame.AdresseId(), idDsn,
                                                  changement.EtatDeclaration);
    if (changement.DeplacerFichier) {
        // The file sent is what the deposit history keeps: filed first when the store lacks it. Its
        // absence does not stop the outcome being recorded.
        try {
            // Called for its effect: it files the generated file if the store lacks it or holds
            // other content. The path returned is not needed, and a failure is logged before the
            // move is attempted all the same.
            FichierDsnClasse(Ligne);
        } catch (const std::exception &E) {
            QELLog::Signaler(u"TFrameSuperviseurDossier.ModifierEtatDeclaration(): "_s + MessageDe(E));
        }
        DeplacerFichierDsnDansHistoDepot(code, idDsn);
    }
    RechargerEtatEtDsn();
}

void TCommandesDsnTableauBord::AfficherCompteRendus(qint64 IdDsd, const QString &Libelle)
{
    LectureCRMs(IdDsd, Libelle);
}

// Returns the first line of the comment that names an existing file of this declaration, or an
// empty string. For id 412, "DSN_412_202403.dsn" and "DSN_AB_412_202403.dsn" match, but
// "DSN_1412_202403.dsn" does not, because the id must follow an underscore.
QString TCommandesDsnTableauBord::FichierGenere(const QString &Commentaire, qint64 IdDsn)
{
    // The comment is text of the base: only this declaration's own file name, as the generation makes
    // it, is taken for a file to file.
    const QRegularExpression nom(u"^DSN_(?:[A-Za-z0-9%_-]+_)?%1_\\d{6}\\.dsn$"_s.arg(IdDsn));
    for (QString ligne : Commentaire.split(u'\n')) {
        ligne = ligne.trimmed();
        const QFileInfo f(ligne);
        // The path must also be absolute, so that it does not depend on the working directory, and
        // must lead to a regular file that is not a symbolic link.
        if (!ligne.isEmpty() && f.isAbsolute() && nom.match(f.fileName()).hasMatch() && !f.isSymLink() &&
            f.isFile())
            return f.absoluteFilePath();
    }
    return {};
}

namespace {

// The sizes are compared before the contents, so files of different lengths are not read. A file
// that cannot be opened counts as different, which makes FichierDsnClasse file the generated one
// again.
bool MemeContenu(const QString &A, const QString &B)
{
    QFile a(A), b(B);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.size() == b.size() &&
           a.readAll() == b.readAll();
}

} // namespace

// Returns the path of the filed copy, first bringing the store up to date with the generated file.
// A declaration generated again after filing differs from the stored copy, so it is filed anew.
// Without a generated file, the stored copy is returned as it is.
QString TCommandesDsnTableauBord::FichierDsnClasse(int Ligne)
{
    const QString code = FFrame.CodeDossier();
    const qint64 idDsn = Cellule(u"DSN_ID"_s, Ligne);
    const auto ent = TGestionDSD::GetEnt(code, Cellule(u"ID"_s, Ligne));
    const QString genere = ent ? FichierGenere(ent->Commentaire(), idDsn) : QString();
    QString classe;
    try {
        // A failure here is final only when no generated file exists. Otherwise classe stays
        // empty, which leads to the filing below.
        classe = RecupererDSN(code, idDsn);
    } catch (const std::exception &) {
        // Not filed yet: the generated file, when there is one, is filed below.
        if (genere.isEmpty())
            throw Exception(u"Le fichier de cette déclaration est introuvable : il n'est ni dans la GED du "
                            "dossier ni dans le dossier où les DSN sont générées. Générez la déclaration à "
                            "nouveau pour l'obtenir."_s);
    }
    if (!genere.isEmpty() && (classe.isEmpty() || !MemeContenu(classe, genere))) {
        // ent cannot be null here, since genere is filled only from an existing record. The
        // record's own period comes before the displayed one, which serves only when the record
        // has none.
        ClasserDsn(code, idDsn, ent->PeriodeDsn().isEmpty() ? Periode() : ent->PeriodeDsn(), genere);
        // Read again after filing, so that the caller gets the copy now held by the store and not
        // the one just replaced.
        classe = RecupererDSN(code, idDsn);
    }
    return classe;
}

void TCommandesDsnTableauBord::EnregistrerDsnCourante()
{
    // The file is obtained before the dialog opens, since its name is proposed on the desktop. A
    // missing file is therefore reported before the user chooses a place.
    const QString source = FichierDsnClasse(LigneCourante());
    const QString cible =
        DemanderFichier(QDir(QELChemin::CheminBureau()).filePath(QFileInfo(source).fileName()));
    if (cible.isEmpty())
        return;
    // QFile::copy does not overwrite, so an existing target is removed first. The canonical paths
    // are compared because, if the user picks the source itself, removing the target would destroy
    // the only file to copy.
    if (QFile::exists(cible) && QFileInfo(cible).canonicalFilePath() != QFileInfo(source).canonicalFilePath())
        QFile::remove(cible);
    QFile fichier(source);
    if (!fichier.copy(cible))
        throw EInOutError(fichier.errorString());
}

void TCommandesDsnTableauBord::SupprimerDsnCourante()
{
    const int l = LigneCourante();
    const QString code = FFrame.CodeDossier();
    try {
        const qint64 id = Cellule(u"ID"_s, l);
        // A refusal by the control ends the command before anything is deleted or counted.
        if (!TGestionDSD::ControlerDSNPourSuppression(code, id))
            return;
        TGestionDSD::SupprimerDsn(code, Periode(), FFrame.AdresseId(), id, Cellule(u"DSN_ID"_s, l),
                                  Cellule(u"EVTS_ID"_s, l));
        // The period's total goes down only once the deletion has returned, so a deletion that
        // throws leaves the count as it was.
        TGestionPeriode::DiminuerNbDSNTotal(FFrame.AdresseId(), Periode());
    } catch (const std::exception &E) {
        QELLog::Signaler(u"TFrameSuperviseurDossier.ActionSupprimerDSNExecute(): Echec de suppression ("_s +
                         MessageDe(E) + u')');
        // The failure is logged with its context, then passed on unchanged so that Executer can
        // handle it. The grid is not reloaded in that case.
        throw;
    }
    FFrame.ChargerGrilleDsn();
}

void TCommandesDsnTableauBord::AnnulerDeclCourante()
{
    const QString code = FFrame.CodeDossier();
    const auto ent = TGestionDSD::GetEnt(code, Cellule(u"ID"_s, LigneCourante()));
    // The record is read from the base, not from the grid, so it may have gone since the grid was
    // loaded. It is dereferenced just below and must exist.
    if (!ent)
        throw Exception(u"L'enregistrement DSD est introuvable"_s);
    TGestionDSD::CreerDSNAmorcageAnnule(code, FFrame.AdresseId(), *ent);
}

// Validates the declarations of nature "08" of the displayed period whose state is 30, 40 or 50.
// With none, only the reload takes place.
void TCommandesDsnTableauBord::GenererDsnAmorcage()
{
    TQELPaieDossier *base = GetServeurQELPaie()->GetDossier(FFrame.CodeDossier());
    // The ids are gathered in full before the first validation, so that no result set is being
    // walked while Valider changes records.
    QList<qint64> ids;
    {
        const auto q = base->CreerQuery(u"SELECT DSD_ID FROM donnees_superviseur_dsn WHERE DSD_NATURE = "
                                        u":NATURE AND DSD_PERIODE = :PERIODE "
                                        u"AND (DSD_I_ETAT = 30 OR DSD_I_ETAT = 40 OR DSD_I_ETAT = 50)"_s,
                                        {{u"NATURE"_s, u"08"_s}, {u"PERIODE"_s, Periode()}});
        for (q->First(); !q->Eof(); q->Next())
            ids << q->FieldByName(u"DSD_ID"_s)->AsLargeInt();
    }
    // The validations run one after the other, and an exception stops the loop: the declarations
    // before it stay processed, those after it are not attempted.
    for (qint64 id : ids)
        TGestionDSD::Valider(FFrame.CodeDossier(), FFrame.AdresseId(), id);
    RechargerEtatEtDsn();
}

void TCommandesDsnTableauBord::CalculerDsnEtablissement(int Ligne)
{
    TGrilleSalaries *g = FFrame.GrilleSalaries();
    const QString code = FFrame.CodeDossier();
    const QString P = Periode();
    const qint64 adr = FFrame.AdresseId();
    const qint64 etab = g->Valeur(u"ETA_ID"_s, Ligne).toLongLong();
    // Both controls come before the deletion, so a refusal leaves the existing declarations in
    // place. The contract argument is 0 here, where CalculerFctContrat passes the contract's id.
    if (!TGestionDSD::ControlerBulletinsEnErreurPourDsn(code, P, etab) ||
        !TGestionDSD::ControlerDerniereDSNPourCalcul(code, P, etab, 0, 0, 1))
        return;
    TGestionDSD::SupprimerDernieresDSNs(code, P, adr, etab, 0, 0, 1);
    const bool bloquer = BloquerDSNEtab(code, P, etab, adr);
    // A row without a tree node is an establishment without employees, so its declaration is
    // created as a nil one. PreparerMenuSalaries uses the same test to offer the command.
    const bool neant = g->NoeudALaLigne(Ligne) < 0;
    TGestionDSD::CreerDSNMensuelle(code, etab, P, adr, bloquer, neant);
    FFrame.ChargerGrilleDsn();
}

void TCommandesDsnTableauBord::CalculerFctContrat(int Ligne)
{
    TGrilleSalaries *g = FFrame.GrilleSalaries();
    const QString code = FFrame.CodeDossier();
    const QString P = Periode();
    const qint64 adr = FFrame.AdresseId();
    const qint64 ctt = g->Valeur(u"CTT_ID"_s, Ligne).toLongLong();
    const qint64 etab = g->Valeur(u"ETA_ID"_s, Ligne).toLongLong();
    const QString sortie = g->Valeur(u"DATE_SORTIE"_s, Ligne);
    // Rebuilds the month of leaving in the period's form: "15/03/2024" gives "202403". For a
    // recalled contract it can differ from the displayed period P.
    const QString X = sortie.mid(6, 4) + sortie.mid(3, 2);
    if (!TGestionDSD::ControlerDerniereDSNPourCalcul(code, X, etab, ctt, 0, 7))
        return;
    // Read before the deletion, so that the answer reflects the declarations as they stood. It
    // decides the type created below: cancel-and-replace after an accepted declaration, normal
    // otherwise.
    const bool acceptee = TGestionDSD::VerifierDerniereDSNAccepte(code, X, etab, ctt, 0, 7);
    TGestionDSD::SupprimerDernieresDSNs(code, P, adr, etab, ctt, 0, 7);
    TGestionDSD::CreerDSNFinContrat(code, etab, ctt, P, adr, acceptee ? dsdtAnnuleEtRemplace : dsdtNormale);
    FFrame.ChargerGrilleDsn();
}
