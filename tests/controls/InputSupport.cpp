/*
 * Builds key and mouse events and sends each one synchronously with QApplication::sendEvent, so
 * the widget has handled it by the time the call returns. Mouse events always use the left button.
 */
#include "InputSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void TypeText(QWidget* widget, const QString& text)
{
    // Each character is sent as its own key press with Qt::Key_unknown and the character as its
    // text, so the widget inserts it as typed.
    for (const QChar character : text)
        PressKey(widget, Qt::Key_unknown, Qt::NoModifier, QString(character));
}

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& position)
{
    const QPointF global = widget->mapToGlobal(QPointF(position));
    // Press and double-click events carry the left button as held; the release carries no held
    // buttons.
    QMouseEvent event(type, QPointF(position), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

void ClickAt(QWidget* widget, const QPoint& position)
{
    SendMouse(widget, QEvent::MouseButtonPress, position);
    SendMouse(widget, QEvent::MouseButtonRelease, position);
}

void Click(QWidget* widget) { ClickAt(widget, widget->rect().center()); }

void DoubleClickAt(QWidget* widget, const QPoint& position)
{
    ClickAt(widget, position);
    // The double-click event and a second release follow a full click, which is the press,
    // release, double click, release sequence Qt widgets receive.
    SendMouse(widget, QEvent::MouseButtonDblClick, position);
    SendMouse(widget, QEvent::MouseButtonRelease, position);
}

void ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    // Pending events are processed so the activation has taken effect before it is checked.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);
}
