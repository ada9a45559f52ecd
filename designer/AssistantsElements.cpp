/*
 * Edits the elements selected in the form designer through small assistant windows. Ouvrir and the
 * command functions record the designer window in TFormEdition::FormEdition, hand the element to
 * an assistant and run it: Charger fills the widgets, OK calls Appliquer through Valider, and an
 * exception there leaves the window open. The label assistants differ: Montrer shows them, changes
 * are written to the element at once, and Cancel pastes back a snapshot. Modifie clears the
 * designer's Enregistre flag after a change. The custom colours of the colour dialog are kept in a
 * store between uses.
 */
#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/FormatSettings.h"
#include "base/Hooks.h"
#include "base/QELFormater.h"
#include "base/Registre.h"
#include "designer/Assistants.h"
#include "designer/FormEdition.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Stands in a label's Caption for an empty text: the label assistant shows it as an empty memo and
// writes it back when the memo is emptied, so it never stores an empty caption itself.
const QString kVide = u"#VIDE"_s;

// The elements of the designer's selection that are of class T, in selection order.
template<class T>
QList<T *> Selection()
{
    // Stays empty when no designer window is recorded, so loops over the result then do nothing.
    QList<T *> liste;
    if (TFormEdition *edition = TFormEdition::FormEdition)
        for (TCComposant *c : edition->Selecteurs().Composants())
            if (auto *t = dynamic_cast<T *>(c))
                liste << t;
    return liste;
}

QListWidget *Liste(QWidget *Parent, const QString &Nom, const QStringList &Lignes)
{
    auto *liste = new QListWidget(Parent);
    liste->setObjectName(Nom);
    liste->addItems(Lignes);
    return liste;
}

QLineEdit *Edit(QWidget *Parent, const QString &Nom, int Longueur)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(Nom);
    edit->setMaxLength(Longueur);
    return edit;
}

// The colour store of the colour dialogs' custom colours: one "ColorA=BBGGRR" line per colour.
TRegistre &RegistreCouleurPerso()
{
    // Built on the first call only: the suffix is added to the store's current path, and running
    // this twice on the same object would append it twice.
    static TRegistre *registre = [] {
        auto *r = new TRegistre;
        r->SetChemin(r->Chemin() + u"\\PYMEditeur\\CouleurPerso"_s);
        return r;
    }();
    return *registre;
}

} // namespace

// Reads the store again on each call and copies the valid lines into QColorDialog's custom
// colours. Malformed lines are skipped, and slots without a line keep their present colour.
void Assistants::ChargerCouleursPerso()
{
    TRegistre &registre = RegistreCouleurPerso();
    registre.Charger();
    const QStringList lignes =
        registre.Champ(u"CreationComposant"_s, QString()).AsString().split(u'\n', Qt::SkipEmptyParts);
    for (QString ligne : lignes) {
        // The lines are saved with a CR LF break and split on LF alone, so trimming removes the CR
        // left at the end.
        ligne = ligne.trimmed();
        // Eight characters is the shortest usable line: "Color", a letter, "=" and one digit. The
        // size is tested first because at(5) and at(6) need those characters to exist.
        if (ligne.size() < 8 || !ligne.startsWith(u"Color"_s) || ligne.at(6) != u'=')
            continue;
        // The letter gives the slot. "ColorB=0000FF" yields index 1 and the value 0000FF, which is
        // pure red since red is the low byte.
        const int index = ligne.at(5).unicode() - u'A';
        bool ok = false;
        const TColor couleur = static_cast<TColor>(ligne.mid(7).toUInt(&ok, 16));
        // A letter outside the slots, such as a lower case one, gives an index out of range and is
        // dropped, as is a value that is not hexadecimal.
        if (ok && index >= 0 && index < QColorDialog::customCount())
            QColorDialog::setCustomColor(index, CouleursPage::VersQColor(couleur));
    }
}

void Assistants::EnregistrerCouleursPerso()
{
    QStringList lignes;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const QColor c = QColorDialog::customColor(i);
        // Writes the form ChargerCouleursPerso expects: the letter is the slot, and the value is
        // padded to six digits. Pure red in slot 1 becomes "ColorB=0000FF". The mask keeps the 24
        // colour bits.
        lignes << QString::asprintf("Color%c=%06X", char('A' + i),
                                    unsigned(CouleursPage::RGB(c.red(), c.green(), c.blue())) & 0xFFFFFFu);
    }
    TRegistre &registre = RegistreCouleurPerso();
    registre.Champ(u"CreationComposant"_s, QString()).SetAsString(lignes.join(u"\r\n"_s));
    registre.Enregistrer();
}

// --- the mechanism

std::function<int(TFormAssistant &)> TFormAssistant::SurExecuter;
// The hooks are optional replacements for the dialogs. Saisir, ChoisirCouleur and ChoisirFichier
// test theirs first and return its result directly, so once a hook is set the matching Qt dialog
// is not opened.
std::function<bool(const QString &, const QString &, QString &)> TFormAssistant::SurSaisir;
std::function<bool(TColor &)> TFormAssistant::SurChoisirCouleur;
std::function<QString(const QString &, const QString &)> TFormAssistant::SurChoisirFichier;

