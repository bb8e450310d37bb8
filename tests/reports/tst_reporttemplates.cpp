// Where a report's template comes from: files under the data folder, or rows of the table
// INFORMES (on SQLite and MariaDB), and the report key taken from a template's name.
#include "reports/ReportKey.h"
#include "reports/ReportTemplateStore.h"
#include "support/BackEnds.h"
#include "ReportFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;

class TestReportTemplates : public QObject {
    Q_OBJECT
private slots:
    void reportKey_data();
    void reportKey();
    void templatesInDatabaseOnlyWithThatTable_data();
    void templatesInDatabaseOnlyWithThatTable();
    void templateFromARow_data() { testing::addBackEndRows(); }
    void templateFromARow();
    void templateFromAFileWhateverItsCase();
    void designedTemplateGoesBackToItsRow_data() { testing::addBackEndRows(); }
    void designedTemplateGoesBackToItsRow();
    void copyReportFilesCopiesPlainFiles();
};

void TestReportTemplates::reportKey_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    // The key is the run of digits at the start of the file name, before the first point,
    // whichever separator the path uses.
    QTest::newRow("ten") << "C:\\Datos\\INFORMES\\10.fr3" << "10";
    QTest::newRow("two") << "/datos/INFORMES/2.fr3" << "2";
    QTest::newRow("a model") << "Informes/Modelos/Español/10.Detalle.fr3" << "10";
    // A letter before the digits gives no key.
    QTest::newRow("a letter first") << "INFORMES\\A10.fr3" << "";
    // Without a point, all the digits of the name make the key.
    QTest::newRow("digits without a point") << "INFORMES/123" << "123";
    QTest::newRow("a point first") << "INFORMES/.fr3" << "";
    // Only the file name counts; digits in a folder name never make a key.
    QTest::newRow("a digit in the folder only") << "10/Resumen.fr3" << "";
}

void TestReportTemplates::reportKey()
{
    QFETCH(QString, path);
    QFETCH(QString, key);
    QCOMPARE(ReportKey(path), key);
}

void TestReportTemplates::templatesInDatabaseOnlyWithThatTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("inDatabase");
    // The table must exist under exactly that name, in any letter case; a longer name that
    // contains it does not count.
    QTest::newRow("no such table") << "" << false;
    QTest::newRow("INFORMES") << "INFORMES" << true;
    QTest::newRow("in lower case") << "informes" << true;
    QTest::newRow("a name that merely contains it") << "INFORMES_OLD" << false;
}

void TestReportTemplates::templatesInDatabaseOnlyWithThatTable()
{
    QFETCH(QString, table);
    QFETCH(bool, inDatabase);
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("tables"));
    // An unrelated table, so the database is not empty but still lacks INFORMES.
    scratch.database().execute(QStringLiteral("CREATE TABLE OTRA (A INTEGER)"));
    if (!table.isEmpty())
        testing::createReportTable(scratch.database(), table);
    QCOMPARE(ReportTemplateStore(&scratch.database(), scratch.folder()).TemplatesInDatabase(), inDatabase);
    // Without a database there are never templates in it.
    QVERIFY(!ReportTemplateStore(nullptr, scratch.folder()).TemplatesInDatabase());
}

void TestReportTemplates::templateFromARow()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("rowtemplate"));
    db::Database &database = scratch.database();
    testing::createReportTable(database);
    // Stored with no language, as the active templates are.
    testing::addReportRow(database, QStringLiteral("30.fr3"), QString(), "<TfrxReport thirty/>");
    testing::addReportRow(database, QStringLiteral("O'Brien.fr3"), QString(), "<TfrxReport quote/>");
    const ReportTemplateStore store(&database, scratch.folder());

    // The file name alone picks the row, whatever folder the path names; the file need not exist.
    const LoadedTemplate thirty = store.templateFile(QStringLiteral("C:\\ninguna\\parte\\30.fr3"));
    // A row's template is written to rblob.fr3 in the store's folder, and that is the file handed
    // back.
    QCOMPARE(thirty.file, QDir(scratch.folder()).filePath(QStringLiteral("rblob.fr3")));
    QCOMPARE(testing::readFile(thirty.file), QByteArray("<TfrxReport thirty/>"));
    // A non-null rowKey marks a template that came from a row; a template from a file has a null
    // one.
    QVERIFY(!thirty.rowKey.isNull());
    QCOMPARE(testing::readFile(store.templateFile(QStringLiteral("INFORMES/O'Brien.fr3")).file), QByteArray("<TfrxReport quote/>"));

    // A template missing from the table says so, as a missing file does.
    QCOMPARE(testing::templateErrorOf([&] { store.templateFile(QStringLiteral("INFORMES/40.fr3")); }),
             QStringLiteral("No existe el informe seleccionado."));
    // A name made of quotes and SQL-like text matches no row and gives the same error as any
    // missing template.
    QCOMPARE(testing::templateErrorOf([&] { store.templateFile(QStringLiteral("INFORMES/' OR ''='.fr3")); }),
             QStringLiteral("No existe el informe seleccionado."));
}

