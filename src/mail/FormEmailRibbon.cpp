// The composer's ribbon: "Inicio" with the formatting of the design view, "Código HTML" with the
// source's editing, and "Diseño", shown while the caret is in a table.
#include "mail/FormEmail.h"

#include "platform/html/HtmlEditor.h"
#include "platform/html/HtmlText.h"
#include "platform/ui/ColorPalette.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ThemeIcons.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

using parvela::ui::ColorPicker;
using parvela::ui::RibbonGroup;
using parvela::ui::themeIcon;

// Every ribbon action is made here as a child of the dialog. For checkable editor actions,
// showEditorState later strips "Action" from the object name set here.
QAction *TFormEmail::action(const QString &name, const QString &caption, const QString &icon, bool checkable)
{
    auto *made = new QAction(themeIcon(icon), caption, this);
    made->setObjectName(name);
    made->setCheckable(checkable);
    return made;
}

// An action named after its editing command ("ActionBold" sends "Bold").
QAction *TFormEmail::editorAction(const QString &command, const QString &caption, const QString &icon, bool checkable)
{
    QAction *made = action(QStringLiteral("Action") + command, caption, icon, checkable);
    // After each command the controls are refreshed from the editor. A toggle's check mark then
    // shows the editor's state rather than just the click.
    connect(made, &QAction::triggered, this, [this, command] {
        m_editor->execCommand(command);
        showEditorState();
    });
    // Only checkable actions are polled by showEditorState: Bold is, Undo is not.
    if (checkable)
        m_stateActions.append(made);
    return made;
}

