#pragma once

#include "platform/system/ShownFailure.h"
#include "platform/pdf/PdfSyntax.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace parvela::pdf {

// Where each object of a PDF file lies, read from its cross-reference sections (classic tables or
// cross-reference streams, following /Prev), and the text of the objects an update rewrites.
// Throws PdfFormatError when the file cannot be read this way.
class PdfFileIndex {
public:
    explicit PdfFileIndex(const QByteArray &file);

    // The newest trailer (the dictionary of the newest cross-reference stream for such files).
    const Dictionary &trailer() const { return m_trailer; }
    // Whether the newest section is a cross-reference stream.
    bool usesXrefStream() const { return m_usesXrefStream; }
    qint64 lastXrefOffset() const { return m_lastXrefOffset; }
    // One more than the highest object number in use (the trailer's /Size).
    int size() const { return m_size; }

    // The text of an object's value (a dictionary, an array, ...), without "n g obj" and its stream.
    QByteArray objectValue(int number) const;
    QByteArray objectValue(const ObjectRef &ref) const { return objectValue(ref.number); }
    // The object's value read as a dictionary; throws when it is none.
    Dictionary objectDictionary(const ObjectRef &ref) const;
    // The reference written under key in the dictionary; throws when it is none.
    static ObjectRef refAt(const Dictionary &dictionary, const QByteArray &key, const char *what);

private:
    struct Entry {
        bool inStream = false;
        qint64 offset = 0;      // in the file, or the object stream's number
        int index = 0;          // within the object stream
    };
    struct StreamObject {
        Dictionary dictionary;
        QByteArray data;        // decoded
    };

    void readSection(qint64 offset, bool newest);
    qint64 readTable(qint64 offset, Dictionary &trailer);
    void readXrefStream(const StreamObject &stream);
    StreamObject streamAt(qint64 offset) const;
    qsizetype valueStartAt(qint64 offset) const;

    const QByteArray &m_file;
    QHash<int, Entry> m_entries;
    Dictionary m_trailer;
    bool m_usesXrefStream = false;
    qint64 m_lastXrefOffset = 0;
    int m_size = 0;
};

class PdfFormatError : public system::ShownFailure {
public:
    using ShownFailure::ShownFailure;
};

// A stream that would unpack to more than MaxDecodedStreamBytes: refused, never unpacked whole.
class PdfStreamTooLarge : public PdfFormatError {
public:
    using PdfFormatError::PdfFormatError;
};
constexpr qsizetype MaxDecodedStreamBytes = 64 * 1024 * 1024;

// Throws PdfFormatError saying the file is damaged or of a kind not handled, naming what was wrong.
[[noreturn]] void throwDamagedPdf(const QString &detail);

} // namespace parvela::pdf
