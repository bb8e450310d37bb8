// Charts drawn from their series data: bars, lines and pies become plain display items, so every
// output (screen, printer, PDF, images, tables) shows them alike.
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportLayout.h"
#include "platform/script/DataSetAdapter.h"
#include "platform/script/DelphiFormat.h"

#include <QFontMetricsF>

#include <cmath>

namespace parvela::report {

namespace {

// How a series is drawn: bars side by side per category, lines through the slot centres, or a pie.
enum class SeriesKind { Bar, Line, Pie };

// labels and values are filled in pairs, one of each per dataset record.
struct Series {
    SeriesKind kind = SeriesKind::Bar;
    QString title;
    QStringList labels;
    std::vector<double> values;
};

// Colours are picked by series index for bars and lines, or by slice index for a pie, repeating
// after eight.
const QColor palette[] = {QColor(0x3A, 0x7C, 0xC2), QColor(0xD9, 0x53, 0x4F), QColor(0x5C, 0xB8, 0x5C),
                          QColor(0xF0, 0xAD, 0x4E), QColor(0x8E, 0x6C, 0xC0), QColor(0x46, 0xB8, 0xDA),
                          QColor(0x99, 0x99, 0x99), QColor(0xC7, 0x8C, 0x5A)};

// The series kind from our own attribute, else from the class names inside the chart's stream.
SeriesKind kindOf(const TemplateNode &series, const QByteArray &chartStream, int index)
{
    // The attribute wins over the stream: any non-empty value other than line or pie means Bar.
    const QString kind = series.attr(QStringLiteral("SeriesKind")).toLower();
    if (kind == QLatin1String("line"))
        return SeriesKind::Line;
    if (kind == QLatin1String("pie"))
        return SeriesKind::Pie;
    if (!kind.isEmpty())
        return SeriesKind::Bar;
    int found = -1;
    // Each "Series" in the raw stream counts as one series class name only when a 'T' precedes it
    // within 12 bytes. The index-th such name decides, matching on Pie, then Line or Area. Matches
    // without a nearby 'T' are not counted, and a stream with too few matches gives Bar.
    for (qsizetype at = 0; (at = chartStream.indexOf("Series", at)) >= 0; ++at) {
        const qsizetype start = chartStream.lastIndexOf('T', at);
        if (start < 0 || at - start > 12)
            continue;
        const QByteArray name = chartStream.mid(start, at - start + 6);
        if (++found == index) {
            if (name.contains("Pie"))
                return SeriesKind::Pie;
            if (name.contains("Line") || name.contains("Area"))
                return SeriesKind::Line;
            return SeriesKind::Bar;
        }
    }
    return SeriesKind::Bar;
}

// A rounded step for about five ticks up to max.
double tickStep(double range)
{
    // A range of zero or less gives 1, so the axis still spans one step and yOf divides by a
    // non-zero span.
    if (range <= 0)
        return 1;
    // For example, a range of 730 gives rough 146 and power 100; 146 is above 1 × 100 but not
    // above 2 × 100, so the step is 200.
    const double rough = range / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (rough <= factor * power)
            return factor * power;
    return 10 * power;
}

// How the category names under a bar or line chart fit their slots: on one line, wrapped onto a
// few lines, or turned a quarter to read upwards (cut with an ellipsis only past half the
// chart's height). Nothing is cut at the ends of a line.
struct CategoryLabels {
    double height = 16;
    bool turned = false;
    int alignment = Qt::AlignHCenter | Qt::AlignTop;
};

// slot - 4 leaves 2 pixels free at each side of a category slot.
CategoryLabels fitCategoryLabels(const QStringList &labels, const QFontMetricsF &metrics, double slot, double chartHeight)
{
    constexpr int maxLines = 3;
    CategoryLabels fit;
    double widest = 0;
    double wrappedHeight = 0;
    bool wraps = true;
    for (const QString &label : labels) {
        widest = std::max(widest, metrics.horizontalAdvance(label));
        for (const QString &word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            wraps = wraps && metrics.horizontalAdvance(word) <= slot - 4;
        wrappedHeight = std::max(wrappedHeight, metrics.boundingRect(QRectF(0, 0, slot - 4, 1e4), Qt::TextWordWrap, label).height());
    }
    if (widest <= slot - 4)
        return fit;
    // Up to three lines, with 1 pixel of slack for rounding in the measured height.
    if (wraps && wrappedHeight <= maxLines * metrics.lineSpacing() + 1) {
        fit.height = std::ceil(wrappedHeight) + 4;
        fit.alignment = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        return fit;
    }
    fit.turned = true;
    fit.height = std::min(std::ceil(widest) + 6, std::floor(chartHeight / 2));
    fit.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return fit;
}

} // namespace

void LayoutRun::emitChart(const ViewDef &view, QRectF rect)
{
    // The chart's hex attribute decoded to bytes; here it is only searched by kindOf.
    const QByteArray stream = QByteArray::fromHex(view.node->attr(QStringLiteral("Chart")).toLatin1());
    std::vector<Series> series;
    int index = 0;
    // Only children named SeriesData (in any case) are series, and index counts only those,
    // matching kindOf's count in the stream.
    for (const TemplateNode &child : view.node->children) {
        if (child.name.compare(QLatin1String("SeriesData"), Qt::CaseInsensitive) != 0)
            continue;
        Series s;
        s.kind = kindOf(child, stream, index);
        // Without a Title, a series is named by its position counting from 1.
        s.title = child.attr(QStringLiteral("Title"), QStringLiteral("%1").arg(index + 1));
        // DataSetName is tried first, then DataSet. A series without a dataset keeps no values but
        // still gets a legend entry.
        script::DataSetAdapter *data = dataSet(child.attr(QStringLiteral("DataSetName"), child.attr(QStringLiteral("DataSet"))));
        if (data) {
            if (!data->isActive())
                data->open();
            // Walks every record from the first, leaving the dataset at its end; an empty or null
            // Y value counts as 0.
            for (data->first(); !data->eof(); data->next()) {
                s.labels << evaluate(child.attr(QStringLiteral("XSource"))).toString();
                const script::Value y = evaluate(child.attr(QStringLiteral("YSource")));
                s.values.push_back(y.isEmptyOrNull() ? 0.0 : y.toDouble());
            }
        }
        series.push_back(std::move(s));
        ++index;
    }
    PreparedPage &page = m_out.lastPage();
    ItemStyle textStyle;
    textStyle.font = QFont(QStringLiteral("Arial"));
    textStyle.font.setPointSizeF(7);
    textStyle.textColor = Qt::black;
    textStyle.frameColor = QColor(0x80, 0x80, 0x80);
    // addStyle returns an existing equal style, so charts drawn again reuse the same indices.
    const quint16 text = m_out.addStyle(textStyle);
    auto place = [&](DisplayItem::Kind kind, QRectF r, quint16 style) {
        DisplayItem item;
        item.kind = kind;
        item.x = float(r.x());
        item.y = float(r.y());
        item.width = float(r.width());
        item.height = float(r.height());
        item.style = style;
        return item;
    };
    auto label = [&](QRectF r, const QString &value, int alignment) {
        DisplayItem item = place(DisplayItem::Text, r, text);
        item.alignment = quint16(alignment);
        m_out.addText(page, item, value);
    };
    auto fill = [&](const QColor &color) {
        ItemStyle style = textStyle;
        style.fillColor = color;
        style.frameColor = color.darker(130);
        return m_out.addStyle(style);
    };
    if (series.empty())
        return;

    // The legend along the top.
    const double legendHeight = 14;
    double x = rect.left() + 4;
    // The legend is drawn only when the first series is not a pie. Each entry takes a fixed 120
    // pixels, so many series can run past the chart's right edge.
    for (size_t i = 0; i < series.size() && series[0].kind != SeriesKind::Pie; ++i) {
        m_out.addItem(page, place(DisplayItem::Rectangle, QRectF(x, rect.top() + 3, 8, 8), fill(palette[i % 8])));
        label(QRectF(x + 10, rect.top(), 110, legendHeight), series[i].title, Qt::AlignLeft | Qt::AlignVCenter);
        x += 120;
    }

    // A pie draws only the first series; any other series are not shown.
    if (series[0].kind == SeriesKind::Pie) {
        const Series &s = series[0];
        double total = 0;
        for (double v : s.values)
            total += std::max(0.0, v);
        const double side = std::min(rect.width() * 0.55, rect.height() - 8);
        const QRectF circle(rect.left() + 4, rect.top() + (rect.height() - side) / 2, side, side);
        // Angles are in sixteenths of a degree, starting at 90 degrees (the top). Spans are
        // negative to run clockwise. For example, values 1 and 3 give a total of 4: the first span
        // is -1440 (a quarter turn) and the second slice starts at 0.
        double start = 90 * 16;
        for (size_t i = 0; i < s.values.size() && total > 0; ++i) {
            const double span = -std::max(0.0, s.values[i]) / total * 360 * 16;
            DisplayItem slice = place(DisplayItem::Pie, circle, fill(palette[i % 8]));
            // Passing through qint32 stores a negative angle as its two's-complement bits in the
            // unsigned fields.
            slice.textStart = quint32(qint32(std::lround(start)));
            slice.textLength = quint32(qint32(std::lround(span)));
            m_out.addItem(page, slice);
            start += span;
            const double legendY = rect.top() + 4 + double(i) * 12;
            // Legend rows are 12 pixels apart. Rows that would pass the bottom are left out, but
            // their slices are still drawn.
            if (legendY + 12 > rect.bottom())
                continue;
            m_out.addItem(page, place(DisplayItem::Rectangle, QRectF(circle.right() + 10, legendY + 2, 8, 8), fill(palette[i % 8])));
            label(QRectF(circle.right() + 22, legendY, rect.right() - circle.right() - 24, 12),
                  QStringLiteral("%1 (%2)").arg(s.labels.value(int(i)), script::formatFloat(QStringLiteral("#,##0.00"), s.values[i])),
                  Qt::AlignLeft | Qt::AlignVCenter);
        }
        return;
    }

    // Axes with rounded ticks; categories from the first series.
    double low = 0, high = 0;
    for (const Series &s : series)
        for (double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    const double step = tickStep(high - low);
    low = std::floor(low / step) * step;
    // Keeps high above low; when every value is 0, the step is 1 and the axis runs from 0 to 1.
    high = std::max(low + step, std::ceil(high / step) * step);
    const QStringList &categoryNames = series[0].labels;
    // 60 pixels on the left for the tick labels and 6 on the right.
    const double plotWidth = rect.width() - 66;
    const QFontMetricsF metrics(textStyle.font, &m_measure);
    // The max with 1 avoids dividing by zero when the first series has no categories.
    const CategoryLabels fit = fitCategoryLabels(categoryNames, metrics, plotWidth / std::max<qsizetype>(1, categoryNames.size()), rect.height());
    const QRectF plot(rect.left() + 60, rect.top() + legendHeight + 6, plotWidth, rect.height() - legendHeight - 10 - fit.height);
    auto yOf = [&](double v) { return plot.bottom() - (v - low) / (high - low) * plot.height(); };
    ItemStyle axisStyle = textStyle;
    axisStyle.frameColor = QColor(0xC8, 0xC8, 0xC8);
    const quint16 axis = m_out.addStyle(axisStyle);
    // Half a step of slack keeps floating-point error from dropping the top tick. For example, 0
    // to 800 in steps of 200 gives five ticks.
    for (double v = low; v <= high + step / 2; v += step) {
        const double y = yOf(v);
        m_out.addItem(page, place(DisplayItem::Line, QRectF(plot.left() - 3, y, plot.width() + 3, 0), axis));
        label(QRectF(rect.left(), y - 6, 55, 12), script::formatFloat(QStringLiteral("#,##0"), v), Qt::AlignRight | Qt::AlignVCenter);
    }
    m_out.addItem(page, place(DisplayItem::Line, QRectF(plot.left(), plot.top(), 0, plot.height()), axis));
    // Categories come from the first series. Another series with fewer values stops early, and any
    // extra values are not drawn.
    const int categories = int(series[0].labels.size());
    if (categories == 0)
        return;
    const double slot = plot.width() / categories;
    int bars = 0;
    for (const Series &s : series)
        bars += s.kind == SeriesKind::Bar ? 1 : 0;
    int barIndex = 0;
    for (size_t si = 0; si < series.size(); ++si) {
        const Series &s = series[si];
        const quint16 style = fill(palette[si % 8]);
        QPointF previous;
        for (int c = 0; c < categories && c < int(s.values.size()); ++c) {
            const double v = s.values[size_t(c)];
            if (s.kind == SeriesKind::Bar) {
                if (v == 0)
                    continue;
                // Bar series share 80% of the slot side by side, and barIndex counts only bar
                // series, so line series take no place. For example, a slot of 100 with two bar
                // series gives width 40 at offsets 10 and 50.
                const double width = slot * 0.8 / std::max(1, bars);
                const double left = plot.left() + c * slot + slot * 0.1 + barIndex * width;
                // The rectangle runs from the higher of the value and the zero line, with the
                // distance between them as its height, so negative bars hang below zero.
                const double top = yOf(std::max(v, 0.0));
                m_out.addItem(page, place(DisplayItem::Rectangle, QRectF(left, top, width, std::abs(yOf(v) - yOf(0))), style));
            } else {
                const QPointF point(plot.left() + (c + 0.5) * slot, yOf(v));
                if (c > 0)
                    m_out.addItem(page, place(DisplayItem::Line, QRectF(previous, point), style));
                m_out.addItem(page, place(DisplayItem::Ellipse, QRectF(point.x() - 2, point.y() - 2, 4, 4), style));
                previous = point;
            }
        }
        if (s.kind == SeriesKind::Bar)
            ++barIndex;
    }
    ItemStyle turnedStyle = textStyle;
    turnedStyle.rotation = 90;
    // The turned style is added even when the labels are not turned.
    const quint16 turned = m_out.addStyle(turnedStyle);
    for (int c = 0; c < categories; ++c) {
        const QRectF box(plot.left() + c * slot, plot.bottom() + 2, slot, fit.height);
        if (!fit.turned) {
            label(box, categoryNames.at(c), fit.alignment);
            continue;
        }
        DisplayItem item = place(DisplayItem::Text, box, turned);
        item.alignment = quint16(fit.alignment);
        // A turned label reads along the box's height, so it is elided to that height less the
        // 6-pixel margin.
        m_out.addText(page, item, metrics.elidedText(categoryNames.at(c), Qt::ElideRight, fit.height - 6));
    }
}

} // namespace parvela::report
