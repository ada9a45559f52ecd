/*
 * Two modal dialogs, one describing payslip columns for an extraction and one picking a payslip
 * template. In the first, Preparer reads one row per rubrique into an in-memory table, the "..."
 * chooser moves over that table, and ChoisirLigneCourante copies its current row into the edits
 * and FRubrique. Valider then turns the ticked boxes into the strings of ListeLigneBull, so
 * Preparer has to run before a line can be picked. The second dialog keeps a list of file names
 * beside its combo box and finds the chosen file by row index.
 */
#include "documents/FormChoixBulletin.h"

#include "base/Hooks.h"
#include "dal/QELQuery.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/GestionMQTBulletin.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "ui/forms/ChoixEnreg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pairs a check box caption with the payslip field it stands for. Both point to string literals,
// so nothing has to be freed.
struct TCase
{
    const char16_t *Libelle;
    const char16_t *Champ;
};
// The constructor creates the check boxes in this order and Valider finds the field again by
// position, so Cases[i] must keep matching CasesMontants[i]. The caption also ends up in the
// column title.
const TCase CasesMontants[] = {
    {u"Base salariale", u"LB_R_MT_1"}, {u"Taux salarial", u"LB_R_MT_2"}, {u"Montant salarial", u"LB_R_MT_3"},
    {u"Base patronale", u"LB_R_MT_4"}, {u"Taux patronal", u"LB_R_MT_5"}, {u"Montant Patronal", u"LB_R_MT_6"},
};

} // namespace

TFormAjoutLigneBulletin::TFormAjoutLigneBulletin(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"FormAjoutLigneBulletin"_s);
    setWindowTitle(u"Ajout d'une ligne de bulletin"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(u"Libellé"_s, this));
    EditLibelleBull = new QLineEdit(this);
    EditLibelleBull->setObjectName(u"EditLibelleBull"_s);
    EditLibelleBull->setReadOnly(true);
    ligne->addWidget(EditLibelleBull);
    auto *choisir = new QPushButton(u"..."_s, this);
    ligne->addWidget(choisir);
    disposition->addLayout(ligne);
    auto *titre = new QGroupBox(u"Titre de la colonne"_s, this);
    EditTitreColonne = new QLineEdit(titre);
    EditTitreColonne->setObjectName(u"EditTitreColonne"_s);
    (new QVBoxLayout(titre))->addWidget(EditTitreColonne);
    disposition->addWidget(titre);
    auto *elements = new QGroupBox(u"Choix des éléments à saisir"_s, this);
    auto *colonne = new QVBoxLayout(elements);
    for (const TCase &c : CasesMontants) {
        auto *caseMt = new QCheckBox(QString::fromUtf16(c.Libelle), elements);
        caseMt->setToolTip(QString::fromUtf16(c.Champ));
        colonne->addWidget(caseMt);
        Cases << caseMt;
    }
    disposition->addWidget(elements);
    auto *boutons = new QDialogButtonBox(this);
    boutons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    boutons->addButton(u"Annuler"_s, QDialogButtonBox::RejectRole);
    disposition->addWidget(boutons);
    // The dialog closes only when Valider agrees; after a warning it stays open with the user's
    // input intact.
    connect(boutons, &QDialogButtonBox::accepted, this, [this] {
        if (Valider())
            accept();
    });
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // FLignes is null until Preparer has run, and the button then does nothing. Cancelling the
    // chooser leaves the earlier choice as it was.
    connect(choisir, &QPushButton::clicked, this, [this] {
        if (FLignes && ChoixLigne().Executer())
            ChoisirLigneCourante();
    });
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the complete types.
TFormAjoutLigneBulletin::~TFormAjoutLigneBulletin() = default;

