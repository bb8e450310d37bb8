#include "shell/FormMain.h"

#include "core/DataModuleMain.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/JournalIndexFill.h"
#include "core/FailureMessages.h"
#include "core/FormMainHelpers.h"
#include "core/Localization.h"
#include "shell/MainActions.h"
#include "shell/MaintenanceDialogs.h"
#include "core/QvScriptFunctions.h"
#include "core/ReportRequests.h"
#include "reports/ActiveTemplate.h"
#include "tools/FormQvNotesMain.h"
#include "reports/FormPreview.h"
#include "core/SettingsRow.h"
#include "core/StartupHooks.h"
#include "shell/WinMain.h"
#include "ledgers/periodic/PeriodicEntries.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/text/PathResolver.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/TabbedMdiArea.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>

using parvela::db::ConnectionSpec;
using parvela::db::Database;
using parvela::text::IniFile;
using parvela::text::resolvePath;

TFormMain *FormMain = nullptr;

namespace {

const QString ServerSection = QStringLiteral("Server");
const QString DirectorySection = QStringLiteral("Directory");
const QString DefaultLanguage = QStringLiteral("Español");
const QString NotesFile = QStringLiteral("qvnotas.rtf");

} // namespace

TFormMain::TFormMain(QWidget *parent) : QMainWindow(parent)
{
    FormMain = this;
    InstallApplicationContext(this);
    InstallFormPreview();
    ScriptDialogs dialogs = scriptDialogs().function();
    dialogs.notesWindow = &ShowTextInNotesWindow;   // qvMsg with type -1
    scriptDialogs().install(dialogs);
    ReportTemplateLocatorHook().install(&ActiveTemplateFile);   // report templates from files or INFORMES
    TellFailuresByMessage();   // the grid's print preview, a report's pages and the spelling dialog too
    try {
        buildWindow();
        construct();
    } catch (...) {
        FormMain = nullptr;
        InstallApplicationContext(nullptr);
        throw;
    }
}

TFormMain::~TFormMain()
{
    if (m_journalIndexFill)
        m_journalIndexFill->stop();
    if (FormMain == this)
        FormMain = nullptr;
    if (CurrentApplicationContext() == this)
        InstallApplicationContext(nullptr);
}

// The window's own parts: the ribbon, the tabbed MDI area and the status bar with its four panels;
// the busy animation stands in panel 1.
void TFormMain::buildWindow()
{
    setObjectName(QStringLiteral("FormMain"));
    setMinimumSize(640, 480);
    m_mdiArea = new parvela::ui::TabbedMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdiArea);

    statusBar()->setObjectName(QStringLiteral("dxRibbonStatusBarMain"));
    const int widths[] = {300, 103, 250, 100};
    for (int i = 0; i < 4; ++i) {
        QWidget *panel = i == 1 ? new QWidget : new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        statusBar()->addPermanentWidget(panel, i == 0 ? 1 : 0);
        m_statusPanels << panel;
    }

    m_actions = new MainActions(*this, this);
    setMenuWidget(m_actions->buildRibbon(this));
    m_actions->placeBusyAnimationIn(statusPanel(1));
}

QWidget *TFormMain::statusPanel(int index) const
{
    return m_statusPanels.value(index);
}

void TFormMain::construct()
{
    Connection = nullptr;
    ProductName = QStringLiteral("Parvela");
    VersionLabel = QStringLiteral("2014 vol 1");
    setWindowTitle(ProductName);
    ConfigIni = IniFile();
    setEnabled(false);
    static_cast<QLabel *>(statusPanel(3))->setText(ProductName + QLatin1Char(' ') + VersionLabel);

    if (!readConfiguration() || !openDatabase())
        return;
    QueryConfiguracion = new SettingsRow(this);
    QueryConfiguracion->open(*Connection);
    UpgradeDatabase();
    openLanguageDatabase();
    ApplySkin(QString());
    LocalizeForm(this, true);
    m_mdiArea->viewport()->update();
    applyLanguage();
    RemoveStaleScratchFiles(maintenanceSite());
    if (!MakeDailyCopy(maintenanceSite()))
        return;
    prepareDictionaries();
}

