/*
 * Evaluates formulas held as text, from a single expression to a script of statements separated by
 * ";" with variables, labels, jumps and conditional blocks. Calculer consumes a working copy of
 * the script from the front and hands expressions to EvaluerExpression, which translates the text,
 * sets priorities with parentheses and folds the innermost groups into number text until one value
 * is left. LigneEnCours carries the current statement into error messages, and AllerA carries a
 * jump request from an expression or statement back to the script loop. A conditional block is
 * rewritten as labels and jumps, then run by a nested evaluator.
 */
#include "platform/formule/Evaluateur.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/QELFormater.h"
#include "base/QELLog.h"
#include "platform/formule/UtilEvaluateur.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString CRLF = u"\r\n"_s;

// Characters standing for "-" inside square brackets while priorities are set, and for "(" and ")"
// written inside double quotes.
constexpr char16_t MoinsCrochet = 19;
constexpr char16_t ParentheseOuverteGuillemets = 20;
constexpr char16_t ParentheseFermeeGuillemets = 21;

// An operator added to TUtilEvaluateur::Operateurs is recognised here at once, but Appliquer needs
// a case for its code as well, or evaluation ends in the conversion error of its default branch.
bool EstCode(char16_t c)
{
    for (const TEnregConvert &op : TUtilEvaluateur::Operateurs)
        if (op.Court == c)
            return true;
    return false;
}

bool EstOperateur(QChar c)
{
    const char16_t u = c.unicode();
    switch (u) {
    case u'&':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'<':
    case u'=':
    case u'>':
    case u'^':
    case u'|':
        return true;
    default:
        return EstCode(u);
    }
}

// Parentheser puts parentheses around these. They have no ranking among themselves:
// multiplication, power, comparisons and logical operators stand on one level, above "+" and "-".
bool EstOperateurPrioritaire(QChar c)
{
    return EstOperateur(c) && c != u'+' && c != u'-';
}

// Codes that take a single operand, on their right; Appliquer ignores the running value for them.
// A new code of this sort has to be listed here, or Parentheser would enclose it with whatever
// stands on its left.
bool EstFonction(QChar c)
{
    switch (c.unicode()) {
    case 2:
    case 6:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 24:
    case 27:
        return true;
    default:
        return false;
    }
}

// The platform's Trim and TrimLeft: blanks and control characters.
QString Rogner(const QString &s)
{
    qsizetype debut = 0, fin = s.size();
    while (debut < fin && s.at(debut).unicode() <= u' ')
        ++debut;
    while (fin > debut && s.at(fin - 1).unicode() <= u' ')
        --fin;
    return s.mid(debut, fin - debut);
}

QString RognerGauche(const QString &s)
{
    qsizetype debut = 0;
    while (debut < s.size() && s.at(debut).unicode() <= u' ')
        ++debut;
    return s.mid(debut);
}

// The value of NAME in "NAME=value" lines, names compared without regard to case.
QString ValeurVariable(const QStringList &variables, const QString &nom)
{
    // The first matching line wins. A missing name and a name with an empty value both give an
    // empty string, which ResoudreOperande takes as unknown.
    for (const QString &ligne : variables) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0 && ligne.left(egal).compare(nom, Qt::CaseInsensitive) == 0)
            return ligne.mid(egal + 1);
    }
    return QString();
}

void EcrireVariable(QStringList &variables, const QString &nom, const QString &valeur)
{
    // Rewrites the same line that ValeurVariable would find, so the next read sees the new value;
    // a new name goes to the end of the list.
    for (QString &ligne : variables) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0 && ligne.left(egal).compare(nom, Qt::CaseInsensitive) == 0) {
            ligne = nom + u'=' + valeur;
            return;
        }
    }
    variables.append(nom + u'=' + valeur);
}

// The integer part for the bitwise operators; a value past the 64-bit range has none.
qint64 PartieEntiere(double v)
{
    const double t = std::trunc(v);
    // The negated test also refuses NaN, for which both comparisons are false. The upper bound is
    // excluded because 2^63 does not fit in a qint64, while -2^63 does.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        throw EInvalidOp(u"Opération en virgule flottante incorrecte"_s);
    return qint64(t);
}