// Builds the chooser and its data source on the first call and reuses them afterwards; the dialog
// keeps ownership of the returned object. The dataset is bound again on every call.
TChoixEnreg &TFormAjoutLigneBulletin::ChoixLigne()
{
    if (!FChoix) {
        FSourceLignes = std::make_unique<TDataSource>();
        FChoix = std::make_unique<TChoixEnreg>();
        FChoix->Titre = u"Lignes de bulletin"_s;
        FChoix->ChampRech = u"LIBELLE"_s;
        // The label, the column the user reads and searches, takes the window's free width.
        FChoix->Dimensionnable = true;
        FChoix->SetDataSource(FSourceLignes.get());
    }
    // Preparer reads the lines again into a new dataset.
    FSourceLignes->SetDataSet(FLignes.get());
    return *FChoix;
}

// MAX picks one label per rubrique. Labels '' and 'Prime' give 'Prime'; when all are '' or NULL,
// NULLIF yields NULL and COALESCE takes the long label of RUBRIQUE. The LEFT JOIN keeps rubriques
// which that table doesn't know.
void TFormAjoutLigneBulletin::Preparer(TQELDataBase *BaseDossier, const QString &SchemaCommun,
                                       const QStringList &ListeElementsDejaSelec)
{
    FListeElementsDejaSelec = ListeElementsDejaSelec;
    // The common base's name is an identifier: quoted, never pasted as typed. One choice per rubrique,
    // whatever labels its lines carry from one payslip to another: the extraction reads it by number.
    auto q = RequeteDocuments::Ouvrir(
        BaseDossier,
        u"SELECT COALESCE(NULLIF(MAX(LB.LB_LIBELLE), ''), MAX(R.RUB_LIB_LONG)) AS LIBELLE, LB.RUB_ID FROM "
        u"LIGNE_BULLETIN LB "
        "LEFT JOIN %1.RUBRIQUE R ON LB.RUB_ID = R.RUB_ID GROUP BY LB.RUB_ID ORDER BY LB.RUB_ID"_s.arg(
            TMariaDBConnexion::Identifiant(SchemaCommun)),
        {});
    FLignes = std::make_unique<TDataSet>();
    FLignes->FieldDefs().Add(u"RUB_ID"_s, ftInteger);
    FLignes->FieldDefs().Add(u"LIBELLE"_s, ftString, 255);
    FLignes->Open();
    FLignes->FieldByName(u"LIBELLE"_s)->SetDisplayLabel(u"LIBELLÉ"_s);
    FLignes->FieldByName(u"RUB_ID"_s)->SetDisplayLabel(u"RUBRIQUE"_s);
    for (q->First(); !q->Eof(); q->Next()) {
        FLignes->Append();
        FLignes->FieldByName(u"RUB_ID"_s)->SetValue(q->FieldByName(u"RUB_ID"_s)->Value());
        FLignes->FieldByName(u"LIBELLE"_s)->SetAsString(q->FieldByName(u"LIBELLE"_s)->AsString());
        FLignes->Post();
    }
    // Appending leaves the cursor on the last row, so it is put back on the first for the chooser.
    FLignes->First();
    // Vider resets the input but not the result list, which is therefore emptied separately.
    Vider();
    FListeLigneBull.clear();
}

bool TFormAjoutLigneBulletin::AfficherFeuille(TQELDataBase *BaseDossier, const QString &SchemaCommun,
                                              const QStringList &ListeElementsDejaSelec)
{
    Preparer(BaseDossier, SchemaCommun, ListeElementsDejaSelec);
    return exec() == QDialog::Accepted;
}

void TFormAjoutLigneBulletin::Vider()
{
    EditLibelleBull->clear();
    EditTitreColonne->clear();
    for (QCheckBox *c : std::as_const(Cases))
        c->setChecked(false);
    FRubrique = 0;
}

void TFormAjoutLigneBulletin::ChoisirLigneCourante()
{
    if (!FLignes || FLignes->IsEmpty())
        return;
    // Must come before the assignments below, since it resets FRubrique and both edits. Picking a
    // line also unticks the amounts ticked for the previous one.
    Vider();
    const QString libelle = FLignes->FieldByName(u"LIBELLE"_s)->AsString();
    FRubrique = FLignes->FieldByName(u"RUB_ID"_s)->AsInteger();
    EditLibelleBull->setText(libelle);
    // The label is just a starting title; the user can change it before "OK".
    EditTitreColonne->setText(libelle);
}

