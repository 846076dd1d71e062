#include "TestSupport.h"
#include "components/PassChecker.h"
#include "components/PasswordHash.h"
#include "platform/controls/MessageDlg.h"
#include "platform/text/CodePage.h"
#include "platform/text/Exception.h"
#include "platform/text/IniFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Step {
    QString user;
    QString current;
    QString fresh;
    QPushButton* (TUserPass::*button)() const = &TUserPass::ButtonOk;
};

// Runs an action whose dialog gets the steps typed and pressed in turn;
// a dialog still open afterwards is cancelled. Returns the action's result.
class Driver {
public:
    explicit Driver(TPassChecker& checker) : checker_(checker) {}

    bool Run(const std::function<bool()>& action, const std::vector<Step>& steps)
    {
        shown = false;
        leftOpen = false;
        QTimer::singleShot(0, [&] {
            shown = checker_.Form()->isVisible();
            for (const Step& step : steps) {
                if (!checker_.Form()->isVisible())
                    return;
                checker_.EditUsername()->setEditText(step.user);
                checker_.EditCurPass()->setText(step.current);
                checker_.EditNewPass()->setText(step.fresh);
                (checker_.*step.button)()->click();
            }
            if (checker_.Form()->isVisible()) {
                leftOpen = true;
                checker_.ButtonCancel()->click();
            }
        });
        // A dialog that never showed leaves its timer behind, also when the
        // action throws: it must not fire in the next test.
        bool result = false;
        try {
            result = action();
        } catch (...) {
            QCoreApplication::processEvents();
            throw;
        }
        QCoreApplication::processEvents();
        return result;
    }

    bool shown = false;
    bool leftOpen = false;

private:
    TPassChecker& checker_;
};

class PasswordFile : public ::testing::Test {
protected:
    void SetUp() override { checker.FileName = folder.Path("Parvolenkista.pwd"); }

    // User management: a known user (or anyone with the super password)
    // opens it, then the new user is typed with its password.
    bool AddUser(const QString& user, const QString& password, const QString& admin = QString(),
                 const QString& adminPassword = QStringLiteral("Zelpak"))
    {
        return driver.Run([&] { return checker.AddOrDelUserPass(); },
                          {{admin.isEmpty() ? user : admin, adminPassword, {}}, {user, {}, password}});
    }

    TestFolder folder;
    TPassChecker checker;
    Driver driver{checker};
};

}  // namespace

TEST_F(PasswordFile, WithoutUsersEveryCheckSucceedsAndTheFirstUserIsAdded)
{
    int afterCheck = 0;
    checker.AfterCheckPass = [&](TUserPass&) { ++afterCheck; };
    EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {}));
    EXPECT_FALSE(driver.shown);
    EXPECT_EQ(afterCheck, 1);
    EXPECT_FALSE(driver.Run([&] { return checker.ChangePassword(); }, {}));
    EXPECT_FALSE(driver.shown);

    // User management starts directly with adding.
    EXPECT_TRUE(driver.Run([&] { return checker.AddOrDelUserPass(); }, {{QStringLiteral("Ayşe"), {}, QStringLiteral("Gizli=1;[x]")}}));
    EXPECT_TRUE(driver.shown);
    const QByteArray file = folder.Read("Parvolenkista.pwd");
    EXPECT_TRUE(file.startsWith("[]\r\nAy\xFE" "e=$argon2id$")) << file.toStdString();
    EXPECT_FALSE(file.contains("Gizli")) << "no password in the clear";
}

// A new password file is open to its owner only whatever the umask; one that
// is there keeps what its administrator gave it.
TEST_F(PasswordFile, IsMadeForItsOwnerOnly)
{
    const UmaskScope umask(022);
    ASSERT_TRUE(AddUser("Ali", "a"));
    EXPECT_EQ(PermissionBits(checker.FileName), 0600);
    ASSERT_TRUE(AddUser("Veli", "v", "Ali", "a"));
    EXPECT_EQ(PermissionBits(checker.FileName), 0600) << "rewritten";

    ASSERT_TRUE(QFile::setPermissions(checker.FileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadGroup | QFileDevice::ReadUser));
    ASSERT_TRUE(AddUser("Can", "c", "Ali", "a"));
    EXPECT_EQ(PermissionBits(checker.FileName), 0640);
}

