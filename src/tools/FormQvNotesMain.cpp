/*
 * The notes pad: a main window around a rich-text editor, with a ribbon, a five-place status bar,
 * RTF open and save, find and replace, and printing. The constructor builds the actions first,
 * then the ribbon and status bar that show them, then sets the first state; SetDocumentModified
 * and selectionChanged write to the status panels and actions, so they must run after both exist.
 * Every pad sits in one shared list, so a file already open in one pad is brought forward instead
 * of being opened twice, and CloseAll can close every pad. Opening a file reads its bytes, builds
 * a separate document while the window takes no input, and then hands that document to the editor
 * in one step.
 */
#include "tools/FormQvNotesMain.h"

#include "core/ApplicationContext.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/StartupHooks.h"
#include "platform/rtf/RtfDocument.h"
#include "platform/spell/SpellHighlighter.h"
#include "platform/system/ScratchFile.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/SlicedTextLayout.h"
#include "platform/ui/TextFormatControls.h"
#include "tools/FindReplaceDialog.h"
#include "tools/NotesDocumentRead.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>

using parvela::ui::RibbonBar;
using parvela::ui::RibbonGroup;
using parvela::ui::TextFormatControls;

namespace {

// A function-local static list of every pad that exists, built on first use. The constructor adds
// to it and the destructor removes from it; PadForFile and CloseAll read it.
QList<TFormQvNotesMain *> &openPads()
{
    static QList<TFormQvNotesMain *> pads;
    return pads;
}

// Builds an action owned by owner, with an icon from the theme, a caption passed through
// LocalizeText, and an optional shortcut written as text such as "Ctrl+O".
QAction *command(QObject *owner, const char *caption, const char *icon, const char *shortcut = nullptr)
{
    auto *action = new QAction(QIcon::fromTheme(QString::fromLatin1(icon)), LocalizeText(QString::fromUtf8(caption)), owner);
    if (shortcut != nullptr)
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    return action;
}

// Two paths match when both are non-empty and their absolute forms are equal, ignoring case:
// "notes/a.rtf" and "NOTES/A.RTF" resolved from the same folder match. An empty path never
// matches, so an unnamed pad is never found for a file.
bool sameFile(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty()
        && QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

// A bar of small buttons inside a ribbon group: icons in a row, or icons with captions in a column.
QToolBar *smallButtons(const QList<QAction *> &actions, Qt::Orientation orientation, QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setOrientation(orientation);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(orientation == Qt::Vertical ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    bar->addActions(actions);
    // The bar may not shrink below its natural size, so the ribbon group cannot squeeze its
    // buttons out of view.
    bar->setMinimumSize(bar->sizeHint());
    return bar;
}

// Where a pad's file dialogs start: the data folder of the running program, else the program's.
QString defaultFolder()
{
    // A missing context, or one with no data folder, falls back to the program's folder.
    const ApplicationContext *context = CurrentApplicationContext();
    const QString dataDir = context ? context->dataDir() : QString();
    return dataDir.isEmpty() ? QCoreApplication::applicationDirPath() : dataDir;
}

// "%3d" of the status texts: the number right-aligned in three places.
QString fillNumbers(QString text, std::initializer_list<int> numbers)
{
    // Each number fills the next "%3d", from left to right. Numbers left over once no placeholder
    // remains are dropped, and placeholders left over stay as they are. With " Linea: %3d
    // Columna: %3d" and {12, 5} the result is " Linea:  12   Columna:   5"; a number above 999
    // takes more than three places.
    for (const int number : numbers) {
        const qsizetype at = text.indexOf(QLatin1String("%3d"));
        if (at < 0)
            break;
        text.replace(at, 3, QStringLiteral("%1").arg(number, 3));
    }
    return text;
}

} // namespace

// The start folder for file dialogs is worked out once, when the pad is built.
TFormQvNotesMain::TFormQvNotesMain(QWidget *owner) : QMainWindow(owner, Qt::Window), m_defaultFolder(defaultFolder())
{
    setObjectName(QStringLiteral("FormQvNotesMain"));
    setWindowTitle(LocalizeText(QStringLiteral("Notas")));
    resize(784, 514 + 150);
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("RichEdit"));
    // Tab types a tab into the notes instead of moving focus to the next control.
    m_editor->setTabChangesFocus(false);
    m_editor->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets eventFilter catch the Insert key before the editor does.
    m_editor->installEventFilter(this);
    setCentralWidget(m_editor);
    m_format = new TextFormatControls(this);
    m_format->setEditor(m_editor);
    // A font size typed into the size box that the controls turn down is reported with the refused
    // text quoted.
    connect(m_format, &TextFormatControls::sizeRefused, this, [](const QString &text) {
        ShowMessageDlg(LocalizeText(QStringLiteral("«%1» no es un tamaño de letra válido.")).arg(text),
                       QMessageBox::Warning, QMessageBox::Ok);
    });
    // The order matters: the ribbon and status bar show actions that buildActions makes, and the
    // last calls below need both the actions and the status panels.
    buildActions();
    buildRibbon();
    buildStatusBar();
    connect(m_editor, &QTextEdit::textChanged, this, &TFormQvNotesMain::editorChanged);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TFormQvNotesMain::selectionChanged);
    connect(m_editor, &QTextEdit::selectionChanged, this, &TFormQvNotesMain::selectionChanged);
    // The menu is built fresh on each request from the shared actions, so it shows their current
    // enabled state; the point arrives in viewport coordinates and is mapped to the screen.
    connect(m_editor, &QTextEdit::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addActions({m_cut, m_copy, m_paste});
        menu.addSeparator();
        menu.addActions({m_fontDialog, m_format->bulletsAction()});
        menu.exec(m_editor->viewport()->mapToGlobal(at));
    });
    // OpenDocument and SaveDocument ask for file names through these two members, not through the
    // dialogs directly.
    chooseOpenFile = [this](QWidget *parent, const QString &start) {
        return QFileDialog::getOpenFileName(parent, QString(), start, fileFilter());
    };
    chooseSaveFile = [this](QWidget *parent, const QString &start) {
        QString chosen = QFileDialog::getSaveFileName(parent, QString(), start, fileFilter());
        // A chosen name without an extension gets ".RTF": "notes" becomes "notes.RTF", while
        // "notes.txt" is kept as it is.
        if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".RTF");
        return chosen;
    };
    SetDocumentModified(false);
    EnableEditing(true);
    selectionChanged();
    // From here on, PadForFile and CloseAll can find this pad.
    openPads().append(this);
}

