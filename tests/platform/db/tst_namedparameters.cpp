// ":Name" parameters are found where the database would see a parameter mark, and nowhere else.
#include "platform/db/NamedParameters.h"

#include <QTest>

using parvela::db::readNamedParameters;

class TestNamedParameters : public QObject {
    Q_OBJECT
private slots:
    void parametersOutsideQuotesAndComments_data();
    void parametersOutsideQuotesAndComments();
};

void TestNamedParameters::parametersOutsideQuotesAndComments_data()
{
    // Each row gives the text, what it must become once every counted parameter is a question
    // mark, and the names in the order they are met.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("positional");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain") << "SELECT a FROM t WHERE b = :Uno AND c=:dos_2" << "SELECT a FROM t WHERE b = ? AND c=?"
                           << QStringList{"Uno", "dos_2"};
    QTest::newRow("in texts") << "SELECT ':a', \":b\" FROM t WHERE x = :c" << "SELECT ':a', \":b\" FROM t WHERE x = ?"
                              << QStringList{"c"};
    // Two quotes in a row stay inside the text, so ':a' after them is still quoted and only :b
    // counts.
    QTest::newRow("doubled quote stays inside") << "SELECT 'it''s :a' FROM t WHERE x = :b"
                                                << "SELECT 'it''s :a' FROM t WHERE x = ?" << QStringList{"b"};
    QTest::newRow("backquoted name") << "SELECT `c:d` FROM t WHERE x = :e" << "SELECT `c:d` FROM t WHERE x = ?"
                                     << QStringList{"e"};
    // A colon right after another colon starts no parameter, so the cast x::text is kept as
    // written.
    QTest::newRow("double colon") << "SELECT x::text FROM t WHERE y = :z" << "SELECT x::text FROM t WHERE y = ?"
                                  << QStringList{"z"};
    QTest::newRow("comments") << "SELECT x -- :a\nFROM t /* :b */ WHERE y = :c # :d"
                              << "SELECT x -- :a\nFROM t /* :b */ WHERE y = ? # :d" << QStringList{"c"};
    // Names are kept per use and as spelled: :a and :A give two marks and two names.
    QTest::newRow("repeated") << "SELECT :a + :A" << "SELECT ? + ?" << QStringList{"a", "A"};
    // A quote never closed keeps the rest quoted, so nothing is replaced and the list is empty.
    QTest::newRow("unclosed text") << "SELECT ':a" << "SELECT ':a" << QStringList{};
}

void TestNamedParameters::parametersOutsideQuotesAndComments()
{
    QFETCH(QString, sql);
    QFETCH(QString, positional);
    QFETCH(QStringList, names);
    const auto statement = readNamedParameters(sql);
    QCOMPARE(statement.positional, positional);
    QCOMPARE(statement.names, names);
}

QTEST_GUILESS_MAIN(TestNamedParameters)
#include "tst_namedparameters.moc"
