/*
 * Carries out named rich-text commands such as "Bold" or "FontSize" on a QTextEdit. execCommand
 * turns each one into a change of the character, block or list format at the caret or selection,
 * and queryState and queryValue read the same formats back so that buttons and boxes can show
 * them. HTML goes in through loadHtml and out through html(), and search and replace work directly
 * on the QTextDocument. The table methods act on the table holding the caret and do nothing when
 * there is none. HTML font sizes 1 to 7 and point sizes convert both ways through one shared
 * table.
 */
#include "platform/html/TextEditHtmlEditor.h"

#include "platform/html/HtmlText.h"
#include "platform/ui/ColorPalette.h"

#include <QFileInfo>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>

namespace parvela::html {

namespace {

// Point size for each HTML font size, indexed by size minus one: size 1 is 7.5 points, size 3 is
// 12 and size 7 is 36.
constexpr std::array<double, 7> HtmlFontPoints = {7.5, 10, 12, 13.5, 18, 24, 36};

// Reads a color from hex digits given without their leading '#', which is how the ForeColor and
// BackColor values arrive. Text that does not parse gives an invalid color, and execCommand then
// ignores the command.
QColor colorFromHex(const QString &rrggbb)
{
    return QColor::fromString(QLatin1Char('#') + rrggbb);
}

// An unset brush gives empty text, so an unset background reads as no color. Otherwise the result
// is the number ui::colors::fromQColor gives for the color, written in decimal.
QString colorValueText(const QBrush &brush)
{
    if (brush.style() == Qt::NoBrush)
        return {};
    return QString::number(ui::colors::fromQColor(brush.color()));
}

// Only JustifyCenter and JustifyRight have their own alignment; JustifyLeft and any other Justify
// name map to left.
Qt::Alignment alignmentOf(const QString &command)
{
    if (command == QLatin1String("JustifyCenter"))
        return Qt::AlignHCenter;
    if (command == QLatin1String("JustifyRight"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// A percentage keeps its sign, a fixed length is a bare number and a variable length is empty: 50
// percent gives "50%" and a fixed 300 gives "300".
QString lengthText(const QTextLength &length)
{
    if (length.type() == QTextLength::PercentageLength)
        return QString::number(length.rawValue()) + QLatin1Char('%');
    if (length.type() == QTextLength::FixedLength)
        return QString::number(length.rawValue());
    return {};
}

// The reverse of lengthText: blank text is a variable length, a trailing '%' makes a percentage
// and anything else is fixed, so " 25% " gives 25 percent and "400" a fixed 400.
QTextLength lengthOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QTextLength();
    if (trimmed.endsWith(QLatin1Char('%')))
        return QTextLength(QTextLength::PercentageLength, trimmed.chopped(1).toDouble());
    return QTextLength(QTextLength::FixedLength, trimmed.toDouble());
}

} // namespace

// Sizes outside 1 to 7 are clamped first, so 0 gives 7.5 points and 9 gives 36.
double TextEditHtmlEditor::pointSizeOf(int htmlSize)
{
    return HtmlFontPoints[std::clamp(htmlSize, 1, 7) - 1];
}

// Picks the size whose point value lies nearest. The strict comparison keeps the smaller size on a
// tie, so 11 points, one away from both 10 and 12, gives size 2.
int TextEditHtmlEditor::htmlSizeOf(double pointSize)
{
    int nearest = 1;
    for (int size = 1; size <= 7; ++size)
        if (std::abs(HtmlFontPoints[size - 1] - pointSize) < std::abs(HtmlFontPoints[nearest - 1] - pointSize))
            nearest = size;
    return nearest;
}

// Dispatches a command name to the matching change, and unknown names do nothing. Commands that
// need a value are skipped when it is empty or unusable, so FontSize "0" or a color that does not
// parse leaves the text as it was.
void TextEditHtmlEditor::execCommand(const QString &command, const QString &value)
{
    // Starts with no properties set, so each branch sets exactly one and the merge leaves every
    // other property untouched.
    QTextCharFormat format;
    // The four on/off styles are toggled against the state queryState reports for the current
    // format.
    if (command == QLatin1String("Bold") || command == QLatin1String("Italic") || command == QLatin1String("Underline")
        || command == QLatin1String("StrikeThrough"))
        toggleCharFormat(command);
    else if (command == QLatin1String("InsertUnorderedList"))
        toggleList(QTextListFormat::ListDisc);
    else if (command == QLatin1String("InsertOrderedList"))
        toggleList(QTextListFormat::ListDecimal);
    else if (command.startsWith(QLatin1String("Justify")))
        m_editor->setAlignment(alignmentOf(command));
    else if (command == QLatin1String("Indent"))
        indent(1);
    else if (command == QLatin1String("Outdent"))
        indent(-1);
    else if (command == QLatin1String("InsertHorizontalRule"))
        m_editor->textCursor().insertHtml(QStringLiteral("<hr />"));
    else if (command == QLatin1String("Copy"))
        m_editor->copy();
    else if (command == QLatin1String("Cut"))
        m_editor->cut();
    else if (command == QLatin1String("Paste"))
        m_editor->paste();
    else if (command == QLatin1String("Delete"))
        m_editor->textCursor().removeSelectedText();
    else if (command == QLatin1String("SelectAll"))
        m_editor->selectAll();
    else if (command == QLatin1String("Undo"))
        m_editor->undo();
    else if (command == QLatin1String("Redo"))
        m_editor->redo();
    else if (command == QLatin1String("FontName") && !value.isEmpty()) {
        format.setFontFamilies({value});
        m_editor->mergeCurrentCharFormat(format);
    } else if (command == QLatin1String("FontSize") && value.toInt() > 0) {
        // The value is an HTML size, so "9" is clamped to 7 and sets 36 points.
        format.setFontPointSize(pointSizeOf(value.toInt()));
        m_editor->mergeCurrentCharFormat(format);
    } else if (command == QLatin1String("ForeColor") && colorFromHex(value).isValid()) {
        // The value carries no '#', and colorFromHex adds it; a value that does not parse was
        // already refused by the condition above.
        format.setForeground(colorFromHex(value));
        m_editor->mergeCurrentCharFormat(format);
    } else if (command == QLatin1String("BackColor") && colorFromHex(value).isValid()) {
        format.setBackground(colorFromHex(value));
        m_editor->mergeCurrentCharFormat(format);
    } else if (command == QLatin1String("CreateLink") && !value.isEmpty())
        createLink(value);
    else if (command == QLatin1String("InsertImage") && !value.isEmpty())
        insertImage(value);
}

// Switches the style off if queryState reports it on, and on otherwise. Bold switches between bold
// and normal weight, so text with any weight at or above bold ends up normal.
void TextEditHtmlEditor::toggleCharFormat(const QString &command)
{
    const bool on = !queryState(command);
    QTextCharFormat format;
    if (command == QLatin1String("Bold"))
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (command == QLatin1String("Italic"))
        format.setFontItalic(on);
    else if (command == QLatin1String("Underline"))
        format.setFontUnderline(on);
    else
        format.setFontStrikeOut(on);
    m_editor->mergeCurrentCharFormat(format);
}

void TextEditHtmlEditor::toggleList(int style)
{
    QTextCursor cursor = m_editor->textCursor();
    QTextList *list = cursor.currentList();
    // Only a list of the same style is removed. A caret in a list of the other style falls through
    // and gets a new list.
    if (list && list->format().style() == style) {
        // Removes every item, last first, so the indices still to be visited stay valid; the
        // blocks remain as plain paragraphs.
        for (int i = list->count() - 1; i >= 0; --i)
            list->removeItem(i);
        // Only the caret's own block has its indent reset to 0.
        QTextBlockFormat block = cursor.blockFormat();
        block.setIndent(0);
        cursor.setBlockFormat(block);
        return;
    }
    // The cursor's paragraph, or each paragraph of its selection, becomes an item of a new list of
    // this style.
    cursor.createList(QTextListFormat::Style(style));
}

// step is +1 for Indent and -1 for Outdent.
void TextEditHtmlEditor::indent(int step)
{
    QTextCursor cursor = m_editor->textCursor();
    if (QTextList *list = cursor.currentList()) {
        QTextListFormat format = list->format();
        // Inside a list the whole list moves, because the indent belongs to the list format. It
        // never drops below 1, so Outdent on a list at 1 leaves it there.
        format.setIndent(std::max(1, format.indent() + step));
        list->setFormat(format);
        return;
    }
    QTextBlockFormat format = cursor.blockFormat();
    // Outside lists, a paragraph's indent stops at 0.
    format.setIndent(std::max(0, format.indent() + step));
    cursor.setBlockFormat(format);
}

void TextEditHtmlEditor::insertImage(const QString &file)
{
    const QString name = file.contains(QStringLiteral("://")) ? file : QUrl::fromLocalFile(file).toString();
    // A local URL is read from its file; any other text is read as it stands.
    const QImage picture(QUrl(name).isLocalFile() ? QUrl(name).toLocalFile() : file);
    // A picture that cannot be read adds no resource, but the image mark is still inserted under
    // its name.
    if (!picture.isNull())
        m_editor->document()->addResource(QTextDocument::ImageResource, QUrl(name), picture);
    QTextImageFormat format;
    format.setName(name);
    m_editor->textCursor().insertImage(format);
}

// With a selection, the selected text becomes the link; with none, the address itself is inserted
// as linked text. Either way the link is underlined and blue while editing.
void TextEditHtmlEditor::createLink(const QString &address)
{
    QTextCursor cursor = m_editor->textCursor();
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(address);
    format.setFontUnderline(true);
    format.setForeground(QColor(Qt::blue));
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    else
        cursor.insertText(address, format);
}

// Reports on/off states from the format at the caret; any command it does not know reports false.
bool TextEditHtmlEditor::queryState(const QString &command) const
{
    const QTextCursor cursor = m_editor->textCursor();
    const QTextCharFormat format = cursor.charFormat();
    if (command == QLatin1String("Bold"))
        return format.fontWeight() >= QFont::Bold;
    if (command == QLatin1String("Italic"))
        return format.fontItalic();
    if (command == QLatin1String("Underline"))
        return format.fontUnderline() && !format.isAnchor();
    if (command == QLatin1String("StrikeThrough"))
        return format.fontStrikeOut();
    if (command.startsWith(QLatin1String("Justify")))
        return (m_editor->alignment() & Qt::AlignHorizontal_Mask) == alignmentOf(command)
            || (command == QLatin1String("JustifyLeft") && (m_editor->alignment() & Qt::AlignLeading));
    const QTextList *list = cursor.currentList();
    // Only disc and decimal lists, the two styles toggleList makes, are recognised.
    if (command == QLatin1String("InsertUnorderedList"))
        return list && list->format().style() == QTextListFormat::ListDisc;
    if (command == QLatin1String("InsertOrderedList"))
        return list && list->format().style() == QTextListFormat::ListDecimal;
    return false;
}

// Returns the current font or color value as text. Where the format sets none, it falls back to
// the document's or widget's defaults; other commands give empty text.
QString TextEditHtmlEditor::queryValue(const QString &command) const
{
    const QTextCharFormat format = m_editor->textCursor().charFormat();
    if (command == QLatin1String("FontName")) {
        const QStringList families = format.fontFamilies().toStringList();
        // When several families are set, the first one is reported.
        return families.isEmpty() ? m_editor->document()->defaultFont().family() : families.first();
    }
    if (command == QLatin1String("FontSize")) {
        // A point size of 0 means unset, and the document's default size is used instead. The
        // result is the nearest HTML size, so 13 points gives size 4.
        const double points = format.fontPointSize() > 0 ? format.fontPointSize() : m_editor->document()->defaultFont().pointSizeF();
        return QString::number(htmlSizeOf(points));
    }
    if (command == QLatin1String("ForeColor"))
        return colorValueText(format.foreground().style() == Qt::NoBrush ? QBrush(m_editor->palette().text()) : format.foreground());
    if (command == QLatin1String("BackColor"))
        return colorValueText(format.background());
    return {};
}

void TextEditHtmlEditor::loadHtml(const QString &html)
{
    m_editor->document()->setHtml(withUtf8Declaration(html));
    // Puts the caret at the start of the loaded text.
    m_editor->moveCursor(QTextCursor::Start);
}

QString TextEditHtmlEditor::html() const
{
    // The body is written with the editor's own default family, which is often a name only this
    // desktop knows ("Sans Serif"): mail readers then fall back to a serif face. The body names a
    // family every reader shows as sans instead.
    QString html = m_editor->document()->toHtml();
    // Matches the body style exactly as toHtml writes it, for example "<body style=\"
    // font-family:'Sans Serif';" when that is the default family. Only the first match is
    // replaced, and when nothing matches the HTML is returned unchanged.
    const QString ownFamily = QStringLiteral("<body style=\" font-family:'%1';").arg(m_editor->document()->defaultFont().family());
    const qsizetype at = html.indexOf(ownFamily);
    if (at >= 0)
        html.replace(at, ownFamily.size(), QStringLiteral("<body style=\" font-family:Arial, Helvetica, sans-serif;"));
    return html;
}

void TextEditHtmlEditor::focus()
{
    m_editor->setFocus();
}

bool TextEditHtmlEditor::insertHtmlAtSelection(const QString &html)
{
    // The caret ends on the last character pasted (in a table: its last cell).
    QTextCursor cursor = m_editor->textCursor();
    cursor.insertHtml(html);
    cursor.movePosition(QTextCursor::PreviousCharacter);
    m_editor->setTextCursor(cursor);
    // Always returns true.
    return true;
}

// Searches forward from the caret, or from just after the current selection, so repeated calls
// step through the matches. When nothing follows, the search wraps once to the start of the
// document, and the match becomes the selection.
bool TextEditHtmlEditor::findText(const QString &text, bool matchCase)
{
    // An empty text never matches.
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    QTextCursor found = m_editor->document()->find(text, m_editor->textCursor(), flags);
    if (found.isNull())
        found = m_editor->document()->find(text, 0, flags);
    if (found.isNull())
        return false;
    m_editor->setTextCursor(found);
    return true;
}

// Replaces every match from the start of the document and returns how many there were. Each search
// resumes after the text just inserted, so a replacement containing the searched text is not
// matched again: replacing "a" by "aa" in "a a" gives 2. An empty text replaces nothing and
// returns 0.
int TextEditHtmlEditor::replaceAll(const QString &text, const QString &replacement, bool matchCase)
{
    if (text.isEmpty())
        return 0;
    const QTextDocument::FindFlags flags = matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    QTextCursor edit(m_editor->document());
    // Every replacement falls inside one edit block, so a single Undo restores them all.
    edit.beginEditBlock();
    int replaced = 0;
    for (QTextCursor found = m_editor->document()->find(text, 0, flags); !found.isNull();
         found = m_editor->document()->find(text, found, flags)) {
        found.insertText(replacement);
        ++replaced;
    }
    edit.endEditBlock();
    return replaced;
}

// The table holding the caret, or null outside tables; every table method starts here.
QTextTable *TextEditHtmlEditor::table() const
{
    return m_editor->textCursor().currentTable();
}

bool TextEditHtmlEditor::hasSelectedTable() const
{
    return table() != nullptr;
}

void TextEditHtmlEditor::deleteTable()
{
    QTextTable *current = table();
    if (!current)
        return;
    // The whole frame, from the position before its first cell to the one after its last.
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(current->firstPosition() - 1);
    cursor.setPosition(current->lastPosition() + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TextEditHtmlEditor::deleteTableRow()
{
    QTextTable *current = table();
    if (!current)
        return;
    // The row and column are kept before the removal so that the caret can be placed afterwards.
    const QTextTableCell cell = current->cellAt(m_editor->textCursor());
    const int row = cell.row();
    const int column = cell.column();
    // A table with only one row is removed whole instead of being left with no rows.
    if (current->rows() == 1) {
        deleteTable();
        return;
    }
    // For example, deleting row 2 of three (counted from 0, so the last row) leaves rows 0 and 1,
    // and the caret goes to row min(2, 1) = 1.
    current->removeRows(row, 1);
    // The caret stays in its column, on the row that took the removed one's place (or the last).
    m_editor->setTextCursor(current->cellAt(std::min(row, current->rows() - 1), column).firstCursorPosition());
}

void TextEditHtmlEditor::deleteTableColumn()
{
    // Removes the caret's column without moving the caret.
    if (QTextTable *current = table())
        current->removeColumns(current->cellAt(m_editor->textCursor()).column(), 1);
}

void TextEditHtmlEditor::insertTableRow(int position)
{
    // position is an offset from the caret's row: 0 inserts above it and 1 below it. With the
    // caret on row 2, position 1 inserts a new row 3.
    if (QTextTable *current = table())
        current->insertRows(current->cellAt(m_editor->textCursor()).row() + position, 1);
}

void TextEditHtmlEditor::insertTableColumn(int position)
{
    // Works as for rows: position 0 inserts before the caret's column and 1 after it.
    if (QTextTable *current = table())
        current->insertColumns(current->cellAt(m_editor->textCursor()).column() + position, 1);
}

// Reads the format of the caret's table into text and whole numbers. Lengths go through
// lengthText, and colors become upper-case "#RRGGBB" names only when a brush is set. Padding,
// spacing and border are rounded, so 2.5 becomes 3.
std::optional<TableProperties> TextEditHtmlEditor::tableProperties() const
{
    const QTextTable *current = table();
    if (!current)
        return std::nullopt;
    const QTextTableFormat format = current->format();
    TableProperties properties;
    properties.width = lengthText(format.width());
    properties.height = lengthText(format.height());
    if (format.background().style() != Qt::NoBrush)
        properties.backgroundColor = format.background().color().name().toUpper();
    if (format.borderBrush().style() != Qt::NoBrush)
        properties.borderColor = format.borderBrush().color().name().toUpper();
    properties.cellPadding = qRound(format.cellPadding());
    properties.cellSpacing = qRound(format.cellSpacing());
    properties.border = qRound(format.border());
    return properties;
}

// Writes every field back, in the reverse of tableProperties. An empty width or height makes that
// length variable, and an empty color removes that brush; outside a table nothing happens.
void TextEditHtmlEditor::setTableProperties(const TableProperties &properties)
{
    QTextTable *current = table();
    if (!current)
        return;
    QTextTableFormat format = current->format();
    format.setWidth(lengthOf(properties.width));
    format.setHeight(lengthOf(properties.height));
    if (properties.backgroundColor.isEmpty())
        format.clearBackground();
    else
        format.setBackground(QColor::fromString(properties.backgroundColor));
    if (properties.borderColor.isEmpty())
        format.clearProperty(QTextFormat::FrameBorderBrush);
    else
        format.setBorderBrush(QColor::fromString(properties.borderColor));
    format.setCellPadding(properties.cellPadding);
    format.setCellSpacing(properties.cellSpacing);
    format.setBorder(properties.border);
    current->setFormat(format);
}

} // namespace parvela::html
