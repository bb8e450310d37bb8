#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace parvela::ui {

// A colour kept as a 32-bit integer with red in the lowest byte; a value with the top bit set names
// a system colour by its index, taken from the palette.
QColor colorFromColorRef(qint64 value, const QPalette &palette);
// The colour as that integer (red in the lowest byte).
qint64 colorRefFromColor(const QColor &color);

// A horizontal gradient of width + 1 columns from one colour to the other in the given number of
// steps; equal colours give one plain colour. One pixel high: stretched over the area it fills.
QImage horizontalGradient(int width, const QColor &from, const QColor &to, int steps);

// What the header of a list window shows.
struct ListHeaderLook {
    QPixmap logo;              // shown at the left at its own size; none when null
    QColor gradientFrom;
    QColor gradientTo;
    QString fontName;
    int fontSize = 0;          // points; 0 keeps the default size
    bool bold = false;
    QColor textColor;
    int textLeft = 0;
    int textTop = 0;
    int height = 80;
};

// The header of a list window: a logo, a gradient filling the rest, and the list's title written
// over it in the chosen font and place.
class ListHeader : public QWidget {
    Q_OBJECT
public:
    explicit ListHeader(QWidget *parent = nullptr);

    void applyLook(const ListHeaderLook &look);
    void setTitle(const QString &title);
    QString title() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *logoLabel() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();

    QLabel *m_logo = nullptr;
    QLabel *m_title = nullptr;
    ListHeaderLook m_look;
    QImage m_gradient;
};

} // namespace parvela::ui
