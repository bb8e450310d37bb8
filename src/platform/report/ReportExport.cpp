#include "platform/report/ReportExport.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TableExports.h"
#include "platform/report/TemplateXml.h"
#include "platform/text/Translate.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace parvela::report {

QString exportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("pdf");
    case ExportFormat::Jpeg: return QStringLiteral("jpg");
    case ExportFormat::Bmp: return QStringLiteral("bmp");
    case ExportFormat::Html: return QStringLiteral("html");
    case ExportFormat::Csv: return QStringLiteral("csv");
    case ExportFormat::Text: return QStringLiteral("txt");
    case ExportFormat::Xlsx: return QStringLiteral("xlsx");
    case ExportFormat::SpreadsheetXml: return QStringLiteral("xml");
    }
    return QString();
}

QString exportFormatName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("Documento PDF");
    case ExportFormat::Jpeg: return QStringLiteral("Imagen JPEG");
    case ExportFormat::Bmp: return QStringLiteral("Imagen BMP");
    case ExportFormat::Html: return QStringLiteral("Página HTML");
    case ExportFormat::Csv: return QStringLiteral("Archivo CSV");
    case ExportFormat::Text: return QStringLiteral("Texto");
    case ExportFormat::Xlsx: return QStringLiteral("Hoja de cálculo Excel");
    case ExportFormat::SpreadsheetXml: return QStringLiteral("Hoja de cálculo XML");
    }
    return QString();
}

[[noreturn]] void failWriting(const QString &path)
{
    throw ReportError(text::translate(QStringLiteral("No se puede escribir el archivo %1.")).arg(path));
}

namespace {

void exportPdf(const PreparedReport &report, const QString &path, const QString &title)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Parvela"));
    if (!paintPages(report, writer, writer.resolution()))
        failWriting(path);
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        failWriting(path);
}

QStringList exportImages(const PreparedReport &report, const QString &path, const char *format)
{
    QStringList files;
    const QFileInfo info(path);
    const double scale = 150.0 / 96.0;
    for (int i = 0; i < report.pageCount(); ++i) {
        const QString file = report.pageCount() == 1
                                 ? path
                                 : info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(i + 1).arg(info.suffix()));
        const QSizeF size = report.page(i).size * scale;
        QImage image(size.toSize(), QImage::Format_RGB32);
        image.setDotsPerMeterX(int(150 / 0.0254));
        image.setDotsPerMeterY(int(150 / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, report, i, scale);
        painter.end();
        if (!image.save(file, format, 90))
            failWriting(file);
        files << file;
    }
    return files;
}

} // namespace

QStringList exportReport(const PreparedReport &report, ExportFormat format, const QString &path, const QString &title)
{
    switch (format) {
    case ExportFormat::Pdf:
        exportPdf(report, path, title);
        break;
    case ExportFormat::Jpeg:
        return exportImages(report, path, "JPEG");
    case ExportFormat::Bmp:
        return exportImages(report, path, "BMP");
    case ExportFormat::Html:
        exportHtml(report, path, title);
        break;
    case ExportFormat::Csv:
        exportCsv(report, path);
        break;
    case ExportFormat::Text:
        exportText(report, path);
        break;
    case ExportFormat::Xlsx:
        exportXlsx(report, path, title);
        break;
    case ExportFormat::SpreadsheetXml:
        exportSpreadsheetXml(report, path, title);
        break;
    }
    return {path};
}

} // namespace parvela::report
