#pragma once

#include <QStringList>
#include <QVariant>

// Rounding of binary floating-point values to a number of decimal places, in x87 extended
// precision, with an allowance for the representation error of the value: a value that lies within
// a few units of its last bits from a decimal tie counts as the tie.
enum tDecimalRoundingCtrl {
    drNone,     // no rounding
    drHalfEven, // to nearest, ties to even (bankers')
    drHalfPos,  // to nearest, ties toward positive
    drHalfNeg,  // to nearest, ties toward negative
    drHalfDown, // to nearest, ties toward zero
    drHalfUp,   // to nearest, ties away from zero
    drRndNeg,   // toward negative (floor)
    drRndPos,   // toward positive (ceiling)
    drRndDown,  // toward zero (truncation)
    drRndUp,    // away from zero
};

struct DecimalRoundingCtrlText {
    const char *abbreviation;
    const char *description;
};
extern const DecimalRoundingCtrlText DecimalRoundingCtrlTexts[10];

// The relative error allowance of each precision (about 2.5 machine epsilons).
inline constexpr double MaxRelErrSgl = 2.942979335765625E-7;
inline constexpr double MaxRelErrDbl = 5.481726184209375E-16;
inline constexpr double MaxRelErrExt = 2.676624113359375E-19;

// Rounds to decimals places (a negative count rounds to tens, hundreds...). NaNs, infinities and
// drNone come back unchanged; otherwise maxRelErr must be positive (std::invalid_argument).
long double DecimalRound(long double value, int decimals, double maxRelErr, tDecimalRoundingCtrl mode);
long double DecimalRoundSgl(float value, int decimals, tDecimalRoundingCtrl mode = drHalfEven);
long double DecimalRoundDbl(double value, int decimals, tDecimalRoundingCtrl mode = drHalfEven);
long double DecimalRoundExt(long double value, int decimals, tDecimalRoundingCtrl mode = drHalfEven);

// True for NaNs and infinities.
bool IsNAN(float value);
bool IsNAN(double value);
bool IsNAN(long double value);

// The machine epsilons of single, double and extended precision.
void CalcEpsValues(double &single, double &dbl, double &extended);

// The x87 control word, and whether it has 64-bit precision, rounding to nearest and the
// precision exception masked, as the rounding needs.
quint16 GetX87CW();
bool IsFpuCwOkForRounding();

// Clears the list and fills it with the ten abbreviations in mode order, each with its mode value.
void LoadDecimalRoundingCtrlAbbrs(QList<QPair<QString, int>> *list);

// Money rounding: to decimals places, half away from zero, with the double allowance.
double RoundDecimal(double value, int decimals);
