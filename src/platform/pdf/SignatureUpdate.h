#pragma once

#include "platform/pdf/PdfFileIndex.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace parvela::pdf {

// What the signature dictionary and its field say besides the signature itself.
struct SignatureDescription {
    QString fieldName;      // the field's name (/T); "Signature1" when empty
    QString signerName;     // /Name
    QString reason;         // /Reason, left out when empty
    QString location;       // /Location, left out when empty
    QString contactInfo;    // /ContactInfo, left out when empty
    QDateTime signingTime;  // /M
};

// The bytes to append to a PDF to sign it: an incremental update with a new signature field (an
// invisible widget on the first page, listed in the AcroForm), its /Sig dictionary with a
// /ByteRange placeholder and a zero-filled /Contents of contentsReserve bytes, the rewritten
// catalog, page, AcroForm or arrays it touches, and a cross-reference section of the file's own
// kind (a table, or a stream) whose /Prev points at the previous one.
// Throws PdfFormatError when the file's structure cannot be followed.
class SignatureUpdate {
public:
    SignatureUpdate(const QByteArray &original, const SignatureDescription &description, int contentsReserve);

    // The update, to be written after the original bytes.
    QByteArray &bytes() { return m_bytes; }
    // Offsets in the whole signed file: the "<" and just after the ">" of /Contents.
    qint64 contentsStart() const { return m_originalSize + m_contentsAt; }
    qint64 contentsEnd() const { return contentsStart() + 2 + 2 * qint64(m_contentsReserve); }
    qint64 totalSize() const { return m_originalSize + m_bytes.size(); }

    // Writes the /ByteRange covering everything but /Contents into its placeholder.
    void fillByteRange();
    // Writes the signature, hex-encoded, into /Contents; false when it does not fit the reserve.
    bool fillContents(const QByteArray &signature);

private:
    struct NewObject {
        ObjectRef ref;
        QByteArray value;
    };
    void collectObjects(const PdfFileIndex &index, const SignatureDescription &description);
    QByteArray signatureValue(const SignatureDescription &description);
    void writeObjects(const QList<NewObject> &objects);
    void writeXrefTable(const PdfFileIndex &index);
    void writeXrefStream(const PdfFileIndex &index);
    Dictionary trailerBase(const PdfFileIndex &index, int size) const;

    qint64 m_originalSize;
    int m_contentsReserve;
    QByteArray m_bytes;
    QList<NewObject> m_objects;
    QList<QPair<int, qint64>> m_offsets;   // object number -> offset in the file
    qsizetype m_byteRangeAt = -1;          // in m_bytes: the first character inside "[ ]"
    qsizetype m_contentsAt = -1;           // in m_bytes: the "<"
    qsizetype m_sigValueByteRange = -1;    // the same two, within the signature's value
    qsizetype m_sigValueContents = -1;
    int m_signatureNumber = 0;
};

} // namespace parvela::pdf
