/*
 * Builds the mail composer dialog and carries a MailDraft into and out of it. The constructor
 * creates the design editor, the source text box and a stack that shows one of them. It then
 * builds the ribbon and the recipients panel, and records the starting draft in m_filled. fill()
 * loads a draft: an HTML or empty body opens the design view, and any other body puts the window
 * in source-only mode. draft() reads every field back, first pushing pending source-page edits
 * into the editor. reject() compares the current draft with m_filled to decide whether to ask
 * before closing, and the document handlers act on the source or the design view according to
 * m_sourceMode.
 */
#include "mail/FormEmail.h"

#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "platform/html/HtmlText.h"
#include "platform/html/TableDialog.h"
#include "platform/html/TextEditHtmlEditor.h"
#include "platform/system/ScratchFile.h"
#include "platform/text/TextDecoding.h"
#include "platform/ui/ColorPalette.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/RibbonBar.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using parvela::html::TableDialog;
using parvela::html::TextEditHtmlEditor;

TFormEmail::TFormEmail(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormHTMLMain"));
    setWindowTitle(QStringLiteral("RuZovavi"));
    resize(977, 562);
    m_design = new QTextEdit(this);
    m_design->setObjectName(QStringLiteral("CppWebBrowser1"));
    m_design->setAcceptRichText(true);
    // The wrapper is made from m_design, so the QTextEdit must exist first. Loading, reading and
    // formatting the HTML all go through m_editor rather than through the widget.
    m_editor = std::make_unique<TextEditHtmlEditor>(m_design);
    m_source = new QPlainTextEdit(this);
    m_source->setObjectName(QStringLiteral("cxMemoHTML"));
    m_source->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_source->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The design view is added first, so it is what shows until SetWysiwygMode or pageChanged
    // switches the stack with setCurrentWidget.
    m_bodyStack = new QStackedWidget(this);
    m_bodyStack->addWidget(m_design);
    m_bodyStack->addWidget(m_source);

    // buildRibbon needs m_design, because it adds the find actions to it. It creates m_fontColor,
    // m_backColor and the importance and print actions that the lines below and fill() use.
    buildRibbon();
    buildPanel();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ribbon);
    // The panel is looked up by the object name buildPanel gives it, so the two names must stay
    // the same.
    layout->addWidget(findChild<QWidget *>(QStringLiteral("PanelEmail")));
    // The stretch factor of 1 gives the body all the spare height; the ribbon and panel keep their
    // own size.
    layout->addWidget(m_bodyStack, 1);

    // The flag is raised while the pickers are set. If a picker signals here, the colour handlers
    // built in buildHomePage see the flag and send nothing to the editor.
    m_updatingEditorControls = true;
    m_fontColor->setColor(0x808080);
    m_backColor->setColor(parvela::ui::colors::SystemWindow);
    m_updatingEditorControls = false;
    // A new window starts on the default document, the same one fill() loads for an empty body.
    m_editor->loadHtml(parvela::html::defaultHtmlDocument());
    // Moving the caret or changing the character format refreshes the font boxes, colours, toggle
    // marks and the table page.
    connect(m_design, &QTextEdit::cursorPositionChanged, this, &TFormEmail::showEditorState);
    connect(m_design, &QTextEdit::currentCharFormatChanged, this, &TFormEmail::showEditorState);
    connect(m_ribbon, &parvela::ui::RibbonBar::currentPageChanged, this, &TFormEmail::pageChanged);
    // Translation runs only after every widget and action exists, so all of them get translated
    // captions.
    LocalizeForm(this);
    m_ribbon->retranslate(LocalizeText);
    // Icon texts are built from the translated captions, so this loop must follow LocalizeForm.
    // Actions that smallButtons marked oneLineCaption keep one line, and all others, including
    // those never marked, get the ribbon's two-line split.
    for (QAction *item : findChildren<QAction *>()) {
        const QString caption = item->text();
        item->setIconText(item->property("oneLineCaption").toBool() ? caption : parvela::ui::RibbonBar::twoLineCaption(caption));
    }
    showEditorState();
    // m_filled is the baseline for reject(). It is taken last, so the default document and the
    // initial controls count as untouched, and closing a window nobody typed in asks nothing.
    m_filled = draft();
}

