// The models of a report, in files under Informes/Modelos or in rows of INFORMES (SQLite and
// MariaDB): the tree, making one the active template, copying and deleting, each on the model given.
#include "reports/ReportModels.h"
#include "support/BackEnds.h"
#include "ReportFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;

// Each file case builds its own ModelFiles in a fresh temporary folder. The table cases run once
// for each back-end row that testing::addBackEndRows adds, and each builds its own ModelRows on
// testing::currentBackEnd(), so no case sees another's files or rows.
class TestReportModels : public QObject {
    Q_OBJECT
private slots:
    void fileTreeListsTheReportsModelsByLanguage();
    void fileModelBecomesTheActiveTemplateAndTheDefault();
    void copiedFileNamesCarryTheKey_data();
    void copiedFileNamesCarryTheKey();
    void deletingAFileModel();
    void tableTree_data() { testing::addBackEndRows(); }
    void tableTree();
    void tableModelsBecomeDefaultCopyAndGo_data() { testing::addBackEndRows(); }
    void tableModelsBecomeDefaultCopyAndGo();
    void aVanishedRowChangesNothing_data() { testing::addBackEndRows(); }
    void aVanishedRowChangesNothing();
};

namespace {

// Keeps the names in the order the list holds them, so comparing with a literal list also checks
// the order in which tree() returns the models.
QStringList names(const QList<ReportModel> &models)
{
    QStringList out;
    for (const ReportModel &model : models)
        out.append(model.name);
    return out;
}

// Same as the overload above, for folders; this is how the tests check that "English" comes before
// "Español".
QStringList names(const QList<ModelFolder> &folders)
{
    QStringList out;
    for (const ModelFolder &folder : folders)
        out.append(folder.name);
    return out;
}

// The model of that name, or an empty one.
ReportModel modelNamed(const ModelFolder &folder, const QString &name)
{
    // Compares the name exactly, case included; the first match wins.
    for (const ReportModel &model : folder.models) {
        if (model.name == name)
            return model;
    }
    // A default-constructed ReportModel; a test that gets one goes on with an empty model rather
    // than failing here.
    return {};
}

// A data folder with the models of report 10 in two languages, written as the program finds them.
struct ModelFiles {
    // Spread over the folders on purpose: the active template, two Spanish models and one English
    // model of report 10, one model of report 20 that key 10 must not list, a copy in the
    // language's "default" subfolder, and one model directly under Modelos that belongs to no
    // language.
    ModelFiles()
    {
        write(QStringLiteral("Informes/10.fr3"), "active ten");
        write(QStringLiteral("Informes/Modelos/Español/10.Resumen.fr3"), "resumen");
        write(QStringLiteral("Informes/Modelos/Español/10.Detalle.fr3"), "detalle");
        // Lies in the same folder as the models of report 10, so tree() has to filter by the key
        // in the file name and not just by folder.
        write(QStringLiteral("Informes/Modelos/Español/20.Otro.fr3"), "otro");
        // This is the file that Predeterminar overwrites together with Informes/10.fr3.
        write(QStringLiteral("Informes/Modelos/Español/default/10.fr3"), "default ten");
        write(QStringLiteral("Informes/Modelos/English/10.Summary.fr3"), "summary");
        write(QStringLiteral("Informes/Modelos/10.Suelto.fr3"), "in no language");
    }
    // QVERIFY in a void helper records the failure and returns from write only, so the constructor
    // goes on and writes the remaining files.
    void write(const QString &name, const QByteArray &content) { QVERIFY(testing::writeFile(dir.filePath(name), content)); }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Declaration order is construction order: dir must exist before store takes dir.path(), and
    // store before models, which is built on it.
    QTemporaryDir dir;
    // With no database the store works from the files under dir.
    ReportTemplateStore store{nullptr, dir.path()};
    ReportModels models{store, QStringLiteral("10")};
};

} // namespace

void TestReportModels::fileTreeListsTheReportsModelsByLanguage()
{
    ModelFiles files;
    // The tree is read from the files as they are at this call; later writes need a new call.
    const ModelFolder tree = files.models.tree();
    QCOMPARE(names(tree.folders), QStringList({"English", "Español"}));
    QVERIFY(tree.models.isEmpty());   // a model outside any language folder belongs to none
    // Index 1 is Español only because the folders come sorted and "English" sorts first.
    const ModelFolder &spanish = tree.folders[1];
    QCOMPARE(names(spanish.models), QStringList({"Detalle", "Resumen"}));
    QVERIFY(spanish.folders.isEmpty());   // "default" is not listed
    // A model's language is the name of the folder it was found in.
    QCOMPARE(spanish.models[0].language, QStringLiteral("Español"));
    // previewFile hands back a path whose bytes are the model's own, here the content written for
    // 10.Detalle.fr3.
    QCOMPARE(testing::readFile(files.models.previewFile(spanish.models[0])), QByteArray("detalle"));

    // A report without a key has no models.
    QVERIFY(ReportModels(files.store, QString()).tree().folders.isEmpty());
}

