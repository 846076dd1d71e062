// libFuzzer harness: any bytes must read as a packet or raise EDataPacketError;
// a packet that reads must write and convert to XML without anything else.
#include "platform/data/DataPacketReader.h"
#include "platform/data/DataPacketWriter.h"
#include "platform/data/DataPacketXml.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    try {
        const TDataPacket packet = TDataPacketReader::Read(input, QStringLiteral("fuzz"));
        QBuffer xml;
        xml.open(QIODevice::WriteOnly);
        DataPacketXml::Write(packet, xml);
        QBuffer binary;
        binary.open(QIODevice::WriteOnly);
        TDataPacketWriter::Write(packet, binary);
    } catch (const EDataPacketError&) {
        // Refused with a message: what bad input must come to.
    }
    return 0;
}
