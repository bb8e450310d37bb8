#pragma once

#include "core/ApplicationContext.h"
#include "core/MainWindowHost.h"
#include "platform/text/IniFile.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class JournalIndexFill;
class MainActions;
class QLabel;
class QMdiArea;
class SettingsRow;
class TFormQvNotesMain;
struct MaintenanceSite;
namespace parvela::db {
class Database;
}

// The main window: the ribbon with every action, its working windows as tabs of the MDI area. Its
// construction is the program's start-up: it reads cfg.ini, opens the company database and the
// settings row, upgrades the schema, opens the language database, applies the skin and the
// language and keeps the daily copy.
class TFormMain : public QMainWindow, public MainWindowHost, public ApplicationContext {
    Q_OBJECT
public:
    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // What the rest of the program reads; none of it changes after the construction but the
    // language (SetLanguage) and the connection, which maintenance closes and opens again.
    QString DataDir;                                   // absolute, without a trailing separator
    parvela::db::Database *Connection = nullptr;       // the company database
    SettingsRow *QueryConfiguracion = nullptr;         // the row of configuracion
    QString LanguageName;
    QString LanguageCode;
    QString ProductName;
    QString VersionLabel;
    QString AddressBookSql;                            // empty in the whole program
    parvela::text::IniFile ConfigIni;                  // cfg.ini as read at start-up
    QString VersionDatabasePath;                       // the Version.mdb the schema is upgraded from

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // The ribbon's actions, the busy state and the key filter.
    MainActions *actions() const { return m_actions; }
    // The status bar's panels 0 to 3; panel 3 shows the product and its version.
    QWidget *statusPanel(int index) const;

    void UpgradeDatabase();
    // Loads the notes file into the notes window; true when it holds text.
    bool LoadNotes(TFormQvNotesMain &notes) const;

    void FormCreate();
    void FormShow();
    // False keeps the window open.
    bool FormCloseQuery();
    void FormClose();

    // What the ribbon's actions and the main window's helpers use.
    QMainWindow *window() override { return this; }
    QMdiArea *mdiArea() override { return m_mdiArea; }
    QString dataDir() const override { return DataDir; }
    QString productName() const override { return ProductName; }
    QString versionLabel() const override { return VersionLabel; }
    QString settingText(const QString &column) const override;
    bool settingBoolean(const QString &column) const override;
    QObject *settingsDataSet() override;
    void editSettings() override;
    void postSettings() override;
    void cancelSettings() override;
    void setLanguageName(const QString &name) override;
    void compactDatabase() override { ActionOptimizarBDExecute(); }
    void createBackupCopy() override { ActionCrearCopiaExecute(); }
    void restoreBackupCopy() override { ActionRestaurarCopiaExecute(); }

    // What the services and windows below the shell read.
    QWidget *mainWindow() override { return this; }
    parvela::db::Database *database() const override { return Connection; }
    SettingsRow *settingsRow() const override { return QueryConfiguracion; }
    QString addressBookSql() const override { return AddressBookSql; }
    void languageNameChanged(const QString &name) override { LanguageName = name; }
    void languageCodeChanged(const QString &code) override { LanguageCode = code; }

public slots:
    void ActionOptimizarBDExecute();
    void ActionCrearCopiaExecute();
    void ActionRestaurarCopiaExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class FirstRun { No, Recorded, NotRecorded };

    void buildWindow();
    void construct();
    bool readConfiguration();
    bool openDatabase();
    void openLanguageDatabase();
    void applyLanguage();
    void applyFirstRun();
    void prepareDictionaries();
    QString settingsLanguage() const;
    MaintenanceSite maintenanceSite();

    // Runs one of the maintenance actions that replace the database file, with the journal's
    // index filling stopped meanwhile.
    void replacingDatabaseFile(const std::function<void()> &action);

    std::unique_ptr<parvela::db::Database> m_connection;
    JournalIndexFill *m_journalIndexFill = nullptr;  // from the first show on
    QMdiArea *m_mdiArea = nullptr;
    MainActions *m_actions = nullptr;
    QList<QWidget *> m_statusPanels;
    QString m_startDir;
    // [Server] Type of cfg.ini: "MSACCESS", "MSSQL", "MYSQL", "ORACLE" or empty; the open database
    // answers it afterwards (Database::databaseType).
    QString m_databaseType;
    FirstRun m_firstRun = FirstRun::No;
    bool m_shown = false;
};

extern TFormMain *FormMain;
