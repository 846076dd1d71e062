/*
 * Tests a component that builds data folder paths from a base path, a data folder name and a date.
 * The year folder under the data folder is named in one of several styles. The component can also
 * ask for the folder and the date in a small dialog. The path getters follow the current settings,
 * so each test changes a setting and reads the paths back. Dialog tests queue a zero-delay timer
 * before calling Execute(true); since Execute blocks, the timer runs while the dialog is open,
 * drives its widgets and closes it, and the result is checked afterwards.
 */
#include "TestSupport.h"
#include "components/DateDir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(DateDir, PathsFollowDateFolderAndStyle)
{
    TDateDir dir;
    EXPECT_EQ(dir.DataDir(), "Data");
    // By default the base path is the current folder "./", and every path ends in a slash.
    EXPECT_EQ(dir.DataPath(), "./Data/");
    EXPECT_EQ(dir.YearPath(), QStringLiteral("./Data/%1/").arg(QDate::currentDate().year()));

    dir.SetBasePath("/veri");
    dir.SetDate(EncodeDate(2024, 3, 5));
    const struct {
        TYearDirStyles style;
        int startMonth;
        const char* yearDir;
    } cases[] = {
        {TYearDirStyles::ysOneYear, 1, "2024"},       {TYearDirStyles::ysTwoYears, 9, "2023-2024"},
        {TYearDirStyles::ysTwoYears, 3, "2024-2025"}, {TYearDirStyles::ysYearMonth, 1, "202403"},
        {TYearDirStyles::ysYearMonthDay, 1, "20240305"}, {TYearDirStyles::ysMonthDay, 1, "0305"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yearDir);
        dir.SetStartMonth(c.startMonth);
        dir.SetYearDirStyle(c.style);
        EXPECT_EQ(dir.YearDir(), c.yearDir);
        EXPECT_EQ(dir.YearPath(), QStringLiteral("/veri/Data/%1/").arg(QLatin1StringView(c.yearDir)));
    }
    // Month 13 is clamped to 12.
    dir.SetStartMonth(13);
    EXPECT_EQ(dir.StartMonth(), 12);

    dir.SetBasePath("");
    // An empty base path becomes "./", and an empty data folder makes the data path equal to the
    // base.
    EXPECT_EQ(dir.BasePath(), "./");
    dir.SetDataDir("");
    EXPECT_EQ(dir.DataPath(), "./");
    dir.SetDataDir("2024");
    dir.SetUseYearDir(false);
    // Without year folders, the year path is just the data path.
    EXPECT_EQ(dir.YearPath(), dir.DataPath());
    dir.SetUseDataDir(false);
    EXPECT_EQ(dir.DataDir(), "");

    // The owner may change what is assigned.
    dir.OnChangeDataDir = [](TDateDir&, QString& name) { name = name.trimmed(); };
    dir.SetUseDataDir(true);
    dir.SetDataDir("  A  ");
    EXPECT_EQ(dir.DataDir(), "A");
}

TEST(DateDir, CommonFolderJoinsTheExclusions)
{
    TDateDir dir;
    // The common folder name is appended to the default exclusions and replaced, not added again,
    // when it changes. Clearing it removes it and leaves the common path at the base.
    EXPECT_EQ(dir.ExcludeDirs(), "PrgData;Dcu");
    dir.SetBasePath("/veri/");
    dir.SetCommonDir("Ortak");
    EXPECT_EQ(dir.ExcludeDirs(), "PrgData;Dcu;Ortak");
    EXPECT_EQ(dir.CommonPath(), "/veri/Ortak/");
    dir.SetCommonDir("Genel");
    EXPECT_EQ(dir.ExcludeDirs(), "PrgData;Dcu;Genel");
    dir.SetCommonDir("");
    EXPECT_EQ(dir.ExcludeDirs(), "PrgData;Dcu");
    EXPECT_EQ(dir.CommonPath(), "/veri/");
}

TEST(DateDir, DialogListsChoosesAndRefuses)
{
    TestFolder folder;
    for (const char* name : {"2023", "2024", "prgdata", "Ortak"})
        ASSERT_TRUE(QDir(folder.Path("")).mkdir(name));
    TDateDir dir;
    dir.SetBasePath(folder.Path(""));
    dir.SetCommonDir("Ortak");
    dir.SetDataDir("2024");

    QStringList listed;
    bool refusedExcluded = false;
    bool refusedEmpty = false;
    // The list holds only the base folder's subfolders that are not excluded: prgdata matches
    // PrgData regardless of case, and Ortak is the common folder. An excluded name and an empty
    // name each leave the dialog open. Two spaces are accepted, and the edit date sets the year.
    QTimer::singleShot(0, [&] {
        QComboBox* box = dir.EditDataDir();
        for (int i = 0; i < box->count(); ++i)
            listed.append(box->itemText(i));
        box->setEditText("PRGDATA");
        dir.ButtonOk()->click();
        refusedExcluded = dir.Form()->isVisible();
        box->setEditText("");
        dir.ButtonOk()->click();
        refusedEmpty = dir.Form()->isVisible();
        box->setEditText("  ");
        dir.EditDate()->setDate(QDate(2023, 9, 15));
        dir.ButtonOk()->click();
    });
    EXPECT_TRUE(dir.Execute(true));
    EXPECT_EQ(listed, QStringList({"2023", "2024"}));
    EXPECT_TRUE(refusedExcluded);
    EXPECT_TRUE(refusedEmpty);
    EXPECT_EQ(dir.DataDir(), "  ") << "taken as typed";
    EXPECT_EQ(dir.Year(), 2023);

    // Without cancelling, Esc and Vazgeç keep the dialog open.
    dir.CanCancel = false;
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        dir.ButtonCancel()->click();
        dir.Form()->reject();
        stayed = dir.Form()->isVisible();
        dir.EditDataDir()->setEditText("2023");
        dir.ButtonOk()->click();
    });
    EXPECT_TRUE(dir.Execute(true));
    EXPECT_TRUE(stayed);

    // An owner's empty list shows the current folder.
    dir.OnReadDataDir = [](TDateDir&, QStringList& items) { items = {""}; };
    dir.ReadDbNamesList();
    EXPECT_EQ(dir.EditDataDir()->count(), 1);
    EXPECT_EQ(dir.EditDataDir()->itemText(0), "2023");
}

