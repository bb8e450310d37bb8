/*
 * A tool button whose instant popup menu is a gallery of swatches in four grids: theme colours,
 * five rows of their shades, standard colours and custom colours, followed by a "more colours"
 * entry and a submenu of themes. A swatch click closes the menu and calls pick. pick goes through
 * setColor, which redraws the button and emits colorChanged only on a change, and then always
 * emits colorPicked. applyTheme rebuilds only the theme and shade grids, while custom swatches
 * accumulate for the picker's lifetime. Values are resolved against the button's palette whenever
 * they are drawn.
 */
#include "platform/ui/ColorPicker.h"

#include "platform/text/Translate.h"
#include "platform/ui/ColorPalette.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

namespace parvela::ui {

using text::translate;

namespace {

QPixmap swatch(const QColor &color, int side)
{
    QPixmap picture(side, side);
    // An invalid colour, such as NoColor, leaves only the grey frame on a transparent square.
    picture.fill(color.isValid() ? color : Qt::transparent);
    QPainter frame(&picture);
    frame.setPen(QColor(0x80, 0x80, 0x80));
    frame.drawRect(0, 0, side - 1, side - 1);
    return picture;
}

QPixmap themeStrip(const colors::Theme &theme, const QPalette &palette, int side)
{
    // Eight accent swatches with a one-pixel gap between neighbours need 8 * side + 7 pixels.
    QPixmap strip(side * 8 + 7, side);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // Entries 2 to 9 are the accents; the background and text entries are left out of the strip.
    for (int k = 2; k < 10; ++k)
        painter.drawPixmap((side + 1) * (k - 2), 0, swatch(colors::toQColor(theme.colors[size_t(k)], palette), side));
    return strip;
}

QGridLayout *gridIn(QVBoxLayout *column)
{
    // The grid has no parent until addLayout places it in the column.
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    column->addLayout(grid);
    return grid;
}

} // namespace

ColorPicker::ColorPicker(QWidget *parent)
    : QToolButton(parent), m_swatchSize(QFontMetrics(font()).height()), m_menu(new QMenu(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    // The gallery is an ordinary widget hosted in the menu through a QWidgetAction.
    auto *gallery = new QWidget(m_menu);
    auto *column = new QVBoxLayout(gallery);
    column->setSpacing(4);
    column->addWidget(header(translate(QStringLiteral("Colores del tema"))));
    m_themeColors = gridIn(column);
    m_shades = gridIn(column);
    column->addWidget(header(translate(QStringLiteral("Colores estándar"))));
    m_standardColors = gridIn(column);
    m_customHeader = header(translate(QStringLiteral("Colores personalizados")));
    // The custom header stays hidden until chooseMoreColors adds the first custom colour.
    m_customHeader->hide();
    column->addWidget(m_customHeader);
    m_customColors = gridIn(column);
    auto *galleryAction = new QWidgetAction(m_menu);
    galleryAction->setDefaultWidget(gallery);
    m_menu->addAction(galleryAction);
    m_menu->addSeparator();
    connect(m_menu->addAction(translate(QStringLiteral("&Más colores..."))), &QAction::triggered, this,
            &ColorPicker::chooseMoreColors);
    QMenu *themeMenu = m_menu->addMenu(translate(QStringLiteral("Temas")));
    for (int index = 0; index < colors::themes().size(); ++index) {
        const colors::Theme &theme = colors::themes()[index];
        connect(themeMenu->addAction(themeStrip(theme, palette(), m_swatchSize), theme.name), &QAction::triggered, this,
                [this, index] { applyTheme(index); });
    }
    // Theme 0 is shown first. The initial value 0 draws the button glyph as black.
    applyTheme(0);
    // The fixed array is copied into a QList to fit fillGrid.
    QList<quint32> standard(colors::standardColors().begin(), colors::standardColors().end());
    fillGrid(m_standardColors, standard);
    drawGlyph();
}

QLabel *ColorPicker::header(const QString &text)
{
    auto *label = new QLabel(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QToolButton *ColorPicker::addSwatch(QGridLayout *grid, int index, quint32 color)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(swatch(colors::toQColor(color, palette()), m_swatchSize));
    button->setIconSize(QSize(m_swatchSize, m_swatchSize));
    button->setToolTip(colors::caption(color));
    // The raw value is stored on the button for whoever drives the swatches list.
    button->setProperty("colorValue", color);
    connect(button, &QToolButton::clicked, this, [this, color] {
        // The menu is closed before pick, so its signals are emitted with the popup already gone.
        m_menu->close();
        pick(color);
    });
    // Ten swatches per row: index 23 lands on row 2, column 3, and the 50 shades fill five rows.
    grid->addWidget(button, index / 10, index % 10);
    return button;
}

void ColorPicker::fillGrid(QGridLayout *grid, const QList<quint32> &colorValues)
{
    // takeAt(0) empties the grid until it returns null. Deleting each item's widget removes the
    // old swatch buttons.
    while (QLayoutItem *item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < colorValues.size(); ++i)
        addSwatch(grid, i, colorValues[i]);
}

void ColorPicker::applyTheme(int index)
{
    // An out-of-range index picks the first or last theme.
    const colors::Theme &theme = colors::themes().value(std::clamp(index, 0, int(colors::themes().size()) - 1));
    fillGrid(m_themeColors, QList<quint32>(theme.colors.begin(), theme.colors.end()));
    QList<quint32> shades;
    // Row-major: row r holds, for each of the ten theme colours, the shade kind at position r of
    // that colour's own brightness band. So each column shades its colour above it, and system
    // colours are shaded as the palette shows them.
    for (int row = 0; row < 5; ++row) {
        for (quint32 color : theme.colors) {
            const quint32 resolved = colors::resolve(color, palette());
            shades.append(colors::shade(resolved, colors::shadeKinds(colors::brightness(resolved))[size_t(row)]));
        }
    }
    fillGrid(m_shades, shades);
}

QList<QToolButton *> ColorPicker::swatches(const QString &group) const
{
    // Any group name other than the three tested returns the custom swatches.
    QGridLayout *grid = group == QLatin1String("theme") ? m_themeColors
                        : group == QLatin1String("shades") ? m_shades
                        : group == QLatin1String("standard") ? m_standardColors
                                                               : m_customColors;
    QList<QToolButton *> buttons;
    for (int i = 0; i < grid->count(); ++i)
        buttons.append(qobject_cast<QToolButton *>(grid->itemAt(i)->widget()));
    return buttons;
}

QColor ColorPicker::currentColor() const
{
    return colors::toQColor(m_color, palette());
}

void ColorPicker::setColor(quint32 color)
{
    // An unchanged value neither redraws the glyph nor emits colorChanged.
    if (color == m_color)
        return;
    m_color = color;
    drawGlyph();
    emit colorChanged(currentColor());
}

void ColorPicker::pick(quint32 color)
{
    setColor(color);
    // Emitted even when setColor found nothing to change.
    emit colorPicked(currentColor());
}

void ColorPicker::chooseMoreColors()
{
    const QColor chosen = QColorDialog::getColor(currentColor(), this);
    if (!chosen.isValid())
        return;
    m_customHeader->show();
    // Custom swatches only grow, placed ten per row after the earlier ones.
    addSwatch(m_customColors, m_customCount++, colors::fromQColor(chosen));
    pick(colors::fromQColor(chosen));
}

void ColorPicker::drawGlyph()
{
    // 16 pixels at 96 dots per inch, scaled with the screen: at 144 it is 24.
    const int side = qRound(16 * logicalDpiX() / 96.0);
    setIcon(swatch(currentColor(), side));
}

} // namespace parvela::ui
