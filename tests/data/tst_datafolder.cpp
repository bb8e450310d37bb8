// The delivered data folder and the company schema on both engines.
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/text/IniFile.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QDir>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;
using parvela::db::ConnectionSpec;
using parvela::db::Database;
using parvela::testing::ScratchDatabase;

namespace {

// Table name (upper case) -> column names in order, as SELECT * gives them.
QMap<QString, QStringList> columnsOf(const Database &db)
{
    // The map keeps its keys sorted, so the keys() of two maps compare equal whatever order
    // tables() lists the tables in on each engine.
    QMap<QString, QStringList> tables;
    for (const QString &table : db.tables()) {
        const QSqlRecord record = db.connection().record(table);
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        tables.insert(table.toUpper(), names);
    }
    // SQLite adds SQLITE_SEQUENCE by itself once a table uses AUTOINCREMENT, so it is dropped to
    // keep the comparison to tables the schema declares.
    tables.remove(QStringLiteral("SQLITE_SEQUENCE"));
    return tables;
}

std::unique_ptr<Database> openDelivered(const QString &name)
{
    // Read only: other tests copy the delivered folder meanwhile, and a writer's working files
    // (-wal, -shm) must not come and go under them.
    ConnectionSpec spec = ConnectionSpec::sqliteFile(QDir(testing::dataFolder()).filePath(name));
    spec.readOnly = true;
    return Database::open(spec);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // mkpath creates every missing parent, so nested paths such as "lang/a.tsv" can be written
    // straight into an empty temporary directory.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failing QVERIFY here returns only from this helper; the calling test keeps running but is
    // already marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString mkdataTool()
{
    // The path is resolved against the data folder, so the tool is looked for in a directory named
    // data beside it.
    return QDir(testing::dataFolder()).filePath(QStringLiteral("../data/parvela_mkdata"));
}

// Eight tab-separated columns: the native text, then seven languages, which become the columns of
// the merged Idioma table. The literal is split after "\xC3\xA7" because a hex escape would
// otherwise swallow the following letter 'a'.
const QByteArray LanguageHeader = "Native\tEspa\xC3\xB1ol\tEnglish\tCatal\xC3\xA0\tDeutsch\tFran\xC3\xA7" "ais\tChinese\tJapanese\n";

} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    // Each _data function adds one row per back end, so the test of the same name runs once per
    // row with currentBackEnd() following it.
    void schemaMatchesDeliveredDatabase_data() { testing::addBackEndRows(); }
    void schemaMatchesDeliveredDatabase();
    void textKeysIgnoreCaseJournalKeysDoNot_data() { testing::addBackEndRows(); }
    void textKeysIgnoreCaseJournalKeysDoNot();
    void deliveredRows();
    void firstRunConfiguration();
    void helpGuideIsDelivered();
    void languageFilesMerge();
    void conflictingTranslationsFailTheBuild();
};

void TestDataFolder::schemaMatchesDeliveredDatabase()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "schema");
    testing::loadCompanySchema(scratch.database());
    // A fresh scratch database gets the schema loaded, then it is compared with the delivered file
    // table by table, column by column, in order.
    const auto loaded = columnsOf(scratch.database());
    const auto delivered = columnsOf(*openDelivered("DB.mdb"));
    // Comparing the table names first reports a missing or extra table, because the loop below
    // only walks the delivered tables.
    QCOMPARE(loaded.keys(), delivered.keys());
    for (const QString &table : delivered.keys())
        QCOMPARE(loaded.value(table), delivered.value(table));
    // Fixed column counts catch a change made to both sides at once, which the comparison above
    // would let pass.
    QCOMPARE(delivered.value("CONFIGURACION").size(), 45);
    QCOMPARE(delivered.value("DIARIO").size(), 11);
    QCOMPARE(delivered.value("DIARIO_PROGRAMADO").size(), 14);
}

