#pragma once

#include <QString>

namespace parvela::report {

class PreparedReport;

// The table formats, all laid out by the shared matrix step; each throws ReportError naming the
// file when it cannot be written.
void exportHtml(const PreparedReport &report, const QString &path, const QString &title);
// Fields separated by ";", in Windows-1252, as spreadsheets of that system read them.
void exportCsv(const PreparedReport &report, const QString &path);
void exportText(const PreparedReport &report, const QString &path);
void exportXlsx(const PreparedReport &report, const QString &path, const QString &title);
void exportSpreadsheetXml(const PreparedReport &report, const QString &path, const QString &title);

// Throws the ReportError of a file that cannot be written.
[[noreturn]] void failWriting(const QString &path);

} // namespace parvela::report
