#include "tests/support/TestSupport.h"

#include <QDir>

namespace TestSupport {

namespace {
QString gDossier;
}

void DefinirDossierProcessus(const QString &dossier)
{
    gDossier = dossier;
}

QString ProcessFolder()
{
    return gDossier;
}

QString DataFile(const QString &relativePath)
{
    return QDir(QStringLiteral(QEL_TEST_DATA_DIR)).filePath(relativePath);
}

} // namespace TestSupport
