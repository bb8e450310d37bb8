#pragma once

#include <QUrl>
#include <QWidget>

namespace parvela::ui {

// The address a link text is shown at in a preview: web addresses and existing local files only
// (an invalid URL for anything else, which is then not shown).
QUrl previewUrl(const QString &text);

// Shows what a link names in a browser that drops down under an editor; it raises no dialogs of
// its own (script alerts and the like are ignored) and is freed when it closes.
QWidget *showLinkPreview(QWidget *editor, const QString &text);

// A quiet browser (no script dialogs) at "about:blank", to show what an editor beside it names
// through navigateCompanionBrowser.
QWidget *createCompanionBrowser(QWidget *parent);

// Points a browser (any widget with a "url" property and a loadFinished(bool) signal) at the text,
// with its parent disabled until the page has loaded. An empty text or one that names nothing to
// show leaves the browser as it is.
void navigateCompanionBrowser(QWidget *browser, const QString &text);

} // namespace parvela::ui
