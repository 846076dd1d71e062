/*
 * Answers the expression checker's questions about names while a template is being designed. Each
 * name is looked up, regardless of case, in the catalogue or in the template, and any name that is
 * found stands for the value 1. An unknown data set or field throws EExpressionError. Other
 * unknown names come back empty or null, and the caller decides what that means.
 */
#include "DesignNames.h"

#include <algorithm>
#include <climits>

namespace {

// One: a number, a truth value, a date, a text "1", a divisor.
const TfrxValue StandIn = 1.0;

// Every lookup here goes through this comparison, so "Orders" finds a data set named "ORDERS".
bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

TfrxDesignNames::TfrxDesignNames(const TfrxDesignCatalogue& catalogue, const TfrxDesignDocument& document)
    : catalogue_(catalogue), document_(document)
{
}

TfrxValue TfrxDesignNames::FieldValue(const QString& dataSet, const QString& field)
{
    // The data set is sought before the field, so a wrong data set is reported as a missing data
    // set rather than as a missing field.
    const auto set = std::ranges::find_if(catalogue_.DataSets,
                                          [&](const TfrxCatalogueDataSet& s) { return Same(s.Name, dataSet); });
    if (set == catalogue_.DataSets.end())
        throw EExpressionError(QStringLiteral("\"%1\" veri kümesi yok").arg(dataSet));
    if (std::ranges::none_of(set->Fields, [&](const TfrxCatalogueField& f) { return Same(f.Name, field); }))
        throw EExpressionError(QStringLiteral("\"%1\" veri kümesinde \"%2\" alanı yok").arg(dataSet, field));
    return StandIn;
}

std::optional<TfrxValue> TfrxDesignNames::NamedValue(const QString& name)
{
    const TfrxTemplate& report = document_.Template();
    // The name is tried against the template's variables, then the program's variables, the system
    // values, and the controls of every dialog page; the search stops at the first match.
    const bool known =
        report.Variables.Find(name)
        || std::ranges::any_of(catalogue_.ProgramVariables,
                               [&](const TfrxCatalogueVariable& v) { return Same(v.Name, name); })
        || std::ranges::any_of(catalogue_.SystemValues, [&](const QString& value) { return Same(value, name); })
        || std::ranges::any_of(report.DialogPages, [&](const TfrxDialogPage& page) {
               return std::ranges::any_of(page.Controls, [&](const TfrxDialogControl& control) {
                   // Labels are skipped, so a label's name is not taken as a value.
                   return control.Kind != TfrxDialogControlKind::dcLabel && Same(control.Name, name);
               });
           });
    // An empty result tells the caller the name is unknown here.
    return known ? std::optional(StandIn) : std::nullopt;
}

TfrxValue TfrxDesignNames::AggregateValue(const TfrxAggregateCall&)
{
    // Every aggregate stands for 1, whatever its arguments are.
    return StandIn;
}

const TfrxFunction* TfrxDesignNames::AddedFunction(const QString& name) const
{
    // A function the program adds is known by its name; its arguments are
    // the program's to judge.
    static const TfrxFunction any{0, INT_MAX, [](const std::vector<TfrxValue>&) { return StandIn; }};
    // Every known name gets the same static function, which takes from zero to INT_MAX arguments
    // and returns 1; a name not in the catalogue gets nullptr.
    const bool known = std::ranges::any_of(catalogue_.Functions,
                                           [&](const TfrxCatalogueFunction& f) { return Same(f.Name, name); });
    return known ? &any : nullptr;
}
