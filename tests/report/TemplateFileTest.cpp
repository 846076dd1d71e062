/*
 * Tests reading and writing report template files and the variable list: a template with every
 * object kind round-trips exactly, the shipped templates load without warnings and save byte for
 * byte, missing, damaged, oversized and non-regular files leave an empty report, unknown content
 * is reported with its line yet written back in place, objects round-trip as a fragment, and
 * TfrxVariables handles repeated categories, replacement and lookup. FullTemplate builds the
 * shared sample; several tests preload it into a report so they can prove a failed load empties
 * it.
 */
#include "TestSupport.h"

#include "platform/report/Report.h"
#include "platform/report/TemplateFile.h"
#include "platform/report/TemplateFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// A template with every kind of object and every attribute away from its default.
TfrxTemplate FullTemplate()
{
    TfrxTemplate report;
    report.ReportOptions = {QStringLiteral("Deneme"), QStringLiteral("Parvolenkista"), {}};
    // Added with a name only, the form the Variables tests below treat as a category.
    report.Variables.AddItem(QStringLiteral(" Program değişkenleri"));
    // The value contains a doubled quote, angle brackets, an ampersand and double quotes, all of
    // which must survive XML escaping on the round trip.
    report.Variables.AddItem(QStringLiteral("Okul"), QStringLiteral("'Ali''nin <okulu> & \"evi\"'"));
    TfrxReportPage page;
    page.Name = QStringLiteral("Sayfa1");
    // The same Tag the shipped templates carry, checked in the shipped-template test below.
    page.Tag = 65793;
    page.PaperSize = QStringLiteral("A5");
    page.PaperWidth = 148;
    page.PaperHeight = 210;
    page.Orientation = TfrxOrientation::poLandscape;
    page.LeftMargin = 12.5;
    page.TopMargin = 7;
    page.RightMargin = 0;
    page.BottomMargin = 20;

    TfrxBand data(TfrxBandKind::bkMasterData);
    data.Name = QStringLiteral("Veri");
    data.Height = 12.25;
    data.DataSetName = QStringLiteral("Table1");
    data.StartNewPage = true;
    auto memo = std::make_unique<TfrxMemoView>();
    memo->Name = QStringLiteral("Ad");
    memo->Left = 1.5;
    memo->Top = 2;
    memo->Width = 80;
    memo->Height = 6;
    memo->Visible = QStringLiteral("<Table1.\"Mezun\">");
    // The text holds a line break, a field reference and non-ASCII letters, so line endings and
    // encoding are round-tripped too.
    memo->Text = QStringLiteral("Satır 1\n[Table1.\"Adi\"] ğüşıöç");
    // Every flag of the font is set and its colour is not the default.
    memo->Font = {QStringLiteral("Times New Roman"), 11.5, true, true, true, QColor(0x12, 0x34, 0x56)};
    memo->HAlign = TfrxHAlign::haBlock;
    memo->VAlign = TfrxVAlign::vaBottom;
    memo->WordWrap = false;
    memo->Frame = {true, false, true, true, QColor(Qt::red), 0.5};
    memo->Fill = QColor(0xee, 0xee, 0xee);
    // HAlign, VAlign, WordWrap, Frame, Fill, StretchMode and Gradient are all set away from
    // defaults so each attribute is written and read.
    memo->StretchMode = TfrxStretchMode::smMaxHeight;
    memo->Gradient = {QColor(Qt::white), TfrxGradientDirection::gdHorizontal};
    data.Objects.push_back(std::move(memo));
    auto picture = std::make_unique<TfrxPictureView>();
    picture->Name = QStringLiteral("Resim");
    picture->Width = picture->Height = 30;
    picture->DataSet = QStringLiteral("Table3");
    picture->DataField = QStringLiteral("Resim");
    picture->FileName = QStringLiteral("logo.png");
    // All three picture flags are switched off at once.
    picture->Stretched = picture->KeepAspectRatio = picture->Center = false;
    picture->Frame.Top = true;
    data.Objects.push_back(std::move(picture));
    auto line = std::make_unique<TfrxLineView>();
    line->Name = QStringLiteral("Cizgi");
    line->Width = 100;
    line->Color = QColor(Qt::blue);
    line->LineWidth = 1;
    data.Objects.push_back(std::move(line));
    auto shape = std::make_unique<TfrxShapeView>();
    shape->Name = QStringLiteral("Kutu");
    shape->Width = shape->Height = 5;
    shape->Shape = TfrxShapeKind::skEllipse;
    shape->Fill = QColor(Qt::yellow);
    shape->Gradient.EndColor = QColor(Qt::red);
    data.Objects.push_back(std::move(shape));
    auto barcode = std::make_unique<TfrxBarcodeView>();
    barcode->Name = QStringLiteral("Kod");
    barcode->Width = 40;
    barcode->Height = 10;
    barcode->BarType = TfrxBarType::btCode128;
    barcode->Text = QStringLiteral("'No ' + Table1.\"BelgeNo\"");
    barcode->Color = QColor(Qt::darkBlue);
    // The barcode's fill is an invalid QColor, so transparency must round-trip as well.
    barcode->Fill = QColor();  // transparent
    data.Objects.push_back(std::move(barcode));
    auto checkBox = std::make_unique<TfrxCheckBoxView>();
    checkBox->Name = QStringLiteral("Resimli");
    checkBox->Left = 90;
    checkBox->Width = checkBox->Height = 4;
    checkBox->Expression = QStringLiteral("<Table1.\"Mezun\"> = 'E'");
    // Checked and unchecked styles are set to different values so a mix-up between them would
    // show.
    checkBox->CheckedStyle = TfrxCheckStyle::csCross;
    checkBox->UncheckedStyle = TfrxCheckStyle::csCheck;
    checkBox->Color = QColor(Qt::darkGreen);
    checkBox->Frame = {true, true, true, true, QColor(Qt::gray), 0.3};
    data.Objects.push_back(std::move(checkBox));
    auto rich = std::make_unique<TfrxRichTextView>();
    rich->Name = QStringLiteral("Zengin");
    rich->Width = 60;
    rich->Height = 10;
    // Rich text carries markup and an escaped "&lt;", which must come back as the same characters.
    rich->Text = QStringLiteral("Sayın <b>[Table1.\"Adi\"]</b> <font color=\"#c00000\" size=\"14\">&lt;</font>");
    rich->Font = {QStringLiteral("Times New Roman"), 12, false, true, false, QColor(Qt::darkGray)};
    rich->Frame.Bottom = true;
    rich->Fill = QColor(Qt::cyan);
    data.Objects.push_back(std::move(rich));
    data.OutlineText = QStringLiteral("<Table1.\"Adi\">");

    // Names the child band added further down with Name "Ek".
    data.Child = QStringLiteral("Ek");

    // Adds a report title and a page header of height 10; back() is then the page header, which
    // alone gets PrintOnFirstPage off.
    for (const TfrxBandKind kind : {TfrxBandKind::bkReportTitle, TfrxBandKind::bkPageHeader})
        page.Bands.emplace_back(kind).Height = 10;
    page.Bands.back().PrintOnFirstPage = false;
    TfrxBand& group = page.Bands.emplace_back(TfrxBandKind::bkGroupHeader);
    group.Height = 7;
    group.Condition = QStringLiteral("<Table1.\"Alan\">");
    group.StartNewPage = group.KeepTogether = group.ReprintOnNewPage = true;
    // The bands end up in the order title, page header, group header, master data, child, group
    // footer, page footer, summary.
    page.Bands.push_back(std::move(data));
    page.Bands.emplace_back(TfrxBandKind::bkChild).Name = QStringLiteral("Ek");
    page.Bands.emplace_back(TfrxBandKind::bkGroupFooter).Height = 7;
    for (const TfrxBandKind kind : {TfrxBandKind::bkPageFooter, TfrxBandKind::bkReportSummary})
        page.Bands.emplace_back(kind).Height = 8;
    // With the summary last, size() - 2 is the page footer, which gets PrintOnLastPage off.
    page.Bands[page.Bands.size() - 2].PrintOnLastPage = false;
    report.Pages.push_back(page);
    // A second page left entirely at defaults checks that defaults round-trip as well.
    report.Pages.push_back(TfrxReportPage{});
    using K = TfrxDialogControlKind;
    // One dialog page with a label, a date edit, an edit whose value has quotes and an ampersand,
    // a combo box whose items are separated by a line break, and a check box.
    report.DialogPages.push_back({QStringLiteral("Sorular"), QStringLiteral("Belge <bilgileri>"),
                                  {{K::dcLabel, {}, QStringLiteral("Belge tarihi?"), {}, {}, {}},
                                   {K::dcDateEdit, QStringLiteral("Tarih"), QStringLiteral("Tarih"), QStringLiteral("2026-06-05"), {}, {}},
                                   {K::dcEdit, QStringLiteral("Okul"), {}, QStringLiteral("'Ali' & \"Veli\""), {}, {}},
                                   {K::dcComboBox, QStringLiteral("Donem"), {}, QStringLiteral("Bahar"),
                                    QStringLiteral("Güz\nBahar"), {}},
                                   {K::dcCheckBox, QStringLiteral("Resimli"), {}, QStringLiteral("1"), {}, {}}},
                                  {}});
    return report;
}

