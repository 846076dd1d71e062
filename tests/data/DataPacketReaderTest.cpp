/*
 * Feeds TDataPacketReader broken input and accepts only EDataPacketError whose message starts with
 * NotAPacket. The first test damages a small packet written by TClientDataSet at known header
 * offsets. It checks that a failed LoadFromFile leaves the open data set untouched. The second
 * test mutates that packet and any fixture packets at random, and allows only a successful read or
 * that exception.
 */
#include "TestSupport.h"
#include "TwinPacket.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacketReader.h"
#include "platform/text/CodePage.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

const QString NotAPacket = QStringLiteral("Dosya geçerli bir öğrenci transfer dosyası değil:");

// A small packet of ours: a string, an integer and a BLOB in two records.
QByteArray SmallPacket()
{
    const TestFolder folder;
    TClientDataSet dataSet;
    dataSet.FieldDefs().Add(QStringLiteral("Adi"), TFieldType::ftString, 20);
    dataSet.FieldDefs().Add(QStringLiteral("No"), TFieldType::ftInteger);
    dataSet.FieldDefs().Add(QStringLiteral("Resim"), TFieldType::ftBlob);
    dataSet.CreateDataSet();
    for (const auto& [name, photo] : {std::pair{QStringLiteral("Ali"), QByteArray("FOTO1")},
                                      std::pair{QStringLiteral("Ayşe"), QByteArray("FOTO2")}}) {
        dataSet.Append();
        dataSet.FieldByName(QStringLiteral("Adi")).SetAsString(name);
        dataSet.FieldByName(QStringLiteral("No")).SetAsInteger(7);
        dataSet.FieldByName(QStringLiteral("Resim")).SetAsBytes(photo);
        dataSet.Post();
    }
    dataSet.SaveToFile(folder.Path("a.cds"));
    return folder.Read("a.cds");
}

// Returns a copy with value written little-endian at offset; the offset must leave room for
// sizeof(T) bytes.
template <typename T>
QByteArray With(QByteArray bytes, qsizetype offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

// The 16-bit little-endian value at offset 22 tells where the records begin.
qsizetype RecordsStart(const QByteArray& packet) { return qFromLittleEndian<quint16>(packet.constData() + 22); }

// Empty when the fixture folder is missing, so the mutation test then works on SmallPacket alone.
std::vector<QString> FixturePackets()
{
    const QString folder = FixtureFolder();
    if (folder.isEmpty())
        return {};
    return {folder + QStringLiteral("/biolife.cds"), folder + QStringLiteral("/country.cds"),
            folder + QStringLiteral("/customer.cds"), folder + QStringLiteral("/employee.cds")};
}

}  // namespace

TEST(DataPacketReader, BadInputRaisesTheExceptionAndLeavesTheDataSetAsItWas)
{
    const QByteArray good = SmallPacket();
    const qsizetype start = RecordsStart(good);
    // The last match is the second record's name, whose one-byte length comes just before it.
    // lastPhoto likewise finds FOTO2, whose four-byte length precedes it.
    const qsizetype lastName = good.lastIndexOf(CodePage::ToAnsi(QStringLiteral("Ayşe")));
    const qsizetype lastPhoto = good.lastIndexOf("FOTO2");
    // From this layout, 24 + 1 + 3 is Adi's size and 24 + 1 + 3 + 2 its type, as later cases use.
    const qsizetype firstFieldProperties = 24 + 1 + 3 + 6;  // after "Adi" and its size, type and attributes
    QByteArray trailing = good;
    trailing.append('x');

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"a text file", QByteArrayLiteral("Bu bir metin dosyasıdır, veri paketi değil; yeterince uzun bir satır.\r\n")},
        {"wrong signature", With<quint8>(good, 0, 0x97)},
        {"truncated in the header", good.left(20)},
        {"truncated after the header", good.left(24)},
        {"truncated in a field name", good.left(26)},
        {"truncated in the properties", good.left(start - 3)},
        {"truncated before the records", good.left(start)},
        {"truncated in a record", good.left(start + 6)},
        {"truncated by one byte", good.chopped(1)},
        {"a string's length past the end", With<quint8>(good, lastName - 1, 0xFF)},
        {"a BLOB's length past the end", With<quint32>(good, lastPhoto - 4, 0x7FFFFFFF)},
        {"a huge field count", With<quint16>(good, 12, 0xFFFF)},
        {"a huge record count", With<quint32>(good, 14, 0xFFFFFFFF)},
        {"one record more than there is", With<quint32>(good, 14, 3)},
        {"a huge property count", With<quint16>(good, firstFieldProperties, 0xFFFF)},
        {"records start elsewhere", With<quint16>(good, 22, static_cast<quint16>(start + 1))},
        {"bytes after the records", trailing},
        {"an unknown field type", With<quint16>(good, 24 + 1 + 3 + 2, 5)},
        {"a string's size unlike its type", With<quint16>(good, 24 + 1 + 3, 3)},
        {"a locale of an unknown code page", With<quint32>(good, start - 4, 1049)},
    };

    const TestFolder folder;
    // The set is already open with the single field Eski. After each refused file it must still be
    // active with exactly that field.
    TClientDataSet dataSet;
    dataSet.FieldDefs().Add(QStringLiteral("Eski"), TFieldType::ftInteger);
    dataSet.CreateDataSet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("bad.cds", c.bytes);
        try {
            dataSet.LoadFromFile(folder.Path("bad.cds"));
            ADD_FAILURE() << "read without complaint";
        } catch (const EDataPacketError& error) {
            EXPECT_TRUE(error.Message().startsWith(NotAPacket)) << error.what();
        }
        EXPECT_TRUE(dataSet.Active());
        ASSERT_EQ(dataSet.Fields().size(), 1U);
        EXPECT_EQ(dataSet.Fields()[0]->FieldName(), QStringLiteral("Eski"));
    }
    // The cases above differ from a packet that reads.
    folder.Write("good.cds", good);
    dataSet.LoadFromFile(folder.Path("good.cds"));
    EXPECT_EQ(dataSet.RecordCount(), 2);
}

