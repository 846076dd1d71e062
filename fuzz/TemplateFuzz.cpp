// Any bytes as a report template ("*.fr3"): the reader refuses them with
// ETemplateError or gives a template; that template writes, reads back and
// writes again byte for byte, and is printed as the program prints it: over
// a small data set "Table1", each prepared page drawn. The bytes are also
// pasted as the designer pastes objects from the clipboard.
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/TemplateFile.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Pages drawn per input: a template may prepare many, each costs the same.
constexpr int PagesDrawn = 3;
// The drawing's larger side in pixels, whatever the page size.
constexpr int ImageSide = 200;

// The folder the template "lies in": FileName pictures are looked up there.
QTemporaryDir* TemplateFolder = nullptr;

QByteArray BitmapBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Two students as the main window hands them to a certificate: texts, an
// identity number, a birth date and a photo (a bitmap behind the graphic
// field's 8-byte header in one record, none in the other).
void FillStudents(TClientDataSet& students)
{
    students.FieldDefs().Add(QStringLiteral("Adi"), TFieldType::ftString, 20);
    students.FieldDefs().Add(QStringLiteral("Soyadi"), TFieldType::ftString, 20);
    students.FieldDefs().Add(QStringLiteral("KimlikNo"), TFieldType::ftLargeint);
    students.FieldDefs().Add(QStringLiteral("DogumTarihi"), TFieldType::ftDate);
    students.FieldDefs().Add(QStringLiteral("Resim"), TFieldType::ftGraphic);
    students.CreateDataSet();
    QImage photo(6, 8, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QByteArray stored = QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8) + BitmapBytes(photo);
    const QVariantList records[] = {
        {QStringLiteral("Işıl"), QStringLiteral("Çiğdem"), qlonglong(12345678901), QDate(2001, 3, 9), stored},
        {QStringLiteral("Ali"), QStringLiteral("Öztürk"), qlonglong(98765432109), QDate(1999, 12, 31), QVariant()},
    };
    for (const QVariantList& record : records) {
        students.Append();
        for (qsizetype i = 0; i < record.size(); ++i)
            students.Fields()[std::size_t(i)]->SetValue(record[i]);
        students.Post();
    }
}

void DrawPages(const TfrxReport& report)
{
    for (int i = 0; i < std::min(report.PagesCount(), PagesDrawn); ++i) {
        const QSizeF size = report.PageSize(i);
        const double longer = std::max(size.width(), size.height());
        const double scale = longer > 0 && longer < 1e6 ? ImageSide / longer : 1;
        QImage image(ImageSide, ImageSide, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        report.DrawPage(i, painter, scale);
    }
}

// The same bytes as objects on the clipboard, pasted in the designer: refused
// with ETemplateError, or objects that copy and paste again as they were.
void PasteObjects(const QByteArray& bytes)
{
    QStringList warnings;
    std::vector<std::unique_ptr<TfrxView>> pasted;
    try {
        pasted = TfrxTemplateFile::ReadObjects(bytes, warnings);
    } catch (const ETemplateError&) {
        return;
    }
    std::vector<const TfrxView*> views;
    for (const auto& view : pasted)
        views.push_back(view.get());
    const QByteArray copied = TfrxTemplateFile::WriteObjects(views);
    std::vector<const TfrxView*> again;
    const auto repasted = TfrxTemplateFile::ReadObjects(copied, warnings);
    for (const auto& view : repasted)
        again.push_back(view.get());
    if (TfrxTemplateFile::WriteObjects(again) != copied)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    TemplateFolder = new QTemporaryDir;
    // A picture the corpus's templates name by FileName.
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    logo.save(TemplateFolder->filePath(QStringLiteral("logo.bmp")), "BMP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList warnings;
    PasteObjects(bytes);
    TfrxTemplate read;
    try {
        read = TfrxTemplateFile::Read(bytes, warnings);
    } catch (const ETemplateError&) {
        return 0;  // refused with a message: what a bad template must come to
    }
    // What the program writes it reads back (anything thrown here is a
    // finding) and writes again unchanged.
    const QByteArray written = TfrxTemplateFile::Write(read);
    const TfrxTemplate again = TfrxTemplateFile::Read(written, warnings);
    if (TfrxTemplateFile::Write(again) != written)
        std::abort();

    TClientDataSet students;
    FillStudents(students);
    TfrxDBDataset table(QStringLiteral("Table1"), &students);
    TfrxReport report;
    report.SetFileName(TemplateFolder->filePath(QStringLiteral("fuzz.fr3")));
    report.Template() = read;
    report.AddDataSet(&table);
    report.PrepareReport();
    DrawPages(report);
    return 0;
}