// cfg.ini in the start directory names the data folder; when it names none, this is the first run:
// the start directory becomes the data folder and is written into cfg.ini. A cfg.ini that is not
// text at all, or holds no [Server] section, is not taken and never replaced: the program says so
// and ends (false).
bool TFormMain::readConfiguration()
{
    m_startDir = QDir::currentPath();
    DataDir = m_startDir;
    m_databaseType.clear();
    const QString path = resolvePath(m_startDir, QStringLiteral("cfg.ini"));
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!IniFile::isText(bytes)) {
        ShowExceptionBox(LocalizeText(QStringLiteral("El archivo de configuración «%1» no es un archivo de texto, así que no se ha leído ni modificado. Corríjalo o sustitúyalo por el que se entrega con el programa."))
                             .arg(path));
        ApplicationTerminate(StartupFailedExitCode);
        return false;
    }
    ConfigIni = IniFile::parse(bytes);
    if (!ConfigIni.sections().contains(ServerSection, Qt::CaseInsensitive)) {
        ShowExceptionBox(LocalizeText(QStringLiteral("El archivo de configuración «%1» no tiene la sección [Server] que indica la base de datos, así que no se ha usado ni modificado. Corríjalo o sustitúyalo por el que se entrega con el programa."))
                             .arg(path));
        ApplicationTerminate(StartupFailedExitCode);
        return false;
    }
    m_databaseType = ConfigIni.value(ServerSection, QStringLiteral("Type"));
    const QString dataPath = ConfigIni.value(DirectorySection, QStringLiteral("Path"));
    if (!dataPath.isEmpty()) {
        // A relative folder is taken from the start directory once, so that later changes of the
        // current directory do not move it.
        DataDir = resolvePath(m_startDir, dataPath);
        return true;
    }
    ConfigIni.setValue(DirectorySection, QStringLiteral("Path"), m_startDir);
    QString error;
    if (ConfigIni.save(path, &error)) {
        m_firstRun = FirstRun::Recorded;
        return true;
    }
    m_firstRun = FirstRun::NotRecorded;
    AskUser(LocalizeText(QStringLiteral("No se ha podido guardar la carpeta de datos en «%1»: %2")).arg(path, error)
                + QLatin1Char('\n')
                + LocalizeText(QStringLiteral("El programa usará esta carpeta, pero la próxima vez volverá a intentar guardarla.")),
            QMessageBox::Warning, QMessageBox::Ok);
    return true;
}

// A database that cannot be opened ends the program: its message is shown and nothing else of the
// start-up runs.
bool TFormMain::openDatabase()
{
    m_connection.reset();
    try {
        const QString connectionString = ConfigIni.value(ServerSection, QStringLiteral("ConnectionString"));
        m_connection = Database::open(ConnectionSpec::parse(m_databaseType, connectionString, m_startDir));
    } catch (const std::exception &e) {
        ShowExceptionBox(QString::fromUtf8(e.what()));
        ApplicationTerminate(StartupFailedExitCode);
        return false;
    }
    Connection = m_connection.get();
    return true;
}

// Version.mdb is looked for in the current directory, as maintenance leaves it.
void TFormMain::UpgradeDatabase()
{
    VersionDatabasePath = resolvePath(QDir::currentPath(), QStringLiteral("Version.mdb"));
    ::UpgradeDatabaseAtStart(*Connection, [this] { QueryConfiguracion->reload(); }, VersionDatabasePath);
}

void TFormMain::openLanguageDatabase()
{
    LanguageDatabase::instance().open(resolvePath(DataDir, QStringLiteral("idioma.mdb")));
}

QString TFormMain::settingsLanguage() const
{
    const QString language = QueryConfiguracion->text(QStringLiteral("Idioma"));
    return language.isEmpty() ? DefaultLanguage : language;
}

// The first run takes the language and the skin from cfg.ini. When cfg.ini could not record the
// data folder, every start looks like a first run: only a database that has no language yet
// takes them, so the user's settings and report templates are not reset at each start.
void TFormMain::applyLanguage()
{
    const bool firstRun = m_firstRun == FirstRun::Recorded
                          || (m_firstRun == FirstRun::NotRecorded && QueryConfiguracion->text(QStringLiteral("Idioma")).isEmpty());
    if (firstRun)
        applyFirstRun();
    else
        SetLanguage(settingsLanguage());
}

void TFormMain::applyFirstRun()
{
    QueryConfiguracion->edit();
    QueryConfiguracion->setValue(QStringLiteral("Idioma"), ConfigIni.value(ServerSection, QStringLiteral("Idiom"), DefaultLanguage));
    const QString look = ConfigIni.value(ServerSection, QStringLiteral("Look"));
    if (!look.isEmpty()) {
        QueryConfiguracion->setValue(QStringLiteral("Apariencia"), look);
        ApplySkin(QString());
    }
    SetLanguage(settingsLanguage());
    QueryConfiguracion->post();
    const QString language = QueryConfiguracion->text(QStringLiteral("Idioma"));
    DataModuleMain->CopyReportModels(DataDir + QStringLiteral("/INFORMES/Modelos/") + language + QStringLiteral("/default/"));
    const QString ribbonLayout = resolvePath(DataDir, QStringLiteral("ribbon.ini"));
    if (QFileInfo::exists(ribbonLayout))
        QFile::remove(ribbonLayout);
}

