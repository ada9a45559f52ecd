#pragma once

#include <QString>

// Check keys of French identifiers, computed on decimal digit strings (up to 255 digits, so that
// no number overflows): the social-security number (NIR) key, the ISO 7064 MOD 97-10 check digits
// of IBANs and creditor identifiers, the French IBAN of a domestic account and the RIB key.
namespace TNumeroSecu {

// The remainder of the decimal number N divided by Diviseur, by long division. Raises ERangeError
// beyond 255 characters and EConvertError for a character that is not a digit.
quint8 _Mod(const QString &N, quint8 Diviseur);

// The NIR key (1 to 97): departments "2A" and "2B" count as 19 and 18, the number is completed
// with zeros to 13 digits. 0 for a blank number; EConvertError for any other non-digit.
int CalculCleSecu(const QString &NumSecu);

// The number in groups of 1, 2, 2, 2, 3 and 3 digits, then a blank and the key on two digits;
// with Cle = -1, the trailing blank only.
QString FormaterNumeroSecu(const QString &NumSecu, int Cle);

} // namespace TNumeroSecu

// The two ISO 7064 MOD 97-10 check digits of Texte, upper-case letters counting A = 10 ... Z = 35;
// empty for an empty text. Raises Exception "Calcul de clé ISO 7064 impossible (...) !" for
// anything else than digits and upper-case letters, or a text too long.
QString CalculerCleISO7064(const QString &Texte);

// The French IBAN of a domestic account: "FR", the check digits, then the 23 characters of the
// BBAN. Empty when any part is empty.
QString CalculerIBAN(const QString &Banque, const QString &Guichet, const QString &Compte,
                     const QString &CleRIB);

// The two-digit RIB key, letters of the account counting by the RIB table (A, J = 1 ... I, R, Z = 9).
// Empty when any part is empty; raises Exception with the three parts in its message for a
// character that is not allowed.
QString CalculerCleRIB(const QString &Banque, const QString &Guichet, const QString &Compte);
