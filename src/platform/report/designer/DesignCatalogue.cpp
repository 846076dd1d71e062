/*
 * Builds the designer's catalogue from a report: each data set with its fields and their Turkish
 * type names, the variables under the program's category, the built-in functions followed by those
 * the program added, and three system values. Field lists are asked of the live data set, and a
 * failing database leaves that data set with no fields instead of failing the whole catalogue.
 */
#include "DesignCatalogue.h"

#include "platform/report/Report.h"

#include <algorithm>

namespace {

// How the designer writes the language's own functions, with their help.
const TfrxCatalogueFunction BuiltIns[] = {
    {QStringLiteral("FormatDateTime"), QStringLiteral("(biçim, tarih)"),
     QStringLiteral("Tarihi biçime göre yazar: 'dd.mm.yyyy', 'd mmmm yyyy'")},
    {QStringLiteral("DateToStr"), QStringLiteral("(tarih)"), QStringLiteral("Tarihi gün.ay.yıl olarak yazar")},
    {QStringLiteral("EncodeDateTime"), QStringLiteral("(yıl, ay, gün, saat, dakika, saniye, milisaniye)"),
     QStringLiteral("Parçalarından bir tarih ve saat yapar")},
    {QStringLiteral("FormatFloat"), QStringLiteral("(biçim, sayı)"),
     QStringLiteral("Sayıyı biçime göre yazar: '0.00', '#,##0.00'")},
    {QStringLiteral("IntToStr"), QStringLiteral("(sayı)"), QStringLiteral("Sayıyı yuvarlayıp tam sayı olarak yazar")},
    {QStringLiteral("UpperCase"), QStringLiteral("(metin)"), QStringLiteral("Metni Türkçe kurallarla büyük harfe çevirir")},
    {QStringLiteral("LowerCase"), QStringLiteral("(metin)"), QStringLiteral("Metni Türkçe kurallarla küçük harfe çevirir")},
    {QStringLiteral("Trim"), QStringLiteral("(metin)"), QStringLiteral("Metnin başındaki ve sonundaki boşlukları atar")},
    {QStringLiteral("Copy"), QStringLiteral("(metin, başlangıç, uzunluk)"),
     QStringLiteral("Metnin başlangıçtan (1'den sayılır) itibaren bir parçası")},
    {QStringLiteral("Length"), QStringLiteral("(metin)"), QStringLiteral("Metnin karakter sayısı")},
    {QStringLiteral("Pos"), QStringLiteral("(aranan, metin)"),
     QStringLiteral("Arananın metindeki yeri (1'den sayılır); yoksa 0")},
    {QStringLiteral("IIf"), QStringLiteral("(koşul, doğruysa, yanlışsa)"),
     QStringLiteral("Koşul doğruysa ikinci, değilse üçüncü değer")},
    {QStringLiteral("Date"), QStringLiteral("()"), QStringLiteral("Bugünün tarihi")},
    {QStringLiteral("Now"), QStringLiteral("()"), QStringLiteral("Şu anki tarih ve saat")},
    {QStringLiteral("SUM"), QStringLiteral("(ifade, Bant)"),
     QStringLiteral("Ana veri bandının yazdığı kayıtlarda ifadenin toplamı")},
    {QStringLiteral("COUNT"), QStringLiteral("(Bant)"), QStringLiteral("Ana veri bandının yazdığı kayıt sayısı")},
    {QStringLiteral("AVG"), QStringLiteral("(ifade, Bant)"),
     QStringLiteral("Ana veri bandının yazdığı kayıtlarda ifadenin ortalaması")},
    {QStringLiteral("MIN"), QStringLiteral("(ifade, Bant)"),
     QStringLiteral("Ana veri bandının yazdığı kayıtlarda ifadenin en küçüğü")},
    {QStringLiteral("MAX"), QStringLiteral("(ifade, Bant)"),
     QStringLiteral("Ana veri bandının yazdığı kayıtlarda ifadenin en büyüğü")},
};

// A type left out of the switch gets an empty name, shown as an empty type column.
QString TypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftInteger: return QStringLiteral("Tam sayı");
    case TFieldType::ftLargeint: return QStringLiteral("Büyük tam sayı");
    case TFieldType::ftSmallint: return QStringLiteral("Küçük tam sayı");
    case TFieldType::ftString: return QStringLiteral("Metin");
    case TFieldType::ftDate: return QStringLiteral("Tarih");
    case TFieldType::ftTime: return QStringLiteral("Saat");
    case TFieldType::ftDateTime: return QStringLiteral("Tarih ve saat");
    case TFieldType::ftBoolean: return QStringLiteral("Mantıksal");
    case TFieldType::ftFloat: return QStringLiteral("Ondalık sayı");
    case TFieldType::ftCurrency: return QStringLiteral("Para");
    case TFieldType::ftMemo: return QStringLiteral("Uzun metin");
    case TFieldType::ftBlob: return QStringLiteral("İkili veri");
    case TFieldType::ftGraphic: return QStringLiteral("Resim");
    }
    return {};
}

