/*
 * Shows the dossiers of a practice with their payroll progress: a filter bar, a grid of dossiers
 * and a smaller grid of totals by period. A filter change runs ChargerGrilleDossiers, which asks
 * SourceDossiers for the dossiers, loads progress and totals from FBase for the same ids, and
 * fills both grids; until both are set it does nothing. FChargement silences the filters while
 * code changes them, and FSelectionParRecherche marks a row chosen by the search rather than by
 * the user. Opening a dossier or its remarks is left to the SurOuvrirDossier and SurInformations
 * callbacks.
 */
#include "app/windows/VueGenerale.h"

#include "app/windows/ChampsLus.h"
#include "base/RegistreIni.h"
#include "dal/QELQuery.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/ErreurProgramme.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QString TVueGenerale::RacineBaseRegistre = u"Software\\QelGroupe\\Superviseur\\Fenetres"_s;
// LireTri and EcrireTri share this section; under another name the saved sort and filter would no
// longer be found.
const QString TVueGenerale::SectionRegistre = u"FormSuperviseurCabinet"_s;

using ChampsLus::Entier;
using ChampsLus::Texte;

namespace {} // namespace

TGrilleDossiers::TGrilleDossiers(QWidget *Parent)
    : TGrilleSuperviseur(Parent)
{
    setObjectName(u"AdvColumnGridDossier"_s);
    // The first text of each column is the key given to Col() by the filling and search code, so
    // it must stay in step with them. EcrireTri saves the sorted column by number, so moving a
    // column also changes what an already saved sort designates.
    DefinirColonnes({
        {QString(), QString(), 20, false, taLeftJustify, false},
        {u"PERIODE"_s, u"Période"_s, 75, false, taLeftJustify, true, true},
        {u"CODE_DOS"_s, u"Code"_s, 108},
        {u"DOSSIER"_s, u"Nom"_s, 217},
        {u"NB_SALARIE"_s, u"Nombre de salariés"_s, 120, false, taCenter},
        {u"BUL_CALC"_s, u"Bulletins calculés"_s, 120, false, taCenter},
        {u"VALID_BUL"_s, u"Bulletins validés"_s, 120, false, taCenter},
        {u"GENER_VIR"_s, u"Virements générés"_s, 120},
        {u"VALID_DSN"_s, u"DSN acceptées"_s, 120},
        {u"COMMENTAIRE"_s, u"Informations"_s, 120},
        {u"AD_ID"_s, u"Informations"_s, 64, true},
    });
    // The view's SurCellBtnClic handler ignores which column was clicked and treats a click as a
    // request for the remarks, so a second button column would need a test there.
    Colonne(Col(u"COMMENTAIRE"_s))->SetAfficherBouton(true);
}

bool TGrilleDossiers::TriAutorise(int ACol) const
{
    return ACol != Col(u"COMMENTAIRE"_s) && TGrilleSuperviseur::TriAutorise(ACol);
}

