// A report written straight to a PDF (no preview) shows a progress window with "Detener"; the
// person stopping it, while the pages are made or while they are written, leaves the file as it
// was, no scratch file beside it, and no message. Run on the delivered journal report.
#include "ReportFixtures.h"
#include "core/MessageDialogs.h"
#include "platform/script/SqlQueryDataSet.h"
#include "reports/FormPreview.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"
#include "support/ProgressWindows.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace parvela;

namespace {

// Enough rows for the report to run to many pages, so the stop conditions below, which match page
// 2 or 3 onward, can be reached.
constexpr int entries = 2000;  // some thirty-five pages

void fillJournal(db::Database &database)
{
    // One explicit transaction around all the inserts, so the rows are written in a single commit.
    database.execute(QStringLiteral("BEGIN"));
    // For example, i = 7 gives ID "2400000007" (eight zero-padded digits after "24"), month 08
    // (months cycle from 01 to 12) and an amount of -17.5.
    for (int i = 0; i < entries; ++i)
        database.execute(QStringLiteral("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, REMITENTESNombre, CONCEPTOSConcepto) "
                                        "VALUES (?, ?, ?, 'Luz SA', 'Electricidad')"),
                         {QStringLiteral("24%1").arg(i, 8, 10, QLatin1Char('0')),
                          QStringLiteral("2024-%1-15 00:00:00").arg(1 + i % 12, 2, 10, QLatin1Char('0')), -10.5 - i});
    database.execute(QStringLiteral("COMMIT"));
}

} // namespace

class TestReportProgress : public QObject {
    Q_OBJECT
private slots:
    void stoppingLeavesTheFileAsItWas_data();
    void stoppingLeavesTheFileAsItWas();
};

void TestReportProgress::stoppingLeavesTheFileAsItWas_data()
{
    // An empty pattern means "Detener" is never pressed.
    QTest::addColumn<QString>("stopAt");  // what the progress window says when "Detener" is clicked
    QTest::newRow("not stopped") << QString();
    // Matches page 3 to 9 or any page with two or more digits, so some pages are already made when
    // the stop comes.
    QTest::newRow("while the pages are made") << QStringLiteral("^Preparando la página ([3-9]|\\d\\d)");
    // Matches page 2 onward during writing, so the output has already begun when the stop comes.
    QTest::newRow("while the file is written") << QStringLiteral("^Escribiendo la página ([2-9]|\\d\\d) de");
}

void TestReportProgress::stoppingLeavesTheFileAsItWas()
{
    QFETCH(QString, stopAt);
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("reportprogress"));
    testing::loadCompanySchema(scratch.database());
    fillJournal(scratch.database());
    // The configuration row, passed to the report as one of its datasets.
    script::SqlQueryDataSet settings([&] { return &scratch.database(); });
    settings.setSqlText(QStringLiteral("SELECT * FROM configuracion"));

    QTemporaryDir dataDir;
    const QString templatePath = dataDir.filePath(QStringLiteral("INFORMES/30.fr3"));
    // The delivered template is copied into the temporary data folder, where the report is run
    // from.
    QVERIFY(testing::writeFile(templatePath, testing::readFile(testing::dataFolder() + QStringLiteral("/INFORMES/30.fr3"))));
    QTemporaryDir output;
    const QString pdf = output.filePath(QStringLiteral("diario.pdf"));
    // Earlier content at the target path; after a stop the file must still hold exactly these
    // bytes.
    QVERIFY(testing::writeFile(pdf, "the earlier report"));

    int messages = 0;
    // Any message box is counted and answered Ok; the test expects none.
    const auto countMessages = MessageDlgAnswererHook().replaceFor([&](QMessageBox &) {
        ++messages;
        return int(QMessageBox::Ok);
    });
    bool progressShown = false;
    bool clicked = false;
    QTimer watch;
    // Runs only while the event loop turns inside ExecuteReport; progressShown stays false unless
    // the progress window lets timers through while it works.
    connect(&watch, &QTimer::timeout, this, [&] {
        QProgressDialog *progress = testing::shownProgressWindow(QStringLiteral("ReportProgress"));
        if (!progress)
            return;
        progressShown = true;
        // clicked keeps the stop to a single press even if the label keeps matching.
        if (!clicked && !stopAt.isEmpty() && QRegularExpression(stopAt).match(progress->labelText()).hasMatch()) {
            clicked = true;
            testing::pressStop(progress);
        }
    });
    watch.start(1);

    testing::ReportContext context(&scratch.database(), dataDir.path());
    InstallApplicationContext(&context);
    // The scope guard uninstalls the context when the function leaves, including on an early
    // return from a failed check.
    const auto uninstall = qScopeGuard([] { InstallApplicationContext(nullptr); });
    TFormPreview window(nullptr, QString(), dataDir.path(), nullptr, &scratch.database());
    window.ExecuteReport(templatePath, true, pdf, QStringLiteral("PDF"), false, {&settings}, false);
    // Stopped right away, so the polls cannot see the progress window after the report has ended.
    watch.stop();

    QVERIFY2(progressShown, "no progress window showed");
    QCOMPARE(clicked, !stopAt.isEmpty());
    QCOMPARE(messages, 0);
    // Only diario.pdf is in the output folder: no scratch file is left beside it, whether or not
    // the run was stopped.
    QCOMPARE(QDir(output.path()).entryList(QDir::Files), QStringList{QStringLiteral("diario.pdf")});
    if (stopAt.isEmpty())
        QVERIFY(testing::readFile(pdf).startsWith("%PDF"));
    else
        QCOMPARE(testing::readFile(pdf), QByteArray("the earlier report"));
    // The progress window is closed by the time ExecuteReport returns.
    QVERIFY(!testing::shownProgressWindow(QStringLiteral("ReportProgress")));
}

QTEST_MAIN(TestReportProgress)
#include "tst_reportprogress.moc"
