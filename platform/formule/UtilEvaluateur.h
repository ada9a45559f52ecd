#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <span>

// One character replaced by another (TUtilEvaluateur::Remplacer).
struct TRemplacementCaractere
{
    QChar Ancien;
    QChar Nouveau;
};

// An operator as written in a formula and the one-character code the evaluator works with.
struct TEnregConvert
{
    const char16_t *Long;
    char16_t Court;
};

// The helpers of the formula evaluator: the operator table and the replacement of written
// operators by their codes.
namespace TUtilEvaluateur {

// The written operators in the order they are replaced ("@XOU" before "@OU").
extern const std::array<TEnregConvert, 19> Operateurs;

// Cuts T at each double quote into pieces alternately outside and inside quotes (an unclosed quote
// opens a last inside piece). Outside pieces are upper-cased and their written operators replaced
// by their codes; inside pieces keep their case, with "(" and ")" turned into the characters 20 and
// 21, "[" and "]" into "#22" and "#23", and are put back between two double quotes.
QString RemplacerOperateursArobase(const QString &T);

// Whether S begins with Prefix, case counting; false when S is shorter.
bool CommencePar(const QString &S, const QString &Prefix);

// Each character of S equal to the Ancien of an entry becomes that entry's Nouveau (first matching
// entry wins); other characters stay.
QString Remplacer(const QString &S, std::span<const TRemplacementCaractere> Replacements);
QString Remplacer(const QString &S, QChar Ancien, QChar Nouveau);

} // namespace TUtilEvaluateur