TFormAssistant::TFormAssistant(const QString &Nom, const QString &Titre)
{
    setObjectName(Nom);
    setWindowTitle(Titre);
    auto *disposition = new QVBoxLayout(this);
    // Placed in the outer layout before the button row, so widgets added to it later by the
    // derived constructors still appear above OK and Cancel.
    FContenu = new QVBoxLayout;
    disposition->addLayout(FContenu);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    FOk = new QPushButton(u"&Ok"_s, this);
    FOk->setObjectName(u"BoutonOk"_s);
    FOk->setDefault(true);
    FAnnuler = new QPushButton(u"&Annuler"_s, this);
    FAnnuler->setObjectName(u"BoutonAnnuler"_s);
    boutons->addWidget(FOk);
    boutons->addWidget(FAnnuler);
    disposition->addLayout(boutons);
    connect(FOk, &QPushButton::clicked, this, [this] { Valider(); });
    // QDialog::reject is virtual, so a click on Cancel also reaches an override such as the one of
    // TFormAssistantLabel, which restores the element.
    connect(FAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormAssistant::Executer()
{
    // Loading comes before the hook as well as before exec, so a hook receives a window whose
    // fields already show the element.
    Charger();
    if (SurExecuter)
        return SurExecuter(*this);
    return exec();
}

// Closes the window only if Appliquer returns normally. On an exception the message is shown and
// the entries stay on screen for correction; this is why several Appliquer methods read and check
// their input before writing anything.
void TFormAssistant::Valider()
{
    try {
        Appliquer();
    } catch (const Exception &e) {
        Hooks::MessageOK(e.Message(), mtError);
        return;
    }
    accept();
}

// Runs an action that must not let an Exception escape to its caller: the message is shown
// instead. Unlike Valider it does not close the window.
void TFormAssistant::Protege(const std::function<void()> &Effet)
{
    try {
        Effet();
    } catch (const Exception &e) {
        Hooks::MessageOK(e.Message(), mtError);
    }
}

// Gives the recorded designer window, or throws when there is none. Code that can do without a
// designer tests TFormEdition::FormEdition itself instead.
TFormEdition &TFormAssistant::Edition()
{
    if (!TFormEdition::FormEdition)
        throw Exception(u"Aucune fenêtre d'édition n'est ouverte."_s);
    return *TFormEdition::FormEdition;
}

// Marks the design as having unsaved changes. It goes through Edition, so it throws when no
// designer window is recorded.
void TFormAssistant::Modifie()
{
    Edition().Enregistre = false;
}

bool TFormAssistant::Saisir(const QString &Titre, const QString &Invite, QString &Texte)
{
    if (SurSaisir)
        return SurSaisir(Titre, Invite, Texte);
    bool ok = false;
    const QString reponse =
        QInputDialog::getText(QApplication::activeWindow(), Titre, Invite, QLineEdit::Normal, Texte, &ok);
    // Texte changes only on acceptance; after a cancel the caller still has its initial value.
    if (ok)
        Texte = reponse;
    return ok;
}

bool TFormAssistant::ChoisirCouleur(TColor &Couleur)
{
    if (SurChoisirCouleur)
        return SurChoisirCouleur(Couleur);
    // Reloads the stored colours before the dialog is built, so custom colours changed in an
    // earlier, cancelled dialog are overwritten wherever the store has a line for their slot.
    Assistants::ChargerCouleursPerso();
    QColorDialog dialogue(CouleursPage::VersQColor(Couleur), QApplication::activeWindow());
    // Qt's own dialog works on the custom colours held by QColorDialog, the ones loaded above and
    // saved below.
    dialogue.setOption(QColorDialog::DontUseNativeDialog);
    if (dialogue.exec() != QDialog::Accepted)
        return false;
    const QColor c = dialogue.selectedColor();
    Couleur = CouleursPage::RGB(c.red(), c.green(), c.blue());
    // Reached only after acceptance: a cancelled dialog changes neither Couleur nor the store.
    Assistants::EnregistrerCouleursPerso();
    return true;
}

// An empty result means that no file was chosen; Ouvrir relies on this to leave the element alone.
QString TFormAssistant::ChoisirFichier(const QString &Filtre, const QString &Depart)
{
    if (SurChoisirFichier)
        return SurChoisirFichier(Filtre, Depart);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), Depart, Filtre);
}

// --- text labels

TFormAssistantLabel::TFormAssistantLabel()
    : TFormAssistantLabel(u"FormAssistantLabel"_s, u"Assistant textes"_s)
{}

TFormAssistantLabel::TFormAssistantLabel(const QString &Nom, const QString &Titre)
    : TFormAssistant(Nom, Titre)
{
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(u"MemoTexte"_s);
    Contenu()->addWidget(FMemo);
    auto *fonte = new QPushButton(u"&Fonte..."_s, this);
    fonte->setObjectName(u"BoutonFonte"_s);
    Contenu()->addWidget(fonte, 0, Qt::AlignLeft);
    // Typing goes straight to the label through TexteModifie, so OK has nothing left to write and
    // Cancel has to undo.
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { TexteModifie(); });
    connect(fonte, &QPushButton::clicked, this, [this] {
        // The font dialog takes the activation: the window stays, with its snapshot.
        FDialogueEnCours = true;
        // The guard lowers the flag even if Edition or the action throws. Left raised, it would
        // keep changeEvent from ever releasing the label when the window loses the activation.
        const auto fin = qScopeGuard([this] { FDialogueEnCours = false; });
        if (QAction *action = Edition().Action(u"ActionQELBoutonFontes"_s))
            action->trigger();
    });
}

// The limit applies to the stored caption, where a line break counts for two characters, not to
// the length seen in the memo.
int TFormAssistantLabel::Limite() const
{
    return dynamic_cast<TCLabelCourt *>(Composant) ? 64 : 255;
}

