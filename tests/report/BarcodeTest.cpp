#include "SampleReports.h"
#include "TestSupport.h"

#include "platform/report/Barcode.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/RtfExport.h"
#include "platform/report/XlsExport.h"
#include "platform/workbook/XLSWorkbook.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QSet>

namespace {

// One barcode of Table1."Kod" per record, on a page of its own (100 x 60 mm,
// 5 mm margins), its place in the band given.
class Barcodes : public ::testing::Test {
protected:
    void Use(TfrxBarType type, const QStringList& texts, const QRectF& place)
    {
        std::vector<QVariantList> rows;
        for (const QString& text : texts)
            rows.push_back({text});
        data_ = std::make_unique<TableDataSet>(std::vector<TDataSet::TFieldDef>{{"Kod", TFieldType::ftString, 4000}},
                                               rows);
        table1_ = std::make_unique<TfrxDBDataset>(QStringLiteral("Table1"), data_.get());
        report_.AddDataSet(table1_.get());
        TfrxReportPage page = SmallPage(50, true);
        auto barcode = std::make_unique<TfrxBarcodeView>();
        barcode->Name = QStringLiteral("Kod");
        barcode->BarType = type;
        barcode->Text = QStringLiteral("Table1.\"Kod\"");
        barcode->Left = place.left();
        barcode->Top = place.top();
        barcode->Width = place.width();
        barcode->Height = place.height();
        page.Bands.front().Objects.clear();
        page.Bands.front().Objects.push_back(std::move(barcode));
        report_.Pages() = {page};
    }

    // The items of the first prepared page.
    const std::vector<TfrxDrawItem>& FirstPage()
    {
        EXPECT_TRUE(report_.PrepareReport());
        return report_.PreparedPages().front().Items;
    }

