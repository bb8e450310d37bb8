/*
 * Creates each action of the main window from one table, places them on a ribbon and runs their
 * handlers under the busy state. The constructor builds the actions, puts the busy animation in
 * the status bar, installs the application key filter and registers the host and busy state as the
 * current main-window host; the destructor unregisters them only while they are still the current
 * ones. Each action's triggered signal goes through run. List windows are opened once per action
 * and brought forward afterwards; reports, notes and help files are resolved against the host's
 * data directory.
 */
#include "shell/MainActions.h"

#include "core/DataModuleMain.h"
#include "shell/FormAcercaDe.h"
#include "core/FailureMessages.h"
#include "core/FormMainHelpers.h"
#include "core/Localization.h"
#include "core/MainWindowHost.h"
#include "core/MessageDialogs.h"
#include "core/WindowContext.h"
#include "ledgers/listwindow/Ledgers.h"
#include "tools/FormCalculadora.h"
#include "tools/FormQvIEMain.h"
#include "tools/FormAyuda.h"
#include "tools/FormCalendario.h"
#include "tools/FormQvNotesMain.h"
#include "ledgers/listwindow/ListWindowFactory.h"
#include "ledgers/settings/FormConfiguracion.h"
#include "platform/text/PathResolver.h"
#include "platform/ui/ApplicationKeyFilter.h"
#include "platform/ui/BusyAnimation.h"
#include "platform/ui/BusyState.h"
#include "platform/ui/DropDownEscape.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ThemeIcons.h"
#include "platform/ui/UrlOpener.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QUrlQuery>

namespace {

const QString SuggestionsPage = QStringLiteral("https://www.parvela.example/sugerencias");
const QString RemoteSupportPage = QStringLiteral("https://www.parvela.example/soporte-remoto");

// Widths of the status bar's panels 1 to 3, and what the window's frame takes.
constexpr int StatusPanelWidths = 103 + 250 + 100;
constexpr int StatusFrameAllowance = 200;
// However narrow the window, the status bar's text panel keeps at least this width.
constexpr int StatusTextPanelMinimum = 50;

// Where the ribbon shows the actions: page, group, action, and whether a divider comes first.
struct RibbonItem {
    const char *page;
    const char *group;
    const char *action;
    bool newRun;
};
// Pages and groups are created in the order they first appear here, and buttons join their group
// in table order; ActionAyuda appears twice, once in the group that buildRibbon hides.
const RibbonItem RibbonItems[] = {
    {"Inicio", "Gestión de datos", "ActionListDiario", false},
    {"Inicio", "Gestión de datos", "ActionListTerceros", true},
    {"Inicio", "Gestión de datos", "ActionListTipos", true},
    {"Inicio", "Gráficos e informes", "ActionInformePresupuesto", false},
    {"Inicio", "Gráficos e informes", "ActionInformeDiario", true},
    {"Inicio", "Gráficos e informes", "ActionInformeGrafico", true},
    {"Inicio", "Gráficos e informes", "ActionInformeGraficoTerceros", false},
    {"Sistema", "Administración", "ActionEmpresas", false},
    {"Sistema", "Archivos de sistema", "ActionListCuentas", false},
    {"Sistema", "Archivos de sistema", "ActionListVencimientos", true},
    {"Sistema", "Administrar la base de datos", "ActionOptimizarBD", false},
    {"Sistema", "Administrar la base de datos", "ActionCrearCopia", true},
    {"Sistema", "Administrar la base de datos", "ActionRestaurarCopia", false},
    {"Extras", "Utilidades", "ActionCalculadora", false},
    {"Extras", "Utilidades", "ActionCalendario", false},
    {"Extras", "Utilidades", "ActionQvEplorer", false},
    {"Extras", "Utilidades", "ActionNotas", false},
    {"Ayuda", "Ayuda", "ActionAyuda", false},
    {"Ayuda", "Ayuda y soporte técnico", "ActionAyuda", false},
    {"Ayuda", "Ayuda y soporte técnico", "ActionBuzon", true},
    {"Ayuda", "Software", "ActionAcercaDe", false},
};

// The parent is a QMdiSubWindow only while the widget sits in the MDI area; for a null widget or
// any other parent this returns null.
QMdiSubWindow *subWindowOf(QWidget *window)
{
    return window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
}

} // namespace

