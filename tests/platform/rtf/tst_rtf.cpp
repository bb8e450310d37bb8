// The RTF reader and writer: files in the forms other programs write, round trips of every feature,
// an independent reader on our output, and damaged input.
#include "platform/rtf/RtfDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <functional>

using namespace parvela::rtf;

namespace {

// Draws a 4x2 image filled with one colour and encodes it in the named format, such as "PNG" or
// "JPEG", into memory through a QBuffer. The fixture's \picw4\pich2 match this pixel size. The
// bytes serve both as hex picture data inside RTF and as document image resources.
QByteArray pictureBytes(const char *format, const QColor &color)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What a reader sees of a document: per block its alignment, indents and list, per run its text and
// formats, tables with their shape, pictures with their size.
QString describe(const QTextDocument &document)
{
    QStringList out;
    // Runs that carry no family of their own are shown with the document's default family. A run
    // that inherits the font then describes the same as one that names it.
    const QString defaultFamily = document.defaultFont().family();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = QStringLiteral("[");
        // Blocks inside a table get their cell's row and column, the table's shape, border and
        // padding. The cell is found from the block's position, so each block of a multi-block
        // cell repeats the same prefix.
        if (QTextTable *table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            line += QStringLiteral("cell %1,%2 of %3x%4 border %5 pad %6 ").arg(cell.row()).arg(cell.column()).arg(table->rows())
                        .arg(table->columns()).arg(table->format().border()).arg(table->format().cellPadding());
        }
        const QTextBlockFormat format = block.blockFormat();
        // Only the horizontal bits of the alignment are kept, using Qt's flag values: 1 left, 2
        // right, 4 centre, 8 justify. An unset alignment reads as left, so the fixture's plain
        // paragraphs show "align 1" and its \qc paragraph "align 4".
        line += QStringLiteral("align %1 li %2 fi %3").arg(int(format.alignment() & Qt::AlignHorizontal_Mask))
                    .arg(format.leftMargin()).arg(format.textIndent());
        // The list style is Qt's enum value, for example -4 for decimal. The item number counts
        // from zero, and the indent is the nesting level.
        if (QTextList *list = block.textList())
            line += QStringLiteral(" list %1 #%2 level %3").arg(list->format().style()).arg(list->itemNumber(block)).arg(list->format().indent());
        line += QStringLiteral("]");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            // Pictures are described by their format's width and height only. A size that was
            // never set prints as 0, which is why the pasted image in roundTrip appears as "<img
            // 0x0>".
            if (f.isImageFormat()) {
                line += QStringLiteral("<img %1x%2>").arg(f.toImageFormat().width()).arg(f.toImageFormat().height());
                continue;
            }
            QString props = families.isEmpty() ? defaultFamily : families.first();
            // An unset point size falls back to the document default, as the family does above.
            // Size changes are compared, not whether the size was stated explicitly.
            props += QStringLiteral(" %1pt").arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                                                            : document.defaultFont().pointSizeF());
            // Any weight from DemiBold up counts as bold, so a writer that reads bold back as a
            // slightly different heavy weight still matches.
            if (f.fontWeight() >= QFont::DemiBold) props += QStringLiteral(" b");
            if (f.fontItalic()) props += QStringLiteral(" i");
            if (f.fontUnderline()) props += QStringLiteral(" u");
            if (f.fontStrikeOut()) props += QStringLiteral(" s");
            // Colours are printed only when the brush property is present, as #rrggbb. A run with
            // no colour of its own therefore differs from one explicitly set to black.
            if (f.hasProperty(QTextFormat::ForegroundBrush)) props += QStringLiteral(" fg") + f.foreground().color().name();
            if (f.hasProperty(QTextFormat::BackgroundBrush)) props += QStringLiteral(" bg") + f.background().color().name();
            if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) props += QStringLiteral(" sup");
            if (f.baselineOffset() != 0) props += QStringLiteral(" raised%1").arg(f.baselineOffset());
            if (f.isAnchor()) props += QStringLiteral(" href=") + f.anchorHref();
            if (f.boolProperty(ProtectedProperty)) props += QStringLiteral(" protected");
            line += QStringLiteral("{%1|%2}").arg(props, it.fragment().text());
        }
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

