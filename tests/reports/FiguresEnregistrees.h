#pragma once

// The recorded figures the cell-by-cell report tests compare with.
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace DonneesEditions {

using namespace Qt::StringLiterals;

// Compares what a test computed with its recorded file under tests/data/reports, line by line so that
// a difference names its case (the last "# " line) and line; QEL_ECRIRE_GOLDEN set records it instead.
inline void ComparerAuFichier(const QStringList &Lignes, const QString &Fichier)
{
    const QByteArray contenu = Lignes.join(u"\n"_s).toUtf8() + '\n';
    QFile golden(QStringLiteral(QEL_DONNEES_ESSAI) + u"/reports/"_s + Fichier);
    if (qEnvironmentVariableIsSet("QEL_ECRIRE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(contenu);
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QStringList attendues = QString::fromUtf8(golden.readAll()).split(u'\n');
    const QStringList obtenues = QString::fromUtf8(contenu).split(u'\n');
    QString cas;
    for (qsizetype i = 0; i < qMax(attendues.size(), obtenues.size()); ++i) {
        const QString a = attendues.value(i), o = obtenues.value(i);
        if (a.startsWith(u"# "_s))
            cas = a;
        EXPECT_EQ(o.toStdString(), a.toStdString()) << cas.toStdString() << ", line " << i + 1;
        if (a != o)
            break;
    }
}

} // namespace DonneesEditions
