#pragma once

#include "LibVersion.h"

#include <QObject>
#include <QString>

#include <span>
#include <utility>
#include <vector>

// The version information of a program: the strings of a version resource,
// a file version number (whose parts may follow the publish date), a product
// version number and the publish date. It reads the version resource of an
// executable, reads and writes a version info file (.vif) and writes the
// matching resource script (.ver.rc).
class TFileVerInfo {
public:
    TFileVerInfo();
    TFileVerInfo(const TFileVerInfo&) = delete;
    TFileVerInfo& operator=(const TFileVerInfo&) = delete;

    // Copies the section name, the strings, the publish date and the values
    // and date modes of both version numbers.
    void Assign(const TFileVerInfo& source);

    const QString& CompanyName() const { return FCompanyName; }
    const QString& FileDescription() const { return FFileDescription; }
    const QString& InternalName() const { return FInternalName; }
    const QString& LegalCopyright() const { return FLegalCopyright; }
    const QString& LegalTradeMarks() const { return FLegalTradeMarks; }
    const QString& OriginalFileName() const { return FOriginalFileName; }
    const QString& ProductName() const { return FProductName; }
    const QString& Comments() const { return FComments; }
    void SetCompanyName(const QString& value) { FCompanyName = value; }
    void SetFileDescription(const QString& value) { FFileDescription = value; }
    void SetInternalName(const QString& value) { FInternalName = value; }
    void SetLegalCopyright(const QString& value) { FLegalCopyright = value; }
    void SetLegalTradeMarks(const QString& value) { FLegalTradeMarks = value; }
    void SetOriginalFileName(const QString& value) { FOriginalFileName = value; }
    void SetProductName(const QString& value) { FProductName = value; }
    void SetComments(const QString& value) { FComments = value; }

    // Writing parses the text into the file version number; when the number
    // follows a date, the publish date follows the number (keeping its time
    // of day in BuildNoFromDate mode). May throw EConvertError in
    // AllFromDate mode when the parts are no calendar date.
    QString FileVersion() const { return FFileVerNo.VersionStr(); }
    void SetFileVersion(const QString& value);
    QString ProductVersion() const { return FProdVerNo.VersionStr(); }
    void SetProductVersion(const QString& value) { FProdVerNo.SetVersionStr(value); }

    // Writing: 0 means 2000-01-01; the value is cut to whole seconds and the
    // date-derived parts of the file version follow it.
    TDateTime PublishDate() const { return FPublishDate; }
    void SetPublishDate(TDateTime value);
    // Date and time in the program's formats; unreadable text keeps the date.
    QString PublishDateStr() const;
    void SetPublishDateStr(const QString& value);
    // The date the file version stands for when it follows a date, else the
    // publish date.
    TDateTime VerDateTime() const;
    void SetVerDateTime(TDateTime value) { SetPublishDate(value); }

    const QString& IniSectionName() const { return FIniSectionName; }
    void SetIniSectionName(const QString& value) { FIniSectionName = value; }

    TFileVerInt64& VersionNo() { return FFileVerNo; }
    const TFileVerInt64& VersionNo() const { return FFileVerNo; }
    void SetVersionNo(const TFileVerInt64& value) { FFileVerNo.Assign(value); }
    const TVerInt64x4& ProdVerNo() const { return FProdVerNo; }

    // Reads the version resource of an executable. Whatever is missing or
    // malformed (file, resource, fixed information, translation, a string)
    // leaves the values it would have given unchanged.
    void GetFileInfo(const QString& exeFileName);
    // Reads a version info file; a missing file reads nothing.
    void LoadInfoFile(const QString& fileName);
    // Writes the version info file and, beside it, the resource script
    // (extension ".ver.rc"). Files that cannot be written are skipped.
    void SaveInfoFile(const QString& fileName) const;

    QString FileInfoStr() const;  // "Parvolenkista v1.1.1.8845"
    quint32 ProgVerInt() const { return FFileVerNo.ProgVerInt(); }
    QString ProgVerStr() const { return FFileVerNo.ProgVerStr(); }
    QString ProgDateStr() const;  // the publish date without the time

    // The values that are not empty under their keys, in the order of the
    // version info file, the resource script and the version resource.
    std::vector<std::pair<QString, QString>> VersionStrings() const;

private:
    enum class TValueKind { Text, FileVersion, ProductVersion, PublishDate };
    struct TKeyField {
        QString Key;
        TValueKind Kind;
        QString TFileVerInfo::*Text;  // the field of a Text value
    };
    static std::span<const TKeyField> KeyFields();
    QString ValueText(const TKeyField& field) const;