// Reads the bytes into a fresh document and returns its raw text with only paragraph separators
// turned into newlines. Unlike toPlainText, raw text keeps U+2028, no-break spaces and the U+FFFC
// object character, and the expected strings rely on all three.
QString readText(const QByteArray &rtf)
{
    QTextDocument document;
    readRtf(rtf, &document);
    return document.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

using Build = std::function<void(QTextDocument &, QTextCursor &)>;

// Gives a run an explicit family and point size. describe then shows them from the run itself, not
// from the document default.
QTextCharFormat runFormat(const QString &family, qreal points)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    return format;
}

} // namespace

// Lets a std::function travel through QTest::addColumn and QFETCH as a data column.
Q_DECLARE_METATYPE(Build)

class TestRtf : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each _data slot first and then calls the matching test once per row it added.
    void otherProgramsFiles_data();
    void otherProgramsFiles();
    void fixtureFormats();
    void roundTrip_data();
    void roundTrip();
    void unrtfReadsOurOutput();
    void damagedInput_data();
    void damagedInput();
    void everyTruncationReads();
    void readIsOneChange();
};

void TestRtf::otherProgramsFiles_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // The bytes after \' are read in code page 1252, where the expected text shows \'f1 as ñ and
    // \'80 as €. The CR/LF pairs between control words add nothing to the text.
    QTest::newRow("code page 1252 escapes")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                      "\\viewkind4\\uc1\\pard\\f0\\fs20 Espa\\'f1a cuesta \\'80 5\\par\r\n}\r\n\0")
        << QStringLiteral("España cuesta € 5");
    QTest::newRow("unicode with one fallback") << QByteArray("{\\rtf1\\ansi\\uc1 \\u8364?, \\u-10179?\\u-8704? y \\u241\\'f1o}")
                                               << QStringLiteral("€, 😀 y ño");
    QTest::newRow("unicode with two fallbacks") << QByteArray("{\\rtf1\\uc2 a\\u8364\\'80\\'80b{\\uc0 \\u8364 c}\\u8364??d}")
                                                << QStringLiteral("a€b€c€d");
    // Under code page 936 each pair of escaped bytes is one character, so four escapes give two
    // characters. The font name is also written as escaped bytes.
    QTest::newRow("double-byte code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\f0 \\'d6\\'d0\\'ce\\'c4}")
        << QStringLiteral("中文");
    // The current font's \fcharset picks the code page: \f0 with charset 204 reads its bytes as
    // Cyrillic. \f1, which has no charset, falls back to the document's \ansi, so \'e1 is á.
    QTest::newRow("cyrillic font") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1 Arial;}}\\f0 \\'c4\\'e0 \\f1 \\'e1}")
                                   << QStringLiteral("Да á");
    QTest::newRow("symbols and quotes")
        << QByteArray("{\\rtf1 \\{a\\}\\\\ \\ldblquote b\\rdblquote\\tab c\\line d\\~e\\emdash f\\-g}")
        << QStringLiteral("{a}\\ “b”\tc\u2028d\u00a0e—fg");
    // Metadata, style sheet, header, bookmarks and every \* destination add no text. \bin4 takes
    // the next four bytes raw, here "{}" and two backslashes, so they neither open nor close
    // groups.
    QTest::newRow("ignored groups and destinations")
        << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\*\\generator Msftedit;}"
                      "{\\*\\unknown{x}y}a{\\*\\x\\bin4 {}\\\\}b{\\header H}c{\\*\\bkmkstart m}d}")
        << QStringLiteral("abcd");
    // A \par directly before the closing brace adds no empty last paragraph, while \par\par in the
    // middle does. Line breaks in the file itself are not text.
    QTest::newRow("paragraphs, final mark not a paragraph") << QByteArray("{\\rtf1 one\\par\r\ntwo\\par\\par three\\par\r\n}")
                                                            << QStringLiteral("one\ntwo\n\nthree");
    // A backslash directly followed by a newline ends a paragraph like \par.
    QTest::newRow("backslash line break is a paragraph") << QByteArray("{\\rtf1 one\\\ntwo}") << QStringLiteral("one\ntwo");
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v hidden}b}") << QStringLiteral("ab");
    // \pntext carries the bullet exactly as another program displayed it, and \pn only describes
    // it. Both are skipped, so the text holds no bullet character.
    QTest::newRow("legacy bullets skip the shown mark")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
                      "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li360 one\\par"
                      "{\\pntext\\f1\\'B7\\tab}two\\par\\pard after}")
        << QStringLiteral("one\ntwo\nafter");
    // Input that is not RTF is taken as plain text, and each CR/LF pair becomes one paragraph
    // break.
    QTest::newRow("plain text, not rtf") << QByteArray("hola\r\nmundo ñ") << QStringLiteral("hola\nmundo ñ");
    // The literal is split so that \xf1 stops before the "a" that follows it. Bytes that are not
    // UTF-8 are read as Windows-1252, making 0xF1 the ñ.
    QTest::newRow("windows-1252 plain text") << QByteArray("ma\xf1""ana") << QStringLiteral("mañana");
    // Reading stops when the outermost group closes.
    QTest::newRow("text after the document ignored") << QByteArray("{\\rtf1 a}garbage") << QStringLiteral("a");
}

