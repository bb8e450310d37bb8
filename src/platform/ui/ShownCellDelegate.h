#pragma once

#include <QStyledItemDelegate>

namespace parvela::ui {

// A grid delegate that says what each of its cells shows: the text, its alignment and the value
// behind it. The cell is drawn from these, and printing and exporting the grid read them, so a
// printed or exported list holds what the screen shows, cell for cell.
class ShownCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text the cell shows: its display value as displayText writes it; empty for a null.
    virtual QString cellText(const QModelIndex &index, const QLocale &locale) const;
    // How that text lies in the cell (plainCellAlignment unless the column has its own).
    virtual Qt::Alignment cellAlignment(const QModelIndex &index) const;
    // The value behind the text (exports write numbers and dates as such); null when none.
    virtual QVariant cellValue(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// Whether a cell's value is a number (of any width) rather than a text, a date or a blob.
bool isNumericValue(const QVariant &value);

// Where a plain cell puts its text: the model's alignment, else right for numbers and left for the rest.
Qt::Alignment plainCellAlignment(const QModelIndex &index);

// The style of an amount's cell: on one line, and in a red that reads on the cell's background
// when the amount is below zero.
void styleAmountCell(QStyleOptionViewItem *option, bool negative);
// Red, or the nearest shade of it that stands out from the background.
QColor readableRed(const QColor &background);

} // namespace parvela::ui
