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

bool readRtf(const QByteArray &bytes, QTextDocument *document, RtfReadControl *control)
{
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    bool whole = true;
    if (isRtf(bytes)) {
        RtfReader reader(document, control);
        reader.read(bytes);
        whole = reader.readWhole();
    } else {
        document->setPlainText(text::decodeText(bytes));
    }
    document->setUndoRedoEnabled(undo);
    return whole;
}

QByteArray writeRtf(const QTextDocument *document)
{
    RtfWriter writer(document);
    return writer.write();
}

} // namespace parvela::rtf