TEST_F(PasswordFile, ChecksUsersAndTheSuperPassword)
{
    ASSERT_TRUE(AddUser(QStringLiteral("Ayşe"), QStringLiteral("Şifre=1;")));
    ASSERT_TRUE(AddUser(QStringLiteral("Veli"), QStringLiteral("v"), QStringLiteral("Ayşe"), QStringLiteral("Şifre=1;")));

    const struct {
        const char* name;
        QString user, password;
        bool accepted;
    } cases[] = {
        {"right password", QStringLiteral("Ayşe"), QStringLiteral("Şifre=1;"), true},
        {"wrong password", QStringLiteral("Ayşe"), QStringLiteral("şifre=1;"), false},
        {"another user's password", QStringLiteral("Veli"), QStringLiteral("Şifre=1;"), false},
        {"unknown user", QStringLiteral("Ali"), QStringLiteral("v"), false},
        {"super password, unknown user", QStringLiteral("Ali"), QStringLiteral("Zelpak"), true},
        {"empty user", QString(), QStringLiteral("Zelpak"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checker.Username.clear();
        EXPECT_EQ(driver.Run([&] { return checker.CheckPassword(true); }, {{c.user, c.password, {}}}), c.accepted);
        EXPECT_EQ(driver.leftOpen, !c.accepted) << "a refused check keeps the dialog open";
        if (c.accepted) {
            EXPECT_EQ(checker.Username, c.user);
            EXPECT_EQ(checker.UserPass, c.password);
        }
    }

    // Without the dialog the boxes are checked as they were left.
    checker.EditUsername()->setEditText(QStringLiteral("Veli"));
    checker.EditCurPass()->setText("v");
    EXPECT_TRUE(checker.CheckPassword(false));

    // A super password kept as a hash in the settings.
    checker.SuperPassword = PasswordHash::Hash(QStringLiteral("Başka"));
    EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", QStringLiteral("Başka"), {}}}));
    EXPECT_FALSE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", QStringLiteral("Zelpak"), {}}}));
}

TEST_F(PasswordFile, ManagesUsersInTwoSteps)
{
    ASSERT_TRUE(AddUser("Ali", "a"));
    ASSERT_TRUE(AddUser("Veli", "v"));

    // Change: the user's current password, then the new one.
    EXPECT_TRUE(driver.Run([&] { return checker.ChangePassword(); }, {{"Ali", "a", "yeni"}}));
    EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", "yeni", {}}}));

    // Delete with an empty name stays open and falls back to adding.
    EXPECT_FALSE(driver.Run([&] { return checker.AddOrDelUserPass(); },
                            {{"Veli", "v", {}}, {QString(), {}, {}, &TUserPass::ButtonDelete}, {QString(), {}, {}}}));
    EXPECT_TRUE(driver.leftOpen);
    EXPECT_TRUE(driver.Run([&] { return checker.AddOrDelUserPass(); }, {{"Veli", "v", {}}, {"Ali", {}, {}, &TUserPass::ButtonDelete}}));
    const TIniFile file(checker.FileName);
    EXPECT_EQ(file.ReadSection(""), QStringList({"Veli"}));

    // The host decides around every action.
    checker.BeforeExecute = [](TUserPass&, TPasswordActionType& action) { action = TPasswordActionType::pwdAddOrDel; };
    EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Veli", "v", {}}, {"Can", {}, "c"}}));
    checker.BeforeExecute = nullptr;
    checker.AfterExecute = [](TUserPass&, bool& result) { result = false; };
    EXPECT_FALSE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Can", "c", {}}}));
}

TEST_F(PasswordFile, EncryptedNamesAndEarlierValues)
{
    checker.Encrypted = true;
    checker.SetDatabase(QStringLiteral("Okul"));
    ASSERT_TRUE(AddUser(QStringLiteral("Şükrü"), "s"));
    const QByteArray file = folder.Read("Parvolenkista.pwd");
    EXPECT_FALSE(file.contains("Okul"));
    EXPECT_FALSE(file.contains("\xDE\xFCkr\xFC"));
    EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {{QStringLiteral("Şükrü"), "s", {}}}));
    EXPECT_EQ(checker.UserCount(), 1);
    EXPECT_EQ(checker.EditUsername()->itemText(0), QStringLiteral("Şükrü"));

    // A password an earlier writer stored coded is accepted, and hashed at the next save.
    TIniFile ini(checker.FileName);
    ini.WriteString(checker.GetStr("Okul"), checker.GetStr("Eski"), checker.GetStr("parola"));
    EXPECT_TRUE(driver.Run([&] { return checker.ChangePassword(); }, {{"Eski", "parola", "yeni"}}));
    EXPECT_TRUE(PasswordHash::IsHash(TIniFile(checker.FileName).ReadString(checker.GetStr("Okul"), checker.GetStr("Eski"), "")));
}

