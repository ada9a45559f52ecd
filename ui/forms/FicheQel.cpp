/*
 * Places a window when it is shown and keeps its size, place and chosen control states in the
 * settings between two uses. DoShow centres the window, lets Restaurer replace that place with the
 * stored one, then disables the controls that a Ctrl shortcut unlocks in keyPressEvent. Hiding the
 * window from the program runs Sauvegarder, which writes the keys Restaurer reads back, under a
 * section named after the window's class. The shortcut key is one value shared by the whole
 * process.
 */
#include "ui/forms/FicheQel.h"

#include "base/AideEnLigne.h"
#include "base/Exception.h"
#include "base/QELLog.h"
#include "base/RegistreIni.h"
#include "base/Rounding.h"
#include "ui/grids/QELLiveGrid.h"
#include "ui/windows/QELZoom.h"
#include "ui/windows/QelMultiEcrans.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// Tested together with Ctrl in keyPressEvent; a change applies at once to windows already open.
int gToucheCtrlF2 = Qt::Key_F2;

// Gives the number stored as WindowState, which Restaurer turns back into a state. Minimised is
// tested first because Qt can set both flags at once: a maximised window that is then minimised
// gives 1, not 2.
int EtatFenetre(Qt::WindowStates Etat)
{
    if (Etat & Qt::WindowMinimized)
        return 1;
    if (Etat & Qt::WindowMaximized)
        return 2;
    return 0;
}

} // namespace

TFicheQel::TFicheQel(QWidget *Parent, Qt::WindowFlags Flags)
    : TQELFormAbstraite(Parent, Flags)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
}

TFicheQel::~TFicheQel() = default;

double TFicheQel::ObtenirZoomEnCours() const
{
    return QELZoom::ObtenirZoomEnCours().Valeur;
}

QString TFicheQel::Section() const
{
    // The name comes from the object's real class, so each subclass declaring Q_OBJECT has its own
    // section, while two windows of the same class share one and the last hidden wins.
    return QString::fromLatin1(metaObject()->className());
}

int TFicheQel::ToucheCtrlF2()
{
    return gToucheCtrlF2;
}

void TFicheQel::InitialiserToucheCtrlF2(bool SessionDistante)
{
    gToucheCtrlF2 = SessionDistante ? Qt::Key_F12 : Qt::Key_F2;
}

bool TFicheQel::EstSessionDistante()
{
    // An SSH connection counts only with a DISPLAY, that is, when windows can be shown through it.
    return qEnvironmentVariableIsSet("XRDP_SESSION") ||
           (qEnvironmentVariableIsSet("SSH_CONNECTION") && qEnvironmentVariableIsSet("DISPLAY"));
}

bool TFicheQel::BordureMemorisable() const
{
    // A fixed size stands for a dialog border: such a window keeps nothing.
    return minimumSize() != maximumSize();
}

void TFicheQel::DoShow()
{
    // Centred on the screen unless its stored place is restored, and never larger than the screen.
    if (const QScreen *ecran = screen()) {
        const QRect zone = ecran->availableGeometry();
        // The thickness of title bar and borders: resize() takes the inside size, whereas the
        // screen limit applies to the whole frame.
        const QSize cadre = frameGeometry().size() - size();
        if (frameGeometry().width() > zone.width() || frameGeometry().height() > zone.height())
            resize(qMin(width(), zone.width() - cadre.width()),
                   qMin(height(), zone.height() - cadre.height()));
        move(zone.left() + int(Rounding::HalfEven((zone.width() - frameGeometry().width()) / 2.0)),
             zone.top() + int(Rounding::HalfEven((zone.height() - frameGeometry().height()) / 2.0)));
    }
    // Taken at the first show only, so that later shows return to the same starting control and
    // not to the one last used.
    if (!FActiveControlPris) {
        FActiveControlInitial = focusWidget();
        FActiveControlPris = true;
    }
    // Must follow the centring, which remains the place when nothing usable is stored.
    Restaurer();
    // Locked again at every show, and before the focus is given, since the isEnabled() test below
    // depends on it.
    for (const QPointer<QWidget> &controle : ListeComposantCtlrF2)
        if (controle)
            controle->setEnabled(false);
    if (FActiveControlInitial && FActiveControlInitial->isEnabled())
        FActiveControlInitial->setFocus();
    // Searched at each show, so grids created since the previous one get their Tab key handled by
    // eventFilter too.
    for (TQELLiveGrid *grille : findChildren<TQELLiveGrid *>()) {
        grille->removeEventFilter(this);
        grille->installEventFilter(this);
    }
    TQELFormAbstraite::DoShow();
    if (TraitementApresAffichage) {
        // Moved out and cleared before the call, so it runs once and can itself set another
        // treatment for the next show.
        const auto traitement = std::move(TraitementApresAffichage);
        TraitementApresAffichage = nullptr;
        traitement(this);
    }
}

