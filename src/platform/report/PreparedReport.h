#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace parvela::report {

// The look shared by many items of a prepared report, kept once.
struct ItemStyle {
    QFont font;
    QColor textColor;
    QColor fillColor;   // invalid: no fill
    QColor frameColor;
    float frameWidth = 1;
    qint16 rotation = 0;  // degrees counter-clockwise, for texts
    bool operator==(const ItemStyle &other) const;
};

// One thing drawn on a prepared page, in pixels at 96 per inch from the page's top left corner.
// Texts live in their page's text pool; pictures in the report's picture list.
struct DisplayItem {
    enum Kind : quint8 { Text, Line, Rectangle, Ellipse, Picture, Pie };
    enum Frame : quint8 { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };
    float x = 0, y = 0, width = 0, height = 0;
    // Text items: where the text starts in the pool and its length; pictures: the picture's index;
    // pie slices: start and span in sixteenths of a degree.
    quint32 textStart = 0;
    quint32 textLength = 0;
    quint16 style = 0;
    quint16 alignment = 0;   // Qt::Alignment flags, and Qt::TextWordWrap
    Kind kind = Text;
    quint8 frame = 0;        // Frame bits
    bool number = false;     // text items: the text is a number value as the report formatted it
    QRectF rect() const { return QRectF(x, y, width, height); }
    bool operator==(const DisplayItem &other) const;
};
size_t qHash(const DisplayItem &item, size_t seed = 0);

// A page's display list, kept compact: each item is the shape it shares with the items drawn
// alike (place across, size, look, kind, number or not), its height on the page when that is not
// the one of the item before, and for texts their length; the texts are one UTF-8 pool in
// drawing order.
class PreparedPage {
public:
    QSizeF size;  // pixels at 96 per inch
    int itemCount() const { return m_count; }

private:
    friend class PreparedReport;
    // For each item: its shape's index times two, plus one when a height follows (the 4 bytes of
    // a float), then for a text its length in bytes; numbers in groups of 7 bits, low ones first.
    QByteArray m_items;
    QByteArray m_texts;
    float m_lastY = 0;  // the height of the last item placed (0 before the first)
    int m_count = 0;
};

// The pages a report made: compact display lists that every output draws from. A text may hold
// the total page count as a mark, filled in when it is drawn or exported.
class PreparedReport {
public:
    static constexpr QChar totalPagesMark = QChar(0xE000);

    int pageCount() const { return int(m_pages.size()); }
    const PreparedPage &page(int index) const { return m_pages.at(size_t(index)); }
    // The items of a page in drawing order.
    DisplayItem item(const PreparedPage &page, int index) const;
    std::vector<DisplayItem> items(const PreparedPage &page) const;
    const ItemStyle &style(int index) const { return m_styles.at(size_t(index)); }
    const QImage &picture(int index) const { return m_pictures.at(size_t(index)); }
    // The text of an item, with the total page count filled in.
    QString text(const PreparedPage &page, const DisplayItem &item) const;
    // Every text of the report, in page and drawing order (for finding and for tests).
    QStringList allTexts() const;
    // The next text item holding what (without regard to case) after the item at (page, item),
    // both counting from 0, going on from the first page after the last; false when none holds it.
    bool findText(const QString &what, int &page, int &item) const;
    // The bytes the pages hold (items, shapes, texts, looks and pictures), for measuring.
    qint64 memoryBytes() const;

    void clear();
    PreparedPage &addPage(QSizeF size);
    PreparedPage &lastPage() { return m_pages.back(); }
    quint16 addStyle(const ItemStyle &style);
    quint32 addPicture(const QImage &picture);
    void addText(PreparedPage &page, DisplayItem item, const QString &text);
    void addItem(PreparedPage &page, const DisplayItem &item);
    // Removes the pages from index on (a pass whose pages are not kept).
    void truncate(int pages);

private:
    class ItemReader;
    quint32 shapeOf(DisplayItem item);
    void place(PreparedPage &page, const DisplayItem &item, quint32 textLength);

    std::vector<PreparedPage> m_pages;
    std::vector<DisplayItem> m_shapes;  // items with no height on the page and no text
    QHash<DisplayItem, quint32> m_shapeIndex;
    std::vector<ItemStyle> m_styles;
    std::vector<QImage> m_pictures;
};

} // namespace parvela::report
