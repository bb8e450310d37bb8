// The HTML texts and the document operations of the composer's editor on a real QTextEdit.
#include "platform/html/HtmlText.h"
#include "platform/html/TableDialog.h"
#include "platform/html/TextEditHtmlEditor.h"
#include "platform/text/RegexReplace.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>

using namespace parvela::html;

class TestHtmlDocument : public QObject {
    Q_OBJECT
private slots:
    void tableMarkup();
    void colours_data();
    void colours();
    void regexReplace_data();
    void regexReplace();
    void charsetDeclaration_data();
    void charsetDeclaration();
    void tableTools();
    void innermostTableIsTheSelectedOne();
    void propertiesOfAnUntouchedTableStay();
    void formattingCommands();
    void pictureKeepsItsSource();
    void findAndReplace();
};

void TestHtmlDocument::tableMarkup()
{
    // Two columns by five rows give five rows of two empty cells each. Non-empty colour and width
    // strings each come out with two spaces in front, and empty strings leave their attribute out
    // of the tag altogether.
    QCOMPARE(buildTableHtml(2, 5, 1, 0, 0, "75%", "", "#808080", "#FFFFFF"),
             QStringLiteral("<table  width=\"75%\"  borderColor=\"#808080\"  bgColor=\"#FFFFFF\"  border=1 cellspacing=0 "
                            "cellpadding=0>")
                 + QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td></tr>").repeated(5) + QStringLiteral("</table>"));
    // The fourth argument becomes cellpadding and the fifth cellspacing, so 2 and 3 here give
    // cellpadding=2 and cellspacing=3. With every string empty, only the three numeric attributes
    // remain.
    QCOMPARE(buildTableHtml(1, 1, 0, 2, 3, "", "", "", ""),
             QStringLiteral("<table  border=0 cellspacing=3 cellpadding=2><tr><td>&nbsp;</td></tr></table>"));
    // A new table from the dialog's defaults: a grey border on white, each box under its own label.
    TableDialog dialog;
    // An untouched dialog must give exactly the markup of the explicit call above, so changing any
    // default of the dialog breaks this comparison.
    QCOMPARE(dialog.tableHtml(), buildTableHtml(2, 5, 1, 0, 0, "75%", "", "#808080", "#FFFFFF"));
}

// The expected values put red in the lowest byte. "#FF8000" reads as 0x0080FF, and pure red,
// whether named or written in the three-digit form, reads as 0x0000FF. Text that cannot be read is
// expected to give 0.
void TestHtmlDocument::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("value");
    QTest::newRow("#RRGGBB") << "#FF8000" << true << quint32(0x0080FF);
    QTest::newRow("a name") << "red" << true << quint32(0x0000FF);
    QTest::newRow("short form") << "#f00" << true << quint32(0x0000FF);
    QTest::newRow("empty") << "" << false << quint32(0);
    QTest::newRow("nonsense") << "#zz" << false << quint32(0);
}

void TestHtmlDocument::colours()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, value);
    // The flag starts as the opposite of the expected answer, so the test proves that htmlToColor
    // writes it on success and on failure alike.
    bool read = !ok;
    QCOMPARE(htmlToColor(text, &read), value);
    QCOMPARE(read, ok);
    // The round trip is checked only for the seven-character #RRGGBB form, and it expects
    // upper-case hex back. Names and short forms are not expected to come back as written.
    if (text.startsWith(QLatin1Char('#')) && text.size() == 7)
        QCOMPARE(colorToHtml(value), text);
}

void TestHtmlDocument::regexReplace_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    // The lazy group removes each parenthesised name together with the space before it, and the
    // replacement is empty.
    QTest::newRow("names of an address list") << "a@x.es (Ana); b@y.es (Bo)" << " \\((.*?)\\)" << "" << "a@x.es; b@y.es";
    QTest::newRow("without regard to case") << "Hola HOLA hola" << "hola" << "-" << "- - -";
    // The replacement is inserted as it stands, so "\1" is not expanded into the captured text.
    QTest::newRow("replacement taken literally") << "a (b)" << " \\((.*?)\\)" << "\\1" << "a\\1";
    // A pattern that cannot be compiled leaves the input unchanged rather than failing.
    QTest::newRow("invalid pattern") << "a(b" << "(" << "" << "a(b";
}

void TestHtmlDocument::regexReplace()
{
    QFETCH(QString, input);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(parvela::text::regexReplaceAll(input, pattern, replacement), result);
}

