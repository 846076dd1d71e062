#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>

#include <functional>

class TDataSource;
class TField;
class TFieldDataLink;

// A picture of a BLOB field: its kind, its bytes in its own format and the
// image Qt could make of them (null for kinds Qt cannot draw, such as
// Windows metafiles).
struct TGraphic {
    enum TKind { gkNone, gkBitmap, gkJpeg, gkMetafile, gkIcon, gkOther };
    TKind Kind = gkNone;
    QByteArray Data;
    QImage Image;

    bool Empty() const { return Kind == gkNone; }
    // The kind told by the leading bytes; gkNone when unknown.
    static TKind KindOf(const QByteArray& data);
    // The picture stored bytes make, as the control shows it: the kind, the
    // bytes and the image (a bitmap read past the graphic-field header);
    // empty when the kind is unknown.
    static TGraphic FromData(const QByteArray& data);
    static QString Extension(TKind kind);  // ".bmp", ".jpg", ".wmf", ".ico", ".pic"
};

// Shows the picture held in a BLOB field of the current record and lets the
// user replace it: double click or Enter loads it, Ctrl+C/V/X (and
// Ctrl/Shift+Insert, Shift+Delete) go through the clipboard, Esc restores
// the stored picture. A field without a loaded picture shows its label in
// brackets; a picture Qt cannot draw shows that placeholder as well.
class TDBImages : public QFrame {
    Q_OBJECT

public:
    static inline const QString Version = QStringLiteral("4.2.4");
    // A photo file larger than this is refused unread (a scanned photo is
    // a few MB; a folder brought on a stick may hold anything).
    static constexpr qint64 MaxPictureFileBytes = qint64(64) << 20;
    enum TBorderStyle { bsNone, bsSingle };

    explicit TDBImages(QWidget* parent = nullptr);

    void SetDataSource(TDataSource* source);
    void SetDataField(const QString& fieldName);
    TField* Field() const;

    bool SaveOriginal = true;  // LoadFromFile keeps the file's bytes (else a bitmap of it)
    bool AutoDisplay() const { return autoDisplay_; }
    void SetAutoDisplay(bool on);
    void SetBorderStyle(TBorderStyle style);
    bool Center() const { return center_; }
    void SetCenter(bool on);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool on);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // Asked for pictures of unknown kind with the data and its first six
    // characters; a null image leaves the picture empty.
    std::function<QImage(const QByteArray& data, const QString& imgTypeStr)> OnLoadUnknown;

    // The owner's handlers: a double click after the picture was loaded, a
    // key before the control's own keys (setting it accepted stops those).
    std::function<void()> OnDblClick;
    std::function<void(QKeyEvent&)> OnKeyPress;
    // Told whenever the picture shown changes: loaded, emptied or replaced.
    std::function<void()> OnPictureChange;

    const TGraphic& Picture() const { return picture_; }
    void SetPicture(const TGraphic& picture);
    bool PictureLoaded() const { return pictureLoaded_; }

    void LoadPicture();
    void CopyToClipboard() const;
    void CutToClipboard();
    void PasteFromClipboard();
    // Raises, leaving the field as it was, for a file that cannot be read
    // or is no picture the control can show.
    void LoadFromFile(const QString& fileName);
    // Saves under the name with the extension of the picture's kind, as a
    // file of that kind (a bitmap without the graphic-field header).
    bool SaveToFile(const QString& fileName) const;

    // Where a picture of size `picture` goes in a client area of size `client`.
    static QRect TargetRect(QSize picture, QSize client, bool stretch, bool proportional, bool center);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DataChange();
    void UpdateData();
    void PictureChanged();
    // The picture the data make; empty for an unknown kind.
    TGraphic GraphicOf(const QByteArray& data) const;
    bool CanEdit() const;

    TFieldDataLink* dataLink_;
    TGraphic picture_;
    bool pictureLoaded_ = false;
    bool autoDisplay_ = true;
    bool center_ = true;
    bool proportional_ = true;
    bool stretch_ = false;
};
