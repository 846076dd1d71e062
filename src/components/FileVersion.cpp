/*
 * Keeps a program's version information: two version numbers, a set of text values and a publish
 * date. TFileVerInfo reads it from the version resource found in a section of an executable, or
 * from an ini-style info file. It writes it back as that info file plus a resource script beside
 * it. Every load and save loop walks the KeyFields table, so the order and the kind of each key
 * live in one place. TFileVersion wraps one TFileVerInfo for the running program: while loading it
 * only stores values, and Loaded then reads the executable and the info file; some setters act at
 * once instead of storing a flag.
 */
#include "FileVersion.h"

#include "ExecutableSection.h"
#include "VersionResource.h"
#include "platform/text/CodePage.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <array>

namespace {

const QString IniFileExt = QStringLiteral(".vif");
const QString ResourceScriptExt = QStringLiteral(".ver.rc");
const QString LineEnd = QStringLiteral("\r\n");

// The name with its extension (from the last "." of the file name part on)
// replaced by `extension`, or with `extension` added when it has none.
QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype slash = fileName.lastIndexOf(u'/');
    // A dot before the last slash belongs to a folder name, so "dir.v2/app" with ".vif" gives
    // "dir.v2/app.vif", while "dir/app.txt" gives "dir/app.vif".
    return (dot > slash ? fileName.left(dot) : fileName) + extension;
}

// The folder part of a path, ending in "/"; empty when it names no folder.
QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

// Lines ended by CR LF in the program's 8-bit code page, without a
// byte-order mark. A file that cannot be written is left as it was.
void WriteAnsiLines(const QString& fileName, const QStringList& lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // LineEnd is appended after the join so the last line ends with CR LF too; QSaveFile replaces
    // the file only on commit, so a failed write leaves the old file in place.
    file.write(CodePage::ToAnsi(lines.join(LineEnd) + LineEnd));
    file.commit();
}

// "1,1,1,8845" for a resource script's FILEVERSION line.
QString FourParts(const TVerInt64x4& number)
{
    return QStringList{QString::number(number.MajorVer()), QString::number(number.MinorVer()),
                       QString::number(number.Release()), QString::number(number.BuildVer())}
        .join(u',');
}

QString Hex(quint32 value, int digits)
{
    // Pads without cutting: Hex(0x1A, 4) gives "0x001A" and Hex(0x4, 1) gives "0x4".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

// The script from which a resource compiler makes the version resource
// that TVersionResource::FromFileVerInfo builds.
QStringList ResourceScriptLines(const TVerInt64x4& fileVersion, const TVerInt64x4& productVersion,
                                const std::vector<std::pair<QString, QString>>& strings)
{
    const TTranslation& translation = VersionResource::ProgramTranslation;
    // The empty first entry becomes a blank line at the top of the script.
    QStringList lines{QString(),
                      QStringLiteral("1 VERSIONINFO"),
                      QStringLiteral("FILEVERSION ") + FourParts(fileVersion),
                      QStringLiteral("PRODUCTVERSION ") + FourParts(productVersion),
                      QStringLiteral("FILEOS ") + Hex(VersionResource::FileOsWindows32, 1),
                      QStringLiteral("FILETYPE ") + Hex(VersionResource::FileTypeApp, 1),
                      QStringLiteral("{"),
                      QStringLiteral("\tBLOCK \"StringFileInfo\""),
                      QStringLiteral("\t{"),
                      QStringLiteral("\t\tBLOCK \"%1\"").arg(translation.Key()),
                      QStringLiteral("\t\t{")};
    // One VALUE line per entry of `strings`, in KeyFields order; VersionStrings has already
    // dropped empty values.
    for (const auto& [key, value] : strings)
        lines.append(QStringLiteral("\t\t\tVALUE \"%1\", \"%2\"").arg(key, value));
    lines << QStringLiteral("\t\t}") << QStringLiteral("\t}") << QStringLiteral("\tBLOCK \"VarFileInfo\"")
          << QStringLiteral("\t{")
          << QStringLiteral("\t\tVALUE \"Translation\", %1, %2")
                 .arg(Hex(translation.Language, 4), Hex(translation.CodePage, 4))
          << QStringLiteral("\t}") << QStringLiteral("}");
    return lines;
}

TDateTime CutToSeconds(TDateTime value)
{
    const TDayAndTime split = SplitDateTime(value);
    // Integer division drops the milliseconds: 45296789 ms of the day becomes 45296000.
    return JoinDateTime(split.Day, split.MSecOfDay / 1000 * 1000);
}

}  // namespace

