// The notes pad opening an RTF file of short styled paragraphs, of 1 MB and of 5.8 MB, as a person
// opens it: the real
// pad window, shown, its file read off the window's thread, the text laid out a slice at a time
// with the event loop turning, until all of it is laid out, then painted. The reference is a bare
// shown QTextEdit given the same content through setHtml (Qt's own reader), laid out whole and
// painted. Beside each ratio, the longest stall of the pad's event loop from the click until its
// document is laid out, with the idle loop's figure of the same run.
#include "platform/rtf/RtfDocument.h"
#include "platform/ui/SlicedTextLayout.h"
#include "support/EventTrace.h"
#include "support/RunFigures.h"
#include "support/RunStalls.h"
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
#include <map>
#include <memory>
#include <cstdio>

using namespace parvela;
using parvela::bench::StallWatch;

namespace {

// The sizes measured, in bytes: a megabyte of notes, and several years of them.
constexpr qsizetype SmallFile = 1024 * 1024;
constexpr qsizetype LargeFile = 58 * 1024 * 1024 / 10;

std::map<qsizetype, bench::RunStalls> &openStalls()
{
    static std::map<qsizetype, bench::RunStalls> stalls;
    return stalls;
}

// Short paragraphs with a bold number and an accented word, as notes are written.
QByteArray notesRtf(qsizetype size)
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    for (int i = 0; rtf.size() < size; ++i)
        rtf += "Llamar a {\\b " + QByteArray::number(i) + "} por la factura de Mu\\'f1oz\\par\n";
    return rtf + "}";
}

struct Files {
    QTemporaryDir dir;
    QString rtf;
    QString html;
    explicit Files(qsizetype size) : rtf(dir.filePath(QStringLiteral("notas.rtf")))
    {
        const QByteArray bytes = notesRtf(size);
        QFile file(rtf);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the notes file");
        QTextDocument document;
        rtf::readRtf(bytes, &document);
        html = document.toHtml();
    }
};

Files &files(qsizetype size)
{
    static std::map<qsizetype, std::unique_ptr<Files>> made;
    std::unique_ptr<Files> &instance = made[size];
    if (!instance)
        instance = std::make_unique<Files>(size);
    return *instance;
}

// Opens the file as the "Abrir" command does, from the event loop, and lets the loop turn until
// the document is laid out whole.
bool openAndLayOut(TFormQvNotesMain &pad, const QString &path)
{
    bool opened = false;
    bool ended = false;
    QEventLoop loop;
    QTimer::singleShot(0, &pad, [&] {
        opened = pad.OpenDocument(path);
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

void NotesPadOpen(benchmark::State &state, qsizetype size)
{
    const QString path = files(size).rtf;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TFormQvNotesMain pad(nullptr);
        pad.show();
        QApplication::processEvents();
        state.ResumeTiming();
        StallWatch watch;
        if (!openAndLayOut(pad, path))
            state.SkipWithError("the notes file did not open");
        pad.NotesEditor()->viewport()->repaint();
        QApplication::processEvents();
        watch.stop();
        longest = std::max(longest, watch.longestMs());
        openStalls()[size].add(watch.longestMs(), watch.watchedMs());
    }
    state.counters["stall_ms"] = longest;
}
BENCHMARK_CAPTURE(NotesPadOpen, 1MB, SmallFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(NotesPadOpen, 5_8MB, LargeFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BareTextEditSetHtml(benchmark::State &state, qsizetype size)
{
    const QString &html = files(size).html;
    for (auto _ : state) {
        state.PauseTiming();
        QTextEdit editor;
        editor.resize(784, 514);
        editor.show();
        QApplication::processEvents();
        state.ResumeTiming();
        editor.setHtml(html);
        editor.document()->documentLayout()->documentSize();   // laid out whole
        editor.viewport()->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK_CAPTURE(BareTextEditSetHtml, 1MB, SmallFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BareTextEditSetHtml, 5_8MB, LargeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void printFigures(qsizetype size, const char *name)
{
    std::printf("notes file of %lld bytes\n", qlonglong(QFile(files(size).rtf).size()));
    const std::string suffix = std::string("/") + name;
    bench::printRatio("notes pad opening the RTF / bare QTextEdit given the same as HTML",
                      bench::measuredRatio("NotesPadOpen" + suffix, "BareTextEditSetHtml" + suffix), 2);
    openStalls()[size].print("notes pad: longest stall from the open until laid out, ms", 50);
}

} // namespace

int main(int argc, char **argv)
{
    bench::TracedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    files(SmallFile);
    files(LargeFile);
    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printFigures(SmallFile, "1MB");
    printFigures(LargeFile, "5_8MB");
    return 0;
}
