// Next codes and next key values: the increments, the splitting of a code, and the database look-up
// on both back ends, answered from the key's index.
#include "core/KeyGeneration.h"
#include "support/BackEnds.h"

#include <QTest>

using namespace parvela;
using parvela::testing::ScratchDatabase;

class TestKeyGeneration : public QObject {
    Q_OBJECT
private slots:
    void nextCode_data();
    void nextCode();
    void nextCodeRefusesDigitsBeyond32Bits();
    void incrementPadded_data();
    void incrementPadded();
    void splitCode_data();
    void splitCode();

    void nextKeyValue_data();
    void nextKeyValue();
    // Each of these tests runs once for every back end, through the rows addBackEndRows adds.
    void nextKeyValueBindsAwkwardPatterns_data() { testing::addBackEndRows(); }
    void nextKeyValueBindsAwkwardPatterns();
    void nextKeyValueRefusesUnknownNames_data() { testing::addBackEndRows(); }
    void nextKeyValueRefusesUnknownNames();
    void prefixPatternSearchesTheIndex_data() { testing::addBackEndRows(); }
    void prefixPatternSearchesTheIndex();
};

void TestKeyGeneration::nextCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("41") << "41" << "42";
    QTest::newRow("999 grows") << "999" << "1000";
    // Built like journalKeys, six digits then a four-digit counter, and it still steps by one.
    QTest::newRow("journal key") << "1408120001" << "1408120002";
    QTest::newRow("0") << "0" << "1";
    // Leading zeros keep the width, 007 to 008, until the number needs the room, 0999 to 1000;
    // text around the digits is kept.
    QTest::newRow("007") << "007" << "008";
    QTest::newRow("099") << "099" << "100";
    QTest::newRow("0999") << "0999" << "1000";
    QTest::newRow("A-7") << "A-7" << "A-8";
    QTest::newRow("FAC0099") << "FAC0099" << "FAC0100";
    QTest::newRow("12/001") << "12/001" << "12/002";
    // A carry passes over letters to the digit before them, A1B9 to A2B0 and X9-9 to X10-0, and a
    // leading run of nines takes one more digit.
    QTest::newRow("A1B9 carries") << "A1B9" << "A2B0";
    // A code without an ASCII digit has no next code and gives an empty string.
    QTest::newRow("ABC") << "ABC" << "";
    QTest::newRow("A99 takes a digit in front") << "A99" << "A100";
    QTest::newRow("X9-9") << "X9-9" << "X10-0";
    QTest::newRow("16 digits stay exact") << "9999999999999999" << "10000000000000000";
    // The Arabic-Indic digit counts as a letter, so only the 5 steps.
    QTest::newRow("non-ASCII digit is no digit") << QString::fromUtf8("Ñ٣5") << QString::fromUtf8("Ñ٣6");
}

void TestKeyGeneration::nextCode()
{
    QFETCH(QString, code);
    QFETCH(QString, next);
    QCOMPARE(NextCode(code), next);
}

void TestKeyGeneration::nextCodeRefusesDigitsBeyond32Bits()
{
    QVERIFY_THROWS_EXCEPTION(CodeConversionError, NextCode(QStringLiteral("R-5000000000")));
    QVERIFY_THROWS_EXCEPTION(CodeConversionError, NextCode(QStringLiteral("05000000000")));
    // R-5000000000 and the zero-led 05000000000 throw CodeConversionError, while 2147483647 still
    // steps to 2147483648, past the signed 32-bit maximum.
    QCOMPARE(NextCode(QStringLiteral("A2147483647")), QStringLiteral("A2147483648"));
}

void TestKeyGeneration::incrementPadded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("result");
    QTest::newRow("empty") << "" << 4 << "";
    QTest::newRow("padded") << "7" << 4 << "0008";
    // Width is a minimum: 7 at width 4 is padded to 0008, 99 at width 2 grows to 100, and width 0
    // drops the leading zeros of 0041.
    QTest::newRow("longer than width") << "99" << 2 << "100";
    QTest::newRow("no width") << "0041" << 0 << "42";
}

