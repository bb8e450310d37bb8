#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemView;

namespace parvela::ui {

enum class GridExportFormat { Spreadsheet, Html, Text, Xml };

// The content of a grid as it is exported: the captions of its visible columns and, for every row,
// the value and the shown text of each of those cells.
struct GridTable {
    QStringList captions;
    QList<QVariantList> values;
    QList<QStringList> texts;
};
GridTable readGrid(const QAbstractItemView *view);

// The file extension of each format ("xlsx", "html", "txt", "xml").
QString gridExportExtension(GridExportFormat format);

// Writes the table to the file in the format: an .xlsx workbook (numbers as numbers, dates as date
// cells in the short date form), an HTML
// table, comma-separated text with every field quoted, or XML. Throws system::ShownFailure when the
// file cannot be written.
void writeGrid(const GridTable &table, const QString &path, GridExportFormat format);

} // namespace parvela::ui
