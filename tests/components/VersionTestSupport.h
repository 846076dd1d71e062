/*
 * Shared helpers for comparing version records. At turns calendar parts into a TDateTime by
 * joining an encoded day with the milliseconds since midnight. FillProgramInfo fills a record with
 * fixed program values, and ValuesOf lists the record's twelve text values in a fixed order so
 * that two records compare as one list. FormatSettingsScope copies the global FormatSettings when
 * it is built and writes the copy back when it is destroyed.
 */
#pragma once

#include "components/FileVersion.h"
#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"

#include <QString>
#include <QStringList>

// A date-time from its calendar parts.
inline TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    // The date is widened to qint64 before joining. The time part counts milliseconds: 11:00 gives
    // (11*60+0)*60*1000 = 39,600,000.
    return JoinDateTime(static_cast<qint64>(EncodeDate(year, month, day)),
                        ((hour * 60 + minute) * 60 + second) * 1000 + msec);
}

// The program's version record, as its version info file describes it.
inline void FillProgramInfo(TFileVerInfo& info)
{
    info.VersionNo().SetBuildNoFromDate(true);
    info.SetCompanyName(QStringLiteral("Parvolenkista Geliştiricileri"));
    info.SetFileDescription(QStringLiteral("Parvolenkista"));
    info.SetFileVersion(QStringLiteral("1.1.1.8845"));
    info.SetInternalName(QStringLiteral("Parvolenkista"));
    info.SetLegalCopyright(QStringLiteral("© 2024 Parvolenkista Geliştiricileri"));
    info.SetOriginalFileName(QStringLiteral("Parvolenkista"));
    info.SetProductName(QStringLiteral("Parvolenkista"));
    info.SetProductVersion(QStringLiteral("1.1.0.0"));
    // This date is 11:00 on that day, with minutes, seconds and milliseconds all zero.
    info.SetPublishDate(At(2024, 3, 20, 11));
}

// Every value the record keeps, for comparing two records.
inline QStringList ValuesOf(const TFileVerInfo& info)
{
    return {info.CompanyName(),    info.FileDescription(), info.FileVersion(),      info.InternalName(),
            info.LegalCopyright(), info.LegalTradeMarks(), info.OriginalFileName(), info.ProductName(),
            info.ProductVersion(), info.Comments(),        info.PublishDateStr(),   info.IniSectionName()};
}

// Restores the program-wide formats a test changes.
class FormatSettingsScope {
public:
    FormatSettingsScope() = default;
    // Copying is disabled, so only one object restores a given saved value.
    FormatSettingsScope(const FormatSettingsScope&) = delete;
    FormatSettingsScope& operator=(const FormatSettingsScope&) = delete;
    ~FormatSettingsScope() { FormatSettings = saved_; }

private:
    // The copy is taken when the default constructor runs, before the test changes anything.
    TFormatSettings saved_ = FormatSettings;
};
