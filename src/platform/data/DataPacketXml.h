#pragma once

#include "DataPacket.h"

#include <vector>

class QIODevice;

// The class library's XML notation of a data packet: DATAPACKET Version="2.0"
// with METADATA (FIELDS, PARAMS) and ROWDATA, one attribute per non-null
// value. Support staff read packets in it and write packets from it.
namespace DataPacketXml {

// Writes UTF-8 as the rows come: the metadata when made, then each row as
// it is given, then the end. `header` gives the fields and properties (not
// its rows) and must outlive the writer.
class TWriter {
public:
    TWriter(const TDataPacket& header, QIODevice& device);
    void Row(const TPacketRow& row);
    void Finish();

private:
    const TDataPacket& header_;
    QIODevice& device_;
    std::vector<QString> attributeNames_;
};

// Writes a whole packet, row by row, so that a packet of photos is not held twice.
void Write(const TDataPacket& packet, QIODevice& device);

// Reads the notation; `name` identifies the source in messages. Raises
// EDataPacketError for anything that is not a packet in this notation.
TDataPacket Read(QIODevice& device, const QString& name);

}  // namespace DataPacketXml
