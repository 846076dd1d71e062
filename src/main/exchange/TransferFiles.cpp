// Transfer files: every student with its photograph in a client data set
// packet, and the merge of such a file by the identity number.

#include "ExchangeSupport.h"
#include "main/LongCommand.h"
#include "main/fAnaForm.h"

#include "components/DBImages.h"
#include "components/DateDir.h"
#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "platform/controls/FileDialogFilter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacketReader.h"
#include "platform/data/EDBQuery.h"

#include <QFile>
#include <QFileDialog>

namespace {

const QString PhotoField = QStringLiteral("Resim");

// Both sides copy values by position, so a file is merged only when its
// fields are the students' columns followed by the photo.
void CheckTransferLayout(const TDataSet& packet, const TDataSet& students)
{
    const auto& fields = packet.Fields();
    const auto& columns = students.Fields();
    bool matches = fields.size() == columns.size() + 1
                   && fields.back()->FieldName().compare(PhotoField, Qt::CaseInsensitive) == 0;
    for (std::size_t index = 0; matches && index < columns.size(); ++index)
        matches = fields[index]->FieldName().compare(columns[index]->FieldName(), Qt::CaseInsensitive) == 0;
    if (!matches)
        throw EDatabaseError(QStringLiteral("Dosyanın alanları öğrenci kayıtlarına uymuyor; birleştirilecek bir öğrenci "
                                            "transfer dosyası değil."));
}

// The picture control would decode every photo the records pass; it shows
// the current one again when the work ends, also after an error.
class TPicturePause {
public:
    explicit TPicturePause(TDBImages& picture) : picture_(picture) { picture_.SetAutoDisplay(false); }
    ~TPicturePause() { picture_.SetAutoDisplay(true); }
    TPicturePause(const TPicturePause&) = delete;
    TPicturePause& operator=(const TPicturePause&) = delete;

private:
    TDBImages& picture_;
};

}  // namespace

void TAnaForm::BtnDataGonderClick()
{
    if (!QueryOgrenciler->Active())
        return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    SetDialogFilter(&dialog, fGeneller::CdsFileFilter, DateDir1->DataPath());
    dialog.selectFile(DateDir1->DataDir() + QStringLiteral(".cds"));
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;

    TLongCommand busy(*this, QStringLiteral("Öğrenciler transfer dosyasına yazılıyor"), QueryOgrenciler->RecordCount());
    const TPicturePause pause(*Resim);
    TClientDataSet packet;
    int written = 0;
    // Stopped, the file keeps the students written before.
    RunThenFinish(
        [&] {
            packet.FieldDefs().Assign(*QueryOgrenciler);
            packet.FieldDefs().Add(PhotoField, TFieldType::ftBlob, 0, false);
            packet.CreateDataSet();
            const std::size_t photoIndex = packet.Fields().size() - 1;
            const TControlsPause quiet(*QueryOgrenciler);
            busy.Run([&] {
                for (QueryOgrenciler->First(); !QueryOgrenciler->Eof(); QueryOgrenciler->Next()) {
                    busy.Step();
                    packet.Append();
                    for (std::size_t index = 0; index < photoIndex; ++index)
                        packet.Fields()[index]->SetValue(QueryOgrenciler->Fields()[index]->Value());
                    packet.Fields()[photoIndex]->SetValue(QueryResimler->FieldByName(PhotoField).Value());
                    packet.Post();
                    ++written;
                }
            });
        },
        [&] {
            packet.SaveToFile(chosen.first(), fEdbModule::UseUniCharSet ? TPacketStrings::Unicode : TPacketStrings::Ansi);
            packet.Close();
        });
    busy.Say(FileSaved(chosen.first(), written, QStringLiteral("öğrenci")));
}

void TAnaForm::BtnDataAktarClick()
{
    if (!QueryOgrenciler->Active())
        return;
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    SetDialogFilter(&dialog, fGeneller::CdsOpenFilter, DateDir1->DataPath());
    dialog.selectFile(DateDir1->DataDir() + QStringLiteral(".cds"));
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;

    const TPicturePause pause(*Resim);
    QFile file(chosen.first());
    TDataPacketReader::Open(file);
    TDataPacketStream records(file, chosen.first());
    // The data set holds the record being merged alone, so memory stays
    // near one record whatever the file holds.
    TClientDataSet packet;
    packet.OpenPacketHeader(records.Header());
    CheckTransferLayout(packet, *QueryOgrenciler);
    TLongCommand busy(*this, QStringLiteral("Transfer dosyası denetleniyor"), records.RecordCount());
    TStoredStudents stored;
    // A damaged file is refused before any student is stored.
    if (busy.Run([&] { records.Check([&] { busy.Step(); }); })) {
        busy.SetWork(QStringLiteral("Öğrenciler aktarılıyor"), records.RecordCount());
        const std::size_t photoIndex = packet.Fields().size() - 1;
        TField& belgeNo = QueryOgrenciler->FieldByName(QStringLiteral("BelgeNo"));
        // One commit for the whole file; a failing or stopped merge still
        // keeps the students before it.
        StoreStudentsTogether([&] {
            const TControlsPause quiet(*QueryOgrenciler);
            busy.Run([&] {
                int record = 0;
                for (TPacketRow row; records.Next(row);) {
                    busy.Step();
                    ++record;
                    packet.ShowPacketRow(std::move(row));
                    const bool known = QueryOgrenciler->Locate(QStringLiteral("KimlikNo"),
                                                               packet.FieldByName(QStringLiteral("KimlikNo")).AsLargeInt());
                    if (known)
                        QueryOgrenciler->Edit();
                    else
                        QueryOgrenciler->Append();
                    stored.Store(*QueryOgrenciler, !known, QStringLiteral("Dosyanın %1. kaydı").arg(record), [&] {
                        // The local certificate number stays; KayitNo is the database's own.
                        const QVariant localBelgeNo = belgeNo.Value();
                        for (std::size_t index = 1; index < photoIndex; ++index)
                            QueryOgrenciler->Fields()[index]->SetValue(packet.Fields()[index]->Value());
                        belgeNo.SetValue(localBelgeNo);
                        QueryOgrenciler->Post();
                        QueryResimler->Edit();
                        QueryResimler->FieldByName(PhotoField).SetValue(packet.Fields()[photoIndex]->Value());
                        QueryResimler->Post();
                        // Editing the photo put the student back into edit (so that a
                        // photo the user picks is stored with its student): nothing of
                        // the student is changed.
                        QueryOgrenciler->CheckBrowseMode();
                    });
                }
            });
        });
    }
    busy.Say(stored.Sentence());
}
