// Reading and writing template files: what is unknown survives a round trip, old encodings and
// compressed files are read, and a broken file is refused with a message naming it.
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateXml.h"

#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

using namespace parvela::report;

namespace {
// Holds an entity-encoded CR LF, an unknown attribute on the root and on the memo, and an unknown
// element with a child, so reading and round trips can be checked against it.
const QByteArray sample =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<TfrxReport Version=\"4.9\" ScriptText.Text=\"begin&#13;&#10;end.\" Custom=\"x\">\n"
    "  <Datasets><item DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\"/></Datasets>\n"
    "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\n"
    "    <TfrxReportTitle Name=\"ReportTitle1\" Height=\"20\" Top=\"10\" Width=\"700\">\n"
    "      <TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"18\" Text=\"A &amp; B &lt;x&gt;\" Future=\"kept\"/>\n"
    "      <TfrxFutureView Name=\"Odd\" Blob=\"01FF\"><Inner a=\"1\"/></TfrxFutureView>\n"
    "    </TfrxReportTitle>\n"
    "  </TfrxReportPage>\n"
    "</TfrxReport>\n";

// Window bits of 16 + MAX_WBITS make zlib write a gzip header and trailer instead of a zlib
// wrapper; the buffer is sized with deflateBound plus 32 bytes so a single Z_FINISH call can hold
// the whole output.
QByteArray gzip(const QByteArray &plain)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(plain.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Trims the buffer to the bytes deflate actually wrote.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Works only for the sample's layout: child 1 of the root is the page (child 0 is Datasets), then
// the title band, then the memo.
const TemplateNode &memoOf(const TemplateNode &root)
{
    return root.children.at(1).children.at(0).children.at(0);
}
} // namespace

class TestTemplateXml : public QObject {
    Q_OBJECT
private slots:
    void readsAttributesAndEntities()
    {
        const TemplateNode root = readTemplate(sample, QStringLiteral("t.fr3"));
        QCOMPARE(root.name, QStringLiteral("TfrxReport"));
        // The entities &#13;&#10; must come back as a carriage return and line feed.
        QCOMPARE(root.attr(QStringLiteral("ScriptText.Text")), QStringLiteral("begin\r\nend."));
        // The attribute is written as "Text" but asked for as "text", so the test expects
        // attribute lookup to ignore case.
        QCOMPARE(memoOf(root).attr(QStringLiteral("text")), QStringLiteral("A & B <x>"));
    }

    void roundTripKeepsUnknownElementsAndAttributes()
    {
        const TemplateNode root = readTemplate(sample, QStringLiteral("t.fr3"));
        const QByteArray written = writeTemplate(root);
        const TemplateNode again = readTemplate(written, QStringLiteral("t.fr3"));
        // The first write may normalise the sample, so stability is checked between the first and
        // second writes rather than against the input.
        QCOMPARE(writeTemplate(again), written);
        QVERIFY(written.contains("Future=\"kept\""));
        QVERIFY(written.contains("<TfrxFutureView Name=\"Odd\" Blob=\"01FF\">"));
        QVERIFY(written.contains("<Inner a=\"1\"/>"));
        QVERIFY(written.contains("Custom=\"x\""));
        QCOMPARE(again.attr(QStringLiteral("ScriptText.Text")), QStringLiteral("begin\r\nend."));
    }

