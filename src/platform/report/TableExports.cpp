/*
 * Writes a prepared report as HTML, semicolon CSV, column-aligned plain text, an XLSX workbook or
 * SpreadsheetML, each built from one TableMatrix of rows and cells made from the report. Every
 * export drives a PageProgressWatch: building the matrix gets its own step, and each row checks
 * goOn with its page. When progress stops, the function returns false and writes nothing. Write
 * errors are raised through failWriting. Cells become spreadsheet numbers only when the report
 * marked them as numbers and their text has the comma-decimal form numberOf accepts.
 */
#include "platform/report/TableExports.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/TableMatrix.h"
#include "platform/system/ScratchFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <xlsxwriter.h>

namespace parvela::report {

namespace {

// The file is replaced as a whole. On failure, the reason from writeFileReplacing is passed to
// failWriting.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QString reason;
    if (!system::writeFileReplacing(path, bytes, &reason))
        failWriting(path, reason);
}

QByteArray inWindowsCodePage(const QString &text)
{
    // If this Qt build has no windows-1252 codec, Latin-1 is used, and characters outside it are
    // lost.
    QStringEncoder encoder("windows-1252");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
}

// The number of a cell that is a number value in the report, as the report printed it ("1.234,56",
// "-12", "3,5"); false for every other cell, digits or not.
bool numberOf(const TableCell &cell, double &value)
{
    // "1.234,56" passes and becomes 1234.56. "-12" becomes -12. "12.34" fails, since a dot must be
    // followed by three digits. A number with both dot groups and extra leading digits, such as
    // "1234.567", fails as well.
    static const QRegularExpression number(QStringLiteral(R"(^-?(\d{1,3}(\.\d{3})+|\d+)(,\d+)?$)"));
    const QString trimmed = cell.text.trimmed();
    if (!cell.number || !number.match(trimmed).hasMatch())
        return false;
    QString plain = trimmed;
    plain.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = plain.toDouble(&ok);
    return ok;
}

// A sheet name spreadsheet programs take: at most 31 characters, none of []:*?/\, no apostrophe or
// space at either end; "Informe" when nothing is left.
QString sheetName(const QString &title)
{
    static const QRegularExpression refused(QStringLiteral(R"([\[\]:*?/\\\x00-\x1f])"));
    static const QRegularExpression ends(QStringLiteral(R"(^['\s]+|['\s]+$)"));
    QString name = title;
    name.remove(refused).remove(ends);
    // Length is counted in code points, so the 31-character cut never splits a surrogate pair.
    // Apostrophes or spaces the cut leaves at the end are trimmed again.
    const std::u32string characters = name.toStdU32String();
    if (characters.size() > 31)
        name = QString::fromStdU32String(characters.substr(0, 31)).remove(ends);
    return name.isEmpty() ? QStringLiteral("Informe") : name;
}

QString htmlEscaped(const QString &text)
{
    // Line breaks in cell text become <br> so they show in the browser.
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}

// The cells of a row laid over every column: the text in its first column, spans remembered.
std::vector<const TableCell *> rowColumns(const TableRow &row, int columns)
{
    std::vector<const TableCell *> out(size_t(columns), nullptr);
    // A cell outside 0..columns-1 is dropped. When two cells start in the same column, the first
    // one wins. Columns where no cell starts stay null.
    for (const TableCell &cell : row.cells)
        if (cell.column >= 0 && cell.column < columns && !out[size_t(cell.column)])
            out[size_t(cell.column)] = &cell;
    return out;
}

} // namespace

