/*
 * Reads RTF into a QTextDocument through one cursor. read takes tokens from RtfTokenizer and
 * dispatches them. Each '{' pushes a copy of the current GroupState (character, paragraph and
 * destination state) and each '}' pops it, so formatting ends with its group. A control word is
 * offered in turn to the destination, character, paragraph, table and picture handlers. Text bytes
 * collect under one code page and are decoded and inserted with the current character format only
 * when other input interrupts them. Paragraph formats apply when a paragraph ends, and tables,
 * lists and pictures are built as their words arrive.
 */
#include "platform/rtf/RtfReader.h"

#include "platform/rtf/RtfCodePage.h"
#include "platform/rtf/RtfDocument.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>

namespace parvela::rtf {

namespace {

// Hostile input may nest groups without end; groups deeper than this are skipped.
constexpr int MaxDepth = 200;
// Caps both the \cellx edges kept for a row and the columns of a table.
constexpr int MaxColumns = 64;
// 1440 twips per inch over 96 pixels per inch.
constexpr qreal TwipsPerPixel = 15.0;

// Destinations whose content is never text of the document.
bool isSkippedDestination(QByteArrayView word)
{
    static const QSet<QByteArray> names = {
        "stylesheet", "info", "header", "footer", "headerl", "headerr", "headerf", "footerl", "footerr",
        "footerf", "pntext", "listtext", "nonshppict", "themedata", "colorschememapping", "datastore",
        "latentstyles", "generator", "xmlnstbl", "rsidtbl", "revtbl", "filetbl", "footnote", "annotation",
        "atnid", "atnauthor", "objdata", "objclass", "mmathPr", "pgdsctbl", "bkmkstart", "bkmkend",
        "pnseclvl", "userprops", "docvar", "template", "panose", "falt", "picprop", "blipuid", "pntxtb",
        "pntxta", "leveltext", "levelnumbers", "listname", "xe", "tc", "txe"};
    // fromRawData wraps the view's bytes for the lookup without copying them.
    return names.contains(QByteArray::fromRawData(word.data(), word.size()));
}

qreal pixels(int twips)
{
    // Twips are clamped to ±31680, that is ±2112 pixels, before the conversion.
    return std::clamp(twips, -31680, 31680) / TwipsPerPixel;
}

QTextListFormat::Style listStyle(int kind)
{
    switch (kind) {
    case 2: return QTextListFormat::ListDecimal;
    case 3: return QTextListFormat::ListLowerAlpha;
    case 4: return QTextListFormat::ListUpperAlpha;
    case 5: return QTextListFormat::ListLowerRoman;
    case 6: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// The URL of a HYPERLINK field instruction; empty for other fields.
QString hyperlinkTarget(const QString &instruction)
{
    QString rest = instruction.trimmed();
    if (!rest.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    rest = rest.mid(9).trimmed();
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype end = rest.indexOf(QLatin1Char('"'), 1);
        return rest.mid(1, end < 0 ? -1 : end - 1);
    }
    return rest.section(QLatin1Char(' '), 0, 0);
}

bool isPng(const QByteArray &data)
{
    return data.startsWith("\x89PNG");
}

bool isJpeg(const QByteArray &data)
{
    return data.startsWith("\xFF\xD8\xFF");
}

// What stands in the text for a picture that cannot be shown here: a grey frame of its size.
QImage placeholder(int width, int height)
{
    // Each side is kept between 8 and 2000 pixels.
    QImage image(std::clamp(width, 8, 2000), std::clamp(height, 8, 2000), QImage::Format_RGB32);
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&image);
    painter.setPen(Qt::gray);
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

} // namespace

RtfReader::RtfReader(QTextDocument *document, RtfReadControl *control)
    : m_document(document), m_control(control), m_cursor(document)
{
}

// Every so many tokens the control learns how far the read has come, and whether to stop.
bool RtfReader::stopAsked(const RtfToken &token)
{
    constexpr int TokensPerReport = 4096;
    // Checks only every 4096 tokens, so bytesRead lags behind and a stop request takes effect at
    // the next check.
    if (m_control == nullptr || ++m_tokensSinceReport < TokensPerReport)
        return false;
    m_tokensSinceReport = 0;
    m_control->bytesRead = token.offset;
    if (!m_control->stop)
        return false;
    m_readWhole = false;
    return true;
}

void RtfReader::read(QByteArrayView input)
{
    m_input = input;
    // The base state sits under the document's own group; it is never popped and holds whatever
    // follows that group.
    m_stack = {GroupState()};
    RtfTokenizer tokenizer(input);
    for (RtfToken token = tokenizer.next(); token.kind != RtfToken::End; token = tokenizer.next()) {
        if (stopAsked(token))
            break;
        switch (token.kind) {
        case RtfToken::GroupOpen:
            openGroup(token.offset);
            break;
        case RtfToken::GroupClose:
            closeGroup(token.offset);
            break;
        case RtfToken::ControlWord:
            controlWord(token);
            break;
        case RtfToken::ControlSymbol:
            controlSymbol(token.symbol);
            break;
        case RtfToken::HexByte:
            byte(char(token.value));
            break;
        case RtfToken::Text:
            text(token.word);
            break;
        case RtfToken::Binary:
            // \bin data counts only inside a picture; elsewhere it is dropped.
            if (state().destination == Destination::Picture)
                m_picture.binary.append(token.word.data(), token.word.size());
            m_fallbackToSkip = 0;
            break;
        case RtfToken::End:
            break;
        }
    }
    // Input that ends inside groups closes them, so that a picture or a table in progress is kept.
    while (m_stack.size() > 1)
        closeGroup(input.size() - 1);
    flushText();
    // Applies the paragraph format and list to the last paragraph when the document's group never
    // closed.
    if (m_paragraphOpen)
        endParagraph();
}

void RtfReader::openGroup(qsizetype offset)
{
    flushText();
    m_fallbackToSkip = 0;
    m_ignorableNext = false;
    GroupState next = state();
    next.start = offset;
    if (m_stack.size() >= MaxDepth) {
        // From this depth the group and everything inside it are skipped. The read counts as
        // partial unless the parent was already skipped, where nothing would have been read
        // anyway.
        m_readWhole = m_readWhole && next.destination == Destination::Skip;
        next.destination = Destination::Skip;
    }
    m_stack.append(next);
}

void RtfReader::closeGroup(qsizetype offset)
{
    flushText();
    m_fallbackToSkip = 0;
    m_ignorableNext = false;
    if (m_stack.size() <= 1)
        return;   // a stray closing brace
    // Stack size 2 means the document's own group is closing; its last paragraph ends before the
    // pop, while its properties still apply.
    if (m_stack.size() == 2 && m_paragraphOpen)
        endParagraph();   // the document ends: its last paragraph has the properties in force
    const GroupState closed = m_stack.takeLast();
    if (m_stack.size() == 1)
        state().destination = Destination::Skip;   // nothing after the document's own group is read
    // The last font entry may lack its ';'.
    if (closed.destination == Destination::FontTable && !m_fontName.isEmpty())
        finishFontEntry();
    // The picture is finished only when the outermost picture group closes, since inner groups
    // inherit the Picture destination. The raw group runs from its '{' through its '}'.
    if (closed.destination == Destination::Picture && state().destination != Destination::Picture) {
        const qsizetype end = std::min(offset + 1, m_input.size());
        finishPicture(m_input.sliced(closed.start, end - closed.start));
    }
    // Closing a \pn group puts its list kind, at level 0, on the enclosing group's paragraph.
    if (closed.destination == Destination::Numbering && state().destination != Destination::Numbering
        && m_numbering != ListKind::None) {
        state().para.list = m_numbering;
        state().para.level = 0;
    }
}

void RtfReader::controlWord(const RtfToken &token)
{
    const QByteArrayView word = token.word;
    if (m_fallbackToSkip > 0) {
        --m_fallbackToSkip;
        return;
    }
    const bool ignorable = m_ignorableNext;
    m_ignorableNext = false;
    // In a skipped group every word is ignored, destination words included, so nothing inside can
    // switch the destination back.
    if (state().destination == Destination::Skip)
        return;
    if (word == "u") {
        character(char16_t(token.parameter));
        m_fallbackToSkip = state().unicodeSkip;
        return;
    }
    // Text gathered so far is inserted before any word that may change the format, so it keeps the
    // format in force when it was read.
    flushText();
    if (destinationWord(word, token))
        return;
    // \* before a word that no destination handler knows makes the group skipped; known
    // destination words are acted on above regardless of \*.
    if (ignorable) {
        state().destination = Destination::Skip;
        return;
    }
    // Words no handler knows are ignored.
    if (characterWord(word, token) || paragraphWord(word, token) || tableWord(word, token) || pictureWord(word, token))
        return;
}

bool RtfReader::destinationWord(QByteArrayView word, const RtfToken &token)
{
    GroupState &group = state();
    const int value = token.parameter;
    if (word == "ansicpg") {
        if (token.hasParameter && value > 0)
            m_defaultCodePage = value;
    } else if (word == "ansi") {
        m_defaultCodePage = 1252;
    } else if (word == "deff") {
        m_defaultFont = value;
        // \plain also falls back to this default font.
        group.chars.font = value;
    } else if (word == "uc") {
        group.unicodeSkip = std::clamp(value, 0, 10);
    } else if (word == "fonttbl") {
        group.destination = Destination::FontTable;
    } else if (word == "colortbl") {
        group.destination = Destination::ColorTable;
        // The colour table replaces any earlier one.
        m_colors.clear();
        m_colorSet = false;
    } else if (word == "pict") {
        group.destination = Destination::Picture;
        m_picture = Picture();
    } else if (word == "field") {
        m_fieldInstruction.clear();
    } else if (word == "fldinst") {
        group.destination = Destination::FieldInstruction;
    } else if (word == "fldrslt") {
        group.destination = Destination::Text;
        // The link target comes from the instruction gathered in \fldinst; a field that is not a
        // hyperlink gives an empty target, and its result is read as plain text.
        group.chars.href = hyperlinkTarget(m_fieldInstruction);
    } else if (word == "shppict") {
        // The \shppict picture is read as content; its \nonshppict alternative is in the skipped
        // set.
        group.destination = Destination::Text;
    } else if (word == "pn") {
        group.destination = Destination::Numbering;
        // \pn is decimal until one of its kind words below says otherwise.
        m_numbering = ListKind::Decimal;
    } else if (word == "listtable" || word == "listoverridetable") {
        group.destination = Destination::ListTable;
    } else if (isSkippedDestination(word)) {
        // The skipped set is checked before the list and font table words, so groups like
        // \leveltext inside the list table are skipped whole.
        group.destination = Destination::Skip;
    } else if (group.destination == Destination::Numbering) {
        if (word == "pnlvlblt")
            m_numbering = ListKind::Bullet;
        else if (word == "pndec")
            m_numbering = ListKind::Decimal;
        else if (word == "pnlcltr")
            m_numbering = ListKind::LowerAlpha;
        else if (word == "pnucltr")
            m_numbering = ListKind::UpperAlpha;
        else if (word == "pnlcrm")
            m_numbering = ListKind::LowerRoman;
        else if (word == "pnucrm")
            m_numbering = ListKind::UpperRoman;
    } else if (group.destination == Destination::ListTable) {
        if (word == "list") {
            m_listLevels = 0;
            m_listLevelFormat = -1;
        } else if (word == "listlevel") {
            ++m_listLevels;
        } else if (word == "levelnfc" && m_listLevels == 1) {
            m_listLevelFormat = value;
        } else if (word == "listid") {
            // The first definition of a list id is kept; later ones only set it as current.
            if (!m_listIdKinds.contains(value)) {
                const ListKind kinds[] = {ListKind::Decimal, ListKind::UpperRoman, ListKind::LowerRoman,
                                          ListKind::UpperAlpha, ListKind::LowerAlpha};
                m_listIdKinds.insert(value, m_listLevelFormat >= 0 && m_listLevelFormat < 5
                                                ? kinds[m_listLevelFormat] : ListKind::Bullet);
            }
            m_listId = value;
        } else if (word == "ls") {
            // An override number takes the kind of the last \listid seen, or Bullet when that id
            // is unknown.
            m_listKinds.insert(value, m_listIdKinds.value(m_listId, ListKind::Bullet));
        }
    } else if (group.destination == Destination::FontTable) {
        if (word == "f") {
            // A \f before the previous entry's ';' still finishes that entry; the code page resets
            // so fonts do not inherit it.
            if (!m_fontName.isEmpty())
                finishFontEntry();
            m_fontNumber = value;
            m_fontCodePage = 0;
        } else if (word == "fcharset") {
            m_fontCodePage = codePageOfCharset(value);
        } else if (word == "cpg") {
            m_fontCodePage = value;
        }
    } else if (group.destination == Destination::ColorTable) {
        if (word == "red")
            m_red = std::clamp(value, 0, 255);
        else if (word == "green")
            m_green = std::clamp(value, 0, 255);
        else if (word == "blue")
            m_blue = std::clamp(value, 0, 255);
        else
            return true;
        // Marks that the entry names a colour; an entry without red, green or blue words, such as
        // the table's leading ';', becomes an invalid colour.
        m_colorSet = true;
    } else {
        return false;
    }
    return true;
}

bool RtfReader::characterWord(QByteArrayView word, const RtfToken &token)
{
    CharState &chars = state().chars;
    // A word without parameter or with a non-zero one turns the property on, so \b0 turns bold
    // off.
    const bool on = !token.hasParameter || token.parameter != 0;
    const int value = token.parameter;
    if (word == "plain") {
        // \plain keeps the link, so a field result that resets its character format stays a link.
        const QString href = chars.href;
        chars = CharState();
        chars.font = m_defaultFont;
        chars.href = href;
    } else if (word == "f") {
        chars.font = value;
    } else if (word == "fs") {
        // \fs without parameter gives 24 half-points, which is 12 points.
        chars.halfPoints = token.hasParameter ? std::clamp(value, 2, 3276) : 24;
    } else if (word == "b") {
        chars.bold = on;
    } else if (word == "i") {
        chars.italic = on;
    } else if (word == "strike" || word == "striked") {
        chars.strike = on;
    } else if (word == "ulnone") {
        chars.underline = false;
    } else if (word.startsWith("ul") && word != "ulc") {
        chars.underline = on;
    } else if (word == "cf") {
        chars.foreground = value;
    } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
        chars.background = value;
    } else if (word == "super") {
        chars.vertical = 1;
    } else if (word == "sub") {
        chars.vertical = 2;
    } else if (word == "nosupersub") {
        chars.vertical = 0;
        chars.raise = 0;
    } else if (word == "up" || word == "dn") {
        const int halfPoints = std::clamp(token.hasParameter ? value : 6, 0, 3276);
        chars.raise = word == "up" ? halfPoints : -halfPoints;
    } else if (word == "v") {
        chars.hidden = on;
    } else if (word == "protect") {
        chars.protect = on;
    } else if (word == "tab") {
        character(u'\t');
    } else if (word == "line") {
        character(QChar::LineSeparator);
    } else if (word == "bullet") {
        character(0x2022);
    } else if (word == "emdash") {
        character(0x2014);
    } else if (word == "endash") {
        character(0x2013);
    } else if (word == "lquote") {
        character(0x2018);
    } else if (word == "rquote") {
        character(0x2019);
    } else if (word == "ldblquote") {
        character(0x201C);
    } else if (word == "rdblquote") {
        character(0x201D);
    } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
        character(u' ');
    } else {
        return false;
    }
    return true;
}

bool RtfReader::paragraphWord(QByteArrayView word, const RtfToken &token)
{
    ParaState &para = state().para;
    const int value = token.parameter;
    if (word == "par" || word == "sect" || word == "page" || word == "nestcell" || word == "nestrow") {
        // Outside the document's text these words are consumed without effect.
        if (state().destination != Destination::Text)
            return true;
        beginContent();
        ensureParagraph();
        endParagraph();
        // The new block is inserted only when content next arrives, so a closing \par adds no
        // empty paragraph at the end.
        m_pendingBreak = true;
    } else if (word == "pard") {
        // \pard also clears inTable, so following content leaves the table unless \intbl comes
        // again.
        para = ParaState();
    } else if (word == "ql") {
        para.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
        para.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
        para.alignment = Qt::AlignRight;
    } else if (word == "qj") {
        para.alignment = Qt::AlignJustify;
    } else if (word == "li") {
        para.left = value;
    } else if (word == "ri") {
        para.right = value;
    } else if (word == "fi") {
        para.first = value;
    } else if (word == "sb") {
        para.before = value;
    } else if (word == "sa") {
        para.after = value;
    } else if (word == "tx") {
        // At most 64 tab stops are kept per paragraph.
        if (para.tabs.size() < 64)
            para.tabs.append(value);
    } else if (word == "ls") {
        // An unknown override number gives a bullet list.
        para.list = m_listKinds.value(value, ListKind::Bullet);
    } else if (word == "ilvl") {
        para.level = std::clamp(value, 0, 8);
    } else {
        return false;
    }
    return true;
}

bool RtfReader::tableWord(QByteArrayView word, const RtfToken &token)
{
    ParaState &para = state().para;
    if (word == "intbl") {
        para.inTable = true;
    } else if (word == "itap") {
        para.inTable = token.parameter > 0;
    } else if (word == "trowd") {
        m_cellRights.clear();
        m_rowLook = RowLook();
    } else if (word == "trgaph") {
        // \trgaph counts only while padding is still negative; once \trpadd has set it, \trgaph
        // leaves it as it is.
        if (m_rowLook.padding < 0)
            m_rowLook.padding = std::clamp(token.parameter, 0, 1440);
    } else if (word == "trpaddl" || word == "trpaddt" || word == "trpaddr" || word == "trpaddb") {
        m_rowLook.padding = std::max(m_rowLook.padding, std::clamp(token.parameter, 0, 1440));
    } else if (word == "brdrnone") {
        // Records "no border" only when nothing has been set, never lowering a width a border word
        // has already raised.
        m_rowLook.border = std::max(m_rowLook.border, 0);
    } else if (word == "brdrs" || word == "brdrth" || word == "brdrdb" || word == "brdrdot" || word == "brdrdash" || word == "brdrhair") {
        m_rowLook.border = std::max(m_rowLook.border, 15);  // a line of the default width until brdrw says
    } else if (word == "brdrw") {
        // The widest border seen in the row wins, limited to 1 to 75 twips.
        m_rowLook.border = std::max(m_rowLook.border, std::clamp(token.parameter, 1, 75));
    } else if (word == "cellx") {
        if (m_cellRights.size() < MaxColumns)
            m_cellRights.append(token.parameter);
    } else if (word == "cell") {
        if (state().destination != Destination::Text)
            return true;
        // A cell mark ends the paragraph inside the current cell and moves to the next column.
        ensureCell();
        ensureParagraph();
        endParagraph();
        ++m_column;
    } else if (word == "row") {
        // Only marks the end; the next row is added when content next arrives in the table, so a
        // table ends without an empty row.
        if (m_table != nullptr)
            m_rowEnded = true;
    } else {
        return false;
    }
    return true;
}

bool RtfReader::pictureWord(QByteArrayView word, const RtfToken &token)
{
    if (state().destination != Destination::Picture)
        return false;
    const int value = std::clamp(token.parameter, 0, 1000000);
    if (word == "pngblip")
        m_picture.kind = PictureKind::Png;
    else if (word == "jpegblip")
        m_picture.kind = PictureKind::Jpeg;
    else if (word == "emfblip" || word == "wmetafile" || word == "macpict" || word == "dibitmap" || word == "wbitmap")
        m_picture.kind = PictureKind::Other;
    else if (word == "picw")
        m_picture.width = value;
    else if (word == "pich")
        m_picture.height = value;
    else if (word == "picwgoal")
        m_picture.goalWidth = value;
    else if (word == "pichgoal")
        m_picture.goalHeight = value;
    else if (word == "picscalex")
        m_picture.scaleX = std::clamp(value, 1, 1000);
    else if (word == "picscaley")
        m_picture.scaleY = std::clamp(value, 1, 1000);
    else
        return false;
    return true;
}

void RtfReader::controlSymbol(char symbol)
{
    if (m_fallbackToSkip > 0) {
        --m_fallbackToSkip;
        return;
    }
    if (symbol == '*') {
        // Only flags the next control word; any other token clears the flag.
        m_ignorableNext = true;
        return;
    }
    m_ignorableNext = false;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        // Escaped backslash and braces join the text as literal bytes.
        byte(symbol);
        break;
    case '~':
        character(0x00A0);
        break;
    case '_':
        character(0x2011);
        break;
    case '\n': {
        // A backslash before a line end acts as \par.
        const RtfToken par{RtfToken::ControlWord, "par"};
        controlWord(par);
        break;
    }
    default:
        break;   // optional hyphens, index marks and unknown symbols stand for nothing
    }
}

