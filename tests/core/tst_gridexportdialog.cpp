// Grid export: the chosen format's extension is put on the name before the overwrite question, each
// of the four formats is read back by an independent reader, and a failed export keeps the file.
#include "core/GridExportDialog.h"
#include "core/MessageDialogs.h"
#include "platform/ui/EditorItem.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using parvela::ui::EditorItem;
using parvela::ui::EditorKind;

// All tests share one model, view and exporter; init rebuilds the model and the answerer before
// each test function and data row.
class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_answers.reset(); }
    void extensionFollowsTheFormat_data();
    void extensionFollowsTheFormat();
    void overwriteIsAskedForTheRealName();
    void commaSeparatedFieldsAreQuoted();
    void spreadsheetReadBack();
    void htmlAndXmlAreWellFormed();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();

private:
    // Held in an optional so init can install a fresh answerer each time, a test can swap in
    // another, and cleanup can drop it.
    std::optional<parvela::system::HookOverride<MessageDlgAnswerer>> m_answers;
    QString exportWith(const QString &name, int filter);

    QTemporaryDir m_dir;
    QStandardItemModel m_model;
    QTableView m_view;
    // Formats the amount column; with the Spanish locale set in init, 1234.56 shows as 1.234,56 €
    // and -2.5 as -2,50 €, the text that the CSV and HTML exports carry.
    EditorItem m_money{QStringLiteral("qvMoney"), EditorKind::Number};
    GridExportDialog m_exporter;
    int m_questions = 0;
};

void TestGridExport::init()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    m_model.clear();
    m_model.setHorizontalHeaderLabels({QStringLiteral("Concepto"), QStringLiteral("Importe"), QStringLiteral("Oculta")});
    // The texts hold a comma, double quotes, HTML markup, an ampersand and non-Latin characters,
    // so each format's quoting and escaping is exercised.
    const QList<QPair<QString, double>> rows = {{QStringLiteral("Pan, leche y \"otros\""), 1234.56},
                                                {QStringLiteral("Línea <b>&</b> 日本"), -2.5}};
    for (const auto &[text, amount] : rows) {
        auto *amountItem = new QStandardItem;
        // The amount is a double in the edit role, which is why the spreadsheet gets plain numbers
        // while the text formats get the displayed text.
        amountItem->setData(amount, Qt::EditRole);
        m_model.appendRow({new QStandardItem(text), amountItem, new QStandardItem(QStringLiteral("x"))});
    }
    m_view.setModel(&m_model);
    // The hidden third column must be left out of every format: CSV and spreadsheet rows have two
    // fields and the XML holds four cells for two rows.
    m_view.setColumnHidden(2, true);
    m_money.alignment = Qt::AlignRight;
    m_money.displayFormat = QStringLiteral(",0.00 €;-,0.00 €");
    m_view.setItemDelegateForColumn(1, m_money.createDelegate(&m_view));
    m_questions = 0;
    // Counts every question the exporter asks and answers No, so a question about an existing file
    // is refused unless a test installs another answer.
    m_answers.emplace(MessageDlgAnswererHook(), [this](QMessageBox &) {
        ++m_questions;
        return int(QMessageBox::No);
    });
}

QString TestGridExport::exportWith(const QString &name, int filter)
{
    // Stands in for the file dialog: it checks that four formats are offered and hands back a name
    // in the temporary folder and the format index, where 1 is spreadsheet, 2 HTML, 3 text and 4
    // XML; the result is the written path or an empty string.
    m_exporter.setAskFile([&](QWidget *, const QString &, const QStringList &filters, QString &fileName, int &index) {
        Q_ASSERT(filters.size() == 4);
        fileName = m_dir.filePath(name);
        index = filter;
        return true;
    });
    return m_exporter.exportGrid(&m_view);
}

void TestGridExport::extensionFollowsTheFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    // The extension is made to match the format: a.csv exported as text becomes a.txt, b gains
    // .xlsx, c.htm becomes c.html, d.XML becomes d.xml, and index 5 writes nothing.
    QTest::newRow("text chosen as csv") << "a.csv" << 3 << "a.txt";
    QTest::newRow("spreadsheet without extension") << "b" << 1 << "b.xlsx";
    QTest::newRow("html") << "c.htm" << 2 << "c.html";
    QTest::newRow("xml") << "d.XML" << 4 << "d.xml";
    QTest::newRow("unknown format writes nothing") << "e.txt" << 5 << "";
}

void TestGridExport::extensionFollowsTheFormat()
{
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, written);
    const QString file = exportWith(name, filter);
    QCOMPARE(file, written.isEmpty() ? QString() : m_dir.filePath(written));
    if (!written.isEmpty())
        QVERIFY(QFile::exists(file));
    // The name as typed must not be created beside the written file unless the two are the same.
    QVERIFY(written == name || !QFile::exists(m_dir.filePath(name)));
}

