// Keys of new rows, keys that replace a refused one, and the SQL of an empty list.
#include "ledgers/listwindow/ListKeys.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaCatalog.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QTest>

using namespace parvela;

class TestListKeys : public QObject {
    Q_OBJECT
private slots:
    // Each row of keys_data is repeated for every back end, and keys() looks up its own column
    // "backEnd" by name.
    void keys_data();
    void keys();
    void emptyListSql_data();
    void emptyListSql();
};

namespace {

// Declares six of the seven columns; keys_data must add "backEnd" straight after, because addRow
// streams the back end's name as the seventh value.
void addKeyColumns()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QStringList>("keys");   // rows already in the table
    QTest::addColumn<QString>("given");      // the initial key, or the refused key
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("replacing");     // the key that replaces a refused one, not a new row's
}

void addRow(const char *name, const QString &table, const QString &keyField, const QStringList &keys,
            const QString &given, const QString &expected)
{
    // Row names join the back end and the case, so the same case appears once per back end;
    // replacing is true only for names starting with "again", e.g. "again, integer", and false for
    // "new, integer, empty".
    for (const testing::BackEnd &backEnd : testing::backEnds())
        QTest::newRow(qPrintable(backEnd.name + QLatin1Char(' ') + name))
            << table << keyField << keys << given << expected << QByteArray(name).startsWith("again")
            << backEnd.name;
}

// Builds a scratch database with the company schema and the given key rows, then a catalog of that
// database.
struct KeyTable {
    // Declared before catalog, so it is built first and destroyed after the catalog that reads it.
    testing::ScratchDatabase scratch{testing::currentBackEnd(), "keys"};
    std::unique_ptr<db::SchemaCatalog> catalog;

    KeyTable(const QString &table, const QString &keyField, const QStringList &keys)
    {
        testing::loadCompanySchema(scratch.database());
        for (const QString &key : keys)
            scratch.database().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, keyField), {key});
        // The catalog is created only after the schema is loaded and the rows are inserted.
        catalog = std::make_unique<db::SchemaCatalog>(scratch.database());
    }
};

} // namespace

void TestListKeys::keys_data()
{
    addKeyColumns();
    QTest::addColumn<QString>("backEnd");
    // The key of a new row (given: the initial key).
    addRow("new, integer, empty", "CONCEPTOS", "ID_CONCEPTOS", {}, "1", "1");
    // The greatest existing key is 6, whatever the insert order, so the new key is 7.
    addRow("new, integer, greatest 6", "CONCEPTOS", "ID_CONCEPTOS", {"2", "6", "4"}, "1", "7");
    addRow("new, text, empty", "REMITENTES", "ID_REMITENTES", {}, "000001", "000001");
    // Text keys keep their six-digit width: 000040 becomes 000041.
    addRow("new, text, next", "REMITENTES", "ID_REMITENTES", {"000039", "000040"}, "000001", "000041");
    // A key column whose values have no digits gets an empty key.
    addRow("new, text without digits", "CUENTAS", "ID_CUENTAS", {"Caja"}, "", "");
    // The key that replaces a refused one (given: the refused key).
    addRow("again, integer", "CONCEPTOS", "ID_CONCEPTOS", {"7", "9"}, "7", "10");
    // Only keys with the refused key's prefix "A" count: A00008 is the greatest, so A00009; B00020
    // is ignored.
    addRow("again, prefix", "REMITENTES", "ID_REMITENTES", {"A00007", "A00008", "B00020"}, "A00007", "A00009");
    addRow("again, all digits: the whole column", "REMITENTES", "ID_REMITENTES", {"000001", "000040"}, "000001",
           "000041");
    // Only keys that share the refused key's leading digits 250812 count, so 2508150001 is ignored
    // and the result is 2508120003.
    addRow("again, journal: its own day", "DIARIO", "ID_DIARIO", {"2508120001", "2508120002", "2508150001"},
           "2508120001", "2508120003");
    addRow("again, no digits: none", "CUENTAS", "ID_CUENTAS", {"Caja"}, "Caja", "");
}

void TestListKeys::keys()
{
    QFETCH(QString, table);
    QFETCH(QString, keyField);
    QFETCH(QStringList, keys);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    KeyTable fixture(table, keyField, keys);
    db::Database &db = fixture.scratch.database();
    QFETCH(bool, replacing);
    // The bool chosen by the row name decides which of the two functions is tested.
    const QString key = replacing ? RegeneratedRecordKey(db, *fixture.catalog, table, keyField, given)
                                  : NewRecordKey(db, *fixture.catalog, table, keyField, given);
    QCOMPARE(key, expected);
}

void TestListKeys::emptyListSql_data()
{
    QTest::addColumn<QString>("masterSql");
    QTest::addColumn<QString>("expected");
    // The ORDER BY line is dropped, and the condition is appended with a leading and a trailing
    // space; "= NULL" is never true in SQL, so the list shows no rows.
    QTest::newRow("order by on its own line") << "SELECT * FROM DIARIO\nORDER BY ID_DIARIO DESC\n"
                                              << "SELECT * FROM DIARIO\n WHERE DIARIO.ID_DIARIO = NULL ";
    // An existing WHERE is extended with AND instead of a second WHERE.
    QTest::newRow("where already") << "SELECT * FROM DIARIO WHERE Importe > 0"
                                   << "SELECT * FROM DIARIO WHERE Importe > 0 AND DIARIO.ID_DIARIO = NULL ";
    QTest::newRow("no order by") << "SELECT * FROM DIARIO\n" << "SELECT * FROM DIARIO\n WHERE DIARIO.ID_DIARIO = NULL ";
}

void TestListKeys::emptyListSql()
{
    QFETCH(QString, masterSql);
    QFETCH(QString, expected);
    QCOMPARE(EmptyListSql(masterSql, "DIARIO", "ID_DIARIO"), expected);
}

QTEST_MAIN(TestListKeys)
#include "tst_listkeys.moc"
