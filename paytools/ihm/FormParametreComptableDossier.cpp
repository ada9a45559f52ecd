/*
 * Edits the accounting settings of one payroll dossier in a modal dialog: journals, account
 * length, establishments and chart of accounts. Preparer fixes the dossier, DoShow fills two
 * in-memory tables (FTable for the chart, FEtabs for the establishments) from the bases, and the
 * grids edit those tables. Nothing waits for a final confirmation: posting a row or leaving an
 * entry field writes straight to the dossier, and done posts whatever edit is still pending.
 * FChargement is raised during loading so that the table handlers do not take loaded rows for user
 * edits. FLongueurDeCompte is shared by the length field, the padded account display and the split
 * dialog.
 */
#include "paytools/ihm/FormParametreComptableDossier.h"

#include "base/Exception.h"
#include "base/QELException.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "dal/Attente.h"
#include "dal/QELQuery.h"
#include "paytools/ihm/FormChoixDossierTransfertCompta.h"
#include "paytools/ihm/FormParamComptaVentilationSalarie.h"
#include "ui/grids/QELDbGrid.h"
#include "ui/messages/Contexte.h"

#include <QCursor>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString Code = u"PLC_CODE"_s;
const QString Libelle = u"PLC_LIBELLE"_s;
const QString Vent = u"PLC_VENT_SALARIE"_s;
const QString FromBdd = u"PLC_FROM_BDD"_s;
const QString Reprendre = u"REPRENDRE_LIBELLE"_s;
const QString TriAffichage = u"TRI_AFFICHAGE"_s;
const QString AdrIdCompta = u"ADR_ID_COMPTA"_s;
// Column positions in the chart grid. They must follow the order given to SetColonnes in
// ReinitialiserTri, because widths and the reset menu are attached by position.
enum { cLibelle, cCode, cVent, cReprendre };

// Keeps three states: an empty text becomes a null value, "Vrai" true and any other text false.
// The null matters, since OnCanEditField locks a boolean cell that has no value.
QVariant Booleen(const QString &Texte)
{
    return Texte.isEmpty() ? QVariant() : QVariant(Texte == u"Vrai"_s);
}

} // namespace

