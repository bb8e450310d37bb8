#pragma once

#include "platform/ui/PagedDocument.h"

#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <qnamespace.h>

class QAbstractItemView;
class QPainter;
class QPagedPaintDevice;

namespace parvela::ui {

// Prints a grid as it shows: its visible columns in their order with their widths and captions,
// every row in the view's order written in the column's display format and alignment. Each page
// carries the title with the date and time it was printed, the column captions and its number;
// a grid wider than the page goes on over as many pages as it needs, side by side, leaving out
// the pages whose columns are empty on every row. Pages are
// laid out by arithmetic alone (every row is one line high), so any page is painted on its own
// without touching the rows of the others.
class GridPrinter : public PagedDocument {
public:
    GridPrinter(const QAbstractItemView *view, const QString &title);

    // Landscape Letter with margins of 12.7 mm unless set otherwise.
    void setPageLayout(const QPageLayout &layout) override;
    QPageLayout pageLayout() const override { return m_layout; }
    QSizeF pageSize() const override;
    int pageCount() const override;
    // Columns that share a page across; a wide grid has several.
    int columnBandCount() const { return int(m_bands.size()); }
    int rowsPerPage() const { return m_rowsPerPage; }

    void paintPage(QPainter &painter, int page) const override;
    void print(QPagedPaintDevice *device) const override;

    // The time printed on the pages; the moment the printer was made unless set.
    void setPrintedAt(const QDateTime &when) { m_printedAt = when; }

private:
    struct Column {
        int logical = 0;
        QString caption;
        qreal width = 0;   // points
    };
    void readColumns();
    void layOut();
    int rowCount() const;
    bool holdsData(const QList<Column> &band) const;
    QRectF gridArea() const;
    void paintTitle(QPainter &painter, int page) const;
    void paintCaptions(QPainter &painter, const QList<Column> &band, qreal top) const;
    void paintRows(QPainter &painter, const QList<Column> &band, int firstRow, qreal top) const;

    QPointer<const QAbstractItemView> m_view;
    QString m_title;
    QPageLayout m_layout;
    QDateTime m_printedAt;
    QList<Column> m_columns;
    QList<QList<Column>> m_bands;
    int m_rowsPerPage = 1;
};

} // namespace parvela::ui
