/*
 * Turns an HTML body into plain text by letting QTextDocument parse it, then walking the
 * document's frames in order and writing one line per block. appendFrame recurses into nested
 * frames and hands tables to appendTable, which writes each row as one tab-separated line through
 * cellText. Ordinary blocks get a prefix from listMark when they belong to a list, and blockText
 * supplies their text with link addresses added. The lines are joined with newlines and trimmed at
 * both ends.
 */
#include "platform/mail/PlainTextAlternative.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace parvela::mail {

namespace {

// The block's text with each link's address after its text (unless the text is the address).
QString blockText(const QTextBlock &block)
{
    QString text;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        QString piece = fragment.text();
        piece.remove(QChar::ObjectReplacementCharacter);
        text += piece;
        const QString href = fragment.charFormat().anchorHref();
        const QString bare = href.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ? href.mid(7) : href;
        if (fragment.charFormat().isAnchor() && !href.isEmpty() && bare != piece.trimmed())
            text += QStringLiteral(" (") + bare + QLatin1Char(')');
    }
    // Line breaks inside a block (QChar::LineSeparator, as <br> produces) become real newlines.
    return text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

QString listMark(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    const QTextListFormat format = list->format();
    // Indent levels start at 1, so a top-level item gets no spaces and each deeper level gets two
    // more; an indent of 3 gives four spaces.
    const QString indent(qMax(0, format.indent() - 1) * 2, QLatin1Char(' '));
    switch (format.style()) {
    case QTextListFormat::ListDisc:
        return indent + QStringLiteral("• ");
    case QTextListFormat::ListCircle:
        return indent + QStringLiteral("◦ ");
    case QTextListFormat::ListSquare:
        return indent + QStringLiteral("▪ ");
    default:
        // Numbered and lettered styles take the item's own label from the list, such as "2." for
        // the second item of a decimal list.
        return indent + list->itemText(block) + QLatin1Char(' ');
    }
}

void appendFrame(const QTextFrame *frame, QStringList &lines);

// A cell's blocks on one line.
QString cellText(const QTextTableCell &cell)
{
    QStringList parts;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentBlock().isValid())
            parts << blockText(it.currentBlock()).simplified();
    }
    // Without this, the empty blocks of a cell would leave doubled spaces in the join.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

void appendTable(const QTextTable *table, QStringList &lines)
{
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A merged cell is written once, where it starts.
            if (cell.row() == row && cell.column() == column)
                cells << cellText(cell);
        }
        lines << cells.join(QLatin1Char('\t'));
    }
}

void appendFrame(const QTextFrame *frame, QStringList &lines)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                appendTable(table, lines);
            else
                appendFrame(child, lines);
        } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
            lines << (block.textList() ? listMark(block) : QString()) + blockText(block);
        }
    }
}

} // namespace

QString plainTextAlternative(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    QStringList lines;
    // Only the root frame is passed; nested frames and tables are reached through the recursion.
    appendFrame(document.rootFrame(), lines);
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace parvela::mail
