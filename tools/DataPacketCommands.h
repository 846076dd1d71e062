#pragma once

#include <QStringList>

// Support commands for the student transfer files other installations send:
// "cds2xml <file.cds>" prints a binary data packet in the XML notation,
// "xml2cds <in.xml> <out.cds>" writes the binary packet of an XML one.
namespace DataPacketCommands {

// Return the exit code; errors raise Exception, which main reports.
int BinaryToXml(const QStringList& arguments);
int XmlToBinary(const QStringList& arguments);

}  // namespace DataPacketCommands
