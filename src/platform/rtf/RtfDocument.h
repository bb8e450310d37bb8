#pragma once

#include <QByteArray>
#include <QTextFormat>
#include <atomic>

class QTextDocument;

namespace parvela::rtf {

// Properties our RTF reader puts on formats and the writer reads back.
enum RtfProperty {
    ProtectedProperty = QTextFormat::UserProperty + 0x5210,  // bool: text marked \protect
    RawGroupProperty,          // QByteArray: a picture this system cannot show, kept as its RTF group
};

// What another thread sees of a read while it runs, and how it asks the read to stop: a stopped
// read ends soon after, with part of the document, and says it was not read whole.
struct RtfReadControl {
    std::atomic_bool stop{false};
    std::atomic<qint64> bytesRead{0};
};

// True when the bytes are an RTF document (they begin with "{\rtf", blanks before it allowed).
bool isRtf(const QByteArray &bytes);

// Replaces the document's content with the RTF in the bytes. Bytes that are not RTF are read as
// plain text (UTF-8, or code page 1252 when they are not UTF-8), as the Windows editor did. Damaged
// or truncated RTF gives what could be read; it never fails. False when part of the text was passed
// over (groups nested too deep to follow, or the read stopped through its control), so that the
// document is not the whole file.
bool readRtf(const QByteArray &bytes, QTextDocument *document, RtfReadControl *control = nullptr);

// The document as RTF: fonts, colours, sizes, styles, paragraphs with their alignment and indents,
// bullet and numbered lists, tables, links and pictures (PNG, JPEG; pictures kept from a read file
// are written back as they came). Reading it back gives the same document, and writing that again
// gives the same bytes.
QByteArray writeRtf(const QTextDocument *document);

} // namespace parvela::rtf
