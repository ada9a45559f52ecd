#pragma once

#include "base/Exception.h"

#include <QVariantList>

// Separates the failing function (and its code) from the details in every EQELException message.
inline const QString SeparateurException = QStringLiteral(" : ");

// The exception the program's own code raises for every failure it detects itself. It names the
// failing function ("TQELTable.Lire()"), a code (0: none) and a detail text, and builds its message
// from the three once: "F (12) : D", or "F : D" when the code is 0.
class EQELException : public Exception
{
public:
    EQELException(const QString &fonction, const QString &details, quint16 code = 0);
    // Wraps another exception: the details become `details`, a line feed, two blanks and the caught
    // message, preceded by "[" + its class name + "]" unless masquerClasse.
    EQELException(const QString &fonction, const std::exception &e, bool masquerClasse, quint16 code = 0);
    EQELException(const QString &fonction, const QString &details, const std::exception &e,
                  bool masquerClasse, quint16 code = 0);

    // The details are `details` used as a format with args (Conversions::Format).
    static EQELException CreateFmt(const QString &fonction, const QString &details, const QVariantList &args,
                                   quint16 code = 0);

    // A message alone names no function: these forms always raise a plain Exception instead of
    // building an object.
    explicit EQELException(const QString &message);
    [[noreturn]] static void CreateFmt(const QString &message, const QVariantList &args);

    QString ClassName() const override { return QStringLiteral("EQELException"); }
    const QString &Details() const { return FDetails; }
    const QString &Fonction() const { return FFonction; }
    quint16 Code() const { return FCode; }

private:
    void Construire();

    QString FDetails;
    QString FFonction;
    quint16 FCode = 0;
};

// The class name of any caught exception: ours by ClassName(), others by their demangled type.
QString NomClasseException(const std::exception &e);
// The message of any caught exception.
QString MessageException(const std::exception &e);