void TestRtf::otherProgramsFiles()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readText(rtf), text);
}

// The formats of hand-written files as Windows editors and word processors write them.
void TestRtf::fixtureFormats()
{
    // The two colours and formats keep the two decoded pictures distinct in the fixture.
    const QByteArray png = pictureBytes("PNG", Qt::red);
    const QByteArray jpeg = pictureBytes("JPEG", Qt::blue);
    // Facts traced through the expectations below. The colour table starts with an empty entry, so
    // \cf1 is red and \highlight2 blue. \fs counts half-points, so \fs28 is 14pt. Twips are
    // divided by 15: \li720 gives 48, \fi-360 gives -24 and \trgaph108 gives the padding of 7.2.
    // \picwgoal300\pichgoal150 gives 20x10, the JPEG 40x20 and the metafile 10x10.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "\\pard\\qc\\f0\\fs20 a{\\b bold}\\b0 {\\i\\cf1 red}{\\ul u}{\\f1\\fs28 big}\\par\r\n"
        "\\pard\\li720\\fi-360 {\\chcbpat1 shade}{\\up6 up}{\\dn4 down}{\\highlight2 hl}{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a\"}}{\\fldrslt{\\ul link}}}\\par\r\n"
        "\\trowd\\trgaph108\\trleft-108\\cellx1500\\cellx3000\\pard\\intbl x\\cell y\\cell\\row\r\n"
        "\\trowd\\trgaph108\\trleft-108\\cellx1500\\cellx3000\\pard\\intbl z\\cell\\cell\\row\r\n"
        "\\pard {\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn a}{\\sv b}}}\\pngblip\\picw4\\pich2\\picwgoal300\\pichgoal150 "
        + png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}{\\pict\\jpegblip\\picwgoal600\\pichgoal300 " + jpeg.toHex()
        + "}{\\pict\\wmetafile8\\picw10\\pich10\\picwgoal150\\pichgoal150 010009}\\par\r\n"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
        "\\pard\\ls1 {\\listtext 1.\\tab}first\\par{\\listtext 2.\\tab}second\\par\r\n}";
    QTextDocument document;
    readRtf(rtf, &document);
    // The second row's empty second cell still has a block, so it prints with no runs. The list
    // header comes from \ls1 through the override and list tables, and both items are decimal at
    // level 1.
    const QString expected = QStringLiteral(
        "[align 4 li 0 fi 0]{Arial 10pt|a}{Arial 10pt b|bold}{Arial 10pt i fg#ff0000|red}{Arial 10pt u|u}{Times New Roman 14pt|big}\n"
        "[align 1 li 48 fi -24]{Arial 10pt bg#ff0000|shade}{Arial 10pt raised30|up}{Arial 10pt raised-20|down}{Arial 10pt bg#0000ff|hl}{Arial 10pt u href=https://example.org/a|link}\n"
        "[cell 0,0 of 2x2 border 1 pad 7.2 align 1 li 0 fi 0]{Arial 10pt|x}\n"
        "[cell 0,1 of 2x2 border 1 pad 7.2 align 1 li 0 fi 0]{Arial 10pt|y}\n"
        "[cell 1,0 of 2x2 border 1 pad 7.2 align 1 li 0 fi 0]{Arial 10pt|z}\n"
        "[cell 1,1 of 2x2 border 1 pad 7.2 align 1 li 0 fi 0]\n"
        "[align 1 li 0 fi 0]<img 20x10><img 40x20><img 10x10>\n"
        "[align 1 li 0 fi 0 list -4 #0 level 1]{Arial 10pt|first}\n"
        "[align 1 li 0 fi 0 list -4 #1 level 1]{Arial 10pt|second}");
    QCOMPARE(describe(document), expected);
    // The table is found through the block that holds the "x" of its first cell.
    const QTextTable *table = QTextCursor(document.findBlock(document.toPlainText().indexOf(QLatin1Char('x')))).currentTable();
    QVERIFY(table);
    // Column widths come from the cell boundaries: \cellx3000 minus \cellx1500 is 1500 twips,
    // divided by 15 gives 100.
    QCOMPARE(table->format().columnWidthConstraints().value(1).rawValue(), 100.0);
    // The picture this system cannot show is written back as it came.
    const QByteArray saved = writeRtf(&document);
    // The metafile group must come back with its size controls and hex data unchanged.
    QVERIFY(saved.contains("{\\pict\\wmetafile8\\picw10\\pich10\\picwgoal150\\pichgoal150 010009}"));
    // The decoded PNG and JPEG pictures are written again in their own kinds.
    QVERIFY(saved.contains("\\pngblip"));
    QVERIFY(saved.contains("\\jpegblip"));
    QVERIFY(!saved.contains("nonshppict"));   // the alternative for old readers was not kept
}

