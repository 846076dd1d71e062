#pragma once

#include "DataPacket.h"

#include <memory>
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

// Reads the notation row by row: the metadata (fields and properties) when
// made, then one row per Next, so that a reader holds the header and one
// row whatever the row count. `name` identifies the source in messages.
// Anything that is not a packet in this notation raises EDataPacketError; a
// damaged row is found only when it is read.
class TReader {
public:
    TReader(QIODevice& device, const QString& name);
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // The fields and packet properties; its Rows stay empty.
    const TDataPacket& Header() const;
    // Reads the next row into `row`; false after the last one, once the
    // packet has been read to its end.
    bool Next(TPacketRow& row);

private:
    class TParser;
    std::unique_ptr<TParser> parser_;
    QString name_;
};

// A whole packet at once (tests, small packets).
TDataPacket Read(QIODevice& device, const QString& name);

// Converts the notation into a binary packet in `fileName` as it reads it,
// one row in memory. The file is replaced only when the whole packet was
// read and written: a damaged one leaves it as it was.
void WriteBinaryFile(QIODevice& xml, const QString& name, const QString& fileName);

}  // namespace DataPacketXml
