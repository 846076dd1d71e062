// Student photographs: the photos query's events, loading and saving one
// photo, and the bulk export and import named by the identity number.

#include "main/LongCommand.h"
#include "main/fAnaForm.h"

#include "components/DBImages.h"
#include "components/DateDir.h"
#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/MessageDlg.h"
#include "platform/data/EDBQuery.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace {

const TDialogFilter PhotoFilter{
    QStringLiteral("Yüklenecek Resim Dosyaları"), QStringLiteral("jpg"),
    QStringLiteral("Hepsi (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
                   "JPEG Image File (*.jpg)|*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
                   "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"),
    1, QStringLiteral("Photo")};

// The stem of a student's photo file in the data folder: the identity
// number as text; empty when there is none or when the text could name a
// file elsewhere.
QString PhotoFileStem(const TField& kimlikNo)
{
    const QString text = kimlikNo.AsString();
    if (text.isEmpty() || text == u"." || text == u".." || text.contains(u'/') || text.contains(u'\\'))
        return {};
    return text;
}

bool Confirmed(QWidget* parent, const QString& text)
{
    return MessageDlg(parent, QStringLiteral("Dikkat"), text, TMsgDlgType::mtConfirmation,
                      TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo)
           == TModalResult::mrYes;
}

}  // namespace

void TAnaForm::ConnectPhotos()
{
    // A photo changes with its student: the student goes into edit and
    // counts as changed, and storing it (also by moving on) stores the photo,
    // cancelling it drops the photo. A new student stays in insert; its
    // photo row gets the KayitNo when the student is stored.
    QueryResimler->BeforeEdit = QueryResimler->BeforeInsert = [this](TDataSet&) {
        if (QueryOgrenciler->State() == TDataSetState::dsBrowse)
            QueryOgrenciler->Edit();
        QueryOgrenciler->MarkModified();
    };
    QueryResimler->BeforePost = [this](TDataSet&) {
        TField& key = QueryResimler->FieldByName(QStringLiteral("KayitNo"));
        if (key.IsNull())
            key.SetValue(QueryOgrenciler->FieldByName(QStringLiteral("KayitNo")).Value());
    };
    // The size label follows the picture shown, also when the control loads
    // it late (automatic display switched back on after a long command).
    Resim->OnPictureChange = [this] { ShowPicInfo(); };
    Resim->OnDblClick = [this] { ResimDblClick(); };
    Resim->OnKeyPress = [this](QKeyEvent& event) {
        if (event.key() == Qt::Key_S && event.modifiers() == Qt::ControlModifier) {
            SaveShownPhoto();
            event.accept();
        }
    };
    BtnResimAktar->installEventFilter(this);
}

void TAnaForm::ShowPicInfo()
{
    const QSize size = Resim->Picture().Image.size();
    LabelPicInfo->setText(QStringLiteral("%1 x %2 Piksel").arg(std::max(size.width(), 0)).arg(std::max(size.height(), 0)));
}

QStringList TAnaForm::AskPhotoFiles(const QString& folder)
{
    QFileDialog dialog(this);
    SetDialogFilter(&dialog, PhotoFilter, folder);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return ExecuteFileDialog(dialog);
}

void TAnaForm::ResimDblClick()
{
    if (!QueryResimler->Active())
        return;
    const QStringList files = AskPhotoFiles(DateDir1->DataPath());
    if (files.isEmpty())
        return;
    Resim->LoadFromFile(files.first());
}

