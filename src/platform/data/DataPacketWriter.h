#pragma once

#include "DataPacket.h"
#include "DataPacketValues.h"

#include <functional>

class QIODevice;

// Writes a binary data packet as its records come: the header (fields and
// properties of `header`, not its rows) when made, then one record per Row,
// then Finish. The header holds the record count before the records:
// `recordCount` is written there, and Finish puts the count actually written
// in its place when the two differ, which needs a device that can seek.
// `header` and `device` must outlive the output.
class TDataPacketOutput {
public:
    TDataPacketOutput(const TDataPacket& header, QIODevice& device, qsizetype recordCount = 0);
    void Row(const TPacketRow& row);
    void Finish();

private:
    const TDataPacket& header_;
    QIODevice& device_;
    TPacketValueCodec codec_;
    qint64 start_;  // the device's position at the packet's first byte
    quint32 announced_;
    quint32 written_ = 0;
};

// Writes a binary data packet laid out as the class library writes it:
// 8-bit texts in the code page of the packet's LCID, a null field marked in
// its record's status bits. A value that does not fit its field raises
// EDataPacketError naming the record and field; files are replaced only
// when the whole packet was written.
class TDataPacketWriter {
public:
    static void WriteFile(const TDataPacket& packet, const QString& fileName);
    static void Write(const TDataPacket& packet, QIODevice& device);
    // Replaces the file with what `write` writes, only when it returns: an
    // exception leaves the file as it was.
    static void Save(const QString& fileName, const std::function<void(QIODevice&)>& write);
};
