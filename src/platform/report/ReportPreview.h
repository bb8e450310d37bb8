#pragma once

#include <QScrollArea>

namespace parvela::report {

class PreparedReport;
class PageCanvas;

// Shows one prepared page at a time at a zoom factor, or fitted to the whole page or its width.
// The report may still be growing: refresh() after pages were added.
class ReportPreview : public QScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Factor, WholePage, PageWidth };

    explicit ReportPreview(QWidget *parent = nullptr);

    void setReport(const PreparedReport *report);
    void refresh();

    // Pages count from 1; a number outside the report is brought inside it.
    int pageNumber() const { return m_page; }
    int pageCount() const;
    void setPageNumber(int page);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);

    // Marks an area of a page (report pixels), shows that page and scrolls the area into view;
    // an empty area takes the mark away.
    void setHighlight(int page, const QRectF &area);
    QRectF highlight() const;

signals:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPage();

    const PreparedReport *m_report = nullptr;
    PageCanvas *m_canvas;
    int m_page = 1;
    double m_zoom = 1;
    ZoomMode m_mode = ZoomMode::PageWidth;
};

} // namespace parvela::report
