#pragma once

#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace parvela::ui {

// Anything laid out on numbered pages that can paint any one of them alone and print them all:
// what the print preview window shows.
class PagedDocument {
public:
    virtual ~PagedDocument() = default;

    virtual int pageCount() const = 0;
    // The whole page in points.
    virtual QSizeF pageSize() const = 0;
    // Paints one page (from 0) with the painter's coordinates in points from the page's corner.
    virtual void paintPage(QPainter &painter, int page) const = 0;
    // Prints every page on the device; throws system::ShownFailure when the device cannot be painted.
    virtual void print(QPagedPaintDevice *device) const = 0;

    virtual QPageLayout pageLayout() const = 0;
    // Lays the pages out again on another paper, orientation or margins.
    virtual void setPageLayout(const QPageLayout &layout) = 0;
};

} // namespace parvela::ui

namespace parvela::ui {

// Writes every page of the document to a PDF file with the title, through a scratch file that
// replaces the file only when complete; throws system::ShownFailure when the file cannot be written
// (an earlier file then stays as it was).
void writePdf(const PagedDocument &document, const QString &path, const QString &title);

} // namespace parvela::ui
