// The calculator's arithmetic as a table of key sequences, its keyboard, and the calendar's copy
// and Esc.
#include "platform/text/NamesLocale.h"
#include "platform/text/ShortDate.h"
#include "platform/ui/MonthNavigator.h"
#include "tools/CalculatorKeypad.h"
#include "tools/FormCalculadora.h"
#include "tools/FormCalendario.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Keys as typed in the table: digits , + - * / = % as on the keyboard, and r √, i 1/x, n ±,
// b Back, E CE, C C, L MC, R MR, S MS, P M+.
QString pressAll(const QString &keys)
{
    // A comma is the decimal separator, as in the table.
    CalculatorEngine engine(QLatin1Char(','));
    for (const QChar key : keys) {
        switch (key.unicode()) {
        case 'r': engine.press(CalculatorEngine::SquareRoot); break;
        case 'i': engine.press(CalculatorEngine::Inverse); break;
        case 'n': engine.press(CalculatorEngine::Sign); break;
        case 'b': engine.press(CalculatorEngine::Back); break;
        case 'E': engine.press(CalculatorEngine::ClearEntry); break;
        case 'C': engine.press(CalculatorEngine::Clear); break;
        case 'L': engine.press(CalculatorEngine::MemoryClear); break;
        case 'R': engine.press(CalculatorEngine::MemoryRecall); break;
        case 'S': engine.press(CalculatorEngine::MemoryStore); break;
        case 'P': engine.press(CalculatorEngine::MemoryAdd); break;
        // Every other character is typed as it stands. A key the engine refuses returns "bad key
        // …", so the row fails and the comparison names the key.
        default:
            if (!engine.type(QString(key)))
                return QStringLiteral("bad key ") + key;
        }
    }
    return engine.display();
}

} // namespace

class TestCalculator : public QObject {
    Q_OBJECT
private slots:
    void engine_data();
    void engine();
    void keyboard();
    void calendarCopiesAndCloses();
    void calendarKeysMoveTitleHighlightAndCopyTogether();
};

