/*
 * Indexes a PDF's objects by reading its cross-reference data, starting from the end of the file
 * and going back through every earlier update, then returns object values and stream contents by
 * object number. The constructor follows startxref and each trailer's Prev chain. It reads classic
 * tables with readTable and cross-reference streams with readXrefStream, including a hybrid file's
 * XRefStm. Newer sections are read first and their entries are never overwritten, so m_entries
 * holds the latest location of each object. objectValue finds an object either directly in the
 * file or inside an object stream; streamAt reads a stream object and decodes it through
 * decodeStream.
 */
#include "platform/pdf/PdfFileIndex.h"

#include "platform/text/Translate.h"

#include <QSet>
#include <zlib.h>
#include <QtEndian>
#include <cstdlib>

namespace parvela::pdf {

namespace {

// Unpacks a FlateDecode stream, refusing one that would unpack to more than a PDF of ours holds
// in a stream (a small stream can be made to unpack to gigabytes).
QByteArray inflate(const QByteArray &data)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throwDamagedPdf(QStringLiteral("FlateDecode"));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[65536];
    int status = Z_OK;
    // The size is checked before each round, so the output can pass the limit by at most one 64
    // KiB buffer before the loop stops and the error below is thrown.
    while (status == Z_OK && out.size() <= MaxDecodedStreamBytes) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_OK || status == Z_STREAM_END)
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    if (out.size() > MaxDecodedStreamBytes)
        throw PdfStreamTooLarge(QStringLiteral("FlateDecode"));
    // Any end other than Z_STREAM_END, including input that runs out before the stream ends,
    // counts as damage.
    if (status != Z_STREAM_END)
        throwDamagedPdf(QStringLiteral("FlateDecode"));
    return out;
}

// The PNG Paeth predictor chooses whichever of left, up and upper-left is closest to
// left+up-upLeft, preferring left and then up on ties. Example: a=10, b=20, c=15 gives p=15, pa=5,
// pb=5, pc=0, so it returns 15.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the PNG predictors of rows of `columns` bytes, each row led by its filter type byte.
QByteArray unpredict(const QByteArray &data, int columns)
{
    // Each row is one type byte followed by `columns` bytes, so the length must be a multiple of
    // columns+1; with columns=4, 15 bytes make 3 rows.
    if (columns <= 0 || columns >= data.size() || data.size() % (columns + 1) != 0)
        throwDamagedPdf(QStringLiteral("Predictor"));
    QByteArray out;
    // The row above the first one counts as all zeros, as in PNG.
    QByteArray previous(columns, '\0');
    for (qsizetype row = 0; row < data.size(); row += columns + 1) {
        const int type = quint8(data[row]);
        QByteArray current = data.mid(row + 1, columns);
        for (int i = 0; i < columns; ++i) {
            // Neighbours are taken one byte back, and bytes before the start of a row count as 0.
            const int left = i > 0 ? quint8(current[i - 1]) : 0;
            const int up = quint8(previous[i]);
            const int upLeft = i > 0 ? quint8(previous[i - 1]) : 0;
            // Type 3 averages left and up, rounding down. Any type above 4 yields -1 and is
            // rejected.
            const int add = type == 0 ? 0 : type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2
                          : type == 4 ? paeth(left, up, upLeft) : -1;
            if (add < 0)
                throwDamagedPdf(QStringLiteral("Predictor"));
            // The addition wraps modulo 256, so 200 + 100 stores 44.
            current[i] = char(quint8(current[i]) + add);
        }
        out += current;
        previous = current;
    }
    return out;
}

QByteArray decodeStream(const Dictionary &dictionary, const QByteArray &raw)
{
    const QByteArray filter = dictValue(dictionary, "Filter").simplified();
    if (filter.isEmpty())
        return raw;
    // Only FlateDecode is accepted, written as a name or a one-element array in these spellings;
    // any other filter is reported by its text.
    if (filter != "/FlateDecode" && filter != "[/FlateDecode]" && filter != "[ /FlateDecode ]")
        throwDamagedPdf(QString::fromLatin1(filter));
    QByteArray data = inflate(raw);
    const auto parameters = parseDictionary(dictValue(dictionary, "DecodeParms"));
    // Predictor values of 10 and above select PNG predictors; lower values, including the default
    // 1, leave the inflated data as it is. Columns defaults to 1.
    if (parameters && parseInteger(dictValue(*parameters, "Predictor")).value_or(1) >= 10)
        data = unpredict(data, int(parseInteger(dictValue(*parameters, "Columns")).value_or(1)));
    return data;
}