// Builds tables before grids and grids before signals, so that each handler finds what it uses. No
// dossier is known yet; the handlers that can fire before Preparer test FDossier or whether the
// table is active.
TFormParametreComptableDossier::TFormParametreComptableDossier(TQELPaieDatabase &BaseCommun,
                                                               TQELPaieDatabase &BaseCabinet, QWidget *Parent)
    : TQELForm(Parent, Qt::Dialog)
    , FBaseCommun(BaseCommun)
    , FBaseCabinet(BaseCabinet)
{
    setObjectName(u"FormParametreComptableDossier"_s);
    setWindowTitle(u"Paramétrage OD"_s);
    resize(760, 560);

    PlanComptable::CreerTable(FTable, Reprendre, FChargement);
    FTable.CreateField<TBooleanField>(Vent)->SetDisplayLabel(u"Ventilation par salarié"_s);
    FTable.CreateField<TBooleanField>(FromBdd);
    FTable.AddIndex(TriAffichage, Code + u';' + FromBdd, {ixCaseInsensitive}, FromBdd, Code);
    FTable.AddIndex(Libelle, Libelle, {ixCaseInsensitive}, {}, Libelle);
    // The account shows padded to the account length; the stored code stays as it is.
    FTable.FieldByName(Code)->OnGetText = [this](TField *F, QString &Texte, bool Affichage) {
        // Only the displayed text is padded. With a length of 6, "641" shows as "641000"; a code
        // already 6 characters or longer is left whole, never cut.
        Texte = F->AsString();
        if (Affichage && FLongueurDeCompte > Texte.size())
            Texte = Texte.leftJustified(FLongueurDeCompte, u'0');
    };
    // Throwing here refuses the edit before the row changes state. Loading is let through by
    // FChargement.
    FTable.BeforeEdit = [this](TDataSet *) {
        if (!FChargement && !FTable.FieldByName(FromBdd)->AsBoolean())
            throw EAbort(QString());
    };
    // The two post handlers share the work: the one before the post can still change the row, so
    // it sets the flag, while the one after writes the accepted row to the dossier.
    FTable.BeforePost = [this](TDataSet *) { AvantEnregistrementPlc(); };
    FTable.AfterPost = [this](TDataSet *) { ApresEnregistrementPlc(); };
    FTable.OnFilterRecord = [this](TDataSet *, bool &Accepte) { Accepte = FiltrerPlc(); };
    FSource.SetDataSet(&FTable);

    FEtabs.CreateField<TIntegerField>(u"ETAB_ID"_s);
    FEtabs.CreateField<TStringField>(u"ETAB_MATRICULE"_s, 20)->SetDisplayLabel(u"Code établissement"_s);
    FEtabs.CreateField<TStringField>(u"ETAB_LIBELLE"_s, 120)->SetDisplayLabel(u"Établissement"_s);
    FEtabs.CreateField<TLargeintField>(AdrIdCompta)->SetDisplayLabel(u"Dossier comptable"_s);
    FEtabs.CreateField<TStringField>(u"ETAB_JNL_OD"_s, 4)->SetDisplayLabel(u"Journal OD"_s);
    FEtabs.CreateField<TStringField>(u"ETAB_JNL_VIREMENT"_s, 4)->SetDisplayLabel(u"Journal virement"_s);
    FEtabs.FieldByName(AdrIdCompta)->OnGetText = [this](TField *F, QString &Texte, bool Affichage) {
        // An edit gets the raw id, while the display gets a name. An id of 0 or less means no
        // accounting dossier and shows blank; an id not found in the list shows as "Inconnu [id]".
        Texte = !Affichage            ? F->AsString()
                : F->AsInteger() <= 0 ? QString()
                                      : LibelleDossierCompta(F->AsString());
    };
    // The rows mirror the dossier's establishments, so the user may change them but not add or
    // remove any. DoShow raises FChargement to append its own rows past this guard.
    const auto refuser = [this](TDataSet *) {
        if (!FChargement)
            throw EAbort(QString());
    };
    FEtabs.BeforeInsert = refuser;
    FEtabs.BeforeDelete = refuser;
    FEtabs.AfterPost = [this](TDataSet *) { ApresEnregistrementEtab(); };
    FSourceEtabs.SetDataSet(&FEtabs);

    auto *principal = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(u"PageControl"_s);
    principal->addWidget(FPages, 1);

    // "Paramètres"
    auto *parametres = new QWidget(FPages);
    parametres->setObjectName(u"TabSheetParametres"_s);
    auto *lp = new QVBoxLayout(parametres);
    auto *dossier = new QGroupBox(u"Paramètres dossier"_s, parametres);
    auto *fd = new QFormLayout(dossier);
    auto *ligneLg = new QHBoxLayout;
    FLgCompte = new QLineEdit(dossier);
    FLgCompte->setObjectName(u"EditLgCompte"_s);
    FLgCompte->setMaxLength(2);
    // Together with the two-character limit this keeps entries between 0 and 99. An empty field
    // can still be left, which EditLgCompteExit handles by restoring the last length.
    FLgCompte->setValidator(new QIntValidator(0, 99, FLgCompte));
    FLgCompte->setMaximumWidth(60);
    FContexteLg = new TContexte(dossier);
    FContexteLg->setObjectName(u"ContexteLgCompte"_s);
    FContexteLg->SetControl(FLgCompte);
    ligneLg->addWidget(FLgCompte);
    ligneLg->addWidget(FContexteLg);
    ligneLg->addStretch();
    fd->addRow(u"Longueur des comptes"_s, ligneLg);
    FPanelErreur = new QFrame(dossier);
    FPanelErreur->setObjectName(u"PanelErreurLgCompte"_s);
    FPanelErreur->setFrameShape(QFrame::StyledPanel);
    auto *le = new QHBoxLayout(FPanelErreur);
    FLabelErreur = new QLabel(FPanelErreur);
    FLabelErreur->setObjectName(u"LabelErreurLgCompte"_s);
    FLabelErreur->setWordWrap(true);
    le->addWidget(FLabelErreur);
    fd->addRow(FPanelErreur);
    FJnlOD = new QLineEdit(dossier);
    FJnlOD->setObjectName(u"EditJnlOD"_s);
    FJnlOD->setMaxLength(4);
    FJnlOD->setMaximumWidth(80);
    fd->addRow(u"Journal OD de transfert par défaut"_s, FJnlOD);
    FJnlVir = new QLineEdit(dossier);
    FJnlVir->setObjectName(u"EditJnlVir"_s);
    FJnlVir->setMaxLength(4);
    FJnlVir->setMaximumWidth(80);
    fd->addRow(u"Journal de virements par défaut"_s, FJnlVir);
    lp->addWidget(dossier);
    auto *etabs = new QGroupBox(u"Paramètres établissements"_s, parametres);
    auto *lEtabs = new QVBoxLayout(etabs);
    FGrilleEtabs = new TQELDbGrid(etabs);
    FGrilleEtabs->setObjectName(u"QELDbGridParamEtab"_s);
    FGrilleEtabs->SetDataSource(&FSourceEtabs);
    FGrilleEtabs->SetColonnes({{u"ETAB_MATRICULE"_s},
                               {u"ETAB_LIBELLE"_s},
                               {AdrIdCompta},
                               {u"ETAB_JNL_OD"_s},
                               {u"ETAB_JNL_VIREMENT"_s}});
    FGrilleEtabs->SetOptions({dgEditing, dgTitles});
    // Code and name are read; the accounting dossier is chosen through its dialog.
    FGrilleEtabs->OnCanEditField = [](TQELDbGrid *, TField *F, bool &Autorise) {
        Autorise = F && (F->FieldName() == u"ETAB_JNL_OD"_s || F->FieldName() == u"ETAB_JNL_VIREMENT"_s);
    };
    FGrilleEtabs->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // These positions, like the column 2 tested on double click, follow the SetColonnes list
    // above; moving a column there means changing them here.
    for (const auto &[colonne, largeur] : {std::pair{0, 140}, {2, 160}, {3, 100}, {4, 130}})
        FGrilleEtabs->setColumnWidth(colonne, largeur);
    connect(FGrilleEtabs, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &Index) {
        if (Index.column() == 2)
            DBGridParamEtabEditButtonClick();
    });
    lEtabs->addWidget(FGrilleEtabs, 1);
    auto *choix = new QPushButton(u"Dossier comptable..."_s, etabs);
    choix->setObjectName(u"ButtonDossierComptable"_s);
    connect(choix, &QPushButton::clicked, this,
            &TFormParametreComptableDossier::DBGridParamEtabEditButtonClick);
    lEtabs->addWidget(choix, 0, Qt::AlignRight);
    lp->addWidget(etabs, 1);
    FPages->addTab(parametres, u"Paramètres"_s);

    // "Plan comptable"
    auto *plan = new QWidget(FPages);
    plan->setObjectName(u"TabSheetPlanComptable"_s);
    auto *lpl = new QVBoxLayout(plan);
    auto *filtres = new QHBoxLayout;
    FFiltreLibelle = new QLineEdit(plan);
    FFiltreLibelle->setObjectName(u"AdvEditFiltreLibelle"_s);
    FFiltreCompte = new QLineEdit(plan);
    FFiltreCompte->setObjectName(u"AdvEditFiltreCompte"_s);
    filtres->addWidget(new QLabel(u"Libellé :"_s, plan));
    filtres->addWidget(FFiltreLibelle, 2);
    filtres->addWidget(new QLabel(u"Numéro de compte :"_s, plan));
    filtres->addWidget(FFiltreCompte, 1);
    lpl->addLayout(filtres);
    FGrillePlc = new TQELDbGrid(plan);
    FGrillePlc->setObjectName(u"QELDbGridPlc"_s);
    FGrillePlc->SetDataSource(&FSource);
    FGrillePlc->SetOptions({dgEditing, dgTitles, dgTitleClick});
    // Gives the grid its columns, so it must come after the grid is created and before the widths
    // are set.
    ReinitialiserTri();
    FGrillePlc->OnCanEditField = [this](TQELDbGrid *, TField *F, bool &Autorise) {
        // A cell opens only on a row marked PLC_FROM_BDD, never in the reset column, and not for a
        // split flag that is null because the common account does not allow the split.
        Autorise = F && FTable.FieldByName(FromBdd)->AsBoolean() && F->FieldName() != Reprendre &&
                   !(F->DataType() == ftBoolean && F->IsNull());
    };
    FGrillePlc->OnTitleClick = [this](TQELDbGrid *, int Colonne) { QELDbGridPlcTitleClick(Colonne); };
    for (const auto &[colonne, largeur] :
         {std::pair{cLibelle, 260}, {cCode, 150}, {cVent, 180}, {cReprendre, 28}})
        FGrillePlc->setColumnWidth(colonne, largeur);
    lpl->addWidget(FGrillePlc, 1);
    FPages->addTab(plan, u"Plan comptable"_s);
    // The account length is passed as a function, not a value, because it is known only once a
    // dossier is loaded and can change while the dialog is open.
    FMenu = PlanComptable::BrancherReprise(
        FGrillePlc, FTable, Reprendre, cReprendre, [this] { MenuItemReprendreValeurClick(); }, cCode,
        [this] { return FLongueurDeCompte; });

    auto *boutons = new QHBoxLayout;
    FVentilation = new QPushButton(u"Ventilation par salarié..."_s, this);
    FVentilation->setObjectName(u"CBoutonListeVentilation"_s);
    boutons->addWidget(FVentilation);
    boutons->addStretch();
    auto *fermer = new QPushButton(u"Fermer"_s, this);
    fermer->setObjectName(u"ButtonFermer"_s);
    boutons->addWidget(fermer);
    principal->addLayout(boutons);

    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(FVentilation, &QPushButton::clicked, this,
            &TFormParametreComptableDossier::CBoutonListeVentilationClick);
    // Connected only now because PageControlChange uses FVentilation, which did not exist when the
    // pages were added.
    connect(FPages, &QTabWidget::currentChanged, this, &TFormParametreComptableDossier::PageControlChange);
    connect(FLgCompte, &QLineEdit::editingFinished, this, &TFormParametreComptableDossier::EditLgCompteExit);
    connect(FJnlOD, &QLineEdit::editingFinished, this, &TFormParametreComptableDossier::EditJnlODExit);
    connect(FJnlVir, &QLineEdit::editingFinished, this, &TFormParametreComptableDossier::EditJnlVirExit);
    connect(FFiltreLibelle, &QLineEdit::textChanged, this, &TFormParametreComptableDossier::AppliquerFiltre);
    connect(FFiltreCompte, &QLineEdit::textChanged, this, &TFormParametreComptableDossier::AppliquerFiltre);

    // Default choosers, held in public members so that a caller can put its own in place of the
    // dialogs.
    ChoisirDossier = [this](const TListe &Complete, const TListe &Portefeuille, QString &AdrId) {
        return TFormChoixDossierTransfertCompta::AfficherFeuille(Complete, Portefeuille, AdrId, this);
    };
    ChoisirVentilation = [this](const QString &AdrCode, int LgCompte, QString &Parametre) {
        // The dossier is read at the time of the call, not at construction, when it is still null.
        // The function handed to the dialog then queries the longest employee number in that
        // dossier, giving 0 if no row comes back.
        TQELPaieDossier *d = FDossier;
        return TFormParamComptaVentilationSalarie::AfficherFeuille(
            AdrCode, LgCompte, Parametre,
            [d] {
                const auto q = d->CreerQuery(u"SELECT MAX(LENGTH(SAL_MATRICULE)) AS TAILLE FROM SALARIE"_s);
                return q->Eof() ? 0 : q->FieldByName(u"TAILLE"_s)->AsInteger();
            },
            this);
    };
    PageControlChange();
}

