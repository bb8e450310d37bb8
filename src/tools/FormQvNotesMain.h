#pragma once

#include "tools/NotesFind.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QLabel;
class QPrinter;
class QTextDocument;
class QTextEdit;
struct NotesDocumentRead;
namespace parvela::rtf {
struct RtfReadControl;
}
namespace parvela::ui {
class RibbonBar;
class TextFormatControls;
}

// The notes pad: a rich-text editor of one RTF document (the data folder's notes file, any file
// the person opens, or a script's message) with its ribbon, find and replace, printing, recent
// files and a status line. One pad shows a file at a time: asking for a file that a pad already
// shows raises that pad. The open dialog, and the save dialog of a document without a file, start
// in the running program's data folder (the program's own folder where there is none).
class TFormQvNotesMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormQvNotesMain(QWidget *owner);
    ~TFormQvNotesMain() override;

    QTextEdit *NotesEditor() const { return m_editor; }
    // Prints the notes on the printer as it is set up (what "Imprimir" does once its dialog is
    // accepted).
    void PrintTo(QPrinter &printer);
    QString DocumentFile() const { return m_documentFile; }
    QStringList RecentFiles() const { return m_recentFiles; }

    void SetDocumentFile(const QString &path);
    // Reads the file into the editor (off the window's thread, with progress shown for a long file);
    // false (with a message) when it cannot be read, the pad then keeps its document and its file,
    // and false when the person stops the read ("Detener", Esc, or closing the pad, which closes
    // at once), the pad again as it was. A file read only in part is also false: the pad shows what
    // was read and is bound to no file, so that saving cannot write the part over the whole.
    bool LoadFromFile(const QString &path);
    void SetDocumentModified(bool modified);
    void EnableEditing(bool enabled);
    // The document's text without its formatting.
    QString PlainText() const;

    // Abrir: asks first about unsaved changes; an empty name asks for the file.
    bool OpenDocument(const QString &name);
    // Guardar (or Guardar como...): true when the document was written.
    bool SaveDocument(bool saveAs);
    void NewDocument();
    int ConfirmSaveChanges();
    int CaretLine() const;
    int CaretColumn() const;
    QString StatusText(int panel) const;

    // Find and replace as the dialogs ask them; messages go through the common message dialog.
    bool FindOne(const QString &text, FindOptions options);
    int ReplaceOne(const QString &text, const QString &replacement, FindOptions options, bool all);

    // The pad that shows this file, if any (file names compared as the file system does).
    static TFormQvNotesMain *PadForFile(const QString &path);
    // Asks every open pad to close, each with its own question; false when one stays open.
    static bool CloseAll();

    // Where no person can answer (tests): the file chosen in the open and save dialogs.
    std::function<QString(QWidget *parent, const QString &folder)> chooseOpenFile;
    std::function<QString(QWidget *parent, const QString &start)> chooseSaveFile;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NotesDocumentRead readFile(const QByteArray &bytes);
    void showReadDocument(QTextDocument *loaded);
    void buildActions();
    void buildRibbon();
    void buildStatusBar();
    void updateRecentMenu();
    void editorChanged();
    void selectionChanged();
    void showFind(bool replacing);
    void moveDialogOffCaret();
    void print();
    QString fileFilter() const;
    bool askToSaveChanges(int answer);

    QTextEdit *m_editor;
    parvela::ui::RibbonBar *m_ribbon;
    parvela::ui::TextFormatControls *m_format;
    QString m_documentFile;
    QString m_defaultFolder;
    QString m_documentName;
    QStringList m_recentFiles;
    QLabel *m_panels[5] = {};
    QList<QAction *> m_editingActions;
    QAction *m_new, *m_open, *m_save, *m_saveAs, *m_print, *m_exit, *m_undo, *m_cut, *m_copy, *m_paste, *m_clear,
        *m_selectAll, *m_find, *m_replace, *m_fontDialog;
    QMenu *m_recentMenu = nullptr;
    QPointer<QDialog> m_findDialog;
    parvela::rtf::RtfReadControl *m_reading = nullptr;   // the read under way, if any
    bool m_deleteAfterRead = false;   // closed while reading, and let go of once closed
};

// The script function qvMsg with type -1: a notes pad 600 x 400, modal, holding the text as an
// unmodified, editable document without a file; freed after it closes.
void ShowTextInNotesWindow(const QString &text);
