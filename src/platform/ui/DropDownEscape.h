#pragma once

namespace parvela::ui {

// Escape pressed in the open drop-down list of a combo box closes the list and nothing else. Left
// to itself, the combo box closes its list while the key is still being checked against the
// shortcuts, without claiming it, so a window's shortcut on Escape (closing the window) fires as
// well. Installs one application-wide filter (once; later calls do nothing).
void KeepEscapeInDropDowns();

} // namespace parvela::ui
