#include "platform/ui/DateField.h"

#include "platform/text/NamesLocale.h"
#include "platform/text/ShortDate.h"
#include "platform/text/Translate.h"
#include "platform/ui/LayoutControl.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

namespace parvela::ui {

namespace {

// The drop-down of a date field: a month calendar that Esc closes.
class CalendarPopup : public QFrame {
public:
    explicit CalendarPopup(QWidget *owner) : QFrame(owner, Qt::Popup)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::Box);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        calendar = new QCalendarWidget(this);
        // Names in the program's language, weeks as the program's locale counts them.
        calendar->setLocale(text::namesLocale());
        calendar->setFirstDayOfWeek(QLocale().firstDayOfWeek());
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(calendar);
    }

    QCalendarWidget *calendar;

protected:
    // Esc is the popup's, not a shortcut of the window the field is in.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return QFrame::event(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            close();
        else
            QFrame::keyPressEvent(event);
    }
};

bool opensCalendar(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) || event->key() == Qt::Key_F4;
}

// A key that types into the text (not a movement, a deletion or a shortcut).
bool typesText(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

system::ProcessHook<DateField::Refusal> &DateField::refusalHook()
{
    static system::ProcessHook<Refusal> hook([](DateField *field, const QString &message) {
        QMessageBox::warning(field->window(), QString(), message);
    });
    return hook;
}

DateField::DateField(QWidget *parent) : QLineEdit(parent)
{
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("DateFieldCalendar"));
    connect(drop, &QAction::triggered, this, &DateField::showCalendar);
}

QString DateField::heldText() const
{
    return m_date.isValid() ? text::shortDateText(m_date, QLocale()) : QString();
}

void DateField::setDate(const QDate &date)
{
    m_date = date.isValid() ? date : QDate();
    setText(heldText());
    setModified(false);
}

QVariant DateField::valueReplacing(const QDateTime &replaced) const
{
    if (!m_date.isValid())
        return {};
    return QDateTime(m_date, replaced.isValid() ? replaced.time() : QTime(0, 0));
}

bool DateField::isPending() const
{
    return text() != heldText();
}

bool DateField::holdsNoDate() const
{
    const QString typed = text().trimmed();
    return isPending() && !typed.isEmpty() && !text::readShortDate(typed, QLocale());
}

bool DateField::commit()
{
    if (!isPending()) {
        setModified(false);
        return true;
    }
    if (holdsNoDate()) {
        refuse();
        return false;
    }
    const QString typed = text().trimmed();
    const QDate date = typed.isEmpty() ? QDate() : *text::readShortDate(typed, QLocale());
    const bool changed = date != m_date;
    setDate(date);
    if (changed)
        emit dateEdited(m_date);
    return true;
}

bool DateField::commitAll(const QWidget *root)
{
    for (DateField *field : root->findChildren<DateField *>()) {
        if (field->isPending() && !field->commit())
            return false;
    }
    return true;
}

void DateField::commitReadable(const QWidget *root)
{
    for (DateField *field : root->findChildren<DateField *>()) {
        if (field->isPending() && !field->holdsNoDate())
            field->commit();
    }
}

QString DateField::caption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto *layout = qobject_cast<const LayoutControl *>(w)) {
            const QString shown = layout->captionOf(this);
            if (!shown.isEmpty())
                return shown;
        }
    }
    return accessibleName();
}

void DateField::refuse()
{
    const QString message
        = text::translate(QStringLiteral("«%1» no es una fecha válida para «%2». Escriba la fecha como %3 o pulse Esc para recuperar la que tenía."))
              .arg(text(), caption(), text::shortDateText(QDate::currentDate(), QLocale()));
    refusalHook()(this, message);
    // The field, in a window or in a grid's cell, keeps the person's text and the focus.
    if (isVisible()) {
        setFocus(Qt::OtherFocusReason);
        deselect();
        end(false);
    }
}

void DateField::restore()
{
    setDate(m_date);
    selectAll();
}

bool DateField::insideItemView() const
{
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(w))
            return true;
    }
    return false;
}

bool DateField::event(QEvent *event)
{
    // Esc while typing brings back the date the field had, and is not the window's Esc.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier && isPending()) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    if (opensCalendar(event)) {
        showCalendar();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isPending()) {
        restore();
        return;
    }
    // What is shown is replaced by the first thing typed or pasted, wherever the caret stands.
    if (!isReadOnly() && !isModified() && (typesText(event) || event->matches(QKeySequence::Paste)))
        clear();
    QLineEdit::keyPressEvent(event);
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The calendar or a menu of the field took the focus: the person comes back.
    if (event->reason() == Qt::PopupFocusReason || !isPending())
        return;
    // A date is taken; a grid commits its cell editors itself, and keeps them open while they hold
    // no date.
    if (!holdsNoDate()) {
        if (!insideItemView())
            commit();
        return;
    }
    // Another window took the focus: the text waits for the person's return.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // Told once the focus has settled, and only while the window is still there (not when the
    // move away closed it).
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && isPending() && !hasFocus())
            commit();
    });
}

void DateField::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    auto *popup = new CalendarPopup(this);
    const std::optional<QDate> typed = text::readShortDate(text(), QLocale());
    const QDate shown = typed ? *typed : (m_date.isValid() ? m_date : QDate::currentDate());
    popup->calendar->setSelectedDate(shown);
    connect(popup->calendar, &QCalendarWidget::clicked, this, &DateField::chosenInCalendar);
    connect(popup->calendar, &QCalendarWidget::activated, this, &DateField::chosenInCalendar);
    popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
    }
    popup->move(at);
    m_popup = popup;
    popup->show();
    // A skin's taller cells than the calendar's own estimate: the popup grows to show every week.
    if (auto *days = popup->calendar->findChild<QTableView *>()) {
        const int missing = days->verticalHeader()->length() - days->viewport()->height();
        if (missing > 0)
            popup->resize(popup->width(), popup->height() + missing);
    }
    popup->calendar->setFocus(Qt::PopupFocusReason);
}

QCalendarWidget *DateField::openCalendar() const
{
    auto *popup = static_cast<CalendarPopup *>(m_popup.data());
    return popup && popup->isVisible() ? popup->calendar : nullptr;
}

void DateField::chosenInCalendar(const QDate &day)
{
    if (m_popup)
        m_popup->close();
    setText(text::shortDateText(day, QLocale()));
    commit();
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

} // namespace parvela::ui
