// Signing a PDF by an incremental update, checked by poppler's pdfsig against certificates made by
// the openssl command for the test.
#include "platform/pdf/SignPdf.h"
#include "support/SigningFixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>
#include <QtEndian>

using namespace parvela;
using parvela::testing::TestCertificates;

// Qt Test runs the private slots in declaration order. initTestCase runs once before all the
// others, and each slot ending in _data supplies the rows for the test of the same name.
class TestSignPdf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signsWithEachCertificateForm_data();
    void signsWithEachCertificateForm();
    void signsFilesWithCrossReferenceStreams();
    void aSecondSignatureKeepsTheFirst();
    void aFlippedByteIsReported();
    void failuresLeaveTheFileAsItWas_data();
    void failuresLeaveTheFileAsItWas();

private:
    // Every path lies inside m_dir, so each file a test writes is removed together with the
    // temporary directory when the test object goes away.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    pdf::PdfSigningRequest request(const QString &certificate) const;
    static QByteArray contents(const QString &path);

    // The directory is created when the object is built and deleted with its contents when the
    // object is destroyed.
    QTemporaryDir m_dir;
    // This is built in initTestCase rather than in the constructor, so a failure to make the
    // certificates is reported through QVERIFY2. Every later test dereferences it and relies on
    // that slot having run first.
    std::unique_ptr<TestCertificates> m_certificates;
};

void TestSignPdf::initTestCase()
{
    m_certificates = std::make_unique<TestCertificates>();
    // When initTestCase fails, Qt Test runs none of the remaining test functions. The certificate
    // tool's message is shown as the failure text.
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->error()));
}

// Only the reason holds a non-ASCII character (the accented "ó"). That is why
// signsWithEachCertificateForm can expect the reason as a UTF-16 hex string while the location and
// contact stay literal strings.
pdf::PdfSigningRequest TestSignPdf::request(const QString &certificate) const
{
    pdf::PdfSigningRequest request;
    request.certificateFile = certificate;
    request.password = TestCertificates::password();
    request.fieldName = QStringLiteral("Firma");
    request.reason = QStringLiteral("Aprobación (contable)");
    request.location = QStringLiteral("Valencia");
    request.contactInfo = QStringLiteral("admin@example.com");
    return request;
}

// An unreadable or missing file yields an empty array, so a missing output shows up as a failed
// comparison rather than an error here.
QByteArray TestSignPdf::contents(const QString &path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The rows cover all three certificate forms and both output modes. The in-place rows overwrite
// the input they sign.
void TestSignPdf::signsWithEachCertificateForm_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("PKCS#12 into another file") << m_certificates->pkcs12() << false;
    QTest::newRow("PKCS#12 with legacy algorithms, in place") << m_certificates->legacyPkcs12() << true;
    QTest::newRow("PEM with an encrypted key, in place") << m_certificates->pem() << true;
}

void TestSignPdf::signsWithEachCertificateForm()
{
    QFETCH(QString, certificate);
    QFETCH(bool, inPlace);
    const QString input = file(QStringLiteral("form.pdf"));
    // When inPlace is true, input and output are the same path, so SignPdf must replace the file
    // it is reading.
    const QString output = inPlace ? input : file(QStringLiteral("form-signed.pdf"));
    testing::writeSamplePdf(input);
    // The unsigned bytes are captured here to check afterwards that signing only appended to them.
    const QByteArray original = contents(input);

    // SignPdf returns an empty string on success and an error message otherwise. Comparing against
    // QString() puts that message in the failure output.
    QCOMPARE(pdf::SignPdf(input, output, request(certificate)), QString());

    const QByteArray signedFile = contents(output);
    QVERIFY(signedFile.startsWith(original));   // an incremental update: the original bytes stay
    const QString report = testing::pdfsigReport(output);
    QVERIFY2(report.contains(QLatin1String("Signature Validation: Signature is Valid.")), qPrintable(report));
    QVERIFY2(report.contains(QLatin1String("Total document signed")), qPrintable(report));
    QVERIFY2(report.contains(TestCertificates::signerName()), qPrintable(report));
    QVERIFY2(report.contains(QLatin1String("Firma")), qPrintable(report));
    // Texts beyond ASCII go as UTF-16 with a byte order mark; the others as literal strings.
    QVERIFY(signedFile.contains("/Location (Valencia)"));
    QVERIFY(signedFile.contains("/Reason <FEFF"));
    QVERIFY(signedFile.contains("/ContactInfo (admin@example.com)"));
    // Signing into another file must leave the source byte for byte as it was.
    if (!inPlace)
        QCOMPARE(contents(input), original);
}

