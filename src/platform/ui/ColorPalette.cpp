/*
 * Supplies the data behind the colour picker: six named themes of ten values each, ten standard
 * colours, and helpers between 0x00BBGGRR values and QColor. Other helpers resolve the two system
 * values through a QPalette, shade a colour and name it. Values should be resolved before their
 * brightness is measured or they are shaded, because the system markers carry 0xFF in the top byte
 * and their low bytes are not real channels. Each table is built on its first use and returned by
 * reference.
 */
#include "platform/ui/ColorPalette.h"

#include <QHash>

namespace parvela::ui::colors {

namespace {

// #RRGGBB as written to a colour value.
constexpr quint32 rgb(quint32 html)
{
    // Swaps the red and blue bytes and keeps green: rgb(0x123456) gives 0x563412, with red 0x12 in
    // the low byte.
    return ((html >> 16) & 0xFF) | (html & 0xFF00) | ((html & 0xFF) << 16);
}

// Lightening keeps percent of each channel's distance to 255; darkening keeps percent of the
// channel itself.
struct ShadeKind {
    bool lighten;
    int percent;
};
// Kinds 0 to 7 lighten and kinds 8 to 12 darken. A lower lighten percent ends closer to white, and
// a lower darken percent ends closer to black.
constexpr std::array<ShadeKind, 13> ShadeKinds = {{{true, 80}, {true, 60}, {true, 50}, {true, 40}, {true, 35},
                                                   {true, 25}, {true, 15}, {true, 5}, {false, 90}, {false, 75},
                                                   {false, 50}, {false, 25}, {false, 10}}};

} // namespace

const QList<Theme> &themes()
{
    static const QList<Theme> palettes = {
        {QStringLiteral("Default"), {rgb(0xFEFFFF), SystemWindowText, rgb(0x8CB4D2), rgb(0x8B0000), rgb(0xFF0000),
                                     rgb(0x0000FF), rgb(0x2F6B55), rgb(0x800080), rgb(0x00FFFF), rgb(0x00A5FF)}},
        {QStringLiteral("Theme1"), {SystemWindow, SystemWindowText, rgb(0x1F497D), rgb(0xEEECE1), rgb(0x4F81BD),
                                    rgb(0xC0504D), rgb(0x9BBB59), rgb(0x8064A2), rgb(0x4BACC6), rgb(0xF79646)}},
        {QStringLiteral("Theme2"), {SystemWindow, SystemWindowText, rgb(0x69676D), rgb(0xC9C2D1), rgb(0xCEB966),
                                    rgb(0x9CB084), rgb(0x6BB1C9), rgb(0x6585CF), rgb(0x7E6BC9), rgb(0xA379BB)}},
        {QStringLiteral("Theme3"), {SystemWindow, SystemWindowText, rgb(0x323232), rgb(0xE3DED1), rgb(0xF07F09),
                                    rgb(0x9F2936), rgb(0x1B587C), rgb(0x4E8542), rgb(0x604878), rgb(0xC19859)}},
        {QStringLiteral("Theme4"), {SystemWindow, SystemWindowText, rgb(0x646B86), rgb(0xC5D1D7), rgb(0xD16349),
                                    rgb(0xCCB400), rgb(0x8CADAE), rgb(0x8C7B70), rgb(0x8FB08C), rgb(0xD19049)}},
        {QStringLiteral("Theme5"), {SystemWindow, SystemWindowText, rgb(0x464646), rgb(0xDEF5FA), rgb(0x2DA2BF),
                                    rgb(0xDA1F28), rgb(0xEB641B), rgb(0x39639D), rgb(0x474B78), rgb(0x7D3C4A)}},
    };
    return palettes;
}

const std::array<quint32, 10> &standardColors()
{
    static const std::array<quint32, 10> standard = {rgb(0xC00000), rgb(0xFF0000), rgb(0xFFC000), rgb(0xFFFF00),
                                                     rgb(0x92D050), rgb(0x00B050), rgb(0x00B0F0), rgb(0x0070C0),
                                                     rgb(0x002060), rgb(0x7030A0)};
    return standard;
}

quint32 resolve(quint32 value, const QPalette &palette)
{
    // SystemWindow resolves through the palette's Base role and SystemWindowText through its Text
    // role.
    if (value == SystemWindow)
        return fromQColor(palette.color(QPalette::Base));
    if (value == SystemWindowText)
        return fromQColor(palette.color(QPalette::Text));
    return value;
}

QColor toQColor(quint32 value, const QPalette &palette)
{
    // NoColor gives an invalid QColor, which the picker's swatches draw as transparent.
    if (value == NoColor)
        return {};
    const quint32 resolved = resolve(value, palette);
    return QColor(resolved & 0xFF, (resolved >> 8) & 0xFF, (resolved >> 16) & 0xFF);
}

quint32 fromQColor(const QColor &color)
{
    // Alpha is dropped; only the three channels are packed.
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

int brightness(quint32 value)
{
    // An integer average: white gives 255 and 0x000080 gives 42.
    return int((value & 0xFF) + ((value >> 8) & 0xFF) + ((value >> 16) & 0xFF)) / 3;
}

quint32 shade(quint32 value, int kind)
{
    // Out-of-range kinds are clamped to the nearest end of the table.
    const ShadeKind how = ShadeKinds[std::clamp(kind, 0, 12)];
    quint32 result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int channel = int((value >> shift) & 0xFF);
        // Worked example for a channel of 100: kind 0 (lighten 80) gives 255 - 155 * 80 / 100 =
        // 131, and kind 10 (darken 50) gives 50.
        const int changed = how.lighten ? 255 - (255 - channel) * how.percent / 100 : channel * how.percent / 100;
        result |= quint32(changed) << shift;
    }
    return result;
}

std::array<int, 5> shadeKinds(int brightness)
{
    // Near-black colours get only lightened rows and near-white colours only darkened rows.
    // Anything between gets three lighter rows and two darker rows; brightness 128, for example,
    // gives kinds 0, 1, 3, 9 and 10.
    if (brightness < 20)
        return {2, 4, 5, 6, 7};
    if (brightness < 230)
        return {0, 1, 3, 9, 10};
    return {8, 9, 10, 11, 12};
}

QString caption(quint32 value)
{
    // Built once. The system values go in first, then the names in QColor::colorNames order. Where
    // several names share a value, only the first one seen is kept.
    static const QHash<quint32, QString> names = [] {
        QHash<quint32, QString> byValue{{SystemWindow, QStringLiteral("window")},
                                        {SystemWindowText, QStringLiteral("windowtext")}};
        for (const QString &name : QColor::colorNames()) {
            const quint32 named = fromQColor(QColor::fromString(name));
            if (!byValue.contains(named))
                byValue.insert(named, name);
        }
        return byValue;
    }();
    if (const auto found = names.constFind(value); found != names.constEnd())
        return *found;
    // The top byte is masked off and the value is printed as six upper-case hex digits, so
    // 0x563412 becomes "$563412", blue byte first.
    return QStringLiteral("$%1").arg(value & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace parvela::ui::colors
