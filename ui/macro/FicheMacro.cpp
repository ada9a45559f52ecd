#include "ui/macro/FicheMacro.h"

#include "base/Conversions.h"
#include "base/Demarrage.h"
#include "base/Exception.h"
#include "base/QELLog.h"
#include "base/theme/Couleurs.h"
#include "ui/macro/ActionsMacro.h"
#include "ui/macro/EtatMacro.h"
#include "ui/macro/LecteurMacro.h"
#include "ui/messages/QelMessageDlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Counts the showings of macro forms (main thread only): a form remembers the number of its last
// showing, so that a section can tell the windows its own lines showed from those already open.
quint64 gAffichages = 0;

const QEvent::Type EvenementResultatMacro = QEvent::Type(QEvent::User + WM_RESULTATMACRO);

class TEvenementResultatMacro : public QEvent
{
public:
    explicit TEvenementResultatMacro(int Resultat)
        : QEvent(EvenementResultatMacro)
        , FResultat(Resultat)
    {}
    int Resultat() const { return FResultat; }

private:
    int FResultat;
};

// A panel is a frame of our own or a plain QFrame, not one of Qt's specialised frames (labels,
// scroll areas...).
bool EstPanneau(const QObject *Objet)
{
    for (const QMetaObject *classe = Objet->metaObject(); classe; classe = classe->superClass())
        if (QByteArrayView(classe->className()).startsWith("Q"))
            return classe == &QFrame::staticMetaObject;
    return false;
}

void Colorer(QWidget *Controle, const QColor &Couleur)
{
    QPalette palette = Controle->palette();
    palette.setColor(QPalette::Window, Couleur);
    Controle->setPalette(palette);
    Controle->setAutoFillBackground(true);
}

} // namespace

TFicheMacro::TFicheMacro(QWidget *Parent, Qt::WindowFlags Flags)
    : TQELForm(Parent, Flags)
{
    // F10 must reach the form before any of its controls.
    if (EtatMacro::AfficherNoms() && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

void TFicheMacro::DoShow()
{
    FNumeroAffichage = ++gAffichages;
    if (!FComposantsParcourus) {
        FComposantsParcourus = true;
        ParcourirComposants(this);
    }
    TQELForm::DoShow();
    // Activation plays the section; a window manager may not activate a new window at once.
    if (FGererMacros && EtatMacro::LigneMacroEnCours() == u'#' + objectName().toUpper())
        QTimer::singleShot(0, this, [this] { ExecuterMacroProtege(); });
}

void TFicheMacro::ParcourirComposants(QObject *Racine)
{
    const int couleurForcee = CouleurForcee();
    const QColor theme =
        couleurForcee != 0 ? Couleurs::VersQColor(Couleurs::ColorToRGB(TColor(couleurForcee))) : QColor();
    const bool noms = EtatMacro::AfficherNoms();
    if (theme.isValid() && Racine == this &&
        palette().color(QPalette::Window) == QApplication::palette(this).color(QPalette::Window))
        Colorer(this, theme);
    for (QObject *objet : ActionsMacro::ComposantsFenetre(Racine)) {
        if (theme.isValid()) {
            if (auto *onglets = qobject_cast<QTabWidget *>(objet);
                onglets && onglets->tabPosition() == QTabWidget::North && !onglets->documentMode())
                onglets->setDocumentMode(true); // flat tabs
            else if (qobject_cast<QGroupBox *>(objet) || EstPanneau(objet))
                Colorer(static_cast<QWidget *>(objet), theme);
        }
        const QString nom = objet->objectName();
        if (!noms || nom.isEmpty() || nom.startsWith(u"qt_"_s))
            continue;
        if (auto *action = qobject_cast<QAction *>(objet))
            action->setText(u"%1 (%2)"_s.arg(action->text(), nom));
        else if (auto *controle = qobject_cast<QWidget *>(objet))
            controle->setToolTip(nom);
    }
}

bool TFicheMacro::event(QEvent *Event)
{
    if (Event->type() == EvenementResultatMacro) {
        const int resultat = static_cast<TEvenementResultatMacro *>(Event)->Resultat();
        if (isVisible())
            done(resultat);
        else
            setResult(resultat);
        return true;
    }
    const bool traite = TQELForm::event(Event);
    if (Event->type() == QEvent::WindowActivate && FGererMacros)
        ExecuterMacroProtege();
    return traite;
}

bool TFicheMacro::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_F10) {
        if (auto *controle = qobject_cast<QWidget *>(Objet); controle && controle->window() == this) {
            AfficherMessageDlg(objectName(), mtInformation, TMsgDlgButtons{mbOK}, 0, 0);
            QGuiApplication::clipboard()->setText(objectName());
            return true;
        }
    }
    return TQELForm::eventFilter(Objet, Event);
}

