// Amount and number texts: the display formats of every kind, custom masks, currency texts, the
// platform's number conversions, the fields' conversions and amounts in words.
#include "FuzzSupport.h"

#include "base/Conversions.h"
#include "base/Currency.h"
#include "base/QELFormater.h"
#include "base/UtilsGeneraux.h"
#include "platform/dataset/Field.h"

using FuzzSupport::Essayer;

// Each conversion runs in its own guard, so a text that one refuses still reaches the others.
// Rounding, durations and amounts in words need a number and run only when the text parses as one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texte = FuzzSupport::Texte(data, size);
    // Casting the counter back to the enumeration relies on the kinds being consecutive between
    // these two bounds.
    for (int fmt = atcAlphaNum; fmt <= atc5Decimales; ++fmt)
        Essayer([&] { QELFormater::Chaine(texte, TQELTypeChamp(fmt)); });
    Essayer([&] { QELFormater::ChainePersonnalisee(texte); });
    Essayer([&] { Currency::FromString(texte); });
    Essayer([&] { Conversions::StrToInt64(texte); });
    Essayer([&] { ConvertirChaineEnEntierArrondi(texte); });
    Essayer([&] { ConvertirEnEntierStrict(texte); });
    // Initialised because the field conversions further down use it even when the text is not a
    // number.
    double nombre = 0;
    if (Conversions::TryStrToFloat(texte, nombre)) {
        for (int fmt = atcAlphaNum; fmt <= atc5Decimales; ++fmt)
            Essayer([&] { QELFormater::Nombre(nombre, TQELTypeChamp(fmt)); });
        Essayer([&] { QELFormater::Arrondi(nombre); });
        Essayer([&] { QELFormater::ArrondiMonnetaire(nombre); });
        Essayer([&] { QELFormater::ArrondiSuperieur(nombre); });
        Essayer([&] { QELFormater::ArrondiDefaut(nombre); });
        Essayer([&] {
            int annee = 0, mois = 0;
            QELFormater::ConvertirDureeEnAnneeMois(nombre, annee, mois);
        });
        // The conversion to Currency sits inside the guard too, so a number it refuses ends only
        // this step.
        Essayer([&] {
            MontantEnLettres(QStringLiteral("euros"), QStringLiteral("centimes"),
                             Currency::FromDouble(nombre));
        });
    }
    for (TFieldType type : {ftSmallint, ftInteger, ftWord, ftLargeint, ftBoolean, ftFloat, ftCurrency, ftBCD,
                            ftDate, ftTime, ftDateTime}) {
        Essayer([&] { FieldConvert::ToStorage(QVariant(texte), type); });
        Essayer([&] { FieldConvert::ToStorage(QVariant(nombre), type); });
        // The remainder keeps the shift between 0 and 63, and shifting unsigned drops the
        // overflowing bits. With 62 characters and a size of 62, 63 << 62 keeps two bits and
        // becomes -4611686018427387904; small sizes give small positive values.
        Essayer([&] {
            FieldConvert::ToStorage(QVariant(qint64(quint64(texte.size() + 1) << (size % 64))), type);
        });
    }
    // The text as a format string of the "array of const" formatter.
    Essayer([&] { Conversions::Format(texte, {QVariant(42), QVariant(nombre), QVariant(texte)}); });
    return 0;
}