    void commentsAreKeptInTheirPlace()
    {
        const QByteArray commented =
            "<TfrxReport><!-- antes de las variables --><Variables><!-- v --><item Name=\"A\" Value=\"1\"/></Variables>"
            "<TfrxReportPage Name=\"Page1\"><!-- la banda del título -->"
            "<TfrxReportTitle Name=\"T\" Height=\"20\"/></TfrxReportPage></TfrxReport>";
        const TemplateNode root = readTemplate(commented, QStringLiteral("t.fr3"));
        const QByteArray written = writeTemplate(root);
        QVERIFY(written.contains("<!-- antes de las variables -->"));
        // The comment must be written before the band it preceded in the input.
        QVERIFY(written.indexOf("<!-- la banda del título -->") < written.indexOf("<TfrxReportTitle"));
        QCOMPARE(writeTemplate(readTemplate(written, QStringLiteral("t.fr3"))), written);
        // The engine reads around them.
        const ReportDef report = describeReport(root, QStringLiteral("t.fr3"));
        QCOMPARE(int(report.variables.size()), 1);
        QCOMPARE(int(report.pages.size()), 1);
        QCOMPARE(int(report.pages.front().bands.size()), 1);
    }

    void eachAttributeDecodedOnItsOwn()
    {
        // One attribute in UTF-8, the next in Windows-1252 (0x80 is the euro sign there).
        const QByteArray mixed = "<TfrxReport A=\"Espa\xC3\xB1" "a\" B=\"10 \x80 a\xF1o\"/>";
        const TemplateNode root = readTemplate(mixed, QStringLiteral("m.fr3"));
        QCOMPARE(root.attr(QStringLiteral("A")), QStringLiteral("España"));
        QCOMPARE(root.attr(QStringLiteral("B")), QStringLiteral("10 € año"));
    }

    void gzipIsDetected()
    {
        // The file name has the same extension as plain files, so gzip input has to be recognised
        // from the bytes themselves.
        const TemplateNode root = readTemplate(gzip(sample), QStringLiteral("z.fr3"));
        QCOMPARE(memoOf(root).attr(QStringLiteral("Name")), QStringLiteral("Memo1"));
    }

    void brokenFilesAreRefusedNamingTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("truncated") << sample.left(sample.size() / 2);
        // "Custom=\"" is 8 bytes, so +9 keeps the "x" and cuts the file inside the attribute value
        // before its closing quote.
        QTest::newRow("truncated in an attribute") << sample.left(sample.indexOf("Custom=\"") + 9);
        QTest::newRow("mismatched tag") << QByteArray("<TfrxReport><A></B></TfrxReport>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text only") << QByteArray("not a template");
        QTest::newRow("bad entity") << QByteArray("<TfrxReport A=\"&bogus;\"/>");
        // Forty bytes keep the gzip header but cut the compressed stream short.
        QTest::newRow("broken gzip") << gzip(sample).left(40);
        QTest::newRow("two roots") << QByteArray("<TfrxReport/><TfrxReport/>");
        // The test expects a single value of 17 MiB to be refused even though the XML is well
        // formed.
        QTest::newRow("attribute of 17 MB") << "<TfrxReport A=\"" + QByteArray(17 * 1024 * 1024, 'x') + "\"/>";
        QTest::newRow("text of 17 MB") << "<TfrxReport>" + QByteArray(17 * 1024 * 1024, 'x') + "</TfrxReport>";
    }
    void brokenFilesAreRefusedNamingTheFile()
    {
        QFETCH(QByteArray, bytes);
        // The directory and the file in it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("roto.fr3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ReportEngine engine;
        try {
            engine.loadFromFile(path);
            // Reached only if loadFromFile returns without throwing.
            QFAIL("a broken template was accepted");
        } catch (const ReportError &error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        // A refused load must leave the engine without a file name.
        QVERIFY(engine.fileName().isEmpty());
    }

    void aFileThatIsNotAReportIsRefused()
    {
        ReportEngine engine;
        // The XML itself is well formed; the whole expression must throw because the root is not a
        // TfrxReport.
        QVERIFY_THROWS_EXCEPTION(ReportError, engine.loadTemplate(readTemplate("<Other/>", QStringLiteral("o.fr3")), QStringLiteral("o.fr3")));
        QVERIFY_THROWS_EXCEPTION(ReportError, engine.loadFromFile(QStringLiteral("/nonexistent/x.fr3")));
    }
};

// No window is shown here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTemplateXml)
#include "tst_templatexml.moc"
