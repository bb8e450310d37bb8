#pragma once

#include <QList>
#include <QString>

class MainWindowHost;
class QObject;
class QWidget;

namespace parvela::ui {
class BusyState;
}

// The main window these helpers work on, with its busy state; set when the main window builds
// its actions, cleared (nullptr) when it goes.
void SetMainWindowHost(MainWindowHost *host, parvela::ui::BusyState *busy);
MainWindowHost *CurrentMainWindowHost();

// Loads <data folder>/<name>.skinres and shows it on every window; an empty name means the
// settings row's Apariencia. An empty name there, or a missing file, means no skin; a file that
// holds no valid skin leaves the current one. A file that exists but cannot be read throws
// parvela::ui::SkinFileError.
void ApplySkin(const QString &name);

// true: hourglass and the status bar's animation; false: the animation goes at the next tick of
// its timer. The hourglass goes at the next idle moment.
void SetBusy(bool busy);
// The busy animation plays from a true until the matching false, while the window stays free:
// for work that runs off the window's thread.
void SetBackgroundBusy(bool running);

// Lets pending events run, then shows the window: an MDI child or a stay-on-top window
// modeless, any other one modally (returning when it closes). The window is not freed.
void ShowForm(QWidget *window);

// The application's message box; flags as the system's message-box flags (64: information and
// OK). The answer is not returned.
void ShowMessageBox(const QString &text, const QString &caption, int flags);

// The text with every single quote doubled, for an SQL string literal.
QString QuoteSQL(const QString &text);

// Whether a window of the main window's working area has exactly this caption; the windows are
// looked at from the last to the first.
bool MDIChildExists(const QString &caption);

// A report request to the data module, without its print dialog.
void RunReport(const QString &reportFile, bool exportReport, const QString &outputFile,
               const QString &exportKind, bool preview, int dataSetCount,
               const QList<QObject *> &dataSets);

// The spell check of the editor that the control belongs to (nothing for other controls).
void SpellCheckActiveControl(QWidget *control);
