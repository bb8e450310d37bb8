#include "app/PendingParts.h"

// Placeholder for the services work (app/MessageDialogs.h): the plain platform message box.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(type, QString(), text, buttons);
    return box.exec();
}

// Placeholder for the foundation work (app/SettingsRow.h): the real row reads configuracion again.
void SettingsRow::reload()
{
}

// Placeholder for the services work (app/Localization.h): the real one translates the window.
void LocalizeForm(QObject *, bool)
{
}

// Placeholder for the services work (app/TraceSql.h): writes only while a debugger is attached.
void TraceSQL(const QString &)
{
}

// Placeholder for the main-window work (app/FormMainHelpers.h): hourglass and status animation.
void SetBusy(bool)
{
}
