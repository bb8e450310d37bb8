#pragma once

#include "platform/report/ReportPainter.h"

#include <QString>

namespace parvela::system {
class ScratchFile;
}

namespace parvela::report {

class PreparedReport;

// The table formats, all laid out by the shared matrix step; each writes a scratch file that takes
// the target's place only when complete, and throws ReportError naming the file when it cannot be
// written (the target then keeps what it held). The progress is called for each page as the matrix
// is made and again as its rows are written; false (nothing written) when it stopped the export.
bool exportHtml(const PreparedReport &report, const QString &path, const QString &title, const PageProgress &progress = {});
// Fields separated by ";", in Windows-1252, as spreadsheets of that system read them.
bool exportCsv(const PreparedReport &report, const QString &path, const PageProgress &progress = {});
// The texts at their columns, in Windows-1252 like the comma-separated file.
bool exportText(const PreparedReport &report, const QString &path, const PageProgress &progress = {});
// The spreadsheets hold as numbers only the texts that are number values in the report; the others,
// digits or not, stay texts. The title names the sheet.
bool exportXlsx(const PreparedReport &report, const QString &path, const QString &title, const PageProgress &progress = {});
bool exportSpreadsheetXml(const PreparedReport &report, const QString &path, const QString &title,
                          const PageProgress &progress = {});

// Throws the ReportError of a file that cannot be written, with the reason.
[[noreturn]] void failWriting(const QString &path, const QString &reason);
// Throw the ReportError of a scratch file that could not be made, or not be put in its target's place.
void checkOpen(const system::ScratchFile &file, const QString &path);
void commitWriting(system::ScratchFile &file, const QString &path);

} // namespace parvela::report