TEST_F(PasswordFile, DamagedFileAndDialogDetails)
{
    // Junk lines and a cut-off end: what can be read is read.
    folder.Write("Parvolenkista.pwd", QByteArray("[]\r\nAli=a\r\n\x01\x02\xFF junk\r\n=\r\n[\r\nVe"));
    EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", "a", {}}}));
    EXPECT_TRUE(driver.shown);
    EXPECT_EQ(checker.UserCount(), 1);

    QLineEdit* box = checker.EditCurPass();
    EXPECT_EQ(box->maxLength(), 20);
    EXPECT_EQ(checker.EditUsername()->lineEdit()->maxLength(), 40);
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &click);
    EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
    QCoreApplication::sendEvent(box, &click);
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);

    // The dialog's two steps of user management, as a person sees them.
    QImage first;
    QImage second;
    bool deleteShown = false;
    QTimer::singleShot(0, [&] {
        checker.EditUsername()->setEditText("Ali");
        checker.EditCurPass()->setText("a");
        first = checker.Form()->grab().toImage();
        checker.ButtonOk()->click();
        deleteShown = checker.ButtonDelete()->isVisible();
        checker.EditUsername()->setEditText(QStringLiteral("Yeni Kullanıcı"));
        checker.EditNewPass()->setText("123");
        second = checker.Form()->grab().toImage();
        checker.ButtonCancel()->click();
    });
    checker.AddOrDelUserPass();
    EXPECT_EQ(first.size(), QSize(300, 132));
    first.save(QCoreApplication::applicationDirPath() + "/password-step1.png");
    second.save(QCoreApplication::applicationDirPath() + "/password-step2.png");
    EXPECT_TRUE(deleteShown) << "the second step offers Delete";
}

namespace {

// Names the password file cannot hold as keys: they would read back as
// another name, or as no user at all.
const struct {
    const char* why;
    QString name;
} UnstorableNames[] = {
    {"a comment", QStringLiteral(";ali")},
    {"a section", QStringLiteral("[ali]")},
    {"an open section", QStringLiteral("[ali")},
    {"an equals sign", QStringLiteral("ali=veli")},
    {"a leading blank", QStringLiteral(" ali")},
    {"a trailing blank", QStringLiteral("ali ")},
    {"a leading tab", QStringLiteral("\tali")},
    {"only blanks", QStringLiteral("   ")},
    {"a line break", QStringLiteral("ali\r\nveli")},
    {"a line feed before a section", QStringLiteral("x\n[y")},
    {"a control character", QStringLiteral("al\x01i")},
};

}  // namespace

