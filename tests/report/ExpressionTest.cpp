/*
 * Tests the report expression language through a context that serves one record of Table1 and
 * named variables whose values are themselves expressions. Expand replaces each bracketed
 * expression in a text with its formatted value. Evaluate gives one value or throws
 * EExpressionError, whose message starts with the expression and may carry the fault's position
 * and length. Check reports the first placed fault in a whole text. FindAggregates and Embedded
 * scan text without evaluating it. Several tests hold nesting, including nesting through
 * variables, to TfrxEvaluationBudget::MaxDepth.
 */
#include "TestSupport.h"

#include "platform/report/Expression.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Fields of one record of "Table1" and variables given as expressions,
// evaluated the way the report engine does.
class TestContext : public TfrxExpressionContext {
public:
    // Values of several kinds: Turkish letters, a number beyond 32 bits, a date, a boolean and a
    // null, each formatted by the engine's own rules in the expected texts.
    std::map<QString, QVariant> fields{
        {QStringLiteral("Adi"), QStringLiteral("ışıl")},
        {QStringLiteral("Soyadi"), QStringLiteral("Çiğdem")},
        {QStringLiteral("KimlikNo"), QVariant(qlonglong(12345678901))},
        {QStringLiteral("BelgeNo"), 42},
        {QStringLiteral("DogumTarihi"), QDate(2001, 3, 9)},
        {QStringLiteral("Mezun"), true},
        {QStringLiteral("BelgeTarihi"), QVariant()},
    };
    std::map<QString, QString> variables{
        {QStringLiteral("Sahip"), QStringLiteral("'Ali''nin'")},
        {QStringLiteral("Yil"), QStringLiteral("2024")},
        {QStringLiteral("GelecekYil"), QStringLiteral("Yil + 1")},
        {QStringLiteral("Dongu"), QStringLiteral("Dongu")},
        {QStringLiteral("Okul Adi"), QStringLiteral("'Merkez'")},
    };

    // Only Table1 and the names in fields are known; anything else throws the same message the
    // error tests match word for word.
    TfrxValue FieldValue(const QString& dataSet, const QString& field) override
    {
        if (dataSet != u"Table1" || !fields.contains(field))
            throw EExpressionError(QStringLiteral("\"%1\" veri kümesinde \"%2\" alanı yok").arg(dataSet, field));
        return TfrxValue::FromVariant(fields.at(field));
    }
    // Names that are not variables return nullopt, which leaves the caller to report an unknown
    // name; Page# is fixed at 3.
    std::optional<TfrxValue> NamedValue(const QString& name) override
    {
        if (name == u"Page#")
            return 3.0;
        const auto variable = variables.find(name);
        if (variable == variables.end())
            return std::nullopt;
        // Counts how deep variables are being evaluated inside one another; Dongu names itself, so
        // its ninth nested evaluation throws instead of recursing without end.
        if (++depth_ > 8)
            throw EExpressionError(QStringLiteral("döngü"));
        // The variable's text is evaluated with this same context, so a variable may use fields,
        // Page# and other variables, as GelecekYil uses Yil.
        TfrxValue value = TfrxExpression::Evaluate(variable->second, *this);
        --depth_;
        return value;
    }

private:
    int depth_ = 0;
};

