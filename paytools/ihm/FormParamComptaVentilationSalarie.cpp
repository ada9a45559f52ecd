/*
 * Edits the "kind;name part;first-name part" text in a modal dialog. ChargerParametre turns the
 * two stored parts into a total suffix length and a first-name length, and ParametreSaisi gets the
 * name part back by subtraction. ComboBoxSuffixeChange enables the panels that suit the chosen
 * kind, and the length getters answer 0 for a disabled panel, so the enabled state is part of the
 * data. OK goes through accept, which closes the dialog only once Controler agrees;
 * AfficherFeuille reads the result after that.
 */
#include "paytools/ihm/FormParamComptaVentilationSalarie.h"

#include "ui/messages/QelMessageDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Brings a length to the nearest bound: 15 gives 12 and -3 gives 0.
int Borner(int Valeur)
{
    return std::clamp(Valeur, 0, 12);
}

// Empty or non-numeric text counts as 0. The validator admits two digits, so a typed 45 stays on
// screen but is read as 12.
int Lire(const QLineEdit *Edit)
{
    bool ok = false;
    const int v = Edit->text().trimmed().toInt(&ok);
    return ok ? Borner(v) : 0;
}

} // namespace

// The order must follow TTypeSuffixe: the combo index is compared with the enum values and saved
// as the first part of the setting.
const QStringList TFormParamComptaVentilationSalarie::SuffixesCompte{u"Aucun"_s, u"Matricule"_s, u"Nom"_s,
                                                                     u"Nom prénom"_s};

// The flag is set on each descendant and not just on the container, because Qt keeps a child that
// was disabled explicitly disabled when its parent is enabled again.
void ActiverControle(QWidget *Control, bool Enabled)
{
    Control->setEnabled(Enabled);
    for (QWidget *w : Control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        ActiverControle(w, Enabled);
}

TFormParamComptaVentilationSalarie::TFormParamComptaVentilationSalarie(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"FormParamComptaVentilationSalarie"_s);
    setWindowTitle(u"Ventilation par salarié"_s);
    auto *principal = new QVBoxLayout(this);
    auto *groupe = new QGroupBox(u"Paramètres dossier"_s, this);
    auto *formulaire = new QFormLayout(groupe);
    const auto chiffres = [this](const QString &Nom) {
        auto *e = new QLineEdit(this);
        e->setObjectName(Nom);
        e->setValidator(new QIntValidator(0, 99, e));
        e->setMaxLength(2);
        return e;
    };
    FLgCompte = chiffres(u"EditLgCompte"_s);
    // The account length comes from the caller and is only shown here; Controler compares the
    // suffix with it.
    FLgCompte->setReadOnly(true);
    FLgCompte->setEnabled(false);
    FLgCompte->setToolTip(u"Attention la longueur des comptes est limitée par le paramétrage du dossier.\r\n"
                          "Si vous définissez des longueurs de suffixe trop importantes, ceux-ci risquent "
                          "d'être tronqués lors du transfert comptable."_s);
    formulaire->addRow(u"Longueur des comptes"_s, FLgCompte);
    FSuffixe = new QComboBox(groupe);
    FSuffixe->setObjectName(u"ComboBoxSuffixe"_s);
    FSuffixe->addItems(SuffixesCompte);
    formulaire->addRow(u"Suffixe du compte"_s, FSuffixe);
    const auto panneau = [&](const QString &Nom, const QString &Libelle, QLineEdit *Edit) {
        auto *p = new QWidget(groupe);
        p->setObjectName(Nom);
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(Libelle, p));
        // The edit was created under the dialog; moving it into the panel makes it follow the
        // panel when ActiverControle walks down the children.
        Edit->setParent(p);
        l->addWidget(Edit);
        formulaire->addRow(p);
        return p;
    };
    FLgPrenom = chiffres(u"EditLgPrenom"_s);
    FPanelPrenom = panneau(u"PanelPrenom"_s, u"Longueur du prénom"_s, FLgPrenom);
    FLgSuffixe = chiffres(u"EditLgSuffixe"_s);
    FPanelSuffixe = panneau(u"PanelSuffixe"_s, u"Longueur totale du suffixe"_s, FLgSuffixe);
    principal->addWidget(groupe);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    auto *annuler = new QPushButton(u"Annuler"_s, this);
    annuler->setObjectName(u"ButtonAnnuler"_s);
    auto *ok = new QPushButton(u"Ok"_s, this);
    ok->setObjectName(u"ButtonOk"_s);
    boutons->addWidget(annuler);
    boutons->addWidget(ok);
    principal->addLayout(boutons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal fires on a user's choice but not on setCurrentIndex, which is why
    // ChargerParametre calls ComboBoxSuffixeChange itself.
    connect(FSuffixe, &QComboBox::activated, this,
            &TFormParamComptaVentilationSalarie::ComboBoxSuffixeChange);
}

int TFormParamComptaVentilationSalarie::AfficherFeuille(const QString &AdrCode, int LgCompte,
                                                        QString &Parametre,
                                                        std::function<int()> LongueurMatricule,
                                                        QWidget *Parent)
{
    TFormParamComptaVentilationSalarie f(Parent);
    f.FAdrCode = AdrCode;
    // Must be set before ChargerParametre, which can already call it for a "Matricule" setting
    // stored without a length.
    f.LongueurMatricule = std::move(LongueurMatricule);
    f.SetLongueurCompte(LgCompte);
    f.ChargerParametre(Parametre);
    const int r = f.exec();
    // On cancel the caller's text stays as it was.
    if (r == QDialog::Accepted)
        Parametre = f.ParametreSaisi();
    return r;
}