void TestGridExport::overwriteIsAskedForTheRealName()
{
    QFile existing(m_dir.filePath(QStringLiteral("f.txt")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    // f.csv as text becomes f.txt, which already exists, so the single overwrite question is about
    // f.txt; the answer No returns an empty path and keeps the old content.
    QCOMPARE(exportWith(QStringLiteral("f.csv"), 3), QString()); // the answer is no
    QCOMPARE(m_questions, 1);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep"));
    // The dialog offers the last name and format again; a cancel writes nothing.
    QString offeredName;
    int offeredIndex = 0;
    // The next dialog is handed the last choice as typed, f.csv with index 3, not the rewritten
    // f.txt; returning false cancels.
    m_exporter.setAskFile([&](QWidget *, const QString &, const QStringList &, QString &name, int &index) {
        offeredName = name;
        offeredIndex = index;
        return false;
    });
    QCOMPARE(m_exporter.exportGrid(&m_view), QString());
    QCOMPARE(offeredName, m_dir.filePath(QStringLiteral("f.csv")));
    QCOMPARE(offeredIndex, 3);
}

void TestGridExport::commaSeparatedFieldsAreQuoted()
{
    const QString file = exportWith(QStringLiteral("g"), 3);
    const QString script = QStringLiteral("import csv,sys,json\n"
                                          "print(json.dumps(list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))))");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(python.exitCode(), 0);
    const QString rows = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    QCOMPARE(rows, QStringLiteral("[[\"Concepto\", \"Importe\"], [\"Pan, leche y \\\"otros\\\"\", \"1.234,56 \\u20ac\"], "
                                  "[\"L\\u00ednea <b>&</b> \\u65e5\\u672c\", \"-2,50 \\u20ac\"]]"));
}

void TestGridExport::spreadsheetReadBack()
{
    const QString file = exportWith(QStringLiteral("h"), 1);
    // Reads the xlsx as a zip: cells typed s are indices into the shared strings, other cells are
    // parsed as numbers, so B2 reads 1234.56 rather than the formatted text.
    const QString script = QStringLiteral(
        "import zipfile,sys,xml.etree.ElementTree as E\n"
        "z=zipfile.ZipFile(sys.argv[1]); n='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
        "ss=[''.join(t.itertext()) for t in E.fromstring(z.read('xl/sharedStrings.xml')).iter(n+'si')]\n"
        "for c in E.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(n+'c'):\n"
        "  v=c.find(n+'v').text\n"
        "  print(c.get('r'), ss[int(v)] if c.get('t')=='s' else float(v))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(python.exitCode(), 0);
    const QStringList cells = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    QCOMPARE(cells, (QStringList{QStringLiteral("A1 Concepto"), QStringLiteral("B1 Importe"),
                                 QStringLiteral("A2 Pan, leche y \"otros\""), QStringLiteral("B2 1234.56"),
                                 QStringLiteral("A3 Línea <b>&</b> 日本"), QStringLiteral("B3 -2.5")}));
}

void TestGridExport::htmlAndXmlAreWellFormed()
{
    const QString html = exportWith(QStringLiteral("i"), 2);
    QProcess python;
    // The parser keeps a stack of open tags, skipping meta, which has no end tag; each end tag
    // must close the innermost open tag and none may stay open. Text is collected only inside td
    // or th, so <b>&</b> arriving as cell text shows it was escaped.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,html.parser\n"
                                 "class P(html.parser.HTMLParser):\n"
                                 "  cells=[]; stack=[]\n"
                                 "  def handle_starttag(s,t,a):\n    if t!='meta': s.stack.append(t)\n"
                                 "  def handle_endtag(s,t):\n"
                                 "    assert s.stack.pop()==t, t\n"
                                 "  def handle_data(s,d):\n"
                                 "    if s.stack and s.stack[-1] in ('td','th'): s.cells.append(d)\n"
                                 "p=P(); p.feed(open(sys.argv[1],encoding='utf-8').read()); assert not p.stack\n"
                                 "print('|'.join(p.cells))\n"),
                  html});
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(python.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
             QStringLiteral("Concepto|Importe|Pan, leche y \"otros\"|1.234,56 €|Línea <b>&</b> 日本|-2,50 €"));

    QFile xml(exportWith(QStringLiteral("j"), 4));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&xml);
    QStringList cells;
    while (!reader.atEnd()) {
        // Each Cell carries its column header in the column attribute; readElementText returns
        // unescaped text, and hasError after the loop catches a malformed document.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Cell")) {
            const QString column = reader.attributes().value(QLatin1String("column")).toString();
            cells << column + QLatin1Char('=') + reader.readElementText();
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // Four cells are two data rows by two visible columns, so the third is the second row's first
    // column.
    QCOMPARE(cells.size(), 4);
    QCOMPARE(cells.at(2), QStringLiteral("Concepto=Línea <b>&</b> 日本"));
}

void TestGridExport::fullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");
    QTest::newRow("spreadsheet") << 1 << "k.xlsx";
    QTest::newRow("html") << 2 << "k.html";
    QTest::newRow("text") << 3 << "k.txt";
    QTest::newRow("xml") << 4 << "k.xml";
}

void TestGridExport::fullDiskKeepsTheEarlierFile()
{
    QFETCH(int, filter);
    QFETCH(QString, name);
    QFile earlier(m_dir.filePath(name));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("anterior");
    earlier.close();
    // Answers Yes so the export goes ahead over the earlier file and the failure comes from the
    // full disk, not from a refusal.
    m_answers.emplace(MessageDlgAnswererHook(), [](QMessageBox &) { return int(QMessageBox::Yes); });
    {
        const parvela::testing::DiskFull full;
        // While the DiskFull object lives, the export must throw std::runtime_error instead of
        // returning.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, exportWith(name, filter));
    }
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("anterior"));
    // Besides the earlier file, no file that begins with its name is left in the folder.
    QCOMPARE(QDir(m_dir.path()).entryList({name + QStringLiteral("*")}, QDir::Files), QStringList{name});
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexportdialog.moc"
