/*
 * Shows and edits a picture kept in a BLOB field through a field data link. DataChange drops the
 * cached picture, LoadPicture decodes the field with TGraphic::FromData or OnLoadUnknown, and
 * UpdateData writes picture_ back when the link asks. pictureLoaded_ separates a first load from a
 * user change, so PictureChanged calls Modified only once a picture is loaded. Clipboard and file
 * actions all end in PictureChanged, and painting places the image with TargetRect.
 */
#include "DBImages.h"

#include "platform/data/DataSource.h"
#include "platform/text/BoundedFile.h"
#include "platform/text/CodePage.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

namespace {

// Bitmap bytes go through GraphicFileData before decoding; JPEG and icon bytes are decoded as
// stored; any other kind gives a null image.
QImage ImageOf(const QByteArray& data, TGraphic::TKind kind)
{
    switch (kind) {
    case TGraphic::gkBitmap: return QImage::fromData(GraphicFileData(data), "BMP");
    case TGraphic::gkJpeg: return QImage::fromData(data, "JPG");
    case TGraphic::gkIcon: return QImage::fromData(data, "ICO");
    default: return {};
    }
}

// Encodes the image as BMP file bytes in memory, the form clipboard pictures and converted file
// pictures are stored in.
QByteArray BitmapBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

Exception NotAPicture(const QString& fileName)
{
    return Exception(QStringLiteral("\"%1\" programın gösterebileceği bir resim dosyası değil; resim değiştirilmedi.")
                         .arg(QFileInfo(fileName).fileName()));
}

}  // namespace

// Checks leading-byte signatures in a fixed order; two different prefixes both count as bitmap,
// and data matching none, empty data included, is gkNone.
TGraphic::TKind TGraphic::KindOf(const QByteArray& data)
{
    if (data.startsWith("BM"))
        return gkBitmap;
    if (data.startsWith(QByteArray("\x01\x00\x00", 3)))
        return gkBitmap;
    if (data.startsWith("\xFF\xD8"))
        return gkJpeg;
    if (data.startsWith("\xD7\xCD\xC6"))
        return gkMetafile;
    if (data.startsWith(QByteArray("\x00\x00\x01", 3)))
        return gkIcon;
    return gkNone;
}

QString TGraphic::Extension(TKind kind)
{
    switch (kind) {
    case gkIcon: return QStringLiteral(".ico");
    case gkBitmap: return QStringLiteral(".bmp");
    case gkMetafile: return QStringLiteral(".wmf");
    case gkJpeg: return QStringLiteral(".jpg");
    // Any other kind, gkOther and gkNone included, is saved with ".pic".
    default: return QStringLiteral(".pic");
    }
}

TDBImages::TDBImages(QWidget* parent) : QFrame(parent), dataLink_(new TFieldDataLink(this))
{
    resize(105, 105);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetBorderStyle(bsSingle);
    dataLink_->OnDataChange = [this] { DataChange(); };
    dataLink_->OnUpdateData = [this] { UpdateData(); };
}

void TDBImages::SetDataSource(TDataSource* source) { dataLink_->SetDataSource(source); }

void TDBImages::SetDataField(const QString& fieldName) { dataLink_->SetFieldName(fieldName); }

TField* TDBImages::Field() const { return dataLink_->Field(); }

bool TDBImages::ReadOnly() const { return dataLink_->ReadOnly(); }

void TDBImages::SetReadOnly(bool readOnly) { dataLink_->SetReadOnly(readOnly); }

void TDBImages::SetAutoDisplay(bool on)
{
    if (autoDisplay_ == on)
        return;
    autoDisplay_ = on;
    if (on)
        LoadPicture();
}

