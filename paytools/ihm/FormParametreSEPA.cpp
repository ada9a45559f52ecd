/*
 * Asks which SEPA variant a transfer file takes and collects the data that variant needs. The
 * constructor builds the window and loads the stored settings; Preparer then reads the per-bank
 * list, picks the bank's last variant and has ComboBoxFormatChange leave one of three panels
 * visible. OK copies the fields of that panel into the result members, which Parametres hands out
 * as one value. OK and Cancel both pass through done, where FormClose writes the list and the
 * settings. The index of the format box drives the switches, so labels, variant list and case
 * numbers must stay in step.
 */
#include "paytools/ihm/FormParametreSEPA.h"

#include "base/PrivateTemp.h"
#include "base/RegistreIni.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"Virement Sepa"_s;
const QString FichierBanques = u"Sepa.qel"_s;
// The position counts, not the text: the index chosen here is looked up in
// VariantesSEPA::Toutes(), and 3 and 4 are tested as numbers further down. A label added or moved
// needs the same change there, or the variant used is not the one shown.
const QStringList Libelles{u"SEPA - FR (Pain 001.001.02)"_s, u"SEPA - FR (Pain 001.001.03)"_s,
                           u"SEPA - DE (Pain 001.002.03)"_s, u"SEPA - GB (Pain 001.001.02)"_s,
                           u"SEPA - Fonction Publique (Pain 001.001.03)"_s};

QLabel *Aide(const QString &Nom, const QString &Texte, QWidget *Parent)
{
    auto *l = new QLabel(u"(?)"_s, Parent);
    l->setObjectName(Nom);
    l->setToolTip(Texte);
    return l;
}

// The maximum also cuts text set by code, so a longer value read from the settings is shortened on
// its way in.
QLineEdit *Zone(const QString &Nom, int Max, QWidget *Parent)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(Nom);
    e->setMaxLength(Max);
    return e;
}

} // namespace

