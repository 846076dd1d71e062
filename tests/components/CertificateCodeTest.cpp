/*
 * Tests the installation's signing key file, the text form of its public key, the signed
 * certificate codes made from a TCertificateIdentity, and the VerificationCode function that
 * report templates call. Each test makes its key in a TestFolder, so two folders stand for two
 * installations with different keys. Codes are made with CertificateCode::Make and checked with
 * Verify against a public key, and must fit MaxBytes and a QR code of version 10. Refusals are
 * expected as exceptions whose Turkish messages the tests match in part.
 */
#include "TestSupport.h"
#include "report/SampleReports.h"

#include "components/CertificateCode.h"
#include "components/SigningKey.h"
#include "components/VerificationFunction.h"
#include "platform/report/Barcode.h"
#include "platform/report/Report.h"
#include "platform/text/Exception.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The certificate most tests sign. VerificationFunction expects this same identity back from a
// template that passes 12345678901 as the fifth field, so a code keeps only the last four digits.
const TCertificateIdentity Certificate{QStringLiteral("101"),
                                       QStringLiteral("A-1"),
                                       QDate(2024, 6, 14),
                                       QStringLiteral("Ayşe Çağla ÖZTÜRK"),
                                       QStringLiteral("8901"),
                                       QStringLiteral("Şehit Ömer Halisdemir Mesleki Eğitim Merkezi")};

// Each test gets its own folder, so the key file of one test is never seen by the next.
class SigningKeyFile : public ::testing::Test {
protected:
    QString KeyFile() const { return folder.Path("Parvolenkista.key"); }
    TestFolder folder;
};

// Made when first needed, for its owner only whatever the umask, and the
// same key when read again.
TEST_F(SigningKeyFile, IsMadeOnceForItsOwnerOnly)
{
    // Under umask 022 a newly created file would be readable by group and others (0644); the key
    // file is expected at 0600 even so.
    const UmaskScope umask(022);
    const QByteArray made = TSigningKey::OpenOrCreate(KeyFile()).PublicKey();
    EXPECT_EQ(PermissionBits(KeyFile()), 0600);
    // The file holds the secret key and nothing more, SecretKeyBytes long.
    EXPECT_EQ(folder.Read("Parvolenkista.key").size(), TSigningKey::SecretKeyBytes);
    // Opening the file again reads the same key instead of making a new one.
    EXPECT_EQ(TSigningKey::OpenOrCreate(KeyFile()).PublicKey(), made);
    TestFolder other;
    EXPECT_NE(TSigningKey::OpenOrCreate(other.Path("Parvolenkista.key")).PublicKey(), made)
        << "another installation, another key";
}

// A key others may read, or a file that is no key, is refused with a
// Turkish message; nothing is made in its place.
TEST_F(SigningKeyFile, RefusesAKeyOthersMayReadOrADamagedOne)
{
    // A real key file is made first, and its bytes are the base of each damaged case.
    const auto key = TSigningKey::OpenOrCreate(KeyFile()).PublicKey();
    const QByteArray bytes = folder.Read("Parvolenkista.key");
    // Each case writes content with permissions and names part of the expected refusal. The cases
    // are the full key readable by group, the full key readable by others, its first 40 bytes
    // only, and its first 63 bytes followed by the last byte with its lowest bit flipped.
    const struct {
        const char* name;
        QByteArray content;
        QFileDevice::Permissions permissions;
        const char* said;
    } cases[] = {
        {"group may read", bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup,
         "yalnız sahibi okuyabilmeli (chmod 600)"},
        {"all may read", bytes, QFileDevice::ReadOwner | QFileDevice::ReadOther, "yalnız sahibi okuyabilmeli"},
        {"short", bytes.left(40), QFileDevice::ReadOwner | QFileDevice::WriteOwner, "bir imza anahtarı dosyası değil"},
        {"halves differ", bytes.left(63) + char(bytes.back() ^ 1), QFileDevice::ReadOwner | QFileDevice::WriteOwner,
         "dosya bozuk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first because "all may read" leaves the file without write permission for its
        // owner, so writing over it would fail.
        QFile::remove(KeyFile());
        folder.Write("Parvolenkista.key", c.content);
        // ASSERT stops the test if permissions cannot be set, since every later check would then
        // test the wrong file.
        ASSERT_TRUE(QFile::setPermissions(KeyFile(), c.permissions));
        // Only EFileError is caught; any other exception ends the test as an error.
        try {
            TSigningKey::OpenOrCreate(KeyFile());
            ADD_FAILURE() << "no error";
        } catch (const EFileError& error) {
            EXPECT_TRUE(error.Message().startsWith("İmza anahtarı \"" + KeyFile() + "\" kullanılamıyor: "))
                << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.said))) << error.Message().toStdString();
        }
        // The refusal must leave the file's bytes untouched; owner read is kept in every case, so
        // Read still works.
        EXPECT_EQ(folder.Read("Parvolenkista.key"), c.content) << "left as it was";
    }
    QFile::remove(KeyFile());
    // A missing file, unlike a refused one, is made anew with a different key.
    EXPECT_NE(TSigningKey::OpenOrCreate(KeyFile()).PublicKey(), key) << "a missing one is made anew";
}

