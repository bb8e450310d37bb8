// Feeds arbitrary bytes to the RTF reader, then writes what it read and reads that again.
#include "platform/rtf/RtfDocument.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 3;
    static char arg0[] = "fuzz_rtf", arg1[] = "-platform", arg2[] = "offscreen";
    static char *argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication application(argc, argv);
    QTextDocument document;
    parvela::rtf::readRtf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &document);
    QTextDocument again;
    parvela::rtf::readRtf(parvela::rtf::writeRtf(&document), &again);
    return 0;
}
