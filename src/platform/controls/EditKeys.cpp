/*
 * Decides whether a key event would change what a line edit or combo box holds, so that a
 * data-aware control can put its data set into edit first. Typed printable text counts unless Ctrl
 * is held, as do Backspace, Delete and the platform's standard shortcuts for paste, cut, undo,
 * redo and word or line deletion.
 */
#include "EditKeys.h"

#include <QKeyEvent>

namespace {

bool IsTyping(const QKeyEvent& event)
{
    const QString text = event.text();
    // Only the first character is checked. Ctrl is excluded so that shortcuts such as Ctrl+C,
    // which also carry text, do not count as typing.
    return !text.isEmpty() && text.at(0).isPrint() && !(event.modifiers() & Qt::ControlModifier);
}

}  // namespace

bool ChangesLineText(const QKeyEvent& event)
{
    if (IsTyping(event) || event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return true;
    for (const QKeySequence::StandardKey key :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
        if (event.matches(key))
            return true;
    }
    return false;
}

bool ChangesComboItem(const QKeyEvent& event, bool editable)
{
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return !(event.modifiers() & Qt::AltModifier);  // Alt+Down opens the list
    case Qt::Key_Home:
    // In an editable combo box, Home and End move the text cursor. In a drop-down list, they pick
    // another item.
    case Qt::Key_End: return !editable;
    // A drop-down list changes its item only on typed text, since it has no text to delete or
    // paste into.
    default: return editable ? ChangesLineText(event) : IsTyping(event);
    }
}