// ---------------------------------------------------------------------------
// TFileVerInfo

TFileVerInfo::TFileVerInfo() : FPublishDate(CutToSeconds(Now())), FIniSectionName(QStringLiteral("VersionInfo")) {}

std::span<const TFileVerInfo::TKeyField> TFileVerInfo::KeyFields()
{
    // The order of the version info file, the resource script and the
    // string table of the version resource.
    static const std::array<TKeyField, 11> fields{{
        {QStringLiteral("CompanyName"), TValueKind::Text, &TFileVerInfo::FCompanyName},
        {QStringLiteral("FileDescription"), TValueKind::Text, &TFileVerInfo::FFileDescription},
        {QStringLiteral("FileVersion"), TValueKind::FileVersion, nullptr},
        {QStringLiteral("InternalName"), TValueKind::Text, &TFileVerInfo::FInternalName},
        {QStringLiteral("LegalCopyright"), TValueKind::Text, &TFileVerInfo::FLegalCopyright},
        {QStringLiteral("LegalTradeMarks"), TValueKind::Text, &TFileVerInfo::FLegalTradeMarks},
        {QStringLiteral("OriginalFilename"), TValueKind::Text, &TFileVerInfo::FOriginalFileName},
        {QStringLiteral("ProductName"), TValueKind::Text, &TFileVerInfo::FProductName},
        {QStringLiteral("ProductVersion"), TValueKind::ProductVersion, nullptr},
        {QStringLiteral("Comments"), TValueKind::Text, &TFileVerInfo::FComments},
        {QStringLiteral("PublishDate"), TValueKind::PublishDate, nullptr},
    }};
    return fields;
}

QString TFileVerInfo::ValueText(const TKeyField& field) const
{
    switch (field.Kind) {
    case TValueKind::FileVersion: return FileVersion();
    case TValueKind::ProductVersion: return ProductVersion();
    case TValueKind::PublishDate: return PublishDateStr();
    case TValueKind::Text: break;
    }
    // Only the Text kind reaches here, and only Text entries carry a member pointer.
    return this->*field.Text;
}

void TFileVerInfo::Assign(const TFileVerInfo& source)
{
    FFileVerNo.Assign(source.FFileVerNo);
    FProdVerNo.Assign(source.FProdVerNo);
    // Text fields are copied through the table, so a new text key needs only its KeyFields entry.
    for (const TKeyField& field : KeyFields()) {
        if (field.Kind == TValueKind::Text)
            this->*field.Text = source.*field.Text;
    }
    FPublishDate = source.FPublishDate;
    FIniSectionName = source.FIniSectionName;
}

void TFileVerInfo::SetFileVersion(const QString& value)
{
    FFileVerNo.SetVersionStr(value);
    // When the build number comes from the date, only the day of the publish date is replaced and
    // its time of day is kept; other date modes replace the whole publish date.
    if (FFileVerNo.BuildNoFromDate()) {
        const qint64 day = SplitDateTime(FFileVerNo.VersionNoToDateTime()).Day;
        FPublishDate = JoinDateTime(day, SplitDateTime(FPublishDate).MSecOfDay);
    } else if (FFileVerNo.HasDateMode()) {
        FPublishDate = FFileVerNo.VersionNoToDateTime();
    }
}

void TFileVerInfo::SetPublishDate(TDateTime value)
{
    // Zero stands for Jan1st2000; the date is cut to whole seconds before the file number is
    // derived from it, so date and number agree.
    FPublishDate = CutToSeconds(value == 0 ? Jan1st2000 : value);
    FFileVerNo.DateTimeToVersionNo(FPublishDate);
}

QString TFileVerInfo::PublishDateStr() const { return DateTimeToStr(FPublishDate); }

