#pragma once

#include "DataPacket.h"

#include <QByteArray>
#include <QDate>

// Values to and from their bytes in a packet. Dates count days so that
// 1 January of year 1 is day 1; times count milliseconds since midnight;
// date-times count milliseconds (as a double) on the same scale as dates.
class TPacketValueCodec {
public:
    explicit TPacketValueCodec(CodePage::TAnsiCodePage codePage) : codePage_(codePage) {}

    // Whether a value of `form` stored without a length prefix may take `size` bytes.
    static bool FitsFixedSize(TValueForm form, int size);
    // Whether a value of `form` may be stored with a length prefix.
    static bool CanVary(TValueForm form);

    // The value of a fixed value's `size` bytes or a varying value's content
    // bytes. Texts end at their first zero byte. Raises EDataPacketError for
    // bytes that are no value of the form (a day no calendar has).
    QVariant Decode(TValueForm form, const QByteArray& bytes) const;
    // The bytes of a value: exactly `size` bytes for a fixed value (texts and
    // bytes padded with zeros), the content for a varying one (`size` 0).
    // Raises EDataPacketError for a value that does not fit.
    QByteArray Encode(TValueForm form, int size, const QVariant& value) const;

private:
    CodePage::TAnsiCodePage codePage_;
};
