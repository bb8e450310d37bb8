#pragma once

#include "mail/MailDraft.h"

#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTextEdit;

namespace parvela::html {
class HtmlEditor;
}
namespace parvela::ui {
class ColorPicker;
class RibbonBar;
}

// The mail composer: recipients with the address book, subject, attachments, importance and read
// receipt above the body, which is edited as a formatted document on "Inicio" and as HTML source
// on "Código HTML"; a plain-text body is edited as source only. "Enviar" closes it to send.
class TFormEmail : public QDialog, public MailComposer {
    Q_OBJECT
public:
    explicit TFormEmail(QWidget *owner = nullptr);
    ~TFormEmail() override;

    // MailComposer
    void fill(const MailDraft &draft) override;
    void setAddressBook(const QList<AddressBookEntry> &entries) override;
    bool runModal() override;
    MailDraft draft() override;

    // Closing without sending (Escape, "Salir"): when something was typed since the mail was
    // filled in, the person is asked first, and "No" keeps the window open as it was.
    void reject() override;

    // Design view and source (true), or source only (false) for plain-text bodies.
    void SetWysiwygMode(bool wysiwyg);
    bool sourceMode() const { return m_sourceMode; }
    parvela::html::HtmlEditor &editor() const { return *m_editor; }
    parvela::ui::RibbonBar *ribbon() const { return m_ribbon; }

    // Pages of the ribbon.
    enum Page { HomePage = 0, SourcePage = 1, TablePage = 2 };

    // "Abrir" and "Guardar" once the file is chosen: the document from a file, or into it through a
    // scratch file, so that a failed save keeps what the file held. A failure is told; false then.
    bool openDocumentFile(const QString &file);
    bool saveDocumentFile(const QString &file);

private:
    void buildPanel();
    void buildRibbon();
    void buildHomePage();
    void buildSourcePage();
    void buildTablePage();
    void buildApplicationMenu();
    QAction *action(const QString &name, const QString &caption, const QString &icon, bool checkable = false);
    QAction *editorAction(const QString &command, const QString &caption, const QString &icon, bool checkable = false);
    // Small buttons in rows, with their captions beside the icons or without.
    QWidget *smallButtons(const QList<QAction *> &actions, int perRow, bool withCaptions = false);

    void pageChanged(int page);
    void syncSourceIntoEditor();
    void showEditorState();
    void attachFile();
    void findInDocument();
    void replaceInDocument();
    void insertImage();
    void insertLink();
    void insertTable();
    void editTableProperties();
    void newDocument();
    QString documentFilter() const;
    void openDocument();
    void saveDocument();
    void printDocument();

    parvela::ui::RibbonBar *m_ribbon = nullptr;
    QComboBox *m_to = nullptr;
    QComboBox *m_cc = nullptr;
    QComboBox *m_bcc = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_attachments = nullptr;
    QStackedWidget *m_bodyStack = nullptr;
    QTextEdit *m_design = nullptr;
    QPlainTextEdit *m_source = nullptr;
    std::unique_ptr<parvela::html::HtmlEditor> m_editor;
    QFontComboBox *m_fontName = nullptr;
    QComboBox *m_fontSize = nullptr;
    parvela::ui::ColorPicker *m_fontColor = nullptr;
    parvela::ui::ColorPicker *m_backColor = nullptr;
    QAction *m_highImportance = nullptr;
    QAction *m_lowImportance = nullptr;
    QAction *m_readReceipt = nullptr;
    QAction *m_print = nullptr;
    QList<QAction *> m_stateActions;
    QString m_lastSourceHtml;
    MailDraft m_filled;  // the mail as it stood when filled in, to tell what the person typed
    QString m_lastSearch;
    int m_page = HomePage;
    bool m_sourceMode = false;
    bool m_updatingEditorControls = false;
};