void TFileVerInfo::SetPublishDateStr(const QString& value)
{
    // Text that does not parse keeps the current date, but the file number is still derived from
    // it again.
    SetPublishDate(StrToDateTimeDef(value, FPublishDate));
}

TDateTime TFileVerInfo::VerDateTime() const
{
    return FFileVerNo.HasDateMode() ? FFileVerNo.VersionNoToDateTime() : FPublishDate;
}

QString TFileVerInfo::FileInfoStr() const { return FFileDescription + QStringLiteral(" v") + FileVersion(); }

QString TFileVerInfo::ProgDateStr() const { return DateToStr(FPublishDate); }

std::vector<std::pair<QString, QString>> TFileVerInfo::VersionStrings() const
{
    std::vector<std::pair<QString, QString>> strings;
    for (const TKeyField& field : KeyFields()) {
        QString value = ValueText(field);
        // Empty values are skipped, so neither the info file nor the script gets empty entries.
        if (!value.isEmpty())
            strings.emplace_back(field.Key, std::move(value));
    }
    return strings;
}

void TFileVerInfo::GetFileInfo(const QString& exeFileName)
{
    const auto section = ExecutableSection::ReadSection(exeFileName, VersionResource::SectionName);
    // A missing, empty or unparsable section leaves every value unchanged.
    if (!section || section->isEmpty())
        return;
    const auto resource = TVersionResource::Parse(*section);
    if (!resource)
        return;
    if (const auto fixed = resource->FixedFileInfo()) {
        // The MS word goes into the high 32 bits and the LS word into the low 32 bits of the
        // 64-bit number.
        FFileVerNo.SetVersionInt(quint64{fixed->FileVersionMS} << 32 | fixed->FileVersionLS);
        FProdVerNo.SetVersionInt(quint64{fixed->ProductVersionMS} << 32 | fixed->ProductVersionLS);
    }
    const auto translation = resource->FirstTranslation();
    // Without a translation no string can be looked up; the numbers set above are kept.
    if (!translation)
        return;
    // The numbers come from the fixed information, not from their strings.
    for (const TKeyField& field : KeyFields()) {
        if (field.Kind != TValueKind::Text)
            continue;
        if (auto value = resource->String(*translation, field.Key))
            this->*field.Text = std::move(*value);
    }
    // A missing PublishDate string feeds back the current date text, which still makes
    // SetPublishDate derive the file number from the date.
    SetPublishDateStr(resource->String(*translation, QStringLiteral("PublishDate")).value_or(PublishDateStr()));
}

void TFileVerInfo::LoadInfoFile(const QString& fileName)
{
    if (!QFile::exists(fileName))
        return;
    const TIniFile ini(fileName);
    for (const TKeyField& field : KeyFields()) {
        // The current value is the default, so a key absent from the file leaves its field as it
        // was.
        const QString value = ini.ReadString(FIniSectionName, field.Key, ValueText(field));
        switch (field.Kind) {
        case TValueKind::Text: this->*field.Text = value; break;
        // The number is taken as written; the publish date is read after it.
        case TValueKind::FileVersion: FFileVerNo.SetVersionStr(value); break;
        case TValueKind::ProductVersion: FProdVerNo.SetVersionStr(value); break;
        // PublishDate comes after FileVersion in KeyFields, so the date read here overrides the
        // file number just read, through SetPublishDate.
        case TValueKind::PublishDate: SetPublishDateStr(value); break;
        }
    }
}

void TFileVerInfo::SaveInfoFile(const QString& fileName) const
{
    const auto strings = VersionStrings();

    // The info file is the section header, one key=value line per non-empty value, and a final
    // ProgVerInt line.
    QStringList info{u'[' + FIniSectionName + u']'};
    for (const auto& [key, value] : strings)
        info.append(key + u'=' + value);
    info.append(QStringLiteral("ProgVerInt=%1").arg(ProgVerInt()));
    WriteAnsiLines(fileName, info);

    // The script sits beside the info file: "FileInfo.vif" gives "FileInfo.ver.rc".
    WriteAnsiLines(ChangeFileExt(fileName, ResourceScriptExt), ResourceScriptLines(FFileVerNo, FProdVerNo, strings));
}

