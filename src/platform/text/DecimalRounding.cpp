/*
 * Rounds long doubles to decimal places. DecimalRound scales the value by a power of ten, widens
 * ties by the value's relative error allowance, picks a whole number by mode and scales back. The
 * Sgl, Dbl and Ext forms supply each precision's allowance. Beside it stand the mode texts, the
 * NaN checks, the machine epsilons and a reading of the x87 control word.
 */
#include "platform/text/DecimalRounding.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <stdexcept>

// The rows are in enum order, so an index into the table is a mode value.
const DecimalRoundingCtrlText DecimalRoundingCtrlTexts[10] = {
    {"None", "No rounding."},
    {"HalfEven", "Round to nearest or to even whole number (a.k.a Bankers) "},
    {"HalfPos", "Round to nearest or toward positive"},
    {"HalfNeg", "Round to nearest or toward negative"},
    {"HalfDown", "Round to nearest or toward zero"},
    {"HalfUp", "Round to nearest or away from zero"},
    {"RndNeg", "Round toward negative. (a.k.a. Floor) "},
    {"RndPos", "Round toward positive. (a.k.a. Ceil ) "},
    {"RndDown", "Round toward zero. (a.k.a. Trunc) "},
    {"RndUp", "Round away from zero."},
};

namespace {

// Beyond this many places the scale leaves the extended range; no double is changed by rounding there.
constexpr int MaxDecimalPlaces = 4900;

// To the nearest whole number, ties to even, as the FPU converts under its default control word.
long double nearest(long double x)
{
    // The caller's rounding mode is put back, so rounding leaves the floating-point environment as
    // it found it.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyintl(x);
    std::fesetround(previous);
    return r;
}

long double wholeByMode(long double x, long double e, tDecimalRoundingCtrl mode)
{
    const long double h = e - 0.5L;
    switch (mode) {
    // Rounding x - e keeps the result when it is even and otherwise takes x + e, which sends a tie
    // to the even side. 2.5 gives 2, and 3.5 gives 3, which is odd, and then 4.
    case drHalfEven: {
        const long double r = nearest(x - e);
        return std::fmod(r, 2.0L) != 0 ? nearest(x + e) : r;
    }
    case drHalfPos: return nearest(x + e);
    case drHalfNeg: return nearest(x - e);
    // These four modes round the magnitude, and DecimalRound puts the sign back. The shift by h =
    // e - 0.5 in the last four turns round-to-nearest into floor or ceiling, with e as the
    // allowance.
    case drHalfDown: return nearest(std::fabs(x) - e);
    case drHalfUp: return nearest(std::fabs(x) + e);
    case drRndNeg: return nearest(x + h);
    case drRndPos: return nearest(x - h);
    case drRndDown: return nearest(std::fabs(x) + h);
    case drRndUp: return nearest(std::fabs(x) - h);
    default: return nearest(x);
    }
}

bool worksOnMagnitude(tDecimalRoundingCtrl mode)
{
    return mode == drHalfDown || mode == drHalfUp || mode == drRndDown || mode == drRndUp;
}

} // namespace

long double DecimalRound(long double value, int decimals, double maxRelErr, tDecimalRoundingCtrl mode)
{
    if (IsNAN(value) || mode == drNone)
        return value;
    if (!(maxRelErr > 0))
        throw std::invalid_argument("MaxRelErr param in call to DecimalRound() must be greater than zero.");
    // Negative decimals divide instead of multiply. With -2, 1234.5 is rounded as 12.345 to 12 and
    // scaled back to 1200.
    const int places = std::min(std::abs(decimals), MaxDecimalPlaces);
    long double scale = 1.0L;
    for (int i = 0; i < places; ++i)
        scale *= 10.0L;
    // Example, 2.675 to 2 places, half up: it is stored as about 2.67499999999999982, so x is
    // about 267.49999999999998. e is about 1.5e-13, so |x| + e passes 267.5 and the result is
    // 2.68.
    const long double allowance = std::fabs(value * static_cast<long double>(maxRelErr));
    const long double x = decimals >= 0 ? value * scale : value / scale;
    const long double e = decimals >= 0 ? allowance * scale : allowance / scale;
    // When scaling overflows, the value comes back unrounded.
    if (!std::isfinite(x))
        return value;
    const long double r = wholeByMode(x, e, mode);
    long double result = decimals >= 0 ? r / scale : r * scale;
    if (worksOnMagnitude(mode) && value < 0)
        result = -result;
    return result;
}

long double DecimalRoundSgl(float value, int decimals, tDecimalRoundingCtrl mode)
{
    return DecimalRound(value, decimals, MaxRelErrSgl, mode);
}

long double DecimalRoundDbl(double value, int decimals, tDecimalRoundingCtrl mode)
{
    return DecimalRound(value, decimals, MaxRelErrDbl, mode);
}

long double DecimalRoundExt(long double value, int decimals, tDecimalRoundingCtrl mode)
{
    return DecimalRound(value, decimals, MaxRelErrExt, mode);
}

bool IsNAN(float value)
{
    return !std::isfinite(value);
}

bool IsNAN(double value)
{
    return !std::isfinite(value);
}

bool IsNAN(long double value)
{
    return !std::isfinite(value);
}

namespace {
template <typename Real>
double machineEpsilon()
{
    volatile Real e = 1;
    volatile Real sum = 0;
    // Halves e until adding half of it no longer changes 1, which for double ends at 2^-52.
    // volatile makes each step store at the type's own precision, not at a wider register's.
    do {
        e = e / 2;
        sum = Real(1) + e / 2;
    } while (sum != Real(1));
    return double(e);
}
} // namespace

void CalcEpsValues(double &single, double &dbl, double &extended)
{
    single = machineEpsilon<float>();
    dbl = machineEpsilon<double>();
    extended = machineEpsilon<long double>();
}

quint16 GetX87CW()
{
#if defined(__x86_64__) || defined(__i386__)
    quint16 cw = 0;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
#else
    // On other processors the word reads 0, so IsFpuCwOkForRounding is false there.
    return 0;
#endif
}

bool IsFpuCwOkForRounding()
{
    return (GetX87CW() & 0xF20) == 0x320;
}

void LoadDecimalRoundingCtrlAbbrs(QList<QPair<QString, int>> *list)
{
    // A null list throws instead of being filled.
    if (!list)
        throw std::invalid_argument("Assertion failure");
    list->clear();
    for (int mode = 0; mode < 10; ++mode)
        list->append({QString::fromLatin1(DecimalRoundingCtrlTexts[mode].abbreviation), mode});
}

double RoundDecimal(double value, int decimals)
{
    return double(DecimalRoundDbl(value, decimals, drHalfUp));
}