// The widgets are created without a parent and get one when a layout or the splitter takes them
// in. A new member widget must be added to one of these too, or nothing would free it.
TVueGenerale::TVueGenerale(QWidget *Parent)
    : QWidget(Parent)
    , FGrille(new TGrilleDossiers)
    , FGrillePeriodes(new TGrilleSuperviseur)
    , FRecherche(new QLineEdit)
    , FSuivant(new TXPBitBtn)
    , FPrecedent(new TXPBitBtn)
    , FComboBul(new QComboBox)
    , FComboPeriode(new QComboBox)
    , FComboDossier(new QComboBox)
    , FAucunResultat(new QLabel(u"Aucun dossier trouvé"_s))
    , FGrilleVide(new QLabel)
{
    setObjectName(u"TabSheetVueGenerale"_s);
    FRecherche->setObjectName(u"AdvEditRecherche"_s);
    // "Aucun résultat" shown beside it must not squeeze it out of sight.
    FRecherche->setMinimumWidth(150);
    FSuivant->setObjectName(u"XPBitBtnSuivant"_s);
    FSuivant->setToolTip(u"Résultat suivant"_s);
    FSuivant->setText(u">"_s);
    FPrecedent->setObjectName(u"XPBitBtnPrecedent"_s);
    FPrecedent->setToolTip(u"Résultat précédent"_s);
    FPrecedent->setText(u"<"_s);
    FComboBul->setObjectName(u"AdvComboBoxBulCalc"_s);
    // Each choice says which dossiers it keeps: "Sans bulletin" those with no payslip at all.
    FComboBul->addItems({u"Tous"_s, u"En attente"_s, u"Sans bulletin"_s, u"Valides"_s});
    // In the order of the items above: the loop pairs text and item by index, and would read past
    // this array if the combo had more items than it has texts.
    const QString bulles[] = {u"Tous les dossiers"_s,
                              u"Les dossiers dont des bulletins restent à calculer (ou sont en erreur)"_s,
                              u"Les dossiers sans aucun bulletin sur la période"_s,
                              u"Les dossiers dont tous les bulletins sont calculés"_s};
    for (int i = 0; i < FComboBul->count(); ++i)
        FComboBul->setItemData(i, bulles[i], Qt::ToolTipRole);
    FComboPeriode->setObjectName(u"AdvComboBoxPeriode"_s);
    FComboDossier->setObjectName(u"AdvComboBoxDossier"_s);
    // The order matters: index 0 means the user's own dossiers in ChargerGrilleDossiers and in the
    // empty-grid message, and the index itself is what EcrireTri saves.
    FComboDossier->addItems({u"Mon portefeuille"_s, u"Tous les dossiers"_s});

    auto *filtres = new QGroupBox;
    filtres->setObjectName(u"AdvGroupBoxFiltrage"_s);
    auto *ligne = new QHBoxLayout(filtres);
    ligne->addWidget(new QLabel(u"Recherche dossier"_s));
    ligne->addWidget(FRecherche);
    ligne->addWidget(FSuivant);
    ligne->addWidget(FPrecedent);
    FAucunResultat->setObjectName(u"LabelAucunResultat"_s);
    FAucunResultat->setStyleSheet(u"color: #d32f2f;"_s);
    FAucunResultat->hide();
    ligne->addWidget(FAucunResultat);
    ligne->addWidget(new QLabel(u"Bulletins calculés"_s));
    ligne->addWidget(FComboBul);
    ligne->addWidget(new QLabel(u"Période"_s));
    ligne->addWidget(FComboPeriode);
    ligne->addWidget(new QLabel(u"Dossiers"_s));
    ligne->addWidget(FComboDossier);
    ligne->addStretch();

    FGrillePeriodes->setObjectName(u"AdvColumnGridPeriodes"_s);
    // RemplirSynthese fills these columns by number, 1 to 7, so a column inserted or moved here
    // must be carried over there.
    FGrillePeriodes->DefinirColonnes({
        {QString(), QString(), 20, false, taLeftJustify, false},
        {u"PERIODE"_s, u"Période"_s, 57, false, taLeftJustify, true, false, true},
        {u"NB_DOSSIER"_s, u"Nombre de dossiers concernés par période"_s, 238, false, taCenter},
        {u"NB_SAL"_s, u"Nombre de salariés"_s, 120, false, taCenter},
        {u"NB_BUL_CALC"_s, u"Bulletins calculés"_s, 120},
        {u"NB_BUL_VAL"_s, u"Bulletins validés"_s, 120},
        {u"NB_BUL_VIRER"_s, u"Virements générés"_s, 120},
        {u"NB_DSN_OK"_s, u"DSN acceptées"_s, 120},
    });
    // Equal limits pin this grid at 144 pixels; the dossier grid above it takes the rest of the
    // height.
    FGrillePeriodes->setMinimumHeight(144);
    FGrillePeriodes->setMaximumHeight(144);

    auto *liste = new QGroupBox(u" Liste des dossiers "_s);
    auto *disposition = new QVBoxLayout(liste);
    FGrilleVide->setObjectName(u"LabelGrilleVide"_s);
    FGrilleVide->setWordWrap(true);
    FGrilleVide->hide();
    disposition->addWidget(FGrilleVide);
    auto *separateur = new QSplitter(Qt::Vertical);
    separateur->setObjectName(u"SplitterDos"_s);
    separateur->addWidget(FGrille);
    separateur->addWidget(FGrillePeriodes);
    disposition->addWidget(separateur);

    auto *vue = new QVBoxLayout(this);
    vue->addWidget(filtres);
    vue->addWidget(liste, 1);

    connect(FRecherche, &QLineEdit::textChanged, this, [this] { Rechercher(); });
    // A row the user picks in the grid himself takes the search text away: the box never names another
    // dossier than the one selected.
    connect(FGrille->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (FSelectionParRecherche || FChargement || FRecherche->text().isEmpty())
            return;
        // Without the blocker, clearing the box would run Rechercher through textChanged. As that
        // is skipped, the "not found" label is hidden by hand.
        const QSignalBlocker bloqueur(FRecherche);
        FRecherche->clear();
        FAucunResultat->hide();
    });
    connect(FSuivant, &QPushButton::clicked, this, [this] { ResultatSuivant(); });
    connect(FPrecedent, &QPushButton::clicked, this, [this] { ResultatPrecedent(); });
    FRecherche->installEventFilter(this);
    for (QComboBox *combo : {FComboBul, FComboPeriode, FComboDossier})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            // Filling a combo or restoring its saved index emits this signal as well; the flag
            // keeps those changes from starting a load.
            if (!FChargement)
                ErreurProgramme::Proteger(this, [this] { ChargerGrilleDossiers(); });
        });
    FGrille->SurClicCellule = nullptr;
    connect(FGrille, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &Index) {
        // Header rows and rows that are not shown are left out, so a double click there opens
        // nothing.
        if (Index.row() >= FGrille->FixedRows() && FGrille->LigneAffichee(Index.row()) && SurOuvrirDossier)
            SurOuvrirDossier(FGrille->Valeur(u"CODE_DOS"_s, Index.row()).trimmed());
    });
    FGrille->SurCellBtnClic = [this](TQELCustomStringGrid *, int, int ARow, QString &) {
        if (SurInformations)
            SurInformations(FGrille->Valeur(u"CODE_DOS"_s, ARow), FGrille->Valeur(u"DOSSIER"_s, ARow),
                            FGrille->Valeur(u"COMMENTAIRE"_s, ARow));
    };
}