TEST(TemplateFile, WritesAndReadsBackEveryAttribute)
{
    // Read must return an equal template with no warnings, and writing what was read must give the
    // same bytes, so writing depends only on the template's contents.
    const TfrxTemplate original = FullTemplate();
    const QByteArray written = TfrxTemplateFile::Write(original);
    QStringList warnings;
    const TfrxTemplate read = TfrxTemplateFile::Read(written, warnings);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(read == original);
    EXPECT_EQ(TfrxTemplateFile::Write(read), written);
}

TEST(TemplateFile, ShippedTemplatesLoadCleanAndSaveByteForByte)
{
    TestFolder folder;
    // Each shipped template must load without warnings, remember its file name, carry the expected
    // author and Tag on its one page, and save to exactly the text on disk.
    for (const char* name : {"Sertifika.fr3", "OgrenciListesi.fr3"}) {
        SCOPED_TRACE(name);
        const QString file = QDir(PARVO_TEMPLATES).filePath(QString::fromLatin1(name));
        TfrxReport report;
        report.LoadFromFile(file);
        EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').toStdString();
        EXPECT_EQ(report.FileName(), file);
        EXPECT_EQ(report.ReportOptions().Author, "Parvolenkista");
        ASSERT_EQ(report.Pages().size(), 1u);
        EXPECT_EQ(report.Pages()[0].Tag, 65793);
        report.SaveToFile(folder.Path("saved.fr3"));
        EXPECT_EQ(QString::fromUtf8(folder.Read("saved.fr3")), QString::fromUtf8(TestFolder::ReadFile(file)));
    }
}

