/*
 * Offers the operations that take a dossier's payroll period back: resetting it, returning to the
 * previous one, or restarting from a typed one. The main window decides at construction which are
 * allowed, from the payslips of the following period and the existence of the previous one. The
 * first two run through Executer, which shows a waiting window, reports the outcome and closes the
 * utility on success. The third opens TFormChoixPeriode, which asks for confirmation and reports
 * its own errors. The deletions themselves are left to TDevalidationPeriode.
 */
#include "app/FormSuperviseurDevalidation.h"

#include "base/QELException.h"
#include "core/DevalidationPeriode.h"
#include "core/GestionPeriode.h"
#include "dal/Attente.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The object name is set along with the caption so that the button can be found by name; Parent
// owns it.
TXPBitBtn *Bouton(const QString &Nom, const QString &Texte, QWidget *Parent)
{
    auto *b = new TXPBitBtn(Texte, Parent);
    b->setObjectName(Nom);
    return b;
}

} // namespace

TFormChoixPeriode::TFormChoixPeriode(const QString &CodeDossier, qint64 IdAdresse, QWidget *Parent)
    : TQELForm(Parent, Qt::Dialog)
    , FCodeDossier(CodeDossier)
    , FIdAdresse(IdAdresse)
{
    setObjectName(u"FormChoixPeriode"_s);
    setWindowTitle(u"Choix de la période"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *panel = new QWidget(this);
    panel->setObjectName(u"PanelClient"_s);
    auto *ligne = new QHBoxLayout(panel);
    auto *label = new QLabel(u"Format de la période AAAAMM"_s, panel);
    label->setObjectName(u"LabelPeriode"_s);
    MaskEditPeriode = new QLineEdit(panel);
    MaskEditPeriode->setObjectName(u"MaskEditPeriode"_s);
    // Six digits are expected, with "_" in the empty places. The slash is part of the text: typing
    // 202403 makes text() return "2024/03", and that is the string handed to ChangerPeriode.
    MaskEditPeriode->setInputMask(u"9999/99;_"_s);
    ligne->addWidget(label);
    ligne->addWidget(MaskEditPeriode);
    disposition->addWidget(panel);
    auto *bas = new QHBoxLayout;
    bas->addStretch();
    XPBitBtnValider = Bouton(u"XPBitBtnValider"_s, u"&Valider"_s, this);
    XPBitBtnAnnuler = Bouton(u"XPBitBtnAnnuler"_s, u"&Annuler"_s, this);
    bas->addWidget(XPBitBtnValider);
    bas->addWidget(XPBitBtnAnnuler);
    disposition->addLayout(bas);
    // Kept as a replaceable function, so the question can be answered without a message box.
    // Anything but mrYes counts as a refusal.
    Confirmer = [this](const QString &Question) {
        return QelMessageDlg::Afficher(Question, mtWarning, TMsgDlgButtons{mbYes, mbCancel}, 0, 0, this) ==
               mrYes;
    };
    connect(XPBitBtnValider, &QPushButton::clicked, this, [this] {
        Valider();
        done(QDialog::Accepted);
    });
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Blocks until the dialog closes and gives no result back: the caller cannot tell whether the
// period was changed.
void TFormChoixPeriode::AfficherFeuille(const QString &CodeDossier, qint64 IdAdresse, QWidget *Parent)
{
    TFormChoixPeriode fenetre(CodeDossier, IdAdresse, Parent);
    fenetre.exec();
}

void TFormChoixPeriode::Valider()
{
    // The question comes before any work, and a refusal returns with the dossier untouched.
    if (!Confirmer(u"Êtes-vous sûr de vouloir changer la période ?\r\nCela supprimera toutes les données "
                   "calculées dans le dossier."_s))
        return;
    try {
        TDevalidationPeriode::ChangerPeriode(FCodeDossier, FIdAdresse, MaskEditPeriode->text());
    } catch (const std::exception &e) {
        // The typed period is checked before anything is deleted: nothing changed.
        ErreurProgramme::Afficher(e, this);
    }
}

TFormSuperviseurDevalidation::TFormSuperviseurDevalidation(QWidget *Parent, const QString &Periode,
                                                           qint64 IdAdresse, const QString &CodeDossier)
    : TQELForm(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , FPeriode(Periode)
    , FIdAdresse(IdAdresse)
    , FCodeDossier(CodeDossier)
{
    setObjectName(u"FormSuperviseurDevalidation"_s);
    setWindowTitle(u"Utilitaire de réinitialisation"_s);
    auto *disposition = new QVBoxLayout(this);
    GroupBoxDeval = new QGroupBox(this);
    GroupBoxDeval->setObjectName(u"GroupBoxDeval"_s);
    auto *boutons = new QVBoxLayout(GroupBoxDeval);
    ContexteInfoDevalidation = new QLabel(u"ⓘ"_s, GroupBoxDeval);
    ContexteInfoDevalidation->setObjectName(u"ContexteInfoDevalidation"_s);
    ContexteInfoDevalidation->setToolTip(
        u"La dévalidation de la période est bloquée en raison de la présence de "
        "bulletins sur la période suivante."_s);
    ButtonInvalPeriode = Bouton(u"ButtonInvalPeriode"_s, u"Réinitialisation de la période"_s, GroupBoxDeval);
    ButtonPeriodePrec = Bouton(u"ButtonPeriodePrec"_s, u"Retour sur la période précédente"_s, GroupBoxDeval);
    ButtonChoixPeriode = Bouton(u"ButtonChoixPeriode"_s, u"Choix de la période de départ"_s, GroupBoxDeval);
    boutons->addWidget(ContexteInfoDevalidation, 0, Qt::AlignRight);
    boutons->addWidget(ButtonInvalPeriode);
    boutons->addWidget(ButtonPeriodePrec);
    boutons->addWidget(ButtonChoixPeriode);
    disposition->addWidget(GroupBoxDeval);

    // Payslips in the following period block all three operations. This is read once, when the
    // window is built, and is not refreshed while it stays open.
    const bool bloque = TDevalidationPeriode::PresenceBulletinPeriodeSuivante(CodeDossier, Periode);
    ButtonInvalPeriode->setEnabled(!bloque);
    ButtonChoixPeriode->setEnabled(!bloque);
    // Going back also needs the previous period to exist for this address; that lookup is skipped
    // when the window is already blocked.
    ButtonPeriodePrec->setEnabled(!bloque && TGestionPeriode::TesterPeriodeExiste(
                                                 IdAdresse, TGestionPeriode::PeriodePrecedente(Periode)));
    // The icon carries the explanation as its tooltip, so it appears only when the buttons are
    // disabled for that reason.
    ContexteInfoDevalidation->setVisible(bloque);

    // The work is passed as a function that reads the dossier, address and period from the
    // members, which keep the values given at construction.
    connect(ButtonInvalPeriode, &QPushButton::clicked, this, [this] {
        Executer(u"Réinitialisation de la période"_s, u"Réinitialisation de la période en cours..."_s,
                 u"Réinitialisation de la période terminée"_s,
                 [this] { TDevalidationPeriode::ReinitialiserPeriode(FCodeDossier, FIdAdresse, FPeriode); });
    });
    connect(ButtonPeriodePrec, &QPushButton::clicked, this, [this] {
        Executer(u"Retour sur la période précédente"_s, u"Retour sur la période précédente en cours..."_s,
                 u"Retour sur la période précédente terminée"_s, [this] {
                     TDevalidationPeriode::RetourPeriodePrecedente(FCodeDossier, FIdAdresse, FPeriode);
                 });
    });
    // Bypasses Executer because the period dialog handles its own confirmation and errors; this
    // window stays open behind it.
    connect(ButtonChoixPeriode, &QPushButton::clicked, this,
            [this] { TFormChoixPeriode::AfficherFeuille(FCodeDossier, FIdAdresse, this); });
}

// Common path of the two direct operations. Traitement is moved into the waiting window, so each
// call needs a fresh one.
void TFormSuperviseurDevalidation::Executer(const QString &Titre, const QString &Texte, const QString &Fin,
                                            std::function<void()> Traitement)
{
    try {
        // The waiting window is local to the try block: it is destroyed before either the error or
        // the end message is shown.
        TAttente attente(Texte, std::move(Traitement));
        attente.SetTitre(Titre);
        attente.Executer();
    } catch (const std::exception &e) {
        // After a failure the utility stays open, with neither the end message nor the close, so
        // the user can try again or pick another operation.
        ErreurProgramme::Afficher(e, this);
        return;
    }
    QelMessageDlg::Afficher(Fin, mtInformation, TMsgDlgButtons{mbOK}, 0, 0, this);
    // Closing after success matters because the button states were worked out for the period as it
    // was before the operation.
    close();
}