// Reloads the list of periods only. The combo's signal is ignored meanwhile, so the grids keep
// their content until ChargerGrilleDossiers is called.
void TVueGenerale::RemplirPeriodes()
{
    // Filled without loading at each item; a failed read (raised to the caller) leaves the filters loading.
    const QScopedValueRollback<bool> chargement(FChargement, true);
    FComboPeriode->clear();
    // Without a base the list still holds "Tout", so the combo has a valid current item.
    FComboPeriode->addItems(FBase ? AvancementDossiers::ChargerPeriodes(*FBase) : QStringList{u"Tout"_s});
    FComboPeriode->setCurrentIndex(0);
}

// Both queries get the same period, payslip filter and ids, so that the totals below describe the
// dossiers listed above.
void TVueGenerale::ChargerGrilleDossiers()
{
    if (!FBase || !SourceDossiers)
        return;
    // True asks for the user's own dossiers, false for the whole list.
    const QList<TDossierListe> dossiers = SourceDossiers(FComboDossier->currentIndex() == 0);
    // The combo is empty until RemplirPeriodes has run; "Tout" then stands in for its text.
    const QString periode = AvancementDossiers::PeriodeDepuisCombo(
        FComboPeriode->currentText().isEmpty() ? u"Tout"_s : FComboPeriode->currentText());
    // The displayed text itself is the filter value passed to the queries, so rewording an item of
    // the combo also changes what they receive.
    const QString bulletins = FComboBul->currentText();
    QList<int> ids;
    for (const TDossierListe &d : dossiers)
        ids << d.AdresseId;
    auto avancement = AvancementDossiers::ChargerDossiers(*FBase, periode, bulletins, ids);
    RemplirGrilleDossiers(dossiers, *avancement);
    auto synthese = AvancementDossiers::ChargerSynthese(*FBase, periode, bulletins, ids);
    RemplirSynthese(*synthese);
}

