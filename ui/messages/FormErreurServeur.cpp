/*
 * Runs a modal countdown that ends in a retry or in a confirmed closing. Afficher sets the try
 * number and enters exec(); the show event resets both counters and starts the timer, whose ticks
 * go to Seconde. Seconde uses up the waiting delay, then the retry countdown, and at zero presses
 * the retry button, which leads to Reessayer. Cancelling goes through reject, which holds the
 * timer while it asks. The code given to done() decides what Afficher returns.
 */
#include "ui/messages/FormErreurServeur.h"

#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/QelMessageDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Shared by the whole process and read at each Timer->start, so a new value counts from the next
// show or resumption, not in a countdown already ticking.
std::atomic<int> gDureeSeconde{TFormErreurServeur::DureeSecondeDefaut};

} // namespace

TFormErreurServeur::TFormErreurServeur(QWidget *Parent)
    : TFicheMacro(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"FormErreurServeur"_s);
    setWindowTitle(u"Problème de connexion"_s);
    setModal(true);

    auto *disposition = new QVBoxLayout(this);
    auto *haut = new QHBoxLayout;
    Image = new QLabel(this);
    Image->setObjectName(u"Image"_s);
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    haut->addWidget(Image, 0, Qt::AlignTop);
    LabelPatientez = new QLabel(u"Patientez quelques secondes avant de réessayer."_s, this);
    LabelPatientez->setObjectName(u"LabelPatientez"_s);
    LabelPatientez->setWordWrap(true);
    haut->addWidget(LabelPatientez, 1);
    disposition->addLayout(haut, 1);

    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    XPBitBtnReessayer = new TXPBitBtn(u"Réessayer [%1]"_s.arg(TempsInitial), this);
    XPBitBtnReessayer->setObjectName(u"XPBitBtnReessayer"_s);
    XPBitBtnReessayer->setAutoDefault(false);
    boutons->addWidget(XPBitBtnReessayer);
    XPBitBtnAnnuler = new TXPBitBtn(u"Fermer l'application"_s, this);
    XPBitBtnAnnuler->setObjectName(u"XPBitBtnAnnuler"_s);
    XPBitBtnAnnuler->setAutoDefault(false);
    boutons->addWidget(XPBitBtnAnnuler);
    disposition->addLayout(boutons);
    resize(321, 120);

    Timer = new QTimer(this);
    Timer->setObjectName(u"Timer"_s);
    connect(Timer, &QTimer::timeout, this, &TFormErreurServeur::Seconde);
    connect(XPBitBtnReessayer, &QPushButton::clicked, this, &TFormErreurServeur::Reessayer);
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, &TFormErreurServeur::reject);
    Reinitialiser();
}

void TFormErreurServeur::DefinirDureeSeconde(int Millisecondes)
{
    gDureeSeconde = Millisecondes;
}

void TFormErreurServeur::showEvent(QShowEvent *Event)
{
    setWindowTitle(u"Problème de connexion (%1)"_s.arg(FNbEssai));
    // Both counters restart at each show: with 5 and 30, five ticks enable the button and thirty
    // more trigger the retry.
    FTempsRestant = TempsInitial;
    FDelaiAvantReessayer = DelaiInitial;
    XPBitBtnReessayer->setText(u"Réessayer dans %1"_s.arg(FDelaiAvantReessayer));
    XPBitBtnReessayer->setEnabled(false);
    AutoriserFermeture = false;
    Timer->start(gDureeSeconde);
    TFicheMacro::showEvent(Event);
}

void TFormErreurServeur::Seconde()
{
    // The tick that ends the delay only enables the button, which then reads 30; FTempsRestant
    // starts to fall on the next tick.
    if (FDelaiAvantReessayer >= 1) {
        --FDelaiAvantReessayer;
        if (FDelaiAvantReessayer > 0) {
            XPBitBtnReessayer->setText(u"Réessayer dans %1"_s.arg(FDelaiAvantReessayer));
        } else {
            XPBitBtnReessayer->setEnabled(true);
            XPBitBtnReessayer->setText(u"Réessayer [%1]"_s.arg(FTempsRestant));
        }
        return;
    }
    --FTempsRestant;
    XPBitBtnReessayer->setText(u"Réessayer [%1]"_s.arg(FTempsRestant));
    // click() does nothing on a disabled button, but the delay is over here, so it reaches
    // Reessayer as a user's click would.
    if (FTempsRestant <= 0)
        XPBitBtnReessayer->click();
}

void TFormErreurServeur::Reessayer()
{
    Timer->stop();
    AutoriserFermeture = true;
    done(mrRetry);
}

void TFormErreurServeur::reject()
{
    if (AutoriserFermeture) {
        done(mrAbort);
        return;
    }
    // The countdown must not retry behind the question.
    Timer->stop();
    // In a macro whose current line is not a CONFIRMATION, mrNo is the answer and the window stays
    // open.
    const int reponse = QelMessageDlg::Afficher(u"Êtes-vous sûr de vouloir fermer l'application ?"_s,
                                                mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, mrNo, this);
    if (reponse == mrYes) {
        AutoriserFermeture = true;
        done(mrAbort);
    } else {
        // Both counters keep their values; only the interrupted second starts again from its
        // beginning.
        Timer->start(gDureeSeconde);
    }
}

bool TFormErreurServeur::Afficher(int NbEssai)
{
    // The number is set before exec() because the show event writes it in the caption.
    TFormErreurServeur fenetre;
    fenetre.SetNbEssai(NbEssai);
    return fenetre.exec() != mrAbort;
}
