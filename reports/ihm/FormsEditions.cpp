/*
 * Builds the dialogs that collect what a report needs (period, format, sorting, filters, variant)
 * and plugs them into the report engine through replaceable hooks. Each dialog is prepared first,
 * which stores a pointer to a parameter object lent by the caller and shows its values, and then
 * run modally. Validation writes the choices back into that same object. The sort and filter
 * dialogs opened from another dialog work on the same object, so what they accept stays even if
 * the outer dialog is then cancelled. The grouped dialog picks several reports, asks for their
 * parameters and launches them itself.
 */
#include "reports/ihm/FormsEditions.h"

#include "base/DateSerial.h"
#include "base/QELException.h"
#include "core/QELPaieDatabase.h"
#include "reports/AppelMoteurEdition.h"
#include "ui/grids/QELCheckBoxList.h"
#include "ui/messages/QelMessageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace DateSerial;
using TMoteurEditions::TEditions;

namespace DialoguesEditions {

// Returns a reference to a static function object, so a caller can assign another folder chooser
// and each later call goes through it. An empty string means that no folder was chosen, and
// StockerFormat relies on that.
std::function<QString(QWidget *Parent)> &ChoisirDossier()
{
    static std::function<QString(QWidget *)> choix = [](QWidget *Parent) {
        QFileDialog dialogue(Parent);
        dialogue.setFileMode(QFileDialog::Directory);
        dialogue.setOption(QFileDialog::ShowDirsOnly);
        dialogue.setLabelText(QFileDialog::Accept, u"Sélectionner"_s);
        return dialogue.exec() == QDialog::Accepted && !dialogue.selectedFiles().isEmpty()
                   ? dialogue.selectedFiles().first()
                   : QString();
    };
    return choix;
}

// Replaceable in the same way as ChoisirDossier. The messages of these dialogs and the engine's
// two message hooks all pass through here.
std::function<void(const QString &Texte, TMsgDlgType Type, QWidget *Parent)> &Message()
{
    static std::function<void(const QString &, TMsgDlgType, QWidget *)> message =
        [](const QString &Texte, TMsgDlgType Type, QWidget *Parent) {
            QelMessageDlg::Afficher(Texte, Type, TMsgDlgButtons{mbOK}, 0, mrOk, Parent);
        };
    return message;
}

// Each hook builds a fresh dialog on the stack for one call, so no widget state survives from one
// report to the next. The message hooks call Message() when they fire and not now, so a
// replacement made after Installer still takes effect.
void Installer()
{
    auto &env = TAppelMoteurEdition::Environnement();
    env.DialogueParametres = [](TParamsEdition &Params, TEditions Editions) {
        TFormParamsEdition f;
        return f.AfficherFeuille(&Params, Editions);
    };
    env.DialogueParametresCp = [](qint64 Adresse, TParamsEditionCp &Params,
                                  TMoteurEditions::TEditionsCp Editions) {
        TFormParamsEditionCP f;
        return f.AfficherFeuille(Adresse, &Params, Editions);
    };
    // A report exported is a success to read, not a question: the information box.
    env.Confirmation = [](const QString &Texte) { Message()(Texte, mtInformation, nullptr); };
    env.Information = [](const QString &Texte) { Message()(Texte, mtInformation, nullptr); };
}

} // namespace DialoguesEditions

