#pragma once

#include <QColor>
#include <QToolButton>

namespace parvela::ui {

// A box showing a colour; a click opens the colour dialog, where any colour may be chosen.
class ColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit ColorButton(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // True once the person has chosen a colour in the dialog.
    bool chosen() const { return m_chosen; }

signals:
    void colorChosen(const QColor &color);

private:
    void choose();

    QColor m_color;
    bool m_chosen = false;
};

} // namespace parvela::ui
