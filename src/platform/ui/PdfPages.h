#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <map>

class QPdfDocument;

namespace parvela::ui {

class PagePreview;

// The pages of a PDF file shown in a page preview: each page drawn from the file at the size it is
// shown at, the last few drawings kept so that scrolling does not draw them again.
class PdfPages : public QObject {
    Q_OBJECT
public:
    explicit PdfPages(QObject *parent = nullptr);
    ~PdfPages() override;

    // Reads the file; false when it is missing or is no PDF the reader can show.
    bool load(const QString &path);
    int pageCount() const;
    // The preview shows the file's pages, all at the size of the first (pixels at 96 per inch).
    void showIn(PagePreview &preview);

private:
    const QImage &drawing(int page, const QSize &pixels);

    QPdfDocument *m_document;
    std::map<int, QImage> m_drawings;  // by page
};

} // namespace parvela::ui