namespace {

// One charges table in the set is enough, even beside other reports: the sort and filter dialogs
// then restrict the whole selection.
bool ContientTabCharges(TEditions E)
{
    return E.Contains(TMoteurEditions::eTabChargesDetaille) ||
           E.Contains(TMoteurEditions::eTabChargesGlobal) ||
           E.Contains(TMoteurEditions::eTabchargesBordereau);
}

// "&Valider" (default) and "&Annuler" at the bottom right.
QHBoxLayout *Boutons(QDialog *Form, QPushButton **Valider, QList<QPushButton *> Autres = {})
{
    auto *ligne = new QHBoxLayout;
    // The extra buttons are added before the stretch, which keeps them on the left while the two
    // standard buttons go right.
    for (QPushButton *b : Autres)
        ligne->addWidget(b);
    ligne->addStretch();
    auto *valider = new QPushButton(u"&Valider"_s, Form);
    valider->setObjectName(u"ButtonValider"_s);
    valider->setDefault(true);
    auto *annuler = new QPushButton(u"&Annuler"_s, Form);
    annuler->setObjectName(u"ButtonAnnuler"_s);
    // Only the cancel button is wired here. The caller connects the validation button itself,
    // because its handler may refuse the input and leave the dialog open.
    QObject::connect(annuler, &QPushButton::clicked, Form, &QDialog::reject);
    ligne->addWidget(valider);
    ligne->addWidget(annuler);
    *Valider = valider;
    return ligne;
}

// The two buttons share the group box as parent, which makes them exclusive of each other without
// touching the radio buttons of the other groups. They are handed back through the reference
// arguments so that the dialog can read or disable them.
QGroupBox *GroupeFormat(QWidget *Parent, QRadioButton *&Apercu, QRadioButton *&CSV)
{
    auto *groupe = new QGroupBox(u"Format"_s, Parent);
    groupe->setObjectName(u"RadioGroupFormat"_s);
    auto *l = new QHBoxLayout(groupe);
    Apercu = new QRadioButton(TParamsEditionGen::LibellesFormats().at(0), groupe);
    CSV = new QRadioButton(TParamsEditionGen::LibellesFormats().at(1), groupe);
    l->addWidget(Apercu);
    l->addWidget(CSV);
    Apercu->setChecked(true);
    return groupe;
}

QDate Date(TDateTime D)
{
    return ToQDate(D);
}

// The format chosen and, for a CSV export, the folder asked; false when the folder was not chosen.
bool StockerFormat(QWidget *Form, const QRadioButton *CSV, TParamsEditionGen &Params)
{
    // The folder is asked before anything is written, so giving up the choice leaves the
    // parameters as they were. For a preview the path stays empty, and storing it erases a folder
    // kept from an earlier export.
    QString chemin;
    if (CSV->isChecked()) {
        chemin = DialoguesEditions::ChoisirDossier()(Form);
        if (chemin.isEmpty())
            return false;
    }
    Params.SetFormat(CSV->isChecked() ? TParamsEditionGen::fExportCSV
                                      : TParamsEditionGen::fApercuPourImpression);
    Params.SetCheminExport(chemin);
    return true;
}

} // namespace

// --- sort

TFormTriEdition::TFormTriEdition(QWidget *Parent)
    : TQELForm(Parent)
{
    setObjectName(u"FormTriEdition"_s);
    setWindowTitle(u"Trier"_s);
    auto *l = new QVBoxLayout(this);
    FGroupeCritere = new QGroupBox(u"Critère"_s, this);
    auto *lc = new QVBoxLayout(FGroupeCritere);
    // A button's position in the list is used as the value of the enumeration, both when Preparer
    // ticks the current criterion and when validation casts the index back. The labels must
    // therefore come in the order of TCritereTri, and those below in the order of TOrdreTri.
    for (const QString &c : TParamsEditionGen::LibellesCriteresTri()) {
        FCriteres << new QRadioButton(c, FGroupeCritere);
        lc->addWidget(FCriteres.last());
    }
    auto *ordre = new QGroupBox(u"Ordre"_s, this);
    auto *lo = new QVBoxLayout(ordre);
    for (const QString &o : TParamsEditionGen::LibellesOrdresTri()) {
        FOrdres << new QRadioButton(o, ordre);
        lo->addWidget(FOrdres.last());
    }
    auto *groupes = new QHBoxLayout;
    groupes->addWidget(FGroupeCritere);
    groupes->addWidget(ordre);
    l->addLayout(groupes);
    QPushButton *valider = nullptr;
    l->addLayout(Boutons(this, &valider));
    connect(valider, &QPushButton::clicked, this, &TFormTriEdition::ButtonValiderClick);
}

void TFormTriEdition::Preparer(TParamsEditionGen &Params, TEditions Editions)
{
    // Only the address is kept, so the parameters must outlive the dialog, and this must run
    // before the validation handler can.
    FParams = &Params;
    if (ContientTabCharges(Editions)) {
        // The charges tables sort by establishment only.
        if (Params.CritereTri() == TParamsEditionGen::ctCategorie ||
            Params.CritereTri() == TParamsEditionGen::ctService)
            Params.SetCritereTri(TParamsEditionGen::ctAucun);
        // The criterion was reset just above when it was one of these two. Otherwise a hidden
        // button would be the ticked one, and validation would store a criterion the user cannot
        // see.
        FCriteres[TParamsEditionGen::ctCategorie]->hide();
        FCriteres[TParamsEditionGen::ctService]->hide();
    }
    FCriteres[Params.CritereTri()]->setChecked(true);
    FOrdres[Params.OrdreTri()]->setChecked(true);
}

bool TFormTriEdition::AfficherFeuille(TParamsEditionGen &Params, TEditions Editions)
{
    Preparer(Params, Editions);
    return exec() == QDialog::Accepted;
}

bool TFormTriEdition::AfficherFeuilleCp(TParamsEditionGen &Params)
{
    // The empty set contains no charges table, so all the criteria stay visible for the paid-leave
    // reports.
    return AfficherFeuille(Params, {});
}

void TFormTriEdition::ButtonValiderClick()
{
    // The buttons of a group are mutually exclusive, so at most one index is stored by each loop.
    for (int i = 0; i < FCriteres.size(); ++i)
        if (FCriteres[i]->isChecked())
            FParams->SetCritereTri(TParamsEditionGen::TCritereTri(i));
    for (int i = 0; i < FOrdres.size(); ++i)
        if (FOrdres[i]->isChecked())
            FParams->SetOrdreTri(TParamsEditionGen::TOrdreTri(i));
    accept();
}

