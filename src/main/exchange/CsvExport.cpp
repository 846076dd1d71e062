// The students with their photographs as one delimited text file.

#include "ExchangeSupport.h"
#include "main/LongCommand.h"
#include "main/fAnaForm.h"

#include "components/DateDir.h"
#include "components/LibCoder.h"
#include "db/fGeneller.h"
#include "platform/controls/FileDialogFilter.h"
#include "platform/data/EDBQuery.h"
#include "platform/text/CodePage.h"
#include "platform/text/DelimitedText.h"

#include <QFileDialog>
#include <QSaveFile>

namespace {

// Columns whose bytes go into the file as Base64, so that it stays text.
bool IsBinaryKind(const TField& field)
{
    return field.DataType() == TFieldType::ftBlob || field.DataType() == TFieldType::ftMemo;
}

// The export file: each line goes out in the ANSI code page as soon as it
// is made, so that memory stays near one line; the file replaces an older
// one of its name only when committed.
class TCsvFile {
public:
    explicit TCsvFile(const QString& fileName) : file_(fileName)
    {
        if (!file_.open(QIODevice::WriteOnly))
            Fail();
    }
    void WriteLine(const QString& line)
    {
        const QByteArray bytes = CodePage::ToAnsi(line) + "\r\n";
        if (file_.write(bytes) != bytes.size())
            Fail();
    }
    void Commit()
    {
        if (!file_.commit())
            Fail();
    }

private:
    [[noreturn]] void Fail() const
    {
        throw EFileError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(file_.fileName(), file_.errorString()));
    }

    QSaveFile file_;
};

}  // namespace

void TAnaForm::AddFieldTexts(const TDataSet& query, int firstIndex, int lastIndex, QStringList& fields)
{
    for (int index = firstIndex; index <= lastIndex; ++index) {
        const TField& field = *query.Fields().at(static_cast<std::size_t>(index));
        if (field.IsNull())
            fields.append(QString());
        else if (IsBinaryKind(field))
            fields.append(QStringLiteral("b64:") + LibCoder::Base64Encode(field.AsBytes()));
        else
            fields.append(field.AsString());
    }
}

void TAnaForm::BtnSaveToFileClick()
{
    if (!QueryOgrenciler->Active())
        return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    SetDialogFilter(&dialog, fGeneller::CsvFileFilter, DateDir1->DataPath());
    dialog.selectFile(DateDir1->DataDir() + QStringLiteral(".csv"));
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;

    TCsvFile out(chosen.first());
    QStringList fields;
    TLongCommand busy(*this, QStringLiteral("Öğrenciler dosyaya yazılıyor"), QueryOgrenciler->RecordCount());
    busy.PumpNow();
    const auto fieldCount = [](const TDataSet& query) { return static_cast<int>(query.Fields().size()); };
    int written = 0;
    // Stopped, the file keeps the students written before.
    RunThenFinish(
        [&] {
            for (const auto& field : QueryOgrenciler->Fields())
                fields.append(field->FieldName());
            for (int index = 1; index < fieldCount(*QueryResimler); ++index)
                fields.append(QueryResimler->Fields().at(static_cast<std::size_t>(index))->FieldName());
            out.WriteLine(DelimitedText(fields, u';'));
            busy.Run([&] {
                for (QueryOgrenciler->First(); !QueryOgrenciler->Eof(); QueryOgrenciler->Next()) {
                    busy.Step();
                    fields.clear();
                    AddFieldTexts(*QueryOgrenciler, 0, fieldCount(*QueryOgrenciler) - 1, fields);
                    AddFieldTexts(*QueryResimler, 1, fieldCount(*QueryResimler) - 1, fields);
                    out.WriteLine(DelimitedText(fields, u';'));
                    ++written;
                }
            });
        },
        [&] { out.Commit(); });
    busy.Say(FileSaved(chosen.first(), written, QStringLiteral("öğrenci")));
}
