#include "platform/ui/PagePreview.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using parvela::ui::PagePreview;

namespace {
const QSizeF A4(595, 842);
void paintNothing(QPainter &, int) {}

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};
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

    // More pages move or shorten the slider only now and then; the scroll bar is painted again then
    // and only then.
    void theScrollBarIsPaintedWhenItsSliderChanges_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("painted");
        QTest::newRow("the slider gets shorter") << 2 << 3 << true;
        QTest::newRow("the slider at its shortest") << 500 << 600 << false;
    }
    void theScrollBarIsPaintedWhenItsSliderChanges()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, painted);
        PagePreview preview;
        preview.resize(600, 400);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.fitWidth();
        preview.setPages(before, A4, paintNothing);
        PaintCount bar(preview.verticalScrollBar());
        QTRY_VERIFY(bar.count > 0);
        QTest::qWait(50);
        bar.count = 0;
        preview.setPageCount(after);
        QTest::qWait(50);
        QCOMPARE(bar.count > 0, painted);
        // Scrolling moves the slider at any length.
        bar.count = 0;
        preview.setCurrentPage(after / 2);
        QTRY_VERIFY(bar.count > 0);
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
