/*
 * Lets the user decide what becomes of one or more documents (print, file, mail, save as PDF) and
 * hands the decision back through FChoixUtilImpression and the accessors. The list of documents
 * must be filled before the window is shown, because DoShow calls Initialisation, which lays the
 * window out by their number, and then puts the choices kept from last time on top. Générer
 * validates the choices and publishes them; it and Annuler both end in done, which saves the
 * choices unless a macro is playing. The document name and the PDF path rewrite each other while
 * being edited, with FSynchronisation stopping the echo.
 */
#include "ui/previews/FormChoixImpression.h"

#include "base/Exception.h"
#include "base/QELChemin.h"
#include "base/QELFichier.h"
#include "base/QELLog.h"
#include "base/Registre.h"
#include "base/Vorlesk.h"
#include "ui/buttons/UpDown.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/macro/EtatMacro.h"
#include "ui/macro/LecteurMacro.h"
#include "ui/messages/Contexte.h"
#include "ui/messages/QelMessageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One function object shared by all instances of the window. While it is empty,
// ImprimantesInstallees asks Qt instead.
TFormChoixImpression::TListeImprimantes &ListeImprimantes()
{
    static TFormChoixImpression::TListeImprimantes liste;
    return liste;
}

// Returns the printer names and puts the default printer's name in parDefaut. A replacement
// function supplies both, so the default always comes from the same source as the list.
QStringList ImprimantesInstallees(QString &parDefaut)
{
    if (ListeImprimantes())
        return ListeImprimantes()(parDefaut);
    parDefaut = QPrinterInfo::defaultPrinterName();
    return QPrinterInfo::availablePrinterNames();
}

// The folder part of a path, with its trailing separator ("" when it has none).
QString PartieDossier(const QString &chemin)
{
    const qsizetype i = chemin.lastIndexOf(u'/');
    return i < 0 ? QString() : chemin.left(i + 1);
}

// Without a separator lastIndexOf gives -1, so mid(0) returns the whole text: "Bail.pdf" stays
// "Bail.pdf", and "/docs/Bail.pdf" gives "Bail.pdf".
QString PartieNom(const QString &chemin)
{
    return chemin.mid(chemin.lastIndexOf(u'/') + 1);
}

// Strips repeated separators but stops at one character, so that the root survives: "/docs//"
// gives "/docs", "/" stays "/", and an empty text stays empty.
QString SansSeparateurFinal(QString dossier)
{
    while (dossier.size() > 1 && dossier.endsWith(u'/'))
        dossier.chop(1);
    return dossier;
}

void Avertir(const QString &texte, QWidget *fenetre)
{
    QelMessageDlg::Afficher(texte, mtWarning, {mbOK}, 0, mrOk, fenetre);
}

const QString AucuneImprimante = u"Aucune imprimante disponible"_s;

} // namespace

// An empty function brings back Qt's own list. A window already open keeps its entries until
// ActualiserImprimantes runs again, at its next Initialisation.
void TFormChoixImpression::DefinirListeImprimantes(TListeImprimantes Liste)
{
    ListeImprimantes() = std::move(Liste);
}

// The components come first because the lines after them use ContexteImprimante and LabelMail. The
// print dialog lives as long as the window: its printer object holds the chosen printer for
// ActualiserImprimantes, ImprimanteChoisie and ConfigurerImprimante.
TFormChoixImpression::TFormChoixImpression(QWidget *Parent)
    : TFicheMacro(Parent, Qt::Dialog)
{
    setObjectName(u"FormChoixImpression"_s);
    setWindowTitle(u"Génération de document"_s);
    CreerComposants();

    FPrintDialog = new QPrintDialog(this);
    FPrintDialog->setObjectName(u"PrintDialog"_s);
    QString parDefaut;
    if (!ImprimantesInstallees(parDefaut).isEmpty()) {
        FPrintDialog->printer()->setCollateCopies(true);
        FPrintDialog->printer()->setCopyCount(1);
    }
    ContexteImprimante->hide();
    // While this path is empty DoShow does not read the kept choices, so a caller that wants them
    // must set it before showing the window.
    FCheminEtats.clear();
    LabelMail->clear();
}

TFormChoixImpression::~TFormChoixImpression() = default;

