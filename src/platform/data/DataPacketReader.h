#pragma once

#include "DataPacket.h"

class QIODevice;

// Reads a binary data packet. Every count and length is checked against the
// bytes left before anything is allocated for it, and values are read
// straight from the device into their final buffers, so a file of photos
// costs about its own size in memory. Anything that is no packet we can
// read raises EDataPacketError naming the reason.
class TDataPacketReader {
public:
    static TDataPacket ReadFile(const QString& fileName);
    // `name` identifies the source in messages.
    static TDataPacket Read(QIODevice& device, const QString& name);
};