TEST_F(PasswordFile, NamesTheFileCannotHoldAreRefusedWithAMessage)
{
    for (const auto& c : UnstorableNames) {
        SCOPED_TRACE(c.why);
        QFile::remove(checker.FileName);
        QStringList told;
        const TMessageDlgHookScope messages([&](const TMessageDlgRequest& request) {
            told.append(request.Text);
            return TModalResult::mrOk;
        });
        EXPECT_FALSE(driver.Run([&] { return checker.AddOrDelUserPass(); }, {{c.name, {}, QStringLiteral("gizli")}}));
        EXPECT_TRUE(driver.leftOpen) << "the dialog stays for another name";
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("Bu kullanıcı adı şifre dosyasına yazılamaz"))) << told[0].toStdString();
        EXPECT_TRUE(TIniFile(checker.FileName).ReadSections().isEmpty()) << "nothing stored";
    }
    // A name with blanks and signs inside is fine.
    EXPECT_TRUE(AddUser(QStringLiteral("Ali Veli; [1]"), "a"));
    EXPECT_EQ(TIniFile(checker.FileName).ReadSection(""), QStringList{QStringLiteral("Ali Veli; [1]")});
}

TEST_F(PasswordFile, UsersTheFileCannotReadBackKeepTheGateClosed)
{
    // Files as an earlier writer left them, with such a name as the only user.
    for (const auto& c : UnstorableNames) {
        SCOPED_TRACE(c.why);
        folder.Write("Parvolenkista.pwd", "[]\r\n" + CodePage::ToAnsi(c.name) + "=" + PasswordHash::Hash("p").toLatin1() + "\r\n");
        bool opened = false;
        try {
            opened = driver.Run([&] { return checker.CheckPassword(true); }, {});
        } catch (const EFileError& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("okunamayan"))) << error.Message().toStdString();
        }
        EXPECT_FALSE(opened) << "a check without a user's password";
    }

    // No users at all: an empty file, an emptied section, a comment without a password.
    for (const QByteArray& content : {QByteArray(), QByteArray("[]\r\n"), QByteArray("; Parvolenkista\r\n[]\r\n")}) {
        folder.Write("Parvolenkista.pwd", content);
        EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {})) << content.toStdString();
        EXPECT_FALSE(driver.shown);
    }

    // A password file that is there but cannot be read is no empty one.
    QFile::remove(checker.FileName);
    ASSERT_TRUE(QDir().mkpath(checker.FileName));
    bool opened = false;
    EXPECT_THROW(opened = checker.CheckPassword(true), EFileError);
    EXPECT_FALSE(opened);
}

// A password file past the reader's limit (sparse here) is refused like an
// unreadable one, and stays as it was.
TEST_F(PasswordFile, AFileOverTheSizeLimitIsRefusedAndKept)
{
    folder.Write("Parvolenkista.pwd", "[]\r\nali=" + PasswordHash::Hash("p").toLatin1() + "\r\n");
    ASSERT_TRUE(QFile::resize(checker.FileName, TIniFile::MaxFileBytes + 1));
    bool opened = false;
    EXPECT_THROW(opened = driver.Run([&] { return checker.CheckPassword(true); }, {}), EFileError);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(driver.shown) << "no dialog for a file that is not read";
    EXPECT_EQ(QFileInfo(checker.FileName).size(), TIniFile::MaxFileBytes + 1);
}

namespace {

// The stored value of user `user`, as the password file holds it.
QString StoredValue(const QString& fileName, const QString& user)
{
    return TIniFile(fileName).ReadString(QString(), user, QString());
}

}  // namespace

