/*
 * Routes every URL opening through a replaceable process hook whose default hands the URL to
 * QDesktopServices.
 */
#include "platform/ui/UrlOpener.h"

#include <QDesktopServices>

namespace parvela::ui {

parvela::system::ProcessHook<UrlOpener> &urlOpenerHook()
{
    // The static hook is made on first use with the desktop opener as its initial function.
    static parvela::system::ProcessHook<UrlOpener> hook([](const QUrl &url) { return QDesktopServices::openUrl(url); });
    return hook;
}

bool openUrl(const QUrl &url)
{
    return urlOpenerHook()(url);
}

} // namespace parvela::ui
