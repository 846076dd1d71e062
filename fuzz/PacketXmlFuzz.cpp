// Any bytes as a data packet in XML notation (what support staff hand to
// xml2cds): read as a packet or refused with EDataPacketError; a packet that
// reads writes as a binary packet (or is refused as one) and as XML again,
// and that XML reads back.
#include "platform/data/DataPacketWriter.h"
#include "platform/data/DataPacketXml.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    TDataPacket packet;
    try {
        packet = DataPacketXml::Read(input, QStringLiteral("fuzz.xml"));
    } catch (const EDataPacketError&) {
        return 0;  // refused with a message: what bad input must come to
    }
    QBuffer binary;
    binary.open(QIODevice::WriteOnly);
    try {
        TDataPacketWriter::Write(packet, binary);
    } catch (const EDataPacketError&) {
        // xml2cds refuses what a binary packet cannot hold (a text wider
        // than its field, a name over 255 bytes) with a message.
    }
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    DataPacketXml::Write(packet, xml);
    // What we write we read back: anything thrown here is a finding.
    xml.seek(0);
    DataPacketXml::Read(xml, QStringLiteral("again.xml"));
    return 0;
}
