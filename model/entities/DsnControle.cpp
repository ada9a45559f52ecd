/*
 * Converts the enumerations of the control entities to and from the text in which they travel.
 * Reading is strict and raises on unsuitable text, while writing has no error path.
 */
#include "model/entities/DsnControle.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TDsnControle)
QEL_DEFINIR_ENTITE(TCodeTypePers)
QEL_DEFINIR_ENTITE(TResultatCtrl)

TNatureControle StringToNatureControle(const QString &Texte)
{
    // The size counts UTF-16 units, so an empty text and a character that needs a surrogate pair
    // both raise.
    if (Texte.size() != 1)
        throw Exception(u"\"%1\" n'est pas une nature correcte"_s.arg(Texte));
    return static_cast<TNatureControle>(Texte.at(0).unicode());
}

QString NatureControleToString(TNatureControle Nature)
{
    return QString(QChar(char16_t(Nature)));
}

namespace {

struct TCodeFormatCtp
{
    TCodeTypePers::TFormatCtp Format;
    QStringView Code;
};

constexpr TCodeFormatCtp CodesFormatCtp[] = {
    {TCodeTypePers::Reduction, u"DED"},  {TCodeTypePers::Exoneration, u"EXO"},
    {TCodeTypePers::Cotisation, u"000"}, {TCodeTypePers::MontantDansAssiette, u"MDA"},
    {TCodeTypePers::Cloture, u"CLO"},
};

} // namespace

TCodeTypePers::TFormatCtp StringToFormatCtp(const QString &Texte)
{
    const QString code = Texte.toUpper();
    for (const TCodeFormatCtp &c : CodesFormatCtp)
        if (c.Code == code)
            return c.Format;
    throw Exception(u"\"%1\" n'est pas un format de code type personnel correct"_s.arg(Texte));
}

QString FormatCtpToString(TCodeTypePers::TFormatCtp Format)
{
    for (const TCodeFormatCtp &c : CodesFormatCtp)
        if (c.Format == Format)
            return c.Code.toString();
    // Reached by a format without a row in the table: a new member left out of it would be written
    // as "000" and read back as Cotisation.
    return u"000"_s;
}

QString TCodeTypePers::LibAffichage() const
{
    return Code() + u" - "_s + Libelle();
}
