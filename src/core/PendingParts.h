#pragma once

// The services that features offer each other and whose windows are not built yet: the settings
// dialog. Each entry says what the user meets meanwhile; the caller shows that to the user. An entry
// goes when the feature that builds it implements it.

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

// ---- the settings dialog -------------------------------------------------------------------------
// TFormConfiguracion owned by the main window, shown modally and freed; true when closed with OK.
// Not built yet: the person is told so in a window that leaves the main window free, and nothing
// changes (false).
bool ExecuteSettingsDialog(QWidget *owner);

