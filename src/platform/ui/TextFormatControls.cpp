/*
 * Builds the font name, size and colour widgets and the checkable style, alignment and bullet
 * actions, all parented to the owner, and applies what they choose to the current QTextEdit.
 * Character changes go through mergeFormat into the editor's current character format; the
 * exception is the automatic colour, which removes the foreground property character by character.
 * setEditor connects the editor's cursor, selection and format signals to updateControls, which
 * reads the format back into the controls. It raises m_updating meanwhile, and applyFontSize and
 * applyFontName return without acting while it is set. Every apply step does nothing while no
 * editor is attached.
 */
#include "platform/ui/TextFormatControls.h"

#include "platform/text/Translate.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

namespace parvela::ui {

namespace {

// Upper bound for a typed point size; applyFontSize refuses anything above it.
constexpr int MaximumFontSize = 1638;

// Makes a checkable action with a translated caption and a themed icon. The untranslated caption
// is kept on the action as the "sourceText" property.
QAction *toggle(QObject *owner, const QString &caption, const QString &icon, const QKeySequence &shortcut = {})
{
    auto *action = new QAction(QIcon::fromTheme(icon), text::translate(caption), owner);
    action->setCheckable(true);
    action->setShortcut(shortcut);
    action->setProperty("sourceText", caption);
    return action;
}

// Swatch for the colour button: a 16×16 transparent pixmap holding a gray-outlined square filled
// with the colour. An invalid colour, which means automatic, is drawn as black.
QIcon colorIcon(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.setBrush(color.isValid() ? color : QColor(Qt::black));
    painter.drawRect(1, 1, 13, 13);
    return QIcon(pixmap);
}

} // namespace

TextFormatControls::TextFormatControls(QWidget *owner) : QObject(owner)
{
    m_fontName = new QFontComboBox(owner);
    m_fontName->setObjectName(QStringLiteral("dxBarComboFontName"));
    m_fontSize = new QComboBox(owner);
    m_fontSize->setObjectName(QStringLiteral("dxBarComboFontSize"));
    // The size box takes typed text, but NoInsert keeps typed sizes out of the list; the text is
    // checked by applyFontSize.
    m_fontSize->setEditable(true);
    m_fontSize->setMaxVisibleItems(12);
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    for (const int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_fontSize->addItem(QString::number(size));
    m_color = new QToolButton(owner);
    m_color->setObjectName(QStringLiteral("dxBarComboFontColor"));
    m_color->setToolTip(text::translate(QStringLiteral("Color del texto:")));
    m_color->setPopupMode(QToolButton::MenuButtonPopup);
    m_color->setIcon(colorIcon(Qt::black));
    auto *colors = new QMenu(m_color);
    // "(automático)" passes an invalid colour, which applyColor takes as removing the colour
    // rather than setting one.
    colors->addAction(text::translate(QStringLiteral("(automático)")), this, [this] { applyColor(QColor()); });
    colors->addAction(text::translate(QStringLiteral("(personalizado)")), this, [this] {
        const QColor current = m_editor ? m_editor->textColor() : QColor(Qt::black);
        // The chooseColor callback, when set, stands in for the modal colour dialog. A cancelled
        // dialog gives an invalid colour, and then nothing is applied.
        const QColor chosen = chooseColor ? chooseColor(current) : QColorDialog::getColor(current, m_color);
        if (chosen.isValid())
            applyColor(chosen);
    });
    m_color->setMenu(colors);
    // Clicking the button itself re-applies the colour stored in its "color" property. That is the
    // last colour applied or read back; if none has been stored yet, the QVariant gives an invalid
    // QColor, so the click applies automatic.
    connect(m_color, &QToolButton::clicked, this, [this] { applyColor(m_color->property("color").value<QColor>()); });

    m_bold = toggle(this, QStringLiteral("&Negrita"), QStringLiteral("format-text-bold"));
    m_italic = toggle(this, QStringLiteral("Cursiva"), QStringLiteral("format-text-italic"));
    m_underline = toggle(this, QStringLiteral("&Subrayado"), QStringLiteral("format-text-underline"));
    m_left = toggle(this, QStringLiteral("Izquierda"), QStringLiteral("format-justify-left"), QKeySequence(QStringLiteral("Ctrl+L")));
    m_center = toggle(this, QStringLiteral("&Centro"), QStringLiteral("format-justify-center"), QKeySequence(QStringLiteral("Ctrl+E")));
    m_right = toggle(this, QStringLiteral("Derecha"), QStringLiteral("format-justify-right"), QKeySequence(QStringLiteral("Ctrl+R")));
    m_bullets = toggle(this, QStringLiteral("&Viñetas"), QStringLiteral("format-list-unordered"));

    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(format);
    });
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        mergeFormat(format);
    });
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        mergeFormat(format);
    });
    // A pressed alignment button sets its alignment; releasing it goes back to the left.
    connect(m_left, &QAction::triggered, this, [this] { setAlignment(Qt::AlignLeft); });
    // Center and right are toggled: unchecking either one returns the paragraph to the left.
    // updateControls, called by setAlignment, then fixes all three check states.
    connect(m_center, &QAction::triggered, this, [this](bool on) { setAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft); });
    connect(m_right, &QAction::triggered, this, [this](bool on) { setAlignment(on ? Qt::AlignRight : Qt::AlignLeft); });
    connect(m_bullets, &QAction::triggered, this, &TextFormatControls::setBullets);
    connect(m_fontName, &QFontComboBox::textActivated, this, &TextFormatControls::applyFontName);
    connect(m_fontSize, &QComboBox::textActivated, this, &TextFormatControls::applyFontSize);
}

