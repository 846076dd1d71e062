#pragma once

#include <QString>
#include <QStringList>

// Free-standing text, path, folder-listing, shell and network routines.
// Character positions are 1-based; comparisons are exact unless stated.
namespace LibTarvik {

// The text between two quote characters, each quote inside written twice.
QString QuoteText(const QString& text, QChar quote);

// The text ending in `ch`; an empty text stays empty.
QString AddTrailingChar(const QString& text, QChar ch);

// Whether a folder name read below a base folder ("\" and "/" both
// separating nested names) stays inside it: it starts with no separator and
// no drive, and no part of it is "..".
bool StaysInside(const QString& name);

// Replaces each character found in `from` by the one at the same position in
// `to`; the longer of the two sets is cut to the length of the shorter.
QString MapChars(const QString& text, const QString& from, const QString& to);

// Splits at the last separator before any run of separators at the end;
// without one the whole text goes to `left`. With `trimParts`, blanks and
// control characters around both parts are removed.
void SplitAtLastChar(const QString& text, QString& left, QString& right, QChar separator, bool trimParts);

// Reads the field starting at `pos` of a delimited line whose fields may be
// in double quotes (a doubled quote standing for one), and moves `pos` past
// the delimiter.
QString NextDelimitedField(const QString& text, qsizetype& pos, QChar delimiter);

// Fills `fields` with the fields of the line; with `grow` the list is
// lengthened as needed, otherwise extra fields are dropped. Elements beyond
// the last field read are emptied.
void SplitDelimited(const QString& text, QStringList& fields, QChar delimiter, bool grow);

// Appends `prefix` + name of every folder (or file) matching `mask` (a path
// whose last part may hold wildcards, "*.*" meaning every name), hidden ones
// included, sorted without regard to case in the user's collation.
void ListSubFolders(QStringList& list, const QString& mask, const QString& prefix, bool clear);
void ListFiles(QStringList& list, const QString& mask, const QString& prefix, bool clear, bool withoutExtension);

// Result codes of ShellOpen: above 32 means the file was handed over.
inline constexpr int ShellOpenDone = 42;
inline constexpr int ShellFileNotFound = 2;
inline constexpr int ShellNoAssociation = 31;

// Opens a document with its associated program (desktop services); with
// parameters the file is started as a program in `dir` with them.
int ShellOpen(const QString& file, const QString& params = {}, const QString& dir = {});

// First non-loopback IPv4 address of this computer, "127.0.0.1" when none.
QString LocalIpAddress();

}  // namespace LibTarvik
