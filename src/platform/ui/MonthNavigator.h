#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

class QCalendarWidget;
class QGridLayout;
class QLabel;
class QToolButton;

namespace parvela::ui {

// A date navigator of several months side by side and in rows, as many as fit its size, with
// buttons for the months before and after. One date is selected in all of them.
class MonthNavigator : public QWidget {
    Q_OBJECT
public:
    explicit MonthNavigator(QWidget *parent = nullptr);

    QDate selectedDate() const { return m_selected; }
    void setSelectedDate(const QDate &date);
    QDate firstMonth() const { return m_first; }
    int monthCount() const { return int(m_months.size()); }
    // The month calendar that shows the date's month, or null when it is not shown.
    QCalendarWidget *monthOf(const QDate &date) const;

signals:
    void selectionChanged(const QDate &date);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void showMonths();
    QSize monthSize() const;

    QDate m_first;
    QDate m_selected;
    QGridLayout *m_grid;
    QList<QCalendarWidget *> m_months;
    QList<QLabel *> m_titles;
    QToolButton *m_previous;
    QToolButton *m_next;
    int m_columns = 0;
    int m_rows = 0;
};

} // namespace parvela::ui