// An empty category, shortcut or icon means none; the caption is the source text that retranslate
// passes to LocalizeText.
struct MainActions::ActionSpec {
    const char *name;
    const char *caption;
    const char *category;
    const char *shortcut;
    const char *icon;
    void (MainActions::*handler)();
};

// Each name here is the object name that action(), RibbonItems and the menus look the action up
// by.
const QList<MainActions::ActionSpec> &MainActions::actionSpecs()
{
    // F1 is not given to the help action as a shortcut: the key filter runs it from every window,
    // modal ones included, and a shortcut as well would run it twice.
    static const QList<ActionSpec> specs = {
        {"ActionListDiario", "Mi diario contable", "QvDB", "", "view-financial-list", &MainActions::listDiario},
        {"ActionListTerceros", "Comercios, proveedores y otros remitentes", "QvDB", "", "view-pim-contacts",
         &MainActions::listTerceros},
        {"ActionListTipos", "Conceptos habituales", "QvDB", "", "tag", &MainActions::listTipos},
        {"ActionListCuentas", "Cuentas", "QvDB", "", "view-financial-account", &MainActions::listCuentas},
        {"ActionListVencimientos", "Ingresos y gastos periódicos", "QvDB", "", "view-calendar-upcoming-events",
         &MainActions::listVencimientos},
        {"ActionInformePresupuesto", "Mi Presupuesto ", "Informes", "", "view-financial-budget",
         &MainActions::informePresupuesto},
        {"ActionInformeDiario", "Informe del diario", "Informes", "", "office-report", &MainActions::informeDiario},
        {"ActionInformeGrafico", "Gráfico del diario", "Informes", "", "office-chart-line",
         &MainActions::informeGrafico},
        {"ActionInformeGraficoTerceros", "Gráfico del diario detallado", "Informes", "", "office-chart-bar",
         &MainActions::informeGraficoTerceros},
        {"ActionEmpresas", "Configuración general...", "", "", "configure", &MainActions::empresas},
        {"ActionOptimizarBD", "Compactar y reparar la base de datos", "", "", "database-index",
         &MainActions::optimizarBD},
        {"ActionCrearCopia", "Crear copia de seguridad", "", "", "document-export", &MainActions::crearCopia},
        {"ActionRestaurarCopia", "Restaurar copia de seguridad", "", "", "document-import",
         &MainActions::restaurarCopia},
        {"ActionCalculadora", "Calculadora", "", "", "accessories-calculator", &MainActions::calculadora},
        {"ActionCalendario", "Calendario", "", "", "office-calendar", &MainActions::calendario},
        {"ActionQvEplorer", "Explorador de internet", "", "", "internet-web-browser", &MainActions::qvExplorer},
        {"ActionNotas", "Bloc de notas", "", "", "view-pim-notes", &MainActions::notas},
        {"ActionAyuda", "Ayuda (F1)", "", "", "help-contents", &MainActions::ayuda},
        {"ActionBuzon", "Buzón de sugerencias", "", "", "mail-message-new", &MainActions::buzon},
        {"ActionAcercaDe", "Acerca de...", "", "", "help-about", &MainActions::acercaDe},
        {"ActionSalir", "Salir", "", "", "application-exit", &MainActions::salir},
        {"ActionCopiar", "Copiar", "", "Ctrl+C", "edit-copy", &MainActions::copiar},
        {"ActionCerrarVentanas", "Cerrar todas las ventanas", "", "", "window-close", &MainActions::cerrarVentanas},
        {"ActionCascade", "Cascada", "", "", "", &MainActions::cascade},
        {"ActionHorizontal", "Horizontal", "", "", "", &MainActions::horizontal},
        {"ActionVertical", "Vertical", "", "", "", &MainActions::vertical},
        {"ActionSoporteRemoto", "Soporte remoto...", "", "", "", &MainActions::soporteRemoto},
    };
    return specs;
}