TFormParametreSEPA::TFormParametreSEPA(QWidget *Parent)
    : QDialog(Parent)
    , RegIniFile(std::make_unique<TRegistreIni>(u"Software\\QelGroupe\\SEPA"_s))
{
    setObjectName(u"FormParametreSEPA"_s);
    setWindowTitle(u"Paramétrage fichier SEPA"_s);
    auto *principal = new QVBoxLayout(this);

    auto *haut = new QFormLayout;
    FEditIbanSwift = Zone(u"EditIbanSwift"_s, 80, this);
    FEditIbanSwift->setReadOnly(true);
    haut->addRow(u"N° de banque (Iban + Swift/Bic)"_s, FEditIbanSwift);
    FComboFormat = new QComboBox(this);
    FComboFormat->setObjectName(u"ComboBoxFormat"_s);
    FComboFormat->addItems(Libelles);
    haut->addRow(u"Format fichier SEPA"_s, FComboFormat);
    principal->addLayout(haut);

    FPanelCompta = new QFrame(this);
    FPanelCompta->setObjectName(u"PanelBasComptabilisation"_s);
    auto *compta = new QHBoxLayout(FPanelCompta);
    // The bank's booking of the debit (one debit for the batch or one per transfer), which the message
    // may ask for: nothing to do with the payroll's accounting entries, which the transfer window posts
    // on its own, and named so that it cannot be read as them.
    compta->addWidget(new QLabel(u"Débit du compte par la banque "_s, FPanelCompta));
    FModeCompta_ = new QButtonGroup(this);
    FModeCompta_->setObjectName(u"RadioGroupModeComptabilisation"_s);
    // The ids 0, 1 and 2 follow the order of the labels and are the values kept in the settings:
    // changing the order would change the meaning of a stored choice.
    int i = 0;
    for (const QString &t : {u"Selon le contrat"_s, u"Global"_s, u"Unitaire"_s}) {
        auto *b = new QRadioButton(t, FPanelCompta);
        FModeCompta_->addButton(b, i++);
        compta->addWidget(b);
    }
    compta->addWidget(
        Aide(u"ContexteModeComptabilisation"_s,
             u"Débit du compte par la banque : un débit global pour l'ensemble du lot (Global) "
             u"ou un "
             "débit par opération (Unitaire).\nCe choix repose sur un accord avec la banque et est porté par "
             "l'élément facultatif BtchBookg du bloc d'informations de paiement ; un choix contractuel "
             "prévaut sur "
             "le message."_s,
             FPanelCompta));
    principal->addWidget(FPanelCompta);

    FPanelRefClt = new QFrame(this);
    FPanelRefClt->setObjectName(u"PanelBasRefClt"_s);
    auto *ref = new QHBoxLayout(FPanelRefClt);
    ref->addWidget(new QLabel(u"Référence client (SIRET...)"_s, FPanelRefClt));
    FEditRefClient = Zone(u"EditRefClient"_s, 35, FPanelRefClt);
    ref->addWidget(FEditRefClient);
    FContexteRefClt = Aide(u"ContexteRefClt"_s, QString(), FPanelRefClt);
    ref->addWidget(FContexteRefClt);
    principal->addWidget(FPanelRefClt);

    FPanelFP = new QFrame(this);
    FPanelFP->setObjectName(u"PanelBasFP"_s);
    auto *fp = new QFormLayout(FPanelFP);
    FEditIbanTG_RF = Zone(u"EditIbanTG_RF"_s, 35, FPanelFP);
    FEditLibBanque = Zone(u"EditLibBanque"_s, 70, FPanelFP);
    FEditBicTG_RF = Zone(u"EditBicTG_RF"_s, 11, FPanelFP);
    FEditCodique = Zone(u"EditCodique"_s, 9, FPanelFP);
    FEditRefTechnique = Zone(u"EditRefTechnique"_s, 35, FPanelFP);
    const auto ligne = [&](const QString &Libelle, QLineEdit *Edit, const QString &Contexte,
                           const QString &Texte) {
        auto *h = new QHBoxLayout;
        h->addWidget(Edit);
        h->addWidget(Aide(Contexte, Texte, FPanelFP));
        fp->addRow(Libelle, h);
    };
    ligne(u"IBAN TG/RF"_s, FEditIbanTG_RF, u"ContexteIbanTG_RF"_s,
          u"IBAN technique du compte d'opérations Banque de France de la trésorerie de rattachement."_s);
    ligne(u"Libellé banque"_s, FEditLibBanque, u"ContexteLibBanque"_s, u"Libellé de la banque émettrice."_s);
    ligne(u"BIC TG/RF"_s, FEditBicTG_RF, u"ContexteBicTG_RF"_s,
          u"Pour la métropole, la donnée \"BIC\" contient le BIC de la Banque de France : "
          u"BDFEFRPPCCT.\r\nPour les "
          "DOM et les COM (uniquement Saint-Pierre et Miquelon et Mayotte), la donnée \"BIC\" contient le "
          "BIC de "
          "l'IEDOM : IDDOFRP1."_s);
    ligne(u"Codique"_s, FEditCodique, u"ContexteCodique"_s,
          u"La constante \"1D\" suivie des sept caractères qui identifient la trésorerie ou le poste "
          u"comptable ; "
          "un texte libre de 26 caractères au plus la suit dans l'identifiant de bout en bout."_s);
    ligne(u"Référence technique"_s, FEditRefTechnique, u"ContexteRefTechnique"_s,
          u"Identifiant du virement sur 8 caractères, le code fixe DFT, la nature fixe SCT, l'année sur deux "
          "chiffres suivie du quantième du jour sur trois chiffres, puis un incrément journalier sur trois "
          "chiffres (001 pour la première remise du jour)."_s);
    principal->addWidget(FPanelFP);

    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    auto *ok = new QPushButton(u"&Ok"_s, this);
    ok->setObjectName(u"XPBitBtnOK"_s);
    auto *annuler = new QPushButton(u"A&nnuler"_s, this);
    annuler->setObjectName(u"XPBitBtnAnnuler"_s);
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    principal->addLayout(boutons);
    connect(ok, &QPushButton::clicked, this, &TFormParametreSEPA::XPBitBtnOKClick);
    connect(annuler, &QPushButton::clicked, this, &TFormParametreSEPA::XPBitBtnAnnulerClick);
    // Connected once the items and the panels exist: filling the box moves its index from -1 to 0,
    // and ComboBoxFormatChange would then have used panels not yet created.
    connect(FComboFormat, &QComboBox::currentIndexChanged, this, &TFormParametreSEPA::ComboBoxFormatChange);

    for (QLineEdit *e :
         {FEditRefClient, FEditIbanTG_RF, FEditLibBanque, FEditBicTG_RF, FEditCodique, FEditRefTechnique})
        e->installEventFilter(this);

    // Read once for the life of the dialog: Preparer clears the client and technical references
    // but leaves these fields and the debit mode, so a second run shows what the first one left in
    // them.
    FEditIbanTG_RF->setText(
        RegIniFile->ReadString(Section, u"IBAN TG/RF"_s, u"FRXX99999XXXXXXXXX0000000XX"_s));
    FEditBicTG_RF->setText(RegIniFile->ReadString(Section, u"BIC TG/RF"_s, QString()));
    FEditLibBanque->setText(RegIniFile->ReadString(Section, u"Libellé Banque"_s, QString()));
    FEditCodique->setText(RegIniFile->ReadString(Section, u"Codique"_s, u"1D0000000"_s));
    SetModeComptabilisation(RegIniFile->ReadInteger(Section, u"Mode de comptabilisation"_s, 0));
}

