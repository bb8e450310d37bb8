// The date field as a person meets it in a window: typed dates taken when the field is left, texts
// that are no date refused with the field kept, Esc, and the calendar drop-down.
#include "platform/text/NamesLocale.h"
#include "platform/ui/DateField.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using parvela::ui::DateField;

// Qt Test calls initTestCase before any other slot, so the Spanish default locale below is in
// place for every test function.
class TestDateField : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyFieldTakesATypedDateAndLetsTheFocusGo();
    void refusedTextKeepsTheFocusUntilEsc();
    void onlyThePersonsChangesCount();
    void calendarOpensAtTheFieldsDate();

private:
    // A shown, active window with the field, a line after it, and Esc closing the window.
    struct Window {
        // Owns the field, the line after it and the close action as child widgets, so they go when
        // the Window goes out of scope.
        QWidget widget;
        DateField *field;
        QLineEdit *after;
        // Counts how many times the window's Esc action fired; a test checks it to tell Esc kept
        // by the field from Esc passed on to the window.
        int closes = 0;
        Window()
        {
            auto *layout = new QVBoxLayout(&widget);
            field = new DateField(&widget);
            field->setCaption(QStringLiteral("Alta"));
            after = new QLineEdit(&widget);
            layout->addWidget(field);
            layout->addWidget(after);
            auto *close = new QAction(&widget);
            close->setShortcut(Qt::Key_Escape);
            // With this context the action fires for Esc pressed anywhere inside the widget, the
            // field included, unless the field handles the key itself.
            close->setShortcutContext(Qt::WidgetWithChildrenShortcut);   // as record windows have it
            QObject::connect(close, &QAction::triggered, &widget, [this] { ++closes; });
            widget.addAction(close);
            widget.show();
            widget.activateWindow();
            // Focus is set only once the window is active; the tests then wait for hasFocus, so a
            // window that never activates fails there rather than later.
            if (QTest::qWaitForWindowActive(&widget))
                field->setFocus();
        }
    };
};

void TestDateField::initTestCase()
{
    // Under this default the expected texts such as "15/01/2027" are in day/month/year order.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
}

void TestDateField::emptyFieldTakesATypedDateAndLetsTheFocusGo()
{
    Window window;
    QTRY_VERIFY(window.field->hasFocus());
    QSignalSpy edited(window.field, &DateField::dateEdited);
    QTest::keyClicks(window.field, QStringLiteral("15/01/2027"));
    QTest::keyClick(window.field, Qt::Key_Tab);
    QTRY_VERIFY(window.after->hasFocus());
    QCOMPARE(window.field->date(), QDate(2027, 1, 15));
    QCOMPARE(window.field->text(), QStringLiteral("15/01/2027"));
    // Exactly one dateEdited for one typed date, sent when the field is left and not once per key.
    QCOMPARE(edited.size(), 1);
}

void TestDateField::refusedTextKeepsTheFocusUntilEsc()
{
    Window window;
    window.field->setDate(QDate(2026, 12, 12));
    QStringList told;
    // Each refusal message is appended to told; teller is kept until the end of the test.
    const auto teller = DateField::refusalHook().replaceFor([&](DateField *, const QString &message) { told << message; });
    QTRY_VERIFY(window.field->hasFocus());
    window.field->setCursorPosition(5);
    QTest::keyClicks(window.field, QStringLiteral("32/1/26"));
    QTest::keyClick(window.field, Qt::Key_Tab);
    QTRY_COMPARE(told.size(), 1);
    // The message quotes both the refused text and the field's caption, "Alta" as set in Window.
    QVERIFY2(told.first().contains(QStringLiteral("«32/1/26»")) && told.first().contains(QStringLiteral("«Alta»")),
             qPrintable(told.first()));
    QTRY_VERIFY(window.field->hasFocus());
    QCOMPARE(window.field->text(), QStringLiteral("32/1/26"));
    // The refused text stays on screen while the date keeps its last good value.
    QCOMPARE(window.field->date(), QDate(2026, 12, 12));

    // The first Esc gives back the date and stays in the field; the next one is the window's.
    QTest::keyClick(window.field, Qt::Key_Escape);
    QCOMPARE(window.field->text(), QStringLiteral("12/12/2026"));
    QCOMPARE(window.closes, 0);
    QTest::keyClick(window.field, Qt::Key_Escape);
    QCOMPARE(window.closes, 1);
    // Esc neither refuses the text again nor adds a message.
    QCOMPARE(told.size(), 1);
}

void TestDateField::onlyThePersonsChangesCount()
{
    // Never shown or focused; commit() is called directly in place of leaving the field.
    DateField field;
    QSignalSpy edited(&field, &DateField::dateEdited);
    field.setDate(QDate(2026, 12, 12));
    QVERIFY(field.commit());
    QTest::keyClicks(&field, QStringLiteral("12122026"));   // the same day, written otherwise
    // Digits without separators give the same 12 December 2026, so the text is rewritten as
    // "12/12/2026" and no dateEdited follows, because the date is unchanged.
    QVERIFY(field.commit());
    QCOMPARE(field.text(), QStringLiteral("12/12/2026"));
    QCOMPARE(edited.size(), 0);
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    // An empty text commits as a null date; unlike the earlier commits, this changes the date and
    // sends one dateEdited.
    QVERIFY(field.commit());
    QVERIFY(field.date().isNull());
    QCOMPARE(edited.size(), 1);
}

void TestDateField::calendarOpensAtTheFieldsDate()
{
    // The names locale is separate from the Spanish default; the calendar's language and its
    // Monday week start are checked against it.
    parvela::text::setNamesLocale(QLocale(QLocale::German, QLocale::Germany));
    Window window;
    window.field->showCalendar();
    QCalendarWidget *calendar = window.field->openCalendar();
    QVERIFY(calendar);
    // An empty field opens the calendar at today.
    QCOMPARE(calendar->selectedDate(), QDate::currentDate());
    QCOMPARE(calendar->locale().language(), QLocale::German);
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    QTRY_VERIFY(QApplication::focusWidget() && calendar->isAncestorOf(QApplication::focusWidget()));
    // Esc inside the calendar closes it and does not reach the window's close action.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);   // closes the calendar only
    QTRY_VERIFY(!window.field->openCalendar());
    QCOMPARE(window.closes, 0);

    window.field->setDate(QDate(2025, 3, 24));
    QSignalSpy edited(window.field, &DateField::dateEdited);
    window.field->showCalendar();
    calendar = window.field->openCalendar();
    QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 24));
    // Stands in for a person picking a day: the calendar closes, the field takes 26 March and
    // counts one edit.
    emit calendar->clicked(QDate(2025, 3, 26));
    QVERIFY(!window.field->openCalendar());
    QCOMPARE(window.field->date(), QDate(2025, 3, 26));
    QCOMPARE(edited.size(), 1);
    // Puts the names locale back to Spanish for the slots that run after this one.
    parvela::text::setNamesLocale(QLocale(QLocale::Spanish, QLocale::Spain));
}

QTEST_MAIN(TestDateField)
#include "tst_datefield.moc"
