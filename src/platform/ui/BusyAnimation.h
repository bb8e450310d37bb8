#pragma once

#include <QTimer>
#include <QWidget>

namespace parvela::ui {

// The busy clip of the status bar: eight frames of 100 by 16 pixels played in a loop.
class BusyAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameCount = 8;

    explicit BusyAnimation(QWidget *parent = nullptr);

    void play();
    void stop();
    bool isPlaying() const { return m_frames.isActive(); }
    int frame() const { return m_frame; }

    QSize sizeHint() const override { return {100, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_frames;
    int m_frame = 0;
};

} // namespace parvela::ui