void TestRtf::roundTrip_data()
{
    QTest::addColumn<Build>("build");
    // The same format f gathers properties, so "mixed" is also bold. The last run carries both
    // superscript and the protected property.
    QTest::newRow("styled runs") << Build([](QTextDocument &, QTextCursor &c) {
        QTextCharFormat f = runFormat(QStringLiteral("Arial"), 10);
        c.insertText(QStringLiteral("plain "), f);
        f.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("bold "), f);
        f.setFontItalic(true);
        f.setFontUnderline(true);
        f.setForeground(QColor(0x12, 0x34, 0x56));
        c.insertText(QStringLiteral("mixed "), f);
        QTextCharFormat g = runFormat(QStringLiteral("Courier New"), 15.5);
        g.setFontStrikeOut(true);
        g.setBackground(Qt::yellow);
        c.insertText(QStringLiteral("struck"), g);
        g = runFormat(QStringLiteral("Arial"), 8);
        g.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        g.setProperty(ProtectedProperty, true);
        c.insertText(QStringLiteral("2"), g);
    });
    // Greek, Chinese, an emoji needing a surrogate pair, the pound and euro signs, braces and a
    // backslash that need escapes, and tab, line separator and no-break space.
    QTest::newRow("characters outside code page 1252") << Build([](QTextDocument &, QTextCursor &c) {
        c.insertText(QStringLiteral("Ελληνικά 中文 😀 ₤ € ñ {x} \\ tab\there\u2028line\u00a0nb"), runFormat(QStringLiteral("Arial"), 10));
    });
    // describe prints neither the top margin nor the tab stop, so they are checked only as far as
    // writing twice gives the same bytes.
    QTest::newRow("paragraphs, alignment and indents") << Build([](QTextDocument &, QTextCursor &c) {
        const QTextCharFormat f = runFormat(QStringLiteral("Arial"), 10);
        QTextBlockFormat b;
        b.setAlignment(Qt::AlignHCenter);
        c.setBlockFormat(b);
        c.insertText(QStringLiteral("centre"), f);
        b.setAlignment(Qt::AlignRight);
        c.insertBlock(b);
        c.insertText(QStringLiteral("right"), f);
        b.setAlignment(Qt::AlignJustify);
        b.setLeftMargin(48);
        b.setTextIndent(-24);
        b.setTopMargin(4);
        b.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab)});
        c.insertBlock(b);
        c.insertText(QStringLiteral("justified"), f);
        // An empty block with a default format sits between the justified paragraph and the last
        // centred one.
        c.insertBlock(QTextBlockFormat());
        b = QTextBlockFormat();
        b.setAlignment(Qt::AlignHCenter);
        c.insertBlock(b);
        c.insertText(QStringLiteral("last, centred, after an empty one"), f);
    });
    // remove takes the freshly inserted block out of the list, so the next createList starts a
    // separate list instead of continuing the old one.
    QTest::newRow("lists") << Build([](QTextDocument &, QTextCursor &c) {
        const QTextCharFormat f = runFormat(QStringLiteral("Arial"), 10);
        c.insertText(QStringLiteral("before"), f);
        c.insertBlock();
        c.createList(QTextListFormat::ListDisc);
        c.insertText(QStringLiteral("dot one"), f);
        c.insertBlock();
        c.insertText(QStringLiteral("dot two"), f);
        c.insertBlock();
        c.currentList()->remove(c.block());
        c.createList(QTextListFormat::ListDecimal);
        c.insertText(QStringLiteral("number one"), f);
        c.insertBlock();
        c.insertText(QStringLiteral("number two"), f);
        c.insertBlock();
        c.currentList()->remove(c.block());
        // The block format is reset so that "after" is a plain paragraph with no list indent left
        // over.
        c.setBlockFormat(QTextBlockFormat());
        c.insertText(QStringLiteral("after"), f);
    });
    // Offsets of -30 and 30 check both directions of the baseline shift next to unshifted text.
    QTest::newRow("raised and lowered text") << Build([](QTextDocument &, QTextCursor &c) {
        QTextCharFormat f = runFormat(QStringLiteral("Arial"), 10);
        c.insertText(QStringLiteral("H"), f);
        f.setBaselineOffset(-30);
        c.insertText(QStringLiteral("2"), f);
        f.setBaselineOffset(30);
        c.insertText(QStringLiteral("O up"), f);
    });
    // The second list has indent 2 and is created on a new block inside the first, so the last two
    // items sit one level below "top".
    QTest::newRow("bullets with sub-bullets") << Build([](QTextDocument &, QTextCursor &c) {
        const QTextCharFormat f = runFormat(QStringLiteral("Arial"), 10);
        c.createList(QTextListFormat::ListDisc);
        c.insertText(QStringLiteral("top"), f);
        c.insertBlock();
        QTextListFormat sub;
        sub.setStyle(QTextListFormat::ListDisc);
        sub.setIndent(2);
        c.createList(sub);
        c.insertText(QStringLiteral("under it"), f);
        c.insertBlock();
        c.insertText(QStringLiteral("under it too"), f);
    });
    // The first table has border 2, padding 5 and fixed columns of 120 and 80. The same format
    // with border and padding set to zero makes the second table, so only those two values differ.
    QTest::newRow("table borders and padding") << Build([](QTextDocument &, QTextCursor &c) {
        QTextTableFormat format;
        format.setBorder(2);
        format.setCellPadding(5);
        format.setCellSpacing(0);
        format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 120), QTextLength(QTextLength::FixedLength, 80)});
        QTextTable *bordered = c.insertTable(1, 2, format);
        bordered->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Importe total del mes"), runFormat(QStringLiteral("Arial"), 10));
        // lastCursorPosition is inside the table's last cell. Moving to the next block puts the
        // cursor in the paragraph after the table, so the second table is not nested in the first.
        c = bordered->lastCursorPosition();
        c.movePosition(QTextCursor::NextBlock);
        format.setBorder(0);
        format.setCellPadding(0);
        c.insertTable(1, 1, format)->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("sin borde"),
                                                                                  runFormat(QStringLiteral("Arial"), 10));
    });
    // i / 3 and i % 3 walk the 2x3 cells row by row. Cell 4, at row 1 column 1, gets a second
    // paragraph.
    QTest::newRow("tables") << Build([](QTextDocument &, QTextCursor &c) {
        const QTextCharFormat f = runFormat(QStringLiteral("Arial"), 10);
        QTextTable *first = c.insertTable(2, 3);
        for (int i = 0; i < 6; ++i) {
            QTextCursor cell = first->cellAt(i / 3, i % 3).firstCursorPosition();
            cell.insertText(QStringLiteral("c%1").arg(i), f);
            if (i == 4) {
                cell.insertBlock();
                cell.insertText(QStringLiteral("second line"), f);
            }
        }
        c = first->lastCursorPosition();
        c.movePosition(QTextCursor::NextBlock);
        QTextTableFormat format;
        format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 50)});
        // The second table's left cell stays empty, so an empty first cell must survive the round
        // trip.
        QTextTable *second = c.insertTable(1, 2, format);
        second->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("only right"), f);
        c = second->lastCursorPosition();
        c.movePosition(QTextCursor::NextBlock);
        c.insertText(QStringLiteral("after"), f);
    });
    // The PNG and JPEG resources are encoded bytes, while "pasted" is a plain QImage with no
    // encoded form. The first two are inserted at 40x20, and the third by name alone, with no
    // size. The link's address holds ? and &.
    QTest::newRow("pictures and links") << Build([](QTextDocument &d, QTextCursor &c) {
        d.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("png")), pictureBytes("PNG", Qt::green));
        d.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("jpeg")), pictureBytes("JPEG", Qt::red));
        QImage pasted(3, 3, QImage::Format_ARGB32);
        pasted.fill(Qt::blue);
        d.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted")), pasted);
        QTextImageFormat image;
        image.setName(QStringLiteral("png"));
        image.setWidth(40);
        image.setHeight(20);
        c.insertImage(image);
        image.setName(QStringLiteral("jpeg"));
        c.insertImage(image);
        c.insertImage(QStringLiteral("pasted"));
        QTextCharFormat link = runFormat(QStringLiteral("Arial"), 10);
        link.setAnchor(true);
        link.setAnchorHref(QStringLiteral("https://example.org/?a=1&b=2"));
        c.insertText(QStringLiteral("see here"), link);
    });
}

