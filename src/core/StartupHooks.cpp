/*
 * Routes start-up questions through the process-wide StartupHooks. The exception box and AskUser
 * first close the splash, then hand the request to the matching hook when one is set, and
 * otherwise show the real dialog. ShowModally runs a QDialog through exec(). It runs any other
 * widget inside a local event loop, which a CloseWatcher ends when the window closes or hides.
 */
#include "core/StartupHooks.h"

#include "core/MessageDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>

namespace {

const StartupHooks &hooks()
{
    return StartupHooksHook().function();
}

// Ends a modal loop when its window closes or hides.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QEventLoop &loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            m_loop.quit();
        // Returning false lets the close or hide event reach the window as usual; the watcher only
        // observes it.
        return false;
    }

private:
    QEventLoop &m_loop;
};

} // namespace

parvela::system::ProcessHook<StartupHooks> &StartupHooksHook()
{
    static parvela::system::ProcessHook<StartupHooks> hook;
    return hook;
}

parvela::system::ProcessHook<std::function<void()>> &SplashCloserHook()
{
    static parvela::system::ProcessHook<std::function<void()>> hook;
    return hook;
}

void CloseSplash()
{
    if (SplashCloserHook())
        SplashCloserHook()();
}

// Start-up errors come while the splash window may still stand on top of everything: it goes first.
void ShowExceptionBox(const QString &message)
{
    CloseSplash();
    if (hooks().showException) {
        hooks().showException(message);
        return;
    }
    ShowMessageDlg(message, QMessageBox::Critical, QMessageBox::Ok);
}

int AskUser(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons)
{
    CloseSplash();
    if (hooks().showMessage)
        return hooks().showMessage(text, type, buttons);
    return ShowMessageDlg(text, type, buttons);
}

void ShowModally(QWidget *window)
{
    if (hooks().showModal) {
        hooks().showModal(window);
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    // A plain widget has no exec(): the window is made application-modal and this loop blocks
    // until the watcher quits it.
    QEventLoop loop;
    CloseWatcher watcher(loop);
    QPointer<QWidget> guarded(window);
    window->installEventFilter(&watcher);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
    // The window may be deleted on close while the loop runs; the guard keeps the filter removal
    // from touching a freed widget.
    if (guarded)
        guarded->removeEventFilter(&watcher);
}
