#pragma once

#include "DataPacket.h"

class QIODevice;

// Writes a binary data packet laid out as the class library writes it:
// 8-bit texts in the code page of the packet's LCID, a null field marked in
// its record's status bits. A value that does not fit its field raises
// EDataPacketError naming the record and field; files are replaced only
// when the whole packet was written.
class TDataPacketWriter {
public:
    static void WriteFile(const TDataPacket& packet, const QString& fileName);
    static void Write(const TDataPacket& packet, QIODevice& device);
};