TfrxCatalogueDataSet DataSetOf(const TfrxDBDataset& dataSet)
{
    // The data set is listed under its user name even with no data set behind it, then with no
    // fields.
    TfrxCatalogueDataSet listed{dataSet.UserName, {}};
    TDataSet* data = dataSet.DataSet();
    if (!data)
        return listed;
    try {
        for (const TDataSet::TFieldDef& def : data->DescribeFields()) {
            // Blob and graphic fields are dropped as pictures; memo fields, though long, stay
            // text.
            const bool blob = def.Type == TFieldType::ftBlob || def.Type == TFieldType::ftGraphic;
            listed.Fields.push_back({def.Name, TypeName(def.Type), blob});
        }
    } catch (const Exception&) {
        // A database that cannot be asked now: the data set is still named,
        // and its fields can be typed by hand.
    }
    return listed;
}

// The program's own help wins; otherwise the count is given: Min 2 and Max 2 give "(2 değer)", Min
// 1 and Max 3 give "(1-3 değer)", Max 0 gives "()".
QString ArgumentsOf(const TfrxAddedFunction& function)
{
    if (!function.Help.Arguments.isEmpty())
        return function.Help.Arguments;
    if (function.MaxArguments == 0)
        return QStringLiteral("()");
    return function.MinArguments == function.MaxArguments
               ? QStringLiteral("(%1 değer)").arg(function.MaxArguments)
               : QStringLiteral("(%1-%2 değer)").arg(function.MinArguments).arg(function.MaxArguments);
}

}  // namespace

std::vector<TfrxCatalogueVariable> TfrxDesignCatalogue::ProgramVariablesOf(const TfrxVariables& variables)
{
    std::vector<TfrxCatalogueVariable> listed;
    // Each category switches `inside` on or off, so variables before the first category are never
    // listed and the program's category counts wherever it appears; its name is compared exactly,
    // leading blank included.
    bool inside = false;
    for (const TfrxVariable& item : variables.Items()) {
        if (item.IsCategory())
            inside = item.Name == ProgramCategory;
        else if (inside)
            listed.push_back({item.Name, item.Value});
    }
    return listed;
}

TfrxDesignCatalogue TfrxDesignCatalogue::FromReport(TfrxReport& report)
{
    TfrxDesignCatalogue catalogue;
    for (const TfrxDBDataset* dataSet : report.DataSets())
        catalogue.DataSets.push_back(DataSetOf(*dataSet));
    catalogue.ProgramVariables = ProgramVariablesOf(report.Variables());
    // Built-ins come first, in table order, then the added functions in the report's order.
    catalogue.Functions.assign(std::begin(BuiltIns), std::end(BuiltIns));
    for (const TfrxAddedFunction& added : report.AddedFunctions()) {
        const QString description =
            added.Help.Description.isEmpty() ? QStringLiteral("Programın eklediği işlev") : added.Help.Description;
        catalogue.Functions.push_back({added.Name, ArgumentsOf(added), description});
    }
    // The same three names DataTree's SystemValueHelp describes; a name added here without help
    // there gets an empty description.
    catalogue.SystemValues = {QStringLiteral("Page#"), QStringLiteral("TotalPages#"), QStringLiteral("Line#")};
    return catalogue;
}
