#include "platform/rtf/RtfDocument.h"

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/text/TextDecoding.h"

#include <QTextDocument>

namespace parvela::rtf {

bool isRtf(const QByteArray &bytes)
{
    qsizetype start = 0;
    while (start < bytes.size() && QChar::isSpace(uchar(bytes[start])))
        ++start;
    return QByteArrayView(bytes).sliced(start).startsWith("{\\rtf");
}

void readRtf(const QByteArray &bytes, QTextDocument *document)
{
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    if (isRtf(bytes)) {
        RtfReader reader(document);
        reader.read(bytes);
    } else {
        document->setPlainText(text::decodeText(bytes));
    }
    document->setUndoRedoEnabled(undo);
}

QByteArray writeRtf(const QTextDocument *document)
{
    RtfWriter writer(document);
    return writer.write();
}

} // namespace parvela::rtf