TFormParametreComptableDossier::~TFormParametreComptableDossier()
{
    // The grids are child widgets, destroyed by the base class after this class's members,
    // including the tables and data sources. Detaching them first keeps them from reaching sources
    // that no longer exist.
    FGrillePlc->SetDataSource(nullptr);
    FGrilleEtabs->SetDataSource(nullptr);
}

// Preparer must come first: DoShow raises an exception if the dossier or its code is missing, and
// the dialog is then not opened.
int TFormParametreComptableDossier::AfficherFeuille(TQELPaieDossier *Dossier, const QString &AdrCode)
{
    Preparer(Dossier, AdrCode);
    DoShow();
    return exec();
}

void TFormParametreComptableDossier::Preparer(TQELPaieDossier *Dossier, const QString &AdrCode)
{
    // The pointer is kept, not owned: the dossier must live as long as the dialog can still write
    // to it.
    FDossier = Dossier;
    FAdrCode = AdrCode;
    FPages->setCurrentIndex(0);
    // Called directly because selecting page 0 sends no signal when it is already the current
    // page, and the split button's visibility must be right either way.
    PageControlChange();
    // A list whose function was not supplied stays empty. The accounting dossiers already set in
    // the grid then show as "Inconnu [id]".
    FListePortefeuille = Portefeuille ? Portefeuille() : TListe();
    FListeComplete = DossiersGestion ? DossiersGestion() : TListe();
    ReinitialiserTri();
}