TEST(DataPacketReader, MutatedPacketsReadOrRaiseTheExceptionOnly)
{
    std::vector<QByteArray> sources{SmallPacket()};
    for (const QString& path : FixturePackets())
        sources.push_back(TestFolder::ReadFile(path));

    // A fixed seed draws the same mutations on every run, so a failure repeats.
    std::mt19937 random(20240611);
    const auto below = [&](qsizetype bound) {
        // below(n) draws from 0 to n - 1, and below(0) gives 0.
        return std::uniform_int_distribution<qsizetype>(0, std::max<qsizetype>(bound, 1) - 1)(random);
    };
    // Flip one bit, set a random byte, set 0xFF or 0, write an all-ones or random 32-bit value,
    // truncate, insert a byte, or remove 1 to 16 bytes.
    const std::function<void(QByteArray&)> mutations[] = {
        [&](QByteArray& b) { b[below(b.size())] ^= static_cast<char>(1 << below(8)); },
        [&](QByteArray& b) { b[below(b.size())] = static_cast<char>(below(256)); },
        [&](QByteArray& b) { b[below(b.size())] = below(2) ? '\xFF' : '\0'; },
        [&](QByteArray& b) {
            // The four-byte write needs at least four bytes and starts no later than size - 4.
            if (b.size() >= 4)
                qToLittleEndian<quint32>(below(2) ? 0xFFFFFFFFU : static_cast<quint32>(random()), b.data() + below(b.size() - 3));
        },
        [&](QByteArray& b) { b.truncate(below(b.size())); },
        [&](QByteArray& b) { b.insert(below(b.size()), static_cast<char>(below(256))); },
        [&](QByteArray& b) { b.remove(below(b.size()), 1 + below(16)); },
    };

    int read = 0;
    int refused = 0;
    for (int iteration = 0; iteration < 4000; ++iteration) {
        QByteArray bytes = sources[static_cast<std::size_t>(below(static_cast<qsizetype>(sources.size())))];
        // Most mutations go near the start, where the counts and lengths are.
        const qsizetype keep = bytes.size();
        if (below(2))
            bytes.truncate(std::min<qsizetype>(keep, 2048));
        // One to three mutations per input; the loop stops early if a truncation empties the
        // bytes.
        for (int i = 0, count = 1 + static_cast<int>(below(3)); i < count && !bytes.isEmpty(); ++i)
            mutations[below(static_cast<qsizetype>(std::size(mutations)))](bytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            TDataPacketReader::Read(buffer, QStringLiteral("mutation %1").arg(iteration));
            ++read;
        } catch (const EDataPacketError& error) {
            EXPECT_TRUE(error.Message().startsWith(NotAPacket)) << error.what();
            ++refused;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "mutation " << iteration << " raised " << error.what();
        }
    }
    // Both counts above zero show the mutations neither all break the packet nor all leave it
    // readable.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}
