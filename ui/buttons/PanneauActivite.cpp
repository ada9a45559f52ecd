/*
 * Passes the data layer's activity text and repaint requests on to a label and the widget showing
 * it, for as long as these exist.
 */
#include "ui/buttons/PanneauActivite.h"

void TPanneauActivite::SetText(const QString &Texte)
{
    if (FPanneau)
        FPanneau->setText(Texte);
}

void TControleActivite::Repaint()
{
    if (FControle)
        FControle->repaint();
}

void DefinirIndicateurActivite(QLabel *Panneau, QWidget *Controle)
{
    // One pair for the program: the layer keeps plain pointers to these.
    static TPanneauActivite panneau;
    static TControleActivite controle;
    if (!Panneau || !Controle) {
        SetPanneauActivite(nullptr);
        SetControleActivite(nullptr);
        return;
    }
    // Overwritten in place, so a pointer handed over earlier leads to the new widgets.
    panneau = TPanneauActivite(Panneau);
    controle = TControleActivite(Controle);
    SetPanneauActivite(&panneau);
    SetControleActivite(&controle);
}
