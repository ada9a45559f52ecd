#pragma once

#include "base/Exception.h"

// The one exception of the data access layer. Building it writes its message to the error log, so
// every refusal of the layer is logged once, even when a caller catches and ignores it; the layer
// also builds one without raising it to log a message.
class TQELDALException : public Exception
{
public:
    explicit TQELDALException(const QString &msg, int helpContext = 0);
    QString ClassName() const override { return QStringLiteral("TQELDALException"); }
    // The help topic the message refers to; 12 when the user chose to close the application after
    // a failed opening of the web service.
    int HelpContext() const { return FHelpContext; }

private:
    int FHelpContext = 0;
};
