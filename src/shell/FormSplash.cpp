/*
 * Shows the logo as a frameless, always-on-top window that never takes focus, centred on the
 * primary screen, with an optional status line painted near its bottom. The constructor installs
 * the window as an event filter on the whole application, so it sees every widget's Show event and
 * hides itself when a modal window or a dialog appears. setStatus repaints only when the text
 * changes, and mouse presses are accepted and go no further.
 */
#include "shell/FormSplash.h"

#include "shell/ProductPictures.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

TFormSplash *FormSplash = nullptr;

TFormSplash::TFormSplash(QWidget *owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                         | Qt::WindowDoesNotAcceptFocus),
      m_logo(SplashLogo())
{
    setObjectName(QStringLiteral("FormSplash"));
    setWindowTitle(QStringLiteral("FormSplash"));
    // The translucent background and the Source composition in paintEvent together let the logo's
    // alpha edges show what lies under the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(m_logo.size());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The filter stays installed for the window's whole life; eventFilter only hides the splash
    // and always passes the event on.
    qApp->installEventFilter(this);
}

bool TFormSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched != this) {
        auto *window = qobject_cast<QWidget *>(watched);
        // Only a top-level window that is modal or is a QDialog hides the splash; ordinary child
        // widgets showing do not.
        if (window && window->isWindow() && (window->isModal() || qobject_cast<QDialog *>(window)))
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

void TFormSplash::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    update();
}

void TFormSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source copies the logo's pixels, alpha included, over whatever the backing store held, so
    // translucent parts do not build up across repaints.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_logo);
    if (m_status.isEmpty())
        return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The band starts two lines above the bottom and is one line plus 4 pixels tall: with a height
    // of 300 and a font height of 16 it covers y 268 to 288.
    const QRect line(0, height() - 2 * fontMetrics().height(), width(), fontMetrics().height() + 4);
    painter.fillRect(line, QColor(255, 255, 255, 220));
    painter.setPen(Qt::black);
    painter.drawText(line, Qt::AlignCenter, m_status);
}

void TFormSplash::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