void TestKeyGeneration::incrementPadded()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, result);
    QCOMPARE(IncrementPadded(text, width), result);
}

void TestKeyGeneration::splitCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("number");
    QTest::newRow("FAC0012") << "FAC0012" << "FAC" << "0012";
    // The number is only the trailing run of digits: digits earlier in the code stay in the
    // prefix, and a code with no trailing digit has an empty number.
    QTest::newRow("A1B22") << "A1B22" << "A1B" << "22";
    QTest::newRow("123") << "123" << "" << "123";
    QTest::newRow("ABC") << "ABC" << "ABC" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestKeyGeneration::splitCode()
{
    QFETCH(QString, code);
    QFETCH(QString, prefix);
    QFETCH(QString, number);
    QString gotPrefix, gotNumber;
    SplitCode(code, gotPrefix, gotNumber);
    QCOMPARE(gotPrefix, prefix);
    QCOMPARE(gotNumber, number);
}

namespace {
void makeKeyTable(db::Database &db, const QStringList &keys)
{
    // SQLite's key column is NOCASE so that its case-insensitive LIKE agrees with the column's
    // collation, which SQLite needs before a LIKE prefix can use the key's index; the prefix-case
    // row expects case-insensitive matching on both back ends.
    if (db.dialect().isMariaDb())
        db.execute(QStringLiteral("CREATE TABLE CODIGOS (ID VARCHAR(20) NOT NULL PRIMARY KEY, Nota VARCHAR(20))"));
    else
        db.execute(QStringLiteral("CREATE TABLE CODIGOS (ID TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, Nota TEXT)"));
    // Keys go in as bound values, so quotes and backslashes reach the table unchanged.
    for (const QString &key : keys)
        db.execute(QStringLiteral("INSERT INTO CODIGOS (ID) VALUES (?)"), {key});
}

QStringList journalKeys(const QString &day, int count)
{
    QStringList keys;
    // Day followed by a four-digit counter: day 140812 with count 3 gives 1408120001 to
    // 1408120003.
    for (int i = 1; i <= count; ++i)
        keys << day + QString::number(i).rightJustified(4, QLatin1Char('0'));
    return keys;
}
} // namespace

void TestKeyGeneration::nextKeyValue_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("backEnd");
    // 58 keys over three days, not in day order; only the 15 of 140812 match the pattern, so the
    // answer is 1408120016.
    const QStringList days = journalKeys(QStringLiteral("140812"), 15) + journalKeys(QStringLiteral("140813"), 3)
        + journalKeys(QStringLiteral("140811"), 40);
    for (const auto &backEnd : testing::backEnds()) {
        // Each case is added once per back end, with the back end's name in the row name and in
        // its own column.
        auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s %s", name, qPrintable(backEnd.name)); };
        row("empty table") << QStringList{} << "" << "" << backEnd.name;
        row("pattern selects nothing") << QStringList{"A1"} << "B%" << "" << backEnd.name;
        // Only the longest keys compete: B2 is greater as text but shorter than A10, so the answer
        // is A11, and 10 wins over 9 the same way.
        row("longest values only") << QStringList{"A10", "B2"} << "" << "A11" << backEnd.name;
        row("8 9 10") << QStringList{"8", "9", "10"} << "" << "11" << backEnd.name;
        row("day of journal keys") << days << "140812%" << "1408120016" << backEnd.name;
        row("letters without digits") << QStringList{"ABC"} << "" << "" << backEnd.name;
        // Unlike NextCode, which throws, a stored key whose digits exceed 32 bits gives an empty
        // string here.
        row("digits beyond 32 bits") << QStringList{"R-5000000000"} << "" << "" << backEnd.name;
        // FAB0100 falls outside the pattern; fac0007 is greatest without regard to case, and its
        // lowercase prefix is kept in fac0008.
        row("prefix matches any case") << QStringList{"fac0007", "FAC0003", "FAB0100"} << "FAC%" << "fac0008"
                                       << backEnd.name;
        // A table holding only an empty key gives an empty string, as an empty table does.
        row("only empty texts") << QStringList{""} << "" << "" << backEnd.name;
        row("accented prefix") << QStringList{QString::fromUtf8("Ñ-4"), QString::fromUtf8("Ñ-9")}
                               << QString::fromUtf8("Ñ%") << QString::fromUtf8("Ñ-10") << backEnd.name;
    }
}

