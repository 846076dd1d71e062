/*
 * Evaluates report expressions. A lexer turns text into numbers, quoted strings, names, data-set
 * fields and operators, and a recursive-descent parser computes the value as it reads, without
 * building a tree. Precedence runs from or, through and, not, comparisons, + and -, * and /, and
 * unary minus, down to primaries. Names resolve to aggregates, built-in or added functions, or the
 * context's variables. Each evaluation spends the context's TfrxEvaluationBudget, which limits
 * depth, work and text length. Expand, Embedded and Check handle the [expression] parts of a text,
 * and FindAggregates collects aggregate calls.
 */
#include "Expression.h"

#include "platform/engine/TurkishText.h"
#include "platform/text/FormatSettings.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

// Every integer and floating type becomes a double; any type not listed is kept as its text.
TfrxValue TfrxValue::FromVariant(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QDate:
        return TDate{FromQDate(value.toDate())};
    case QMetaType::QDateTime:
        return TDate{FromQDateTime(value.toDateTime())};
    default:
        return value.toString();
    }
}

QString TfrxValue::ToText() const
{
    struct TText {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const QString& text) const { return text; }
        // Below 1e15 a double holds every integer exactly, so the cast to qint64 loses nothing.
        // Example: 12345678901.0 prints as 12345678901.
        QString operator()(double number) const
        {
            // Whole numbers as integers: an identity number keeps its 11 digits.
            if (std::abs(number) < 1e15 && number == std::trunc(number))
                return QString::number(qint64(number));
            return FloatToStr(number);
        }
        QString operator()(bool truth) const { return truth ? QStringLiteral("Evet") : QStringLiteral("Hayır"); }
        QString operator()(TDate date) const { return DateTimeToStr(date.Value); }
    };
    return std::visit(TText{}, value_);
}

// A date counts as its TDateTime number and true as 1. Text is parsed after trimming, and text
// that is no number throws.
double TfrxValue::ToNumber() const
{
    if (const double* number = std::get_if<double>(&value_))
        return *number;
    if (const TDate* date = std::get_if<TDate>(&value_))
        return date->Value;
    if (const bool* truth = std::get_if<bool>(&value_))
        return *truth ? 1 : 0;
    if (IsNull())
        return 0;
    double number = 0;
    if (TryStrToFloat(std::get<QString>(value_).trimmed(), number))
        return number;
    throw EExpressionError(QStringLiteral("\"%1\" bir sayı değil").arg(ToText()));
}

// Only booleans and numbers convert, a non-zero number being true. Null is false, and any text or
// date throws.
bool TfrxValue::ToBoolean() const
{
    if (const bool* truth = std::get_if<bool>(&value_))
        return *truth;
    if (const double* number = std::get_if<double>(&value_))
        return *number != 0;
    if (IsNull())
        return false;
    throw EExpressionError(QStringLiteral("\"%1\" bir mantıksal değer değil").arg(ToText()));
}

// A number is taken as a TDateTime. Text is parsed; null, booleans and unreadable text throw.
TDateTime TfrxValue::ToDateTime() const
{
    if (const TDate* date = std::get_if<TDate>(&value_))
        return date->Value;
    if (const double* number = std::get_if<double>(&value_))
        return *number;
    TDateTime result = 0;
    if (IsText() && TryStrToDateTime(std::get<QString>(value_), result))
        return result;
    throw EExpressionError(QStringLiteral("\"%1\" bir tarih değil").arg(ToText()));
}

void TfrxEvaluationBudget::StartEvaluation()
{
    // evaluations_ counts the evaluations that are open. Depth and work reset only when it rises
    // from 0, so nested evaluations (a variable's own expression) spend the outer one's budget.
    if (evaluations_++ == 0) {
        depth_ = 0;
        work_ = 0;
    }
}

void TfrxEvaluationBudget::Enter()
{
    // The check comes before counting, so at most MaxDepth levels are ever entered at once.
    if (depth_ >= MaxDepth)
        throw EExpressionError(QStringLiteral("ifade çok derin: en çok %1 düzey iç içe olabilir").arg(MaxDepth));
    ++depth_;
}

