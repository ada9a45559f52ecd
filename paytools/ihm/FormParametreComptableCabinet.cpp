/*
 * Lets a firm replace the labels of the common chart of accounts with its own. DoShow reads both
 * charts into FCommun and FCabinet, then AttentePlcSurTraitement merges them into FTable, which
 * the grid shows. Afterwards each posted row passes through AvantEnregistrement, which sets its
 * flag, and ApresEnregistrement, which writes to or deletes from the firm's base at once.
 * FChargement keeps both handlers quiet while the table is being filled.
 */
#include "paytools/ihm/FormParametreComptableCabinet.h"

#include "base/Exception.h"
#include "dal/Attente.h"
#include "ui/grids/QELDbGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Also given to SetIndexName during the load, so that FindKey looks rows up by account code.
const QString Code = u"PLC_CODE"_s;
const QString Libelle = u"PLC_LIBELLE"_s;
const QString Reprendre = u"REPRENDRE_VALEUR"_s;
} // namespace

TFormParametreComptableCabinet::TFormParametreComptableCabinet(TQELPaieDatabase &BaseCommun,
                                                               TQELPaieDatabase &BaseCabinet, QWidget *Parent)
    : TQELForm(Parent, Qt::Dialog)
    , FBaseCommun(BaseCommun)
    , FBaseCabinet(BaseCabinet)
{
    setObjectName(u"FormParametreComptableCabinet"_s);
    setWindowTitle(u"Paramétrage OD"_s);
    resize(640, 520);
    PlanComptable::CreerTable(FTable, Reprendre, FChargement);
    FTable.BeforePost = [this](TDataSet *) { AvantEnregistrement(); };
    FTable.AfterPost = [this](TDataSet *) { ApresEnregistrement(); };
    FSource.SetDataSet(&FTable);

    auto *principal = new QVBoxLayout(this);
    FGrille = new TQELDbGrid(this);
    FGrille->setObjectName(u"QELDbGridPlc"_s);
    FGrille->SetDataSource(&FSource);
    FGrille->SetColonnes({{Libelle}, {Code}, {Reprendre}});
    FGrille->SetOptions({dgEditing, dgTitles});
    // Only the label can be typed; the code is the key and the flag is computed on each post.
    FGrille->OnCanEditField = [](TQELDbGrid *, TField *F, bool &Autorise) {
        Autorise = F && F->FieldName() == Libelle;
    };
    FGrille->setColumnWidth(0, 320);
    FGrille->setColumnWidth(1, 150);
    FGrille->setColumnWidth(2, 28);
    principal->addWidget(FGrille, 1);
    FMenu = PlanComptable::BrancherReprise(FGrille, FTable, Reprendre, 2,
                                           [this] { MenuItemReprendreValeurClick(); });
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    auto *fermer = new QPushButton(u"Fermer"_s, this);
    fermer->setObjectName(u"ButtonFermer"_s);
    boutons->addWidget(fermer);
    principal->addLayout(boutons);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
}

// The grid is a child widget, destroyed by the base class after the members FSource and FTable, so
// it is detached from them first.
TFormParametreComptableCabinet::~TFormParametreComptableCabinet()
{
    FGrille->SetDataSource(nullptr);
}

// Accepting and rejecting both end here, so a row still being edited is settled before the dialog
// closes, whichever way it is left.
void TFormParametreComptableCabinet::done(int Resultat)
{
    DoClose();
    TQELForm::done(Resultat);
}

int TFormParametreComptableCabinet::AfficherFeuille()
{
    DoShow();
    return exec();
}

void TFormParametreComptableCabinet::DoShow()
{
    // Both charts must be read before the load, which works from these copies alone. FCabinet is
    // then kept in step with each save.
    FCommun = PlanComptable::Lire(FBaseCommun);
    FCabinet = PlanComptable::Lire(FBaseCabinet);
    PlanComptable::Charger(u"Chargement du plan comptable commun..."_s,
                           [this](TAttente *Sender) { AttentePlcSurTraitement(Sender); });
}

