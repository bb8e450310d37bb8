#pragma once

namespace parvela::ui {

// The hourglass while this object lives: set when it is made and taken away when it goes, also
// when the work it covers ends with an exception. Nested ones stack.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();

    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The ordinary arrow while this object lives, over any hourglass: for a dialog that asks or tells
// the person something in the middle of work under a WaitCursor.
class NormalCursor {
public:
    NormalCursor();
    ~NormalCursor();

    NormalCursor(const NormalCursor &) = delete;
    NormalCursor &operator=(const NormalCursor &) = delete;
};

} // namespace parvela::ui
