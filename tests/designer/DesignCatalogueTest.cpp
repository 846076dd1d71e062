/*
 * Checks that TfrxDesignCatalogue::FromReport gives the report designer its lists: each data set
 * with its typed fields, the functions the evaluator knows, the system values and the program
 * variables. A parameterized fixture builds a database on each backend. It creates three tables,
 * inserts two rows and adds three closed queries to the report as data sets. The first test reads
 * fields from these queries and requires every query to stay inactive afterwards. Two plain tests
 * check the function entries, including case-insensitive replacement of added functions, and which
 * variables belong to the program's category.
 */
#include "engine/EngineFixture.h"

#include "platform/data/EDBQuery.h"
#include "platform/report/Report.h"
#include "platform/report/designer/DesignCatalogue.h"

#include <algorithm>

namespace {

// Matches Name exactly and case-sensitively and returns the first hit, or nullptr if there is
// none. The pointer points into catalogue.DataSets, so it is valid only while that catalogue
// lives.
const TfrxCatalogueDataSet* DataSetNamed(const TfrxDesignCatalogue& catalogue, const QString& name)
{
    const auto found = std::ranges::find(catalogue.DataSets, name, &TfrxCatalogueDataSet::Name);
    return found == catalogue.DataSets.end() ? nullptr : &*found;
}

const TfrxCatalogueFunction* FunctionNamed(const TfrxDesignCatalogue& catalogue, const QString& name)
{
    // Unlike DataSetNamed, this compares case-insensitively, so a built-in name from the evaluator
    // finds its entry whatever case the catalogue stores it in.
    const auto found = std::ranges::find_if(catalogue.Functions, [&](const TfrxCatalogueFunction& f) {
        return f.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == catalogue.Functions.end() ? nullptr : &*found;
}

// The program's three report queries on a database of two students, closed
// as they are when the designer opens.
class DesignCatalogueData : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skipped backend or a failed base setup ends here, so no table is created on a
        // connection that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        TEDBDatabase& db = NewDatabase(QStringLiteral("Okul"), QStringLiteral("2024"));
        db.Connection().Execute(StudentsTableSql);
        db.Connection().Execute(QStringLiteral("CREATE TABLE \"OgrenciResimleri\" (KayitNo Integer, Resim BLOB, "
                                               "CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.40"));
        db.Connection().Execute(QStringLiteral("CREATE TABLE \"Parametreler\" (KayitNo Integer, BelgeResimli Boolean, "
                                               "Ucret Float, CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.40"));
        // The rows make the student table non-empty, so reading it for the catalogue would have
        // rows to fetch; the test requires that none are fetched.
        for (const char* name : {"Ali", "Ayşe"})
            db.Connection().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES (:Adi)"),
                                    {{"Adi", QString::fromUtf8(name)}});
        // Each entry is a data set name and the query's SQL, one line per list item.
        const std::pair<const char*, QStringList> queries[] = {
            {"Table1", {"SELECT * FROM \"OgrenciBilgileri\"", "WHERE (OkulunAdi = 'X')", "ORDER BY KayitNo"}},
            {"Table2", {"SELECT * FROM \"Parametreler\""}},
            {"Table3", {"SELECT * FROM \"OgrenciResimleri\"", "WHERE KayitNo = :KayitNo"}},
        };
        for (const auto& [userName, sql] : queries) {
            auto* query = new TEDBQuery(session);
            query->SessionName = session->SessionName;
            query->DatabaseName = db.DatabaseName;
            query->SetSQL(sql);
            queries_.push_back(query);
            // Data sets are added in this order: Table1, Table2, Table3. The catalogue keeps that
            // order, and the test relies on Table1 coming first.
            report_.AddDataSet(new TfrxDBDataset(QString::fromLatin1(userName), query, &report_));
        }
    }

    TfrxReport report_;
    // Keeps the query pointers so the test can ask each one whether FromReport left it active.
    std::vector<TEDBQuery*> queries_;
};

// Runs every test of the fixture once per backend. The name generator turns the parameter into the
// test name's suffix, such as "sqlite".
INSTANTIATE_TEST_SUITE_P(Backends, DesignCatalogueData, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

TEST_P(DesignCatalogueData, ClosedQueriesGiveTheirFieldsAndStayClosed)
{
    const TfrxDesignCatalogue catalogue = TfrxDesignCatalogue::FromReport(report_);

    for (const TEDBQuery* query : queries_)
        EXPECT_FALSE(query->Active()) << "no student is read for the designer";
    // One entry per query added in SetUp, no more and no fewer.
    ASSERT_EQ(catalogue.DataSets.size(), 3u);
    EXPECT_EQ(catalogue.DataSets[0].Name, "Table1");
    // Table1 selects every column of the student table, so its field count is that table's full
    // column count.
    EXPECT_EQ(catalogue.DataSets[0].Fields.size(), 18u);
    struct TCase {
        const char* DataSet;
        const char* Field;
        const char* Type;
        bool Blob;
    };
    // Expected field types are the Turkish labels the catalogue gives. Only the BLOB column Resim
    // is flagged as Blob.
    const TCase cases[] = {
        {"Table1", "KayitNo", "Tam sayı", false},     {"Table1", "Adi", "Metin", false},
        {"Table1", "DogumTarihi", "Tarih", false},    {"Table1", "KimlikNo", "Büyük tam sayı", false},
        {"Table2", "BelgeResimli", "Mantıksal", false}, {"Table2", "Ucret", "Ondalık sayı", false},
        {"Table3", "Resim", "İkili veri", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.DataSet) + "." + c.Field);
        const TfrxCatalogueDataSet* dataSet = DataSetNamed(catalogue, QString::fromLatin1(c.DataSet));
        ASSERT_NE(dataSet, nullptr);
        // Field lookup matches the name exactly.
        const auto field = std::ranges::find(dataSet->Fields, QString::fromLatin1(c.Field), &TfrxCatalogueField::Name);
        ASSERT_NE(field, dataSet->Fields.end());
        EXPECT_EQ(field->Type, QString::fromUtf8(c.Type));
        EXPECT_EQ(field->Blob, c.Blob);
    }
}