TFormQvNotesMain::~TFormQvNotesMain()
{
    // The pad leaves the shared list so that no lookup reaches a pad that is being destroyed.
    openPads().removeAll(this);
}

void TFormQvNotesMain::buildActions()
{
    m_new = command(this, "&Nuevo", "document-new");
    m_open = command(this, "&Abrir", "document-open", "Ctrl+O");
    m_save = command(this, "&Guardar", "document-save", "Ctrl+S");
    m_saveAs = command(this, "Guardar como...", "document-save-as");
    m_print = command(this, "Imprimir", "document-print");
    m_exit = command(this, "Salir", "application-exit", "Alt+X");
    m_undo = command(this, "&Deshacer", "edit-undo", "Ctrl+Z");
    m_cut = command(this, "Cortar", "edit-cut", "Ctrl+X");
    m_copy = command(this, "&Copiar", "edit-copy", "Ctrl+C");
    m_paste = command(this, "&Pegar", "edit-paste", "Ctrl+V");
    m_clear = command(this, "Eliminar", "edit-delete");
    m_selectAll = command(this, "Seleccionar todo", "edit-select-all", "Ctrl+A");
    m_find = command(this, "Buscar...", "edit-find", "Ctrl+F");
    m_replace = command(this, "Reemplazar", "edit-find-replace", "Ctrl+H");
    m_fontDialog = command(this, "Fuente...", "preferences-desktop-font");
    // These shortcuts work anywhere in this pad's window, but not while another window is active.
    for (QAction *action : {m_open, m_save, m_exit, m_undo, m_cut, m_copy, m_paste, m_selectAll, m_find, m_replace})
        action->setShortcutContext(Qt::WindowShortcut);
    // The actions belong to the window so their shortcuts work without a visible menu; readFile
    // also walks this list to hold back every command while a read runs.
    addActions({m_new, m_open, m_save, m_saveAs, m_print, m_exit, m_undo, m_cut, m_copy, m_paste, m_clear, m_selectAll,
                m_find, m_replace, m_fontDialog});
    addActions(m_format->styleActions());
    addActions(m_format->alignmentActions());
    addAction(m_format->bulletsAction());
    // These are what EnableEditing turns on and off. New, Open and Exit are left out, so they stay
    // usable whatever the editing state.
    m_editingActions = {m_save, m_saveAs, m_print, m_undo, m_cut, m_copy, m_paste, m_clear, m_selectAll, m_find,
                        m_replace, m_fontDialog, m_format->bulletsAction()};
    m_editingActions << m_format->styleActions() << m_format->alignmentActions();

    connect(m_new, &QAction::triggered, this, &TFormQvNotesMain::NewDocument);
    connect(m_open, &QAction::triggered, this, [this] { OpenDocument(QString()); });
    connect(m_save, &QAction::triggered, this, [this] { SaveDocument(false); });
    connect(m_saveAs, &QAction::triggered, this, [this] { SaveDocument(true); });
    connect(m_print, &QAction::triggered, this, &TFormQvNotesMain::print);
    connect(m_exit, &QAction::triggered, this, &QWidget::close);
    connect(m_undo, &QAction::triggered, m_editor, &QTextEdit::undo);
    connect(m_cut, &QAction::triggered, m_editor, &QTextEdit::cut);
    connect(m_copy, &QAction::triggered, m_editor, &QTextEdit::copy);
    connect(m_paste, &QAction::triggered, m_editor, &QTextEdit::paste);
    // Delete removes only the selected text, so it does nothing when there is no selection.
    connect(m_clear, &QAction::triggered, this, [this] { m_editor->textCursor().removeSelectedText(); });
    connect(m_selectAll, &QAction::triggered, m_editor, &QTextEdit::selectAll);
    connect(m_find, &QAction::triggered, this, [this] { showFind(false); });
    connect(m_replace, &QAction::triggered, this, [this] { showFind(true); });
    // The dialog starts from the font at the caret. Cancelling changes nothing; otherwise the font
    // is merged into the selection, or into the text typed next.
    connect(m_fontDialog, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, m_editor->currentCharFormat().font(), this);
        if (!ok)
            return;
        QTextCharFormat format;
        format.setFont(font);
        m_editor->mergeCurrentCharFormat(format);
    });
}