MainActions::MainActions(MainWindowHost &host, QObject *parent)
    : QObject(parent), m_host(host), m_busy(new parvela::ui::BusyState(this)),
      m_keyFilter(new parvela::ui::ApplicationKeyFilter(this))
{
    createActions();

    QMainWindow *window = m_host.window();
    // The animation is a child of the status bar and is placed by absolute geometry until
    // placeBusyAnimationIn gives it a panel of its own.
    m_animation = new parvela::ui::BusyAnimation(window->statusBar());
    m_busy->setAnimation(m_animation);
    m_busy->setFrozenArea(m_host.mdiArea());
    // Watching the window's resizes keeps the animation just right of the text panel, whose width
    // follows the window's width.
    window->installEventFilter(this);
    placeBusyAnimation();

    // Enter keeps its own meaning everywhere in the web window (its address box navigates).
    QStringList &enterKeepers = parvela::ui::ApplicationKeyFilter::extraEnterKeepers();
    // The list is shared through a reference, so checking first keeps a second construction from
    // adding the name twice.
    if (!enterKeepers.contains(QLatin1String("TFormQvIEMain")))
        enterKeepers.append(QStringLiteral("TFormQvIEMain"));
    // F1 triggers the action rather than calling the handler, so it goes through run like a click
    // on the ribbon.
    m_keyFilter->help = [this] { action(QStringLiteral("ActionAyuda"))->trigger(); };
    m_keyFilter->spellCheck = [](QWidget *focused) { SpellCheckActiveControl(focused); };
    qApp->installEventFilter(m_keyFilter);
    parvela::ui::KeepEscapeInDropDowns();

    SetMainWindowHost(&m_host, m_busy);
}

MainActions::~MainActions()
{
    // Another host may have registered meanwhile; clearing only our own registration leaves that
    // one in place.
    if (CurrentMainWindowHost() == &m_host)
        SetMainWindowHost(nullptr, nullptr);
}

void MainActions::createActions()
{
    QMainWindow *window = m_host.window();
    for (const ActionSpec &spec : actionSpecs()) {
        auto *action = new QAction(window);
        action->setObjectName(QString::fromLatin1(spec.name));
        action->setProperty("sourceCaption", QString::fromUtf8(spec.caption));
        if (*spec.category)
            action->setProperty("category", QString::fromLatin1(spec.category));
        // An action's shortcut only works once the action is added to a widget, so shortcut
        // actions are also added to the main window, limited to it by WindowShortcut.
        if (*spec.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
            action->setShortcutContext(Qt::WindowShortcut);
            window->addAction(action);
        }
        if (*spec.icon)
            action->setIcon(parvela::ui::themeIcon(QString::fromLatin1(spec.icon)));
        const auto handler = spec.handler;
        connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
        m_actions.append(action);
        m_byName.insert(action->objectName(), action);
    }
    // The ribbon does not exist yet here, so this pass only sets the actions' texts.
    retranslate();
}

parvela::ui::BusyAnimation *MainActions::busyAnimation() const
{
    return m_animation;
}

QAction *MainActions::action(const QString &name) const
{
    // An unknown name gives null.
    return m_byName.value(name);
}

// Every action first starts the busy state and freezes the working area, which the next idle
// moment releases. An error that escapes the action's handler is shown and ends the action.
void MainActions::run(void (MainActions::*handler)())
{
    // The busy state starts before the handler runs, so a handler that opens a window already
    // finds the working area frozen.
    m_busy->beginAction();
    RunShowingFailures([&] { (this->*handler)(); }, QMessageBox::Critical);
}

