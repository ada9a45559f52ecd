/*
 * Describes the payroll entity class as a child of TEntiteId, with no properties added.
 */
#include "model/base/EntiteQelPaie.h"

using namespace Qt::StringLiterals;

const TClasseEntite &TEntiteQelPaie::ClasseStatique()
{
    static const TClasseEntite classe(u"TEntiteQelPaie"_s, &TEntiteId::ClasseStatique(),
                                      []() -> TEntiteBase * { return new TEntiteQelPaie; }, {});
    return classe;
}