TEST(Expression, TextsWithExpressionsInside)
{
    // The expected texts show the formatting rules: a decimal comma, a dot between thousands,
    // dd.mm.yyyy dates, Evet and Hayır for booleans, an empty text for a null, and Turkish casing
    // that maps i to İ and ı to I. Text outside brackets is copied, a bracket inside a quoted
    // string does not end the expression, and an unmatched bracket stays as text.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        // fields, in text and inside expressions
        {"Sayın [Table1.\"Adi\"] [Table1.\"Soyadi\"]", "Sayın ışıl Çiğdem"},
        {"[<Table1.\"Adi\"> + ' ' + <Table1.\"Soyadi\">]", "ışıl Çiğdem"},
        {"[Table1.\"KimlikNo\"]", "12345678901"},
        {"[Table1.\"DogumTarihi\"]", "09.03.2001"},
        {"[Table1.\"BelgeTarihi\"]", ""},
        {"[Table1.\"Mezun\"]", "Evet"},
        // literals and arithmetic
        {"['it''s']", "it's"},
        {"[1 + 2 * 3]", "7"},
        {"[(1 + 2) * 3]", "9"},
        {"[7 / 2]", "3,5"},
        {"[-4 + 1]", "-3"},
        {"['a' + 1]", "a1"},
        {"[Table1.\"BelgeNo\" + 1]", "43"},
        // comparisons and logic
        {"[1 < 2]", "Evet"},
        {"[2 <= 1]", "Hayır"},
        {"['a' <> 'b']", "Evet"},
        {"['b' >= 'a' and not (1 = 2)]", "Evet"},
        {"[1 > 2 or Table1.\"Mezun\"]", "Evet"},
        {"[Table1.\"DogumTarihi\" < Date]", "Evet"},
        // functions
        {"[UpperCase(Table1.\"Adi\")]", "IŞIL"},
        {"[UpperCase('istanbul ılıca')]", "İSTANBUL ILICA"},
        {"[LowerCase('İZMİR IRMAK')]", "izmir ırmak"},
        {"[Trim('  a b  ')]", "a b"},
        {"[Copy('Parvolenkista', 6, 5)]", "lenki"},
        {"[Length('ğüş')]", "3"},
        {"[Pos('lenk', 'Parvolenkista')]", "6"},
        {"[Pos('x', 'abc')]", "0"},
        {"[IIF(Table1.\"Mezun\", 'mezun', 'öğrenci')]", "mezun"},
        {"[IntToStr(2.6)]", "3"},
        {"[FormatFloat('0.00', 3.14159)]", "3,14"},
        {"[FormatFloat('#,##0.00', 1234567.5)]", "1.234.567,50"},
        {"[FormatDateTime('dd.mm.yyyy', Table1.\"DogumTarihi\")]", "09.03.2001"},
        {"[FormatDateTime('yyyy', Table1.\"DogumTarihi\")]", "2001"},
        {"[FormatDateTime('dd.mm.yyyy', Table1.\"BelgeTarihi\")]", ""},
        {"[DateToStr(Table1.\"DogumTarihi\")]", "09.03.2001"},
        {"[length('ab')]", "2"},
        // variables hold expressions
        {"[Sahip] okulu", "Ali'nin okulu"},
        {"[Yil + 1]", "2025"},
        {"[GelecekYil]", "2025"},
        {"[<Okul Adi>]", "Merkez"},
        {"Sayfa [Page#]", "Sayfa 3"},
        // brackets
        {"['a]'] b", "a] b"},
        {"no brackets", "no brackets"},
        {"[1] and [ unmatched", "1 and [ unmatched"},
    };
    TestContext context;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A thrown error fails only its own case, and the loop goes on with the next one.
        try {
            EXPECT_EQ(TfrxExpression::Expand(QString::fromUtf8(c.text), context), QString::fromUtf8(c.expected));
        } catch (const Exception& error) {
            ADD_FAILURE() << error.Message().toStdString();
        }
    }
}

TEST(Expression, TodayAndNowAreDates)
{
    TestContext context;
    // Date alone is a day value, so it is expected to expand exactly as DateToStr formats today.
    EXPECT_EQ(TfrxExpression::Expand(QStringLiteral("[Date]"), context), DateToStr(Today()));
    EXPECT_EQ(TfrxExpression::Expand(QStringLiteral("[FormatDateTime('yyyy', Now)]"), context),
              QString::number(QDate::currentDate().year()));
}

TEST(Expression, BadExpressionsSayWhatIsWrong)
{
    // Each message must begin with Hatalı ifade and the expression in brackets, then contain the
    // named fault: syntax, unknown names and fields, value types, argument counts, the variable
    // loop, integers out of range, and aggregates used outside a report.
    const struct {
        const char* expression;
        const char* said;
    } cases[] = {
        {"", "ifade eksik"},
        {"1 +", "ifade eksik"},
        {"(1 + 2", "\")\" bekleniyordu"},
        {"'açık", "kapanmamış metin"},
        {"1 2", "ifadenin sonunda fazlalık var"},
        {"Bilinmez", "bilinmeyen ad \"Bilinmez\""},
        {"Exec('ls')", "bilinmeyen ad \"Exec\""},
        {"Table1.\"Yok\"", "\"Table1\" veri kümesinde \"Yok\" alanı yok"},
        {"Table9.\"Adi\"", "\"Table9\" veri kümesinde \"Adi\" alanı yok"},
        {"1 / 0", "sıfıra bölme"},
        {"'a' * 2", "\"a\" bir sayı değil"},
        {"IIF('x', 1, 2)", "\"x\" bir mantıksal değer değil"},
        {"FormatDateTime('yyyy', 'dün')", "\"dün\" bir tarih değil"},
        {"Copy('a', 1)", "Copy işlevi 3 değer alır"},
        {"Dongu", "döngü"},
        {"1 ; 2", "beklenmeyen karakter \";\""},
        // whole numbers out of range are refused, not wrapped
        {"IntToStr(299999999999999999999025)", "tam sayıya çevrilemez"},
        {"IntToStr(-9999999999999999999)", "tam sayıya çevrilemez"},
        {"Copy('abc', 99999999999999999999, 1)", "tam sayıya çevrilemez"},
        {"EncodeDateTime(4294969320, 1, 1, 0, 0, 0, 0)", "geçersiz tarih ya da saat"},
        // aggregates: their band is named, and only a report's bands know them
        {"SUM(Table1.\"BelgeNo\")", "SUM işlevi 2 değer alır"},
        {"COUNT()", "COUNT işlevi 1 değer alır"},
        {"COUNT(Veri, Veri)", "COUNT işlevi 1 değer alır"},
        {"MAX(IIF(1, 2, 3), Veri", "\")\" bekleniyordu"},
        {"avg(Table1.\"BelgeNo\", Veri)", "AVG burada kullanılamaz"},
    };
    TestContext context;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            TfrxExpression::Evaluate(QString::fromUtf8(c.expression), context);
            // Reached only when Evaluate returns normally, which none of these cases may do.
            ADD_FAILURE() << "no error";
        } catch (const EExpressionError& error) {
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Hatalı ifade [%1]: ").arg(QString::fromUtf8(c.expression))))
                << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.said))) << error.Message().toStdString();
        }
    }
}

