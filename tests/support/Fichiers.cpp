/*
 * Reads back what a program wrote, as CSV bytes or through the pdftotext tool, and narrows PATH
 * for an object's life.
 */
#include "tests/support/Fichiers.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace TestSupport {

QString TexteCsv(const QByteArray &Octets)
{
    const QByteArray marque("\xEF\xBB\xBF");
    EXPECT_TRUE(Octets.startsWith(marque)) << "no byte-order mark: " << Octets.left(40).toStdString();
    // The expectation does not stop the test, so text without the mark is still returned, whole.
    return QString::fromUtf8(Octets.startsWith(marque) ? Octets.mid(marque.size()) : Octets);
}

QString TextePdf(const QString &Chemin, bool EnLignes)
{
    using namespace Qt::StringLiterals;
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s,
                    EnLignes ? QStringList{u"-layout"_s, Chemin, u"-"_s} : QStringList{Chemin, u"-"_s});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return u"<pdftotext a échoué : "_s + QString::fromUtf8(pdftotext.readAllStandardError()) + u">"_s;
    // Line breaks become single spaces too: with EnLignes the order of the rows stays, their line
    // ends do not.
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

TPathSeul::TPathSeul(const QString &Dossier)
    : FPath(qgetenv("PATH"))
{
    qputenv("PATH", Dossier.toLocal8Bit());
}

TPathSeul::~TPathSeul()
{
    qputenv("PATH", FPath);
}

} // namespace TestSupport
