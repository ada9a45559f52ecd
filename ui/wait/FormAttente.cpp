/*
 * A modal wait window runs the treatment of a TAttente on the main thread. ExecuterAvecFenetre
 * creates it, fills it and enters exec; after the first paint, LancerTraitement calls Traiter and
 * then queues the close. Meanwhile Actualiser copies the component's state to the widgets and
 * Rafraichir lets events through. An exception never crosses the event loop: it is kept as FErreur
 * and becomes an EAbort for the caller once the window is gone.
 */
#include "ui/wait/FormAttente.h"

#include "base/Hooks.h"
#include "base/QELException.h"
#include "ui/buttons/QELProgressBar.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/wait/AttenteCommun.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

TFormAttente::TFormAttente(TAttente *Owner)
    : TFicheMacro(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , FAttente(Owner)
{
    // Throwing here means the destructor does not run, so it can use FAttente without a null test.
    if (!Owner)
        throw Exception(QString::fromLatin1(metaObject()->className()) +
                        u".FormCreate() : Le propriétaire de la classe doit être un composant TAttente"_s);
    setObjectName(u"FormAttente"_s);
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);

    FPanel = new TPanneauTheme(this);
    auto *dispositionPanel = new QVBoxLayout(FPanel);
    dispositionPanel->setContentsMargins(16, 16, 16, 16);
    LabelAttente = new QLabel(FPanel);
    LabelAttente->setObjectName(u"LabelAttente"_s);
    LabelAttente->setWordWrap(true);
    LabelAttente->setAlignment(Qt::AlignCenter);
    dispositionPanel->addWidget(LabelAttente);
    QelProgressBar = new TQELProgressBar(FPanel);
    QelProgressBar->setObjectName(u"QelProgressBar"_s);
    QelProgressBar->setMinimumHeight(18);
    QelProgressBar->setVisible(false);
    dispositionPanel->addWidget(QelProgressBar);
    disposition->addWidget(FPanel, 1);

    PanelBoutonAnnuler = new TPanneauTheme(this);
    PanelBoutonAnnuler->setObjectName(u"PanelBoutonAnnuler"_s);
    auto *dispositionBouton = new QHBoxLayout(PanelBoutonAnnuler);
    dispositionBouton->setContentsMargins(8, 4, 8, 8);
    XPBitBtnAnnuler = new TXPBitBtn(u"&Annuler"_s, PanelBoutonAnnuler);
    XPBitBtnAnnuler->setObjectName(u"XPBitBtnAnnuler"_s);
    dispositionBouton->addStretch();
    dispositionBouton->addWidget(XPBitBtnAnnuler);
    dispositionBouton->addStretch();
    PanelBoutonAnnuler->setVisible(false);
    disposition->addWidget(PanelBoutonAnnuler);
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, &TFormAttente::Annuler);

    setMinimumWidth(360);
    // The treatment runs on the main thread: it starts once the window shows its message.
    AttenteCommun::LancerApresAffichage(this, [this] { LancerTraitement(); });
}

TFormAttente::~TFormAttente()
{
    // The component may already point to another window or to none; its pointer is cleared only if
    // it still names this one.
    if (FAttente->Fenetre() == this)
        FAttente->DefinirFenetre(nullptr);
}

void TFormAttente::Actualiser(const TAttente &Attente)
{
    // Called at every step of a treatment: only what changed is touched, so that the bar alone
    // decides when to repaint.
    if (windowTitle() != Attente.Titre())
        setWindowTitle(Attente.Titre());
    if (LabelAttente->text() != Attente.Texte())
        LabelAttente->setText(Attente.Texte());
    // A negative maximum counts as 0, and the bar is hidden below unless the maximum is positive.
    if (const int maximum = qMax(Attente.ValeurMax(), 0); QelProgressBar->Max() != maximum)
        QelProgressBar->SetMax(maximum);
    if (QelProgressBar->Position() != Attente.Position())
        QelProgressBar->SetPosition(Attente.Position());
    // isVisibleTo tells whether the bar would show with its window. isVisible would answer false
    // before exec, when ExecuterAvecFenetre makes its first call, and the comparison would be
    // wrong.
    if (QelProgressBar->isVisibleTo(this) != (Attente.ValeurMax() > 0))
        QelProgressBar->setVisible(Attente.ValeurMax() > 0);
    if (PanelBoutonAnnuler->isVisibleTo(this) != Attente.AfficherBoutonAnnuler()) {
        PanelBoutonAnnuler->setVisible(Attente.AfficherBoutonAnnuler());
        // The window takes the size its contents need now that the button row has appeared or
        // gone.
        adjustSize();
    }
}

void TFormAttente::Rafraichir()
{
    // Processing events repaints the window and delivers a click on the cancel button during the
    // treatment.
    if (isVisible())
        QCoreApplication::processEvents();
}

void TFormAttente::LancerTraitement()
{
    FTraitementEnCours = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaint();
    try {
        FAttente->Traiter();
    } catch (const EAbort &) {
        FErreur = true;
    } catch (const std::exception &e) {
        FErreur = true;
        Hooks::MessageOK(MessageException(e), mtError);
    } catch (...) {
        FErreur = true;
        Hooks::MessageOK(u"Erreur inconnue pendant le traitement"_s, mtError);
    }
    QApplication::restoreOverrideCursor();
    FTraitementEnCours = false;
    // closeEvent refuses to close until this is set, so it comes before the queued close.
    FTermine = true;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

// Records the request and signals the event, but does not interrupt Traiter. The window stays
// until the treatment returns, and FErreur is left alone, so a cancelled treatment that returns
// normally raises nothing in ExecuterAvecFenetre.
void TFormAttente::Annuler()
{
    FTraitementEnCours = false;
    FTraitementAnnule = true;
    FEventAnnuler.Signaler();
}

void TFormAttente::keyPressEvent(QKeyEvent *Event)
{
    if (!AttenteCommun::ToucheEchap(Event, XPBitBtnAnnuler))
        TFicheMacro::keyPressEvent(Event);
}

void TFormAttente::closeEvent(QCloseEvent *Event)
{
    if (!FTermine) {
        Event->ignore();
        return;
    }
    TFicheMacro::closeEvent(Event);
}

void TFormAttente::ExecuterAvecFenetre(TAttente &Attente)
{
    // Without a window the treatment runs directly, and its exceptions reach the caller unchanged.
    if (!AttenteCommun::FenetresPossibles()) {
        Attente.Traiter();
        return;
    }
    auto fenetre = std::make_unique<TFormAttente>(&Attente);
    // Filled before it is shown, so the first paint already carries the title and message.
    fenetre->Actualiser(Attente);
    Attente.DefinirFenetre(fenetre.get());
    fenetre->exec();
    Attente.DefinirFenetre(nullptr);
    // The flag is copied before the window is destroyed. The window goes before the throw, so it
    // is off the screen while the caller handles the EAbort; any message was already shown in
    // LancerTraitement.
    const bool erreur = fenetre->Erreur();
    fenetre.reset();
    if (erreur)
        throw EAbort(u"Opération annulée"_s);
}
