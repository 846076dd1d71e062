/*
 * Tests for turning filter strings of the form description|patterns into Qt name filters, and for
 * SetDialogFilter and ExecuteFileDialog. These set up a file dialog from a TDialogFilter preset
 * and remember, for each kind, the folder last chosen. The tests use Qt's own dialog and a test
 * folder so directories can be read back, and they answer ExecuteFileDialog through
 * TFileDialogHookScope instead of showing the dialog.
 */
#include "TestSupport.h"
#include "platform/controls/FileDialogFilter.h"

#include <QFileDialog>

#include <gtest/gtest.h>

TEST(FileDialogFilter, FiltersBecomeQtNameFilters)
{
    // Each description and pattern pair becomes "description (patterns)". Semicolons become
    // spaces, a space after one is dropped, and *.* becomes *. An empty pattern still gives empty
    // parentheses, while a lone description or an empty string gives nothing.
    const struct {
        QString filter;
        QStringList nameFilters;
    } cases[] = {
        {QStringLiteral("Excel Dosyaları (*.xls;*.xlsx)|*.xls;*.xlsx|Bütün Dosyalar (*.*)|*.*"),
         {QStringLiteral("Excel Dosyaları (*.xls *.xlsx)"), QStringLiteral("Bütün Dosyalar (*)")}},
        {"Resimler|*.jpg; *.bmp", {"Resimler (*.jpg *.bmp)"}},
        {"Eksik|", {"Eksik ()"}},
        {"Yalnız açıklama", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        EXPECT_EQ(NameFiltersOf(c.filter), c.nameFilters);
    }
}

TEST(FileDialogFilter, PresetConfiguresFileDialogsOnly)
{
    TestFolder folder;
    // The 2 selects the second filter, so counting starts at 1; the suffix is set without its
    // leading dot.
    const TDialogFilter preset{QStringLiteral("\"cds\" Dosyası Seç"), ".cds",
                               QStringLiteral("ClientDataset Dosyaları (*.cds)|*.cds|Bütün Dosyalar (*.*)|*.*"), 2};
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    SetDialogFilter(&dialog, preset, folder.Path(""));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("\"cds\" Dosyası Seç"));
    EXPECT_EQ(dialog.defaultSuffix(), "cds");
    EXPECT_EQ(dialog.nameFilters(),
              QStringList({QStringLiteral("ClientDataset Dosyaları (*.cds)"), QStringLiteral("Bütün Dosyalar (*)")}));
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Bütün Dosyalar (*)"));
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.Path("")).canonicalPath());

    // A dialog that is not a QFileDialog keeps its own title, so the preset is not applied to it.
    QDialog other;
    other.setWindowTitle("Başka");
    SetDialogFilter(&other, preset, folder.Path(""));
    EXPECT_EQ(other.windowTitle(), "Başka");
}

// Where a dialog of a kind starts: the folder last chosen for the kind while
// it is there, else the folder given (or the nearest one above it that is
// there), else the user's home folder.
TEST(FileDialogFilter, DialogsStartWhereTheirKindWasLastChosen)
{
    TestFolder folder;
    QDir().mkpath(folder.Path("veri"));
    QDir().mkpath(folder.Path("son"));
    QDir().mkpath(folder.Path("silinecek"));
    // The last value keys the remembered folder, and the two presets use different keys.
    const TDialogFilter preset{QStringLiteral("Liste"), ".xls", QStringLiteral("Excel (*.xls)|*.xls"), 1,
                               QStringLiteral("DenemeListesi")};
    const TDialogFilter other{QStringLiteral("Başka"), ".csv", QStringLiteral("CSV (*.csv)|*.csv"), 1,
                              QStringLiteral("DenemeBaska")};
    const auto startOf = [](const TDialogFilter& filter, const QString& initial) {
        QFileDialog dialog;
        SetDialogFilter(&dialog, filter, initial);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog)) << "Qt's own dialog, in Turkish";
        return dialog.directory().absolutePath();
    };
    const auto choose = [](const TDialogFilter& filter, const QString& file) {
        QFileDialog dialog;
        SetDialogFilter(&dialog, filter, {});
        // The hook answers in place of the user with the given file, whose folder is then
        // remembered for the preset's kind.
        const TFileDialogHookScope answer([&](QFileDialog&) { return QStringList{file}; });
        return ExecuteFileDialog(dialog);
    };

    EXPECT_EQ(startOf(preset, folder.Path("veri/")), folder.Path("veri"));
    // veri/2024 does not exist, so the nearest existing folder above it, veri, is used.
    EXPECT_EQ(startOf(preset, folder.Path("veri/2024/")), folder.Path("veri")) << "the data folder is not made yet";
    EXPECT_EQ(startOf(preset, {}), QDir::homePath());
    choose(preset, folder.Path("son/liste.xls"));
    EXPECT_EQ(startOf(preset, folder.Path("veri/")), folder.Path("son"));
    EXPECT_EQ(startOf(other, folder.Path("veri/")), folder.Path("veri")) << "another kind keeps its own folder";
    choose(preset, folder.Path("silinecek/liste.xls"));
    // Once the remembered folder is removed, the preset falls back to the folder given.
    QDir(folder.Path("silinecek")).removeRecursively();
    EXPECT_EQ(startOf(preset, folder.Path("veri/")), folder.Path("veri")) << "a folder that has gone is not offered";
    {
        QFileDialog cancelled;
        SetDialogFilter(&cancelled, preset, {});
        // An empty answer counts as a cancel: nothing is returned and nothing is remembered.
        const TFileDialogHookScope cancel([](QFileDialog&) { return QStringList(); });
        EXPECT_TRUE(ExecuteFileDialog(cancelled).isEmpty());
    }
    EXPECT_EQ(startOf(preset, folder.Path("veri/")), folder.Path("veri")) << "a cancelled dialog remembers nothing";
}
