/*
 * The constructor reads the whole file once into lines_, decoded and split at every kind of line
 * break, and every later call works on that list alone. FindSection finds the first section whose
 * name matches, from its header up to the next header of any name. FindKey then looks for the
 * first matching key between those bounds. Each write or delete changes lines_ and then calls
 * Save, which replaces the whole file, so every line the call does not touch is written back as it
 * was read. Names match without regard to case.
 */
#include "IniFile.h"

#include "BoundedFile.h"
#include "CodePage.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "OwnerOnly.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// A line is a header when its trimmed text starts with "["; the name runs to the first "]", or to
// the line's end when there is none, and is trimmed, so " [ Main ] x" gives "Main".
std::optional<QString> SectionNameOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

// The key is the text before the first "=", trimmed. A comment or header line has no key even when
// it holds "=", and "=v" gives an empty key rather than none, which StrayValues and ReadSection
// handle.
std::optional<QString> KeyOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0 || trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return std::nullopt;
    return trimmed.left(equals).trimmed();
}

// Everything after the first "=", trimmed, so "a = b=c" gives "b=c".
QString ValueOf(const QString& line) { return line.mid(line.indexOf(u'=') + 1).trimmed(); }

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Names in first-seen order, each once without regard to case; a set keeps
// the listing linear in the number of names (a password file holds thousands).
class NameList {
public:
    // The case-folded form is what is compared, so "Key" and "KEY" count once, and the spelling
    // seen first is the one listed.
    void Add(const QString& name)
    {
        if (seen_.contains(name.toCaseFolded()))
            return;
        seen_.insert(name.toCaseFolded());
        names_.append(name);
    }
    const QStringList& Names() const { return names_; }

private:
    QSet<QString> seen_;
    QStringList names_;
};

// A line break inside a value would split it and break the file's layout.
QString SingleLine(QString value)
{
    // CR and LF each become a blank, so a CR LF pair becomes two blanks.
    return value.replace(u'\r', u' ').replace(u'\n', u' ');
}

}  // namespace

TIniFile::TIniFile(QString fileName, TAccess access) : fileName_(std::move(fileName)), access_(access)
{
    QFile file(fileName_);
    // A missing file leaves lines_ empty, and its first write creates it.
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that is there but cannot be read (another user's, a folder
        // of that name) is refused, not read as empty: the next write would
        // replace it.
        if (QFileInfo::exists(fileName_))
            throw EFileError(QStringLiteral("\"%1\" dosyası okunamadı: %2").arg(fileName_, file.errorString()));
        return;
    }
    // Refused as well when too big, and the read is bounded: a device or a
    // growing file has no real size.
    const auto tooBig = [&] {
        return EFileError(QStringLiteral("\"%1\" dosyası okunamadı: %2 MB'tan büyük.").arg(fileName_).arg(MaxFileBytes / (1024 * 1024)));
    };
    // The size check refuses a plain large file before any read; ReadAtMost still bounds what is
    // actually read.
    if (file.size() > MaxFileBytes)
        throw tooBig();
    const std::optional<QByteArray> bytes = ReadAtMost(file, MaxFileBytes, fileName_);
    if (!bytes)
        throw tooBig();
    // CR LF is tried before the lone characters, so a CR LF pair counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    lines_ = CodePage::DecodeTextFile(*bytes).split(lineBreak);
    // A file that ends with a break splits into a last empty item. Dropping it keeps Save's
    // closing CR LF from adding a blank line on every round trip.
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
}

