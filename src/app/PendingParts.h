#pragma once

// Placeholders for what other work builds and has not reached this branch yet, with the signatures
// agreed for the real headers. Each goes when its real header arrives; nothing here is part of the
// program. The header each belongs to is named above it.

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

class QAbstractItemView;

// ---- reports/FormPreview.h (mail, a later issue) -------------------------------------------------
// TFormPreview::SendMail: sends one mail by SMTP or through the system mail client.
void SendMailInReportWindow(const QString &addressBookSql, const QString &dataDir, const QString &to,
                            const QString &attachments, const QString &subject, const QString &body,
                            bool interactive);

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
// The script function qvMsg with type -1: a notes pad 600 x 400, modal, holding the text as an
// unmodified, editable document without a file; freed after it closes.
void ShowTextInNotesWindow(const QString &text);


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


// ---- reports: grid print preview (a later issue) ------------------------------------------------
// Shows the print preview of a grid, modally, from which it is printed.
void ShowGridPreview(QAbstractItemView *grid, const QString &title);
