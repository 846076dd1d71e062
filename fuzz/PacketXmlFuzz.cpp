// Any bytes as a data packet in XML notation (what support staff hand to
// xml2cds), converted as xml2cds converts them: read row by row and written
// row by row as a binary packet, its record count put in at the end; any
// fault is EDataPacketError (also a value a binary packet cannot hold). The
// binary bytes are counted, not kept: memory must stay near one row
// whatever the input. Small inputs also make the whole-packet round trip:
// a packet that reads writes as XML again, and that XML reads back.
#include "platform/data/DataPacketWriter.h"
#include "platform/data/DataPacketXml.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// A seekable device that keeps the packet's fixed header and only counts
// the rest, as a file would take it.
class TCountingDevice : public QIODevice {
public:
    TCountingDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    qint64 size() const override { return size_; }
    // The record count the header holds.
    quint32 RecordCount() const { return qFromLittleEndian<quint32>(header_ + 14); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        for (qint64 i = 0, at = pos(); i < length && at + i < qint64(sizeof header_); ++i)
            header_[at + i] = data[i];
        size_ = std::max(size_, pos() + length);
        return length;
    }

private:
    char header_[PacketHeader::Bytes] = {};
    qint64 size_ = 0;
};

// xml2cds: the output stands only when every row was read and written.
void Convert(QIODevice& input)
{
    DataPacketXml::TReader reader(input, QStringLiteral("fuzz.xml"));
    TCountingDevice binary;
    TDataPacketOutput output(reader.Header(), binary);
    quint32 rows = 0;
    for (TPacketRow row; reader.Next(row); ++rows)
        output.Row(row);
    output.Finish();
    if (binary.RecordCount() != rows)
        std::abort();  // the header would not count the records written
}

// Holds every row: only for inputs this small.
constexpr size_t MostRoundTripBytes = 64 * 1024;

void RoundTrip(QIODevice& input)
{
    input.seek(0);
    TDataPacket packet;
    try {
        packet = DataPacketXml::Read(input, QStringLiteral("fuzz.xml"));
    } catch (const EDataPacketError&) {
        return;
    }
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    DataPacketXml::Write(packet, xml);
    // What we write we read back: anything thrown here is a finding.
    xml.seek(0);
    DataPacketXml::Read(xml, QStringLiteral("again.xml"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    try {
        Convert(input);
    } catch (const EDataPacketError&) {
        // Refused with a message: what bad input must come to. A packet
        // xml2cds refuses only for a value a binary packet cannot hold (a
        // text wider than its field) still reads as XML.
    }
    if (size <= MostRoundTripBytes)
        RoundTrip(input);
    return 0;
}
