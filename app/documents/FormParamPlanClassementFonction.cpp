/*
 * Lets the user change the mask and the filing plan of each function in a grid that serves as the
 * working copy. A menu command reads the current row with Ligne, changes the value and puts it
 * back with EcrireLigne; the bases are written only when Ecrire runs, which done() does at
 * closing. AfficherFeuille resets the filters, loads, then shows the window. FLignesChargees keeps
 * the loaded state, against which ModificationsPerdues finds the changes a failed write lost. The
 * questions to the user go through replaceable function members.
 */
#include "app/documents/FormParamPlanClassementFonction.h"
#include "base/theme/Couleurs.h"
#include "base/theme/GestionCouleur.h"
#include "base/theme/QELUtilsStyle.h"

#include "app/documents/FormChoixMasqueDocument.h"
#include "base/Exception.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"

#include <QHash>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormParamPlanClassementFonction::TFormParamPlanClassementFonction(TQELPaieDatabase &Commun,
                                                                   TQELPaieDatabase &Superviseur,
                                                                   QWidget *Parent)
    : QDialog(Parent)
    , FCommun(Commun)
    , FSuperviseur(Superviseur)
{
    setWindowTitle(u"Paramétrage des masques de documents et des plans de classement Tamvik"_s);
    auto *disposition = new QVBoxLayout(this);
    Grille = new QTableWidget(0, 5, this);
    Grille->setHorizontalHeaderLabels(
        {u"ARBOGED_ID"_s, u"Fonction"_s, u"Libellé"_s, u"Masque"_s, u"Plan de classement"_s});
    Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grille->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not typed in: a plan label edited by hand would leave the id in the hidden column
    // pointing at another plan. The menu commands change both together.
    Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grille->horizontalHeader()->setStretchLastSection(true);
    Grille->setContextMenuPolicy(Qt::CustomContextMenu);
    disposition->addWidget(Grille);

    auto *bas = new QHBoxLayout;
    auto *groupeFiltre = new QGroupBox(u"Filtre (Fonction / Libellé)"_s, this);
    EditChercher = new QLineEdit(groupeFiltre);
    EditChercher->setMaxLength(20);
    EditChercher->setToolTip(u"Entrer un code fonction à rechercher"_s);
    (new QVBoxLayout(groupeFiltre))->addWidget(EditChercher);
    auto *groupeAfficher = new QGroupBox(u"Afficher"_s, this);
    auto *radios = new QHBoxLayout(groupeAfficher);
    RadioButtonTousPlan = new QRadioButton(u"toutes les fonctions"_s, groupeAfficher);
    RadioButtonAvecPlan = new QRadioButton(u"avec plan de classement"_s, groupeAfficher);
    RadioButtonSansPlan = new QRadioButton(u"sans plan de classement"_s, groupeAfficher);
    for (QRadioButton *radio : {RadioButtonTousPlan, RadioButtonAvecPlan, RadioButtonSansPlan}) {
        radios->addWidget(radio);
        connect(radio, &QRadioButton::toggled, this, [this] { Filtrer(); });
    }
    // Emits toggled, so Filtrer already runs here: EditChercher and Grille must exist before this
    // line. The grid still has no row, so nothing gets hidden.
    RadioButtonTousPlan->setChecked(true);
    auto *fermer = new QPushButton(u"&Fermer"_s, this);
    bas->addWidget(groupeFiltre);
    bas->addWidget(groupeAfficher);
    bas->addWidget(fermer);
    disposition->addLayout(bas);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    // Typing "ab" makes setText emit textChanged again with "AB"; the nested call finds nothing
    // left to convert, which ends the recursion. Both calls then filter on the same text. setText
    // also moves the caret to the end.
    connect(EditChercher, &QLineEdit::textChanged, this, [this](const QString &Texte) {
        // Typed in upper case, as codes are.
        if (Texte != Texte.toUpper())
            EditChercher->setText(Texte.toUpper());
        Filtrer();
    });

    PopupMenu = new QMenu(this);
    // The commands reach the bases and the document store: a failure is shown and the window stays.
    const auto commande = [this](void (TFormParamPlanClassementFonction::*Methode)()) {
        // The method pointer is captured by value because commande is a local of the constructor,
        // long gone when the action is triggered.
        return [this, Methode] { ErreurProgramme::Proteger(this, [this, Methode] { (this->*Methode)(); }); };
    };
    QMenu *plan = PopupMenu->addMenu(u"Plan de classement"_s);
    AjoutPlanDeClassement = plan->addAction(
        u"Ajouter..."_s, this, commande(&TFormParamPlanClassementFonction::AjouterPlanDeClassement));
    SupprimerPlan = plan->addAction(u"Supprimer..."_s, this,
                                    commande(&TFormParamPlanClassementFonction::SupprimerPlanDeClassement));
    plan->addAction(u"Copier"_s, this, commande(&TFormParamPlanClassementFonction::CopierPlanDeClassement));
    plan->addAction(u"Coller"_s, this, commande(&TFormParamPlanClassementFonction::CollerPlanDeClassement));
    QMenu *masque = PopupMenu->addMenu(u"Masque de document"_s);
    masque->addAction(u"Modifier..."_s, this, commande(&TFormParamPlanClassementFonction::ModifierMasque));
    masque->addAction(u"Réinitialiser..."_s, this,
                      commande(&TFormParamPlanClassementFonction::ReinitialiserMasque));
    // The position arrives in the viewport's coordinates, not the grid's, so it is mapped through
    // the viewport; otherwise the headers would shift the menu. PreparerMenu runs first because
    // the texts and states of the entries depend on the row.
    connect(Grille, &QWidget::customContextMenuRequested, this, [this](const QPoint &Position) {
        if (PreparerMenu())
            PopupMenu->popup(Grille->viewport()->mapToGlobal(Position));
    });

    // The boolean result can be dropped: nouveau is empty exactly when AfficherFeuille returns
    // false, and ModifierMasque tests for that.
    SurDemanderMasque = [this](const QString &Fonction, const QString &Masque) {
        TFormChoixMasqueDocument dialogue(this);
        QString nouveau;
        dialogue.AfficherFeuille(Fonction, Masque, nouveau);
        return nouveau;
    };
    // Whatever the box returns other than mrYes counts as a refusal.
    SurConfirmer = [this](const QString &Question) {
        return QelMessageDlg::Afficher(Question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, mrNo,
                                       this) == mrYes;
    };
    resize(900, 500);
}

