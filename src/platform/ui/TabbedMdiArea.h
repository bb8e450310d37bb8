#pragma once

#include <QImage>
#include <QMdiArea>

namespace parvela::ui {

// The working area of a main window: its windows shown as tabs that can be dragged, a close
// button on the tabs, and a picture centred on the background. A plain background takes the base
// colour of the palette in force (a dark skin darkens it).
class TabbedMdiArea : public QMdiArea {
    Q_OBJECT
public:
    explicit TabbedMdiArea(QWidget *parent = nullptr);

    // A null image shows the plain background.
    void setBackgroundPicture(const QImage &picture);
    QImage backgroundPicture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QImage m_picture;
};

} // namespace parvela::ui