void TFicheQel::Restaurer()
{
    if (!FSauverComposant || !BordureMemorisable())
        return;
    const TRegistreIni reg(CleFenetres);
    const QString section = Section();
    const int etat = reg.ReadInteger(section, u"WindowState"_s, 0);
    // Bounds are applied to a normal window only; for the other states the centred place stays
    // underneath. A missing key also reads as 0, but its zero sizes are then rejected below.
    if (etat == 0) {
        const int largeur = reg.ReadInteger(section, u"Width"_s, 0);
        const int hauteur = reg.ReadInteger(section, u"Height"_s, 0);
        const int haut = reg.ReadInteger(section, u"Top"_s, 0);
        const int gauche = reg.ReadInteger(section, u"Left"_s, 0);
        const QRect stockee(gauche, haut, largeur, hauteur);
        // Off every screen the window stays centred; partly off one (another screen layout, a
        // larger screen) it is pulled back whole onto it.
        if (const QRect zone = TQelMultiEcrans::ZoneEcran(stockee);
            largeur > 0 && hauteur > 0 && !zone.isEmpty()) {
            // The stored size is the inside's; the title bar and borders must fit on the screen too.
            const QSize cadre = frameGeometry().size() - size();
            // With a stored inside of 800x600 and a frame adding 10x40, the rectangle checked is
            // 810x640; if it fits, the resize below gives back 800x600.
            const QRect place = RamenerDansZone(stockee.adjusted(0, 0, cadre.width(), cadre.height()), zone);
            move(place.topLeft());
            resize(place.width() - cadre.width(), place.height() - cadre.height());
        }
    }
    setWindowState(etat == 2 ? Qt::WindowMaximized : etat == 1 ? Qt::WindowMinimized : Qt::WindowNoState);

    // A box with no stored value reads as false and is therefore unchecked.
    for (const QPointer<QCheckBox> &coche : ListeComposantSavChecked)
        if (coche)
            coche->setChecked(reg.ReadBool(section, coche->objectName(), false));

    TRegistreIni ecriture(CleFenetres);
    for (const QString &nom : reg.ReadSection(section)) {
        // Only sizes of controls have a colon in their key: "Grille:Width" splits into the control
        // "Grille" and the word "WIDTH". The window's own keys and the check boxes' plain names
        // are passed over.
        const qsizetype deuxPoints = nom.indexOf(u':');
        if (deuxPoints < 0)
            continue;
        QWidget *controle = findChild<QWidget *>(nom.left(deuxPoints));
        if (!controle) {
            // A control the window no longer has.
            try {
                // A key that cannot be deleted is logged and the loop goes on, so the remaining
                // controls still get their sizes.
                ecriture.DeleteKey(section, nom);
            } catch (const Exception &e) {
                QELLog::Signaler(e.Message());
            }
            continue;
        }
        const QString mot = nom.mid(deuxPoints + 1).toUpper();
        const int valeur = reg.ReadInteger(section, nom, 0);
        // Each key changes one dimension and keeps the other, so the order in which width and
        // height are read does not matter.
        if (mot == u"WIDTH"_s && valeur >= 1)
            controle->resize(valeur, controle->height());
        else if (mot == u"HEIGHT"_s && valeur > 0)
            controle->resize(controle->width(), valeur);
    }
}

void TFicheQel::Sauvegarder()
{
    // A minimised window is not written, which leaves its last stored place intact.
    if (!FSauverComposant || !BordureMemorisable() || (windowState() & Qt::WindowMinimized) || width() <= 0 ||
        height() <= 0)
        return;
    try {
        TRegistreIni reg(CleFenetres);
        const QString section = Section();
        // pos() includes the frame while width() and height() do not; Restaurer relies on this
        // same convention when it adds the frame back.
        reg.WriteInteger(section, u"Top"_s, pos().y());
        reg.WriteInteger(section, u"Left"_s, pos().x());
        reg.WriteInteger(section, u"Width"_s, width());
        reg.WriteInteger(section, u"Height"_s, height());
        reg.WriteInteger(section, u"WindowState"_s, EtatFenetre(windowState()));
        // The pointers become null when a control is destroyed, so a list may outlive its
        // controls.
        for (const QPointer<QWidget> &controle : ListeComposantSavDim)
            if (controle && controle->width() > 0 && controle->height() > 0) {
                reg.WriteInteger(section, controle->objectName() + u":Width"_s, controle->width());
                reg.WriteInteger(section, controle->objectName() + u":Height"_s, controle->height());
            }
        for (const QPointer<QCheckBox> &coche : ListeComposantSavChecked)
            if (coche)
                reg.WriteBool(section, coche->objectName(), coche->isChecked());
    } catch (const Exception &e) {
        // A place that cannot be kept is no reason to keep the window open.
        QELLog::Signaler(e.Message());
    }
}

void TFicheQel::hideEvent(QHideEvent *Event)
{
    // Spontaneous hides come from the window system, for instance when the user minimises; only a
    // hide made by the program saves.
    if (!Event->spontaneous())
        Sauvegarder();
    TQELFormAbstraite::hideEvent(Event);
}

void TFicheQel::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier) {
        TAideEnLigne::AppelAide(objectName());
        Event->accept();
        return;
    }
    // Other modifiers held with Ctrl do not prevent the unlocking, and the event still goes on to
    // the base class. The controls stay enabled until the next show.
    if (Event->key() == gToucheCtrlF2 && (Event->modifiers() & Qt::ControlModifier))
        for (const QPointer<QWidget> &controle : ListeComposantCtlrF2)
            if (controle)
                controle->setEnabled(true);
    TQELFormAbstraite::keyPressEvent(Event);
}

bool TFicheQel::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto *touche = static_cast<QKeyEvent *>(Event);
        auto *grille = qobject_cast<TQELLiveGrid *>(Objet);
        // On its last cell an editable grid gives Tab back to the form and starts again at its top.
        if (grille && touche->key() == Qt::Key_Tab && touche->modifiers() == Qt::NoModifier &&
            grille->EstDerniereCell()) {
            // The first cell outside the fixed ones: with one fixed row and one fixed column,
            // index (1, 1). Returning true then keeps the grid from handling the same Tab.
            grille->setCurrentIndex(grille->model()->index(grille->FixedRows(), grille->FixedCols()));
            focusNextChild();
            return true;
        }
    }
    return TQELFormAbstraite::eventFilter(Objet, Event);
}
