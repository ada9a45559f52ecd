/*
 * Command-line front end of the proxy generator: it reads one table below the source root, has the
 * library parse it and writes a header and source pair below the output root. Imported tables are
 * read through a callback that resolves their paths against the same source root. A failure thrown
 * on the way ends as one line on stderr and exit code 1, and a wrong command line as the usage
 * text and exit code 2.
 */
#include "platform/dotnet/generator/Generateur.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace Qt::StringLiterals;

// qel_proxygen <source root> <table, from the source root> <output root> [--composant]
// Writes <output root>/<table folder>/<Name>.h and .cpp (the proxies), or <Name>Composant.h and .cpp
// (the component side's records). A file is rewritten only when its text changes.
namespace {

QString LireFichier(const QString &Chemin)
{
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw Generateur::EGenerateur(u"%1 : lecture impossible"_s.arg(Chemin).toStdString());
    return QString::fromUtf8(fichier.readAll());
}

void EcrireSiChange(const QString &Chemin, const QString &Texte)
{
    const QByteArray octets = Texte.toUtf8();
    QFile existant(Chemin);
    // A file that is missing or cannot be opened fails this test and is written below. An equal
    // file is left alone and keeps its modification time.
    if (existant.open(QIODevice::ReadOnly) && existant.readAll() == octets)
        return;
    existant.close();
    QDir().mkpath(QFileInfo(Chemin).path());
    QFile fichier(Chemin);
    // A short write counts as a failure too, not just a file that cannot be opened.
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) || fichier.write(octets) != octets.size())
        throw Generateur::EGenerateur(u"%1 : écriture impossible"_s.arg(Chemin).toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4 || arguments.size() > 5 ||
        (arguments.size() == 5 && arguments[4] != u"--composant")) {
        std::fputs("usage: qel_proxygen <source root> <table> <output root> [--composant]\n", stderr);
        return 2;
    }
    const QString racine = arguments[1];
    const QString table = arguments[2];
    const QString sortie = arguments[3];
    try {
        const Generateur::TTable lue =
            Generateur::Lire(LireFichier(racine + u'/' + table), table,
                             [&](const QString &Import) { return LireFichier(racine + u'/' + Import); });
        // Dropping the two characters of ".h" leaves a stem for both modes:
        // platform/dotnet/Systeme.h gives platform/dotnet/Systeme, then Systeme.cpp or
        // SystemeComposant.cpp.
        const QString base = sortie + u'/' + lue.Inclusion.chopped(2);
        if (arguments.size() == 5) {
            const Generateur::TSource source = Generateur::Composant(lue);
            EcrireSiChange(base + u"Composant.h"_s, source.Entete);
            EcrireSiChange(base + u"Composant.cpp"_s, source.Corps);
        } else {
            const Generateur::TSource source = Generateur::Proxies(lue);
            EcrireSiChange(base + u".h"_s, source.Entete);
            EcrireSiChange(base + u".cpp"_s, source.Corps);
        }
    } catch (const std::exception &erreur) {
        std::fprintf(stderr, "qel_proxygen: %s\n", erreur.what());
        return 1;
    }
    return 0;
}
