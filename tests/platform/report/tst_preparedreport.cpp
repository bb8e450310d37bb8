// Prepared pages keep their items packed: what is put on a page is what is read back, item by
// item, whatever the texts' lengths, the number of shapes and the heights.
#include "platform/report/PreparedReport.h"

#include <QTest>

using namespace parvela::report;

namespace {

struct Placed {
    DisplayItem item;
    QString text;  // text items only
};

// Builds a text item with a fixed height of 18. The text itself goes to addText in fill, and fill
// also works out textStart and textLength.
DisplayItem textItem(float x, float y, float width, quint16 style = 0, bool number = false)
{
    DisplayItem item;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = 18;
    item.style = style;
    item.number = number;
    return item;
}

// The two numbers go into textStart and textLength, the fields a text item uses to place its text.
// A shape must get them back unchanged even though they mean something else for it.
DisplayItem shapeItem(DisplayItem::Kind kind, float y, quint32 first, quint32 second)
{
    DisplayItem item;
    item.kind = kind;
    item.x = 5;
    item.y = y;
    item.width = item.height = 40;
    item.textStart = first;  // a picture's index, a slice's start
    item.textLength = second;
    // Every shape carries frame bits, so the frame must also come back as it was put.
    item.frame = DisplayItem::FrameLeft | DisplayItem::FrameBottom;
    return item;
}

// Puts the items on a new page and returns them as the page should give them back.
std::vector<Placed> fill(PreparedReport &report, std::vector<Placed> items)
{
    // 794 by 1123 is A4 at 96 pixels per inch: 210 mm × 96 / 25.4 ≈ 794 and 297 mm × 96 / 25.4 ≈
    // 1123.
    PreparedPage &page = report.addPage(QSizeF(794, 1123));
    // Offsets restart at zero on each page. A text's expected start is the sum of the UTF-8 byte
    // lengths of the earlier texts on the same page.
    quint32 textStart = 0;
    for (Placed &placed : items) {
        if (placed.item.kind == DisplayItem::Text) {
            report.addText(page, placed.item, placed.text);
            placed.item.textStart = textStart;
            // Lengths count UTF-8 bytes, not characters. "01/02/2024" is 10 bytes, so the next
            // text starts at 10. "Año nuevo, café y té" has 20 characters but 23 bytes. An empty
            // text has length 0 and leaves the offset where it was.
            placed.item.textLength = quint32(placed.text.toUtf8().size());
            textStart += placed.item.textLength;
        } else {
            // Shapes go in as they were built, so their expected form is exactly what was passed.
            report.addItem(page, placed.item);
        }
    }
    // The vector was taken by value and now holds the expected items. The caller's vector is
    // untouched.
    return items;
}

} // namespace

// Lets QTest keep the vector in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(std::vector<Placed>)

class TestPreparedReport : public QObject {
    Q_OBJECT
private slots:
    void pagesGiveBackWhatWasPut_data()
    {
        QTest::addColumn<std::vector<Placed>>("items");
        QTest::newRow("a row of texts at one height, then another")
            << std::vector<Placed>{{textItem(0, 10, 100), QStringLiteral("01/02/2024")},
                                   {textItem(100, 10, 300), QStringLiteral("Año nuevo, café y té")},
                                   {textItem(400, 10, 80, 1, true), QStringLiteral("1.234,56")},
                                   {textItem(0, 28.5f, 100), QStringLiteral("02/02/2024")},
                                   {textItem(100, 28.5f, 300), QString()},
                                   {textItem(400, 28.5f, 80, 1, true), QStringLiteral("-0,01")}};
        // The third item sits above the second, so the packing must not rely on heights only
        // rising.
        QTest::newRow("first item at the top, a height going back up")
            << std::vector<Placed>{{textItem(0, 0, 50), QStringLiteral("arriba")},
                                   {textItem(0, 500, 50), QStringLiteral("abajo")},
                                   {textItem(0, 0.25f, 50), QStringLiteral("otra vez arriba")}};
        // Lengths on both sides of 127 and 128, and 20000 euro signs, which make 60000 UTF-8
        // bytes.
        QTest::newRow("texts of every length")
            << std::vector<Placed>{{textItem(0, 1, 700), QString(127, QLatin1Char('a'))},
                                   {textItem(0, 2, 700), QString(128, QLatin1Char('b'))},
                                   {textItem(0, 3, 700), QString(20000, QChar(0x20AC))},
                                   {textItem(0, 4, 700), QStringLiteral("fin")}};
        QTest::newRow("pictures, lines, slices and a text without text")
            << std::vector<Placed>{{shapeItem(DisplayItem::Picture, 50, 3, 0), {}},
                                   {shapeItem(DisplayItem::Pie, 50, 90 * 16, 270 * 16), {}},
                                   {shapeItem(DisplayItem::Line, 90, 0, 0), {}},
                                   {textItem(0, 90, 10), QStringLiteral("x")},
                                   {shapeItem(DisplayItem::Rectangle, 90, 0, 0), {}},
                                   {textItem(0, 120, 10), QStringLiteral("y")}};
        // Items alike but for whether they print a number keep their own mark (exports write
        // numbers as numbers).
        QTest::newRow("a number and a text in the same place")
            << std::vector<Placed>{{textItem(400, 10, 80, 1, false), QStringLiteral("—")},
                                   {textItem(400, 30, 80, 1, true), QStringLiteral("12,00")},
                                   {textItem(400, 50, 80, 1, false), QStringLiteral("n/d")}};
        // 20000 items, with x cycling up to 699, heights 0 to 499 (i / 40) and widths up to 20000.
        // Counts and positions go well past what one byte holds.
        std::vector<Placed> many;
        for (int i = 0; i < 20000; ++i)
            many.push_back({textItem(float(i % 700), float(i / 40), float(1 + i)), QString::number(i)});
        QTest::newRow("more shapes than one byte counts") << many;
    }

