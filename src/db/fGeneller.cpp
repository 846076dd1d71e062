/*
 * Reads and writes the program's general settings in section "Program" of the program settings
 * file. The date, time and number formats go into the global FormatSettings, and the remaining
 * values go into this namespace's variables. When loading, any missing or empty key keeps the
 * value already in effect. The thousands separator is always derived again from the decimal
 * separator once loading ends.
 */
#include "fGeneller.h"

#include "platform/text/FormatSettings.h"
#include "platform/text/IniFile.h"

namespace fGeneller {
namespace {

const QString Section = QStringLiteral("Program");

// Thousands separator follows the decimal one, whatever the file held.
struct ThousandSeparatorGuard {
    // Runs on every exit from LoadProgramSettings, including an exception thrown while reading. A
    // decimal ',' gives a thousands '.', and any other decimal separator gives ','.
    ~ThousandSeparatorGuard()
    {
        FormatSettings.ThousandSeparator = FormatSettings.DecimalSeparator == u',' ? u'.' : u',';
    }
};

// An empty value keeps the one in effect: an empty format would show every
// date as an empty text, an empty separator has no first character.
QString ReadNonEmpty(const TIniFile& ini, const QString& key, const QString& inEffect)
{
    const QString value = ini.ReadString(Section, key, inEffect);
    // An absent key already returns inEffect; this test also covers a key that is present but
    // empty, such as "DateChar=".
    return value.isEmpty() ? inEffect : value;
}

}  // namespace

void LoadProgramSettings()
{
    const ThousandSeparatorGuard guard;
    const TIniFile ini(ProgramSettingsFile);

    FormatSettings.ShortDateFormat = ReadNonEmpty(ini, QStringLiteral("DateFormat"), FormatSettings.ShortDateFormat);
    FormatSettings.LongTimeFormat = ReadNonEmpty(ini, QStringLiteral("TimeFormat"), FormatSettings.LongTimeFormat);
    // Only the first character of the stored value is used, and ReadNonEmpty guarantees there is
    // at least one.
    FormatSettings.DateSeparator = ReadNonEmpty(ini, QStringLiteral("DateChar"), FormatSettings.DateSeparator).at(0);
    FormatSettings.DecimalSeparator = ReadNonEmpty(ini, QStringLiteral("Decimal"), FormatSettings.DecimalSeparator).at(0);

    NewDate = ini.ReadInteger(Section, QStringLiteral("NewDate"), 1);
    // The stored working date is used only when NewDate is 0; with any other value WorkDate stays
    // as it was, which is today by default.
    if (NewDate == 0)
        WorkDate = ini.ReadDate(Section, QStringLiteral("UseDate"), WorkDate);
    LastDataDir = ini.ReadString(Section, QStringLiteral("DataDir"), LastDataDir);
    AllReports = ini.ReadBool(Section, QStringLiteral("AllReports"), AllReports);
    AllExport = ini.ReadInteger(Section, QStringLiteral("AllExport"), AllExport);
    // Read through ReadNonEmpty so that an empty key keeps the built-in value.
    SuperPassword = ReadNonEmpty(ini, QStringLiteral("SuperPassword"), SuperPassword);
}

void SaveProgramSettings()
{
    TIniFile ini(ProgramSettingsFile);
    ini.WriteString(Section, QStringLiteral("DateFormat"), FormatSettings.ShortDateFormat);
    ini.WriteString(Section, QStringLiteral("TimeFormat"), FormatSettings.LongTimeFormat);
    // The separators are written as one-character strings, matching how loading takes their first
    // character.
    ini.WriteString(Section, QStringLiteral("DateChar"), FormatSettings.DateSeparator);
    ini.WriteString(Section, QStringLiteral("Decimal"), FormatSettings.DecimalSeparator);
    ini.WriteInteger(Section, QStringLiteral("NewDate"), NewDate);
    // UseDate is written even when NewDate is 1, so the last working date is still there after a
    // later switch to 0.
    ini.WriteDate(Section, QStringLiteral("UseDate"), WorkDate);
    ini.WriteString(Section, QStringLiteral("DataDir"), LastDataDir);
    ini.WriteBool(Section, QStringLiteral("AllReports"), AllReports);
    ini.WriteInteger(Section, QStringLiteral("AllExport"), AllExport);
}

}  // namespace fGeneller
