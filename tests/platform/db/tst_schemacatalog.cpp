// Column kinds, sizes and required flags from the declarations, on both back ends.
#include "platform/db/SchemaCatalog.h"
#include "support/BackEnds.h"

#include <QTest>

using namespace parvela;
using namespace parvela::db;

// Lets FieldKind be a column type in the data table.
Q_DECLARE_METATYPE(parvela::db::FieldKind)

class TestSchemaCatalog : public QObject {
    Q_OBJECT
private slots:
    void declaredTypes_data();
    void declaredTypes();
    void tableColumns_data() { testing::addBackEndRows(); }
    void tableColumns();
    void refreshSeesAddedColumn_data() { testing::addBackEndRows(); }
    void refreshSeesAddedColumn();
};

void TestSchemaCatalog::declaredTypes_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<FieldKind>("kind");
    // Only text kinds with a declared length get a size; every other row expects 0.
    QTest::addColumn<int>("size");
    QTest::newRow("varchar") << "VARCHAR(12)" << FieldKind::Text << 12;
    // The match ignores case.
    QTest::newRow("mariadb varchar") << "varchar(255)" << FieldKind::Text << 255;
    // TEXT with a length is a sized text; TEXT without one is a memo.
    QTest::newRow("text with size") << "TEXT(50)" << FieldKind::Text << 50;
    QTest::newRow("text") << "TEXT" << FieldKind::Memo << 0;
    QTest::newRow("memo") << "MEMO" << FieldKind::Memo << 0;
    QTest::newRow("longtext") << "longtext" << FieldKind::Memo << 0;
    QTest::newRow("datetime") << "DATETIME" << FieldKind::DateTime << 0;
    QTest::newRow("bit") << "BIT" << FieldKind::Boolean << 0;
    // The width decides: tinyint(1) is a boolean, tinyint(4) an integer.
    QTest::newRow("tinyint(1)") << "tinyint(1)" << FieldKind::Boolean << 0;
    QTest::newRow("tinyint(4)") << "tinyint(4)" << FieldKind::Integer << 0;
    QTest::newRow("double") << "DOUBLE" << FieldKind::Float << 0;
    QTest::newRow("float") << "FLOAT" << FieldKind::Float << 0;
    QTest::newRow("currency") << "CURRENCY" << FieldKind::Money << 0;
    QTest::newRow("int(11)") << "int(11)" << FieldKind::Integer << 0;
    QTest::newRow("bigint") << "BIGINT" << FieldKind::LargeInt << 0;
    QTest::newRow("longblob") << "longblob" << FieldKind::Blob << 0;
    // An empty declaration falls back to text of size 0.
    QTest::newRow("empty") << "" << FieldKind::Text << 0;
}

void TestSchemaCatalog::declaredTypes()
{
    QFETCH(QString, declared);
    QFETCH(FieldKind, kind);
    QFETCH(int, size);
    const DeclaredType type = declaredTypeKind(declared);
    QCOMPARE(type.kind, kind);
    QCOMPARE(type.size, size);
}

void TestSchemaCatalog::tableColumns()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "catalog");
    Database &db = scratch.database();
    const bool maria = db.dialect().isMariaDb();
    // The flag, memo and blob columns are spelled per engine so that both engines map them to the
    // same kinds.
    db.execute(QStringLiteral("CREATE TABLE Tabla (ID VARCHAR(12) NOT NULL PRIMARY KEY, Fecha DATETIME, "
                              "Importe DOUBLE, Activo %1, Notas %2, N INTEGER NOT NULL, D INTEGER NOT NULL DEFAULT 0, "
                              "Foto %3)")
                   .arg(maria ? "TINYINT(1)" : "BIT", maria ? "LONGTEXT" : "MEMO", maria ? "LONGBLOB" : "BLOB"));
    SchemaCatalog catalog(db);
    // Table names are found without regard to case and given back as declared.
    QVERIFY(catalog.hasTable("tabla"));
    QCOMPARE(catalog.tableName("TABLA"), QStringLiteral("Tabla"));
    // Columns come in declaration order, so the indexes below follow the CREATE TABLE.
    const QList<ColumnInfo> &columns = catalog.columns("Tabla");
    QCOMPARE(columns.size(), 8);
    QCOMPARE(columns[0].kind, FieldKind::Text);
    QCOMPARE(columns[0].size, 12);
    QVERIFY(columns[0].primaryKey);
    QVERIFY(columns[0].required);
    QCOMPARE(columns[1].kind, FieldKind::DateTime);
    QVERIFY(!columns[1].required);
    QCOMPARE(columns[2].kind, FieldKind::Float);
    QCOMPARE(columns[3].kind, FieldKind::Boolean);
    QCOMPARE(columns[4].kind, FieldKind::Memo);
    QVERIFY(columns[5].required);
    QVERIFY(!columns[6].required);   // a default fills it
    QCOMPARE(columns[7].kind, FieldKind::Blob);
    QCOMPARE(catalog.primaryKey("tabla"), QStringList{"ID"});
    // The column name is matched without case and quoted in its declared spelling by the dialect.
    QCOMPARE(catalog.quotedColumn("tabla", "importe"), db.dialect().quoteIdentifier("Importe"));
    try {
        // A name not among the columns is refused with NotFound rather than quoted, even when it
        // holds statement text.
        catalog.quotedColumn("Tabla", "Importe; DROP TABLE Tabla");
        QFAIL("an unknown column was quoted");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbErrorKind::NotFound);
    }
    // An unknown table gives an empty list, not an error.
    QVERIFY(catalog.columns("NoSuchTable").isEmpty());
}

void TestSchemaCatalog::refreshSeesAddedColumn()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "refresh");
    Database &db = scratch.database();
    db.execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    SchemaCatalog catalog(db);
    QCOMPARE(catalog.columns("T").size(), 1);
    db.execute("ALTER TABLE T ADD COLUMN Extra VARCHAR(255)");
    QCOMPARE(catalog.columns("T").size(), 1);   // kept until refreshed
    // refresh reads T again, so the added column is found with its declared length.
    catalog.refresh("T");
    QVERIFY(catalog.column("T", "extra"));
    QCOMPARE(catalog.column("T", "extra")->size, 255);
}

QTEST_GUILESS_MAIN(TestSchemaCatalog)
#include "tst_schemacatalog.moc"
