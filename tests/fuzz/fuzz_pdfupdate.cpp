// Feeds arbitrary files to the incremental update a signature is written into: reading the
// cross-reference data (tables, streams, object streams) and rewriting the catalog and first page.
#include "platform/pdf/SignatureUpdate.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace parvela::pdf;
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        SignatureUpdate update(file, SignatureDescription{QStringLiteral("Firma"), QStringLiteral("Ana"), {}, {}, {},
                                                          QDateTime::fromSecsSinceEpoch(0)},
                               64);
        update.fillByteRange();
        update.fillContents(QByteArray(64, '\x30'));
    } catch (const PdfFormatError &) {
    }
    return 0;
}
