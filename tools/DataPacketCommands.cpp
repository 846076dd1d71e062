/*
 * Backs the cds2xml and xml2cds commands: a binary packet is checked whole and then streamed row
 * by row into XML on the standard output, while an XML file is opened here and handed, with both
 * file names, to the writer of the binary file.
 */
#include "DataPacketCommands.h"

#include "platform/data/DataPacketReader.h"
#include "platform/data/DataPacketXml.h"

#include <QFile>

namespace DataPacketCommands {

int BinaryToXml(const QStringList& arguments)
{
    const QString& inputName = arguments.at(0);
    QFile in(inputName);
    TDataPacketReader::Open(in);
    TDataPacketStream packet(in, inputName);
    // Nothing is printed of a damaged file; then one record at a time.
    packet.Check();
    // The standard output is opened only after the check, so a damaged packet leaves it empty.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Standart çıktı açılamadı: %1").arg(out.errorString()));
    DataPacketXml::TWriter xml(packet.Header(), out);
    for (TPacketRow row; packet.Next(row);)
        xml.Row(row);
    xml.Finish();
    return 0;
}

int XmlToBinary(const QStringList& arguments)
{
    const QString& inputName = arguments.at(0);
    QFile in(inputName);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("\"%1\" dosyası açılamadı: %2").arg(inputName, in.errorString()));
    DataPacketXml::WriteBinaryFile(in, inputName, arguments.at(1));
    return 0;
}

}  // namespace DataPacketCommands
