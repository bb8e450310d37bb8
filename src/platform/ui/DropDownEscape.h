#pragma once

namespace parvela::ui {

// Escape pressed in an open drop-down (a combo box's list, a drop-down memo, a date editor's
// calendar, any other popup) closes that drop-down and nothing else. Left to itself, the drop-down
// closes while the key is still being checked against the shortcuts, without claiming it, so a
// window's shortcut on Escape (closing the window) fires as well. Installs one application-wide
// filter (once; later calls do nothing).
void KeepEscapeInDropDowns();

} // namespace parvela::ui