void TFormAssistantLabel::Charger()
{
    if (!Composant)
        return;
    // Taken before any edit, this is the state that reject pastes back. Montrer loads again on
    // each call, so reopening on a label starts from a new snapshot.
    Sauve = Composant->Copier();
    // Without the blocker, filling the memo would run TexteModifie, which would rewrite the
    // caption and mark the design as changed merely because the window opened.
    const QSignalBlocker bloqueur(FMemo);
    FMemo->setPlainText(
        Composant->Caption == kVide ? QString() : QString(Composant->Caption).replace(u"\r\n"_s, u"\n"_s));
    FMemo->moveCursor(QTextCursor::End);
    FMemo->setFocus();
    // The button only triggers an action of the designer, so it is greyed when there is no
    // designer window or when that action is not found.
    if (auto *fonte = findChild<QPushButton *>(u"BoutonFonte"_s))
        fonte->setEnabled(TFormEdition::FormEdition &&
                          TFormEdition::FormEdition->Action(u"ActionQELBoutonFontes"_s));
}

void TFormAssistantLabel::Montrer()
{
    // The label goes with its designer window: the assistant lets go of it then.
    disconnect(FFinEdition);
    // The previous connection is cut first, so a single one remains, on the designer now recorded.
    // Otherwise the end of an earlier designer would release a label belonging to another.
    FFinEdition = connect(&Edition(), &QObject::destroyed, this, [this] { Liberer(); });
    // Over a modal designer a window of its own would stay blocked behind it, the mouse refused and the
    // keys going to the label: it is then modal itself while shown, in front of the designer.
    if (!isVisible()) {
        // Qt does not apply a new modality to a window already on screen, hence the choice is made
        // only while the assistant is hidden.
        const QWidget *modal = QApplication::activeModalWidget();
        setWindowModality(modal && modal != this ? Qt::ApplicationModal : Qt::NonModal);
    }
    Charger();
    show();
    raise();
    activateWindow();
    // The keys typed go to the text, whatever had the focus when the assistant last closed.
    FMemo->setFocus(Qt::ActiveWindowFocusReason);
}

// Runs at each change of the memo: shortens the text if needed, stores it with CR LF breaks and
// redraws the designer. Does nothing once Liberer has let go of the label.
void TFormAssistantLabel::TexteModifie()
{
    if (!Composant)
        return;
    QString texte = FMemo->toPlainText();
    // A line break is two characters of the stored caption.
    const auto caption = [](const QString &T) { return QString(T).replace(u'\n', u"\r\n"_s); };
    // Length is measured in stored form. With a limit of 64, 63 letters and a break make 65, so
    // the break is dropped and 63 remain. The cut is made at the end, even if the insertion was in
    // the middle.
    if (caption(texte).size() > Limite()) {
        while (caption(texte).size() > Limite())
            texte.chop(1);
        // setPlainText would otherwise call this method again from within itself.
        const QSignalBlocker bloqueur(FMemo);
        FMemo->setPlainText(texte);
        FMemo->moveCursor(QTextCursor::End);
    }
    Composant->Caption = texte.isEmpty() ? kVide : caption(texte);
    Modifie();
    Edition().Rafraichir();
}

// Skips Appliquer because the caption is already up to date. The label is released first, which
// also discards the snapshot, so nothing can restore the old text afterwards.
void TFormAssistantLabel::Valider()
{
    Liberer();
    accept();
}

void TFormAssistantLabel::reject()
{
    // An empty snapshot means that no label was loaded or that it was already released; there is
    // then nothing to restore. Liberer must come after Coller, which reads from the bytes of
    // Sauve.
    if (Composant && !Sauve.isEmpty()) {
        Composant->Coller(TBlocLecture(Sauve.constData(), int(Sauve.size())));
        if (TFormEdition::FormEdition)
            TFormEdition::FormEdition->Rafraichir();
    }
    Liberer();
    QDialog::reject();
}

// Common end of editing, reached on OK, on Cancel, on loss of activation and when the designer
// window is destroyed. It keeps the label as it stands; only reject restores it. A repeated call
// changes nothing more.
void TFormAssistantLabel::Liberer()
{
    // Without its snapshot the window no longer answers for the element, which may go away.
    Sauve.clear();
    Composant = nullptr;
    hide();
}

void TFormAssistantLabel::changeEvent(QEvent *Event)
{
    TFormAssistant::changeEvent(Event);
    // Going to another window ends the editing and keeps the typed text. The font dialog also
    // takes the activation, but FDialogueEnCours marks that case so that the label and its
    // snapshot survive it.
    if (Event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !FDialogueEnCours)
        Liberer();
}

TFormAssistantXLabel::TFormAssistantXLabel()
    : TFormAssistantLabel(u"FormAssistantXLabel"_s, u"Assistant libellé orientable"_s)
{
    auto *ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(u"Angle"_s, this));
    FAngle = new QSpinBox(this);
    FAngle->setObjectName(u"EditAngle"_s);
    FAngle->setRange(-180, 180);
    ligne->addWidget(FAngle);
    ligne->addStretch();
    Contenu()->addLayout(ligne);
    // Like the text, the angle is applied at once. The cast gives null when no label is held, so a
    // change of the spin box then has no effect.
    connect(FAngle, &QSpinBox::valueChanged, this, [this](int Valeur) {
        if (auto *label = dynamic_cast<TCXLabel *>(Composant)) {
            label->SetAngle(Valeur);
            Modifie();
            Edition().Rafraichir();
        }
    });
}

