#pragma once

#include <QString>

class QWidget;
class SettingsRow;
namespace parvela::db {
class Database;
}

// What the running program offers the services and windows below the shell: the main window that
// frames dialogs, the company database, the settings row and the data folder. The shell installs it
// when the main window is built and takes it away when that window goes; until then, and in tests
// that build windows alone, there is none and each caller does without.
class ApplicationContext {
public:
    virtual ~ApplicationContext() = default;

    virtual QWidget *mainWindow() = 0;
    // The company database, or null while none is open.
    virtual parvela::db::Database *database() const = 0;
    // The row of configuracion, or null while none is open.
    virtual SettingsRow *settingsRow() const = 0;
    // Absolute, without a trailing separator.
    virtual QString dataDir() const = 0;
    // The query of the address book that mail offers (empty in the whole program).
    virtual QString addressBookSql() const = 0;
    // The language the program now shows, as the language switch sets it.
    virtual void languageNameChanged(const QString &name) = 0;
    virtual void languageCodeChanged(const QString &code) = 0;
};

void InstallApplicationContext(ApplicationContext *context);
// The installed context, or null.
ApplicationContext *CurrentApplicationContext();
