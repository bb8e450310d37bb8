#pragma once

#include "platform/system/ProcessHook.h"

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace parvela::system {
class ShownFailure;
}

namespace parvela::ui {

// How a failure is put before the person: its message, and its details in the box's expandable
// part. The program installs its common message dialog; without one, a message box over the
// window, titled as the window.
using FailureTeller = std::function<void(QWidget *window, QMessageBox::Icon icon, const QString &message,
                                         const QString &details)>;
system::ProcessHook<FailureTeller> &failureTellerHook();

// Tells a failure the person is shown, with the arrow over any wait cursor while the box stands.
void showFailure(QWidget *window, const system::ShownFailure &failure, QMessageBox::Icon icon = QMessageBox::Warning);

// Runs what the person asked a window for; this is where the window's failures are caught. A
// ShownFailure is told by showFailure; any other exception by its own text, and logged under
// parvela.windows as one the program did not foresee. True when the action ran through.
bool runShowingFailures(QWidget *window, const std::function<void()> &action,
                        QMessageBox::Icon icon = QMessageBox::Warning);

} // namespace parvela::ui
