// The text of an RTF document, read without its formatting: what a person wrote, and nothing of
// the tables, control words and hidden destinations around it.
#include "platform/text/RtfPlainText.h"

#include <QTest>

using parvela::text::plainTextFromRtf;

class TestRtfPlainText : public QObject {
    Q_OBJECT
private slots:
    void documents_data();
    void documents();
};

void TestRtfPlainText::documents_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");
    // Font and colour tables, the generator destination and formatting control words all drop out.
    // \par becomes a newline, \tab a tab, and \' hex escapes are read in the declared code page.
    QTest::newRow("a word processor's notes")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}"
                      "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20 6.3;}"
                      "\\viewkind4\\uc1\\pard\\lang3082\\f0\\fs20 Pagar el \\b alquiler\\b0\\par\n"
                      "Llamar a Mar\\'eda\\tab ma\\'f1ana\\par\n}")
        << QStringLiteral("Pagar el alquiler\nLlamar a María\tmañana\n");
    QTest::newRow("unicode with its stand-in") << QByteArray("{\\rtf1\\uc1 \\u8364?uros y \\u-3913?}")
                                               << QStringLiteral("€uros y \uF0B7");
    QTest::newRow("escaped braces and code page") << QByteArray("{\\rtf1 a\\{b\\}c\\\\ \\'80 \\'93x\\'94}")
                                                  << QStringLiteral("a{b}c\\ € “x”");
    // Groups opened with \* and \pict groups are dropped together with everything inside them.
    QTest::newRow("ignorable destination and picture")
        << QByteArray("{\\rtf1 uno{\\*\\unknown oculto}{\\pict\\pngblip 89504e47}dos}") << QStringLiteral("unodos");
    // Bytes that are not an RTF document come back as text, unchanged.
    QTest::newRow("plain text is kept") << QByteArray("Comprar pan\nañadir") << QStringLiteral("Comprar pan\nañadir");
    // A hex escape cut off at the end of the input is dropped, and the text read before it is
    // kept.
    QTest::newRow("cut short") << QByteArray("{\\rtf1 hola \\'e") << QStringLiteral("hola ");
    // Surplus closing braces do not end the reading, so "b" after them is kept; an unclosed brace
    // at the end adds nothing.
    QTest::newRow("unbalanced braces") << QByteArray("{\\rtf1 a}}}b{") << QStringLiteral("ab");
}

void TestRtfPlainText::documents()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, text);
    QCOMPARE(plainTextFromRtf(document), text);
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRtfPlainText)
#include "tst_rtfplaintext.moc"