void RtfReader::text(QByteArrayView bytes)
{
    m_ignorableNext = false;
    if (m_fallbackToSkip > 0) {
        const qsizetype skipped = std::min<qsizetype>(m_fallbackToSkip, bytes.size());
        m_fallbackToSkip -= int(skipped);
        bytes = bytes.sliced(skipped);
    }
    if (bytes.isEmpty())
        return;
    switch (state().destination) {
    case Destination::Text:
        // Hidden text is dropped, not kept as hidden.
        if (state().chars.hidden)
            return;
        if (m_pendingBytes.isEmpty())
            m_pendingCodePage = codePage();
        m_pendingBytes.append(bytes.data(), bytes.size());
        break;
    case Destination::Picture:
        m_picture.hex.append(bytes.data(), bytes.size());
        break;
    case Destination::FieldInstruction:
        // The instruction is decoded right away, since it is only read to find a link target.
        m_fieldInstruction += decodeCodePage(bytes.toByteArray(), codePage());
        break;
    case Destination::FontTable: {
        for (const char c : bytes) {
            if (c == ';')
                finishFontEntry();
            else
                m_fontName.append(c);
        }
        break;
    }
    case Destination::ColorTable:
        for (const char c : bytes) {
            if (c != ';')
                continue;
            // An entry with no colour words is stored as an invalid colour, which charFormat
            // treats as the default colour.
            m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        }
        break;
    default:
        break;
    }
}

