// The DSN entity assembly: the record types, generated from the records' descriptor table.
#include "bridge/service/proxies/QelDsnEntitesComposant.h"

QEL_ASSEMBLY_NET(NET::QelDsn::Entites::Composant::EnregistrerTypes)