// Builds the application menu, the quick-access buttons and the groups of the "Inicio" page from
// the actions made earlier.
void TFormQvNotesMain::buildRibbon()
{
    m_ribbon = new RibbonBar(this);
    m_ribbon->setObjectName(QStringLiteral("Ribbon"));
    m_ribbon->quickAccessBar()->addActions({m_new, m_open, m_save});
    QMenu *menu = m_ribbon->applicationMenu();
    menu->addActions({m_new, m_open, m_save, m_print, m_exit});
    m_recentMenu = menu->addMenu(LocalizeText(QStringLiteral("Documentos recientes")));
    // Builds the recent-files menu, which stays disabled until a file has been opened or saved.
    updateRecentMenu();
    auto *page = m_ribbon->addPage(LocalizeText(QStringLiteral("Inicio")));
    RibbonGroup *file = page->addGroup(LocalizeText(QStringLiteral("Archivo")));
    for (QAction *action : {m_new, m_open, m_save, m_print}) {
        QToolButton *button = file->addLargeButton(action);
        // Each large button is at least as wide as its caption plus 16 pixels, so the caption is
        // not cut off.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(action->text()) + 16);
    }
    RibbonGroup *font = page->addGroup(LocalizeText(QStringLiteral("Fuente")));
    m_format->fontNameBox()->setFixedWidth(174);
    font->addWidget(m_format->fontNameBox());
    font->addWidget(m_format->fontSizeBox());
    font->addWidget(m_format->colorButton());
    RibbonGroup *paragraph = page->addGroup(LocalizeText(QStringLiteral("Párrafo")));
    // Two rows of small buttons stacked in one group: the style buttons on top, the alignment and
    // bullet buttons below.
    auto *rows = new QWidget(paragraph);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    rowsLayout->addWidget(smallButtons(m_format->styleActions(), Qt::Horizontal, rows));
    rowsLayout->addWidget(smallButtons(m_format->alignmentActions() << m_format->bulletsAction(), Qt::Horizontal, rows));
    paragraph->addWidget(rows);
    RibbonGroup *clipboard = page->addGroup(LocalizeText(QStringLiteral("Portapapeles")));
    QToolButton *paste = clipboard->addLargeButton(m_paste);
    paste->setMinimumWidth(paste->fontMetrics().horizontalAdvance(m_paste->text()) + 16);
    clipboard->addWidget(smallButtons({m_cut, m_copy, m_selectAll}, Qt::Vertical, clipboard));
    RibbonGroup *editing = page->addGroup(LocalizeText(QStringLiteral("Edición")));
    editing->addWidget(smallButtons({m_clear, m_undo}, Qt::Vertical, editing));
    // The ribbon takes the place of the menu bar.
    setMenuWidget(m_ribbon);
    // Every command of the ribbon stays readable: the window is at least as wide as the ribbon.
    resize(std::max(width(), m_ribbon->minimumSizeHint().width()), height());
}

void TFormQvNotesMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    // The places are: caret position, file path, modified mark, an alignment toolbar and INS/OVR.
    // Place 3 is the toolbar, so it gets no label.
    const int widths[] = {150, 300, 70, 0, 60};
    for (int i = 0; i < 5; ++i) {
        if (i == 3) {
            auto *alignments = new QToolBar(bar);
            alignments->setIconSize(QSize(16, 16));
            alignments->addActions(m_format->alignmentActions());
            bar->addWidget(alignments);
            continue;
        }
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setMinimumWidth(widths[i]);
        // Only the file path panel stretches to take the spare width.
        bar->addWidget(m_panels[i], i == 1 ? 1 : 0);
    }
}

// Rebuilds the menu from m_recentFiles, newest first; each entry keeps its own path for
// OpenDocument.
void TFormQvNotesMain::updateRecentMenu()
{
    m_recentMenu->clear();
    for (const QString &file : m_recentFiles)
        m_recentMenu->addAction(file, this, [this, file] { OpenDocument(file); });
    m_recentMenu->setEnabled(!m_recentFiles.isEmpty());
}

void TFormQvNotesMain::SetDocumentFile(const QString &path)
{
    m_documentFile = path;
    m_documentName = QFileInfo(path).fileName();
    // The caption is "name - Notas", or just "Notas" when the pad has no file.
    setWindowTitle(m_documentName.isEmpty() ? LocalizeText(QStringLiteral("Notas"))
                                            : m_documentName + QStringLiteral(" - ") + LocalizeText(QStringLiteral("Notas")));
    // Only an existing file goes into the recent list. Earlier entries for the same file are
    // removed before it goes first, so with [b, a] opening a gives [a, b] and never a duplicate.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        for (qsizetype i = m_recentFiles.size() - 1; i >= 0; --i) {
            if (sameFile(m_recentFiles[i], path))
                m_recentFiles.removeAt(i);
        }
        m_recentFiles.prepend(path);
        updateRecentMenu();
    }
    // The path panel shows the full path, not just the file name.
    m_panels[1]->setText(m_documentFile);
}

// Returns true only when the whole file was read and shown; on false the pad either is unchanged
// or shows a partial read with no file name.
bool TFormQvNotesMain::LoadFromFile(const QString &path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // The error is checked rather than the result of open, so a failed open and a failed read are
    // both reported, with the system's reason added.
    if (file.error() != QFileDevice::NoError) {
        ShowMessageDlg(LocalizeText(QStringLiteral("No se puede abrir el archivo %1.")).arg(QDir::toNativeSeparators(path))
                           + QLatin1Char('\n') + file.errorString(),
                       QMessageBox::Critical, QMessageBox::Ok);
        return false;
    }
    // Read into a document of its own off the window's thread, then shown at once: the editor and
    // its controls see one change, not one per paragraph and format. A read the person stopped
    // leaves the pad as it was.
    NotesDocumentRead read = readFile(bytes);
    // A close during the read asked for the pad to go. The flag is cleared, and deleteLater waits
    // for the event loop, so the rest of this method still runs on a live object.
    if (std::exchange(m_deleteAfterRead, false))
        deleteLater();
    // No document means the read was stopped, and the pad is left as it was.
    if (!read.document)
        return false;
    const bool whole = read.whole;
    showReadDocument(read.document.release());
    // A partial read is shown but unnamed, so Save asks for a new name instead of writing over the
    // file. Returning false also keeps OpenDocument from naming the pad after it.
    if (!whole) {
        SetDocumentFile(QString());
        SetDocumentModified(false);
        ShowMessageDlg(
            LocalizeText(QStringLiteral("El archivo %1 no se ha podido leer entero. Para no perder lo que falta, el bloc de notas no guardará sobre él."))
                .arg(QDir::toNativeSeparators(path)),
            QMessageBox::Warning, QMessageBox::Ok);
    }
    return whole;
}

