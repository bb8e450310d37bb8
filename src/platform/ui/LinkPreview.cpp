/*
 * Shows link targets in embedded web views. previewUrl keeps only the web and file targets that
 * classifyShellTarget finds. showLinkPreview opens a popup browser under an editor. The
 * companion-browser pair makes a blank view once and later points it at each new text. Both
 * browsers use SilentPage, so script dialogs never appear. navigateCompanionBrowser disables the
 * browser's parent while a page loads, and a PanelEnabler child, attached once per browser, turns
 * the parent back on at loadFinished.
 */
#include "platform/ui/LinkPreview.h"

#include "platform/ui/ShellOpen.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace parvela::ui {

namespace {
// A page that keeps quiet: no script dialogs reach the user.
class SilentPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Each override drops the dialog; confirm and prompt report false, as if the user had
    // cancelled.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
};
// Enables the browser's panel once a page has loaded, whether or not it could be shown.
class PanelEnabler : public QObject {
    Q_OBJECT
public:
    // Parented to the browser, so it is freed with it; navigateCompanionBrowser finds it by its
    // type among the browser's direct children.
    explicit PanelEnabler(QWidget *browser) : QObject(browser), m_browser(browser) { setObjectName(QStringLiteral("panelEnabler")); }

public slots:
    void enable()
    {
        // A browser without a parent has no panel, and the slot then does nothing.
        if (m_browser->parentWidget())
            m_browser->parentWidget()->setEnabled(true);
    }

private:
    QWidget *m_browser;
};
} // namespace

QUrl previewUrl(const QString &text)
{
    const ShellOpenRequest request = classifyShellTarget(text);
    // Any other target gives an empty QUrl, which is invalid, so callers show nothing for it.
    return request.target == ShellTarget::Web || request.target == ShellTarget::File ? request.url : QUrl();
}

QWidget *showLinkPreview(QWidget *editor, const QString &text)
{
    // As a Qt::Popup the frame is a top-level window that closes when the user clicks outside it,
    // and WA_DeleteOnClose then frees it along with its view and page.
    auto *frame = new QWidget(editor, Qt::Popup);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    auto *view = new QWebEngineView(frame);
    view->setPage(new SilentPage(view));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(view);
    const QUrl url = previewUrl(text);
    view->setUrl(url.isValid() ? url : QUrl(QStringLiteral("about:blank")));
    // Placed in global coordinates at the editor's bottom edge, at least 400 pixels wide and 300
    // high; e.g. a 250-pixel-wide editor gets a 400x300 popup.
    frame->setGeometry(QRect(editor->mapToGlobal(QPoint(0, editor->height())), QSize(std::max(400, editor->width()), 300)));
    frame->show();
    return frame;
}

QWidget *createCompanionBrowser(QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    view->setPage(new SilentPage(view));
    view->setUrl(QUrl(QStringLiteral("about:blank")));
    return view;
}

void navigateCompanionBrowser(QWidget *browser, const QString &text)
{
    if (!browser)
        return;
    QWidget *panel = browser->parentWidget();
    // Attached before the empty-text check, so even a first call with nothing to show sets up the
    // enabler, and later calls find it and connect nothing twice.
    if (!browser->findChild<PanelEnabler *>(QString(), Qt::FindDirectChildrenOnly))
        QObject::connect(browser, SIGNAL(loadFinished(bool)), new PanelEnabler(browser), SLOT(enable()));
    const QUrl url = previewUrl(text);
    if (text.isEmpty() || !url.isValid())
        return;
    if (panel)
        panel->setEnabled(false);
    // Set through the property system for the same reason; the load it starts ends in
    // loadFinished, which re-enables the panel.
    browser->setProperty("url", url);
}

} // namespace parvela::ui

#include "LinkPreview.moc"
