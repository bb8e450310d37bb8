/*
 * Builds a tabbed web browser window. The window has a toolbar, an editable address box, a status
 * line and a progress bar. Each browser tab is a TQvWebTab holding a view with a BrowsablePage.
 * The last tab is a placeholder, and choosing it makes a new tab. m_currentBrowser always names
 * the active tab's view. Every view's signals reach shared handlers, and most of them ignore views
 * that are not current. The flags m_activating, m_closingTab and m_addressNavigates silence
 * handlers while the code itself changes tabs or the address text. Downloads come from the shared
 * default profile and are taken only when a page of this window asked for them.
 */
#include "tools/FormQvIEMain.h"

#include "core/DataModuleMain.h"
#include "core/FailureMessages.h"
#include "core/Localization.h"
#include "core/MailService.h"
#include "core/MessageDialogs.h"
#include "platform/ui/ThemeIcons.h"
#include "platform/ui/WebEngineSandbox.h"
#include "tools/DownloadIntoFile.h"
#include "tools/WebAddress.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

// The Home button's address.
const QString TFormQvIEMain::HomePage = QStringLiteral("https://duckduckgo.com/");
// The one entry in the address box's drop-down list.
const QString TFormQvIEMain::MakerSite = QStringLiteral("https://www.parvela.example/");

namespace {
// Pixel width, measured with the window's font, that tab titles are padded or cut to.
const int TabTitleWidth = 150;

// A single static instance serves every window. setSaveAsk replaces it for all of them, and by
// default it asks with a save-file dialog.
TFormQvIEMain::SaveAsk &saveAsk()
{
    static TFormQvIEMain::SaveAsk ask = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, LocalizeText(QStringLiteral("Guardar como")), suggested);
    };
    return ask;
}

// A mail link clicked in a page: the program's mail service writes the mail, for the person to
// review before it leaves.
void sendMailLink(const QUrl &link)
{
    const QUrlQuery query(link);
    // The mailto path is the recipient. Subject and body come decoded from the query, so
    // mailto:x?subject=Hi gives recipient "x", subject "Hi" and an empty body.
    const QString to = link.path(QUrl::FullyDecoded);
    const QString subject = query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded);
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // When the data module exists, it sends the mail. Otherwise a plain MailRequest goes to
    // SendMailRequest.
    if (DataModuleMain) {
        DataModuleMain->SendMailTo(to, QString(), subject, body, true);
        return;
    }
    MailRequest request;
    request.to = to;
    request.subject = subject;
    request.body = body;
    SendMailRequest(request);
}

// A page that goes only where the window may go: web pages, local files and the blank page. Mail
// links go to the mail service; a page that opens a window (a link to a new window, window.open)
// gets a new tab.
class BrowsablePage : public QWebEnginePage {
public:
    BrowsablePage(std::function<QWebEnginePage *()> newTab, QObject *parent)
        : QWebEnginePage(parent), m_newTab(std::move(newTab))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool) override
    {
        // Only a clicked mailto link is handed to the mail service; returning false keeps the page
        // where it is. Any other address is allowed only when isBrowsableUrl accepts it.
        if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0 && type == NavigationTypeLinkClicked) {
            RunShowingFailures([&] { sendMailLink(url); });
            return false;
        }
        return isBrowsableUrl(url);
    }
    // With no callback, returning nullptr refuses the new window.
    QWebEnginePage *createWindow(WebWindowType) override { return m_newTab ? m_newTab() : nullptr; }

    // A page's own alerts and questions in the program's message dialog, in the person's language.
    void javaScriptAlert(const QUrl &, const QString &message) override
    {
        ShowMessageDlg(message, QMessageBox::Information, QMessageBox::Ok);
    }
    bool javaScriptConfirm(const QUrl &, const QString &message) override
    {
        // Only Ok counts as confirmation. Cancel or closing the dialog gives false.
        return ShowMessageDlg(message, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    }
    bool javaScriptPrompt(const QUrl &, const QString &message, const QString &defaultValue, QString *result) override
    {
        bool accepted = false;
        // The prompt's parent is the view showing this page. The answer is written only when it is
        // accepted, so a cancelled prompt leaves result unchanged.
        const QString answer = QInputDialog::getText(QWebEngineView::forPage(this), MessageDlgCaption(QMessageBox::Question), message,
                                                     QLineEdit::Normal, defaultValue, &accepted);
        if (accepted && result)
            *result = answer;
        return accepted;
    }

private:
    std::function<QWebEnginePage *()> m_newTab;
};
} // namespace