void TfrxEvaluationBudget::Spend(qint64 characters)
{
    // Work adds up over the whole outermost evaluation; going past MaxWork throws.
    work_ += characters;
    if (work_ > MaxWork)
        throw EExpressionError(
            QStringLiteral("ifadenin hesabı sınırı aşıyor: en çok %1 karakter işlenebilir").arg(MaxWork));
}

// Only text values are measured. Their length must stay within MaxTextLength and is also charged
// as work.
void TfrxEvaluationBudget::Produced(const TfrxValue& value)
{
    if (!value.IsText())
        return;
    const qsizetype length = value.ToText().size();
    if (length > MaxTextLength)
        throw EExpressionError(QStringLiteral("metin çok uzun: en çok %1 karakter olabilir").arg(MaxTextLength));
    Spend(length);
}

namespace {

// One evaluation, or one inside another (a variable's value).
class TEvaluationScope {
public:
    // Ties StartEvaluation to EndEvaluation, so the count is put back even when the evaluation
    // throws.
    explicit TEvaluationScope(TfrxEvaluationBudget& budget) : budget_(budget) { budget_.StartEvaluation(); }
    ~TEvaluationScope() { budget_.EndEvaluation(); }
    TEvaluationScope(const TEvaluationScope&) = delete;
    TEvaluationScope& operator=(const TEvaluationScope&) = delete;

private:
    TfrxEvaluationBudget& budget_;
};

// One level deeper in the expression; throws when too deep, so the parser's
// recursion never takes more stack than MaxDepth levels.
class TDepthScope {
public:
    // Leave also runs while unwinding, so a thrown fault does not leave the depth raised.
    explicit TDepthScope(TfrxEvaluationBudget& budget) : budget_(budget) { budget_.Enter(); }
    ~TDepthScope() { budget_.Leave(); }
    TDepthScope(const TDepthScope&) = delete;
    TDepthScope& operator=(const TDepthScope&) = delete;

private:
    TfrxEvaluationBudget& budget_;
};

// Values that are not text cost nothing when the budget is charged.
qsizetype TextLength(const TfrxValue& value)
{
    return value.IsText() ? value.ToText().size() : 0;
}

enum class TToken { tkEnd, tkNumber, tkString, tkName, tkField, tkOperator, tkOpen, tkClose, tkComma };

struct TLexeme {
    TToken Kind = TToken::tkEnd;
    QString Text;     // name, operator, string contents
    QString Field;    // tkField: Text is the data set
    double Number = 0;
};

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
// '#' may appear inside a name but cannot start one.
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }

class TLexer {
public:
    // The first lexeme is scanned at once, so Current is valid right after construction.
    explicit TLexer(const QString& text) : text_(text) { Advance(); }

