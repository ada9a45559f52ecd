/*
 * Turns return addresses into readable lines by asking the dynamic linker which module and symbol
 * hold each one. Texte calls Symbole per address, and Symbole adds whatever details dladdr
 * supplies, so a partial answer still yields a line.
 */
#include "base/StackSymbols.h"

#include <QFileInfo>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace StackSymbols {

namespace {

QString Hexa(quintptr valeur, int largeur)
{
    // The width is a minimum: 1A2B becomes 00001A2B, while a longer 64-bit address keeps all its
    // digits.
    return QString::number(valeur, 16).toUpper().rightJustified(largeur, u'0');
}

QString Demangler(const char *nom)
{
    int statut = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void *)> clair(abi::__cxa_demangle(nom, nullptr, nullptr, &statut),
                                                  std::free);
    return QString::fromUtf8(statut == 0 && clair ? clair.get() : nom);
}

} // namespace

QString Symbole(quintptr adresse)
{
    QString texte = u'$' + Hexa(adresse, 8);
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(adresse), &info) == 0)
        return texte;
    const QString module =
        info.dli_fname ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName() : QString();
    if (info.dli_sname && info.dli_saddr) {
        texte += u' ' + Demangler(info.dli_sname) + u" + $"_s +
                 Hexa(adresse - reinterpret_cast<quintptr>(info.dli_saddr), 1);
    } else if (info.dli_fbase) {
        texte += u" + $"_s + Hexa(adresse - reinterpret_cast<quintptr>(info.dli_fbase), 1);
    }
    if (!module.isEmpty())
        texte += u" ("_s + module + u')';
    return texte;
}

QString Texte(const QList<quintptr> &adresses)
{
    QString texte;
    for (quintptr adresse : adresses) {
        // A zero address ends the list; anything after it is ignored.
        if (adresse == 0)
            break;
        texte += Symbole(adresse) + u"\r\n"_s;
    }
    return texte;
}

} // namespace StackSymbols
