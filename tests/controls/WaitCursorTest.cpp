/*
 * Checks that TWaitCursor guards show the wait shape while any of them lives and, as each one
 * ends, even through a thrown exception, put back whatever override cursor was there before.
 */
#include "platform/controls/WaitCursor.h"
#include "platform/text/Exception.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// The shape shown over every window; -1 for none.
int OverrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : -1;
}

}  // namespace

TEST(WaitCursor, NestedGuardsRestoreStepByStep)
{
    // Setting an override before the guards shows that they restore the earlier shape instead of
    // just clearing the cursor.
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);  // someone else's, e.g. a drag
    {
        const TWaitCursor outer;
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        {
            const TWaitCursor inner;
            EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        }
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(OverrideShape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(OverrideShape(), -1);
}

TEST(WaitCursor, ErrorsRestoreTheCursor)
{
    const auto work = [] {
        const TWaitCursor outer;
        const TWaitCursor inner;
        throw Exception(QStringLiteral("Dosya okunamadı."));
    };
    EXPECT_THROW(work(), Exception);
    EXPECT_EQ(OverrideShape(), -1);
}