// Groups are keyed by "page/group", so a group title repeated on another page still gets its own
// group: "Ayuda/Ayuda" and "Ayuda/Ayuda y soporte técnico" are two groups.
parvela::ui::RibbonBar *MainActions::buildRibbon(QWidget *parent)
{
    using parvela::ui::RibbonBar;
    using parvela::ui::RibbonGroup;
    auto *ribbon = new RibbonBar(parent);
    ribbon->setObjectName(QStringLiteral("dxRibbonMain"));
    QHash<QString, parvela::ui::RibbonPage *> pages;
    QHash<QString, RibbonGroup *> groups;
    for (const RibbonItem &item : RibbonItems) {
        const QString pageTitle = QString::fromUtf8(item.page);
        const QString groupKey = pageTitle + QLatin1Char('/') + QString::fromUtf8(item.group);
        if (!pages.contains(pageTitle))
            pages.insert(pageTitle, ribbon->addPage(pageTitle));
        if (!groups.contains(groupKey))
            groups.insert(groupKey, pages.value(pageTitle)->addGroup(QString::fromUtf8(item.group)));
        RibbonGroup *group = groups.value(groupKey);
        if (item.newRun)
            group->beginRun();
        group->addLargeButton(action(QString::fromLatin1(item.action)));
    }
    // The group "Ayuda" of the page "Ayuda" is hidden at start-up; its page shows the same
    // action in "Ayuda y soporte técnico".
    groups.value(QStringLiteral("Ayuda/Ayuda"))->hide();

    QMenu *menu = ribbon->applicationMenu();
    menu->addAction(action(QStringLiteral("ActionEmpresas")));
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("ActionAcercaDe")));
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("ActionSalir")));

    ribbon->quickAccessBar()->addAction(action(QStringLiteral("ActionAyuda")));
    ribbon->quickAccessBar()->addAction(action(QStringLiteral("ActionAcercaDe")));
    // The quick-access bar gets help and about, but starts hidden.
    ribbon->quickAccessBar()->hide();

    ribbon->setCurrentPage(0);
    m_ribbon = ribbon;
    // Run again now that m_ribbon is set, so the page and group titles are localized as well.
    retranslate();
    return ribbon;
}

void MainActions::retranslate()
{
    for (QAction *action : std::as_const(m_actions)) {
        // The caption is always made from the stored source text, never from the current text, so
        // changing language twice never translates an earlier translation.
        const QString caption = LocalizeText(action->property("sourceCaption").toString());
        action->setText(caption);
        // The icon text is the caption split for the two lines of a large ribbon button.
        action->setIconText(parvela::ui::RibbonBar::twoLineCaption(caption));
    }
    if (m_ribbon)
        m_ribbon->retranslate([](const QString &text) { return LocalizeText(text); });
}

void MainActions::setListWindowFactory(const QString &actionName, ListWindowFactory factory)
{
    // A registered factory replaces CreateListWindow for that action in openListWindow;
    // registering again for the same name replaces the earlier factory.
    m_factories.insert(actionName, std::move(factory));
}

QWidget *MainActions::listWindow(const QString &actionName) const
{
    // Gives null for an action whose window was never opened or has since been destroyed.
    return m_listWindows.value(actionName);
}

void MainActions::setSettingsDialogRunner(SettingsDialogRunner runner)
{
    // When set, empresas runs it instead of ExecuteSettingsDialog; its result decides whether the
    // settings are posted or cancelled.
    m_settingsDialog = std::move(runner);
}

int MainActions::statusTextPanelWidth(int clientWidth)
{
    // The text panel takes what the frame and the three fixed panels leave: a width of 1000 gives
    // 1000 - 200 - 453 = 347, and a width of 600 would give -53, so it gets 50.
    return qMax(StatusTextPanelMinimum, clientWidth - StatusFrameAllowance - StatusPanelWidths);
}

QPoint MainActions::busyAnimationPosition(int clientWidth)
{
    // The animation sits 8 pixels right of the text panel and 4 down: a width of 1000 puts it at
    // (355, 4).
    return {statusTextPanelWidth(clientWidth) + 8, 4};
}

