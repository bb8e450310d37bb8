// The journal's key queries are index ranges whatever the journal's size: checked on the query
// plan, never by timing. The tables come from the delivered schema when it exists.
#include "platform/db/Database.h"
#include "support/BackEnds.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace parvela;
using namespace parvela::db;

class TestJournalKeyPlan : public QObject {
    Q_OBJECT
private slots:
    void keyQueriesUseTheIndex_data();
    void keyQueriesUseTheIndex();
};

namespace {

QString companySchema()
{
    const QString delivered = testing::sourceDir() + "/data/schema/sqlite.sql";
    if (QFileInfo::exists(delivered))
        return delivered;
    return testing::sourceDir() + "/bench/support/schema-sqlite.sql";
}

QStringList queryPlan(Database &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery plan = db.run("EXPLAIN QUERY PLAN " + sql, params);
    QStringList details;
    while (plan.next())
        details << plan.value(3).toString();
    return details;
}

} // namespace

void TestJournalKeyPlan::keyQueriesUseTheIndex_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("constraint");
    // The greatest key of one length within a day's prefix: a range of the key-length index.
    QTest::newRow("day key") << "SELECT ID_DIARIO FROM DIARIO WHERE length(ID_DIARIO) = ? AND ID_DIARIO >= ? AND "
                                "ID_DIARIO < ? ORDER BY ID_DIARIO DESC LIMIT 1"
                             << QVariantList{10, "250812", "250813"} << "(<expr>=? AND ID_DIARIO>? AND ID_DIARIO<?)";
    // The greatest key among the longest over the whole column: the index read from its end.
    QTest::newRow("whole column") << "SELECT ID_DIARIO FROM DIARIO ORDER BY length(ID_DIARIO) DESC, ID_DIARIO DESC LIMIT 1"
                                  << QVariantList{} << "COVERING INDEX";
}

void TestJournalKeyPlan::keyQueriesUseTheIndex()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, constraint);
    testing::ScratchDatabase scratch(testing::backEnds().first(), "plan");
    Database &db = scratch.database();
    QFile schema(companySchema());
    QVERIFY(schema.open(QIODevice::ReadOnly));
    db.executeScript(QString::fromUtf8(schema.readAll()));
    // Enough rows that the planner has something to weigh.
    db.beginTransaction();
    for (int i = 0; i < 2000; ++i)
        db.execute("INSERT INTO DIARIO (ID_DIARIO, Importe) VALUES (?, ?)",
                   {QStringLiteral("25%1%2").arg(1 + i / 100, 4, 10, QLatin1Char('0')).arg(i % 100, 4, 10, QLatin1Char('0')), i});
    db.commit();
    db.execute("ANALYZE");
    const QStringList plan = queryPlan(db, sql, params);
    const QString text = plan.join(" | ");
    QVERIFY2(text.contains(constraint), qPrintable(text));
    QVERIFY2(!text.contains("TEMP B-TREE"), qPrintable(text));   // no sort of what was read
    QVERIFY2(!text.contains("SCAN DIARIO") || text.contains("INDEX"), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestJournalKeyPlan)
#include "tst_journalkeyplan.moc"
