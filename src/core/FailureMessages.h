#pragma once

#include <QMessageBox>
#include <functional>

namespace parvela::system {
class ShownFailure;
}

// The one way a window shows a failure: in the common message dialog, the message as the failure
// gives it (already in the person's language) and its details in the dialog's expandable part.

// Shows a failure the person is to see.
void ShowFailure(const parvela::system::ShownFailure &failure, QMessageBox::Icon icon = QMessageBox::Warning);

// Runs what the person asked a window for and is the window's one catch of failures: a
// ShownFailure is shown by ShowFailure; any other exception by its own text, and logged under
// parvela.windows. True when the action ran through.
bool RunShowingFailures(const std::function<void()> &action, QMessageBox::Icon icon = QMessageBox::Warning);

// Windows below the application (the grid's print preview, a report's pages, the spelling
// dialog) show their failures in the common message dialog too.
void TellFailuresByMessage();