TQvWebTab::TQvWebTab(std::function<QWebEnginePage *()> newTab, QWidget *parent)
    : QWidget(parent), m_browser(new QWebEngineView(this))
{
    // The page is parented to its view, so it is freed along with the tab.
    m_browser->setPage(new BrowsablePage(std::move(newTab), m_browser));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

void TFormQvIEMain::setSaveAsk(SaveAsk ask) { saveAsk() = std::move(ask); }

TFormQvIEMain::TFormQvIEMain(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FormQvIEMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildBar();
    layout->addWidget(m_bar);
    layout->addSpacing(6);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl1"));
    m_pages->setTabsClosable(true);
    m_pages->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_pages, 1);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("dxStatusBar1"));
    status->setSizeGripEnabled(false);
    m_status = new QLabel(status);
    m_status->setObjectName(QStringLiteral("StatusText"));
    m_status->setMinimumWidth(500);
    m_progress = new QProgressBar(status);
    m_progress->setObjectName(QStringLiteral("cxProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(100);
    m_progress->setRange(0, 100);
    m_progress->hide();
    status->addWidget(m_status);
    status->addWidget(m_progress);
    layout->addWidget(status);

    // The "new tab" page is always the last one and never current: choosing it makes a tab.
    m_newTab = new QWidget(m_pages);
    m_newTab->setObjectName(QStringLiteral("QvTabNew"));
    // The placeholder's close buttons are removed on both sides, so it cannot be closed.
    m_activating = true;
    m_pages->addTab(m_newTab, parvela::ui::themeIcon(QStringLiteral("tab-new")), QString());
    m_pages->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    m_pages->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    m_activating = false;
    // The first browser tab is created before the signals are connected. Its explicit activation
    // sets m_currentBrowser before any toolbar action can use it.
    addBrowserTab();
    connect(m_pages, &QTabWidget::currentChanged, this, &TFormQvIEMain::pageChanging);
    connect(m_pages, &QTabWidget::tabCloseRequested, this, &TFormQvIEMain::closeTab);
    // The default profile is shared by every window, so download checks that the request belongs
    // to this window.
    connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested, this, &TFormQvIEMain::download);
    // Said once a run, in the first window, on a line of its own over the status bar that the
    // page's texts do not replace: the pages are not isolated from the program.
    static bool sandboxNoticeShown = false;
    // The static flag is shared by all windows, so only the first window opened while running
    // without a sandbox shows the notice.
    if (parvela::ui::WebEngineRunsWithoutSandbox() && !sandboxNoticeShown) {
        sandboxNoticeShown = true;
        m_sandboxNotice = new QLabel(this);
        m_sandboxNotice->setObjectName(QStringLiteral("SandboxNotice"));
        m_sandboxNotice->setWordWrap(true);
        m_sandboxNotice->setContentsMargins(4, 2, 4, 2);
        // The notice is inserted just above the status bar, apart from the status label that hover
        // texts overwrite.
        layout->insertWidget(layout->indexOf(status), m_sandboxNotice);
    }
    // Runs after every widget exists, the notice included, because it sets all of their texts.
    retranslate();
    resize(624, 444);
}