// The 32-bit integer @DIV and @MOD work on.
qint32 Entier32(double v)
{
    const double t = std::trunc(v);
    // The check has to come before the cast, which is undefined for a value outside the range.
    // Here the upper bound is included, as a double holds 2147483647 exactly.
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        throw ERangeError(u"Erreur de vérification d'étendue"_s);
    return qint32(t);
}

} // namespace

TEvaluateur::TEvaluateur(TComponent *AOwner)
    : TComponent(AOwner)
{}

TEvaluateur::~TEvaluateur() = default;

QString TEvaluateur::Message(const QString &Texte) const
{
    return LigneEnCours + CRLF + Texte;
}

// ---------------------------------------------------------------------------------------------
// Expressions

double TEvaluateur::EvaluerExpression(const QString &Expression, const QString &Variable)
{
    // The translated text is kept in a member because RetirerEltStx quotes it when it logs a
    // syntax error. Besides returning a value, the evaluation below may leave a jump request in
    // AllerA.
    FFormuleTraduite = Traduire(Expression);
    if (FFormuleTraduite.isEmpty() || FFormuleTraduite == u"0"_s)
        return 0;
    const QString resultat = ResoudreParentheses(Parentheser(FFormuleTraduite), Variable);
    return Conversions::StrToFloat(resultat);
}

// Brings the text to the compact form that the later steps scan. For example, "= A + 2 * [Prix
// HT]" becomes "A+2*[Prix HT]": the leading "=" and the blanks go, but the name in brackets keeps
// its own blank.
QString TEvaluateur::Traduire(const QString &Expression)
{
    QString t = TUtilEvaluateur::RemplacerOperateursArobase(Rogner(Expression));
    if (t.startsWith(u'='))
        t.remove(0, 1);
    // Turned into blanks, line breaks outside brackets are dropped by the last loop, so an
    // expression may run over several lines.
    t.replace(CRLF, u" "_s);
    t.remove(QChar(0));

    // Numbered conditional expressions: @SIn c @ALORSn x @FSIn is (c)*(x).
    if (t.contains(u"@SI"_s) || t.contains(u"@ALORS"_s) || t.contains(u"@FSI"_s)) {
        // Counting down leaves block 0 for last. By then the closing keywords of the higher blocks
        // handled have been replaced, so a bare @FSI can be numbered 0 without damaging them.
        for (int n = 9; n >= 0; --n) {
            const QString si = u"@SI"_s + QString::number(n);
            if (!t.contains(si))
                continue;
            const QString fsi = u"@FSI"_s + QString::number(n);
            const QString alors = u"@ALORS"_s + QString::number(n);
            if (n == 0 && !t.contains(fsi))
                t.replace(u"@FSI"_s, fsi);
            // Counted now because the replacements remove the keywords. The product acts as a
            // condition since a comparison gives 1 or 0: "@SI1 A>2 @ALORS1 5 @FSI1" becomes
            // (A>2)*(5), which is 5 when A is 3 and 0 when A is 1.
            const qsizetype nbSi = t.count(si), nbFsi = t.count(fsi), nbAlors = t.count(alors);
            t.replace(fsi, u")"_s);
            t.replace(si, u"("_s);
            t.replace(alors, u")*("_s);
            if (nbSi == 0 || nbFsi == 0 || nbAlors == 0)
                throw EInvalidOp(Message(u"Structure @SI%1 @ALORS%1 @FSI%1 incorrecte !"_s.arg(n)));
        }
    }

    // Blanks count only inside square brackets, where names may hold them.
    QString sansBlancs;
    sansBlancs.reserve(t.size());
    int profondeur = 0;
    for (const QChar c : t) {
        if (c == u'[')
            ++profondeur;
        else if (c == u']')
            --profondeur;
        if (c == u' ' && profondeur <= 0)
            continue;
        sansBlancs += c;
    }
    return sansBlancs;
}

