#pragma once

#include "platform/report/ReportPainter.h"

#include <QString>
#include <QStringList>

namespace parvela::report {

class PreparedReport;

// The export formats, in the order the export menu lists them.
enum class ExportFormat { Pdf, Jpeg, Bmp, Html, Csv, Text, Xlsx, SpreadsheetXml };

constexpr int exportFormatCount = 8;
// The file suffix of a format ("pdf", "jpg", ...), and its name in the export menu (Spanish).
QString exportSuffix(ExportFormat format);
QString exportFormatName(ExportFormat format);

// Writes the report in a format. Images are written one file per page: the given name for a
// report of one page, otherwise "<name>_<page>.<suffix>" from page 1. Returns the files written;
// throws ReportError naming the file when one cannot be written. The progress is called as the
// pages are gone through (the table formats go through them twice: to find the columns, then to
// write the rows); when it stops the export nothing is written (the files keep what they held) and
// the list is empty.
QStringList exportReport(const PreparedReport &report, ExportFormat format, const QString &path, const QString &title = QString(),
                         const PageProgress &progress = {});

} // namespace parvela::report
