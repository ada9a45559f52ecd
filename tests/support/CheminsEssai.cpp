#include "tests/support/CheminsEssai.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

struct TCheminsProgramme
{
    QString Fichier;
    bool Lu = false;
    QHash<QByteArray, QString> Valeurs;
};

// Read once: fixtures ask for their paths at every test, some of them from static initialisation.
const TCheminsProgramme &CheminsProgramme()
{
    static const TCheminsProgramme chemins = [] {
        TCheminsProgramme c;
        // Before the application object exists (a path kept in a static), the kernel names the program.
        const QString programme = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                               : QFile::symLinkTarget(u"/proc/self/exe"_s);
        c.Fichier = programme + u".chemins"_s;
        QFile f(c.Fichier);
        c.Lu = f.open(QIODevice::ReadOnly);
        while (c.Lu && !f.atEnd()) {
            const QByteArray ligne = f.readLine().trimmed();
            if (const qsizetype egal = ligne.indexOf('='); egal > 0)
                c.Valeurs.insert(ligne.left(egal), QString::fromUtf8(ligne.mid(egal + 1)));
        }
        return c;
    }();
    return chemins;
}

// Straight to the error output: a test may have taken Qt's messages over to check them.
[[noreturn]] void Arreter(const QString &Message)
{
    std::fprintf(stderr, "%s\n", Message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace

QString CheminEssai(const char *Cle)
{
    const TCheminsProgramme &c = CheminsProgramme();
    if (!c.Lu)
        Arreter(u"CheminEssai(%1): %2 cannot be read; the build writes it beside each program that "
                "qel_test_paths (tests/CMakeLists.txt) declares"_s.arg(QString::fromLatin1(Cle), c.Fichier));
    const auto valeur = c.Valeurs.constFind(QByteArray(Cle));
    if (valeur == c.Valeurs.cend())
        Arreter(u"CheminEssai(%1): no such key in %2; declare it for this program with "
                "qel_test_paths(<program> %1 <path>) in its CMakeLists.txt"_s.arg(QString::fromLatin1(Cle),
                                                                                  c.Fichier));
    return *valeur;
}
