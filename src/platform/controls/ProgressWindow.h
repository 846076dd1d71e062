#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// What a long piece of work shows while it runs: what it does, how far it
// got ("n / N", or only n when the whole is not known beforehand) and an
// "İptal" button. It appears only once the work has lasted half a second,
// so that short work shows nothing. Cancel (the button, Esc or closing the
// window) only records the wish: the work asks for it between two records.
class TProgressWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr qint64 ShowAfterMs = 500;

    TProgressWindow(QWidget* parent, const QString& caption);

    // What the work does now and how many steps it has; 0 when unknown.
    void SetWork(const QString& text, qint64 total);
    // Steps done so far; shows the window once the delay has passed.
    void SetPosition(qint64 done);
    bool CancelAsked() const { return cancelAsked_; }

    void reject() override;

private:
    void ShowText();

    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QElapsedTimer started_;
    QString work_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    bool cancelAsked_ = false;
};
