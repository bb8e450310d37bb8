#pragma once

// Placeholders for what other work builds and has not reached this branch yet, with the signatures
// agreed for the real headers. Each goes when its real header arrives; nothing here is part of the
// program. The header each belongs to is named above it.

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QWidget>

// ---- app/MessageDialogs.h (services) -----------------------------------------------------------
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons);

// ---- app/Localization.h additions (services) ---------------------------------------------------
void SetLanguage(const QString &name);
void LocalizeForm(QObject *component, bool mainWindow);

// ---- app/DataModuleMain.h (services) ------------------------------------------------------------
class TDataModuleMain : public QObject {
public:
    explicit TDataModuleMain(QObject *parent = nullptr) : QObject(parent) {}
    void CopyReportModels(const QString &folder);
    void PrepareDictionaries(const QString &dataDir);
    void LoadDictionaries();
    void UnloadDictionaries();
    void RunReportInPreview(const QString &reportFile, bool exportReport, const QString &outputFile,
                            const QString &exportKind, bool preview, int dataSetCount,
                            const QList<QObject *> &dataSets, bool printDialog);
    // The spell checker's check of an editor and the controls inside it, with its own dialog.
    void SpellCheck(QWidget *editor);
};
extern TDataModuleMain *DataModuleMain;

// ---- ledgers/ScheduledEntries.h (periodic entries, a later issue) -------------------------------
int GenerateScheduledEntries();

// ---- app/FormAcceso.h (access prompt, a later issue) --------------------------------------------
// Returns when the right password was given, or after ApplicationTerminate().
class TFormAcceso : public QDialog {
public:
    explicit TFormAcceso(QWidget *owner);
};

// ---- tools/FormQvNotesMain.h (notes pad, a later issue) -----------------------------------------
class TFormQvNotesMain : public QWidget {
public:
    explicit TFormQvNotesMain(QWidget *owner);
    void SetDocumentFile(const QString &path);
    void LoadFromFile(const QString &path);
    void SetDocumentModified(bool modified);
    void EnableEditing(bool enabled);
    // The loaded text without its formatting.
    QString PlainText() const;

private:
    QString m_text;
};

// ---- the ribbon's list windows (journal, catalogues, periodic entries; later issues) ------------
// A new window of the named class (TQvDBFormListDiario, TQvDBFormListTerceros, TQvDBFormListTipos,
// TQvDBFormListCuentas, TQvDBFormListVencimientos) owned by the main window.
QWidget *CreateListWindow(const QString &className, QWidget *owner);

// ---- app/FormConfiguracion.h (settings dialog, a later issue) -----------------------------------
// TFormConfiguracion owned by the main window, shown modally and freed; true when closed with OK.
bool ExecuteSettingsDialog(QWidget *owner);

// ---- tools (calculator, calendar, web window; later issues) -------------------------------------
// TFormCalculadora and TFormCalendario have no owner; TFormQvIEMain is owned by the main window.
QWidget *CreateFormCalculadora();
QWidget *CreateFormCalendario();
QWidget *CreateFormQvIEMain(QWidget *owner);
// The text of the web window's address box dxAddressCombo (its change navigates).
void SetWebAddress(QWidget *webWindow, const QString &address);

// ---- app/TraceSql.h (services) ------------------------------------------------------------------
void TraceSQL(const QString &text);