void TextFormatControls::setEditor(QTextEdit *editor)
{
    // Returning early for the same editor keeps its signals from being connected twice.
    if (m_editor == editor)
        return;
    // Only this editor's connections are dropped; the controls' own signal connections stay in
    // place.
    for (const auto &connection : m_editorConnections)
        disconnect(connection);
    m_editorConnections.clear();
    m_editor = editor;
    if (editor != nullptr) {
        // All three signals refresh the controls, so moving the cursor, changing the selection or
        // changing the format each bring them back in line.
        m_editorConnections << connect(editor, &QTextEdit::cursorPositionChanged, this, &TextFormatControls::updateControls)
                            << connect(editor, &QTextEdit::selectionChanged, this, &TextFormatControls::updateControls)
                            << connect(editor, &QTextEdit::currentCharFormatChanged, this, &TextFormatControls::updateControls);
        updateControls();
    }
}

bool TextFormatControls::applyFontSize(const QString &text)
{
    // Returning false while updating keeps a size written by updateControls from being applied
    // back to the editor.
    if (m_updating || m_editor == nullptr)
        return false;
    bool ok = false;
    // Surrounding spaces are allowed; " 14 " becomes 14. Text such as "12.5" or "abc" fails toInt,
    // and so do 0 and 1639, which fall outside the range.
    const int size = text.trimmed().toInt(&ok);
    if (!ok || size < 1 || size > MaximumFontSize) {
        // The box is reset to the selection's real size before sizeRefused is emitted, so a
        // listener sees the box already corrected.
        updateControls();
        emit sizeRefused(text);
        return false;
    }
    QTextCharFormat format;
    format.setFontPointSize(size);
    mergeFormat(format);
    return true;
}

void TextFormatControls::applyFontName(const QString &family)
{
    if (m_updating || m_editor == nullptr || family.isEmpty())
        return;
    QTextCharFormat format;
    // The family is set as a one-item family list on the format.
    format.setFontFamilies({family});
    mergeFormat(format);
}