// ---------------------------------------------------------------------------
// TFileVersion

TFileVersion::TFileVersion(QObject* owner) : TFileVersion(owner, QCoreApplication::applicationFilePath()) {}

TFileVersion::TFileVersion(QObject* owner, QString moduleFileName)
    : QObject(owner),
      DefIniFileExt(IniFileExt),
      DefIniFileName(QStringLiteral("FileInfo") + IniFileExt),
      ModuleFileName(std::move(moduleFileName)),
      FIniFileExt(DefIniFileExt),
      FIniFileName(DefIniFileName)
{
    // The file number of this component takes its build part from the minute of the date.
    FFileVerInfo.VersionNo().SetBuildFromMinute(true);
}

void TFileVersion::Loaded()
{
    // Clearing the flag first makes SetFilename do its reading instead of only storing the name.
    FLoading = false;
    SetFilename(ModuleFileName);
}

void TFileVersion::SetFilename(const QString& value)
{
    FFileName = value;
    if (FLoading)
        return;
    // At run time the component always describes the running program.
    FFileName = ModuleFileName;
    // The executable is read first, so values from the info file win where both have them.
    if (FInfoFromExeFile)
        FFileVerInfo.GetFileInfo(FFileName);
    if (FInfoFromIniFile)
        FFileVerInfo.LoadInfoFile(InfoFilePath());
}

void TFileVersion::SetIniFileName(const QString& value)
{
    // An empty name means the default, and the extension is always forced: "build.ini" gives
    // "build.vif".
    FIniFileName = ChangeFileExt(value.isEmpty() ? DefIniFileName : value, FIniFileExt);
}

QString TFileVersion::InfoFilePath() const
{
    QString name = FIniFileName;
    // With no info file name, the program's own name is used; its extension is replaced below.
    if (name.isEmpty())
        name = FFileName.isEmpty() ? ModuleFileName : FFileName;
    // A bare name is put in the program's folder: "FileInfo.vif" with FFileName "/opt/app/prog"
    // gives "/opt/app/FileInfo.vif".
    if (FolderOf(name).isEmpty()) {
        const QString folder = FolderOf(FFileName);
        name.prepend(folder.isEmpty() ? FolderOf(ModuleFileName) : folder);
    }
    return ChangeFileExt(name, FIniFileExt);
}

void TFileVersion::ChangeDateMode(void (TFileVerInt64::*setMode)(bool), bool value)
{
    TFileVerInt64& number = FFileVerInfo.VersionNo();
    (number.*setMode)(value);
    // After the mode changes, the number is recomputed from the publish date so both follow the
    // new mode.
    number.DateTimeToVersionNo(FFileVerInfo.PublishDate());
}

QString TFileVersion::Version() { return QStringLiteral("4.2.4"); }

void TFileVersion::SetReadFileInfo(bool value)
{
    // Nothing is stored: true reads the executable now, and false does nothing.
    if (value)
        FFileVerInfo.GetFileInfo(FFileName);
}

void TFileVersion::SetReadInfoFile(bool value)
{
    // Works like SetReadFileInfo, but reads the info file once.
    if (value)
        FFileVerInfo.LoadInfoFile(InfoFilePath());
}

void TFileVersion::SetRenewDate(bool value)
{
    FRenewDate = value;
    // Setting the date to now also derives the file number from it, through SetPublishDate.
    if (value)
        FFileVerInfo.SetPublishDate(Now());
}

void TFileVersion::SetSaveInfoFile(bool value)
{
    FSaveInfoFile = value;
    // While loading, only the flag is kept; afterwards true writes the info file and its script at
    // once.
    if (value && !FLoading)
        FFileVerInfo.SaveInfoFile(InfoFilePath());
}

void TFileVersion::ProgInfo(QString& prgCaption, QString& prgVersion, QString& prgDateStr, quint32& prgVerInt) const
{
    prgCaption = FFileVerInfo.FileInfoStr();
    prgVersion = FFileVerInfo.FileVersion();
    prgDateStr = FFileVerInfo.PublishDateStr();
    prgVerInt = FFileVerInfo.ProgVerInt();
}
