// Student lists in Excel workbooks: one fixed layout of six columns, some
// of which join two fields of the student table.

#include "ExchangeSupport.h"
#include "main/LongCommand.h"
#include "main/fAnaForm.h"

#include "components/DateDir.h"
#include "components/LibTarvik.h"
#include "db/fGeneller.h"
#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/MessageDlg.h"
#include "platform/data/EDBQuery.h"
#include "platform/text/FormatSettings.h"
#include "platform/workbook/XLSWorkbook.h"

#include <QDir>
#include <QFileDialog>

#include <array>

namespace {

// One column of the list sheet: the heading written in row 1 and the width given to that column.
struct TListColumn {
    QString Heading;
    double Width;
};

// Entry n (from 0) is sheet column n+1, A to F. Export writes these headings in row 1, and import
// reads its fields by the same positions, with column 2 as the identity number.
const std::array<TListColumn, 6> ListColumns{{
    {QStringLiteral("Adı Soyadı"), 30},
    {QStringLiteral("KimlikNo"), 12},
    {QStringLiteral("BabaAdı"), 15},
    {QStringLiteral("AnneAdı"), 15},
    {QStringLiteral("DoğumYeri Tarihi"), 25},
    {QStringLiteral("EğitimAlanı/EğitimDalı"), 50},
}};

constexpr int HeadingBorderColor = 255;         // red
constexpr int HeadingFillColor = 15780518;      // light blue
constexpr int HorizontalAlignmentCenter = -4108;

// A cell's value as text, as a variant shows it.
QString CellText(const QVariant& value)
{
    // Doubles, dates and date-times go through the program's own text formats, and booleans become
    // "True" or "False". An empty variant gives an empty string, which is what the import's
    // end-of-list test relies on.
    switch (value.typeId()) {
    case QMetaType::Double:
        return FloatToStr(value.toDouble());
    case QMetaType::QDate:
        return DateToStr(FromQDate(value.toDate()));
    case QMetaType::QDateTime:
        return DateTimeToStr(FromQDateTime(value.toDateTime()));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// The text of the named field in the students' current record.
QString FieldText(const TDataSet& students, const QString& name) { return students.FieldByName(name).AsString(); }

// "08/08/1990" and "08-08-1990" read as "08.08.1990".
QString WithDateDots(QString date)
{
    // Only a text of exactly ten characters gets positions 2 and 5 replaced. For example,
    // "8/8/1990" has eight characters and is returned unchanged.
    if (date.size() == 10) {
        date[2] = u'.';
        date[5] = u'.';
    }
    return date;
}

// Lists are offered as "<data folder>_Liste.xls", in the data folder until
// the user has chosen a folder for them.
void SetUpListDialog(QFileDialog& dialog, const TDialogFilter& filter, const TDateDir& dateDir)
{
    // The filter's default extension goes after "_Liste", so the offered name matches the kind of
    // file the dialog filters for.
    SetDialogFilter(&dialog, filter, dateDir.DataPath());
    dialog.selectFile(dateDir.DataDir() + QStringLiteral("_Liste") + filter.DefExt);
}

}  // namespace

// The left button runs the import and the right button the export. ImportOrExport turns off the
// button and the picture control's automatic display while either runs.
void TAnaForm::BtnOgrenciAktarMouseDown(Qt::MouseButton button)
{
    ImportOrExport(BtnOgrenciAktar, button, &TAnaForm::ImportStudentList, &TAnaForm::ExportStudentList);
}

// The whole workbook is built before the save dialog opens, so a file name is asked for only after
// a complete pass.
void TAnaForm::ExportStudentList()
{
    if (!ConfirmDlg(this, QStringLiteral("Öğrenci listesi bir Excel dosyasına aktarılacak.\r\rDevam etmek istiyor musunuz?")))
        return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    SetUpListDialog(dialog, fGeneller::XlsFileFilter, *DateDir1);

    TXLSWorkbook workbook;
    TXLSWorksheet& sheet = workbook.Worksheets().Add();
    sheet.SetName(QStringLiteral("Öğrenci Listesi"));
    int rows = 0;
    {
        // The block ends busy's lifetime before the file dialog is shown.
        TLongCommand busy(*this, QStringLiteral("Öğrenci listesi hazırlanıyor"), QueryOgrenciler->RecordCount());
        busy.PumpNow();
        // A1:F1 spans exactly the six ListColumns headings.
        TXLSRange heading = sheet.Range(QStringLiteral("A1"), QStringLiteral("F1"));
        heading.Borders().SetColor(HeadingBorderColor);
        heading.Interior().SetColor(HeadingFillColor);
        heading.SetHorizontalAlignment(HorizontalAlignmentCenter);
        heading.Font().SetBold(true);
        for (int column = 1; column <= static_cast<int>(ListColumns.size()); ++column) {
            const TListColumn& entry = ListColumns[static_cast<std::size_t>(column - 1)];
            sheet.Cells(1, column).SetColumnWidth(entry.Width);
            sheet.Cells(1, column).SetValue(entry.Heading);
        }

        const TDataSet& students = *QueryOgrenciler;
        const bool whole = busy.Run([&] {
            for (QueryOgrenciler->First(); !QueryOgrenciler->Eof(); QueryOgrenciler->Next()) {
                busy.Step();
                // Row 1 holds the headings, so the student at count rows goes two rows lower. For
                // example, the first student (rows 0) goes to row 2.
                const int row = rows + 2;
                // trimmed() drops the joining space when one part is empty, so a student without a
                // surname gets "Ali", not "Ali ".
                sheet.Cells(row, 1).SetValue((FieldText(students, "Adi") + u' ' + FieldText(students, "Soyadi")).trimmed());
                // Raw values keep the field's own type in the cell instead of its text.
                sheet.Cells(row, 2).SetValue(students.FieldByName("KimlikNo").Value());
                sheet.Cells(row, 3).SetValue(students.FieldByName("BabaAdi").Value());
                sheet.Cells(row, 4).SetValue(students.FieldByName("AnneAdi").Value());
                sheet.Cells(row, 5).SetValue(
                    (FieldText(students, "DogumYeri") + u' ' + FieldText(students, "DogumTarihi")).trimmed());
                // trimmed() does not remove the slash, so a student with neither field still gets
                // "/".
                sheet.Cells(row, 6).SetValue(
                    (FieldText(students, "MeslekAlani") + u'/' + FieldText(students, "MeslekDali")).trimmed());
                ++rows;
            }
        });
        // The query is moved back to its first record whether the pass ended or was stopped.
        QueryOgrenciler->First();
        // A list cut short would pass for the whole one: it is not offered.
        if (!whole) {
            busy.Say(QStringLiteral("liste kaydedilmedi."));
            return;
        }
    }
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;
    workbook.SaveAs(chosen.first());
    ShowOutcome(FileSaved(chosen.first(), rows, QStringLiteral("öğrenci")));
    LibTarvik::ShellOpen(chosen.first());
}

void TAnaForm::ImportStudentList()
{
    if (!ConfirmDlg(this, QStringLiteral("Bir Excel dosyasının 1. sayfasındaki öğrenci listesi aktarılacak.\r"
                                         "DİKKAT: Kayıt yapısı aşağıdaki gibi (1.Satır = Başlıklar) olmalıdır:\r\r"
                                         "Adı Soyadı |KimlikNo |BabaAdı |AnneAdı |DoğumYeri Tarihi |EğitimAlanı/EğitimDalı\r"
                                         "Örnek KİŞİ |12345678 |BABA |ANNE |ORDU 08.08.1990 |Elektrik/Pano\r\r"
                                         "Devam etmek istiyor musunuz?")))
        return;
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    SetUpListDialog(dialog, fGeneller::ExcelFileFilter, *DateDir1);
    TXLSWorkbook workbook;
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;
    // Only a result of 1 counts as a readable workbook. Any other result ends the import before a
    // record is touched.
    if (workbook.Open(chosen.first()) != 1) {
        MessageDlg(this, QStringLiteral("Dikkat"),
                   QStringLiteral("\"%1\" bir Excel çalışma kitabı olarak okunamadı.\rHiçbir öğrenci aktarılmadı.")
                       .arg(QDir::toNativeSeparators(chosen.first())),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
        return;
    }
    // Index 1 is the first sheet, the one the confirmation message names.
    const TXLSWorksheet& sheet = workbook.Worksheets()[1];

    const auto cell = [&sheet](int row, int column) { return sheet.Cells(row, column).Value(); };
    const auto emptyKey = [&](int row) { return CellText(cell(row, 2)).isEmpty(); };
    // Up to two rows without an identity number are skipped; three end the list.
    const auto nextRow = [&](int row) {
        // From row 1: a key in row 2 gives 2. Keys missing in rows 2 and 3 but present in row 4
        // give 4. Keys missing in rows 2, 3 and 4 give 4, which emptyKey then ends.
        for (int step = 1; step <= 3; ++step) {
            if (!emptyKey(row + step))
                return row + step;
        }
        return row + 3;
    };
    // The first pass only counts the rows, to give the progress display its total. The second pass
    // walks the same rows.
    int listed = 0;
    for (int row = nextRow(1); !emptyKey(row); row = nextRow(row))
        ++listed;
    TLongCommand busy(*this, QStringLiteral("Öğrenci listesi aktarılıyor"), listed);
    busy.PumpNow();
    TDataSet& students = *QueryOgrenciler;
    TStoredStudents stored;
    // One commit for the whole list; a failing or stopped import still keeps
    // the rows before it.
    StoreStudentsTogether([&] {
        const TControlsPause quiet(students);  // the controls show the outcome once
        busy.Run([&] {
            for (int row = nextRow(1); !emptyKey(row); row = nextRow(row)) {
                busy.Step();
                // A student found by identity number is updated in place; otherwise a new record
                // is appended.
                const bool known = students.Locate(QStringLiteral("KimlikNo"), cell(row, 2));
                if (known)
                    students.Edit();
                else
                    students.Append();
                // The place names the sheet row, so a refused value can be found in the file.
                stored.Store(students, !known, QStringLiteral("Listenin %1. satırı").arg(row), [&] {
                    QString left;
                    QString right;
                    // The name cell is split at its last space: "Örnek KİŞİ" gives Adi "Örnek" and
                    // Soyadi "KİŞİ".
                    LibTarvik::SplitAtLastChar(CellText(cell(row, 1)), left, right, u' ', true);
                    students.FieldByName("Adi").SetAsString(left);
                    students.FieldByName("Soyadi").SetAsString(right);
                    students.FieldByName("KimlikNo").SetValue(cell(row, 2));
                    students.FieldByName("BabaAdi").SetAsString(CellText(cell(row, 3)));
                    students.FieldByName("AnneAdi").SetAsString(CellText(cell(row, 4)));
                    // "ORDU 08.08.1990" gives DogumYeri "ORDU" and the date "08.08.1990". Slashes
                    // or dashes in the date are turned into dots first.
                    LibTarvik::SplitAtLastChar(CellText(cell(row, 5)), left, right, u' ', false);
                    const QString date = WithDateDots(right);
                    students.FieldByName("DogumYeri").SetAsString(left);
                    // An empty date leaves DogumTarihi as it was: unchanged for an edited student,
                    // as appended for a new one.
                    if (!date.isEmpty())
                        students.FieldByName("DogumTarihi").SetValue(DateOf(StrToDate(date)));
                    // "Elektrik/Pano" gives MeslekAlani "Elektrik" and MeslekDali "Pano".
                    LibTarvik::SplitAtLastChar(CellText(cell(row, 6)), left, right, u'/', false);
                    students.FieldByName("MeslekAlani").SetAsString(left);
                    students.FieldByName("MeslekDali").SetAsString(right);
                    // Post runs inside Store, so a field that refuses its value cancels this
                    // record, and the error names the row.
                    students.Post();
                });
            }
        });
    });
    // The sentence gives the new and updated counts, plus any identity numbers that fail their
    // check.
    busy.Say(stored.Sentence());
}