// A meta tag that declares a charset other than UTF-8 is replaced whole by utf8MetaTag(). A UTF-8
// declaration, in any letter case, and a meta tag with no charset are kept exactly as written.
void TestHtmlDocument::charsetDeclaration_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("loaded");
    const QString utf8 = utf8MetaTag();
    QTest::newRow("windows-1252") << "<head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\"></head>"
                                  << "<head>" + utf8 + "</head>";
    // The words utf-8 in the body text do not count as a declaration, so the iso-8859-1 tag is
    // still replaced.
    QTest::newRow("another charset although utf-8 is in the body")
        << "<meta content=\"text/html; charset=iso-8859-1\"><p>utf-8</p>" << utf8 + "<p>utf-8</p>";
    QTest::newRow("utf-8 kept") << "<META content=\"text/html; charset=UTF-8\">" << "<META content=\"text/html; charset=UTF-8\">";
    QTest::newRow("no charset") << "<meta name=author content=x>" << "<meta name=author content=x>";
}

void TestHtmlDocument::charsetDeclaration()
{
    QFETCH(QString, html);
    QFETCH(QString, loaded);
    QCOMPARE(withUtf8Declaration(html), loaded);
}

namespace {
// Walks the document one character at a time from the top until a position lies inside a table. It
// then moves the editor's cursor to the given cell of that first table met. With no table it
// returns null and leaves the cursor where it was.
QTextTable *tableAt(QTextEdit &edit, int row, int column)
{
    QTextCursor cursor(edit.document());
    QTextTable *table = nullptr;
    while (!table && !cursor.atEnd()) {
        table = cursor.currentTable();
        cursor.movePosition(QTextCursor::NextCharacter);
    }
    if (table)
        edit.setTextCursor(table->cellAt(row, column).firstCursorPosition());
    return table;
}
} // namespace

void TestHtmlDocument::tableTools()
{
    QTextEdit edit;
    TextEditHtmlEditor editor(&edit);
    editor.loadHtml(QStringLiteral("<html><body><p>antes</p>") + buildTableHtml(2, 3, 1, 0, 0, "", "", "", "")
                    + QStringLiteral("</body></html>"));
    QTextTable *table = tableAt(edit, 1, 0);
    QVERIFY(table && editor.hasSelectedTable());
    // With argument 1 the new row lands after the cursor's row. It appears at index 2 and is
    // empty, while the cursor's own row stays at index 1.
    editor.insertTableRow(1);
    QCOMPARE(table->rows(), 4);
    QCOMPARE(table->cellAt(2, 0).firstCursorPosition().block().text(), QString());
    QCOMPARE(table->cellAt(1, 0).row(), 1);
    editor.insertTableColumn(1);
    QCOMPARE(table->columns(), 3);
    // The cursor goes back to the first cell so that the next insertion and the deletions act
    // around row 0.
    edit.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    editor.insertTableRow(0);
    QCOMPARE(table->rows(), 5);
    // The column and row deletions act where the cursor is, undoing one inserted column and one of
    // the three inserted rows: 3 columns to 2, 5 rows to 4.
    editor.deleteTableColumn();
    editor.deleteTableRow();
    QCOMPARE(table->columns(), 2);
    QCOMPARE(table->rows(), 4);
    // The cursor is put inside the table so that deleteTable has a selected table to remove. The
    // paragraph before the table must survive the deletion.
    tableAt(edit, 1, 1);
    editor.deleteTable();
    QVERIFY(!tableAt(edit, 0, 0));
    QVERIFY(edit.toPlainText().contains(QStringLiteral("antes")));
    editor.deleteTableRow(); // without a table nothing happens
}

// With one table nested in a cell of another, deleting acts only on the table that directly holds
// the cursor. The outer table's text stays.
void TestHtmlDocument::innermostTableIsTheSelectedOne()
{
    QTextEdit edit;
    TextEditHtmlEditor editor(&edit);
    editor.loadHtml(QStringLiteral("<table border=1><tr><td>fuera</td><td><table border=1><tr><td>dentro</td></tr>"
                                   "</table></td></tr></table>"));
    const qsizetype at = edit.toPlainText().indexOf(QStringLiteral("dentro"));
    QTextCursor cursor(edit.document());
    // Two characters into "dentro" puts the cursor well inside the inner cell's text, not on the
    // boundary between the two tables.
    cursor.setPosition(int(at) + 2);
    edit.setTextCursor(cursor);
    editor.deleteTable();
    QVERIFY(edit.toPlainText().contains(QStringLiteral("fuera")));
    QVERIFY(!edit.toPlainText().contains(QStringLiteral("dentro")));
}

