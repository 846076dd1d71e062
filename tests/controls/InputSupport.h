#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

// User input sent as the window system would: through the application's
// notify, one event at a time.
void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});
void TypeText(QWidget* widget, const QString& text);
void ClickAt(QWidget* widget, const QPoint& position);
void Click(QWidget* widget);  // in its middle
void DoubleClickAt(QWidget* widget, const QPoint& position);
// Shows the window and makes it the active one, so that focus moves.
void ShowActive(QWidget* window);
