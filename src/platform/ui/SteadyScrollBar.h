#pragma once

#include <QRect>
#include <QScrollBar>
#include <optional>

namespace parvela::ui {

// A scroll bar that is painted again after a change of its range or steps only when the change
// shows: when its slider moves or changes size. A document that keeps growing while it is shown
// (a report still being prepared) changes the range several times a second, and once the slider
// is at its shortest the bar looks the same each time; painting it again would fill a strip the
// height of the view for nothing.
class SteadyScrollBar : public QScrollBar {
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the range and steps decide of the bar's picture.
    struct Look {
        QRect slider;
        bool scrolls = false;
        bool operator==(const Look &other) const { return slider == other.slider && scrolls == other.scrolls; }
    };
    Look look() const;

    std::optional<Look> m_painted;  // the look last painted
};

} // namespace parvela::ui
