/*
 * Tests the TDbSettings dialog against a Database.ini that each SetUp writes to a test folder
 * before it creates a TEdbModule on that folder. The dialog is expected to show the settings held
 * in fEdbModule's namespace values (IsServerDB, ServerIP, ServerPort, DbRootDir, SslMode). Saving
 * writes both those values and the file, and cancelling leaves both untouched.
 * TDbSettings::LocalIP is static, so the value one test sets stays for later tests.
 */
#include "TestSupport.h"
#include "db/fDbSettings.h"
#include "db/fEdbModule.h"
#include "platform/text/IniFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace fEdbModule;

namespace {

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stored root lacks a trailing separator. The dialog is expected to show "D:\Data\"
        // with one appended.
        folder.Write("Database.ini", "[ElevateDB]\r\nIsServerDB=1\r\nServerIP=10.0.0.5\r\nServerPort=12011\r\nDbRootDir=D:\\Data\r\n");
        // Created after the file is written, so the settings it reads are the ones above.
        module = std::make_unique<TEdbModule>(folder.Path(""));
    }

    // Chooses an item as the user would.
    static void Choose(QComboBox* combo, int index)
    {
        // setCurrentIndex alone never emits activated, which Qt sends only for a user's choice.
        // Emitting it runs the dialog's handlers as a click would.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    TestFolder folder;
    std::unique_ptr<TEdbModule> module;
};

}  // namespace

TEST_F(SettingsDialog, ShowsTheStoredSettings)
{
    TDbSettings dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Veritabanı Ayarı v1.0.0.3"));
    for (QComboBox* combo : {dialog.ComboConnectDB, dialog.ComboServerIP, dialog.ComboServerPort, dialog.ComboDataRootDir})
        EXPECT_EQ(combo->currentText(), QStringLiteral("Kayıtlı olan"));
    EXPECT_EQ(dialog.ComboIsServerDB->currentText(), QStringLiteral("Sunucu Bağlantısı"));
    // Connection mode is changed only through ComboConnectDB's choices.
    EXPECT_FALSE(dialog.ComboIsServerDB->isEnabled());
    EXPECT_EQ(dialog.EditServerIP->text(), "10.0.0.5");
    EXPECT_EQ(dialog.EditServerPort->text(), "12011");
    EXPECT_EQ(dialog.EditDataRootDir->text(), "D:\\Data\\");
    EXPECT_EQ(dialog.LabelFileName->text(), QDir::toNativeSeparators(folder.Path("Database.ini")));

    dialog.show();
    dialog.adjustSize();
    const QImage shot = dialog.grab().toImage();
    // The grab's size and a corner pixel are pinned. The image is written beside the test binary.
    EXPECT_EQ(shot.size(), QSize(323, 294));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(221, 238, 255));
    shot.save(QCoreApplication::applicationDirPath() + "/settings-dialog.png");
}