    const TLexeme& Current() const { return current_; }
    // Where the current lexeme begins in the text, and its length.
    qsizetype Start() const { return start_; }
    // Once a lexeme is scanned, pos_ lies just past it.
    qsizetype Length() const { return pos_ - start_; }
    // A fault of the current lexeme (the one being read, when reading fails).
    EExpressionError Fault(const QString& message) const { return {message, start_, pos_ - start_}; }
    void Advance() { current_ = Scan(); }
    bool IsOperator(QStringView op) const
    {
        // Word operators are stored in lower case, and the comparison ignores case anyway.
        return current_.Kind == TToken::tkOperator && current_.Text.compare(op, Qt::CaseInsensitive) == 0;
    }

private:
    TLexeme Scan()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
        start_ = pos_;
        // At the end of the text, the default lexeme is tkEnd.
        if (pos_ >= text_.size())
            return {};
        const QChar c = text_[pos_];
        if (c == u'\'')
            return {TToken::tkString, ScanString(), {}, 0};
        if (c.isDigit())
            return ScanNumber();
        // A '<' first tries the bracketed forms; only when neither matches is it read as an
        // operator.
        if (c == u'<') {
            if (auto bracketed = ScanBracketed())
                return *bracketed;
        }
        if (IsNameStart(c))
            return ScanName();
        ++pos_;
        switch (c.unicode()) {
        case u'(':
            return {TToken::tkOpen, {}, {}, 0};
        case u')':
            return {TToken::tkClose, {}, {}, 0};
        case u',':
            return {TToken::tkComma, {}, {}, 0};
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'=':
            return {TToken::tkOperator, QString(c), {}, 0};
        case u'<':
        case u'>':
            // After '<' either '=' or '>' may follow, giving <= or <>; after '>' only '=' may
            // follow, because >> is skipped.
            for (const QChar second : {u'=', u'>'})
                if (pos_ < text_.size() && text_[pos_] == second && !(c == u'>' && second == u'>')) {
                    ++pos_;
                    return {TToken::tkOperator, QString(c) + second, {}, 0};
                }
            return {TToken::tkOperator, QString(c), {}, 0};
        default:
            throw Fault(QStringLiteral("beklenmeyen karakter \"%1\"").arg(c));
        }
    }

    // A doubled quote inside stands for one quote: 'it''s' gives it's. Reaching the end with no
    // closing quote throws, and the lexeme then spans to the end.
    QString ScanString()
    {
        QString result;
        ++pos_;
        while (pos_ < text_.size()) {
            if (text_[pos_] == u'\'') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                    result += u'\'';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return result;
            }
            result += text_[pos_++];
        }
        throw Fault(QStringLiteral("kapanmamış metin"));
    }

    TLexeme ScanNumber()
    {
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.'))
            ++pos_;
        bool ok = false;
        const double number = text_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok)
            throw Fault(QStringLiteral("geçersiz sayı \"%1\"").arg(text_.mid(start, pos_ - start)));
        return {TToken::tkNumber, {}, {}, number};
    }

    // A name: a variable, a function, or a data set followed by ."Field".
    TLexeme ScanName()
    {
        const qsizetype start = pos_;
        while (pos_ < text_.size() && IsNamePart(text_[pos_]))
            ++pos_;
        const QString name = text_.mid(start, pos_ - start);
        static const QStringList wordOperators{QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not")};
        // and, or and not are operators in any case, so they can never be used as names.
        if (wordOperators.contains(name, Qt::CaseInsensitive))
            return {TToken::tkOperator, name.toLower(), {}, 0};
        // A name followed straight by ." starts a field. The field name runs to the next double
        // quote and may hold any other character.
        if (pos_ + 1 < text_.size() && text_[pos_] == u'.' && text_[pos_ + 1] == u'"') {
            const qsizetype close = text_.indexOf(u'"', pos_ + 2);
            if (close < 0) {
                // The fault of an unclosed field name spans from the name to the end of the text.
                pos_ = text_.size();
                throw Fault(QStringLiteral("kapanmamış alan adı"));
            }
            const QString field = text_.mid(pos_ + 2, close - pos_ - 2);
            pos_ = close + 1;
            return {TToken::tkField, name, field, 0};
        }
        return {TToken::tkName, name, {}, 0};
    }

    // <Table1."Adi"> or <Variable name>; nullopt when "<" is a comparison.
    std::optional<TLexeme> ScanBracketed()
    {
        // field: a data set of word characters, a dot and a quoted field, with spaces allowed
        // inside the angle brackets. name: a letter or underscore, then word characters, '#' or
        // spaces, trimmed afterwards. Both patterns must match exactly at pos_.
        static const QRegularExpression field(QStringLiteral(R"re(<\s*([\w]+)\."([^"]*)"\s*>)re"),
                                              QRegularExpression::UseUnicodePropertiesOption);
        static const QRegularExpression name(QStringLiteral(R"re(<([\p{L}_][\w# ]*)>)re"),
                                             QRegularExpression::UseUnicodePropertiesOption);
        const auto options = QRegularExpression::AnchorAtOffsetMatchOption;
        if (const auto match = field.match(text_, pos_, QRegularExpression::NormalMatch, options); match.hasMatch()) {
            pos_ = match.capturedEnd();
            return TLexeme{TToken::tkField, match.captured(1), match.captured(2), 0};
        }
        if (const auto match = name.match(text_, pos_, QRegularExpression::NormalMatch, options); match.hasMatch()) {
            pos_ = match.capturedEnd();
            return TLexeme{TToken::tkName, match.captured(1).trimmed(), {}, 0};
        }
        return std::nullopt;
    }

    // A reference: the lexer must not outlive the text it reads.
    const QString& text_;
    qsizetype pos_ = 0;
    qsizetype start_ = 0;
    TLexeme current_;
};

const QStringList& Aggregates()
{
    static const QStringList names{QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
                                   QStringLiteral("MIN"), QStringLiteral("MAX")};
    return names;
}

bool IsAggregate(const QString& name) { return Aggregates().contains(name, Qt::CaseInsensitive); }

// An aggregate's arguments as written: they are worked out for each record,
// not where the call stands. The lexer is on the "(" after the name and is
// left after the ")".
TfrxAggregateCall ReadAggregate(const QString& name, TLexer& lexer, const QString& text)
{
    // Steps past the '('; start marks where the first argument's text begins.
    lexer.Advance();
    QStringList arguments;
    int depth = 0;
    // Tokens here only track parentheses. Commas and ')' at depth 0 split the arguments, and each
    // argument is cut from the source text between those marks, so it can be evaluated later for
    // each record. Example: SUM(x * (a, b), B) has two arguments, x * (a, b) and B.
    for (qsizetype start = lexer.Start();; lexer.Advance()) {
        const TToken kind = lexer.Current().Kind;
        if (kind == TToken::tkEnd)
            throw lexer.Fault(QStringLiteral("\")\" bekleniyordu"));
        if (kind == TToken::tkOpen) {
            ++depth;
        } else if (kind == TToken::tkClose && depth > 0) {
            --depth;
        } else if (depth == 0 && (kind == TToken::tkComma || kind == TToken::tkClose)) {
            arguments << text.mid(start, lexer.Start() - start).trimmed();
            // The next argument starts one character past the comma or ')'.
            start = lexer.Start() + 1;
            if (kind == TToken::tkClose)
                break;
        }
    }
    const QString function = name.toUpper();
    const qsizetype expected = function == u"COUNT" ? 1 : 2;
    // COUNT takes one argument and the others take two. An empty argument, as in SUM(, B), is
    // refused too.
    if (arguments.size() != expected || arguments.contains(QString()))
        throw lexer.Fault(QStringLiteral("%1 işlevi %2 değer alır").arg(function).arg(expected));
    // Steps past the closing ')'.
    lexer.Advance();
    // For COUNT the middle field is empty; in both cases the last argument goes into the last
    // field.
    return {function, expected == 2 ? arguments.front() : QString(), arguments.back()};
}

using TArguments = std::vector<TfrxValue>;

// A number rounded to a whole one for a function that needs one; a number
// beyond what a 64-bit integer holds (or not finite) would wrap, so it is refused.
qint64 WholeNumber(const TfrxValue& value)
{
    constexpr double limit = 9.2e18;  // just below 2^63
    const double number = value.ToNumber();
    if (!std::isfinite(number) || std::abs(number) >= limit)
        throw EExpressionError(QStringLiteral("\"%1\" tam sayıya çevrilemez").arg(value.ToText()));
    return qRound64(number);
}

QString TurkishUpper(QString text)
{
    // i becomes dotted İ first, because upper-casing alone would give I; Qt upper-cases the rest.
    text.replace(u'i', u'\u0130');
    return text.toUpper();
}

// FormatFloat's format: "0.00", "#,##0.00" (a comma: thousands separators).
QString FormatFloatText(const QString& format, double value)
{
    // The decimals are the characters after the point, so 0.00 gives 2. A comma anywhere switches
    // to FormatNumber with separators; otherwise the point is replaced by FormatSettings' decimal
    // separator.
    const qsizetype point = format.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    if (format.contains(u','))
        return FormatNumber(value, decimals);
    return QString::number(value, 'f', decimals).replace(u'.', FormatSettings.DecimalSeparator);
}

const TfrxFunctions& Functions()
{
    using V = TfrxValue;
    // Keys are lower case. Each entry holds its least and most argument counts and the code run on
    // arguments that are already evaluated. In formatdatetime and datetostr a null date gives
    // empty text.
    static const TfrxFunctions functions{
        {QStringLiteral("formatdatetime"),
         {2, 2,
          [](const TArguments& a) {
              return a[1].IsNull() ? V(QString()) : V(FormatDateTime(a[0].ToText(), a[1].ToDateTime()));
          }}},
        {QStringLiteral("datetostr"),
         {1, 1, [](const TArguments& a) { return a[0].IsNull() ? V(QString()) : V(DateToStr(a[0].ToDateTime())); }}},
        {QStringLiteral("encodedatetime"),
         {7, 7,
          [](const TArguments& a) {
              std::array<int, 7> parts{};
              for (std::size_t i = 0; i < parts.size(); ++i)
                  parts[i] = static_cast<int>(std::clamp<qint64>(WholeNumber(a[i]), INT_MIN, INT_MAX));
              TDateTime day = 0;
              TDateTime time = 0;
              if (!TryEncodeDate(parts[0], parts[1], parts[2], day) || !TryEncodeTime(parts[3], parts[4], parts[5], parts[6], time))
                  throw EExpressionError(QStringLiteral("geçersiz tarih ya da saat"));
              // The day number of the date and the milliseconds of the day from the time are
              // joined into one value.
              return V(V::TDate{JoinDateTime(static_cast<qint64>(day), SplitDateTime(time).MSecOfDay)});
          }}},
        {QStringLiteral("formatfloat"),
         {2, 2, [](const TArguments& a) { return V(FormatFloatText(a[0].ToText(), a[1].ToNumber())); }}},
        {QStringLiteral("inttostr"),
         {1, 1, [](const TArguments& a) { return V(QString::number(WholeNumber(a[0]))); }}},
        {QStringLiteral("uppercase"), {1, 1, [](const TArguments& a) { return V(TurkishUpper(a[0].ToText())); }}},
        {QStringLiteral("lowercase"),
         {1, 1, [](const TArguments& a) { return V(TurkishText::Fold(a[0].ToText())); }}},
        {QStringLiteral("trim"), {1, 1, [](const TArguments& a) { return V(a[0].ToText().trimmed()); }}},
        {QStringLiteral("copy"),
         {3, 3,
          [](const TArguments& a) {
              // copy counts from 1: copy('abcdef', 2, 3) gives bcd. A start below 1 counts from
              // the first character, and a negative count takes nothing.
              const qsizetype start = std::max<qsizetype>(WholeNumber(a[1]) - 1, 0);
              const qsizetype count = std::max<qsizetype>(WholeNumber(a[2]), 0);
              return V(a[0].ToText().mid(start, count));
          }}},
        {QStringLiteral("length"), {1, 1, [](const TArguments& a) { return V(double(a[0].ToText().size())); }}},
        {QStringLiteral("pos"),
         {2, 2, [](const TArguments& a) { return V(double(a[1].ToText().indexOf(a[0].ToText()) + 1)); }}},
        {QStringLiteral("iif"), {3, 3, [](const TArguments& a) { return a[0].ToBoolean() ? a[1] : a[2]; }}},
        {QStringLiteral("date"), {0, 0, [](const TArguments&) { return V(V::TDate{Today()}); }}},
        {QStringLiteral("now"), {0, 0, [](const TArguments&) { return V(V::TDate{Now()}); }}},
    };
    return functions;
}

class TParser {
public:
    TParser(const QString& text, TfrxExpressionContext& context)
        : text_(text), lexer_(text), context_(context), budget_(context.Budget())
    {
    }

    TfrxValue Whole()
    {
        // The whole input must be used: 1 2 throws at the 2.
        TfrxValue value = Or();
        if (lexer_.Current().Kind != TToken::tkEnd)
            throw lexer_.Fault(QStringLiteral("ifadenin sonunda fazlalık var"));
        return value;
    }

private:
    TfrxValue Or()
    {
        // Parentheses and arguments re-enter at Or, so this is where nesting is counted; not and
        // unary minus count their own recursion.
        const TDepthScope nested(budget_);
        TfrxValue value = And();
        while (lexer_.IsOperator(u"or")) {
            lexer_.Advance();
            const TfrxValue right = And();
            // Both sides are always evaluated and converted; there is no short-circuit.
            value = value.ToBoolean() || right.ToBoolean();
        }
        return value;
    }

    TfrxValue And()
    {
        TfrxValue value = Not();
        while (lexer_.IsOperator(u"and")) {
            lexer_.Advance();
            const TfrxValue right = Not();
            value = value.ToBoolean() && right.ToBoolean();
        }
        return value;
    }

    TfrxValue Not()
    {
        if (lexer_.IsOperator(u"not")) {
            lexer_.Advance();
            const TDepthScope nested(budget_);
            return !Not().ToBoolean();
        }
        return Comparison();
    }

    TfrxValue Comparison()
    {
        const TfrxValue left = Sum();
        // Only one comparison is read. In a = b = c the second = is left over, and Whole then
        // throws.
        static const std::map<QString, std::function<bool(int)>> comparisons{
            {QStringLiteral("="), [](int c) { return c == 0; }},  {QStringLiteral("<>"), [](int c) { return c != 0; }},
            {QStringLiteral("<"), [](int c) { return c < 0; }},   {QStringLiteral(">"), [](int c) { return c > 0; }},
            {QStringLiteral("<="), [](int c) { return c <= 0; }}, {QStringLiteral(">="), [](int c) { return c >= 0; }},
        };
        if (lexer_.Current().Kind != TToken::tkOperator)
            return left;
        const auto comparison = comparisons.find(lexer_.Current().Text);
        // and, or and not are operators but not comparisons; they hand the left side back to the
        // levels above.
        if (comparison == comparisons.end())
            return left;
        lexer_.Advance();
        const TfrxValue right = Sum();
        // A comparison of texts is charged by the length of both sides.
        budget_.Spend(TextLength(left) + TextLength(right));
        return comparison->second(TfrxExpression::Compare(left, right));
    }

    TfrxValue Sum()
    {
        TfrxValue value = Product();
        while (lexer_.IsOperator(u"+") || lexer_.IsOperator(u"-")) {
            const bool plus = lexer_.IsOperator(u"+");
            lexer_.Advance();
            const TfrxValue right = Product();
            // + joins as text when either side is text: 'No ' + 5 gives No 5, and the result's
            // length is checked and charged. Otherwise both sides convert to numbers, so - on text
            // that is no number throws.
            if (plus && (value.IsText() || right.IsText())) {
                value = value.ToText() + right.ToText();
                budget_.Produced(value);
            } else {
                value = plus ? value.ToNumber() + right.ToNumber() : value.ToNumber() - right.ToNumber();
            }
        }
        return value;
    }

    TfrxValue Product()
    {
        TfrxValue value = Unary();
        while (lexer_.IsOperator(u"*") || lexer_.IsOperator(u"/")) {
            const bool times = lexer_.IsOperator(u"*");
            lexer_.Advance();
            const double right = Unary().ToNumber();
            // Dividing by zero throws instead of giving infinity.
            if (!times && right == 0)
                throw EExpressionError(QStringLiteral("sıfıra bölme"));
            value = times ? value.ToNumber() * right : value.ToNumber() / right;
        }
        return value;
    }

    TfrxValue Unary()
    {
        if (lexer_.IsOperator(u"-")) {
            lexer_.Advance();
            const TDepthScope nested(budget_);
            return -Unary().ToNumber();
        }
        return Primary();
    }

    // Where a lexeme stands in the expression.
    struct TSpan {
        qsizetype Start = 0;
        qsizetype Length = 0;
    };

    // `read` asks the context what a name stands for; its fault is placed
    // at the name (a field the data set lacks, a fault in a variable's own
    // expression, whose places are in another text).
    template <typename F>
    static auto AtName(TSpan name, F&& read)
    {
        // The caught fault's position belonged to another text, so it is replaced by the name's
        // span in this one; the message is kept.
        try {
            return read();
        } catch (const EExpressionError& error) {
            throw EExpressionError(error.Message(), name.Start, name.Length);
        }
    }

    TfrxValue Primary()
    {
        // The lexeme and its span are copied before Advance replaces them.
        const TLexeme lexeme = lexer_.Current();
        const TSpan span{lexer_.Start(), lexer_.Length()};
        lexer_.Advance();
        switch (lexeme.Kind) {
        case TToken::tkNumber:
            return lexeme.Number;
        case TToken::tkString:
            return lexeme.Text;
        case TToken::tkField:
            return AtName(span, [&] { return context_.FieldValue(lexeme.Text, lexeme.Field); });
        case TToken::tkOpen: {
            TfrxValue value = Or();
            Expect(TToken::tkClose, QStringLiteral("\")\" bekleniyordu"));
            return value;
        }
        case TToken::tkName:
            return Name(lexeme.Text, span);
        // An expression that ends where a value is expected, such as 1 +, is reported at its end.
        case TToken::tkEnd:
            throw EExpressionError(QStringLiteral("ifade eksik"), span.Start, span.Length);
        default:
            throw EExpressionError(QStringLiteral("beklenmeyen \"%1\"").arg(lexeme.Text), span.Start, span.Length);
        }
    }

    const TfrxFunction* FindFunction(const QString& name) const
    {
        const QString key = name.toLower();
        const auto builtIn = Functions().find(key);
        // Built-in functions are looked up first, so an added function with a built-in's name is
        // never reached.
        return builtIn != Functions().end() ? &builtIn->second : context_.AddedFunction(key);
    }

    TfrxValue Name(const QString& name, TSpan span)
    {
        // An aggregate name counts as one only when '(' follows. Its arguments go to the context
        // as text, and the default context refuses them.
        if (IsAggregate(name) && lexer_.Current().Kind == TToken::tkOpen) {
            const TfrxAggregateCall aggregate = ReadAggregate(name, lexer_, text_);
            return AtName(span, [&] { return context_.AggregateValue(aggregate); });
        }
        const TfrxFunction* function = FindFunction(name);
        const bool call = lexer_.Current().Kind == TToken::tkOpen;
        // A name that is no function, or a function with required arguments written without '(',
        // is tried as a variable. A function needing no arguments, such as date, may be written
        // bare.
        if (!function || (!call && function->MinArguments > 0)) {
            // A variable's own fault is named at the name using it.
            if (const auto value = AtName(span, [&] { return context_.NamedValue(name); }); value && !call)
                return *value;
            // Also reached when a variable is found but a '(' follows it.
            throw EExpressionError(QStringLiteral("bilinmeyen ad \"%1\"").arg(name), span.Start, span.Length);
        }
        TArguments arguments;
        if (call) {
            lexer_.Advance();
            if (lexer_.Current().Kind != TToken::tkClose) {
                arguments.push_back(Or());
                while (lexer_.Current().Kind == TToken::tkComma) {
                    lexer_.Advance();
                    arguments.push_back(Or());
                }
            }
            Expect(TToken::tkClose, QStringLiteral("\")\" bekleniyordu"));
        }
        const TfrxFunction& f = *function;
        // The count is checked only after all arguments are evaluated, and the message names just
        // the minimum.
        if (int(arguments.size()) < f.MinArguments || int(arguments.size()) > f.MaxArguments)
            throw EExpressionError(QStringLiteral("%1 işlevi %2 değer alır").arg(name).arg(f.MinArguments), span.Start,
                                   span.Length);
        // Argument texts are charged before the function runs, and its result after.
        for (const TfrxValue& argument : arguments)
            budget_.Spend(TextLength(argument));
        TfrxValue result = f.Run(arguments);
        budget_.Produced(result);
        return result;
    }

    void Expect(TToken kind, const QString& message)
    {
        if (lexer_.Current().Kind != kind)
            throw lexer_.Fault(message);
        lexer_.Advance();
    }

    const QString& text_;
    TLexer lexer_;
    TfrxExpressionContext& context_;
    TfrxEvaluationBudget& budget_;
};

// The position of the "]" closing the "[" at `open`, skipping quoted texts
// and nested brackets; -1 when there is none.
qsizetype ClosingBracket(const QString& text, qsizetype open)
{
    // Scanning starts at the '[' itself, so depth is 1 just after it. Quotes of either kind hide
    // brackets until the same quote closes: in [Copy('a]', 1, 1)] the last ] closes.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

void FindAggregatesInto(const QString& expression, std::vector<TfrxAggregateCall>& calls, int depth)
{
    // A lexing fault ends the search quietly and keeps the calls found so far.
    try {
        for (TLexer lexer(expression); lexer.Current().Kind != TToken::tkEnd;) {
            const TLexeme lexeme = lexer.Current();
            lexer.Advance();
            // Only a name followed by '(' is read as an aggregate call; every other lexeme is
            // skipped.
            if (lexeme.Kind != TToken::tkName || !IsAggregate(lexeme.Text) || lexer.Current().Kind != TToken::tkOpen)
                continue;
            calls.push_back(ReadAggregate(lexeme.Text, lexer, expression));
            // Aggregates inside one are found as deep as an evaluation may nest.
            if (depth < TfrxEvaluationBudget::MaxDepth)
                FindAggregatesInto(QString(calls.back().Expression), calls, depth + 1);
        }
    } catch (const EExpressionError&) {
        // Printing the expression names the fault.
    }
}

// Calls `each(open, close)` for each [expression] of a text, the positions
// of its brackets.
template <typename F>
void ForEachEmbedded(const QString& text, F&& each)
{
    // Bracketed parts are found from left to right and never overlap. An unclosed '[' stops the
    // search.
    for (qsizetype open = text.indexOf(u'['); open >= 0;) {
        const qsizetype close = ClosingBracket(text, open);
        if (close < 0)
            return;
        each(open, close);
        open = text.indexOf(u'[', close + 1);
    }
}

}  // namespace

// The default context has no aggregates, so any call throws and names the function.
TfrxValue TfrxExpressionContext::AggregateValue(const TfrxAggregateCall& call)
{
    throw EExpressionError(QStringLiteral("%1 burada kullanılamaz").arg(call.Function));
}

namespace TfrxExpression {

TfrxValue Evaluate(const QString& expression, TfrxExpressionContext& context)
{
    TfrxEvaluationBudget& budget = context.Budget();
    const TEvaluationScope evaluation(budget);
    try {
        // The expression's own length is charged first, for the work of reading it.
        budget.Spend(expression.size());
        TfrxValue value = TParser(expression, context).Whole();
        // Counted again by each variable that hands it on: what the caller copies.
        budget.Produced(value);
        return value;
    } catch (const EExpressionError& error) {
        // The message is wrapped with the expression's text, while the position and length stay
        // those within the expression.
        throw EExpressionError(QStringLiteral("Hatalı ifade [%1]: %2").arg(expression, error.Message()), error.Position(),
                               error.Length());
    }
}

QString Expand(const QString& text, TfrxExpressionContext& context)
{
    // The expressions of one text share one budget.
    const TEvaluationScope evaluation(context.Budget());
    QString result;
    // done is where the next stretch of plain text begins.
    qsizetype done = 0;
    ForEachEmbedded(text, [&](qsizetype open, qsizetype close) {
        result += QStringView(text).mid(done, open - done);
        result += Evaluate(text.mid(open + 1, close - open - 1), context).ToText();
        done = close + 1;
    });
    // The text after the last closed bracket, including any unclosed '[' part, is copied as it is.
    result += QStringView(text).mid(done);
    return result;
}

QStringList Embedded(const QString& text)
{
    QStringList expressions;
    ForEachEmbedded(text,
                    [&](qsizetype open, qsizetype close) { expressions << text.mid(open + 1, close - open - 1); });
    return expressions;
}

std::optional<TfrxExpressionFault> Check(const QString& text, TfrxExpressionContext& context)
{
    std::optional<TfrxExpressionFault> fault;
    // The parser computes as it reads, so checking also runs the context's lookups. Only the first
    // fault is kept, and faults that carry no position are passed over.
    ForEachEmbedded(text, [&](qsizetype open, qsizetype close) {
        if (fault)
            return;
        const QString expression = text.mid(open + 1, close - open - 1);
        // Each expression gets its own budget.
        const TEvaluationScope evaluation(context.Budget());
        try {
            TParser(expression, context).Whole();
        } catch (const EExpressionError& error) {
            if (error.Position() >= 0)
                fault = TfrxExpressionFault{open + 1 + error.Position(), error.Length(), error.Message()};
        }
    });
    return fault;
}

std::vector<TfrxAggregateCall> FindAggregates(const QString& expression)
{
    std::vector<TfrxAggregateCall> calls;
    FindAggregatesInto(expression, calls, 0);
    return calls;
}


int Compare(const TfrxValue& a, const TfrxValue& b)
{
    // Numbers, dates and booleans compare as numbers. If either side is text or null, both compare
    // as text by UTF-16 value: 10 and '9' compare as texts, so 10 sorts below 9.
    const bool numeric = (a.IsNumber() || a.IsDate() || a.IsBoolean()) && (b.IsNumber() || b.IsDate() || b.IsBoolean());
    if (numeric) {
        const double x = a.ToNumber();
        const double y = b.ToNumber();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return a.ToText().compare(b.ToText());
}

QStringList BuiltInFunctions()
{
    // Function names as stored, in lower case, followed by the aggregates lowered too.
    QStringList names;
    for (const auto& [name, function] : Functions())
        names << name;
    for (const QString& aggregate : Aggregates())
        names << aggregate.toLower();
    return names;
}

}  // namespace TfrxExpression
