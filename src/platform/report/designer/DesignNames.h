#pragma once

#include "DesignCatalogue.h"
#include "DesignDocument.h"

#include "platform/report/Expression.h"

// The names a template being designed may use (the catalogue's data sets,
// fields, variables, system values and functions, the template's own
// variables and dialog controls), each standing for a value that upsets no
// operator, so that checking an expression finds the faults of what is
// written and no fault of a value.
class TfrxDesignNames : public TfrxExpressionContext {
public:
    TfrxDesignNames(const TfrxDesignCatalogue& catalogue, const TfrxDesignDocument& document);

    TfrxValue FieldValue(const QString& dataSet, const QString& field) override;
    std::optional<TfrxValue> NamedValue(const QString& name) override;
    TfrxValue AggregateValue(const TfrxAggregateCall& call) override;
    const TfrxFunction* AddedFunction(const QString& name) const override;

private:
    const TfrxDesignCatalogue& catalogue_;
    const TfrxDesignDocument& document_;
};
