// Any bytes as the password file, read the way the program checks a user
// without its dialog: the users are listed and the first one is checked with
// a wrong password (one verification at most: an accepted hash costs real
// time). Every value of the file also goes through the hash checks, which
// must not verify anything they do not accept.
#include "FuzzFile.h"

#include "components/PassChecker.h"
#include "components/PasswordHash.h"
#include "platform/controls/MessageDlg.h"
#include "platform/text/Exception.h"
#include "platform/text/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const QString WrongPassword = QStringLiteral("yanlış şifre");

// Every value of every section, and those of lines no key reads back.
QStringList ValuesOf(const TIniFile& file)
{
    QStringList values = file.StrayValues();
    for (const QString& section : file.ReadSections()) {
        for (const QString& key : file.ReadSection(section))
            values.append(file.ReadString(section, key, QString()));
    }
    return values;
}

void CheckHashStrings(const QStringList& values)
{
    for (const QString& value : values) {
        const bool hash = PasswordHash::IsHash(value);
        const bool accepted = PasswordHash::IsAcceptedHash(value);
        if (accepted && !hash)
            std::abort();
        // Accepted hashes are verified by the check itself, once.
        if (!accepted && PasswordHash::Matches(value, WrongPassword) != (!hash && value == WrongPassword))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    // Messages (a hash this program does not write) are answered at once.
    static const TMessageDlgHookScope messages([](const TMessageDlgRequest&) { return TModalResult::mrOk; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzFile(QStringLiteral("Parvolenkista.pwd"), data, size);
    const TIniFile file(path);
    const QStringList users = file.ReadSection(QString());
    CheckHashStrings(ValuesOf(file));

    const auto checker = std::make_unique<TPassChecker>();
    checker->FileName = path;
    const QString user = users.value(0, QStringLiteral("Ali"));
    checker->EditUsername()->setEditText(user);
    checker->EditCurPass()->setText(WrongPassword);
    bool opened = false;
    try {
        opened = checker->CheckPassword(false);
    } catch (const EFileError&) {
        // Users in lines the file cannot read back: refused with a message.
        return 0;
    }
    // Only a file without users, or one keeping this very password in the clear, opens.
    const QString checked = checker->EditUsername()->currentText();
    if (opened && !users.isEmpty() && file.ReadString(QString(), checked, QString()) != WrongPassword)
        std::abort();
    return 0;
}