    void pagesGiveBackWhatWasPut()
    {
        QFETCH(std::vector<Placed>, items);
        PreparedReport report;
        // Page 0 gets one item first, so the page under check is not the first one in the report.
        // Offsets that leaked between pages would show. Page 0's own item is checked again at the
        // end.
        fill(report, {{textItem(0, 7, 10), QStringLiteral("página anterior")}});
        const std::vector<Placed> expected = fill(report, items);
        const PreparedPage &page = report.page(1);
        QCOMPARE(page.itemCount(), int(expected.size()));
        const std::vector<DisplayItem> read = report.items(page);
        QCOMPARE(read.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            QVERIFY2(read[i] == expected[i].item, qPrintable(QStringLiteral("item %1").arg(i)));
            // The number mark is compared on its own as well, so a mismatch there is reported by
            // name.
            QCOMPARE(read[i].number, expected[i].item.number);
            QCOMPARE(report.text(page, read[i]), expected[i].text);
        }
        const int last = int(expected.size()) - 1;
        // Random access by index, at the last item and at one in the middle, must agree with the
        // full read.
        QVERIFY(report.item(page, last) == expected.back().item);
        QVERIFY(report.item(page, last / 2) == expected[size_t(last / 2)].item);
        QCOMPARE(report.page(0).itemCount(), 1);
        QCOMPARE(report.text(report.page(0), report.item(report.page(0), 0)), QStringLiteral("página anterior"));
    }

    void findingGoesOnFromTheItemFound()
    {
        PreparedReport report;
        // Page 0 holds "luz" at item 2, after a line at item 1. Page 1 holds "Luz de enero" at
        // item 0.
        fill(report, {{textItem(0, 10, 100), QStringLiteral("Alquiler")}, {shapeItem(DisplayItem::Line, 10, 0, 0), {}},
                      {textItem(0, 30, 100), QStringLiteral("luz")}});
        fill(report, {{textItem(0, 10, 100), QStringLiteral("Luz de enero")}});
        // page and item are both read and written. The search goes on after the given item, so -1
        // starts at page 0's first item.
        int page = 0, item = -1;
        // Matching ignores case. After the last match the search goes round to page 0 again.
        // "Alquiler" and the line never match.
        const std::vector<std::pair<int, int>> found{{0, 2}, {1, 0}, {0, 2}};
        for (const auto &[expectedPage, expectedItem] : found) {
            QVERIFY(report.findText(QStringLiteral("LUZ"), page, item));
            QCOMPARE(page, expectedPage);
            QCOMPARE(item, expectedItem);
        }
        QVERIFY(!report.findText(QStringLiteral("agua"), page, item));
    }

    void aClearedReportHoldsNothing()
    {
        PreparedReport report;
        // Fifty one-item pages, so clear has real storage to drop.
        for (int i = 0; i < 50; ++i)
            fill(report, {{textItem(0, 10, float(i)), QStringLiteral("página %1").arg(i)}});
        QVERIFY(report.memoryBytes() > 0);
        report.clear();
        QCOMPARE(report.pageCount(), 0);
        QCOMPARE(report.memoryBytes(), 0);
    }
};

QTEST_MAIN(TestPreparedReport)
#include "tst_preparedreport.moc"
