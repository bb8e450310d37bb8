// Feeds arbitrary bytes to the template reader; whatever it accepts must describe as a report (or
// be refused with a ReportError) and write back to XML that reads to the same tree.
#include "platform/report/ReportModel.h"
#include "platform/report/TemplateXml.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace parvela::report;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const TemplateNode root = readTemplate(bytes, QStringLiteral("fuzz.fr3"));
        const QByteArray written = writeTemplate(root);
        if (writeTemplate(readTemplate(written, QStringLiteral("again.fr3"))) != written)
            std::abort();
        describeReport(root, QStringLiteral("fuzz.fr3"));
    } catch (const ReportError &) {
    }
    return 0;
}
