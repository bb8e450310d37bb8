#include "core/PendingParts.h"

#include "core/Localization.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

std::runtime_error notYet(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// What the person reads in place of a window that is not built yet.
QLabel *pendingLine(const QString &text, QWidget *window)
{
    auto *line = new QLabel(text, window);
    line->setObjectName(QStringLiteral("LabelPendiente"));
    line->setWordWrap(true);
    return line;
}

// Placed over the middle of the window the person works in.
void centre(QWidget *window)
{
    const QWidget *over = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
    if (over)
        window->move(over->geometry().center() - window->rect().center());
}

// A small window, titled as the one it stands for, saying that this one is not built yet; it
// leaves the other windows free and frees itself when closed.
QWidget *pendingWindow(const QString &title, const QString &text, QWidget *owner)
{
    auto *window = new QWidget(owner, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(pendingLine(text, window));
    auto *close = new QPushButton(LocalizeText(QStringLiteral("Cerrar")), window);
    close->setObjectName(QStringLiteral("ButtonCerrar"));
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    window->resize(420, window->sizeHint().height());
    centre(window);
    return window;
}

} // namespace

// No web window yet.
QWidget *CreateFormQvIEMain(QWidget *owner)
{
    const QString text = LocalizeText(QStringLiteral("El explorador de internet aún no está disponible en esta versión."));
    return pendingWindow(LocalizeText(QStringLiteral("Explorador de internet")), text, owner);
}
void SetWebAddress(QWidget *webWindow, const QString &address)
{
    // The page it would open, so that the person can open it elsewhere.
    if (auto *line = webWindow ? webWindow->findChild<QLabel *>(QStringLiteral("LabelPendiente")) : nullptr)
        line->setText(line->text() + QStringLiteral("\n") + address);
}

// No grid print preview yet: nothing is printed, and the caller hears so.
void ShowGridPreview(QAbstractItemView *, const QString &)
{
    throw notYet(LocalizeText(QStringLiteral("La vista previa de impresión aún no está disponible en esta versión.")));
}
