#pragma once

#include <QElapsedTimer>

// Lets pending messages run inside a long loop over records: the window
// stays responsive and repaints, a few times a second rather than for every
// record, which would cost more than the work itself.
class TMessagePump {
public:
    TMessagePump() { last_.start(); }

    // Processes pending events when the last time lies a moment back.
    void Run();

private:
    static constexpr qint64 IntervalMs = 50;
    QElapsedTimer last_;
};
