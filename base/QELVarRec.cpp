/*
 * Turns one QVariant into text by its stored type. Currency, integers and the basic types are
 * handled here; other values that are null or convertible to text go to QELVariant, and the rest
 * raise EQELException.
 */
#include "base/QELVarRec.h"

#include "base/CodePages.h"
#include "base/Conversions.h"
#include "base/Currency.h"
#include "base/QELException.h"
#include "base/QELVariant.h"

using namespace Qt::StringLiterals;

namespace QELVarRec {

QString ConvertirEnChaine(const QVariant &value)
{
    const int type = value.typeId();
    // Currency is a registered type whose id is known only at run time, so it cannot be a case
    // label below.
    if (type == qMetaTypeId<Currency>())
        return value.value<Currency>().ToString();
    if (Conversions::EstEntier(value))
        return value.toString();
    switch (type) {
    case QMetaType::Bool:
        return value.toBool() ? u"VRAI"_s : u"FAUX"_s;
    case QMetaType::QChar:
        return QString(value.toChar());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        // Bytes are read as ANSI text, not as UTF-8.
        return CodePage::FromAnsi(value.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        return Conversions::FloatToStr(value.toDouble());
    default:
        break;
    }
    const QMetaType meta = value.metaType();
    // Pointers are tested separately because a null pointer also makes isNull true and would
    // otherwise pass as an empty value.
    const bool pointeur = meta.flags() & (QMetaType::IsPointer | QMetaType::PointerToQObject);
    // An invalid variant counts as a value and is left to QELVariant.
    const bool variant = !value.isValid() || value.isNull() || value.canConvert<QString>() ||
                         type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime;
    if (pointeur || !variant)
        throw EQELException(u"QELVarRec.ConvertirEnChaine()"_s,
                            u"Type de paramêtre pour l'array de constantes non géré !"_s, 0);
    return QELVariant::ConvertirEnChaine(value);
}

} // namespace QELVarRec
