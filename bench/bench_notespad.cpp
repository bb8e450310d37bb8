// The notes pad opening a 1 MB RTF file of short styled paragraphs, as a person opens it: the real
// pad window, shown, its file read off the window's thread, the text laid out a slice at a time
// with the event loop turning, until all of it is laid out, then painted. The reference is a bare
// shown QTextEdit given the same content through setHtml (Qt's own reader), laid out whole and
// painted. Beside the ratio, the longest stall of the pad's event loop from the click until its
// document is laid out, with the idle loop's figure of the same run.
#include "platform/rtf/RtfDocument.h"
#include "platform/ui/SlicedTextLayout.h"
#include "support/RunFigures.h"
#include "support/StallWatch.h"
#include "tools/FormQvNotesMain.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace parvela;
using parvela::bench::StallWatch;

namespace {

double g_longestStallMs = 0;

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

// Opens the file as the "Abrir" command does, from the event loop, and lets the loop turn until
// the document is laid out whole.
bool openAndLayOut(TFormQvNotesMain &pad)
{
    bool opened = false;
    bool ended = false;
    QEventLoop loop;
    QTimer::singleShot(0, &pad, [&] {
        opened = pad.OpenDocument(files().rtf);
        ended = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ended && !ui::SlicedTextLayout::isLayingOut(pad.NotesEditor()->document()))
            loop.quit();
    });
    poll.start(2);
    loop.exec();
    return opened;
}

void NotesPadOpen(benchmark::State &state)
{
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TFormQvNotesMain pad(nullptr);
        pad.show();
        QApplication::processEvents();
        state.ResumeTiming();
        StallWatch watch;
        if (!openAndLayOut(pad))
            state.SkipWithError("the notes file did not open");
        pad.NotesEditor()->viewport()->repaint();
        QApplication::processEvents();
        watch.stop();
        longest = std::max(longest, watch.longestMs());
    }
    state.counters["stall_ms"] = longest;
    g_longestStallMs = std::max(g_longestStallMs, longest);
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
        editor.document()->documentLayout()->documentSize();   // laid out whole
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
    const double idle = StallWatch::idleLoopMs();
    std::printf("notes file of %lld bytes\n", qlonglong(QFile(files().rtf).size()));
    bench::printRatio("notes pad opening the RTF / bare QTextEdit given the same as HTML",
                      bench::measuredRatio("NotesPadOpen", "BareTextEditSetHtml"), 2);
    bench::printRatio("notes pad: longest stall from the open until laid out, ms", g_longestStallMs, 50);
    bench::printIdleStall(idle);
    return 0;
}
