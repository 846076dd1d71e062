#pragma once

#include "platform/text/DateTime.h"
#include "platform/text/Exception.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

// An expression that cannot be read or worked out; the message says why.
class EExpressionError : public Exception {
public:
    using Exception::Exception;
    // A fault of the expression's own text (its syntax, a name it uses) at
    // `position` (characters from the expression's start), `length` long.
    EExpressionError(QString message, qsizetype position, qsizetype length)
        : Exception(std::move(message)), position_(position), length_(length)
    {
    }

    // -1 for a fault of a value (a text where a number is wanted), which
    // depends on the record printed rather than on what was written.
    qsizetype Position() const { return position_; }
    qsizetype Length() const { return length_; }

private:
    qsizetype position_ = -1;
    qsizetype length_ = 0;
};

// A fault of what a text's [expressions] say: where it is in the text
// (characters from its start) and why.
struct TfrxExpressionFault {
    qsizetype Position = 0;
    qsizetype Length = 0;
    QString Message;

    bool operator==(const TfrxExpressionFault&) const = default;
};

// A value of an expression: nothing, a text, a number, a truth value or a
// date-time (dates from fields arrive as date-times).
class TfrxValue {
public:
    struct TDate {
        TDateTime Value;
    };

    TfrxValue() = default;
    TfrxValue(QString text) : value_(std::move(text)) {}
    TfrxValue(double number) : value_(number) {}
    TfrxValue(bool truth) : value_(truth) {}
    TfrxValue(TDate date) : value_(date) {}
    // A field's value: null, text, numbers, bool, QDate, QDateTime.
    static TfrxValue FromVariant(const QVariant& value);

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsText() const { return std::holds_alternative<QString>(value_); }
    bool IsNumber() const { return std::holds_alternative<double>(value_); }
    bool IsBoolean() const { return std::holds_alternative<bool>(value_); }
    bool IsDate() const { return std::holds_alternative<TDate>(value_); }

    // The text printed for the value: numbers and dates in the program's formats.
    QString ToText() const;
    // These throw EExpressionError for a value of another kind.
    double ToNumber() const;
    bool ToBoolean() const;
    TDateTime ToDateTime() const;

private:
    std::variant<std::monostate, QString, double, bool, TDate> value_;
};

// What one evaluation (an expression, or a text with [expressions]) may
// take, shared by the variables it names. Templates travel between schools
// by e-mail and USB sticks: a crafted one must not exhaust the stack, the
// time or the memory, so going over a bound is a bad expression.
class TfrxEvaluationBudget {
public:
    // Nesting of brackets, not, minus and function arguments, counted
    // through the variables named: far below what overflows a thread's stack.
    static constexpr int MaxDepth = 256;
    // Characters of one text an expression produces (2 MB).
    static constexpr qsizetype MaxTextLength = qsizetype(1) << 20;
    // Characters read, compared, joined and produced by one evaluation.
    static constexpr qint64 MaxWork = qint64(1) << 25;

    // An evaluation starts afresh unless it runs inside another (a variable).
    void StartEvaluation();
    void EndEvaluation() { --evaluations_; }
    void Enter();
    void Leave() { --depth_; }
    void Spend(qint64 characters);
    // Spends the text's length; throws when the text is longer than allowed.
    void Produced(const TfrxValue& value);

private:
    int evaluations_ = 0;
    int depth_ = 0;
    qint64 work_ = 0;
};

// An aggregate named in an expression: SUM(x, Band), COUNT(Band), AVG(x, Band),
// MIN(x, Band), MAX(x, Band) over the records a master data band prints.
struct TfrxAggregateCall {
    QString Function;    // SUM, COUNT, AVG, MIN or MAX
    QString Expression;  // worked out for each record; empty for COUNT
    QString Band;        // the master data band's name

    bool operator==(const TfrxAggregateCall&) const = default;
};

// A function of the expression language: the number of arguments it takes
// and what it gives for them. Run throws EExpressionError for bad arguments.
struct TfrxFunction {
    int MinArguments = 0;
    int MaxArguments = 0;
    std::function<TfrxValue(const std::vector<TfrxValue>&)> Run;
};

// Functions a program adds to the language by their names (letters compared
// without regard to case); the built-in ones come first.
using TfrxFunctions = std::map<QString, TfrxFunction>;

// Where an expression finds the values it names.
class TfrxExpressionContext {
public:
    virtual ~TfrxExpressionContext() = default;
    // A field of a report data set by its user name; throws EExpressionError when unknown.
    virtual TfrxValue FieldValue(const QString& dataSet, const QString& field) = 0;
    // A variable or a system value (Line#, Page#, TotalPages#); nullopt when unknown.
    virtual std::optional<TfrxValue> NamedValue(const QString& name) = 0;
    // An aggregate's value where the expression is printed; this context
    // knows none (throws EExpressionError).
    virtual TfrxValue AggregateValue(const TfrxAggregateCall& call);
    // A function the program added (its name in lower case); nullptr when there is none.
    virtual const TfrxFunction* AddedFunction(const QString&) const { return nullptr; }

    // What the evaluation in progress has taken so far.
    TfrxEvaluationBudget& Budget() { return budget_; }

private:
    TfrxEvaluationBudget budget_;
};

// A pure evaluator: expressions read values through the context and
// nothing else, so a template cannot reach files, processes or the network.
namespace TfrxExpression {

TfrxValue Evaluate(const QString& expression, TfrxExpressionContext& context);
// The text with each [expression] replaced by the text of its value; an
// unmatched "[" stays as it is.
QString Expand(const QString& text, TfrxExpressionContext& context);
// The expressions in a text's [brackets].
QStringList Embedded(const QString& text);
// The first fault of the text's [expressions] as they are read through
// `context` (syntax, unknown names, argument counts); nullopt when there is
// none. Faults of values are not reported: they depend on the record.
std::optional<TfrxExpressionFault> Check(const QString& text, TfrxExpressionContext& context);
// The aggregates an expression names (also inside another's argument), as
// written; a bad expression gives those before the fault.
std::vector<TfrxAggregateCall> FindAggregates(const QString& expression);
// The functions the language itself knows, as the evaluator names them
// (lower case): the built-in ones and the aggregates.
QStringList BuiltInFunctions();
// Compares as the operators = and < do: numbers, dates and truth values by
// number, anything else by its text.
int Compare(const TfrxValue& a, const TfrxValue& b);

}  // namespace TfrxExpression
