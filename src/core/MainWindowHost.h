#pragma once

#include <QString>

class QMainWindow;
class QMdiArea;
class QObject;

// What the ribbon's actions and the main window's helpers need from the main window: its
// working area, the data folder, the product line and the open settings row. The main window
// implements it; tests use a plain QMainWindow with a QMdiArea.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    virtual QMainWindow *window() = 0;
    virtual QMdiArea *mdiArea() = 0;
    virtual QString dataDir() const = 0;
    virtual QString productName() const = 0;
    virtual QString versionLabel() const = 0;

    // The settings row (configuracion).
    virtual QString settingText(const QString &column) const = 0;
    virtual bool settingBoolean(const QString &column) const = 0;
    // The settings row as the one data set of the main window's reports.
    virtual QObject *settingsDataSet() = 0;
    virtual void editSettings() = 0;
    virtual void postSettings() = 0;
    virtual void cancelSettings() = 0;
    // The language the program shows, as the settings action puts it back.
    virtual void setLanguageName(const QString &name) = 0;

    // Database maintenance, run by the actions of the ribbon's group for it.
    virtual void compactDatabase() = 0;
    virtual void createBackupCopy() = 0;
    virtual void restoreBackupCopy() = 0;
};
