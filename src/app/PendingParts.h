#pragma once

// Calls into services and windows that other work builds and that have not reached this branch.
// Each definition in PendingParts.cpp stands in for the real one until that work is merged.

#include <QMessageBox>
#include <QString>

class QObject;

// The services work: app/MessageDialogs.h.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons);

// The services work: app/Localization.h.
void LocalizeForm(QObject *component, bool mainWindow);

// The services work: app/TraceSql.h.
void TraceSQL(const QString &text);

// The main-window work: app/FormMainHelpers.h.
void SetBusy(bool busy);