void TFormAssistantXLabel::Charger()
{
    TFormAssistantLabel::Charger();
    if (auto *label = dynamic_cast<TCXLabel *>(Composant)) {
        // Setting the value with signals on would write the angle back and mark the design as
        // changed just by opening the window.
        const QSignalBlocker bloqueur(FAngle);
        FAngle->setValue(label->Angle());
    }
}

// --- fields

TFormAssistantDyna::TFormAssistantDyna()
    : TFormAssistant(u"FormAssistantDyna"_s, u"Assistant de champ dynamique"_s)
{
    auto *formulaire = new QFormLayout;
    FCode = Edit(this, u"EditCode"_s, 128);
    formulaire->addRow(u"Code"_s, FCode);
    Contenu()->addLayout(formulaire);
}

void TFormAssistantDyna::Charger()
{
    FCode->setText(Composant ? Composant->Code : QString());
}

void TFormAssistantDyna::Appliquer()
{
    Composant->SetCode(FCode->text());
    Modifie();
}

namespace {
const QStringList kCodesSysteme = {u"DATE"_s, u"HEURE"_s, u"PAGE(L)"_s, u"PAGE(G)"_s};
}

TFormAssistantSysteme::TFormAssistantSysteme()
    : TFormAssistant(u"FormAssistantSysteme"_s, u"Assistant champs systèmes"_s)
{
    FListe = Liste(this, u"ListeSysteme"_s,
                   {u"Date"_s, u"Heure"_s, u"Numéro de page (local)"_s, u"Numéro de page (global)"_s});
    Contenu()->addWidget(FListe);
}

void TFormAssistantSysteme::Charger()
{
    const qsizetype ligne = Composant ? kCodesSysteme.indexOf(Composant->Code) : -1;
    // A code absent from the table gives -1, and the last line, PAGE(G), is selected instead.
    FListe->setCurrentRow(ligne < 0 ? 3 : int(ligne));
}

void TFormAssistantSysteme::Appliquer()
{
    // A list without a current line returns -1, which is raised to 0 and gives DATE.
    Composant->SetCode(kCodesSysteme.value(std::max(0, FListe->currentRow())));
    Modifie();
}

TFormAssistantCalculDyna::TFormAssistantCalculDyna()
    : TFormAssistant(u"FormAssistantCalculDyna"_s, u"Assistant calcul dynamique"_s)
{
    auto *formulaire = new QFormLayout;
    FChamp = Edit(this, u"EditChamp"_s, 255);
    FReponse = Edit(this, u"EditReponse"_s, 64);
    FCle = Edit(this, u"EditCle"_s, 64);
    formulaire->addRow(u"Champ"_s, FChamp);
    formulaire->addRow(u"Champ de réponse"_s, FReponse);
    formulaire->addRow(u"Valeur de la clé"_s, FCle);
    Contenu()->addLayout(formulaire);
}

void TFormAssistantCalculDyna::Charger()
{
    FChamp->setText(Composant->ChampFusion);
    FReponse->setText(Composant->ChampDeReponse());
    FCle->setText(Composant->CleDeFusion());
}

void TFormAssistantCalculDyna::Appliquer()
{
    Composant->ChampFusion = FChamp->text().left(64);
    // Two boxes end up in one code built by ComposerCode; Charger fills them again from
    // ChampDeReponse and CleDeFusion.
    Composant->SetCode(ComposerCode(FReponse->text().left(64), FCle->text().left(64)));
    Modifie();
}

// The words are in upper case because Appliquer compares them with the trimmed, upper-cased field
// name. The whole name must match: "from " is caught, "FROMAGE" is not.
const QStringList &TFormAssistantChamps::MotsReservesSQL()
{
    static const QStringList mots = {u"IS"_s,  u"IN"_s,  u"OR"_s,  u"NO"_s,   u"FROM"_s, u"WHERE"_s, u"AND"_s,
                                     u"ALL"_s, u"ADD"_s, u"ASC"_s, u"DESC"_s, u"BY"_s,   u"GROUP"_s, u"IF"_s};
    return mots;
}

TFormAssistantChamps::TFormAssistantChamps()
    : TFormAssistant(u"FormAssistantChamps"_s, u"Assistant champs de données"_s)
{
    auto *formulaire = new QFormLayout;
    FChamp = Edit(this, u"EditChamp"_s, 64);
    FCle = Edit(this, u"EditCle"_s, 64);
    FTaille = Edit(this, u"EditTaille"_s, 3);
    // Restricts typing to at most three digits and also accepts an empty box. Values up to 999 can
    // therefore be entered; Appliquer brings them down to 255. The edit is the validator's parent
    // and deletes it with itself.
    FTaille->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,3}"_s), FTaille));
    formulaire->addRow(u"Champ"_s, FChamp);
    formulaire->addRow(u"Valeur de la clé"_s, FCle);
    formulaire->addRow(u"Taille:"_s, FTaille);
    Contenu()->addLayout(formulaire);
}

void TFormAssistantChamps::Charger()
{
    FChamp->setText(Composant->ChampDeFusion());
    FCle->setText(Composant->CleDeFusion());
    FTaille->setText(QString::number(Composant->TailleChamp));
}

void TFormAssistantChamps::Appliquer()
{
    // This is a warning only: once the message is closed the field is written with the name as
    // typed.
    if (MotsReservesSQL().contains(FChamp->text().trimmed().toUpper()))
        Hooks::MessageOK(u"ATTENTION, le champ utilisé est un mot réservé en SQL ! \r\n\r\nIl est conseillé "
                         "d'en utiliser un autre."_s,
                         mtWarning);
    // The size is read before anything is written: a bad one leaves the field as it was.
    const int taille = std::min(Conversions::StrToInt(FTaille->text()), 255);
    Composant->SetCode(ComposerCode(FChamp->text().left(64), FCle->text().left(64)));
    // TailleChamp is one byte. An entry of 300 is capped at 255 before the conversion, which would
    // otherwise wrap it to 44.
    Composant->TailleChamp = static_cast<std::uint8_t>(std::max(taille, 0));
    Modifie();
}