qint64 readBigEndian(const QByteArray &data, qsizetype at, int width, qint64 fallback)
{
    // A field of width 0 is not stored in the row and takes the given default: 1 for the type
    // field and 0 for the other two.
    if (width == 0)
        return fallback;
    qint64 value = 0;
    // Bytes 0x01 0x2C read as 300.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(data[at + i]);
    return value;
}

} // namespace

PdfFileIndex::PdfFileIndex(const QByteArray &file) : m_file(file)
{
    // The last startxref in the file points to the newest cross-reference section.
    const qsizetype marker = findBackward(file, "startxref");
    if (marker < 0)
        throwDamagedPdf(QStringLiteral("startxref"));
    // 9 is the length of "startxref".
    const qsizetype start = skipSpace(file, marker + 9);
    const auto offset = parseInteger(file.mid(start, valueEnd(file, start) - start));
    if (!offset)
        throwDamagedPdf(QStringLiteral("startxref"));
    m_lastXrefOffset = *offset;

    QSet<qint64> visited;
    qint64 next = m_lastXrefOffset;
    bool newest = true;
    while (next >= 0) {
        // An offset seen before would loop forever, and one past the end of the file cannot hold a
        // section.
        if (visited.contains(next) || next >= file.size())
            throwDamagedPdf(QStringLiteral("Prev"));
        visited.insert(next);
        const qint64 current = next;
        next = -1;
        Dictionary trailer;
        // A classic section starts with the keyword "xref"; anything else must be an xref stream
        // object.
        if (file.mid(skipSpace(file, current), 4) == "xref") {
            readTable(current, trailer);
            // In a hybrid file the table's entries go in first, so the XRefStm stream only fills
            // numbers the table leaves out.
            if (const auto hybrid = parseInteger(dictValue(trailer, "XRefStm")))
                readXrefStream(streamAt(*hybrid));
        } else {
            const StreamObject stream = streamAt(current);
            readXrefStream(stream);
            trailer = stream.dictionary;
            if (newest)
                m_usesXrefStream = true;
        }
        // Only the newest trailer becomes the document trailer; older trailers are used only to
        // find Prev.
        if (newest)
            m_trailer = trailer;
        newest = false;
        next = parseInteger(dictValue(trailer, "Prev")).value_or(-1);
    }
    if (!dictValue(m_trailer, "Encrypt").isEmpty())
        throw PdfFormatError(text::translate(QStringLiteral("El PDF está cifrado y no se puede firmar.")));
    // Size counts object numbers 0 to Size-1, so it must be at least 1.
    m_size = int(parseInteger(dictValue(m_trailer, "Size")).value_or(0));
    if (m_size <= 0)
        throwDamagedPdf(QStringLiteral("Size"));
}

qint64 PdfFileIndex::readTable(qint64 offset, Dictionary &trailer)
{
    // The 4 skipped bytes are the "xref" keyword.
    qsizetype i = skipSpace(m_file, offset) + 4;
    while (true) {
        i = skipSpace(m_file, i);
        if (m_file.mid(i, 7) == "trailer") {
            // The trailer dictionary is parsed from at most the 64 KiB after the keyword.
            const auto dictionary = parseDictionary(m_file.mid(i + 7, 64 * 1024));
            if (!dictionary)
                throwDamagedPdf(QStringLiteral("trailer"));
            trailer = *dictionary;
            return i;
        }
        // Each subsection starts with its first object number and entry count; "0 6" covers
        // objects 0 to 5.
        const qsizetype firstEnd = valueEnd(m_file, i);
        const qsizetype countStart = skipSpace(m_file, firstEnd);
        const qsizetype countEnd = valueEnd(m_file, countStart);
        const auto first = parseInteger(m_file.mid(i, firstEnd - i));
        const auto count = parseInteger(m_file.mid(countStart, countEnd - countStart));
        if (!first || !count || *count < 0)
            throwDamagedPdf(QStringLiteral("xref"));
        i = countEnd;
        for (qint64 n = 0; n < *count; ++n) {
            // "oooooooooo ggggg n" and its end of line: three tokens, read tolerantly.
            QList<QByteArray> tokens;
            for (int t = 0; t < 3; ++t) {
                i = skipSpace(m_file, i);
                const qsizetype end = valueEnd(m_file, i);
                if (end < 0)
                    throwDamagedPdf(QStringLiteral("xref"));
                tokens.append(m_file.mid(i, end - i));
                i = end;
            }
            const int number = int(*first + n);
            // An entry that is already present came from a newer section and is kept. Free entries
            // are stored with offset -1 so that older sections cannot bring them back.
            if (tokens[2] == "n" && !m_entries.contains(number))
                m_entries.insert(number, Entry{false, tokens[0].toLongLong(), 0});
            else if (tokens[2] == "f" && !m_entries.contains(number))
                m_entries.insert(number, Entry{false, -1, 0});
        }
    }
}