// Reading the properties, passing them through the dialog unchanged and writing them back must not
// alter the table. Only an explicit change, here a background colour, may alter it.
void TestHtmlDocument::propertiesOfAnUntouchedTableStay()
{
    QTextEdit edit;
    TextEditHtmlEditor editor(&edit);
    editor.loadHtml(buildTableHtml(2, 2, 2, 3, 4, "50%", "", "", ""));
    tableAt(edit, 0, 0);
    const std::optional<TableProperties> before = editor.tableProperties();
    QVERIFY(before);
    QCOMPARE(before->width, QStringLiteral("50%"));
    QCOMPARE(before->border, 2);
    QCOMPARE(before->cellPadding, 3);
    QCOMPARE(before->cellSpacing, 4);
    TableDialog dialog;
    dialog.showProperties(*before);
    editor.setTableProperties(dialog.properties()); // OK without a change
    const std::optional<TableProperties> after = editor.tableProperties();
    // The table had no background, so it must still have none after the dialog round trip. The
    // check fails if the dialog's white default leaks in.
    QCOMPARE(after->backgroundColor, QString());
    QCOMPARE(after->width, QStringLiteral("50%"));
    QCOMPARE(after->border, 2);

    TableProperties coloured = *after;
    coloured.backgroundColor = QStringLiteral("#FF8000");
    editor.setTableProperties(coloured);
    QCOMPARE(editor.tableProperties()->backgroundColor, QStringLiteral("#FF8000"));
}

void TestHtmlDocument::formattingCommands()
{
    QTextEdit edit;
    TextEditHtmlEditor editor(&edit);
    editor.loadHtml(QStringLiteral("<html><body><p>uno dos</p></body></html>"));
    editor.execCommand(QStringLiteral("SelectAll"));
    // After SelectAll each command applies to the whole text, and queryState must then report that
    // state as on.
    for (const char *command : {"Bold", "Italic", "Underline", "InsertOrderedList", "JustifyCenter"}) {
        editor.execCommand(QString::fromLatin1(command));
        QVERIFY2(editor.queryState(QString::fromLatin1(command)), command);
    }
    // A second Bold toggles bold off again.
    editor.execCommand(QStringLiteral("Bold"));
    QVERIFY(!editor.queryState(QStringLiteral("Bold")));
    editor.execCommand(QStringLiteral("FontSize"), QStringLiteral("5"));
    QCOMPARE(editor.queryValue(QStringLiteral("FontSize")), QStringLiteral("5"));
    // The colour is given as hex without "#". queryValue returns the decimal form of the
    // red-in-the-lowest-byte value, so FF8000 comes back as the number of 0x0080FF.
    editor.execCommand(QStringLiteral("ForeColor"), QStringLiteral("FF8000"));
    QCOMPARE(editor.queryValue(QStringLiteral("ForeColor")), QString::number(0x0080FF));
    // Only the plain text is compared, so this checks that Undo leaves the words intact, not which
    // formatting it removed.
    editor.execCommand(QStringLiteral("Undo"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("uno dos"));
}

// The picture file's name contains a space. The test expects src to equal, in double quotes,
// exactly the URL that QUrl::fromLocalFile gives.
void TestHtmlDocument::pictureKeepsItsSource()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("foto 1.png"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(file));
    QTextEdit edit;
    TextEditHtmlEditor editor(&edit);
    editor.execCommand(QStringLiteral("InsertImage"), file);
    const QString html = editor.html();
    // Nothing was loaded, yet html() must still return a whole document with an <html> element.
    QVERIFY(html.contains(QStringLiteral("<html"), Qt::CaseInsensitive));
    QVERIFY2(html.contains(QStringLiteral("src=\"") + QUrl::fromLocalFile(file).toString() + QLatin1Char('"')), qPrintable(html));
}

// The second argument of findText makes the search case-sensitive. Each search starts after the
// current selection.
void TestHtmlDocument::findAndReplace()
{
    QTextEdit edit;
    TextEditHtmlEditor editor(&edit);
    editor.loadHtml(QStringLiteral("<p>Uno dos UNO</p><p>uno</p>"));
    QVERIFY(editor.findText(QStringLiteral("uno"), false));
    QCOMPARE(edit.textCursor().selectionStart(), 0);
    QVERIFY(editor.findText(QStringLiteral("uno"), false));
    // "UNO" starts at position 8 of the first paragraph "Uno dos UNO".
    QCOMPARE(edit.textCursor().selectionStart(), 8);
    QVERIFY(editor.findText(QStringLiteral("uno"), true)); // only the lower-case one, in the second paragraph
    QCOMPARE(edit.textCursor().selectedText(), QStringLiteral("uno"));
    QVERIFY(editor.findText(QStringLiteral("uno"), true)); // from the end it starts again at the top
    QVERIFY(!editor.findText(QStringLiteral("tres"), false));
    // The case-insensitive replacement counts three matches: Uno, UNO and uno.
    QCOMPARE(editor.replaceAll(QStringLiteral("uno"), QStringLiteral("uno uno"), false), 3);
    QCOMPARE(edit.toPlainText(), QStringLiteral("uno uno dos uno uno\nuno uno"));
    // A single Undo reverts all three replacements, so replaceAll must be one undo step.
    editor.execCommand(QStringLiteral("Undo"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("Uno dos UNO\nuno"));
}

QTEST_MAIN(TestHtmlDocument)
#include "tst_htmldocument.moc"
