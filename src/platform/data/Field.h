#pragma once

#include "platform/text/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class TDataSet;

// A picture of a graphic BLOB field as a picture file holds it: a bitmap
// kept behind the 8-byte header the platform's graphic fields write
// (16-bit 1, 16-bit 256, 32-bit size) loses that header; anything else is
// returned as it is.
QByteArray GraphicFileData(const QByteArray& value);

enum class TFieldType {
    ftInteger, ftLargeint, ftSmallint, ftString, ftDate, ftTime, ftDateTime, ftBoolean, ftFloat, ftCurrency,
    ftMemo, ftBlob, ftGraphic
};

// A column of a data set, seen through its current record. Values are null
// QVariants or int (integer, smallint), qlonglong, QString (string, memo),
// QDate, QTime, QDateTime, bool, double (float, currency) or QByteArray
// (blob, graphic). Texts use the
// program's formats (FormatSettings); a null value reads as an empty text.
class TField {
public:
    TField(TDataSet& dataSet, QString name, TFieldType type, int size, int index);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return dataSet_; }
    const QString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }  // characters of a string field, else 0
    int Index() const { return index_; }
    bool IsText() const { return type_ == TFieldType::ftString || type_ == TFieldType::ftMemo; }

    QString DisplayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void SetDisplayLabel(const QString& label) { displayLabel_ = label; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    bool IsNull() const { return Value().isNull(); }
    QVariant Value() const;
    // Writing needs the data set in edit or insert state; the value is
    // converted to the field's type, and a text longer than the field's
    // size is refused with an Exception before the database sees it.
    void SetValue(const QVariant& value);
    void Clear() { SetValue(QVariant()); }

    QString AsString() const { return TextOf(Value()); }
    // The text of a value of this field, as AsString gives it.
    QString TextOf(const QVariant& value) const;
    void SetAsString(const QString& text);  // an empty text is null
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    qlonglong AsLargeInt() const;
    void SetAsLargeInt(qlonglong value) { SetValue(value); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& bytes) { SetValue(bytes); }

    // The text an editor shows and takes: AsString.
    QString EditText() const { return AsString(); }
    void SetEditText(const QString& text) { SetAsString(text); }

    // BLOB contents to and from files; errors raise EFileError.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    // The value converted to this field's type; refuses what does not fit.
    QVariant Converted(const QVariant& value) const;

private:
    TDataSet& dataSet_;
    QString name_;
    TFieldType type_;
    int size_;
    int index_;
    QString displayLabel_;
    bool required_ = false;
    bool readOnly_ = false;
};