    TestFolder folder_;
    std::unique_ptr<TableDataSet> data_;
    std::unique_ptr<TfrxDBDataset> table1_;
    TfrxReport report_;
};

const QString LongText = QStringLiteral("PV1|101|A-1|14.06.2024|Ayşe Çağla ÖZTÜRK|8901|Şehit Ömer Halisdemir Mesleki "
                                        "Eğitim Merkezi|")
                         + QString(86, u'x');

// What a reader decodes from the PDF (vectors, drawn by pdftoppm at 300
// dpi) and from the JPEG export (the painter at 300 dpi) is the text.
TEST_F(Barcodes, ReadersDecodeTheTextFromThePdfAndThePaintedPage)
{
    const struct {
        TfrxBarType type;
        QString text;
        QRectF place;
    } cases[] = {
        {TfrxBarType::btQR, QStringLiteral("Iğdır Valisi: Ahmet Şen"), {10, 5, 30, 30}},
        {TfrxBarType::btQR, LongText, {10, 5, 30, 30}},
        {TfrxBarType::btCode128, QStringLiteral("PV-2024/0001"), {5, 10, 80, 15}},
        {TfrxBarType::btCode128, QStringLiteral("12345678"), {5, 10, 80, 15}},
        {TfrxBarType::btCode128, QStringLiteral("ab1234567cD"), {5, 10, 80, 15}},  // an odd run of digits
        {TfrxBarType::btCode128, QStringLiteral("x"), {5, 10, 80, 15}},
        {TfrxBarType::btCode128, QStringLiteral("Sekme\tA"), {5, 10, 80, 15}},  // a control character: code set A
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Use(c.type, {c.text}, c.place);
        const QString pdf = folder_.Path("kod.pdf");
        ASSERT_EQ(report_.ExportToPdf(pdf), 1);
        EXPECT_TRUE(report_.Warnings().isEmpty()) << report_.Warnings().join(u'\n').toStdString();
        // Vectors: the page holds no picture (the list is its two heading lines).
        EXPECT_EQ(RunProgram("pdfimages", {"-list", pdf}).count(u'\n'), 2);
        PdfPageToPng(pdf, 1, 300, folder_.Path("pdf.png"));
        EXPECT_EQ(BarcodesInPicture(folder_.Path("pdf.png")), QStringList{c.text}) << "PDF";
        const QStringList jpeg = report_.ExportToJpeg(folder_.Path("kod.jpg"), 300);
        ASSERT_EQ(jpeg.size(), 1);
        EXPECT_EQ(BarcodesInPicture(jpeg.front()), QStringList{c.text}) << "JPEG";
    }
}

// In mm on the page: QR modules are square and the symbol centred in its
// place with a quiet zone of 4 modules; Code 128 bars take the whole height
// after a quiet zone of 10 modules.
TEST_F(Barcodes, PreparedBarsLieInTheirPlace)
{
    Use(TfrxBarType::btQR, {QStringLiteral("Iğdır")}, {10, 5, 30, 20});
    auto barcode = std::get<TfrxBarcodeItem>(FirstPage().front());
    EXPECT_EQ(barcode.Rect, QRectF(15, 10, 30, 20));
    const int modules = TfrxBarcode::Encode(TfrxBarType::btQR, QStringLiteral("Iğdır")).Modules.width();
    EXPECT_EQ(modules, 21 + 8) << "version 1 and the quiet zone";
    const double module = 20.0 / modules;
    QRectF covered;
    for (const QRectF& bar : barcode.Bars) {
        // A run of dark modules, grown down over the rows with the same run.
        const double rows = bar.height() / module;
        EXPECT_NEAR(rows, std::round(rows), 1e-9);
        EXPECT_GE(std::round(rows), 1);
        covered |= bar;
    }
    // The finder patterns reach the symbol's corners: 20 + 4 modules from the left of the centred square.
    EXPECT_NEAR(covered.left(), 30 - 10 + 4 * module, 1e-9);
    EXPECT_NEAR(covered.top(), 10 + 4 * module, 1e-9);
    EXPECT_NEAR(covered.right(), 30 + 10 - 4 * module, 1e-9);
    EXPECT_NEAR(covered.bottom(), 30 - 4 * module, 1e-9);

    Use(TfrxBarType::btCode128, {QStringLiteral("x")}, {5, 10, 55, 8});
    barcode = std::get<TfrxBarcodeItem>(FirstPage().front());
    // Start B, "x", check symbol, stop (13 modules), quiet zones of 10.
    const double width = 55.0 / (3 * 11 + 13 + 20);
    ASSERT_FALSE(barcode.Bars.empty());
    for (const QRectF& bar : barcode.Bars) {
        EXPECT_EQ(bar.top(), 15);
        EXPECT_EQ(bar.height(), 8);
    }
    EXPECT_NEAR(barcode.Bars.front().left(), 10 + 10 * width, 1e-9);
    EXPECT_NEAR(barcode.Bars.back().right(), 65 - 10 * width, 1e-9);
}

// On a printer (or a picture) the bars' edges fall on whole device pixels:
// every pixel of the barcode is the bars' colour or the fill, none a blend.
TEST_F(Barcodes, PaintedBarsHaveSharpEdgesAtTheDevicesResolution)
{
    for (const TfrxBarType type : {TfrxBarType::btQR, TfrxBarType::btCode128}) {
        Use(type, {QStringLiteral("PV-2024/0001")}, {5, 5, 33.3, 21.7});
        ASSERT_TRUE(report_.PrepareReport());
        for (const double dpi : {300.0, 600.0, 96.0}) {
            SCOPED_TRACE(dpi);
            const double scale = dpi / 25.4;
            QImage page((report_.PageSize(0) * scale).toSize(), QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            report_.DrawPage(0, painter, scale);
            painter.end();
            QSet<QRgb> colours;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    colours.insert(page.pixel(x, y));
            EXPECT_EQ(colours, (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
        }
    }
}

// A text the code cannot carry prints why in the barcode's place, as a bad
// expression does in a memo, and is named once in the warnings.
TEST_F(Barcodes, TextsTheCodeCannotCarryShowWhyInItsPlace)
{
    const struct {
        TfrxBarType type;
        QString text;
        const char* said;
    } cases[] = {
        {TfrxBarType::btCode128, QStringLiteral("Öğrenci"), "Code 128 \"Ö\" karakterini taşıyamaz"},
        {TfrxBarType::btQR, QString(3000, u'ş'), "metin bir QR koduna sığmıyor (6000 bayt)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        Use(c.type, {c.text, c.text}, {5, 5, 40, 20});
        const auto& items = FirstPage();
        ASSERT_EQ(items.size(), 1u);
        const auto* text = std::get_if<TfrxTextItem>(&items.front());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Text, QString::fromUtf8(c.said));
        EXPECT_EQ(text->Rect, QRectF(10, 10, 40, 20));
        EXPECT_EQ(report_.Warnings(), QStringList{"Kod: " + QString::fromUtf8(c.said)});
    }
}

// The RTF export shows a barcode as a picture that a reader decodes; the
// Excel export keeps the text it carries in its cell.
TEST_F(Barcodes, ExportsWithoutVectorsKeepTheBarcode)
{
    Use(TfrxBarType::btQR, {QStringLiteral("A-1 / 101")}, {10, 5, 30, 30});
    TfrxRtfExport rtf(folder_.Path("kod.rtf"));
    ASSERT_EQ(report_.Export(rtf), 1);
    const QByteArray written = folder_.Read("kod.rtf");
    ASSERT_EQ(written.count("\\pngblip"), 1);
    const qsizetype start = written.indexOf(' ', written.indexOf("\\pngblip")) + 1;
    const QImage picture =
        QImage::fromData(QByteArray::fromHex(written.mid(start, written.indexOf('}', start) - start)), "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), qRound(30 / 25.4 * 300)) << "300 dpi";
    ASSERT_TRUE(picture.save(folder_.Path("rtf.png")));
    EXPECT_EQ(BarcodesInPicture(folder_.Path("rtf.png")), QStringList{"A-1 / 101"});

    TfrxXlsExport xls(folder_.Path("kod.xls"));
    report_.Export(xls);
    TXLSWorkbook workbook;
    ASSERT_EQ(workbook.Open(folder_.Path("kod.xls")), 1);
    EXPECT_EQ(workbook.Worksheets()[1].Cells(1, 1).Value(), "A-1 / 101");
}

}  // namespace