void PdfFileIndex::readXrefStream(const StreamObject &stream)
{
    const auto widths = parseArray(dictValue(stream.dictionary, "W"));
    if (!widths || widths->size() != 3)
        throwDamagedPdf(QStringLiteral("W"));
    const int w0 = widths->at(0).toInt(), w1 = widths->at(1).toInt(), w2 = widths->at(2).toInt();
    for (int width : {w0, w1, w2}) {
        // A qint64 holds at most 8 bytes.
        if (width < 0 || width > 8)
            throwDamagedPdf(QStringLiteral("W"));
    }
    const int rowSize = w0 + w1 + w2;
    // Without Index, the stream covers objects 0 to Size-1 in one run.
    QList<QByteArray> index = parseArray(dictValue(stream.dictionary, "Index"))
                                  .value_or(QList<QByteArray>{"0", dictValue(stream.dictionary, "Size")});
    if (rowSize <= 0 || index.size() % 2 != 0)
        throwDamagedPdf(QStringLiteral("Index"));
    qsizetype at = 0;
    for (qsizetype pair = 0; pair < index.size(); pair += 2) {
        const qint64 first = index[pair].toLongLong(), count = index[pair + 1].toLongLong();
        for (qint64 n = 0; n < count; ++n, at += rowSize) {
            // Rows are read across all Index runs in order. For example, W [1 2 1] with Index [0 3
            // 10 2] needs 5 rows of 4 bytes, which is 20 bytes.
            if (at + rowSize > stream.data.size())
                throwDamagedPdf(QStringLiteral("XRef"));
            const int number = int(first + n);
            const qint64 type = readBigEndian(stream.data, at, w0, 1);
            const qint64 second = readBigEndian(stream.data, at + w0, w1, 0);
            const qint64 third = readBigEndian(stream.data, at + w0 + w1, w2, 0);
            if (m_entries.contains(number))
                continue;
            // Type 1 is an object at a file offset. Type 2 is the object at position `third`
            // inside object stream number `second`. Type 0 and unknown types are stored as free.
            if (type == 1)
                m_entries.insert(number, Entry{false, second, 0});
            else if (type == 2)
                m_entries.insert(number, Entry{true, second, int(third)});
            else
                m_entries.insert(number, Entry{false, -1, 0});
        }
    }
}

qsizetype PdfFileIndex::valueStartAt(qint64 offset) const
{
    // "n g obj" then the value.
    qsizetype i = skipSpace(m_file, offset);
    // Skips the object number and generation tokens that come before "obj".
    for (int t = 0; t < 2; ++t)
        i = skipSpace(m_file, valueEnd(m_file, i));
    if (i < 0 || m_file.mid(i, 3) != "obj")
        throwDamagedPdf(QStringLiteral("obj"));
    return skipSpace(m_file, i + 3);
}

