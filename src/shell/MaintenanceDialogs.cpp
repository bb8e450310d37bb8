/*
 * Supplies the everyday implementation of MaintenanceDialogs. File choices go to the platform's
 * QFileDialog, parented to whichever window is active, and messages go to the program's common
 * message dialog. StandardMaintenanceDialogs hands out one shared instance.
 */
#include "shell/MaintenanceDialogs.h"

#include "core/MessageDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace {

class StandardDialogs : public MaintenanceDialogs {
public:
    QString saveFileName(const QString &title, const QString &proposedPath, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, proposedPath, filter);
    }

    QString openFileName(const QString &title, const QString &filter) override
    {
        // Unlike saving, opening proposes no starting path.
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
    }

    int message(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                const QString &details) override
    {
        return ShowMessageDlg(text, type, buttons, details);
    }
};

} // namespace

MaintenanceDialogs &StandardMaintenanceDialogs()
{
    // Because it is a function-local static, it is built on the first call and the same object is
    // returned by every later call.
    static StandardDialogs dialogs;
    return dialogs;
}