// Defined here and not in the header, where TRegistreIni is only declared: unique_ptr needs the
// complete type to delete it.
TFormParametreSEPA::~TFormParametreSEPA() = default;

int TFormParametreSEPA::ModeComptabilisation() const
{
    // checkedId gives -1 while no button is checked; that counts as 0, the contract's choice.
    return std::max(0, FModeCompta_->checkedId());
}

void TFormParametreSEPA::SetModeComptabilisation(int Mode)
{
    // A stored value outside 0 to 2 falls back to 0: 7 checks the first button rather than none.
    if (QAbstractButton *b = FModeCompta_->button(Mode >= 0 && Mode <= 2 ? Mode : 0))
        b->setChecked(true);
}

QChar TFormParametreSEPA::FiltrerCaractereSEPA(QChar Key)
{
    // Capitals lie 32 below their small letters: b, 98, becomes 66, B. An accented letter is
    // outside the range and is refused below, not stripped of its accent.
    if (Key >= u'a' && Key <= u'z')
        Key = QChar(Key.unicode() - (u'a' - u'A'));
    if ((Key >= u'A' && Key <= u'Z') || (Key >= u'0' && Key <= u'9') ||
        QStringView(u" ()+,-.:?").contains(Key))
        return Key;
    return QChar();
}

QString TFormParametreSEPA::QuantiemeDuJour(const QDate &Jour)
{
    // Padded with zeros so that the reference keeps its length: 1 February is day 32 and gives
    // 032.
    return u"%1"_s.arg(Jour.dayOfYear(), 3, 10, QLatin1Char('0'));
}

QString TFormParametreSEPA::ReferenceTechniqueParDefaut(const QDate &Jour) const
{
    // The identifier goes in last, because replace changes each occurrence: one holding AA or QQQ
    // would otherwise be altered by the date. For 5 January 2025 with no identifier kept, the
    // result is XXXXXXXX-DFT-SCT-25005-XXX; nothing here fills the last three places.
    QString r = u"XXXXXXXX-DFT-SCT-AAQQQ-XXX"_s;
    r.replace(u"AA"_s, Jour.toString(u"yy"_s));
    r.replace(u"QQQ"_s, QuantiemeDuJour(Jour));
    const QString id = RegIniFile->ReadString(Section, u"Identifiant Message"_s, QString());
    if (!id.isEmpty())
        r.replace(u"XXXXXXXX"_s, id);
    return r;
}

QString TFormParametreSEPA::LireFormatBanque(const QString &Name) const
{
    // The equals sign belongs to the prefix, so a name that is merely the beginning of another
    // does not match it. The first matching line wins.
    const QString prefixe = Name + u'=';
    for (const QString &l : ListeBqeSEPA)
        if (l.startsWith(prefixe))
            return l.mid(prefixe.size());
    return VariantesSEPA::FR_001_001_02;
}

// Rewrites the first line of that name, the one LireFormatBanque reads, or adds one at the end.
// The change is in memory; FormClose writes the file.
void TFormParametreSEPA::EcrireFormatBanque(const QString &Name, const QString &Value)
{
    const QString prefixe = Name + u'=';
    for (QString &l : ListeBqeSEPA)
        if (l.startsWith(prefixe)) {
            l = prefixe + Value;
            return;
        }
    ListeBqeSEPA << prefixe + Value;
}

