/*
 * Maps each export format to its suffix and menu name, and writes a prepared report in that
 * format. PDF and images are drawn here with the page painter, while the table and text formats go
 * to their own writers. Every file here is written through a scratch file that replaces its target
 * only on commit, so a failed or stopped export leaves existing files as they were. Write failures
 * become a ReportError that names the path and carries the file's error text.
 */
#include "platform/report/ReportExport.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TableExports.h"
#include "platform/report/TemplateXml.h"
#include "platform/system/ScratchFile.h"
#include "platform/text/Translate.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <vector>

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
    // Reached only for a value outside the enum, which gets an empty suffix.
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

// Every open or commit failure in this file ends here, as a ReportError built from the path and
// the reason.
[[noreturn]] void failWriting(const QString &path, const QString &reason)
{
    throw ReportError(system::cannotWriteMessage(path, reason));
}

void checkOpen(const system::ScratchFile &file, const QString &path)
{
    if (!file.isOpen())
        failWriting(path, file.errorString());
}

void commitWriting(system::ScratchFile &file, const QString &path)
{
    if (!file.commit())
        failWriting(path, file.errorString());
}

namespace {

// Draws all pages into one PDF at 600 dots per inch. The writer lives in its own block, so it is
// destroyed before the stop check and the commit.
QStringList exportPdf(const PreparedReport &report, const QString &path, const QString &title, const PageProgress &progress)
{
    system::ScratchFile file(path);
    checkOpen(file, path);
    PageProgressWatch watched(progress);
    {
        QPdfWriter writer(file.device());
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Parvela"));
        if (!paintPages(report, writer, writer.resolution(), 0, -1, watched.forStep()))
            failWriting(path, file.device()->errorString());
    }
    if (watched.stopped())
        return {};  // the scratch file goes with its object
    commitWriting(file, path);
    return {path};
}

// Each page is drawn into a scratch file; the files take the names of the earlier ones only once the
// last is written, so a failure leaves every earlier file as it was.
QStringList exportImages(const PreparedReport &report, const QString &path, const char *format, const PageProgress &progress)
{
    QStringList names;
    std::vector<std::unique_ptr<system::ScratchFile>> files;
    const QFileInfo info(path);
    // Pages are measured at 96 per inch, and this scale turns them into 150 dots per inch. For
    // example, a page 794 px wide becomes an image about 1240 px wide.
    const double scale = 150.0 / 96.0;
    PageProgressWatch watched(progress);
    for (int i = 0; i < report.pageCount(); ++i) {
        if (!watched.goOn(i, report.pageCount()))
            return {};  // the scratch files go with their objects
        // A one-page report keeps the given path. Otherwise page 3 of out/sales.jpg is written as
        // out/sales_3.jpg.
        const QString name = report.pageCount() == 1
                                 ? path
                                 : info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(i + 1).arg(info.suffix()));
        const QSizeF size = report.page(i).size * scale;
        QImage image(size.toSize(), QImage::Format_RGB32);
        // 150 dots per inch expressed per metre is 150 / 0.0254, about 5905; it is stored in the
        // image as its print resolution.
        image.setDotsPerMeterX(int(150 / 0.0254));
        image.setDotsPerMeterY(int(150 / 0.0254));
        // The image is filled white first, because a freshly made RGB32 image has undefined
        // contents.
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, report, i, scale);
        painter.end();
        auto file = std::make_unique<system::ScratchFile>(name);
        checkOpen(*file, name);
        image.save(file->device(), format, 90);   // a failed save shows in the commit
        files.push_back(std::move(file));
        names << name;
    }
    // Every file is verified before any is committed, so a save that failed on any page stops the
    // export before a single target is replaced.
    for (size_t i = 0; i < files.size(); ++i)
        if (!files[i]->verify())
            failWriting(names[qsizetype(i)], files[i]->errorString());
    for (size_t i = 0; i < files.size(); ++i)
        commitWriting(*files[i], names[qsizetype(i)]);
    return names;
}

// The table and text writers answer with a flag: true gives the one path, and false gives the
// empty list that a stopped export returns.
QStringList writtenTo(const QString &path, bool written)
{
    return written ? QStringList{path} : QStringList();
}

} // namespace

QStringList exportReport(const PreparedReport &report, ExportFormat format, const QString &path, const QString &title,
                         const PageProgress &progress)
{
    // An empty report is refused before any file is opened, so nothing gets replaced.
    if (report.pageCount() == 0)
        throw ReportError(text::translate(QStringLiteral("El informe no tiene páginas que exportar.")));
    switch (format) {
    case ExportFormat::Pdf:
        return exportPdf(report, path, title, progress);
    case ExportFormat::Jpeg:
        return exportImages(report, path, "JPEG", progress);
    case ExportFormat::Bmp:
        return exportImages(report, path, "BMP", progress);
    case ExportFormat::Html:
        return writtenTo(path, exportHtml(report, path, title, progress));
    case ExportFormat::Csv:
        return writtenTo(path, exportCsv(report, path, progress));
    case ExportFormat::Text:
        return writtenTo(path, exportText(report, path, progress));
    case ExportFormat::Xlsx:
        return writtenTo(path, exportXlsx(report, path, title, progress));
    case ExportFormat::SpreadsheetXml:
        return writtenTo(path, exportSpreadsheetXml(report, path, title, progress));
    }
    return {};
}

} // namespace parvela::report