TEST(PublicKeyText, ReadsBackWhatItWritesAndRefusesAnythingElse)
{
    TestFolder folder;
    const QByteArray key = TSigningKey::OpenOrCreate(folder.Path("k")).PublicKey();
    const QString text = PublicKeyText::Of(key);
    // 48 characters are the 5 of "PVK1:" and 43 of the alphabet below, at 6 bits each: 258 bits,
    // which leaves the 2 spare bits the next comment speaks of.
    EXPECT_EQ(text.size(), 48);
    EXPECT_TRUE(text.startsWith("PVK1:"));
    // Blanks and line breaks around the text are ignored.
    EXPECT_EQ(PublicKeyText::Parse(" " + text + "\n"), key);
    // The last character carries 2 unused bits, 0 in the key's text: setting one gives the same bytes.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    QString changedLast = text;
    // With the spare bits 0, the last character's index is a multiple of 4, at most 60. So index +
    // 1 stays inside the alphabet and sets only a spare bit.
    changedLast[text.size() - 1] = alphabet[alphabet.indexOf(text.back()) + 1];
    // Refused in turn: empty text, no prefix, another prefix, one character too many, one too few,
    // a spare bit set, and a '+' from outside the alphabet.
    for (const QString& bad : {QString(), text.mid(5), "PVK2:" + text.mid(5), text + "A", text.left(47), changedLast,
                               QString(text).replace(10, 1, u'+')}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            PublicKeyText::Parse(bad);
            ADD_FAILURE() << "read";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().contains("bir açık anahtar değil")) << error.Message().toStdString();
        }
    }
}

// folder is declared before key, and members are built in that order, so the folder exists when
// the key file is opened in it.
class CertificateCodes : public ::testing::Test {
protected:
    TestFolder folder;
    TSigningKey key = TSigningKey::OpenOrCreate(folder.Path("Parvolenkista.key"));
};

TEST_F(CertificateCodes, AGenuineCodeGivesWhatItCertifies)
{
    const QString code = CertificateCode::Make(Certificate, key);
    // The code is "PV1", then the fields joined by '|' with the date as dd.MM.yyyy, and more text
    // after the last '|'.
    EXPECT_TRUE(code.startsWith(QStringLiteral("PV1|101|A-1|14.06.2024|Ayşe Çağla ÖZTÜRK|8901|Şehit Ömer Halisdemir "
                                               "Mesleki Eğitim Merkezi|")))
        << code.toStdString();
    EXPECT_EQ(CertificateCode::Verify(code, key.PublicKey()), Certificate);
    // The fifth field is shown as seven asterisks followed by its four digits.
    EXPECT_EQ(CertificateCode::MaskedKimlikNo(QStringLiteral("8901")), "*******8901");
    // MaxBytes counts UTF-8 bytes, where each Turkish letter such as "ş" or "Ğ" takes two.
    EXPECT_LE(code.toUtf8().size(), CertificateCode::MaxBytes);
    EXPECT_LE(TfrxBarcode::QRVersion(code), 10);
}

// Every character of the code, changed to any other that may stand there,
// fails; so does the code checked with another installation's key.
TEST_F(CertificateCodes, AnyChangedCharacterOrAnotherKeyFails)
{
    const QString code = CertificateCode::Make(Certificate, key);
    int tried = 0;
    for (qsizetype at = 0; at < code.size(); ++at) {
        // The replacements cover letters, digits, the two extra characters of the key alphabet,
        // the separator and a non-ASCII letter.
        for (const QChar other : {u'A', u'B', u'0', u'1', u'-', u'_', u'|', u'Ş'}) {
            if (code[at] == other)
                continue;
            QString changed = code;
            changed[at] = other;
            ++tried;
            EXPECT_THROW(CertificateCode::Verify(changed, key.PublicKey()), CertificateCode::ENotGenuine)
                << changed.toStdString();
        }
    }
    // Each position gives 8 tries, or 7 where its character is one of the replacements. More than
    // 7 per position means at least one position held none of them.
    EXPECT_GT(tried, 7 * code.size());
    // A code one character short, one too long, without its first character, or empty.
    for (const QString& cut : {code.left(code.size() - 1), code + u'A', code.mid(1), QString()})
        EXPECT_THROW(CertificateCode::Verify(cut, key.PublicKey()), CertificateCode::ENotGenuine) << cut.toStdString();
    TestFolder other;
    const TSigningKey otherKey = TSigningKey::OpenOrCreate(other.Path("Parvolenkista.key"));
    // A code checked with another installation's key and a code signed with it are both refused.
    EXPECT_THROW(CertificateCode::Verify(code, otherKey.PublicKey()), CertificateCode::ENotGenuine);
    EXPECT_THROW(CertificateCode::Verify(CertificateCode::Make(Certificate, otherKey), key.PublicKey()),
                 CertificateCode::ENotGenuine);
}

