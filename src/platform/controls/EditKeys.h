#pragma once

class QKeyEvent;

// Keys that change what a control holds. A data-aware control puts its data
// set into edit before it lets such a key through, and drops the key when
// the record cannot be edited.

// Typing, deleting, pasting, cutting, undoing in a line edit.
bool ChangesLineText(const QKeyEvent& event);
// Keys that pick another item of a combo box: arrows, pages and, for a
// drop-down list, Home, End and typing the start of an item.
bool ChangesComboItem(const QKeyEvent& event, bool editable);
