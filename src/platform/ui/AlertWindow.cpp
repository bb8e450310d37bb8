/*
 * Builds frameless, always-on-top notice windows and places them as a column at the right edge of
 * the primary screen. AlertWindow lays out its caption, text and icon buttons, and starts a
 * one-shot timer that closes the window unless it is pinned. AlertWindowManager creates each
 * window with its current button icons and display time. It stacks the new window below those
 * still open and forwards each window's button clicks together with the window. Windows delete
 * themselves on close, and the manager tracks them through guarded pointers.
 */
#include "platform/ui/AlertWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvela::ui {

AlertWindow::AlertWindow(const QString &caption, const QString &text, const QList<QIcon> &buttons,
                         int displayTimeMs, QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_timer(new QTimer(this))
{
    // Deleting on close is what turns the manager's guarded pointers null once a window has gone.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window appears without taking focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    auto *captionLabel = new QLabel(caption, this);
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(13);
    bold.setBold(true);
    captionLabel->setFont(bold);
    auto *pin = new QToolButton(this);
    pin->setObjectName(QStringLiteral("pin"));
    pin->setCheckable(true);
    pin->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("close"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    auto *top = new QHBoxLayout;
    top->addWidget(captionLabel, 1);
    top->addWidget(pin);
    top->addWidget(close);
    auto *textLabel = new QLabel(text, this);
    QFont plain(QStringLiteral("Tahoma"));
    plain.setPixelSize(11);
    textLabel->setFont(plain);
    textLabel->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(textLabel);
    if (!buttons.isEmpty()) {
        auto *row = new QHBoxLayout;
        for (int i = 0; i < buttons.size(); ++i) {
            auto *button = new QToolButton(this);
            button->setObjectName(QStringLiteral("button%1").arg(i));
            button->setIcon(buttons[i]);
            // Each lambda captures its loop index, so buttonClicked reports the position of the
            // icon in the buttons list.
            connect(button, &QToolButton::clicked, this, [this, i] { emit buttonClicked(i); });
            row->addWidget(button);
        }
        row->addStretch();
        layout->addLayout(row);
    }
    connect(pin, &QToolButton::toggled, this, &AlertWindow::setPinned);
    connect(close, &QToolButton::clicked, this, &AlertWindow::close);
    m_timer->setSingleShot(true);
    // The timer fires once: a pinned window ignores it and stays until closed by hand, and
    // unpinning afterwards does not start the timer again.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_pinned)
            QWidget::close();
    });
    m_timer->start(displayTimeMs);
}

void AlertWindow::setPinned(bool pinned)
{
    m_pinned = pinned;
}

AlertWindowManager::AlertWindowManager(QObject *parent) : QObject(parent) {}

AlertWindow *AlertWindowManager::show(const QString &caption, const QString &text)
{
    // Buttons and display time are read when the window is created, so changing them affects only
    // windows shown afterwards.
    auto *window = new AlertWindow(caption, text, buttons, displayTimeMs);
    connect(window, &AlertWindow::buttonClicked, this, [this, window](int index) { emit buttonClicked(window, index); });
    window->adjustSize();
    // The new window goes just below the lowest window still open, or at the top of the available
    // area when that is lower: open windows ending at y 99 and 199 put it at y 200.
    int top = 0;
    for (const auto &other : std::as_const(m_windows)) {
        if (other)
            top = std::max(top, other->geometry().bottom() + 1);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // right() is the last pixel inside the area, hence the +1: in an area 1920 wide, right()
        // is 1919, so a window 300 wide lands at x 1620.
        window->move(area.right() - window->width() + 1, std::max(top, area.top()));
    }
    m_windows << window;
    window->show();
    return window;
}

QList<AlertWindow *> AlertWindowManager::windows() const
{
    // Leaves out the null entries of windows that have closed and deleted themselves.
    QList<AlertWindow *> open;
    for (const auto &window : m_windows) {
        if (window)
            open << window.data();
    }
    return open;
}

} // namespace parvela::ui
