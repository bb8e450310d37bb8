#pragma once

#include <QtGlobal>
#include <optional>

namespace parvela::ui {

// Counts what the person does: every press of a key or a mouse button outside a modal dialog
// starts a new action. Answering a message box does not, so the work that goes on after the box
// belongs to the action that showed it. Work that asks this off the window's thread, or where no
// window runs, gets no number: every step of it counts as an action of its own.
std::optional<quint64> currentPersonAction();

} // namespace parvela::ui