// A file whose objects lie partly in an object stream and whose cross-reference data is a
// compressed stream with a PNG predictor gets an update with a cross-reference stream of its own.
void TestSignPdf::signsFilesWithCrossReferenceStreams()
{
    QByteArray pdf = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
    // The list is indexed by object number 0 to 6. Entries 0 and 1 keep the value 0: entry 0 is
    // the free entry, and object 1, the catalog, has no file offset because it lives inside object
    // stream 5.
    QList<qint64> offsets(7, 0);
    // The offset is recorded before the object is appended, so it points at the "N 0 obj" line the
    // cross-reference row must name.
    const auto object = [&](int number, const QByteArray &value) {
        offsets[number] = pdf.size();
        pdf += QByteArray::number(number) + " 0 obj\n" + value + "\nendobj\n";
    };
    const QByteArray content = "BT /F1 24 Tf 72 700 Td (Hola) Tj ET";
    object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
              "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
    object(4, "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    // This is the object stream's index, "object 1 at offset 0". /First is its length, 4, so the
    // catalog starts right after it.
    const QByteArray header = "1 0 ";
    object(5, "<< /Type /ObjStm /N 1 /First " + QByteArray::number(header.size()) + " /Length " +
                  QByteArray::number(header.size() + catalog.size()) + " >>\nstream\n" + header + catalog + "\nendstream");
    // Object 6 is the cross-reference stream itself. Its offset is recorded before it is written,
    // because it is both its own row and the startxref value.
    offsets[6] = pdf.size();
    // Rows of type, offset (4 bytes), index: the catalog is entry 0 of stream 5.
    QByteArray rows, predicted, previous(6, '\0');
    // Each row follows /W [1 4 1]: a type byte, a big-endian 4-byte field and a 1-byte field. It
    // is then encoded with the PNG Up filter, each byte minus the byte above, starting from an
    // all-zero row. For example, row 1 (type 2, stream 5) under row 0 (all zeros) encodes as 2, 2,
    // 0, 0, 0, 5, 0. The quint8 casts make the differences wrap modulo 256.
    const auto row = [&](int type, quint32 field2, quint8 field3) {
        QByteArray r(6, '\0');
        r[0] = char(type);
        qToBigEndian(field2, r.data() + 1);
        r[5] = char(field3);
        predicted += char(2);   // PNG "Up"
        for (int i = 0; i < 6; ++i)
            predicted += char(quint8(r[i]) - quint8(previous[i]));
        previous = r;
    };
    // Entry 0 is the head of the free list, with type 0.
    row(0, 0, 0);
    // Entry 1 is the catalog, with type 2: entry 0 of object stream 5.
    row(2, 5, 0);
    // Entries 2 to 6 are plain objects, with type 1 and their byte offsets. Entry 6 is the
    // cross-reference stream's own entry.
    for (int n = 2; n <= 6; ++n)
        row(1, quint32(offsets[n]), 0);
    // qCompress puts a 4-byte big-endian uncompressed length before the zlib data. Dropping it
    // leaves the bare zlib stream that FlateDecode expects.
    const QByteArray compressed = qCompress(predicted).mid(4);
    // /Size 7 covers objects 0 to 6. Predictor 12 with /Columns 6 matches the 6-byte rows built
    // above. The catalog can be reached only through the object stream.
    pdf += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 1] /Root 1 0 R /Filter /FlateDecode "
           "/DecodeParms << /Predictor 12 /Columns 6 >> /Length " + QByteArray::number(compressed.size()) +
           " >>\nstream\n" + compressed + "\nendstream\nendobj\nstartxref\n" + QByteArray::number(offsets[6]) + "\n%%EOF\n";
    const QString path = file(QStringLiteral("xrefstream.pdf"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(pdf) == pdf.size());
    out.close();

    QCOMPARE(pdf::SignPdf(path, path, request(m_certificates->pkcs12())), QString());

    const QByteArray signedFile = contents(path);
    // mid(pdf.size()) looks only at the appended update. It must carry its own cross-reference
    // stream and no classic trailer.
    QVERIFY(signedFile.mid(pdf.size()).contains("/Type /XRef"));
    QVERIFY(!signedFile.mid(pdf.size()).contains("trailer"));
    const QString report = testing::pdfsigReport(path);
    QVERIFY2(report.contains(QLatin1String("Signature is Valid.")), qPrintable(report));
    QVERIFY2(report.contains(QLatin1String("Total document signed")), qPrintable(report));
}

// The same file is signed twice in place, with different certificates and field names. The second
// signature must be appended after the first update without breaking it.
void TestSignPdf::aSecondSignatureKeepsTheFirst()
{
    const QString path = file(QStringLiteral("twice.pdf"));
    testing::writeSamplePdf(path);
    auto second = request(m_certificates->pem());
    second.fieldName = QStringLiteral("Visto bueno");
    QCOMPARE(pdf::SignPdf(path, path, request(m_certificates->pkcs12())), QString());
    QCOMPARE(pdf::SignPdf(path, path, second), QString());

    const QString report = testing::pdfsigReport(path);
    // Exactly two signatures validate.
    QCOMPARE(report.count(QLatin1String("Signature is Valid.")), 2);
    // The first covers the file as it was when signed, the second all of it.
    QVERIFY2(report.contains(QLatin1String("Not total document signed")), qPrintable(report));
    QVERIFY2(report.contains(QLatin1String("Total document signed")), qPrintable(report));
    QVERIFY2(report.contains(QLatin1String("Visto bueno")), qPrintable(report));
}

void TestSignPdf::aFlippedByteIsReported()
{
    const QString path = file(QStringLiteral("flipped.pdf"));
    testing::writeSamplePdf(path);
    QCOMPARE(pdf::SignPdf(path, path, request(m_certificates->pkcs12())), QString());
    QByteArray bytes = contents(path);
    // A byte of the page content, well inside the signed range.
    const qsizetype at = bytes.indexOf("stream") + 20;
    // XOR with 1 flips the lowest bit, so the byte changes whatever its value. The file is then
    // written back without re-signing.
    bytes[at] = char(bytes[at] ^ 0x01);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();

    const QString report = testing::pdfsigReport(path);
    QVERIFY2(!report.contains(QLatin1String("Signature is Valid.")), qPrintable(report));
    // Either wording of a failed check is accepted. The only requirement is that no signature is
    // reported as valid.
    QVERIFY2(report.contains(QLatin1String("Digest Mismatch")) || report.contains(QLatin1String("Invalid")),
             qPrintable(report));
}

namespace {
// A FlateDecode stream of `size` zero bytes, made without holding them.
QByteArray flateOfZeros(qsizetype size)
{
    // Value-initialising the stream leaves zalloc, zfree and opaque null, which tells deflateInit
    // to use zlib's default allocator.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // One megabyte of zeros is fed again and again. Memory stays at that buffer plus the
    // compressed output, whatever the requested size.
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[65536];
    // Each pass feeds min(left, 1 MB) bytes. For 80 MB, passes 1 to 79 feed 1 MB with Z_NO_FLUSH.
    // On pass 80, left equals 1 MB, so that last megabyte goes in with Z_FINISH. A size of 0
    // finishes at once and gives an empty deflate stream.
    for (qsizetype left = size; left >= 0; left -= zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(std::min(left, zeros.size()));
        const int flush = left <= zeros.size() ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output buffer means deflate may have more output pending, so the
        // loop drains until a call leaves room to spare.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        // Once Z_FINISH has been given, the stream is complete. This stops any further input from
        // being fed to it.
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return out;
}
} // namespace

void TestSignPdf::failuresLeaveTheFileAsItWas_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("input");   // empty: a PDF made by QPdfWriter
    QTest::addColumn<QString>("message");
    const QString password = TestCertificates::password();
    // The message column is a fragment the returned error must contain. The three password rows
    // all expect the error to mention the password.
    QTest::newRow("wrong PKCS#12 password") << m_certificates->pkcs12() << "otra" << QByteArray() << "contraseña";
    // The legacy PKCS#12 is tried with an empty password.
    QTest::newRow("wrong legacy PKCS#12 password") << m_certificates->legacyPkcs12() << "" << QByteArray() << "contraseña";
    QTest::newRow("wrong PEM password") << m_certificates->pem() << "otra" << QByteArray() << "contraseña";
    // For a missing file, the error must name it.
    QTest::newRow("no certificate file") << file(QStringLiteral("none.p12")) << password << QByteArray() << "none.p12";
    // The CA certificate alone carries no private key, so signing must fail with a key error.
    QTest::newRow("a certificate without its key") << m_certificates->caCertificate() << password << QByteArray()
                                                   << "clave privada";
    QTest::newRow("not a PDF") << m_certificates->pkcs12() << password << QByteArray("hola\n") << "PDF";
    // Sixty thousand unclosed arrays are nested in the trailer's /Root. Signing must end with an
    // error about the PDF, and the file must stay unchanged.
    QTest::newRow("a trailer nested past any sense")
        << m_certificates->pkcs12() << password
        << QByteArray("%PDF-1.4\nxref\n0 0\ntrailer\n<< /Root ") + QByteArray(60000, '[') + "\nstartxref\n9\n%%EOF\n"
        << "PDF";
    // The cross-reference stream declares a negative field width, which must be refused as a bad
    // PDF.
    QTest::newRow("cross-reference stream with negative widths")
        << m_certificates->pkcs12() << password
        << QByteArray("%PDF-1.5\n1 0 obj\n<< /Type /XRef /Size 2 /W [1 -4 2] /Root 1 0 R /Length 7 >>\nstream\n"
                      "\x01\x00\x00\x00\x09\x00\x00\nendstream\nendobj\nstartxref\n9\n%%EOF\n")
        << "PDF";
    // Eighty megabytes of zeros compress to a small stream. This row expects the refusal starting
    // "Por seguridad" that names the file's path, not a generic parse error.
    const QByteArray bomb = flateOfZeros(80 * 1024 * 1024);
    QTest::newRow("cross-reference stream that unpacks to 80 MB")
        << m_certificates->pkcs12() << password
        << QByteArray("%PDF-1.5\n1 0 obj\n<< /Type /XRef /Size 2 /W [1 4 2] /Root 1 0 R /Filter /FlateDecode /Length ")
               + QByteArray::number(bomb.size()) + " >>\nstream\n" + bomb + "\nendstream\nendobj\nstartxref\n9\n%%EOF\n"
        << "Por seguridad, el PDF «" + file(QStringLiteral("failure.pdf")) + "»";
    QTest::newRow("a PDF cut short") << m_certificates->pkcs12() << password << QByteArray("%PDF-1.4\n1 0 obj\n<< /T")
                                     << "PDF";
}

void TestSignPdf::failuresLeaveTheFileAsItWas()
{
    QFETCH(QString, certificate);
    QFETCH(QString, password);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    const QString path = file(QStringLiteral("failure.pdf"));
    // The file from the previous row is removed first, so the leftover count at the end concerns
    // this row only.
    QFile::remove(path);
    if (input.isEmpty()) {
        testing::writeSamplePdf(path);
    } else {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(input) == input.size());
    }
    const QByteArray before = contents(path);
    auto signing = request(certificate);
    // This overrides the correct password that request() sets, so each row can supply a wrong one.
    signing.password = password;

    const QString error = pdf::SignPdf(path, path, signing);

    QVERIFY2(error.contains(message), qPrintable(error));
    // A failed signing must not have written anything to the file, not even partly.
    QCOMPARE(contents(path), before);
    // The pattern also matches any file whose name starts with the target's name. Finding exactly
    // one means only failure.pdf itself remains.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("failure.pdf*")}, QDir::Files).size(), 1);   // no leftovers
}

QTEST_MAIN(TestSignPdf)
#include "tst_signpdf.moc"