int TFormParamPlanClassementFonction::AfficherFeuille()
{
    FPlanClassmentCopier.clear();
    // With an empty label, -1 means no plan: pasting before a copy therefore clears the plan of
    // the target row.
    FArbogedIdCopier = -1;
    RadioButtonTousPlan->setChecked(true);
    EditChercher->clear();
    Charger();
    return exec();
}

void TFormParamPlanClassementFonction::Charger()
{
    // Read before the grid is touched: if a base raises an exception here, the rows on screen and
    // FLignesChargees still belong to the same loading.
    const QList<TLignePlanClassement> lignes = PlanClassementFonction::Charger(FCommun, FSuperviseur);
    FLignesChargees = lignes;
    Grille->setUpdatesEnabled(false);
    Grille->clearContents();
    Grille->setRowCount(lignes.size());
    for (int i = 0; i < lignes.size(); ++i)
        EcrireLigne(i, lignes.at(i));
    // This column is hidden but still needed, as Ligne reads the plan's id back from its text.
    Grille->setColumnWidth(FColARBOGED_ID, 0);
    Grille->setColumnHidden(FColARBOGED_ID, true);
    Grille->setColumnWidth(FColFONCTION, 100);
    Grille->setColumnWidth(FColLIBELLE, 260);
    Grille->setColumnWidth(FColMASQUE, 208);
    Grille->setColumnWidth(FColPLAN_DE_CLASSEMENT, 300);
    Grille->setUpdatesEnabled(true);
    // The first row is selected before the filters apply. If they then hide it, LigneCourante
    // answers -1 and the commands do nothing until a visible row is chosen.
    if (!lignes.isEmpty())
        Grille->selectRow(0);
    // Hidden flags belong to row numbers, not to functions, so they are worked out again for the
    // new contents.
    Filtrer();
}

// Writes the five cells of a row, reusing the items already there, so it serves both the first
// filling and the later changes. It does not filter again.
void TFormParamPlanClassementFonction::EcrireLigne(int Ligne, const TLignePlanClassement &Valeur)
{
    const auto cellule = [&](int Colonne, const QString &Texte) {
        QTableWidgetItem *item = Grille->item(Ligne, Colonne);
        if (!item) {
            item = new QTableWidgetItem;
            // The table takes ownership of the item, so there is nothing to delete here.
            Grille->setItem(Ligne, Colonne, item);
        }
        item->setText(Texte);
        if (Colonne == FColFONCTION) {
            // The palette's yellow, toned down on a dark theme, with a text that reads on it.
            const QColor fond = QELUtilsStyle::FondSelonTheme(
                Couleurs::VersQColor(TGestionCouleur::StringToColorVT(u"JAUNE_VT"_s)),
                Grille->palette().color(QPalette::Base));
            item->setBackground(fond);
            item->setForeground(QELUtilsStyle::CouleurLisible(Grille->palette().color(QPalette::Text), fond));
        }
    };
    cellule(FColARBOGED_ID, QString::number(Valeur.ArbogedId));
    cellule(FColFONCTION, Valeur.Fonction);
    cellule(FColLIBELLE, Valeur.Libelle);
    cellule(FColMASQUE, Valeur.Masque);
    cellule(FColPLAN_DE_CLASSEMENT, Valeur.PlanClassement);
}

