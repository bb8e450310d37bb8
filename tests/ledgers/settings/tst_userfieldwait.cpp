// Adding a user field on MariaDB while another session's transaction holds the table: the fields
// page waits with the window answering, a progress window offers to stop, and a stop or the end of
// the wait leaves the page and CAMPOS as they were, saying what happened.
#include "core/MessageDialogs.h"
#include "ledgers/settings/FieldDefinitionsPage.h"
#include "platform/db/Database.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"
#include "support/EventLoops.h"
#include "support/ProgressWindows.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace parvela;
using parvela::testing::ScratchDatabase;

namespace {

// Counts the rows of CAMPOS through the given connection. The test reads it through `mine`, so 0
// after the failed post means the page stored no definition, and 1 after the retry means exactly
// one.
int definitions(db::Database &database)
{
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM CAMPOS")).toInt();
}

} // namespace

class TestUserFieldWait : public QObject {
    Q_OBJECT
private slots:
    void tableInUseIsWaitedForWithTheWindowAnswering_data();
    void tableInUseIsWaitedForWithTheWindowAnswering();
};

// One row presses the progress window's stop button and the other lets the wait run out. `told` is
// how the single message shown in each case must begin.
void TestUserFieldWait::tableInUseIsWaitedForWithTheWindowAnswering_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("told");
    QTest::newRow("stopped by the person") << true << QStringLiteral("Se ha dejado de esperar a la otra sesión");
    QTest::newRow("the wait runs out") << false << QStringLiteral("La tabla está en uso en otra sesión");
}

void TestUserFieldWait::tableInUseIsWaitedForWithTheWindowAnswering()
{
    QFETCH(bool, stopped);
    QFETCH(QString, told);
    const QList<testing::BackEnd> all = testing::backEnds();
    const auto maria = std::find_if(all.begin(), all.end(), [](const testing::BackEnd &b) { return b.engine == db::Engine::MariaDb; });
    if (maria == all.end())
        QSKIP("no MariaDB server");
    ScratchDatabase scratch(*maria, "userfieldwait");
    testing::loadCompanySchema(scratch.database());
    db::ConnectionSpec spec = scratch.spec();
    // The stopped row gets the longer setting, so the elapsed-time check below can tell a press of
    // stop apart from the server ending the wait by itself.
    spec.serverWaitSeconds = stopped ? 30 : 6;   // the table waited for 10 s, or 2 s
    const std::unique_ptr<db::Database> other = db::Database::open(spec);
    const std::unique_ptr<db::Database> mine = db::Database::open(spec);
    // On MariaDB, a read inside an open transaction keeps a metadata lock on DIARIO until that
    // transaction ends. Adding a column to DIARIO from `mine` must therefore wait until the
    // rollback further down.
    other->beginTransaction();
    other->scalar(QStringLiteral("SELECT COUNT(*) FROM DIARIO"));

    FieldDefinitionsPage page(*mine);
    page.show();
    page.insertRow();
    // These texts go into consecutive model columns starting at ColTabla, so the loop relies on
    // those four columns being adjacent in that order.
    const QStringList cells{QStringLiteral("DIARIO"), QStringLiteral("Notas"), QStringLiteral("Memo"), QStringLiteral("Notas")};
    for (int column = 0; column < cells.size(); ++column)
        page.model()->item(0, FieldDefinitionsPage::ColTabla + column)->setText(cells[column]);
    QStringList shown;
    // Each message box is recorded and answered with Ok, so no modal box blocks postRow. The
    // replacement holds while `answers` lives, which is to the end of the test.
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        shown << box.text();
        return int(QMessageBox::Ok);
    });
    bool windowSeen = false;
    // `person` plays the user, checking every 50 ms for the progress window named
    // SchemaChangeWait. It can only fire while postRow keeps the event loop turning, so
    // `windowSeen` being true also shows the loop ran during the wait.
    QTimer person;
    person.setInterval(50);
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (QProgressDialog *window = testing::shownProgressWindow(QStringLiteral("SchemaChangeWait"))) {
            windowSeen = true;
            if (stopped)
                testing::pressStop(window);
        }
    });
    person.start();

    QElapsedTimer waited;
    waited.start();
    bool stored = true;
    {
        // LoopWatch records the longest gap between event-loop turns while postRow runs. Staying
        // under 500 ms means the window kept answering throughout the wait.
        testing::LoopWatch loop;
        stored = page.postRow();
        QVERIFY2(loop.longestMs() < 500, qPrintable(QString::number(loop.longestMs())));
    }
    // Stopped before the retry, so no stop is pressed during the second postRow.
    person.stop();
    QVERIFY(!stored);
    QVERIFY(windowSeen);
    if (stopped)
        QVERIFY(waited.elapsed() < 5000);   // well before the server's own end of the wait
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith(told), qPrintable(shown[0]));
    // After the failure the page stays in Appending with the typed row still there. The retry
    // below posts that same row without typing it again.
    QCOMPARE(page.state(), FieldDefinitionsPage::State::Appending);
    QCOMPARE(page.model()->rowCount(), 1);
    QCOMPARE(page.model()->item(0, FieldDefinitionsPage::ColCampo)->text(), QStringLiteral("Notas"));
    QCOMPARE(definitions(*mine), 0);
    QVERIFY(!mine->hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));

    // Once the other session is done, the same row goes in.
    other->rollback();
    // With the other session's transaction rolled back the lock is gone, and the same unchanged
    // row now posts.
    QVERIFY(page.postRow());
    QCOMPARE(definitions(*mine), 1);
    QVERIFY(mine->hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
    QCOMPARE(page.state(), FieldDefinitionsPage::State::Browse);
}

QTEST_MAIN(TestUserFieldWait)
#include "tst_userfieldwait.moc"
