// The columnar store under the browse set: shared texts, nearly unique columns, nulls, dates,
// columns kept without arrays while their cells are alike.
#include "platform/db/ColumnStore.h"

#include <QTest>

using namespace parvela::db;

class TestColumnStore : public QObject {
    Q_OBJECT
private slots:
    void repeatedTextsAreStoredOnce();
    void nearlyUniqueTextsAreStillFound();
    void textsDifferingInOneByteAreTold_data();
    void textsDifferingInOneByteAreTold();
    void nullsAndValuesPerCell();
    void canonicalDates_data();
    void canonicalDates();
    void cellsAlikeThenDiffering_data();
    void cellsAlikeThenDiffering();
    void piecesAppendedReadBack_data();
    void piecesAppendedReadBack();
};

void TestColumnStore::repeatedTextsAreStoredOnce()
{
    TextPool pool;
    for (int i = 0; i < 20000; ++i)
        QCOMPARE(pool.intern(QByteArray("Tienda ") + QByteArray::number(i % 300)), uint32_t(i % 300));
    QCOMPARE(pool.count(), 300u);
    QCOMPARE(pool.find("Tienda 299"), 299u);
    QCOMPARE(pool.find("Tienda 300"), TextPool::NotFound);
    QCOMPARE(pool.text(5), QStringLiteral("Tienda 5"));
}

void TestColumnStore::nearlyUniqueTextsAreStillFound()
{
    TextPool pool;
    for (int i = 0; i < 10000; ++i)
        pool.intern(QByteArray::number(1400000000 + i));
    pool.intern("1400000007");   // a repeat after the pool stopped looking for them
    QCOMPARE(pool.count(), 10001u);
    QCOMPARE(pool.find("1400009999"), 9999u);
    QCOMPARE(pool.find("1400000007"), 7u);
    QCOMPARE(pool.find("x"), TextPool::NotFound);
    QCOMPARE(pool.text(10000), QStringLiteral("1400000007"));
}

// Texts that differ from each other in a single byte, at the start, in the middle or at the end,
// or only in their length: each distinct text keeps a number of its own, whatever the order it
// is interned in, and is found and read back by it.
void TestColumnStore::textsDifferingInOneByteAreTold_data()
{
    QTest::addColumn<QList<QByteArray>>("texts");   // distinct texts
    QList<QByteArray> sizes;
    for (int size : {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24, 31, 32, 33, 40, 100, 4092, 5000}) {
        const QByteArray text(size, 'x');
        sizes << text;
        for (int at : {0, size / 2, size - 1}) {
            if (at < 0 || at >= size)
                continue;
            QByteArray other = text;
            other[at] = 'y';
            if (!sizes.contains(other))
                sizes << other;
        }
    }
    QTest::newRow("sizes around words and blocks") << sizes;
    QTest::newRow("zero bytes inside")
        << QList<QByteArray>{QByteArray("a\0b", 3), QByteArray("a\0c", 3), QByteArray("a"), QByteArray("a\0", 2), QByteArray("\0", 1)};
    QTest::newRow("non-ASCII") << QList<QByteArray>{"ñ", "n", "ña", "año", "ano", "añó", "Ñ"};
    QList<QByteArray> many;
    for (int i = 0; i < 20000; ++i)
        many << "Cliente " + QByteArray::number(i);
    QTest::newRow("a table grown many times") << many;
}

void TestColumnStore::textsDifferingInOneByteAreTold()
{
    QFETCH(QList<QByteArray>, texts);
    TextPool pool;
    std::vector<uint32_t> ids;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ids.push_back(pool.intern(texts[i]));
        // And one interned before it: the texts repeat, so the pool goes on looking for repeats.
        QCOMPARE(pool.intern(texts[i / 2]), ids[std::size_t(i / 2)]);
    }
    // Again, backwards, with each text asked for twice running.
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        QCOMPARE(pool.intern(texts[i]), ids[std::size_t(i)]);
        QCOMPARE(pool.intern(texts[i]), ids[std::size_t(i)]);
    }
    QCOMPARE(pool.count(), uint32_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QCOMPARE(pool.find(texts[i]), ids[std::size_t(i)]);
        QCOMPARE(pool.bytes(ids[std::size_t(i)]).toByteArray(), texts[i]);
    }
    QCOMPARE(pool.find("never interned"), TextPool::NotFound);
}

