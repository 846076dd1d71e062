#include "TestSupport.h"
#include "main/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// Where the program keeps its settings and local databases. An installed
// program's read-only folder, started by an ordinary user, is checked by
// the package test Package.start.
namespace {

TEST(ProgramFolderTest, AFolderOfItsOwnIsTheProgramFolder)
{
    const TestFolder folder;
    QDir().mkpath(folder.Path("app/PrgData"));
    folder.Write("app/PrgData/Sertifika.fr3", "<TfrxReport/>");

    EXPECT_EQ(ProgramFolder(folder.Path("app"), folder.Path("user")), folder.Path("app/"));
    EXPECT_FALSE(QFileInfo::exists(folder.Path("user")));
}

// Also when root, who may write there, starts it: /usr is the package manager's.
TEST(ProgramFolderTest, AProgramInTheSystemsFoldersKeepsItsDataInTheUsersFolder)
{
    const TestFolder folder;
    for (const QString& systemFolder : {QStringLiteral("/usr/lib"), QStringLiteral("/usr")}) {
        const QString userFolder = folder.Path(QFileInfo(systemFolder).fileName() + "-user");
        EXPECT_EQ(ProgramFolder(systemFolder, userFolder), userFolder + '/') << systemFolder.toStdString();
        EXPECT_TRUE(QFileInfo(userFolder).isDir()) << systemFolder.toStdString();
    }
}

}  // namespace
