#include "dal/QELDALException.h"

#include "base/QELLog.h"

TQELDALException::TQELDALException(const QString &msg, int helpContext)
    : Exception(msg)
    , FHelpContext(helpContext)
{
    if (msg.trimmed().isEmpty())
        return;
    try {
        QELLog::Signaler(msg);
    } catch (const std::exception &) {
        // The error being built must reach its caller even when the log cannot take its line.
    }
}
