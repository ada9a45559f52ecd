/*
 * Puts two small arrow buttons beside a line edit and steps the number typed in it. The edit's
 * text is the only store of the value: each click reads it, changes it and writes it back. The
 * edit must exist when the control is built, and an event filter on it keeps both enabled or
 * disabled together.
 */
#include "ui/buttons/UpDown.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QToolButton *Fleche(QWidget *Parent, Qt::ArrowType Sens, const QString &Nom)
{
    auto *bouton = new QToolButton(Parent);
    bouton->setObjectName(Nom);
    bouton->setArrowType(Sens);
    // Holding an arrow down keeps stepping, and without a focus policy a click leaves the keyboard
    // focus where it was.
    bouton->setAutoRepeat(true);
    bouton->setFocusPolicy(Qt::NoFocus);
    bouton->setFixedSize(16, 11);
    return bouton;
}

} // namespace

TUpDown::TUpDown(QLineEdit *Associe, int Min, int Max, QWidget *Parent)
    : QWidget(Parent)
    , FAssocie(Associe)
    , FMin(Min)
    , FMax(Max)
{
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    FHaut = Fleche(this, Qt::UpArrow, u"BoutonHaut"_s);
    FBas = Fleche(this, Qt::DownArrow, u"BoutonBas"_s);
    disposition->addWidget(FHaut);
    disposition->addWidget(FBas);
    connect(FHaut, &QToolButton::clicked, this, [this] { Pas(1); });
    connect(FBas, &QToolButton::clicked, this, [this] { Pas(-1); });
    // The filter sees later changes only, so the present state is copied here.
    setEnabled(FAssocie->isEnabled());
    FAssocie->installEventFilter(this);
}

void TUpDown::Pas(int Sens)
{
    bool ok = false;
    const int valeur = FAssocie->text().toInt(&ok);
    // At Max 10, "10" plus one stays 10; empty or non-numeric text becomes Min, whichever arrow
    // was clicked.
    const int suivante = ok ? std::clamp(valeur + Sens, FMin, FMax) : FMin;
    FAssocie->setText(QString::number(suivante));
}

bool TUpDown::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Objet == FAssocie && Event->type() == QEvent::EnabledChange)
        setEnabled(FAssocie->isEnabled());
    return QWidget::eventFilter(Objet, Event);
}