QWidget *TFormEmail::smallButtons(const QList<QAction *> &actions, int perRow, bool withCaptions)
{
    auto *holder = new QWidget;
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    // Buttons fill row by row. With perRow 2, six actions take rows 0–2, and the action at index 3
    // lands at row 1, column 1.
    for (int i = 0; i < actions.size(); ++i) {
        auto *button = new QToolButton(holder);
        button->setDefaultAction(actions[i]);
        button->setAutoRaise(true);
        button->setToolButtonStyle(withCaptions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // The constructor's caption loop reads this property: true keeps the caption on one line
        // beside the icon, false lets it be split into two.
        actions[i]->setProperty("oneLineCaption", withCaptions);
        grid->addWidget(button, i / perRow, i % perRow);
    }
    return holder;
}

void TFormEmail::buildRibbon()
{
    // Pages must be added in the order of the Page enum (Inicio 0, Código HTML 1, Diseño 2), since
    // every other call refers to them by those numbers.
    m_ribbon = new parvela::ui::RibbonBar(this);
    m_ribbon->setObjectName(QStringLiteral("dxRibbon1"));
    m_ribbon->addPage(QStringLiteral("Inicio"))->setObjectName(QStringLiteral("dxRibbonEditor"));
    m_ribbon->addPage(QStringLiteral("Código HTML"))->setObjectName(QStringLiteral("dxRibbon1TabHTML"));
    m_ribbon->addPage(QStringLiteral("Diseño"))->setObjectName(QStringLiteral("dxRibbonTabTabla"));
    buildHomePage();
    buildSourcePage();
    buildTablePage();
    buildApplicationMenu();
    // "Diseño" stays hidden until showEditorState finds the caret in a table or insertTable shows
    // it.
    m_ribbon->setPageVisible(TablePage, false);
}

void TFormEmail::buildHomePage()
{
    parvela::ui::RibbonPage *page = m_ribbon->page(HomePage);
    RibbonGroup *editing = page->addGroup(QStringLiteral("Edición"));
    editing->addLargeButton(editorAction(QStringLiteral("Paste"), QStringLiteral("Pegar"), QStringLiteral("edit-paste")));
    editing->addWidget(smallButtons({editorAction(QStringLiteral("Cut"), QStringLiteral("Cortar"), QStringLiteral("edit-cut")),
                                     editorAction(QStringLiteral("Copy"), QStringLiteral("Copiar"), QStringLiteral("edit-copy")),
                                     editorAction(QStringLiteral("SelectAll"), QStringLiteral("Seleccionar"), QStringLiteral("edit-select-all")),
                                     editorAction(QStringLiteral("Delete"), QStringLiteral("Eliminar"), QStringLiteral("edit-delete")),
                                     editorAction(QStringLiteral("Undo"), QStringLiteral("Deshacer"), QStringLiteral("edit-undo")),
                                     editorAction(QStringLiteral("Redo"), QStringLiteral("Rehacer"), QStringLiteral("edit-redo"))},
                                    2));
    QAction *find = action(QStringLiteral("ActionFind"), QStringLiteral("Buscar"), QStringLiteral("edit-find"));
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, &TFormEmail::findInDocument);
    QAction *replace = action(QStringLiteral("ActionReplace"), QStringLiteral("Reemplazar"), QStringLiteral("edit-find-replace"));
    replace->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    connect(replace, &QAction::triggered, this, &TFormEmail::replaceInDocument);
    // The find actions are added to the design view, so their shortcuts are bound there as well as
    // through their ribbon buttons; the source box does not get them.
    m_design->addActions({find, replace});
    editing->addWidget(smallButtons({find, replace}, 1));

    RibbonGroup *text = page->addGroup(QStringLiteral("Texto"));
    auto *boxes = new QWidget;
    auto *boxesLayout = new QGridLayout(boxes);
    boxesLayout->setContentsMargins(0, 0, 0, 0);
    m_fontName = new QFontComboBox(boxes);
    m_fontName->setObjectName(QStringLiteral("cmbFont"));
    m_fontName->setMaximumWidth(150);
    m_fontSize = new QComboBox(boxes);
    m_fontSize->setObjectName(QStringLiteral("cmbFontSize"));
    // Sizes 1 to 7 are plain text items. The FontSize command sends the chosen text, and
    // showEditorState selects the editor's value by its text.
    for (int size = 1; size <= 7; ++size)
        m_fontSize->addItem(QString::number(size));
    m_fontColor = new ColorPicker(boxes);
    m_fontColor->setObjectName(QStringLiteral("rgiFontColor"));
    m_fontColor->setToolTip(QStringLiteral("Color de fuente"));
    m_backColor = new ColorPicker(boxes);
    m_backColor->setObjectName(QStringLiteral("rgiParaColor"));
    m_backColor->setToolTip(QStringLiteral("Color de fondo"));
    boxesLayout->addWidget(m_fontName, 0, 0, 1, 3);
    boxesLayout->addWidget(m_fontSize, 0, 3);
    boxesLayout->addWidget(m_fontColor, 1, 0);
    boxesLayout->addWidget(m_backColor, 1, 1);
    text->addWidget(boxes);
    // A pick applies also when the colour, font or size shown is already the one at the caret.
    connect(m_fontName, &QFontComboBox::activated, this, [this] {
        if (!m_updatingEditorControls)
            m_editor->execCommand(QStringLiteral("FontName"), m_fontName->currentFont().family());
    });
    connect(m_fontSize, &QComboBox::activated, this, [this] {
        if (!m_updatingEditorControls)
            m_editor->execCommand(QStringLiteral("FontSize"), m_fontSize->currentText());
    });
    // A handler is built for each colour command. The colour is converted to its HTML form and its
    // first character is dropped before it is sent.
    const auto colourCommand = [this](const QString &command) {
        return [this, command](const QColor &color) {
            if (!m_updatingEditorControls)
                m_editor->execCommand(command, parvela::html::colorToHtml(parvela::ui::colors::fromQColor(color)).mid(1));
        };
    };
    connect(m_fontColor, &ColorPicker::colorPicked, this, colourCommand(QStringLiteral("ForeColor")));
    connect(m_backColor, &ColorPicker::colorPicked, this, colourCommand(QStringLiteral("BackColor")));
    // Eleven actions at four per row give three rows, the last holding three. The check marks of
    // all but the two indent buttons follow the editor.
    text->addWidget(smallButtons(
        {editorAction(QStringLiteral("Bold"), QStringLiteral("Negrita"), QStringLiteral("format-text-bold"), true),
         editorAction(QStringLiteral("Italic"), QStringLiteral("Cursiva"), QStringLiteral("format-text-italic"), true),
         editorAction(QStringLiteral("Underline"), QStringLiteral("Subrayado"), QStringLiteral("format-text-underline"), true),
         editorAction(QStringLiteral("StrikeThrough"), QStringLiteral("Tachado"), QStringLiteral("format-text-strikethrough"), true),
         editorAction(QStringLiteral("JustifyLeft"), QStringLiteral("Izquierda"), QStringLiteral("format-justify-left"), true),
         editorAction(QStringLiteral("JustifyCenter"), QStringLiteral("Centrar"), QStringLiteral("format-justify-center"), true),
         editorAction(QStringLiteral("JustifyRight"), QStringLiteral("Derecha"), QStringLiteral("format-justify-right"), true),
         editorAction(QStringLiteral("Outdent"), QStringLiteral("Reducir sangría"), QStringLiteral("format-indent-less")),
         editorAction(QStringLiteral("Indent"), QStringLiteral("Aumentar sangría"), QStringLiteral("format-indent-more")),
         editorAction(QStringLiteral("InsertUnorderedList"), QStringLiteral("Viñetas"), QStringLiteral("format-list-unordered"), true),
         editorAction(QStringLiteral("InsertOrderedList"), QStringLiteral("Numeración"), QStringLiteral("format-list-ordered"), true)},
        4));

    RibbonGroup *options = page->addGroup(QStringLiteral("Opciones"));
    QAction *attach = action(QStringLiteral("dxBarButtonAdjuntar"), QStringLiteral("Adjuntar archivo"), QStringLiteral("mail-attachment"));
    connect(attach, &QAction::triggered, this, &TFormEmail::attachFile);
    options->addLargeButton(attach);
    m_highImportance = action(QStringLiteral("dxBarButtonImportanciaAlta"), QStringLiteral("Importancia alta"),
                              QStringLiteral("mail-mark-important"), true);
    m_lowImportance = action(QStringLiteral("dxBarButtonImportanciaBaja"), QStringLiteral("Baja importancia"),
                             QStringLiteral("go-down"), true);
    m_readReceipt = action(QStringLiteral("dxBarButtonConfirmar"), QStringLiteral("Confirmación de lectura"),
                           QStringLiteral("mail-mark-read"), true);
    // High and low importance exclude each other: checking one unchecks the other, while
    // unchecking one leaves the other alone.
    connect(m_highImportance, &QAction::toggled, this, [this](bool down) {
        if (down)
            m_lowImportance->setChecked(false);
    });
    connect(m_lowImportance, &QAction::toggled, this, [this](bool down) {
        if (down)
            m_highImportance->setChecked(false);
    });
    // One per row with captions, so each of the three options reads on one line.
    options->addWidget(smallButtons({m_highImportance, m_lowImportance, m_readReceipt}, 1, true));

    RibbonGroup *insert = page->addGroup(QStringLiteral("Insertar"));
    QAction *image = action(QStringLiteral("dxBarButtonImagen"), QStringLiteral("Insertar imagen"), QStringLiteral("insert-image"));
    connect(image, &QAction::triggered, this, &TFormEmail::insertImage);
    // The horizontal rule is an editor command, so inserting it also refreshes the controls.
    QAction *rule = editorAction(QStringLiteral("InsertHorizontalRule"), QStringLiteral("Insertar línea horizontal"),
                                 QStringLiteral("insert-horizontal-rule"));
    QAction *link = action(QStringLiteral("dxBarButtonEnlace"), QStringLiteral("Insertar enlace"), QStringLiteral("insert-link"));
    connect(link, &QAction::triggered, this, &TFormEmail::insertLink);
    QAction *table = action(QStringLiteral("dxBarButtonTabla"), QStringLiteral("Insertar tabla"), QStringLiteral("insert-table"));
    connect(table, &QAction::triggered, this, &TFormEmail::insertTable);
    insert->addWidget(smallButtons({image, rule, link, table}, 2, true));
}

