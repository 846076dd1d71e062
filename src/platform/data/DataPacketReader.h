#pragma once

#include "DataPacket.h"

#include <functional>
#include <memory>

class QFile;
class QIODevice;

// Reads a binary data packet record by record: the fields and properties
// when it is made, then one record per Next. Every count and length is
// checked against the bytes left before anything is allocated for it, and
// values are read straight from the device into their final buffers, so a
// reader holds the header and one record whatever the record count. Anything
// that is no packet we can read raises EDataPacketError naming the reason;
// a damaged record is found only when it is read, so whoever must refuse a
// damaged file before using any record calls Check first.
class TDataPacketStream {
public:
    // Reads the header from the device's position; `name` identifies the
    // source in messages. The device must outlive the stream.
    TDataPacketStream(QIODevice& device, const QString& name);
    ~TDataPacketStream();
    TDataPacketStream(const TDataPacketStream&) = delete;
    TDataPacketStream& operator=(const TDataPacketStream&) = delete;

    // The fields and packet properties; its Rows stay empty.
    const TDataPacket& Header() const;
    // The number of records the header announces.
    quint32 RecordCount() const;
    // Reads the next record into `row`; false after the last one, once the
    // file has been found to end there.
    bool Next(TPacketRow& row);
    // Reads every record left, keeping none (`eachRecord` runs after each),
    // then goes back to the first record: a damaged packet is refused
    // before any of its records is used. The device must be able to seek.
    void Check(const std::function<void()>& eachRecord = {});

private:
    class TParser;
    std::unique_ptr<TParser> parser_;
    QString name_;
};

// A whole packet at once, for packets that are small or read whole anyway
// (the support tool's conversions, tests).
class TDataPacketReader {
public:
    static TDataPacket ReadFile(const QString& fileName);
    // `name` identifies the source in messages.
    static TDataPacket Read(QIODevice& device, const QString& name);
    // Opens the file named by `file` for reading; raises EFileError naming it when it cannot.
    static void Open(QFile& file);
};
