/*
 * Decides before the web engine starts whether its sandbox can run. When it cannot, the engine is
 * told through its environment variable to run without one.
 */
#include "platform/ui/WebEngineSandbox.h"

#include <QFile>
#include <QtGlobal>

#include <unistd.h>

namespace parvela::ui {

namespace {

bool settingSaysNo(const char *path)
{
    QFile file(QString::fromLatin1(path));
    // A setting counts as "no" only when its file can be read and holds exactly 0 once trimmed; a
    // missing file does not count.
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "0";
}

bool sandboxCannotStart()
{
    // Running as root (effective user 0) or either kernel setting at 0 means the sandbox cannot
    // start.
    return ::geteuid() == 0 || settingSaysNo("/proc/sys/user/max_user_namespaces")
           || settingSaysNo("/proc/sys/kernel/unprivileged_userns_clone");
}

} // namespace

bool WebEngineRunsWithoutSandbox()
{
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Either way of disabling counts: the variable set to anything but 0, or --no-sandbox among
    // the Chromium flags.
    return (!disabled.isEmpty() && disabled != "0") || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

bool PrepareWebEngineSandbox()
{
    // The variable is set only when nothing already disables the sandbox, so an existing setting
    // is never overwritten.
    if (!WebEngineRunsWithoutSandbox() && sandboxCannotStart())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return WebEngineRunsWithoutSandbox();
}

} // namespace parvela::ui
