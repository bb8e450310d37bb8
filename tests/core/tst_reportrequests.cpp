// A report request as the data module passes it on: the data sets bound in order as
// frxDBDataset1, frxDBDataset2, a PDF written for the kind "PDF" (exact case), nothing for "MAIL".
#include "core/ReportRequests.h"
#include "platform/script/MemoryDataSet.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestReportRequests : public QObject {
    Q_OBJECT
private slots:
    void pdfKindWritesTheDataSetsInOrder()
    {
        // The template is written into a temporary folder that is removed with dir, so each run
        // starts with no PDF at the output path.
        QTemporaryDir dir;
        const QString templatePath = dir.filePath(QStringLiteral("10.fr3"));
        QFile file(templatePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Once the XML escapes are read, the memo prints field A of frxDBDataset1, then " y ",
        // then field A of frxDBDataset2, so the printed order shows which list entry took which
        // name.
        file.write("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"RT\" Height=\"30\">"
                   "<TfrxMemoView Name=\"M1\" Width=\"400\" Height=\"20\" Text=\"[&lt;frxDBDataset1.&quot;A&quot;&gt;] y "
                   "[&lt;frxDBDataset2.&quot;A&quot;&gt;]\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>");
        file.close();
        parvela::script::MemoryDataSet first, second;
        first.setData({QStringLiteral("A")}, {{QStringLiteral("primero")}});
        second.setData({QStringLiteral("A")}, {{QStringLiteral("segundo")}});

        const QString pdf = dir.filePath(QStringLiteral("salida.pdf"));
        // The kind "MAIL" must leave no file at the PDF path, even though the same path is passed.
        ExecuteReportInReportWindow(QString(), dir.path(), templatePath, true, pdf, QStringLiteral("MAIL"), false, {&first, &second}, false);
        QVERIFY(!QFileInfo::exists(pdf));
        ExecuteReportInReportWindow(QString(), dir.path(), templatePath, true, pdf, QStringLiteral("PDF"), false, {&first, &second}, false);
        QProcess text;
        // pdftotext writes the PDF's text to standard output ("-"); finding "primero y segundo"
        // proves the first list entry was bound as frxDBDataset1 and the second as frxDBDataset2.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        QVERIFY2(text.readAllStandardOutput().contains("primero y segundo"), "the PDF does not show both data sets");
    }
};

QTEST_MAIN(TestReportRequests)
#include "tst_reportrequests.moc"
