/*
 * Decides which URLs the web window may load and turns typed text into one, refusing anything else
 * as an invalid QUrl.
 */
#include "tools/WebAddress.h"

bool isBrowsableUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank");
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
}

QUrl browsableUrlFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url = QUrl::fromUserInput(trimmed);
    return isBrowsableUrl(url) ? url : QUrl();
}
