#include "LongCommand.h"

#include "fAnaForm.h"

#include "platform/controls/MessageDlg.h"
#include "platform/text/Exception.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolBar>

TLongCommand::TLongCommand(TAnaForm& form) : form_(form), focus_(QApplication::focusWidget())
{
    Q_ASSERT(!form_.longCommand_);
    form_.longCommand_ = this;
    // The toolbar and the pages hold every command and data control; their
    // own enabled states come back with them.
    form_.ToolBar1->setEnabled(false);
    form_.PageControl1->setEnabled(false);
}

TLongCommand::~TLongCommand()
{
    form_.longCommand_ = nullptr;
    form_.ToolBar1->setEnabled(true);
    form_.PageControl1->setEnabled(true);
    if (focus_)
        focus_->setFocus();
    if (stopping_)
        QMetaObject::invokeMethod(&form_, [form = &form_] { form->close(); }, Qt::QueuedConnection);
}

void TLongCommand::Pump()
{
    pump_.Run();
    StopWhenAsked();
}

void TLongCommand::PumpNow()
{
    QCoreApplication::processEvents();
    StopWhenAsked();
}

void TLongCommand::AskToStop()
{
    if (stopping_)
        return;
    stopping_ = MessageDlg(&form_, QStringLiteral("Dikkat"),
                           QStringLiteral("Bir işlem sürüyor.\rİşlem durdurulup program kapatılsın mı?\r\r"
                                          "İşlenen kayıtlar saklanır."),
                           TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo)
                == TModalResult::mrYes;
}

void TLongCommand::StopWhenAsked() const
{
    if (stopping_)
        throw EAbort();
}