// The evaluation that follows works strictly from left to right, so priorities have to be written
// out as parentheses here: 2+3*4 becomes 2+(3*4) and gives 14 instead of 20. The order of the
// passes matters: the "-" inside names is hidden first, signs are enclosed next and operators
// last.
QString TEvaluateur::Parentheser(const QString &Texte) const
{
    QString t = Texte;

    // A "-" inside square brackets belongs to a name, not to the expression.
    int profondeur = 0;
    for (QChar &c : t) {
        if (c == u'[')
            ++profondeur;
        else if (c == u']')
            --profondeur;
        else if (c == u'-' && profondeur > 0)
            c = QChar(MoinsCrochet);
    }

    // A "-" right after an operator is a sign: 2*-3 becomes 2*(-3).
    bool guillemets = false;
    // This has to precede the enclosing of operators, whose search for operands stops at a "-":
    // 2*-3 would become (2*)-3. The signed operand ends at the next operator or at the ")" of an
    // outer group. A "-" at the very start needs no parentheses, as evaluation starts from 0 and
    // subtracts.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'"') {
            guillemets = !guillemets;
            continue;
        }
        if (guillemets || c != u'-' || i == 0 || !EstOperateur(t.at(i - 1)))
            continue;
        qsizetype fin = i + 1;
        int p = 0;
        for (; fin < t.size(); ++fin) {
            const QChar f = t.at(fin);
            if (f == u'(') {
                ++p;
            } else if (f == u')') {
                if (p == 0)
                    break;
                --p;
            } else if (p == 0 && EstOperateur(f)) {
                break;
            }
        }
        // The closing parenthesis goes in first, since inserting the opening one shifts everything
        // after it and would make fin wrong. The insertions further down follow the same order.
        t.insert(fin, u')');
        t.insert(i, u'(');
        ++i; // past the "(" inserted; the sign itself is looked at no further
    }

    // Every operator other than "+" and "-" is enclosed with its operands.
    guillemets = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'"') {
            guillemets = !guillemets;
            continue;
        }
        if (guillemets || !EstOperateurPrioritaire(c))
            continue;
        if (EstFonction(c)) {
            // A function is enclosed with the parenthesised group that follows it, up to the
            // matching ")". This puts it at the head of its own group, where RetirerEltStx takes
            // it as the leading operator. In 1+f(x)*2 the result is 1+(f(x))*2, and the "*" met
            // later encloses the whole product.
            qsizetype fin = i + 1;
            if (fin < t.size() && t.at(fin) == u'(') {
                int p = 0;
                for (; fin < t.size(); ++fin) {
                    if (t.at(fin) == u'(')
                        ++p;
                    else if (t.at(fin) == u')' && --p == 0)
                        break;
                }
                fin = qMin(fin + 1, t.size());
            }
            t.insert(fin, u')');
            t.insert(i, u'(');
            ++i;
            continue;
        }
        // Both operands extend to the nearest "+" or "-" on the same level, or to the parenthesis
        // of the surrounding group, passing over other operators. So 1+6/2*5 becomes 1+((6/2*5)),
        // and the group is worked out from left to right: 3, then 15, for a total of 16.
        qsizetype debut = i - 1;
        int p = 0;
        for (; debut >= 0; --debut) {
            const QChar g = t.at(debut);
            if (g == u')') {
                ++p;
            } else if (g == u'(') {
                if (p == 0)
                    break;
                --p;
            } else if (p == 0 && (g == u'+' || g == u'-')) {
                break;
            }
        }
        qsizetype fin = i + 1;
        p = 0;
        for (; fin < t.size(); ++fin) {
            const QChar d = t.at(fin);
            if (d == u'(') {
                ++p;
            } else if (d == u')') {
                if (p == 0)
                    break;
                --p;
            } else if (p == 0 && (d == u'+' || d == u'-')) {
                break;
            }
        }
        t.insert(fin, u')');
        t.insert(debut + 1, u'(');
        // Steps past the "(" just inserted and back onto the operator. Without this the loop would
        // meet the same operator again and enclose it without end.
        ++i;
    }

    // The "-" can come back now: from here on RetirerEltStx keeps names whole by counting their
    // brackets.
    t.replace(QChar(MoinsCrochet), u'-');
    return t;
}

QString TEvaluateur::ResoudreParentheses(const QString &Texte, const QString &Variable)
{
    QString t = Texte;
    for (;;) {
        const qsizetype fermante = t.indexOf(u')');
        if (fermante < 0)
            return EvaluerSansParentheses(t, Variable);
        // The first ")" and the last "(" before it delimit a group with no parentheses inside, so
        // each turn removes one pair. Decimals aside, 2*(3+(4-1)) becomes 2*(3+3), then 2*6, and
        // the text without parentheses gives 12.
        const qsizetype ouvrante = t.lastIndexOf(u'(', fermante);
        if (ouvrante < 0)
            throw EInvalidArgument(u"%1 \r\nErreur de syntaxe \"%2\" !"_s.arg(LigneEnCours, t));
        const QString groupe = t.mid(ouvrante + 1, fermante - ouvrante - 1);
        // A label reference keeps its text; only its parentheses go.
        const QString valeur = groupe.startsWith(u"@@"_s) ? groupe : EvaluerSansParentheses(groupe, Variable);
        t.replace(ouvrante, fermante - ouvrante + 1, valeur);
    }
}