// --- filter

TFormFiltreEdition::TFormFiltreEdition(QWidget *Parent)
    : TQELForm(Parent)
{
    setObjectName(u"FormFiltreEdition"_s);
    setWindowTitle(u"Filtrer"_s);
    auto *l = new QVBoxLayout(this);
    auto *groupes = new QHBoxLayout;
    // Makes one titled list and adds it to the shared row. Capturing by reference is fine here
    // because the lambda is called only inside this constructor.
    const auto liste = [&](const QString &Titre, const QString &Nom) {
        auto *g = new QGroupBox(Titre, this);
        auto *lg = new QVBoxLayout(g);
        auto *c = new TQELCheckBoxList(g);
        c->setObjectName(Nom);
        c->setMinimumSize(180, 200);
        lg->addWidget(c);
        groupes->addWidget(g);
        return c;
    };
    FEtabs = liste(u"Établissements"_s, u"CheckListBoxEtabs"_s);
    FCategories = liste(u"Catégories"_s, u"CheckListBoxCategories"_s);
    FServices = liste(u"Services"_s, u"CheckListBoxServices"_s);
    l->addLayout(groupes);
    auto *trier = new QPushButton(u"Trier..."_s, this);
    trier->setObjectName(u"ButtonTrier"_s);
    // The sort dialog writes into FParams as soon as it is accepted, without waiting for this
    // dialog's own validation. FCp, set by Preparer, decides whether the set of reports may
    // restrict the criteria.
    connect(trier, &QPushButton::clicked, this, [this] {
        TFormTriEdition tri(this);
        if (FCp)
            tri.AfficherFeuilleCp(*FParams);
        else
            tri.AfficherFeuille(*FParams, FEditions);
    });
    QPushButton *valider = nullptr;
    l->addLayout(Boutons(this, &valider, {trier}));
    connect(valider, &QPushButton::clicked, this, &TFormFiltreEdition::ButtonValiderClick);
}

void TFormFiltreEdition::Preparer(TParamsEditionGen &Params, TEditions Editions, bool Cp)
{
    FParams = &Params;
    FEditions = Editions;
    FCp = Cp;
    // The lists are filled from the parameters at each preparation, so they show the filters
    // already held there. Nothing goes back before ButtonValiderClick.
    Params.ChargerEtabs(*FEtabs);
    Params.ChargerCategories(*FCategories);
    Params.ChargerServices(*FServices);
    using namespace TMoteurEditions;
    // These reports filter by establishment only.
    const bool etabSeul = !Cp && (ContientTabCharges(Editions) || Editions.Contains(eCoutMoyenMainOeuvre) ||
                                  Editions.Contains(eFicheFiscale) || Editions.Contains(eJournalSalaire));
    // A disabled list keeps the content loaded above, and validation still passes it to its save
    // method like the others.
    FCategories->setEnabled(!etabSeul);
    FServices->setEnabled(!etabSeul);
}

bool TFormFiltreEdition::AfficherFeuille(TParamsEditionGen &Params, TEditions Editions)
{
    Preparer(Params, Editions, false);
    return exec() == QDialog::Accepted;
}

bool TFormFiltreEdition::AfficherFeuilleCp(TParamsEditionGen &Params)
{
    Preparer(Params, {}, true);
    return exec() == QDialog::Accepted;
}

void TFormFiltreEdition::ButtonValiderClick()
{
    FParams->SauverEtabs(*FEtabs);
    FParams->SauverCategories(*FCategories);
    FParams->SauverServices(*FServices);
    accept();
}

// --- parameters

