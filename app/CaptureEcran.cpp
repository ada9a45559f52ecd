/*
 * Saves PNG pictures of the program's windows after each step of a registered journey, then ends
 * the program with 0 when all went well and 4 otherwise. Steps queued through AjouterEtape run in
 * the order they were added, after a built-in first one that has no action. Programmer starts the
 * run from a timer, so it needs the event loop. A step acts on the main window, the windows
 * settle, and the visible top-level ones are grabbed in both themes, unless pictures are wanted
 * for failing steps only.
 */
#include "app/CaptureEcran.h"

#include "base/QELException.h"
#include "base/theme/DataModuleTheme.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPointer>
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

// Built at the first call, so a step can be added from another unit's static initialiser whatever
// the order of initialisation.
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
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

bool CapturerTheme(const QString &Dossier, int Numero, const QString &Etape, const QString &Suffixe)
{
    bool ok = true;
    // Windows without an object name are numbered from 1 again at each call. Step 3 called "menu",
    // a window named "Liste" and the suffix "-sombre" give "03-menu-Liste-sombre.png".
    int sansNom = 0;
    for (QWidget *fenetre : QApplication::topLevelWidgets()) {
        if (!fenetre->isVisible())
            continue;
        const QString nom =
            fenetre->objectName().isEmpty() ? u"fenetre%1"_s.arg(++sansNom) : fenetre->objectName();
        const QString fichier = QDir(Dossier).filePath(
            u"%1-%2-%3%4.png"_s.arg(Numero, 2, 10, QLatin1Char('0')).arg(Etape, nom, Suffixe));
        if (!fenetre->grab().save(fichier)) {
            Signaler(u"Capture impossible : "_s + fichier);
            ok = false;
        }
    }
    return ok;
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
    // CapturerTheme stands before "&& ok" so that the second theme is still pictured when a
    // picture of the first one failed.
    ok = CapturerTheme(Dossier, Numero, Etape, sombre ? u"-clair"_s : u"-sombre"_s) && ok;
    // The next step relies on this return to the starting theme: its pictures without a suffix
    // must show the same theme as this step's.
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
    // The empty action is skipped by the loop, so the pictures numbered 01 show the windows before
    // any step has acted.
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
            CapturerTheme(Dossier, i + 1, etapes[i].Nom, QString());
            ok = false;
            continue;
        }
        Attendre();
        if (!gSurEchecSeulement)
            ok = Capturer(Dossier, i + 1, etapes[i].Nom) && ok;
    }
    return ok ? 0 : 4;
}

} // namespace

namespace CaptureEcran {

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

void Programmer(QWidget *FenetrePrincipale, const QString &Dossier)
{
    QPointer<QWidget> fenetre(FenetrePrincipale);
    QTimer::singleShot(200, qApp, [fenetre, Dossier] {
        const int code = fenetre ? Executer(fenetre, Dossier) : 4;
        // The guard is tested again because a step may have destroyed the window during the run.
        if (fenetre)
            fenetre->close();
        QApplication::exit(code);
    });
}

} // namespace CaptureEcran
