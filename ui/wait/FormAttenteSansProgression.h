#pragma once

#include "ui/macro/FicheMacro.h"

#include <QString>
#include <functional>

class QLabel;
class TActivityIndicator;

// Runs a procedure on a worker thread while the main thread keeps its event loop. The window (an
// activity indicator and a text) shows only when the procedure lasts longer than the display delay
// (3 s), and closes when it ends; the user cannot close it before. The procedure must not touch
// windows. One call at a time per process, from any thread: a call waits for the one running (the
// main thread keeps its timers and queued calls meanwhile). A call made inside another one nests:
// on the main thread from its window's event loop, or from inside the running procedure.
class TFormAttenteSansProgression : public TFicheMacro
{
    Q_OBJECT

public:
    explicit TFormAttenteSansProgression(QWidget *Parent = nullptr);

    // Runs Process and returns the modal result, 1 (OK) once it has ended. An error of the procedure
    // is raised again, as an Exception with the same message, once the window has closed. Off the
    // main thread, or without a widgets application, Process runs on the caller's thread.
    static int ExecuterAttendre(const std::function<void()> &Process, const QString &Titre,
                                const QString &Libelle);

    // Shows the window modally with its indicator turning; returns its modal result.
    int AfficherFeuille(const QString &Titre, const QString &Libelle);

    // How long a procedure may run before the window shows (3000 ms); tests shorten it.
    static constexpr int DelaiAffichageDefaut = 3000;
    static void DefinirDelaiAffichage(int Millisecondes);
    static int DelaiAffichage();

    QLabel *LabelLibelle = nullptr;
    TActivityIndicator *ActivityIndicator = nullptr;

Q_SIGNALS:
    // Emitted on the main thread once the procedure has ended.
    void Termine();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    // Called on the main thread when the procedure has ended: closes the window with OK.
    void Terminer();

    bool FTermine = false;
};