// Joins two sources by address id: Dossiers gives code and name, Avancement gives the figures. A
// dossier with no progress record is left out, which is how the period and payslip filters take
// effect: for dossiers 10, 20 and 30 with records for 30 and 10 only, two rows are built, 10 then
// 30, before the grid sorts them.
void TVueGenerale::RemplirGrilleDossiers(const QList<TDossierListe> &Dossiers, TDataSet &Avancement)
{
    // Fields and columns are found once, not on each of the thousands of rows.
    const TField *adresse = Avancement.FindField(u"ADR_ID"_s);
    // Address id to record number: records for addresses 42 then 17 give 42 → 1 and 17 → 2. If an
    // address came twice, its last record would win.
    QHash<int, int> parAdresse;
    for (Avancement.First(); !Avancement.Eof(); Avancement.Next())
        parAdresse.insert(Entier(adresse), Avancement.RecNo());
    const int nb = FGrille->ColCount();
    const TField *periode = Avancement.FindField(u"AD_PERIODE"_s);
    const TField *nbSalaries = Avancement.FindField(u"AD_I_NB_SAL"_s);
    const TField *commentaire = Avancement.FindField(u"AD_COMMENTAIRE"_s);
    const TField *bulTotal = Avancement.FindField(u"AD_NB_BUL_TOTAL"_s);
    const TField *bulCalcules = Avancement.FindField(u"AD_NB_BUL_CALCULER"_s);
    const TField *bulValides = Avancement.FindField(u"AD_NB_BUL_VALIDER"_s);
    const TField *dsnAcceptees = Avancement.FindField(u"AD_NB_DSN_ACCEPTER"_s);
    const TField *dsnTotal = Avancement.FindField(u"AD_NB_DSN_TOTAL"_s);
    const TField *bulVires = Avancement.FindField(u"AD_NB_BUL_VIRER"_s);
    const TField *bulAVirer = Avancement.FindField(u"AD_NB_BUL_A_VIRER"_s);
    const int colPeriode = FGrille->Col(u"PERIODE"_s);
    const int colDossier = FGrille->Col(u"DOSSIER"_s);
    const int colAdresse = FGrille->Col(u"AD_ID"_s);
    const int colCode = FGrille->Col(u"CODE_DOS"_s);
    const int colSalaries = FGrille->Col(u"NB_SALARIE"_s);
    const int colCommentaire = FGrille->Col(u"COMMENTAIRE"_s);
    const int colBulCalc = FGrille->Col(u"BUL_CALC"_s);
    const int colValidBul = FGrille->Col(u"VALID_BUL"_s);
    const int colValidDsn = FGrille->Col(u"VALID_DSN"_s);
    const int colVirements = FGrille->Col(u"GENER_VIR"_s);
    std::vector<TLigneGrille> lignes;
    lignes.reserve(size_t(Dossiers.size()));
    for (const TDossierListe &d : Dossiers) {
        const auto trouve = parAdresse.constFind(d.AdresseId);
        if (trouve == parAdresse.constEnd())
            continue;
        // Straight to the dossier's row: stepping from the first one made the load quadratic.
        Avancement.SetRecNo(*trouve);
        // The field pointers taken above follow the dataset's position, so from here on they read
        // this dossier's record.
        TLigneGrille l;
        l.Dimensionner(nb);
        l.Barres.resize(nb); // every row of this grid shows its bars
        l.Cellules[colPeriode] = AvancementDossiers::PeriodeAffichee(Texte(periode));
        l.Cellules[colDossier] = d.Nom;
        l.Cellules[colAdresse] = QString::number(d.AdresseId);
        l.Cellules[colCode] = d.Code;
        l.Cellules[colSalaries] = QString::number(Entier(nbSalaries));
        l.Cellules[colCommentaire] = Texte(commentaire);
        const int totalBul = Entier(bulTotal);
        // Column, number done, total. Calculated and validated payslips share one total, while DSN
        // and transfers each have their own.
        l.PoserBarre(colBulCalc, Entier(bulCalcules), totalBul);
        l.PoserBarre(colValidBul, Entier(bulValides), totalBul);
        l.PoserBarre(colValidDsn, Entier(dsnAcceptees), Entier(dsnTotal));
        l.PoserBarre(colVirements, Entier(bulVires), Entier(bulAVirer));
        lignes.push_back(std::move(l));
    }
    // The selection follows its dossier, not its row number, which a filter gives to another one. A
    // dossier a filter hides is selected again when a later filter shows it, unless the user chose
    // another row meanwhile.
    const QString courant =
        FGrille->LigneAffichee(FGrille->Row()) ? FGrille->Valeur(u"CODE_DOS"_s, FGrille->Row()) : QString();
    // FDossierMasque is the dossier wanted but hidden, FDossierRepli the one selected in its
    // place. Say a filter hides A and B gets selected: if B is still current at the next load, the
    // user has not moved and A is looked for again; if he picked C, C is kept and A forgotten.
    // When no row was shown, both sides of the comparison are empty, so the wait for A goes on.
    const QString voulu = !FDossierMasque.isEmpty() && courant == FDossierRepli ? FDossierMasque : courant;
    // Noted now, because the rows are moved into the grid on the next line.
    const bool vide = lignes.empty();
    FGrille->SetLignesTriees(std::move(lignes));
    int ligne = -1;
    // Looked up only after the grid has taken the rows, since sorting decides their final numbers.
    // With nothing wanted the loop does not run and the first data row is used.
    for (int r = FGrille->FixedRows(); !voulu.isEmpty() && r < FGrille->RowCount(); ++r)
        if (FGrille->LigneAffichee(r) && FGrille->Valeur(u"CODE_DOS"_s, r) == voulu) {
            ligne = r;
            break;
        }
    // Still wanted but not shown: remembered for a later load. Once it is found, or when nothing
    // was wanted, this becomes empty.
    FDossierMasque = ligne < 0 ? voulu : QString();
    if (ligne < 0)
        ligne = FGrille->FixedRows();
    FDossierRepli.clear();
    if (ligne < FGrille->RowCount()) {
        FGrille->SetRow(ligne);
        if (!FDossierMasque.isEmpty() && FGrille->LigneAffichee(ligne))
            FDossierRepli = FGrille->Valeur(u"CODE_DOS"_s, ligne);
    }
    if (!vide)
        FGrilleVide->hide();
    else {
        // Two causes are told apart: the source gave nothing for the user's own dossiers, where
        // widening the choice helps, or the filters removed every row.
        FGrilleVide->setText(Dossiers.isEmpty() && FComboDossier->currentIndex() == 0
                                 ? u"Votre portefeuille ne contient aucun dossier : choisissez « Tous les "
                                   "dossiers » dans la liste « Dossiers »."_s
                                 : u"Aucun dossier ne correspond aux filtres choisis."_s);
        FGrilleVide->show();
    }
}

