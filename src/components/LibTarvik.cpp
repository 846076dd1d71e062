/*
 * Implements the namespace's text, path, folder-listing, shell and network helpers as stand-alone
 * functions with no shared state. SplitAtLastChar and NextDelimitedField count positions from 1
 * and turn them into Qt's 0-based indexes inside. SplitDelimited reads a line field by field
 * through NextDelimitedField, passing along the position it advances. ListSubFolders and ListFiles
 * share one listing routine and differ only in the entry kind and whether extensions are cut.
 */
#include "LibTarvik.h"

#include <QCollator>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QUrl>

#include <algorithm>

namespace LibTarvik {
namespace {

// Removes blanks and control characters at both ends.
QString TrimLow(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character up to U+0020 counts as a blank, so " \t ab\r\n" gives "ab".
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

void ListEntries(QStringList& list, const QString& mask, const QString& prefix, bool clear, QDir::Filters kind,
                 bool withoutExtension)
{
    // A mask with no folder lists the current folder, as QFileInfo then gives "." as its path.
    const QFileInfo info(QDir::fromNativeSeparators(mask));
    QString pattern = info.fileName();
    // QDir name filters take "*.*" literally as names holding a dot, so it is widened to "*" to
    // list names without an extension too.
    if (pattern == u"*.*")
        pattern = QStringLiteral("*");
    QStringList names = QDir(info.path()).entryList({pattern}, kind | QDir::Hidden | QDir::System
                                                                   | QDir::NoDotAndDotDot);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), collator);

    if (clear)
        list.clear();
    for (const QString& name : names) {
        // The extension is cut at the last dot: "a.tar.gz" gives "a.tar", a name without a dot is
        // kept whole, and ".profile" leaves just the prefix.
        const qsizetype dot = withoutExtension ? name.lastIndexOf(u'.') : -1;
        list.append(prefix + (dot < 0 ? name : name.left(dot)));
    }
}

}  // namespace

QString QuoteText(const QString& text, QChar quote)
{
    // Each quote is doubled before wrapping: a'b with ' gives 'a''b'.
    QString doubled = text;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString AddTrailingChar(const QString& text, QChar ch)
{
    return text.isEmpty() || text.endsWith(ch) ? text : text + ch;
}

bool StaysInside(const QString& name)
{
    // Backslashes become slashes first, so the ".." check below also catches "a\..\b".
    const QString path = QString(name).replace(u'\\', u'/');
    // Any letter followed by a colon counts as a drive on every platform, so "C:x" is rejected; a
    // part such as "..b" passes, only a whole ".." part fails.
    const bool drive = path.size() >= 2 && path.at(0).isLetter() && path.at(1) == u':';
    if (path.startsWith(u'/') || drive || QDir::isAbsolutePath(path))
        return false;
    return !path.split(u'/').contains(QStringLiteral(".."));
}

QString MapChars(const QString& text, const QString& from, const QString& to)
{
    // Only the first n characters of `from` are searched, and the first match wins: with from
    // "abca" and to "xy", a maps to x, b to y, and c stays.
    const qsizetype n = std::min(from.size(), to.size());
    QString mapped = text;
    for (QChar& ch : mapped) {
        const qsizetype k = from.left(n).indexOf(ch);
        if (k >= 0)
            ch = to.at(k);
    }
    return mapped;
}

void SplitAtLastChar(const QString& text, QString& left, QString& right, QChar separator, bool trimParts)
{
    // 1-based, as `i` walks back from the last character.
    const qsizetype length = text.size();
    // For "a/b//" with '/', the first loop skips the trailing "//" to i = 3 and the second stops
    // at the separator with i = 2, giving left "a" and right "b//".
    qsizetype i = length;
    while (i >= 1 && text.at(i - 1) == separator)
        --i;
    while (i >= 1 && text.at(i - 1) != separator)
        --i;
    // With no separator, i = length + 1 puts all the text in `left` and leaves `right` empty, as
    // for "abc" or "///".
    if (i < 1)
        i = length + 1;
    left = text.left(i - 1);
    right = text.mid(i);
    if (trimParts) {
        left = TrimLow(left);
        right = TrimLow(right);
    }
}

QString NextDelimitedField(const QString& text, qsizetype& pos, QChar delimiter)
{
    if (pos < 1)
        pos = 1;
    const qsizetype length = text.size();
    // A position past the end returns an empty field and leaves pos unchanged.
    if (pos > length)
        return {};

    // `i` is 1-based, like `pos`.
    const auto at = [&](qsizetype i) { return text.at(i - 1); };
    qsizetype i = pos;
    QString field;
    // An unquoted field runs to the delimiter and drops any quote inside it: a"b,c gives ab.
    if (at(i) != u'"') {
        for (; i <= length && at(i) != delimiter; ++i) {
            if (at(i) != u'"')
                field += at(i);
        }
    } else {
        QString pending;  // text since the last quote
        bool closed = false;
        for (++i; i <= length; ++i) {
            const QChar ch = at(i);
            if (closed) {
                if (ch == delimiter)
                    break;
                continue;  // text between the closing quote and the delimiter is dropped
            }
            if (ch != u'"') {
                pending += ch;
            } else if (i < length && at(i + 1) == u'"') {
                field += pending + u'"';
                pending.clear();
                ++i;
            } else {
                field += pending;
                pending.clear();
                closed = true;
            }
        }
        // An unterminated quoted field loses the text after its last quote.
    }
    // i rests on the delimiter or just past the end, so pos lands on the next field's first
    // character or beyond the text.
    pos = i + 1;
    return field;
}

void SplitDelimited(const QString& text, QStringList& fields, QChar delimiter, bool grow)
{
    qsizetype pos = 1;
    qsizetype index = 0;
    // The loop stops once pos passes the end, so a trailing delimiter adds no empty field: "a,"
    // reads one field.
    while (pos <= text.size()) {
        if (index >= fields.size()) {
            if (!grow)
                break;
            fields.append(QString());
        }
        fields[index] = NextDelimitedField(text, pos, delimiter);
        ++index;
    }
    // Emptying the rest keeps values from an earlier line out; empty text empties every element.
    for (; index < fields.size(); ++index)
        fields[index].clear();
}

void ListSubFolders(QStringList& list, const QString& mask, const QString& prefix, bool clear)
{
    ListEntries(list, mask, prefix, clear, QDir::Dirs, false);
}

void ListFiles(QStringList& list, const QString& mask, const QString& prefix, bool clear, bool withoutExtension)
{
    ListEntries(list, mask, prefix, clear, QDir::Files, withoutExtension);
}

int ShellOpen(const QString& file, const QString& params, const QString& dir)
{
    // A relative file is looked up in `dir` when one is given; a missing file returns before any
    // desktop or process call.
    const QFileInfo info(dir.isEmpty() || QFileInfo(file).isAbsolute() ? file : QDir(dir).filePath(file));
    if (!info.exists())
        return ShellFileNotFound;
    // With parameters, the parameters are split like a shell command line and `dir` becomes the
    // working folder.
    const bool started = params.isEmpty()
                             ? QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))
                             : QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(params), dir);
    return started ? ShellOpenDone : ShellNoAssociation;
}

QString LocalIpAddress()
{
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    // The first match in the order QNetworkInterface lists addresses wins, so with several
    // adapters the result depends on that order.
    const auto it = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& address) {
        return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
    });
    return it != addresses.end() ? it->toString() : QStringLiteral("127.0.0.1");
}

}  // namespace LibTarvik
