#pragma once

#include <QMessageBox>
#include <QString>

// What the database maintenance asks of the person at the screen: file choices, questions and
// messages. The main window uses StandardMaintenanceDialogs(); tests answer in the person's place.
class MaintenanceDialogs {
public:
    virtual ~MaintenanceDialogs() = default;

    // The file the user chooses to save to, proposedPath preselected; empty when cancelled.
    virtual QString saveFileName(const QString &title, const QString &proposedPath, const QString &filter) = 0;
    // The existing file the user chooses to open; empty when cancelled.
    virtual QString openFileName(const QString &title, const QString &filter) = 0;
    // Shows a message, with details in an expandable part when there are any, and returns the button
    // pressed (a QMessageBox::StandardButton).
    virtual int message(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                        const QString &details = {}) = 0;
};

// The file dialogs of the platform and the program's common message dialog.
MaintenanceDialogs &StandardMaintenanceDialogs();
