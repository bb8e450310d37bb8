// The sort in slices: run in the shortest slices there are, it gives what a stable sort gives, and
// no slice does a whole merge pass, not even over records that are in order already.
#include "platform/db/SlicedSort.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace parvela::db;

class TestSlicedSort : public QObject {
    Q_OBJECT
private slots:
    void equalsAStableSort_data();
    void equalsAStableSort();
};

void TestSlicedSort::equalsAStableSort_data()
{
    // The record numbers are sorted by a key of each: its value divided by keyDivisor, so a large
    // divisor makes many equal keys; the keys come in order, reversed or shuffled.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("keyDivisor");
    QTest::addColumn<QString>("arrangement");
    QTest::newRow("in order") << 50000 << 1 << "ascending";
    QTest::newRow("in order, many equal") << 50000 << 1000 << "ascending";
    QTest::newRow("reversed") << 50000 << 1 << "descending";
    QTest::newRow("shuffled, many equal") << 50000 << 97 << "shuffled";
    QTest::newRow("one run and a bit") << 513 << 1 << "shuffled";
}

void TestSlicedSort::equalsAStableSort()
{
    QFETCH(int, count);
    QFETCH(int, keyDivisor);
    QFETCH(QString, arrangement);
    std::vector<int> keys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        keys[std::size_t(i)] = (arrangement == "descending" ? count - i : i) / keyDivisor;
    if (arrangement == "shuffled") {
        QRandomGenerator random(7);
        std::shuffle(keys.begin(), keys.end(), random);
    }
    std::vector<int> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        records[std::size_t(i)] = i;
    const auto less = [&keys](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; };
    std::vector<int> expected = records;
    std::stable_sort(expected.begin(), expected.end(), less);

    SlicedSort sort(records, less);
    int slices = 1;
    while (!sort.run(0))
        ++slices;
    QVERIFY(sort.isDone());
    QVERIFY(sort.take() == expected);
    // Sorting the short runs takes a slice per few thousand records; each of the merge's passes
    // moves every record again, in as many slices, whether the runs need merging or are copied.
    if (count > 4096)
        QVERIFY2(slices > 3 * (count / 4096), qPrintable(QString::number(slices)));
}

QTEST_GUILESS_MAIN(TestSlicedSort)
#include "tst_slicedsort.moc"
