#include "TestSupport.h"
#include "platform/controls/FileDialogFilter.h"

#include <QFileDialog>

#include <gtest/gtest.h>

TEST(FileDialogFilter, FiltersBecomeQtNameFilters)
{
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

    QDialog other;
    other.setWindowTitle("Başka");
    SetDialogFilter(&other, preset, folder.Path(""));
    EXPECT_EQ(other.windowTitle(), "Başka");
}