TFormParamsEdition::TFormParamsEdition(QWidget *Parent)
    : TQELForm(Parent)
{
    setObjectName(u"FormParamsEdition"_s);
    setWindowTitle(u"Paramétrage des éditions"_s);
    auto *l = new QVBoxLayout(this);
    GroupBoxPeriode = new QGroupBox(u"Période"_s, this);
    auto *lp = new QGridLayout(GroupBoxPeriode);
    const QStringList libelles{u"Période en cours"_s, u"Depuis le début de l'année"_s, u"3 derniers mois"_s,
                               u"Sélection manuelle de la période"_s, u"Comme la DSN"_s};
    // Index in the radio-button order: current, year's start, three months, manual, DSN.
    for (int i = 0; i < 5; ++i) {
        FPeriodes[i] = new QRadioButton(libelles[i], GroupBoxPeriode);
        // Each choice spans the four columns that the row of the two pickers needs below: label,
        // start, label, end.
        lp->addWidget(FPeriodes[i], i, 0, 1, 4);
        // The clicked signal comes from the user only; setChecked does not emit it. Code that
        // ticks a period button must therefore update the pickers itself, as Preparer does.
        connect(FPeriodes[i], &QRadioButton::clicked, this, &TFormParamsEdition::RadioButtonPerClick);
    }
    FPeriodes[0]->setChecked(true);
    FPeriodes[4]->setEnabled(false);
    const auto picker = [this](const QString &Nom) {
        auto *d = new QDateEdit(GroupBoxPeriode);
        d->setObjectName(Nom);
        d->setLocale(QLocale(QLocale::French, QLocale::France));
        // Only month and year are shown, but the widget still holds a full date with its day, and
        // that full date is what validation stores.
        d->setDisplayFormat(u"MMMM yyyy"_s);
        return d;
    };
    DateTimePickerPerDeb = picker(u"DateTimePickerPerDeb"_s);
    DateTimePickerPerFin = picker(u"DateTimePickerPerFin"_s);
    lp->addWidget(new QLabel(u"De"_s, GroupBoxPeriode), 5, 0);
    lp->addWidget(DateTimePickerPerDeb, 5, 1);
    lp->addWidget(new QLabel(u"à"_s, GroupBoxPeriode), 5, 2);
    lp->addWidget(DateTimePickerPerFin, 5, 3);
    l->addWidget(GroupBoxPeriode);
    auto *salaries = new QGroupBox(u"Salariés"_s, this);
    auto *ls = new QHBoxLayout(salaries);
    ButtonFiltresEtTris = new QPushButton(u"&Tris && filtres"_s, salaries);
    ButtonFiltresEtTris->setObjectName(u"ButtonFiltresEtTris"_s);
    // Enter prints, whichever button has the focus: the filters open by a click only.
    ButtonFiltresEtTris->setAutoDefault(false);
    ls->addWidget(ButtonFiltresEtTris);
    ls->addStretch();
    l->addWidget(salaries);
    // FParams is dereferenced here, so the dialog must have been prepared before it is shown.
    connect(ButtonFiltresEtTris, &QPushButton::clicked, this, [this] {
        TFormFiltreEdition filtre(this);
        filtre.AfficherFeuille(*FParams, FEditions);
    });
    l->addWidget(GroupeFormat(this, FormatApercu, FormatCSV));
    QPushButton *valider = nullptr;
    l->addLayout(Boutons(this, &valider));
    connect(valider, &QPushButton::clicked, this, &TFormParamsEdition::ButtonValiderClick);
}

// Translates the ticked button into a period type, whose numbering differs from the button order:
// button 3 (manual) gives 2 and button 2 (three months) gives 3. Type 2 is the one that opens the
// pickers to input. With the first button ticked, or none, the result is 0.
int TFormParamsEdition::TypePeriode() const
{
    if (FPeriodes[1]->isChecked())
        return 1;
    if (FPeriodes[3]->isChecked())
        return 2;
    if (FPeriodes[2]->isChecked())
        return 3;
    if (FPeriodes[4]->isChecked())
        return 4;
    return 0;
}

void TFormParamsEdition::RadioButtonPerClick()
{
    const int type = TypePeriode();
    DateTimePickerPerDeb->setEnabled(type == 2);
    DateTimePickerPerFin->setEnabled(type == 2);
    // The ranges start from the period in the parameters and not from the dates on screen, so
    // clicking one choice after another does not shift the range further each time.
    const QDate deb = Date(FParams->PeriodeDeb());
    const QDate fin = Date(FParams->PeriodeFin());
    switch (type) {
    case 0:
        DateTimePickerPerDeb->setDate(deb);
        DateTimePickerPerFin->setDate(fin);
        break;
    case 1:
        DateTimePickerPerDeb->setDate(QDate(deb.year(), 1, 1));
        DateTimePickerPerFin->setDate(fin);
        break;
    case 3:
        // Two months back, because the starting month counts as well: a period of March 2024 alone
        // becomes January to March 2024.
        DateTimePickerPerDeb->setDate(deb.addMonths(-2));
        DateTimePickerPerFin->setDate(fin);
        break;
    // The manual and DSN choices leave the dates alone, so manual input begins with the range last
    // displayed.
    default:
        break;
    }
}