// Rebuilds a row from the texts of its cells, the reverse of EcrireLigne. A missing cell reads as
// an empty text, and an id that is not a number becomes -1: "42" gives 42, an empty text gives -1.
TLignePlanClassement TFormParamPlanClassementFonction::Ligne(int Ligne) const
{
    const auto texte = [&](int Colonne) {
        const QTableWidgetItem *item = Grille->item(Ligne, Colonne);
        return item ? item->text() : QString();
    };
    bool ok = false;
    const qint64 id = texte(FColARBOGED_ID).toLongLong(&ok);
    // Values go by position and the four texts have the same type, so two of them swapped would
    // still compile.
    return {texte(FColFONCTION), texte(FColLIBELLE), texte(FColMASQUE), texte(FColPLAN_DE_CLASSEMENT),
            ok ? id : -1};
}

QList<TLignePlanClassement> TFormParamPlanClassementFonction::Lignes() const
{
    // Grid order is kept, and it is the order of loading: the count of rows that Ecrire reports
    // can thus be used as an index into this list.
    QList<TLignePlanClassement> lignes;
    for (int i = 0; i < Grille->rowCount(); ++i)
        lignes << Ligne(i);
    return lignes;
}

void TFormParamPlanClassementFonction::Filtrer()
{
    const QString recherche = EditChercher->text();
    for (int i = 0; i < Grille->rowCount(); ++i) {
        const TLignePlanClassement ligne = Ligne(i);
        bool visible = true;
        if (RadioButtonAvecPlan->isChecked())
            visible = !ligne.PlanClassement.isEmpty();
        else if (RadioButtonSansPlan->isChecked())
            visible = ligne.PlanClassement.isEmpty();
        // The search only narrows what the radio buttons let through. With "sans plan de
        // classement" and "BUL", a row shows if its plan is empty and its code or its label
        // contains "BUL".
        if (visible && !recherche.isEmpty())
            visible = ligne.Fonction.contains(recherche, Qt::CaseInsensitive) ||
                      ligne.Libelle.contains(recherche, Qt::CaseInsensitive);
        Grille->setRowHidden(i, !visible);
    }
}

int TFormParamPlanClassementFonction::LigneCourante() const
{
    const int ligne = Grille->currentRow();
    // A current row hidden by the filters counts as no row, so that a command cannot change a
    // function the user does not see.
    return ligne >= 0 && ligne < Grille->rowCount() && !Grille->isRowHidden(ligne) ? ligne : -1;
}

bool TFormParamPlanClassementFonction::PreparerMenu()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return false;
    // The label alone tells whether there is a plan; the id is not looked at.
    const bool avecPlan = !Ligne(ligne).PlanClassement.isEmpty();
    AjoutPlanDeClassement->setText(avecPlan ? u"Modifier..."_s : u"Ajouter..."_s);
    SupprimerPlan->setEnabled(avecPlan);
    return true;
}

void TFormParamPlanClassementFonction::AjouterPlanDeClassement()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    if (!SurDemanderPlanDeClassement) {
        QelMessageDlg::Afficher(MessageSansChoixPlan(), mtWarning, TMsgDlgButtons{mbOK}, 0, mrOk, this);
        return;
    }
    QString cle;
    QString valeur;
    if (!SurDemanderPlanDeClassement(cle, valeur))
        return;
    bool ok = false;
    // The whole key must be an integer, or the row stays as it was: " 15 " gives 15, "15a" gives
    // up without a message.
    const qint64 id = cle.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    TLignePlanClassement l = Ligne(ligne);
    l.ArbogedId = id;
    l.PlanClassement = valeur;
    // The filters are not applied again, so under "sans plan de classement" the row stays in sight
    // with its new plan until the next filtering.
    EcrireLigne(ligne, l);
}