// --- buttons and figures

TFormAssistantBouton::TFormAssistantBouton()
    : TFormAssistant(u"FormAssistantBouton"_s, u"Assistant bouton"_s)
{
    auto *formulaire = new QFormLayout;
    FLibelle = Edit(this, u"EditLibelle"_s, 64);
    FInstructions = new QPlainTextEdit(this);
    FInstructions->setObjectName(u"MemoInstructions"_s);
    formulaire->addRow(u"Libellé"_s, FLibelle);
    formulaire->addRow(u"Instructions"_s, FInstructions);
    Contenu()->addLayout(formulaire);
}

void TFormAssistantBouton::Charger()
{
    FLibelle->setText(Composant->Caption);
    FInstructions->setPlainText(QString(Composant->Instructions).replace(u"\r\n"_s, u"\n"_s));
}

void TFormAssistantBouton::Appliquer()
{
    const QString instructions = FInstructions->toPlainText().replace(u'\n', u"\r\n"_s);
    // The limit counts each line break as two characters, as stored. The exception comes before
    // either assignment, so the button keeps its old caption and instructions while Valider leaves
    // the window open.
    if (instructions.size() > 255)
        throw EConvertError(u"Les instructions dépassent 255 caractères."_s);
    Composant->Caption = FLibelle->text();
    Composant->Instructions = instructions;
    Modifie();
}

// Maps the radio button numbers 1 to 8 to brush styles, in the order of the labels in the
// constructor: 2 is "Transparent" and bsClear, 7 is "Plein" and bsSolid. Numbers outside the range
// are brought to the nearest end.
TBrushStyle TFormAssistantShape::StyleMotif(int Motif)
{
    static const TBrushStyle styles[] = {
        TBrushStyle::bsBDiagonal, TBrushStyle::bsClear,      TBrushStyle::bsCross, TBrushStyle::bsDiagCross,
        TBrushStyle::bsFDiagonal, TBrushStyle::bsHorizontal, TBrushStyle::bsSolid, TBrushStyle::bsVertical};
    return styles[std::clamp(Motif, 1, 8) - 1];
}

TFormAssistantShape::TFormAssistantShape()
    : TFormAssistant(u"FormAssistantShape"_s, u"Assistant formes géometriques"_s)
{
    auto *groupe = new QGroupBox(u"Motif intérieur"_s, this);
    groupe->setObjectName(u"GroupeMotif"_s);
    FGroupeMotifs = groupe;
    auto *grille = new QGridLayout(groupe);
    FMotifs = new QButtonGroup(this);
    const QStringList motifs = {u"Diagonale gauche"_s,
                                u"Transparent"_s,
                                u"Croix verticales"_s,
                                u"Croix diagonales"_s,
                                u"Diagonales droites"_s,
                                u"Traits horizontaux"_s,
                                u"Plein"_s,
                                u"Traits verticaux"_s};
    for (int i = 0; i < motifs.size(); ++i) {
        auto *radio = new QRadioButton(motifs.at(i), groupe);
        radio->setObjectName(u"RadioButtonMotif%1"_s.arg(i + 1));
        // The button's identifier is the motif number expected by StyleMotif, hence i + 1.
        FMotifs->addButton(radio, i + 1);
        // Fills two columns of four, top to bottom: i = 5 goes to row 1, column 1.
        grille->addWidget(radio, i % 4, i / 4);
    }
    Contenu()->addWidget(groupe);
    auto *ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(u"Largeur"_s, this));
    FLargeur = new QComboBox(this);
    FLargeur->setObjectName(u"ComboLargeur"_s);
    // Each line's index equals the width it shows, which lets Charger and Appliquer use the index
    // directly as the contour.
    for (int i = 0; i <= 9; ++i)
        FLargeur->addItem(QString::number(i));
    ligne->addWidget(FLargeur);
    auto *couleur = new QPushButton(u"Couleur..."_s, this);
    couleur->setObjectName(u"BoutonCouleur"_s);
    ligne->addWidget(couleur);
    ligne->addStretch();
    Contenu()->addLayout(ligne);
    // The colour chosen stays with the window until OK.
    connect(couleur, &QPushButton::clicked, this, [this] { ChoisirCouleur(Couleur); });
}

void TFormAssistantShape::Charger()
{
    const TCShapeType forme = Composant->Shape();
    // The motif group is usable only for shapes that enclose a surface; for the others the width
    // and colour remain available.
    FGroupeMotifs->setEnabled(forme == TCShapeType::cstRectangle || forme == TCShapeType::cstRoundRect ||
                              forme == TCShapeType::cstEllipse);
    // Finds the motif by trying StyleMotif on each number, so the table is the single place where
    // the correspondence is kept.
    for (int motif = 1; motif <= 8; ++motif)
        if (StyleMotif(motif) == Composant->Brush.Style)
            FMotifs->button(motif)->setChecked(true);
    // The list stops at 9, so a contour of 12 is displayed as 9.
    FLargeur->setCurrentIndex(std::clamp(Composant->Contour(), 0, 9));
    Couleur = Composant->Pen.Color;
}