void TFormChoixImpression::CreerComposants()
{
    // Returns the widget it names, so that naming and placing fit in a single addWidget call.
    auto nommer = [](QWidget *w, const QString &nom) {
        w->setObjectName(nom);
        return w;
    };
    auto *principal = new QVBoxLayout(this);

    // The documents to take, shown only when there are several.
    PanelListeEtats = new QWidget(this);
    PanelListeEtats->setObjectName(u"PanelListeEtats"_s);
    auto *liste = new QVBoxLayout(PanelListeEtats);
    liste->setContentsMargins(0, 0, 0, 0);
    liste->addWidget(new QLabel(u"Liste des états à imprimer"_s, PanelListeEtats));
    FCheckListBoxEtats = new QListWidget(PanelListeEtats);
    FCheckListBoxEtats->setObjectName(u"CheckListBoxEtats"_s);
    liste->addWidget(FCheckListBoxEtats, 1);
    principal->addWidget(PanelListeEtats, 1);

    auto *ligneOptions = new QHBoxLayout;
    BitBtnTampon = new TXPBitBtn(u"Filigrane..."_s, this);
    BitBtnRAZTampon = new TXPBitBtn(u"X"_s, this);
    BitBtnRAZTampon->SetImageAuto(false);
    BitBtnRAZTampon->setToolTip(u"Aucun filigrane"_s);
    LabelTampon = new QLabel(u"(aucun)"_s, this);
    CheckBoxPaginerSelection = new QCheckBox(u"Paginer en fonction de la sélection"_s, this);
    CheckBoxSelTout = new QCheckBox(u"Sélectionner tout"_s, this);
    ligneOptions->addWidget(nommer(BitBtnTampon, u"BitBtnTampon"_s));
    ligneOptions->addWidget(nommer(BitBtnRAZTampon, u"BitBtnRAZTampon"_s));
    ligneOptions->addWidget(nommer(LabelTampon, u"LabelTampon"_s), 1);
    ligneOptions->addWidget(nommer(CheckBoxPaginerSelection, u"CheckBoxPaginerSelection"_s));
    ligneOptions->addWidget(nommer(CheckBoxSelTout, u"CheckBoxSelTout"_s));
    principal->addLayout(ligneOptions);

    auto *ligneNom = new QHBoxLayout;
    ligneNom->addWidget(new QLabel(u"Nom du document"_s, this));
    EditNomDoc = new QLineEdit(this);
    ligneNom->addWidget(nommer(EditNomDoc, u"EditNomDoc"_s), 1);
    principal->addLayout(ligneNom);

    // Printing and its printer.
    auto *ligneImprimer = new QGridLayout;
    CheckBoxImprimer = new QCheckBox(u"Imprimer"_s, this);
    ComboBoxListPrinters = new QComboBox(this);
    XPBitBtnImprimantes = new TXPBitBtn(u"Configuration"_s, this);
    ContexteImprimante = new TContexte(this);
    ContexteImprimante->setToolTip(
        u"L'impression n'est pas disponible car aucune imprimante n'a été détectée. Veuillez résoudre ce "
        u"problème afin d'avoir accès à l'impression de vos documents."_s);
    ContexteImprimante->SetControl(ComboBoxListPrinters);
    ligneImprimer->addWidget(nommer(CheckBoxImprimer, u"CheckBoxImprimer"_s), 0, 0);
    ligneImprimer->addWidget(nommer(ComboBoxListPrinters, u"ComboBoxListPrinters"_s), 0, 1);
    ligneImprimer->addWidget(nommer(XPBitBtnImprimantes, u"XPBitBtnImprimantes"_s), 0, 2);
    ligneImprimer->addWidget(nommer(ContexteImprimante, u"ContexteImprimante"_s), 0, 3);
    ligneImprimer->setColumnStretch(1, 1);
    principal->addLayout(ligneImprimer);
    auto *ligneCopies = new QHBoxLayout;
    ligneCopies->addSpacing(20);
    ligneCopies->addWidget(new QLabel(u"Nombre d'éditions pour l'impression"_s, this));
    EditNbCopies = new QLineEdit(u"1"_s, this);
    EditNbCopies->setMaxLength(3);
    EditNbCopies->setFixedWidth(50);
    // Digits only: a count of copies.
    EditNbCopies->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,3}"_s), EditNbCopies));
    ligneCopies->addWidget(nommer(EditNbCopies, u"EditNbCopies"_s));
    // The arrows get the bounds 1 to 999, but the validator accepts anything from no digit to
    // three, so typing can still leave "" or "0". Generer refuses those values.
    UpDownNbCopies = new TUpDown(EditNbCopies, 1, 999, this);
    ligneCopies->addWidget(nommer(UpDownNbCopies, u"UpDownNbCopies"_s));
    ligneCopies->addStretch(1);
    principal->addLayout(ligneCopies);

    // Document store.
    CheckBoxGed = new QCheckBox(u"Classer le document dans la GED"_s, this);
    principal->addWidget(nommer(CheckBoxGed, u"CheckBoxGed"_s));
    // The filing modes are usable only while filing is ticked, as the PDF options are; a mode the
    // caller disabled stays disabled inside the panel.
    PanelGed = new QWidget(this);
    PanelGed->setObjectName(u"PanelGed"_s);
    auto *ligneGed = new QHBoxLayout(PanelGed);
    ligneGed->setContentsMargins(0, 0, 0, 0);
    RadioButtonGedAuto = new QRadioButton(u"Automatique"_s, PanelGed);
    RadioButtonGedManuel = new QRadioButton(u"Manuel"_s, PanelGed);
    ligneGed->addSpacing(20);
    ligneGed->addWidget(nommer(RadioButtonGedAuto, u"RadioButtonGedAuto"_s));
    ligneGed->addWidget(nommer(RadioButtonGedManuel, u"RadioButtonGedManuel"_s));
    ligneGed->addStretch(1);
    principal->addWidget(PanelGed);

    // Mail.
    auto *ligneMail = new QHBoxLayout;
    CheckBoxMail = new QCheckBox(u"Envoyer par e-mail"_s, this);
    LabelMail = new QLabel(this);
    ligneMail->addWidget(nommer(CheckBoxMail, u"CheckBoxMail"_s));
    ligneMail->addWidget(nommer(LabelMail, u"LabelMail"_s), 1);
    principal->addLayout(ligneMail);

    // PDF.
    CheckBoxPdf = new QCheckBox(u"Enregistrer au format PDF"_s, this);
    principal->addWidget(nommer(CheckBoxPdf, u"CheckBoxPdf"_s));
    auto *lignePdf = new QHBoxLayout;
    EditCheminNomPDF = new QLineEdit(this);
    XPBitBtnCheminPDF = new TXPBitBtn(u"..."_s, this);
    XPBitBtnCheminPDF->SetImageAuto(false);
    lignePdf->addSpacing(20);
    lignePdf->addWidget(nommer(EditCheminNomPDF, u"EditCheminNomPDF"_s), 1);
    lignePdf->addWidget(nommer(XPBitBtnCheminPDF, u"XPBitBtnCheminPDF"_s));
    principal->addLayout(lignePdf);
    CheckBoxOuvrirPDF = new QCheckBox(u"Ouvrir le fichier après génération"_s, this);
    auto *ligneOuvrir = new QHBoxLayout;
    ligneOuvrir->addSpacing(20);
    ligneOuvrir->addWidget(nommer(CheckBoxOuvrirPDF, u"CheckBoxOuvrirPDF"_s), 1);
    principal->addLayout(ligneOuvrir);

    CheckBoxCertifier = new QCheckBox(u"Sceller les documents"_s, this);
    principal->addWidget(nommer(CheckBoxCertifier, u"CheckBoxCertifier"_s));
    principal->addWidget(new QLabel(u"Mot de passe (vide = pas de mot de passe) :"_s, this));
    EditMDP = new QLineEdit(this);
    EditMDP->setEchoMode(QLineEdit::Password);
    principal->addWidget(nommer(EditMDP, u"EditMDP"_s));

    // Room for a printer's full name, a PDF path and a mail address.
    setMinimumWidth(680);
    ComboBoxListPrinters->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBoxListPrinters->setMinimumContentsLength(30);

    auto *boutons = new QHBoxLayout;
    XPBitBtnGenerer = new TXPBitBtn(u"Générer"_s, this);
    XPBitBtnAnnuler = new TXPBitBtn(u"&Annuler"_s, this);
    XPBitBtnGenerer->setDefault(true);
    boutons->addStretch(1);
    boutons->addWidget(nommer(XPBitBtnGenerer, u"XPBitBtnGenerer"_s));
    boutons->addWidget(nommer(XPBitBtnAnnuler, u"XPBitBtnAnnuler"_s));
    principal->addLayout(boutons);

    Registre = new TRegistre(this);
    Registre->setObjectName(u"Registre"_s);

    connect(CheckBoxPdf, &QCheckBox::clicked, this, [this] { MettreAJourControlesPDF(); });
    // toggled also fires when setChecked changes the state, which clicked does not, so a restored
    // choice enables the path controls too.
    connect(CheckBoxPdf, &QCheckBox::toggled, this, [this] { MettreAJourControlesPDF(); });
    connect(CheckBoxGed, &QCheckBox::toggled, PanelGed, &QWidget::setEnabled);
    // toggled fires only on a change, and the box starts unticked, so the starting state of the
    // panel has to be set by hand.
    PanelGed->setEnabled(false);
    connect(CheckBoxOuvrirPDF, &QCheckBox::clicked, this, [this] { MettreAJourControlesPDF(); });
    connect(EditNomDoc, &QLineEdit::textChanged, this, [this] { NomDocChange(); });
    connect(EditCheminNomPDF, &QLineEdit::textChanged, this, [this] { CheminPDFChange(); });
    connect(XPBitBtnCheminPDF, &QPushButton::clicked, this, [this] { ParcourirPDF(); });
    // activated comes from a choice by the user, not from clear, addItems or setCurrentIndex.
    // Refilling the list therefore does not change the printer by accident.
    connect(ComboBoxListPrinters, &QComboBox::activated, this, [this](int i) { ImprimanteChoisie(i); });
    connect(XPBitBtnImprimantes, &QPushButton::clicked, this, [this] { ConfigurerImprimante(); });
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, [this] { Annuler(); });
    connect(XPBitBtnGenerer, &QPushButton::clicked, this, [this] { Generer(); });
    // The label's text is the only place the chosen code is held; Tampon() reads it back. A
    // refused choice or an empty code leaves the previous one in place.
    connect(BitBtnTampon, &QPushButton::clicked, this, [this] {
        QString code;
        if (SurChoisirTampon && SurChoisirTampon(code) && !code.isEmpty())
            LabelTampon->setText(code);
    });
    connect(BitBtnRAZTampon, &QPushButton::clicked, this, [this] { LabelTampon->setText(u"(aucun)"_s); });
    // Each entry that changes fires itemChanged, whose handler recomputes this very box: with
    // three entries, it is unticked again after the first. Coche is a copy of the state clicked,
    // so the loop still ticks them all.
    connect(CheckBoxSelTout, &QCheckBox::clicked, this, [this](bool Coche) {
        for (int i = 0; i < FCheckListBoxEtats->count(); ++i)
            FCheckListBoxEtats->item(i)->setCheckState(Coche ? Qt::Checked : Qt::Unchecked);
        // Needed when no entry changed and itemChanged stayed silent: with an empty list the click
        // ticks the box, and this call unticks it again.
        MettreAJourSelTout();
    });
    connect(FCheckListBoxEtats, &QListWidget::itemChanged, this, [this](QListWidgetItem *Item) {
        // A ticked entry moves the selection on, so that a list is ticked from the keyboard.
        const int suivant = FCheckListBoxEtats->row(Item) + 1;
        // Ticking row 0 of three makes row 1 current; ticking row 2 gives 3, which is past the
        // end, so the selection stays put. Unticking never moves it.
        if (Item->checkState() == Qt::Checked && suivant < FCheckListBoxEtats->count())
            FCheckListBoxEtats->setCurrentRow(suivant);
        MettreAJourSelTout();
    });
    // Sets the starting state of the path controls, since no signal has fired yet.
    MettreAJourControlesPDF();
}