// Reading what we wrote gives the same document, and writing it again the same bytes.
void TestRtf::roundTrip()
{
    QFETCH(Build, build);
    QTextDocument original;
    QTextCursor cursor(&original);
    build(original, cursor);
    const QByteArray written = writeRtf(&original);
    QTextDocument read;
    readRtf(written, &read);
    // Plain text is compared first, so a lost or changed character shows up before any formatting
    // difference.
    QCOMPARE(read.toPlainText(), original.toPlainText());
    QString expected = describe(original);
    // The pasted image had no size in the original, while the read copy has its pixel size.
    if (QTest::currentDataTag() == QByteArray("pictures and links"))
        expected.replace(QLatin1String("<img 0x0>"), QLatin1String("<img 3x3>"));   // the size is written
    QCOMPARE(describe(read), expected);
    // Writing the read document must give exactly the first output, so nothing the writer emits is
    // lost or changed by reading.
    QCOMPARE(writeRtf(&read), written);
}

void TestRtf::unrtfReadsOurOutput()
{
    // The external reader is looked for on PATH, and the test is skipped where it is absent.
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        QSKIP("unrtf is not installed (scripts/packages.txt installs it)");
    QTextDocument document;
    QTextCursor c(&document);
    const QTextCharFormat f = runFormat(QStringLiteral("Arial"), 10);
    c.insertText(QStringLiteral("Cuentas de España"), f);
    c.insertBlock();
    QTextCharFormat bold = f;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Saldo negrita"), bold);
    c.insertBlock();
    QTextTable *table = c.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("celda uno"), f);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("celda dos"), f);
    // The temporary directory and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("notes.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(writeRtf(&document));
    file.close();
    QProcess process;
    process.start(unrtf, {QStringLiteral("--html"), file.fileName()});
    // The reader gets 30 seconds before the test fails.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Each expected piece is plain ASCII, so it is found whatever way the HTML writes other
    // characters. On failure the whole HTML is printed.
    for (const char *expected : {"Cuentas de Espa", "<b>Saldo negrita", "celda uno", "celda dos", "<table"})
        QVERIFY2(html.contains(QLatin1String(expected)), qPrintable(html));
    // The ñ may arrive as a UTF-8 character, a named entity or a numeric entity, and any of the
    // three is accepted.
    QVERIFY2(html.contains(QStringLiteral("España")) || html.contains(QLatin1String("Espa&ntilde;a"))
                 || html.contains(QLatin1String("Espa&#241;a")), qPrintable(html));
}

