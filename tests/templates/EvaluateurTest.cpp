/*
 * Checks the formula evaluator and its text helpers from the outside: formulas and scripts go in,
 * and results, stored variables, messages and exception classes come out. Simple cases go through
 * Calculer or Erreur, which set up an evaluator, give it the formula and run it. Tests that bind
 * handlers, seed variables or look at what a run left behind hold their own evaluator, since all
 * of that is set before the call to Calculer and read after it. Formulas write decimals with a
 * comma, the expected C++ values with a point.
 */
#include "platform/formule/Evaluateur.h"
#include "base/Exception.h"
#include "platform/formule/UtilEvaluateur.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each call builds a new evaluator, so no variable, handler or stop flag passes from one table row
// to the next.
double Calculer(const QString &formule, bool tolerance = false)
{
    TEvaluateur e;
    e.SetFormule(formule);
    e.SetIgnorerDivParZero(tolerance);
    return e.Calculer(QString());
}

// The message of the error a formula raises, checking its class.
template<typename E>
QString Erreur(TEvaluateur &e)
{
    // The handler for E has to come before the one for Exception, which would otherwise take the
    // expected errors too. ADD_FAILURE does not stop the test, hence the empty string returned
    // after it.
    try {
        e.Calculer(QString());
    } catch (const E &err) {
        return err.Message();
    } catch (const Exception &autre) {
        ADD_FAILURE() << "wrong class " << autre.ClassName().toStdString() << ": " << autre.what();
        return QString();
    }
    ADD_FAILURE() << "no error for " << e.Formule().toStdString();
    return QString();
}

template<typename E>
QString Erreur(const QString &formule)
{
    TEvaluateur e;
    e.SetFormule(formule);
    return Erreur<E>(e);
}

} // namespace

// Comparisons and powers share the upper level with * and /, so they bind tighter than + and -.
// 2-3>1 is 2-(3>1) = 1, 1+2<3+4 is 1+(2<3)+4 = 6, and 2*3^2 runs from the left as (2*3)^2 = 36.
TEST(Evaluateur, ExpressionsFollowTwoPriorityLevelsLeftToRight)
{
    const struct
    {
        // 5@MIN10 raises 5 to 10, while 5@MAX1 lowers it to 1.
        QString formule;
        // A quotient is rounded to six decimals before the next operation, so (1/3)*3 is
        // 0.333333*3 = 0.999999. @AR3 cuts 1.23456 to 1.234, and @ARR takes halves away from zero,
        // -2.5 giving -3.
        double attendu;
    } cas[] = {
        {QString(), 0},
        {u"0"_s, 0},
        {u"=5+1"_s, 6},
        {u"5+1"_s, 6},
        {u"5 + 1"_s, 6},
        {u"2+3*4"_s, 14},
        {u"2*3^2"_s, 36},
        {u"2-3>1"_s, 1},
        {u"(2-3)>1"_s, 0},
        {u"1+2<3+4"_s, 6},
        {u"2*-3"_s, -6},
        {u"5-(0-3)"_s, 8},
        {u"-2*3"_s, -6},
        {u"7@DIV2"_s, 3},
        {u"(0-7)@DIV2"_s, -3},
        {u"(0-7)@MOD2"_s, -1},
        {u"5@MIN10"_s, 10},
        {u"5@MAX1"_s, 1},
        {u"@NON(1)"_s, 0},
        {u"@NON(0)"_s, 1},
        {u"@NON(2)"_s, 1},
        {u"1@OU0"_s, 1},
        {u"2@OU0"_s, 0},
        {u"1@ET1"_s, 1},
        {u"3@ET1"_s, 1},
        {u"1@XOU1"_s, 0},
        {u"@ABS(-5)"_s, 5},
        {u"@abs(-5)"_s, 5},
        {u"@AR3(1,23456)"_s, 1.234},
        {u"@TRONQ(-2,7)"_s, -2},
        {u"@ARE(2,1)"_s, 3},
        {u"@ARE(4)"_s, 4},
        {u"@ART(1,23455)"_s, 1.2346},
        {u"@ARR(2,5)"_s, 3},
        {u"@ARR(-2,5)"_s, -3},
        {u"@ARM(1,005)"_s, 1.01},
        {u"1/3"_s, 0.333333},
        {u"(1/3)*3"_s, 0.999999},
        {u"2/3"_s, 0.666667},
        {u"3>=3"_s, 1},
        {u"3<=2"_s, 0},
        {u"3<>2"_s, 1},
        {u"2=2"_s, 1},
        {u"@SI0 1 @ALORS0 5 @FSI0"_s, 5},
        {u"@SI0 0 @ALORS0 5 @FSI0"_s, 0},
        {u"10^15"_s, 1e15},
        {u"10^15+1"_s, 1e15}, // 15 significant digits
    };
    for (const auto &c : cas)
        EXPECT_DOUBLE_EQ(Calculer(c.formule), c.attendu) << c.formule.toStdString();
}

