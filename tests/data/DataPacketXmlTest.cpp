/*
 * Tests the XML side of data packets. xml2cds on a large file must stay within memory and time
 * bounds. A damaged XML packet must make the tool fail and leave the output file as it was.
 * Writing many same-named fields must give unique attribute names quickly.
 */
#include "TestSupport.h"
#include "platform/data/DataPacketReader.h"
#include "platform/data/DataPacketXml.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Wraps field and row markup in a complete packet with empty PARAMS.
QByteArray Packet(const QByteArray& fields, const QByteArray& rows)
{
    return R"(<?xml version="1.0"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)" + fields
           + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// Integer fields f0, f1, ... and `rowCount` rows with no values: six bytes
// of the file each, a value for every field in memory.
QByteArray EmptyRows(int fieldCount, int rowCount)
{
    QByteArray fields;
    for (int i = 0; i < fieldCount; ++i)
        fields += QByteArrayLiteral("<FIELD attrname=\"f") + QByteArray::number(i) + "\" fieldtype=\"i4\"/>";
    return Packet(fields, QByteArrayLiteral("<ROW/>").repeated(rowCount));
}

struct TToolRun {
    int ExitCode;
    QString Errors;
};

// A non-zero exit code is returned rather than failed, since the damage cases expect 1.
TToolRun RunTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(PARVO_TOOL), arguments);
    EXPECT_TRUE(tool.waitForFinished(120000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

}  // namespace

// xml2cds converts as it reads: memory stays near one row however many
// the file holds (each holding a variant per field took about 650 times
// the file's size).
TEST(DataPacketXml, ManyEmptyRowsConvertInLittleMemoryAndTime)
{
    const int Rows = 165'000;
    const TestFolder folder;
    folder.Write(QStringLiteral("rows.xml"), EmptyRows(100, Rows));
    // Over 900 kB, so the limit of twice the file size is small against the growth the existing
    // comment describes.
    const qint64 fileKb = QFileInfo(folder.Path(QStringLiteral("rows.xml"))).size() / 1024;
    ASSERT_GT(fileKb, 900);
    QFile xml(folder.Path(QStringLiteral("rows.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QElapsedTimer clock;
    // An empty result means the peak cannot be read, and the test skips. The clock starts inside
    // the lambda so only the conversion is timed.
    const std::optional<qint64> peak = PeakGrowthKb([&] {
        clock.start();
        DataPacketXml::WriteBinaryFile(xml, QStringLiteral("rows.xml"), folder.Path(QStringLiteral("rows.cds")));
    });
    if (!peak)
        GTEST_SKIP() << "the peak resident memory cannot be read here";
    const qint64 elapsed = clock.elapsed();
    const qint64 grown = *peak;

    EXPECT_LT(grown, 2 * fileKb) << "peak grew by " << grown << " kB for a file of " << fileKb << " kB";
    EXPECT_LT(elapsed, 15000);
    QFile binary(folder.Path(QStringLiteral("rows.cds")));
    // The result is read back one row at a time through TDataPacketStream, opened on the same
    // file.
    TDataPacketReader::Open(binary);
    TDataPacketStream packet(binary, binary.fileName());
    EXPECT_EQ(packet.Header().Fields.size(), 100u);
    int rows = 0;
    for (TPacketRow row; packet.Next(row); ++rows)
        ASSERT_EQ(row.Values.count(QVariant()), 100);
    EXPECT_EQ(rows, Rows);
}

// A packet damaged anywhere, also after its last good row, writes nothing:
// the file named for the output stays as it was.
TEST(DataPacketXml, Xml2CdsOfADamagedPacketLeavesTheOutputAsItWas)
{
    const QByteArray fields = R"(<FIELD attrname="No" fieldtype="i4"/><FIELD attrname="Adi" fieldtype="string" WIDTH="5"/>)";
    // A thousand good rows come before each damage, so the tool converts much of the file before
    // failing.
    const QByteArray goodRows = QByteArrayLiteral(R"(<ROW No="1" Adi="Ali"/>)").repeated(1000);
    // chopped(13) removes exactly the closing </DATAPACKET>, leaving every row intact but the
    // packet unfinished. Each Reason is a fragment the tool's error output must contain.
    const struct {
        const char* Damage;
        QByteArray Xml;
        const char* Reason;
    } Cases[] = {
        {"a value that is no number in the last row", Packet(fields, goodRows + R"(<ROW No="x"/>)"), "'No' alanı: \"x\" okunamadı"},
        {"a field the last row names but the packet has not", Packet(fields, goodRows + R"(<ROW Soyadi="Can"/>)"), "'Soyadi' adında alan yok"},
        {"a text wider than its field in the last row", Packet(fields, goodRows + R"(<ROW Adi="Ayşegül"/>)"), "1001. kayıt, 'Adi' alanı"},
        {"a packet cut off after its rows", Packet(fields, goodRows).chopped(13), "satır:"},
        {"fields after the rows", Packet(fields, goodRows) .replace("</ROWDATA>", "</ROWDATA><METADATA/>"), "METADATA, ROWDATA'dan sonra"},
    };
    const TestFolder folder;
    const QByteArray earlier = "the earlier file";
    // out.cds is reset to known bytes before each run, so each case checks it afresh.
    for (const auto& [damage, xml, reason] : Cases) {
        SCOPED_TRACE(damage);
        folder.Write(QStringLiteral("in.xml"), xml);
        folder.Write(QStringLiteral("out.cds"), earlier);
        const TToolRun run = RunTool({QStringLiteral("xml2cds"), folder.Path(QStringLiteral("in.xml")), folder.Path(QStringLiteral("out.cds"))});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Errors.contains(QString::fromUtf8(reason))) << run.Errors.toStdString();
        EXPECT_EQ(folder.Read(QStringLiteral("out.cds")), earlier);
        EXPECT_EQ(QDir(folder.Path(QStringLiteral("."))).entryList(QDir::Files).size(), 2) << "no half-written file is left";
    }
}

// Field names that are no XML names, or taken, become attribute names with
// a suffix; a packet of many fields of one name (3,000 took 9 s) is printed
// at once.
TEST(DataPacketXml, SameNamedFieldsGetTheirAttributeNamesInLinearTime)
{
    TDataPacket packet;
    // The names collide in several ways: repeats of a, a2 which a suffixed a would also produce, a
    // name with a space, and one starting with a digit.
    for (const char* name : {"a", "a", "a2", "a", "b c", "1"})
        packet.Fields.push_back(TPacketField::Fixed(QString::fromLatin1(name), PacketType::Signed, 4));
    for (int i = 0; i < 3000; ++i)
        packet.Fields.push_back(TPacketField::Fixed(QStringLiteral("x"), PacketType::Signed, 4));
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    QElapsedTimer clock;
    clock.start();
    DataPacketXml::Write(packet, xml);
    EXPECT_LT(clock.elapsed(), 2000);

    xml.seek(0);
    const TDataPacket read = DataPacketXml::Read(xml, QStringLiteral("a.xml"));
    ASSERT_EQ(read.Fields.size(), packet.Fields.size());
    const QByteArray text = xml.data();
    // The first a keeps its name; the second takes a2, so the real a2 becomes a22 and the third a
    // becomes a3. b c gets _ for the space, 1 a leading _, and the last of the 3000 x fields
    // x3000.
    for (const char* attribute : {R"(attrname="a" )", R"(fieldname="a" attrname="a2")", R"(fieldname="a2" attrname="a22")",
                                  R"(fieldname="a" attrname="a3")", R"(fieldname="b c" attrname="b_c")",
                                  R"(fieldname="1" attrname="_1")", R"(fieldname="x" attrname="x3000")"})
        EXPECT_TRUE(text.contains(attribute)) << attribute;
    // Reading maps attribute names back to field names, so the fourth field reads as a, not a3.
    EXPECT_EQ(read.Fields[3].Name, QStringLiteral("a"));
}
