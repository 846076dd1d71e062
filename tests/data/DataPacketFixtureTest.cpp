/*
 * Checks the shared fixture packets against their XML twins in three ways. Each .cds is loaded
 * into TClientDataSet, each .cds is printed with the tool's cds2xml, and each twin is converted
 * with xml2cds and the result loaded. Values are compared with SameValue, except where
 * KnownDifferences lists a field and row range; those get a looser comparison. The fixture tests
 * are skipped when FixtureFolder finds no folder.
 */
#include "TestSupport.h"
#include "TwinPacket.h"
#include "platform/data/ClientDataSet.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

// Packets written by the class library, each judged by its XML twin.
namespace {

// Base names; each has a .cds and an .xml file in the fixture folder.
const char* const Fixtures[] = {"biolife", "country", "customer", "employee"};

// Where the two files of a pair disagree: they were saved from different
// versions of the same demo data, and each file is right about itself.
struct KnownDifference {
    const char* Fixture;
    const char* Field;
    // FirstRow and LastRow are 0-based and inclusive.
    int FirstRow;
    int LastRow;
    const char* PacketText;  // null: the twin's text has CR LF and blank lines at the end the packet lacks
};

const KnownDifference KnownDifferences[] = {
    {"biolife", "Category", 0, 0, "Triggerfish"},
    {"biolife", "Notes", 0, 6, nullptr},
};

// Scans in order; the first entry whose fixture and field match and whose row range contains row
// is returned, otherwise null.
const KnownDifference* KnownDifferenceAt(const QString& fixture, const QString& field, int row)
{
    for (const KnownDifference& difference : KnownDifferences) {
        if (fixture == QLatin1StringView(difference.Fixture) && field == QLatin1StringView(difference.Field)
            && row >= difference.FirstRow && row <= difference.LastRow)
            return &difference;
    }
    return nullptr;
}

// Any entry for the fixture makes the xml2cds test skip its byte-for-byte comparison.
bool HasKnownDifferences(const QString& fixture)
{
    return std::any_of(std::begin(KnownDifferences), std::end(KnownDifferences),
                       [&](const KnownDifference& d) { return fixture == QLatin1StringView(d.Fixture); });
}

// Turns CR LF into LF, then strips all trailing whitespace. For example, "a\r\n\r\n" and "a" come
// out equal.
QString WithoutTrailingBlankLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Compares every value of a packet's rows with the twin's; `fixture` names
// the pair whose known differences apply, empty for none.
void ExpectValuesOfTwin(const TwinPacket& twin, const QString& fixture,
                        const std::function<QVariant(int row, int field)>& actual)
{
    for (int row = 0; row < static_cast<int>(twin.Rows.size()); ++row) {
        for (int field = 0; field < static_cast<int>(twin.Fields.size()); ++field) {
            SCOPED_TRACE(QStringLiteral("row %1, field %2").arg(row).arg(twin.Fields[field].Name).toStdString());
            const QVariant value = actual(row, field);
            const QVariant expected = twin.Value(row, field);
            // An empty fixture skips the lookup, so every value must then pass SameValue.
            const KnownDifference* difference = fixture.isEmpty() ? nullptr : KnownDifferenceAt(fixture, twin.Fields[field].Name, row);
            // For a PacketText entry, the packet's value is checked against that text instead of
            // the twin's value.
            if (!difference)
                EXPECT_TRUE(SameValue(value, expected)) << value.toString().toStdString() << " != " << expected.toString().toStdString();
            else if (difference->PacketText)
                EXPECT_EQ(value.toString(), QString::fromUtf8(difference->PacketText));
            else
                EXPECT_EQ(WithoutTrailingBlankLines(value.toString()), WithoutTrailingBlankLines(expected.toString()));
        }
    }
}

void ExpectDataSetOfTwin(TClientDataSet& dataSet, const TwinPacket& twin, const QString& fixture)
{
    ASSERT_EQ(dataSet.Fields().size(), twin.Fields.size());
    for (std::size_t i = 0; i < twin.Fields.size(); ++i) {
        const TField& field = *dataSet.Fields()[i];
        EXPECT_EQ(field.FieldName(), twin.Fields[i].Name);
        EXPECT_EQ(field.DataType(), twin.DataType(i)) << field.FieldName().toStdString();
        // Only string fields carry a size; the twin's WIDTH is expected for them and 0 for every
        // other type.
        EXPECT_EQ(field.Size(), field.DataType() == TFieldType::ftString ? twin.Fields[i].Width : 0);
        EXPECT_EQ(field.Required(), twin.Fields[i].Required);
    }
    ASSERT_EQ(dataSet.RecordCount(), static_cast<int>(twin.Rows.size()));
    ExpectValuesOfTwin(twin, fixture, [&](int row, int field) { return dataSet.RecordValue(row, field); });
}

// Runs the built tool with a two-minute limit. A timeout or a non-zero exit fails the test, with
// stderr in the message, but standard output is still returned.
QByteArray RunTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(PARVO_TOOL), arguments);
    EXPECT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return tool.readAllStandardOutput();
}

