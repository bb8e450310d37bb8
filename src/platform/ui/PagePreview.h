#pragma once

#include <QAbstractScrollArea>
#include <QRectF>
#include <QSizeF>
#include <functional>

class QPainter;

namespace parvela::ui {

// Pages one under the other, at a zoom in whole percents. It is given how many pages there are,
// their size in points and a function that paints one page (with coordinates in points from the
// page's corner); it asks for the pages in view only, each time they are drawn, and keeps none.
// The pages may be set again with more of them (a report still being prepared); the place in view
// and the zoom stay.
class PagePreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    using PagePainter = std::function<void(QPainter &painter, int page)>;

    static constexpr int MinimumZoom = 10;
    static constexpr int MaximumZoom = 500;

    explicit PagePreview(QWidget *parent = nullptr);

    void setPages(int pageCount, const QSizeF &pageSize, PagePainter painter);
    // More pages of the same kind arrived (the painter already paints them): the scroll range
    // grows, and the view is repainted only when one of them shows in it.
    void setPageCount(int pageCount);
    int pageCount() const { return m_pageCount; }

    int zoom() const { return m_zoom; }
    void setZoom(int percent);   // kept within MinimumZoom..MaximumZoom
    void zoomIn() { setZoom(m_zoom + 10); }
    void zoomOut() { setZoom(m_zoom - 10); }
    // The zoom at which a whole page, or the page's width, fits the view; it keeps fitting when the
    // view is resized or the pages are set, until a zoom is set.
    void fitPage();
    void fitWidth();

    // The page at the top of the view (from 0); setting it scrolls there.
    int currentPage() const;
    void setCurrentPage(int page);
    void nextPage() { setCurrentPage(currentPage() + 1); }
    void priorPage() { setCurrentPage(currentPage() - 1); }
    // Shows that page and scrolls an area of it (points from its corner) into view.
    void showArea(int page, const QRectF &area);

    // How many times a page has been painted since the pages were set (to check the painting).
    int paintedPageCount() const { return m_painted; }

signals:
    void zoomChanged(int percent);
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Fit { None, Page, Width };

    QSizeF pagePixels() const;
    void applyZoom(int percent);
    void applyFit();
    void noteCurrentPage();
    qreal pagePitch() const;
    void updateScrollRange();

    int m_pageCount = 0;
    QSizeF m_pageSize;
    PagePainter m_painter;
    int m_zoom = 100;
    int m_painted = 0;
    Fit m_fit = Fit::None;
    int m_shownPage = 0;
};

} // namespace parvela::ui
