/*
 * Gives each exception its call stack and its texts: both constructors capture the return
 * addresses at once, while the stack still shows where the error arose, and what() converts the
 * message to UTF-8 only when asked.
 */
#include "base/Exception.h"

#include <execinfo.h>

namespace {

constexpr int kMaxFrames = 64;

QList<quintptr> CapturerPile()
{
    // One more frame than kept: the capture's own frame is skipped.
    void *frames[kMaxFrames + 1] = {};
    const int n = backtrace(frames, kMaxFrames + 1);
    QList<quintptr> pile;
    pile.reserve(n > 0 ? n - 1 : 0);
    for (int i = 1; i < n && pile.size() < kMaxFrames; ++i)
        pile.append(reinterpret_cast<quintptr>(frames[i]));
    return pile;
}

} // namespace

Exception::Exception()
    : FPile(CapturerPile())
{}

Exception::Exception(const QString &message)
    : FMessage(message)
    , FPile(CapturerPile())
{}

Exception::~Exception() = default;

void Exception::SetMessage(const QString &message)
{
    FMessage = message;
    // Empties the cache so that what() converts the new message; a pointer it returned earlier
    // must no longer be used.
    FWhat.clear();
}

const char *Exception::what() const noexcept
{
    if (FWhat.isEmpty())
        FWhat = FMessage.toUtf8();
    return FWhat.constData();
}

QString Exception::StackTrace() const
{
    QString texte;
    for (quintptr adresse : FPile) {
        if (adresse == 0)
            break;
        // Pads to at least eight digits: 0x4a1b2c gives "$004A1B2C", and a longer address is
        // written in full.
        texte += QStringLiteral("$%1\r\n").arg(adresse, 8, 16, QLatin1Char('0')).toUpper();
    }
    return texte;
}
