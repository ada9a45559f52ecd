#include "ui/messages/QelMessageDlg.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/QELLog.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/ReferentielImage.h"
#include "ui/macro/EtatMacro.h"
#include "ui/windows/QelMultiEcrans.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct TBouton
{
    TMsgDlgBtn Bouton;
    QMessageBox::StandardButton Standard; // NoButton: a button of our own
    int Resultat;
    const char16_t *Texte;
};

// In the order the buttons appear; French captions, since no Qt translation is loaded. Every caption
// has an access key, unique within the sets of buttons asked together.
const TBouton Boutons[] = {
    {mbYes, QMessageBox::Yes, mrYes, u"&Oui"},
    {mbNo, QMessageBox::No, mrNo, u"&Non"},
    {mbOK, QMessageBox::Ok, mrOk, u"&OK"},
    {mbCancel, QMessageBox::Cancel, mrCancel, u"&Annuler"},
    {mbAbort, QMessageBox::Abort, mrAbort, u"&Abandonner"},
    {mbRetry, QMessageBox::Retry, mrRetry, u"&Réessayer"},
    {mbIgnore, QMessageBox::Ignore, mrIgnore, u"&Ignorer"},
    {mbAll, QMessageBox::NoButton, mrAll, u"To&us"},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll, u"Non à &tout"},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll, u"Ou&i à tout"},
    {mbHelp, QMessageBox::Help, mrHelp, u"Ai&de"},
    {mbClose, QMessageBox::Close, mrClose, u"&Fermer"},
};

// What a macro's "CONFIRMATION" line may answer.
const struct
{
    const char16_t *Reste;
    int Reponse;
} ReponsesMacro[] = {
    {u"OK", mrOk},  {u"ANNULER", mrCancel}, {u"OUI", mrYes},
    {u"NON", mrNo}, {u"IGNORER", mrIgnore}, {u"RECOMMENCER", mrRetry},
};

std::function<void(int)> &AttenteAffichageMacro()
{
    static std::function<void(int)> attente;
    return attente;
}

// Windows exist only in a widgets application, and only its main thread may show them.
bool PeutAfficher()
{
    const auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

QString Titre(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return u"Avertissement"_s;
    case mtError:
        return u"Erreur"_s;
    case mtInformation:
        return u"Information"_s;
    case mtConfirmation:
        return u"Confirmation"_s;
    case mtCustom:
        break;
    }
    return QGuiApplication::applicationDisplayName();
}

// The theme's flat icon of a kind of message (none for a custom one), drawn at the stock icon's size.
QPixmap Icone(TMsgDlgType type, const QStyle &Style)
{
    const char16_t *nom = nullptr;
    switch (type) {
    case mtWarning:
        nom = u"Commun\\Avertissement";
        break;
    case mtError:
        nom = u"Commun\\Erreur";
        break;
    case mtInformation:
        nom = u"Commun\\Information";
        break;
    case mtConfirmation:
        nom = u"Commun\\Question";
        break;
    case mtCustom:
        break;
    }
    if (!nom)
        return {};
    const int cote = Style.pixelMetric(QStyle::PM_MessageBoxIconSize);
    return QPixmap::fromImage(
        DataModuleTheme()->SVGIconImageCollection().Image(QString::fromUtf16(nom), cote, cote));
}

const char *const ProprieteResultat = "ResultatModal";

// The window the box belongs to: the caller's, else the modal window on top, else the active one,
// else the program's largest window on screen.
QWidget *FenetreDeReference(const QWidget *Boite, QWidget *Appel)
{
    const auto valable = [Boite](QWidget *W) { return W && W != Boite && W->isVisible() ? W : nullptr; };
    if (QWidget *w = valable(Appel ? Appel->window() : nullptr))
        return w;
    if (QWidget *w = valable(QApplication::activeModalWidget()))
        return w;
    if (QWidget *w = valable(QApplication::activeWindow()))
        return w;
    QWidget *plusGrande = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (valable(w) && !w->inherits("QMenu") &&
            (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) &&
            (!plusGrande || w->width() * w->height() > plusGrande->width() * plusGrande->height()))
            plusGrande = w;
    return plusGrande;
}

// The program's box: over the middle of the window it belongs to (a window without parent would go
// wherever the window system puts it, often the screen's corner), and wide enough for its title as the
// window system shows it, with the program's name after it, beside the title bar's buttons.
class TBoiteMessage : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    QPointer<QWidget> Appel;

