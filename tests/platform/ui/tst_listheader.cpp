// The list header: its gradient, colours kept as integers, and what the header shows.
#include "platform/ui/ListHeader.h"

#include <QLabel>
#include <QTest>

using namespace parvela::ui;

class TestListHeader : public QObject {
    Q_OBJECT
private slots:
    void gradient_data();
    void gradient();
    void colorsFromIntegers_data();
    void colorsFromIntegers();
    void showsLogoGradientAndTitle();
};

void TestListHeader::gradient_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::addColumn<int>("x");
    QTest::addColumn<QColor>("expected");

    // Worked values: at x 128 of width 255, black to white gives grey 128. At x 500 of width 1000,
    // green running from 0 to 200 gives 100.
    QTest::newRow("first column") << 255 << QColor(Qt::black) << QColor(Qt::white) << 0 << QColor(0, 0, 0);
    QTest::newRow("middle, rounded") << 255 << QColor(Qt::black) << QColor(Qt::white) << 128 << QColor(128, 128, 128);
    QTest::newRow("last column reaches the end") << 255 << QColor(Qt::black) << QColor(Qt::white) << 255 << QColor(255, 255, 255);
    // A channel may fall as well as rise. Here red runs from 200 down to 0 and reaches 0 at the
    // last column.
    QTest::newRow("falling channel") << 100 << QColor(200, 10, 0) << QColor(0, 10, 200) << 100 << QColor(0, 10, 200);
    QTest::newRow("wide, halfway") << 1000 << QColor(0, 0, 0) << QColor(0, 200, 0) << 500 << QColor(0, 100, 0);
    QTest::newRow("equal colours") << 50 << QColor(10, 20, 30) << QColor(10, 20, 30) << 50 << QColor(10, 20, 30);
}

void TestListHeader::gradient()
{
    QFETCH(int, width);
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    QFETCH(int, x);
    QFETCH(QColor, expected);
    const QImage image = horizontalGradient(width, from, to, 256);
    // The image has width plus one columns, so column x equal to width exists and holds the end
    // colour exactly.
    QCOMPARE(image.width(), width + 1);
    QCOMPARE(QColor(image.pixel(x, 0)), expected);
}

void TestListHeader::colorsFromIntegers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("red is the low byte") << qint64(0x0000FF) << QColor(255, 0, 0);
    QTest::newRow("blue is the third byte") << qint64(0xFF0000) << QColor(0, 0, 255);
    // 12412672 is 0xBD6700: red from the low byte is 0x00, green is 0x67, and blue from the third
    // byte is 0xBD.
    QTest::newRow("mixed") << qint64(12412672) << QColor(0x00, 0x67, 0xBD);
    // This value, as a positive 64-bit number or sign-extended from 32 bits, gives the palette's
    // Button colour rather than a byte split.
    QTest::newRow("system button face") << qint64(0x8000000F) << QColor(1, 2, 3);
    QTest::newRow("system button face, negative") << qint64(qint32(0x8000000F)) << QColor(1, 2, 3);
}

void TestListHeader::colorsFromIntegers()
{
    QFETCH(qint64, value);
    QFETCH(QColor, expected);
    QPalette palette;
    // A distinct Button colour shows that the palette was consulted.
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    QCOMPARE(colorFromColorRef(value, palette), expected);
}

void TestListHeader::showsLogoGradientAndTitle()
{
    QPixmap logo(40, 30);
    logo.fill(QColor(0, 255, 0));
    ListHeaderLook look;
    look.logo = logo;
    look.gradientFrom = QColor(255, 0, 0);
    look.gradientTo = QColor(0, 0, 255);
    look.fontName = QStringLiteral("DejaVu Sans");
    look.fontSize = 14;
    look.bold = true;
    look.textColor = QColor(255, 255, 0);
    look.textLeft = 60;
    look.textTop = 12;
    look.height = 64;

    ListHeader header;
    header.resize(300, 80);
    header.applyLook(look);
    header.setTitle(QStringLiteral("Conceptos habituales"));
    // The look's height of 64 overrides the earlier resize to 80.
    QCOMPARE(header.height(), 64);
    QCOMPARE(header.titleLabel()->pos(), QPoint(60, 12));
    QCOMPARE(header.titleLabel()->font().pointSize(), 14);
    QVERIFY(header.titleLabel()->font().bold());
    QCOMPARE(header.titleLabel()->palette().color(QPalette::WindowText), QColor(255, 255, 0));

    header.titleLabel()->hide();   // the picture under the title
    const QImage shot = header.grab().toImage();
    // The point (10,10) lies inside the 40 by 30 logo drawn at the top left.
    QCOMPARE(QColor(shot.pixel(10, 10)), QColor(0, 255, 0));
    // Column 40 is just right of the logo, on the bottom row, and shows the gradient's starting
    // red.
    QCOMPARE(QColor(shot.pixel(40, 63)), QColor(255, 0, 0));
    // The rightmost column shows close to the end blue.
    QCOMPARE(QColor(shot.pixel(299, 0)).blue() > 250, true);
    QCOMPARE(QColor(shot.pixel(299, 0)).red() < 5, true);

    look.height = 0;   // an empty setting: no header at all
    header.applyLook(look);
    // A look height of 0 gives the header no height at all.
    QCOMPARE(header.height(), 0);
}

QTEST_MAIN(TestListHeader)
#include "tst_listheader.moc"
