#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace parvela::ui {

// Counts what the person does: every press of a key or a mouse button outside a modal dialog
// starts a new action. Answering a message box does not, so the work that goes on after the box
// belongs to the action that showed it. Work that asks this off the window's thread, or where no
// window runs, gets no number: every step of it counts as an action of its own.
std::optional<quint64> currentPersonAction();

// A message that the work after a failure meets again (a lost server, found by every statement
// that follows) is told once per action: mark it when the failure is found, and ask before showing
// it whether this action has told it already (asking counts as telling).
void tellOncePerAction(const QString &message);
bool toldInThisAction(const QString &message);

} // namespace parvela::ui