void TFormQvIEMain::buildBar()
{
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("BarManagerBar2"));
    m_bar->setIconSize(QSize(32, 32));
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto add = [this](const char *name, const char *icon, auto handler) {
        QAction *action = m_bar->addAction(parvela::ui::themeIcon(QString::fromLatin1(icon)), QString());
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // These actions assume m_currentBrowser is set, which the first tab ensures.
    add("dxBackBtn", "go-previous", [this] { m_currentBrowser->back(); });
    add("dxForwardBtn", "go-next", [this] { m_currentBrowser->forward(); });
    m_bar->addSeparator();
    add("dxRefreshBtn", "view-refresh", [this] { m_currentBrowser->reload(); });
    add("dxStopBtn", "process-stop", [this] { m_currentBrowser->stop(); });
    add("dxHomeBtn", "go-home", [this] { setAddress(HomePage); });
    add("dxPrintBtn", "document-print", [this] { printPage(); });
    m_address = new QComboBox(m_bar);
    m_address->setObjectName(QStringLiteral("dxAddressCombo"));
    m_address->setEditable(true);
    // Typed addresses are never added to the list, which keeps only the single site entry. An
    // index of -1 starts the box empty.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->addItem(MakerSite);
    m_address->setCurrentIndex(-1);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_bar->addWidget(m_address);
    // Enter in the box, or a choice from its list, takes the current tab there.
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        m_currentUrl = m_address->currentText();
        NavigateCurrentUrl();
    });
    connect(m_address, &QComboBox::textActivated, this, &TFormQvIEMain::addressChanged);
}

void TFormQvIEMain::retranslate()
{
    // Actions are found by object name, so captions can be set again whenever the language
    // changes. Each tooltip repeats its caption.
    const std::pair<const char *, const char *> captions[] = {
        {"dxBackBtn", "Atrás"},        {"dxForwardBtn", "Adelante"}, {"dxRefreshBtn", "Actualizar"},
        {"dxStopBtn", "Detener"},      {"dxHomeBtn", "Inicio"},      {"dxPrintBtn", "Imprimir"},
    };
    for (const auto &[name, caption] : captions) {
        if (auto *action = m_bar->findChild<QAction *>(QString::fromLatin1(name))) {
            action->setText(LocalizeText(QString::fromUtf8(caption)));
            action->setToolTip(action->text());
        }
    }
    m_bar->setWindowTitle(LocalizeText(QStringLiteral("Dirección")));
    m_address->setToolTip(m_bar->windowTitle());
    // "Listo" is set only when the status is empty, so that a text already shown, such as a
    // hovered link, is not replaced.
    if (m_status->text().isEmpty())
        m_status->setText(LocalizeText(QStringLiteral("Listo")));
    if (m_sandboxNotice)
        m_sandboxNotice->setText(LocalizeText(QStringLiteral("El navegador funciona sin aislamiento de seguridad (sandbox): el programa se ejecuta como administrador o el sistema no lo permite.")));
}

void TFormQvIEMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// An empty title becomes the localized blank-page text. In window mode the program name is
// appended. In tab mode a title narrower than 150 px is padded with spaces until it reaches the
// width. A wider one is cut until it fits, then loses 3 more characters, and "..." takes their
// place.
QString TFormQvIEMain::FormatBrowserTitle(const QString &title, bool tabMode) const
{
    QString text = title.isEmpty() ? LocalizeText(QStringLiteral("Página en blanco")) : title;
    if (!tabMode)
        return text + QStringLiteral(" - Parvela");
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(text) < TabTitleWidth) {
        while (metrics.horizontalAdvance(text) < TabTitleWidth)
            text += QLatin1Char(' ');
        return text;
    }
    while (!text.isEmpty() && metrics.horizontalAdvance(text) >= TabTitleWidth)
        text.chop(1);
    text.chop(3);
    return text + QStringLiteral("...");
}

// The placeholder tab is not counted.
int TFormQvIEMain::browserTabCount() const { return m_pages->count() - 1; }

