#pragma once

#include <QImage>
#include <QWidget>

// The product's logo, with soft translucent edges, on top of every window while the program
// starts. It takes no input and paints only its logo.
class TFormSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFormSplash(QWidget *owner = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_logo;
};

// The splash window while it exists (created and freed by the start-up).
extern TFormSplash *FormSplash;

// Frees the splash window, if it still exists, before anything else is shown.
void FreeFormSplash();
