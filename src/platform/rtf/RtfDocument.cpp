#include "platform/rtf/RtfDocument.h"

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/text/TextDecoding.h"

#include <QTextCursor>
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
        // One edit for the whole read, as setPlainText does: the document's layout and its
        // watchers hear of it once, and no paragraph gets a line layout made for it on the way
        // (each one would later have to be cleared on every change of the page's width).
        QTextCursor edit(document);
        edit.beginEditBlock();
        RtfReader reader(document, control);
        reader.read(bytes);
        edit.endEditBlock();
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
