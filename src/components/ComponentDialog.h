#pragma once

#include <QDialog>

#include <functional>

// The dialog window of a component: a fixed dialog border with the system
// menu only, the library's light blue (RGB 221, 238, 255), centred on its
// parent. The component decides whether it may close and hears of resizes
// and showing.
class TComponentDialog : public QDialog {
public:
    explicit TComponentDialog(QWidget* parent);

    // Called with the result before the dialog closes; false keeps it open.
    // It may change the result.
    std::function<bool(int& result)> CanClose;
    std::function<void()> OnResize;
    std::function<void()> OnShow;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
