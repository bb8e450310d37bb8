// The working area: windows as movable tabs, and the background picture centred in it, shrunk
// when it is larger than the area; a dark skin darkens the plain background.
#include "platform/ui/Skin.h"
#include "platform/ui/TabbedMdiArea.h"

#include <QScopeGuard>

#include <QTest>

class TestTabbedMdiArea : public QObject {
    Q_OBJECT
private slots:
    void backgroundPictureIsCentred_data()
    {
        QTest::addColumn<QSize>("areaSize");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QPoint>("outsideFromCentre");
        // A 40x20 picture in the middle of a 400x300 area reaches 20 pixels either side of the
        // centre. So 25 pixels to the right lies outside it, on the white background.
        QTest::newRow("small picture") << QSize(400, 300) << QSize(40, 20) << QPoint(25, 0);
        // The 1000x1000 picture is shrunk to fit the 200x100 area, to about 100x100. It then
        // reaches some 50 pixels either side of the centre, so 95 pixels to the left is outside
        // it.
        QTest::newRow("larger than the area") << QSize(200, 100) << QSize(1000, 1000) << QPoint(-95, 0);
    }

    void backgroundPictureIsCentred()
    {
        QFETCH(QSize, areaSize);
        QFETCH(QSize, pictureSize);
        QFETCH(QPoint, outsideFromCentre);
        parvela::ui::TabbedMdiArea area;
        QCOMPARE(area.viewMode(), QMdiArea::TabbedView);
        QVERIFY(area.tabsMovable());
        area.resize(areaSize);
        QImage picture(pictureSize, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        area.setBackgroundPicture(picture);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // The viewport is grabbed because that is where the background is painted; the area's
        // frame is left out.
        const QImage shown = area.viewport()->grab().toImage();
        const QPoint centre(shown.width() / 2, shown.height() / 2);
        QCOMPARE(QColor(shown.pixel(centre)), QColor(Qt::red));
        QCOMPARE(QColor(shown.pixel(centre + outsideFromCentre)), QColor(Qt::white));
    }

    void darkSkinDarkensTheArea()
    {
        parvela::ui::TabbedMdiArea area;
        area.show();
        // With no skin applied, the plain background is light.
        QVERIFY(area.background().color().lightness() > 200);
        const auto skin = parvela::ui::readSkinFile(qEnvironmentVariable("PARVELA_SOURCE_DIR") + "/data/files/Noche.skinres");
        QVERIFY(skin);
        parvela::ui::applySkin(*skin);
        // The default look is restored on leaving, even when a check below fails.
        const auto unskin = qScopeGuard([] { parvela::ui::clearSkin(); });
        QVERIFY2(area.background().color().lightness() < 60, qPrintable(area.background().color().name()));
        const QImage shown = area.viewport()->grab().toImage();
        // The painted centre must be dark, not only the brush; no picture is set, so the centre
        // shows the plain background.
        QVERIFY(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)).lightness() < 60);
    }
};

QTEST_MAIN(TestTabbedMdiArea)
#include "tst_tabbedmdiarea.moc"