TEST_F(PasswordFile, HashesWithCostsTheProgramDoesNotWriteAreRefusedWithAMessage)
{
    // A hash of "p" as the program writes it, and the same text with other
    // costs or a broken form. Verifying the costly ones would take gigabytes
    // and minutes: they must be refused before libsodium sees them.
    const QString own = PasswordHash::Hash("p");
    const QString costs = own.section(u'$', 3, 3);
    ASSERT_EQ(costs, "m=65536,t=2,p=1");
    const QString salt = own.section(u'$', 4, 4);
    const QString digest = own.section(u'$', 5, 5);
    const auto withCosts = [&](const QString& other) { return QString(own).replace(costs, other); };
    const struct {
        const char* why;
        QString hash;
    } cases[] = {
        {"2 GB and 10 passes", withCosts("m=2097152,t=10,p=1")},
        {"all the memory there is", withCosts("m=4294967295,t=4294967295,p=1")},
        {"twice our memory", withCosts("m=131072,t=2,p=1")},
        {"ten passes", withCosts("m=65536,t=10,p=1")},
        {"four lanes", withCosts("m=65536,t=2,p=4")},
        {"no lane", withCosts("m=65536,t=2,p=0")},
        {"no pass", withCosts("m=65536,t=0,p=1")},
        {"costs out of order", withCosts("t=2,m=65536,p=1")},
        {"a sign in a number", withCosts("m=+65536,t=2,p=1")},
        {"a number beyond any cost", withCosts("m=18446744073709551617,t=2,p=1")},
        {"an extra cost", withCosts("m=65536,t=2,p=1,x=1")},
        {"no costs", withCosts("")},
        {"another version", QString(own).replace("v=19", "v=16")},
        {"no salt", "$argon2id$v=19$" + costs + "$" + digest},
        {"a salt that is no Base64", "$argon2id$v=19$" + costs + "$*" + salt.mid(1) + "$" + digest},
        {"an extra part", own + "$x"},
        {"only the scheme", "$argon2id$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        folder.Write("Parvolenkista.pwd", "[]\r\nAli=" + c.hash.toLatin1() + "\r\n");
        QStringList told;
        const TMessageDlgHookScope messages([&](const TMessageDlgRequest& request) {
            told.append(request.Text);
            return TModalResult::mrOk;
        });
        EXPECT_FALSE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", "p", {}}}));
        EXPECT_TRUE(driver.leftOpen) << "refused as a wrong password";
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QStringLiteral("şifre kabul edilmedi"))) << told[0].toStdString();
        EXPECT_EQ(StoredValue(checker.FileName, "Ali"), c.hash) << "the value is left for the administrator";
        EXPECT_FALSE(PasswordHash::Verify(c.hash, "p")) << "nor accepted as a super password";
    }

    // The program's own hash still passes, without a word.
    folder.Write("Parvolenkista.pwd", "[]\r\nAli=" + own.toLatin1() + "\r\n");
    QStringList told;
    const TMessageDlgHookScope messages([&](const TMessageDlgRequest& request) {
        told.append(request.Text);
        return TModalResult::mrOk;
    });
    EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", "p", {}}}));
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(PasswordFile, APasswordKeptInTheClearIsHashedAtItsFirstCheck)
{
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "coded" : "plain");
        checker.Encrypted = encrypted;
        const QString key = checker.GetStr("Ali");
        folder.Write("Parvolenkista.pwd", "[]\r\n" + CodePage::ToAnsi(key) + "=" + CodePage::ToAnsi(checker.GetStr("eski")) + "\r\n");
        const QByteArray before = folder.Read("Parvolenkista.pwd");

        // A wrong password leaves the file as it was.
        EXPECT_FALSE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", "yanlış", {}}}));
        EXPECT_EQ(folder.Read("Parvolenkista.pwd"), before);

        EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", "eski", {}}}));
        const QString stored = StoredValue(checker.FileName, key);
        EXPECT_TRUE(PasswordHash::IsHash(stored)) << stored.toStdString();
        EXPECT_TRUE(PasswordHash::Verify(stored, "eski"));

        EXPECT_TRUE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", "eski", {}}}));
        EXPECT_FALSE(driver.Run([&] { return checker.CheckPassword(true); }, {{"Ali", "yanlış", {}}}));
    }
}