TEST_F(SettingsDialog, ChoicesFillTheValues)
{
    TDbSettings dialog;
    // The server choice takes its IP from this static: the "server" step expects 192.168.1.20.
    TDbSettings::LocalIP = QStringLiteral("192.168.1.20");
    const struct {
        const char* name;
        std::function<void()> act;
        QString connection, ip, port, root;
    } steps[] = {
        {"direct", [&] { Choose(dialog.ComboConnectDB, 0); }, QStringLiteral("Doğrudan Bağlantı"), "127.0.0.1", "12011", "D:\\Data\\"},
        {"server", [&] { Choose(dialog.ComboConnectDB, 1); }, QStringLiteral("Sunucu Bağlantısı"), "192.168.1.20", "12011", "D:\\Data\\"},
        {"stored again", [&] { Choose(dialog.ComboConnectDB, 2); }, QStringLiteral("Sunucu Bağlantısı"), "10.0.0.5", "12011", "D:\\Data\\"},
        {"default port and root",
         [&] {
             Choose(dialog.ComboServerPort, 0);
             Choose(dialog.ComboDataRootDir, 0);
         },
         QStringLiteral("Sunucu Bağlantısı"), "10.0.0.5", "5432", fEdbModule::ProgDir},
        {"port and root typed",
         [&] {
             dialog.EditServerPort->setText("12a");
             // setText does not count as leaving the edit, so the exit handlers are called
             // directly.
             dialog.EditServerPortExit();
             dialog.EditDataRootDir->setText("D:\\Veri");
             dialog.EditDataRootDirExit();
         },
         QStringLiteral("Sunucu Bağlantısı"), "10.0.0.5", "5432", "D:\\Veri\\"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(dialog.ComboIsServerDB->currentText(), step.connection);
        EXPECT_EQ(dialog.EditServerIP->text(), step.ip);
        EXPECT_EQ(dialog.EditServerPort->text(), step.port);
        EXPECT_EQ(dialog.EditDataRootDir->text(), step.root);
    }
}

TEST_F(SettingsDialog, SaveStoresAndCancelLeavesEverything)
{
    const QByteArray before = folder.Read("Database.ini");
    {
        TDbSettings dialog;
        Choose(dialog.ComboConnectDB, 0);
        dialog.BtnVazgec->click();
        // The combo choice was never saved: the file is unchanged and IsServerDB is still true.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(folder.Read("Database.ini"), before);
    EXPECT_TRUE(IsServerDB);

    TDbSettings dialog;
    Choose(dialog.ComboConnectDB, 0);
    dialog.EditServerPort->setText("x");
    dialog.BtnKaydet->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(IsServerDB);
    EXPECT_EQ(ServerIP, "127.0.0.1");
    EXPECT_EQ(ServerPort, 5432);
    // Reloading from the file gives the same values, so the file was written and not only the
    // in-memory values.
    module->LoadDatabaseSettings();
    EXPECT_FALSE(IsServerDB);
    EXPECT_EQ(ServerPort, 5432);
    EXPECT_EQ(DbRootDir, "D:\\Data\\");
}

TEST_F(SettingsDialog, EnterSavesTheTextAsLeavingTheEditWouldTidyIt)
{
    const struct {
        const char* root;
        const char* port;
        const char* savedRoot;
        int savedPort;
    } cases[] = {
        {"D:\\Veri", "12012", "D:\\Veri\\", 12012},
        {"/srv/veri", "12a", "/srv/veri/", 5432},
        {"/srv/veri/", "5432", "/srv/veri/", 5432},
    };
    // Return is pressed while the root edit still has focus. The saved text is still tidied as
    // leaving would tidy it: a backslash path gains "\", a slash path gains "/", a path that
    // already ends in one stays as it is, and "12a" becomes 5432.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        TDbSettings dialog;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        for (auto [edit, text] : {std::pair{dialog.EditServerPort, c.port}, std::pair{dialog.EditDataRootDir, c.root}}) {
            edit->setFocus();
            // Selects the edit's existing text so the typed text replaces it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromUtf8(text));
        }
        ASSERT_TRUE(dialog.EditDataRootDir->hasFocus()) << "the text is saved before the field is left";
        QTest::keyClick(dialog.EditDataRootDir, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const TIniFile ini(folder.Path("Database.ini"));
        EXPECT_EQ(ini.ReadString("ElevateDB", "DbRootDir", ""), QString::fromUtf8(c.savedRoot));
        EXPECT_EQ(ini.ReadInteger("ElevateDB", "ServerPort", 0), c.savedPort);
    }
}

// The server connection's TLS: chosen in the dialog with the keyboard, kept
// in Database.ini, read back by the next start and handed to the session.
TEST_F(SettingsDialog, ServerEncryptionIsChosenKeptAndHandedToTheSession)
{
    // Before any dialog, the shared SslMode value holds "prefer".
    EXPECT_EQ(fEdbModule::SslMode, QStringLiteral("prefer")) << "the default";
    TDbSettings dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.ComboSslMode->currentText(), QStringLiteral("Sunucu isterse"));
    dialog.ComboSslMode->setFocus();
    // With keyboard focus on the combo, End selects its last item, which is saved as
    // "verify-full".
    QTest::keyClick(dialog.ComboSslMode, Qt::Key_End);  // the last item: verify the server's certificate
    dialog.EditSslRootCert->setFocus();
    QTest::keyClicks(dialog.EditSslRootCert, QStringLiteral("/etc/okul/kok ca.pem"));
    QTest::mouseClick(dialog.BtnKaydet, Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    const TIniFile ini(folder.Path("Database.ini"));
    EXPECT_EQ(ini.ReadString("ElevateDB", "SslMode", ""), QStringLiteral("verify-full"));
    EXPECT_EQ(ini.ReadString("ElevateDB", "SslRootCert", ""), QStringLiteral("/etc/okul/kok ca.pem"));
    // Clearing the in-memory value means the values checked below can only have come from the
    // file.
    fEdbModule::SslMode.clear();
    module->LoadDatabaseSettings();
    // Loading reads the file back, and updating passes the TLS settings to DBSession1.
    module->UpdateDatabaseSettings();
    EXPECT_EQ(module->DBSession1->SslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(module->DBSession1->SslRootCert, QStringLiteral("/etc/okul/kok ca.pem"));
}
