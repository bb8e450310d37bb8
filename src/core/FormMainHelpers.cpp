/*
 * Holds the main-window host and busy state that the other helpers read, set through
 * SetMainWindowHost; the helpers do nothing, or return false, while either is absent. ShowForm
 * either shows a window modelessly, runs a dialog with exec, or runs any other window in a local
 * event loop through runModally until it hides, closes or is destroyed. ShowMessageBox turns
 * system-style flags into a QMessageBox icon (high nibble) and buttons (low nibble). The rest
 * forward reports and spell checks to the data module or search the MDI area's sub-windows.
 */
#include "core/FormMainHelpers.h"

#include "core/DataModuleMain.h"
#include "core/MainWindowHost.h"
#include "platform/text/PathResolver.h"
#include "platform/ui/BusyState.h"
#include "platform/ui/Skin.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

MainWindowHost *g_host = nullptr;
// A QPointer, so it turns null when the BusyState object is destroyed; SetBusy and
// SetBackgroundBusy then do nothing.
QPointer<parvela::ui::BusyState> g_busy;

QMessageBox::Icon messageBoxIcon(int flags)
{
    // The high nibble picks the icon: flags 64 is 0x40, giving Information, and its low nibble 0
    // gives Ok alone.
    switch (flags & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons messageBoxButtons(int flags)
{
    // The low nibble picks the buttons: flags 0x24, for example, gives a Question icon with Yes
    // and No.
    switch (flags & 0x0F) {
    case 1:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case 2:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case 3:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case 4:
        return QMessageBox::Yes | QMessageBox::No;
    case 5:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

// Runs a window that is not a dialog modally: it blocks the others until it is hidden or gone.
void runModally(QWidget *window)
{
    // Lets the cleanup after the loop tell whether the window was deleted while it ran, for
    // instance by a close that frees it, so a freed widget is never touched.
    QPointer<QWidget> guarded(window);
    const Qt::WindowModality previous = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    struct HideWatcher : QObject {
        QEventLoop *loop;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Returning false passes the Hide and Close events on to the window, which handles
            // them as usual.
            if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
                loop->quit();
            return false;
        }
    } watcher;
    watcher.loop = &loop;
    window->installEventFilter(&watcher);
    // Ends the loop also when the window is deleted without its hide or close reaching the filter.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec(QEventLoop::DialogExec);
    if (guarded) {
        guarded->removeEventFilter(&watcher);
        guarded->setWindowModality(previous);
    }
}

bool isMdiChild(const QWidget *window)
{
    // True both for the sub-window itself and for the content widget placed inside one.
    return qobject_cast<const QMdiSubWindow *>(window) || qobject_cast<QMdiSubWindow *>(window->parentWidget());
}

} // namespace

void SetMainWindowHost(MainWindowHost *host, parvela::ui::BusyState *busy)
{
    g_host = host;
    g_busy = busy;
}

MainWindowHost *CurrentMainWindowHost()
{
    return g_host;
}

void ApplySkin(const QString &name)
{
    if (!g_host)
        return;
    // An empty name falls back to the Apariencia setting; if that is empty too, the skin is
    // cleared.
    const QString skinName = name.isEmpty() ? g_host->settingText(QStringLiteral("Apariencia")) : name;
    if (skinName.isEmpty()) {
        parvela::ui::clearSkin();
        return;
    }
    const QString path =
        parvela::text::resolvePath(g_host->dataDir(), skinName + QStringLiteral(".skinres"));
    bool invalid = false;
    const std::optional<parvela::ui::Skin> skin = parvela::ui::readSkinFile(path, &invalid);
    // A file that holds no valid skin leaves the current skin as it is.
    if (invalid)
        return;
    // The native look shows the platform's own style in place of the skin.
    if (!skin || g_host->settingBoolean(QStringLiteral("AparienciaNativa")))
        parvela::ui::clearSkin();
    else
        parvela::ui::applySkin(*skin);
}

void SetBusy(bool busy)
{
    if (g_busy)
        g_busy->setBusy(busy);
}

void SetBackgroundBusy(bool running)
{
    if (!g_busy)
        return;
    if (running)
        g_busy->beginBackgroundWork();
    else
        g_busy->endBackgroundWork();
}

void ShowForm(QWidget *window)
{
    if (!window)
        return;
    // Lets pending events run before the window is shown or a nested loop starts.
    QCoreApplication::processEvents();
    // MDI children and stay-on-top windows are shown modelessly, so the call returns at once.
    if (isMdiChild(window) || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        window->show();
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->exec();
    else
        runModally(window);
}

void ShowMessageBox(const QString &text, const QString &caption, int flags)
{
    QMessageBox box(messageBoxIcon(flags), caption, text, messageBoxButtons(flags),
                    g_host ? g_host->window() : nullptr);
    box.exec();
}

QString QuoteSQL(const QString &text)
{
    QString quoted = text;
    // replace works on the copy; O'Neil becomes O''Neil.
    return quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
}

bool MDIChildExists(const QString &caption)
{
    if (!g_host || !g_host->mdiArea())
        return false;
    const QList<QMdiSubWindow *> children = g_host->mdiArea()->subWindowList();
    // Walks from the last sub-window to the first and stops at the first title that matches.
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        // A sub-window without a content widget is compared by its own title.
        const QWidget *shown = (*child)->widget() ? (*child)->widget() : *child;
        if (shown->windowTitle() == caption)
            return true;
    }
    return false;
}

void RunReport(const QString &reportFile, bool exportReport, const QString &outputFile,
               const QString &exportKind, bool preview, int dataSetCount,
               const QList<QObject *> &dataSets)
{
    // The data sets carry their own number.
    Q_UNUSED(dataSetCount);
    if (DataModuleMain)
        DataModuleMain->RunReportInPreview(reportFile, exportReport, outputFile, exportKind, preview, dataSets, false);
}

void SpellCheckActiveControl(QWidget *control)
{
    QWidget *editor = nullptr;
    // Climbs from the control through its parents until it finds the first line, rich or plain
    // text editor, without going past the enclosing window.
    for (QWidget *w = control; w && !editor; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
            editor = w;
        // The window itself is still tested before the loop stops there.
        if (w->isWindow())
            break;
    }
    if (!editor)
        return;
    // The inner line of a composite editor belongs to that editor.
    if (QWidget *owner = editor->parentWidget();
        owner && (qobject_cast<QAbstractSpinBox *>(owner) || qobject_cast<QComboBox *>(owner)))
        editor = owner;
    // The spin box or combo box that owns the inner line, when there is one, is what gets checked.
    if (DataModuleMain)
        DataModuleMain->CheckSpelling(editor);
}
