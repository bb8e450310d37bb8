// The journal's text index answers a search with exactly the rows the conditions alone give: texts
// with accents, ñ, €, CJK, quotes, wildcards and backslashes, every letter of the Latin, Greek,
// Cyrillic, Armenian and Georgian blocks in both cases, short texts that fall back to reading every row, and the index kept
// in step by inserts, changes and deletes, and by a rebuild of the file.
#include "ledgers/search/BrowseSearchDataSet.h"
#include "ledgers/search/SearchConditions.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/SqliteFileOps.h"
#include "shell/DatabaseMaintenance.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QDir>
#include <QSet>
#include <QTest>
#include <optional>

using namespace parvela;

namespace {

const QString JournalSql = QStringLiteral("SELECT * FROM DIARIO\n");

// The letters of the Latin, Greek, Cyrillic, Armenian and Georgian blocks that have another case.
QList<QChar> casedLetters()
{
    QList<QChar> letters;
    for (const auto &[first, last] : {std::pair{0xC0, 0x24F}, std::pair{0x370, 0x3FF}, std::pair{0x400, 0x58F},
                                      std::pair{0x10A0, 0x10FF}, std::pair{0x1E00, 0x1FFF}}) {
        for (int code = first; code <= last; ++code) {
            const QChar c(code);
            if (c.isLetter() && (c.toUpper() != c || c.toLower() != c))
                letters << c;
        }
    }
    return letters;
}

} // namespace

class TestTextIndex : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameRowsWithTheIndex_data();
    void sameRowsWithTheIndex();
    void everyLetterInBothCases();
    void keptInStepAndRebuilt();

private:
    db::Database &db() { return m_scratch->database(); }
    void addEntry(const QString &text, const QString &name = {}, double amount = 0, int conceptId = 0);
    SearchStatement statement(const QString &text, bool withIndex) const;
    QSet<QString> keysOf(const SearchStatement &statement);
    // The rows found with and without the index, compared; the rows.
    // Whether the index is used is checked when given.
    QSet<QString> compare(const QString &text, std::optional<bool> indexExpected);

    std::unique_ptr<testing::ScratchDatabase> m_scratch;
    QList<SearchField> m_fields;
    TextIndex m_index;
    int m_nextKey = 0;
};

void TestTextIndex::addEntry(const QString &text, const QString &name, double amount, int conceptId)
{
    db().execute("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, REMITENTESNombre, ID_CONCEPTOS, CONCEPTOSConcepto, "
                 "CONCEPTOSDetalle) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {QStringLiteral("E%1").arg(++m_nextKey, 6, 10, QLatin1Char('0')), QDate(2024, 5, 1), amount,
                  name.isEmpty() ? QVariant() : QVariant(name), conceptId, text, QStringLiteral("detalle ") + name});
}

void TestTextIndex::initTestCase()
{
    m_scratch = std::make_unique<testing::ScratchDatabase>(testing::backEnds().first(), "textindex");
    testing::loadCompanySchema(db());
    // Rows before the upgrade are read into the index by its rebuild, those after by the triggers.
    addEntry("Gasolinera Ñandú", "PIÑA S.L.", 45.5, 3);
    addEntry("Café «El Molino»", "O'Brien", -12.25, 4);
    addEntry("Cuota 10 € mensual", "Ayuntamiento", 10, 5);
    ApplyUpgradeScripts(db(), QDir(testing::dataFolder()).filePath(QStringLiteral("Version.mdb")));
    addEntry("東京都庁 visita", "株式会社", 1e20, 6);
    addEntry("Descuento 100% aplicado", "a_b c", 100, 7);
    addEntry("Ruta C:\\Datos\\2024", "\"Comillas\" dobles", 0.5, 8);
    addEntry("gasolina sin plomo", "Repsol", 60, 9);
    addEntry("ÁRBOL de navidad", "ñoño", 3, 10);
    addEntry("Texto con rank y Fila", "Filas_Indice", 2, 11);
    for (const QChar c : casedLetters())
        addEntry(QStringLiteral("q") + c + QStringLiteral("z"));

    db::BrowseSet set(db());
    set.open(JournalSql + QStringLiteral(" WHERE 1 = 0"));
    BrowseSearchDataSet dataSet(set, db());
    for (const SearchField &field : dataSet.searchFields()) {
        if (field.isListedByDefault())
            m_fields << field;
    }
    m_index = dataSet.textIndex(JournalSql);
    QVERIFY(m_index.isValid());
}

SearchStatement TestTextIndex::statement(const QString &text, bool withIndex) const
{
    SearchConditions conditions(QStringLiteral("MSACCESS"), m_scratch->database().dialect());
    if (withIndex)
        conditions.setTextIndex(m_index);
    return conditions.build(JournalSql, m_fields, text);
}

QSet<QString> TestTextIndex::keysOf(const SearchStatement &statement)
{
    QSet<QString> keys;
    QSqlQuery query = db().run(statement.sql, statement.values);
    while (query.next())
        keys.insert(query.value(QStringLiteral("ID_DIARIO")).toString());
    return keys;
}