bool exportHtml(const PreparedReport &report, const QString &path, const QString &title, const PageProgress &progress)
{
    PageProgressWatch watch(progress);
    const TableMatrix matrix = buildTableMatrix(report, watch.forStep());
    if (watch.stopped())
        return false;
    const int columns = matrix.columnCount();
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                  "<style>table{border-collapse:collapse;font-family:Arial,sans-serif;font-size:10pt}"
                                  "td{padding:1px 3px;vertical-align:top}</style>\n</head>\n<body>\n<table>\n")
                       .arg(htmlEscaped(title));
    for (const TableRow &row : matrix.rows) {
        if (!watch.goOn(row.page, report.pageCount()))
            return false;
        html += QStringLiteral("<tr>");
        const auto cells = rowColumns(row, columns);
        for (int c = 0; c < columns;) {
            const TableCell *cell = cells[size_t(c)];
            if (!cell) {
                html += QStringLiteral("<td></td>");
                ++c;
                continue;
            }
            // A span is cut at the last column. The loop then jumps past every column it covers,
            // so any cell starting inside a span is not written.
            const int span = std::min(cell->span, columns - c);
            const ItemStyle &style = report.style(cell->style);
            QString css;
            if (style.font.bold())
                css += QStringLiteral("font-weight:bold;");
            // Only bold, right or centre alignment, a colour other than black and a fill become
            // CSS. Cells without any of them get no style attribute.
            if (cell->alignment & Qt::AlignRight)
                css += QStringLiteral("text-align:right;");
            else if (cell->alignment & Qt::AlignHCenter)
                css += QStringLiteral("text-align:center;");
            if (style.textColor.isValid() && style.textColor != Qt::black)
                css += QStringLiteral("color:%1;").arg(style.textColor.name());
            if (style.fillColor.isValid())
                css += QStringLiteral("background:%1;").arg(style.fillColor.name());
            html += QStringLiteral("<td%1%2>%3</td>")
                        .arg(span > 1 ? QStringLiteral(" colspan=\"%1\"").arg(span) : QString(),
                             css.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(css), htmlEscaped(cell->text));
            c += span;
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    writeFile(path, html.toUtf8());
    return true;
}

bool exportCsv(const PreparedReport &report, const QString &path, const PageProgress &progress)
{
    PageProgressWatch watch(progress);
    const TableMatrix matrix = buildTableMatrix(report, watch.forStep());
    if (watch.stopped())
        return false;
    const int columns = matrix.columnCount();
    QString text;
    for (const TableRow &row : matrix.rows) {
        if (!watch.goOn(row.page, report.pageCount()))
            return false;
        const auto cells = rowColumns(row, columns);
        QStringList fields;
        for (int c = 0; c < columns; ++c) {
            QString field = cells[size_t(c)] ? cells[size_t(c)]->text : QString();
            // Fields are separated by ';'. A field holding ';', '"' or a line break is quoted,
            // with its quotes doubled, so a"b becomes "a""b". A spanning cell fills its first
            // column, and the columns it covers stay empty.
            if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n'))) {
                field.replace(QLatin1Char('"'), QLatin1String("\"\""));
                field = QLatin1Char('"') + field + QLatin1Char('"');
            }
            fields << field;
        }
        text += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
    }
    writeFile(path, inWindowsCodePage(text));
    return true;
}

bool exportText(const PreparedReport &report, const QString &path, const PageProgress &progress)
{
    PageProgressWatch watch(progress);
    const TableMatrix matrix = buildTableMatrix(report, watch.forStep());
    if (watch.stopped())
        return false;
    // Character positions are measured from the leftmost column edge.
    const double left = matrix.columnEdges.empty() ? 0 : matrix.columnEdges.front();
    constexpr double charWidth = 7;  // pixels of an average character at 10 points
    QString text;
    int page = 0;
    for (const TableRow &row : matrix.rows) {
        if (!watch.goOn(row.page, report.pageCount()))
            return false;
        // A blank line is added whenever the page changes from the previous row's, counting from
        // page 0.
        if (row.page != page) {
            text += QLatin1Char('\n');
            page = row.page;
        }
        QString line;
        for (const TableCell &cell : row.cells) {
            // The column index is clamped to the last edge. A cell's start in pixels is divided by
            // the average character width and rounded: 140 pixels right of the left edge gives
            // column 20.
            const double x = matrix.columnEdges.empty() ? 0 : matrix.columnEdges[size_t(std::min<int>(cell.column, int(matrix.columnEdges.size()) - 1))];
            const int at = int((x - left) / charWidth + 0.5);
            // When the line already reaches past that position, the cell follows after one space
            // instead, so cells never overlap.
            if (line.size() < at)
                line += QString(at - line.size(), QLatin1Char(' '));
            else if (!line.isEmpty())
                line += QLatin1Char(' ');
            QString value = cell.text;
            value.replace(QLatin1Char('\n'), QLatin1Char(' '));
            line += value;
        }
        text += line + QLatin1Char('\n');
    }
    writeFile(path, inWindowsCodePage(text));
    return true;
}