void TFormParamsEdition::Preparer(TParamsEdition *Params, TEditions Editions)
{
    if (!Params)
        throw EQELException(u"TFormParamsEdition.AfficherFeuille()"_s,
                            u"Le paramétrage de l'édition est absent"_s);
    using namespace TMoteurEditions;
    FParams = Params;
    FEditions = Editions;
    setWindowTitle(Params->Titre().isEmpty() ? EditionToString(Editions) : Params->Titre());
    const QDate deb = Date(Params->PeriodeDeb());
    const QDate fin = Date(Params->PeriodeFin());
    QDate de = deb, a = fin;
    // Compares the whole set, so the special cases below apply to a report requested alone. The
    // same report requested together with another keeps the period of the parameters.
    const auto seule = [&](TEdition E) { return Editions == TEditions{E}; };
    if (seule(eGenerique)) {
        FormatCSV->setEnabled(false);
        FormatApercu->setChecked(true);
    } else if (seule(eReducGeneraleDetaillee) || seule(eFicheIndiv)) {
        // The whole calendar year, with December held as its first day because the pickers work in
        // months: a period in March 2024 gives 1 January to 1 December 2024.
        de = QDate(deb.year(), 1, 1);
        a = QDate(fin.year(), 12, 1);
    } else if (seule(eRegistrePersonnel)) {
        // Goes back five years before the start year: for 2024 the range runs from January 2019 to
        // December 2024. This report is exported as CSV only, so the preview is disabled and the
        // other format ticked.
        de = QDate(deb.year() - 5, 1, 1);
        a = QDate(fin.year(), 12, 1);
        ButtonFiltresEtTris->setEnabled(false);
        FormatApercu->setEnabled(false);
        FormatCSV->setChecked(true);
    } else if (seule(eCoutMoyenMainOeuvre) || seule(eFicheFiscale)) {
        de = QDate(deb.year(), 1, 1);
        a = QDate(fin.year(), 12, 1);
        // The year is imposed: the whole group is disabled, yet validation still reads the dates
        // set in its pickers just below.
        GroupBoxPeriode->setEnabled(false);
    }
    DateTimePickerPerDeb->setDate(de);
    DateTimePickerPerFin->setDate(a);
    // Once the range differs from that of the parameters, "current period" would no longer
    // describe it, so the manual choice is ticked. The comparison includes the day: an end on 31
    // December differs from 1 December.
    if (de != deb || a != fin)
        FPeriodes[3]->setChecked(true);
    // Ticking a button from code does not run RadioButtonPerClick, so the pickers' state is set
    // here. Running the handler instead would lose nothing for manual input, but would put the
    // parameters' own period back for type 0.
    const int type = TypePeriode();
    DateTimePickerPerDeb->setEnabled(type == 2);
    DateTimePickerPerFin->setEnabled(type == 2);
}

bool TFormParamsEdition::AfficherFeuille(TParamsEdition *Params, TEditions Editions)
{
    Preparer(Params, Editions);
    return exec() == QDialog::Accepted;
}

bool TFormParamsEdition::ButtonValiderClick()
{
    // The pickers show months: a start and an end in the same month is that month, whatever days they hold.
    const auto mois = [](const QDate &D) { return D.year() * 12 + D.month(); };
    // Months are compared as one running number: December 2023 gives 24288 and January 2024 gives
    // 24289, so the order holds across a change of year. Equal months pass.
    if (mois(DateTimePickerPerFin->date()) < mois(DateTimePickerPerDeb->date())) {
        DialoguesEditions::Message()(
            u"La date de début ne peut être supérieure à la date de fin.\nVeuillez corriger la période saisie"_s,
            mtError, this);
        return false;
    }
    // Comes before the dates are stored, so giving up the folder choice keeps the dialog open and
    // the period of the parameters unchanged.
    if (!StockerFormat(this, FormatCSV, *FParams))
        return false;
    FParams->SetPeriodeDeb(FromQDate(DateTimePickerPerDeb->date()));
    FParams->SetPeriodeFin(FromQDate(DateTimePickerPerFin->date()));
    accept();
    return true;
}

// --- paid leave