TEST(DateDir, NamesOutsideTheBaseFolderAreRefused)
{
    TestFolder folder;
    TDateDir dir;
    dir.SetBasePath(folder.Path("veri"));
    QStringList refused;
    dir.OnRefuseDataDir = [&](TDateDir&, const QString& name) { refused.append(name); };
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"/tmp/x", false}, {"\\x", false},   {"..", false},    {"a/../../b", false}, {"..\\b", false},
        {"C:x", false},    {"c:\\x", false}, {"a/b", true},    {"a\\b", true},     {"...", true},
        {"a..b", true},    {"./2024", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        refused.clear();
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            QLineEdit* edit = dir.EditDataDir()->lineEdit();
            // Ctrl+A selects the current text, so the typed name replaces it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, typed);
            EXPECT_EQ(edit->text(), typed);
            QTest::mouseClick(dir.ButtonOk(), Qt::LeftButton);
            stayedOpen = dir.Form()->isVisible();
            if (stayedOpen)
                QTest::mouseClick(dir.ButtonCancel(), Qt::LeftButton);
        });
        EXPECT_EQ(dir.Execute(true), c.accepted);
        EXPECT_EQ(stayedOpen, !c.accepted);
        // A refused name is passed once to OnRefuseDataDir, and the stored data folder keeps its
        // earlier value.
        EXPECT_EQ(refused, c.accepted ? QStringList() : QStringList{typed}) << "the owner learns why";
        if (c.accepted)
            EXPECT_EQ(dir.DataPath(), folder.Path("veri/") + typed + u'/');
        else
            EXPECT_NE(dir.DataDir(), typed);
    }
}

TEST(DateDir, ExecuteWithoutDialogMakesTheFolders)
{
    TestFolder folder;
    TDateDir dir;
    QStringList events;
    dir.BeforeExecute = [&](TDateDir&) { events.append("before"); };
    dir.AfterExecute = [&](TDateDir&) { events.append("after"); };
    dir.SetBasePath(folder.Path(""));
    dir.SetCommonDir("Ortak");
    dir.SetDataDir("2024");
    dir.SetDate(EncodeDate(2024, 9, 1));
    // Both flags make Execute without the dialog create the common folder and the data folder with
    // its year folder, here base/2024/2024. This happens between the BeforeExecute and
    // AfterExecute calls.
    dir.CreateCommonDir = dir.CreateYearDir = true;
    EXPECT_TRUE(dir.Execute(false));
    EXPECT_EQ(events, QStringList({"before", "after"}));
    EXPECT_TRUE(QDir(folder.Path("Ortak")).exists());
    EXPECT_TRUE(QDir(folder.Path("2024/2024")).exists());
}

TEST(DateDir, DialogLayout)
{
    TDateDir dir;
    QDialog* form = dir.Form();
    EXPECT_EQ(form->size(), QSize(300, 107));
    EXPECT_EQ(dir.EditDate()->geometry(), QRect(101, 12, 97, 21));
    EXPECT_EQ(dir.EditDataDir()->geometry(), QRect(101, 37, 187, 21));
    EXPECT_EQ(dir.ButtonOk()->geometry(), QRect(50, 70, 75, 25));
    EXPECT_EQ(dir.ButtonCancel()->geometry(), QRect(175, 70, 75, 25));
    EXPECT_EQ(dir.FooterSpacing(), 49);

    // The owner adds a row above the buttons, which move down with the edge.
    dir.SetFormHeight(dir.FormHeight() + 17 + dir.LineSpacing());
    EXPECT_EQ(dir.ButtonOk()->y(), 91);
    form->show();
    // This saves a picture of the grown dialog beside the test program.
    form->grab().save(QCoreApplication::applicationDirPath() + "/datedir.png");
    form->hide();
}

TEST(DateDir, OkKeepsTheTimeOfTheDate)
{
    TDateDir dir;
    // Adding 14.5/24 of a day puts 14:30 on the date.
    const TDateTime afternoon = EncodeDate(2024, 3, 5) + 14.5 / 24;
    const struct {
        const char* name;
        int daysUp;  // the arrow key on the day of the picker
        TDateTime chosen;
    } cases[] = {{"unchanged", 0, afternoon}, {"the next day", 1, afternoon + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.SetDate(afternoon);
        QTimer::singleShot(0, dir.Form(), [&] {
            QDateEdit* picker = dir.EditDate();
            picker->setFocus();
            for (int i = 0; i < c.daysUp; ++i)
                QTest::keyClick(picker, Qt::Key_Up);
            QTest::mouseClick(dir.ButtonOk(), Qt::LeftButton);
        });
        ASSERT_TRUE(dir.Execute(true));
        // The time of day is kept whether or not the day changes.
        EXPECT_DOUBLE_EQ(dir.Date(), c.chosen);
    }
}
