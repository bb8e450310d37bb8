// Reading a 10 MB RTF file with pictures against QTextDocument::setHtml of the same content (the
// pictures embedded as data URLs), and writing it against toHtml. Figures are ratios of this run.
#include "platform/rtf/RtfDocument.h"
#include "support/RunFigures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <cstdio>

using namespace parvela;

namespace {

// Pictures is the number of resources registered, p0 to p63; with Paragraphs it sets the spacing
// of pictures to 20000 / 64 = 312 paragraphs, by integer division.
constexpr int Pictures = 64;
constexpr int Paragraphs = 20000;

// Encodes a 200 by 150 image of random pixels, so the compressor finds little to shrink. The seed
// makes each picture the same on every run, and odd seeds give PNG while even ones give JPEG.
QByteArray noisePicture(int seed)
{
    QImage image(200, 150, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    // OR-ing in the top byte makes every pixel opaque, whatever alpha the random word held.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, seed % 2 ? "PNG" : "JPEG");
    return bytes;
}

// Styled paragraphs, a table every 500 paragraphs and pictures spread through the text.
struct Content {
    // Builds one QTextDocument and writes it once as RTF and once as HTML, so both sides of each
    // comparison start from the same content.
    Content()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        QList<QByteArray> pictures;
        for (int i = 0; i < Pictures; ++i) {
            pictures << noisePicture(i);
            // The picture is registered under its name so that insertImage below resolves it. Its
            // bytes are kept for the data URL built at the end.
            document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p%1").arg(i)), pictures.last());
        }
        QTextCharFormat plain;
        plain.setFontFamilies({QStringLiteral("Arial")});
        plain.setFontPointSize(10);
        QTextCharFormat bold = plain;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(Qt::darkRed);
        for (int i = 0; i < Paragraphs; ++i) {
            if (i > 0)
                cursor.insertBlock();
            cursor.insertText(QStringLiteral("Asiento %1 del diario: ").arg(i), bold);
            cursor.insertText(QStringLiteral("cobro de la factura número %1 a cuenta de España, señor Muñoz. ").arg(i * 7), plain);
            // A picture goes in every 312 paragraphs, at i = 0, 312, 624 and so on, named p
            // followed by i / 312.
            if (i % (Paragraphs / Pictures) == 0)
                cursor.insertImage(QStringLiteral("p%1").arg(i / (Paragraphs / Pictures)));
            // Tables land at i = 250, 750, 1250 and so on, 40 in all. Their twelve cells hold 0,
            // 1.5, 3 up to 16.5, in row cell / 4 and column cell % 4.
            if (i % 500 == 250) {
                QTextTable *table = cursor.insertTable(3, 4);
                for (int cell = 0; cell < 12; ++cell)
                    table->cellAt(cell / 4, cell % 4).firstCursorPosition().insertText(QString::number(cell * 1.5), plain);
                // Without leaving the table, the next paragraph's text would go into its last
                // cell. NextBlock moves the cursor to the block after the table.
                cursor = table->lastCursorPosition();
                cursor.movePosition(QTextCursor::NextBlock);
            }
        }
        rtf = rtf::writeRtf(&document);
        html = document.toHtml();
        // Each resource name becomes a data URL whose type matches how noisePicture saved it (odd
        // PNG, even JPEG). The closing quote in the pattern keeps p1 from also matching p10.
        for (int i = 0; i < Pictures; ++i)
            html.replace(QStringLiteral("src=\"p%1\"").arg(i),
                         QStringLiteral("src=\"data:image/%1;base64,%2\"")
                             .arg(i % 2 ? QStringLiteral("png") : QStringLiteral("jpeg"), QString::fromLatin1(pictures[i].toBase64())));
    }
    QByteArray rtf;
    QString html;
};

// The content is built on the first call and shared by all four benchmarks.
const Content &content()
{
    static const Content made;
    return made;
}

void readRtf(benchmark::State &state)
{
    const QByteArray &rtf = content().rtf;
    for (auto _ : state) {
        QTextDocument document;
        rtf::readRtf(rtf, &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    // Megabytes of RTF input, to read beside the HTML figure.
    state.counters["MB"] = rtf.size() / 1e6;
}

void setHtml(benchmark::State &state)
{
    const QString &html = content().html;
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
    // QString size counts UTF-16 units, so this figure is millions of characters, not bytes.
    state.counters["MB"] = html.size() / 1e6;
}

void writeRtf(benchmark::State &state)
{
    // The document is read once, outside the loop, so only writing is timed.
    QTextDocument document;
    rtf::readRtf(content().rtf, &document);
    for (auto _ : state)
        benchmark::DoNotOptimize(rtf::writeRtf(&document).size());
}

void toHtml(benchmark::State &state)
{
    QTextDocument document;
    document.setHtml(content().html);
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toHtml().size());
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's text layout and fonts need a QGuiApplication, so it is created before any content is
    // built.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Building the content here keeps its cost out of the first benchmark's timing.
    content();
    // Each benchmark runs three iterations, timed in wall-clock milliseconds. These names are the
    // ones measuredRatio looks up below.
    for (auto [name, function] : {std::pair{"read_rtf_10mb", &readRtf}, std::pair{"set_html_same_content", &setHtml},
                                  std::pair{"write_rtf", &writeRtf}, std::pair{"to_html", &toHtml}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios measured in this run\n");
    bench::printRatio("reading the RTF with pictures / setHtml of the same content",
                      bench::measuredRatio("read_rtf_10mb", "set_html_same_content"), 2);
    bench::printRatio("writing the RTF / toHtml", bench::measuredRatio("write_rtf", "to_html"), 2);
    benchmark::Shutdown();
    return 0;
}