TFormParamsEditionCP::TFormParamsEditionCP(QWidget *Parent)
    : TQELForm(Parent)
{
    setObjectName(u"FormParamsEditionCP"_s);
    auto *l = new QVBoxLayout(this);
    auto *periode = new QGroupBox(u"Période"_s, this);
    auto *lp = new QGridLayout(periode);
    lp->addWidget(new QLabel(u"Période et millésime d'arrêt"_s, periode), 0, 0, 1, 2);
    ComboBoxMois = new QComboBox(periode);
    ComboBoxMois->setObjectName(u"ComboBoxMois"_s);
    ComboBoxAnnee = new QComboBox(periode);
    ComboBoxAnnee->setObjectName(u"ComboBoxAnnee"_s);
    lp->addWidget(ComboBoxMois, 1, 0);
    lp->addWidget(ComboBoxAnnee, 1, 1);
    StaticTextPeriodeDebFin = new QLabel(periode);
    StaticTextPeriodeDebFin->setObjectName(u"StaticTextPeriodeDebFin"_s);
    lp->addWidget(StaticTextPeriodeDebFin, 2, 0, 1, 2);
    auto *variante = new QGroupBox(periode);
    variante->setObjectName(u"RadioGroupInfoEdit"_s);
    auto *lv = new QVBoxLayout(variante);
    // The order matters: the index of the ticked button is the value passed to SetPeriodeCp, 0 for
    // the balance, 1 for the detail and 2 for N-1 alone.
    for (const QString &v : {u"Solde"_s, u"Détail (N, N-1 et solde)"_s, u"N-1 uniquement"_s}) {
        RadioGroupInfoEdit << new QRadioButton(v, variante);
        lv->addWidget(RadioGroupInfoEdit.last());
    }
    RadioGroupInfoEdit.first()->setChecked(true);
    lp->addWidget(variante, 0, 2, 3, 1);
    l->addWidget(periode);
    auto *salaries = new QGroupBox(u"Salariés"_s, this);
    auto *ls = new QHBoxLayout(salaries);
    auto *filtres = new QPushButton(u"&Tris && filtres"_s, salaries);
    filtres->setAutoDefault(false);
    ls->addWidget(filtres);
    ls->addStretch();
    l->addWidget(salaries);
    connect(filtres, &QPushButton::clicked, this, [this] {
        TFormFiltreEdition filtre(this);
        // The filter may change which establishments are selected, so the period is worked out
        // again, this time with the warning about differing reference periods. With no
        // establishment left the computation is skipped, and validation refuses that state.
        filtre.AfficherFeuilleCp(*FParamsCp);
        if (FParamsCp->Etabs().PossedeFiltre())
            CalculerPeriode(true);
    });
    l->addWidget(GroupeFormat(this, FormatApercu, FormatCSV));
    QPushButton *valider = nullptr;
    l->addLayout(Boutons(this, &valider));
    connect(valider, &QPushButton::clicked, this, &TFormParamsEditionCP::ButtonValiderClick);
    // Adding the first item to an empty combo box changes its index and fires this signal while
    // Preparer is still filling the lists. FParamsCp is null at that point, and without the test
    // CalculerPeriode would dereference it.
    connect(ComboBoxMois, &QComboBox::currentIndexChanged, this, [this] {
        if (FParamsCp)
            CalculerPeriode(false);
    });
    connect(ComboBoxAnnee, &QComboBox::currentIndexChanged, this, [this] {
        if (FParamsCp)
            CalculerPeriode(false);
    });
}

void TFormParamsEditionCP::Preparer(qint64 AdresseDossier, TParamsEditionCp *Params,
                                    TMoteurEditions::TEditionsCp Editions)
{
    if (!Params)
        throw EQELException(u"TFormParamsEditionCP.AfficherFeuille()"_s,
                            u"Le paramétrage de l'édition est absent"_s);
    FEditions = Editions;
    setWindowTitle(TMoteurEditions::EditionToStringCp(Editions));
    // Items are appended without clearing the list, so a dialog is prepared once. Each item
    // carries its month number as data, which CalculerPeriode reads back.
    for (int m = 1; m <= 12; ++m)
        ComboBoxMois->addItem(TUtilsEditionsCP::NomMois(m), m);
    // The dossier's month, the one the user works on, rather than January.
    const QDate periode = Date(Params->PeriodeDeb());
    // January sits at index 0, hence the minus one; an invalid date falls back to January.
    ComboBoxMois->setCurrentIndex(periode.isValid() ? periode.month() - 1 : 0);
    const int annee = periode.year();
    ComboBoxAnnee->addItem(QString::number(annee), annee);
    // The previous year is offered only when the check finds it for this dossier, and it comes
    // second so that index 0 remains the current year.
    if (Params->VerifierSiAnneeMoins1Existe(annee, AdresseDossier))
        ComboBoxAnnee->addItem(QString::number(annee - 1), annee - 1);
    ComboBoxAnnee->setCurrentIndex(0);
    // Set only after both combo boxes are filled and positioned, which keeps their signals without
    // effect until now. The call at the end then computes the period once, with the establishments
    // selected.
    FParamsCp = Params;
    // Opened away from an establishment's row, the report covers them all (a dossier of one
    // establishment has nothing to choose); "Tris & filtres" narrows it.
    if (!Params->Etabs().PossedeFiltre())
        for (const auto &etab : Params->Etabs().Elems())
            Params->Etabs().Selectionner(etab.first);
    // Stores the variant ticked by default, so the parameters agree with the screen from the
    // start; validation stores it again after any change.
    for (int i = 0; i < RadioGroupInfoEdit.size(); ++i)
        if (RadioGroupInfoEdit[i]->isChecked())
            Params->SetPeriodeCp(i);
    CalculerPeriode(false);
}

bool TFormParamsEditionCP::AfficherFeuille(qint64 AdresseDossier, TParamsEditionCp *Params,
                                           TMoteurEditions::TEditionsCp Editions)
{
    Preparer(AdresseDossier, Params, Editions);
    return exec() == QDialog::Accepted;
}

