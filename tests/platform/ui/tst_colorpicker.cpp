// The colour picker: its shades, captions and system colours as tables, and the picker's signals.
#include "platform/ui/ColorPalette.h"
#include "platform/ui/ColorPicker.h"

#include <QSignalSpy>
#include <QTest>

using namespace parvela::ui;

class TestColorPicker : public QObject {
    Q_OBJECT
private slots:
    void shadeRows_data();
    void shadeRows();
    void captions();
    void systemColoursResolveBeforeShading();
    void signals_();
    void themesFillTheGallery();
};

void TestColorPicker::shadeRows_data()
{
    // Colours are plain quint32 values with red in the low byte, as the captions and signals tests
    // show.
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QList<quint32>>("shades");
    // Black lightens from mid grey to nearly white, white darkens from light grey to nearly black.
    QTest::newRow("black") << quint32(0) << QList<quint32>{0x808080, 0xA6A6A6, 0xC0C0C0, 0xD9D9D9, 0xF3F3F3};
    QTest::newRow("white") << quint32(0xFFFFFF) << QList<quint32>{0xE5E5E5, 0xBFBFBF, 0x7F7F7F, 0x3F3F3F, 0x191919};
    QTest::newRow("middle") << quint32(0x808080)
                            << QList<quint32>{0x9A9A9A, 0xB3B3B3, 0xCDCDCD, 0x606060, 0x404040};
}

// shadeKinds chooses which shade kinds apply from the colour's brightness, and shade makes each
// one from the base colour.
void TestColorPicker::shadeRows()
{
    QFETCH(quint32, color);
    QFETCH(QList<quint32>, shades);
    const auto kinds = colors::shadeKinds(colors::brightness(color));
    QList<quint32> made;
    for (int kind : kinds)
        made.append(colors::shade(color, kind));
    QCOMPARE(made, shades);
    // Checks the band edges on both sides: 19 falls with 0, 20 with 229, and 230 with 255, so the
    // choice changes at 20 and at 230.
    QCOMPARE(colors::shadeKinds(19), colors::shadeKinds(0));
    QCOMPARE(colors::shadeKinds(20), colors::shadeKinds(229));
    QCOMPARE(colors::shadeKinds(230), colors::shadeKinds(255));
}

void TestColorPicker::captions()
{
    // A colour with no name is captioned as '$' followed by six hex digits of the stored value, as
    // it is stored.
    QCOMPARE(colors::caption(0x0000C0), QStringLiteral("$0000C0")); // #C00000, blue first
    // 0x0000FF, red in the low byte, has a name of its own.
    QCOMPARE(colors::caption(0x0000FF), QStringLiteral("red"));
    // A system colour constant is captioned by its name, not by its raw value.
    QCOMPARE(colors::caption(colors::SystemWindowText), QStringLiteral("windowtext"));
}

void TestColorPicker::systemColoursResolveBeforeShading()
{
    QPalette palette;
    // Text is set to red, so the test shows resolve reading the palette rather than any fixed
    // colour.
    palette.setColor(QPalette::Text, Qt::red);
    // The palette's red comes back in stored order, with red in the low byte: 0x0000FF.
    QCOMPARE(colors::resolve(colors::SystemWindowText, palette), quint32(0x0000FF));
    QCOMPARE(colors::toQColor(colors::SystemWindowText, palette), QColor(Qt::red));
    // An ordinary colour value passes through resolve unchanged.
    QCOMPARE(colors::resolve(0x123456, palette), quint32(0x123456));
}

void TestColorPicker::signals_()
{
    ColorPicker picker;
    QSignalSpy changed(&picker, &ColorPicker::colorChanged);
    QSignalSpy picked(&picker, &ColorPicker::colorPicked);
    picker.setColor(0x0080FF);
    // Setting the same colour again emits no second colorChanged.
    picker.setColor(0x0080FF);
    QCOMPARE(changed.count(), 1);
    // 0x0080FF comes out as red 0xFF, green 0x80, blue 0x00, so the low byte is red.
    QCOMPARE(picker.currentColor(), QColor(0xFF, 0x80, 0x00));
    // A swatch picked is applied, also when it is the current colour; the owner gets the colour
    // as shown, never a system colour's raw value.
    QToolButton *text = picker.swatches(QStringLiteral("theme")).at(1);
    text->click();
    text->click();
    // Each click emits colorPicked, even when the colour picked is already current.
    QCOMPARE(picked.count(), 2);
    // The emitted colour is the resolved palette colour, not the system constant.
    QCOMPARE(picked.last().first().value<QColor>(), picker.palette().color(QPalette::Text));
}

void TestColorPicker::themesFillTheGallery()
{
    ColorPicker picker;
    QCOMPARE(picker.swatches(QStringLiteral("theme")).size(), 10);
    QCOMPARE(picker.swatches(QStringLiteral("shades")).size(), 50);
    QCOMPARE(picker.swatches(QStringLiteral("standard")).size(), 10);
    // A new picker starts with no custom swatches.
    QCOMPARE(picker.swatches(QStringLiteral("custom")).size(), 0);
    picker.applyTheme(1);
    // Each swatch keeps its raw colour value in the colorValue property, and applyTheme replaces
    // the theme swatches' values.
    QCOMPARE(picker.swatches(QStringLiteral("theme")).at(2)->property("colorValue").toUInt(), quint32(0x7D491F));
}

QTEST_MAIN(TestColorPicker)
#include "tst_colorpicker.moc"
