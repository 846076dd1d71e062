#pragma once

// Shows the hourglass while it lives, also when the work ends with an
// exception. Guards nest: the cursor returns when the outermost one ends.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