void TestDataFolder::textKeysIgnoreCaseJournalKeysDoNot()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "keys");
    Database &db = scratch.database();
    testing::loadCompanySchema(db);
    db.execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES (?, ?)", {"Caja", "x"});
    try {
        // "CAJA" differs from "Caja" only in case and must be refused as a duplicate key.
        db.execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES (?, ?)", {"CAJA", "y"});
        QFAIL("a key differing only in case was stored");
    } catch (const db::DbError &e) {
        QVERIFY2(e.isDuplicateKey(), qPrintable(e.message()));
    }
    // A lookup in a third casing finds the first row, so these text keys also ignore case when
    // read.
    QCOMPARE(db.scalar("SELECT Descripcion FROM CUENTAS WHERE ID_CUENTAS = ?", {"caja"}).toString(), QStringLiteral("x"));
    // Journal keys compare by code: a day's keys are a plain range.
    db.execute("INSERT INTO DIARIO (ID_DIARIO, Importe) VALUES (?, ?), (?, ?)", {"2508120001", 1.0, "2508130001", 2.0});
    // "2508120001" falls in ["250812", "250813") while "2508130001" does not, since it is not
    // below "250813", so the count is 1.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM DIARIO WHERE ID_DIARIO >= ? AND ID_DIARIO < ?", {"250812", "250813"}).toInt(), 1);
}

void TestDataFolder::deliveredRows()
{
    // The configuration table must hold exactly one row; the last next() checks that nothing
    // follows it.
    auto db = openDelivered("DB.mdb");
    QSqlQuery row = db->run("SELECT * FROM configuracion");
    QVERIFY(row.next());
    QCOMPARE(row.value("Codigo").toString(), QStringLiteral("1"));
    QCOMPARE(row.value("Apariencia").toString(), QStringLiteral("Parvela"));
    // QCOMPARE with QString() passes for an empty or a null value alike.
    QCOMPARE(row.value("Idioma").toString(), QString());
    QCOMPARE(row.value("DecimalesMoneda").toInt(), 2);
    QCOMPARE(row.value("Clave").toString(), QString());
    QVERIFY(!row.next());

    QStringList periods;
    QSqlQuery q = db->run("SELECT ID_PERIODICIDAD FROM PERIODICIDAD");
    while (q.next())
        periods << q.value(0).toString();
    // The query has no ORDER BY, so sorting makes the check independent of the order the rows come
    // back in.
    periods.sort();
    QCOMPARE(periods, QStringList({"Anual", "Bimensual", "Mensual", "Quincenal", "Semanal", "Semestral",
                                   "Trimestral", "Una vez"}));
    QCOMPARE(db->scalar("SELECT Nombre FROM CONCEPTOS_BASE WHERE ID_CONCEPTOS_BASE = '+'").toString(), QStringLiteral("Ingreso"));
    QCOMPARE(db->scalar("SELECT Nombre FROM CONCEPTOS_BASE WHERE ID_CONCEPTOS_BASE = '-'").toString(), QStringLiteral("Gasto"));
    // Every skin in every language, the default among them.
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM TEMAS").toInt(), 4 * 7);
    QCOMPARE(db->scalar("SELECT COUNT(DISTINCT ID_IDIOMAS) FROM TEMAS WHERE ID_TEMAS = 'Parvela'").toInt(), 7);
    QVERIFY(!db->hasTable("INFORMES"));   // report templates are files unless the database has them

    // The version tables are delivered in a file of their own, one table for each named engine.
    auto versions = openDelivered("Version.mdb");
    QVERIFY(versions->hasTable("Version"));
    QVERIFY(versions->hasTable("VersionMariaDB"));
}