class DataPacketFixtures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means the fixtures are absent; GTEST_SKIP in SetUp keeps the test body
        // from running.
        folder_ = FixtureFolder();
        if (folder_.isEmpty())
            GTEST_SKIP() << "the fixture packets are not here: " << PARVO_SHARED_FIXTURES << "/cds";
    }
    QString Packet(const char* name) const { return QStringLiteral("%1/%2.cds").arg(folder_, QLatin1StringView(name)); }
    QString Twin(const char* name) const { return QStringLiteral("%1/%2.xml").arg(folder_, QLatin1StringView(name)); }
    TwinPacket ParsedTwin(const char* name) const { return TwinPacket::Parse(TestFolder::ReadFile(Twin(name))); }

private:
    QString folder_;
};

}  // namespace

TEST_F(DataPacketFixtures, EveryPacketReadsAsItsTwin)
{
    for (const char* fixture : Fixtures) {
        SCOPED_TRACE(fixture);
        TClientDataSet dataSet;
        dataSet.LoadFromFile(Packet(fixture));
        ExpectDataSetOfTwin(dataSet, ParsedTwin(fixture), QString::fromLatin1(fixture));
    }
}

TEST_F(DataPacketFixtures, Cds2XmlPrintsTheTwin)
{
    for (const char* fixture : Fixtures) {
        SCOPED_TRACE(fixture);
        const TwinPacket twin = ParsedTwin(fixture);
        // The tool's output is parsed like a twin, so only fields, params and values are compared,
        // not the text layout.
        const TwinPacket printed = TwinPacket::Parse(RunTool({QStringLiteral("cds2xml"), Packet(fixture)}));
        EXPECT_EQ(printed.Fields, twin.Fields);
        EXPECT_EQ(printed.Params, twin.Params);
        ASSERT_EQ(printed.Rows.size(), twin.Rows.size());
        ExpectValuesOfTwin(twin, QString::fromLatin1(fixture),
                           [&](int row, int field) { return printed.Value(static_cast<std::size_t>(row), static_cast<std::size_t>(field)); });
    }
}

TEST_F(DataPacketFixtures, Xml2CdsOfEveryTwinReadsBackAsTheTwin)
{
    const TestFolder folder;
    for (const char* fixture : Fixtures) {
        SCOPED_TRACE(fixture);
        const QString written = folder.Path(QStringLiteral("%1.cds").arg(QLatin1StringView(fixture)));
        RunTool({QStringLiteral("xml2cds"), Twin(fixture), written});
        TClientDataSet dataSet;
        dataSet.LoadFromFile(written);
        // The twin is the source of this file, so no known difference applies and every value must
        // match.
        ExpectDataSetOfTwin(dataSet, ParsedTwin(fixture), QString());
        // Where the pair agrees, the class library wrote these very bytes.
        if (!HasKnownDifferences(QString::fromLatin1(fixture))) {
            EXPECT_EQ(TestFolder::ReadFile(written), TestFolder::ReadFile(Packet(fixture)));
        }
    }
}
