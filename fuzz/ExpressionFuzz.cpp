// Any UTF-8 text as an expression (a Visible) and as a memo's text with
// [expressions], worked out against one record of "Table1" and template
// variables whose values are expressions naming each other: a value or
// EExpressionError, within the evaluation's bounds. The context works each
// variable out anew every time it is named (the report engine keeps the
// value): the evaluation's own budget must bound that too.
#include "platform/report/Expression.h"

#include <QDate>
#include <QVariant>

#include <cstdint>
#include <map>

namespace {

class FuzzContext : public TfrxExpressionContext {
public:
    TfrxValue FieldValue(const QString& dataSet, const QString& field) override
    {
        static const std::map<QString, QVariant> fields{
            {QStringLiteral("Adi"), QStringLiteral("Işıl")},
            {QStringLiteral("Soyadi"), QStringLiteral("Çiğdem")},
            {QStringLiteral("KimlikNo"), QVariant(qlonglong(12345678901))},
            {QStringLiteral("DogumTarihi"), QDate(2001, 3, 9)},
            {QStringLiteral("Mezun"), true},
            {QStringLiteral("BelgeTarihi"), QVariant()},
        };
        const auto found = fields.find(field);
        if (dataSet.compare(u"Table1", Qt::CaseInsensitive) != 0 || found == fields.end())
            throw EExpressionError(QStringLiteral("\"%1\" veri kümesinde \"%2\" alanı yok").arg(dataSet, field));
        return TfrxValue::FromVariant(found->second);
    }

    std::optional<TfrxValue> NamedValue(const QString& name) override
    {
        static const std::map<QString, QString> variables{
            {QStringLiteral("Okul Adi"), QStringLiteral("'Merkez Mesleki Eğitim'")},
            {QStringLiteral("Yil"), QStringLiteral("2024")},
            {QStringLiteral("GelecekYil"), QStringLiteral("Yil + 1")},
            {QStringLiteral("TamAd"), QStringLiteral("Table1.\"Adi\" + ' ' + UpperCase(<Table1.\"Soyadi\">)")},
            {QStringLiteral("IkiKez"), QStringLiteral("TamAd + TamAd")},
            {QStringLiteral("IslemTarihi"), QStringLiteral("EncodeDateTime(2024, 9, 2, 0, 0, 0, 0)")},
            {QStringLiteral("Dongu"), QStringLiteral("Dongu")},
        };
        if (name.compare(u"Line#", Qt::CaseInsensitive) == 0)
            return 1.0;
        if (name.compare(u"Page#", Qt::CaseInsensitive) == 0)
            return 2.0;
        if (name.compare(u"TotalPages#", Qt::CaseInsensitive) == 0)
            return 3.0;
        const auto found = variables.find(name);
        if (found == variables.end())
            return std::nullopt;
        return TfrxExpression::Evaluate(found->second, *this);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    FuzzContext context;
    try {
        TfrxExpression::Evaluate(text, context).ToText();
    } catch (const EExpressionError&) {
        // A bad expression: the memo prints the message.
    }
    try {
        TfrxExpression::Expand(text, context);
    } catch (const EExpressionError&) {
    }
    // The report looks for aggregates in every expression before it prints.
    for (const QString& expression : TfrxExpression::Embedded(text))
        TfrxExpression::FindAggregates(expression);
    TfrxExpression::FindAggregates(text);
    return 0;
}
