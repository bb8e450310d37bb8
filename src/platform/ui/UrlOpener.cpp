#include "platform/ui/UrlOpener.h"

#include <QDesktopServices>

namespace parvela::ui {

namespace {
UrlOpenerFunction &currentOpener()
{
    static UrlOpenerFunction opener;
    return opener;
}
} // namespace

void openUrl(const QUrl &url)
{
    if (currentOpener())
        currentOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void setUrlOpener(UrlOpenerFunction opener)
{
    currentOpener() = std::move(opener);
}

} // namespace parvela::ui
