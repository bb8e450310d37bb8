#pragma once

#include <QString>
#include <QUrl>

// What the web window may show: web pages (http, https), local files and the blank page. Any
// other scheme (mail, scripts, programs' own schemes) is refused.
bool isBrowsableUrl(const QUrl &url);

// The address typed in the address box as the window goes to it ("www.x.org" becomes an http
// address, a path a file address), or an invalid URL when it names nothing the window may show.
QUrl browsableUrlFromText(const QString &text);
