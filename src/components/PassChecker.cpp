/*
 * Keeps the users of a TUserPass in an INI password file, wiring the base class's four callbacks
 * to private methods in the constructor. OpenUserStore has to run first, because every other
 * method goes through IniFile, and CloseUserStore drops it. A stored value is either an argon2id
 * string, checked through PasswordHash, or an older value compared with GetStr(password) and
 * rewritten as a hash after it matches. A file that exists but cannot be read, or whose user lines
 * cannot be read back, raises EFileError instead of reading as having no users.
 */
#include "PassChecker.h"

#include "PasswordHash.h"

#include "platform/controls/MessageDlg.h"
#include "platform/text/Exception.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

TPassChecker::TPassChecker(QObject* owner) : TUserPass(owner)
{
    // Each lambda captures this and ignores the TUserPass& it is given; the TPasswordActionType of
    // a save is dropped, so every save action stores a hash in the same way.
    OnReadUserList = [this](TUserPass&, QStringList& users) { ReadUserList(users); };
    OnCheckUserPass = [this](TUserPass&, const QString& user, const QString& password) { return CheckUserPass(user, password); };
    OnSaveUserPass = [this](TUserPass&, const QString& user, const QString& password, TPasswordActionType) {
        return SaveUserPass(user, password);
    };
    OnDeleteUsername = [this](TUserPass&, const QString& user) { return DeleteUsername(user); };
}

void TPassChecker::OpenUserStore()
{
    // A missing file means that no user is defined; one that is there but
    // cannot be read must not mean the same.
    const QFileInfo info(FileName);
    // Only an existing path is tested: a directory, or a file that cannot be opened for reading,
    // throws, while a missing file goes on to TIniFile as an empty store. The QFile temporary is
    // closed when the expression ends.
    if (info.exists() && !(info.isFile() && QFile(FileName).open(QIODevice::ReadOnly)))
        throw EFileError(QStringLiteral("\"%1\" şifre dosyası okunamadı.").arg(FileName));
    IniFile = std::make_unique<TIniFile>(FileName, TIniFile::TAccess::OwnerOnly);
}

void TPassChecker::CloseUserStore() { IniFile.reset(); }

void TPassChecker::ReadUserList(QStringList& users)
{
    // The section's keys are the user names as stored; when Encrypted is set, each is passed
    // through Coder before being handed back.
    users = IniFile->ReadSection(Section());
    // Users stored in lines the file cannot read back (names an earlier
    // writer let through) are no "no users": the gate must not open.
    if (users.isEmpty() && std::ranges::any_of(IniFile->StrayValues(), PasswordHash::IsHash))
        throw EFileError(QStringLiteral("\"%1\" şifre dosyasında okunamayan kullanıcı satırları var. Dosya "
                                        "düzeltilmeden kullanıcı denetimi yapılamaz.")
                             .arg(FileName));
    if (Encrypted) {
        for (QString& user : users)
            user = Coder(user);
    }
}

bool TPassChecker::CheckUserPass(const QString& username, const QString& password)
{
    const QString key = GetStr(username);
    // A user with no key is refused before anything is read, so a missing entry never takes part
    // in any comparison.
    if (!IniFile->ValueExists(Section(), key))
        return false;
    const QString stored = IniFile->ReadString(Section(), key, QString());
    // A string with the argon2id prefix goes only down the hash path; one whose costs are not
    // accepted raises a warning and is refused without Verify running.
    if (PasswordHash::IsHash(stored)) {
        if (PasswordHash::IsAcceptedHash(stored))
            return PasswordHash::Verify(stored, password);
        MessageDlg(Form(), QStringLiteral("Dikkat"),
                   QStringLiteral("\"%1\" kullanıcısının şifresi, şifre dosyasında bu programın yazmadığı bir biçimde "
                                  "(bozuk ya da izin verilenden ağır ayarlarla) saklanmış; şifre kabul edilmedi.\r"
                                  "Bu kullanıcının şifresini yetkili bir kullanıcı yeniden belirlemelidir.")
                       .arg(username),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
        return false;
    }
    // A value without the prefix is compared with GetStr(password), the same transform used to
    // make the key from the user name.
    if (stored != GetStr(password))
        return false;
    // A password an earlier writer kept in the clear is hashed now; a file
    // that cannot be written keeps it until a later check.
    StorePassword(key, password);
    // StorePassword's result is not checked, so a match still returns true when the rewrite as a
    // hash fails.
    return true;
}

bool TPassChecker::SaveUserPass(const QString& username, const QString& password)
{
    // The test is made on the coded name, because that is the text that becomes the key.
    if (!TIniFile::HoldsKey(GetStr(username))) {
        MessageDlg(Form(), QStringLiteral("Dikkat"),
                   QStringLiteral("Bu kullanıcı adı şifre dosyasına yazılamaz.\rKullanıcı adı boşlukla başlayıp "
                                  "bitemez, \";\" ya da \"[\" ile başlayamaz, \"=\" işareti ve satır sonu gibi "
                                  "denetim karakterleri içeremez."),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
        return false;
    }
    return StorePassword(GetStr(username), password);
}

bool TPassChecker::StorePassword(const QString& key, const QString& password)
{
    // An exception from Hash (memory) or from the write becomes false; only exceptions of type
    // Exception are caught here.
    try {
        IniFile->WriteString(Section(), key, PasswordHash::Hash(password));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TPassChecker::DeleteUsername(const QString& username)
{
    // A failure to delete the key becomes false rather than an exception for the caller.
    try {
        IniFile->DeleteKey(Section(), GetStr(username));
        return true;
    } catch (const Exception&) {
        return false;
    }
}