void RtfReader::byte(char value)
{
    if (m_fallbackToSkip > 0) {
        --m_fallbackToSkip;
        return;
    }
    m_ignorableNext = false;
    // A hex byte in a font name is kept raw; an escaped ';' still ends the entry through text.
    if (state().destination == Destination::FontTable && value != ';') {
        m_fontName.append(value);
        return;
    }
    text(QByteArrayView(&value, 1));
}

void RtfReader::character(char16_t value)
{
    if (state().destination == Destination::FieldInstruction) {
        m_fieldInstruction += QChar(value);
        return;
    }
    // Control characters other than the tab are dropped; the line separator lies above 0x20 and
    // passes.
    if (state().destination != Destination::Text || state().chars.hidden || (value < 0x20 && value != u'\t'))
        return;
    // Pending bytes are decoded first, so they stay in front of this character.
    flushBytes();
    m_pendingText += QChar(value);
}

int RtfReader::codePage() const
{
    // The font's own code page when it has one, else the document's default.
    const auto font = m_fonts.constFind(m_stack.last().chars.font);
    if (font != m_fonts.cend() && font->codePage != 0)
        return font->codePage;
    return m_defaultCodePage;
}

void RtfReader::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    m_pendingText += decodeCodePage(m_pendingBytes, m_pendingCodePage);
    m_pendingBytes.clear();
}

