#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Writes a small fixture file into a test's folder and gives its path.
inline QString EcrireFichierEssai(const QDir &Dossier, const QString &Nom, const QByteArray &Contenu)
{
    const QString chemin = Dossier.filePath(Nom);
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Contenu);
    return chemin;
}
