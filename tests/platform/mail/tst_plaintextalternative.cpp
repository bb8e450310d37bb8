// The plain-text part beside an HTML body says what the HTML says: bullets and numbers of lists,
// the addresses of links, and a table row on one line.
#include "platform/mail/PlainTextAlternative.h"

#include <QTest>

using parvela::mail::plainTextAlternative;

class TestPlainTextAlternative : public QObject {
    Q_OBJECT
private slots:
    void keepsWhatTheHtmlSays_data();
    void keepsWhatTheHtmlSays();
};

void TestPlainTextAlternative::keepsWhatTheHtmlSays_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    // List items get "• " in front and ordered items "1. ", "2. ". A nested list is indented by
    // two spaces under its parent item.
    QTest::newRow("bullets") << "<ul><li>uno</li><li>dos</li></ul>" << "• uno\n• dos";
    QTest::newRow("numbers and a sub-list") << "<ol><li>uno<ul><li>dentro</li></ul></li><li>dos</li></ol>"
                                            << "1. uno\n  • dentro\n2. dos";
    // A link's address follows its text in parentheses, unless the text already is the address.
    // For mailto links only the address after the scheme is shown.
    QTest::newRow("link with its address") << "<p>Vea <a href=\"https://x.example/a\">la web</a>.</p>"
                                           << "Vea la web (https://x.example/a).";
    QTest::newRow("link that is its address") << "<p><a href=\"https://x.example\">https://x.example</a></p>"
                                              << "https://x.example";
    QTest::newRow("mail link") << "<p><a href=\"mailto:ana@x.example\">Ana</a></p>" << "Ana (ana@x.example)";
    // Cells are separated by a tab and rows by a newline. A picture adds nothing, and the space
    // before it does not remain at the end.
    QTest::newRow("table rows on one line") << "<table><tr><td>Fecha</td><td>Importe</td></tr><tr><td>1/2</td><td>5,00</td></tr></table>"
                                            << "Fecha\tImporte\n1/2\t5,00";
    QTest::newRow("picture leaves no mark") << "<p>Firma <img src=\"x.png\"></p>" << "Firma";
}

void TestPlainTextAlternative::keepsWhatTheHtmlSays()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    // Each row gives only a fragment, so it is wrapped in html and body before conversion.
    QCOMPARE(plainTextAlternative(QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>")), plain);
}

QTEST_MAIN(TestPlainTextAlternative)
#include "tst_plaintextalternative.moc"
