/*
 * Gives the delegate's shown text, alignment and value through overridable methods, and draws each
 * cell from them. Free helpers align plain cells and style amount cells. A negative amount's red
 * is chosen by contrast ratio against the cell's background, using relative luminance.
 */
#include "platform/ui/ShownCellDelegate.h"

#include <QColor>
#include <cmath>

namespace parvela::ui {

namespace {

// The least contrast between a negative amount's red and its cell's background.
const double MinimumRedContrast = 3.0;

double relativeLuminance(const QColor &colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Turns a 0..255 sRGB channel into linear light before weighting.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The ratio runs from 1 for equal colours to 21 for white on black: (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blended(const QColor &from, const QColor &to, double share)
{
    const auto mix = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

} // namespace

// Decided by the variant's stored type, so a text holding "12" is not numeric.
bool isNumericValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString ShownCellDelegate::cellText(const QModelIndex &index, const QLocale &locale) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    return value.isNull() ? QString() : displayText(value, locale);
}

Qt::Alignment ShownCellDelegate::cellAlignment(const QModelIndex &index) const
{
    return plainCellAlignment(index);
}

Qt::Alignment plainCellAlignment(const QModelIndex &index)
{
    const QVariant aligned = index.data(Qt::TextAlignmentRole);
    if (aligned.isValid())
        return Qt::Alignment(aligned.toInt());
    // The numeric test reads the edit value, not the shown text.
    return (isNumericValue(index.data(Qt::EditRole)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant ShownCellDelegate::cellValue(const QModelIndex &index) const
{
    return index.data(Qt::EditRole);
}

void ShownCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Replaced by cellText so that an override changes what is drawn as well as what is printed.
    // HasDisplay is needed for the style to draw the text.
    option->text = cellText(index, option->locale);
    if (!option->text.isEmpty())
        option->features |= QStyleOptionViewItem::HasDisplay;
    option->displayAlignment = cellAlignment(index);
}

QColor readableRed(const QColor &background)
{
    const QColor red(Qt::red);
    if (contrast(red, background) >= MinimumRedContrast)
        return red;
    // Lighter on a dark background, darker on a light one; always still a red.
    const QColor toward = contrast(Qt::white, background) > contrast(Qt::black, background) ? QColor(Qt::white)
                                                                                         : QColor(Qt::black);
    QColor shade = red;
    // Blends 10% more toward the chosen extreme each step, at most 80%, returning the first shade
    // that passes, else the 80% blend. On grey #808080 (luminance about 0.22), red scores about
    // 1.0, and black outscores white, so red darkens.
    for (int step = 1; step <= 8 && contrast(shade, background) < MinimumRedContrast; ++step)
        shade = blended(red, toward, step / 10.0);
    return shade;
}

void styleAmountCell(QStyleOptionViewItem *option, bool negative)
{
    option->features &= ~QStyleOptionViewItem::WrapText;
    if (!negative)
        return;
    // A cell's own background brush takes precedence over the palette's base colour.
    const QColor background = option->backgroundBrush.style() != Qt::NoBrush ? option->backgroundBrush.color()
                                                                             : option->palette.color(QPalette::Base);
    option->palette.setColor(QPalette::Text, readableRed(background));
    // Selected cells get their own red, read against the highlight colour.
    option->palette.setColor(QPalette::HighlightedText, readableRed(option->palette.color(QPalette::Highlight)));
}

} // namespace parvela::ui
