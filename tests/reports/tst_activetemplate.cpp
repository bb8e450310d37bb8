// A report request reads its template where the company keeps it: the file the path names, or the
// row of the table INFORMES named like the path's file, whatever folder the path names.
#include "ReportFixtures.h"
#include "core/ReportRequests.h"
#include "platform/script/MemoryDataSet.h"
#include "reports/ActiveTemplate.h"
#include "support/BackEnds.h"

#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace parvela;

namespace {

QByteArray templateSaying(const char *text)
{
    // The template has one page with a title band and a single memo whose text is the given words.
    // The PDF's text is then exactly those words.
    return QByteArray("<TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\" Height=\"30\"><TfrxMemoView Name=\"M\" "
                      "Width=\"400\" Height=\"20\" Text=\"") + text + "\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
}

QString pdfText(const QString &path)
{
    QProcess process;
    // The "-" argument makes pdftotext write to standard output. The output is trimmed so it
    // compares equal to the memo's text.
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestActiveTemplate : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The context is uninstalled after each test, because the installed one is a local of the
        // test that has just ended.
        InstallApplicationContext(nullptr);
    }

    void fromTheFileOrTheTable_data() { testing::addBackEndRows(); }
    void fromTheFileOrTheTable()
    {
        testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("active"));
        const QString dataDir = scratch.folder();
        QVERIFY(testing::writeFile(dataDir + QStringLiteral("/INFORMES/30.fr3"), templateSaying("from the file")));
        testing::ReportContext context(&scratch.database(), dataDir);
        InstallApplicationContext(&context);
        // The locator hook resolves through ActiveTemplateFile for as long as locating lives.
        const auto locating = ReportTemplateLocatorHook().replaceFor(&ActiveTemplateFile);
        script::MemoryDataSet settings;
        const QString pdf = dataDir + QStringLiteral("/out.pdf");
        auto run = [&](const QString &path) {
            ExecuteReportInReportWindow(QString(), dataDir, path, true, pdf, QStringLiteral("PDF"), false, {&settings}, false);
            return pdfText(pdf);
        };
        // The path names the folder Informes while the file was written under INFORMES. With no
        // table yet, the file is read.
        QCOMPARE(run(dataDir + QStringLiteral("/Informes/30.fr3")), QStringLiteral("from the file"));

        testing::createReportTable(scratch.database());
        testing::addReportRow(scratch.database(), QStringLiteral("30.fr3"), QString(), templateSaying("from the row"));
        // Once the table has a row named 30.fr3, that row is used, though the path's folder holds
        // no such file.
        QCOMPARE(run(QStringLiteral("/elsewhere/30.fr3")), QStringLiteral("from the row"));
        // The row's content is written to rblob.fr3 in the data folder before the report runs.
        QVERIFY(QFileInfo::exists(dataDir + QStringLiteral("/rblob.fr3")));
        QVERIFY(ActiveTemplateFile(QStringLiteral("/x/99.fr3")).isEmpty());  // no row: no template
    }
};

QTEST_MAIN(TestActiveTemplate)
#include "tst_activetemplate.moc"