void TestColumnStore::nullsAndValuesPerCell()
{
    ColumnStore store;
    store.reset({{"T", FieldKind::Text, {}}, {"F", FieldKind::DateTime, {}}, {"N", FieldKind::Money, {}}, {"B", FieldKind::Blob, {}}});
    for (int row = 0; row < 200; ++row) {
        QCOMPARE(store.addRow(), row);
        if (row % 3 == 0)
            store.setValue(row, 0, QStringLiteral("ñ%1").arg(row));
        if (row % 5 == 0)
            store.setValue(row, 1, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
        if (row % 7 == 0)
            store.setValue(row, 2, -0.5 * row);
    }
    store.setBlob(130, 3, QByteArray("\0\1", 2));
    for (int row = 0; row < 200; ++row) {
        QCOMPARE(store.isNull(row, 0), row % 3 != 0);
        QCOMPARE(store.isNull(row, 1), row % 5 != 0);
        QCOMPARE(store.isNull(row, 2), row % 7 != 0);
        QCOMPARE(store.isNull(row, 3), row != 130);
    }
    QCOMPARE(store.value(129, 0).toString(), QStringLiteral("ñ129"));
    QCOMPARE(store.value(65, 1).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    QCOMPARE(store.value(70, 2).toDouble(), -35.0);
    QCOMPARE(store.value(130, 3).toByteArray(), QByteArray("\0\1", 2));
    QVERIFY(store.value(1, 2).isNull());
    store.setNull(129, 0);
    QVERIFY(store.isNull(129, 0));
    QVERIFY(!store.isNull(126, 0));
}

void TestColumnStore::canonicalDates_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected");   // invalid: not read
    QTest::newRow("date and time") << QByteArray("2024-02-29 21:05:07") << QDateTime(QDate(2024, 2, 29), QTime(21, 5, 7));
    QTest::newRow("date only") << QByteArray("1999-12-31") << QDateTime(QDate(1999, 12, 31), QTime(0, 0));
    QTest::newRow("no such day") << QByteArray("2023-02-29 00:00:00") << QDateTime();
    QTest::newRow("zero date") << QByteArray("0000-00-00 00:00:00") << QDateTime();
    QTest::newRow("iso T") << QByteArray("2024-02-29T21:05:07") << QDateTime();
    QTest::newRow("hour 24") << QByteArray("2024-02-29 24:00:00") << QDateTime();
    QTest::newRow("letters") << QByteArray("2024-0a-29") << QDateTime();
}

void TestColumnStore::canonicalDates()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    qint64 seconds = 0;
    const bool read = ColumnStore::parseCanonicalDate(text, seconds);
    QCOMPARE(read, expected.isValid());
    if (read)
        QCOMPARE(ColumnStore::dateFromSeconds(seconds), expected);
}

// A column is written cell by cell as a load does (a row added, then its non-null cell), then one
// cell is changed as an edit does; every cell must read back as written.
void TestColumnStore::cellsAlikeThenDiffering_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantList>("cells");   // an invalid value: null
    QTest::addColumn<int>("editRow");          // -1: none
    QTest::addColumn<QVariant>("editValue");
    const QVariant null;
    const auto text = [](const char *t) { return QVariant(QString::fromUtf8(t)); };
    const auto kind = [](FieldKind k) { return int(k); };
    QTest::newRow("all null") << kind(FieldKind::Text) << QVariantList{null, null, null} << -1 << null;
    QTest::newRow("one text, then nulls") << kind(FieldKind::Text) << QVariantList{text("ñu"), text("ñu"), null, null} << -1 << null;
    QTest::newRow("null, then a text") << kind(FieldKind::Text) << QVariantList{null, text("a"), text("a")} << -1 << null;
    QTest::newRow("empty texts, then null, then empty") << kind(FieldKind::Memo) << QVariantList{text(""), text(""), null, text("")} << -1 << null;
    QTest::newRow("a text, then another") << kind(FieldKind::Text) << QVariantList{text("a"), text("a"), text("ab")} << -1 << null;
    QTest::newRow("integers alike, one edited") << kind(FieldKind::Integer) << QVariantList{7, 7, 7} << 1 << QVariant(8);
    QTest::newRow("integers alike, one nulled") << kind(FieldKind::LargeInt) << QVariantList{7, 7, 7} << 0 << null;
    QTest::newRow("integers alike, null edited to the same") << kind(FieldKind::Integer) << QVariantList{7, 7, null} << 2 << QVariant(7);
    QTest::newRow("zero, then nulls") << kind(FieldKind::Float) << QVariantList{0.0, null} << -1 << null;
    QTest::newRow("amounts alike, then another") << kind(FieldKind::Money) << QVariantList{1.5, 1.5, -1.5, 1.5} << -1 << null;
    QTest::newRow("flags alike, then the other") << kind(FieldKind::Boolean) << QVariantList{true, true, false} << -1 << null;
    QTest::newRow("130 integers alike, then another") << kind(FieldKind::Integer) << QVariantList(130, 7) + QVariantList{8} << -1 << null;
    QTest::newRow("100 nulls, then a text") << kind(FieldKind::Text) << QVariantList(100) + QVariantList{text("a")} << -1 << null;
    QTest::newRow("70 texts alike, nulls, then the same") << kind(FieldKind::Text)
                                                        << QVariantList(70, text("a")) + QVariantList(70) + QVariantList{text("a")} << -1 << null;
    QTest::newRow("dates alike, last edited") << kind(FieldKind::DateTime)
                                              << QVariantList{QDateTime(QDate(2024, 2, 29), QTime(10, 0)),
                                                              QDateTime(QDate(2024, 2, 29), QTime(10, 0))}
                                              << 1 << QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
}

