/*
 * Builds a top-level calendar window that is freed on close and filled by a MonthNavigator. Two
 * window-wide actions are attached: Ctrl+C puts the selected date on the clipboard in the locale's
 * short form, and Esc closes the window.
 */
#include "tools/FormCalendario.h"

#include "core/Localization.h"
#include "platform/text/ShortDate.h"
#include "platform/ui/MonthNavigator.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

TFormCalendario::TFormCalendario() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("FormCalendario"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LocalizeText(QStringLiteral("Calendario")));
    m_navigator = new parvela::ui::MonthNavigator(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    auto *copy = new QAction(this);
    copy->setObjectName(QStringLiteral("EditCopy1"));
    copy->setShortcut(QKeySequence::Copy);
    // The window-wide context lets Ctrl+C and Esc fire while the navigator holds the focus.
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &TFormCalendario::copySelectedDate);
    auto *close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addActions({copy, close});
    resize(507, 427);
}

void TFormCalendario::copySelectedDate()
{
    // The date is formatted with the current default locale at the moment of copying.
    QGuiApplication::clipboard()->setText(parvela::text::shortDateText(m_navigator->selectedDate(), QLocale()));
}

QWidget *CreateFormCalendario()
{
    return new TFormCalendario;
}