// Text that is not a number from 0 to 3 falls back to tsAucun, so the result can always serve as a
// combo index.
TFormParamComptaVentilationSalarie::TTypeSuffixe
TFormParamComptaVentilationSalarie::TypeSuffixe(const QString &Texte)
{
    bool ok = false;
    const int v = Texte.trimmed().toInt(&ok);
    return ok && v >= tsAucun && v <= tsNomPrenom ? TTypeSuffixe(v) : tsAucun;
}

// The stored parts are separate lengths while the dialog shows a total: "3;5;3" displays a suffix
// of 8 with a first name of 3. Fewer than two parts load as "Aucun" with zero lengths, and the
// third part counts only for tsNomPrenom.
void TFormParamComptaVentilationSalarie::ChargerParametre(const QString &Parametre)
{
    const QStringList parts = Parametre.split(u';');
    TTypeSuffixe type = tsAucun;
    int nom = 0;
    int prenom = 0;
    if (parts.size() >= 2) {
        type = TypeSuffixe(parts.at(0));
        if (type == tsMatricule || type == tsNom)
            nom = parts.at(1).trimmed().toInt();
        else if (type == tsNomPrenom) {
            nom = parts.at(1).trimmed().toInt();
            prenom = parts.size() > 2 ? parts.at(2).trimmed().toInt() : 0;
        }
    }
    FSuffixe->setCurrentIndex(type);
    SetLongueurSuffixe(nom + prenom);
    SetLongueurPrenom(prenom);
    // Comes last because it tests the kind and the suffix length just loaded.
    ComboBoxSuffixeChange();
}

// With tsNomPrenom, a total of 8 and a first name of 3 give "3;5;3"; "Aucun" gives "0;0;0" since
// both panels are disabled. The name part cannot be negative once Controler has passed.
QString TFormParamComptaVentilationSalarie::ParametreSaisi() const
{
    return u"%1;%2;%3"_s.arg(FSuffixe->currentIndex())
        .arg(LongueurSuffixe() - LongueurPrenom())
        .arg(LongueurPrenom());
}

int TFormParamComptaVentilationSalarie::LongueurCompte() const
{
    return Lire(FLgCompte);
}

// The text of a disabled panel is kept but counts as 0, so going to "Aucun" and back brings the
// typed length back.
int TFormParamComptaVentilationSalarie::LongueurSuffixe() const
{
    return FPanelSuffixe->isEnabled() ? Lire(FLgSuffixe) : 0;
}

int TFormParamComptaVentilationSalarie::LongueurPrenom() const
{
    return FPanelPrenom->isEnabled() ? Lire(FLgPrenom) : 0;
}

void TFormParamComptaVentilationSalarie::SetLongueurCompte(int Valeur)
{
    FLgCompte->setText(QString::number(Borner(Valeur)));
}

void TFormParamComptaVentilationSalarie::SetLongueurSuffixe(int Valeur)
{
    FLgSuffixe->setText(QString::number(Borner(Valeur)));
}

void TFormParamComptaVentilationSalarie::SetLongueurPrenom(int Valeur)
{
    FLgPrenom->setText(QString::number(Borner(Valeur)));
}

void TFormParamComptaVentilationSalarie::ComboBoxSuffixeChange()
{
    const int type = FSuffixe->currentIndex();
    // The panels are switched before the length is tested: LongueurSuffixe answers 0 while its
    // panel is disabled, and a length already typed would then be replaced by that of the employee
    // number.
    ActiverControle(FPanelSuffixe, type > tsAucun);
    ActiverControle(FPanelPrenom, type == tsNomPrenom);
    if (type == tsMatricule && LongueurSuffixe() < 1 && LongueurMatricule)
        FLgSuffixe->setText(QString::number(LongueurMatricule()));
}

// Only the first failing check is reported. With accounts of 8 characters a suffix of 7 passes and
// 8 is refused; an account length of 0 skips that check. A first name as long as the suffix is
// accepted and leaves a name part of 0.
bool TFormParamComptaVentilationSalarie::Controler()
{
    QString erreur;
    if (FSuffixe->currentIndex() > tsAucun && LongueurSuffixe() == 0)
        erreur = u"La taille du suffixe doit être renseignée pour le suffixe "_s + FSuffixe->currentText();
    else if (LongueurCompte() > 0 && LongueurSuffixe() >= LongueurCompte())
        erreur = u"La taille du suffixe doit être inférieure à la taille de compte"_s;
    else if (LongueurSuffixe() < LongueurPrenom())
        erreur = u"La taille du prénom doit être inférieure ou égale à la taille du suffixe"_s;
    if (erreur.isEmpty())
        return true;
    if (Message)
        Message(erreur);
    else
        QelMessageDlg::Afficher(erreur, mtWarning, {mbOK}, 0, mrOk);
    return false;
}

// A refused check leaves the dialog open with its entries; reject does not pass here, so
// cancelling needs no valid input.
void TFormParamComptaVentilationSalarie::accept()
{
    if (Controler())
        QDialog::accept();
}
