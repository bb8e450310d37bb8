#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <array>

// The colours an office-style colour picker offers. Colour values hold red in the lowest byte,
// then green, then blue (0x00BBGGRR); 0xFF in the top byte names a system colour, resolved to the
// palette's colour before it is drawn, shaded or used.
namespace parvela::ui::colors {

constexpr quint32 NoColor = 0x1FFFFFFF;
constexpr quint32 SystemWindow = 0xFF000005;
constexpr quint32 SystemWindowText = 0xFF000008;

struct Theme {
    QString name;
    std::array<quint32, 10> colors; // 1 background, 2 text, 3 to 10 the accents
};
const QList<Theme> &themes();
const std::array<quint32, 10> &standardColors();

// A system colour as the palette shows it; any other value as it is.
quint32 resolve(quint32 value, const QPalette &palette);
QColor toQColor(quint32 value, const QPalette &palette);
quint32 fromQColor(const QColor &color);

// (red + green + blue) / 3 of a resolved colour.
int brightness(quint32 rgb);
// The colour lightened (kinds 0 to 7) or darkened (kinds 8 to 12) as the shade rows show it.
quint32 shade(quint32 rgb, int kind);
// The kinds of the five shade rows under a colour of that brightness.
std::array<int, 5> shadeKinds(int brightness);

// The colour's name when it has one ("red", "window"), otherwise "$" and six hexadecimal digits,
// blue first.
QString caption(quint32 value);

} // namespace parvela::ui::colors
