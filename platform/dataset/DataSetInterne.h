#pragma once

// What the dataset's source files share and nothing outside them uses.

#include "platform/dataset/DataSetTypes.h"

#include <QString>

struct TDataRecord;

namespace DataSetInterne {

inline const QString ClosedMessage =
    QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données fermé");
inline const QString OpenMessage =
    QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données ouvert");

// Sets a temporary state (filter, calculation) without telling anyone, and puts it back.
class TTempState
{
public:
    TTempState(TDataSetState &state, TDataRecord *&context, TDataSetState temp, TDataRecord *record)
        : FState(state)
        , FContext(context)
        , FSavedState(state)
        , FSavedContext(context)
    {
        FState = temp;
        FContext = record;
    }
    ~TTempState()
    {
        FState = FSavedState;
        FContext = FSavedContext;
    }
    TTempState(const TTempState &) = delete;
    TTempState &operator=(const TTempState &) = delete;

private:
    TDataSetState &FState;
    TDataRecord *&FContext;
    TDataSetState FSavedState;
    TDataRecord *FSavedContext;
};

} // namespace DataSetInterne
