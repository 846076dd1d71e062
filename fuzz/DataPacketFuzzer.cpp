// libFuzzer harness: any bytes must read as a packet or raise EDataPacketError.
// Every input is read as the transfer merge reads it (checked through, then
// record by record), so a large input shows what a record costs in memory;
// a small packet that reads must also write and convert to XML.
#include "platform/data/DataPacketReader.h"
#include "platform/data/DataPacketWriter.h"
#include "platform/data/DataPacketXml.h"

#include <QBuffer>

#include <cstdint>

namespace {

// Whole-packet round trips hold every record: only for inputs this small.
constexpr size_t RoundTripBytes = 64 * 1024;

void ReadAsTheMergeDoes(QByteArray& bytes)
{
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    TDataPacketStream stream(input, QStringLiteral("fuzz"));
    stream.Check();
    for (TPacketRow row; stream.Next(row);) {
    }
}

void RoundTrip(QByteArray& bytes)
{
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    const TDataPacket packet = TDataPacketReader::Read(input, QStringLiteral("fuzz"));
    QBuffer xml;
    xml.open(QIODevice::WriteOnly);
    DataPacketXml::Write(packet, xml);
    QBuffer binary;
    binary.open(QIODevice::WriteOnly);
    TDataPacketWriter::Write(packet, binary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        ReadAsTheMergeDoes(bytes);
        if (size <= RoundTripBytes)
            RoundTrip(bytes);
    } catch (const EDataPacketError&) {
        // Refused with a message: what bad input must come to.
    }
    return 0;
}