void TestReportModels::fileModelBecomesTheActiveTemplateAndTheDefault()
{
    ModelFiles files;
    // The ReportModel is a copy taken from this tree; it keeps its file path even after that file
    // is removed at the next step.
    const ReportModel detalle = modelNamed(files.models.tree().folders[1], QStringLiteral("Detalle"));
    // The target is given with a backslash and in upper case, yet the write lands in the existing
    // Informes folder, as the next checks show.
    files.models.Predeterminar(detalle, QStringLiteral("INFORMES\\10.fr3"));
    QCOMPARE(testing::readFile(files.path(QStringLiteral("Informes/10.fr3"))), QByteArray("detalle"));
    // The Spanish "default" copy is replaced too, because the chosen model is Spanish.
    QCOMPARE(testing::readFile(files.path(QStringLiteral("Informes/Modelos/Español/default/10.fr3"))), QByteArray("detalle"));
    // On a file system where case matters, this catches a second folder created under the literal
    // upper-case name.
    QVERIFY(!QFile::exists(files.path(QStringLiteral("INFORMES"))));

    // A model gone since the tree was read changes nothing.
    QFile::remove(detalle.file);
    // The stale model raises the missing-report error instead of writing anything.
    QCOMPARE(testing::templateErrorOf([&] { files.models.Predeterminar(detalle, QStringLiteral("INFORMES/10.fr3")); }),
             QStringLiteral("No existe el informe seleccionado."));
    // Still "detalle" from the first call, so the failed call left the active template as it was.
    QCOMPARE(testing::readFile(files.path(QStringLiteral("Informes/10.fr3"))), QByteArray("detalle"));
}

void TestReportModels::copiedFileNamesCarryTheKey_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    // Key "10" plus a point goes in front of a name that lacks it, so "Mio.fr3" is stored as
    // "10.Mio.fr3".
    QTest::newRow("plain name") << "Mio.fr3" << "10.Mio.fr3";
    // Kept as chosen even though a letter comes before the key, so the check does not require the
    // key at the very start of the name.
    QTest::newRow("already holds the key") << "X10.Mio.fr3" << "X10.Mio.fr3";
    // ".fr3" is added when the chosen name has no extension.
    QTest::newRow("without extension") << "Mio" << "10.Mio.fr3";
    // Only the file-name part of a full path is kept, and the quote survives into the stored name.
    QTest::newRow("with a quote, as a full path") << "/otra/carpeta/D'Ana.fr3" << "10.D'Ana.fr3";
}

void TestReportModels::copiedFileNamesCarryTheKey()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    ModelFiles files;
    const ReportModel resumen = modelNamed(files.models.tree().folders[1], QStringLiteral("Resumen"));
    // Previewing another model first does not change what is copied.
    files.models.previewFile(modelNamed(files.models.tree().folders[1], QStringLiteral("Detalle")));
    // The target folder is given in lower case; the expected path below shows the copy goes into
    // the existing Informes/Modelos/Español folder.
    const ReportModel copy = files.models.CopiarInforme(resumen, chosen, QStringLiteral("informes/modelos/español"));
    QCOMPARE(copy.storedName, stored);
    QCOMPARE(copy.file, files.path(QStringLiteral("Informes/Modelos/Español/") + stored));
    // The copy holds the bytes of Resumen, the model passed in.
    QCOMPARE(testing::readFile(copy.file), QByteArray("resumen"));
}

void TestReportModels::deletingAFileModel()
{
    ModelFiles files;
    const ReportModel summary = modelNamed(files.models.tree().folders[0], QStringLiteral("Summary"));
    // The model comes from the English folder, at index 0 of the tree.
    files.models.EliminarInforme(summary);
    QVERIFY(!QFile::exists(summary.file));
    // Deleting the same model again is an error, not a silent no-op.
    QCOMPARE(testing::templateErrorOf([&] { files.models.EliminarInforme(summary); }), QStringLiteral("No existe el informe seleccionado."));
}

namespace {

// The table-backed twin of ModelFiles: the same report key, with the models kept as INFORMES rows
// on the back end of the current data row.
struct ModelRows {
    // The rows are there before the store looks for the table.
    static bool fill(db::Database &database)
    {
        testing::createReportTable(database);
        // The row with no language is the active template; Predeterminar overwrites it in
        // tableModelsBecomeDefaultCopyAndGo.
        testing::addReportRow(database, QStringLiteral("10.fr3"), QString(), "active ten");
        testing::addReportRow(database, QStringLiteral("10.Resumen.fr3"), QStringLiteral("Español"), "resumen");
        testing::addReportRow(database, QStringLiteral("10.Detalle.fr3"), QStringLiteral("Español"), "detalle");
        // A quote in the stored name checks that names with quotes are both written and looked up
        // correctly.
        testing::addReportRow(database, QStringLiteral("10.O'Brien.fr3"), QStringLiteral("English"), "obrien");
        testing::addReportRow(database, QStringLiteral("20.Otro.fr3"), QStringLiteral("Español"), "otro");
        // "100.Cien.fr3" starts with the characters "10" yet must not be listed under key 10;
        // tableTree expects only Detalle and Resumen in Español, so the key has to be followed by
        // the point.
        testing::addReportRow(database, QStringLiteral("100.Cien.fr3"), QStringLiteral("Español"), "cien");
        return true;
    }
    db::Database &database() { return scratch.database(); }