// Where the text is compared, it starts with the formula, then a line break and the cause. The
// isEmpty checks fix the class alone, because Erreur returns an empty string when the class is
// wrong or nothing is raised.
TEST(Evaluateur, FailuresCarryTheirKindAndText)
{
    EXPECT_EQ(Erreur<EZeroDivide>(u"1/0"_s), u"1/0\r\nDivision par zéro !"_s);
    EXPECT_EQ(Erreur<EZeroDivide>(u"7@DIV0"_s), u"7@DIV0\r\nDivision entière par zéro !"_s);
    EXPECT_EQ(Erreur<EZeroDivide>(u"7@MOD0"_s), u"7@MOD0\r\nModulo par zéro !"_s);
    EXPECT_EQ(Erreur<EMathError>(u"7,5@DIV2"_s),
              u"7,5@DIV2\r\nDision entière impossible avec des décimals !"_s);
    EXPECT_EQ(Erreur<EMathError>(u"7@MOD2,5"_s), u"7@MOD2,5\r\nModulo impossible avec des décimals !"_s);
    EXPECT_EQ(Erreur<EMathError>(u"(0-8)^0,5"_s), u"(0-8)^0,5\r\nPuissance interdite !"_s);
    EXPECT_EQ(Erreur<EOverflow>(u"10^400"_s), u"10^400\r\nOpération entrainant un calcul d'infini !"_s);
    EXPECT_EQ(Erreur<EInvalidOp>(u"2*@SI0 1 @FSI0"_s),
              u"2*@SI0 1 @FSI0\r\nStructure @SI0 @ALORS0 @FSI0 incorrecte !"_s);
    EXPECT_EQ(Erreur<EConvertError>(u"X+1"_s), u"X+1\r\nEvaluation de \"+X\" impossible"_s);
    EXPECT_EQ(Erreur<EInvalidArgument>(u"5+"_s), u"5+ \r\nErreur de syntaxe \"+\" !"_s);
    EXPECT_FALSE(Erreur<EInvalidArgument>(u"@ABS 5"_s).isEmpty());
    EXPECT_FALSE(Erreur<EInvalidOp>(u"@LN(0)"_s).isEmpty());
    // 3000000000 is above 2147483647, the largest signed 32-bit integer.
    EXPECT_FALSE(Erreur<ERangeError>(u"3000000000@DIV2"_s).isEmpty());
    // A division by zero is never mistaken for the other kinds, and the reverse.
    EXPECT_FALSE(Erreur<EMathError>(u"7,5@DIV2"_s).isEmpty());
    TEvaluateur e;
    e.SetFormule(u"7,5@DIV2"_s);
    EXPECT_THROW(e.Calculer(QString()), EMathError);
    // EXPECT_THROW also accepts classes derived from EMathError, so this second run catches
    // EZeroDivide first to rule that class out.
    try {
        e.Calculer(QString());
    } catch (const EZeroDivide &) {
        ADD_FAILURE() << "a decimal value is not a division by zero";
    } catch (const EMathError &) {
    }
}

// Only the failing operation becomes 0, not the whole formula: 1/0+5 is 0+5 = 5.
TEST(Evaluateur, DivisionByZeroToleranceGivesZero)
{
    EXPECT_EQ(Calculer(u"1/0"_s, true), 0);
    EXPECT_EQ(Calculer(u"1/0+5"_s, true), 5);
    EXPECT_EQ(Calculer(u"7@MOD0+2"_s, true), 2);
}

