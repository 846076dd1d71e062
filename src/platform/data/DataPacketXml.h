#pragma once

#include "DataPacket.h"

class QIODevice;

// The class library's XML notation of a data packet: DATAPACKET Version="2.0"
// with METADATA (FIELDS, PARAMS) and ROWDATA, one attribute per non-null
// value. Support staff read packets in it and write packets from it.
namespace DataPacketXml {

// Writes UTF-8, row by row, so that a packet of photos is not held twice.
void Write(const TDataPacket& packet, QIODevice& device);

// Reads the notation; `name` identifies the source in messages. Raises
// EDataPacketError for anything that is not a packet in this notation.
TDataPacket Read(QIODevice& device, const QString& name);

}  // namespace DataPacketXml
