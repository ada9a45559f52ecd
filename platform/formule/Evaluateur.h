#pragma once

#include "platform/dataset/Component.h"

#include <QString>
#include <QStringList>
#include <functional>

class TEvaluateur;

using TSurErreurConversionEvnt = std::function<double(const QString &Valeur)>;
using TSurErreurConversionEvntEval = std::function<double(TEvaluateur *Sender, const QString &Valeur)>;
using TSurErreurConversionEvntEvalAffectation =
    std::function<double(TEvaluateur *Sender, const QString &Valeur, const QString &Variable)>;
using TSurAffectationVariableEvnt = std::function<bool(const QString &Variable, double &Valeur)>;

// Computes the value of a formula written by a user: a script of statements separated by ";"
// (assignments "NAME := expression", comments, labels, forward jumps "@VAS", "@@STOP", conditional
// blocks "@SI ... @ALORS ... @SINON ... @FSI") over numbers, variables and names that the caller
// resolves through the conversion handlers.
//
// Every value is a double; comparisons and logical operators give 1 or 0. Operators other than "+"
// and "-" bind tighter than these two, and within a level evaluation runs strictly from left to
// right (2*3^2 is 36). Every intermediate value passes through its text (six decimals, 15
// significant digits, the settings' decimal separator), so 1/3 is 0,333333.
//
// Failures raise: EZeroDivide for a division by zero (callers tell it apart from every other
// failure), EMathError, EOverflow, EInvalidOp, EInvalidArgument or EConvertError otherwise; each
// message begins with the statement being run.
class TEvaluateur : public TComponent
{
public:
    explicit TEvaluateur(TComponent *AOwner = nullptr);
    ~TEvaluateur() override;

    QString ClassName() const override { return QStringLiteral("TEvaluateur"); }

    // Runs Formule and returns the value of the last statement that produced one (0 when none
    // did). VariableAffect is handed to SurErreurConversionEvalAffectation for statements that
    // assign nothing.
    double Calculer(const QString &VariableAffect);

    const QString &Formule() const { return FFormule; }
    void SetFormule(const QString &Valeur) { FFormule = Valeur; }
    bool IgnorerDivParZero() const { return FIgnorerDivParZero; }
    void SetIgnorerDivParZero(bool Valeur) { FIgnorerDivParZero = Valeur; }
    bool Debug() const { return FDebug; }
    void SetDebug(bool Valeur) { FDebug = Valeur; }
    bool TraitementStopper() const { return FTraitementStopper; }

    // One line per variable, NAME=value; kept from one run to the next.
    QStringList &Variables() { return FVariables; }
    void SetVariables(const QStringList &Valeur) { FVariables = Valeur; }
    // The jump messages of the last run and, in debug mode, its explanation.
    QStringList &ListeMessages() { return FListeMessages; }
    void SetListeMessages(const QStringList &Valeur) { FListeMessages = Valeur; }

    const TSurErreurConversionEvnt &SurErreurConversion() const { return FSurErreurConversion; }
    void SetSurErreurConversion(TSurErreurConversionEvnt Valeur) { FSurErreurConversion = std::move(Valeur); }
    const TSurErreurConversionEvntEval &SurErreurConversionEval() const { return FSurErreurConversionEval; }
    void SetSurErreurConversionEval(TSurErreurConversionEvntEval Valeur)
    {
        FSurErreurConversionEval = std::move(Valeur);
    }
    const TSurErreurConversionEvntEvalAffectation &SurErreurConversionEvalAffectation() const
    {
        return FSurErreurConversionEvalAffectation;
    }
    void SetSurErreurConversionEvalAffectation(TSurErreurConversionEvntEvalAffectation Valeur)
    {
        FSurErreurConversionEvalAffectation = std::move(Valeur);
    }
    const TSurAffectationVariableEvnt &SurAffectationVariable() const { return FSurAffectationVariable; }
    void SetSurAffectationVariable(TSurAffectationVariableEvnt Valeur)
    {
        FSurAffectationVariable = std::move(Valeur);
    }

    // The internal form of the last expression translated, kept for diagnosis.
    const QString &FormuleTraduite() const { return FFormuleTraduite; }

    // A run stops with an error past this many statements, whatever the script.
    static constexpr int MaxInstructions = 1'000'000;

private:
    double EvaluerExpression(const QString &Expression, const QString &Variable);
    QString Traduire(const QString &Expression);
    QString Parentheser(const QString &Texte) const;
    QString ResoudreParentheses(const QString &Texte, const QString &Variable);
    QString EvaluerSansParentheses(const QString &Texte, const QString &Variable);
    QString RetirerEltStx(QString &Texte);
    double ResoudreOperande(const QString &Element, const QString &Operande, const QString &Variable);
    double Appliquer(QChar Operateur, double q, double v) const;
    double ExecuterBlocSi(const QString &Instruction, QString &AllerA, const QString &Variable);
    bool ChercherEtiquette(QString &Script, const QString &Etiquette);
    // The current statement, a line break, then the text.
    QString Message(const QString &Texte) const;

    QString LigneEnCours;
    QString FFormule = QStringLiteral("0");
    QString FFormuleTraduite;
    QString AllerA;
    QString FRetourAllerA;
    bool FTraitementStopper = false;
    bool FIgnorerDivParZero = false;
    bool FDebug = false;
    bool FAppelDepuisCondition = false;
    TSurErreurConversionEvnt FSurErreurConversion;
    TSurErreurConversionEvntEval FSurErreurConversionEval;
    TSurErreurConversionEvntEvalAffectation FSurErreurConversionEvalAffectation;
    TSurAffectationVariableEvnt FSurAffectationVariable;
    QStringList FVariables;
    QStringList FListeMessages;
};
