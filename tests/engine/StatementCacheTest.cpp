#include "platform/engine/StatementCache.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the statements made; a statement refuses to run while it runs
// already, as an SQLite statement would lose the rows it was reading.
class StatementCacheTest : public ::testing::Test {
protected:
    class FakeStatement final : public BackendStatement {
    public:
        explicit FakeStatement(std::function<void()>& during) : during_(during) {}
        EngineResult Run(const EngineParams&, const ColumnLookup&, const TableDef*, const QStringList&) override
        {
            if (running_)
                throw std::logic_error("statement run while running");
            running_ = true;
            const std::function<void()> work = std::exchange(during_, nullptr);
            if (work)
                work();
            running_ = false;
            return {};
        }

    private:
        std::function<void()>& during_;
        bool running_ = false;
    };

    void Run(const QString& sql) { cache.Run(sql, {{"P", 1}}, {}, nullptr); }

    int prepared = 0;
    std::function<void()> during;  // done inside the next run
    StatementCache cache{[this](const QString&) {
                             ++prepared;
                             return std::make_unique<FakeStatement>(during);
                         },
                         3};
};

}  // namespace

TEST_F(StatementCacheTest, KeepsTheStatementsUsedLast)
{
    for (const char* sql : {"a", "b", "a", "c", "a"})
        Run(QString::fromLatin1(sql));
    EXPECT_EQ(prepared, 3);
    Run(QStringLiteral("d"));  // "b" was used least recently and goes
    EXPECT_EQ(cache.Size(), 3u);
    Run(QStringLiteral("a"));
    Run(QStringLiteral("c"));
    EXPECT_EQ(prepared, 4);
    Run(QStringLiteral("b"));
    EXPECT_EQ(prepared, 5);
}

TEST_F(StatementCacheTest, ARunFromWithinGetsAStatementOfItsOwn)
{
    Run(QStringLiteral("a"));
    during = [this] { Run(QStringLiteral("a")); };
    EXPECT_NO_THROW(Run(QStringLiteral("a")));
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(cache.Size(), 1u);

    // Cleared while a statement runs (the tables changed): it is not kept.
    during = [this] { cache.Clear(); };
    Run(QStringLiteral("a"));
    EXPECT_EQ(cache.Size(), 0u);
    Run(QStringLiteral("a"));
    EXPECT_EQ(prepared, 3);
}