// "*" as the expected text means only that reading must finish; the text it yields is not checked.
void TestRtf::damagedInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // Surplus closing braces end the document, so the "b" after them is dropped.
    QTest::newRow("unbalanced closing") << QByteArray("{\\rtf1 a}}}b") << QStringLiteral("a");
    // Groups never closed still give all their text.
    QTest::newRow("never closed") << QByteArray("{\\rtf1 a{\\b b{\\i c") << QStringLiteral("abc");
    // 100000 opening braces follow the "a". The expected text keeps only the "a", so the "x" under
    // them is not kept.
    QTest::newRow("deep nesting") << QByteArray("{\\rtf1 a") + QByteArray(100000, '{') + "x" << QStringLiteral("a");
    // None of these oversized or overflowing parameters adds text or swallows the letters after
    // it.
    QTest::newRow("huge parameters") << QByteArray("{\\rtf1\\fs99999999999999 a\\u-99999999999?b\\uc999999 c\\li-2147483648 d}")
                                     << QStringLiteral("abcd");
    // \bin asks for more bytes than exist, so "xyz" is taken as binary and reading ends at the end
    // of the data.
    QTest::newRow("binary longer than the file") << QByteArray("{\\rtf1 a\\bin999999999 xyz") << QStringLiteral("a");
    // An escape not followed by hex digits leaves those letters as text, and a trailing escape
    // adds nothing.
    QTest::newRow("broken escape") << QByteArray("{\\rtf1 a\\'zz b\\'") << QStringLiteral("azz b");
    QTest::newRow("row without table, cell without row") << QByteArray("{\\rtf1 \\row a\\cell b\\row\\cell}")
                                                         << QStringLiteral("*");
    // 1000 cell boundaries in one row, then 100 cells of text.
    QTest::newRow("too many cells") << QByteArray("{\\rtf1\\trowd") + QByteArray("\\cellx1").repeated(1000)
                                           + QByteArray("\\intbl x\\cell").repeated(100) + "\\row}"
                                    << QStringLiteral("*");
    // Three picture groups give only two object characters, so one of them is dropped entirely.
    QTest::newRow("empty and broken pictures") << QByteArray("{\\rtf1 a{\\pict}{\\pict\\pngblip zz}{\\pict\\jpegblip 00}b}")
                                               << QStringLiteral("a\ufffc\ufffcb");
    // Font entries without names or separators, and a \f2 that names no usable font, still let the
    // text be read.
    QTest::newRow("font table without names") << QByteArray("{\\rtf1{\\fonttbl\\f0\\f1;{\\f2}}\\f2 a}") << QStringLiteral("a");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestRtf::damagedInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const QString read = readText(rtf);
    // Rows marked "*" pass as long as readText returns.
    if (text != QLatin1String("*"))
        QCOMPARE(read, text);
}