void TextFormatControls::applyColor(const QColor &color)
{
    if (m_editor == nullptr)
        return;
    // The chosen colour is stored on the button before any change to the text, so a later plain
    // click on the button repeats it.
    m_color->setProperty("color", color);
    m_color->setIcon(colorIcon(color));
    QTextCursor cursor = m_editor->textCursor();
    QTextCharFormat format;
    // A valid colour is merged like any other character property, whether or not text is selected.
    if (color.isValid()) {
        format.setForeground(color);
        mergeFormat(format);
        return;
    }
    // Automatic: the colour property is taken away, not set to black.
    if (!cursor.hasSelection()) {
        // With no selection, only the format for the next typed text loses its colour.
        QTextCharFormat current = m_editor->currentCharFormat();
        current.clearForeground();
        m_editor->setCurrentCharFormat(current);
        return;
    }
    cursor.beginEditBlock();
    const int end = cursor.selectionEnd();
    // Each character gets its own one-character cursor, so every character keeps its other
    // properties and loses only the foreground. The edit block makes the whole loop a single undo
    // step.
    for (int position = cursor.selectionStart(); position < end; ++position) {
        QTextCursor one(m_editor->document());
        one.setPosition(position);
        one.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat each = one.charFormat();
        each.clearForeground();
        one.setCharFormat(each);
    }
    cursor.endEditBlock();
}

// Merging applies to the selection, or to the format for the next typed text when nothing is
// selected; properties the format leaves unset are kept.
void TextFormatControls::mergeFormat(const QTextCharFormat &format)
{
    if (m_editor == nullptr)
        return;
    m_editor->mergeCurrentCharFormat(format);
}

void TextFormatControls::setAlignment(Qt::Alignment alignment)
{
    if (m_editor != nullptr)
        m_editor->setAlignment(alignment);
    // The controls are refreshed even without an editor, so the alignment actions always end in a
    // consistent checked state.
    updateControls();
}

void TextFormatControls::setBullets(bool on)
{
    if (m_editor == nullptr)
        return;
    QTextCursor cursor = m_editor->textCursor();
    cursor.beginEditBlock();
    if (on) {
        // Turns the selected paragraphs into a disc-bulleted list.
        cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList *list = cursor.currentList()) {
        // Walks every block from the one holding the selection start up to the one holding the
        // selection end, all inside one edit block.
        for (QTextBlock block = m_editor->document()->findBlock(cursor.selectionStart());
             block.isValid() && block.position() <= cursor.selectionEnd(); block = block.next()) {
            // Only blocks of the cursor's own list leave it. Every block in the range has its
            // indent set to 0, so the text does not stay shifted after leaving the list.
            if (block.textList() == list)
                list->remove(block);
            QTextCursor plain(block);
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            plain.setBlockFormat(format);
        }
    }
    cursor.endEditBlock();
}

void TextFormatControls::updateControls()
{
    if (m_editor == nullptr)
        return;
    // While this flag is up, applyFontSize and applyFontName return at once, so writing the
    // controls does not feed back into the editor.
    m_updating = true;
    const QTextCharFormat format = m_editor->currentCharFormat();
    const QFont font = format.font();
    const QStringList families = format.fontFamilies().toStringList();
    // Without an explicit family, the document's default font family is shown.
    m_fontName->setCurrentFont(QFont(families.isEmpty() ? m_editor->document()->defaultFont().family() : families.first()));
    const qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                        : m_editor->document()->defaultFont().pointSizeF();
    // The size shows rounded to whole points; for example, 10.5 points shows as 11.
    m_fontSize->setEditText(QString::number(qRound(points)));
    // With no explicit foreground, the colour is invalid, and the button shows the automatic
    // swatch drawn as black.
    const QColor color = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
    m_color->setProperty("color", color);
    m_color->setIcon(colorIcon(color));
    // Any weight from DemiBold up counts as bold, so a semibold selection checks the bold action.
    m_bold->setChecked(format.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
    const Qt::Alignment alignment = m_editor->alignment() & Qt::AlignHorizontal_Mask;
    m_center->setChecked(alignment & Qt::AlignHCenter);
    m_right->setChecked(alignment & Qt::AlignRight);
    // Left is checked whenever neither center nor right is set, which includes justified text.
    m_left->setChecked(!(alignment & (Qt::AlignHCenter | Qt::AlignRight)));
    // Bullets are checked when the cursor's block belongs to any list, not only one made by
    // setBullets.
    m_bullets->setChecked(m_editor->textCursor().currentList() != nullptr);
    m_updating = false;
}

} // namespace parvela::ui
