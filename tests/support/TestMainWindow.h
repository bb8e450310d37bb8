/*
 * A MainWindowHost for tests: a real QMainWindow with a tabbed working area, settings read from an
 * in-memory hash, and actions recorded as text. Tests fill `settings` before use and compare
 * `calls` after the code under test has run.
 */
#pragma once

#include "core/MainWindowHost.h"
#include "platform/ui/TabbedMdiArea.h"

#include <QHash>
#include <QMainWindow>
#include <QStatusBar>

namespace parvela::testing {

// A plain main window with a working area and a settings row held in memory, for the main
// window's actions and helpers.
class TestMainWindow : public MainWindowHost {
public:
    explicit TestMainWindow(const QString &dataDir = QString()) : m_dataDir(dataDir)
    {
        m_window.setCentralWidget(m_area = new parvela::ui::TabbedMdiArea(&m_window));
        // Calling statusBar() creates the window's status bar, so code that writes status messages
        // finds one.
        m_window.statusBar();
        m_window.resize(1000, 700);
    }

    QMainWindow *window() override { return &m_window; }
    QMdiArea *mdiArea() override { return m_area; }
    QString dataDir() const override { return m_dataDir; }
    QString productName() const override { return QStringLiteral("Parvela"); }
    QString versionLabel() const override { return QStringLiteral("2014 vol 1"); }
    // A column missing from `settings` reads as an empty string here and as false in
    // settingBoolean.
    QString settingText(const QString &column) const override { return settings.value(column).toString(); }
    bool settingBoolean(const QString &column) const override { return settings.value(column).toBool(); }
    // There is no settings data set, so callers get null.
    QObject *settingsDataSet() override { return nullptr; }
    // Each action below adds one entry to `calls` in the order it was called, with language
    // changes as "language " followed by the name.
    void editSettings() override { calls << QStringLiteral("edit"); }
    void postSettings() override { calls << QStringLiteral("post"); }
    void cancelSettings() override { calls << QStringLiteral("cancel"); }
    void setLanguageName(const QString &name) override { calls << QStringLiteral("language ") + name; }
    void compactDatabase() override { calls << QStringLiteral("compact"); }
    void createBackupCopy() override { calls << QStringLiteral("backup"); }
    void restoreBackupCopy() override { calls << QStringLiteral("restore"); }

    QHash<QString, QVariant> settings;
    QStringList calls;

private:
    QString m_dataDir;
    QMainWindow m_window;
    parvela::ui::TabbedMdiArea *m_area;
};

} // namespace parvela::testing