// Closing by the button, by Escape or by the window frame passes through here, so pending edits
// are posted before the dialog ends. If a post throws, the base call is not reached.
void TFormParametreComptableDossier::done(int Resultat)
{
    DoClose();
    TQELForm::done(Resultat);
}

void TFormParametreComptableDossier::DoShow()
{
    FPlcCodeEncours.clear();
    if (FAdrCode.isEmpty() || !FDossier)
        throw EQELException(u"TFormParametreComptableDossier.DoShow()"_s,
                            u"Le code dossier doit être renseigné"_s);
    // The three charts are read before the table is loaded, since AttentePlcSurTraitement works
    // only from these copies. The common chart says which accounts may be split, the dossier chart
    // which ones are.
    FCommun = PlanComptable::Lire(FBaseCommun, u"PLC_I_AUTORISE_VENTILATION"_s);
    FCabinet = PlanComptable::Lire(FBaseCabinet);
    FPlanDossier = PlanComptable::Lire(*FDossier, u"PLC_I_VENTILATION"_s);
    {
        // Without the flag, the first Append would be refused by BeforeInsert and each Post would
        // send an UPDATE back for a row just read. The guard lowers it even if the query fails.
        FChargement = true;
        const auto fin = qScopeGuard([this] { FChargement = false; });
        if (!FEtabs.Active())
            FEtabs.CreateTable();
        FEtabs.EmptyTable();
        const auto q =
            FDossier->CreerQuery(u"SELECT ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ADR_ID_COMPTA, "
                                 "ETAB_JNL_OD, ETAB_JNL_VIREMENT FROM ETABLISSEMENT ORDER BY ETAB_ID"_s);
        for (; !q->Eof(); q->Next()) {
            FEtabs.Append();
            // Values are copied by field name, so a field added to FEtabs also needs its column in
            // this SELECT.
            for (int i = 0; i < FEtabs.FieldCount(); ++i)
                FEtabs.Fields(i)->SetValue(q->FieldByName(FEtabs.Fields(i)->FieldName())->Value());
            FEtabs.Post();
        }
        FEtabs.First();
    }
    TParamDossier *p = FDossier->ParamDossier();
    FJnlOD->setText(p->ComptaJnlOD());
    FJnlVir->setText(p->ComptaJnlVirement());
    QString erreur;
    // Any negative result, including the -1 used when no function was supplied, falls back to the
    // length stored in the dossier. Zero counts as a known length.
    const int longueur = LongueurCompteCompta ? LongueurCompteCompta(FAdrCode, erreur) : -1;
    if (longueur >= 0) {
        FLongueurDeCompte = longueur;
        // The length belongs to the accounting dossier here, so it is shown but not editable. It
        // is used for this showing and is not written to the payroll dossier.
        FLgCompte->setEnabled(false);
        FContexteLg->setToolTip(
            u"La longueur de compte à été récupérée automatiquement depuis le dossier QEL Compta"_s);
        FPanelErreur->setVisible(false);
    } else {
        FLongueurDeCompte = p->ComptaLongueurCompte();
        FLgCompte->setEnabled(true);
        FContexteLg->setToolTip(
            u"Attention lors du transfert vers un dossier QEL Compta, c'est la longueur de "
            "compte paramétrée dans le dossier de comptabilité qui sera utilisée"_s);
        FLabelErreur->setText(erreur);
        FPanelErreur->setVisible(true);
    }
    FLgCompte->setText(QString::number(FLongueurDeCompte));
    PlanComptable::Charger(u"Chargement du plan comptable..."_s,
                           [this](TAttente *Sender) { AttentePlcSurTraitement(Sender); });
}

