#include "TestSupport.h"
#include "components/DateDir.h"
#include "components/PassChecker.h"
#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "main/fAnaForm.h"
#include "platform/data/EDBQuery.h"
#include "platform/text/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The program as it starts: the main window, then the database module, in
// a program folder of its own; on the local engine or the test server.
class MainWindow : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (Remote()) {
            const QString port = qEnvironmentVariable("PARVO_PG_PORT");
            if (port.isEmpty()) {
                if (qEnvironmentVariableIsSet("CI"))
                    FAIL() << "PARVO_PG_PORT is not set: ./test starts the PostgreSQL server these tests need";
                GTEST_SKIP() << "no PostgreSQL server: run ./test, which starts one";
            }
            folder.Write("Database.ini", QStringLiteral("[ElevateDB]\r\nIsServerDB=1\r\nServerIP=127.0.0.1\r\nServerPort=%1\r\n"
                                                        "DbRootDir=%2\r\nLoginPassword=%3\r\n")
                                             .arg(port, folder.Path(""), qEnvironmentVariable("PARVO_PG_PASSWORD"))
                                             .toUtf8());
        }
        fGeneller::ProgDir = folder.Path("");
        fGeneller::LastDataDir.clear();
        fGeneller::NewDate = 1;
        form = std::make_unique<TAnaForm>();
        module = std::make_unique<TEdbModule>(fGeneller::ProgDir);
        module->DBEngine1->ServerDatabase = QStringLiteral("main_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        form->show();
    }
    void TearDown() override
    {
        if (form)
            form->close();
        form.reset();
        module.reset();
        fGeneller::ProgDir.clear();
    }
    bool Remote() const { return QString::fromLatin1(GetParam()) == u"postgres"; }

    void Open(const QString& folderName)
    {
        form->DateDir1->SetDataDir(folderName);
        form->DateDir1->Execute(false);
    }

    TestFolder folder;
    std::unique_ptr<TAnaForm> form;
    std::unique_ptr<TEdbModule> module;
};

// Acts on a dialog once it shows: the opening lets pending events run
// before its password dialog appears.
void WhenShown(QWidget* dialog, std::function<void()> action)
{
    auto* timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, action] {
        if (!dialog->isVisible())
            return;
        timer->deleteLater();
        timer->stop();
        action();
    });
    timer->start(5);
}

INSTANTIATE_TEST_SUITE_P(Backends, MainWindow, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

TEST_P(MainWindow, StartsClosedAndOpensFolders)
{
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption);
    EXPECT_FALSE(form->BtnCloseDB->isEnabled());
    EXPECT_FALSE(form->BtnArama->isEnabled());
    EXPECT_FALSE(form->BtnDeleteDB->isEnabled());
    form->ToolBar1DblClick();
    EXPECT_TRUE(form->BtnDeleteDB->isEnabled());
    form->ToolBar1DblClick();
    EXPECT_FALSE(form->BtnDeleteDB->isEnabled());
    EXPECT_EQ(form->CheckLocalDbList->isChecked(), !Remote());
    EXPECT_EQ(form->CheckLocalDbList->isEnabled(), Remote());
    EXPECT_TRUE(module->DatabaseExists(TEdbModule::CatalogName("Ortak")));

    Open("2024");
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption + " - Data: 2024");
    EXPECT_TRUE(form->QueryOgrenciler->Active());
    EXPECT_TRUE(form->QueryParametre->Active());
    EXPECT_TRUE(form->BtnCloseDB->isEnabled());
    QStringList tables;
    module->DbTablesList(*module->DBDataDir, tables);
    EXPECT_EQ(tables.size(), 3);

    // A second folder replaces the first.
    form->QueryOgrenciler->Append();
    form->QueryOgrenciler->FieldByName("Adi").SetAsString("Ali");
    form->QueryOgrenciler->Post();
    Open("2025");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2025"));
    EXPECT_TRUE(form->QueryOgrenciler->IsEmpty());

    form->BtnCloseDBClick();
    EXPECT_FALSE(form->QueryOgrenciler->Active());
    EXPECT_FALSE(form->BtnCloseDB->isEnabled());
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption + " - Data: 2025") << "closing keeps the name";

    form->close();
    const TIniFile settings(folder.Path("Parvolenkista.ini"));
    EXPECT_EQ(settings.ReadString("Program", "DataDir", ""), "2025");
}

TEST_P(MainWindow, PasswordGateKeepsTheOpenData)
{
    Open("2024");
    TPassChecker& checker = *form->PassChecker1;
    // A first user, added with the super password.
    WhenShown(checker.Form(), [&] {
        checker.EditUsername()->setEditText("Ayla");
        checker.EditNewPass()->setText("gizli");
        checker.ButtonOk()->click();
    });
    EXPECT_TRUE(checker.AddOrDelUserPass());
    EXPECT_FALSE(folder.Read("Parvolenkista.pwd").contains("gizli"));

    WhenShown(checker.Form(), [&] { checker.ButtonCancel()->click(); });
    Open("2030");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2024")) << "the open data stays";
    EXPECT_TRUE(form->QueryOgrenciler->Active());
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption + " - Data: 2030") << "the caption names the chosen folder";

    WhenShown(checker.Form(), [&] {
        checker.EditUsername()->setEditText("Ayla");
        checker.EditCurPass()->setText("gizli");
        checker.ButtonOk()->click();
    });
    Open("2030");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2030"));
}

TEST(MainWindowLook, PagesForAPersonToLookAt)
{
    TestFolder folder;
    fGeneller::ProgDir = folder.Path("");
    TAnaForm form;
    TEdbModule module(fGeneller::ProgDir);
    form.show();
    const QString build = QCoreApplication::applicationDirPath() + "/../";
    for (int page = 0; page < 3; ++page) {
        form.PageControl1->setCurrentIndex(page);
        EXPECT_TRUE(form.grab().save(build + QStringLiteral("main-page%1.png").arg(page + 1)));
    }
    form.DateDir1->Form()->show();
    EXPECT_TRUE(form.DateDir1->Form()->grab().save(build + "main-open-dialog.png"));
    form.DateDir1->Form()->hide();
    form.close();
    fGeneller::ProgDir.clear();
}
