// Dates as the grids and date editors show them.
#include "platform/text/ShortDate.h"

#include <QTest>

using namespace parvela;

class TestDateText : public QObject {
    Q_OBJECT
private slots:
    void dateTimeText_data();
    void dateTimeText();
};

void TestDateText::dateTimeText_data()
{
    // Each row gives a locale name, the value and the exact text expected for it.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("shown");
    // At midnight only the date is shown; any other time adds hours, minutes and seconds, each in
    // two digits, as 09:05:07 shows.
    QTest::newRow("midnight: the date alone") << "es_ES" << QDateTime(QDate(2026, 12, 2), QTime(0, 0)) << "02/12/2026";
    QTest::newRow("a time is shown") << "es_ES" << QDateTime(QDate(2026, 12, 2), QTime(9, 5, 7)) << "02/12/2026 09:05:07";
    QTest::newRow("every date in one width") << "es_ES" << QDateTime(QDate(2026, 11, 5), QTime(0, 0)) << "05/11/2026";
    // Same date as the row above but month first for en_US: the order follows the locale while day
    // and month keep two digits.
    QTest::newRow("the locale's order") << "en_US" << QDateTime(QDate(2026, 11, 5), QTime(0, 0)) << "11/05/2026";
    QTest::newRow("four-digit year elsewhere too") << "en_GB" << QDateTime(QDate(1999, 1, 31), QTime(0, 0)) << "31/01/1999";
}

void TestDateText::dateTimeText()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, value);
    QFETCH(QString, shown);
    // The locale is built from its name, so the result does not depend on the machine's own
    // locale.
    QCOMPARE(text::dateTimeText(value, QLocale(locale)), shown);
}

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