protected:
    void showEvent(QShowEvent *Event) override
    {
        int largeur = TQelMultiEcrans::LargeurTitre(this);
        QWidget *reference = FenetreDeReference(this, Appel);
        const QScreen *ecran = reference ? reference->screen() : screen();
        const QRect zone = ecran ? ecran->availableGeometry() : QRect();
        if (zone.isValid())
            largeur = qMin(largeur, zone.width() * 9 / 10);
        // The box sizes itself from its layout's minimum width at every change: a strut in the layout
        // holds the width the title needs.
        if (auto *grille = qobject_cast<QGridLayout *>(layout())) {
            const QMargins marges = grille->contentsMargins();
            const int interieur = qMax(0, largeur - marges.left() - marges.right());
            if (!FEntretoise) {
                FEntretoise = new QSpacerItem(interieur, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
                grille->addItem(FEntretoise, grille->rowCount(), 0, 1, grille->columnCount());
            } else {
                FEntretoise->changeSize(interieur, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
            }
            grille->invalidate();
        }
        QMessageBox::showEvent(Event);
        if (width() < largeur)
            setFixedWidth(largeur);
        if (!reference || !zone.isValid())
            return;
        QRect cadre = frameGeometry();
        cadre.moveCenter(reference->frameGeometry().center());
        // Whole inside the screen, even over a window partly out of it.
        cadre.moveLeft(
            qBound(zone.left(), cadre.left(), qMax(zone.left(), zone.right() - cadre.width() + 1)));
        cadre.moveTop(qBound(zone.top(), cadre.top(), qMax(zone.top(), zone.bottom() - cadre.height() + 1)));
        move(cadre.topLeft());
    }

private:
    QSpacerItem *FEntretoise = nullptr;
};

class TBoite
{
public:
    TBoite(const QString &message, TMsgDlgType type, TMsgDlgButtons boutons, QWidget *appel,
           std::optional<TMsgDlgBtn> parDefaut = std::nullopt)
        : FBoite(QelMessageDlg::CreerBoite(message, type, boutons, parDefaut))
    {
        // The box stands over the caller's window.
        static_cast<TBoiteMessage &>(*FBoite).Appel = appel;
        for (QAbstractButton *bouton : FBoite->buttons())
            FResultats.insert(bouton, bouton->property(ProprieteResultat).toInt());
    }

    int Executer()
    {
        FBoite->exec();
        QAbstractButton *clique = FBoite->clickedButton();
        if (FResultats.contains(clique))
            return FResultats.value(clique);
        // A box given no button shows OK by itself.
        return FBoite->standardButton(clique) == QMessageBox::Ok ? mrOk : mrCancel;
    }

    // The OK button's own caption and width, when the caller gives them.
    void AjusterOK(const QString &libelle, int largeur)
    {
        for (auto it = FResultats.cbegin(); it != FResultats.cend(); ++it) {
            if (it.value() != mrOk)
                continue;
            if (!libelle.isEmpty())
                it.key()->setText(libelle);
            if (largeur > 0)
                it.key()->setFixedWidth(largeur);
        }
    }

    // Shown without waiting for anyone, for the eye only.
    void Montrer(int millisecondes)
    {
        FBoite->setWindowModality(Qt::NonModal);
        FBoite->show();
        // The window system maps a new window only through the event loop; the user's input waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FBoite->repaint();
        if (AttenteAffichageMacro())
            AttenteAffichageMacro()(millisecondes);
        else
            QThread::msleep(millisecondes);
    }

private:
    std::unique_ptr<QMessageBox> FBoite;
    QHash<QAbstractButton *, int> FResultats;
};

// The answer of a macro to this message, 0 when the user must answer.
int ReponseMacro(const QString &message, TMsgDlgButtons boutons, quint16 defaut)
{
    QString mot;
    QString reste;
    EtatMacro::DecouperLigne(EtatMacro::LigneMacroEnCours(), mot, reste);
    // A mere notice never waits: it goes to the report and leaves the line to the next question.
    if (boutons == TMsgDlgButtons{mbOK}) {
        EtatMacro::AjouterCompteRendu(message);
        return mrOk;
    }
    if (mot != u"CONFIRMATION"_s)
        return defaut;
    EtatMacro::ConsommerLigneMacro();
    for (const auto &r : ReponsesMacro)
        if (reste == QStringView(r.Reste))
            return r.Reponse;
    return mrNone;
}

int AfficherBoite(const QString &message, TMsgDlgType type, TMsgDlgButtons boutons, quint16 defaut,
                  const QString &libelleOK, int largeurOK, QWidget *appel,
                  std::optional<TMsgDlgBtn> parDefaut = std::nullopt)
{
    if (!PeutAfficher()) {
        QELLog::Ecrire(u"_MessageDlg"_s, message);
        return mrOk;
    }
    QELLog::Ecrire(u"QelMessageDlg.Afficher"_s, message);
    int reponse = mrNone;
    if (EtatMacro::MacroEnCours()) {
        reponse = ReponseMacro(message, boutons, defaut);
        if (reponse != mrNone) {
            TBoite boite(message, type, boutons, appel, parDefaut);
            boite.AjusterOK(libelleOK, largeurOK);
            boite.Montrer(QelMessageDlg::DureeAffichageMacro);
        }
    }
    if (reponse == mrNone) {
        TBoite boite(message, type, boutons, appel, parDefaut);
        boite.AjusterOK(libelleOK, largeurOK);
        reponse = boite.Executer();
    }
    return reponse;
}

} // namespace