void TFormParametreSEPA::SelectionnerFormatBanque(const QString &Name)
{
    QString variante = LireFormatBanque(Name);
    // The German message is German banks' own: an account of another country is not offered it from the
    // list, where an old choice or a copied list may have left it.
    if (variante == VariantesSEPA::DE_001_002_03 && Name.trimmed().left(2).toUpper() != u"DE"_s)
        variante = VariantesSEPA::FR_001_001_02;
    // A variant missing from the list gives -1 and shows the first entry.
    const int index = VariantesSEPA::Toutes().indexOf(variante);
    FComboFormat->setCurrentIndex(index < 0 ? 0 : index);
}

void TFormParametreSEPA::Preparer()
{
    FResultTraitement = true;
    ListeBqeSEPA.clear();
    if (!FCheminFicBanque.trimmed().isEmpty()) {
        // The member comes in as a folder and becomes the path of the file, which FormClose writes
        // to. The caller must give the folder again before another call, or the file name would be
        // appended twice.
        FCheminFicBanque = QDir(FCheminFicBanque).filePath(FichierBanques);
        QFile f(FCheminFicBanque);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
                ListeBqeSEPA << l.trimmed();
    }
    FComboFormat->blockSignals(true);
    FComboFormat->setCurrentIndex(0);
    FComboFormat->blockSignals(false);
    FEditRefClient->clear();
    FEditRefTechnique->clear();
    FFormatSepa.clear();
    FRefClient.clear();
    FEditIbanSwift->setText(FIbanSwift.toUpper());
    // The whole account shows: an IBAN cut short cannot be checked by eye.
    FEditIbanSwift->setMinimumWidth(FEditIbanSwift->fontMetrics().horizontalAdvance(FEditIbanSwift->text()) +
                                    2 * FEditIbanSwift->fontMetrics().averageCharWidth() + 12);
    // Blocked, then called by hand: the signal comes only when the index changes, so a bank whose
    // variant is the first entry would leave the panels unprepared. This way ComboBoxFormatChange
    // runs exactly once, on cleared fields.
    FComboFormat->blockSignals(true);
    SelectionnerFormatBanque(FIbanSwift);
    FComboFormat->blockSignals(false);
    ComboBoxFormatChange();
}

bool TFormParametreSEPA::AfficherFeuille()
{
    Preparer();
    return exec() == QDialog::Accepted;
}

void TFormParametreSEPA::ComboBoxFormatChange()
{
    // The previous variant hid two panels, so the three are shown again before each case hides the
    // two it does not use. Index 3 keeps the client reference, 4 the treasury's fields, the others
    // the debit mode.
    FPanelCompta->show();
    FPanelRefClt->show();
    FPanelFP->show();
    switch (FComboFormat->currentIndex()) {
    case 3:
        FContexteRefClt->setToolTip(u"Le N° de SIRET est recommandé."_s);
        FEditRefClient->setMaxLength(35);
        FEditRefClient->setText(FSiretDossier);
        FPanelCompta->hide();
        FPanelFP->hide();
        break;
    case 4:
        // 26 is the length of the model with an eight-character identifier: 8+1+3+1+3+1+5+1+3.
        FEditRefTechnique->setMaxLength(26);
        FEditRefTechnique->setText(ReferenceTechniqueParDefaut(QDate::currentDate()));
        FPanelCompta->hide();
        FPanelRefClt->hide();
        break;
    default:
        FEditRefClient->setText(RegIniFile->ReadString(Section, u"Siret"_s, QString()));
        FPanelRefClt->hide();
        FPanelFP->hide();
        break;
    }
    adjustSize();
}

