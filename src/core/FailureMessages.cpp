/*
 * Sends the failures that the platform's failure box shows into the common message dialog. Before
 * each show or guarded run, TellFailuresByMessage installs a hook that calls ShowMessageDlg,
 * unless a hook is already installed, and the platform call does the rest.
 */
#include "core/FailureMessages.h"

#include "core/MessageDialogs.h"
#include "platform/ui/FailureBox.h"

void TellFailuresByMessage()
{
    if (parvela::ui::failureTellerHook())
        return;
    parvela::ui::failureTellerHook().install(
        [](QWidget *, QMessageBox::Icon icon, const QString &message, const QString &details) {
            ShowMessageDlg(message, icon, QMessageBox::Ok, details);
        });
}

void ShowFailure(const parvela::system::ShownFailure &failure, QMessageBox::Icon icon)
{
    TellFailuresByMessage();
    parvela::ui::showFailure(nullptr, failure, icon);
}

bool RunShowingFailures(const std::function<void()> &action, QMessageBox::Icon icon)
{
    TellFailuresByMessage();
    return parvela::ui::runShowingFailures(nullptr, action, icon);
}
