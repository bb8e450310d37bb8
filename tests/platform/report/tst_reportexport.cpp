// The exports read back by independent readers: pdfinfo and pdftotext for PDF, identify for the
// images, Python's csv module with cp1252, openpyxl for .xlsx, an XML parser for SpreadsheetML; and
// a failed export over an earlier file, which keeps that file.
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/TemplateXml.h"
#include "platform/script/MemoryDataSet.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela::report;

namespace {

// A title, a header, the rows and their total.
const char *templateXml = R"(<TfrxReport>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="RT" Top="0" Height="30" Width="718">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="400" Height="24" Font.Style="1" Text="Gastos de la casa"/>
    </TfrxReportTitle>
    <TfrxHeader Name="HD" Top="40" Height="20" Width="718" ReprintOnNewPage="True">
      <TfrxMemoView Name="H1" Left="0" Top="0" Width="300" Height="18" Font.Style="1" Text="Concepto"/>
      <TfrxMemoView Name="H2" Left="300" Top="0" Width="150" Height="18" Font.Style="1" HAlign="haRight" Text="Importe"/>
    </TfrxHeader>
    <TfrxMasterData Name="MasterData1" Top="70" Height="20" Width="718" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="C1" Left="0" Top="0" Width="300" Height="18" Text="[&lt;frxDBDataset1.&quot;Concepto&quot;&gt;]"/>
      <TfrxMemoView Name="C2" Left="300" Top="0" Width="150" Height="18" HAlign="haRight" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="#,##0.00" Text="[&lt;frxDBDataset1.&quot;Importe&quot;&gt;]"/>
    </TfrxMasterData>
    <TfrxFooter Name="FT" Top="100" Height="20" Width="718">
      <TfrxMemoView Name="T1" Left="0" Top="0" Width="300" Height="18" Text="Total"/>
      <TfrxMemoView Name="T2" Left="300" Top="0" Width="150" Height="18" HAlign="haRight" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="#,##0.00" Text="[SUM(&lt;frxDBDataset1.&quot;Importe&quot;&gt;, MasterData1)]"/>
    </TfrxFooter>
  </TfrxReportPage>
</TfrxReport>)";

// Runs a program and returns its standard output. It waits at most 60 seconds. On a timeout, a
// failed start or a nonzero exit it returns "FAILED: " followed by the error output, so the check
// that follows fails and prints the reason.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs a Python snippet with -c. The snippets get file paths substituted into Python string
// literals.
QString python(const QString &code)
{
    // Debian's own Python, which has the Debian packages the tests read with.
    return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), code});
}

} // namespace

