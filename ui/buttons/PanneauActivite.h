#pragma once

#include "dal/QELDAL.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

// The main window's status-bar panel (a label) as the data layer's activity panel. A destroyed label
// is skipped.
class TPanneauActivite : public IPanneauActivite
{
public:
    explicit TPanneauActivite(QLabel *Panneau = nullptr)
        : FPanneau(Panneau)
    {}
    void SetText(const QString &Texte) override;

private:
    QPointer<QLabel> FPanneau;
};

// The control that shows the panel (the status bar): painted at once, since the request that follows
// holds the main thread. A destroyed control is skipped.
class TControleActivite : public IControleActivite
{
public:
    explicit TControleActivite(QWidget *Controle = nullptr)
        : FControle(Controle)
    {}
    void Repaint() override;

private:
    QPointer<QWidget> FControle;
};

// Makes `Panneau`, shown by `Controle`, the data layer's activity indicator; null for either removes
// the indicator.
void DefinirIndicateurActivite(QLabel *Panneau, QWidget *Controle);
