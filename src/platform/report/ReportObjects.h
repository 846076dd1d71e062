#pragma once

#include "ForeignContent.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

// The objects of a report template. Positions and sizes are millimetres;
// an object's position is relative to the top left corner of its band.

enum class TfrxHAlign { haLeft, haCenter, haRight, haBlock };
enum class TfrxVAlign { vaTop, vaCenter, vaBottom };

struct TfrxFont {
    QString Name = QStringLiteral("Arial");
    double Size = 10;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor Color = Qt::black;

    bool operator==(const TfrxFont&) const = default;
};

// Lines drawn along the edges of an object.
struct TfrxFrame {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    QColor Color = Qt::black;
    double Width = 0.2;  // mm

    bool Any() const { return Left || Top || Right || Bottom; }
    bool operator==(const TfrxFrame&) const = default;
};

// A fill that runs from the object's Fill colour to EndColor: left to right
// (horizontal) or top to bottom (vertical). Without an end colour the fill
// is plain.
enum class TfrxGradientDirection { gdVertical, gdHorizontal };

struct TfrxGradient {
    QColor EndColor;  // invalid: no gradient
    TfrxGradientDirection Direction = TfrxGradientDirection::gdVertical;

    bool Any() const { return EndColor.isValid(); }
    bool operator==(const TfrxGradient&) const = default;
};

enum class TfrxViewKind { vkMemo, vkPicture, vkLine, vkShape, vkBarcode, vkCheckBox, vkRichText };

class TfrxView {
public:
    virtual ~TfrxView() = default;
    virtual TfrxViewKind Kind() const = 0;
    virtual std::unique_ptr<TfrxView> Clone() const = 0;
    virtual bool Equals(const TfrxView& other) const = 0;

    QString Name;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    // An expression; the object is left out where it is false. Empty: always shown.
    QString Visible;
    TfrxForeign Foreign;

protected:
    bool SameBase(const TfrxView& other) const;
};

template <typename TDerived, TfrxViewKind kind>
class TfrxViewOf : public TfrxView {
public:
    static constexpr TfrxViewKind StaticKind = kind;
    TfrxViewKind Kind() const override { return kind; }
    std::unique_ptr<TfrxView> Clone() const override
    {
        return std::make_unique<TDerived>(static_cast<const TDerived&>(*this));
    }
    bool Equals(const TfrxView& other) const override
    {
        return other.Kind() == kind && SameBase(other)
               && static_cast<const TDerived&>(*this).SameOwn(static_cast<const TDerived&>(other));
    }
};

// How a memo's height follows its text: smNone keeps the designed height
// (text that does not fit is cut), smGrow grows it to fit the wrapped text,
// smMaxHeight grows it so too and further down to the band's grown bottom
// (the cells of a table row stay as tall as the row).
enum class TfrxStretchMode { smNone, smGrow, smMaxHeight };

// Text with [expressions] inside.
class TfrxMemoView : public TfrxViewOf<TfrxMemoView, TfrxViewKind::vkMemo> {
public:
    QString Text;
    TfrxFont Font;
    TfrxHAlign HAlign = TfrxHAlign::haLeft;
    TfrxVAlign VAlign = TfrxVAlign::vaTop;
    bool WordWrap = true;
    TfrxFrame Frame;
    QColor Fill;  // invalid: transparent
    TfrxStretchMode StretchMode = TfrxStretchMode::smNone;
    TfrxGradient Gradient;  // with Fill as its first colour

    bool SameOwn(const TfrxMemoView& o) const
    {
        return Text == o.Text && Font == o.Font && HAlign == o.HAlign && VAlign == o.VAlign
               && WordWrap == o.WordWrap && Frame == o.Frame && Fill == o.Fill && StretchMode == o.StretchMode
               && Gradient == o.Gradient;
    }
};

// A picture from a data field (DataSet, DataField) or from a file in the
// template's folder (FileName).
class TfrxPictureView : public TfrxViewOf<TfrxPictureView, TfrxViewKind::vkPicture> {
public:
    QString DataSet;
    QString DataField;
    QString FileName;
    bool Stretched = true;
    bool KeepAspectRatio = true;
    bool Center = true;
    TfrxFrame Frame;

