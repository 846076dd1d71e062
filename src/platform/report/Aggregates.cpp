/*
 * Keeps running COUNT, SUM, AVG, MIN and MAX values for the aggregate calls a report names. Add
 * registers each call once, and AddRecord feeds every record of a band into the report, page and
 * group accumulators of each call on that band. StartPage and StartGroup reset those accumulators
 * when a page or group begins, and Value reads whichever one the print place asks for. Bands are
 * matched without regard to case.
 */
#include "Aggregates.h"

#include <algorithm>

void TfrxAggregates::TAccumulator::Add(const QString& function, const TfrxValue& value)
{
    // Records count even when null, while values_ counts only non-null ones as the AVG divisor:
    // for three records with one null, COUNT gives 3 and AVG gives the sum over 2.
    ++records_;
    if (value.IsNull())
        return;
    ++values_;
    if (function == u"SUM" || function == u"AVG")
        sum_ += value.ToNumber();
    // MIN and MAX are tracked whatever the function, ordered by TfrxExpression::Compare, and the
    // first non-null value sets both.
    if (min_.IsNull() || TfrxExpression::Compare(value, min_) < 0)
        min_ = value;
    if (max_.IsNull() || TfrxExpression::Compare(value, max_) > 0)
        max_ = value;
}

TfrxValue TfrxAggregates::TAccumulator::Result(const QString& function) const
{
    if (function == u"COUNT")
        return double(records_);
    if (function == u"SUM")
        return sum_;
    // AVG over no values is null, whereas SUM over none is 0.
    if (function == u"AVG")
        return values_ == 0 ? TfrxValue() : TfrxValue(sum_ / values_);
    // Any function other than COUNT, SUM, AVG or MIN returns the maximum.
    return function == u"MIN" ? min_ : max_;
}

std::vector<TfrxAggregates::TRunning>::const_iterator TfrxAggregates::Find(const TfrxAggregateCall& call) const
{
    return std::find_if(running_.begin(), running_.end(), [&](const TRunning& r) {
        return r.Call.Function == call.Function && r.Call.Expression == call.Expression
               && SameBand(r.Call.Band, call.Band);
    });
}

void TfrxAggregates::Add(const TfrxAggregateCall& call)
{
    if (Find(call) == running_.end())
        running_.push_back({call, {}, {}, {}});
}

void TfrxAggregates::StartPage()
{
    for (TRunning& running : running_)
        running.Page = {};
}

void TfrxAggregates::StartGroup(const QString& band, int level)
{
    for (TRunning& running : running_)
        if (SameBand(running.Call.Band, band)) {
            // The list grows to cover `level`, and the levels from `level` inward are reset: with
            // three groups, StartGroup(band, 1) resets Groups[1] and Groups[2] but keeps
            // Groups[0].
            running.Groups.resize(std::max<std::size_t>(running.Groups.size(), level + 1));
            std::fill(running.Groups.begin() + level, running.Groups.end(), TAccumulator{});
        }
}

QStringList TfrxAggregates::AddRecord(const QString& band, const std::function<TfrxValue(const QString&)>& value)
{
    QStringList faults;
    for (TRunning& running : running_) {
        if (!SameBand(running.Call.Band, band))
            continue;
        const QString& function = running.Call.Function;
        TfrxValue v;
        try {
            // COUNT never evaluates its expression, so an expression that fails cannot stop a
            // record from being counted.
            if (function != u"COUNT")
                v = value(running.Call.Expression);
            if ((function == u"SUM" || function == u"AVG") && !v.IsNull())
                v = v.ToNumber();
        } catch (const EExpressionError& error) {
            // A failure adds "FUNCTION(expression): message" and skips every accumulator of this
            // call for the record, so the call's report, page and group totals stay in step.
            faults << QStringLiteral("%1(%2): %3").arg(function, running.Call.Expression, error.Message());
            continue;
        }
        for (TAccumulator* accumulator : {&running.Report, &running.Page})
            accumulator->Add(function, v);
        for (TAccumulator& group : running.Groups)
            group.Add(function, v);
    }
    return faults;
}

TfrxValue TfrxAggregates::Value(const TfrxAggregateCall& call, const TfrxAggregateScope& scope) const
{
    const auto running = Find(call);
    // A call that Add never registered cannot be read.
    if (running == running_.end())
        throw EExpressionError(QStringLiteral("\"%1\" bir veri bandı değil").arg(call.Band));
    using enum TfrxAggregateScope::TKind;
    switch (scope.Kind) {
    case skPage:
        return running->Page.Result(call.Function);
    case skGroup:
        // Another band's records are not the group's: they count for the report.
        if (SameBand(scope.Band, call.Band) && scope.Level < int(running->Groups.size()))
            return running->Groups[scope.Level].Result(call.Function);
        break;
    case skReport:
        break;
    }
    // Report scope, a group scope on another band and a group level never started all fall back to
    // the report totals.
    return running->Report.Result(call.Function);
}
