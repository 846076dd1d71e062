/*
 * Checks the shipped report templates end to end: a fixture creates a fresh database with data
 * folder "2024" and its tables, the tests insert parameters and students through the engine
 * connection, and Render runs the support tool on the template and folder, then reduces the PDF to
 * its joined text, page count and JPEG image count. One test loads the student list into
 * TfrxReport directly and checks the outline, text fit at several resolutions and row heights.
 * Others cover RTF and Excel output chosen by extension, an empty student table, signing with a
 * program folder's key, and refusing a folder with no database.
 */
#include "TableDataSet.h"
#include "TestSupport.h"

#include "db/fEdbModule.h"
#include "db/fEdbTables.h"
#include "platform/report/PreparedPage.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"
#include "platform/workbook/XLSWorkbook.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <map>

namespace {

// One student's values; AddStudents binds each field to the OgrenciBilgileri column of the same
// name, and the tests look for the same values in the output.
struct TStudent {
    const char* adi;
    const char* soyadi;
    qlonglong kimlikNo;
    const char* babaAdi;
    const char* anneAdi;
    const char* dogumYeri;
    QDate dogumTarihi;
    QDate belgeTarihi;
    int belgeNo;
};

const TStudent Students[] = {
    {"Ayşe Çağla", "Öztürk", 12345678901, "Mehmet Ali", "Gülşen", "İzmir", {2001, 3, 9}, {2024, 6, 14}, 101},
    {"İsmail", "Işık", 23456789012, "Ömer", "Şükran", "Iğdır", {1999, 12, 31}, {2024, 6, 15}, 102},
    {"Şükrü", "Ilıca", 34567890123, "Ümit", "Çiçek", "Muğla", {2003, 1, 2}, {2024, 7, 1}, 103},
};
// Stored both in Parametreler and in each student's OkulunAdi, so a rendered certificate can show
// it more than once per page.
const QString School = QStringLiteral("Şehit Ömer Halisdemir Mesleki Eğitim Merkezi");

// A photo of its own for each student.
QByteArray Photo(int student)
{
    // The hue is student * 90 % 360, so students 1, 2 and 3 get hues 90, 180 and 270 and each
    // photo differs; student 4 would wrap round to 0.
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(student * 90 % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as JPEG at quality 80 into memory; the RTF test looks for Photo(i)'s hex in the
    // output, so it relies on this giving the same bytes on every call.
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// A local database of data folder "2024" with the program's tables, filled
// through the engine, printed by the support tool as support staff run it.
class ShippedTemplates : public ::testing::Test {
protected:
    // The order matters: the module opens on the temporary folder, the "2024" data folder is
    // created through it, and only then are the program's tables created in that folder, so every
    // test starts with empty tables.
    void SetUp() override
    {
        module_ = std::make_unique<TEdbModule>(folder_.Path(""));
        module_->DatabaseCreate(*module_->DBDataDir, QStringLiteral("2024"));
        fEdbTables::CreateDataTables(*module_->DBDataDir);
    }

    // Every insert goes through the data folder's own connection, the same folder Render hands to
    // the tool as folder_/2024.
    EngineConnection& Db() { return module_->DBDataDir->Connection(); }

    // Inserts exactly one Parametreler row; withPhotos is bound to BelgeResimli, which decides
    // whether the certificate prints photos even when photo rows exist.
    void AddParameters(bool withPhotos)
    {
        Db().Execute(QStringLiteral(
                         "INSERT INTO Parametreler (OkulunAdi, OkulunIli, OkulMuduru, MudurUnvani, EgitimMuduru, "
                         "EgtMdUnvani1, EgtMdUnvani2, ValininAdi, ValiUnvani1, ValiUnvani2, BelgeResimli) VALUES "
                         "(:Okul, 'Iğdır', 'Hüseyin Yılmaz', 'Okul Müdürü', 'Nur Çelik', 'İl Millî Eğitim', 'Müdürü', "
                         "'Ahmet Şen', 'Iğdır', 'Valisi', :Resimli)"),
                     {{QStringLiteral("Okul"), School}, {QStringLiteral("Resimli"), withPhotos}});
    }

    void AddStudents()
    {
        // i counts 1, 2, 3 in insertion order and gives each student the series "A-i", the photo
        // row KayitNo i and the image Photo(i), so the three stay paired.
        int i = 0;
        for (const TStudent& s : Students) {
            ++i;
            Db().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (KimlikNo, Adi, Soyadi, BabaAdi, AnneAdi, "
                                        "DogumYeri, DogumTarihi, OkulunAdi, BelgeSeriNo, BelgeTarihi, BelgeNo, "
                                        "MeslekAlani, MeslekDali) VALUES (:KimlikNo, :Adi, :Soyadi, :BabaAdi, "
                                        ":AnneAdi, :DogumYeri, :DogumTarihi, :Okul, :Seri, :BelgeTarihi, :BelgeNo, "
                                        "'Bilişim Teknolojileri', 'Web Programcılığı')"),
                         {{QStringLiteral("KimlikNo"), s.kimlikNo},
                          {QStringLiteral("Adi"), QString::fromUtf8(s.adi)},
                          {QStringLiteral("Soyadi"), QString::fromUtf8(s.soyadi)},
                          {QStringLiteral("BabaAdi"), QString::fromUtf8(s.babaAdi)},
                          {QStringLiteral("AnneAdi"), QString::fromUtf8(s.anneAdi)},
                          {QStringLiteral("DogumYeri"), QString::fromUtf8(s.dogumYeri)},
                          {QStringLiteral("DogumTarihi"), s.dogumTarihi},
                          {QStringLiteral("Okul"), School},
                          {QStringLiteral("Seri"), QStringLiteral("A-%1").arg(i)},
                          {QStringLiteral("BelgeTarihi"), s.belgeTarihi},
                          {QStringLiteral("BelgeNo"), s.belgeNo}});
            // Each student's photo row is written right after the student's row, inside the same
            // loop pass.
            Db().Execute(QStringLiteral("INSERT INTO OgrenciResimleri (KayitNo, Resim) VALUES (:KayitNo, :Resim)"),
                         {{QStringLiteral("KayitNo"), i}, {QStringLiteral("Resim"), Photo(i)}});
        }
    }

    // What a rendered PDF is reduced to, so tests compare text, page count and image count instead
    // of bytes.
    struct TPdf {
        QString text;  // blanks and line breaks as single blanks
        int pages;
        int jpegImages;
    };

    // Runs the support tool as "render <template> <data folder> <pdf>", then extracts the page
    // texts and lists the images.
    TPdf Render(const char* templateName)
    {
        const QString pdf = folder_.Path("out.pdf");
        // Removing the previous output first means the pages counted come from this run only,
        // which matters when one test renders twice.
        QFile::remove(pdf);
        const QString output =
            RunProgram(PARVO_TOOL, {"render", QDir(PARVO_TEMPLATES).filePath(QString::fromLatin1(templateName)),
                             folder_.Path("2024"), pdf});
        // One string per page; joining them with blanks lets a count span all pages, e.g. three
        // pages each showing a signature give a count of 3.
        const QStringList pages = PdfPageTexts(pdf);
        const QString images = RunProgram("pdfimages", {"-list", pdf});
        // pdfimages -list prints one line per image with its encoding; the word-bounded match
        // counts only lines whose encoding is jpeg.
        return {pages.join(u' '), int(pages.size()), int(images.count(QRegularExpression(QStringLiteral("\\bjpeg\\b"))))};
    }

    TestFolder folder_;
    std::unique_ptr<TEdbModule> module_;
};

// Formats as day.month.year with leading zeros, e.g. QDate(2001, 3, 9) gives "09.03.2001".
QString Date(QDate date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

TEST_F(ShippedTemplates, CertificateGivesAPagePerStudentWithDataSignaturesAndPhoto)
{
    // Both passes share one database: Parametreler is emptied before each pass so only one row
    // exists, while the students are added only in the first pass, so the second still has three
    // students but BelgeResimli off.
    for (const bool withPhotos : {true, false}) {
        SCOPED_TRACE(withPhotos ? "with photos" : "without photos");
        Db().Execute(QStringLiteral("DELETE FROM Parametreler"));
        AddParameters(withPhotos);
        if (withPhotos)
            AddStudents();
        const TPdf pdf = Render("Sertifika.fr3");
        // One certificate page per student.
        EXPECT_EQ(pdf.pages, 3);
        EXPECT_EQ(pdf.jpegImages, withPhotos ? 3 : 0);
        for (const char* signature : {"Hüseyin Yılmaz", "Okul Müdürü", "Nur Çelik", "İl Millî Eğitim Müdürü",
                                      "Ahmet Şen", "Iğdır Valisi", "MESLEKİ EĞİTİM SERTİFİKASI"})
            EXPECT_EQ(pdf.text.count(QString::fromUtf8(signature)), 3) << signature;
        // At least, not exactly, three: the school name comes from the parameters and again from
        // each student's OkulunAdi.
        EXPECT_GE(pdf.text.count(School), 3);
        for (const TStudent& s : Students) {
            // Given name as stored, surname upper-cased in the Turkish locale, e.g. "Ilıca" gives
            // "ILICA".
            const QString name = QString::fromUtf8(s.adi) + u' ' + QLocale(QLocale::Turkish).toUpper(QString::fromUtf8(s.soyadi));
            EXPECT_TRUE(pdf.text.contains(name)) << name.toStdString();
            for (const QString& value : {QString::number(s.kimlikNo), QString::fromUtf8(s.babaAdi),
                                         QString::fromUtf8(s.anneAdi),
                                         QString::fromUtf8(s.dogumYeri) + " / " + Date(s.dogumTarihi),
                                         Date(s.belgeTarihi), QString::number(s.belgeNo)})
                EXPECT_TRUE(pdf.text.contains(value)) << value.toStdString();
        }
        // Series numbers of the first and last student, "A-1" and "A-3", plus the field and branch
        // every student shares.
        for (const char* value : {"A-1", "A-3", "Bilişim Teknolojileri", "Web Programcılığı"})
            EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(value))) << value;
    }
}

TEST_F(ShippedTemplates, StudentListHasALinePerStudentAndPageNumbers)
{
    AddParameters(true);
    AddStudents();
    // All three students fit on one page, and the list prints no photos although BelgeResimli is
    // on and photo rows exist.
    const TPdf pdf = Render("OgrenciListesi.fr3");
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(pdf.jpegImages, 0);
    for (const char* heading : {"MEZUN ÖĞRENCİ LİSTESİ", "T.C. Kimlik No", "Adı Soyadı", "Sayfa 1 / 1"})
        EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(heading))) << heading;
    EXPECT_TRUE(pdf.text.contains(School));
    int line = 0;
    for (const TStudent& s : Students) {
        // Each line reads number, identity number, given name and surname separated by blanks,
        // e.g. "1 12345678901 Ayşe Çağla Öztürk"; the two-string arg fills %3 and %4 together.
        const QString row = QStringLiteral("%1 %2 %3 %4").arg(++line).arg(s.kimlikNo).arg(QString::fromUtf8(s.adi),
                                                                                         QString::fromUtf8(s.soyadi));
        EXPECT_TRUE(pdf.text.contains(row)) << row.toStdString();
        EXPECT_TRUE(pdf.text.contains(Date(s.belgeTarihi)));
    }
}

