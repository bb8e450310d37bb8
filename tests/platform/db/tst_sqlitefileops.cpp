// Whole-file work on SQLite databases: the swap of a database file and copies that fail cleanly.
#include "platform/db/Database.h"
#include "platform/db/SqliteFileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela::db;

namespace {

// Creates or empties the file at path, then opens it as SQLite and writes a one-row table holding
// mark, so each file can be told apart later; returns path for chaining.
QString makeDatabase(const QString &path, const QString &mark)
{
    QFile(path).open(QIODevice::WriteOnly);
    auto db = Database::open(ConnectionSpec::sqliteFile(path));
    db->execute("CREATE TABLE t (mark TEXT)");
    db->execute("INSERT INTO t VALUES (?)", {mark});
    return path;
}

// Opens read-only so the check itself cannot change the file, and returns the one mark stored in
// t.
QString markOf(const QString &path)
{
    ConnectionSpec spec = ConnectionSpec::sqliteFile(path);
    spec.readOnly = true;
    return Database::open(spec)->scalar("SELECT mark FROM t").toString();
}

} // namespace

class TestSqliteFileOps : public QObject {
    Q_OBJECT
private slots:
    void swapKeepsThePreviousFileReachable();
    void failedCopyLeavesNothingBehind();
};

void TestSqliteFileOps::swapKeepsThePreviousFileReachable()
{
    QTemporaryDir dir;
    const QString database = makeDatabase(dir.filePath("DB.mdb"), "old");
    const QString staged = makeDatabase(dir.filePath("staged"), "new");
    const QString previous = dir.filePath("DB.mdb.previous");

    // After the swap, database holds the staged content, the old content sits at previous, and the
    // staged file is gone.
    replaceDatabaseFile(staged, database, previous);
    QCOMPARE(markOf(database), QString("new"));
    QCOMPARE(markOf(previous), QString("old"));
    QVERIFY(!QFile::exists(staged));

    restorePreviousDatabase(previous, database);
    QCOMPARE(markOf(database), QString("old"));
    QVERIFY(!QFile::exists(previous));
}

void TestSqliteFileOps::failedCopyLeavesNothingBehind()
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.mdb");
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' are not a SQLite file, so the copy must throw.
    file.write(QByteArray(8192, 'x'));
    file.close();
    const QString target = dir.filePath("copy.mdb");
    QVERIFY_THROWS_EXCEPTION(DbError, copyDatabaseFile(garbage, target));
    // Neither copy.mdb nor any partly written file may remain beside the source.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"garbage.mdb"});
    QVERIFY(!databaseFileProblem(garbage).isEmpty());
}

QTEST_GUILESS_MAIN(TestSqliteFileOps)
#include "tst_sqlitefileops.moc"