TFormEmail::~TFormEmail() = default;

void TFormEmail::buildPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelEmail"));
    auto *send = new QPushButton(QStringLiteral("Enviar"), panel);
    send->setObjectName(QStringLiteral("cxButton1"));
    send->setAutoDefault(false); // Enter in the body never sends
    send->setMinimumSize(80, 60);
    // Sending is only accepting the dialog: runModal() then returns true and the caller reads
    // draft().
    connect(send, &QPushButton::clicked, this, &QDialog::accept);
    // Each recipient box is editable and adds nothing typed to its list. Its completer matches
    // anywhere in an entry, ignoring case, so typing "ventas" offers every entry containing
    // "Ventas".
    const auto recipients = [panel](const char *name) {
        auto *box = new QComboBox(panel);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->completer()->setFilterMode(Qt::MatchContains);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return box;
    };
    m_to = recipients("EditPara");
    m_cc = recipients("EditCC");
    m_bcc = recipients("EditBCC");
    m_subject = new QLineEdit(panel);
    m_subject->setObjectName(QStringLiteral("EditAsunto"));
    m_attachments = new QLineEdit(panel);
    m_attachments->setObjectName(QStringLiteral("EditAdjunto"));

    auto *grid = new QGridLayout(panel);
    // The send button spans the four rows of column 0, aligned to the top.
    grid->addWidget(send, 0, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("Para:"), panel), 0, 1);
    // "Para", "Asunto" and "Adjunto" span columns 2–3, while CC and BCC share row 1 with one
    // column each.
    grid->addWidget(m_to, 0, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("CC / BCC:"), panel), 1, 1);
    grid->addWidget(m_cc, 1, 2);
    grid->addWidget(m_bcc, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Asunto:"), panel), 2, 1);
    grid->addWidget(m_subject, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Adjunto:"), panel), 3, 1);
    grid->addWidget(m_attachments, 3, 2, 1, 2);
    // Equal stretch on columns 2 and 3 splits the width evenly between CC and BCC.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
}

// ---- MailComposer -------------------------------------------------------------------------------

void TFormEmail::fill(const MailDraft &draft)
{
    // setEditText keeps any text, whether it is in the address book or not.
    m_to->setEditText(draft.to);
    m_cc->setEditText(draft.cc);
    m_bcc->setEditText(draft.bcc);
    m_subject->setText(draft.subject);
    m_attachments->setText(draft.attachments);
    m_highImportance->setChecked(draft.highImportance);
    // When a draft carries both marks, high wins: low is checked only when high is not. This
    // matches the ribbon toggles, which uncheck each other.
    m_lowImportance->setChecked(draft.lowImportance && !draft.highImportance);
    m_readReceipt->setChecked(draft.readReceipt);
    // An empty body is a new document, written with the formatting tools at hand.
    if (IsHtmlBody(draft.body) || draft.body.trimmed().isEmpty()) {
        SetWysiwygMode(true);
        // An empty, non-HTML body loads the default document instead of the blank text.
        m_editor->loadHtml(IsHtmlBody(draft.body) ? draft.body : parvela::html::defaultHtmlDocument());
        showEditorState();
    } else {
        // A plain-text body goes to the source box, and SetWysiwygMode(false) hides the design
        // page.
        SetWysiwygMode(false);
        m_source->setPlainText(draft.body);
    }
    // The baseline is read back through draft() rather than copied from the argument. That way
    // reject() compares two bodies read the same way from the window.
    m_filled = this->draft();
}

void TFormEmail::reject()
{
    // Every field counts, body included. In design mode, draft() also loads any edits made on the
    // source page into the editor.
    const bool typed = draft() != m_filled;
    // Any answer but Yes, including closing the message box, returns and leaves the window open.
    if (typed && ShowMessageDlg(LocalizeText(QStringLiteral("Se perderá lo que ha escrito en este correo. ¿Desea cerrarlo sin enviarlo?")),
                                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QDialog::reject();
}

void TFormEmail::setAddressBook(const QList<AddressBookEntry> &entries)
{
    // Each entry is listed as "address (name)".
    QStringList items;
    for (const AddressBookEntry &entry : entries)
        items.append(entry.address + QStringLiteral(" (") + entry.name + QLatin1Char(')'));
    // clear() empties the edit text as well, so what was typed is kept first and put back after
    // the list is replaced.
    for (QComboBox *box : {m_to, m_cc, m_bcc}) {
        const QString typed = box->currentText();
        box->clear();
        box->addItems(items);
        box->setEditText(typed);
    }
}

bool TFormEmail::runModal()
{
    // Only "Enviar" accepts; Escape and "Salir" go through reject().
    return exec() == QDialog::Accepted;
}

MailDraft TFormEmail::draft()
{
    MailDraft draft;
    draft.to = m_to->currentText();
    draft.cc = m_cc->currentText();
    draft.bcc = m_bcc->currentText();
    draft.subject = m_subject->text();
    draft.attachments = m_attachments->text();
    draft.highImportance = m_highImportance->isChecked();
    draft.lowImportance = m_lowImportance->isChecked();
    draft.readReceipt = m_readReceipt->isChecked();
    // In source-only mode the text is the body as it stands. Otherwise source-page edits are
    // loaded into the editor first, so the HTML read here includes them.
    if (m_sourceMode) {
        draft.body = m_source->toPlainText();
    } else {
        syncSourceIntoEditor();
        draft.body = m_editor->html();
    }
    return draft;
}

// ---- Design view and source ---------------------------------------------------------------------

void TFormEmail::SetWysiwygMode(bool wysiwyg)
{
    // m_sourceMode means plain-text mode for the whole window. Which page is showing in design
    // mode is tracked separately in m_page.
    m_sourceMode = !wysiwyg;
    // Printing prints the design document, so it is disabled when the body lives in the source
    // box.
    m_print->setEnabled(wysiwyg);
    m_ribbon->setPageVisible(HomePage, wysiwyg);
    // In source-only mode the home page is hidden and the source page takes the title "Inicio". In
    // design mode it is titled "Código HTML" again.
    m_ribbon->setPageTitle(SourcePage, wysiwyg ? QStringLiteral("Código HTML") : QStringLiteral("Inicio"));
    m_ribbon->setCurrentPage(wysiwyg ? HomePage : SourcePage);
    m_bodyStack->setCurrentWidget(wysiwyg ? static_cast<QWidget *>(m_design) : m_source);
    if (!wysiwyg) {
        // Only the source-only mode sets the 11-point fixed font; the constructor set the system
        // fixed font at its default size.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(11);
        m_source->setFont(font);
    }
}

// Source edits reach the design view whenever the source page is left, and before the body is
// read, so that nothing typed there is lost.
void TFormEmail::syncSourceIntoEditor()
{
    // The source text is compared with what was last written to or loaded from the source page.
    // Visiting the page without editing it therefore never reloads the editor; only a changed text
    // does.
    if (m_page == SourcePage && m_source->toPlainText() != m_lastSourceHtml) {
        m_editor->loadHtml(m_source->toPlainText());
        // Recording what was loaded makes a second call with no new edits do nothing.
        m_lastSourceHtml = m_source->toPlainText();
    }
}

void TFormEmail::pageChanged(int page)
{
    // In source-only mode the ribbon pages do not switch the body, and a negative index (no page)
    // is ignored.
    if (m_sourceMode || page < 0)
        return;
    // The sync runs before m_page is updated, so it still sees the source page being left.
    syncSourceIntoEditor();
    m_page = page;
    if (page == SourcePage) {
        // On entering the source page the editor's HTML is written out and remembered. A later
        // sync reloads the editor only if this text was changed.
        m_lastSourceHtml = m_editor->html();
        m_source->setPlainText(m_lastSourceHtml);
    }
    // Both the home page and the table page show the design view.
    m_bodyStack->setCurrentWidget(page == SourcePage ? static_cast<QWidget *>(m_source) : m_design);
}

void TFormEmail::showEditorState()
{
    // The flag is raised while the controls are set from the editor, so their handlers send
    // nothing back to it.
    m_updatingEditorControls = true;
    const QString fontName = m_editor->queryValue(QStringLiteral("FontName"));
    // An empty font name leaves the font box as it was.
    if (!fontName.isEmpty())
        m_fontName->setCurrentFont(QFont(fontName));
    m_fontSize->setCurrentText(m_editor->queryValue(QStringLiteral("FontSize")));
    // The value is read as an unsigned number; QString::toUInt gives 0 for an empty or non-numeric
    // answer.
    m_fontColor->setColor(m_editor->queryValue(QStringLiteral("ForeColor")).toUInt());
    const QString background = m_editor->queryValue(QStringLiteral("BackColor"));
    if (!background.isEmpty())
        m_backColor->setColor(background.toUInt());
    for (QAction *stateAction : m_stateActions)
        stateAction->setChecked(m_editor->queryState(stateAction->objectName().remove(QStringLiteral("Action"))));
    m_updatingEditorControls = false;
    // The table page is wanted only in design mode with a table selected.
    const bool inTable = !m_sourceMode && m_editor->hasSelectedTable();
    // When the visibility already matches, nothing changes and the current page is left alone.
    if (m_ribbon->isPageVisible(TablePage) == inTable)
        return;
    // Leaving the table from its own page goes back to "Inicio", never to the source.
    if (!inTable && m_ribbon->currentPage() == TablePage)
        m_ribbon->setCurrentPage(HomePage);
    m_ribbon->setPageVisible(TablePage, inTable);
}

// ---- Handlers -----------------------------------------------------------------------------------

void TFormEmail::attachFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      LocalizeText(QStringLiteral("Todos los archivos (*)")));
    if (file.isEmpty())
        return;
    const QString current = m_attachments->text();
    // Attachments are joined with ';': "a.pdf" followed by "b.txt" gives "a.pdf;b.txt".
    m_attachments->setText(current.isEmpty() ? file : current + QLatin1Char(';') + file);
}

void TFormEmail::findInDocument()
{
    bool ok = false;
    // The box is prefilled with the last text searched, shared with replaceInDocument.
    const QString text = QInputDialog::getText(this, LocalizeText(QStringLiteral("Buscar")), LocalizeText(QStringLiteral("Buscar:")),
                                               QLineEdit::Normal, m_lastSearch, &ok);
    // Cancelling or entering nothing leaves m_lastSearch unchanged.
    if (!ok || text.isEmpty())
        return;
    m_lastSearch = text;
    if (!m_editor->findText(text, false))
        ShowMessageDlg(LocalizeText(QStringLiteral("No se encuentra «%1».")).arg(text), QMessageBox::Information, QMessageBox::Ok);
}

void TFormEmail::replaceInDocument()
{
    // The dialog lives on the stack; its fields and buttons are its children and go with it when
    // the method returns.
    QDialog ask(this);
    ask.setWindowTitle(LocalizeText(QStringLiteral("Reemplazar")));
    auto *find = new QLineEdit(m_lastSearch, &ask);
    auto *replacement = new QLineEdit(&ask);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    auto *form = new QFormLayout(&ask);
    form->addRow(LocalizeText(QStringLiteral("Buscar:")), find);
    form->addRow(LocalizeText(QStringLiteral("Reemplazar con:")), replacement);
    form->addRow(buttons);
    // An empty search text is treated like Cancel.
    if (ask.exec() != QDialog::Accepted || find->text().isEmpty())
        return;
    m_lastSearch = find->text();
    // The count from replaceAll is always reported, even when it is 0.
    const int replaced = m_editor->replaceAll(find->text(), replacement->text(), false);
    ShowMessageDlg(LocalizeText(QStringLiteral("Reemplazos hechos: %1.")).arg(replaced), QMessageBox::Information,
                   QMessageBox::Ok);
}

void TFormEmail::insertImage()
{
    const QString file = QFileDialog::getOpenFileName(this, LocalizeText(QStringLiteral("Insertar imagen")), QString(),
                                                      LocalizeText(QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.gif *.bmp)")));
    if (!file.isEmpty())
        m_editor->execCommand(QStringLiteral("InsertImage"), file);
}

void TFormEmail::insertLink()
{
    bool ok = false;
    const QString address = QInputDialog::getText(this, LocalizeText(QStringLiteral("Insertar enlace")),
                                                  LocalizeText(QStringLiteral("Dirección del enlace:")), QLineEdit::Normal,
                                                  QStringLiteral("https://"), &ok);
    if (ok && !address.trimmed().isEmpty())
        m_editor->execCommand(QStringLiteral("CreateLink"), address.trimmed());
}

void TFormEmail::insertTable()
{
    TableDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // After inserting, the editor gets focus and the "Diseño" page is shown at once, without
    // waiting for showEditorState.
    m_editor->insertHtmlAtSelection(dialog.tableHtml());
    m_editor->focus();
    m_ribbon->setPageVisible(TablePage, true);
    m_ribbon->setCurrentPage(TablePage);
}

void TFormEmail::editTableProperties()
{
    // When the editor returns no properties, no dialog is shown.
    const std::optional<parvela::html::TableProperties> properties = m_editor->tableProperties();
    if (!properties)
        return;
    TableDialog dialog(this);
    // The dialog opens filled with the current table's values.
    dialog.showProperties(*properties);
    if (dialog.exec() == QDialog::Accepted)
        m_editor->setTableProperties(dialog.properties());
}

void TFormEmail::newDocument()
{
    // In plain-text mode the source box is emptied; in design mode the default document is loaded.
    if (m_sourceMode)
        m_source->clear();
    else
        m_editor->loadHtml(parvela::html::defaultHtmlDocument());
}

QString TFormEmail::documentFilter() const
{
    // The filter follows the mode: text files for a plain-text body, web pages for an HTML one.
    return m_sourceMode ? LocalizeText(QStringLiteral("Archivos de texto (*.txt)")) : LocalizeText(QStringLiteral("Páginas web (*.htm *.html)"));
}

void TFormEmail::openDocument()
{
    const QString file = QFileDialog::getOpenFileName(this, LocalizeText(QStringLiteral("Abrir")), QString(), documentFilter());
    if (!file.isEmpty())
        openDocumentFile(file);
}

bool TFormEmail::openDocumentFile(const QString &file)
{
    QFile source(file);
    QByteArray bytes;
    // If open() fails, bytes stays empty and error() is set, so the check below reports it.
    if (source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    // Checking error() rather than the result of open() also reports a read that fails after a
    // successful open.
    if (source.error() != QFileDevice::NoError) {
        ShowMessageDlg(LocalizeText(QStringLiteral("No se puede abrir el archivo %1: %2")).arg(QDir::toNativeSeparators(file), source.errorString()),
                       QMessageBox::Critical, QMessageBox::Ok);
        return false;
    }
    const QString text = parvela::text::decodeText(bytes);
    if (m_sourceMode)
        m_source->setPlainText(text);
    else
        m_editor->loadHtml(text);
    return true;
}

void TFormEmail::saveDocument()
{
    const QString file = QFileDialog::getSaveFileName(this, LocalizeText(QStringLiteral("Guardar")), QString(), documentFilter());
    if (!file.isEmpty())
        saveDocumentFile(file);
}

bool TFormEmail::saveDocumentFile(const QString &file)
{
    QString reason;
    // In design mode draft().body is saved, which first takes in edits from the source page. The
    // text is written as UTF-8, and on failure reason is passed to the message.
    if (parvela::system::writeFileReplacing(file, (m_sourceMode ? m_source->toPlainText() : draft().body).toUtf8(), &reason))
        return true;
    ShowMessageDlg(parvela::system::cannotWriteMessage(file, reason), QMessageBox::Critical, QMessageBox::Ok);
    return false;
}

void TFormEmail::printDocument()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Only the design document is printed, which is why SetWysiwygMode disables the action in
    // source-only mode.
    if (dialog.exec() == QDialog::Accepted)
        m_design->document()->print(&printer);
}
