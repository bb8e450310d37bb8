#include "platform/rtf/RtfWriter.h"

#include "platform/rtf/RtfCodePage.h"
#include "platform/rtf/RtfDocument.h"

#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <cmath>

namespace parvela::rtf {

namespace {

// 1440 twips per inch divided by 15 means 96 pixels per inch.
constexpr qreal TwipsPerPixel = 15.0;
constexpr int DefaultTableWidth = 9000;   // twips shared by columns without a width of their own
// Each hex line of 128 characters holds 64 picture bytes.
constexpr int HexLineLength = 128;

int twips(qreal pixels)
{
    return int(std::lround(pixels * TwipsPerPixel));
}

bool isBulletStyle(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
}

const char *numberingWord(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListLowerAlpha: return "\\pnlcltr";
    case QTextListFormat::ListUpperAlpha: return "\\pnucltr";
    case QTextListFormat::ListLowerRoman: return "\\pnlcrm";
    case QTextListFormat::ListUpperRoman: return "\\pnucrm";
    default: return "\\pndec";
    }
}

// The bytes of a picture resource and whether they are JPEG (otherwise PNG).
QByteArray pictureBytes(const QVariant &resource, bool *jpeg)
{
    *jpeg = false;
    // Byte arrays that already start with a PNG or JPEG signature are passed through unchanged.
    if (resource.userType() == QMetaType::QByteArray) {
        const QByteArray bytes = resource.toByteArray();
        if (bytes.startsWith("\x89PNG"))
            return bytes;
        if (bytes.startsWith("\xFF\xD8\xFF")) {
            *jpeg = true;
            return bytes;
        }
    }
    // Anything else is decoded to an image in turn (image, raw bytes, pixmap) and re-encoded as
    // PNG; if nothing decodes, the result is empty.
    QImage image = resource.value<QImage>();
    if (image.isNull() && resource.userType() == QMetaType::QByteArray)
        image = QImage::fromData(resource.toByteArray());
    if (image.isNull() && resource.canConvert<QPixmap>())
        image = resource.value<QPixmap>().toImage();
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

RtfWriter::RtfWriter(const QTextDocument *document) : m_document(document)
{
}

QByteArray RtfWriter::write()
{
    writeFrame(m_document->rootFrame());
    // The header can only be built after the body, because writing the body is what fills the font
    // and colour tables.
    return header() + m_body + "}\r\n";
}

QByteArray RtfWriter::header() const
{
    // \ansicpg1252 declares the code page that writeText's \'hh bytes belong to.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        const bool symbol = i == m_symbolFont;
        out += "{\\f" + QByteArray::number(i) + (symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ");
        // Font names pass through a throwaway writer so braces, backslashes and non-ASCII
        // characters in them are escaped like body text.
        RtfWriter names(m_document);
        names.writeText(m_fonts[i]);
        out += names.m_body + ";}";
    }
    // The colour table opens with an empty entry, which is why colorIndex counts from 1.
    out += "}\r\n{\\colortbl ;";
    for (const QColor &color : m_colors)
        out += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) + "\\blue"
            + QByteArray::number(color.blue()) + ';';
    out += "}\r\n\\viewkind4\\uc1\r\n";
    return out;
}

// Paragraphs are separated by \par, never ended by one, so that reading adds no empty paragraph at
// the end. A table follows the paragraph before it and is ended by its last \row.
void RtfWriter::writeFrame(const QTextFrame *frame)
{
    bool afterBlock = false;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (afterBlock)
                m_body += "\\par\r\n";
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                writeTable(table);
            else
                writeFrame(child);
            afterBlock = false;
            continue;
        }
        if (afterBlock)
            m_body += "\\par\r\n";
        writeBlock(it.currentBlock(), false);
        afterBlock = true;
    }
}

