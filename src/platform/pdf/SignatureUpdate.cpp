/*
 * Builds the whole incremental update in the constructor. collectObjects reads the original
 * through PdfFileIndex and gathers the rewritten page, catalog, AcroForm or arrays, plus the new
 * field and signature objects. writeObjects serializes them, recording each object's offset and
 * where the signature's placeholders land. writeXrefTable or writeXrefStream then adds a section
 * of the same kind as the file's newest one. Placeholders have fixed widths, so fillByteRange and
 * then fillContents, called after signing, move no offset.
 */
#include "platform/pdf/SignatureUpdate.h"

#include <algorithm>

namespace parvela::pdf {

namespace {

// "0 " plus three 20-digit numbers with two spaces between them is 2 + 20 + 1 + 20 + 1 + 20 = 64.
constexpr int ByteRangeWidth = 64;   // room for "0 a b c" with numbers of up to 20 digits

// The first page below a page tree node, going down the first kid of each node.
QPair<ObjectRef, Dictionary> firstPage(const PdfFileIndex &index, ObjectRef node)
{
    // The cap stops a looping or very deep tree: after 64 nodes without a page, "Pages" is thrown.
    for (int depth = 0; depth < 64; ++depth) {
        Dictionary dictionary = index.objectDictionary(node);
        // simplified() lets "/Page" match with white space around it; a "/Pages" node fails the
        // test and is followed through its first kid.
        if (dictValue(dictionary, "Type").simplified() == "/Page")
            return {node, dictionary};
        const auto kids = parseArray(dictValue(dictionary, "Kids"));
        if (!kids || kids->isEmpty() || !parseRef(kids->first()))
            throwDamagedPdf(QStringLiteral("Kids"));
        node = *parseRef(kids->first());
    }
    throwDamagedPdf(QStringLiteral("Pages"));
}

QByteArray pdfDate(const QDateTime &time)
{
    // The time is converted to UTC and written with a zero offset, as "(D:", fourteen digits, then
    // "+00'00')".
    return "(D:" + time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "+00'00')";
}

} // namespace

SignatureUpdate::SignatureUpdate(const QByteArray &original, const SignatureDescription &description,
                                 int contentsReserve)
    : m_originalSize(original.size()), m_contentsReserve(contentsReserve)
{
    const PdfFileIndex index(original);
    collectObjects(index, description);
    // The update must start on a new line so the first "n g obj" sits at its recorded offset. The
    // added newline is counted because later offsets use m_bytes.size().
    if (!original.endsWith('\n') && !original.endsWith('\r'))
        m_bytes += '\n';
    writeObjects(m_objects);
    if (index.usesXrefStream())
        writeXrefStream(index);
    else
        writeXrefTable(index);
}

// A value that lists references ("[...]" written in place, or a reference to such an array) with
// one more element. A rewritten array object is added to the update.
static QByteArray appendReference(const PdfFileIndex &index, const QByteArray &value, const QByteArray &element,
                           QList<QPair<ObjectRef, QByteArray>> &rewritten)
{
    // A missing list becomes a new one-element array, for example "[14 0 R]".
    if (value.isEmpty())
        return '[' + element + ']';
    if (const auto ref = parseRef(value)) {
        const QByteArray array = index.objectValue(*ref);
        if (!parseArray(array))
            throwDamagedPdf(QString::fromLatin1(ref->text()));
        rewritten.append({*ref, appendToArray(array, element)});
        // The value still points at the same array object, whose new text goes into the update
        // under its old number.
        return value;
    }
    if (!parseArray(value))
        throwDamagedPdf(QString::fromLatin1(value.left(40)));
    return appendToArray(value, element);
}

void SignatureUpdate::collectObjects(const PdfFileIndex &index, const SignatureDescription &description)
{
    const ObjectRef rootRef = PdfFileIndex::refAt(index.trailer(), "Root", "Root");
    Dictionary catalog = index.objectDictionary(rootRef);
    const auto [pageRef, pageDictionary] = firstPage(index, PdfFileIndex::refAt(catalog, "Pages", "Pages"));
    Dictionary page = pageDictionary;
    // New objects take numbers from /Size on: with /Size 14, the field is 14 0 and the signature
    // 15 0, and an xref stream later takes 16.
    const ObjectRef fieldRef{index.size(), 0};
    const ObjectRef signatureRef{index.size() + 1, 0};
    m_signatureNumber = signatureRef.number;
    QList<QPair<ObjectRef, QByteArray>> rewritten;

    setDictValue(page, "Annots", appendReference(index, dictValue(page, "Annots"), fieldRef.text(), rewritten));
    // The page is rewritten even when its /Annots value is an unchanged reference.
    rewritten.append({pageRef, writeDictionary(page)});

    const QByteArray acroFormValue = dictValue(catalog, "AcroForm");
    const auto acroFormRef = parseRef(acroFormValue);
    // A missing AcroForm starts empty, a reference gives that object's dictionary, and inline text
    // is parsed. Inline text that is not a dictionary gives nullopt.
    std::optional<Dictionary> acroForm = acroFormValue.isEmpty() ? Dictionary{}
                                         : acroFormRef          ? std::optional(index.objectDictionary(*acroFormRef))
                                                                : parseDictionary(acroFormValue);
    if (!acroForm)
        throwDamagedPdf(QStringLiteral("AcroForm"));
    setDictValue(*acroForm, "Fields", appendReference(index, dictValue(*acroForm, "Fields"), fieldRef.text(), rewritten));
    setDictValue(*acroForm, "SigFlags", "3");
    // A referenced AcroForm is rewritten as its own object. An inline one is put back into the
    // catalog, which is then rewritten.
    if (acroFormRef) {
        rewritten.append({*acroFormRef, writeDictionary(*acroForm)});
    } else {
        setDictValue(catalog, "AcroForm", writeDictionary(*acroForm));
        rewritten.append({rootRef, writeDictionary(catalog)});
    }

    const QString fieldName = description.fieldName.isEmpty() ? QStringLiteral("Signature1") : description.fieldName;
    // /V links the field to the signature object and /P to the first page, whose /Annots now lists
    // the field.
    const QByteArray field = "<< /Type /Annot /Subtype /Widget /FT /Sig /T " + textString(fieldName) + " /V " +
                             signatureRef.text() + " /Rect [0 0 0 0] /F 132 /P " + pageRef.text() + " >>";
    for (const auto &[ref, value] : rewritten)
        m_objects.append({ref, value});
    m_objects.append({fieldRef, field});
    m_objects.append({signatureRef, signatureValue(description)});
    // Sorting by number lets writeXrefTable group consecutive numbers, and keeps m_objects and
    // m_offsets in the same order.
    std::sort(m_objects.begin(), m_objects.end(),
              [](const NewObject &a, const NewObject &b) { return a.ref.number < b.ref.number; });
}

QByteArray SignatureUpdate::signatureValue(const SignatureDescription &description)
{
    QByteArray value = "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [";
    // These two offsets are relative to the value: just after "[" and at "<". writeObjects turns
    // them into positions in m_bytes.
    m_sigValueByteRange = value.size();
    value += QByteArray(ByteRangeWidth, ' ') + "] /Contents ";
    m_sigValueContents = value.size();
    // Each reserved byte takes two hex digits, so a reserve of 11692 gives 23384 '0' characters.
    value += '<' + QByteArray(2 * m_contentsReserve, '0') + '>';
    value += " /M " + pdfDate(description.signingTime);
    const QPair<const char *, QString> texts[] = {{"Name", description.signerName},
                                                  {"Reason", description.reason},
                                                  {"Location", description.location},
                                                  {"ContactInfo", description.contactInfo}};
    for (const auto &[key, text] : texts) {
        if (!text.isEmpty())
            value += " /" + QByteArray(key) + ' ' + textString(text);
    }
    return value + " >>";
}

void SignatureUpdate::writeObjects(const QList<NewObject> &objects)
{
    for (const NewObject &object : objects) {
        // m_originalSize is added so offsets count from the start of the whole signed file, as the
        // cross-reference section needs.
        m_offsets.append({object.ref.number, m_originalSize + m_bytes.size()});
        m_bytes += QByteArray::number(object.ref.number) + ' ' + QByteArray::number(object.ref.generation) + " obj\n";
        if (object.ref.number == m_signatureNumber) {
            // The "n g obj\n" header is already in m_bytes, so its length shifts the offsets
            // within the value.
            m_byteRangeAt = m_bytes.size() + m_sigValueByteRange;
            m_contentsAt = m_bytes.size() + m_sigValueContents;
        }
        m_bytes += object.value + "\nendobj\n";
    }
}

Dictionary SignatureUpdate::trailerBase(const PdfFileIndex &index, int size) const
{
    // Only /Size, /Root, /Info, /ID and /Prev are carried over. /Prev leads readers back to the
    // original sections.
    Dictionary trailer{{"Size", QByteArray::number(size)}, {"Root", dictValue(index.trailer(), "Root")}};
    for (const char *key : {"Info", "ID"}) {
        const QByteArray value = dictValue(index.trailer(), key);
        if (!value.isEmpty())
            trailer.append({key, value});
    }
    trailer.append({"Prev", QByteArray::number(index.lastXrefOffset())});
    return trailer;
}

void SignatureUpdate::writeXrefTable(const PdfFileIndex &index)
{
    const qint64 xrefOffset = m_originalSize + m_bytes.size();
    m_bytes += "xref\n";
    for (qsizetype i = 0; i < m_offsets.size();) {
        qsizetype run = 1;
        // Consecutive numbers form one subsection: numbers 3, 4, 14, 15 give the headers "3 2" and
        // "14 2".
        while (i + run < m_offsets.size() && m_offsets[i + run].first == m_offsets[i].first + run)
            ++run;
        m_bytes += QByteArray::number(m_offsets[i].first) + ' ' + QByteArray::number(run) + '\n';
        for (qsizetype j = i; j < i + run; ++j) {
            // writeObjects appended one offset per object in the same order, so j indexes both
            // lists.
            const int generation = m_objects[j].ref.generation;
            // Each row is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, " n"
            // and CR LF.
            m_bytes += QByteArray::number(m_offsets[j].second).rightJustified(10, '0') + ' ' +
                       QByteArray::number(generation).rightJustified(5, '0') + " n\r\n";
        }
        i += run;
    }
    // /Size grows by 2 for the field and signature objects.
    m_bytes += "trailer\n" + writeDictionary(trailerBase(index, index.size() + 2)) + "\nstartxref\n" +
               QByteArray::number(xrefOffset) + "\n%%EOF\n";
}

void SignatureUpdate::writeXrefStream(const PdfFileIndex &index)
{
    // The stream takes the number after the two new objects and lists its own offset as the last
    // entry.
    const int streamNumber = index.size() + 2;
    const qint64 xrefOffset = m_originalSize + m_bytes.size();
    QList<QPair<int, qint64>> entries = m_offsets;
    entries.append({streamNumber, xrefOffset});
    // Four bytes hold offsets up to 0xffffffff; larger offsets use eight, and /W tells readers
    // which.
    const int width = xrefOffset > 0xffffffffLL ? 8 : 4;
    QByteArray rows;
    QByteArray indexArray = "[";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The stream's own entry lies past the end of m_objects, so its generation is 0.
        const int generation = i < m_objects.size() ? m_objects[i].ref.generation : 0;
        rows += char(1);
        // Each row is type 1, then the offset big-endian in width bytes, then a 2-byte generation.
        // Offset 0x1234 with width 4 gives 00 00 12 34.
        for (int b = width - 1; b >= 0; --b)
            rows += char((entries[i].second >> (8 * b)) & 0xff);
        rows += char(generation >> 8);
        rows += char(generation & 0xff);
        // Each entry gets its own "n 1" pair in /Index, so the numbers need not be consecutive.
        indexArray += (i ? " " : "") + QByteArray::number(entries[i].first) + " 1";
    }
    Dictionary dictionary{{"Type", "/XRef"}, {"W", "[1 " + QByteArray::number(width) + " 2]"}, {"Index", indexArray + ']'}};
    dictionary += trailerBase(index, streamNumber + 1);
    // The rows are written unfiltered, so /Length is their plain size.
    dictionary.append({"Length", QByteArray::number(rows.size())});
    m_bytes += QByteArray::number(streamNumber) + " 0 obj\n" + writeDictionary(dictionary) + "\nstream\n" + rows +
               "\nendstream\nendobj\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
}

