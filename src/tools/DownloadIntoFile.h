#pragma once

#include <QString>
#include <functional>

class QWebEngineDownloadRequest;

// Accepts a download into the file the person chose. The data arrive under a scratch name beside
// it and replace the file only once complete; a download that is interrupted (a full disk, a lost
// connection) or cannot take the file's place is told through `tell`, its scratch file removed and
// the file left as it was.
void acceptDownloadInto(QWebEngineDownloadRequest *request, const QString &target,
                        const std::function<void(const QString &message)> &tell);