// The editor takes the document over, laid out a slice at a time from now on. The document shown
// before goes on a later turn of the event loop: letting a long one go takes a while of its own.
void TFormQvNotesMain::showReadDocument(QTextDocument *loaded)
{
    QTextDocument *previous = m_editor->document();
    // The editor lets go of a document it made itself; one read here before is ours.
    const bool ownPrevious = previous->parent() == m_editor;
    // The editor becomes the parent, so the document is freed with the editor, and the next swap
    // sees it as one to delete.
    loaded->setParent(m_editor);
    // The editor gives a document it takes over the page's width, and again each time its vertical
    // scroll bar comes or goes; each time every paragraph's layout is cleared, which on a long
    // document is felt. The bar stays up while the document is taken over, so the width is given
    // once; a document too short for the bar gives it back afterwards, a cheap change.
    const Qt::ScrollBarPolicy scrollBar = m_editor->verticalScrollBarPolicy();
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setDocument(loaded);
    m_editor->setVerticalScrollBarPolicy(scrollBar);
    parvela::ui::SlicedTextLayout::watch(loaded);
    if (ownPrevious)
        previous->deleteLater();
    // A newly shown document always starts with the caret at its beginning.
    m_editor->moveCursor(QTextCursor::Start);
}

// While a file is read, the pad shown takes no command and no typing: Esc stops the read, as its
// progress window's "Detener" does; closing the pad stops it too.
NotesDocumentRead TFormQvNotesMain::readFile(const QByteArray &bytes)
{
    // Esc and closeEvent set the stop flag of this control through m_reading.
    parvela::rtf::RtfReadControl control;
    QList<QAction *> held;
    // Only actions that are enabled now are disabled and later restored, so one already off, such
    // as Save on an unchanged document, stays off after the read.
    for (QAction *action : actions()) {
        if (action->isEnabled()) {
            action->setEnabled(false);
            held << action;
        }
    }
    // The editor, ribbon and status bar are disabled while the window itself stays enabled, so
    // keyPressEvent and closeEvent still reach it.
    const QList<QWidget *> parts{centralWidget(), menuWidget(), statusBar()};
    for (QWidget *part : parts)
        part->setEnabled(false);
    m_reading = &control;
    // The guard clears m_reading and restores the controls on every way out of this method, so no
    // handler is left with a pointer to the finished control.
    const auto restore = qScopeGuard([&] {
        m_reading = nullptr;
        for (QWidget *part : parts)
            part->setEnabled(true);
        for (QAction *action : held)
            action->setEnabled(true);
    });
    // A hidden pad cannot own the read's progress window, so its parent widget is given instead.
    const bool shown = isVisible();
    const QTextDocument *shownDocument = m_editor->document();
    // The new document takes the default font and text options of the one shown now.
    return readNotesDocument(bytes, shownDocument->defaultFont(), shownDocument->defaultTextOption(),
                             shown ? this : parentWidget(), shown, control);
}

// Save is enabled only while there are unsaved changes.
void TFormQvNotesMain::SetDocumentModified(bool modified)
{
    m_editor->document()->setModified(modified);
    m_panels[2]->setText(modified ? LocalizeText(QStringLiteral("Modificado")) : QString());
    m_save->setEnabled(modified);
}

// Save stays off when editing is enabled but nothing has changed. Turning editing off also empties
// the caret and path panels.
void TFormQvNotesMain::EnableEditing(bool enabled)
{
    for (QAction *action : m_editingActions)
        action->setEnabled(enabled);
    for (QWidget *box : {static_cast<QWidget *>(m_format->fontNameBox()), static_cast<QWidget *>(m_format->fontSizeBox()),
                         static_cast<QWidget *>(m_format->colorButton())})
        box->setEnabled(enabled);
    m_save->setEnabled(enabled && m_editor->document()->isModified());
    if (!enabled) {
        m_panels[0]->clear();
        m_panels[1]->clear();
    }
}

QString TFormQvNotesMain::PlainText() const
{
    return m_editor->toPlainText();
}