void TestCalculator::engine_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("exact decimals") << "0,1+0,2=" << "0,3";
    QTest::newRow("decimal product") << "1,1*1,1=" << "1,21";
    // Each operator works on the result so far: 2+3 gives 5 when * is pressed, then 5*4 gives 20.
    QTest::newRow("each operator on the result so far") << "2+3*4=" << "20";
    QTest::newRow("result shown at the next operator") << "2+3*" << "5";
    QTest::newRow("negative result") << "1-5=" << "-4";
    QTest::newRow("a third") << "1/3=" << "0,3333333333333333";
    // A third times three must show 1, not 0,9999999999999999.
    QTest::newRow("a third times three") << "1/3*3=" << "1";
    QTest::newRow("division by zero") << "1/0=" << "Error";
    QTest::newRow("error ignores keys") << "1/0=5+" << "Error";
    QTest::newRow("C clears the error") << "1/0=C" << "0";
    QTest::newRow("CE clears the error") << "1/0=E7" << "7";
    // A product near 10^32 is past the sixteen digits the display holds.
    QTest::newRow("too large") << "9999999999999999*9999999999999999=" << "Error";
    QTest::newRow("sixteen digits typed at most") << "12345678901234567" << "1234567890123456";
    QTest::newRow("one separator") << "1,,5" << "1,5";
    // A second = repeats the last operation: 2+3 gives 5, and = again adds 3 to make 8. For the
    // product, 2*3 gives 6, then 6*3 gives 18.
    QTest::newRow("equals again repeats") << "2+3==" << "8";
    QTest::newRow("equals again repeats a product") << "2*3==" << "18";
    // With no second number typed, = uses the displayed 5 as the operand, so 5+5 gives 10.
    QTest::newRow("operand taken from the result") << "5+=" << "10";
    QTest::newRow("operator changed") << "5+*2=" << "10";
    // After +, % takes that percentage of the first number: 10% of 200 is 20. Then = adds it,
    // giving 220. After *, the 10% is read as 0,1, so 50*0,1 gives 5.
    QTest::newRow("percent of the first number") << "200+10%" << "20";
    QTest::newRow("percent added") << "200+10%=" << "220";
    QTest::newRow("percent in a product") << "50*10%=" << "5";
    QTest::newRow("square root") << "9r" << "3";
    QTest::newRow("square root of two") << "2r" << "1,414213562373095";
    QTest::newRow("square root of a negative") << "4nr" << "Error";
    QTest::newRow("inverse") << "4i" << "0,25";
    QTest::newRow("inverse of zero") << "0i" << "Error";
    QTest::newRow("sign") << "5n+2=" << "-3";
    QTest::newRow("back") << "123b" << "12";
    QTest::newRow("back to nothing") << "7bb" << "0";
    // CE throws away only the 3. The pending 5+ remains, so 4 then = gives 9.
    QTest::newRow("clear entry keeps the operation") << "5+3E4=" << "9";
    QTest::newRow("memory store and recall") << "5SCR" << "5";
    // M+ adds the displayed 3 to the stored 5. C clears the display but not the memory, so MR
    // shows 8.
    QTest::newRow("memory add") << "5S3PCR" << "8";
    QTest::newRow("memory clear") << "5SLR" << "0";
    QTest::newRow("new number after a result") << "2+2=7" << "7";
    // Very small numbers and numbers of very different scales: right to every digit shown, or Error.
    const QString tenth = QStringLiteral("0,0000000001");
    // Four factors of 10^-10 give 10^-40.
    const QString tenths = QString(tenth + QLatin1Char('*')).repeated(3) + tenth;   // 10^-40
    QTest::newRow("tiny quotient added to a large number") << "1/9999999999999999=+9999999999999999=" << "9999999999999999";
    QTest::newRow("tiny product added to a small number") << tenths + "+5=" << "5";
    QTest::newRow("tiny product shown with an exponent") << tenths + "=" << "1E-40";
    // The keys 1-4= give -3, then /3 gives -1, then /10000000000 and = give -1E-10.
    QTest::newRow("tiny negative quotient") << "1-4=/3/10000000000=" << "-1E-10";
    QTest::newRow("exponent from 10^-10 on") << "1/3/10000000000=" << "3,333333333333333E-11";
    QTest::newRow("smallest number without exponent") << "1/1000000000=" << "0,000000001";
    QTest::newRow("a third added to a million") << "1/3+1000000=" << "1000000,333333333";
    QTest::newRow("decimals of different scales") << "123456789012,5+0,0001=" << "123456789012,5001";
    // Nine factors of 10^-10 and one of 10^-9 reach 10^-99, the smallest value shown. Ten factors
    // of 10^-10, giving 10^-100, show Error.
    QTest::newRow("smallest number held") << QString(tenth + QLatin1Char('*')).repeated(9) + "0,000000001=" << "1E-99";
    QTest::newRow("too small") << QString(tenth + QLatin1Char('*')).repeated(9) + tenth + "=" << "Error";
    // The product is 3·10^-80. Its inverse, about 3,3·10^79, is far beyond the sixteen-digit whole
    // numbers the other rows accept.
    QTest::newRow("quotient of a tiny divisor too large") << "3*" + tenths + "*" + tenths + "=i" << "Error";
    // The square root of 10^-40 is 10^-20.
    QTest::newRow("square root of a tiny number") << tenths + "=r" << "1E-20";
    QTest::newRow("square root of a large number") << "99999999999r" << "316227,7660152568";
}

void TestCalculator::engine()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QCOMPARE(pressAll(keys), shown);
}

// The keypad takes the keyboard, Enter meaning "=", and shows each result in the window's edit.
void TestCalculator::keyboard()
{
    // The Spanish locale makes the comma the decimal separator for the window's keys.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QPointer<TFormCalculadora> window = static_cast<TFormCalculadora *>(CreateFormCalculadora());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::keyClicks(window->keypad(), QStringLiteral("0,1+0,2"));
    QTest::keyClick(window->keypad(), Qt::Key_Return);
    QCOMPARE(window->edit()->text(), QStringLiteral("0,3"));
    // Ctrl+M stores the result in memory. The edit then shows the "M" marker in front of the
    // number.
    QTest::keyClick(window->keypad(), Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(window->edit()->text(), QStringLiteral("M  0,3"));
    // Escape clears the number, but the memory marker stays.
    QTest::keyClick(window->keypad(), Qt::Key_Escape);   // C, the window stays
    QVERIFY(window->isVisible());
    QCOMPARE(window->edit()->text(), QStringLiteral("M  0"));
    // The display shows its figures dark, as a display does, not pale as a control out of use.
    QVERIFY(window->edit()->isEnabled());
    QVERIFY(window->edit()->isReadOnly());
    const QImage shown = window->edit()->grab().toImage();
    // Starting from white (255), this keeps the darkest grey level found in the grabbed image of
    // the edit.
    int darkest = 255;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));
    // The key that takes back a digit is an arrow in every language.
    QTest::keyClicks(window->keypad(), QStringLiteral("12"));
    const QList<QPushButton *> keys = window->keypad()->findChildren<QPushButton *>();
    const auto back = std::find_if(keys.begin(), keys.end(), [](QPushButton *key) { return key->text() == QStringLiteral("\u2190"); });
    QVERIFY(back != keys.end());
    (*back)->click();
    QCOMPARE(window->edit()->text(), QStringLiteral("M  1"));
    QTest::keyClick(window->keypad(), Qt::Key_Escape);
    // The window size must be exactly its parts plus 16 pixels on each axis.
    QCOMPARE(window->width(), window->edit()->width() + 16);
    QCOMPARE(window->height(), window->edit()->height() + window->keypad()->height() + 16);
    // Every call to CreateFormCalculadora makes a new window rather than handing back the open
    // one.
    QWidget *second = CreateFormCalculadora();
    QVERIFY(second != window.data());
    delete second;
    window->close();
    // The window deletes itself when closed, which the QPointer shows by turning null.
    QTRY_VERIFY(window.isNull());
}