    TFileVerInt64 FFileVerNo;
    TVerInt64x4 FProdVerNo;
    QString FCompanyName;
    QString FFileDescription;
    QString FLegalCopyright;
    QString FLegalTradeMarks;
    QString FInternalName;
    QString FOriginalFileName;
    QString FProductName;
    QString FComments;
    TDateTime FPublishDate = 0;
    QString FIniSectionName;
};

// The non-visual component that owns a program's version information and
// fills it when its form has been loaded: from the version resource of the
// running executable and, if asked, from the version info file beside it.
//
// While loading (between BeginLoading and Loaded) property writes only store
// their values, except those that change the version record itself.
class TFileVersion : public QObject {
    Q_OBJECT

public:
    // ModuleFileName is the running program's executable.
    explicit TFileVersion(QObject* owner);
    // For a component that stands for another executable than the running one.
    TFileVersion(QObject* owner, QString moduleFileName);

    void BeginLoading() { FLoading = true; }
    // Leaves the loading state and reads the version information.
    void Loaded();
    bool Loading() const { return FLoading; }

    // Outside loading, writing sets the running executable and reads its
    // version information (InfoFromExeFile, InfoFromIniFile).
    const QString& Filename() const { return FFileName; }
    void SetFilename(const QString& value);
    // The extension is always ".vif"; empty means "FileInfo.vif".
    const QString& IniFileName() const { return FIniFileName; }
    void SetIniFileName(const QString& value);
    // Where the version info file is read and written: IniFileName, in the
    // folder of Filename (or of ModuleFileName) when it names no folder.
    QString InfoFilePath() const;

    // Date modes of the file version number; a change recomputes the number
    // from the publish date at once.
    bool AllFromDate() const { return FFileVerInfo.VersionNo().AllFromDate(); }
    bool BuildFromDate() const { return FFileVerInfo.VersionNo().BuildFromDate(); }
    bool BuildFromMinute() const { return FFileVerInfo.VersionNo().BuildFromMinute(); }
    bool BuildNoFromDate() const { return FFileVerInfo.VersionNo().BuildNoFromDate(); }
    void SetAllFromDate(bool value) { ChangeDateMode(&TFileVerInt64::SetAllFromDate, value); }
    void SetBuildFromDate(bool value) { ChangeDateMode(&TFileVerInt64::SetBuildFromDate, value); }
    void SetBuildFromMinute(bool value) { ChangeDateMode(&TFileVerInt64::SetBuildFromMinute, value); }
    void SetBuildNoFromDate(bool value) { ChangeDateMode(&TFileVerInt64::SetBuildNoFromDate, value); }

    bool InfoFromExeFile() const { return FInfoFromExeFile; }
    void SetInfoFromExeFile(bool value) { FInfoFromExeFile = value; }
    bool InfoFromIniFile() const { return FInfoFromIniFile; }
    void SetInfoFromIniFile(bool value) { FInfoFromIniFile = value; }

    // The component library's version.
    static QString Version();

    // Commands in the shape of properties: writing true reads the version
    // resource of Filename or the version info file; they always read false.
    bool ReadFileInfo() const { return false; }
    void SetReadFileInfo(bool value);
    bool ReadInfoFile() const { return false; }
    void SetReadInfoFile(bool value);

    // Writing true sets the publish date to now.
    bool RenewDate() const { return FRenewDate; }
    void SetRenewDate(bool value);
    // Writing true outside loading writes the version info file and the
    // resource script.
    bool SaveInfoFile() const { return FSaveInfoFile; }
    void SetSaveInfoFile(bool value);

    TFileVerInfo& FileVerInfo() { return FFileVerInfo; }
    const TFileVerInfo& FileVerInfo() const { return FFileVerInfo; }
    void SetFileVerInfo(const TFileVerInfo& value) { FFileVerInfo.Assign(value); }

    quint32 ProgVerInt() const { return FFileVerInfo.ProgVerInt(); }
    QString ProgVerStr() const { return FFileVerInfo.ProgVerStr(); }

    // Caption, version text, publish date and time text and the short
    // version integer of the program.
    void ProgInfo(QString& prgCaption, QString& prgVersion, QString& prgDateStr, quint32& prgVerInt) const;
    QString FileVersion() const { return FFileVerInfo.FileVersion(); }
    QString FileInfoStr() const { return FFileVerInfo.FileInfoStr(); }
    QString ProgDateStr() const { return FFileVerInfo.ProgDateStr(); }

protected:
    const QString DefIniFileExt;
    const QString DefIniFileName;
    const QString ModuleFileName;

private:
    void ChangeDateMode(void (TFileVerInt64::*setMode)(bool), bool value);

    TFileVerInfo FFileVerInfo;
    QString FFileName;
    QString FIniFileExt;
    QString FIniFileName;
    bool FInfoFromExeFile = true;
    bool FInfoFromIniFile = false;
    bool FSaveInfoFile = true;
    bool FRenewDate = false;
    bool FLoading = false;
};