// One row for each record, in the dataset's order. Column 0 has no data, hence the numbering from
// 1.
void TVueGenerale::RemplirSynthese(TDataSet &Synthese)
{
    std::vector<TLigneGrille> lignes;
    const int nb = FGrillePeriodes->ColCount();
    for (Synthese.First(); !Synthese.Eof(); Synthese.Next()) {
        TLigneGrille l;
        l.Dimensionner(nb);
        l.Cellules[1] = AvancementDossiers::PeriodeAffichee(Texte(Synthese, u"PERIODE"_s));
        l.Cellules[2] = QString::number(Entier(Synthese, u"NB_DOSSIER"_s));
        l.Cellules[3] = QString::number(Entier(Synthese, u"NB_SAL_TOTAL"_s));
        const int totalBul = Entier(Synthese, u"NB_BUL_TOTAL"_s);
        l.PoserBarre(4, Entier(Synthese, u"NB_BUL_CALC"_s), totalBul);
        l.PoserBarre(5, Entier(Synthese, u"NB_BUL_VAL"_s), totalBul);
        l.PoserBarre(6, Entier(Synthese, u"NB_BUL_VIRER"_s), Entier(Synthese, u"NB_BUL_A_VIRER"_s));
        l.PoserBarre(7, Entier(Synthese, u"NB_DSN_OK"_s), Entier(Synthese, u"NB_DSN_TOTAL"_s));
        lignes.push_back(std::move(l));
    }
    FGrillePeriodes->SetLignes(std::move(lignes));
}

// Shared end of the search and of the arrows. A negative row means no match: the selection stays
// where it is and the label appears, provided there is a text to look for.
void TVueGenerale::SelectionnerLigne(int ARow)
{
    FAucunResultat->setVisible(ARow < 0 && !FRecherche->text().isEmpty());
    // SetRow triggers the row-changed handler, which would otherwise take this for the user's own
    // choice and erase the text being typed. The flag returns to its former value on exit.
    const QScopedValueRollback<bool> recherche(FSelectionParRecherche, true);
    if (ARow >= FGrille->FixedRows() && ARow < FGrille->RowCount())
        FGrille->SetRow(ARow);
}

// Runs at each change of the text and starts again from row 1. Codes are searched through the
// whole grid before names, so a code matching "12" wins over a name matching it higher up.
// Naviguer, by contrast, looks in both columns at once.
void TVueGenerale::Rechercher()
{
    const QString texte = FRecherche->text();
    if (texte.isEmpty()) {
        FAucunResultat->hide();
        return;
    }
    int r = FGrille->Chercher(texte, {FGrille->Col(u"CODE_DOS"_s)}, 1, false, true);
    if (r < 0)
        r = FGrille->Chercher(texte, {FGrille->Col(u"DOSSIER"_s)}, 1, false, true);
    SelectionnerLigne(r);
}

void TVueGenerale::ResultatSuivant()
{
    Naviguer(false);
}

void TVueGenerale::ResultatPrecedent()
{
    Naviguer(true);
}