// Tables are tested first because the dialog can be closed without having been loaded. Posting
// from here runs the same handlers as an edit in the grid, so the change reaches the dossier.
void TFormParametreComptableDossier::DoClose()
{
    if (FTable.Active())
        FTable.CheckBrowseMode();
    if (FEtabs.Active())
        FEtabs.CheckBrowseMode();
}

// Tests that all bits of Masque are set. With Masque 1, a common value of 2 gives an empty text
// (split not allowed); a common value of 3 gives "Vrai" if Champ points to 1, and "Faux" if it
// points to 0 or is null.
QString TFormParametreComptableDossier::TexteVentilation(int Masque, int AutoriseCommun, const int *Champ)
{
    if ((AutoriseCommun & Masque) != Masque)
        return {};
    return Champ && (*Champ & Masque) == Masque ? u"Vrai"_s : u"Faux"_s;
}

// Fills the chart table in two passes: first the accounts the dossier has a record for, then the
// remaining common accounts. Sender may be null, in which case no progress is shown.
void TFormParametreComptableDossier::AttentePlcSurTraitement(TAttente *Sender)
{
    FChargement = true;
    // The guards run in reverse order, on an exception too: the controls come back first, then the
    // flag is lowered.
    const auto fin = qScopeGuard([this] { FChargement = false; });
    FTable.DisableControls();
    const auto controles = qScopeGuard([this] { FTable.EnableControls(); });
    if (!FTable.Active())
        FTable.CreateTable();
    FTable.EmptyTable();
    FTable.SetIndexName(Code);
    // Longest label so far, counted from a minimum of 20 characters, used at the end to widen the
    // label column.
    int plusLong = 20;
    const auto ajouter = [&](const QString &C, const QString &L, int Reprise, const QString &Ventilation) {
        FTable.Append();
        FTable.FieldByName(Code)->SetAsString(C);
        FTable.FieldByName(Libelle)->SetAsString(L);
        FTable.FieldByName(Reprendre)->SetAsInteger(Reprise);
        FTable.FieldByName(Vent)->SetValue(Booleen(Ventilation));
        FTable.FieldByName(FromBdd)->SetAsBoolean(true);
        FTable.Post();
        plusLong = std::max<int>(plusLong, int(L.size()));
    };
    QStringList codes = FPlanDossier.keys();
    codes.sort();
    PlanComptable::Etape(Sender, u"Chargement du plan comptable du dossier..."_s, codes.size());
    for (const QString &c : codes) {
        if (Sender)
            Sender->Avancer();
        // A dossier account the common chart lacks is neither shown nor changed.
        if (!FCommun.contains(c))
            continue;
        const PlanComptable::TCompte &d = FPlanDossier[c];
        QString libelle = d.Libelle;
        // 1 marks a label of the dossier's own, 0 an inherited one. An empty stored label is
        // looked up in the cabinet chart, then in the common one; a code missing from the cabinet
        // chart yields an empty label and so falls through as well.
        int reprise = 1;
        if (libelle.isEmpty()) {
            reprise = 0;
            libelle = FCabinet.value(c).Libelle;
            if (libelle.isEmpty())
                libelle = FCommun.value(c).Libelle;
        }
        ajouter(c, libelle, reprise, TexteVentilation(1, FCommun.value(c).Ventilation, &d.Ventilation));
    }
    codes = FCommun.keys();
    codes.sort();
    PlanComptable::Etape(Sender, u"Chargement du plan comptable commun..."_s, codes.size());
    for (const QString &c : codes) {
        if (Sender)
            Sender->Avancer();
        // Already added by the first pass; adding it again would show the account twice.
        if (FPlanDossier.contains(c))
            continue;
        const QString cabinet = FCabinet.value(c).Libelle;
        // No dossier record means no split setting: the null pointer gives "Faux" where the split
        // is allowed and an empty value elsewhere.
        ajouter(c, cabinet.isEmpty() ? FCommun.value(c).Libelle : cabinet, 0,
                TexteVentilation(1, FCommun.value(c).Ventilation, nullptr));
    }
    FTable.SetIndexName(TriAffichage);
    FTable.First();
    if (!FPlcCodeEncours.isEmpty())
        FTable.Locate(Code, FPlcCodeEncours, {loCaseInsensitive, loPartialKey});
    // The column is only ever widened. At 7 pixels per character, a 40-character label needs 280
    // and widens a column of 260, while the minimum of 20 needs 140 and changes nothing.
    const int largeur = FGrillePlc->fontMetrics().averageCharWidth() * plusLong;
    if (FGrillePlc->columnWidth(cLibelle) < largeur)
        FGrillePlc->setColumnWidth(cLibelle, largeur);
}