// An expression `levels` deep: each level one more bracket, not, minus or argument.
QString Nested(const char* open, const char* core, const char* close, int levels)
{
    // For example, Nested("(", "1", ")", 3) gives "(((1)))", and Nested("not ", "1 = 1", "", 2)
    // gives "not not 1 = 1".
    return QString::fromUtf8(open).repeated(levels) + QString::fromUtf8(core) + QString::fromUtf8(close).repeated(levels);
}

void ExpectTooDeep(TestContext& context, const QString& expression)
{
    try {
        TfrxExpression::Evaluate(expression, context);
        ADD_FAILURE() << "no error";
    } catch (const EExpressionError& error) {
        // The message of a very deep expression holds the whole expression, so only 80 characters
        // from either end are printed on failure.
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Hatalı ifade ["))) << error.Message().left(80).toStdString();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("ifade çok derin"))) << error.Message().right(80).toStdString();
    }
}

// A crafted template must not overflow the stack: nesting stops at a bound
// (the whole expression is the first level) and is a bad expression beyond it.
TEST(Expression, AggregatesAreFoundAsWritten)
{
    using TCalls = std::vector<TfrxAggregateCall>;
    // Each call is its upper-cased name, its first argument as written, and its band, and COUNT
    // has an empty argument. A call inside another's argument is listed after that call, and a
    // quoted comma does not split arguments. Names without parentheses are not calls, and scanning
    // stops at the first fault, keeping the calls found before it.
    const struct {
        const char* expression;
        TCalls calls;
    } cases[] = {
        {"COUNT(Veri)", {{"COUNT", "", "Veri"}}},
        {"'Toplam: ' + FormatFloat('0.00', Sum( <Table1.\"Puan\"> * (1 + 2) , Veri )) + Count",
         {{"SUM", "<Table1.\"Puan\"> * (1 + 2)", "Veri"}}},
        {"MAX(Table1.\"Adi\", A) + min(IIF(x, 'a,b', COUNT(B)), A)",
         {{"MAX", "Table1.\"Adi\"", "A"}, {"MIN", "IIF(x, 'a,b', COUNT(B))", "A"}, {"COUNT", "", "B"}}},
        {"Count + Sum", {}},                      // variables of those names
        {"SUM(1, Veri) + COUNT(", {{"SUM", "1", "Veri"}}},  // those before the fault
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(TfrxExpression::FindAggregates(QString::fromUtf8(c.expression)), c.calls);
    }
    // Embedded returns the text inside each closed pair of brackets in order and leaves out the
    // unclosed [eksik.
    EXPECT_EQ(TfrxExpression::Embedded("Sayı [COUNT(Veri)] / [Page#] [eksik"), (QStringList{"COUNT(Veri)", "Page#"}));
}

TEST(Expression, DeepNestingIsABadExpression)
{
    const struct {
        const char* open;
        const char* core;
        const char* close;
        const char* atTheBound;  // the value with MaxDepth - 1 levels
    } shapes[] = {
        {"(", "1", ")", "1"},
        {"not ", "1 = 1", "", "Hayır"},
        {"-", "1", "", "-1"},
        {"Trim(", "'a'", ")", "a"},
        {"IIF(1 = 1, ", "2", ", 0)", "2"},
    };
    // The whole expression is the first level, so bound - 1 wrappings still evaluate, while bound
    // wrappings and 200000 wrappings must both fail as a bad expression.
    constexpr int bound = TfrxEvaluationBudget::MaxDepth;
    TestContext context;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.open);
        try {
            // Brackets, Trim and IIF keep the core's value at any depth; not and minus flip it on
            // each level, so Hayır and -1 here mean that bound - 1 is odd.
            EXPECT_EQ(TfrxExpression::Evaluate(Nested(shape.open, shape.core, shape.close, bound - 1), context).ToText(),
                      QString::fromUtf8(shape.atTheBound));
        } catch (const Exception& error) {
            ADD_FAILURE() << error.Message().right(80).toStdString();
        }
        for (const int levels : {bound, 200'000})
            ExpectTooDeep(context, Nested(shape.open, shape.core, shape.close, levels));
    }
}

// Nesting goes on through the variables an expression names.
TEST(Expression, NestingCountsThroughVariables)
{
    TestContext context;
    // Each of the 6 variables holds MaxDepth / 6 + 1 brackets around the next one's name. No
    // single variable reaches the bound, but the chain from Ic0 to Ic5 exceeds it. The chain is
    // only 6 variables deep, under TestContext's own limit of 8, so the failure must come from the
    // budget.
    constexpr int variables = 6;
    constexpr int levels = TfrxEvaluationBudget::MaxDepth / variables + 1;
    for (int i = 0; i < variables; ++i)
        context.variables[QStringLiteral("Ic%1").arg(i)] =
            Nested("(", i + 1 < variables ? QStringLiteral("Ic%1").arg(i + 1).toUtf8().constData() : "1", ")", levels);
    ExpectTooDeep(context, QStringLiteral("Ic0"));
}

}  // namespace

