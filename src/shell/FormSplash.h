#pragma once

#include <QImage>
#include <QWidget>

// The product's logo, with soft translucent edges, on top of every window while the program
// starts. It takes no input and paints its logo, and under it what a long step of the start is
// doing, while there is one. It steps aside as soon as a dialog shows (a start-up error, a
// question), so that it never hides one.
class TFormSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFormSplash(QWidget *owner = nullptr);

    // The line under the logo (empty: none).
    void setStatus(const QString &status);
    QString status() const { return m_status; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_logo;
    QString m_status;
};

// The splash window while it exists (created and freed by the start-up).
extern TFormSplash *FormSplash;
