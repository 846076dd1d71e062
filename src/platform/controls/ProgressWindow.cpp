/*
 * A progress window for long work that the caller drives. SetWork names a step and its total,
 * SetPosition reports progress, and the window shows itself only once ShowAfterMs has passed since
 * it was built. The cancel button does not close it: reject only marks the cancel and changes the
 * text, and the window stays open.
 */
#include "ProgressWindow.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// Counts use Turkish digit grouping.
QString Count(qint64 value) { return QLocale(QLocale::Turkish, QLocale::Turkey).toString(value); }

}  // namespace

TProgressWindow::TProgressWindow(QWidget* parent, const QString& caption)
    : QDialog(parent), text_(new QLabel(this)), bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("İptal"), this))
{
    setWindowTitle(caption);
    setAccessibleName(caption);
    // Only the button stops the work; the window's other commands are off anyway.
    setWindowModality(Qt::NonModal);
    text_->setMinimumWidth(320);
    text_->setAccessibleName(QStringLiteral("İşlem"));
    bar_->setAccessibleName(QStringLiteral("İlerleme"));
    bar_->setTextVisible(false);
    cancel_->setAccessibleName(cancel_->text());
    // With auto-default off, Enter does not trigger the cancel button.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &TProgressWindow::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    // The delay before showing counts from construction, not from SetWork.
    started_.start();
}

void TProgressWindow::SetWork(const QString& text, qint64 total)
{
    work_ = text;
    // A negative total counts as unknown.
    total_ = std::max<qint64>(total, 0);
    done_ = 0;
    // A bar has int steps; a larger whole is shown in proportion.
    const bool known = total_ > 0;
    // A range of 0 to 0 makes Qt show a busy bar for unknown totals. A total above INT_MAX is
    // capped, and the bar moves in proportion.
    bar_->setRange(0, known ? static_cast<int>(std::min<qint64>(total_, std::numeric_limits<int>::max())) : 0);
    SetPosition(0);
}

void TProgressWindow::SetPosition(qint64 done)
{
    done_ = done;
    if (total_ > 0) {
        // done is clamped to total. For example, 50 of 200 with a bar maximum of 200 gives 0.25 ×
        // 200 = 50.
        const double share = static_cast<double>(std::min(done_, total_)) / static_cast<double>(total_);
        bar_->setValue(static_cast<int>(share * bar_->maximum()));
    }
    ShowText();
    // The show is checked only on SetPosition, and never once a cancel is asked.
    if (!isVisible() && !cancelAsked_ && started_.elapsed() >= ShowAfterMs)
        show();
}

void TProgressWindow::ShowText()
{
    // With an unknown total, only the count done shows, for example "12" instead of "12 / 40".
    const QString count = total_ > 0 ? Count(done_) + QStringLiteral(" / ") + Count(total_) : Count(done_);
    text_->setText(cancelAsked_ ? work_ + QStringLiteral("\nDurduruluyor…") : work_ + u'\n' + count);
}

void TProgressWindow::reject()
{
    // The window stays until the work has stopped at its next record.
    cancelAsked_ = true;
    // Disabled so a second click cannot ask again while the work winds down.
    cancel_->setEnabled(false);
    ShowText();
}