void TestKeyGeneration::nextKeyValue()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, pattern);
    QFETCH(QString, next);
    ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("nextkey"));
    makeKeyTable(scratch.database(), keys);
    QCOMPARE(NextKeyValue(QStringLiteral("CODIGOS"), QStringLiteral("ID"), pattern, scratch.database()), next);
}

void TestKeyGeneration::nextKeyValueBindsAwkwardPatterns()
{
    ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("awkward"));
    makeKeyTable(scratch.database(), {QStringLiteral("O'NEIL7"), QStringLiteral("O\\N3")});
    QCOMPARE(NextKeyValue(QStringLiteral("CODIGOS"), QStringLiteral("ID"), QStringLiteral("O'NEIL%"), scratch.database()),
             QStringLiteral("O'NEIL8"));
    QCOMPARE(NextKeyValue(QStringLiteral("CODIGOS"), QStringLiteral("ID"), QStringLiteral("O\\N%"), scratch.database()),
             QStringLiteral("O\\N4"));
}

void TestKeyGeneration::nextKeyValueRefusesUnknownNames()
{
    ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("unknown"));
    makeKeyTable(scratch.database(), {QStringLiteral("A1")});
    // An unknown table, or a column text carrying further SQL, makes the call throw DbError
    // instead of yielding a value.
    QVERIFY_THROWS_EXCEPTION(db::DbError, NextKeyValue(QStringLiteral("NADA"), QStringLiteral("ID"), {}, scratch.database()));
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             NextKeyValue(QStringLiteral("CODIGOS"), QStringLiteral("ID) FROM x;--"), {}, scratch.database()));
}

// A prefix pattern must be answered by a range search of the key's index, not a scan of the table.
void TestKeyGeneration::prefixPatternSearchesTheIndex()
{
    ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("plan"));
    db::Database &db = scratch.database();
    makeKeyTable(db, journalKeys(QStringLiteral("250101"), 50) + journalKeys(QStringLiteral("250102"), 50));
    // The statements are built without being run, so their plans can be inspected here.
    const NextKeyStatements statements =
        BuildNextKeyStatements(db, QStringLiteral("CODIGOS"), QStringLiteral("ID"), QStringLiteral("250101%"));
    // The greatest-value query takes the key length as its first bound value, before the pattern
    // values; 10 is the length of every 250101 journal key.
    const QVariantList secondValues = QVariantList{10} + statements.patternValues;
    const QList<QPair<QString, QVariantList>> queries = {{statements.longestLengthSql, statements.patternValues},
                                                         {statements.greatestValueSql, secondValues}};
    for (const auto &[sql, values] : queries) {
        if (db.dialect().isMariaDb()) {
            // ANALYZE TABLE refreshes MariaDB's statistics for the 100 rows; type range in EXPLAIN
            // means the index was searched over a range.
            db.execute(QStringLiteral("ANALYZE TABLE CODIGOS"));
            QSqlQuery plan = db.run(QStringLiteral("EXPLAIN ") + sql, values);
            QVERIFY(plan.next());
            const QString access = plan.value(QStringLiteral("type")).toString();
            QVERIFY2(access == QLatin1String("range"), qPrintable(sql + QLatin1String(" -> ") + access));
        } else {
            QSqlQuery plan = db.run(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
            QStringList details;
            // Column 3 of SQLite's EXPLAIN QUERY PLAN rows is the detail text, where SEARCH with
            // INDEX names an index look-up and SCAN a full pass.
            while (plan.next())
                details << plan.value(3).toString();
            const QString text = details.join(QLatin1String("; "));
            QVERIFY2(text.contains(QLatin1String("SEARCH")) && text.contains(QLatin1String("INDEX"))
                         && !text.contains(QLatin1String("SCAN")),
                     qPrintable(sql + QLatin1String(" -> ") + text));
        }
    }
}

QTEST_GUILESS_MAIN(TestKeyGeneration)
#include "tst_keygeneration.moc"