void TFormParametreComptableCabinet::DoClose()
{
    if (FTable.Active())
        FTable.CheckBrowseMode();
}

void TFormParametreComptableCabinet::AttentePlcSurTraitement(TAttente *Sender)
{
    // Without this flag, posting the common label of an account the firm has renamed would look
    // like a return to the common value, and ApresEnregistrement would delete the firm's label.
    FChargement = true;
    const auto fin = qScopeGuard([this] { FChargement = false; });
    FTable.DisableControls();
    // The guards run in reverse order, also on an exception: the controls come back first, then
    // the flag is cleared.
    const auto controles = qScopeGuard([this] { FTable.EnableControls(); });
    if (!FTable.Active())
        FTable.CreateTable();
    FTable.EmptyTable();
    FTable.SetIndexName(Code);
    QStringList codes = FCommun.keys();
    codes.sort();
    PlanComptable::Etape(Sender, u"Chargement du plan comptable commun..."_s, codes.size());
    for (const QString &c : codes) {
        FTable.Append();
        FTable.FieldByName(Code)->SetAsString(c);
        FTable.FieldByName(Libelle)->SetAsString(FCommun.value(c).Libelle);
        FTable.FieldByName(Reprendre)->SetAsInteger(0);
        FTable.Post();
        if (Sender)
            Sender->Avancer();
    }
    PlanComptable::Etape(Sender, u"Chargement du plan comptable cabinet..."_s, FCabinet.size());
    // Second pass over the rows of the first: an account with the common label "Personnel" and the
    // firm label "Salaires" was added with "Personnel" and 0, and now becomes "Salaires" and 1.
    for (auto it = FCabinet.cbegin(); it != FCabinet.cend(); ++it) {
        // A cabinet account the common chart lacks is neither shown nor touched.
        if (FCommun.contains(it.key()) && FTable.FindKey({it.key()})) {
            FTable.Edit();
            FTable.FieldByName(Libelle)->SetAsString(it->Libelle);
            FTable.FieldByName(Reprendre)->SetAsInteger(1);
            FTable.Post();
        }
        if (Sender)
            Sender->Avancer();
    }
    FTable.First();
}

// Recomputes the flag inside the post itself, so it is saved with the row: 0 when the label equals
// the common one, 1 when it differs.
void TFormParametreComptableCabinet::AvantEnregistrement()
{
    if (FChargement)
        return;
    const QString code = FTable.FieldByName(Code)->AsString();
    const QString libelle = FTable.FieldByName(Libelle)->AsString();
    FTable.FieldByName(Reprendre)->SetAsInteger(
        FCommun.contains(code) && libelle == FCommun.value(code).Libelle ? 0 : 1);
}

// Stores only differences from the common chart. A label that is empty or equal to the common one
// removes the firm's entry, if there is one; another label is written.
void TFormParametreComptableCabinet::ApresEnregistrement()
{
    if (FChargement)
        return;
    const QString code = FTable.FieldByName(Code)->AsString();
    if (!FCommun.contains(code))
        return;
    const QString libelle = FTable.FieldByName(Libelle)->AsString();
    if (!libelle.isEmpty() && libelle != FCommun.value(code).Libelle) {
        PlanComptable::Ecrire(FBaseCabinet, code, libelle);
        // Keeps the copy equal to the base, so that a later post knows whether there is an entry
        // to delete.
        FCabinet.insert(code, {libelle, 0});
    } else if (FCabinet.contains(code)) {
        PlanComptable::Supprimer(FBaseCabinet, code);
        FCabinet.remove(code);
    }
}

// Goes through an ordinary post on purpose: with the common label back, the handlers reset the
// flag to 0 and delete the firm's entry.
void TFormParametreComptableCabinet::MenuItemReprendreValeurClick()
{
    const QString code = FTable.FieldByName(Code)->AsString();
    FTable.Edit();
    FTable.FieldByName(Libelle)->SetAsString(FCommun.value(code).Libelle);
    FTable.Post();
}
