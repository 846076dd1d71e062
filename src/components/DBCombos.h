#pragma once

#include "platform/controls/DBComboBox.h"

// A data-aware combo box that can store, for the item picked, a value from
// a parallel list (UseValues) or the item's position plus a base number
// (UseItemIndex), and shows the item such a stored value stands for.
class TDBCombos : public TDBComboBox {
    Q_OBJECT

public:
    static inline const QString Version = QStringLiteral("4.2.4");

    explicit TDBCombos(QWidget* parent = nullptr);

    const QStringList& Values() const { return values_; }
    void SetValues(const QStringList& values);
    bool UseValues() const { return useValues_; }
    void SetUseValues(bool use);        // true: pick from the list only
    bool UseItemIndex() const { return useItemIndex_; }
    void SetUseItemIndex(bool use);     // true: pick from the list only
    int BaseItemIndex() const { return baseItemIndex_; }
    void SetBaseItemIndex(int base);    // never negative

    // The text the field gets for the control's state, and back.
    QString GetComboValue() const;
    void SetComboValue(const QString& value);

protected:
    void ShowField(const TField* field) override;
    void WriteField(TField& field) override;

private:
    QStringList values_;
    bool useValues_ = false;
    bool useItemIndex_ = false;
    int baseItemIndex_ = 0;
};
