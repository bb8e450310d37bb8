#pragma once

#include <QWidget>

namespace parvela::ui {
class MonthNavigator;
}

// The calendar window: as many months as fit; Ctrl+C copies the selected date in the short date
// form, Esc closes. Freed when closed; several may be open at once.
class TFormCalendario : public QWidget {
    Q_OBJECT
public:
    TFormCalendario();
    parvela::ui::MonthNavigator *navigator() const { return m_navigator; }
    // Ctrl+C: the selected date on the clipboard as text.
    void copySelectedDate();

private:
    parvela::ui::MonthNavigator *m_navigator;
};

// A new calendar window, without owner (the ribbon's "Calendario").
QWidget *CreateFormCalendario();