TEST(DesignCatalogue, ListsEveryFunctionTheEvaluatorKnowsAndTheProgramAdded)
{
    TfrxReport report;
    // The braces give the minimum and maximum argument count and the callback; the optional last
    // pair gives the argument text and the description the designer shows.
    report.AddFunction(QStringLiteral("VerificationCode"), {6, 6, [](const auto&) { return TfrxValue(); }},
                       {QStringLiteral("(a, b, c, d, e, f)"), QStringLiteral("Doğrulama kodu")});
    report.AddFunction(QStringLiteral("yardimsiz"), {1, 1, [](const auto&) { return TfrxValue(); }});
    report.AddFunction(QStringLiteral("Yardimsiz"), {1, 2, [](const auto&) { return TfrxValue(); }});  // replaces it
    const TfrxDesignCatalogue catalogue = TfrxDesignCatalogue::FromReport(report);

    const QStringList builtIns = TfrxExpression::BuiltInFunctions();
    // The message names where the 19 comes from; the test only requires at least that many.
    ASSERT_GE(builtIns.size(), 19) << "the fourteen functions and five aggregates";
    for (const QString& name : builtIns) {
        const TfrxCatalogueFunction* function = FunctionNamed(catalogue, name);
        ASSERT_NE(function, nullptr) << name.toStdString() << " is missing from the catalogue";
        // Every built-in must come with argument text in parentheses and a non-empty description.
        EXPECT_TRUE(function->Arguments.startsWith(u'(')) << name.toStdString();
        EXPECT_FALSE(function->Description.isEmpty()) << name.toStdString();
    }
    const TfrxCatalogueFunction* verification = FunctionNamed(catalogue, QStringLiteral("VerificationCode"));
    ASSERT_NE(verification, nullptr);
    EXPECT_EQ(verification->Name, "VerificationCode") << "named as it was added";
    EXPECT_EQ(verification->Arguments, "(a, b, c, d, e, f)");
    EXPECT_EQ(verification->Description, QStringLiteral("Doğrulama kodu"));
    const TfrxCatalogueFunction* plain = FunctionNamed(catalogue, QStringLiteral("Yardimsiz"));
    ASSERT_NE(plain, nullptr);
    // With no help text given, the argument text is built from the arity range: 1 to 2 becomes
    // "(1-2 değer)".
    EXPECT_EQ(plain->Arguments, QStringLiteral("(1-2 değer)"));
    // The two case variants of Yardimsiz count as one function, so only two entries are added
    // beyond the built-ins.
    EXPECT_EQ(catalogue.Functions.size(), size_t(builtIns.size()) + 2) << "each listed once";
    EXPECT_EQ(catalogue.SystemValues, QStringList({"Page#", "TotalPages#", "Line#"}));
}

TEST(DesignCatalogue, ProgramVariablesAreThoseUnderTheProgramsCategory)
{
    TfrxReport report;
    TfrxVariables& variables = report.Variables();
    variables.AddItem(QStringLiteral("Baslik"), QStringLiteral("'Şablonun'"));
    // A name starting with a space opens a category. Only the items after this header and before
    // the next one (" Başka") are listed, so Baslik and Diger are left out.
    variables.AddItem(QStringLiteral(" Program değişkenleri"));
    variables.AddItem(QStringLiteral("IslemTarihi"), QStringLiteral("'01.09.2024'"));
    variables.AddItem(QStringLiteral("ProgVerNo"), QStringLiteral("'1.1.1'"));
    variables.AddItem(QStringLiteral(" Başka"));
    variables.AddItem(QStringLiteral("Diger"), QStringLiteral("1"));
    const TfrxDesignCatalogue catalogue = TfrxDesignCatalogue::FromReport(report);

    std::vector<std::pair<QString, QString>> listed;
    for (const TfrxCatalogueVariable& variable : catalogue.ProgramVariables)
        listed.emplace_back(variable.Name, variable.Value);
    const std::vector<std::pair<QString, QString>> expected{{"IslemTarihi", "'01.09.2024'"}, {"ProgVerNo", "'1.1.1'"}};
    EXPECT_EQ(listed, expected);
}
