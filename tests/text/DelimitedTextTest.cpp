/*
 * Checks DelimitedText, which joins fields with the given delimiter and quotes a field only when
 * it holds a blank, a control character, a quote or that delimiter.
 */
#include "TestSupport.h"
#include "platform/text/DelimitedText.h"

#include <gtest/gtest.h>

TEST(DelimitedText, QuotesFieldsWithBlanksControlsQuotesOrTheDelimiter)
{
    const struct {
        QStringList fields;
        QString line;
    } cases[] = {
        {{"a", "b"}, "a;b"},
        {{"", "x", ""}, ";x;"},
        {{"Ali Veli", "Demir"}, "\"Ali Veli\";Demir"},
        {{"a\tb", QString("a") + QChar(1)}, QString("\"a\tb\";\"a") + QChar(1) + "\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"x;y", "x,y"}, "\"x;y\";x,y"},
        {{"İğüş"}, "İğüş"},
    };
    // Inner quotes are doubled, empty fields stay empty, and "x,y" stays bare because only the
    // chosen delimiter counts.
    for (const auto& c : cases)
        EXPECT_EQ(DelimitedText(c.fields, u';'), c.line) << c.fields.join('|').toStdString();
}
