/*
 * Runs an application through a list of named steps, checking after each one that the visible
 * windows fit the screen and their own contents, and saving pictures of them in the light and dark
 * themes. AjouterEtape fills the list, which must be complete when the timer started by Programmer
 * fires, because Executer then works on a copy. When pictures are wanted on failure only, a step
 * that throws is pictured and the run goes on; otherwise it ends the run. The outcome becomes the
 * exit code of the application: 0 when all went well, 4 if not.
 */
#include "tools/visite/CaptureEcran.h"

#include "base/QELException.h"
#include "base/theme/DataModuleTheme.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <iostream>

using namespace Qt::StringLiterals;

namespace {

struct TEtapeNommee
{
    QString Nom;
    CaptureEcran::TEtape Action;
};

bool gSurEchecSeulement = false;

// The list is created by the first call, so steps can be registered even during static
// initialisation, whatever the order in which source files are initialised.
QList<TEtapeNommee> &Etapes()
{
    static QList<TEtapeNommee> etapes;
    return etapes;
}

void Signaler(const QString &Texte)
{
    std::cerr << Texte.toLocal8Bit().constData() << std::endl;
}

// Lets the windows settle (layouts, timers at zero, the first paint) before a picture.
void Attendre()
{
    // Handling an event can post others, such as a layout that asks for a paint, so a single pass
    // may not be enough.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

// Saves each visible top-level window and returns false if one of them failed, after trying them
// all. Step 3 named "saisie" with an unnamed window gives 03-saisie-fenetre1.png, or
// 03-saisie-fenetre1-sombre.png with that suffix.
bool CapturerTheme(const QString &Dossier, int Numero, const QString &Etape, const QString &Suffixe)
{
    bool ok = true;
    int sansNom = 0;
    for (QWidget *fenetre : QApplication::topLevelWidgets()) {
        if (!fenetre->isVisible())
            continue;
        const QString nom =
            fenetre->objectName().isEmpty() ? u"fenetre%1"_s.arg(++sansNom) : fenetre->objectName();
        // The number is replaced first, padded to two digits so that files sort in step order. The
        // three texts are then replaced in one pass, so a percent sign in a name is not taken for
        // a marker.
        const QString fichier = QDir(Dossier).filePath(
            u"%1-%2-%3%4.png"_s.arg(Numero, 2, 10, QLatin1Char('0')).arg(Etape, nom, Suffixe));
        if (!fenetre->grab().save(fichier)) {
            Signaler(u"Capture impossible : "_s + fichier);
            ok = false;
        }
    }
    return ok;
}

// Every window the step left open is in place (DefautsDePlace); says which is not.
bool VerifierPlaces(const QString &Etape)
{
    const QStringList defauts = CaptureEcran::DefautsDePlace();
    for (const QString &defaut : defauts)
        Signaler(u"Étape %1 : %2"_s.arg(Etape, defaut));
    return defauts.isEmpty();
}

// Every window in the theme in use, then in the other one ("-sombre" or "-clair" after the name), so
// that the pictures show what users of both themes see.
bool Capturer(const QString &Dossier, int Numero, const QString &Etape)
{
    TDataModuleTheme *theme = DataModuleTheme();
    const bool sombre = theme->EstThemeSombre();
    bool ok = CapturerTheme(Dossier, Numero, Etape, QString());
    theme->AppliquerTheme(tasPaie, !sombre, false);
    Attendre();
    // The capture stands before "&& ok" so that it runs even when the first one failed. The
    // starting theme is then restored for the next step.
    ok = CapturerTheme(Dossier, Numero, Etape, sombre ? u"-clair"_s : u"-sombre"_s) && ok;
    theme->AppliquerTheme(tasPaie, sombre, false);
    Attendre();
    return ok;
}

int Executer(QWidget *Fenetre, const QString &Dossier)
{
    if (!QDir().mkpath(Dossier)) {
        Signaler(u"Dossier de capture impossible à créer : "_s + Dossier);
        return 4;
    }
    // The first entry has no action: the main window is checked and pictured as it opened, before
    // a registered step touches it.
    QList<TEtapeNommee> etapes{{u"fenetre-principale"_s, {}}};
    etapes += Etapes();
    bool ok = true;
    for (int i = 0; i < etapes.size(); ++i) {
        try {
            if (etapes[i].Action)
                etapes[i].Action(Fenetre);
        } catch (const std::exception &e) {
            const auto *ex = dynamic_cast<const Exception *>(&e);
            Signaler(u"Échec de l'étape %1 : %2"_s.arg(etapes[i].Nom,
                                                       ex ? ex->Message() : QString::fromUtf8(e.what())));
            if (!gSurEchecSeulement)
                return 4;
            // The journey goes on: every failing step is told in one run.
            Attendre();
            // A failing step gets one picture, in the theme in use, without the placement check.
            // The false kept in ok makes the final code 4.
            CapturerTheme(Dossier, i + 1, etapes[i].Nom, QString());
            ok = false;
            continue;
        }
        Attendre();
        ok = VerifierPlaces(etapes[i].Nom) && ok;
        if (!gSurEchecSeulement)
            ok = Capturer(Dossier, i + 1, etapes[i].Nom) && ok;
    }
    return ok ? 0 : 4;
}

} // namespace

namespace CaptureEcran {

QStringList DefautsDePlace()
{
    QStringList defauts;
    for (QWidget *fenetre : QApplication::topLevelWidgets()) {
        if (!fenetre->isVisible() || fenetre->windowType() == Qt::Popup ||
            fenetre->windowType() == Qt::ToolTip)
            continue;
        const QScreen *ecran = fenetre->screen();
        const QRect zone = ecran ? ecran->availableGeometry() : QRect();
        const QRect cadre = fenetre->frameGeometry();
        const QString nom = fenetre->objectName().isEmpty() ? fenetre->windowTitle() : fenetre->objectName();
        // The frame, title bar included, must lie wholly inside the usable area of its screen. A
        // window without a screen gets an empty area, which contains nothing, so it is reported
        // too.
        if (!zone.contains(cadre))
            defauts << u"la fenêtre %1 (%2,%3 %4x%5) sort de l'écran (%6x%7)."_s.arg(nom)
                           .arg(cadre.x())
                           .arg(cadre.y())
                           .arg(cadre.width())
                           .arg(cadre.height())
                           .arg(zone.width())
                           .arg(zone.height());
        // The minimum size asked by the layout is compared with the inside of the window, not its
        // frame. Windows without a layout are not checked.
        if (const QLayout *disposition = fenetre->layout()) {
            const QSize mini = disposition->totalMinimumSize();
            if (mini.width() > fenetre->width() || mini.height() > fenetre->height())
                defauts << u"la fenêtre %1 (%2x%3) coupe son contenu (%4x%5 au moins)."_s.arg(nom)
                               .arg(fenetre->width())
                               .arg(fenetre->height())
                               .arg(mini.width())
                               .arg(mini.height());
        }
    }
    return defauts;
}

// Steps run in the order they are added, and the first one added is numbered 02 in the file names,
// after the main window.
void AjouterEtape(const QString &Nom, TEtape Etape)
{
    Etapes().append({Nom, std::move(Etape)});
}

void ImagesSurEchecSeulement()
{
    gSurEchecSeulement = true;
}

QString Dossier()
{
    return qEnvironmentVariable("QEL_CAPTURE");
}

// Returns at once; the run starts from the event loop 200 ms later. The guarded pointer turns null
// if the window is destroyed, either before the start, which gives code 4, or during a step, hence
// the second test before closing it.
void Programmer(QWidget *FenetrePrincipale, const QString &Dossier)
{
    QPointer<QWidget> fenetre(FenetrePrincipale);
    QTimer::singleShot(200, qApp, [fenetre, Dossier] {
        const int code = fenetre ? Executer(fenetre, Dossier) : 4;
        if (fenetre)
            fenetre->close();
        QApplication::exit(code);
    });
}

} // namespace CaptureEcran