TEST(Evaluateur, OperandsComeFromVariablesThenHandlers)
{
    TEvaluateur e;
    e.SetFormule(u"X+1"_s);
    e.Variables().append(u"x=2"_s);
    EXPECT_EQ(e.Calculer(QString()), 3);

    // Names reach the handlers upper-cased, with brackets and their blanks kept; text in quotes
    // keeps its case and its parentheses.
    TEvaluateur h;
    QStringList recus;
    h.SetSurErreurConversion([&](const QString &nom) {
        recus << nom;
        return 4.0;
    });
    // Both names get 4 from the handler, so the result is 4*2+4 = 12. The hyphen inside the
    // brackets belongs to the name.
    h.SetFormule(u"[A b-c]*2+\"Mot(1)\""_s);
    EXPECT_EQ(h.Calculer(QString()), 12);
    EXPECT_EQ(recus, (QStringList{u"[A B-C]"_s, u"\"Mot(1)\""_s}));

    // Every bound handler is called in order; the last one wins and sees the assigned variable.
    TEvaluateur trois;
    QStringList ordre;
    trois.SetSurErreurConversion([&](const QString &) {
        ordre << u"1"_s;
        return 1.0;
    });
    trois.SetSurErreurConversionEval([&](TEvaluateur *s, const QString &) {
        EXPECT_EQ(s, &trois);
        ordre << u"2"_s;
        return 2.0;
    });
    trois.SetSurErreurConversionEvalAffectation([&](TEvaluateur *, const QString &, const QString &variable) {
        ordre << variable;
        return 3.0;
    });
    trois.SetFormule(u"TOTAL := NB*10; NB"_s);
    // The second statement assigns nothing, so the third handler gets the name passed to Calculer,
    // DEFAUT, where the first statement gave it TOTAL.
    EXPECT_EQ(trois.Calculer(u"DEFAUT"_s), 3);
    EXPECT_EQ(ordre, (QStringList{u"1"_s, u"2"_s, u"TOTAL"_s, u"1"_s, u"2"_s, u"DEFAUT"_s}));
}

TEST(Evaluateur, AHandlerErrorGoesOnWithItsKindAndWhereItCameFrom)
{
    TEvaluateur e;
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void.
    e.SetSurErreurConversion([](const QString &) -> double { throw EZeroDivide(u"Montant nul"_s); });
    e.SetFormule(u"1+CHAMP"_s);
    EXPECT_EQ(Erreur<EZeroDivide>(e), u"Montant nul\r\n1+CHAMP\r\nEvaluation de \"CHAMP\" impossible"_s);
}

TEST(Evaluateur, ScriptsRunStatementsCommentsJumpsAndStops)
{
    TEvaluateur e;
    e.SetFormule(u"A := 2; B := A*3; B+1"_s);
    EXPECT_EQ(e.Calculer(QString()), 7);
    EXPECT_TRUE(e.Variables().contains(u"A=2,000000000000000"_s));
    EXPECT_TRUE(e.Variables().contains(u"B=6,000000000000000"_s));

    const struct
    {
        // A semicolon inside brackets does not split statements, so [A;B] is one name. The two
        // @@FIN rows end at 8 with or without the jump; the script after this table proves the
        // jump itself.
        QString script;
        double attendu;
    } cas[] = {
        {u"A := 2"_s, 2},
        {u"1; //comment\r\n2"_s, 2},
        {u"{comment}3"_s, 3},
        {u"{comment}\r\n3"_s, 3},
        {u"5; @@STOP; 6"_s, 5},
        {u"@SI 1 @ALORS @@FIN @FSI;\r\n7;\r\n@@FIN\r\n8"_s, 8},
        {u"@SI 0 @ALORS @@FIN @FSI;\r\n7;\r\n@@FIN\r\n8"_s, 8},
        {u"[A;B] := 4; [A;B]+1"_s, 5},
    };
    for (const auto &c : cas)
        EXPECT_DOUBLE_EQ(Calculer(c.script), c.attendu) << c.script.toStdString();

    TEvaluateur saut;
    saut.SetFormule(u"X := 1; @VAS @@FIN; X := 2;\r\n@@FIN\r\nX"_s);
    EXPECT_EQ(saut.Calculer(QString()), 1);
    EXPECT_TRUE(saut.ListeMessages().contains(u"Reprise sur l'étiquette \"@@FIN\""_s));

    TEvaluateur stop;
    stop.SetFormule(u"5; @@STOP; 6"_s);
    stop.Calculer(QString());
    EXPECT_TRUE(stop.TraitementStopper());

    // A label placed before the jump is not found. The message quotes the failing statement alone,
    // not the whole script.
    EXPECT_EQ(Erreur<EInvalidOp>(u"@@DEBUT\r\n1; @VAS @@DEBUT"_s),
              u"@VAS @@DEBUT\r\nEtiquette \"@@DEBUT\" non trouvée !"_s);
}