void TFormParametreComptableDossier::AvantEnregistrementPlc()
{
    // The loader sets the flag itself from the stored label, so it must not be worked out again
    // here.
    if (FChargement)
        return;
    const QString code = FTable.FieldByName(Code)->AsString();
    const QString libelle = FTable.FieldByName(Libelle)->AsString();
    const bool herite = (FCabinet.contains(code) && libelle == FCabinet.value(code).Libelle) ||
                        (FCommun.contains(code) && libelle == FCommun.value(code).Libelle);
    FTable.FieldByName(Reprendre)->SetAsInteger(herite ? 0 : 1);
}

// Writes the row to the dossier's chart, storing an empty label when the text is the one the
// account would inherit anyway, so that later changes at the cabinet or common level still show
// through.
void TFormParametreComptableDossier::ApresEnregistrementPlc()
{
    if (FChargement || !FTable.FieldByName(FromBdd)->AsBoolean())
        return;
    const QString code = FTable.FieldByName(Code)->AsString();
    const QString libelle = FTable.FieldByName(Libelle)->AsString();
    QString stocke = libelle;
    // A non-empty cabinet label hides the common one, so it alone is compared. With "Salaires" in
    // common and "Rémunérations" in the cabinet, typing "Rémunérations" stores nothing, but typing
    // "Salaires" stores it, as an empty label would bring back the cabinet's.
    if (!FCabinet.value(code).Libelle.isEmpty()) {
        if (libelle.isEmpty() || libelle == FCabinet.value(code).Libelle)
            stocke.clear();
    } else if (FCommun.contains(code)) {
        if (libelle.isEmpty() || libelle == FCommun.value(code).Libelle)
            stocke.clear();
    }
    const TField *vent = FTable.FieldByName(Vent);
    // A null flag, where the split is not allowed, is written as 0.
    const int ventilation = !vent->IsNull() && vent->AsBoolean() ? 1 : 0;
    PlanComptable::Ecrire(*FDossier, code, stocke, u"PLC_I_VENTILATION"_s, ventilation);
    // Updated only after the write, so the copy in memory does not change if the base refuses it.
    FPlanDossier.insert(code, {stocke, ventilation});
}