void SignatureUpdate::fillByteRange()
{
    // Example: an original of 1000 bytes, "<" 300 bytes into the update and a reserve of 10000
    // give 1300 and 1300 + 2 + 20000 = 21302, so the text is "0 1300 21302 n" with n = totalSize()
    // - 21302.
    const QByteArray range = "0 " + QByteArray::number(contentsStart()) + ' ' + QByteArray::number(contentsEnd()) + ' ' +
                             QByteArray::number(totalSize() - contentsEnd());
    // Padding with spaces keeps the replaced span at ByteRangeWidth, so no offset computed earlier
    // moves.
    m_bytes.replace(m_byteRangeAt, ByteRangeWidth, range.leftJustified(ByteRangeWidth, ' '));
}

bool SignatureUpdate::fillContents(const QByteArray &signature)
{
    // A signature larger than the reserve could not fit between "<" and ">", so it is refused
    // rather than cut short.
    if (signature.size() > m_contentsReserve)
        return false;
    const QByteArray hex = signature.toHex().toUpper();
    // Writing starts just after "<". A shorter signature leaves the remaining '0' digits as
    // padding, so the length never changes.
    std::copy(hex.begin(), hex.end(), m_bytes.begin() + m_contentsAt + 1);
    return true;
}

} // namespace parvela::pdf