// The report is filled first so the test can show that loading a missing file throws nothing yet
// clears pages and variables, keeps the file name and leaves nothing to prepare.
TEST(TemplateFile, MissingFileLeavesAnEmptyReport)
{
    TestFolder folder;
    TfrxReport report;
    report.Template() = FullTemplate();
    report.LoadFromFile(folder.Path("yok.fr3"));
    EXPECT_TRUE(report.Pages().empty());
    EXPECT_TRUE(report.Variables().Items().empty());
    EXPECT_EQ(report.FileName(), folder.Path("yok.fr3"));
    EXPECT_FALSE(report.PrepareReport());
}

TEST(TemplateFile, DamagedFilesThrowATurkishErrorAndLeaveTheReportEmpty)
{
    // Each case pairs file content with the part of the message it must produce: not a template at
    // all, an unknown version, malformed XML reported by line, and attribute values that are not
    // numbers, colours, frame sides, booleans or kinds the reader knows, including a comma decimal
    // and numbers out of range or not finite.
    const struct {
        const char* xml;
        const char* said;
    } cases[] = {
        {"", "bir rapor şablonu değil"},
        {"PK\x03\x04 binary", "bir rapor şablonu değil"},
        {"<Rapor Version=\"1\"/>", "bir rapor şablonu değil"},
        {"<TfrxReport Version=\"9\"/>", "bilinmeyen sürüm \"9\""},
        {"<TfrxReport Version=\"1\"><Page>", "satır 1"},
        {"<TfrxReport Version=\"1\"><Page Tag=\"x\"/></TfrxReport>", "\"Tag\" özelliği geçersiz: \"x\""},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"Detail\" Height=\"1\"/></Page></TfrxReport>",
         "\"Kind\" özelliği geçersiz"},
        {"<TfrxReport Version=\"1\"><Page><Band Height=\"1\"/></Page></TfrxReport>", "türü (Kind) yok"},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"MasterData\" Height=\"1\"><Memo Left=\"1,5\"/></Band></Page>"
         "</TfrxReport>",
         "\"Left\" özelliği geçersiz: \"1,5\""},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"MasterData\" Height=\"1\"><Memo Fill=\"kırmızı\"/></Band>"
         "</Page></TfrxReport>",
         "\"Fill\" özelliği geçersiz"},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"MasterData\" Height=\"1\"><Memo Frame=\"Left,Middle\"/>"
         "</Band></Page></TfrxReport>",
         "\"Frame\" özelliği geçersiz"},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"MasterData\" Height=\"1\" StartNewPage=\"yes\"/></Page>"
         "</TfrxReport>",
         "\"StartNewPage\" özelliği geçersiz"},
        // lengths and font sizes beyond any paper (or not finite) would overflow the drawing
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"GroupHeader\" Height=\"1\" KeepTogether=\"2\"/></Page>"
         "</TfrxReport>",
         "\"KeepTogether\" özelliği geçersiz: \"2\""},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"PageFooter\" Height=\"1\" PrintOnLastPage=\"no\"/></Page>"
         "</TfrxReport>",
         "\"PrintOnLastPage\" özelliği geçersiz"},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"MasterData\" Height=\"1\"><Memo StretchMode=\"Auto\"/>"
         "</Band></Page></TfrxReport>",
         "\"StretchMode\" özelliği geçersiz: \"Auto\""},
        {"<TfrxReport Version=\"1\"><Page PaperWidth=\"1e80\"/></TfrxReport>", "\"PaperWidth\" özelliği geçersiz: \"1e80\""},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"MasterData\" Height=\"1\"><Picture Width=\"-1000001\"/>"
         "</Band></Page></TfrxReport>",
         "\"Width\" özelliği geçersiz"},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"MasterData\" Height=\"1\"><Memo FontSize=\"inf\"/>"
         "</Band></Page></TfrxReport>",
         "\"FontSize\" özelliği geçersiz"},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"MasterData\" Height=\"nan\"/></Page></TfrxReport>",
         "\"Height\" özelliği geçersiz"},
        {"<TfrxReport Version=\"1\"><Page><Band Kind=\"MasterData\" Height=\"1\"><Barcode BarType=\"EAN13\"/>"
         "</Band></Page></TfrxReport>",
         "<Barcode> öğesinin \"BarType\" özelliği geçersiz: \"EAN13\""},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // Every case is written to the same file name, which the message must start with in
        // quotes.
        folder.Write("bozuk.fr3", c.xml);
        TfrxReport report;
        report.Template() = FullTemplate();
        // Only ETemplateError is caught; no exception at all is a failure, and any other type ends
        // the test with an error.
        try {
            report.LoadFromFile(folder.Path("bozuk.fr3"));
            ADD_FAILURE() << "no error";
        } catch (const ETemplateError& error) {
            EXPECT_TRUE(error.Message().startsWith("\"bozuk.fr3\": Rapor şablonu bozuk")) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.said))) << error.Message().toStdString();
        }
        // Whatever failed, the preloaded pages must be gone after the load.
        EXPECT_TRUE(report.Pages().empty());
    }
}

