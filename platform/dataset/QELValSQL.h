#pragma once

#include "base/Currency.h"
#include "base/DateSerial.h"
#include "platform/dataset/DataSetTypes.h"

#include <QString>

// Values written as SQL literals for the statements built by text: quoted texts, booleans, decimals with
// a point, dates and times, NULL for empty numbers. The dialect's own forms are the virtual operations;
// QELValSQLJet gives them for the application's dialect. Texts are read with FormatSettings(). Texts that
// are not what their type claims (a number, a boolean, a date) raise EConvertError, so that no literal
// carries anything but a value. No state; any thread.
class QELValSQL
{
public:
    virtual ~QELValSQL() = default;

    virtual QString Booleen(bool Valeur) const = 0;
    virtual QString Texte(const QString &Valeur) const = 0;
    virtual QString Reel(double Valeur) const = 0;
    virtual QString LaDate(TDateTime Valeur) const = 0;
    virtual QString Heure(TDateTime Valeur) const = 0;
    virtual QString DateHeure(TDateTime Valeur) const = 0;
    virtual QString DateHeure(const QString &Valeur) const = 0;

    // False for an empty text, "0" or "Faux"; true for anything else.
    QString Booleen(const QString &Valeur) const;
    QString Reel(const QString &Valeur) const;
    // The text read as a date by the short date mask.
    QString LaDate(const QString &Valeur) const;
    // The text read as a time of day, a date or both.
    QString Heure(const QString &Valeur) const;
    // By field type: texts, booleans, decimals (currency and BCD too), dates, times and date-times in
    // the dialect's forms; integers and amounts checked (empty gives NULL); blobs as X'..'; any other
    // type as a quoted text. A text that is not what its type claims raises EConvertError.
    QString Valeur(const QString &Texte, TFieldType TypeValeur) const;

    static QString BooleenFrancais(bool Valeur); // "VRAI" or "FAUX"
    static QString Monnaie(const Currency &Valeur);
    static QString Double(double Valeur);
    // The literal of a field value common to every dialect: texts in single quotes, NULL for empty
    // numbers, TRUE or FALSE, decimals with a point, DATESERIAL and TIMESERIAL, a quoted date-time,
    // X'..' for the bytes of a blob (one byte per character of its text).
    static QString ValeurChamp(TFieldType TypeChamp, const QString &Valeur);
};

// The application's dialect: texts in double quotes, TRUE and FALSE, DATESERIAL and TIMESERIAL.
class QELValSQLJet : public QELValSQL
{
public:
    using QELValSQL::Booleen;
    using QELValSQL::DateHeure;
    using QELValSQL::Heure;
    using QELValSQL::LaDate;
    using QELValSQL::Reel;

    QString Booleen(bool Valeur) const override;
    QString Texte(const QString &Valeur) const override;
    QString Reel(double Valeur) const override;
    QString LaDate(TDateTime Valeur) const override;
    QString Heure(TDateTime Valeur) const override;
    QString DateHeure(TDateTime Valeur) const override;
    QString DateHeure(const QString &Valeur) const override;

    static const QELValSQLJet &Instance();
};
