/*
 * A counted loop runs a handler once per step, behind a modal progress window when windows are
 * possible. Executer opens the window, whose first paint triggers Boucle from inside exec; Boucle
 * then advances the value, calls the handler and finally asks the window to close. The component
 * keeps title, text, maximum and value itself, and its setters copy them to the window while one
 * is open. Cancelling only raises FAnnuler, which the loop reads between steps.
 */
#include "ui/wait/FeuilleProgression.h"

#include "base/Hooks.h"
#include "base/QELException.h"
#include "ui/buttons/QELProgressBar.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/wait/AttenteCommun.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFeuilleProgression::TFeuilleProgression() = default;

TFeuilleProgression::~TFeuilleProgression() = default;

void TFeuilleProgression::SetTitre(const QString &Valeur)
{
    FTitre = Valeur;
    if (FForm)
        FForm->setWindowTitle(FTitre);
}

void TFeuilleProgression::SetTexte(const QString &Valeur)
{
    FTexte = Valeur;
    if (FForm)
        FForm->LabelInfos->setText(FTexte);
}

void TFeuilleProgression::SetBoutonAnnuler(bool Valeur)
{
    FBoutonAnnuler = Valeur;
    if (FForm)
        FForm->PanelAnnuler->setVisible(FBoutonAnnuler);
}

// The value restarts at 0, so a handler that changes the maximum in mid-run also restarts the
// count.
void TFeuilleProgression::SetValeurMaxi(int Valeur)
{
    FValeurMaxi = Valeur;
    if (FForm)
        FForm->QelProgressBar->SetMax(FValeurMaxi);
    SetValeur(0);
}

void TFeuilleProgression::SetValeur(int Valeur)
{
    FValeur = qMin(Valeur, FValeurMaxi);
    if (FForm && FForm->QelProgressBar->Max() > 0) {
        FForm->QelProgressBar->SetPosition(FValeur);
        // Events are processed so that the bar repaints and a click on the cancel button gets
        // through while the loop holds the main thread.
        QCoreApplication::processEvents();
    }
}

void TFeuilleProgression::Rafraichir()
{
    if (FForm)
        FForm->repaint();
}

void TFeuilleProgression::Executer()
{
    FAnnuler = false;
    if (FValeurMaxi <= 0)
        return;
    EnCours = false;
    if (!AttenteCommun::FenetresPossibles()) {
        Boucle();
        return;
    }
    // The window lives on the stack for the length of exec.
    TFormProgression form;
    form.SurActivation = [this] { Boucle(); };
    QObject::connect(form.BitBtnAnnuler, &QPushButton::clicked, &form, [this] { FAnnuler = true; });
    FForm = &form;
    // Clears FForm on every way out, exceptions included. Being declared after the form, it is
    // destroyed first, so FForm never points to a destroyed window.
    struct TFin
    {
        TFormProgression *&Form;
        ~TFin() { Form = nullptr; }
    } fin{FForm};
    // Values set before the window existed are pushed into it by calling the setters again.
    SetTitre(FTitre);
    SetTexte(FTexte);
    SetValeurMaxi(FValeurMaxi);
    SetBoutonAnnuler(FBoutonAnnuler);
    form.exec();
}

void TFeuilleProgression::Boucle()
{
    // Processing events inside the loop could bring control back here; EnCours stops a second
    // loop. Executer resets it for the next run.
    if (EnCours)
        return;
    // The window refuses to close before Terminer, so this early exit must call it too, or exec
    // would not return.
    if (FValeurMaxi <= 0) {
        if (FForm)
            FForm->Terminer();
        return;
    }
    EnCours = true;
    if (FForm) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FForm->repaint();
    }
    SetValeur(0);
    do {
        // With a maximum of 3 the handler sees 1, 2 and 3. If it moves the value itself, counting
        // goes on from there: set to 7 out of 10, the next step is 8.
        SetValeur(FValeur + 1);
        try {
            if (SurIncrementationValeur)
                SurIncrementationValeur(this);
        } catch (const std::exception &e) {
            // A failing step is reported and ends the loop; the exception stops here, so the
            // cursor is restored and the window closed below.
            Hooks::MessageOK(MessageException(e), mtError);
            break;
        } catch (...) {
            Hooks::MessageOK(u"Erreur inconnue pendant le traitement"_s, mtError);
            break;
        }
        // Takes in a click made during the handler, so that the loop condition sees it before
        // another step starts.
        if (FBoutonAnnuler && FForm)
            QCoreApplication::processEvents();
    } while (FValeur < FValeurMaxi && !FAnnuler);
    if (FForm) {
        QApplication::restoreOverrideCursor();
        FForm->Terminer();
    }
}

// The window hints leave a title bar without a close button; PanelAnnuler holds the means to stop.
TFormProgression::TFormProgression(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"FormProgression"_s);
    setWindowTitle(u"Patientez..."_s);
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);

    PanelProgression = new TPanneauTheme(this);
    PanelProgression->setObjectName(u"PanelProgression"_s);
    auto *dispositionProgression = new QVBoxLayout(PanelProgression);
    dispositionProgression->setContentsMargins(16, 16, 16, 16);
    LabelInfos = new QLabel(PanelProgression);
    LabelInfos->setObjectName(u"LabelInfos"_s);
    LabelInfos->setWordWrap(true);
    LabelInfos->setAlignment(Qt::AlignCenter);
    dispositionProgression->addWidget(LabelInfos);
    QelProgressBar = new TQELProgressBar(PanelProgression);
    QelProgressBar->setObjectName(u"QelProgressBar"_s);
    QelProgressBar->setMinimumHeight(18);
    dispositionProgression->addWidget(QelProgressBar);
    disposition->addWidget(PanelProgression, 1);

    PanelAnnuler = new TPanneauTheme(this);
    PanelAnnuler->setObjectName(u"PanelAnnuler"_s);
    auto *dispositionBouton = new QHBoxLayout(PanelAnnuler);
    dispositionBouton->setContentsMargins(8, 4, 8, 8);
    BitBtnAnnuler = new TXPBitBtn(u"&Annuler"_s, PanelAnnuler);
    BitBtnAnnuler->setObjectName(u"BitBtnAnnuler"_s);
    dispositionBouton->addStretch();
    dispositionBouton->addWidget(BitBtnAnnuler);
    dispositionBouton->addStretch();
    disposition->addWidget(PanelAnnuler);

    setMinimumWidth(360);
    // The steps run on the main thread: they start once the window shows its text and bar.
    AttenteCommun::LancerApresAffichage(this, [this] {
        // Tested when the window has painted, not at construction, because Executer sets the
        // function after the constructor has run.
        if (SurActivation)
            SurActivation();
    });
}

void TFormProgression::Terminer()
{
    // The flag must be set before the close, which closeEvent would otherwise refuse. Queuing lets
    // Boucle return before the window closes.
    FTermine = true;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void TFormProgression::keyPressEvent(QKeyEvent *Event)
{
    if (!AttenteCommun::ToucheEchap(Event, BitBtnAnnuler))
        QDialog::keyPressEvent(Event);
}

void TFormProgression::closeEvent(QCloseEvent *Event)
{
    if (!FTermine) {
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}