void TestCalculator::calendarCopiesAndCloses()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QPointer<TFormCalendario> window = static_cast<TFormCalendario *>(CreateFormCalendario());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->navigator()->monthCount() >= 2);   // 507 x 427 holds more than one month
    window->resize(1000, 800);
    // The navigator lays out more months when the window grows, but only once the resize is
    // handled, so the check is retried.
    QTRY_VERIFY(window->navigator()->monthCount() >= 6);
    window->navigator()->setSelectedDate(QDate(2025, 3, 24));
    const QList<QCalendarWidget *> months = window->navigator()->findChildren<QCalendarWidget *>();
    // The first calendar shows the selected day's month and the second shows the month after it,
    // so each calendar has its own month.
    QCOMPARE(months.value(1)->monthShown(), 4);   // each shows its own month
    QCOMPARE(window->navigator()->firstMonth(), QDate(2025, 3, 1));
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C copies the selected day as the short date text of the default locale, with the year
    // in four digits.
    QCOMPARE(QGuiApplication::clipboard()->text(), parvela::text::shortDateText(QDate(2025, 3, 24), QLocale()));
    QVERIFY(QGuiApplication::clipboard()->text().contains(QLatin1String("2025")));
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
}

// After a day is chosen, the keys that move the selection across months move the month that shows
// it (its title above it, the only highlight) and the date Ctrl+C copies; names in the UI language.
void TestCalculator::calendarKeysMoveTitleHighlightAndCopyTogether()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    // The default locale stays Spanish while month names come from German, so the titles checked
    // below must use the names locale, as "Mai" does.
    parvela::text::setNamesLocale(QLocale(QLocale::German, QLocale::Germany));
    QPointer<TFormCalendario> window = static_cast<TFormCalendario *>(CreateFormCalendario());
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    parvela::ui::MonthNavigator *navigator = window->navigator();
    QVERIFY(navigator->monthCount() >= 2);
    navigator->setSelectedDate(QDate(2025, 3, 31));
    // Arrow keys are delivered to the focused calendar, so the month that holds the selected day
    // takes the focus first.
    navigator->monthOf(QDate(2025, 3, 31))->setFocus();
    QTRY_VERIFY(QApplication::focusWidget());

    const auto agree = [&](const QDate &day, const QString &title) {
        QCOMPARE(navigator->selectedDate(), day);
        QCalendarWidget *holder = navigator->monthOf(day);
        QVERIFY(holder);
        QCOMPARE(holder->monthShown(), day.month());
        QVERIFY(holder->isAncestorOf(QApplication::focusWidget()));
        for (QCalendarWidget *month : navigator->findChildren<QCalendarWidget *>()) {
            const QPalette palette = month->palette();
            // Only the calendar holding the selected day has a highlight colour different from its
            // base colour. Every other calendar shows no highlight.
            QCOMPARE(palette.color(QPalette::Highlight) != palette.color(QPalette::Base), month == holder);
        }
        QStringList titles;
        for (const QLabel *label : navigator->findChildren<QLabel *>())
            titles << label->text();
        QVERIFY2(titles.contains(title), qPrintable(titles.join(", ")));
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), parvela::text::shortDateText(day, QLocale()));
    };
    // Right from the last day of a month moves the selection to the first day of the next month,
    // in the next calendar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    agree(QDate(2025, 4, 1), QStringLiteral("April 2025"));
    // PageDown moves the selection one month ahead, and Up moves it one week back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    agree(QDate(2025, 5, 1), QStringLiteral("Mai 2025"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    agree(QDate(2025, 4, 24), QStringLiteral("April 2025"));
    // The names locale is global, so it is put back to Spanish for the tests that follow.
    parvela::text::setNamesLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    window->close();
}

QTEST_MAIN(TestCalculator)
#include "tst_calculator.moc"