void TFormAssistantShape::Appliquer()
{
    // checkedId returns -1 when no button is checked; motif 1 is then used.
    const int motif = std::max(FMotifs->checkedId(), 1);
    // The settings go to each figure of the selection, not just to the one that filled the window.
    for (TCShape *figure : Selection<TCShape>()) {
        // A transparent figure given a motif is filled black.
        if (figure->Brush.Style == TBrushStyle::bsClear)
            figure->SetColor(clBlack);
        // Set after the transparency test, which needs the figure's previous style.
        figure->Brush.Style = StyleMotif(motif);
        figure->SetContour(FLargeur->currentIndex());
        figure->Pen.Color = Couleur;
    }
    Modifie();
    Edition().Rafraichir();
}

// --- dimensions, style, alignment, data type

TFormAssistantComposant::TFormAssistantComposant()
    : TFormAssistant(u"FormAssistantComposant"_s, u"Assistant composant"_s)
{
    auto *formulaire = new QFormLayout;
    FUnite = new QComboBox(this);
    FUnite->setObjectName(u"ComboUnite"_s);
    FUnite->addItems({u"Cms"_s, u"Pixels"_s});
    FUnite->setCurrentIndex(1);
    FLargeur = Edit(this, u"EditLargeur"_s, 8);
    FHauteur = Edit(this, u"EditHauteur"_s, 8);
    formulaire->addRow(u"Unité"_s, FUnite);
    formulaire->addRow(u"Largeur"_s, FLargeur);
    formulaire->addRow(u"Hauteur"_s, FHauteur);
    Contenu()->addLayout(formulaire);
    // Switching the unit refills both boxes from the element, so sizes typed but not yet validated
    // are lost. The test covers a change made before an element has been assigned.
    connect(FUnite, &QComboBox::currentIndexChanged, this, [this] {
        if (Composant)
            Remplir();
    });
}

void TFormAssistantComposant::Remplir()
{
    const auto texte = [this](int Pixels) {
        if (FUnite->currentIndex() == 1)
            return QString::number(Pixels);
        // Two decimals: reading the value back gives the same number of pixels.
        return QString::number(UtilsEditeur::PixelsEnCentimetres(Pixels), 'f', 2)
            .replace(u'.', FormatSettings().DecimalSeparator);
    };
    FLargeur->setText(texte(Composant->Width));
    FHauteur->setText(texte(Composant->Height));
}

int TFormAssistantComposant::Lire(const QString &Texte) const
{
    // Reverses the display of Remplir. In centimetres both point and comma are accepted: with a
    // comma as the separator, "2.5" becomes "2,5" before it is read.
    const QString t = Texte.trimmed();
    if (FUnite->currentIndex() == 1)
        return Conversions::StrToInt(t);
    const QChar separateur = FormatSettings().DecimalSeparator;
    return UtilsEditeur::CentimetresEnPixels(
        Conversions::StrToFloat(QString(t).replace(u'.', separateur).replace(u',', separateur)));
}

void TFormAssistantComposant::Charger()
{
    // A band can change only in height here; Appliquer does not read the width box for it.
    FLargeur->setEnabled(!dynamic_cast<TCBande *>(Composant));
    Remplir();
}

void TFormAssistantComposant::Appliquer()
{
    TFormEdition &edition = Edition();
    if (auto *bande = dynamic_cast<TCBande *>(Composant)) {
        int hauteur = Lire(FHauteur->text());
        const int ancienne = bande->Height;
        if (hauteur != ancienne) {
            // The minimum is applied before the difference is computed, so the shift passed on
            // matches the height really given to the band: typing 2 on a band of 40 gives 5 and a
            // difference of -35.
            hauteur = std::max(hauteur, 5);
            bande->Height = hauteur;
            // Passes the band's old lower edge and the change in height. A band with Top 100 going
            // from 40 to 60 gives 140 and 20.
            edition.MAJHtBandesEtPosComposants(ancienne + bande->Top, hauteur - ancienne);
        }
    } else {
        // Both sizes are read before the loop, so an entry that cannot be converted leaves the
        // whole selection as it was. All selected elements then receive the same size.
        const int largeur = Lire(FLargeur->text());
        const int hauteur = Lire(FHauteur->text());
        for (TCComposant *c : edition.Selecteurs().Composants()) {
            c->Width = largeur;
            c->Height = hauteur;
        }
    }
    Modifie();
    edition.Rafraichir();
}

// A line's position is the numeric value of the TEltStyle stored in AncreStyle. Moving or
// inserting a line would change which style an existing element shows.
const QStringList &TFormAssistantStyle::Styles()
{
    static const QStringList styles = {
        u"Aucun"_s,   u"Fond de page"_s, u"Titre"_s,    u"Titre 1"_s,  u"Titre 2"_s,  u"Titre 3"_s,
        u"Titre 4"_s, u"Titre 5"_s,      u"Texte 1"_s,  u"Texte 2"_s,  u"Texte 3"_s,  u"Texte 4"_s,
        u"Texte 5"_s, u"Nombre 1"_s,     u"Nombre 2"_s, u"Nombre 3"_s, u"Nombre 4"_s, u"Nombre 5"_s,
        u"Forme 1"_s, u"Forme 2"_s,      u"Forme 3"_s,  u"Forme 4"_s,  u"Forme 5"_s,  u"Commentaire"_s};
    return styles;
}

TFormAssistantStyle::TFormAssistantStyle()
    : TFormAssistant(u"FormAssistantStyle"_s, u"Assistant style"_s)
{
    FListe = Liste(this, u"ListeStyles"_s, Styles());
    Contenu()->addWidget(FListe);
}

