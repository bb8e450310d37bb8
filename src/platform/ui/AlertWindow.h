#pragma once

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;

namespace parvela::ui {

// A small notice window at the top right of the screen: a bold caption, a text, optional buttons,
// and a pin and a close button in its caption. It closes by itself after the display time unless
// it is pinned.
class AlertWindow : public QFrame {
    Q_OBJECT
public:
    AlertWindow(const QString &caption, const QString &text, const QList<QIcon> &buttons, int displayTimeMs,
                QWidget *parent = nullptr);

    bool isPinned() const { return m_pinned; }
    void setPinned(bool pinned);

signals:
    void buttonClicked(int index);

private:
    QTimer *m_timer;
    bool m_pinned = false;
};

// Shows alert windows with shared settings, stacked downwards from the top right corner.
class AlertWindowManager : public QObject {
    Q_OBJECT
public:
    explicit AlertWindowManager(QObject *parent = nullptr);

    int displayTimeMs = 10000;
    QList<QIcon> buttons; // one button per icon, in index order

    AlertWindow *show(const QString &caption, const QString &text);
    QList<AlertWindow *> windows() const;

signals:
    void buttonClicked(AlertWindow *window, int index);

private:
    QList<QPointer<AlertWindow>> m_windows;
};

} // namespace parvela::ui
