#pragma once

#include "platform/controls/MessagePump.h"
#include "platform/controls/WaitCursor.h"

#include <QPointer>

class QWidget;
class TAnaForm;

// A command of the main window that works through many records and lets
// events run meanwhile, so that the window repaints. While it lives, the
// window's commands are unavailable: closing, reopening or moving the data
// under the loop would break it. Closing the window waits for it too: the
// user may have the command stop at its next record (what it stored stays),
// and the window closes once it has ended.
class TLongCommand {
public:
    explicit TLongCommand(TAnaForm& form);
    ~TLongCommand();
    TLongCommand(const TLongCommand&) = delete;
    TLongCommand& operator=(const TLongCommand&) = delete;

    // Lets pending events run, a few times a second; raises EAbort once the
    // user has asked the command to stop.
    void Pump();
    // The same, at once.
    void PumpNow();

    // The window's close while the command runs: asks whether to stop it.
    void AskToStop();

private:
    void StopWhenAsked() const;

    TAnaForm& form_;
    const TWaitCursor wait_;
    TMessagePump pump_;
    QPointer<QWidget> focus_;  // given back when the commands return
    bool stopping_ = false;
};
