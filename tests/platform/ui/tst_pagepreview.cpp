#include "platform/ui/PagePreview.h"

#include <QSignalSpy>
#include <QTest>

using parvela::ui::PagePreview;

namespace {
const QSizeF A4(595, 842);
void paintNothing(QPainter &, int) {}
} // namespace

class TestPagePreview : public QObject {
    Q_OBJECT
private slots:
    // A report still being prepared: more pages arrive while a page further down is in view.
    void growingPagesKeepThePlaceInView()
    {
        PagePreview preview;
        preview.resize(600, 400);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setPages(3, A4, paintNothing);
        QSignalSpy changed(&preview, &PagePreview::currentPageChanged);
        preview.setCurrentPage(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toInt(), 2);
        preview.setPages(10, A4, paintNothing);
        QCOMPARE(preview.currentPage(), 2);
        QCOMPARE(changed.count(), 1);
        preview.setCurrentPage(9);
        QCOMPARE(preview.currentPage(), 9);
    }

    // Pages that arrive below the view cost no painting; one that arrives in view is painted.
    void pagesArrivingOutOfViewAreNotPainted()
    {
        PagePreview preview;
        preview.resize(600, 400);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setZoom(100);
        int painted = 0;
        preview.setPages(0, A4, [&](QPainter &, int) { ++painted; });
        preview.setPageCount(1);
        QTRY_VERIFY(painted > 0);
        const int afterFirst = painted;
        for (int pages = 2; pages <= 20; ++pages)
            preview.setPageCount(pages);
        QTest::qWait(50);
        QCOMPARE(painted, afterFirst);
        QCOMPARE(preview.pageCount(), 20);
        preview.setCurrentPage(19);
        QCOMPARE(preview.currentPage(), 19);
    }

    // Fitting the width holds when the view is resized, until a zoom is chosen.
    void fittingHoldsUntilAZoomIsSet()
    {
        PagePreview preview;
        preview.resize(600, 400);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setPages(2, A4, paintNothing);
        preview.fitWidth();
        const int narrow = preview.zoom();
        preview.resize(900, 400);
        QVERIFY(preview.zoom() > narrow);
        preview.setZoom(100);
        preview.resize(600, 400);
        QCOMPARE(preview.zoom(), 100);
    }
};

QTEST_MAIN(TestPagePreview)
#include "tst_pagepreview.moc"