void TFormEmail::buildSourcePage()
{
    RibbonGroup *editing = m_ribbon->page(SourcePage)->addGroup(QStringLiteral("Edición"));
    // Source actions call QPlainTextEdit slots on m_source directly. WidgetShortcut keeps their
    // keys from acting window-wide, so Ctrl+V in the design view or a recipient box is not taken
    // by them.
    const auto memoAction = [this, editing](const char *name, const QString &caption, const QString &icon,
                                            const QKeySequence &keys, void (QPlainTextEdit::*slot)()) {
        QAction *made = action(QString::fromLatin1(name), caption, icon);
        made->setShortcut(keys);
        made->setShortcutContext(Qt::WidgetShortcut);
        connect(made, &QAction::triggered, m_source, slot);
        editing->addLargeButton(made);
    };
    memoAction("ActionMemoPaste", QStringLiteral("Pegar"), QStringLiteral("edit-paste"), QKeySequence::Paste, &QPlainTextEdit::paste);
    memoAction("ActionMemoCut", QStringLiteral("Cortar"), QStringLiteral("edit-cut"), QKeySequence::Cut, &QPlainTextEdit::cut);
    memoAction("ActionMemoCopy", QStringLiteral("Copiar"), QStringLiteral("edit-copy"), QKeySequence::Copy, &QPlainTextEdit::copy);
    memoAction("ActionMemoSelectAll", QStringLiteral("Seleccionar"), QStringLiteral("edit-select-all"), QKeySequence::SelectAll,
               &QPlainTextEdit::selectAll);
    QAction *remove = action(QStringLiteral("ActionMemoDelete"), QStringLiteral("Eliminar"), QStringLiteral("edit-delete"));
    // QPlainTextEdit has no delete slot, so a lambda removes the selection. textCursor() returns a
    // copy, but removing through it still edits the document; with no selection nothing is
    // removed.
    connect(remove, &QAction::triggered, this, [this] { m_source->textCursor().removeSelectedText(); });
    editing->addLargeButton(remove);
    memoAction("ActionMemoUndo", QStringLiteral("Deshacer"), QStringLiteral("edit-undo"), QKeySequence::Undo, &QPlainTextEdit::undo);
}