// Derives the reference period from the chosen month and the closing month, writes it straight
// into the parameters and displays it. It runs at each change of month or year, so Avertir is true
// only after a filter change, which avoids repeating the warning.
void TFormParamsEditionCP::CalculerPeriode(bool Avertir)
{
    const int y = ComboBoxAnnee->currentData().toInt();
    const int m = ComboBoxMois->currentData().toInt();
    bool different = false;
    const int cloture = FParamsCp->ObtenirMoisCloture(different);
    if (Avertir && different)
        DialoguesEditions::Message()(
            u"Au moins deux établissements du dossier ont une période de référence différente. Nous vous "
            "conseillons donc de réaliser des éditions distinctes."_s,
            mtWarning, this);
    // The period opens the month after the closing month. A closing month of 5 gives c = 6; 12, or
    // a value outside 1 to 12, gives January.
    const int c = cloture >= 1 && cloture < 12 ? cloture + 1 : 1;
    // A chosen month before the opening month belongs to a period begun the year before. With c =
    // 6, March 2024 gives June 2023 to March 2024, while September 2024 gives June to September
    // 2024.
    const int anneeDebut = m < c ? y - 1 : y;
    FParamsCp->SetPeriodeDeb(EncodeDate(anneeDebut, c, 1));
    FParamsCp->SetPeriodeFin(EncodeDate(y, m, 1));
    StaticTextPeriodeDebFin->setText(u"("_s + TUtilsEditionsCP::NomMois(c) + u" "_s +
                                     QString::number(anneeDebut) + u" / "_s + ComboBoxMois->currentText() +
                                     u" "_s + ComboBoxAnnee->currentText() + u")"_s);
}

bool TFormParamsEditionCP::ButtonValiderClick()
{
    // Tested first, so that no folder is asked for a report that covers no establishment.
    if (!FParamsCp->Etabs().PossedeFiltre()) {
        DialoguesEditions::Message()(u"Veuillez selectionner au moins 1 établissement !"_s, mtWarning, this);
        return false;
    }
    if (!StockerFormat(this, FormatCSV, *FParamsCp))
        return false;
    for (int i = 0; i < RadioGroupInfoEdit.size(); ++i)
        if (RadioGroupInfoEdit[i]->isChecked())
            FParamsCp->SetPeriodeCp(i);
    accept();
    return true;
}

// --- grouped reports

TFormEditionGroupee::TFormEditionGroupee(QWidget *Parent)
    : TQELForm(Parent)
{
    setObjectName(u"FormEditionGroupee"_s);
    setWindowTitle(u"Éditions groupées"_s);
    auto *l = new QVBoxLayout(this);
    // Builds one family of boxes, a master above its indented children, and returns them through M
    // and E. The children are appended in the order of Enfants, and the indices used after the
    // calls depend on that order.
    const auto groupe = [this, l](const QString &Maitre, const QStringList &Enfants, QCheckBox *&M,
                                  QList<QCheckBox *> &E) {
        M = new QCheckBox(Maitre, this);
        auto *g = new QGroupBox(this);
        auto *lg = new QVBoxLayout(g);
        lg->addWidget(M);
        for (const QString &e : Enfants) {
            E << new QCheckBox(e, g);
            E.last()->setContentsMargins(20, 0, 0, 0);
            auto *ligne = new QHBoxLayout;
            ligne->addSpacing(20);
            ligne->addWidget(E.last());
            lg->addLayout(ligne);
        }
        l->addWidget(g);
    };
    QList<QCheckBox *> charges, reduction;
    groupe(u"Tableau des charges"_s, {u"Détaillé"_s, u"Global"_s, u"Bordereau"_s},
           CheckBoxToutTableauDesCharges, charges);
    groupe(u"Réduction générale"_s, {u"Détaillée"_s, u"Globale"_s}, CheckBoxToutReducGenerale, reduction);
    CheckBoxDetaille = charges[0];
    CheckBoxGlobal = charges[1];
    CheckBoxBordereau = charges[2];
    CheckBoxRedDetaillee = reduction[0];
    CheckBoxRedGlobale = reduction[1];
    // The lists are captured by value because the local variables end with the constructor.
    // Listening to clicked rather than toggled keeps masters and children from triggering each
    // other when code changes a box.
    for (QCheckBox *c : charges)
        connect(c, &QCheckBox::clicked, this,
                [this, charges] { EnfantClique(CheckBoxToutTableauDesCharges, charges); });
    for (QCheckBox *c : reduction)
        connect(c, &QCheckBox::clicked, this,
                [this, reduction] { EnfantClique(CheckBoxToutReducGenerale, reduction); });
    connect(CheckBoxToutTableauDesCharges, &QCheckBox::clicked, this,
            [this, charges] { MaitreClique(CheckBoxToutTableauDesCharges, charges); });
    connect(CheckBoxToutReducGenerale, &QCheckBox::clicked, this,
            [this, reduction] { MaitreClique(CheckBoxToutReducGenerale, reduction); });
    auto *tout = new QPushButton(u"Tout cocher"_s, this);
    auto *rien = new QPushButton(u"Tout décocher"_s, this);
    connect(tout, &QPushButton::clicked, this, [this] { ToutCocher(true); });
    connect(rien, &QPushButton::clicked, this, [this] { ToutCocher(false); });
    l->addLayout(Boutons(this, &ButtonValider, {tout, rien}));
    // Nothing is ticked at opening, so there is no report to validate yet.
    ButtonValider->setEnabled(false);
    connect(ButtonValider, &QPushButton::clicked, this, &TFormEditionGroupee::ButtonValiderClick);
    // Kept as a replaceable member that ButtonValiderClick calls; this default opens the ordinary
    // parameters dialog over this one.
    DialogueParametres = [this](TParamsEdition &Params, TEditions Editions) {
        TFormParamsEdition f(this);
        return f.AfficherFeuille(&Params, Editions);
    };
}

