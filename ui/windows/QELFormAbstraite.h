#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QSizeF>

#include <vector>

// The monitor a form is placed on: the desktop's, the primary one, the main form's or the active
// form's.
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

// The root of every window of the program: it scales itself by the application zoom each time it is
// shown.
//
// Every form may be shown modally with a modal result, so the chain derives QDialog; created with
// the Qt::Window flag it is an ordinary top-level window when shown with show().
//
// Scaling works on a density on a 96 base (96 means 100 %). Qt's device-independent pixels already
// absorb the monitor's own density, so the screen density a form sees is always 96 and only the zoom
// changes sizes: scaling to density T sets the form's font (and the fonts its controls set
// themselves) to the designed point size times T / 96, the controls placed without a layout and the
// controls of fixed size to their designed geometry times T / 96, and the window to its design
// client size times T over its current density. Controls in layouts follow their fonts.
class TQELFormAbstraite : public QDialog
{
    Q_OBJECT

public:
    explicit TQELFormAbstraite(QWidget *Parent = nullptr, Qt::WindowFlags Flags = Qt::Window);
    ~TQELFormAbstraite() override;

    // The density of the screen in the form's terms: always 96 (see above).
    static int DensiteEcran();

    // Scales the form to Round(NewPPI x ObtenirZoomEnCours / 96) (halves to even). A target below 96
    // leaves the form as it is.
    virtual void ScaleForPPI(int NewPPI);
    // The zoom on the 96 base (96 means 100 %).
    virtual double ObtenirZoomEnCours() const = 0;
    // ObtenirZoomEnCours x the screen density / 96 / 100, unrounded (0.96 at 100 %). Forms that size
    // themselves by hand multiply their width and height by it before showing modally.
    double RecupererZoom() const;

    // The density the form is scaled to (96 until the first scaling).
    int PixelsPerInch() const { return FPixelsPerInch; }

    // The client size the window is given at each scaling, at the form's current density: taken from
    // the window when first scaled, unless set before. (0, 0) means none: the window keeps its size.
    QSize ClientSizeConception() const;
    void SetClientSizeConception(const QSize &Taille);

    TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
    void SetDefaultMonitor(TDefaultMonitor Valeur) { FDefaultMonitor = Valeur; }

protected:
    // Runs each time the form is shown by the program (not when the window system shows it again):
    // a maximised form drops its design client size, so that scaling does not give it a normal size;
    // then the form is scaled to the screen's density. Subclasses add their steps around it.
    virtual void DoShow();

    void showEvent(QShowEvent *Event) override;
    // Escape rejects only a form shown modally: a window of its own must not close on a key.
    void keyPressEvent(QKeyEvent *Event) override;

private:
    // A control's designed values, at density 96.
    struct TConception
    {
        QPointer<QWidget> Controle;
        QRect Geometrie;         // valid for a control placed without a layout
        double TaillePoints = 0; // the font's own size, 0 when it inherits it
        int TaillePixels = 0;
        QSize TailleFixe; // fixed width and height, 0 when not fixed
    };

    void ReleverConception(QWidget *Controle, double Facteur);
    void Redimensionner(int Cible);

    int FPixelsPerInch = 96;
    QSizeF FTailleConception; // at density 96; invalid until taken
    TDefaultMonitor FDefaultMonitor = dmActiveForm;
    bool FPoliceReleve = false;
    double FPoliceConceptionPoints = 0;
    int FPoliceConceptionPixels = 0;
    std::vector<TConception> FConceptions;
};
