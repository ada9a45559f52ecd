#include "tests/support/Fichiers.h"

#include <gtest/gtest.h>

namespace TestSupport {

QString TexteCsv(const QByteArray &Octets)
{
    const QByteArray marque("\xEF\xBB\xBF");
    EXPECT_TRUE(Octets.startsWith(marque)) << "no byte-order mark: " << Octets.left(40).toStdString();
    return QString::fromUtf8(Octets.startsWith(marque) ? Octets.mid(marque.size()) : Octets);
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
