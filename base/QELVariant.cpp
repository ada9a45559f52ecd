/*
 * Turns a variant into text by testing its type in a fixed order: null, Currency, the built-in
 * types that need their own format, and last Qt's own string conversion.
 */
#include "base/QELVariant.h"

#include "base/Conversions.h"
#include "base/Currency.h"
#include "base/DateSerial.h"
#include "base/Exception.h"

using namespace Qt::StringLiterals;

namespace QELVariant {

QString ConvertirEnChaine(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    const int type = v.typeId();
    // A registered type gets its id at run time, so Currency cannot be a case label and is tested
    // ahead of the switch.
    if (type == qMetaTypeId<Currency>())
        return v.value<Currency>().ToString();
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Conversions::FloatToStr(v.toDouble());
    case QMetaType::QDate:
        return Conversions::DateTimeToStr(DateSerial::FromQDate(v.toDate()));
    case QMetaType::QDateTime:
        return Conversions::DateTimeToStr(DateSerial::FromQDateTime(v.toDateTime()));
    case QMetaType::QTime:
        return Conversions::DateTimeToStr(DateSerial::FromQTime(v.toTime()));
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    default:
        break;
    }
    const QMetaType meta = v.metaType();
    const bool pointeur = meta.flags() & (QMetaType::IsPointer | QMetaType::PointerToQObject);
    // A pointer is refused by its flags even if Qt could convert it, so no address or object ends
    // up as text.
    if (pointeur || !v.canConvert<QString>())
        throw EConvertError(u"Impossible de convertir un variant de type (%1) en type (String)"_s.arg(
            QString::fromLatin1(meta.name())));
    return v.toString();
}

} // namespace QELVariant