// Sends all three settings whichever one changed, for the establishment of the current row. This
// serves both typing a journal in the grid and choosing an accounting dossier.
void TFormParametreComptableDossier::ApresEnregistrementEtab()
{
    if (FChargement)
        return;
    FDossier->ExecuterSQL(
        u"UPDATE ETABLISSEMENT SET ADR_ID_COMPTA = :A, ETAB_JNL_OD = :O, ETAB_JNL_VIREMENT = :V "
        "WHERE ETAB_ID = :E"_s,
        {{u"A"_s, FEtabs.FieldByName(AdrIdCompta)->AsLargeInt()},
         {u"O"_s, FEtabs.FieldByName(u"ETAB_JNL_OD"_s)->AsString()},
         {u"V"_s, FEtabs.FieldByName(u"ETAB_JNL_VIREMENT"_s)->AsString()},
         {u"E"_s, FEtabs.FieldByName(u"ETAB_ID"_s)->AsInteger()}});
}

void TFormParametreComptableDossier::PageControlChange()
{
    FVentilation->setVisible(FPages->currentIndex() == 1);
}

void TFormParametreComptableDossier::EditLgCompteExit()
{
    bool ok = false;
    // An empty or unreadable entry leaves ok false, and the field goes back to the length in use.
    // A valid one is stored first and only then used for display.
    const int v = FLgCompte->text().trimmed().toInt(&ok);
    if (ok && FDossier) {
        // The codes are shown at the stored length: a length the base refused goes back to the stored one
        // before the failure is shown.
        try {
            FDossier->ParamDossier()->SetComptaLongueurCompte(v);
        } catch (...) {
            FLgCompte->setText(QString::number(FLongueurDeCompte));
            throw;
        }
        FLongueurDeCompte = v;
    } else
        FLgCompte->setText(QString::number(FLongueurDeCompte));
}

void TFormParametreComptableDossier::EditJnlODExit()
{
    // The signal is connected from construction, before any dossier is set.
    if (FDossier)
        FDossier->ParamDossier()->SetComptaJnlOD(FJnlOD->text());
}

void TFormParametreComptableDossier::EditJnlVirExit()
{
    if (FDossier)
        FDossier->ParamDossier()->SetComptaJnlVirement(FJnlVir->text());
}

// Searches the full list of managed dossiers, not the portfolio, and is called for the display
// text of the grid. Trimming removes the stray space when the name or first name is empty.
QString TFormParametreComptableDossier::LibelleDossierCompta(const QString &Id) const
{
    for (const NET::QELVeyClientCOM::TypeIDossier &d : FListeComplete)
        if (d.AdrId == Id)
            return (d.Nom + u' ' + d.Prenom).trimmed();
    return u"Inconnu ["_s + Id + u"]"_s;
}