void TFormQvIEMain::addBrowserTab()
{
    // This callback serves createWindow. It makes a new tab, which becomes current, and returns
    // that tab's page, so the opened window's content loads there.
    auto *tab = new TQvWebTab(
        [this] {
            addBrowserTab();
            return m_currentBrowser->page();
        },
        m_pages);
    QWebEngineView *browser = tab->browser();
    connect(browser, &QWebEngineView::titleChanged, this, [this, browser](const QString &title) { titleChanged(browser, title); });
    connect(browser, &QWebEngineView::loadProgress, this, [this, browser](int progress) { progressChanged(browser, progress); });
    connect(browser, &QWebEngineView::loadStarted, this, &TFormQvIEMain::updateCommands);
    connect(browser, &QWebEngineView::loadFinished, this, [this, browser] { loadFinished(browser); });
    connect(browser, &QWebEngineView::urlChanged, this, [this, browser](const QUrl &url) {
        if (browser == m_currentBrowser)
            showAddress(url);
    });
    connect(browser->page(), &QWebEnginePage::linkHovered, this, [this, browser](const QString &link) { statusText(browser, link); });
    // The tab goes in just before the placeholder: with the placeholder at 2, the new tab takes 2
    // and the placeholder moves to 3. The flag keeps pageChanging from reacting while the tab is
    // being inserted.
    m_activating = true;
    const int index = m_pages->insertTab(m_pages->indexOf(m_newTab), tab, FormatBrowserTitle(QString(), true));
    m_activating = false;
    m_pages->setCurrentIndex(index);
    // Activated explicitly as well, in case setCurrentIndex raised no signal because the index was
    // already current or the signal was not yet connected.
    ActivateBrowserTab(index);
}

void TFormQvIEMain::ActivateBrowserTab(int index)
{
    auto *tab = qobject_cast<TQvWebTab *>(m_pages->widget(index));
    // The placeholder is not a TQvWebTab, so selecting it activates nothing here.
    if (!tab)
        return;
    m_currentBrowser = tab->browser();
    m_status->setText(LocalizeText(QStringLiteral("Listo")));
    setWindowTitle(FormatBrowserTitle(m_currentBrowser->title(), false));
    m_pages->setTabText(index, FormatBrowserTitle(m_currentBrowser->title(), true));
    showAddress(m_currentBrowser->url());
    m_progress->setValue(0);
    m_progress->hide();
    updateCommands();
}

void TFormQvIEMain::pageChanging(int index)
{
    // An index of -1 means there is no current tab.
    if (m_closingTab || m_activating || index < 0)
        return;
    if (m_pages->widget(index) == m_newTab)
        addBrowserTab();
    else
        ActivateBrowserTab(index);
}

void TFormQvIEMain::closeTab(int index)
{
    QWidget *page = m_pages->widget(index);
    // The placeholder and the last remaining browser tab are never closed.
    if (page == m_newTab || browserTabCount() <= 1)
        return;
    // Removing a tab can change the current index. The flag keeps pageChanging quiet until the
    // final activation.
    m_closingTab = true;
    m_pages->removeTab(index);
    // Deleted later rather than at once, since the close request may come from inside that tab's
    // own event handling.
    page->deleteLater();
    // When removal leaves the placeholder current, the tab just before it is selected instead.
    if (m_pages->currentWidget() == m_newTab)
        m_pages->setCurrentIndex(m_pages->indexOf(m_newTab) - 1);
    m_closingTab = false;
    ActivateBrowserTab(m_pages->currentIndex());
}

void TFormQvIEMain::setAddress(const QString &address)
{
    m_address->setEditText(address);
    // This navigates unless showAddress is the one writing into the box.
    addressChanged(address);
}

void TFormQvIEMain::addressChanged(const QString &text)
{
    if (!m_addressNavigates)
        return;
    m_currentUrl = text;
    NavigateCurrentUrl();
}

void TFormQvIEMain::NavigateCurrentUrl()
{
    // Blank text or no current browser does nothing. Text that browsableUrlFromText rejects leaves
    // the page as it is and shows a message in the status line.
    if (m_currentUrl.trimmed().isEmpty() || !m_currentBrowser)
        return;
    const QUrl url = browsableUrlFromText(m_currentUrl);
    if (!url.isValid()) {
        m_status->setText(LocalizeText(QStringLiteral("Solo se abren páginas web y archivos.")));
        return;
    }
    m_currentBrowser->setUrl(url);
}

void TFormQvIEMain::showAddress(const QUrl &url)
{
    // Writing into the box would otherwise count as the user choosing an address.
    m_addressNavigates = false;
    // The blank page and empty addresses show an empty box.
    const QString text = url.isEmpty() || url == QUrl(QStringLiteral("about:blank")) ? QString() : url.toDisplayString();
    m_address->setEditText(text);
    m_currentUrl = text;
    m_addressNavigates = true;
}