void RtfReader::flushText()
{
    flushBytes();
    if (m_pendingText.isEmpty())
        return;
    const QString pending = m_pendingText;
    m_pendingText.clear();
    beginContent();
    ensureParagraph();
    m_cursor.insertText(pending, charFormat());
}

QTextCharFormat RtfReader::charFormat()
{
    const CharState &chars = state().chars;
    // The last built format is reused while the character state is unchanged, which saves
    // rebuilding it for each run.
    if (m_formatValid && chars == m_formatState)
        return m_format;
    QTextCharFormat format;
    const auto font = m_fonts.constFind(chars.font);
    if (font != m_fonts.cend() && !font->name.isEmpty())
        format.setFontFamilies({font->name});
    // Half-points become points: \fs24 gives 12.
    format.setFontPointSize(chars.halfPoints / 2.0);
    if (chars.bold)
        format.setFontWeight(QFont::Bold);
    if (chars.italic)
        format.setFontItalic(true);
    if (chars.underline)
        format.setFontUnderline(true);
    if (chars.strike)
        format.setFontStrikeOut(true);
    // Index 0 and invalid entries mean the default colour, so no colour is set for them.
    if (chars.foreground > 0 && chars.foreground < m_colors.size() && m_colors[chars.foreground].isValid())
        format.setForeground(m_colors[chars.foreground]);
    if (chars.background > 0 && chars.background < m_colors.size() && m_colors[chars.background].isValid())
        format.setBackground(m_colors[chars.background]);
    if (chars.vertical != 0)
        format.setVerticalAlignment(chars.vertical == 1 ? QTextCharFormat::AlignSuperScript
                                                        : QTextCharFormat::AlignSubScript);
    if (chars.raise != 0)
        format.setBaselineOffset(100.0 * chars.raise / std::max(2, chars.halfPoints));  // in percent of the font's height
    if (chars.protect)
        format.setProperty(ProtectedProperty, true);
    if (!chars.href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(chars.href);
    }
    m_format = format;
    m_formatState = chars;
    m_formatValid = true;
    return format;
}

