/*
 * Keeps the currency decimals in one function-local static, read and written through these two
 * accessors.
 */
#include "platform/text/MoneyFormat.h"

namespace {
int &decimals()
{
    static int currencyDecimals = 2;
    return currencyDecimals;
}
} // namespace

int CurrencyDecimals()
{
    return decimals();
}

void SetCurrencyDecimals(int value)
{
    decimals() = value;
}
