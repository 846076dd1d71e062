#include "PassChecker.h"

#include "PasswordHash.h"

#include "platform/text/Exception.h"

TPassChecker::TPassChecker(QObject* owner) : TUserPass(owner)
{
    OnReadUserList = [this](TUserPass&, QStringList& users) { ReadUserList(users); };
    OnCheckUserPass = [this](TUserPass&, const QString& user, const QString& password) { return CheckUserPass(user, password); };
    OnSaveUserPass = [this](TUserPass&, const QString& user, const QString& password, TPasswordActionType) {
        return SaveUserPass(user, password);
    };
    OnDeleteUsername = [this](TUserPass&, const QString& user) { return DeleteUsername(user); };
}

void TPassChecker::OpenUserStore() { IniFile = std::make_unique<TIniFile>(FileName); }

void TPassChecker::CloseUserStore() { IniFile.reset(); }

void TPassChecker::ReadUserList(QStringList& users)
{
    users = IniFile->ReadSection(Section());
    if (Encrypted) {
        for (QString& user : users)
            user = Coder(user);
    }
}

bool TPassChecker::CheckUserPass(const QString& username, const QString& password)
{
    const QString key = GetStr(username);
    if (!IniFile->ValueExists(Section(), key))
        return false;
    const QString stored = IniFile->ReadString(Section(), key, QString());
    return PasswordHash::IsHash(stored) ? PasswordHash::Verify(stored, password) : stored == GetStr(password);
}

bool TPassChecker::SaveUserPass(const QString& username, const QString& password)
{
    try {
        IniFile->WriteString(Section(), GetStr(username), PasswordHash::Hash(password));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TPassChecker::DeleteUsername(const QString& username)
{
    try {
        IniFile->DeleteKey(Section(), GetStr(username));
        return true;
    } catch (const Exception&) {
        return false;
    }
}
