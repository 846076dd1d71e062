#pragma once

#include "UserPass.h"

#include "platform/text/IniFile.h"

#include <memory>

// A TUserPass that keeps its users in a password file: an INI file whose
// section (GetStr(Database)) holds one key per user (GetStr(user name)) with
// the password as an argon2id hash. Values of earlier writers (the password
// itself, or coded) are still accepted and replaced by the hash at their first
// successful check. A hash with costs this program does not write is refused
// with a message, without being verified.
// A name the file cannot hold as a key is refused with a message; a file
// that cannot be read, or whose only users lie in lines it cannot read back,
// raises EFileError rather than reading as "no users".
class TPassChecker : public TUserPass {
    Q_OBJECT

public:
    explicit TPassChecker(QObject* owner = nullptr);

    QString FileName;

protected:
    void OpenUserStore() override;
    void CloseUserStore() override;

private:
    QString Section() const { return GetStr(Database()); }
    void ReadUserList(QStringList& users);
    bool CheckUserPass(const QString& username, const QString& password);
    bool SaveUserPass(const QString& username, const QString& password);
    bool DeleteUsername(const QString& username);
    // Stores the hash of `password` under the (already coded) user key.
    bool StorePassword(const QString& key, const QString& password);

    std::unique_ptr<TIniFile> IniFile;
};
