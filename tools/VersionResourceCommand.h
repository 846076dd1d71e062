#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The subcommand "version-resource <in.vif> <out.cpp>": compiles a version
// info file into a C++ source that places the version resource in the
// executable's version section.
namespace VersionResourceCommand {

// The C++ source defining `resource` as a constant in the version section.
QByteArray ResourceSource(QByteArrayView resource, const QString& infoFileName);

// Returns the exit code; messages go to the standard error stream.
int Run(const QStringList& arguments);

}  // namespace VersionResourceCommand