void TFormParamPlanClassementFonction::SupprimerPlanDeClassement()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    TLignePlanClassement l = Ligne(ligne);
    if (!SurConfirmer(u"Voulez-vous supprimer le plan de classement de la fonction %1 ?"_s.arg(l.Fonction)))
        return;
    // Label and id are cleared together: PlanClassementFonction::Ecrire deletes the cabinet's
    // record only when the label is empty, the id is -1 and the mask is empty or the default one.
    l.PlanClassement.clear();
    l.ArbogedId = -1;
    EcrireLigne(ligne, l);
}

void TFormParamPlanClassementFonction::CopierPlanDeClassement()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    const TLignePlanClassement l = Ligne(ligne);
    // The mask is not copied. Copying a row without a plan is allowed and makes the next paste
    // remove the target's plan.
    FPlanClassmentCopier = l.PlanClassement;
    FArbogedIdCopier = l.ArbogedId;
}

void TFormParamPlanClassementFonction::CollerPlanDeClassement()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    TLignePlanClassement l = Ligne(ligne);
    l.PlanClassement = FPlanClassmentCopier;
    l.ArbogedId = FArbogedIdCopier;
    EcrireLigne(ligne, l);
}

void TFormParamPlanClassementFonction::ModifierMasque()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    TLignePlanClassement l = Ligne(ligne);
    const QString nouveau = SurDemanderMasque(l.Fonction, l.Masque);
    // An empty answer leaves the row untouched, so a mask cannot be emptied through this command.
    if (nouveau.isEmpty())
        return;
    l.Masque = nouveau;
    EcrireLigne(ligne, l);
}

void TFormParamPlanClassementFonction::ReinitialiserMasque()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    TLignePlanClassement l = Ligne(ligne);
    // Asked of the common base, since the grid shows only the mask in force. Once written, a mask
    // equal to the default is stored as empty, and the function follows the common mask again.
    const QString defaut = PlanClassementFonction::MasqueParDefaut(FCommun, l.Fonction);
    if (!SurConfirmer(
            u"Voulez-vous utiliser \"%1\" comme masque de la fonction %2 ?"_s.arg(defaut, l.Fonction)))
        return;
    l.Masque = defaut;
    EcrireLigne(ligne, l);
}

void TFormParamPlanClassementFonction::Ecrire()
{
    // The count matters only to a caller that reports a failure; here the exception simply goes
    // up.
    qsizetype ecrites = 0;
    Ecrire(ecrites);
}

void TFormParamPlanClassementFonction::Ecrire(qsizetype &Ecrites)
{
    // Every function is written, those hidden by the filters included.
    EditChercher->clear();
    RadioButtonTousPlan->setChecked(true);
    PlanClassementFonction::Ecrire(FCommun, FSuperviseur, Lignes(), Ecrites);
}

QString TFormParamPlanClassementFonction::ModificationsPerdues(qsizetype NonEcrites) const
{
    // Indexed by function code, so that each row of the grid is compared with its own loaded
    // state.
    QHash<QString, TLignePlanClassement> chargees;
    for (const TLignePlanClassement &l : FLignesChargees)
        chargees.insert(l.Fonction, l);
    QStringList perdues;
    const QList<TLignePlanClassement> lignes = Lignes();
    // Rows before NonEcrites went through. If row 2 of 5 was refused, the count is 2 and rows 2 to
    // 4 are compared; a row equal to its loaded state is left out, having lost nothing.
    for (qsizetype i = qMax<qsizetype>(0, NonEcrites); i < lignes.size(); ++i) {
        const TLignePlanClassement &l = lignes.at(i);
        if (const auto it = chargees.constFind(l.Fonction); it == chargees.cend() || *it != l)
            perdues << u"- "_s + l.Fonction + u" ("_s + l.Libelle + u')';
    }
    if (perdues.isEmpty())
        return {};
    return u"Les modifications suivantes n'ont pas été enregistrées : \n"_s + perdues.join(u'\n');
}

// Button, Escape and the window's close box all end here through reject, so the rows are written
// whatever Resultat is: closing does not cancel the changes.
void TFormParamPlanClassementFonction::done(int Resultat)
{
    // A base that keeps refusing the rows must not hold the user in the window: the error and the
    // changes it cost are shown, then the window closes.
    qsizetype ecrites = 0;
    try {
        // The count is passed by reference because a return value would be lost with the
        // exception; the handler needs the number reached.
        Ecrire(ecrites);
    } catch (const std::exception &e) {
        ErreurProgramme::Afficher(e, this, ModificationsPerdues(ecrites));
    }
    // Comes last, as it hides the window and ends exec: the error message still has its parent on
    // screen.
    QDialog::done(Resultat);
}