// Row 1 is taken as the first data row, so n is both the number of rows shown and the number of
// the last one. With five rows and no text, going forward from 5 leads to 1 and going back from 1
// leads to 5.
void TVueGenerale::Naviguer(bool Arriere)
{
    const int n = FGrille->NbLignesAffichees();
    if (n == 0)
        return;
    const QString texte = FRecherche->text();
    if (texte.isEmpty()) {
        // The next or previous row, round from one end to the other.
        if (Arriere)
            SelectionnerLigne(FGrille->Row() <= 1 ? n : FGrille->Row() - 1);
        else
            SelectionnerLigne(FGrille->Row() >= n ? 1 : FGrille->Row() + 1);
        return;
    }
    const QList<int> colonnes{FGrille->Col(u"CODE_DOS"_s), FGrille->Col(u"DOSSIER"_s)};
    // Starts beside the current row, which would otherwise be found again at once.
    int r = FGrille->Chercher(texte, colonnes, FGrille->Row() + (Arriere ? -1 : 1), Arriere, true);
    // Nothing further on, so the search resumes from the opposite end. With matches at 3 and 7 of
    // ten rows, "next" from 7 tries 8 to 10, then restarts at 1 and stops at 3. A single match
    // simply finds itself again.
    if (r < 0)
        r = FGrille->Chercher(texte, colonnes, Arriere ? n : 1, Arriere, true);
    SelectionnerLigne(r);
}

// FCollaborateur must be set beforehand, as it is part of the filter's key.
void TVueGenerale::LireTri(const TRegistreIni &Registre)
{
    const int colonne = Registre.ReadInteger(SectionRegistre, u"AdvColumnGridDossierTri"_s, 0);
    const int ordre = Registre.ReadInteger(SectionRegistre, u"AdvColumnGridDossierTriOrdre"_s, 0);
    // EcrireTri stores 1 for ascending and -1 for descending; anything but 1, a missing value
    // included, is read as descending.
    FGrille->Trier(colonne, ordre == 1);
    const int filtre = Registre.ReadInteger(SectionRegistre, CleFiltreDossiers(), 0);
    // The filter is taken for the next load, not loaded here: the window reads these before its first
    // load, and a change of the combo reloaded every dossier a second time.
    const QScopedValueRollback<bool> chargement(FChargement, true);
    // Another number in the registry is ignored and the combo keeps its current choice.
    if (filtre == 0 || filtre == 1)
        FComboDossier->setCurrentIndex(filtre);
}

void TVueGenerale::EcrireTri(TRegistreIni &Registre) const
{
    // A negative column is saved as 0, which is also what LireTri assumes when nothing was saved.
    Registre.WriteInteger(SectionRegistre, u"AdvColumnGridDossierTri"_s, qMax(0, FGrille->ColonneTri()));
    Registre.WriteInteger(SectionRegistre, u"AdvColumnGridDossierTriOrdre"_s,
                          FGrille->TriCroissant() ? 1 : -1);
    Registre.WriteInteger(SectionRegistre, CleFiltreDossiers(), FComboDossier->currentIndex());
}

// Each collaborator has a filter of his own: "ABC" uses "AdvComboBoxDossier.ABC", and an empty
// name the plain key. The sort keys carry no such suffix and are shared.
QString TVueGenerale::CleFiltreDossiers() const
{
    return FCollaborateur.isEmpty() ? u"AdvComboBoxDossier"_s : u"AdvComboBoxDossier."_s + FCollaborateur;
}

// Lets the user drive the grid without leaving the search box. Returning true keeps the key from
// the box itself; other keys go on to normal handling.
bool TVueGenerale::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Objet == FRecherche && Event->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent *>(Event)->key();
        if (touche == Qt::Key_Down) {
            // Going through the button means that the key does nothing while the button is
            // disabled.
            FSuivant->click();
            return true;
        }
        if (touche == Qt::Key_Up) {
            FPrecedent->click();
            return true;
        }
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            // A text that matches nothing opens nothing, not the row that happens to be selected.
            if (FAucunResultat->isHidden() && SurOuvrirDossier && FGrille->LigneAffichee(FGrille->Row()))
                SurOuvrirDossier(FGrille->Valeur(u"CODE_DOS"_s, FGrille->Row()).trimmed());
            // Swallowed even when no dossier was opened, so that Enter has no other effect from
            // this box.
            return true;
        }
    }
    return QWidget::eventFilter(Objet, Event);
}