    bool SameOwn(const TfrxPictureView& o) const
    {
        return DataSet == o.DataSet && DataField == o.DataField && FileName == o.FileName
               && Stretched == o.Stretched && KeepAspectRatio == o.KeepAspectRatio && Center == o.Center
               && Frame == o.Frame;
    }
};

// A line from (Left, Top) to (Left + Width, Top + Height).
class TfrxLineView : public TfrxViewOf<TfrxLineView, TfrxViewKind::vkLine> {
public:
    QColor Color = Qt::black;
    double LineWidth = 0.2;  // mm

    bool SameOwn(const TfrxLineView& o) const { return Color == o.Color && LineWidth == o.LineWidth; }
};

enum class TfrxShapeKind { skRectangle, skRoundRectangle, skEllipse };

class TfrxShapeView : public TfrxViewOf<TfrxShapeView, TfrxViewKind::vkShape> {
public:
    TfrxShapeKind Shape = TfrxShapeKind::skRectangle;
    QColor Color = Qt::black;
    double LineWidth = 0.2;  // mm
    QColor Fill;             // invalid: transparent
    TfrxGradient Gradient;   // with Fill as its first colour

    bool SameOwn(const TfrxShapeView& o) const
    {
        return Shape == o.Shape && Color == o.Color && LineWidth == o.LineWidth && Fill == o.Fill
               && Gradient == o.Gradient;
    }
};

// The marks of a check box.
enum class TfrxCheckStyle { csCheck, csCross, csNone };

// A box checked where a Boolean expression is true: a check mark (or a
// cross), or when false a cross (or nothing), in the object's square.
class TfrxCheckBoxView : public TfrxViewOf<TfrxCheckBoxView, TfrxViewKind::vkCheckBox> {
public:
    QString Expression;
    TfrxCheckStyle CheckedStyle = TfrxCheckStyle::csCheck;
    TfrxCheckStyle UncheckedStyle = TfrxCheckStyle::csNone;
    QColor Color = Qt::black;  // of the mark
    TfrxFrame Frame;

    bool SameOwn(const TfrxCheckBoxView& o) const
    {
        return Expression == o.Expression && CheckedStyle == o.CheckedStyle && UncheckedStyle == o.UncheckedStyle
               && Color == o.Color && Frame == o.Frame;
    }
};

// Text in runs of their own font (bold, italic, underline, colour, size),
// written in a small markup with [expressions] inside (RichText.h). It
// keeps its designed height.
class TfrxRichTextView : public TfrxViewOf<TfrxRichTextView, TfrxViewKind::vkRichText> {
public:
    QString Text;
    TfrxFont Font;  // where no tag says otherwise
    TfrxFrame Frame;
    QColor Fill;    // invalid: transparent

    bool SameOwn(const TfrxRichTextView& o) const
    {
        return Text == o.Text && Font == o.Font && Frame == o.Frame && Fill == o.Fill;
    }
};

enum class TfrxBarType { btQR, btCode128 };

// A QR code or a Code 128 barcode of an expression's value, filling its
// place with its quiet zone (Barcode.h).
class TfrxBarcodeView : public TfrxViewOf<TfrxBarcodeView, TfrxViewKind::vkBarcode> {
public:
    TfrxBarType BarType = TfrxBarType::btQR;
    QString Text;  // an expression
    QColor Color = Qt::black;
    QColor Fill = Qt::white;  // behind the symbol and its quiet zone; invalid: transparent

    bool SameOwn(const TfrxBarcodeView& o) const
    {
        return BarType == o.BarType && Text == o.Text && Color == o.Color && Fill == o.Fill;
    }
};

enum class TfrxBandKind {
    bkReportTitle,
    bkPageHeader,
    bkMasterData,
    bkPageFooter,
    bkReportSummary,
    bkGroupHeader,
    bkGroupFooter,
    bkChild
};

class TfrxBand {
public:
    explicit TfrxBand(TfrxBandKind kind) : Kind(kind) {}
    TfrxBand(const TfrxBand& other);
    TfrxBand& operator=(const TfrxBand& other);
    TfrxBand(TfrxBand&&) = default;
    TfrxBand& operator=(TfrxBand&&) = default;
    bool operator==(const TfrxBand& other) const;

