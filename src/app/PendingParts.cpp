#include "app/PendingParts.h"

// Built by the services work (app/MessageDialogs.h): meanwhile the plain platform message box.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(type, QString(), text, buttons);
    return box.exec();
}

// Built by the services work (app/Localization.h).
void LocalizeForm(QObject *, bool)
{
}

// Built by the services work (app/TraceSql.h): writes only while a debugger is attached.
void TraceSQL(const QString &)
{
}

// Built by the main-window work (app/FormMainHelpers.h).
void SetBusy(bool)
{
}