PdfFileIndex::StreamObject PdfFileIndex::streamAt(qint64 offset) const
{
    const qsizetype start = valueStartAt(offset);
    const qsizetype end = valueEnd(m_file, start);
    const auto dictionary = parseDictionary(m_file.mid(start, end - start));
    if (!dictionary)
        throwDamagedPdf(QStringLiteral("stream"));
    qsizetype data = skipSpace(m_file, end);
    if (m_file.mid(data, 6) != "stream")
        throwDamagedPdf(QStringLiteral("stream"));
    data += 6;
    // The end of line after the stream keyword (CRLF, LF or CR) is not part of the data.
    if (m_file.mid(data, 2) == "\r\n")
        data += 2;
    else if (data < m_file.size() && (m_file[data] == '\n' || m_file[data] == '\r'))
        data += 1;
    // A direct /Length is trusted; an indirect one is found through "endstream".
    qint64 length = parseInteger(dictValue(*dictionary, "Length")).value_or(-1);
    // A missing, negative or out-of-range Length, or one given as a reference, is replaced by the
    // distance to "endstream".
    if (length < 0 || data + length > m_file.size() || parseRef(dictValue(*dictionary, "Length"))) {
        const qsizetype close = findForward(m_file, "endstream", data);
        if (close < 0)
            throwDamagedPdf(QStringLiteral("endstream"));
        length = close - data;
        // The end of line before endstream belongs to the keyword, not to the data.
        while (length > 0 && (m_file[data + length - 1] == '\n' || m_file[data + length - 1] == '\r'))
            --length;
    }
    return {*dictionary, decodeStream(*dictionary, m_file.mid(data, length))};
}

QByteArray PdfFileIndex::objectValue(int number) const
{
    const auto it = m_entries.constFind(number);
    // Numbers that no section lists, and free entries (offset -1), are both reported as damage.
    if (it == m_entries.constEnd() || it->offset < 0)
        throwDamagedPdf(QStringLiteral("%1 0 R").arg(number));
    if (!it->inStream) {
        const qsizetype start = valueStartAt(it->offset);
        const qsizetype end = valueEnd(m_file, start);
        if (end < 0)
            throwDamagedPdf(QStringLiteral("%1 0 obj").arg(number));
        return m_file.mid(start, end - start);
    }
    // For a compressed object, offset holds the object number of its containing stream, which must
    // itself be an uncompressed object.
    const auto container = m_entries.constFind(int(it->offset));
    if (container == m_entries.constEnd() || container->inStream || container->offset < 0)
        throwDamagedPdf(QStringLiteral("ObjStm"));
    const StreamObject stream = streamAt(container->offset);
    const qint64 count = parseInteger(dictValue(stream.dictionary, "N")).value_or(0);
    const qint64 first = parseInteger(dictValue(stream.dictionary, "First")).value_or(-1);
    if (it->index >= count || first < 0)
        throwDamagedPdf(QStringLiteral("ObjStm"));
    // The header: pairs of object number and offset from /First.
    qsizetype i = 0;
    qint64 objectOffset = -1;
    // Reads the header pairs up to and including this object's own pair and keeps the last offset
    // read.
    for (int pair = 0; pair <= it->index; ++pair) {
        for (int t = 0; t < 2; ++t) {
            i = skipSpace(stream.data, i);
            const qsizetype end = valueEnd(stream.data, i);
            if (end < 0)
                throwDamagedPdf(QStringLiteral("ObjStm"));
            if (t == 1)
                objectOffset = stream.data.mid(i, end - i).toLongLong();
            i = end;
        }
    }
    // Offsets are relative to First: with First 40 and offset 12, the value starts at byte 52 of
    // the decoded stream.
    const qsizetype start = skipSpace(stream.data, first + objectOffset);
    const qsizetype end = valueEnd(stream.data, start);
    if (end < 0)
        throwDamagedPdf(QStringLiteral("ObjStm"));
    return stream.data.mid(start, end - start);
}

void throwDamagedPdf(const QString &detail)
{
    throw PdfFormatError(
        text::translate(QStringLiteral("El PDF está dañado o tiene un formato que no se admite: %1")).arg(detail));
}

Dictionary PdfFileIndex::objectDictionary(const ObjectRef &ref) const
{
    const auto dictionary = parseDictionary(objectValue(ref));
    if (!dictionary)
        throwDamagedPdf(QString::fromLatin1(ref.text()));
    return *dictionary;
}

ObjectRef PdfFileIndex::refAt(const Dictionary &dictionary, const QByteArray &key, const char *what)
{
    const auto ref = parseRef(dictValue(dictionary, key));
    // A value that is not a reference is reported as damage under the name given in `what`.
    if (!ref)
        throwDamagedPdf(QString::fromLatin1(what));
    return *ref;
}

} // namespace parvela::pdf
