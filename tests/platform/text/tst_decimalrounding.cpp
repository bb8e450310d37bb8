// Decimal rounding in extended precision with the representation allowance, every mode at its
// boundary, and the money rounding the program uses.
#include "platform/text/DecimalRounding.h"

#include <QTest>
#include <cmath>
#include <limits>

class TestDecimalRounding : public QObject {
    Q_OBJECT
private slots:
    void roundDecimal_data();
    void roundDecimal();
    void modes_data();
    void modes();
    void nonFiniteValuesComeBackUnchanged();
    void allowanceMustBePositive();
    void machineEpsilonsAndControlWord();
};

void TestDecimalRounding::roundDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    // 2.675, 1.005 and 8.345 are each stored as a double slightly below the written value, so
    // plain rounding would give 2.67, 1.00 and 8.34; the expected results show the allowance
    // lifting them to the written half.
    QTest::newRow("2.675") << 2.675 << 2 << 2.68;
    QTest::newRow("1.005") << 1.005 << 2 << 1.01;
    QTest::newRow("8.345") << 8.345 << 2 << 8.35;
    QTest::newRow("-2.675") << -2.675 << 2 << -2.68;
    // Halves go away from zero in both signs: 2.5 to 3 and -2.5 to -3.
    QTest::newRow("2.5") << 2.5 << 0 << 3.0;
    QTest::newRow("-2.5") << -2.5 << 0 << -3.0;
    // Negative decimals round left of the point: 1235 goes to 1240, while 1234.5 has 4.5 in the
    // units, below half a ten, so it goes to 1230.
    QTest::newRow("1235 to tens") << 1235.0 << -1 << 1240.0;
    QTest::newRow("1234.5 to tens") << 1234.5 << -1 << 1230.0;
    // A value too large to scale and a place count far beyond double precision both come back
    // unchanged.
    QTest::newRow("huge value kept") << 1e300 << 2 << 1e300;
    QTest::newRow("huge places") << 0.1 << 100000 << 0.1;
}

void TestDecimalRounding::roundDecimal()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(RoundDecimal(value, decimals), expected);
}

void TestDecimalRounding::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    // Ties go to even: 2.5 to 2, 3.5 to 4, 0.125 (exact in binary) to 0.12; 2.675 becomes 2.68
    // because the allowance makes it a tie and 8 is even.
    QTest::newRow("even 2.5") << int(drHalfEven) << 2.5 << 0 << 2.0;
    QTest::newRow("even 3.5") << int(drHalfEven) << 3.5 << 0 << 4.0;
    QTest::newRow("even 0.125") << int(drHalfEven) << 0.125 << 2 << 0.12;
    QTest::newRow("even 2.675") << int(drHalfEven) << 2.675 << 2 << 2.68;
    // HalfPos sends ties toward plus infinity, HalfNeg toward minus infinity, HalfDown toward
    // zero; 2.51 is not a tie and still goes to 3.
    QTest::newRow("pos -2.5") << int(drHalfPos) << -2.5 << 0 << -2.0;
    QTest::newRow("neg 2.5") << int(drHalfNeg) << 2.5 << 0 << 2.0;
    QTest::newRow("neg -2.5") << int(drHalfNeg) << -2.5 << 0 << -3.0;
    QTest::newRow("down -2.5") << int(drHalfDown) << -2.5 << 0 << -2.0;
    QTest::newRow("down 2.51") << int(drHalfDown) << 2.51 << 0 << 3.0;
    // RndNeg is floor: -0.01 goes to -1, while 0.7 + 0.1 computes to just under 0.8 and the
    // allowance keeps it at 0.8 rather than 0.7.
    QTest::newRow("floor -0.01") << int(drRndNeg) << -0.01 << 0 << -1.0;
    QTest::newRow("floor just below a tenth") << int(drRndNeg) << 0.7 + 0.1 << 1 << 0.8;
    // RndPos is ceiling: 0.1 + 0.2 computes to just over 0.3 and stays 0.3, not 0.4; 33.333… goes
    // up to 33.34.
    QTest::newRow("ceil 0.1+0.2") << int(drRndPos) << 0.1 + 0.2 << 1 << 0.3;
    QTest::newRow("ceil 100/3") << int(drRndPos) << 100.0 / 3 << 2 << 33.34;
    // RndDown cuts toward zero, RndUp moves away from zero, and None returns the value as it is.
    QTest::newRow("trunc -2.675") << int(drRndDown) << -2.675 << 2 << -2.67;
    QTest::newRow("away 2.001") << int(drRndUp) << 2.001 << 2 << 2.01;
    QTest::newRow("away -2.001") << int(drRndUp) << -2.001 << 2 << -2.01;
    QTest::newRow("none keeps") << int(drNone) << 2.675 << 2 << 2.675;
}

void TestDecimalRounding::modes()
{
    QFETCH(int, mode);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(double(DecimalRoundDbl(value, decimals, tDecimalRoundingCtrl(mode))), expected);
}

void TestDecimalRounding::nonFiniteValuesComeBackUnchanged()
{
    const double inf = std::numeric_limits<double>::infinity();
    // Ten modes, 0 to 9, the same count the abbreviation list has.
    for (int mode = 0; mode < 10; ++mode) {
        QVERIFY(std::isnan(double(DecimalRoundDbl(std::nan(""), 2, tDecimalRoundingCtrl(mode)))));
        QCOMPARE(double(DecimalRoundDbl(-inf, 2, tDecimalRoundingCtrl(mode))), -inf);
    }
    // With drNone a zero allowance is accepted, as nothing is rounded; the next test shows a
    // rounding mode rejects it.
    QCOMPARE(double(DecimalRound(2.675L, 2, 0.0, drNone)), 2.675);
}

void TestDecimalRounding::allowanceMustBePositive()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DecimalRound(2.675L, 2, 0.0, drHalfUp));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LoadDecimalRoundingCtrlAbbrs(nullptr));
    // The stale entry is not kept: the list ends with the ten modes in order, the eighth pairing
    // "RndPos" with 7.
    QList<QPair<QString, int>> abbreviations{{QStringLiteral("stale"), 99}};
    LoadDecimalRoundingCtrlAbbrs(&abbreviations);
    QCOMPARE(abbreviations.size(), 10);
    QCOMPARE(abbreviations.at(7), qMakePair(QStringLiteral("RndPos"), 7));
}

void TestDecimalRounding::machineEpsilonsAndControlWord()
{
    double single = 0, dbl = 0, extended = 0;
    CalcEpsValues(single, dbl, extended);
    // 2^-23, 2^-52 and 2^-63 match significands of 24, 53 and 64 bits, the last being 80-bit
    // extended precision.
    QCOMPARE(single, std::ldexp(1.0, -23));
    QCOMPARE(dbl, std::ldexp(1.0, -52));
    QCOMPARE(extended, std::ldexp(1.0, -63));
    QVERIFY(IsFpuCwOkForRounding());
}

QTEST_GUILESS_MAIN(TestDecimalRounding)
#include "tst_decimalrounding.moc"
