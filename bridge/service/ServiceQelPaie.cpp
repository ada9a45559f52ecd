#include "bridge/service/ServiceQelPaie.h"

using namespace Qt::StringLiterals;

TServiceQelPaieAbstrait::TServiceQelPaieAbstrait(TClientPrevisualisation *ClientPrevisualisation)
    : FClientPrevisualisation(ClientPrevisualisation)
{}

// The preview belongs to the report display, which frees it with the service; the client is the
// caller's.
TServiceQelPaieAbstrait::~TServiceQelPaieAbstrait() = default;

Exception TServiceQelPaieAbstrait::NonTrouve(const char16_t *Modele, qint64 Id)
{
    return Exception(QString::fromUtf16(Modele).replace(u"%d"_s, QString::number(Id)));
}

Exception TServiceQelPaieAbstrait::NonTrouve(const char16_t *Modele, const QString &Code)
{
    return Exception(QString::fromUtf16(Modele).replace(u"%s"_s, Code));
}