TEST(TemplateFile, AFileTooLargeOrNoFileIsRefusedUnread)
{
    TestFolder folder;
    QFile large(folder.Path("buyuk.fr3"));
    // Resizing an empty file one byte over MaxTemplateFileBytes makes it too large without writing
    // its data.
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(MaxTemplateFileBytes + 1));  // sparse
    large.close();
    // Opening a FIFO for reading with no writer blocks, so the load must refuse it as not a plain
    // file instead of reading it.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.Path("boru.fr3")).constData(), 0600), 0);
    for (const char* name : {"buyuk.fr3", "boru.fr3"}) {
        SCOPED_TRACE(name);
        TfrxReport report;
        report.Template() = FullTemplate();
        // Both files throw EFileError and still leave the preloaded report with no pages.
        EXPECT_THROW(report.LoadFromFile(folder.Path(name)), EFileError);
        EXPECT_TRUE(report.Pages().empty());
    }
}

TEST(TemplateFile, UnknownElementsAndAttributesAreNamedUnusedAndWrittenBackInPlace)
{
    // As the program writes files: known attributes in their order, defaults left out.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrxReport Version="1" Designer="x">
  <ReportOptions Name="R" Author="A" Password="gizli"/>
  <Script>Exec('rm -rf /')</Script>
  <Variables Sorted="1">
    <Variable Name="V" Value="1" Hint="h"/>
    <Note Text="n"/>
  </Variables>
  <Page Name="S" Tag="7" Columns="2">
    <Watermark Text="TASLAK">
      <!--not printed-->
      <Font Name="Arial" Size="40"/>
    </Watermark>
    <Band Kind="MasterData" Height="10" DataSet="Table1">
      <Memo Name="M" Rotation="90" Left="1" Top="2" Width="3" Height="4" Text="a"/>
      <Chart Name="B" Left="1" Top="2" Width="3" Height="4"/>
      <Line Name="L" Left="0" Top="0" Width="3" Height="0">
        <Arrow Kind="End"/>
      </Line>
    </Band>
  </Page>
</TfrxReport>
)";
    QStringList warnings;
    const TfrxTemplate report = TfrxTemplateFile::Read(xml, warnings);
    const QStringList expected{
        "Satır 2: <TfrxReport> öğesinin bilinmeyen \"Designer\" özelliği kullanılmadı",
        "Satır 3: <ReportOptions> öğesinin bilinmeyen \"Password\" özelliği kullanılmadı",
        "Satır 4: bilinmeyen <Script> öğesi kullanılmadı",
        "Satır 5: <Variables> öğesinin bilinmeyen \"Sorted\" özelliği kullanılmadı",
        "Satır 6: <Variable> öğesinin bilinmeyen \"Hint\" özelliği kullanılmadı",
        "Satır 7: bilinmeyen <Note> öğesi kullanılmadı",
        "Satır 9: <Page> öğesinin bilinmeyen \"Columns\" özelliği kullanılmadı",
        "Satır 10: bilinmeyen <Watermark> öğesi kullanılmadı",
        "Satır 15: <Memo> öğesinin bilinmeyen \"Rotation\" özelliği kullanılmadı",
        "Satır 16: bilinmeyen <Chart> öğesi kullanılmadı",
        "Satır 18: bilinmeyen <Arrow> öğesi kullanılmadı",
    };
    EXPECT_EQ(warnings, expected);
    // Only Memo and Line become objects, the unknown Chart does not, and known values such as Tag
    // 7 and the author are still read.
    ASSERT_EQ(report.Pages.size(), 1u);
    EXPECT_EQ(report.Pages[0].Tag, 7);
    ASSERT_EQ(report.Pages[0].Bands.size(), 1u);
    ASSERT_EQ(report.Pages[0].Bands[0].Objects.size(), 2u);
    EXPECT_EQ(report.Pages[0].Bands[0].Objects[0]->Name, "M");
    EXPECT_EQ(report.ReportOptions.Author, "A");
    // Writing must reproduce the input byte for byte, with unknown attributes and elements back in
    // their places.
    EXPECT_EQ(QString::fromUtf8(TfrxTemplateFile::Write(report)), QString::fromUtf8(xml));
}