void TFormMain::prepareDictionaries()
{
    DataModuleMain->PrepareDictionaries(DataDir);
    if (QueryConfiguracion->boolean(QStringLiteral("DesactivarDics")))
        DataModuleMain->UnloadDictionaries();
    else
        DataModuleMain->LoadDictionaries();
}

void TFormMain::FormCreate()
{
    LocalizeForm(this, true);
    m_actions->retranslate();
    // Without a window manager a maximised window keeps its own size: it starts as large as the screen.
    if (QScreen *current = screen())
        resize(current->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFormMain::FormShow()
{
    QApplication::processEvents();
    GeneratePeriodicEntries();
    // An index an upgrade left empty is filled now, while the window answers.
    if (Connection) {
        m_journalIndexFill = new JournalIndexFill(*Connection, static_cast<QLabel *>(statusPanel(0)), this);
        m_journalIndexFill->start();
    }
}

bool TFormMain::LoadNotes(TFormQvNotesMain &notes) const
{
    const QString path = resolvePath(DataDir, NotesFile);
    if (!QFileInfo::exists(path))
        return false;
    if (!notes.LoadFromFile(path))
        return false;
    notes.SetDocumentFile(path);
    notes.SetDocumentModified(false);
    notes.EnableEditing(true);
    return !notes.PlainText().isEmpty();
}

bool TFormMain::FormCloseQuery()
{
    // Open notes pads ask about their unsaved changes first; one kept open keeps the program open.
    if (!TFormQvNotesMain::CloseAll())
        return false;
    std::unique_ptr<TFormQvNotesMain> notes(new TFormQvNotesMain(this));
    if (!LoadNotes(*notes))
        return true;
    const int answer = AskUser(
        LocalizeText(QStringLiteral("Tiene anotaciones en el bloc de notas de Parvela. ¿Desea revisar las anotaciones?")),
        QMessageBox::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return true;
    ShowModally(notes.get());
    return false;
}

// Every working window closes, the last opened first.
void TFormMain::FormClose()
{
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        (*it)->close();
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    // The filling goes on at the next start.
    if (m_journalIndexFill)
        m_journalIndexFill->stop();
    event->accept();
    QCoreApplication::quit();
}

QString TFormMain::settingText(const QString &column) const
{
    return QueryConfiguracion ? QueryConfiguracion->text(column) : QString();
}

bool TFormMain::settingBoolean(const QString &column) const
{
    return QueryConfiguracion && QueryConfiguracion->boolean(column);
}

QObject *TFormMain::settingsDataSet()
{
    return QueryConfiguracion;
}

void TFormMain::editSettings()
{
    QueryConfiguracion->edit();
}

void TFormMain::postSettings()
{
    QueryConfiguracion->post();
}

void TFormMain::cancelSettings()
{
    QueryConfiguracion->cancel();
}

// The language's name as SetLanguage writes it.
void TFormMain::setLanguageName(const QString &name)
{
    if (name == QStringLiteral("中文"))
        LanguageName = QStringLiteral("Chinese");
    else if (name == QStringLiteral("日本語"))
        LanguageName = QStringLiteral("Japanese");
    else
        LanguageName = name;
}

MaintenanceSite TFormMain::maintenanceSite()
{
    return MaintenanceSite{*Connection, DataDir, VersionDatabasePath, StandardMaintenanceDialogs(),
                           [this] { return int(m_mdiArea->subWindowList().size()); },
                           [this] { QueryConfiguracion->reload(); }};
}

void TFormMain::replacingDatabaseFile(const std::function<void()> &action)
{
    if (m_journalIndexFill)
        m_journalIndexFill->stop();
    action();
    if (m_journalIndexFill)
        m_journalIndexFill->start();
}

void TFormMain::ActionOptimizarBDExecute()
{
    replacingDatabaseFile([this] { CompactDatabase(maintenanceSite()); });
}

void TFormMain::ActionCrearCopiaExecute()
{
    CreateBackup(maintenanceSite());
}

void TFormMain::ActionRestaurarCopiaExecute()
{
    replacingDatabaseFile([this] { RestoreBackup(maintenanceSite()); });
}
