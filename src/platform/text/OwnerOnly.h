#pragma once

#include <QFileDevice>
#include <QString>

// Files and folders that hold the school's data or a password (local
// databases, the password file, the server settings) are made open to their
// owner only, whatever the umask: other accounts on the machine have no
// business reading them. Files and folders that were already there keep the
// permissions they have (an administrator may have shared them on purpose).
namespace OwnerOnly {

inline constexpr QFileDevice::Permissions FilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions FolderPermissions = FilePermissions | QFileDevice::ExeOwner;

// Makes the folder with its missing parents, each new one open to its owner
// only; true when the folder is there afterwards.
bool MakeFolder(const QString& path);

// Makes an empty file open to its owner only, unless one is already there.
// A file that cannot be made is left to its writer to report.
void MakeFile(const QString& path);

}  // namespace OwnerOnly