void TFormParametreSEPA::XPBitBtnOKClick()
{
    // Emptied first because si leaves a member alone when its field is blank: without this, a
    // value from an earlier transfer would go out with the new one.
    FRefClient.clear();
    FIbanTG_RF.clear();
    FBicTG_RF.clear();
    FLibBqe.clear();
    FCodique.clear();
    FModeCompta = 0;
    const int index = FComboFormat->currentIndex();
    FFormatSepa = VariantesSEPA::Toutes().value(index);
    const auto si = [](QString &Champ, QLineEdit *Edit) {
        if (!Edit->text().trimmed().isEmpty())
            Champ = Edit->text();
    };
    if (index <= 2)
        FModeCompta = ModeComptabilisation();
    else if (index == 3)
        si(FRefClient, FEditRefClient);
    else {
        // The technical reference travels in the same member as the client reference; FFormatSepa
        // tells which of the two it holds.
        si(FRefClient, FEditRefTechnique);
        si(FIbanTG_RF, FEditIbanTG_RF);
        si(FBicTG_RF, FEditBicTG_RF);
        si(FLibBqe, FEditLibBanque);
        si(FCodique, FEditCodique);
    }
    // Must come before accept, which runs FormClose and so writes the list to disk.
    if (!FCheminFicBanque.trimmed().isEmpty())
        EcrireFormatBanque(FEditIbanSwift->text(), FFormatSepa);
    accept();
}

void TFormParametreSEPA::XPBitBtnAnnulerClick()
{
    FResultTraitement = false;
    reject();
}

// accept and reject both end here, which gives the saving a single place. It precedes
// QDialog::done, which ends the modal loop: whoever waits on the dialog finds the settings
// written.
void TFormParametreSEPA::done(int Resultat)
{
    FormClose();
    QDialog::done(Resultat);
}

void TFormParametreSEPA::FormClose()
{
    if (!FCheminFicBanque.trimmed().isEmpty()) {
        // The banks' IBAN and BIC: private to the user from the file's creation.
        PrivateTemp::WritePrivateFile(FCheminFicBanque, ListeBqeSEPA.join(u'\n').toUtf8() + '\n');
    }
    switch (FComboFormat->currentIndex()) {
    case 0:
    case 1:
    case 2:
        RegIniFile->WriteInteger(Section, u"Mode de comptabilisation"_s, ModeComptabilisation());
        break;
    case 3:
        RegIniFile->WriteString(Section, u"Siret"_s, FEditRefClient->text());
        break;
    case 4: {
        RegIniFile->WriteString(Section, u"IBAN TG/RF"_s, FEditIbanTG_RF->text());
        RegIniFile->WriteString(Section, u"BIC TG/RF"_s, FEditBicTG_RF->text());
        RegIniFile->WriteString(Section, u"Libellé Banque"_s, FEditLibBanque->text());
        RegIniFile->WriteString(Section, u"Codique"_s, FEditCodique->text());
        const QString ref = FEditRefTechnique->text();
        // The identifier is what precedes the fixed part: ABCD1234-DFT-SCT-25005-001 gives 8 and
        // keeps ABCD1234. Without the marker an empty text is stored, which
        // ReferenceTechniqueParDefaut takes as no identifier.
        const qsizetype fin = ref.indexOf(u"-DFT-SCT-"_s);
        RegIniFile->WriteString(Section, u"Identifiant Message"_s, fin < 0 ? QString() : ref.left(fin));
        break;
    }
    default:
        break;
    }
}

bool TFormParametreSEPA::eventFilter(QObject *Objet, QEvent *Evenement)
{
    if (Evenement->type() == QEvent::KeyPress) {
        auto *touche = static_cast<QKeyEvent *>(Evenement);
        const QString texte = touche->text();
        // Keys without text, such as the arrows, and control characters, such as Enter, skip the
        // filter and reach the field.
        if (texte.size() == 1 && texte[0] >= u' ' && touche->key() != Qt::Key_Backspace) {
            const QChar garde = FiltrerCaractereSEPA(texte[0]);
            if (garde.isNull())
                return true;
            // The event still carries the original character, so the capital is inserted by hand
            // and the event stopped; letting it go on would type the letter twice.
            if (garde != texte[0]) {
                if (auto *edit = qobject_cast<QLineEdit *>(Objet))
                    edit->insert(QString(garde));
                return true;
            }
        }
    }
    return QDialog::eventFilter(Objet, Evenement);
}

// Returned by value, so a later Preparer does not change what the converter has received.
TParametresSEPA TFormParametreSEPA::Parametres() const
{
    TParametresSEPA p;
    p.FFormatSepa = FFormatSepa;
    p.FRefClient = FRefClient;
    p.FIbanTG_RF = FIbanTG_RF;
    p.FBicTG_RF = FBicTG_RF;
    p.FLibBqe = FLibBqe;
    p.FCodique = FCodique;
    p.FModeCompta = FModeCompta;
    p.FResultTraitement = FResultTraitement;
    return p;
}
