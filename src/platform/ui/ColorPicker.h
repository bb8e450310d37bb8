#pragma once

#include <QToolButton>

class QGridLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace parvela::ui {

// An office-style colour picker: a button showing the current colour whose menu holds the ten
// colours of the chosen theme, five rows of their shades, ten standard colours, the custom colours
// chosen through "&Más colores..." and the list of themes.
class ColorPicker : public QToolButton {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget *parent = nullptr);

    // The current colour value (0x00BBGGRR, or a system colour).
    quint32 color() const { return m_color; }
    // The current colour as the palette shows it.
    QColor currentColor() const;
    // Changes the current colour; colorChanged only when it differs.
    void setColor(quint32 color);
    void applyTheme(int index);

    // The swatches of the menu, for whoever drives it: theme colours, shades, standard, custom.
    QList<QToolButton *> swatches(const QString &group) const;

signals:
    void colorChanged(const QColor &color);
    // A colour was picked in the menu, also the one already current.
    void colorPicked(const QColor &color);

private:
    QToolButton *addSwatch(QGridLayout *grid, int index, quint32 color);
    void fillGrid(QGridLayout *grid, const QList<quint32> &colors);
    QLabel *header(const QString &text);
    void pick(quint32 color);
    void chooseMoreColors();
    void drawGlyph();

    quint32 m_color = 0;
    int m_swatchSize;
    QMenu *m_menu;
    QGridLayout *m_themeColors;
    QGridLayout *m_shades;
    QGridLayout *m_standardColors;
    QGridLayout *m_customColors;
    QLabel *m_customHeader;
    int m_customCount = 0;
};

} // namespace parvela::ui