bool exportXlsx(const PreparedReport &report, const QString &path, const QString &title, const PageProgress &progress)
{
    PageProgressWatch watch(progress);
    const TableMatrix matrix = buildTableMatrix(report, watch.forStep());
    if (watch.stopped())
        return false;
    // The workbook is written to a scratch file, which replaces path only through commitWriting
    // once everything has succeeded.
    system::ScratchFile scratch(path);
    checkOpen(scratch, path);
    lxw_workbook *workbook = workbook_new(QFile::encodeName(scratch.path()).constData());
    if (!workbook)
        failWriting(path, QString());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName(title).toUtf8().constData());
    // A name the library refuses falls back to its default sheet name.
    if (!sheet)
        sheet = workbook_add_worksheet(workbook, nullptr);
    if (!sheet) {
        workbook_close(workbook);
        failWriting(path, QString());
    }
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *amount = workbook_add_format(workbook);
    format_set_num_format(amount, "#,##0.00");
    lxw_format *boldAmount = workbook_add_format(workbook);
    format_set_num_format(boldAmount, "#,##0.00");
    format_set_bold(boldAmount);
    // Each column is as wide as its two edges are apart, divided by 7, the same
    // pixels-per-character used by the text export.
    for (size_t c = 0; c + 1 < matrix.columnEdges.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), (matrix.columnEdges[c + 1] - matrix.columnEdges[c]) / 7.0, nullptr);
    // Matrix rows map one to one onto sheet rows, page after page. The loop stops at the first row
    // for which goOn fails.
    for (size_t r = 0; r < matrix.rows.size() && watch.goOn(matrix.rows[r].page, report.pageCount()); ++r) {
        for (const TableCell &cell : matrix.rows[r].cells) {
            const bool isBold = report.style(cell.style).font.bold();
            double number = 0;
            if (numberOf(cell, number)) {
                // Numbers printed with a decimal comma get the two-decimal thousands format. Whole
                // numbers are written without a number format, or bold only.
                const bool decimals = cell.text.contains(QLatin1Char(','));
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(cell.column), number,
                                       decimals ? (isBold ? boldAmount : amount) : (isBold ? bold : nullptr));
            } else {
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(cell.column), cell.text.toUtf8().constData(), isBold ? bold : nullptr);
            }
        }
    }
    // The workbook is closed even when stopped, so the library releases it before the function
    // returns.
    const lxw_error closed = workbook_close(workbook);  // the scratch file goes with its object when stopped
    if (watch.stopped())
        return false;
    if (closed != LXW_NO_ERROR)
        failWriting(path, QString::fromUtf8(lxw_strerror(closed)));
    commitWriting(scratch, path);
    return true;
}

bool exportSpreadsheetXml(const PreparedReport &report, const QString &path, const QString &title, const PageProgress &progress)
{
    PageProgressWatch watch(progress);
    const TableMatrix matrix = buildTableMatrix(report, watch.forStep());
    if (watch.stopped())
        return false;
    auto escaped = [](const QString &text) {
        QString out = text.toHtmlEscaped();
        // Line breaks become character references so they survive inside Data elements.
        out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
        return out;
    };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                                 "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                                 "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                                 "<Styles><Style ss:ID=\"b\"><Font ss:Bold=\"1\"/></Style></Styles>\n"
                                 "<Worksheet ss:Name=\"%1\">\n<Table>\n")
                      .arg(escaped(sheetName(title)));
    for (size_t c = 0; c + 1 < matrix.columnEdges.size(); ++c)
        xml += QStringLiteral("<Column ss:Width=\"%1\"/>\n").arg((matrix.columnEdges[c + 1] - matrix.columnEdges[c]) * 0.75, 0, 'f', 1);
    for (const TableRow &row : matrix.rows) {
        if (!watch.goOn(row.page, report.pageCount()))
            return false;
        xml += QStringLiteral("<Row>");
        for (const TableCell &cell : row.cells) {
            double number = 0;
            const bool numeric = numberOf(cell, number);
            // ss:Index is 1-based, so column 0 becomes 1. A span of 3 becomes MergeAcross 2.
            // Numbers are written with 15 significant digits so the decimal value stays exact.
            xml += QStringLiteral("<Cell ss:Index=\"%1\"%2%3><Data ss:Type=\"%4\">%5</Data></Cell>")
                       .arg(cell.column + 1)
                       .arg(cell.span > 1 ? QStringLiteral(" ss:MergeAcross=\"%1\"").arg(cell.span - 1) : QString(),
                            report.style(cell.style).font.bold() ? QStringLiteral(" ss:StyleID=\"b\"") : QString(),
                            numeric ? QStringLiteral("Number") : QStringLiteral("String"),
                            numeric ? QString::number(number, 'g', 15) : escaped(cell.text));
        }
        xml += QStringLiteral("</Row>\n");
    }
    xml += QStringLiteral("</Table>\n</Worksheet>\n</Workbook>\n");
    writeFile(path, xml.toUtf8());
    return true;
}

} // namespace parvela::report
