#pragma once

#include "Expression.h"

#include <QStringList>

#include <functional>
#include <vector>

// Where an aggregate is printed decides the records it goes over: a group
// header or footer the group's, a page header or footer the page's, any
// other band those of the report so far.
struct TfrxAggregateScope {
    enum class TKind { skReport, skPage, skGroup };
    TKind Kind = TKind::skReport;
    QString Band;   // skGroup: the master data band the group belongs to
    int Level = 0;  // skGroup: 0 for the outermost group
};

// The running values of the aggregates a template names, per report, page
// and open group.
class TfrxAggregates {
public:
    // Each call is kept once however often it is named.
    void Add(const TfrxAggregateCall& call);

    void StartPage();
    // Group `level` of the band's groups (and the groups inside it) begins.
    void StartGroup(const QString& band, int level);
    // A record of the band prints; `value` works an expression out for it.
    // An aggregate whose expression fails (EExpressionError) or gives no
    // number to SUM or AVG takes nothing from the record: the faults are returned.
    QStringList AddRecord(const QString& band, const std::function<TfrxValue(const QString&)>& value);

    // Throws EExpressionError for a call that was not added.
    TfrxValue Value(const TfrxAggregateCall& call, const TfrxAggregateScope& scope) const;

private:
    class TAccumulator {
    public:
        void Add(const QString& function, const TfrxValue& value);
        TfrxValue Result(const QString& function) const;

    private:
        int records_ = 0;
        int values_ = 0;
        double sum_ = 0;
        TfrxValue min_;
        TfrxValue max_;
    };
    struct TRunning {
        TfrxAggregateCall Call;
        TAccumulator Report;
        TAccumulator Page;
        std::vector<TAccumulator> Groups;
    };

    static bool SameBand(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
    std::vector<TRunning>::const_iterator Find(const TfrxAggregateCall& call) const;

    std::vector<TRunning> running_;
};
