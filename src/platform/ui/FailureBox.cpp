/*
 * Shows failures to the person and runs actions with their exceptions caught. runShowingFailures
 * calls the action; a ShownFailure goes on to showFailure, and any other std::exception is logged
 * and told by its what() text. Both paths end in tell, which hands the message to the installed
 * hook when there is one, and otherwise shows a modal message box owned by the window.
 */
#include "platform/ui/FailureBox.h"

#include "platform/system/LogCategories.h"
#include "platform/system/ShownFailure.h"
#include "platform/ui/ScopedCursor.h"

#include <QWidget>
#include <exception>

namespace parvela::ui {

namespace {

void tell(QWidget *window, QMessageBox::Icon icon, const QString &message, const QString &details)
{
    // Held for the whole call, so the arrow stays while the hook's dialog or the box is open, and
    // the earlier cursor comes back once it closes.
    const ScopedCursor arrow(Qt::ArrowCursor);
    if (failureTellerHook()) {
        failureTellerHook()(window, icon, message, details);
        return;
    }
    QMessageBox box(icon, window ? window->windowTitle() : QString(), message, QMessageBox::Ok, window);
    box.setDetailedText(details);
    box.exec();
}

} // namespace

system::ProcessHook<FailureTeller> &failureTellerHook()
{
    static system::ProcessHook<FailureTeller> hook;
    return hook;
}

void showFailure(QWidget *window, const system::ShownFailure &failure, QMessageBox::Icon icon)
{
    tell(window, icon, failure.message(), failure.details());
}

bool runShowingFailures(QWidget *window, const std::function<void()> &action, QMessageBox::Icon icon)
{
    try {
        action();
        return true;
    } catch (const system::ShownFailure &failure) {
        showFailure(window, failure, icon);
    } catch (const std::exception &error) {
        qCWarning(log::windows).noquote() << "An action" << (window ? QStringLiteral("of ") + window->objectName() : QString())
                                          << "ended with an unforeseen error:" << error.what();
        tell(window, icon, QString::fromUtf8(error.what()), {});
    }
    return false;
}

} // namespace parvela::ui