// Cuts the next element off the front of Texte: an operator if there is one, a sign, then the
// operand up to the next operator outside brackets. From "*-3+4" it returns "*-3" and leaves "+4".
// A text that is not empty loses at least one character per call, which is what ends the caller's
// loop.
QString TEvaluateur::RetirerEltStx(QString &Texte)
{
    qsizetype debut = 0;
    if (!Texte.isEmpty() && EstOperateur(Texte.at(0))) {
        if (Texte.size() < 2) {
            QELLog::Signaler(
                u"TEvaluateur.RetirerEltStx : "_s +
                u"Erreur de syntaxe \"%1\" = %2 (\"%3\")"_s.arg(Texte, FFormuleTraduite, LigneEnCours));
            throw EInvalidArgument(u"%1 \r\nErreur de syntaxe \"%2\" !"_s.arg(LigneEnCours, Texte));
        }
        debut = Texte.at(1) == u'-' ? 2 : 1;
    }
    qsizetype fin = debut;
    int profondeur = 0;
    for (; fin < Texte.size(); ++fin) {
        const QChar c = Texte.at(fin);
        if (c == u'[')
            ++profondeur;
        else if (c == u']')
            --profondeur;
        else if (profondeur == 0 && EstOperateur(c))
            break;
    }
    const QString element = Texte.left(fin);
    Texte.remove(0, fin);
    return element;
}

// Folds the elements into q from left to right, starting at 0; a first element without an operator
// counts as added. For 10-4-3, q goes through 10, 6 and 3.
QString TEvaluateur::EvaluerSansParentheses(const QString &Texte, const QString &Variable)
{
    QString t = Texte;
    double q = 0;
    while (!t.isEmpty()) {
        QString element = RetirerEltStx(t);
        if (element.mid(1, 2) == u"@@"_s) {
            // A label reference: the jump is taken when what precedes it is exactly 1.
            if (!element.startsWith(u'*'))
                throw EConvertError(u"%1\r\nErreur de syntaxe (%2) !"_s.arg(LigneEnCours, element));
            // In a translated condition such as (A=1)*(@@L), q holds the 1 or 0 of the comparison
            // at this point. The label has no value and leaves q unchanged; the jump itself is
            // made by Calculer once the whole expression is done.
            if (q == 1)
                AllerA = element.mid(1, 255);
            continue;
        }
        // A resolved group may bring its own sign: 5-(-3) comes back as 5--3, whose second element
        // "--3" turns into "+3" and takes q from 5 to 8.
        element.replace(u"--"_s, u"+"_s);
        if (element.isEmpty() || !EstOperateur(element.at(0)))
            element.prepend(u'+');
        bool negatif = false;
        // After the other operators the sign is taken off and applied to the value instead, so a
        // negated name is looked up without its "-".
        if (element.size() > 1 && element.at(1) == u'-') {
            element.remove(1, 1);
            negatif = true;
        }
        const QString operande = element.mid(1);
        double v = ResoudreOperande(element, operande, Variable);
        if (negatif)
            v = -v;
        q = Appliquer(element.at(0), q, v);
    }
    // For a group in parentheses this text goes back into the expression, so digits it drops are
    // lost to the rest of the calculation. It has to stay free of exponents: RetirerEltStx would
    // cut 1E-7 at its "-".
    const QString texte = QELFormater::NombreFixe(q, 6);
    if (texte.contains(u"INF"_s))
        throw EOverflow(Message(u"Opération entrainant un calcul d'infini !"_s));
    return texte;
}

