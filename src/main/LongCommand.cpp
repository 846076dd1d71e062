/*
 * Ties a long loop to the main window. Construction registers the command in the form, disables
 * the toolbar and pages and opens a progress window, and destruction undoes each step. Step and
 * PumpNow let events run and throw EAbort once a stop is asked, either by the progress window's
 * cancel or by a yes in AskToStop. Run catches only that EAbort and records it in stopped_. A
 * close asked during the command is carried out by a queued close after destruction.
 */
#include "LongCommand.h"

#include "fAnaForm.h"

#include "platform/controls/MessageDlg.h"
#include "platform/controls/ProgressWindow.h"
#include "platform/text/Exception.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolBar>

TLongCommand::TLongCommand(TAnaForm& form, const QString& work, qint64 total)
    : form_(form), focus_(QApplication::focusWidget()), progress_(std::make_unique<TProgressWindow>(&form, form.windowTitle()))
{
    Q_ASSERT(!form_.longCommand_);
    form_.longCommand_ = this;
    // The toolbar and the pages hold every command and data control; their
    // own enabled states come back with them.
    form_.ToolBar1->setEnabled(false);
    form_.PageControl1->setEnabled(false);
    progress_->SetWork(work, total);
}

TLongCommand::~TLongCommand()
{
    progress_.reset();
    form_.longCommand_ = nullptr;
    form_.ToolBar1->setEnabled(true);
    form_.PageControl1->setEnabled(true);
    if (focus_)
        focus_->setFocus();
    if (closeAsked_)
        QMetaObject::invokeMethod(&form_, [form = &form_] { form->close(); }, Qt::QueuedConnection);
}

void TLongCommand::SetWork(const QString& work, qint64 total)
{
    position_ = 0;
    progress_->SetWork(work, total);
}

void TLongCommand::Step()
{
    progress_->SetPosition(++position_);
    pump_.Run();
    if (StopAsked())
        throw EAbort();
}

void TLongCommand::PumpNow()
{
    QCoreApplication::processEvents();
    if (StopAsked())
        throw EAbort();
}

bool TLongCommand::Run(const std::function<void()>& loop)
{
    try {
        loop();
    } catch (const EAbort&) {
        // An EAbort with no stop asked comes from the work itself, so it goes on to the caller.
        if (!StopAsked())
            throw;  // the work's own stop, not the user's
        stopped_ = true;
    }
    return !stopped_;
}

void TLongCommand::Say(const QString& outcome) const
{
    form_.ShowOutcome(stopped_ ? QStringLiteral("İşlem durduruldu: ") + outcome : outcome);
}

void TLongCommand::AskToStop()
{
    // Once the user has said yes, further closes ask nothing more.
    if (closeAsked_)
        return;
    closeAsked_ = MessageDlg(&form_, QStringLiteral("Dikkat"),
                             QStringLiteral("Bir işlem sürüyor.\rİşlem durdurulup program kapatılsın mı?\r\r"
                                            "İşlenen kayıtlar saklanır."),
                             TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo)
                  == TModalResult::mrYes;
}

bool TLongCommand::StopAsked() const { return closeAsked_ || progress_->CancelAsked(); }