void RtfWriter::writeTable(const QTextTable *table)
{
    const QTextTableFormat format = table->format();
    const QList<QTextLength> widths = format.columnWidthConstraints();
    const int columns = table->columns();
    // The cells' padding on every side and their borders, as word processors read them.
    const int padding = twips(format.cellPadding());
    QByteArray rowLook;
    for (const char *side : {"l", "t", "r", "b"})
        rowLook += "\\trpadd" + QByteArray(side) + QByteArray::number(padding) + "\\trpaddf" + side + '3';
    QByteArray line = "\\brdrnone";
    if (format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_None) {
        // A 2-pixel border becomes 30 twips; widths are kept between 1 and 75 twips.
        line = "\\brdrs\\brdrw" + QByteArray::number(std::clamp(twips(format.border()), 1, 75));
        if (format.borderBrush().style() != Qt::NoBrush)
            line += "\\brdrcf" + QByteArray::number(colorIndex(format.borderBrush().color()));
    }
    QByteArray cellBorders;
    for (const char *side : {"t", "l", "b", "r"})
        cellBorders += "\\clbrdr" + QByteArray(side) + line;
    for (int row = 0; row < table->rows(); ++row) {
        writeWord("\\trowd\\trgaph", padding);
        m_body += rowLook;
        int right = 0;
        for (int column = 0; column < columns; ++column) {
            const bool fixed = column < widths.size() && widths[column].type() == QTextLength::FixedLength;
            // Right edges accumulate: three columns without a fixed width give \cellx3000, 6000
            // and 9000, while a fixed 100-pixel column adds 1500.
            right += fixed ? twips(widths[column].rawValue()) : DefaultTableWidth / columns;
            m_body += cellBorders;
            writeWord("\\cellx", right);
        }
        m_body += "\r\n";
        for (int column = 0; column < columns; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // cellAt returns the spanning cell for every position it covers, so its content is
            // written only at its top-left position.
            if (cell.row() == row && cell.column() == column) {
                bool first = true;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (!first)
                        m_body += "\\par\r\n";
                    first = false;
                    if (const QTextFrame *nested = it.currentFrame()) {
                        // A table inside a cell is kept as its paragraphs.
                        for (QTextBlock block = m_document->findBlock(nested->firstPosition());
                             block.isValid() && block.position() < nested->lastPosition(); block = block.next()) {
                            // Each paragraph of the nested table is flattened into the cell and
                            // followed by \par.
                            writeBlock(block, true);
                            m_body += "\\par\r\n";
                        }
                        // After the nested paragraphs, a fresh in-table paragraph state carries
                        // the \cell that follows.
                        m_body += "\\pard\\intbl";
                    } else {
                        writeBlock(it.currentBlock(), true);
                    }
                }
            } else {
                m_body += "\\pard\\intbl";   // covered by a merged cell
            }
            m_body += "\\cell\r\n";
        }
        m_body += "\\row\r\n";
    }
}

void RtfWriter::writeBlock(const QTextBlock &block, bool inTable)
{
    const QTextBlockFormat format = block.blockFormat();
    m_body += inTable ? "\\pard\\intbl" : "\\pard";
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    // At most one alignment word is written, tested in this order; left alignment writes none.
    if (alignment & Qt::AlignHCenter)
        m_body += "\\qc";
    else if (alignment & Qt::AlignRight)
        m_body += "\\qr";
    else if (alignment & Qt::AlignJustify)
        m_body += "\\qj";
    // List paragraphs take their indents from writeListMark instead of the block margins.
    if (block.textList() != nullptr) {
        writeListMark(block);
    } else {
        if (int value = twips(format.leftMargin()))
            writeWord("\\li", value);
        if (int value = twips(format.rightMargin()))
            writeWord("\\ri", value);
        if (int value = twips(format.textIndent()))
            writeWord("\\fi", value);
    }
    if (int value = twips(format.topMargin()))
        writeWord("\\sb", value);
    if (int value = twips(format.bottomMargin()))
        writeWord("\\sa", value);
    for (const QTextOption::Tab &tab : format.tabPositions())
        writeWord("\\tx", twips(tab.position));
    // The space ends the last control word, so text that starts with a digit is not read into it;
    // "\sa120" followed by "5" would become \sa1205.
    m_body += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it)
        writeFragment(it.fragment());
}

// Lists in the form the Windows editor writes them: the mark as it is shown ({\pntext}, skipped by
// readers that number themselves) and the numbering definition.
void RtfWriter::writeListMark(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    const QTextListFormat::Style style = list->format().style();
    if (isBulletStyle(style)) {
        // The Symbol font is added on the first bullet, and its index is reused for every later
        // one.
        if (m_symbolFont < 0) {
            m_symbolFont = int(m_fonts.size());
            m_fonts.append(QStringLiteral("Symbol"));
        }
        const QByteArray font = QByteArray::number(m_symbolFont);
        m_body += "{\\pntext\\f" + font + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + font + "\\pnindent0{\\pntxtb\\'B7}}";
    } else {
        m_body += "{\\pntext ";
        // The mark is the text Qt displays for this item, so \pntext shows the same number as the
        // document.
        writeText(list->itemText(block));
        m_body += "\\tab}{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1";
        m_body += numberingWord(style);
        m_body += "{\\pntxta.}}";
    }
    // A sub-item sits a step further in, its level named for readers of list levels.
    const int level = std::max(1, list->format().indent());
    // Each level hangs by 360 twips: indent 2 gives \fi-360\li720\ilvl1, and indent 0 is treated
    // as 1.
    writeWord("\\fi", -360);
    writeWord("\\li", 360 * level);
    if (level > 1)
        writeWord("\\ilvl", level - 1);
}

void RtfWriter::writeFragment(const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat()) {
        // An image fragment has one character per picture, so a run of n images writes n pictures
        // with the same format.
        for (int i = 0; i < fragment.length(); ++i)
            writePicture(format);
        return;
    }
    const QString href = format.isAnchor() ? format.anchorHref() : QString();
    if (!href.isEmpty()) {
        m_body += "{\\field{\\*\\fldinst{HYPERLINK \"";
        // Quotes in the link become %22 so they cannot end the quoted field instruction early.
        writeText(QString(href).replace(QLatin1Char('"'), QLatin1String("%22")));
        m_body += "\"}}{\\fldrslt";
    }
    // Each fragment gets its own group, so its formatting ends with it.
    m_body += '{';
    writeCharacterFormat(format);
    m_body += ' ';
    writeText(fragment.text());
    m_body += '}';
    if (!href.isEmpty())
        m_body += "}}";
}