// A file cut anywhere reads without harm, and what was read can be written.
void TestRtf::everyTruncationReads()
{
    QTextDocument document;
    QTextCursor c(&document);
    // The first block becomes a decimal list item, followed by a 2x2 table with one filled cell
    // and a PNG picture after the table. This gives truncation points inside text, list, table and
    // picture data.
    c.insertText(QStringLiteral("España 中 "), runFormat(QStringLiteral("Arial"), 10));
    c.createList(QTextListFormat::ListDecimal);
    c.insertText(QStringLiteral("item"));
    QTextTable *table = c.insertTable(2, 2);
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p")), pictureBytes("PNG", Qt::red));
    c = table->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    c.insertImage(QStringLiteral("p"));
    const QByteArray full = writeRtf(&document);
    // Every prefix length is tried, from empty to whole. Each cut is read into a fresh document
    // and written again, and the results are thrown away: a pass means neither call failed on any
    // cut.
    for (qsizetype length = 0; length <= full.size(); ++length) {
        QTextDocument cut;
        readRtf(full.left(length), &cut);
        writeRtf(&cut);
    }
    QTextDocument whole;
    readRtf(full, &whole);
    // Uncut, the file reads and writes back to identical bytes.
    QCOMPARE(writeRtf(&whole), full);
}

// A read is one change to the document: whoever follows it (an editor's layout, the spell marks)
// hears that the old content went and the new one came, not of every paragraph on the way.
void TestRtf::readIsOneChange()
{
    // Fifty paragraphs, each with an escaped accent and a bold number, so a read that reported
    // every paragraph would give far more than the three signals allowed.
    QByteArray rtf("{\\rtf1\\ansi ");
    for (int i = 0; i < 50; ++i)
        rtf += "P\\'e1rrafo {\\b " + QByteArray::number(i) + "}\\par ";
    QTextDocument document;
    document.setPlainText(QStringLiteral("antes"));
    // Asking for the layout creates it now, as an editor's view would have before the read.
    document.documentLayout();
    QSignalSpy changes(&document, &QTextDocument::contentsChange);
    readRtf(rtf + "}", &document);
    // The closing \par adds no extra paragraph, so the count is exactly 50.
    QCOMPARE(document.blockCount(), 50);
    // Before the read's own change, only the clearing of what was there.
    QVERIFY2(changes.count() <= 3, qPrintable(QString::number(changes.count())));
    // contentsChange carries position, characters removed and characters added. The last one must
    // start at 0 and add the whole document.
    const QList<QVariant> read = changes.last();
    QCOMPARE(read.at(0).toInt(), 0);
    QCOMPARE(read.at(2).toInt(), document.characterCount());
}

// QTEST_MAIN builds a GUI application object, which the images and the text layout in these tests
// use.
QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