// Replaces the whole list, all entries unticked. Earlier ticks are lost, and the select-all box is
// brought up to date later, by Initialisation.
void TFormChoixImpression::RemplirCheckListBox(const QStringList &Etats)
{
    // Setting flags and check states would fire itemChanged for each entry and run the handler on
    // a half-filled list. The blocker lasts until the method returns.
    const QSignalBlocker blocage(FCheckListBoxEtats);
    FCheckListBoxEtats->clear();
    for (const QString &etat : Etats) {
        auto *item = new QListWidgetItem(etat, FCheckListBoxEtats);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// item() gives null for an index outside the list, which counts as not ticked.
bool TFormChoixImpression::EtatCoche(int Index) const
{
    QListWidgetItem *item = FCheckListBoxEtats->item(Index);
    return item && item->checkState() == Qt::Checked;
}

// An index outside the list is ignored. With the signals blocked, a tick set by code neither moves
// the current row nor refreshes the select-all box.
void TFormChoixImpression::SetEtatCoche(int Index, bool Valeur)
{
    if (QListWidgetItem *item = FCheckListBoxEtats->item(Index)) {
        const QSignalBlocker blocage(FCheckListBoxEtats);
        item->setCheckState(Valeur ? Qt::Checked : Qt::Unchecked);
    }
}

int TFormChoixImpression::NbSelectionnes() const
{
    int n = 0;
    for (int i = 0; i < FCheckListBoxEtats->count(); ++i)
        n += EtatCoche(i) ? 1 : 0;
    return n;
}

// An empty field converts to 0, the case Generer turns down.
int TFormChoixImpression::NbCopies() const
{
    return EditNbCopies->text().toInt();
}

// The placeholder "(aucun)" stands for no watermark and is returned as an empty string. The same
// literal is written by Initialisation and the reset button, so they must change together.
QString TFormChoixImpression::Tampon() const
{
    return LabelTampon->text() == u"(aucun)"_s ? QString() : LabelTampon->text();
}

bool TFormChoixImpression::PaginerSelection() const
{
    return CheckBoxPaginerSelection->isChecked();
}

void TFormChoixImpression::SetPaginerSelection(bool Valeur)
{
    CheckBoxPaginerSelection->setChecked(Valeur);
}

// Acts on the two buttons only; a code already shown in the label is still returned by Tampon().
void TFormChoixImpression::SetAutoriserTampons(bool Valeur)
{
    BitBtnTampon->setEnabled(Valeur);
    BitBtnRAZTampon->setEnabled(Valeur);
}

void TFormChoixImpression::MettreAJourSelTout()
{
    // The count test keeps an empty list, where 0 equals 0, from passing for fully ticked.
    // setChecked does not emit clicked, so this does not set off the handler that ticks the
    // entries.
    const bool tout = FCheckListBoxEtats->count() > 0 && NbSelectionnes() == FCheckListBoxEtats->count();
    CheckBoxSelTout->setChecked(tout);
    CheckBoxSelTout->setText(tout ? u"Désélectionner tout"_s : u"Sélectionner tout"_s);
}

// Puts the window back to its defaults, so that an instance shown again does not start with the
// previous answers. A single document needs no list: the panel and the select-all box appear from
// two entries on, and the pagination box also requires FPaginer.
void TFormChoixImpression::Initialisation(TChoixUtilImpression Choix)
{
    FChoixUtilImpression = Choix;
    for (QCheckBox *c :
         {CheckBoxImprimer, CheckBoxGed, CheckBoxMail, CheckBoxPdf, CheckBoxOuvrirPDF, CheckBoxCertifier})
        c->setChecked(false);
    RadioButtonGedAuto->setChecked(true);
    // setChecked is silent when the box was already unticked, so the path controls are refreshed
    // explicitly.
    MettreAJourControlesPDF();
    const bool liste = FCheckListBoxEtats->count() > 1;
    PanelListeEtats->setVisible(liste);
    CheckBoxPaginerSelection->setVisible(liste && FPaginer);
    CheckBoxSelTout->setVisible(liste);
    CheckBoxCertifier->setEnabled(LireRepertoireInstallationVorlesk());
    // Must come before the next line, since it works out FImprimantesDisponibles.
    ActualiserImprimantes();
    EditNbCopies->setEnabled(FImprimantesDisponibles);
    MettreAJourSelTout();
    LabelTampon->setText(u"(aucun)"_s);
    EditNbCopies->setText(u"1"_s);
    // Called last so that the caller's settings are not overwritten by the defaults above. In
    // DoShow the kept choices are applied after it, and they leave a disabled print or filing box
    // alone.
    if (SurAfficher)
        SurAfficher(this);
}

QString TFormChoixImpression::NomDocument() const
{
    return EditNomDoc->text();
}

// A changed text triggers NomDocChange, so the PDF file name follows: with the path "/docs/a.pdf",
// setting "Bail" gives "/docs/Bail.pdf".
void TFormChoixImpression::SetNomDocument(const QString &Valeur)
{
    EditNomDoc->setText(Valeur);
}

void TFormChoixImpression::SetEmailDossier(const QString &Valeur)
{
    LabelMail->setText(Valeur);
}

bool TFormChoixImpression::Certifier() const
{
    return CheckBoxCertifier->isChecked();
}

void TFormChoixImpression::SetCertifier(bool Valeur)
{
    CheckBoxCertifier->setChecked(Valeur);
}

bool TFormChoixImpression::OuvrirPDF() const
{
    return CheckBoxOuvrirPDF->isChecked();
}

void TFormChoixImpression::SetOuvrirPDF(bool Valeur)
{
    CheckBoxOuvrirPDF->setChecked(Valeur);
}

QString TFormChoixImpression::CheminNomDuPDF() const
{
    return EditCheminNomPDF->text();
}

// Also renames the document through CheminPDFChange when the text changes. Where both are set, the
// last call decides the name.
void TFormChoixImpression::SetCheminNomDuPDF(const QString &Valeur)
{
    EditCheminNomPDF->setText(Valeur);
}

// The defaults go in first because the kept choices only adjust them. A macro starts from the
// defaults alone, so its course does not depend on what the user last chose.
void TFormChoixImpression::DoShow()
{
    Initialisation({cuiAucun});
    if (!EtatMacro::MacroEnCours() && !FCheminEtats.isEmpty())
        AppliquerChoixConserves();
    // Room for the list of documents when it shows.
    if (PanelListeEtats->isVisible())
        resize(width(), std::max(600, sizeHint().height()));
    else
        adjustSize();
    TFicheMacro::DoShow();
}

// Reads the choices written by EnregistrerChoix; the field names and types must match on both
// sides. Each Champ call carries the value to use when nothing was kept.
void TFormChoixImpression::AppliquerChoixConserves()
{
    Registre->SetChemin(FCheminEtats);
    try {
        Registre->Charger();
    } catch (const Exception &e) {
        // The window still works with the defaults; the user only loses the kept choices.
        QELLog::Signaler(u"TFormChoixImpression : lecture des choix conservés impossible : "_s + e.Message());
    }
    // Printing stays off when no printer is installed.
    if (CheckBoxImprimer->isEnabled())
        CheckBoxImprimer->setChecked(Registre->Champ(u"Imprimer"_s, false).AsBoolean());
    // A box disabled earlier, for instance by SurAfficher, keeps its present state whatever was
    // stored.
    if (CheckBoxGed->isEnabled())
        CheckBoxGed->setChecked(Registre->Champ(u"Ged"_s, false).AsBoolean());
    // Qt does not let the ticked button of an exclusive group be unticked directly. With false and
    // true stored, the first call changes nothing and the second moves the tick to Manuel; with
    // false twice, Automatique stays ticked from Initialisation.
    RadioButtonGedAuto->setChecked(Registre->Champ(u"GedAuto"_s, true).AsBoolean());
    RadioButtonGedManuel->setChecked(Registre->Champ(u"GedManu"_s, false).AsBoolean());
    CheckBoxMail->setChecked(Registre->Champ(u"Mail"_s, false).AsBoolean());
    CheckBoxPdf->setChecked(Registre->Champ(u"Pdf"_s, false).AsBoolean());
    CheckBoxOuvrirPDF->setChecked(Registre->Champ(u"OuvrirPdf"_s, false).AsBoolean());
    if (CheckBoxPaginerSelection->isVisible())
        CheckBoxPaginerSelection->setChecked(Registre->Champ(u"Paginer"_s, false).AsBoolean());
    MettreAJourControlesPDF();

    // The folder is stored with its final separator, removed here because one is added back below:
    // "/docs/" with the name "Bail" gives "/docs/Bail.pdf".
    QString dossier =
        SansSeparateurFinal(Registre->Champ(u"CheminPDF"_s, QELChemin::CheminBureau()).AsString());
    // The desktop given above serves when no folder was stored, but an empty one can have been
    // stored from a path without a separator, hence this second test.
    if (dossier.isEmpty())
        dossier = SansSeparateurFinal(QELChemin::CheminBureau());
    // Keeps CheminPDFChange from replacing the document name with the file name, from which
    // forbidden characters have been removed.
    FSynchronisation = true;
    EditCheminNomPDF->setText(dossier + u'/' + QELFichier::SupprimerCaracteresInterdit(NomDocument()) +
                              u".pdf"_s);
    FSynchronisation = false;
}

// Refills the list and makes the combo box and the print dialog's printer agree. The printer
// already set wins if it is still installed, then the default, then the first name: with A and B
// installed, C set and B the default, B is taken.
void TFormChoixImpression::ActualiserImprimantes()
{
    QString parDefaut;
    const QStringList noms = ImprimantesInstallees(parDefaut);
    ComboBoxListPrinters->clear();
    FImprimantesDisponibles = !noms.isEmpty();
    if (!FImprimantesDisponibles) {
        CheckBoxImprimer->setChecked(false);
        CheckBoxImprimer->setEnabled(false);
        ComboBoxListPrinters->addItem(AucuneImprimante);
        // Greys the placeholder entry so that it cannot be picked as if it were a printer.
        if (auto *modele = qobject_cast<QStandardItemModel *>(ComboBoxListPrinters->model()))
            modele->item(0)->setEnabled(false);
        ComboBoxListPrinters->setCurrentIndex(0);
        XPBitBtnImprimantes->hide();
        ContexteImprimante->show();
        return;
    }
    // Undoes what the branch above may have done on an earlier call, when no printer was
    // installed.
    CheckBoxImprimer->setEnabled(true);
    XPBitBtnImprimantes->show();
    ContexteImprimante->hide();
    ComboBoxListPrinters->addItems(noms);
    QString courante = FPrintDialog->printer()->printerName();
    if (!noms.contains(courante))
        courante = noms.contains(parDefaut) ? parDefaut : noms.first();
    ComboBoxListPrinters->setCurrentIndex(int(noms.indexOf(courante)));
    FPrintDialog->printer()->setPrinterName(courante);
}

void TFormChoixImpression::MettreAJourControlesPDF()
{
    const bool pdf = CheckBoxPdf->isChecked();
    EditCheminNomPDF->setEnabled(pdf);
    XPBitBtnCheminPDF->setEnabled(pdf);
    CheckBoxOuvrirPDF->setEnabled(pdf);
}

// Keeps the folder and replaces the file name. The flag stops CheminPDFChange from answering,
// which would put the cleaned name back into the field while the user is typing.
void TFormChoixImpression::NomDocChange()
{
    if (FSynchronisation)
        return;
    FSynchronisation = true;
    EditCheminNomPDF->setText(PartieDossier(EditCheminNomPDF->text()) +
                              QELFichier::SupprimerCaracteresInterdit(NomDocument()) + u".pdf"_s);
    FSynchronisation = false;
}

void TFormChoixImpression::CheminPDFChange()
{
    if (FSynchronisation)
        return;
    FSynchronisation = true;
    // completeBaseName drops only the last extension, so "/docs/v1.2.pdf" names the document
    // "v1.2".
    EditNomDoc->setText(QFileInfo(PartieNom(EditCheminNomPDF->text())).completeBaseName());
    FSynchronisation = false;
}

void TFormChoixImpression::ParcourirPDF()
{
    const QString chemin = EditCheminNomPDF->text();
    QString dossier = PartieDossier(chemin);
    // The empty case needs its own test: QDir takes an empty path as the working directory, which
    // exists.
    if (dossier.isEmpty() || !QDir(dossier).exists())
        dossier = QELChemin::CheminBureau();
    QFileDialog dialogue(this);
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    dialogue.setNameFilter(u"Fichiers pdf (*.pdf)"_s);
    dialogue.setDefaultSuffix(u"pdf"_s);
    dialogue.setDirectory(dossier);
    dialogue.selectFile(QELFichier::SupprimerCaracteresInterdit(PartieNom(chemin)));
    // The flag is down here, so the chosen path also updates the document name through
    // CheminPDFChange. Cancelling leaves both fields as they were.
    if (dialogue.exec() == QDialog::Accepted && !dialogue.selectedFiles().isEmpty())
        EditCheminNomPDF->setText(dialogue.selectedFiles().first());
}

// Without printers the combo box holds only the placeholder, whose text must not become a printer
// name.
void TFormChoixImpression::ImprimanteChoisie(int Index)
{
    if (FImprimantesDisponibles && Index >= 0)
        FPrintDialog->printer()->setPrinterName(ComboBoxListPrinters->itemText(Index));
}

// The combo box follows whatever printer the dialog's printer object names afterwards; a name not
// in the list leaves the selection alone. setCurrentIndex does not emit activated, so
// ImprimanteChoisie is not called back.
void TFormChoixImpression::ConfigurerImprimante()
{
    LecteurMacro::ExecuterDialogueImpression(FPrintDialog);
    const int i = ComboBoxListPrinters->findText(FPrintDialog->printer()->printerName());
    if (i >= 0)
        ComboBoxListPrinters->setCurrentIndex(i);
}

void TFormChoixImpression::Annuler()
{
    FChoixUtilImpression = {cuiAucun};
    done(mrCancel);
}

// Qt calls this for Escape and for closing the window. Passing through Annuler gives these the
// same cuiAucun and mrCancel as the button.
void TFormChoixImpression::reject()
{
    Annuler();
}

// Runs the checks in order; the first that fails returns with the window still open and
// FChoixUtilImpression empty. The new set is built in a local variable and published at the very
// end, so callers never see a partial one.
void TFormChoixImpression::Generer()
{
    FMotDePasse = EditMDP->text();
    FChoixUtilImpression = {};

    const bool imprimer = CheckBoxImprimer->isChecked();
    const bool ged = CheckBoxGed->isChecked();
    const bool mail = CheckBoxMail->isChecked();
    const bool pdf = CheckBoxPdf->isChecked();
    // isVisibleTo looks at whether the panel itself was hidden. With a single document it is, so
    // that document passes without a tick.
    if (PanelListeEtats->isVisibleTo(this) && NbSelectionnes() == 0) {
        Avertir(u"Vous n'avez sélectionné aucun état !"_s, this);
        return;
    }
    if (!imprimer && !ged && !mail && !pdf) {
        Avertir(u"Vous devez au moins sélectionner un choix !"_s, this);
        return;
    }
    const bool autres = ged || mail || pdf;
    // Sealing applies to the file that is filed, mailed or saved. Printing alone with sealing is
    // refused; printing plus PDF with sealing goes on to the question below.
    if (imprimer && !autres && CheckBoxCertifier->isChecked()) {
        Avertir(u"L'option \"Certifier/Signer\" est compatible avec les sélections \"Classer dans la GED - "
                u"Envoyer par e-mail - Enregister au format PDF\" !"_s,
                this);
        return;
    }
    // Asked only when printing is combined with another output. Just mrNo stops: the mrOk that
    // Afficher returns when it cannot show a box lets the generation continue, and a macro without
    // an answer gets mrYes.
    if (imprimer && autres &&
        QelMessageDlg::Afficher(u"Attention ! Votre sélection inclut l'option \"Imprimer\", êtes-vous sûr "
                                u"de vouloir continuer ?"_s,
                                mtConfirmation, {mbYes, mbNo}, 0, mrYes, this) == mrNo)
        return;

    TChoixUtilImpression choix;
    if (imprimer) {
        if (NbCopies() <= 0) {
            Avertir(u"Vous devez au moins indiquer une copie !"_s, this);
            EditNbCopies->setFocus();
            EditNbCopies->setText(u"1"_s);
            return;
        }
        choix.Include(cuiImprimer);
    }
    // Filing adds two members, the general one and its mode: manual filing plus PDF yields
    // cuiGEDAutreDossier, cuiGEDManuelle and cuiPDF.
    if (ged) {
        choix.Include(cuiGEDAutreDossier);
        choix.Include(RadioButtonGedManuel->isChecked() ? cuiGEDManuelle : cuiGEDAuto);
    }
    if (mail)
        choix.Include(cuiEMail);
    if (pdf) {
        // While a macro plays the path is not checked and cuiPDF is included directly.
        if (!EtatMacro::MacroEnCours() && !ControlerCheminPDF())
            return;
        choix.Include(cuiPDF);
    }
    FChoixUtilImpression = choix;
    done(mrOk);
}

// The choices are saved after a cancel as well as after a generation, but a macro leaves the
// user's kept choices untouched. Saving must precede the base call, which hides the window:
// EnregistrerChoix tests isVisible, false from then on.
void TFormChoixImpression::done(int Resultat)
{
    if (!EtatMacro::MacroEnCours())
        EnregistrerChoix();
    TFicheMacro::done(Resultat);
}

// Warns about the first problem found and returns false, leaving the fields as they are.
// "Bail.pdf" alone has no folder part and stops at the first test.
bool TFormChoixImpression::ControlerCheminPDF()
{
    const QString chemin = EditCheminNomPDF->text().trimmed();
    const QString dossier = SansSeparateurFinal(PartieDossier(chemin));
    if (dossier.isEmpty()) {
        Avertir(u"Vous devez renseigner le chemin d'enregistrement du fichier PDF !"_s, this);
        return false;
    }
    if (!QFileInfo(dossier).isDir()) {
        Avertir(u"Le chemin d'enregistrement du fichier PDF n'existe pas !"_s, this);
        return false;
    }
    // Tested after cleaning, because a name made only of forbidden characters ends up empty.
    const QString nom = QELFichier::SupprimerCaracteresInterdit(PartieNom(chemin));
    if (nom.isEmpty()) {
        Avertir(u"Vous devez renseigner le nom du fichier PDF !"_s, this);
        return false;
    }
    // The root already ends with the separator: "/" and "a.pdf" give "/a.pdf", while "/docs" and
    // "a.pdf" give "/docs/a.pdf".
    const QString complet = (dossier == u"/"_s ? dossier : dossier + u'/') + nom;
    if (!QELChemin::CheminEstAccessible(complet, true)) {
        Avertir(u"Impossible d'enregistrer le fichier \""_s + complet + u"\" !"_s, this);
        return false;
    }
    return true;
}

// Stores the output choices and the PDF folder. The password, the number of copies, the watermark
// and the sealing box are left out, so they are not restored at the next showing.
void TFormChoixImpression::EnregistrerChoix()
{
    Registre->Champ(u"Imprimer"_s, false).SetAsBoolean(CheckBoxImprimer->isChecked());
    Registre->Champ(u"Ged"_s, false).SetAsBoolean(CheckBoxGed->isChecked());
    Registre->Champ(u"GedAuto"_s, true).SetAsBoolean(RadioButtonGedAuto->isChecked());
    Registre->Champ(u"GedManu"_s, false).SetAsBoolean(RadioButtonGedManuel->isChecked());
    Registre->Champ(u"Mail"_s, false).SetAsBoolean(CheckBoxMail->isChecked());
    Registre->Champ(u"Pdf"_s, false).SetAsBoolean(CheckBoxPdf->isChecked());
    Registre->Champ(u"OuvrirPdf"_s, false).SetAsBoolean(CheckBoxOuvrirPDF->isChecked());
    // When the box is hidden its state says nothing about the user's wish, so the value kept
    // earlier is not overwritten.
    if (CheckBoxPaginerSelection->isVisible())
        Registre->Champ(u"Paginer"_s, false).SetAsBoolean(CheckBoxPaginerSelection->isChecked());
    // Only the folder is kept, since the file name is rebuilt from the document name at the next
    // loading: "/docs/Bail.pdf" stores "/docs/".
    Registre->Champ(u"CheminPDF"_s, QString()).SetAsString(PartieDossier(EditCheminNomPDF->text().trimmed()));
    try {
        Registre->Enregistrer();
    } catch (const Exception &e) {
        // The document is still produced as asked; only the choices are not kept for next time.
        QELLog::Signaler(u"TFormChoixImpression : enregistrement des choix impossible : "_s + e.Message());
    }
}