void TFormQvNotesMain::NewDocument()
{
    if (m_editor->document()->isModified()) {
        const int answer = ShowMessageDlg(LocalizeText(QStringLiteral("¿Desea guardar los cambios en el achivo?")),
                                          QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel, or a Yes whose save fails, leaves the current document untouched.
        if (!askToSaveChanges(answer))
            return;
    }
    m_editor->clear();
    SetDocumentFile(QString());
    SetDocumentModified(false);
    EnableEditing(true);
}

// Cancel gives false, No gives true, and Yes gives the result of saving under the current name, or
// under a chosen one for an unnamed pad.
bool TFormQvNotesMain::askToSaveChanges(int answer)
{
    if (answer == QMessageBox::Cancel)
        return false;
    return answer != QMessageBox::Yes || SaveDocument(false);
}

bool TFormQvNotesMain::OpenDocument(const QString &name)
{
    if (m_editor->document()->isModified() && !askToSaveChanges(ConfirmSaveChanges()))
        return false;
    // Without a name, the chooser opens in the default folder; a cancelled choice opens nothing.
    const QString path = name.isEmpty() ? chooseOpenFile(this, m_defaultFolder) : name;
    if (path.isEmpty())
        return false;
    // A file already open in another pad brings that pad to the front and is not opened again;
    // asking this pad for its own file reloads it.
    if (TFormQvNotesMain *open = PadForFile(path); open != nullptr && open != this) {
        open->show();
        open->raise();
        open->activateWindow();
        return false;
    }
    // The file is read before anything changes: a file that cannot be read leaves the pad as it was.
    if (!LoadFromFile(path))
        return false;
    SetDocumentFile(path);
    SetDocumentModified(false);
    // Refreshes the status panels and the undo state for the document just shown.
    editorChanged();
    return true;
}

bool TFormQvNotesMain::SaveDocument(bool saveAs)
{
    QString path = m_documentFile;
    if (saveAs || path.isEmpty()) {
        // The chooser starts at the current file, or at the default folder for an unnamed pad.
        path = chooseSaveFile(this, m_documentFile.isEmpty() ? m_defaultFolder : m_documentFile);
        if (path.isEmpty())
            return false;
    }
    QString reason;
    // On failure, the pad keeps its name and its unsaved state, and the reason is shown.
    if (!parvela::system::writeFileReplacing(path, parvela::rtf::writeRtf(m_editor->document()), &reason)) {
        ShowMessageDlg(LocalizeText(QStringLiteral("No se puede guardar el archivo %1.")).arg(QDir::toNativeSeparators(path))
                           + QLatin1Char('\n') + reason,
                       QMessageBox::Critical, QMessageBox::Ok);
        return false;
    }
    // Saving under the same name does not call SetDocumentFile, so a plain Save leaves the recent
    // list as it is.
    if (path != m_documentFile)
        SetDocumentFile(path);
    SetDocumentModified(false);
    return true;
}

int TFormQvNotesMain::ConfirmSaveChanges()
{
    const QString question = LocalizeText(QStringLiteral("¿Desea guardar los cambios en el achivo \"")) + m_documentName
        + QStringLiteral("\"?");
    return ShowMessageDlg(question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

// The zero-based paragraph number of the selection's start, so with text selected it is the start
// that is reported.
int TFormQvNotesMain::CaretLine() const
{
    return m_editor->document()->findBlock(m_editor->textCursor().selectionStart()).blockNumber();
}

// The offset from the paragraph's start: a paragraph at position 40 with the selection starting at
// 47 gives 6, shown as 7.
int TFormQvNotesMain::CaretColumn() const
{
    const int start = m_editor->textCursor().selectionStart();
    return start - m_editor->document()->findBlock(start).position();
}

QString TFormQvNotesMain::StatusText(int panel) const
{
    // A number outside 0 to 4, or place 3, which holds the toolbar, gives an empty text.
    return panel >= 0 && panel < 5 && m_panels[panel] != nullptr ? m_panels[panel]->text() : QString();
}

void TFormQvNotesMain::selectionChanged()
{
    m_panels[0]->setText(fillNumbers(LocalizeText(QStringLiteral(" Linea: %3d   Columna: %3d")),
                                     {CaretLine() + 1, CaretColumn() + 1}));
    const bool selected = m_editor->textCursor().hasSelection();
    m_copy->setEnabled(selected);
    m_cut->setEnabled(selected);
    m_clear->setEnabled(selected);
    // Paste follows whether the editor can paste what is on the clipboard now.
    m_paste->setEnabled(m_editor->canPaste());
    m_panels[4]->setText(m_editor->overwriteMode() ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

void TFormQvNotesMain::editorChanged()
{
    selectionChanged();
    SetDocumentModified(m_editor->document()->isModified());
    m_panels[1]->setText(m_documentFile);
    // Undo follows the document's own undo history, which loading a document resets.
    m_undo->setEnabled(m_editor->document()->isUndoAvailable());
}

void TFormQvNotesMain::showFind(bool replacing)
{
    QTextCursor cursor = m_editor->textCursor();
    // The selection collapses to its start before the dialog opens.
    cursor.setPosition(cursor.selectionStart());
    m_editor->setTextCursor(cursor);
    auto *dialog = new FindReplaceDialog(replacing, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Each request reads the dialog's text and options at the moment it is sent.
    connect(dialog, &FindReplaceDialog::findNext, this, [this, dialog] { FindOne(dialog->findText(), dialog->options()); });
    connect(dialog, &FindReplaceDialog::replaceOne, this,
            [this, dialog] { ReplaceOne(dialog->findText(), dialog->replaceText(), dialog->options(), false); });
    connect(dialog, &FindReplaceDialog::replaceAll, this,
            [this, dialog] { ReplaceOne(dialog->findText(), dialog->replaceText(), dialog->options(), true); });
    m_findDialog = dialog;
    dialog->show();
    dialog->activateWindow();
}

// A found text is never hidden by the dialog: it moves below the text when the text is in the upper
// half of the screen, above it otherwise.
void TFormQvNotesMain::moveDialogOffCaret()
{
    if (!m_findDialog || !m_findDialog->isVisible())
        return;
    // The caret is taken as a 2 by 20 pixel box in screen coordinates, and the dialog moves only
    // when it covers that box.
    const QRect caret(m_editor->viewport()->mapToGlobal(m_editor->cursorRect().topLeft()), QSize(2, 20));
    if (!m_findDialog->frameGeometry().intersects(caret))
        return;
    const QScreen *screen = m_findDialog->screen();
    const bool upperHalf = screen == nullptr || caret.top() < screen->geometry().center().y();
    // With no screen, the caret counts as being in the upper half. Caret top 300 on a screen
    // centred at 540 puts the dialog's top at 340; caret top 800 with a 200-pixel dialog puts it
    // at 580.
    const int top = upperHalf ? caret.top() + 40 : caret.top() - (m_findDialog->frameGeometry().height() + 20);
    m_findDialog->move(m_findDialog->x(), top);
}

bool TFormQvNotesMain::FindOne(const QString &text, FindOptions options)
{
    const QTextCursor found = FindNextText(m_editor->document(), m_editor->textCursor(), text, options);
    // A null cursor means no match; the caret and selection stay where they were.
    if (found.isNull()) {
        ShowMessageDlg(LocalizeText(QStringLiteral("El texto no ha sido encontrado.")), QMessageBox::Information,
                       QMessageBox::Ok);
        return false;
    }
    m_editor->setTextCursor(found);
    m_editor->ensureCursorVisible();
    moveDialogOffCaret();
    return true;
}

int TFormQvNotesMain::ReplaceOne(const QString &text, const QString &replacement, FindOptions options, bool all)
{
    if (all) {
        // The caret goes back to where the selection started, clamped to the document's last
        // position because replacing may shorten it: a start of 500 in a document now 300
        // characters long gives 299.
        const int start = m_editor->textCursor().selectionStart();
        const int count = ReplaceAllText(m_editor->document(), text, replacement, options);
        if (count == 0) {
            ShowMessageDlg(LocalizeText(QStringLiteral("El texto no ha sido encontrado.")), QMessageBox::Information,
                           QMessageBox::Ok);
            return 0;
        }
        QTextCursor cursor = m_editor->textCursor();
        cursor.setPosition(std::min(start, m_editor->document()->characterCount() - 1));
        m_editor->setTextCursor(cursor);
        // "%d" in the localized message is replaced by the number of replacements.
        ShowMessageDlg(LocalizeText(QStringLiteral("Reemplazados %d textos.")).replace(QLatin1String("%d"), QString::number(count)),
                       QMessageBox::Information, QMessageBox::Ok);
        return count;
    }
    QTextCursor selection = m_editor->textCursor();
    // The selection is replaced only when ReplaceSelectedText accepts it; either way the next
    // match is searched for, so repeated clicks step through the text.
    const int replaced = ReplaceSelectedText(selection, text, replacement, options) ? 1 : 0;
    if (replaced)
        m_editor->setTextCursor(selection);
    FindOne(text, options);
    return replaced;
}

void TFormQvNotesMain::print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // A cancelled dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The print job is named after the full file path, which is empty for an unnamed pad.
    printer.setDocName(m_documentFile);
    PrintTo(printer);
}

void TFormQvNotesMain::PrintTo(QPrinter &printer)
{
    // The spell checker's marks are for the screen: the notes are printed without them.
    QTextDocument *document = m_editor->document();
    parvela::spell::SpellHighlighter *marks = parvela::spell::SpellHighlighter::of(document);
    if (marks)
        marks->hideMarks();
    document->print(&printer);
    if (marks)
        marks->showMarks();
}

QString TFormQvNotesMain::fileFilter() const
{
    // The filter is written as the Windows dialogs take it: description|pattern|description|pattern.
    const QStringList parts = LocalizeText(QStringLiteral("archivos RTF (*.RTF)|*.RTF|Todos los archivos (*.*)|*.*"))
                                  .split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description = description.left(description.indexOf(QLatin1Char('('))).trimmed();
        const QString pattern = parts[i + 1] == QLatin1String("*.*") ? QStringLiteral("*")
                                                                      : parts[i + 1] + QLatin1Char(' ') + parts[i + 1].toLower();
        filters << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

// Closing the pad while it reads a file stops the read and closes at once; only unsaved changes of
// the document it shows are asked about first.
void TFormQvNotesMain::closeEvent(QCloseEvent *event)
{
    if (m_editor->document()->isModified()) {
        const QString question = LocalizeText(QStringLiteral("¿Desea guardar los cambios en el archivo ")) + m_documentFile
            + QLatin1Char('?');
        const int answer = ShowMessageDlg(question, QMessageBox::Information,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel, or a save that fails, keeps the pad open.
        if (!askToSaveChanges(answer)) {
            event->ignore();
            return;
        }
    }
    // Stopping the read makes readNotesDocument return without a document, so the pad closes
    // without showing it.
    if (m_reading != nullptr) {
        m_reading->stop = true;
        // The read still runs on this pad's stack: a pad let go of once closed goes when it ends.
        if (testAttribute(Qt::WA_DeleteOnClose)) {
            // The pad is not deleted on close while readFile still runs in its frame; LoadFromFile
            // deletes it later once it sees m_deleteAfterRead.
            setAttribute(Qt::WA_DeleteOnClose, false);
            m_deleteAfterRead = true;
        }
    }
    event->accept();
}

void TFormQvNotesMain::keyPressEvent(QKeyEvent *event)
{
    // During a read, Esc only stops it and goes no further.
    if (m_reading != nullptr && event->key() == Qt::Key_Escape) {
        m_reading->stop = true;
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TFormQvNotesMain::eventFilter(QObject *watched, QEvent *event)
{
    // Insert switches between inserting and overwriting and refreshes the INS/OVR panel; the key
    // is consumed so the editor never sees it.
    if (watched == m_editor && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        m_editor->setOverwriteMode(!m_editor->overwriteMode());
        selectionChanged();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

TFormQvNotesMain *TFormQvNotesMain::PadForFile(const QString &path)
{
    // Returns the first pad whose file matches; an empty path always gives nullptr.
    for (TFormQvNotesMain *pad : openPads()) {
        if (sameFile(pad->m_documentFile, path))
            return pad;
    }
    return nullptr;
}

bool TFormQvNotesMain::CloseAll()
{
    // The list is copied because closing a pad can delete it and so change the shared list.
    const QList<TFormQvNotesMain *> pads = openPads();
    for (TFormQvNotesMain *pad : pads) {
        QPointer<TFormQvNotesMain> guarded(pad);
        // Pads already gone or hidden are skipped; the first pad that refuses to close, through
        // Cancel or a failed save, stops the loop with false.
        if (guarded && guarded->isVisible() && !guarded->close())
            return false;
    }
    return true;
}

void ShowTextInNotesWindow(const QString &text)
{
    // The pad has the active window as its parent and is owned here, so it is deleted when this
    // function returns.
    std::unique_ptr<TFormQvNotesMain> pad(new TFormQvNotesMain(QApplication::activeWindow()));
    pad->resize(600, 400);
    pad->NotesEditor()->setPlainText(text);
    // The given text counts as unchanged, so closing the pad without edits asks nothing.
    pad->SetDocumentModified(false);
    pad->EnableEditing(true);
    ShowModally(pad.get());
}
