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
    void piecesJoinAStore();
    void arrayGrowsThroughItsBlocks();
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
        // An older one is found too while the table grows.
        QCOMPARE(pool.find(texts[i / 3]), ids[std::size_t(i / 3)]);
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

// Pieces as a background load sends them join a store: every cell reads back as it was, across
// pieces, with columns alike for a while, nulls, and a column whose kind differs from the store's;
// the store holds each text once, however many pieces brought it.
void TestColumnStore::piecesJoinAStore()
{
    const QList<StoreColumn> columns{{"Nombre", FieldKind::Text, {}}, {"N", FieldKind::Integer, {}},
                                     {"Importe", FieldKind::Money, {}}, {"Fecha", FieldKind::DateTime, {}}};
    QList<StoreColumn> pieceColumns = columns;
    pieceColumns[1].kind = FieldKind::Text;   // a number the piece's statement gives as text
    const auto cells = [](int row) {
        const QDateTime date(QDate(2024, 1, 1).addDays(row / 100), QTime(0, 0));
        return QVariantList{row % 7 == 6 ? QVariant() : QVariant(QStringLiteral("Tienda %1").arg(row / 50 % 3)),
                            QString::number(row), row < 130 ? 2.5 : -1.0 * row,
                            row >= 250 ? QVariant() : QVariant(date)};
    };
    ColumnStore store;
    store.reset(columns);
    int next = 0;
    for (int size : {1, 200, 99}) {
        ColumnStore piece;
        piece.reset(pieceColumns);
        for (int i = 0; i < size; ++i, ++next) {
            const int row = piece.addRow();
            const QVariantList values = cells(next);
            for (int c = 0; c < values.size(); ++c) {
                if (values[c].isValid())
                    piece.setValue(row, c, values[c]);
            }
        }
        store.appendRows(piece);
    }
    QCOMPARE(store.rowCount(), next);
    for (int row = 0; row < next; ++row) {
        const QVariantList values = cells(row);
        for (int c = 0; c < values.size(); ++c) {
            QCOMPARE(store.isNull(row, c), !values[c].isValid());
            if (values[c].isValid())
                QCOMPARE(store.value(row, c), toFieldValue(columns[c].kind, values[c]));
        }
    }
    QCOMPARE(store.pool(0).count(), 3u);
}

// Elements appended one by one and in runs read back, while the first block grows and past the
// block boundaries; a short array holds little memory.
void TestColumnStore::arrayGrowsThroughItsBlocks()
{
    using Array = ChunkedArray<qint64>;
    Array array;
    std::vector<qint64> expected;
    const auto push = [&](qint64 value) {
        array.push_back(value);
        expected.push_back(value);
    };
    const auto fill = [&](std::size_t count, qint64 value) {
        array.appendFilled(count, value);
        expected.insert(expected.end(), count, value);
    };
    for (int i = 0; i < 10; ++i)
        push(i);
    QVERIFY(array.bytes() < Array::BlockSize * sizeof(qint64) / 8);
    fill(100, -1);
    for (int i = 0; i < 300; ++i)
        push(1000 + i);
    fill(Array::BlockSize, -2);         // across the end of the first block
    push(7);
    fill(2 * Array::BlockSize + 5, -3);  // whole blocks and more
    QCOMPARE(array.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (array[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("element %1: %2 instead of %3").arg(i).arg(array[i]).arg(expected[i])));
    }
    Array filled;
    filled.appendFilled(3 * Array::BlockSize, 5);
    QCOMPARE(filled[3 * Array::BlockSize - 1], qint64(5));
    QVERIFY(filled.bytes() < 4 * Array::BlockSize * sizeof(qint64));
}

QTEST_GUILESS_MAIN(TestColumnStore)
#include "tst_columnstore.moc"
