// Certificates and lists: the template list of the report folder and the
// selection of the students that the output commands print.

#include "fAnaForm.h"
#include "LongCommand.h"

#include "components/DateDir.h"
#include "platform/report/ExportFormats.h"
#include "components/LibTarvik.h"
#include "db/fGeneller.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/MessageDlg.h"
#include "platform/data/EDBQuery.h"
#include "platform/engine/SqlLexer.h"
#include "platform/report/PageSink.h"
#include "platform/report/Report.h"
#include "platform/report/designer/Designer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// Each page the report makes is a step of the long command before it goes on.
class TPageSteps : public TfrxPageSink {
public:
    TPageSteps(TfrxPageSink& sink, TLongCommand& busy) : sink_(sink), busy_(busy) {}
    void AddPage(TfrxPreparedPage&& page) override
    {
        busy_.Step();
        sink_.AddPage(std::move(page));
    }
    void Finish() override { sink_.Finish(); }

private:
    TfrxPageSink& sink_;
    TLongCommand& busy_;
};

// The record numbers typed on the lists page: whole numbers separated by
// commas, blanks around them allowed.
QStringList RecordNumbers(const QString& text)
{
    QStringList numbers;
    for (const QString& piece : text.split(u',')) {
        bool whole = false;
        const qlonglong number = piece.trimmed().toLongLong(&whole);
        if (!whole)
            throw EConvertError(QStringLiteral("Öğrenci kayıt numaraları virgülle ayrılmış tam sayılar olmalıdır; "
                                               "\"%1\" bir tam sayı değil.")
                                    .arg(piece.trimmed()));
        numbers.append(QString::number(number));
    }
    return numbers;
}

const TDialogFilter JpegFilter{QStringLiteral("JPEG Dosyası"), QStringLiteral(".jpg"),
                               QStringLiteral("JPEG Dosyaları (*.jpg)|*.jpg"), 1, ReportExportKind};

// A refused template: stamped by another program, or by a newer version of this one.
// What the designer stamps new and saved templates with, as printing expects.
TfrxReportStamp ProgramStamp()
{
    return {fGeneller::ReportAuthor, static_cast<int>(fGeneller::PrgVerInt)};
}

bool Refused(const QString& author, int tag)
{
    return !fGeneller::AllReports && !author.isEmpty() && tag != 0
           && (author != fGeneller::ReportAuthor || static_cast<qint64>(tag) > static_cast<qint64>(fGeneller::PrgVerInt));
}

// A date-time as an expression that the template reads back as one.
QString DateTimeExpression(TDateTime value)
{
    const QDate date = DateOf(value);
    const int msec = SplitDateTime(value).MSecOfDay;
    return QStringLiteral("EncodeDateTime(%1, %2, %3, %4, %5, %6, %7)")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(msec / 3'600'000)
        .arg(msec / 60'000 % 60)
        .arg(msec / 1000 % 60)
        .arg(msec % 1000);
}

}  // namespace

void TAnaForm::ComboFormListDropDown()
{
    // The text stays, also when its template has gone from the folder.
    const QString text = ComboFormList->currentText();
    QStringList templates;
    LibTarvik::ListFiles(templates, fGeneller::PrgDataDir + QStringLiteral("*.fr3"), {}, true, false);
    ComboFormList->clear();
    ComboFormList->addItems(templates);
    ComboFormList->setCurrentIndex(ComboFormList->findText(text));
    ComboFormList->setEditText(text);
}

QString TAnaForm::ChosenTemplateFile() const
{
    const QString folder = QDir::toNativeSeparators(fGeneller::PrgDataDir);
    const QString name = ComboFormList->currentText();
    if (name.isEmpty())
        throw Exception(QStringLiteral("Liste çıktı formu seçilmemiş.\rÇıktı formları (*.fr3) \"%1\" klasöründe olmalıdır.").arg(folder));
    // A name with a folder in it would reach files outside the report folder.
    const QString file = fGeneller::PrgDataDir + name;
    if (name.contains(u'/') || name.contains(u'\\') || QFileInfo(file).isDir())
        throw Exception(QStringLiteral("\"%1\" bir çıktı formu adı değil.\rÇıktı formları \"%2\" klasöründeki dosyalardır.").arg(name, folder));
    // A new name typed without its extension names a template of the list, not a file beside it.
    if (QFileInfo(name).suffix().isEmpty() && !QFileInfo::exists(file))
        return file + QStringLiteral(".fr3");
    return file;
}

void TAnaForm::BtnReportsRefreshClick()
{
    ComboFormListDropDown();
    if (ComboFormList->currentText().isEmpty() && ComboFormList->count() > 0)
        ComboFormList->setCurrentIndex(0);
}

QString TAnaForm::ReportSelection() const
{
    QStringList parts;
    const std::pair<QString, QString> equal[] = {{QStringLiteral("OkulunAdi"), ComboOkullar->currentText()},
                                                 {QStringLiteral("MeslekAlani"), ComboAlanlar->currentText()},
                                                 {QStringLiteral("MeslekDali"), ComboDallar->currentText()}};
    for (const auto& [column, text] : equal) {
        if (!text.isEmpty())
            parts.append(QStringLiteral("(%1 = %2)").arg(column, QuoteSqlString(text)));
    }
    if (!EditKayitNo->text().isEmpty())
        parts.append(QStringLiteral("(KayitNo IN (%1))").arg(RecordNumbers(EditKayitNo->text()).join(QStringLiteral(", "))));
    return parts.join(QStringLiteral(" AND "));
}