// Runs the student list in this process with hand-made tables instead of the tool, so the prepared
// pages, their outline and each drawn text item can be inspected directly.
TEST(ShippedTemplateCells, StudentListCellsHoldLongNamesWhole)
{
    using enum TFieldType;
    TableDataSet students(
        {{"KimlikNo", ftLargeint}, {"Adi", ftString, 30}, {"Soyadi", ftString, 30}, {"BabaAdi", ftString, 30},
         {"DogumYeri", ftString, 30}, {"DogumTarihi", ftDate}, {"MeslekAlani", ftString, 60},
         {"MeslekDali", ftString, 60}, {"BelgeNo", ftInteger}, {"BelgeTarihi", ftDate}, {"OkulunAdi", ftString, 80}},
        {{98765432109LL, QStringLiteral("Ayşe Çağla"), QStringLiteral("Karamanoğlu"), QStringLiteral("Mehmet Ali"),
          QStringLiteral("Afyonkarahisar"), QDate(2008, 12, 28), QStringLiteral("Elektrik-Elektronik Teknolojileri"),
          QStringLiteral("Elektrik Tesisatları ve Pano Montörlüğü"), 12345, QDate(2026, 6, 19), School},
         {12345678901LL, QStringLiteral("Şükrü"), QStringLiteral("Işık"), QStringLiteral("Ömer"),
          QStringLiteral("Iğdır"), QDate(2007, 1, 2), QStringLiteral("Tesisat Teknolojisi ve İklimlendirme"),
          QStringLiteral("Isıtma ve Doğal Gaz Tesisatı"), 7, QDate(2026, 6, 20), School},
         // longer than any cell holds in two lines: the row grows
         {23456789012LL, QStringLiteral("Mehmet Ali Can Berk"), QStringLiteral("Kahramanmaraşlıoğlu Yıldırımbeyazıt"),
          QStringLiteral("Abdurrahman Nureddin"), QStringLiteral("Afyonkarahisar Sandıklı"), QDate(2007, 3, 4),
          QStringLiteral("Elektrik-Elektronik Teknolojileri"),
          QStringLiteral("Yüksek Gerilim Hatları, Trafo Merkezleri ve Dağıtım Şebekeleri Bakım Onarımı"), 8,
          QDate(2026, 6, 21), School}});
    // Table2 holds the one parameter row the template reads the school and province from.
    TableDataSet parameters({{"OkulunAdi", ftString, 80}, {"OkulunIli", ftString, 30}},
                            {{School, QStringLiteral("Kahramanmaraş")}});
    TfrxReport report;
    report.LoadFromFile(QDir(PARVO_TEMPLATES).filePath("OgrenciListesi.fr3"));
    TfrxDBDataset table1(QStringLiteral("Table1"), &students, &report);
    TfrxDBDataset table2(QStringLiteral("Table2"), &parameters, &report);
    report.AddDataSet(&table1);
    report.AddDataSet(&table2);
    // PrepareReport must succeed and give at least one page before the pages can be inspected.
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_FALSE(report.PreparedPages().empty());
    EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').toStdString();

    // The preview's outline: the school, its fields, their students by name.
    std::vector<std::pair<int, QString>> outline;
    // Entries are collected from every prepared page in page order, as a preview would list them.
    for (const TfrxPreparedPage& page : report.PreparedPages())
        for (const TfrxOutlineEntry& entry : page.Outline)
            outline.emplace_back(entry.Level, entry.Text);
    // The data lists the second field between the two rows of the first, yet both first-field
    // students are expected under one entry, so the report must bring rows of a field together
    // before grouping.
    const std::vector<std::pair<int, QString>> expected{
        {0, School},
        {1, QStringLiteral("Elektrik-Elektronik Teknolojileri")},
        {2, QStringLiteral("Ayşe Çağla Karamanoğlu")},
        {2, QStringLiteral("Mehmet Ali Can Berk Kahramanmaraşlıoğlu Yıldırımbeyazıt")},
        {1, QStringLiteral("Tesisat Teknolojisi ve İklimlendirme")},
        {2, QStringLiteral("Şükrü Işık")}};
    EXPECT_EQ(outline, expected);

    // Laid out as the preview on a screen, the JPEG export and a printer or the PDF export lay it out.
    for (const double dpi : {96.0, 144.0, 300.0, 1200.0}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const double scale = dpi / 25.4;
        int texts = 0;
        for (const TfrxDrawItem& drawn : report.PreparedPages().front().Items) {
            const auto* item = std::get_if<TfrxTextItem>(&drawn);
            if (!item)
                continue;
            ++texts;
            // The painter's padding is removed from left and right only, so the room measured is
            // the width text really gets.
            const double padding = TfrxPagePainter::TextPadding * scale;
            const QRectF room =
                QRectF(item->Rect.topLeft() * scale, item->Rect.size() * scale).adjusted(padding, 0, -padding, 0);
            // Measuring with the painter's own font and flags at this scale gives the box the
            // drawn text needs; any height over the room means lines are cut at the bottom.
            const QRectF needed = QFontMetricsF(TfrxPagePainter::TextFont(item->Font, scale))
                                      .boundingRect(room, TfrxPagePainter::TextFlags(*item), item->Text);
            EXPECT_LE(needed.height(), room.height()) << item->Text.toStdString() << " is cut at the bottom";
            // Width is allowed one pixel of slack; height has none.
            EXPECT_LE(needed.width(), room.width() + 1) << item->Text.toStdString() << " is cut at the side";
        }
        // Guards against a page that lays out almost nothing and so passes the checks above
        // trivially.
        EXPECT_GT(texts, 20);
    }
    // The cells of a row stay one height: the third student's row has grown.
    std::map<double, std::vector<QRectF>> rows;
    // Only framed text items count as table cells; keyed by their top, cells of one row fall
    // together and the map orders rows down the page.
    for (const TfrxDrawItem& drawn : report.PreparedPages().front().Items)
        if (const auto* item = std::get_if<TfrxTextItem>(&drawn); item && item->Frame.Any())
            rows[item->Rect.top()].push_back(item->Rect);
    // One heading row and one row per student are expected.
    ASSERT_EQ(rows.size(), 4u);  // the headings and three students
    std::vector<double> heights;
    for (const auto& [top, cells] : rows) {
        // Nine framed cells per row, all one height.
        ASSERT_EQ(cells.size(), 9u);
        EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [&](const QRectF& cell) { return cell.height() == cells[0].height(); }));
        heights.push_back(cells[0].height());
    }
    // Heights are in millimetres: headings 9, students 8, except index 2, which in page order is
    // the long-named student printed after the other student of the same field.
    EXPECT_EQ(heights, (std::vector<double>{9, 8, heights[2], 8}));
    // Over 9.5 mm means that row really grew beyond both the heading and normal rows.
    EXPECT_GT(heights[2], 9.5);  // three lines of 8 pt
    // For a person to look at.
    EXPECT_EQ(report.ExportToPdf(QCoreApplication::applicationDirPath() + "/../student-list.pdf"), 1);
}

