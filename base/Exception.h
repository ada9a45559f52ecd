#pragma once

#include <QList>
#include <QString>
#include <exception>

// The root of every exception the program raises: a message text and a class name, as the
// system's error texts quote both ("[EConvertError] ...").
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);
    ~Exception() override;

    const QString &Message() const { return FMessage; }
    // Lengthens or replaces the message of an exception caught on its way, before it is raised on
    // with `throw;` (its class stays the same).
    void SetMessage(const QString &message);
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char *what() const noexcept override;

    // Return addresses captured when the exception was built (at most 64, innermost first).
    const QList<quintptr> &StackAddresses() const { return FPile; }
    // One "$XXXXXXXX" line (CR LF ended) per captured address, as the error reports show them.
    QString StackTrace() const;

protected:
    // For subclasses that can only build their message after their own fields are set.
    Exception();

private:
    QString FMessage;
    mutable QByteArray FWhat;
    QList<quintptr> FPile;
};

// Declares an exception class whose only content is its message.
#define QEL_DECLARE_EXCEPTION(Name, Base)                                                                    \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
        QString ClassName() const override { return QStringLiteral(#Name); }                                 \
    }

// The platform's exceptions that the system's texts name.
QEL_DECLARE_EXCEPTION(EConvertError, Exception);
QEL_DECLARE_EXCEPTION(EAbort, Exception);
QEL_DECLARE_EXCEPTION(EInOutError, Exception);
QEL_DECLARE_EXCEPTION(EFOpenError, Exception);
QEL_DECLARE_EXCEPTION(EFCreateError, Exception);
QEL_DECLARE_EXCEPTION(EDatabaseError, Exception);
QEL_DECLARE_EXCEPTION(EListError, Exception);
QEL_DECLARE_EXCEPTION(ERangeError, Exception);
QEL_DECLARE_EXCEPTION(EInvalidOperation, Exception);
QEL_DECLARE_EXCEPTION(EMathError, Exception);
QEL_DECLARE_EXCEPTION(EZeroDivide, EMathError);
QEL_DECLARE_EXCEPTION(EOverflow, EMathError);
QEL_DECLARE_EXCEPTION(EInvalidOp, EMathError);
QEL_DECLARE_EXCEPTION(EInvalidArgument, EMathError);
// A failed call of an operating-system or system-library service (key store, cipher, ...).
QEL_DECLARE_EXCEPTION(EOSError, Exception);
QEL_DECLARE_EXCEPTION(EIntOverflow, Exception);
QEL_DECLARE_EXCEPTION(EArgumentException, Exception);
QEL_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);
QEL_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