void TestDataFolder::firstRunConfiguration()
{
    const QString path = QDir(testing::dataFolder()).filePath("cfg.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must start with the UTF-8 byte order mark; the Idiom value checked below holds a
    // non-ASCII letter.
    QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF"));
    const text::IniFile ini = text::IniFile::load(path);
    QCOMPARE(ini.value("Server", "Type"), QStringLiteral("MSACCESS"));
    QCOMPARE(ini.value("Server", "Idiom"), QStringLiteral("Español"));
    // Only the Data Source entry of the connection string is checked; its other entries may vary.
    QCOMPARE(db::connectionStringValue(ini.value("Server", "ConnectionString"), "Data Source"), QStringLiteral("DB.mdb"));
    QVERIFY(ini.hasKey("Directory", "Path"));
    QCOMPARE(ini.value("Directory", "Path", "<none>"), QString());
}

// The help the help action opens: the guide laid out as a PDF, every part of it there.
void TestDataFolder::helpGuideIsDelivered()
{
    QProcess text;
    // pdftotext must be on the PATH; the "-" argument sends the extracted text to standard output.
    text.start(QStringLiteral("pdftotext"), {QDir(testing::dataFolder()).filePath("Ayuda.pdf"), QStringLiteral("-")});
    // waitForFinished also returns false when the process never starts, so a missing tool fails
    // here.
    QVERIFY(text.waitForFinished(30000));
    QCOMPARE(text.exitCode(), 0);
    // The PDF may store the "fi" ligature as a single character, which would keep some headings
    // from matching.
    const QString guide = QString::fromUtf8(text.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi"));
    for (const char *heading : {"Puesta en marcha", "El diario", "Ingresos y gastos periódicos", "Catálogos", "Búsqueda",
                                "Informes e impresión", "Correo", "Configuración", "Mantenimiento"})
        QVERIFY2(guide.contains(QString::fromUtf8(heading)), heading);
}

void TestDataFolder::languageFilesMerge()
{
    // The same text in two areas with the same translations is one row.
    QTemporaryDir source;
    QTemporaryDir output;
    const QByteArray row = "Salir\tSalir\tExit\tSortir\tBeenden\tQuitter\t退出\t終了\n";
    // Both files carry the "Salir" row with identical translations, and b adds "Cuentas", so the
    // merged table must have 2 rows, not 3.
    writeFile(source.filePath("lang/a.tsv"), LanguageHeader + row);
    writeFile(source.filePath("lang/b.tsv"), LanguageHeader + row + "Cuentas\tCuentas\tAccounts\tComptes\tKonten\tComptes\t账户\t勘定\n");
    // The rest of a minimal source tree: schema and seed, two upgrade scripts (one marked mariadb)
    // and one file to be copied.
    writeFile(source.filePath("schema/sqlite.sql"), "CREATE TABLE T (A INTEGER);");
    writeFile(source.filePath("schema/seed.sql"), "INSERT INTO T VALUES (1);");
    writeFile(source.filePath("upgrades/0001-a.sql"), "SELECT 1;");
    writeFile(source.filePath("upgrades/0002-b.mariadb.sql"), "SELECT 2;");
    writeFile(source.filePath("files/Informes/x.fr3"), "x");
    const QString out = output.filePath("folder");
    // execute blocks until the tool ends and returns its exit code; 0 means the folder was built.
    QCOMPARE(QProcess::execute(mkdataTool(), {source.path(), out}), 0);

    auto languages = Database::open(ConnectionSpec::sqliteFile(out + "/idioma.mdb"));
    QCOMPARE(languages->scalar("SELECT COUNT(*) FROM Idioma").toInt(), 2);
    QCOMPARE(languages->scalar("SELECT Japanese FROM Idioma WHERE Native = 'Salir'").toString(), QStringLiteral("終了"));
    auto versions = Database::open(ConnectionSpec::sqliteFile(out + "/Version.mdb"));
    QCOMPARE(versions->scalar("SELECT COUNT(*) FROM Version").toInt(), 1);
    // The numbered prefix of the mariadb upgrade is expected to be its ID in VersionMariaDB.
    QCOMPARE(versions->scalar("SELECT MAX(ID_VERSION) FROM VersionMariaDB").toInt(), 2);
    // Whatever sits under files/ is copied to the output root, so files/Informes/x.fr3 ends up as
    // Informes/x.fr3.
    QVERIFY(QFile::exists(out + "/Informes/x.fr3"));
}

void TestDataFolder::conflictingTranslationsFailTheBuild()
{
    QTemporaryDir source;
    QTemporaryDir output;
    writeFile(source.filePath("lang/a.tsv"), LanguageHeader + "Salir\tSalir\tExit\tSortir\tBeenden\tQuitter\t退出\t終了\n");
    // Same native text, different English ("Exit" against "Quit"): the two files conflict.
    writeFile(source.filePath("lang/b.tsv"), LanguageHeader + "Salir\tSalir\tQuit\tSortir\tBeenden\tQuitter\t退出\t終了\n");
    writeFile(source.filePath("schema/sqlite.sql"), "CREATE TABLE T (A INTEGER);");
    writeFile(source.filePath("schema/seed.sql"), "");
    const QString out = output.filePath("folder");
    // A file placed in the output folder beforehand shows whether a failed build left that folder
    // alone.
    writeFile(out + "/keep.txt", "previous");
    QProcess tool;
    // A QProcess object is used instead of execute so that standard error can be read afterwards.
    tool.start(mkdataTool(), {source.path(), out});
    QVERIFY(tool.waitForFinished());
    QVERIFY(tool.exitCode() != 0);
    // The error message must name the text whose translations conflict.
    QVERIFY(tool.readAllStandardError().contains("Salir"));
    QVERIFY(QFile::exists(out + "/keep.txt"));   // the previous folder stays whole
}

// Builds main with a QCoreApplication, since no widgets are needed; the moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