namespace QelMessageDlg {

int Afficher(const QString &AMessage, TMsgDlgType DlgType, TMsgDlgButtons AButtons, int HelpCtx,
             quint16 Defaut, QWidget *FormAppel)
{
    Q_UNUSED(HelpCtx);
    return AfficherBoite(AMessage, DlgType, AButtons, Defaut, QString(), 0, FormAppel);
}

int AfficherAvecDefaut(const QString &AMessage, TMsgDlgType DlgType, TMsgDlgButtons AButtons,
                       TMsgDlgBtn BoutonDefaut, quint16 Defaut, QWidget *FormAppel)
{
    return AfficherBoite(AMessage, DlgType, AButtons, Defaut, QString(), 0, FormAppel, BoutonDefaut);
}

int AfficherBoutonOK(const QString &AMessage, TMsgDlgType DlgType, const QString &Libelle, int Largeur)
{
    return AfficherBoite(AMessage, DlgType, TMsgDlgButtons{mbOK}, 0, Libelle, Largeur, nullptr);
}

int AfficherFMT(const QString &AMessage, const QVariantList &Args, TMsgDlgType DlgType,
                TMsgDlgButtons AButtons, int HelpCtx, quint16 Defaut, QWidget *FormAppel)
{
    return Afficher(Conversions::Format(AMessage, Args), DlgType, AButtons, HelpCtx, Defaut, FormAppel);
}

void DefinirAttenteAffichageMacro(std::function<void(int)> Attente)
{
    AttenteAffichageMacro() = std::move(Attente);
}

std::unique_ptr<QMessageBox> CreerBoite(const QString &AMessage, TMsgDlgType DlgType, TMsgDlgButtons AButtons,
                                        std::optional<TMsgDlgBtn> BoutonDefaut)
{
    auto boite =
        std::make_unique<TBoiteMessage>(QMessageBox::NoIcon, Titre(DlgType), AMessage, QMessageBox::NoButton);
    boite->setIconPixmap(Icone(DlgType, *boite->style()));
    QHash<TMsgDlgBtn, QAbstractButton *> parBouton;
    for (const TBouton &b : Boutons) {
        if (!AButtons.Contains(b.Bouton))
            continue;
        QAbstractButton *bouton = nullptr;
        if (b.Standard == QMessageBox::NoButton) {
            bouton = boite->addButton(QString::fromUtf16(b.Texte), QMessageBox::AcceptRole);
        } else {
            bouton = boite->addButton(b.Standard);
            bouton->setText(QString::fromUtf16(b.Texte));
        }
        bouton->setProperty(ProprieteResultat, b.Resultat);
        // The theme's glyph of the caption, as the themed buttons show it, instead of the stock one.
        if (const QImage *glyphe = ReferentielImage().TrouverImage(bouton->text()))
            bouton->setIcon(QIcon(QPixmap::fromImage(*glyphe)));
        else
            bouton->setIcon(QIcon());
        parBouton.insert(b.Bouton, bouton);
    }
    // The caller's choice, else OK, else Yes, else Retry takes Enter; Cancel, else No, else OK takes
    // Escape.
    auto *choisi = BoutonDefaut ? qobject_cast<QPushButton *>(parBouton.value(*BoutonDefaut)) : nullptr;
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
        if (auto *bouton = choisi ? choisi : qobject_cast<QPushButton *>(parBouton.value(b))) {
            boite->setDefaultButton(bouton);
            break;
        }
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
        if (QAbstractButton *bouton = parBouton.value(b)) {
            boite->setEscapeButton(bouton);
            break;
        }
    return boite;
}

} // namespace QelMessageDlg

quint16 AfficherMessageDlg(const QString &AMessage, TMsgDlgType DlgType, TMsgDlgButtons AButtons, int HelpCtx,
                           quint16 Defaut, QWidget *FormAppel)
{
    const int resultat = QelMessageDlg::Afficher(AMessage, DlgType, AButtons, HelpCtx, Defaut, FormAppel);
    if (resultat < 0 || resultat > 0xFFFF)
        throw ERangeError(u"Erreur de vérification des limites"_s);
    return static_cast<quint16>(resultat);
}
