/*
 * readGrid snapshots a view into a GridTable, taking its visible columns in on-screen order, and
 * writeGrid hands that table to one of four writers. Every writer opens a ScratchFile for the
 * path, writes through it and commits it last; a failure to open, build or commit throws a
 * ShownFailure through cannotWrite. The text, HTML and XML writers use only the shown texts, while
 * the spreadsheet writer uses the values to pick number or date cells and falls back to the texts.
 */
#include "platform/ui/GridExport.h"

#include "platform/system/ScratchFile.h"
#include "platform/system/ShownFailure.h"
#include "platform/text/ShortDate.h"
#include "platform/text/Translate.h"
#include "platform/ui/GridCells.h"
#include "platform/ui/ShownCellDelegate.h"

#include <QAbstractItemView>
#include <QFile>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QXmlStreamWriter>
#include <stdexcept>
#include <xlsxwriter.h>

namespace parvela::ui {

namespace {

// Marked noreturn so its callers need nothing after calling it; the path is passed into the
// failure as well as into its message.
[[noreturn]] void cannotWrite(const QString &path, const QString &reason)
{
    throw system::ShownFailure(system::cannotWriteMessage(path, reason), {}, path);
}

void commit(system::ScratchFile &file, const QString &path)
{
    if (!file.commit())
        cannotWrite(path, file.errorString());
}

void checkOpen(const system::ScratchFile &file, const QString &path)
{
    if (!file.isOpen())
        cannotWrite(path, file.errorString());
}

// Every field is quoted and inner quotes are doubled, so a"b becomes "a""b".
QString csvField(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void writeText(const GridTable &table, const QString &path)
{
    system::ScratchFile file(path);
    checkOpen(file, path);
    const auto line = [&](const QStringList &fields) {
        QStringList quoted;
        for (const QString &field : fields)
            quoted << csvField(field);
        // Each record ends in CR LF and is written as UTF-8; the caption row comes first.
        file.device()->write((quoted.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8());
    };
    line(table.captions);
    for (const QStringList &row : table.texts)
        line(row);
    commit(file, path);
}

void writeHtml(const GridTable &table, const QString &path)
{
    system::ScratchFile file(path);
    checkOpen(file, path);
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title></title></head>\n<body>\n"
                                  "<table border=\"1\" cellspacing=\"0\">\n<tr>");
    for (const QString &caption : table.captions)
        html += QStringLiteral("<th>") + caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (const QStringList &row : table.texts) {
        html += QStringLiteral("<tr>");
        for (const QString &text : row)
            html += QStringLiteral("<td>") + text.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    file.device()->write(html.toUtf8());
    commit(file, path);
}

void writeXml(const GridTable &table, const QString &path)
{
    system::ScratchFile file(path);
    checkOpen(file, path);
    QXmlStreamWriter xml(file.device());
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Grid"));
    for (const QStringList &row : table.texts) {
        xml.writeStartElement(QStringLiteral("Row"));
        for (qsizetype c = 0; c < row.size(); ++c) {
            xml.writeStartElement(QStringLiteral("Cell"));
            // value returns an empty string when a row has more cells than there are captions.
            xml.writeAttribute(QStringLiteral("column"), table.captions.value(c));
            xml.writeCharacters(row[c]);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    commit(file, path);
}

// The program's short date form as a spreadsheet number format ("dd/MM/yyyy" gives "dd/mm/yyyy").
QByteArray spreadsheetDateFormat()
{
    return text::shortDateFormat(QLocale()).replace(QLatin1Char('M'), QLatin1Char('m')).toUtf8();
}

lxw_datetime spreadsheetDateTime(const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    // Milliseconds go into the seconds field: 10:30:15.250 gives 15.25 seconds.
    return lxw_datetime{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second() + time.msec() / 1000.0};
}

// Dates as date cells in the short date form, with the time when the grid shows one.
struct DateFormats {
    explicit DateFormats(lxw_workbook *workbook)
        : date(workbook_add_format(workbook)), dateTime(workbook_add_format(workbook))
    {
        const QByteArray dateFormat = spreadsheetDateFormat();
        format_set_num_format(date, dateFormat.constData());
        // The date-time format adds hours and minutes only, so seconds are not shown.
        format_set_num_format(dateTime, (dateFormat + " hh:mm").constData());
    }
    void write(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QDateTime &when) const
    {
        lxw_datetime cell = spreadsheetDateTime(when);
        // A value at exactly 00:00 is written with the date-only format, so a date-time at
        // midnight shows as a plain date.
        worksheet_write_datetime(sheet, row, col, &cell, when.time() == QTime(0, 0) ? date : dateTime);
    }
    lxw_format *date;
    lxw_format *dateTime;
};

bool isDate(const QVariant &value)
{
    // Only real date types count; a date held as text goes out as text.
    return (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) && value.toDateTime().isValid();
}

void writeSpreadsheet(const GridTable &table, const QString &path)
{
    system::ScratchFile file(path);
    checkOpen(file, path);
    // The workbook is built at the scratch file's path and written there by workbook_close, before
    // commit; a null workbook fails with no reason given.
    lxw_workbook *workbook = workbook_new(QFile::encodeName(file.path()).constData());
    if (!workbook)
        cannotWrite(path, QString());
    // A null name gives the library's default sheet name.
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    const DateFormats dates(workbook);
    // Captions fill row 0 in bold, so table row r lands on sheet row r + 1.
    for (qsizetype c = 0; c < table.captions.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), table.captions[c].toUtf8().constData(), bold);
    for (qsizetype r = 0; r < table.values.size(); ++r) {
        for (qsizetype c = 0; c < table.values[r].size(); ++c) {
            const QVariant &value = table.values[r][c];
            const auto row = lxw_row_t(r + 1);
            const auto col = lxw_col_t(c);
            // A null value leaves the cell empty even when the row has shown text for it.
            if (value.isNull())
                continue;
            // Numbers are tested before dates; anything else is written as its shown text.
            if (isNumericValue(value))
                worksheet_write_number(sheet, row, col, value.toDouble(), nullptr);
            else if (isDate(value))
                dates.write(sheet, row, col, value.toDateTime());
            else
                worksheet_write_string(sheet, row, col, table.texts[r][c].toUtf8().constData(), nullptr);
        }
    }
    // workbook_close writes the file and frees the workbook; its error code becomes the failure's
    // reason through lxw_strerror.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        cannotWrite(path, QString::fromUtf8(lxw_strerror(closed)));
    commit(file, path);
}

} // namespace

GridTable readGrid(const QAbstractItemView *view)
{
    GridTable table;
    const QAbstractItemModel *model = view->model();
    // A view without a model gives a table with no captions and no rows.
    if (!model)
        return table;
    // Rows are fetched first so that rowCount below covers every row, not only the slice loaded so
    // far.
    fetchAllRows(model);
    const QHeaderView *header = columnHeader(view);
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        // c is a visual position that the header maps to the logical column, so columns come in
        // the order shown and hidden sections are skipped; without a header the model's order is
        // kept.
        const int logical = header ? header->logicalIndex(c) : c;
        if (header && header->isSectionHidden(logical))
            continue;
        columns << logical;
        table.captions << model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QVariantList values;
        QStringList texts;
        // values and texts each get one entry per kept column, so both stay aligned with captions.
        for (int c : std::as_const(columns)) {
            const QModelIndex index = model->index(r, c);
            values << shownValue(view, index);
            texts << shownText(view, index);
        }
        table.values << values;
        table.texts << texts;
    }
    return table;
}

QString gridExportExtension(GridExportFormat format)
{
    switch (format) {
    case GridExportFormat::Spreadsheet: return QStringLiteral("xlsx");
    case GridExportFormat::Html: return QStringLiteral("html");
    case GridExportFormat::Text: return QStringLiteral("txt");
    case GridExportFormat::Xml: return QStringLiteral("xml");
    }
    // Reached only for a value outside the enum, giving an empty extension.
    return {};
}

void writeGrid(const GridTable &table, const QString &path, GridExportFormat format)
{
    switch (format) {
    case GridExportFormat::Spreadsheet: writeSpreadsheet(table, path); break;
    case GridExportFormat::Html: writeHtml(table, path); break;
    case GridExportFormat::Text: writeText(table, path); break;
    case GridExportFormat::Xml: writeXml(table, path); break;
    }
}

} // namespace parvela::ui
