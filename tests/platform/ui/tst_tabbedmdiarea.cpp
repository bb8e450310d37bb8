// The working area: windows as movable tabs, and the background picture centred in it.
#include "platform/ui/TabbedMdiArea.h"

#include <QTest>

class TestTabbedMdiArea : public QObject {
    Q_OBJECT
private slots:
    void backgroundPictureIsCentred()
    {
        parvela::ui::TabbedMdiArea area;
        QCOMPARE(area.viewMode(), QMdiArea::TabbedView);
        QVERIFY(area.tabsMovable());
        area.resize(400, 300);
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        area.setBackgroundPicture(picture);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const QImage shown = area.viewport()->grab().toImage();
        const QPoint centre(shown.width() / 2, shown.height() / 2);
        QCOMPARE(QColor(shown.pixel(centre)), QColor(Qt::red));
        QCOMPARE(QColor(shown.pixel(centre + QPoint(25, 0))), QColor(Qt::white));
        QCOMPARE(QColor(shown.pixel(5, 5)), QColor(Qt::white));
    }

    void largePictureIsShrunkToFit()
    {
        parvela::ui::TabbedMdiArea area;
        area.resize(200, 100);
        QImage picture(1000, 1000, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        area.setBackgroundPicture(picture);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const QImage shown = area.viewport()->grab().toImage();
        QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::blue));
        QCOMPARE(QColor(shown.pixel(2, shown.height() / 2)), QColor(Qt::white));
    }
};

QTEST_MAIN(TestTabbedMdiArea)
#include "tst_tabbedmdiarea.moc"