// Content goes where the paragraph's properties say: into the current table cell, or after a table
// that the paragraph leaves.
void RtfReader::beginContent()
{
    if (state().para.inTable)
        ensureCell();
    else
        leaveTable();
}

void RtfReader::ensureParagraph()
{
    if (m_pendingBreak) {
        // The deferred break from the previous \par is taken here, once content is known to
        // follow.
        m_cursor.insertBlock();
        m_pendingBreak = false;
    }
    m_paragraphOpen = true;
}

void RtfReader::endParagraph()
{
    // RTF paragraph properties are those in force at the paragraph's end, so the format is applied
    // now and not when the paragraph began.
    applyParagraphFormat();
    applyList();
    m_paragraphOpen = false;
}

void RtfReader::applyParagraphFormat()
{
    const ParaState &para = state().para;
    QTextBlockFormat format;
    format.setAlignment(para.alignment);
    // A list paragraph takes no left, right or first-line indent of its own; its indent comes from
    // the list's level.
    if (para.list == ListKind::None) {
        format.setLeftMargin(pixels(para.left));
        format.setRightMargin(pixels(para.right));
        format.setTextIndent(pixels(para.first));
    }
    format.setTopMargin(pixels(para.before));
    format.setBottomMargin(pixels(para.after));
    if (!para.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const int tab : para.tabs)
            tabs.append(QTextOption::Tab(pixels(tab), QTextOption::LeftTab));
        format.setTabPositions(tabs);
    }
    m_cursor.setBlockFormat(format);
}