void TFormEmail::buildTablePage()
{
    parvela::ui::RibbonPage *page = m_ribbon->page(TablePage);
    // Each table tool refreshes the editor state after its work. After "Eliminar tabla",
    // showEditorState finds no table, hides "Diseño" and returns to "Inicio".
    const auto tool = [this](RibbonGroup *group, const char *name, const QString &caption, const QString &icon,
                             std::function<void()> work) {
        QAction *made = action(QString::fromLatin1(name), caption, icon);
        connect(made, &QAction::triggered, this, [this, work] {
            work();
            showEditorState();
        });
        group->addLargeButton(made);
    };
    // The lambdas capture the editor pointer, so each calls the editor directly rather than
    // through the dialog.
    parvela::html::HtmlEditor *editor = m_editor.get();
    tool(page->addGroup(QStringLiteral("Tabla")), "dxBarButtonPropiedades", QStringLiteral("Propiedades"),
         QStringLiteral("document-properties"), [this] { editTableProperties(); });
    RibbonGroup *rows = page->addGroup(QStringLiteral("Filas y columnas"));
    // The argument 0 goes with "arriba" and "a la izquierda", and 1 with "debajo" and "a la
    // derecha", as the captions pair them.
    tool(rows, "dxBarButtonInsertarArriba", QStringLiteral("Insertar arriba"), QStringLiteral("edit-table-insert-row-above"),
         [editor] { editor->insertTableRow(0); });
    tool(rows, "dxBarButtonInsertarDebajo", QStringLiteral("Insertar debajo"), QStringLiteral("edit-table-insert-row-below"),
         [editor] { editor->insertTableRow(1); });
    tool(rows, "dxBarButtonInsertarIzquierda", QStringLiteral("Insertar a la izquierda"),
         QStringLiteral("edit-table-insert-column-left"), [editor] { editor->insertTableColumn(0); });
    tool(rows, "dxBarButtonInsertarDerecha", QStringLiteral("Insertar a la derecha"),
         QStringLiteral("edit-table-insert-column-right"), [editor] { editor->insertTableColumn(1); });
    RibbonGroup *remove = page->addGroup(QStringLiteral("Eliminar"));
    tool(remove, "dxBarButtonEliminarFila", QStringLiteral("Eliminar fila actual"), QStringLiteral("edit-table-delete-row"),
         [editor] { editor->deleteTableRow(); });
    tool(remove, "dxBarButtonEliminarColumna", QStringLiteral("Eliminar columna actual"),
         QStringLiteral("edit-table-delete-column"), [editor] { editor->deleteTableColumn(); });
    tool(remove, "dxBarButtonEliminarTabla", QStringLiteral("Eliminar tabla"), QStringLiteral("edit-delete"),
         [editor] { editor->deleteTable(); });
}

void TFormEmail::buildApplicationMenu()
{
    // The file actions work on the source box or the editor according to m_sourceMode; see the
    // handlers in FormEmail.cpp.
    QAction *newDocumentAction = action(QStringLiteral("dxBarButtonNuevo"), QStringLiteral("&Nuevo"), QStringLiteral("document-new"));
    connect(newDocumentAction, &QAction::triggered, this, &TFormEmail::newDocument);
    QAction *open = action(QStringLiteral("dxBarButtonAbrir"), QStringLiteral("&Abrir"), QStringLiteral("document-open"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    connect(open, &QAction::triggered, this, &TFormEmail::openDocument);
    QAction *save = action(QStringLiteral("dxBarButtonGuardar"), QStringLiteral("&Guardar"), QStringLiteral("document-save"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(save, &QAction::triggered, this, &TFormEmail::saveDocument);
    m_print = action(QStringLiteral("dxBarButtonImprimir"), QStringLiteral("&Imprimir"), QStringLiteral("document-print"));
    connect(m_print, &QAction::triggered, this, &TFormEmail::printDocument);
    QAction *quit = action(QStringLiteral("dxBarButtonSalir"), QStringLiteral("Salir"), QStringLiteral("application-exit"));
    quit->setShortcut(QKeySequence(QStringLiteral("Alt+X")));
    // "Salir" goes through reject(), so text typed since the mail was filled is asked about, as
    // with Escape.
    connect(quit, &QAction::triggered, this, &QDialog::reject);
    // All five actions go into the application menu; only New, Open and Save are also on the
    // quick-access bar.
    for (QAction *item : {newDocumentAction, open, save, m_print, quit})
        m_ribbon->applicationMenu()->addAction(item);
    for (QAction *item : {newDocumentAction, open, save})
        m_ribbon->quickAccessBar()->addAction(item);
    // Open, Save and Quit are added to the dialog itself, so Ctrl+O, Ctrl+S and Alt+X work
    // anywhere in the window. New and Print have no shortcut.
    addActions({open, save, quit});
}
