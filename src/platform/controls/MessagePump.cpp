/*
 * However often Run is called, it processes pending events at most once per 50 ms.
 */
#include "MessagePump.h"

#include <QCoreApplication>

void TMessagePump::Run()
{
    if (last_.elapsed() < IntervalMs)
        return;
    QCoreApplication::processEvents();
    last_.restart();
}
