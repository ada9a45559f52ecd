// A small program started by the tests: runs the base library's start-up as main does, traces one line,
// then prints the log file's path and the forced colour.
#include "base/Demarrage.h"
#include "base/Exception.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "base/QelGestionFichier.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    try {
        QELParametre::Initialiser(arguments.mid(1));
        TQelGestionFichier::Initialiser(arguments);
        InitialiserDemarrage();
        QELLog::Ecrire(u"Essai.Main"_s, u"ligne de trace"_s);
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.ClassName()), qPrintable(e.Message()));
        return 1;
    }
    std::printf("%s\n%d\n", qPrintable(QELLog::ObtenirNomFichierErreurEnCours()), CouleurForcee());
    return 0;
}