// Builds one entry per ticked box. With rubrique 120, title "Prime" and the first and third boxes
// ticked, the result is "120_LB_R_MT_1=Prime_Base salariale" and "120_LB_R_MT_3=Prime_Montant
// salarial".
bool TFormAjoutLigneBulletin::Valider()
{
    if (EditLibelleBull->text().trimmed().isEmpty()) {
        Hooks::MessageOK(u"Veuillez sélectionner une ligne bulletin."_s, mtWarning);
        return false;
    }
    FListeLigneBull.clear();
    for (int i = 0; i < Cases.size(); ++i) {
        if (!Cases[i]->isChecked())
            continue;
        const QString valeur = EditTitreColonne->text() + u'_' + Cases[i]->text();
        for (const QString &deja : std::as_const(FListeElementsDejaSelec))
            if (deja.trimmed().compare(valeur.trimmed(), Qt::CaseInsensitive) == 0) {
                // Entries already built for earlier boxes are dropped, so a refused title leaves
                // no partial result.
                FListeLigneBull.clear();
                Hooks::MessageOK(u"Nommage \"%1\" déjà utilisé. Veuillez changer."_s.arg(valeur), mtWarning);
                return false;
            }
        // The last arg call fills %2 and %3 in one pass, so a "%1" typed in the title is kept as
        // text.
        FListeLigneBull << u"%1_%2=%3"_s.arg(FRubrique).arg(QString::fromUtf16(CasesMontants[i].Champ),
                                                            valeur);
    }
    if (FListeLigneBull.isEmpty()) {
        Hooks::MessageOK(u"Veuillez cocher au moins une des cases."_s, mtWarning);
        return false;
    }
    return true;
}

TFormChoixModeleBull::TFormChoixModeleBull(const QString &RepEtat, QWidget *Parent)
    : QDialog(Parent)
    , FListeMQT(GestionMQTBulletin::GetListeMQTRepEtat(RepEtat))
{
    setObjectName(u"FormChoixModeleBull"_s);
    setWindowTitle(u"Choisir un modèle de bulletin"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *groupe = new QGroupBox(u"Choix du modèle"_s, this);
    ComboBoxModeleBull = new QComboBox(groupe);
    ComboBoxModeleBull->setObjectName(u"ComboBoxModeleBull"_s);
    // Rows are added in the order of FListeMQT, which Choix relies on. The last four characters
    // are cut for display: "Abc.xyz" shows as "Abc".
    for (const QString &f : std::as_const(FListeMQT))
        ComboBoxModeleBull->addItem(f.left(f.size() - 4));
    (new QVBoxLayout(groupe))->addWidget(ComboBoxModeleBull);
    disposition->addWidget(groupe);
    auto *boutons = new QDialogButtonBox(this);
    boutons->addButton(u"Valider"_s, QDialogButtonBox::AcceptRole);
    boutons->addButton(u"Annuler"_s, QDialogButtonBox::RejectRole);
    disposition->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Returns the full name from the list rather than the shortened text shown. The index is -1 when
// the combo box is empty, hence the range check.
QString TFormChoixModeleBull::Choix() const
{
    const int i = ComboBoxModeleBull->currentIndex();
    return i >= 0 && i < FListeMQT.size() ? FListeMQT.at(i) : QString();
}

// Starts from the first template at each showing. MQTModifiable keeps its value on cancel, so the
// caller can pass in a default.
int TFormChoixModeleBull::AfficherFeuille(QString &MQTModifiable)
{
    if (ComboBoxModeleBull->count() > 0)
        ComboBoxModeleBull->setCurrentIndex(0);
    const int r = exec();
    // An empty folder gives no name, even after "Valider".
    if (r == QDialog::Accepted && !Choix().isEmpty())
        MQTModifiable = Choix();
    return r;
}