// Tries the operand as a number, then as a variable, and last through the conversion handlers. A
// stored variable therefore hides a name the handlers would also know, and an unknown name is an
// error when no handler is set.
double TEvaluateur::ResoudreOperande(const QString &Element, const QString &Operande, const QString &Variable)
{
    double v = 0;
    if (Conversions::TryStrToFloat(Operande, v))
        return v;

    const QString valeurVariable = ValeurVariable(FVariables, Operande);
    if (!valeurVariable.isEmpty()) {
        v = Conversions::StrToFloat(valeurVariable);
        if (FDebug)
            FListeMessages.append(Operande + u" = "_s + Conversions::FloatToStr(v));
        return v;
    }

    if (!FSurErreurConversion && !FSurErreurConversionEval && !FSurErreurConversionEvalAffectation)
        throw EConvertError(u"%1\r\nEvaluation de \"%2\" impossible"_s.arg(LigneEnCours, Element));

    // Codes 20 and 21 and the marks #22 and #23 stand for characters that would be read as
    // structure inside an expression. The handlers receive the name with real parentheses and
    // brackets.
    QString nom = Operande;
    nom.replace(QChar(ParentheseOuverteGuillemets), u'(');
    nom.replace(QChar(ParentheseFermeeGuillemets), u')');
    nom.replace(u"#22"_s, u"["_s);
    nom.replace(u"#23"_s, u"]"_s);
    try {
        // All the handlers that are set get called, in this order, and the last one called decides
        // the value.
        if (FSurErreurConversion)
            v = FSurErreurConversion(nom);
        if (FSurErreurConversionEval)
            v = FSurErreurConversionEval(this, nom);
        if (FSurErreurConversionEvalAffectation)
            v = FSurErreurConversionEvalAffectation(this, nom, Variable);
    } catch (Exception &e) {
        // The same error goes on, its kind kept (a division by zero stays one), with where it came from.
        e.SetMessage(e.Message() + CRLF + u"%1\r\nEvaluation de \"%2\" impossible"_s.arg(LigneEnCours, nom));
        throw;
    }
    if (FDebug)
        FListeMessages.append(nom + u" = "_s + Conversions::FloatToStr(v));
    return v;
}

// q is the running value of the group and v the operand on the right. Comparisons and logical
// operators return 1 or 0, so their results can be multiplied like numbers or decide a jump.
double TEvaluateur::Appliquer(QChar Operateur, double q, double v) const
{
    const auto logique = [](bool b) { return b ? 1.0 : 0.0; };
    switch (Operateur.unicode()) {
    case u'+':
        return q + v;
    case u'-':
        return q - v;
    case u'*':
        return q * v;
    case u'/':
        // With the flag set, 0 replaces the running value of this group, not of the whole
        // expression: 2+5/0 is evaluated as 2+(5/0) and gives 2.
        if (v == 0) {
            if (FIgnorerDivParZero)
                return 0;
            throw EZeroDivide(Message(u"Division par zéro !"_s));
        }
        return q / v;
    case u'^': {
        // pow returns NaN for a negative base with a fractional exponent, such as -8 raised to
        // 0.5.
        const double r = std::pow(q, v);
        if (std::isnan(r))
            throw EMathError(Message(u"Puissance interdite !"_s));
        return r;
    }
    case u'=':
        return logique(q == v);
    case u'<':
        return logique(q < v);
    case u'>':
        return logique(q > v);
    case 3:
        return logique(q >= v);
    case 4:
        return logique(q <= v);
    case 5:
        return logique(q != v);
    case u'&':
        // True only when the bitwise result is exactly 1: 1&1 and 3&1 give 1, while 2&2 gives 0.
        // The two other bitwise operators below test their result in the same way.
        return logique((PartieEntiere(q) & PartieEntiere(v)) == 1);
    case 1:
        return logique((PartieEntiere(q) ^ PartieEntiere(v)) == 1);
    case u'|':
        return logique((PartieEntiere(q) | PartieEntiere(v)) == 1);
    case 2:
        // Only 1 counts as true, so both 0 and 5 give 1 here, and 1 gives 0.
        return logique(v != 1);
    case 6:
        // Written as a negation so that NaN is refused along with 0 and negative numbers.
        if (!(v > 0))
            throw EInvalidOp(Message(u"Opération en virgule flottante incorrecte"_s));
        return std::log(v);
    case 7:
        return q < v ? v : q;
    case 8:
        return q > v ? v : q;
    case 14:
        return std::fabs(v);
    case 15:
        return double(QELFormater::Arrondi(v));
    case 16:
        return std::trunc(v);
    case 17:
        return QELFormater::ArrondiMonnetaire(v).ToDouble();
    case 18:
        return QELFormater::ArrondiDecimal(v, 4);
    case 24:
        return std::ceil(v);
    case 25:
    case 26: {
        const bool div = Operateur.unicode() == 25;
        if (v == 0) {
            if (FIgnorerDivParZero)
                return 0;
            throw EZeroDivide(Message(div ? u"Division entière par zéro !"_s : u"Modulo par zéro !"_s));
        }
        // Operands with decimals are refused, not truncated: 7.5 converts to 7, which no longer
        // equals its source. The range is checked inside Entier32, before this comparison.
        const qint32 a = Entier32(q), b = Entier32(v);
        if (a != q || b != v)
            throw EMathError(Message(div ? u"Dision entière impossible avec des décimals !"_s
                                         : u"Modulo impossible avec des décimals !"_s));
        if (b == -1) // the only quotient past the 32-bit range
            return div ? -double(a) : 0.0;
        // Integer division in C++ truncates towards zero and the remainder takes the sign of the
        // dividend: -7 and 3 give -2 for the division and -1 for the modulo.
        return div ? double(a / b) : double(a % b);
    }
    case 27:
        // Cuts after three decimals without rounding: 1.2349 gives 1.234.
        return double(std::trunc(static_cast<long double>(v) * 1000.0L) / 1000.0L);
    default:
        throw EConvertError(u"%1\r\nEvaluation de \"%2\" impossible"_s.arg(LigneEnCours, QString(Operateur)));
    }
}