TEST_F(ShippedTemplates, ToolWritesRtfOrExcelByTheExtension)
{
    AddParameters(true);
    AddStudents();
    // Same command as Render, but the output's extension picks the format and nothing is extracted
    // from the PDF tools.
    const auto render = [&](const char* templateName, const QString& out) {
        RunProgram(PARVO_TOOL, {"render", QDir(PARVO_TEMPLATES).filePath(QString::fromLatin1(templateName)),
                                folder_.Path("2024"), folder_.Path(out)});
    };
    render("Sertifika.fr3", "out.rtf");
    const QByteArray rtf = folder_.Read("out.rtf");
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // Section breaks come between pages, so two of them mean three pages.
    EXPECT_EQ(rtf.count("\\sect\\sectd"), 2);  // three pages
    // Each student's JPEG photo as its own bytes.
    EXPECT_EQ(rtf.count("\\jpegblip"), 3);
    // Each photo's hex must occur exactly once, after a blank and before a closing brace, so the
    // RTF embeds every student's JPEG bytes unchanged.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(rtf.count(' ' + Photo(i).toHex() + '}'), 1) << i;

    render("OgrenciListesi.fr3", "out.xls");
    TXLSWorkbook workbook;
    ASSERT_EQ(workbook.Open(folder_.Path("out.xls")), 1);
    // The worksheet read is the one at index 1 of Worksheets().
    const TXLSWorksheet& sheet = workbook.Worksheets()[1];
    EXPECT_EQ(sheet.Cells(3, 3).Value(), "Adı Soyadı");  // under the school's name and the title
    // The school's and the field's headings over the rows, the field's count under them.
    EXPECT_EQ(sheet.Cells(4, 1).Value(), "Okul: " + School);
    EXPECT_EQ(sheet.Cells(5, 1).Value(), "Meslek Alanı: Bilişim Teknolojileri");
    // Row 5 holds the field heading, so students fill rows 6, 7 and 8 and column 1 holds row - 5,
    // i.e. 1, 2, 3, stored as numbers.
    int row = 5;
    for (const TStudent& s : Students) {
        ++row;
        EXPECT_EQ(sheet.Cells(row, 1).Value(), double(row - 5));
        EXPECT_EQ(sheet.Cells(row, 2).Value(), double(s.kimlikNo));
        EXPECT_EQ(sheet.Cells(row, 3).Value(), QString::fromUtf8(s.adi) + u' ' + QString::fromUtf8(s.soyadi));
    }
    // The totals sit 1, 2 and 3 rows under the last student, i.e. rows 9, 10 and 11 for three
    // students; their column is not fixed, so every value cell of the row is searched.
    for (const auto& [offset, text] : {std::pair{1, "Bilişim Teknolojileri alanında 3 öğrenci"},
                                        std::pair{2, "Okulda 3 öğrenci"}, std::pair{3, "Toplam 3 öğrenci"}}) {
        const auto cells = sheet.ValueCells();
        EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](const auto& cell) {
            return cell.Row == row + offset && sheet.Cells(cell.Row, cell.Col).Value() == QString::fromUtf8(text);
        })) << text;
    }
}