    testing::ScratchDatabase scratch{testing::currentBackEnd(), QStringLiteral("models")};
    // filled exists only so that fill runs during member initialization, after scratch opens the
    // database and before store is built on it.
    bool filled = fill(scratch.database());
    ReportTemplateStore store{&scratch.database(), scratch.folder()};
    ReportModels models{store, QStringLiteral("10")};
};

} // namespace

void TestReportModels::tableTree()
{
    ModelRows rows;
    // True because the INFORMES table exists by the time the store is built.
    QVERIFY(rows.store.TemplatesInDatabase());
    const ModelFolder tree = rows.models.tree();
    QCOMPARE(names(tree.folders), QStringList({"English", "Español"}));
    // The quoted name is listed without the "10." prefix or the extension.
    QCOMPARE(names(tree.folders[0].models), QStringList({"O'Brien"}));
    QCOMPARE(names(tree.folders[1].models), QStringList({"Detalle", "Resumen"}));
    // Previewing a row model gives a file holding that row's bytes.
    QCOMPARE(testing::readFile(rows.models.previewFile(tree.folders[0].models[0])), QByteArray("obrien"));
}

void TestReportModels::tableModelsBecomeDefaultCopyAndGo()
{
    ModelRows rows;
    const ModelFolder tree = rows.models.tree();
    const ReportModel obrien = tree.folders[0].models[0];
    const ReportModel resumen = modelNamed(tree.folders[1], QStringLiteral("Resumen"));

    // The target's folder is arbitrary; only its file name, "10.fr3", picks the row that gets
    // overwritten.
    rows.models.Predeterminar(obrien, QStringLiteral("C:\\cualquiera\\10.fr3"));
    QCOMPARE(testing::reportRow(rows.database(), QStringLiteral("10.fr3")), QByteArray("obrien"));
    // The source row keeps its bytes; only the target row changed.
    QCOMPARE(testing::reportRow(rows.database(), QStringLiteral("10.Resumen.fr3")), QByteArray("resumen"));

    // The copy stores the model given, not the one previewed last.
    rows.models.previewFile(modelNamed(tree.folders[1], QStringLiteral("Detalle")));
    // No folder is given, and the copy still shows up among the Spanish models below, in the
    // language of the model copied.
    const ReportModel copy = rows.models.CopiarInforme(resumen, QStringLiteral("Mi'o.fr3"), QString());
    QCOMPARE(copy.storedName, QStringLiteral("10.Mi'o.fr3"));
    QCOMPARE(testing::reportRow(rows.database(), QStringLiteral("10.Mi'o.fr3")), QByteArray("resumen"));
    QCOMPARE(names(rows.models.tree().folders[1].models), QStringList({"Detalle", "Mi'o", "Resumen"}));
    // The rowKey returned by the copy is the key the tree later reports for that row.
    QCOMPARE(copy.rowKey, modelNamed(rows.models.tree().folders[1], QStringLiteral("Mi'o")).rowKey);

    // O'Brien is the only English model, so deleting it leaves the English folder empty.
    rows.models.EliminarInforme(obrien);
    QVERIFY(rows.database().scalar(QStringLiteral("SELECT COUNT(*) FROM INFORMES WHERE Nombre = ?"),
                                   {QStringLiteral("10.O'Brien.fr3")}).toInt() == 0);
    // An emptied language folder is left out of the tree entirely.
    QCOMPARE(names(rows.models.tree().folders), QStringList({"Español"}));
    QCOMPARE(testing::templateErrorOf([&] { rows.models.EliminarInforme(obrien); }), QStringLiteral("No existe el informe seleccionado."));
}

void TestReportModels::aVanishedRowChangesNothing()
{
    ModelRows rows;
    const ReportModel detalle = modelNamed(rows.models.tree().folders[1], QStringLiteral("Detalle"));
    // The row is removed behind the model's back, after the tree was read.
    rows.database().execute(QStringLiteral("DELETE FROM INFORMES WHERE Nombre = ?"), {QStringLiteral("10.Detalle.fr3")});
    // Each of the three actions must raise the same missing-report error on its own.
    for (const auto &action : QList<std::function<void()>>{
             [&] { rows.models.Predeterminar(detalle, QStringLiteral("INFORMES/10.fr3")); },
             [&] { rows.models.CopiarInforme(detalle, QStringLiteral("Copia"), QString()); },
             [&] { rows.models.previewFile(detalle); }})
        QCOMPARE(testing::templateErrorOf(action), QStringLiteral("No existe el informe seleccionado."));
    // Predeterminar wrote nothing into the active template's row.
    QCOMPARE(testing::reportRow(rows.database(), QStringLiteral("10.fr3")), QByteArray("active ten"));
    // Six rows were added and one was deleted, so 5 means the failed copy added no row.
    QCOMPARE(rows.database().scalar(QStringLiteral("SELECT COUNT(*) FROM INFORMES")).toInt(), 5);
}

QTEST_MAIN(TestReportModels)
#include "tst_reportmodels.moc"
