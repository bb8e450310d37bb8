#pragma once

// The services that features offer each other and whose windows are not built yet: the report window,
// mail, the notes pad, the settings dialog, the desk tools and the grid print preview. Each entry says
// what the user meets meanwhile; the caller shows that to the user. An entry goes when the feature
// that builds it implements it.

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

class QAbstractItemView;

// ---- the report window's mail (a later issue) --------------------------------------------------
// Sends one mail by SMTP or through the system mail client.
// Not built yet: throws, and the user reads that sending mail is not available in this version.
void SendMailInReportWindow(const QString &addressBookSql, const QString &dataDir, const QString &to,
                            const QString &attachments, const QString &subject, const QString &body,
                            bool interactive);

// ---- the notes pad -------------------------------------------------------------------------------
// Not built yet: the window only keeps the text of the file it loads (the start-up notes are read
// from it) and shows nothing of its own.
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
// Not built yet: throws, and the user reads that the notes pad is not available in this version.
void ShowTextInNotesWindow(const QString &text);


// ---- the settings dialog -------------------------------------------------------------------------
// TFormConfiguracion owned by the main window, shown modally and freed; true when closed with OK.
// Not built yet: returns false at once, as if the user had cancelled.
bool ExecuteSettingsDialog(QWidget *owner);

// ---- the desk tools: calculator, calendar, web window --------------------------------------------
// TFormCalculadora and TFormCalendario have no owner; TFormQvIEMain is owned by the main window.
// Not built yet: each is a plain window that shows its caption.
QWidget *CreateFormCalculadora();
QWidget *CreateFormCalendario();
QWidget *CreateFormQvIEMain(QWidget *owner);
// The text of the web window's address box dxAddressCombo (its change navigates).
void SetWebAddress(QWidget *webWindow, const QString &address);


// ---- the grid print preview ----------------------------------------------------------------------
// Shows the print preview of a grid, modally, from which it is printed.
// Not built yet: throws, and the user reads that the print preview is not available in this version.
void ShowGridPreview(QAbstractItemView *grid, const QString &title);