    TfrxBandKind Kind;
    QString Name;
    double Height = 0;
    QString DataSetName;       // master data: the user name of its data set
    bool StartNewPage = false;  // master data: each record after the first begins a page; group header: each group
    std::vector<std::unique_ptr<TfrxView>> Objects;
    // Group header: an expression; a group ends where its value changes.
    QString Condition;
    bool KeepTogether = false;      // group header: the group starts a page rather than being split
    bool ReprintOnNewPage = false;  // group header: repeated at the top of each page the group goes on to
    QString Child;                  // the name of a child band printed right after this one
    bool PrintOnFirstPage = true;   // page header and footer
    bool PrintOnLastPage = true;
    TfrxForeign Foreign;
    // Master data and group header: an expression, the text under which each
    // record or group is listed in the preview's outline. Empty: not listed.
    QString OutlineText;
};

enum class TfrxOrientation { poPortrait, poLandscape };

class TfrxReportPage {
public:
    bool operator==(const TfrxReportPage&) const = default;

    // The paper as it lies for printing (landscape swaps the sides).
    double PageWidth() const { return Orientation == TfrxOrientation::poPortrait ? PaperWidth : PaperHeight; }
    double PageHeight() const { return Orientation == TfrxOrientation::poPortrait ? PaperHeight : PaperWidth; }
    // The first band of that kind, nullptr when there is none.
    const TfrxBand* FindBand(TfrxBandKind kind) const;

    QString Name;
    int Tag = 0;
    QString PaperSize = QStringLiteral("A4");  // a name only; the sides below count
    double PaperWidth = 210;
    double PaperHeight = 297;
    TfrxOrientation Orientation = TfrxOrientation::poPortrait;
    double LeftMargin = 10;
    double TopMargin = 10;
    double RightMargin = 10;
    double BottomMargin = 10;
    std::vector<TfrxBand> Bands;
    TfrxForeign Foreign;
};

struct TfrxReportOptions {
    QString Name;
    QString Author;
    TfrxForeign Foreign;

    bool operator==(const TfrxReportOptions&) const = default;
};

// A variable's value is an expression. An item whose name begins with a
// blank is a category heading and has no value.
struct TfrxVariable {
    QString Name;
    QString Value;
    TfrxForeign Foreign;

    bool IsCategory() const { return Name.startsWith(u' '); }
    bool operator==(const TfrxVariable&) const = default;
};

class TfrxVariables {
public:
    const std::vector<TfrxVariable>& Items() const { return items_; }
    void Clear() { items_.clear(); }
    // Appends an item (a category when the name begins with a blank); a
    // category already there is not added twice.
    void AddItem(const QString& name, const QString& value = {});
    void AddItem(TfrxVariable item);
    // Sets the value of a variable, appending it when missing.
    void SetValue(const QString& name, const QString& value);
    // nullptr when there is no such variable (categories are no variables).
    const TfrxVariable* Find(const QString& name) const;

    bool operator==(const TfrxVariables&) const = default;

    TfrxForeign Foreign;  // of the <Variables> element

private:
    std::vector<TfrxVariable> items_;
};

// A control of a dialog page. Value: an edit's or combo box's text, a date
// edit's date (yyyy-mm-dd; empty: the day it is shown), a check box's state
// ("1" checked). Items: a combo box's choices, one a line.
enum class TfrxDialogControlKind { dcLabel, dcEdit, dcDateEdit, dcComboBox, dcCheckBox };

struct TfrxDialogControl {
    TfrxDialogControlKind Kind = TfrxDialogControlKind::dcLabel;
    QString Name;     // what expressions call its value
    QString Caption;  // the label shown with it
    QString Value;
    QString Items;
    TfrxForeign Foreign;

    bool operator==(const TfrxDialogControl&) const = default;
};

// A form the user fills in before the report is prepared; its controls'
// values are named in expressions as variables are.
struct TfrxDialogPage {
    QString Name;
    QString Caption;
    std::vector<TfrxDialogControl> Controls;
    TfrxForeign Foreign;

    bool operator==(const TfrxDialogPage&) const = default;
};

// What a template file holds.
struct TfrxTemplate {
    TfrxReportOptions ReportOptions;
    TfrxVariables Variables;
    std::vector<TfrxReportPage> Pages;
    std::vector<TfrxDialogPage> DialogPages;
    TfrxForeign Foreign;  // of the root element

    bool operator==(const TfrxTemplate&) const = default;
};
