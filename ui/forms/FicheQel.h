#pragma once

#include "base/RegistreIni.h"
#include "ui/windows/QELFormAbstraite.h"

#include <QPointer>
#include <functional>
#include <vector>

class QCheckBox;

// The base of the declaration windows: opens centred, keeps per window class its state, its
// bounds, the sizes of chosen controls and the marks of chosen check boxes (settings key
// "Software\QelGroupe\Global\Fenetres", one section per class), re-centres when its stored place is
// off every monitor and pulls it back whole onto the screen that holds most of it otherwise, opens the online
// help page of its name on F1, runs a one-shot treatment after it is first shown, and leaves Tab to an
// editable grid until its last cell.
class TFicheQel : public TQELFormAbstraite
{
    Q_OBJECT

public:
    static inline const QString CleFenetres = TRegistreIni::CleFenetres;

    explicit TFicheQel(QWidget *Parent = nullptr, Qt::WindowFlags Flags = Qt::Window);
    ~TFicheQel() override;

    // The application zoom, as the other forms.
    double ObtenirZoomEnCours() const override;

    // Run once after the form is shown, then cleared.
    std::function<void(TFicheQel *Form)> TraitementApresAffichage;

    // False: the form neither reads nor writes its settings.
    bool SauverComposant() const { return FSauverComposant; }
    void SetSauverComposant(bool Valeur) { FSauverComposant = Valeur; }

    // Filled by the subclasses' constructors.
    std::vector<QPointer<QWidget>> ListeComposantSavDim;
    std::vector<QPointer<QCheckBox>> ListeComposantSavChecked;
    // Disabled when the form is shown, enabled by Ctrl and ToucheCtrlF2().
    std::vector<QPointer<QWidget>> ListeComposantCtlrF2;

    // The section of the settings: the form's class name.
    QString Section() const;

    // The shortcut key of ListeComposantCtlrF2: F2, or F12 in a remote desktop session.
    static int ToucheCtrlF2();
    // Set at start-up: whether the program runs in a remote desktop session.
    static void InitialiserToucheCtrlF2(bool SessionDistante);
    // Whether the display is a remote desktop session (an xrdp session or an X display reached over
    // SSH).
    static bool EstSessionDistante();

protected:
    void DoShow() override;
    void hideEvent(QHideEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    bool BordureMemorisable() const;
    void Restaurer();
    void Sauvegarder();

    QPointer<QWidget> FActiveControlInitial;
    bool FActiveControlPris = false;
    bool FSauverComposant = true;
};