void RtfReader::applyList()
{
    const ParaState &para = state().para;
    QTextBlock block = m_cursor.block();
    QTextList *current = block.textList();
    if (para.list == ListKind::None) {
        if (current != nullptr)
            current->remove(block);
        m_lastList = nullptr;
        return;
    }
    // A paragraph joins the previous list only when kind and level match and no non-list
    // paragraph, table or cell change came in between; otherwise it leaves any list it is in and
    // starts a new one.
    const bool continues = m_lastList != nullptr && m_lastListKind == para.list && m_lastListLevel == para.level;
    if (continues && current == m_lastList)
        return;
    if (current != nullptr)
        current->remove(block);
    if (continues) {
        m_lastList->add(block);
        return;
    }
    QTextListFormat format;
    format.setStyle(listStyle(int(para.list)));
    format.setIndent(para.level + 1);
    m_lastList = m_cursor.createList(format);
    m_lastListKind = para.list;
    m_lastListLevel = para.level;
}

void RtfReader::ensureCell()
{
    if (m_table == nullptr) {
        // The table is inserted after the current block, whose open paragraph is ended first so it
        // keeps its format.
        m_cursor.movePosition(QTextCursor::EndOfBlock);
        m_pendingBreak = false;
        if (m_paragraphOpen)
            endParagraph();
        QTextTableFormat format;
        // Without a border word the border is 1 pixel, with \brdrnone alone 0, otherwise at least
        // 1 pixel: \brdrw15 gives 1, \brdrw75 gives 5.
        format.setBorder(m_rowLook.border < 0 ? 1 : m_rowLook.border == 0 ? 0 : std::max<qreal>(1, pixels(m_rowLook.border)));
        // Without padding words, 3 pixels; \trgaph108 gives 7.2.
        format.setCellPadding(m_rowLook.padding < 0 ? 3 : pixels(m_rowLook.padding));
        format.setCellSpacing(0);
        QList<QTextLength> widths;
        int left = 0;
        for (const int right : m_cellRights) {
            // Widths are differences of successive \cellx edges: \cellx1440\cellx2880 gives two
            // columns of 96 pixels.
            widths.append(QTextLength(QTextLength::FixedLength, pixels(std::clamp(right - left, 15, 31680))));
            left = right;
        }
        format.setColumnWidthConstraints(widths);
        // Always at least one column, even without \cellx.
        m_table = m_cursor.insertTable(1, std::max<int>(1, int(m_cellRights.size())), format);
        m_row = m_column = 0;
        // -1 makes the cursor move into the first cell below.
        m_cursorRow = m_cursorColumn = -1;
        m_rowEnded = false;
        m_lastList = nullptr;
    } else if (m_rowEnded) {
        m_table->appendRows(1);
        ++m_row;
        m_column = 0;
        m_rowEnded = false;
    }
    // Columns grow to take the current cell or the row's \cellx count, up to 64: a fourth \cell in
    // a row with 3 edges adds a fourth column.
    const int wanted = std::min<int>(std::max<int>(m_column + 1, int(m_cellRights.size())), MaxColumns);
    if (m_table->columns() < wanted)
        m_table->appendColumns(wanted - m_table->columns());
    // Cells past the 64th are all read into the last column.
    m_column = std::min(m_column, MaxColumns - 1);
    if (m_cursorRow != m_row || m_cursorColumn != m_column) {
        // The cursor moves only when the cell changes, so later text in a cell appends to it.
        m_cursor = m_table->cellAt(m_row, m_column).lastCursorPosition();
        m_cursorRow = m_row;
        m_cursorColumn = m_column;
        m_pendingBreak = false;
        m_paragraphOpen = false;
        m_lastList = nullptr;
    }
}