// ---------------------------------------------------------------------------------------------
// Scripts

double TEvaluateur::Calculer(const QString &VariableAffect)
{
    // A run starts with no pending jump, stop or message, but FVariables is kept, so values set
    // beforehand or by an earlier run are still known. The result is that of the last expression
    // or block evaluated, or 0 if there was none.
    FTraitementStopper = false;
    FRetourAllerA.clear();
    AllerA.clear();
    FListeMessages.clear();
    double p = 0;
    QString script = RognerGauche(FFormule);

    // A ";" inside square brackets belongs to the name it is written in.
    bool crochet = false;
    // The script is split at ";" below, so one inside a name is swapped for U+00A3 and put back
    // once its statement has been cut out.
    for (QChar &c : script) {
        if (c == u'[')
            crochet = true;
        else if (c == u']')
            crochet = false;
        else if (c == u';' && crochet)
            c = QChar(0xA3);
    }

    int executees = 0;
    while (!script.isEmpty()) {
        // Turns of the loop are counted, so skipped comments, labels and empty statements use up
        // the limit as well.
        if (++executees > MaxInstructions)
            throw EInvalidOp(
                u"Formule trop longue : plus de %1 instructions exécutées !"_s.arg(MaxInstructions));
        QString instruction;
        const QString rognee = Rogner(script);
        // The script is trimmed on the left before each turn, so its first characters tell what
        // comes next. A "{" comment ends at "}", the two other forms at the line break, and
        // without an end the rest of the script is dropped. @@STOP begins like a label but is a
        // statement, hence the exception.
        if ((rognee.startsWith(u"//"_s) || rognee.startsWith(u"@@"_s) || script.startsWith(u'{')) &&
            !script.startsWith(u"@@STOP"_s)) {
            // A comment or a label line, skipped.
            const qsizetype fin = script.startsWith(u'{') ? script.indexOf(u'}') : script.indexOf(CRLF);
            if (fin < 0)
                script.clear();
            else
                script.remove(0, fin + (script.startsWith(u'{') ? 1 : CRLF.size()));
        } else {
            const qsizetype pointVirgule = script.indexOf(u';');
            if (pointVirgule < 0) {
                instruction = Rogner(script);
                script.clear();
            } else {
                instruction = Rogner(script.left(pointVirgule));
                script.remove(0, pointVirgule + 1);
            }
        }
        LigneEnCours = instruction;
        script = RognerGauche(script);
        if (instruction.isEmpty())
            continue;

        // Inside a conditional block, stopping this evaluator is not enough: the request is passed
        // up in FRetourAllerA so that the surrounding script stops too.
        if (instruction.startsWith(u"@@STOP"_s)) {
            if (FAppelDepuisCondition)
                FRetourAllerA = u"@@STOP"_s;
            FTraitementStopper = true;
            break;
        }
        instruction.replace(QChar(0xA3), u';');

        // An assignment inside a branch belongs to the block: only NAME := ... before it assigns.
        QString variable;
        const qsizetype affectation = instruction.startsWith(u"@SI"_s) ? -1 : instruction.indexOf(u":="_s);
        if (affectation >= 0) {
            variable = Rogner(instruction.left(affectation)).toUpper();
            instruction = Rogner(instruction.mid(affectation + 2));
        }
        if (FDebug && !FAppelDepuisCondition)
            FListeMessages.append(u"\r\n* "_s + LigneEnCours);

        // Only the outer evaluator expands a block. In the nested one an @SI line is already
        // reduced to a condition and a label, and goes to EvaluerExpression, where Traduire turns
        // it into a product. Without the second test the nested evaluator would expand its own
        // output again.
        if (instruction.startsWith(u"@SI"_s) && !FAppelDepuisCondition) {
            p = ExecuterBlocSi(instruction, AllerA, variable.isEmpty() ? VariableAffect : variable);
        } else if (instruction.startsWith(u"@VAS"_s)) {
            // The label is whatever follows the first blank: "@VAS @@FIN" asks for a jump to
            // @@FIN. p is left alone, so a block can still return the value its branch computed
            // before jumping to the end.
            const qsizetype blanc = instruction.indexOf(u' ');
            AllerA = blanc < 0 ? QString() : instruction.mid(blanc + 1);
        } else {
            p = EvaluerExpression(instruction, variable.isEmpty() ? VariableAffect : variable);
        }

        if (FDebug && !FAppelDepuisCondition) {
            // LigneEnCours still holds the whole statement, so a block written after "NAME :="
            // does not start with @SI here and is reported as an assignment.
            if (!LigneEnCours.startsWith(u"@SI"_s))
                FListeMessages.append(u"Résultat : "_s + variable + u" := "_s + Conversions::FloatToStr(p));
            else if (!AllerA.isEmpty())
                FListeMessages.append(u"Résultat : Déplacement vers l'étiquette \"%1\""_s.arg(AllerA));
            else if (p != 0)
                FListeMessages.append(u"Résultat : La condition est vérifiée"_s);
            else
                FListeMessages.append(u"Résultat : La condition n'est pas vérifiée"_s);
        }

        if (!AllerA.isEmpty()) {
            if (AllerA == u"@@STOP"_s) {
                if (FAppelDepuisCondition)
                    FRetourAllerA = u"@@STOP"_s;
                FTraitementStopper = true;
                break;
            }
            if (!variable.isEmpty())
                throw EInvalidOp(Message(
                    u"Impossible d'assigner une variable (\"%1\") lorsqu'il y a une utilisation d'étiquette !"_s
                        .arg(variable)));
            // A successful search has already moved the script past the label, and the loop
            // resumes there. A label not found inside a block may belong to the surrounding
            // script, so it is passed up and the caller searches its own text.
            if (!ChercherEtiquette(script, AllerA)) {
                if (FAppelDepuisCondition) {
                    FRetourAllerA = AllerA;
                    break;
                }
                throw EInvalidOp(Message(u"Etiquette \"%1\" non trouvée !"_s.arg(AllerA)));
            }
            AllerA.clear();
        } else if (!variable.isEmpty()) {
            // The handler is told before the value is stored; if it throws, the variable keeps its
            // former value.
            if (FSurAffectationVariable)
                FSurAffectationVariable(variable, p);
            EcrireVariable(FVariables, variable, QELFormater::NombreFixe(p, 15));
        }
    }
    return p;
}

