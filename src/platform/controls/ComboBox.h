#pragma once

#include <QComboBox>

#include <functional>

// A combo box that tells its owner when its list drops down, so that the
// owner can fill it afresh first.
class TComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    std::function<void()> OnDropDown;

    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};
