#include "DataPacketCommands.h"

#include "platform/data/DataPacketReader.h"
#include "platform/data/DataPacketWriter.h"
#include "platform/data/DataPacketXml.h"

#include <QFile>

namespace DataPacketCommands {

int BinaryToXml(const QStringList& arguments)
{
    const TDataPacket packet = TDataPacketReader::ReadFile(arguments.at(0));
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Standart çıktı açılamadı: %1").arg(out.errorString()));
    DataPacketXml::Write(packet, out);
    return 0;
}

int XmlToBinary(const QStringList& arguments)
{
    const QString& inputName = arguments.at(0);
    QFile in(inputName);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("\"%1\" dosyası açılamadı: %2").arg(inputName, in.errorString()));
    TDataPacketWriter::WriteFile(DataPacketXml::Read(in, inputName), arguments.at(1));
    return 0;
}

}  // namespace DataPacketCommands
