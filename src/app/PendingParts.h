#pragma once

// Placeholders for what other work builds and has not reached this branch yet, with the signatures
// agreed for the real headers. Each goes when its real header arrives; nothing here is part of the
// program. The header each belongs to is named above it.

#include <QDialog>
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
};
extern TDataModuleMain *DataModuleMain;

// ---- app/FormSplash.h (mainwindow) --------------------------------------------------------------
class TFormSplash : public QWidget {
public:
    explicit TFormSplash(QWidget *parent = nullptr);
};
extern TFormSplash *FormSplash;

// ---- app/FormMainHelpers.h (mainwindow) ---------------------------------------------------------
void ApplySkin(const QString &name);
void SetBusy(bool busy);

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

// ---- app/TraceSql.h (services) ------------------------------------------------------------------
void TraceSQL(const QString &text);
