// Any bytes as an INI file, read the way the program reads its settings and
// password files: every section, every key, every value as text, number,
// Boolean and date. A key the reader lists must read back; a value written
// back must be found again. The same bytes go through the code-page decoder:
// every code page gives every byte back.
#include "FuzzFile.h"

#include "platform/text/CodePage.h"
#include "platform/text/Exception.h"
#include "platform/text/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void DecodeAndEncode(QByteArrayView bytes)
{
    using CodePage::TAnsiCodePage;
    const QString text = CodePage::DecodeTextFile(bytes);
    for (const TAnsiCodePage codePage : {TAnsiCodePage::Windows1254, TAnsiCodePage::Windows1252}) {
        bool exact = false;
        if (CodePage::ToAnsi(CodePage::FromAnsi(bytes, codePage), codePage, &exact) != bytes || !exact)
            std::abort();
        CodePage::ToAnsi(text, codePage);
    }
}

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    DecodeAndEncode(bytes);

    const QString path = WriteFuzzFile(QStringLiteral("Fuzz.ini"), data, size);
    TIniFile ini(path);
    QString firstSection;
    QString firstKey;
    for (const QString& section : ini.ReadSections()) {
        for (const QString& key : ini.ReadSection(section)) {
            if (!ini.ValueExists(section, key))
                std::abort();
            ini.ReadString(section, key, QString());
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
            ini.ReadDate(section, key, 0);
            if (firstKey.isEmpty()) {
                firstSection = section;
                firstKey = key;
            }
        }
    }
    ini.StrayValues();

    // A value written back is what a later reader finds (only where the
    // file is plain ASCII: other bytes may be read in another code page).
    if (!firstKey.isEmpty()) {
        const QString value = ini.ReadString(firstSection, firstKey, QString()) + QStringLiteral(" yeni");
        try {
            ini.WriteString(firstSection, firstKey, value);
        } catch (const EFileError&) {
            return 0;
        }
        if (IsAscii(bytes) && TIniFile(path).ReadString(firstSection, firstKey, QString()) != value.trimmed())
            std::abort();
    }
    return 0;
}