TEST(TemplateFile, UnknownContentWithNamespacesAndEscapesReadsBackAsWritten)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrxReport Version="1" xmlns:x="urn:x" x:Made="1">
  <x:Note x:Kind="a&#13;&#9;b">satır&#13;sonu &lt;&amp;&gt; <x:Sub/> son</x:Note>
  <Page Name="S"/>
</TfrxReport>
)";
    QStringList warnings;
    // Three warnings are raised for the unknown namespaced content.
    const QByteArray written = TfrxTemplateFile::Write(TfrxTemplateFile::Read(xml, warnings));
    EXPECT_EQ(warnings.size(), 3);
    // The output is read and written a second time and must not change, while namespace
    // declaration, prefixed attribute and empty child keep their written form.
    const QByteArray again = TfrxTemplateFile::Write(TfrxTemplateFile::Read(written, warnings));
    EXPECT_EQ(QString::fromUtf8(again), QString::fromUtf8(written));
    EXPECT_TRUE(written.contains("xmlns:x=\"urn:x\" x:Made=\"1\""));
    EXPECT_TRUE(written.contains("<x:Sub/>"));
}

TEST(TemplateFile, ObjectsCopiedAsAFragmentReadBackEqual)
{
    const TfrxTemplate report = FullTemplate();
    // Objects of all bands on the first page, in band order.
    std::vector<const TfrxView*> views;
    for (const TfrxBand& band : report.Pages[0].Bands)
        for (const auto& object : band.Objects)
            views.push_back(object.get());
    ASSERT_GE(views.size(), 2u);
    QStringList warnings;
    // Written as a fragment and read back, each object must equal its source in the same position
    // with no warnings.
    const auto read = TfrxTemplateFile::ReadObjects(TfrxTemplateFile::WriteObjects(views), warnings);
    EXPECT_TRUE(warnings.isEmpty());
    ASSERT_EQ(read.size(), views.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_TRUE(read[i]->Equals(*views[i])) << i;
    // A whole template is not a fragment, so reading it as objects throws.
    EXPECT_THROW(TfrxTemplateFile::ReadObjects(TfrxTemplateFile::Write(report), warnings), ETemplateError);
}

TEST(Variables, ACategoryAddedAgainIsNotRepeated)
{
    // The main window adds its category on each load; a template saved with it holds it already.
    TfrxVariables variables;
    // Adding the same category again leaves one copy, so three items remain, not four, and the new
    // category comes after the variable.
    variables.AddItem(QStringLiteral(" Program değişkenleri"));
    variables.AddItem(QStringLiteral("A"), QStringLiteral("1"));
    variables.AddItem(QStringLiteral(" Program değişkenleri"));
    variables.AddItem(QStringLiteral(" Başka"));
    ASSERT_EQ(variables.Items().size(), 3u);
    EXPECT_EQ(variables.Items()[2].Name, " Başka");
}

TEST(Variables, CategoriesAreNoVariablesAndSetValueReplacesOrAppends)
{
    TfrxVariables variables;
    variables.AddItem(QStringLiteral(" Program değişkenleri"));
    // SetValue replaces the value of an existing name and appends a name it does not find, so
    // "Yil" is added third.
    variables.AddItem(QStringLiteral("Okul"), QStringLiteral("'A'"));
    variables.SetValue(QStringLiteral("Okul"), QStringLiteral("'B'"));
    variables.SetValue(QStringLiteral("Yil"), QStringLiteral("2024"));
    ASSERT_EQ(variables.Items().size(), 3u);
    EXPECT_TRUE(variables.Items()[0].IsCategory());
    // Find skips categories and matches names regardless of case, so "okul" finds "Okul".
    EXPECT_EQ(variables.Find(QStringLiteral(" Program değişkenleri")), nullptr);
    ASSERT_NE(variables.Find(QStringLiteral("okul")), nullptr);
    EXPECT_EQ(variables.Find(QStringLiteral("Okul"))->Value, "'B'");
    EXPECT_EQ(variables.Items()[2].Name, "Yil");
}

}  // namespace
