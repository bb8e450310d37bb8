/*
 * Shows a grid of month calendars that share one selected date. rebuild works out how many months
 * fit, from the size of a probe calendar. It re-creates the calendars and titles only when the
 * column or row count changes. showMonths turns each calendar to its month, counting from m_first,
 * and marks the selection only in the month that holds it. Any calendar's selection, click or
 * activation goes through setSelectedDate. That method stores the date, moves m_first when the
 * date is not shown and emits selectionChanged. The arrow buttons move m_first by one month.
 */
#include "platform/ui/MonthNavigator.h"

#include "platform/text/NamesLocale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvela::ui {

namespace {
// Height kept above each calendar for its month title.
constexpr int TitleHeight = 22;
}

MonthNavigator::MonthNavigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cxDateNavigator1"));
    // The first month shown is the one that holds today's date.
    m_selected = QDate::currentDate();
    m_first = QDate(m_selected.year(), m_selected.month(), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    m_previous = new QToolButton(this);
    m_previous->setArrowType(Qt::LeftArrow);
    m_next = new QToolButton(this);
    m_next->setArrowType(Qt::RightArrow);
    bar->addWidget(m_previous);
    bar->addStretch();
    bar->addWidget(m_next);
    layout->addLayout(bar);
    m_grid = new QGridLayout;
    layout->addLayout(m_grid, 1);
    connect(m_previous, &QToolButton::clicked, this, [this] {
        m_first = m_first.addMonths(-1);
        showMonths();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        m_first = m_first.addMonths(1);
        showMonths();
    });
    // Builds the months for the current size; later resizes rebuild only when the number that fits
    // changes.
    rebuild();
}

QSize MonthNavigator::monthSize() const
{
    // A throwaway calendar set up like the shown ones, measured at its minimum size, with 4 pixels
    // on each side and room for the title.
    QCalendarWidget probe;
    probe.setNavigationBarVisible(false);
    probe.setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    return probe.minimumSizeHint() + QSize(8, TitleHeight + 8);
}

void MonthNavigator::setSelectedDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_selected = date;
    // The month shown first moves only when the date lies outside the months shown.
    const bool shown = m_first.isValid() && date >= m_first && date < m_first.addMonths(int(m_months.size()));
    if (!shown)
        m_first = QDate(date.year(), date.month(), 1);
    showMonths();
    emit selectionChanged(date);
}

void MonthNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void MonthNavigator::rebuild()
{
    // Static, so it is measured once, at the first rebuild of any navigator, and then shared by
    // all of them.
    static const QSize month = monthSize();
    // The 8 pixels are the layout's 4-pixel margins; there is at least one column and one row even
    // when the widget is smaller than one month, and the rows also leave room for the arrow bar.
    const int columns = std::max(1, (width() - 8) / month.width());
    const int rows = std::max(1, (height() - 8 - m_previous->sizeHint().height()) / month.height());
    // Same counts: the existing calendars stay as they are.
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    // Deleting the widgets also takes them out of the grid layout.
    qDeleteAll(m_months);
    qDeleteAll(m_titles);
    m_months.clear();
    m_titles.clear();
    for (int i = 0; i < columns * rows; ++i) {
        auto *title = new QLabel(this);
        title->setAlignment(Qt::AlignCenter);
        auto *calendar = new QCalendarWidget(this);
        calendar->setNavigationBarVisible(false);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setGridVisible(false);
        // Day names in the program's language, weeks as the program's locale counts them.
        calendar->setLocale(text::namesLocale());
        // QLocale() is the default locale, which may differ from the names locale used for the day
        // names.
        calendar->setFirstDayOfWeek(QLocale().firstDayOfWeek());
        // A click, and the keys that move the selection (arrows, PgUp/PgDn, Home/End), select for
        // the whole navigator.
        connect(calendar, &QCalendarWidget::selectionChanged, this,
                [this, calendar] { setSelectedDate(calendar->selectedDate()); });
        // These also fire for a click or activation on the date already selected. Each ends in
        // setSelectedDate, and showMonths blocks the calendars' signals, so no loop arises.
        connect(calendar, &QCalendarWidget::clicked, this, &MonthNavigator::setSelectedDate);
        connect(calendar, &QCalendarWidget::activated, this, &MonthNavigator::setSelectedDate);
        // Each month takes two grid rows, title above calendar; e.g. with 3 columns, month 4 goes
        // to column 1, rows 2 and 3.
        m_grid->addWidget(title, (i / columns) * 2, i % columns);
        m_grid->addWidget(calendar, (i / columns) * 2 + 1, i % columns);
        m_titles << title;
        m_months << calendar;
    }
    showMonths();
}

void MonthNavigator::showMonths()
{
    const QLocale names = text::namesLocale();
    // Read before any page turns, to learn whether the keyboard was in one of the calendars.
    const QWidget *focused = QApplication::focusWidget();
    bool focusInMonths = false;
    for (qsizetype i = 0; i < m_months.size(); ++i) {
        const QDate month = m_first.addMonths(int(i));
        QCalendarWidget *calendar = m_months[i];
        // isAncestorOf is true for the calendar itself and for any widget inside it, such as its
        // date table.
        focusInMonths = focusInMonths || (focused && calendar->isAncestorOf(focused));
        // Blocked so these changes made by the code do not call back into setSelectedDate.
        calendar->blockSignals(true);
        calendar->setSelectedDate(m_selected);   // this turns the page to the date's month, so first
        calendar->setCurrentPage(month.year(), month.month());
        calendar->blockSignals(false);
        // Only the month that holds the selected date shows it (other months show some of its days).
        const bool holdsSelection = month.year() == m_selected.year() && month.month() == m_selected.month();
        QPalette palette = this->palette();
        if (!holdsSelection) {
            // In the other months the selected day looks like any other day: the highlight colours
            // are set to the normal base and text colours.
            palette.setColor(QPalette::Highlight, palette.color(QPalette::Base));
            palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
        }
        calendar->setPalette(palette);
        QString title = names.standaloneMonthName(month.month()) + QLatin1Char(' ') + QString::number(month.year());
        // The first letter is raised whatever case the locale gives the name.
        title[0] = title[0].toUpper();
        m_titles[i]->setText(title);
    }
    // The keyboard goes on in the month that shows the selected date.
    if (focusInMonths) {
        // When the selected month is not shown, focus stays where it was.
        if (QCalendarWidget *holder = monthOf(m_selected))
            holder->setFocus(Qt::OtherFocusReason);
    }
}

QCalendarWidget *MonthNavigator::monthOf(const QDate &date) const
{
    // Counted in months from m_first; e.g. first month 11 of one year and a date in month 2 of the
    // next give 12 + 2 - 11 = 3.
    const int index = int((date.year() - m_first.year()) * 12 + date.month() - m_first.month());
    // Negative or past the last calendar means the month is not shown.
    return index >= 0 && index < m_months.size() ? m_months[index] : nullptr;
}

} // namespace parvela::ui