// Only parameters are added, so both templates run with an empty student table.
TEST_F(ShippedTemplates, NoStudentsStillGivesThePages)
{
    AddParameters(true);
    const struct {
        const char* name;
        const char* shows;
    } cases[] = {{"Sertifika.fr3", ""}, {"OgrenciListesi.fr3", "Sayfa 1 / 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPdf pdf = Render(c.name);
        EXPECT_EQ(pdf.pages, 1);
        EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(c.shows)));
    }
}

// The support tool signs certificates as the program does when it is given
// the installation's program folder; without it, it has no key to sign with.
TEST_F(ShippedTemplates, ToolSignsCertificatesWithTheGivenInstallationsKey)
{
    // A signed certificate must carry exactly one barcode whose code the tool verifies with the
    // public key of the same program folder.
    AddParameters(true);
    AddStudents();
    const QString certificate = QDir(PARVO_TEMPLATES).filePath("Sertifika.fr3");
    const QString pdf = folder_.Path("imzali.pdf");
    // An empty folder created here is what the tool is given as the program folder to sign with.
    ASSERT_TRUE(QDir().mkpath(folder_.Path("kurum")));
    const TProgramOutcome signedRun =
        RunProgramOutcome(PARVO_TOOL, {"render", certificate, folder_.Path("2024"), pdf, "--key", folder_.Path("kurum")});
    ASSERT_EQ(signedRun.ExitCode, 0) << signedRun.Errors.toStdString();
    // The signed run must not complain about VerificationCode, which the unsigned run below does.
    EXPECT_FALSE(signedRun.Errors.contains("VerificationCode")) << signedRun.Errors.toStdString();
    // Page 1 is rasterised at 300 dpi so the barcode can be read back from the picture.
    PdfPageToPng(pdf, 1, 300, folder_.Path("sayfa.png"));
    const QStringList codes = BarcodesInPicture(folder_.Path("sayfa.png"));
    ASSERT_EQ(codes.size(), 1);
    // The public key is printed by the tool for the same folder used to sign; its output is
    // trimmed before being passed on.
    const QString key = RunProgram(PARVO_TOOL, {"public-key", folder_.Path("kurum")}).trimmed();
    const TProgramOutcome verified = RunProgramOutcome(PARVO_TOOL, {"verify", codes.front(), "--key", key});
    EXPECT_EQ(verified.ExitCode, 0) << verified.Output.toStdString();
    EXPECT_TRUE(verified.Output.startsWith("GEÇERLİ:")) << verified.Output.toStdString();

    // Without --key the render still exits 0 but warns that the name "VerificationCode" is
    // unknown.
    const TProgramOutcome unsignedRun = RunProgramOutcome(PARVO_TOOL, {"render", certificate, folder_.Path("2024"), pdf});
    EXPECT_EQ(unsignedRun.ExitCode, 0);
    EXPECT_TRUE(unsignedRun.Errors.contains("bilinmeyen ad \"VerificationCode\"")) << unsignedRun.Errors.toStdString();
    // An unknown option makes the tool exit with 2 and print a usage line that names --key.
    const TProgramOutcome misspelt =
        RunProgramOutcome(PARVO_TOOL, {"render", certificate, folder_.Path("2024"), pdf, "--anahtar", folder_.Path("kurum")});
    EXPECT_EQ(misspelt.ExitCode, 2);
    EXPECT_TRUE(misspelt.Errors.contains("[--key <program-folder>]")) << misspelt.Errors.toStdString();
}

TEST_F(ShippedTemplates, ToolRefusesAFolderWithoutADatabase)
{
    // QProcess is used directly to read the exit code and standard error; the folder "yok" is
    // never created.
    QProcess process;
    process.start(PARVO_TOOL, {"render", QDir(PARVO_TEMPLATES).filePath("Sertifika.fr3"), folder_.Path("yok"),
                               folder_.Path("out.pdf")});
    // Up to 60 seconds are allowed for the tool to finish.
    ASSERT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("bir veritabanı klasörü değil"));
    // The refusal must come before any output file is written.
    EXPECT_FALSE(QFile::exists(folder_.Path("out.pdf")));
}

}  // namespace