void TAnaForm::PrepareReportQuery()
{
    for (TEDBQuery* query : {QueryOgrenciler, QueryResimler, QueryParametre}) {
        if (query->State() == TDataSetState::dsEdit || query->State() == TDataSetState::dsInsert)
            query->Post();
    }
    const QString selection = ReportSelection();
    QueryOgrenci->Close();
    QStringList sql{QStringLiteral("SELECT * FROM \"OgrenciBilgileri\"")};
    if (!selection.isEmpty())
        sql.append(QStringLiteral("WHERE ") + selection);
    sql.append(QStringLiteral("ORDER BY KayitNo"));  // certificates come out in record order on every backend
    QueryOgrenci->SetSQL(sql);
    QueryResim->Close();
}

void TAnaForm::LoadReport(const QString& fileName, const QString& reportName)
{
    frxReport1->LoadFromFile(fileName);
    frxReport1->SetFileName(fileName);
    TfrxReportOptions& options = frxReport1->ReportOptions();
    if (!reportName.isEmpty())
        options.Name = reportName;
    else if (options.Name.isEmpty())
        options.Name = QFileInfo(fileName).completeBaseName();
    if (!frxReport1->Pages().empty()) {
        int& tag = frxReport1->Pages().front().Tag;
        if (Refused(options.Author, tag)) {
            MessageDlg(this, QStringLiteral("Tamam"), QStringLiteral("Uygun olmayan rapor dosyası\r"), TMsgDlgType::mtCustom,
                       TMsgDlgBtn::mbOK);
            throw EAbort();
        }
        options.Author = fGeneller::ReportAuthor;
        tag = static_cast<int>(fGeneller::PrgVerInt);
    }
    SetReportVariables();
}

void TAnaForm::SetReportVariables()
{
    const auto text = [](const QString& value) { return LibTarvik::QuoteText(value, u'\''); };
    const auto number = [](qint64 value) { return QString::number(value); };
    TfrxVariables& variables = frxReport1->Variables();
    variables.AddItem(TfrxDesignCatalogue::ProgramCategory);
    const TField* paramNo = QueryParametre->Active() ? QueryParametre->FindField(QStringLiteral("KayitNo")) : nullptr;
    const std::pair<const char*, QString> values[] = {
        {"IslemTarihi", DateTimeExpression(DateDir1->Date())},
        {"IslemYili", number(DateDir1->Year())},
        {"IslemAyi", number(DateDir1->Month())},
        {"IslemGunu", number(DateDir1->Day())},
        {"ProgDir", text(fGeneller::ProgDir)},
        {"DataDir", text(DateDir1->DataPath())},
        {"YearDir", text(DateDir1->YearPath())},
        {"DataName", text(DateDir1->DataDir())},
        {"YearName", text(DateDir1->YearDir())},
        {"PrgDataDir", text(fGeneller::PrgDataDir)},
        {"ProgVerNo", text(fGeneller::PrgVersion)},
        {"ReportFile", text(frxReport1->FileName())},
        {"ParamNo", number(paramNo && !paramNo->IsNull() ? paramNo->AsInteger() : 0)},
    };
    for (const auto& [name, value] : values)
        variables.SetValue(QString::fromLatin1(name), value);
}

void TAnaForm::BtnBelgeBasimiClick()
{
    const QString file = ChosenTemplateFile();
    PrepareReportQuery();
    LoadReport(file, {});
    frxReport1->ExportFolder = DateDir1->DataPath();
    frxReport1->ShowReport(this);
}

void TAnaForm::BtnBelgeDuzenleClick()
{
    const QString file = ChosenTemplateFile();
    PrepareReportQuery();
    LoadReport(file, {});
    DesignReport(*frxReport1, ProgramStamp(), this);
    // A template the designer created joins the list, chosen.
    if (QFileInfo::exists(file)) {
        const QString name = QFileInfo(file).fileName();
        ComboFormListDropDown();
        ComboFormList->setCurrentIndex(ComboFormList->findText(name));
        ComboFormList->setEditText(name);
    }
}

void TAnaForm::DesignFromPreview(QWidget* preview)
{
    DesignReport(*frxReport1, ProgramStamp(), preview);
    // The preview prints what the designer saved, with the program's variables.
    LoadReport(frxReport1->FileName(), {});
}

void TAnaForm::BtnBelgeOutJPGClick()
{
    const QString file = ChosenTemplateFile();
    PrepareReportQuery();
    LoadReport(file, {});
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    SetDialogFilter(&dialog, JpegFilter, DateDir1->DataPath());
    dialog.selectFile(frxReport1->ReportOptions().Name + JpegFilter.DefExt);
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;
    TLongCommand busy(*this, QStringLiteral("Sayfalar JPEG dosyalarına yazılıyor"));
    TfrxJpegSink jpeg(chosen.first(), TfrxReport::JpegDpi);
    TPageSteps pages(jpeg, busy);
    // Stopped, the pages written stay, also a first page still held back.
    if (!busy.Run([&] { frxReport1->Export(pages); }))
        jpeg.Finish();
    busy.Say(QStringLiteral("%1 sayfa kaydedildi: %2").arg(jpeg.Files().size()).arg(chosen.first()));
}
