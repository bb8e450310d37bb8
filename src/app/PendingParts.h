#pragma once

// Placeholders for what other work builds and has not reached this branch yet. Each goes when the
// real header arrives; nothing here is part of the program.

#include <QMessageBox>
#include <QString>

// Built by the services work in app/MessageDialogs.h.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons);

// Built by the foundation work in app/SettingsRow.h (the open row of configuracion); only the
// member the maintenance code calls.
class SettingsRow {
public:
    void reload();
};

class QObject;

// Built by the services work in app/Localization.h.
void LocalizeForm(QObject *component, bool mainWindow);

// Built by the services work in app/TraceSql.h.
void TraceSQL(const QString &text);

// Built by the main-window work in app/FormMainHelpers.h.
void SetBusy(bool busy);
