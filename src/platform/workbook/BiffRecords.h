#pragma once

#include <QtGlobal>

// Record types of the BIFF5/BIFF8 workbook stream this layer writes or reads.
namespace BiffRecord {
inline constexpr quint16 Bof = 0x0809;
inline constexpr quint16 Eof = 0x000A;
inline constexpr quint16 Continue = 0x003C;
inline constexpr quint16 CodePage = 0x0042;
inline constexpr quint16 Window1 = 0x003D;
inline constexpr quint16 DateMode = 0x0022;
inline constexpr quint16 FilePass = 0x002F;
inline constexpr quint16 Font = 0x0031;
inline constexpr quint16 Format = 0x041E;
inline constexpr quint16 Xf = 0x00E0;
inline constexpr quint16 Style = 0x0293;
inline constexpr quint16 Palette = 0x0092;
inline constexpr quint16 BoundSheet = 0x0085;
inline constexpr quint16 Sst = 0x00FC;
inline constexpr quint16 ExtSst = 0x00FF;
inline constexpr quint16 Dimensions = 0x0200;
inline constexpr quint16 ColInfo = 0x007D;
inline constexpr quint16 Window2 = 0x023E;
inline constexpr quint16 Number = 0x0203;
inline constexpr quint16 Rk = 0x027E;
inline constexpr quint16 MulRk = 0x00BD;
inline constexpr quint16 LabelSst = 0x00FD;
inline constexpr quint16 Label = 0x0204;
inline constexpr quint16 RString = 0x00D6;
inline constexpr quint16 BoolErr = 0x0205;
inline constexpr quint16 Blank = 0x0201;
inline constexpr quint16 Formula = 0x0006;
inline constexpr quint16 String = 0x0207;

// The largest record body; longer data goes on in CONTINUE records.
inline constexpr int MaxBody = 8224;

// BOF versions and substream types.
inline constexpr quint16 Biff8Version = 0x0600;
inline constexpr quint16 Biff5Version = 0x0500;
inline constexpr quint16 GlobalsSubstream = 0x0005;
inline constexpr quint16 WorksheetSubstream = 0x0010;
}  // namespace BiffRecord