// Script holds only the text still to be run, so a jump goes forward, never back. On success
// everything up to and including the label is removed; on failure the text is left unchanged.
bool TEvaluateur::ChercherEtiquette(QString &Script, const QString &Etiquette)
{
    // The form with a line break on both sides is tried first over the whole text, so with both
    // labels ahead @@L1 stops at its own line and not at the start of @@L10. The others serve a
    // label that ends the text and one that begins it, where trimming has removed the break before
    // it.
    const QString formes[] = {CRLF + Etiquette + CRLF, CRLF + Etiquette, Etiquette + CRLF};
    for (const QString &forme : formes) {
        const qsizetype pos = Script.indexOf(forme);
        if (pos < 0)
            continue;
        Script.remove(0, pos + forme.size());
        if (!FAppelDepuisCondition)
            FListeMessages.append(u"Reprise sur l'étiquette \"%1\""_s.arg(Rogner(forme)));
        return true;
    }
    return false;
}

// Rewrites the block as a small script. "@SI0 A=1 @ALORS0 5 @SINON0 7 @FSI0" becomes a test that
// jumps to @@_A0 when A is 1, then "@VAS @@_S0", label @@_A0 with 5, "@VAS @@_F0", label @@_S0
// with 7, and label @@_F0. The result is 5 when A is 1 and 7 otherwise; without @SINON a false
// condition gives 0.
double TEvaluateur::ExecuterBlocSi(const QString &Instruction, QString &AllerALocal, const QString &Variable)
{
    QString t = Instruction;
    // A bare label in a branch is a jump to it.
    if (t.contains(u"@@"_s) && !t.contains(u"@VAS"_s))
        t.replace(u"@@"_s, u"@VAS @@"_s);

    // Unnumbered keywords are block 0.
    for (const QString &mot : {u"@SI"_s, u"@ALORS"_s, u"@SINON"_s}) {
        // The character after the keyword is part of the search because @SI also begins @SINON,
        // and because numbered keywords must stay as they are.
        t.replace(mot + u' ', mot + u"0 "_s);
        t.replace(mot + u'(', mot + u"0("_s);
        t.replace(mot + CRLF, mot + u"0 "_s);
        t.replace(mot + u'\r', mot + u"0 "_s);
        t.replace(mot + u'\n', mot + u"0 "_s);
    }
    // @FSI may end the text with nothing after it, so the next character is examined here instead
    // of being searched for.
    for (qsizetype pos = t.indexOf(u"@FSI"_s); pos >= 0; pos = t.indexOf(u"@FSI"_s, pos + 4)) {
        const qsizetype suite = pos + 4;
        if (suite >= t.size() || !t.at(suite).isDigit())
            t.insert(suite, u'0');
    }

    for (int i = 0; i <= 9; ++i) {
        const QString n = QString::number(i);
        // The closing keywords have to go before @ALORS is replaced, since that replacement brings
        // in an @FSI of its own, which must remain to close the test. All ten numbers are handled
        // here, so blocks nested under different numbers end up in one flat script.
        t.replace(u"@FSI"_s + n, u";\r\n££_F"_s + n);
        const qsizetype nbSinon = t.count(u"@SINON"_s + n);
        t.replace(u"@SINON"_s + n, u";\r\n@VAS @@_F%1;\r\n@@_S%1\r\n"_s.arg(n));
        // When the test fails, the @VAS placed after it leads to the @SINON part if there is one,
        // and to the end of the block if not.
        t.replace(u"@ALORS"_s + n, u"£ALORS%1 @@_A%1 @FSI%1;\r\n@VAS @@_%2%1;\r\n@@_A%1\r\n"_s.arg(
                                       n, nbSinon > 0 ? u"S"_s : u"F"_s));
        t.replace(u"£ALORS"_s, u"@ALORS"_s);
    }
    t.replace(u"££"_s, u"@@"_s);

    TEvaluateur imbrique;
    imbrique.FSurErreurConversion = FSurErreurConversion;
    imbrique.FSurErreurConversionEval = FSurErreurConversionEval;
    imbrique.FSurErreurConversionEvalAffectation = FSurErreurConversionEvalAffectation;
    imbrique.FSurAffectationVariable = FSurAffectationVariable;
    imbrique.FVariables = FVariables;
    imbrique.FDebug = FDebug;
    imbrique.FFormule = t;
    // This flag makes the nested run treat @SI lines as plain expressions and hand back labels it
    // cannot find instead of raising an error.
    imbrique.FAppelDepuisCondition = true;
    const double valeur = imbrique.Calculer(Variable);
    if (FDebug && !imbrique.FListeMessages.isEmpty())
        FListeMessages.append(imbrique.FListeMessages.join(CRLF));
    // Empty when the block ended normally; otherwise a label for the calling script to look for,
    // or @@STOP.
    AllerALocal = imbrique.FRetourAllerA;
    return valeur;
}
