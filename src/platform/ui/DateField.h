#pragma once

#include "platform/system/ProcessHook.h"

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <functional>

class QCalendarWidget;

namespace parvela::ui {

// A date editor that takes a whole date typed as people type them: the locale's short form with or
// without separators, two- or four-digit years ("1/3/26", "01/03/2026", "010326", "01032026").
// The first key typed into the shown date replaces it, wherever the caret stands. The typed text
// becomes the date when the field is left (or Enter moves on, or the window's OK commits it); a
// text that is no date is refused with a message naming the field and stays as typed until it is
// mended, or Esc brings back the date the field had. An empty text is no date (null). The button
// and Alt+Down drop down a calendar at the field's date, or today when it is empty.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // The date the field holds (null when empty); the text being typed counts once committed.
    QDate date() const { return m_date; }
    // Shows a date; this is no edit of the person's (dateEdited is not emitted).
    void setDate(const QDate &date);
    // The value to store in place of one that held `replaced`: the field's day at the time of day
    // `replaced` had (midnight when it had none); null when the field is empty.
    QVariant valueReplacing(const QDateTime &replaced) const;
    // The text differs from the date held: the person is typing.
    bool isPending() const;
    // The person's text reads as no date: committing it would be refused.
    bool holdsNoDate() const;
    // Takes the typed text as the field's date. True when there was nothing to take or it is a date
    // (or empty); false when it was refused: the person is told, the text stays and keeps the focus.
    bool commit();
    // Commits every field inside the widget; false at the first one that refuses.
    static bool commitAll(const QWidget *root);
    // Commits what reads as a date in every field inside the widget, leaving other texts as typed.
    static void commitReadable(const QWidget *root);

    // The name refusals give the field: the caption set here, else the caption of the layout item
    // showing it, else its accessible name.
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const;

    // Drops down the calendar; the calendar shown while it is open (null when closed).
    void showCalendar();
    QCalendarWidget *openCalendar() const;

    // How a refusal reaches the person (a message box unless the program installs its own).
    using Refusal = std::function<void(DateField *field, const QString &message)>;
    static system::ProcessHook<Refusal> &refusalHook();

signals:
    // The person changed the date (typed and left the field, or chose a day in the calendar).
    void dateEdited(const QDate &date);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString heldText() const;
    void restore();
    void refuse();
    bool insideItemView() const;
    void chosenInCalendar(const QDate &day);

    QDate m_date;
    QString m_caption;
    QPointer<QWidget> m_popup;
};

} // namespace parvela::ui
