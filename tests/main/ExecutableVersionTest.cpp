/*
 * Reads the version resource back from the built executable, both directly through TFileVerInfo
 * and through a TFileVersion configured the way the main window configures its own, and compares
 * every field with fixed expected values. The last test also loads the info file lying next to the
 * executable, so the file and the embedded resource must agree on version strings and publish
 * date.
 */
#include "components/FileVersion.h"
#include "components/VersionTestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// The built program carries the version resource compiled from
// Parvolenkista.vif; these tests read it back from the executable.
namespace {

// The path comes from the PARVO_EXECUTABLE macro, so all three tests read the same file.
const QString Executable = QStringLiteral(PARVO_EXECUTABLE);

TEST(ExecutableVersionTest, ExecutableCarriesTheVersionInfoFile)
{
    // ASSERT rather than EXPECT, because without a runnable file every later field check would
    // fail for the wrong reason; the stream prints the path that was tried.
    ASSERT_TRUE(QFileInfo(Executable).isExecutable()) << Executable.toStdString();
    TFileVerInfo info;
    info.GetFileInfo(Executable);

    EXPECT_EQ(info.FileVersion(), "1.1.1.8845");
    EXPECT_EQ(info.ProductVersion(), "1.1.0.0");
    EXPECT_EQ(info.ProductName(), "Parvolenkista");
    EXPECT_EQ(info.FileDescription(), "Parvolenkista");
    EXPECT_EQ(info.InternalName(), "Parvolenkista");
    EXPECT_EQ(info.OriginalFileName(), "Parvolenkista");
    EXPECT_EQ(info.CompanyName(), "Parvolenkista Geliştiricileri");
    EXPECT_EQ(info.LegalCopyright(), "© 2024 Parvolenkista Geliştiricileri");
    EXPECT_EQ(info.Comments(), "");
    EXPECT_EQ(info.PublishDate(), At(2024, 3, 20, 11));
}

TEST(ExecutableVersionTest, MainWindowComponentGivesTheProgramInfo)
{
    const FormatSettingsScope formats;
    // Fixing the long time format gives the time part of dateStr a known shape, and formats is
    // held for the whole test around this change.
    FormatSettings.LongTimeFormat = QStringLiteral("hh:mm");

    // Configured as the main window configures its own.
    TFileVersion component(nullptr, Executable);
    // The settings are applied between BeginLoading and Loaded, matching the main window's own
    // setup.
    component.BeginLoading();
    component.SetIniFileName(QStringLiteral("Parvolenkista.vif"));
    component.SetBuildNoFromDate(true);
    component.Loaded();

    QString caption, version, dateStr;
    quint32 verInt = 0;
    // verInt starts at zero, so a call that leaves it untouched shows up as a mismatch.
    component.ProgInfo(caption, version, dateStr, verInt);

    EXPECT_EQ(caption, "Parvolenkista v1.1.1.8845");
    EXPECT_EQ(version, "1.1.1.8845");
    EXPECT_EQ(dateStr, "20.03.2024 11:00");
    EXPECT_EQ(verInt, 65793u);
    EXPECT_EQ(component.Filename(), Executable);
    // The info file name set above is resolved against the executable's folder, not the working
    // directory.
    EXPECT_EQ(component.InfoFilePath(), QFileInfo(Executable).absolutePath() + "/Parvolenkista.vif");
}

TEST(ExecutableVersionTest, InfoFileBesideTheProgramAgreesWithTheResource)
{
    TFileVerInfo fromResource;
    // Both readers enable build number from date, so any date-derived build number is computed the
    // same way on each side.
    fromResource.VersionNo().SetBuildNoFromDate(true);
    fromResource.GetFileInfo(Executable);

    TFileVerInfo fromFile;
    fromFile.VersionNo().SetBuildNoFromDate(true);
    fromFile.LoadInfoFile(QFileInfo(Executable).absolutePath() + "/Parvolenkista.vif");

    EXPECT_EQ(fromFile.VersionStrings(), fromResource.VersionStrings());
    EXPECT_EQ(fromFile.PublishDate(), fromResource.PublishDate());
}

}  // namespace