void TDBImages::SetBorderStyle(TBorderStyle style)
{
    setFrameStyle(style == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

void TDBImages::SetCenter(bool on)
{
    center_ = on;
    update();
}

void TDBImages::SetProportional(bool on)
{
    proportional_ = on;
    update();
}

void TDBImages::SetStretch(bool on)
{
    stretch_ = on;
    update();
}

void TDBImages::SetPicture(const TGraphic& picture)
{
    picture_ = picture;
    PictureChanged();
}

// Clearing pictureLoaded_ before LoadPicture makes the next SetPicture count as a load, not an
// edit, so moving to another record does not mark it modified.
void TDBImages::DataChange()
{
    picture_ = {};
    pictureLoaded_ = false;
    update();
    if (OnPictureChange)
        OnPictureChange();
    if (autoDisplay_)
        LoadPicture();
}

// The first picture after DataChange only sets pictureLoaded_; each later one calls Modified on
// the link.
void TDBImages::PictureChanged()
{
    if (pictureLoaded_)
        dataLink_->Modified();
    pictureLoaded_ = true;
    update();
    if (OnPictureChange)
        OnPictureChange();
}

TGraphic TGraphic::FromData(const QByteArray& data)
{
    const TKind kind = KindOf(data);
    if (kind == gkNone)
        return {};
    return {kind, data, ImageOf(data, kind)};
}

TGraphic TDBImages::GraphicOf(const QByteArray& data) const
{
    TGraphic graphic = TGraphic::FromData(data);
    // Unknown bytes go to OnLoadUnknown with their first six bytes as text through
    // CodePage::FromAnsi; an exception or null image leaves gkNone with no data, otherwise the
    // result is gkOther keeping the bytes.
    if (graphic.Kind == TGraphic::gkNone && OnLoadUnknown) {
        graphic.Data = data;
        try {
            graphic.Image = OnLoadUnknown(data, CodePage::FromAnsi(data.left(6)));
        } catch (...) {
            graphic.Image = {};  // a failing handler leaves the picture empty
        }
        graphic.Kind = graphic.Image.isNull() ? TGraphic::gkNone : TGraphic::gkOther;
        if (graphic.Kind == TGraphic::gkNone)
            graphic.Data.clear();
    }
    return graphic;
}

void TDBImages::LoadPicture()
{
    const TField* field = Field();
    // A missing, non-BLOB or null field shows as empty even if something was loaded before.
    if (!field || field->DataType() != TFieldType::ftBlob || field->IsNull()) {
        SetPicture({});
        return;
    }
    // A loaded picture is not reread, so a user's change survives repeated loads until DataChange
    // resets the flag.
    if (pictureLoaded_)
        return;
    const TGraphic graphic = GraphicOf(field->AsBytes());
    SetPicture(graphic.Empty() ? TGraphic{} : graphic);
}

void TDBImages::UpdateData()
{
    TField* field = Field();
    if (!field)
        return;
    try {
        if (picture_.Empty())
            field->Clear();
        else
            field->SetAsBytes(picture_.Data);
    } catch (const Exception&) {
        field->Clear();  // a picture that cannot be stored leaves the field empty
    }
}

// Edit is non-const on the link, hence the cast; false means the record cannot go into editing and
// callers drop the action.
bool TDBImages::CanEdit() const { return const_cast<TFieldDataLink*>(dataLink_)->Edit(); }

void TDBImages::CopyToClipboard() const
{
    if (!picture_.Image.isNull())
        QApplication::clipboard()->setImage(picture_.Image);
}

void TDBImages::CutToClipboard()
{
    if (picture_.Empty() || !CanEdit())
        return;
    CopyToClipboard();
    SetPicture({});
}

void TDBImages::PasteFromClipboard()
{
    if (!CanEdit())
        return;
    const QImage image = QApplication::clipboard()->image();
    // A clipboard without an image keeps the old picture, yet PictureChanged still runs and calls
    // Modified if a picture was loaded.
    if (!image.isNull())
        picture_ = {TGraphic::gkBitmap, BitmapBytes(image), image};
    PictureChanged();
}

void TDBImages::LoadFromFile(const QString& fileName)
{
    TField* field = Field();
    if (fileName.isEmpty() || !field || field->DataType() != TFieldType::ftBlob)
        return;
    // The file is read and checked before the record is touched: one that
    // cannot be read or shown leaves the stored picture as it was.
    QByteArray bytes;
    // SaveOriginal keeps the file's bytes once they are shown to decode; otherwise Qt decodes the
    // file and it is stored as a 32-bit RGB bitmap, without alpha.
    if (SaveOriginal) {
        bytes = ReadBoundedFile(fileName, MaxPictureFileBytes);
        if (GraphicOf(bytes).Image.isNull())
            throw NotAPicture(fileName);
    } else {
        const QImage image(fileName);
        if (image.isNull())
            throw NotAPicture(fileName);
        bytes = BitmapBytes(image.convertToFormat(QImage::Format_RGB32));
    }
    // If the record cannot be edited the file is dropped without an error; otherwise the field
    // gets the bytes directly, and picture_ itself is not set here.
    if (!dataLink_->Edit())
        return;
    field->SetAsBytes(bytes);
    PictureChanged();
}

bool TDBImages::SaveToFile(const QString& fileName) const
{
    if (fileName.isEmpty() || picture_.Empty())
        return false;
    const QFileInfo info(fileName);
    // The extension always follows the kind: "photo.png" holding a JPEG is written as "photo.jpg"
    // in the same folder.
    const QString target = info.path() + u'/' + info.completeBaseName() + TGraphic::Extension(picture_.Kind);
    const QByteArray bytes = GraphicFileData(picture_.Data);
    QFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Scales only when stretching or when a proportional picture is larger than the client;
// proportional fits the longer side first, then shrinks the other if it overflows. E.g. 400x200
// into 100x100: aspect 2, width 100, height 50, and centred it sits at (0, 25).
QRect TDBImages::TargetRect(QSize picture, QSize client, bool stretch, bool proportional, bool center)
{
    const int w = picture.width();
    const int h = picture.height();
    const int cw = client.width();
    const int ch = client.height();
    int width = w;
    int height = h;
    if (stretch || (proportional && (w > cw || h > ch))) {
        // Stretch without proportional, or a picture with a zero side, fills the client exactly.
        if (proportional && w > 0 && h > 0) {
            const double aspect = static_cast<double>(w) / h;
            if (w > h) {
                width = cw;
                height = static_cast<int>(cw / aspect);
                if (height > ch) {
                    height = ch;
                    width = static_cast<int>(ch * aspect);
                }
            } else {
                height = ch;
                width = static_cast<int>(ch * aspect);
                if (width > cw) {
                    width = cw;
                    height = static_cast<int>(cw / aspect);
                }
            }
        } else {
            width = cw;
            height = ch;
        }
    }
    QRect target(0, 0, width, height);
    // A picture larger than the client gets a negative offset when centred, so its middle shows.
    if (center)
        target.translate((cw - width) / 2, (ch - height) / 2);
    return target;
}

void TDBImages::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.fillRect(client, palette().color(QPalette::Base));
    // Drawing needs both a loaded picture and an image; a loaded empty picture leaves just the
    // background.
    if (pictureLoaded_ && !picture_.Image.isNull()) {
        const QRect target = TargetRect(picture_.Image.size(), client.size(), stretch_, proportional_, center_)
                                 .translated(client.topLeft());
        painter.drawImage(target, picture_.Image);
    } else if (!pictureLoaded_ || !picture_.Empty()) {
        // Not loaded yet, or a kind that cannot be drawn: the label in brackets.
        const TField* field = Field();
        const QString label = field ? field->DisplayLabel() : objectName();
        painter.drawText(client, Qt::AlignCenter, u'(' + label + u')');
    }
    if (hasFocus()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(client.adjusted(0, 0, -1, -1));
    }
}

void TDBImages::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The picture is loaded before the owner's handler runs, so OnDblClick already sees it.
    LoadPicture();
    QFrame::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick();
}

void TDBImages::keyPressEvent(QKeyEvent* event)
{
    QFrame::keyPressEvent(event);
    // Marked unaccepted so that only OnKeyPress can accept it and stop the built-in keys below.
    event->setAccepted(false);
    if (OnKeyPress)
        OnKeyPress(*event);
    if (event->isAccepted())
        return;
    // Alt and other modifiers are masked off, so Ctrl+Alt+C still copies.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int key = event->key();
    if ((modifiers == Qt::ControlModifier && key == Qt::Key_C) || (modifiers == Qt::ControlModifier && key == Qt::Key_Insert))
        CopyToClipboard();
    else if ((modifiers == Qt::ControlModifier && key == Qt::Key_V) || (modifiers == Qt::ShiftModifier && key == Qt::Key_Insert))
        PasteFromClipboard();
    else if ((modifiers == Qt::ControlModifier && key == Qt::Key_X) || (modifiers == Qt::ShiftModifier && key == Qt::Key_Delete))
        CutToClipboard();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        LoadPicture();
    else if (key == Qt::Key_Escape)
        dataLink_->Reset();
}

void TDBImages::focusInEvent(QFocusEvent* event)
{
    update();
    QFrame::focusInEvent(event);
}

void TDBImages::focusOutEvent(QFocusEvent* event)
{
    // Only an editing or inserting data set is posted; a failed post puts focus back and rethrows,
    // so the event does not reach QFrame.
    const TDataSetState state = dataLink_->DataSource() ? dataLink_->DataSource()->State() : TDataSetState::dsInactive;
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) {
        try {
            dataLink_->UpdateRecord();
        } catch (...) {
            setFocus();  // the picture stays where it can be put right
            throw;
        }
    }
    update();
    QFrame::focusOutEvent(event);
}