void TestReportTemplates::templateFromAFileWhateverItsCase()
{
    QTemporaryDir data;
    QVERIFY(testing::writeFile(data.filePath(QStringLiteral("Informes/10.fr3")), "ten"));
    const ReportTemplateStore store(nullptr, data.path());
    // Backslashes and an upper-case INFORMES still find Informes/10.fr3 on disk.
    const LoadedTemplate ten = store.templateFile(data.path() + QStringLiteral("\\INFORMES\\10.fr3"));
    QCOMPARE(testing::readFile(ten.file), QByteArray("ten"));
    QVERIFY(ten.rowKey.isNull());
    // A missing file gives the same text as a missing row.
    QCOMPARE(testing::templateErrorOf([&] { store.templateFile(data.path() + QStringLiteral("/INFORMES/20.fr3")); }),
             QStringLiteral("No existe el informe seleccionado."));
}

void TestReportTemplates::designedTemplateGoesBackToItsRow()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("design"));
    db::Database &database = scratch.database();
    testing::createReportTable(database);
    testing::addReportRow(database, QStringLiteral("30.fr3"), QString(), "thirty");
    testing::addReportRow(database, QStringLiteral("40.fr3"), QString(), "forty");
    const ReportTemplateStore store(&database, scratch.folder());
    // thirty.file is the scratch copy that a designer would edit and that storeDesignedTemplate
    // then reads back.
    const LoadedTemplate thirty = store.templateFile(QStringLiteral("INFORMES/30.fr3"));

    // Returns false and writes nothing while the scratch file still holds what the row holds.
    QVERIFY(!store.storeDesignedTemplate(thirty));   // unchanged: nothing written
    QVERIFY(testing::writeFile(thirty.file, "thirty, designed"));
    // After the file changes it returns true and writes the file back into the row it came from.
    QVERIFY(store.storeDesignedTemplate(thirty));

    QCOMPARE(testing::reportRow(database, QStringLiteral("30.fr3")), QByteArray("thirty, designed"));
    // Only the row named by the template's key changed; the other row keeps its bytes.
    QCOMPARE(testing::reportRow(database, QStringLiteral("40.fr3")), QByteArray("forty"));
}

void TestReportTemplates::copyReportFilesCopiesPlainFiles()
{
    QTemporaryDir data;
    QVERIFY(testing::writeFile(data.filePath(QStringLiteral("Informes/Modelos/English/default/10.fr3")), "new ten"));
    // A file in a subfolder of the source must not be copied.
    QVERIFY(testing::writeFile(data.filePath(QStringLiteral("Informes/Modelos/English/default/sub/30.fr3")), "not copied"));
    QVERIFY(testing::writeFile(data.filePath(QStringLiteral("Informes/10.fr3")), "old ten"));
    // The source folder is named with backslashes and in upper case; the plain files at its top
    // level overwrite those of the same name in Informes.
    ReportTemplateStore(nullptr, data.path()).CopyReportFiles(QStringLiteral("INFORMES\\Modelos\\English\\default\\"));
    QCOMPARE(testing::readFile(data.filePath(QStringLiteral("Informes/10.fr3"))), QByteArray("new ten"));
    QVERIFY(!QFile::exists(data.filePath(QStringLiteral("Informes/30.fr3"))));
    QVERIFY(!QFile::exists(data.filePath(QStringLiteral("INFORMES"))));   // one folder, whatever its case
}

QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
