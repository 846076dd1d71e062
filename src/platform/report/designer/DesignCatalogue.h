#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TfrxReport;
class TfrxVariables;

// A field of a data set handed to the report, as the designer lists it.
struct TfrxCatalogueField {
    QString Name;
    QString Type;       // shown in the data tree, in Turkish ("Metin", "Tarih", ...)
    bool Blob = false;  // a picture's bytes: dropped on a band as a picture
};

struct TfrxCatalogueDataSet {
    QString Name;  // the user name templates use ("Table1")
    std::vector<TfrxCatalogueField> Fields;
};

// A variable the program sets before printing; the designer shows it read only.
struct TfrxCatalogueVariable {
    QString Name;
    QString Value;
};

struct TfrxCatalogueFunction {
    QString Name;         // as written in expressions
    QString Arguments;    // e.g. "(metin, başlangıç, uzunluk)"
    QString Description;  // one Turkish line
};

// The names a template may use, as the designer's data tree and memo
// editor offer them.
struct TfrxDesignCatalogue {
    // The category under which the program hands its own variables to a template.
    inline static const QString ProgramCategory = QStringLiteral(" Program değişkenleri");

    std::vector<TfrxCatalogueDataSet> DataSets;
    std::vector<TfrxCatalogueVariable> ProgramVariables;
    std::vector<TfrxCatalogueFunction> Functions;
    QStringList SystemValues;

    // For a report about to be designed: its data sets with their fields,
    // the variables under " Program değişkenleri", the functions of the
    // expression language and those the program added, the system values.
    static TfrxDesignCatalogue FromReport(TfrxReport& report);
    // The variables under ProgramCategory, up to the next category.
    static std::vector<TfrxCatalogueVariable> ProgramVariablesOf(const TfrxVariables& variables);
};
