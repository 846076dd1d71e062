#pragma once

#include "DateTime.h"

#include <QString>
#include <QStringList>

// An INI file: "[Section]" lines and "Key=Value" lines. Sections and keys
// match without regard to case; blanks around keys and values are ignored;
// lines starting with ";" are comments. A missing file reads as empty.
//
// Every write goes to disk at once (the whole file is replaced atomically)
// and keeps all other sections, keys, comments and blank lines. Files are
// written with CR LF line ends in Windows-1254, or in UTF-8 when a value
// holds characters that code page lacks; they are read as either.
// A file that cannot be written raises EFileError, and so does one over
// MaxFileBytes on reading (it is left as it is).
class TIniFile {
public:
    // Far above any real file (a password file of 100,000 users is a few
    // MB), far below what would exhaust memory held as lines of UTF-16.
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

    // Who may read a file this object creates: a file holding passwords is
    // made open to its owner only (see OwnerOnly.h).
    enum class TAccess { Shared, OwnerOnly };

    explicit TIniFile(QString fileName, TAccess access = TAccess::Shared);

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // Unreadable values give the fallback.
    int ReadInteger(const QString& section, const QString& key, int fallback) const;
    bool ReadBool(const QString& section, const QString& key, bool fallback) const;
    TDateTime ReadDate(const QString& section, const QString& key, TDateTime fallback) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);  // "1" / "0"
    void WriteDate(const QString& section, const QString& key, TDateTime value);

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Whether a key reads back as written: not empty, no blanks around it,
    // not starting like a comment (";") or a section ("["), without "=" and
    // without line breaks or other control characters.
    static bool HoldsKey(const QString& key);
    // The values of lines that hold "=" but no key the file reads back (a
    // comment, a section line, an empty key).
    QStringList StrayValues() const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;  // keys in file order
    QStringList ReadSections() const;

private:
    struct Range {
        qsizetype header = -1;  // line of "[Section]"
        qsizetype end = -1;     // one past the section's last line
    };
    Range FindSection(const QString& section) const;
    qsizetype FindKey(const Range& range, const QString& key) const;
    void Save() const;

    QString fileName_;
    TAccess access_;
    QStringList lines_;
};