// The designer's memo editor marks where a text's expression goes wrong:
// faults of what is written are placed in the text, faults of values are
// none (they depend on the record).
TEST(Expression, CheckPlacesFaultsInTheText)
{
    // Positions count characters of the whole text, with the brackets and the text outside them
    // included: in "Ad: [Bilinmez]" the name starts at 5 and is 8 long. A fault at the end of an
    // expression has length 0 and sits on its closing bracket, as at 4 in "[1 +]". A one-argument
    // SUM is placed on its closing parenthesis, at 21. Value faults such as division by zero, and
    // an unclosed bracket, give no fault.
    const struct {
        const char* text;
        qsizetype at;  // -1: no fault
        qsizetype length;
        const char* said;
    } cases[] = {
        {"Ad: [Table1.\"Adi\"] [Yil + 1] [Page#]", -1, 0, ""},
        {"[1 / 0] ['a' * 2]", -1, 0, ""},
        {"[Eksik", -1, 0, ""},
        {"Ad: [Bilinmez]", 5, 8, "bilinmeyen ad \"Bilinmez\""},
        {"[Yil] ve [Yok + 1]", 10, 3, "bilinmeyen ad \"Yok\""},
        {"[1 +]", 4, 0, "ifade eksik"},
        {"x\n[(1 + 2]", 9, 0, "\")\" bekleniyordu"},
        {"[1 ; 2]", 3, 1, "beklenmeyen karakter \";\""},
        {"[1 2]", 3, 1, "ifadenin sonunda fazlalık var"},
        {"[ Table1.\"Yok\"]", 2, 12, "\"Table1\" veri kümesinde \"Yok\" alanı yok"},
        {"[Copy('a', 1)]", 1, 4, "Copy işlevi 3 değer alır"},
        {"[SUM(Table1.\"BelgeNo\")]", 21, 1, "SUM işlevi 2 değer alır"},
        // a variable whose own expression is faulty is named where it is used
        {"[IIF(Dongu, 1, 2)]", 5, 5, "döngü"},
    };
    TestContext context;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fault = TfrxExpression::Check(QString::fromUtf8(c.text), context);
        // Stops the case when a fault is found where none was expected, or none where one was, and
        // prints the message if there is one.
        ASSERT_EQ(fault.has_value(), c.at >= 0) << (fault ? fault->Message.toStdString() : "");
        if (!fault)
            continue;
        EXPECT_EQ(fault->Position, c.at);
        EXPECT_EQ(fault->Length, c.length);
        EXPECT_TRUE(fault->Message.contains(QString::fromUtf8(c.said))) << fault->Message.toStdString();
    }
}

TEST(Expression, EvaluateKeepsTheFaultsPlace)
{
    TestContext context;
    try {
        TfrxExpression::Evaluate(QStringLiteral("Yil + Bilinmez"), context);
        ADD_FAILURE() << "no error";
    } catch (const EExpressionError& error) {
        // Position 6 is where Bilinmez starts in the expression itself, and its length is that of
        // the name, 8.
        EXPECT_EQ(error.Position(), 6);
        EXPECT_EQ(error.Length(), 8);
    }
    try {
        TfrxExpression::Evaluate(QStringLiteral("1 / 0"), context);
        ADD_FAILURE() << "no error";
    } catch (const EExpressionError& error) {
        // A value fault has no place in the text, which is marked by -1.
        EXPECT_EQ(error.Position(), -1);
    }
}
