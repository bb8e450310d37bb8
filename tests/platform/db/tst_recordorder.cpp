// The record order under the browse set's views: whatever the places records are put in or taken
// from, it holds what a plain vector holds after the same steps.
#include "platform/db/RecordOrder.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace parvela::db;

class TestRecordOrder : public QObject {
    Q_OBJECT
private slots:
    void followsAVector_data();
    void followsAVector();
    void takesAWholeOrder();
};

namespace {

// Checks size, emptiness, iteration and the contiguous span against the vector, so a fault in any
// one of the four shows up.
void compare(const RecordOrder &order, const std::vector<int> &expected)
{
    QCOMPARE(order.size(), expected.size());
    QCOMPARE(order.empty(), expected.empty());
    QVERIFY(std::equal(order.begin(), order.end(), expected.begin()));
    QVERIFY(std::equal(order.span().begin(), order.span().end(), expected.begin()));
}

} // namespace

void TestRecordOrder::followsAVector_data()
{
    // Where records go, in tenths of the way from the front (-1: anywhere); how often one is taken.
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("removeEvery");
    QTest::newRow("always first") << 0 << 0;
    QTest::newRow("always last") << 10 << 0;
    QTest::newRow("first, some taken") << 0 << 3;
    QTest::newRow("near the end, some taken") << 9 << 4;
    QTest::newRow("anywhere, some taken") << -1 << 3;
    QTest::newRow("anywhere, many taken") << -1 << 2;
}

void TestRecordOrder::followsAVector()
{
    QFETCH(int, place);
    QFETCH(int, removeEvery);
    RecordOrder order;
    std::vector<int> expected;
    // A fixed seed gives every run the same places, so a failure repeats.
    QRandomGenerator random(17);
    for (int step = 0; step < 3000; ++step) {
        const std::size_t size = expected.size();
        // Every removeEvery-th step takes one record from a random place, when there is one;
        // otherwise, or with removeEvery 0, the step puts records in.
        if (removeEvery && step % removeEvery == 0 && size > 0) {
            const std::size_t at = random.bounded(int(size));
            order.erase(order.begin() + at);
            expected.erase(expected.begin() + std::ptrdiff_t(at));
        } else {
            // A fixed place gives the index size*place/10 rounded down: 20 records and place 9
            // give 18, place 10 gives 20 (the end), place 0 the front. With -1 any index from 0 to
            // size, both ends included.
            const std::size_t at = place < 0 ? random.bounded(int(size) + 1) : size * std::size_t(place) / 10;
            // Every seventh step puts three values in through the range insert; the others use the
            // single insert, whose returned iterator must point at the new value.
            if (step % 7 == 0) {
                const std::vector<int> block{step, -step, step + 1};
                order.insert(order.begin() + at, block.begin(), block.end());
                expected.insert(expected.begin() + std::ptrdiff_t(at), block.begin(), block.end());
            } else {
                QCOMPARE(*order.insert(order.begin() + at, step), step);
                expected.insert(expected.begin() + std::ptrdiff_t(at), step);
            }
        }
        // Comparing every 500 steps keeps a mismatch close to the step that caused it.
        if (step % 500 == 0)
            compare(order, expected);
    }
    compare(order, expected);
    // After clear the order must work again from empty, with push_back and a front insert.
    order.clear();
    compare(order, {});
    order.push_back(4);
    order.insert(order.begin(), 3);
    compare(order, {3, 4});
}

void TestRecordOrder::takesAWholeOrder()
{
    RecordOrder order(std::vector<int>{5, 6});
    order.insert(order.begin(), 4);
    const std::vector<int> replacement{9, 8, 7};
    // Assigning a vector replaces the whole order, the record put in before included; inserts at
    // both ends then land as they would on a vector.
    order = replacement;
    compare(order, replacement);
    order.insert(order.begin(), 10);
    order.push_back(6);
    compare(order, {10, 9, 8, 7, 6});
    QCOMPARE(order.front(), 10);
    QCOMPARE(order[4], 6);
}

QTEST_GUILESS_MAIN(TestRecordOrder)
#include "tst_recordorder.moc"
