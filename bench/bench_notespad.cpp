// The notes pad opening a 1 MB RTF file of short styled paragraphs, as a person opens it: the real
// pad window, shown, its file read, the text laid out and painted. The reference is a bare shown
// QTextEdit given the same content through setHtml (Qt's own reader), laid out and painted.
#include "platform/rtf/RtfDocument.h"
#include "support/RunFigures.h"
#include "tools/FormQvNotesMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdio>

using namespace parvela;

namespace {

// About 1 MB: short paragraphs with a bold number and an accented word, as notes are written.
QByteArray notesRtf()
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    for (int i = 0; rtf.size() < 1024 * 1024; ++i)
        rtf += "Llamar a {\\b " + QByteArray::number(i) + "} por la factura de Mu\\'f1oz\\par\n";
    return rtf + "}";
}

struct Files {
    QTemporaryDir dir;
    QString rtf = dir.filePath(QStringLiteral("notas.rtf"));
    QString html;
    Files()
    {
        const QByteArray bytes = notesRtf();
        QFile file(rtf);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the notes file");
        QTextDocument document;
        rtf::readRtf(bytes, &document);
        html = document.toHtml();
    }
};

Files &files()
{
    static Files instance;
    return instance;
}

void NotesPadOpen(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TFormQvNotesMain pad(nullptr);
        pad.show();
        QApplication::processEvents();
        state.ResumeTiming();
        if (!pad.OpenDocument(files().rtf))
            state.SkipWithError("the notes file did not open");
        pad.NotesEditor()->viewport()->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(NotesPadOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BareTextEditSetHtml(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTextEdit editor;
        editor.resize(784, 514);
        editor.show();
        QApplication::processEvents();
        state.ResumeTiming();
        editor.setHtml(files().html);
        editor.viewport()->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BareTextEditSetHtml)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    files();
    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("notes file of %lld bytes\n", qlonglong(QFile(files().rtf).size()));
    bench::printRatio("notes pad opening the RTF / bare QTextEdit given the same as HTML",
                      bench::measuredRatio("NotesPadOpen", "BareTextEditSetHtml"), 2);
    return 0;
}
