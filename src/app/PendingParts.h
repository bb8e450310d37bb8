#pragma once

// Placeholders for what other work builds and has not reached this branch yet. Each goes when the
// real header arrives; nothing here is part of the program.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QWidget>

class QObject;

// Built by the services work in app/MessageDialogs.h.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons);

// Built by the foundation work in app/SettingsRow.h (the open row of configuracion); only the
// member the maintenance code calls.
class SettingsRow {
public:
    void reload();
};

// Localisation services (src/app/Localization.h).
void SetLanguage(const QString &name);
void LocalizeForm(QObject *component, bool mainWindow);

// The data module (src/app/DataModuleMain.h): TDataModuleMain's entry points and its spell
// checker, reached through the global DataModuleMain.
void CopyReportModels(const QString &folder);
void RunReportInPreview(const QString &reportFile, bool exportReport, const QString &outputFile,
                        const QString &exportKind, bool preview, int dataSetCount,
                        const QList<QObject *> &dataSets, bool printDialog);
void CheckSpellingOf(QWidget *editor);

// The ribbon's list windows: a new window of the named class (TQvDBFormListDiario,
// TQvDBFormListTerceros, TQvDBFormListTipos, TQvDBFormListCuentas, TQvDBFormListVencimientos)
// owned by the main window.
QWidget *CreateListWindow(const QString &className, QWidget *owner);

// The settings dialog TFormConfiguracion owned by the main window, shown modally and freed;
// true when it closed with OK.
bool ExecuteSettingsDialog(QWidget *owner);

// Desk tools: the calculator TFormCalculadora and the calendar TFormCalendario (no owner), the
// web window TFormQvIEMain (owned by the main window) and the text of its address box.
QWidget *CreateFormCalculadora();
QWidget *CreateFormCalendario();
QWidget *CreateFormQvIEMain(QWidget *owner);
void SetWebAddress(QWidget *webWindow, const QString &address);

// The notes pad (src/tools/FormQvNotesMain.h).
class TFormQvNotesMain : public QWidget {
public:
    explicit TFormQvNotesMain(QWidget *owner);
    void SetDocumentFile(const QString &path);
    void LoadFromFile(const QString &path);
    void SetDocumentModified(bool modified);
    void EnableEditing(bool enable);
};