void RtfReader::leaveTable()
{
    if (m_table == nullptr)
        return;
    m_cursor = m_table->lastCursorPosition();
    // From the table's last position, NextBlock reaches the block after the table.
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_table = nullptr;
    m_pendingBreak = false;
    m_paragraphOpen = false;
    m_lastList = nullptr;
}

void RtfReader::finishPicture(QByteArrayView rawGroup)
{
    // \bin data is taken over hex when both are present; fromHex skips characters that are not hex
    // digits.
    const QByteArray data = m_picture.binary.isEmpty() ? QByteArray::fromHex(m_picture.hex) : m_picture.binary;
    // A picture is shown only when its kind word and its data's signature agree.
    const bool shown = (m_picture.kind == PictureKind::Png && isPng(data))
        || (m_picture.kind == PictureKind::Jpeg && isJpeg(data));
    // Goal sizes are twips; otherwise \picw and \pich are used as pixels. Both are then scaled:
    // \picwgoal1440 with \picscalex50 gives 96 * 50 / 100 = 48 pixels.
    qreal width = m_picture.goalWidth > 0 ? pixels(m_picture.goalWidth) : m_picture.width;
    qreal height = m_picture.goalHeight > 0 ? pixels(m_picture.goalHeight) : m_picture.height;
    width = width * m_picture.scaleX / 100.0;
    height = height * m_picture.scaleY / 100.0;
    QTextImageFormat format;
    if (shown) {
        format.setName(QStringLiteral("rtf-picture-%1").arg(++m_pictureCount));
        m_document->addResource(QTextDocument::ImageResource, QUrl(format.name()), data);
    } else {
        // A picture group with neither kind nor data adds nothing.
        if (m_picture.kind == PictureKind::None && data.isEmpty())
            return;
        // Kept as it came, so that saving writes it back; shown as a frame of its size.
        format.setName(QStringLiteral("rtf-object-%1").arg(++m_pictureCount));
        // The group's bytes go on the format so that writing the document can put the picture back
        // as it came.
        format.setProperty(RawGroupProperty, rawGroup.toByteArray());
        if (width <= 0 || height <= 0)
            width = height = 32;
        m_document->addResource(QTextDocument::ImageResource, QUrl(format.name()),
                                placeholder(qRound(width), qRound(height)));
    }
    if (width > 0)
        format.setWidth(width);
    if (height > 0)
        format.setHeight(height);
    m_picture = Picture();
    // A picture outside the document's text keeps its resource but is not put in the text.
    if (state().destination != Destination::Text)
        return;
    beginContent();
    ensureParagraph();
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

void RtfReader::finishFontEntry()
{
    Font font;
    // Names are decoded with the document's code page, not the font's own.
    font.name = decodeCodePage(m_fontName, m_defaultCodePage).trimmed();
    font.codePage = m_fontCodePage;
    // The first definition of a font number is kept, and at most 4096 fonts are stored.
    if (!m_fonts.contains(m_fontNumber) && m_fonts.size() < 4096)
        m_fonts.insert(m_fontNumber, font);
    m_fontName.clear();
}

} // namespace parvela::rtf