// One prepared report, made once in initTestCase, is exported by every test. All files share one
// temporary directory, except where a test needs a directory of its own.
class TestReportExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared before m_engine, so the engine, which is bound to it by pointer, is destroyed
    // first.
    parvela::script::MemoryDataSet m_data;
    ReportEngine m_engine;

    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Lays out the shared report once. The template's single page gives one page of output.
    void initTestCase()
    {
        // A text of digits read from the data set (a key, a third party "007") is a text, and stays one.
        std::vector<QVariantList> rows{{QStringLiteral("Café €"), 1234.5}, {QStringLiteral("Luz; agua"), -80.25},
                                       {QStringLiteral("Alquiler \"piso\""), -700.0}, {QStringLiteral("0501010001"), 3}};
        // The amounts total 1234,5 − 80,25 − 700 + 3 = 457,25, the footer's SUM that every format
        // must show.
        m_data.setData({QStringLiteral("Concepto"), QStringLiteral("Importe")}, std::move(rows));
        m_engine.loadTemplate(readTemplate(templateXml, QStringLiteral("export.fr3")), QStringLiteral("export.fr3"));
        m_engine.bindDataSet(QStringLiteral("frxDBDataset1"), &m_data);
        QVERIFY(m_engine.prepare());
        QCOMPARE(m_engine.prepared().pageCount(), 1);
    }

    void pdf()
    {
        const QString path = file(QStringLiteral("informe.pdf"));
        exportReport(m_engine.prepared(), ExportFormat::Pdf, path, QStringLiteral("Gastos"));
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        // 595 points is the width of A4: 210 mm / 25.4 × 72 ≈ 595.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595"))), qPrintable(info));  // A4
        // -layout keeps the columns, and "-" sends the text to standard output.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        // Amounts appear as "#,##0.00" formats them here, with a dot for thousands and a comma for
        // decimals.
        for (const QString &expected : {QStringLiteral("Gastos de la casa"), QStringLiteral("Café €"), QStringLiteral("1.234,50"),
                                        QStringLiteral("Alquiler \"piso\""), QStringLiteral("457,25")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
    }

    void imagesOnePerPage_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("kind");
        QTest::newRow("jpeg") << int(ExportFormat::Jpeg) << QStringLiteral("JPEG");
        // "BMP3" is how identify names this bitmap kind.
        QTest::newRow("bmp") << int(ExportFormat::Bmp) << QStringLiteral("BMP3");
    }
    void imagesOnePerPage()
    {
        QFETCH(int, format);
        QFETCH(QString, kind);
        // Four rows on pages of their own make four pages, so four files.
        TemplateNode root = m_engine.templateRoot();
        // children[0] is the report page and its children[2] is MasterData1, after the title and
        // the header. Changing the template's band order moves that index.
        root.children[0].children[2].setAttr(QStringLiteral("StartNewPage"), QStringLiteral("True"));
        ReportEngine engine;
        engine.loadTemplate(root, QStringLiteral("pages.fr3"));
        engine.bindDataSet(QStringLiteral("frxDBDataset1"), &m_data);
        QVERIFY(engine.prepare());
        // Each of the four rows starts a page of its own.
        QCOMPARE(engine.prepared().pageCount(), 4);
        const QString suffix = exportSuffix(ExportFormat(format));
        // Each page's file gets "_1", "_2" and so on before the suffix. The returned list names
        // them in page order.
        const QStringList files = exportReport(engine.prepared(), ExportFormat(format), file(QStringLiteral("pagina.") + suffix));
        QCOMPARE(files, QStringList({file("pagina_1." + suffix), file("pagina_2." + suffix), file("pagina_3." + suffix), file("pagina_4." + suffix)}));
        for (const QString &path : files) {
            // 1240 × 1754 is A4 at 150 per inch: 210 / 25.4 × 150 ≈ 1240 and 297 / 25.4 × 150 ≈
            // 1754.
            const QString identified = run(QStringLiteral("identify"), {path});
            QVERIFY2(identified.contains(QStringLiteral(" %1 1240x1754 ").arg(kind)), qPrintable(identified));  // A4 at 150 per inch
        }
    }

    void csvInWindows1252WithSemicolons()
    {
        const QString path = file(QStringLiteral("informe.csv"));
        exportReport(m_engine.prepared(), ExportFormat::Csv, path);
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The raw bytes must hold "Café €" in Windows-1252, one byte per character, not UTF-8.
        QVERIFY(raw.readAll().contains("Caf\xE9 \x80"));
        // The reader uses cp1252 and ';' as the delimiter. Empty cells are dropped before joining,
        // so where columns fall in the layout does not matter.
        const QString rows = python(QStringLiteral("import csv,sys\nfor r in csv.reader(open(sys.argv[1] if len(sys.argv)>1 else '%1', encoding='cp1252', newline=''), delimiter=';'):\n"
                                                   "  print('|'.join(c for c in r if c))").arg(path));
        // "Luz; agua" comes back as one cell even though it holds the delimiter, and the quotes
        // around "piso" survive. "0501010001" keeps its leading zero.
        QCOMPARE(rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"Gastos de la casa", "Concepto|Importe", "Café €|1.234,50", "Luz; agua|-80,25", "Alquiler \"piso\"|-700,00", "0501010001|3,00", "Total|457,25"}));
    }

    void xlsxReadByOpenpyxl()
    {
        const QString path = file(QStringLiteral("informe.xlsx"));
        exportReport(m_engine.prepared(), ExportFormat::Xlsx, path, QStringLiteral("Gastos"));
        // repr shows strings in quotes and numbers bare. That separates text cells from number
        // cells: "0501010001" must stay a string.
        const QString cells = python(QStringLiteral("import openpyxl\nws = openpyxl.load_workbook('%1').active\nprint(ws.title)\n"
                                                    "for row in ws.iter_rows(values_only=True):\n  print('|'.join(repr(v) for v in row if v is not None))").arg(path));
        // Both sides are joined with '#', so a mismatch prints as one readable line.
        QCOMPARE(cells.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char('#')),
                 QStringList({"Gastos", "'Gastos de la casa'", "'Concepto'|'Importe'", "'Café €'|1234.5", "'Luz; agua'|-80.25",
                              "'Alquiler \"piso\"'|-700", "'0501010001'|3", "'Total'|457.25"}).join(QLatin1Char('#')));
    }

    // Titles a sheet name cannot hold name the sheet without the refused characters.
    void xlsxSheetNamedAfterAnyTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sheet");
        // Leading and trailing apostrophes are dropped, and an inner one stays.
        QTest::newRow("apostrophes at both ends") << "'Informe 'anual'" << "Informe 'anual";
        // A title with nothing left after trimming falls back to "Informe".
        QTest::newRow("only an apostrophe") << "'" << "Informe";
        QTest::newRow("refused characters") << "Gastos [2025]: a/b\\c*?" << "Gastos 2025 abc";
        // 32 characters cut to the 31 a sheet name allows leave 30 x's and an apostrophe. That
        // apostrophe now ends the name and is dropped, which leaves 30 x's.
        QTest::newRow("long, cut before an apostrophe") << QString(30, QLatin1Char('x')) + "'y" << QString(30, QLatin1Char('x'));
    }
    void xlsxSheetNamedAfterAnyTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        const QString path = file(QStringLiteral("titulo.xlsx"));
        exportReport(m_engine.prepared(), ExportFormat::Xlsx, path, title);
        QCOMPARE(python(QStringLiteral("import openpyxl\nprint(openpyxl.load_workbook('%1').active.title)").arg(path)).trimmed(), sheet);
    }

    void spreadsheetXmlParses()
    {
        const QString path = file(QStringLiteral("informe.xml"));
        exportReport(m_engine.prepared(), ExportFormat::SpreadsheetXml, path, QStringLiteral("Gastos"));
        // Prints each Data element's Type and text from the spreadsheet namespace.
        const QString cells = python(QStringLiteral("import xml.etree.ElementTree as E\nns='{urn:schemas-microsoft-com:office:spreadsheet}'\n"
                                                    "for d in E.parse('%1').iter(ns+'Data'):\n  print(d.get(ns+'Type'), d.text)").arg(path));
        QVERIFY2(cells.contains(QStringLiteral("Number 1234.5\n")), qPrintable(cells));
        QVERIFY2(cells.contains(QStringLiteral("String Café €\n")), qPrintable(cells));
        QVERIFY2(cells.contains(QStringLiteral("Number 457.25\n")), qPrintable(cells));
        // The digit key is written as a String, not a Number.
        QVERIFY2(cells.contains(QStringLiteral("String 0501010001\n")), qPrintable(cells));
    }

    void htmlAndText()
    {
        const QString html = file(QStringLiteral("informe.html"));
        const QString txt = file(QStringLiteral("informe.txt"));
        exportReport(m_engine.prepared(), ExportFormat::Html, html, QStringLiteral("Gastos"));
        exportReport(m_engine.prepared(), ExportFormat::Text, txt);
        QFile h(html), t(txt);
        QVERIFY(h.open(QIODevice::ReadOnly) && t.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(h.readAll());
        const QByteArray text = t.readAll();   // in Windows-1252, as the comma-separated file
        QVERIFY(page.startsWith(QLatin1String("<!DOCTYPE html>")));
        // HTML export escapes the quotes in a cell's text.
        QVERIFY(page.contains(QLatin1String("<td>Alquiler &quot;piso&quot;</td>")));
        // The right alignment of the amount columns reaches the cell style.
        QVERIFY(page.contains(QLatin1String("text-align:right;\">1.234,50</td>")));
        QVERIFY(text.contains("Caf\xE9 \x80"));
        // Latin-1 maps each byte to the same code point, so é (0xE9) reads right. Only 0x80 must
        // become the euro sign.
        const QStringList lines = QString::fromLatin1(text).replace(QChar(0x80), QChar(0x20AC)).split(QLatin1Char('\n'));
        // The whole line is anchored, so the concept and its amount must share one line with only
        // spaces between them.
        const int cafe = int(lines.indexOf(QRegularExpression(QStringLiteral("^Café €\\s+1.234,50$"))));
        // The title comes first, so the Café line's index must be above 0.
        QVERIFY2(cafe > 0, qPrintable(lines.join(QLatin1Char('\n'))));
        // The amounts start in one column.
        QCOMPARE(lines.at(cafe).indexOf(QLatin1String("1.234,50")), lines.at(cafe + 1).indexOf(QLatin1String("-80,25")));
    }

    void emptyReportSaysSo()
    {
        const PreparedReport empty;
        // Each format is tried in turn.
        for (int format = 0; format < exportFormatCount; ++format) {
            const QString path = file(QStringLiteral("vacio.") + exportSuffix(ExportFormat(format)));
            try {
                // The empty report must be refused before anything is written.
                exportReport(empty, ExportFormat(format), path);
                QFAIL("an empty report was exported");
            } catch (const ReportError &error) {
                QCOMPARE(error.message(), QStringLiteral("El informe no tiene páginas que exportar."));
            }
            // A refused export leaves no file, not even an empty one.
            QVERIFY(!QFile::exists(path));
        }
    }

    // On a full disk every format fails with a message, the earlier file stays as it was and no
    // scratch file is left beside it.
    void fullDiskKeepsTheEarlierFile_data()
    {
        QTest::addColumn<int>("format");
        // Only these six formats are checked on a full disk.
        for (ExportFormat format : {ExportFormat::Pdf, ExportFormat::Jpeg, ExportFormat::Csv, ExportFormat::Text, ExportFormat::Xlsx,
                                    ExportFormat::SpreadsheetXml})
            QTest::newRow(qPrintable(exportSuffix(format))) << int(format);
    }
    void fullDiskKeepsTheEarlierFile()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("anterior.") + exportSuffix(ExportFormat(format)));
        exportReport(m_engine.prepared(), ExportFormat(format), path, QStringLiteral("Gastos"));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray before = earlier.readAll();
        earlier.close();
        // The first export must have written real content, so keeping it means something.
        QVERIFY(before.size() > 64);
        {
            // The disk counts as full only while this object lives. The scope ends before the
            // earlier file is read back.
            const parvela::testing::DiskFull full;
            QVERIFY_THROWS_EXCEPTION(ReportError, exportReport(m_engine.prepared(), ExportFormat(format), path, QStringLiteral("Otro")));
        }
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), before);
        // The directory holds only the earlier file, so no scratch file remains from the failed
        // export.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    }

    // Stopped at the last page it reports, every format leaves the earlier file as it was, no
    // scratch file beside it, and says it wrote nothing.
    void stoppedKeepsTheEarlierFile_data()
    {
        QTest::addColumn<int>("format");
        for (int format = 0; format < exportFormatCount; ++format)
            QTest::newRow(qPrintable(exportSuffix(ExportFormat(format)))) << format;
    }
    void stoppedKeepsTheEarlierFile()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("anterior.") + exportSuffix(ExportFormat(format)));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("the earlier export") > 0);
        earlier.close();
        // The first run counts how often the progress callback is called. It always returns true,
        // so this export completes.
        int calls = 0;
        const QStringList written = exportReport(m_engine.prepared(), ExportFormat(format), path, QStringLiteral("Gastos"),
                                                 [&calls](int, int) { return ++calls > 0; });
        // A completed export overwrites the earlier file, so the earlier contents are written
        // again just below.
        QCOMPARE(written, QStringList{path});
        QVERIFY(calls > 0);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("the earlier export") > 0);
        earlier.close();

        // The second run answers true until its last call. With three calls that is true, true,
        // false. A false answer stops the export.
        int left = calls;
        const QStringList stopped = exportReport(m_engine.prepared(), ExportFormat(format), path, QStringLiteral("Gastos"),
                                                 [&left](int, int) { return --left > 0; });
        // A stopped export returns no file names.
        QVERIFY(stopped.isEmpty());
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("the earlier export"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    }

    void unwritableFileIsReported()
    {
        // A path in a directory that does not exist must throw, for a text format and for PDF
        // alike.
        QVERIFY_THROWS_EXCEPTION(ReportError, exportReport(m_engine.prepared(), ExportFormat::Csv, QStringLiteral("/nonexistent/dir/x.csv")));
        QVERIFY_THROWS_EXCEPTION(ReportError, exportReport(m_engine.prepared(), ExportFormat::Pdf, QStringLiteral("/nonexistent/dir/x.pdf")));
    }
};

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