void TFormAssistantStyle::Charger()
{
    FListe->setCurrentRow(int(Composant->AncreStyle));
}

void TFormAssistantStyle::Appliquer()
{
    // With no current line, -1 becomes 0, "Aucun". The upper bound keeps the cast within the
    // kNbAncres styles.
    const auto style = static_cast<TEltStyle>(std::clamp(FListe->currentRow(), 0, kNbAncres - 1));
    for (TCComposant *c : Edition().Selecteurs().Composants())
        c->AncreStyle = style;
    Modifie();
    Edition().Rafraichir();
}

namespace {
// List line to alignment and back: 0 left, 1 centred, 2 right; the elements store 0 left, 1 right,
// 2 centred.
constexpr std::uint8_t kAlignements[] = {0, 2, 1};
} // namespace

TFormAssistantMiseEnForme::TFormAssistantMiseEnForme()
    : TFormAssistant(u"FormAssistantMiseEnForme"_s, u"Assistant mise en forme"_s)
{
    FListe = Liste(this, u"ListeAlignement"_s, {u"Gauche"_s, u"Centre"_s, u"Droite"_s});
    Contenu()->addWidget(FListe);
}

void TFormAssistantMiseEnForme::Charger()
{
    for (int ligne = 0; ligne < 3; ++ligne)
        if (kAlignements[ligne] == Composant->Alignment)
            FListe->setCurrentRow(ligne);
}

void TFormAssistantMiseEnForme::Appliquer()
{
    const std::uint8_t alignement = kAlignements[std::clamp(FListe->currentRow(), 0, 2)];
    // Selected elements that are not labels are passed over.
    for (TCLabel *texte : Selection<TCLabel>())
        texte->Alignment = alignement;
    Modifie();
    Edition().Rafraichir();
}

// The line number is the value stored in TypeChamp, and the line equal to atcPersonnalise enables
// the format box, so the order must stay in step with those values.
const QStringList &TFormAssistantTypeDeDonnees::Types()
{
    static const QStringList types = {u"Alpha-numérique"_s,
                                      u"Numérique"_s,
                                      u"Monétaire"_s,
                                      u"Pourcentage"_s,
                                      u"Monétaire (sans zéros et sans cts) "_s,
                                      u"Monétaire (sans zéros)"_s,
                                      u"Indice (4 décimales)"_s,
                                      u"Monétaire (sans centimes)"_s,
                                      u"Comptable"_s,
                                      u"Comptable (sans zéros et sans cts)"_s,
                                      u"Comptable (sans zéros)"_s,
                                      u"Comptable (sans centimes)"_s,
                                      u"Personnalisé"_s,
                                      u"Date (JJ/MM/AA)"_s,
                                      u"Date (JJ/MM/AAAA)"_s,
                                      u"Indice (4 décimales sans zéros)"_s,
                                      u"Indice (3 décimales sans zéros)"_s};
    return types;
}

TFormAssistantTypeDeDonnees::TFormAssistantTypeDeDonnees()
    : TFormAssistant(u"FormAssistantTypeDeDonnees"_s, u"Assistant type de données"_s)
{
    FListe = Liste(this, u"ListeTypes"_s, Types());
    Contenu()->addWidget(FListe);
    auto *formulaire = new QFormLayout;
    FFormat = Edit(this, u"EditFormat"_s, 32);
    formulaire->addRow(u"Format personnalisé"_s, FFormat);
    Contenu()->addLayout(formulaire);
    connect(FListe, &QListWidget::currentRowChanged, this,
            [this](int Ligne) { FFormat->setEnabled(Ligne == atcPersonnalise); });
    connect(FFormat, &QLineEdit::textChanged, this, [this] { Apercu(); });
}

void TFormAssistantTypeDeDonnees::Charger()
{
    auto *champ = dynamic_cast<TCChampDynamique *>(Composant);
    if (!champ)
        return;
    // The caption is saved before a preview can replace it; done puts this copy back.
    SauveCaption = champ->Caption;
    // A type beyond the list selects nothing, and Appliquer then leaves TypeChamp alone instead of
    // replacing it.
    FListe->setCurrentRow(champ->TypeChamp < Types().size() ? champ->TypeChamp : -1);
    FFormat->setEnabled(champ->TypeChamp == atcPersonnalise);
    {
        // Blocks the preview that setText would trigger whatever the type; it is requested
        // explicitly below for the custom type alone.
        const QSignalBlocker bloqueur(FFormat);
        FFormat->setText(champ->FormatPerso.left(32));
    }
    if (champ->TypeChamp == atcPersonnalise)
        Apercu();
}

void TFormAssistantTypeDeDonnees::Apercu()
{
    const QString format = FFormat->text();
    // Formats starting with "@" are not previewed, and the caption stays as it last was.
    if (!Composant || format.startsWith(u'@'))
        return;
    // The sample value depends on the mask: a lower case "x" anywhere selects the alphabet,
    // otherwise today's date serves as a whole number. ChainePersonnalisee receives the value and
    // the mask in one string, separated by a semicolon.
    const QString valeur = format.contains(u'x') ? u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s
                                                 : QString::number(qint64(DateSerial::Today()));
    try {
        Composant->Caption = QELFormater::ChainePersonnalisee(valeur + u';' + format);
    } catch (const EConvertError &) {
        // A mask being typed may not be one yet: the preview waits for the next change.
        return;
    }
    if (TFormEdition::FormEdition)
        TFormEdition::FormEdition->Rafraichir();
}