void TestColumnStore::cellsAlikeThenDiffering()
{
    QFETCH(int, kind);
    QFETCH(QVariantList, cells);
    QFETCH(int, editRow);
    QFETCH(QVariant, editValue);
    ColumnStore store;
    store.reset({{"C", FieldKind(kind), {}}});
    for (const QVariant &cell : cells) {
        const int row = store.addRow();
        if (cell.isValid())
            store.setValue(row, 0, cell);
    }
    if (editRow >= 0) {
        store.setValue(editRow, 0, editValue);
        cells[editRow] = editValue;
    }
    for (int row = 0; row < cells.size(); ++row) {
        QCOMPARE(store.isNull(row, 0), !cells[row].isValid());
        if (cells[row].isValid())
            QCOMPARE(store.value(row, 0), toFieldValue(FieldKind(kind), cells[row]));
    }
}

// Rows read elsewhere join a store a piece at a time, as a statement run in the background hands
// them over: three columns, one of them of another kind in the pieces than in the store.
void TestColumnStore::piecesAppendedReadBack_data()
{
    QTest::addColumn<int>("pieceKind");
    QTest::addColumn<int>("storeKind");
    QTest::addColumn<QList<QVariantList>>("pieces");   // an invalid value: null
    const QVariant null;
    const auto text = [](const char *t) { return QVariant(QString::fromUtf8(t)); };
    const auto kind = [](FieldKind k) { return int(k); };
    QTest::newRow("texts repeated in and across pieces")
        << kind(FieldKind::Text) << kind(FieldKind::Text)
        << QList<QVariantList>{{text("ñu"), text("ñu"), null, text("b")}, {text("b"), text("c"), null, text("ñu")}};
    QTest::newRow("texts alike, then another in the last piece")
        << kind(FieldKind::Memo) << kind(FieldKind::Memo)
        << QList<QVariantList>{{text("x"), text("x")}, {text("x"), null}, {text("")}};
    QTest::newRow("a piece of nulls between texts")
        << kind(FieldKind::Text) << kind(FieldKind::Text) << QList<QVariantList>{{text("a")}, {null, null}, {text("a"), text("b")}};
    QTest::newRow("amounts") << kind(FieldKind::Money) << kind(FieldKind::Money)
                             << QList<QVariantList>{{1.5, 1.5}, {-2.25, null, 1.5}};
    QTest::newRow("dates") << kind(FieldKind::DateTime) << kind(FieldKind::DateTime)
                           << QList<QVariantList>{{QDateTime(QDate(2024, 2, 29), QTime(10, 0))},
                                                  {null, QDateTime(QDate(2025, 1, 1), QTime(0, 0))}};
    QTest::newRow("numbers into texts") << kind(FieldKind::Integer) << kind(FieldKind::Text)
                                        << QList<QVariantList>{{7, 7}, {null, 8}};
}

void TestColumnStore::piecesAppendedReadBack()
{
    QFETCH(int, pieceKind);
    QFETCH(int, storeKind);
    QFETCH(QList<QVariantList>, pieces);
    const auto columns = [](FieldKind middle) {
        return QList<StoreColumn>{{"N", FieldKind::Integer, {}}, {"C", middle, {}}, {"T", FieldKind::Text, {}}};
    };
    ColumnStore store;
    store.reset(columns(FieldKind(storeKind)));
    QVariantList cells;
    for (const QVariantList &pieceCells : pieces) {
        ColumnStore piece;
        piece.reset(columns(FieldKind(pieceKind)));
        for (const QVariant &cell : pieceCells) {
            const int row = piece.addRow();
            piece.setValue(row, 0, int(cells.size()));
            if (cell.isValid())
                piece.setValue(row, 1, cell);
            piece.setValue(row, 2, QStringLiteral("fila %1").arg(cells.size() % 3));
            cells << cell;
        }
        store.appendRows(piece);
    }
    QCOMPARE(store.rowCount(), int(cells.size()));
    for (int row = 0; row < cells.size(); ++row) {
        QCOMPARE(store.integer(row, 0), qint64(row));
        QCOMPARE(store.isNull(row, 1), !cells[row].isValid());
        if (cells[row].isValid())
            QCOMPARE(store.value(row, 1), toFieldValue(FieldKind(storeKind), cells[row]));
        QCOMPARE(store.value(row, 2).toString(), QStringLiteral("fila %1").arg(row % 3));
    }
    QCOMPARE(store.pool(2).count(), uint32_t(std::min<qsizetype>(cells.size(), 3)));
}

QTEST_GUILESS_MAIN(TestColumnStore)
#include "tst_columnstore.moc"