void TFicheMacro::ExecuterMacroProtege()
{
    // Called from the event loop, which exceptions must not cross.
    try {
        ExecuterMacro();
    } catch (const Exception &e) {
        QelMessageDlg::Afficher(e.Message(), mtError, TMsgDlgButtons{mbOK}, 0, 0);
    } catch (const std::exception &e) {
        QelMessageDlg::Afficher(QString::fromLocal8Bit(e.what()), mtError, TMsgDlgButtons{mbOK}, 0, 0);
    }
}

void TFicheMacro::ExecuterMacro()
{
    const QString nom = objectName();
    QELLog::Ecrire(u"TFicheMacro.ExecuterMacro"_s, u"(%1) Entrée"_s.arg(nom));
    if (FActivation || !EtatMacro::MacroEnCours() || EtatMacro::LigneMacroEnCours() != u'#' + nom.toUpper())
        return;
    QELLog::Ecrire(u"TFicheMacro.ExecuterMacro"_s, u"(%1) Execution de macro"_s.arg(nom));
    QPointer<TFicheMacro> fiche(this);
    FActivation = true;
    const auto finActivation = qScopeGuard([&fiche] {
        if (fiche)
            fiche->FActivation = false;
    });
    if (EtatMacro::IndexMacro() == 0)
        EtatMacro::ViderCompteRendu();
    EtatMacro::ConsommerLigneMacro();
    setResult(0);

    const QString methode = u"TFicheMacro.ExecuterMacro (%1)"_s.arg(nom);
    // The windows shown since this count were shown by the section's latest line.
    quint64 affichagesAvantLigne = gAffichages;
    while (fiche && EtatMacro::MacroEnCours() && result() == 0) {
        if (!LecteurMacro::ControlerFichierControleMacro())
            continue;
        const QString ligne = EtatMacro::LigneMacroEnCours();
        QELLog::Ecrire(methode, ligne);
        if (ligne.startsWith(u'#')) {
            if (!JouerSectionFenetreOuverte(ligne, affichagesAvantLigne))
                LecteurMacro::SauterSectionMacro();
            affichagesAvantLigne = gAffichages;
            continue;
        }
        affichagesAvantLigne = gAffichages;
        EtatMacro::ConsommerLigneMacro();
        QString mot;
        QString reste;
        EtatMacro::DecouperLigne(ligne, mot, reste);
        if (LecteurMacro::ExecuterInstruction(mot, reste))
            continue;
        QObject *composant = ActionsMacro::TrouverComposant(this, mot);
        if (!composant) {
            LecteurMacro::ErreurMacro(Conversions::Format(u"Macro->Composant \"%s\" non trouvé !"_s, {mot}));
            continue;
        }
        QString nomAction;
        QString argument;
        EtatMacro::DecouperLigne(reste, nomAction, argument);
        if (TActionMacro action; ActionsMacro::ActionSelonNom(nomAction, action))
            ActionsMacro::Appliquer(composant, action, argument);
        else
            LecteurMacro::ErreurMacro(
                Conversions::Format(u"Macro->Instruction \"%s\" non connue !"_s, {nomAction}));
        if (!fiche)
            return;
        repaint();
        LecteurMacro::Attendre(EtatMacro::DelaiMacro());
    }
    if (!fiche)
        return;
    FActivation = false;

    if (EtatMacro::MacroEnCours()) {
        QString mot;
        QString reste;
        EtatMacro::DecouperLigne(EtatMacro::LigneMacroEnCours(), mot, reste);
        if (mot == u"FIN"_s || mot == u"FINCR"_s) {
            EtatMacro::ConsommerLigneMacro();
            EtatMacro::AjouterCompteRendu(reste);
            if (mot == u"FINCR"_s)
                LecteurMacro::ImprimerCompteRendu();
        }
    }
    if (result() != 0) {
        if (isModal())
            QCoreApplication::postEvent(this, new TEvenementResultatMacro(result()));
        else if (isVisible())
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

bool TFicheMacro::JouerSectionFenetreOuverte(const QString &Entete, quint64 AffichagesAvantLigne)
{
    // A window that the latest line showed but that is not active yet plays its section now, as
    // it would have had the window system activated it at once. A window that was already open
    // does not: the section is not its own, the header names a window the line did not open.
    TFicheMacro *joueuse = nullptr;
    for (QWidget *fenetre : QApplication::topLevelWidgets()) {
        auto *fiche = qobject_cast<TFicheMacro *>(fenetre);
        if (!fiche || fiche == this || !fiche->isVisible() || !fiche->FGererMacros ||
            fiche->FNumeroAffichage <= AffichagesAvantLigne || u'#' + fiche->objectName().toUpper() != Entete)
            continue;
        // Of two such windows, the one shown last.
        if (!joueuse || fiche->FNumeroAffichage > joueuse->FNumeroAffichage)
            joueuse = fiche;
    }
    if (!joueuse)
        return false;
    const int avant = EtatMacro::IndexMacro();
    joueuse->ExecuterMacro();
    return EtatMacro::IndexMacro() != avant;
}