QUrl MainActions::suggestionsUrl(const QString &name, const QString &email, const QString &product,
                                 const QString &version)
{
    // Each value is percent-encoded, so that an "&" or "=" in a name cannot cut the query short.
    const auto encoded = [](const QString &value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QUrl url(SuggestionsPage);
    // StrictMode makes setQuery take the already-encoded text as it stands.
    url.setQuery(QStringLiteral("nombre=%1&email=%2&software=%3&version=%4")
                     .arg(encoded(name), encoded(email), encoded(product), encoded(version)),
                 QUrl::StrictMode);
    return url;
}

bool MainActions::eventFilter(QObject *watched, QEvent *event)
{
    // Only the main window's own resizes move the animation; every event is still passed on.
    if (watched == m_host.window() && event->type() == QEvent::Resize)
        placeBusyAnimation();
    return QObject::eventFilter(watched, event);
}

// Once a panel holds the animation, its layout places it and placeBusyAnimation no longer moves
// it.
void MainActions::placeBusyAnimationIn(QWidget *panel)
{
    m_animationPanel = panel;
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_animation, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // Fixing the size to the size hint keeps the layout from stretching the animation across the
    // panel.
    m_animation->setFixedSize(m_animation->sizeHint());
}

void MainActions::placeBusyAnimation()
{
    if (!m_animation || m_animationPanel)
        return;
    const QPoint position = busyAnimationPosition(m_host.window()->width());
    m_animation->setGeometry(position.x(), position.y(), 100, 16);
}

// Unknown action names do nothing. The remembered window is reused only when a child with the
// localized caption exists and that window is still inside a sub-window; otherwise a new one is
// made, from the registered factory if any, and remembered under the action name.
void MainActions::openListWindow(const QString &actionName)
{
    QMdiArea *area = m_host.mdiArea();
    const LedgerDescription *ledger = LedgerOfAction(actionName);
    if (!ledger)
        return;
    const QString caption = LocalizeText(ledger->caption);
    // A reference into the hash: operator[] creates an empty entry on first use, and the
    // assignment below updates the entry itself.
    QPointer<QWidget> &current = m_listWindows[actionName];
    if (MDIChildExists(caption)) {
        if (QMdiSubWindow *sub = subWindowOf(current)) {
            area->setActiveSubWindow(sub);
            sub->show();
            return;
        }
    }
    const ListWindowFactory factory = m_factories.value(actionName);
    QWidget *window = factory ? factory(m_host.window())
                              : CreateListWindow(ledger->className, WindowContext::ofApplication(), m_host.window());
    // When the factory or CreateListWindow gives null, nothing is added and the entry stays empty.
    if (!window)
        return;
    current = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = area->addSubWindow(window);
    // Both the window and its sub-window are deleted on close, so closing the tab frees the list
    // window and the remembered pointer turns null.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    area->setActiveSubWindow(sub);
}

void MainActions::listDiario() { openListWindow(QStringLiteral("ActionListDiario")); }
void MainActions::listTerceros() { openListWindow(QStringLiteral("ActionListTerceros")); }
void MainActions::listTipos() { openListWindow(QStringLiteral("ActionListTipos")); }
void MainActions::listCuentas() { openListWindow(QStringLiteral("ActionListCuentas")); }
void MainActions::listVencimientos() { openListWindow(QStringLiteral("ActionListVencimientos")); }

void MainActions::runReport(const QString &file)
{
    const QString path = parvela::text::resolvePath(m_host.dataDir(), file);
    // The settings dataset is handed to the report, so it can read the current settings row.
    RunReport(path, false, QString(), QString(), true, 1, {m_host.settingsDataSet()});
}

void MainActions::informePresupuesto() { runReport(QStringLiteral("INFORMES/40.fr3")); }
void MainActions::informeDiario() { runReport(QStringLiteral("INFORMES/30.fr3")); }
void MainActions::informeGrafico() { runReport(QStringLiteral("INFORMES/10.fr3")); }
void MainActions::informeGraficoTerceros() { runReport(QStringLiteral("INFORMES/20.fr3")); }

// The settings row is put into edit mode before the dialog and then posted or cancelled. After
// accepting, the language read before the dialog is set back through setLanguageName and the
// window localized, then SetLanguage switches to the stored language, falling back to Español when
// empty, and the window and actions are localized again. Report models are copied from that
// language's folder only when the language changed.
void MainActions::empresas()
{
    m_host.editSettings();
    const QString previousLanguage = m_host.settingText(QStringLiteral("Idioma"));
    // Pending events are handled before the modal dialog opens.
    QCoreApplication::processEvents();
    const bool accepted = m_settingsDialog ? m_settingsDialog(m_host.window()) : ExecuteSettingsDialog(m_host.window());
    if (accepted) {
        m_host.postSettings();
        m_host.setLanguageName(previousLanguage);
        LocalizeForm(m_host.window(), true);
        m_host.mdiArea()->viewport()->update();
        const QString language = m_host.settingText(QStringLiteral("Idioma"));
        SetLanguage(language.isEmpty() ? QStringLiteral("Español") : language);
        LocalizeForm(m_host.window(), true);
        retranslate();
        if (language != previousLanguage && DataModuleMain) {
            DataModuleMain->CopyReportModels(parvela::text::resolvePath(
                m_host.dataDir(), QStringLiteral("INFORMES/Modelos/%1/default/").arg(language)));
        }
    } else {
        m_host.cancelSettings();
    }
    // The skin is applied in both branches, from whatever the settings row holds once it has been
    // posted or cancelled.
    ApplySkin(m_host.settingText(QStringLiteral("Apariencia")));
}

// The three database actions go to the host, which owns the connection and the database file.
void MainActions::optimizarBD() { m_host.compactDatabase(); }
void MainActions::crearCopia() { m_host.createBackupCopy(); }
void MainActions::restaurarCopia() { m_host.restoreBackupCopy(); }

void MainActions::calculadora()
{
    if (QWidget *window = CreateFormCalculadora())
        window->show();
}

void MainActions::calendario()
{
    if (QWidget *window = CreateFormCalendario())
        window->show();
}

void MainActions::qvExplorer()
{
    if (QWidget *window = CreateFormQvIEMain(m_host.window()))
        window->show();
}

void MainActions::notas()
{
    const QString path = parvela::text::resolvePath(m_host.dataDir(), QStringLiteral("qvnotas.rtf"));
    // One pad per file: asking again for the notes file raises the pad that shows it.
    if (TFormQvNotesMain *open = TFormQvNotesMain::PadForFile(path); open != nullptr && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *pad = new TFormQvNotesMain(m_host.window());
    pad->setAttribute(Qt::WA_DeleteOnClose);
    // Only a file that exists and loads becomes the pad's document, marked unmodified and
    // editable; otherwise the pad opens without a document file.
    if (QFileInfo::exists(path) && pad->LoadFromFile(path)) {
        pad->SetDocumentFile(path);
        pad->SetDocumentModified(false);
        pad->EnableEditing(true);
    }
    pad->show();
}

// The guide in the program's own help window, opened once and brought forward after that.
void MainActions::ayuda()
{
    if (m_help) {
        m_help->raise();
        m_help->activateWindow();
        return;
    }
    const QString file = parvela::text::resolvePath(m_host.dataDir(), QStringLiteral("Ayuda.pdf"));
    auto *help = new TFormAyuda(m_host.window());
    help->setAttribute(Qt::WA_DeleteOnClose);
    // When the file cannot be opened, the help window is deleted at once and a warning names the
    // file; m_help is not set, so the next F1 tries again.
    if (!help->open(file)) {
        delete help;
        ShowMessageDlg(LocalizeText(QStringLiteral("No se puede mostrar la ayuda: el archivo %1 falta o no se puede leer.")).arg(file),
                       QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    m_help = help;
    help->show();
}

void MainActions::buzon()
{
    // The suggestion form is filled from the settings' Nombre and Email and the host's product and
    // version.
    parvela::ui::openUrl(suggestionsUrl(m_host.settingText(QStringLiteral("Nombre")),
                                        m_host.settingText(QStringLiteral("Email")),
                                        m_host.productName(), m_host.versionLabel()));
}

void MainActions::acercaDe()
{
    auto *box = new TFormAcercaDe(m_host.window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The about box deletes itself on close.
    ShowForm(box);
}

void MainActions::salir()
{
    // Goes through the window's normal close, so whatever handles the close there can still keep
    // the window open.
    m_host.window()->close();
}

// The focused cell of the active list window's grid, as text, onto the clipboard.
void MainActions::copiar()
{
    QMdiSubWindow *active = m_host.mdiArea()->activeSubWindow();
    QWidget *list = active ? active->widget() : nullptr;
    // Only a list window, one that inherits TQvDBFormList, can copy; any other active window does
    // nothing.
    if (!list || !list->inherits("TQvDBFormList"))
        return;
    auto *grid = list->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
    // With no grid named cxGrid1, no model or no rows, nothing is copied and the clipboard keeps
    // what it had.
    if (!grid || !grid->model() || grid->model()->rowCount() == 0)
        return;
    const QModelIndex cell = grid->currentIndex();
    if (!cell.isValid())
        return;
    // A cell without a value copies an empty text.
    QApplication::clipboard()->setText(cell.data(Qt::EditRole).toString());
}

void MainActions::cerrarVentanas()
{
    // The list is copied before any window closes, and windows close from the last to the first.
    const QList<QMdiSubWindow *> children = m_host.mdiArea()->subWindowList();
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        (*child)->close();
}

void MainActions::cascade()
{
    m_host.mdiArea()->cascadeSubWindows();
}

void MainActions::horizontal()
{
    // Horizontal tiling stacks the windows top to bottom, so it asks arrangeTiled for
    // Qt::Vertical.
    arrangeTiled(Qt::Vertical);
}

void MainActions::vertical()
{
    arrangeTiled(Qt::Horizontal);
}

// Tiling "horizontally" stacks the windows one above the other across the whole width;
// "vertically" puts them side by side over the whole height.
void MainActions::arrangeTiled(Qt::Orientation stacking)
{
    QMdiArea *area = m_host.mdiArea();
    QList<QMdiSubWindow *> children;
    for (QMdiSubWindow *child : area->subWindowList()) {
        // Hidden and minimized windows are left where they are and take no share of the room.
        if (child->isVisible() && !child->isMinimized())
            children.append(child);
    }
    if (children.isEmpty())
        return;
    const QSize room = area->viewport()->size();
    const int count = int(children.size());
    for (int i = 0; i < count; ++i) {
        // showNormal comes first, so that a maximized window takes the geometry set next.
        children[i]->showNormal();
        if (stacking == Qt::Vertical) {
            // Each window gets an equal share, and an uneven division leaves the rest unused: 1000
            // pixels for 3 windows gives 333 each at y 0, 333 and 666, with one pixel left over.
            const int height = room.height() / count;
            children[i]->setGeometry(0, i * height, room.width(), height);
        } else {
            const int width = room.width() / count;
            children[i]->setGeometry(i * width, 0, width, room.height());
        }
    }
}

void MainActions::soporteRemoto()
{
    // Each call opens a new web window, added to the MDI area and shown maximized there; nothing
    // is done when the window cannot be created.
    QWidget *web = CreateFormQvIEMain(m_host.window());
    if (!web)
        return;
    QMdiSubWindow *sub = m_host.mdiArea()->addSubWindow(web);
    SetWebAddress(web, RemoteSupportPage);
    sub->showMaximized();
}