// Back, forward and stop follow what the current browser can do.
void TFormQvIEMain::updateCommands()
{
    if (!m_currentBrowser)
        return;
    QWebEnginePage *page = m_currentBrowser->page();
    const std::pair<const char *, QWebEnginePage::WebAction> commands[] = {
        {"dxBackBtn", QWebEnginePage::Back}, {"dxForwardBtn", QWebEnginePage::Forward}, {"dxStopBtn", QWebEnginePage::Stop}};
    for (const auto &[name, command] : commands)
        m_bar->findChild<QAction *>(QString::fromLatin1(name))->setEnabled(page->action(command)->isEnabled());
}

void TFormQvIEMain::titleChanged(QWebEngineView *browser, const QString &title)
{
    // The loop also visits the placeholder (hence the +1), and tabs are matched by browser because
    // their indexes shift as tabs are added and closed.
    for (int i = 0; i < browserTabCount() + 1; ++i) {
        if (auto *tab = qobject_cast<TQvWebTab *>(m_pages->widget(i)); tab && tab->browser() == browser)
            m_pages->setTabText(i, FormatBrowserTitle(title, true));
    }
    if (browser == m_currentBrowser)
        setWindowTitle(FormatBrowserTitle(title, false));
}

void TFormQvIEMain::progressChanged(QWebEngineView *browser, int progress)
{
    if (browser != m_currentBrowser)
        return;
    m_progress->setValue(progress);
    // The bar is visible only between 1 and 99. Both 0 and 100 hide it.
    m_progress->setVisible(progress > 0 && progress < 100);
}

void TFormQvIEMain::loadFinished(QWebEngineView *browser)
{
    if (browser != m_currentBrowser)
        return;
    // The bar is filled and then hidden. The back, forward and stop buttons are then updated for
    // the finished page.
    m_progress->setValue(m_progress->maximum());
    m_progress->hide();
    updateCommands();
}

void TFormQvIEMain::statusText(QWebEngineView *browser, const QString &text)
{
    if (browser == m_currentBrowser)
        m_status->setText(text.isEmpty() ? LocalizeText(QStringLiteral("Listo")) : text);
}

void TFormQvIEMain::printPage()
{
    // The printer lives on the heap because printing finishes later. It is deleted once by the
    // single-shot printFinished handler, or right away when the dialog is cancelled.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        delete printer;
        return;
    }
    QWebEngineView *browser = m_currentBrowser;
    connect(browser, &QWebEngineView::printFinished, this, [printer] { delete printer; }, Qt::SingleShotConnection);
    browser->print(printer);
}

// A download from one of this window's pages is saved where the user says, whole or not at all.
void TFormQvIEMain::download(QWebEngineDownloadRequest *request)
{
    bool ours = false;
    // The request belongs to this window only when its page is the page of one of this window's
    // tabs.
    for (const TQvWebTab *tab : m_pages->findChildren<TQvWebTab *>())
        ours = ours || tab->browser()->page() == request->page();
    // Only requests still waiting for a decision are handled. Other windows' requests, and ones
    // already accepted or cancelled, are left alone.
    if (!ours || request->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    // The suggestion joins the profile's download directory and the offered file name.
    const QString suggested = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
    const QString target = saveAsk()(this, suggested);
    // An empty answer, as from a cancelled dialog, cancels the download.
    if (target.isEmpty()) {
        request->cancel();
        return;
    }
    // Failures reported by acceptDownloadInto appear as critical messages.
    acceptDownloadInto(request, target, [](const QString &message) { ShowMessageDlg(message, QMessageBox::Critical, QMessageBox::Ok); });
}

QWidget *CreateFormQvIEMain(QWidget *owner)
{
    return new TFormQvIEMain(owner);
}

void SetWebAddress(QWidget *webWindow, const QString &address)
{
    // This does nothing when the widget is not a browser window.
    if (auto *window = qobject_cast<TFormQvIEMain *>(webWindow))
        window->setAddress(address);
}
