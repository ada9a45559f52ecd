#pragma once

// Answers the windows a command shows modally, for tests that run commands under the offscreen
// application.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace BoitesEssai {

// Clicks the button captioned Bouton in the next message box; Texte gets the box's text.
inline void RepondreBoite(const QString &Bouton, QString *Texte = nullptr)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Bouton, Texte] {
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!boite)
            return;
        if (Texte)
            *Texte = boite->text();
        for (QAbstractButton *b : boite->buttons())
            if (b->text() == Bouton)
                b->click();
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

} // namespace BoitesEssai
