#pragma once

#include <QChar>
#include <QString>

namespace parvela::text {

struct NumberSeparators {
    QChar decimal = QLatin1Char(',');
    QChar thousands = QLatin1Char('.');
};

// A number written after a display format of the Delphi kind: up to three sections separated by
// ";" (positive, negative, zero; the negative section writes the magnitude), "0" a digit always
// shown, "#" a digit shown when significant, "." the decimal point, "," anywhere among the
// placeholders turns on thousands separators, text in quotes and any other character copied as it
// stands. An empty format writes the number in general form.
QString formatFloat(const QString &format, double value, const NumberSeparators &separators = {});

// The separators of the program's locale.
NumberSeparators localeSeparators();

} // namespace parvela::text