QSet<QString> TestTextIndex::compare(const QString &text, std::optional<bool> indexExpected)
{
    const SearchStatement indexed = statement(text, true);
    const SearchStatement scanned = statement(text, false);
    if (indexExpected && indexed.sql.contains(QLatin1String(" MATCH ")) != *indexExpected) {
        QTest::qFail(qPrintable(QStringLiteral("the index use for «%1» is not as expected").arg(text)), __FILE__, __LINE__);
        return {};
    }
    const QSet<QString> withIndex = keysOf(indexed);
    const QSet<QString> withoutIndex = keysOf(scanned);
    if (withIndex != withoutIndex)
        QTest::qFail(qPrintable(QStringLiteral("«%1»: %2 rows with the index, %3 without")
                                    .arg(text).arg(withIndex.size()).arg(withoutIndex.size())),
                     __FILE__, __LINE__);
    return withoutIndex;
}

void TestTextIndex::sameRowsWithTheIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<int>("rows");
    QTest::newRow("ñ, other case") << "ÑANDÚ" << true << 1;
    QTest::newRow("ñ in a name") << "piña" << true << 1;
    QTest::newRow("accent, other case") << "árbol" << true << 1;
    QTest::newRow("unaccented is another text") << "arbol" << true << 0;
    QTest::newRow("euro") << "10 €" << true << 1;
    QTest::newRow("CJK") << "京都庁" << true << 1;
    QTest::newRow("single quote") << "o'brien" << true << 1;
    QTest::newRow("double quote") << "\"comillas\"" << true << 1;
    QTest::newRow("guillemets") << "«el" << true << 1;
    QTest::newRow("percent is wild") << "100%apli" << true << 1;
    QTest::newRow("underscore is wild") << "gasolin_" << true << 2;
    QTest::newRow("backslash") << "c:\\datos\\" << true << 1;
    QTest::newRow("common word") << "gasolin" << true << 2;
    QTest::newRow("rare word") << "zzqx" << true << 0;
    QTest::newRow("two characters read every row") << "ñA" << false << 1;
    QTest::newRow("a number's text reads every row") << "45.5" << false << 1;
    QTest::newRow("inf could be a number") << "inf" << false << 0;
    QTest::newRow("yes or no reads every row") << "sí" << false << 0;
    QTest::newRow("a date reads every row") << QLocale().toString(QDate(2024, 5, 1), QLocale().dateFormat(QLocale::ShortFormat).replace(QLatin1String("MMM"), QLatin1String("MM")))
                                            << false << -1;
    QTest::newRow("a letter newer than the index's tables") << "qϳz" << false << 2;
}

void TestTextIndex::sameRowsWithTheIndex()
{
    QFETCH(QString, text);
    QFETCH(bool, indexed);
    QFETCH(int, rows);
    const QSet<QString> found = compare(text, indexed);
    if (rows >= 0)
        QCOMPARE(found.size(), rows);
}

void TestTextIndex::everyLetterInBothCases()
{
    for (const QChar c : casedLetters()) {
        for (const QChar variant : {c.toUpper(), c.toLower()}) {
            const QString text = QStringLiteral("q") + variant + QStringLiteral("z");
            const QSet<QString> found = compare(text, std::nullopt);
            QVERIFY2(variant != c || !found.isEmpty(), qPrintable(text));
        }
    }
}

void TestTextIndex::keptInStepAndRebuilt()
{
    db().execute("UPDATE DIARIO SET CONCEPTOSConcepto = ? WHERE CONCEPTOSConcepto = ?", {"Peaje autopista", "gasolina sin plomo"});
    db().execute("DELETE FROM DIARIO WHERE CONCEPTOSConcepto LIKE ?", {"%navidad%"});
    QCOMPARE(compare("gasolin", true).size(), 1);
    QCOMPARE(compare("autopista", true).size(), 1);
    QCOMPARE(compare("navidad", true).size(), 0);

    // A rebuilt file, its rows numbered anew, answers the same.
    const QString rebuilt = QDir(m_scratch->folder()).filePath(QStringLiteral("rebuilt.mdb"));
    db().close();
    db::rebuildDatabaseFile(m_scratch->spec().filePath, rebuilt);
    db().reopen();
    auto copy = db::Database::open(db::ConnectionSpec::sqliteFile(rebuilt));
    const SearchStatement indexed = statement("autopista", true);
    QSqlQuery query = copy->run(indexed.sql, indexed.values);
    QVERIFY(query.next());
    QCOMPARE(query.value(QStringLiteral("CONCEPTOSConcepto")).toString(), QStringLiteral("Peaje autopista"));
    QVERIFY(!query.next());
    copy->execute("INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rank) VALUES ('integrity-check', 1)");
}

QTEST_MAIN(TestTextIndex)
#include "tst_textindex.moc"