void RtfWriter::writeCharacterFormat(const QTextCharFormat &format)
{
    const QFont defaultFont = m_document->defaultFont();
    const QStringList families = format.fontFamilies().toStringList();
    // A format without a family uses the document's default family.
    writeWord("\\f", fontIndex(families.isEmpty() ? defaultFont.family() : families.first()));
    const qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                        : defaultFont.pointSizeF();
    // Sizes are in half-points: 10.5 pt gives \fs21, and 20 (10 pt) is used when no size is
    // positive.
    writeWord("\\fs", points > 0 ? int(std::lround(points * 2)) : 20);
    if (format.fontWeight() >= QFont::DemiBold)
        m_body += "\\b";
    if (format.fontItalic())
        m_body += "\\i";
    if (format.fontUnderline())
        m_body += "\\ul";
    if (format.fontStrikeOut())
        m_body += "\\strike";
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        writeWord("\\cf", colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        writeWord("\\highlight", colorIndex(format.background().color()));
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        m_body += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        m_body += "\\sub";
    // Raised or lowered text keeps its size: the offset in half-points.
    if (const qreal offset = format.baselineOffset(); offset != 0 && points > 0) {
        const int halfPoints = int(std::lround(std::abs(offset) / 100 * points * 2));
        if (halfPoints > 0)
            writeWord(offset > 0 ? "\\up" : "\\dn", halfPoints);
    }
    if (format.boolProperty(ProtectedProperty))
        m_body += "\\protect";
}

void RtfWriter::writePicture(const QTextCharFormat &charFormat)
{
    const QTextImageFormat format = charFormat.toImageFormat();
    // A stored raw picture group is written back byte for byte, and nothing else is generated.
    const QByteArray raw = format.property(RawGroupProperty).toByteArray();
    if (!raw.isEmpty()) {
        m_body += raw;
        return;
    }
    bool jpeg = false;
    const QByteArray data =
        pictureBytes(m_document->resource(QTextDocument::ImageResource, QUrl(format.name())), &jpeg);
    if (data.isEmpty())
        return;   // a picture whose data is gone cannot be written
    qreal width = format.width();
    qreal height = format.height();
    // A missing width or height falls back to the decoded image's pixel size.
    if (width <= 0 || height <= 0) {
        const QImage image = QImage::fromData(data);
        width = width > 0 ? width : image.width();
        height = height > 0 ? height : image.height();
    }
    m_body += jpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
    // \picw and \pich carry the size in pixels, and the goal words carry it in twips.
    writeWord("\\picw", int(std::lround(width)));
    writeWord("\\pich", int(std::lround(height)));
    writeWord("\\picwgoal", twips(width));
    writeWord("\\pichgoal", twips(height));
    m_body += "\r\n";
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += HexLineLength) {
        // The last line takes whatever is left and may be shorter.
        m_body += QByteArrayView(hex).sliced(i, std::min<qsizetype>(HexLineLength, hex.size() - i));
        m_body += "\r\n";
    }
    m_body += '}';
}

void RtfWriter::writeText(const QString &text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Braces and backslashes would otherwise be read as RTF syntax.
        if (c == '\\' || c == '{' || c == '}') {
            m_body += '\\';
            m_body += char(c);
        } else if (c == '\t') {
            m_body += "\\tab ";
        } else if (c == QChar::LineSeparator) {
            m_body += "\\line ";
        } else if (c == 0x00A0) {
            m_body += "\\~";
        } else if (c < 0x20 || c == QChar::ObjectReplacementCharacter) {
            continue;
        } else if (c < 0x80) {
            m_body += char(c);
        } else if (const int byte = windows1252Byte(c); byte >= 0) {
            // Written as \' plus two lowercase hex digits; for example, byte 9 gives \'09.
            m_body += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            writeWord("\\u", int(qint16(c)));
            m_body += '?';
        }
    }
}

void RtfWriter::writeWord(const char *word, int value)
{
    // No delimiter follows the number; the caller adds a space or another control word.
    m_body += word;
    m_body += QByteArray::number(value);
}

int RtfWriter::fontIndex(const QString &family)
{
    // The comparison is exact and case-sensitive; a repeated family reuses its index.
    qsizetype index = m_fonts.indexOf(family);
    if (index < 0) {
        index = m_fonts.size();
        m_fonts.append(family);
    }
    return int(index);
}

int RtfWriter::colorIndex(const QColor &color)
{
    const QColor opaque = color.toRgb();
    for (qsizetype i = 0; i < m_colors.size(); ++i) {
        // rgb() ignores alpha, so colours that differ only in transparency share one entry.
        if (m_colors[i].rgb() == opaque.rgb())
            return int(i + 1);
    }
    m_colors.append(opaque);
    return int(m_colors.size());
}

} // namespace parvela::rtf