TFormEditionGroupee::~TFormEditionGroupee() = default;

// The master is ticked as soon as one child is, not only when all are, and is cleared with the
// last child.
void TFormEditionGroupee::EnfantClique(QCheckBox *Maitre, const QList<QCheckBox *> &Enfants)
{
    bool un = false;
    for (QCheckBox *e : Enfants)
        un = un || e->isChecked();
    Maitre->setChecked(un);
    MajValider();
}

// The click has already changed the master when this runs, so the children simply take its new
// state.
void TFormEditionGroupee::MaitreClique(QCheckBox *Maitre, const QList<QCheckBox *> &Enfants)
{
    for (QCheckBox *e : Enfants)
        e->setChecked(Maitre->isChecked());
    MajValider();
}

void TFormEditionGroupee::MajValider()
{
    // The masters are enough to decide, because the handlers keep a master ticked exactly when at
    // least one of its children is.
    ButtonValider->setEnabled(CheckBoxToutTableauDesCharges->isChecked() ||
                              CheckBoxToutReducGenerale->isChecked());
}

void TFormEditionGroupee::ToutCocher(bool Etat)
{
    // Sets masters and children together, since setChecked does not fire the click handlers that
    // would propagate the state. For the same reason the validation button is refreshed explicitly
    // afterwards.
    for (QCheckBox *c : {CheckBoxToutTableauDesCharges, CheckBoxToutReducGenerale, CheckBoxDetaille,
                         CheckBoxGlobal, CheckBoxBordereau, CheckBoxRedDetaillee, CheckBoxRedGlobale})
        if (c->isEnabled())
            c->setChecked(Etat);
    MajValider();
}

TEditions TFormEditionGroupee::Editions() const
{
    using namespace TMoteurEditions;
    // Only the children are read: a master stands for no report of its own.
    TEditions e;
    if (CheckBoxRedDetaillee->isChecked())
        e.Include(eReducGeneraleDetaillee);
    if (CheckBoxRedGlobale->isChecked())
        e.Include(eReducGeneraleGlobale);
    if (CheckBoxBordereau->isChecked())
        e.Include(eTabchargesBordereau);
    if (CheckBoxDetaille->isChecked())
        e.Include(eTabChargesDetaille);
    if (CheckBoxGlobal->isChecked())
        e.Include(eTabChargesGlobal);
    return e;
}

void TFormEditionGroupee::Preparer(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie, int IdEtabCourant,
                                   const TPeriode &Periode)
{
    // The former parameters are released before the new ones are fetched. If fetching raises,
    // FParams stays null, which ButtonValiderClick tests before using it.
    FParams.reset();
    FParams = TAppelMoteurEdition::RecupererParamsPourEtab(Dossier, BaseCPaie, Periode, IdEtabCourant);
}

bool TFormEditionGroupee::AfficherFeuille(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                          int IdEtabCourant, const TPeriode &Periode)
{
    Preparer(Dossier, BaseCPaie, IdEtabCourant, Periode);
    return exec() == QDialog::Accepted;
}

void TFormEditionGroupee::ButtonValiderClick()
{
    const TEditions editions = Editions();
    // The tests run from left to right, so the dialog hook is called only when both the parameters
    // and the hook exist. When one is absent or the user cancels, no report is launched and this
    // dialog closes all the same.
    if (FParams && DialogueParametres && DialogueParametres(*FParams, editions)) {
        // The boxes and buttons are disabled for the duration of the launch so that no second one
        // can be started from here. They are not enabled again, as the dialog closes right after.
        for (QWidget *w : findChildren<QGroupBox *>())
            w->setEnabled(false);
        for (QPushButton *b : findChildren<QPushButton *>())
            b->setEnabled(false);
        TAppelMoteurEdition::AppelerEditions(editions, *FParams, nullptr);
    }
    accept();
}
