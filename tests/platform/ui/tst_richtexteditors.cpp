// The rich-text field editors: the formatting bar appears on the editor's window while text is
// selected, acts on that editor, and goes when the selection does; the field keeps RTF. The
// drop-down editor of RTF text edits it formatted and keeps it RTF.
#include "platform/rtf/RtfDocument.h"
#include "platform/ui/EditorItem.h"
#include "platform/ui/FloatingFormatBar.h"
#include "platform/ui/PopupTextEditor.h"
#include "platform/ui/TextFormatControls.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace parvela::ui;

class TestRichTextEditors : public QObject {
    Q_OBJECT
private slots:
    void followsTheSelectionAndFormats();
    void popupEditsRtf();
};

void TestRichTextEditors::followsTheSelectionAndFormats()
{
    EditorItem item(QStringLiteral("qvRTF"), EditorKind::RichText);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The RichText kind gives a QTextEdit editor.
    auto *editor = qobject_cast<QTextEdit *>(item.createEditor(&window));
    QVERIFY(editor);
    layout->addWidget(editor);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The stored RTF makes "mundo" bold and "Hola" plain.
    EditorItem::setEditorValue(editor, QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hola {\\b mundo}\\par}"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("Hola mundo"));
    QVERIFY(!editor->isReadOnly());
    // Untouched, the stored value stays as it was.
    QCOMPARE(EditorItem::editorValue(editor).toString(), QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hola {\\b mundo}\\par}"));

    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(0);
    // The selection covers "Hola", characters 0 to 4.
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    // Making a selection shows the shared bar on the window of the editor that has the selection.
    FloatingFormatBar *bar = FloatingFormatBar::current();
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->window(), &window);
    // "Hola" is plain, so bold starts unchecked.
    QVERIFY(!bar->controls()->boldAction()->isChecked());
    bar->controls()->boldAction()->trigger();
    bar->controls()->alignCenterAction()->trigger();

    const QString stored = EditorItem::editorValue(editor).toString();
    QVERIFY(stored.startsWith(QLatin1String("{\\rtf1")));
    QTextDocument read;
    parvela::rtf::readRtf(stored.toLatin1(), &read);
    QTextCursor check(&read);
    // charFormat at position 2 gives the format of the character before it, the "o" of "Hola",
    // which is now bold.
    check.setPosition(2);
    QCOMPARE(check.charFormat().fontWeight(), int(QFont::Bold));
    // Centring applies to the paragraph that holds the selection, the first block.
    QCOMPARE(read.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::Alignment(Qt::AlignHCenter));

    cursor.clearSelection();
    editor->setTextCursor(cursor);
    // Clearing the selection hides the bar.
    QVERIFY(!bar->isVisible());
}

void TestRichTextEditors::popupEditsRtf()
{
    EditorItem item(QStringLiteral("qvRTFPopup"), EditorKind::PopupText);
    // With richPopup set, the popup edits the value in a QTextEdit and keeps it as RTF.
    item.richPopup = true;
    item.passwordEcho = true;
    QWidget window;
    auto *editor = qobject_cast<PopupTextEditor *>(item.createEditor(&window));
    QVERIFY(editor);
    window.show();
    const QString stored = QStringLiteral("{\\rtf1\\ansi Nota {\\b clave}}");
    EditorItem::setEditorValue(editor, stored);
    editor->showPopup();
    // The RTF is loaded as formatted text, so the plain text shows no control words.
    auto *rich = editor->popup()->findChild<QTextEdit *>();
    QVERIFY(rich);
    QCOMPARE(rich->toPlainText(), QStringLiteral("Nota clave"));
    editor->closePopup();
    QCOMPARE(EditorItem::editorValue(editor).toString(), stored);   // untouched, kept as it was

    editor->showPopup();
    rich = editor->popup()->findChild<QTextEdit *>();
    rich->moveCursor(QTextCursor::End);
    // Text is added at the end, so the bold "clave" before it should stay bold.
    rich->insertPlainText(QStringLiteral(" nueva"));
    editor->closePopup();
    const QString saved = EditorItem::editorValue(editor).toString();
    QVERIFY(saved.startsWith(QLatin1String("{\\rtf1")));
    QTextDocument read;
    parvela::rtf::readRtf(saved.toLatin1(), &read);
    QCOMPARE(read.toPlainText(), QStringLiteral("Nota clave nueva"));
    QTextCursor bold(&read);
    // Position 7 in "Nota clave nueva" reports the format of character 6, the "l" of "clave",
    // which shows that bold survived the edit.
    bold.setPosition(7);
    QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
}

QTEST_MAIN(TestRichTextEditors)
#include "tst_richtexteditors.moc"
