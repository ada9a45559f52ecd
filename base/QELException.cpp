/*
 * Composes the text of EQELException and reads the class name and message of other exceptions. The
 * constructors that complete an object store function, details and code, then call Construire to
 * build the message from them. The wrapping ones first flatten the caught exception into the
 * details through TexteEnveloppe, so its text is kept but not the object itself.
 */
#include "base/QELException.h"

#include "base/Conversions.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

QString TexteEnveloppe(const QString &details, const std::exception &e, bool masquerClasse)
{
    QString texte = MessageException(e);
    if (!masquerClasse)
        texte = u'[' + NomClasseException(e) + u']' + texte;
    // With empty details, as the shorter wrapping constructor passes, the result still starts with
    // the line feed: a std::runtime_error "disk" gives a line feed, two blanks and
    // "[std::runtime_error]disk".
    return details + u"\n  "_s + texte;
}

} // namespace

QString NomClasseException(const std::exception &e)
{
    if (const auto *qel = dynamic_cast<const Exception *>(&e))
        return qel->ClassName();
    const char *brut = typeid(e).name();
    int statut = 0;
    // __cxa_demangle returns a buffer from malloc, so the deleter must be std::free. When it
    // fails, the raw type name is returned instead.
    std::unique_ptr<char, void (*)(void *)> nom(abi::__cxa_demangle(brut, nullptr, nullptr, &statut),
                                                std::free);
    return QString::fromUtf8(statut == 0 && nom ? nom.get() : brut);
}

QString MessageException(const std::exception &e)
{
    if (const auto *qel = dynamic_cast<const Exception *>(&e))
        return qel->Message();
    return QString::fromUtf8(e.what());
}

EQELException::EQELException(const QString &fonction, const QString &details, quint16 code)
    : FDetails(details)
    , FFonction(fonction)
    , FCode(code)
{
    Construire();
}

EQELException::EQELException(const QString &fonction, const std::exception &e, bool masquerClasse,
                             quint16 code)
    : EQELException(fonction, QString(), e, masquerClasse, code)
{}

EQELException::EQELException(const QString &fonction, const QString &details, const std::exception &e,
                             bool masquerClasse, quint16 code)
    : FDetails(TexteEnveloppe(details, e, masquerClasse))
    , FFonction(fonction)
    , FCode(code)
{
    Construire();
}

EQELException EQELException::CreateFmt(const QString &fonction, const QString &details,
                                       const QVariantList &args, quint16 code)
{
    return EQELException(fonction, Conversions::Format(details, args), code);
}

EQELException::EQELException(const QString &message)
{
    Q_UNUSED(message);
    throw Exception(u"EQELException.Create(Msg) : Cette méthode ne doit jamais être utilisée !"_s);
}

void EQELException::CreateFmt(const QString &message, const QVariantList &args)
{
    Q_UNUSED(message);
    Q_UNUSED(args);
    throw Exception(u"EQELException.Create(Msg, Args) : Cette méthode ne doit jamais être utilisée !"_s);
}

// Reads the three fields, so it must run after they are initialised.
void EQELException::Construire()
{
    if (FCode != 0)
        SetMessage(FFonction + u" ("_s + QString::number(FCode) + u')' + SeparateurException + FDetails);
    else
        SetMessage(FFonction + SeparateurException + FDetails);
}
