// Signing a 20 MB PDF against the tightest honest way to read and hash the same file: the openssl
// command's SHA-256 digest of it. Both read the whole file and hash nearly all of it; signing
// also writes the signed copy and makes the CMS signature.
#include "platform/pdf/SignPdf.h"
#include "support/RunFigures.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using namespace parvela;

namespace {

// At least this many bytes: writeBigPdf sizes its page count so the file reaches it.
constexpr qint64 TargetSize = 20 * 1024 * 1024;
constexpr int Iterations = 20;

// The directory is declared before the paths so it exists when their initializers call filePath,
// since members are built in declaration order.
struct Fixture {
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("big.pdf"));
    QString signedPdf = dir.filePath(QStringLiteral("big-signed.pdf"));
    QString certificate = dir.filePath(QStringLiteral("signer.pem"));
};
// Set by main before any benchmark runs; the benchmark functions take only the state, so they
// reach the files through it.
Fixture *g_fixture = nullptr;

// Pages of noise pictures, which compress badly.
void writeNoisePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    QImage noise(1024, 1024, QImage::Format_RGB32);
    for (int page = 0; page < pages; ++page) {
        // A QPdfWriter starts on its first page, so a new page is begun only between pages.
        if (page > 0)
            writer.newPage();
        // Fresh random pixels for each page keep any two pictures from being alike, so the file
        // cannot shrink them.
        for (int y = 0; y < noise.height(); ++y)
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)), noise.width());
        painter.drawImage(QRectF(0, 0, writer.width(), writer.width()), noise);
        painter.drawText(QPointF(100, writer.height() - 200), QStringLiteral("Página %1").arg(page + 1));
    }
}

// A PDF of at least 20 MB: one page tells how many are needed.
void writeBigPdf(const QString &path)
{
    writeNoisePdf(path, 1);
    // One page's size sets the count, kept at least 1 so an empty file cannot divide by zero; at 3
    // MiB a page, 20 MiB / 3 MiB gives 6, plus 1 makes 7 pages, about 21 MiB.
    const qint64 perPage = qMax<qint64>(QFileInfo(path).size(), 1);
    writeNoisePdf(path, int(TargetSize / perPage) + 1);
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // True only when the process ends within 120 s, normally, with exit code 0; a timeout or a
    // crash gives false.
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void digestReference(benchmark::State &state)
{
    for (auto _ : state) {
        if (!run(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), g_fixture->pdf}))
            state.SkipWithError("openssl dgst failed");
    }
}

void signing(benchmark::State &state)
{
    // Built once; each iteration signs the same input and overwrites the same signed copy.
    pdf::PdfSigningRequest request;
    request.certificateFile = g_fixture->certificate;
    request.reason = QStringLiteral("Prueba");
    for (auto _ : state) {
        const QString error = pdf::SignPdf(g_fixture->pdf, g_fixture->signedPdf, request);
        if (!error.isEmpty())
            state.SkipWithError(error.toUtf8().constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Fixture fixture;
    g_fixture = &fixture;
    writeBigPdf(fixture.pdf);
    const QString key = fixture.dir.filePath(QStringLiteral("key.pem"));
    const QString certificate = fixture.dir.filePath(QStringLiteral("certificate.pem"));
    // A self-signed certificate valid one day, with its key written unencrypted because of -nodes.
    if (!run(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                         certificate, "-days", "1", "-subj", "/CN=Parvela bench"})) {
        std::fprintf(stderr, "openssl could not make the certificate\n");
        return 1;
    }
    // The signer file holds the certificate followed by the key in one PEM, the file the signing
    // request names.
    QFile pem(fixture.certificate);
    QFile keyFile(key), certificateFile(certificate);
    if (!pem.open(QIODevice::WriteOnly) || !keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
        return 1;
    pem.write(certificateFile.readAll() + keyFile.readAll());
    pem.close();
    std::printf("PDF of %.1f MB\n", QFileInfo(fixture.pdf).size() / 1048576.0);

    benchmark::Initialize(&argc, argv);
    // Wall time is measured because openssl works in a child process, whose time this process's
    // CPU clock would not count.
    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(Iterations); };
    ms(benchmark::RegisterBenchmark("openssl_dgst_sha256_20MB", digestReference));
    ms(benchmark::RegisterBenchmark("sign_pdf_20MB", signing));
    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios measured in this run\n");
    // Signing over digesting, printed against a goal of 3.
    bench::printRatio("signing a 20 MB PDF / openssl dgst -sha256 of it",
                      bench::measuredRatio("sign_pdf_20MB", "openssl_dgst_sha256_20MB"), 3);
    benchmark::Shutdown();
    return 0;
}