// Acts on the current establishment row. A cancelled choice or an id that is not a number leaves
// the row untouched.
void TFormParametreComptableDossier::DBGridParamEtabEditButtonClick()
{
    if (!FEtabs.Active() || FEtabs.IsEmpty() || !ChoisirDossier)
        return;
    QString id;
    if (ChoisirDossier(FListeComplete, FListePortefeuille, id) != QDialog::Accepted)
        return;
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    if (!ok)
        return;
    // Going through Edit and Post, rather than writing to the base here, lets AfterPost save the
    // row together with its journals.
    FEtabs.Edit();
    FEtabs.FieldByName(AdrIdCompta)->SetValue(n);
    FEtabs.Post();
}

void TFormParametreComptableDossier::CBoutonListeVentilationClick()
{
    if (!FDossier || !ChoisirVentilation)
        return;
    // The same variable carries the current setting in and the new one out; it is saved only if
    // the dialog is accepted.
    QString parametre = FDossier->ParamDossier()->ComptaVentilationODSalarie();
    if (ChoisirVentilation(FAdrCode, FLongueurDeCompte, parametre) == QDialog::Accepted)
        FDossier->ParamDossier()->SetComptaVentilationODSalarie(parametre);
}

// Puts the inherited label back through a normal edit: the post lowers the flag, then stores an
// empty label in the dossier. The cabinet chart is consulted before the common one, and a code
// found in neither is left alone.
void TFormParametreComptableDossier::MenuItemReprendreValeurClick()
{
    const QString code = FTable.FieldByName(Code)->AsString();
    QString origine;
    if (FCabinet.contains(code))
        origine = FCabinet.value(code).Libelle;
    else if (FCommun.contains(code))
        origine = FCommun.value(code).Libelle;
    else
        return;
    FTable.Edit();
    FTable.FieldByName(Libelle)->SetAsString(origine);
    FTable.Post();
}

// Both criteria must hold, and an empty one accepts every row. The label may contain the text
// anywhere, whereas the account must start with it. The stored code is compared, not the padded
// one: "64" finds "641", but "6410" does not, even if it shows as "641000".
bool TFormParametreComptableDossier::FiltrerPlc()
{
    const QString libelle = FFiltreLibelle->text();
    const QString compte = FFiltreCompte->text();
    const QLocale locale;
    return (libelle.isEmpty() ||
            locale.toLower(FTable.FieldByName(Libelle)->AsString()).contains(locale.toLower(libelle))) &&
           (compte.isEmpty() || FTable.FieldByName(Code)->AsString().startsWith(compte, Qt::CaseInsensitive));
}

void TFormParametreComptableDossier::AppliquerFiltre()
{
    // The filter fields can change before the table has been created.
    if (!FTable.Active())
        return;
    FTable.SetFilter(QString());
    // Switched off and on again so that the rows are tested anew against the current texts, which
    // FiltrerPlc reads directly from the two fields.
    FTable.SetFiltered(false);
    FTable.SetFiltered(true);
}

// Forgets the sorted column and rebuilds the columns without a bold title. The row order itself is
// not touched; loading sets it back to the display index.
void TFormParametreComptableDossier::ReinitialiserTri()
{
    FTri = {QString(), AUCUN_TRI};
    FGrillePlc->SetColonnes({{Libelle}, {Code}, {Vent}, {Reprendre}});
}

void TFormParametreComptableDossier::QELDbGridPlcTitleClick(int Colonne)
{
    if (Colonne < 0 || Colonne >= FGrillePlc->Colonnes().size() || !FTable.Active())
        return;
    // Copied by value, since ReinitialiserTri replaces the column list.
    const QString champ = FGrillePlc->Colonnes().at(Colonne).FieldName;
    if (champ != FTri.first) {
        ReinitialiserTri();
        QList<TQELColonneDonnees> colonnes = FGrillePlc->Colonnes();
        colonnes[Colonne].TitreGras = true;
        FGrillePlc->SetColonnes(colonnes);
        FTri.first = champ;
    }
    // The first click on a column finds no direction and sorts ascending, the second descending,
    // the third ascending again. Clicking another column goes through the reset above and so
    // starts at ascending.
    const bool descendant = FTri.second == TRI_ASC;
    TIndexOptions options{ixCaseInsensitive};
    if (descendant)
        options.Include(ixDescending);
    FTable.SortOn(champ, options);
    FTri.second = descendant ? TRI_DESC : TRI_ASC;
}