void TFormAssistantTypeDeDonnees::Appliquer()
{
    const int ligne = FListe->currentRow();
    for (TCChampDynamique *champ : Selection<TCChampDynamique>()) {
        // The type is left as it is when no line is selected, whereas the format is written to
        // each selected dynamic field in both cases.
        if (ligne >= 0)
            champ->TypeChamp = static_cast<std::uint8_t>(ligne);
        champ->FormatPerso = FFormat->text().left(32);
    }
    Modifie();
}

// QDialog's accept and reject both end here, so the caption is restored after OK as well as after
// Cancel. On OK, Appliquer has already stored the type and the format, which this does not touch.
void TFormAssistantTypeDeDonnees::done(int Resultat)
{
    // The preview is never kept.
    if (Composant)
        Composant->Caption = SauveCaption;
    if (TFormEdition::FormEdition)
        TFormEdition::FormEdition->Rafraichir();
    TFormAssistant::done(Resultat);
}

// --- the dispatch and the commands

namespace Assistants {

namespace {

template<class F, class T>
void Executer(T *Composant)
{
    F &fiche = Fiche<F>();
    // The element must be assigned before Executer, because Charger reads it at once.
    fiche.Composant = Composant;
    fiche.Executer();
}

} // namespace

// Opens the assistant suited to the element's type. The first cast that succeeds decides, so a
// derived type must be tested before its base or it would get the base's window. A null element or
// a type without a branch opens nothing.
void Ouvrir(TFormEdition &Edition, TCComposant *Composant)
{
    // Recorded first, since the assistants reach the designer through this static pointer, both
    // for the selection and for redrawing.
    TFormEdition::FormEdition = &Edition;
    if (auto *calculDyna = dynamic_cast<TCCalculDyna *>(Composant)) {
        Executer<TFormAssistantCalculDyna>(calculDyna);
    } else if (auto *calcul = dynamic_cast<TCCalcul *>(Composant)) {
        Executer<TFormAssistantCalcul>(calcul);
    } else if (auto *rubrique = dynamic_cast<TCRubrique *>(Composant)) {
        Executer<TFormAssistantChamps>(rubrique);
    } else if (auto *systeme = dynamic_cast<TCSysteme *>(Composant)) {
        Executer<TFormAssistantSysteme>(systeme);
    } else if (auto *dyna = dynamic_cast<TCDyna *>(Composant)) {
        Executer<TFormAssistantDyna>(dyna);
    } else if (auto *xlabel = dynamic_cast<TCXLabel *>(Composant)) {
        auto &fiche = Fiche<TFormAssistantXLabel>();
        fiche.Composant = xlabel;
        // Labels use Montrer, which returns while the window is still open; the windows run
        // through Executer finish before control comes back.
        fiche.Montrer();
    } else if (auto *label = dynamic_cast<TCLabel *>(Composant)) {
        auto &fiche = Fiche<TFormAssistantLabel>();
        fiche.Composant = label;
        fiche.Montrer();
    } else if (auto *figure = dynamic_cast<TCShape *>(Composant)) {
        Executer<TFormAssistantShape>(figure);
    } else if (auto *graphique = dynamic_cast<TCChart *>(Composant)) {
        Executer<TFormAssistantGraph>(graphique);
    } else if (auto *bouton = dynamic_cast<TCBouton *>(Composant)) {
        Executer<TFormAssistantBouton>(bouton);
    } else if (auto *image = dynamic_cast<TCImage *>(Composant)) {
        const QString fichier = TFormAssistant::ChoisirFichier(
            u"Bitmap (*.bmp);;Jpeg (*.jpg *.jpeg);;Png (*.png)"_s, QFileInfo(image->FichierImage).fileName());
        // A file is the only setting here, so no assistant window is involved. After a cancel the
        // name is empty, and neither the image nor the Enregistre flag changes.
        if (!fichier.isEmpty()) {
            image->ChargerFichier(fichier, false);
            Edition.Enregistre = false;
        }
    } else if (auto *ole = dynamic_cast<TCOle *>(Composant)) {
        const QString fichier =
            TFormAssistant::ChoisirFichier(u"Tous (*)"_s, QFileInfo(ole->FichierDocument).fileName());
        if (!fichier.isEmpty()) {
            ole->ChargerOle(fichier);
            Edition.Enregistre = false;
        }
    }
}

void Dimensions(TFormEdition &Edition)
{
    TFormEdition::FormEdition = &Edition;
    TCComposant *composant = Edition.ComposantFocalise();
    // With no focused element the active band is sized instead; with neither, the command does
    // nothing.
    if (!composant)
        composant = Edition.BandeActive();
    if (composant)
        Executer<TFormAssistantComposant>(composant);
}

void Style(TFormEdition &Edition)
{
    TFormEdition::FormEdition = &Edition;
    if (TCComposant *composant = Edition.ComposantFocalise())
        Executer<TFormAssistantStyle>(composant);
}

void MiseEnForme(TFormEdition &Edition)
{
    TFormEdition::FormEdition = &Edition;
    if (TCComposant *composant = Edition.ComposantFocalise())
        Executer<TFormAssistantMiseEnForme>(composant);
}

void TypeDeDonnees(TFormEdition &Edition)
{
    TFormEdition::FormEdition = &Edition;
    // The command is ignored unless the focused element is a dynamic field. It is passed as a
    // plain TCComposant, and Charger casts it back to reach its type and format.
    if (auto *champ = dynamic_cast<TCChampDynamique *>(Edition.ComposantFocalise()))
        Executer<TFormAssistantTypeDeDonnees>(static_cast<TCComposant *>(champ));
}

} // namespace Assistants
