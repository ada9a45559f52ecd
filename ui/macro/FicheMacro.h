#pragma once

#include "ui/windows/QELForm.h"

// The message a form's macro section posts to a modal form to end it with a modal result.
inline constexpr int WM_RESULTATMACRO = 0x500;

// The base form of most windows: it takes the panel colour forced by "/COULEUR", shows its controls'
// names when "/NOMS" is given, and plays the interface macro's section named after it.
//
// Colour and names are applied when the form is first shown, once its controls exist: with a forced
// colour the form (while its background is still the style's window colour), its panels (plain
// frames) and group boxes take it, and tab widgets with their tabs on top get flat tabs; with "/NOMS"
// every named control shows its name as tool tip, actions read "caption (name)", and F10 anywhere in
// the window shows the form's name and copies it to the clipboard.
//
// Each time the window is activated it plays its section when the current macro line is "#" and its
// name in upper case (see ExecuterMacro). A section that meets the header of a window its latest
// line showed plays that window's section at once; the header of a window that was already open
// is skipped, as that of a window that did not open.
class TFicheMacro : public TQELForm
{
    Q_OBJECT

public:
    explicit TFicheMacro(QWidget *Parent = nullptr, Qt::WindowFlags Flags = Qt::Window);

    // Whether the form plays its macro section when activated (true after construction).
    bool GererMacros() const { return FGererMacros; }
    void SetGererMacros(bool Valeur) { FGererMacros = Valeur; }

    // Plays the form's section: runs its lines until the macro ends or the form gets a modal result
    // (a clicked OK button), reading the control file before each line. A window shown by one of the
    // lines plays its own section when the next line is its header. The section's closing "FIN" or
    // "FINCR" is consumed; then a modal form gets its modal result (WM_RESULTATMACRO) and any other
    // form with a result is closed. Does nothing while the section is already playing. Exceptions
    // (a "TIMER" or "INDEX" that is not a number, a failing "SQL") end the section and reach the
    // caller.
    void ExecuterMacro();

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;
    void DoShow() override;

private:
    // ExecuterMacro from the event loop: an exception is shown, never thrown through the loop.
    void ExecuterMacroProtege();
    // Colours and names of the controls (recursive).
    void ParcourirComposants(QObject *Racine);
    // Whether a visible form named by the header, shown after AffichagesAvantLigne showings (by
    // the section's latest line), played its section here.
    bool JouerSectionFenetreOuverte(const QString &Entete, quint64 AffichagesAvantLigne);

    bool FGererMacros = true;
    bool FActivation = false;
    bool FComposantsParcourus = false;
    // The number of the form's latest showing; 0 before the first.
    quint64 FNumeroAffichage = 0;
};
