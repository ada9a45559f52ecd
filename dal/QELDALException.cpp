#include "dal/QELDALException.h"

namespace {

void Signaler(const QString &msg)
{
    if (msg.trimmed().isEmpty())
        return;
    // TODO(log): write msg to the error log (QELLog::Signaler) once the log is in base.
    Q_UNUSED(msg);
}

} // namespace

TQELDALException::TQELDALException(const QString &msg)
    : Exception(msg)
{
    Signaler(msg);
}