// Long fields still fit a QR code of version 10: the school name is
// shortened first, the name only when the school is gone; what stays is
// signed and verified. A "|" would split a field and a line break the line
// a phone shows: they become "/" and a blank.
TEST_F(CertificateCodes, LongFieldsAreShortenedToFitVersionTen)
{
    const QString longSchool = QStringLiteral("Şehit Öğretmen Şükrü Çağlayan Mesleki ve Teknik Anadolu Lisesi Iğdır "
                                              "Şubesi Üçüncü Kat");
    // 20 + 1 + 20 = 41 characters.
    const QString longName = QString(20, u'Ğ') + u' ' + QString(20, u'Ü');  // the widest the tables hold
    // In the first case, cutting the school to its first 42 characters is enough and the name
    // stays whole. In the second, with a 15-letter serial, the school is dropped to empty and the
    // name loses its last 11 characters, keeping 30 of 41. The third has a '|' in the serial, a
    // line break in the name, an invalid date and an empty fifth field.
    const struct {
        TCertificateIdentity identity;
        QString school;  // certified: the start of the school's name
        QString name;
    } cases[] = {
        {{"2147483647", "A-2024/000123", QDate(2024, 6, 14), "Ayşe Çağla ÖZTÜRKOĞLU", "8901", longSchool},
         "Şehit Öğretmen Şükrü Çağlayan Mesleki ve T", "Ayşe Çağla ÖZTÜRKOĞLU"},
        {{"2147483647", QString(15, u'Ş'), QDate(2024, 6, 14), longName, "8901", longSchool}, "",
         longName.left(longName.size() - 11)},
        {{"7", "B|2", QDate(), "Ali\nVeli", "", "Okul"}, "Okul", "Ali Veli"},
    };
    for (const auto& c : cases) {
        const QString code = CertificateCode::Make(c.identity, key);
        SCOPED_TRACE(code.toStdString());
        // The limits hold after shortening as for a plain code.
        EXPECT_LE(code.toUtf8().size(), CertificateCode::MaxBytes);
        EXPECT_LE(TfrxBarcode::QRVersion(code), 10);
        const TCertificateIdentity certified = CertificateCode::Verify(code, key.PublicKey());
        EXPECT_EQ(certified.School, c.school);
        EXPECT_EQ(certified.Name, c.name);
        EXPECT_EQ(certified.BelgeNo, c.identity.BelgeNo);
        // The expected serial is the given one with each '|' as '/'. The date comes back as given,
        // the invalid one too.
        EXPECT_EQ(certified.BelgeSeriNo, QString(c.identity.BelgeSeriNo).replace(u'|', u'/'));
        EXPECT_EQ(certified.BelgeTarihi, c.identity.BelgeTarihi);
    }
}

// Templates call VerificationCode with the fields as arguments; the key is
// made in the given file when first needed.
TEST(VerificationFunction, SignsTheArgumentsWithTheInstallationsKey)
{
    TestFolder folder;
    TfrxReport report;
    // Registers VerificationCode on this report with the key file it signs with.
    AddVerificationFunction(report, folder.Path("Parvolenkista.key"));
    TfrxReportPage page;
    TfrxBand& title = page.Bands.emplace_back(TfrxBandKind::bkReportTitle);
    title.Height = 10;
    // The arguments follow the order of Certificate's fields, with the full eleven-digit fifth
    // field and the date built by EncodeDateTime.
    title.Objects.push_back(Memo(QStringLiteral("[VerificationCode(101, 'A-1', EncodeDateTime(2024, 6, 14, 0, 0, 0, 0), "
                                                "'Ayşe Çağla ÖZTÜRK', 12345678901, 'Şehit Ömer Halisdemir Mesleki "
                                                "Eğitim Merkezi')]")));
    report.Pages().push_back(page);
    // Adding the function does not make the key; the report makes it when it first uses it.
    EXPECT_FALSE(QFile::exists(folder.Path("Parvolenkista.key")));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').toStdString();
    // The band's only memo is the first item of the first prepared page, and its text is the code.
    const QString code = std::get<TfrxTextItem>(report.PreparedPages().front().Items.front()).Text;
    // Opening the now existing file reads the key the report signed with.
    const QByteArray publicKey = TSigningKey::OpenOrCreate(folder.Path("Parvolenkista.key")).PublicKey();
    // The identity comes back equal to Certificate: 12345678901 is certified as its last four
    // digits and the date as 14 June 2024.
    EXPECT_EQ(CertificateCode::Verify(code, publicKey), Certificate);

    // A key it may not use is a bad expression: printing goes on and says why.
    ASSERT_TRUE(QFile::setPermissions(folder.Path("Parvolenkista.key"), QFileDevice::ReadOwner | QFileDevice::ReadOther));
    TfrxReport another;
    AddVerificationFunction(another, folder.Path("Parvolenkista.key"));
    // The same pages, so the same memo calls VerificationCode.
    another.Pages() = report.Pages();
    // Preparation still succeeds: the refusal becomes one warning instead of an error.
    ASSERT_TRUE(another.PrepareReport());
    ASSERT_EQ(another.Warnings().size(), 1);
    EXPECT_TRUE(another.Warnings().front().contains("yalnız sahibi okuyabilmeli")) << another.Warnings().front().toStdString();
}

}  // namespace