void TAnaForm::SaveShownPhoto()
{
    if (!QueryOgrenciler->Active())
        return;  // no data open: no student, no photo
    const QString stem = PhotoFileStem(QueryOgrenciler->FieldByName(QStringLiteral("KimlikNo")));
    if (Resim->Picture().Empty())
        ShowOutcome(QStringLiteral("Kaydedilecek resim yok."));
    else if (stem.isEmpty())
        ShowOutcome(QStringLiteral("Resim kaydedilmedi: dosya adı olacak T.C.Kimlik No yok."));
    else if (const QString file = DateDir1->DataPath() + stem + TGraphic::Extension(Resim->Picture().Kind);
             Resim->SaveToFile(file))
        ShowOutcome(QStringLiteral("Resim kaydedildi: %1").arg(QDir::toNativeSeparators(file)));
    else
        MessageDlg(this, QStringLiteral("Dikkat"), QStringLiteral("Resim \"%1\" dosyasına yazılamadı.").arg(QDir::toNativeSeparators(file)),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
}

QString TAnaForm::PhotoFileExt(const QByteArray& photo)
{
    const QByteArray start = photo.left(5);
    const std::pair<QByteArray, const char*> kinds[] = {
        {QByteArray("\xFF\xD8", 2), ".jpg"},     {QByteArray("\x42\x4D", 2), ".bmp"},
        {QByteArray("\x01\x00\x00", 3), ".bmp"}, {QByteArray("\xD7\xCD\xC6", 3), ".wmf"},
        {QByteArray("\x00\x00\x01", 3), ".ico"}, {QByteArray("\x2F\x31\x2E", 3), ".gif"},
        {QByteArray("\x00\x00\x02", 3), ".cur"},
    };
    for (const auto& [leading, extension] : kinds) {
        if (start.startsWith(leading))
            return QString::fromLatin1(extension);
    }
    return QStringLiteral(".pic");
}

void TAnaForm::ImportOrExport(QPushButton* command, Qt::MouseButton button, void (TAnaForm::*importer)(),
                              void (TAnaForm::*exporter)())
{
    // The picture control would load every photo the records pass. Both
    // come back also after an error, so that the command can be used again.
    command->setEnabled(false);
    Resim->SetAutoDisplay(false);
    const auto restore = qScopeGuard([&] {
        Resim->SetAutoDisplay(true);
        command->setEnabled(true);
    });
    if (button == Qt::LeftButton)
        (this->*importer)();
    else if (button == Qt::RightButton)
        (this->*exporter)();
}

void TAnaForm::BtnResimAktarMouseDown(Qt::MouseButton button)
{
    ImportOrExport(BtnResimAktar, button, &TAnaForm::ImportPhotos, &TAnaForm::ExportPhotos);
}

void TAnaForm::ExportPhotos()
{
    if (!Confirmed(this, QStringLiteral("Öğrenci resimleri datanın bulunduğu klasöre aktarılacak.\rDİKKAT: \"Kimlik No\" dosya "
                                        "ismi olarak kabul edilecektir.\r\rDevam etmek istiyor musunuz?")))
        return;
    TLongCommand busy(*this, QStringLiteral("Öğrenci resimleri kaydediliyor"), QueryOgrenciler->RecordCount());
    busy.PumpNow();
    int written = 0;
    busy.Run([&] {
        for (QueryOgrenciler->First(); !QueryOgrenciler->Eof(); QueryOgrenciler->Next()) {
            busy.Step();
            const TField& photo = QueryResimler->FieldByName(QStringLiteral("Resim"));
            if (!QueryResimler->Active() || QueryResimler->IsEmpty() || photo.IsNull())
                continue;
            const QString stem = PhotoFileStem(QueryOgrenciler->FieldByName(QStringLiteral("KimlikNo")));
            if (stem.isEmpty())
                continue;  // a student without an identity number has no file name
            const QByteArray stored = photo.AsBytes();
            const QByteArray bytes = GraphicFileData(stored);
            const QString name = DateDir1->DataPath() + stem + PhotoFileExt(stored);
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                throw EFileError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(name, file.errorString()));
            ++written;
        }
    });
    busy.Say(QStringLiteral("%1 resim dosyası kaydedildi: %2").arg(written).arg(DateDir1->DataPath()));
}

void TAnaForm::ImportPhotos()
{
    if (!Confirmed(this, QStringLiteral("Öğrenci resimleri program kayıtlarına aktarılacak.\rDİKKAT: Dosya ismi, \"Kimlik No\" "
                                        "olarak kabul edilecektir.\r\rDevam etmek istiyor musunuz?")))
        return;
    const QStringList files = AskPhotoFiles(DateDir1->DataPath());
    if (!files.isEmpty())
        ImportPhotoFiles(files);
}

void TAnaForm::ImportPhotoFiles(const QStringList& files)
{
    TLongCommand busy(*this, QStringLiteral("Öğrenci resimleri aktarılıyor"), files.size());
    busy.PumpNow();
    int imported = 0;
    int unknown = 0;
    busy.Run([&] {
        for (const QString& file : files) {
            busy.Step();
            bool ok = false;
            const qlonglong number = QFileInfo(file).completeBaseName().trimmed().toLongLong(&ok);
            if (!QueryOgrenciler->Locate(QStringLiteral("KimlikNo"), ok ? number : 0)) {
                ++unknown;
                continue;
            }
            // LoadFromFile puts the photo (and so the student) into edit only
            // once the file proved to be a picture.
            Resim->LoadFromFile(file);
            QueryResimler->Post();
            QueryOgrenciler->CheckBrowseMode();  // the student was opened for its photo only
            ++imported;
        }
    });
    busy.Say(unknown == 0 ? QStringLiteral("%1 resim aktarıldı").arg(imported)
                          : QStringLiteral("%1 resim aktarıldı, %2 dosyanın öğrencisi bulunamadı").arg(imported).arg(unknown));
}