TEST(Evaluateur, ConditionalBlocksRunOneBranch)
{
    const struct
    {
        QString script;
        // A false condition without @SINON assigns 0. In the nested row the inner keywords carry
        // the suffix 1, and the inner condition 0 selects 8.
        QString attendu;
    } cas[] = {
        {u"X := @SI 1 @ALORS 5 @SINON 6 @FSI"_s, u"X=5,000000000000000"_s},
        {u"X := @SI 0 @ALORS 5 @SINON 6 @FSI"_s, u"X=6,000000000000000"_s},
        {u"X := @SI 0 @ALORS 5 @FSI"_s, u"X=0,000000000000000"_s},
        {u"A := 1; X := @SI A>0 @ALORS 5 @SINON 6 @FSI"_s, u"X=5,000000000000000"_s},
        {u"X := @SI 1 @ALORS @SI1 0 @ALORS1 7 @SINON1 8 @FSI1 @FSI"_s, u"X=8,000000000000000"_s},
        {u"X := 2,5"_s, u"X=2,500000000000000"_s},
    };
    for (const auto &c : cas) {
        TEvaluateur e;
        e.SetFormule(c.script);
        e.Calculer(QString());
        EXPECT_TRUE(e.Variables().contains(c.attendu))
            << c.script.toStdString() << " gave " << e.Variables().join(u'|').toStdString();
    }

    // An assignment inside a branch leaves no stored variable, unlike a block on the right-hand
    // side of one.
    TEvaluateur bloc;
    bloc.SetFormule(u"@SI 1 @ALORS Y := 3 @FSI"_s);
    bloc.Calculer(QString());
    EXPECT_TRUE(bloc.Variables().isEmpty());

    EXPECT_EQ(Erreur<EInvalidOp>(u"X := @SI 1 @ALORS @@FIN @FSI"_s),
              u"X := @SI 1 @ALORS @@FIN @FSI\r\nImpossible d'assigner une variable (\"X\") lorsqu'il y a une "
              u"utilisation d'étiquette !"_s);
}

TEST(Evaluateur, AssignmentHandlerMayChangeTheValue)
{
    TEvaluateur e;
    QString vu;
    // The value comes by reference: 1+1 = 2 becomes 20, and the changed value is both returned and
    // stored.
    e.SetSurAffectationVariable([&](const QString &variable, double &valeur) {
        vu = variable;
        valeur *= 10;
        return true;
    });
    e.SetFormule(u" total := 1+1"_s);
    EXPECT_EQ(e.Calculer(QString()), 20);
    EXPECT_EQ(vu, u"TOTAL"_s);
    EXPECT_EQ(e.Variables(), QStringList{u"TOTAL=20,000000000000000"_s});
}

TEST(Evaluateur, DebugModeExplainsTheRun)
{
    TEvaluateur e;
    e.SetDebug(true);
    e.Variables().append(u"B=2"_s);
    e.SetFormule(u"A := 1+B"_s);
    e.Calculer(QString());
    EXPECT_EQ(e.ListeMessages(), (QStringList{u"\r\n* A := 1+B"_s, u"B = 2"_s, u"Résultat : A := 3"_s}));
}

TEST(Evaluateur, LongScriptsEndAndDeepNestingDoesNotRecurse)
{
    // Jumps only go forward, so every script ends; a long one runs in time.
    QString script;
    for (int i = 0; i < 2000; ++i)
        script += u"X := %1;"_s.arg(i);
    EXPECT_EQ(Calculer(script + u"X"_s), 1999);

    // One recursive call for each of the 5000 parentheses could exhaust the stack.
    const QString profond = QString(5000, u'(') + u'1' + QString(5000, u')');
    EXPECT_EQ(Calculer(profond), 1);
}

TEST(UtilEvaluateur, OperatorsReplacedOutsideQuotesOnly)
{
    EXPECT_EQ(TUtilEvaluateur::RemplacerOperateursArobase(u"a@xou b"_s), u"A\x01 B"_s);
    // Inside quotes the operator and the case stay, but the parenthesis and the bracket are
    // encoded. The expected literal is cut after \x14 because the next character, a, would be read
    // as part of the escape.
    EXPECT_EQ(TUtilEvaluateur::RemplacerOperateursArobase(u"x@ou\"(a]@ou\""_s), u"X|\"\x14"
                                                                                u"a#23@ou\""_s);
    EXPECT_EQ(TUtilEvaluateur::RemplacerOperateursArobase(u"1 \"ouvert"_s), u"1 \"ouvert\""_s);
    EXPECT_TRUE(TUtilEvaluateur::CommencePar(u"@@FIN"_s, u"@@"_s));
    EXPECT_FALSE(TUtilEvaluateur::CommencePar(u"@"_s, u"@@"_s));
    EXPECT_FALSE(TUtilEvaluateur::CommencePar(u"abc"_s, u"A"_s));
    // The first entry for a character wins, so a becomes b and not c.
    const TRemplacementCaractere r[] = {{u'a', u'b'}, {u'a', u'c'}, {u'x', u'y'}};
    EXPECT_EQ(TUtilEvaluateur::Remplacer(u"axz"_s, r), u"byz"_s);
    EXPECT_EQ(TUtilEvaluateur::Remplacer(QString(), u'a', u'b'), QString());
}
