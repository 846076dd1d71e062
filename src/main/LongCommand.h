#pragma once

#include "platform/controls/MessagePump.h"
#include "platform/controls/WaitCursor.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class TAnaForm;
class TProgressWindow;

// A command of the main window that works through many records and lets
// events run meanwhile, so that the window repaints. While it lives, the
// window's commands are unavailable: closing, reopening or moving the data
// under the loop would break it. After half a second it shows what it does
// and how far it got, with a button that stops it after the record at hand;
// closing the window asks the same (the window closes once the command
// has ended). What the command stored before it stopped stays.
class TLongCommand {
public:
    // `work` says what the command does ("Öğrenciler aktarılıyor"), `total`
    // how many records it goes through, 0 when that is not known.
    TLongCommand(TAnaForm& form, const QString& work, qint64 total = 0);
    ~TLongCommand();
    TLongCommand(const TLongCommand&) = delete;
    TLongCommand& operator=(const TLongCommand&) = delete;

    // A second stage of the same command, counted from 0 again.
    void SetWork(const QString& work, qint64 total);

    // The next record starts: shows how far the work got and lets pending
    // events run, a few times a second; raises EAbort once the user has
    // asked the command to stop.
    void Step();
    // Lets pending events run at once (the window repaints before the work).
    void PumpNow();

    // Runs the loop of the command; false when the user stopped it, which
    // ends the loop quietly after the record at hand.
    bool Run(const std::function<void()>& loop);
    bool Stopped() const { return stopped_; }

    // What the command did, in the window's status bar; a stopped command
    // says so first.
    void Say(const QString& outcome) const;

    // The window's close while the command runs: asks whether to stop it.
    void AskToStop();

private:
    bool StopAsked() const;

    TAnaForm& form_;
    const TWaitCursor wait_;
    TMessagePump pump_;
    QPointer<QWidget> focus_;  // given back when the commands return
    std::unique_ptr<TProgressWindow> progress_;
    qint64 position_ = 0;
    bool closeAsked_ = false;
    bool stopped_ = false;
};
