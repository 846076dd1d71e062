#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A code signed by the key of `Key` (the support tool is run as the district
// office runs it; the genuine case, from a printed page, is a test of the
// main window's printing).
const QString Key = QStringLiteral("PVK1:dVxMuSVsp83ErP3Gz-7ahJAX5bn5UU6ZGRvWfgsNQnY");
const QString Code = QStringLiteral("PV1|101|A-1|14.06.2024|Ayşe Çağla ÖZTÜRK|8901|Şehit Ömer Halisdemir Mesleki Eğitim "
                                    "Merkezi|2u8bX2TluYFNe1miRljZ-DIYYzUM99kE00qnFkkOuiYbfFXa3vuUzK6Joqvkb122DZopwSDpvwaq1"
                                    "ONZcSrbAA");

// What the tool answers: the exit code and the start of what it says (on
// standard output for a verdict, on standard error for a refusal).
TEST(VerifyTool, SaysWhatIsWrongWithItsInput)
{
    TestFolder folder;
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(blank.save(folder.Path("bos.png")));
    folder.Write("okul.pub", Key.toUtf8() + '\n');
    folder.Write("bozuk.png", "PNG değil");
    const struct {
        QStringList arguments;
        int exitCode;
        QString output;
        QString errors;
    } cases[] = {
        {{Code, "--key", Key}, 0, "GEÇERLİ: belge gerçek", ""},
        {{Code, "--key", folder.Path("okul.pub")}, 0, "GEÇERLİ: belge gerçek", ""},
        {{QString(Code).replace("|101|", "|1O1|"), "--key", Key}, 1, "GEÇERSİZ: İmza tutmuyor", ""},
        {{"https://example.org", "--key", Key}, 1, "GEÇERSİZ: Bu bir Parvolenkista belge doğrulama kodu değil.", ""},
        {{folder.Path("bos.png"), "--key", Key}, 1, "", "verify: \"" + folder.Path("bos.png") + "\" resminde QR kodu bulunamadı"},
        {{folder.Path("bozuk.png"), "--key", Key}, 1, "", "verify: \"" + folder.Path("bozuk.png") + "\" bir resim olarak okunamadı"},
        {{Code, "--key", Key.left(20)}, 1, "", "verify: \"" + Key.left(20) + "\" bir açık anahtar değil"},
        {{Code, "-k", Key}, 2, "", "kullanım: parvolenkista-tool verify"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const TProgramOutcome tool = RunProgramOutcome(PARVO_TOOL, QStringList{"verify"} + c.arguments);
        EXPECT_EQ(tool.ExitCode, c.exitCode);
        EXPECT_EQ(tool.Output.left(c.output.size()), c.output);
        EXPECT_EQ(tool.Errors.left(c.errors.size()), c.errors);
        EXPECT_EQ(tool.Output.isEmpty(), c.output.isEmpty()) << tool.Output.toStdString();
    }
}

}  // namespace