// Only the first section with a matching name is found. Lines before the first header belong to no
// section. With no match, header and end both stay -1.
TIniFile::Range TIniFile::FindSection(const QString& section) const
{
    Range range;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const auto name = SectionNameOf(lines_.at(i));
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (SameName(*name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = lines_.size();
    return range;
}

qsizetype TIniFile::FindKey(const Range& range, const QString& key) const
{
    // When header is -1 the condition fails at once, so a missing section gives -1.
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        const auto name = KeyOf(lines_.at(i));
        if (name && SameName(*name, key))
            return i;
    }
    return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    const qsizetype line = FindKey(FindSection(section), key);
    return line < 0 ? fallback : ValueOf(lines_.at(line));
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int fallback) const
{
    // A missing key reads as empty text, and StrayValues is not involved; StrToIntDef turns that
    // text, or any unreadable one, into the fallback.
    return StrToIntDef(ReadString(section, key, QString()), fallback);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool fallback) const
{
    // The fallback goes through as 1 or 0, and any non-zero number reads as true.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

TDateTime TIniFile::ReadDate(const QString& section, const QString& key, TDateTime fallback) const
{
    return StrToDateDef(ReadString(section, key, QString()), fallback);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const Range range = FindSection(section);
    const qsizetype line = FindKey(range, key);
    if (line >= 0) {
        // The key keeps its spelling from the file, not the caller's, and blanks around "=" are
        // dropped.
        lines_[line] = *KeyOf(lines_.at(line)) + u'=' + SingleLine(value);
    } else if (range.header >= 0) {
        qsizetype at = range.end;
        // The new line goes after the section's last non-blank line. For example, with the header
        // at 0, "a=1" at 1, a blank at 2 and the next header at 3, it is inserted at 2, so the
        // blank line still separates the sections.
        while (at - 1 > range.header && lines_.at(at - 1).trimmed().isEmpty())
            --at;
        lines_.insert(at, key + u'=' + SingleLine(value));
    } else {
        // With no such section, a new one is appended at the end of the file.
        lines_.append(u'[' + section + u']');
        lines_.append(key + u'=' + SingleLine(value));
    }
    Save();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteDate(const QString& section, const QString& key, TDateTime value)
{
    WriteString(section, key, DateToStr(value));
}

void TIniFile::EraseSection(const QString& section)
{
    bool erased = false;
    // FindSection finds only the first of several same-named sections, so the search repeats until
    // none is left, and the file is saved once at the end.
    for (Range range = FindSection(section); range.header >= 0; range = FindSection(section)) {
        lines_.remove(range.header, range.end - range.header);
        erased = true;
    }
    if (erased)
        Save();
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    const qsizetype line = FindKey(FindSection(section), key);
    if (line < 0)
        return;
    // Only the first match in the first matching section is removed. When nothing matches, nothing
    // is saved.
    lines_.removeAt(line);
    Save();
}

bool TIniFile::HoldsKey(const QString& key)
{
    // Each refusal mirrors the reader: blanks are trimmed, lines starting with ";" or "[" never
    // give keys, and a key is cut at its first "=".
    if (key.isEmpty() || key.front().isSpace() || key.back().isSpace() || key.startsWith(u';') || key.startsWith(u'[')
        || key.contains(u'='))
        return false;
    // Other_Control covers CR and LF, which would split the line on reading.
    return std::none_of(key.begin(), key.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QStringList TIniFile::StrayValues() const
{
    QStringList values;
    // The whole file is scanned, whatever section a line is in.
    for (const QString& line : lines_) {
        const auto key = KeyOf(line);
        if (line.contains(u'=') && (!key || key->isEmpty()))
            values.append(ValueOf(line));
    }
    return values;
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section).header >= 0; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(FindSection(section), key) >= 0;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    const Range range = FindSection(section);
    NameList keys;
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        const auto key = KeyOf(lines_.at(i));
        if (key && !key->isEmpty())
            keys.Add(*key);
    }
    return keys.Names();
}

QStringList TIniFile::ReadSections() const
{
    NameList sections;
    for (const QString& line : lines_) {
        if (const auto name = SectionNameOf(line))
            sections.Add(*name);
    }
    return sections.Names();
}

void TIniFile::Save() const
{
    // An empty list is saved as an empty file rather than a lone CR LF.
    const QString text = lines_.isEmpty() ? QString() : lines_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    bool exact = false;
    // When exact comes back false, the text holds characters the code page lacks, and UTF-8 is
    // written instead.
    const QByteArray ansi = CodePage::ToAnsi(text, &exact);

    // A file already there keeps its permissions (the replacement takes them over).
    const bool ownerOnly = access_ == TAccess::OwnerOnly && !QFileInfo::exists(fileName_);
    // QSaveFile writes to a new file and puts it in place only on commit, so a failure at any step
    // leaves the old file as it was.
    QSaveFile file(fileName_);
    // The permissions are set before any byte is written, so a new file never holds data while
    // others can read it.
    if (!file.open(QIODevice::WriteOnly) || (ownerOnly && !file.setPermissions(OwnerOnly::FilePermissions)) ||
        file.write(exact ? ansi : text.toUtf8()) < 0 || !file.commit())
        throw EFileError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(fileName_, file.errorString()));
}
