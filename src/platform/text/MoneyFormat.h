#pragma once

// The process-wide number of decimals of money amounts (the settings' currency decimals; 2 until
// the main window applies them).
int CurrencyDecimals();
void SetCurrencyDecimals(int decimals);
