// The working area: windows as movable tabs, and the background picture centred in it, shrunk
// when it is larger than the area.
#include "platform/ui/TabbedMdiArea.h"

#include <QTest>

class TestTabbedMdiArea : public QObject {
    Q_OBJECT
private slots:
    void backgroundPictureIsCentred_data()
    {
        QTest::addColumn<QSize>("areaSize");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QPoint>("outsideFromCentre");
        QTest::newRow("small picture") << QSize(400, 300) << QSize(40, 20) << QPoint(25, 0);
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
        const QImage shown = area.viewport()->grab().toImage();
        const QPoint centre(shown.width() / 2, shown.height() / 2);
        QCOMPARE(QColor(shown.pixel(centre)), QColor(Qt::red));
        QCOMPARE(QColor(shown.pixel(centre + outsideFromCentre)), QColor(Qt::white));
    }
};

QTEST_MAIN(TestTabbedMdiArea)
#include "tst_tabbedmdiarea.moc"
