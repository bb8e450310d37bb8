// The notes pad: find and replace, the close question, a failed open, a file read only in part, a
// save on a full disk, the font size box, and the RTF file it writes read back.
#include "core/MessageDialogs.h"
#include "core/StartupHooks.h"
#include "platform/rtf/RtfDocument.h"
#include "platform/ui/SlicedTextLayout.h"
#include "platform/ui/TextFormatControls.h"
#include "support/FullDisk.h"
#include "tools/FormQvNotesMain.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellHighlighter.h"
#include "support/BackEnds.h"
#include "support/EventLoops.h"
#include "support/ProgressWindows.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QPointer>
#include <QScopeGuard>

namespace {

// Answers every message with the given button and keeps the texts shown.
struct Answers {
    // The HookOverride replaces the message answerer for this object's lifetime. Every box is
    // answered with `answer` and its text is stored, so no dialog waits for a person.
    explicit Answers(int answer = QMessageBox::Ok)
        : answering(MessageDlgAnswererHook(), [this, answer](QMessageBox &box) {
              texts << box.text();
              return answer;
          })
    {
    }
    QStringList texts;
    parvela::system::HookOverride<MessageDlgAnswerer> answering;
};

void select(QTextEdit *editor, int start, int end)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(start);
    // KeepAnchor leaves the anchor at start, so the selection runs from start to end.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestNotesPad : public QObject {
    Q_OBJECT
private slots:
    void findAndReplace_data();
    void findAndReplace();
    void statusShowsCaretAndModified();
    void printedWithoutSpellMarks();
    void closeQuestion_data();
    void closeQuestion();
    void failedOpenKeepsTheFile();
    void fileReadInPartIsNotSavedOver();
    void failedSaveKeepsTheFile();
    void savedNotesReadBack();
    void openingShowsTheReadDocumentOnce();
    void openedAsReadDirectly_data();
    void openedAsReadDirectly();
    void longFileOpensWithTheWindowAnswering_data();
    void longFileOpensWithTheWindowAnswering();
    void badFontSizeRefused();
    void onePadPerFile();
    void scriptMessageShowsAPad();
};

void TestNotesPad::findAndReplace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QString>("resultText");
    QTest::addColumn<int>("resultStart");
    QTest::addColumn<int>("resultEnd");
    QTest::addColumn<QString>("message");

    QTest::newRow("find forward") << "a b a b" << 0 << 0 << "find" << "b" << "" << false << false << "a b a b" << 2 << 3 << "";
    // The search starts after the current selection, so a selected "b" at 2–3 finds the next one
    // at 6–7.
    QTest::newRow("find goes past the selection") << "a b a b" << 2 << 3 << "find" << "b" << "" << false << false << "a b a b" << 6 << 7 << "";
    // Searching for "a" from the last "b" finds nothing further on, so it wraps round to position
    // 0.
    QTest::newRow("find wraps to the start") << "a b a b" << 6 << 7 << "find" << "a" << "" << false << false << "a b a b" << 0 << 1 << "";
    QTest::newRow("find ignores case") << "x ABC" << 0 << 0 << "find" << "abc" << "" << false << false << "x ABC" << 2 << 5 << "";
    QTest::newRow("find matching case") << "abc ABC" << 0 << 0 << "find" << "ABC" << "" << true << false << "abc ABC" << 4 << 7 << "";
    // With whole words on, the "a" inside "ab" is skipped.
    QTest::newRow("find whole words") << "ab a" << 0 << 0 << "find" << "a" << "" << false << true << "ab a" << 3 << 4 << "";
    // When nothing is found, the selection stays where it was and one message is shown.
    QTest::newRow("find nothing") << "abc" << 1 << 1 << "find" << "z" << "" << false << false << "abc" << 1 << 1
                                  << "El texto no ha sido encontrado.";
    // The selected "B" matches "b" ignoring case, so it is replaced by "x". The next match, the
    // "b" at 4–5, is then selected.
    QTest::newRow("replace a selection in capitals") << "a B b" << 2 << 3 << "replace" << "b" << "x" << false << false
                                                     << "a x b" << 4 << 5 << "";
    // The selected "a" does not match, so nothing is replaced. The action only finds and selects
    // the "B" at 2–3.
    QTest::newRow("replace needs the selection to match") << "a B b" << 0 << 1 << "replace" << "b" << "x" << false << false
                                                          << "a B b" << 2 << 3 << "";
    QTest::newRow("replace all") << "dos y dos y dos" << 5 << 5 << "all" << "dos" << "tres" << false << false
                                 << "tres y tres y tres" << 5 << 5 << "Reemplazados 3 textos.";
    // Replace all counts 2 replacements, not more: it does not search again inside the "aa" it
    // just inserted.
    QTest::newRow("replace all, replacement holds the text") << "a b a" << 0 << 0 << "all" << "a" << "aa" << false << false
                                                             << "aa b aa" << 0 << 0 << "Reemplazados 2 textos.";
    QTest::newRow("replace all, nothing found") << "abc" << 0 << 0 << "all" << "z" << "y" << false << false << "abc" << 0 << 0
                                                << "El texto no ha sido encontrado.";
}

void TestNotesPad::findAndReplace()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(QString, action);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QString, resultText);
    QFETCH(int, resultStart);
    QFETCH(int, resultEnd);
    QFETCH(QString, message);
    Answers answers;
    TFormQvNotesMain pad(nullptr);
    pad.NotesEditor()->setPlainText(text);
    select(pad.NotesEditor(), selStart, selEnd);
    // The two options are passed by position: first match case, then whole word.
    const FindOptions options{matchCase, wholeWord};
    if (action == QLatin1String("find"))
        pad.FindOne(search, options);
    else
        pad.ReplaceOne(search, replacement, options, action == QLatin1String("all"));
    QCOMPARE(pad.PlainText(), resultText);
    QCOMPARE(pad.NotesEditor()->textCursor().selectionStart(), resultStart);
    QCOMPARE(pad.NotesEditor()->textCursor().selectionEnd(), resultEnd);
    QCOMPARE(answers.texts.join(QLatin1Char('|')), message);
}

void TestNotesPad::statusShowsCaretAndModified()
{
    TFormQvNotesMain pad(nullptr);
    // StatusText(0) shows line and column counted from 1. StatusText(2) is empty while the text is
    // unchanged.
    QCOMPARE(pad.StatusText(0), QStringLiteral(" Linea:   1   Columna:   1"));
    QCOMPARE(pad.StatusText(2), QString());
    pad.NotesEditor()->insertPlainText(QStringLiteral("uno\ndos"));
    QCOMPARE(pad.StatusText(0), QStringLiteral(" Linea:   2   Columna:   4"));
    QCOMPARE(pad.StatusText(2), QStringLiteral("Modificado"));
}

void TestNotesPad::closeQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveChosen");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("unchanged closes without asking") << false << int(QMessageBox::Cancel) << false << true << false;
    QTest::newRow("cancel keeps it open") << true << int(QMessageBox::Cancel) << false << false << false;
    QTest::newRow("no closes without saving") << true << int(QMessageBox::No) << false << true << false;
    QTest::newRow("yes saves, then closes") << true << int(QMessageBox::Yes) << true << true << true;
    // With Yes chosen but the file dialog cancelled, chooseSaveFile returns an empty name. Nothing
    // is saved and the pad stays open.
    QTest::newRow("yes with the save dialog cancelled keeps it open") << true << int(QMessageBox::Yes) << false << false << false;
}

// Closing the pad alone, and closing the program with the pad open, ask the same question.
void TestNotesPad::closeQuestion()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, saveChosen);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("notas.rtf"));
    // Each row is run twice: once closing the pad alone, and once through CloseAll, which must ask
    // the same single question.
    for (const bool throughProgram : {false, true}) {
        QFile::remove(target);
        Answers answers(answer);
        TFormQvNotesMain pad(nullptr);
        // The save-file chooser is replaced, so saving writes to `target` or, when saveChosen is
        // false, gets an empty name as if cancelled.
        pad.chooseSaveFile = [&](QWidget *, const QString &) { return saveChosen ? target : QString(); };
        pad.show();
        if (modified)
            pad.NotesEditor()->insertPlainText(QStringLiteral("importante"));
        const bool closed = throughProgram ? TFormQvNotesMain::CloseAll() : pad.close();
        QCOMPARE(closed, closes);
        QCOMPARE(pad.isVisible(), !closes);
        QCOMPARE(answers.texts.size(), modified ? 1 : 0);
        QCOMPARE(QFile::exists(target), saved);
        if (!closes)
            QCOMPARE(pad.PlainText(), QStringLiteral("importante"));
        // The pad is marked unchanged so that it goes out of scope as an unchanged pad.
        pad.SetDocumentModified(false);
    }
}

void TestNotesPad::failedOpenKeepsTheFile()
{
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("qvnotas.rtf"));
    QVERIFY(writeFile(notes, "{\\rtf1\\ansi Llamar al {\\b banco}\\par}"));
    Answers answers;
    TFormQvNotesMain pad(nullptr);
    QVERIFY(pad.OpenDocument(notes));
    QCOMPARE(pad.PlainText(), QStringLiteral("Llamar al banco"));
    QCOMPARE(pad.RecentFiles(), QStringList{notes});
    // A missing file gives a single message naming it. The pad stays on the file, text and status
    // it had before.
    QVERIFY(!pad.OpenDocument(dir.filePath(QStringLiteral("missing.rtf"))));
    QCOMPARE(answers.texts.size(), 1);
    QVERIFY(answers.texts.first().contains(QLatin1String("missing.rtf")));
    QCOMPARE(pad.DocumentFile(), notes);
    QCOMPARE(pad.PlainText(), QStringLiteral("Llamar al banco"));
    // StatusText(1) shows the path of the document.
    QCOMPARE(pad.StatusText(1), notes);
}

// Text nested deeper than the reader follows is passed over: the pad says so and leaves the file.
void TestNotesPad::fileReadInPartIsNotSavedOver()
{
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("antes.rtf"));
    const QString deep = dir.filePath(QStringLiteral("qvnotas.rtf"));
    QVERIFY(writeFile(earlier, "{\\rtf1\\ansi Antes\\par}"));
    // A thousand nested groups around "oculto" go deeper than the reader follows. Only the text
    // before them is expected.
    const QByteArray nested = "{\\rtf1\\ansi Visible " + QByteArray(1000, '{') + "oculto" + QByteArray(1000, '}') + "}";
    QVERIFY(writeFile(deep, nested));
    Answers answers;
    TFormQvNotesMain pad(nullptr);
    QVERIFY(pad.OpenDocument(earlier));
    QVERIFY(!pad.OpenDocument(deep));
    QCOMPARE(answers.texts.size(), 1);
    QVERIFY(answers.texts.first().contains(QLatin1String("qvnotas.rtf")));
    QVERIFY(pad.PlainText().startsWith(QLatin1String("Visible")));
    // The partly read file does not become the document, and the earlier one is no longer bound
    // either. Saving must therefore ask for a name.
    QCOMPARE(pad.DocumentFile(), QString());   // neither file: Guardar asks for a name
    QString asked;
    // The chooser records the starting name it is offered and then cancels, so the save fails
    // without writing.
    pad.chooseSaveFile = [&asked](QWidget *, const QString &start) {
        asked = start;
        return QString();
    };
    pad.NotesEditor()->insertPlainText(QStringLiteral("más "));
    QVERIFY(!pad.SaveDocument(false));
    QVERIFY(!asked.isEmpty());
    // Neither file may have been written to.
    QCOMPARE(fileBytes(deep), nested);
    QCOMPARE(fileBytes(earlier), QByteArray("{\\rtf1\\ansi Antes\\par}"));
}

void TestNotesPad::failedSaveKeepsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qvnotas.rtf"));
    const QByteArray earlier = "{\\rtf1\\ansi Notas de antes, que no deben perderse al guardar en un disco lleno\\par}";
    QVERIFY(writeFile(path, earlier));
    Answers answers;
    TFormQvNotesMain pad(nullptr);
    QVERIFY(pad.OpenDocument(path));
    pad.NotesEditor()->insertPlainText(QStringLiteral("Nuevas "));
    {
        // While this scope lasts, every file the process writes stops growing after a few bytes,
        // so the save fails.
        const parvela::testing::DiskFull full;
        QVERIFY(!pad.SaveDocument(false));
    }
    QCOMPARE(answers.texts.size(), 1);
    QCOMPARE(fileBytes(path), earlier);
    // After the failed save, the folder must hold only the original file, with nothing else left
    // behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("qvnotas.rtf")});
    // Once the scope ends, writes work again and the same save succeeds. The inserted "Nuevas " is
    // at the start of the old text.
    QVERIFY(pad.SaveDocument(false));
    QVERIFY(fileBytes(path).contains("Nuevas Notas de antes"));
}

void TestNotesPad::savedNotesReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.rtf"));
    Answers answers;
    {
        TFormQvNotesMain pad(nullptr);
        pad.chooseSaveFile = [&](QWidget *, const QString &) { return path; };
        pad.NotesEditor()->insertPlainText(QStringLiteral("Cuenta: España"));
        // Selects "Cuenta", the first six characters, so that only that word becomes bold.
        select(pad.NotesEditor(), 0, 6);
        pad.findChild<parvela::ui::TextFormatControls *>()->boldAction()->trigger();
        QVERIFY(pad.SaveDocument(false));
        QCOMPARE(pad.DocumentFile(), path);
        // A save leaves the pad unchanged, so the modified field is empty.
        QCOMPARE(pad.StatusText(2), QString());
    }
    QVERIFY(fileBytes(path).startsWith("{\\rtf1"));
    TFormQvNotesMain again(nullptr);
    QVERIFY(again.OpenDocument(path));
    QCOMPARE(again.PlainText(), QStringLiteral("Cuenta: España"));
    QTextCursor cursor(again.NotesEditor()->document());
    // Position 3 is inside the bold "Cuenta" and position 10 is in "España", which stays normal
    // weight.
    cursor.setPosition(3);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    cursor.setPosition(10);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
}

// A long file is read aside and shown as one change: the editor's signals (and the selection,
// format and clipboard updates behind them) do not run for each paragraph; opening it again
// replaces it the same way, and undo has nothing from the reading.
void TestNotesPad::openingShowsTheReadDocumentOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largo.rtf"));
    QByteArray rtf("{\\rtf1\\ansi ");
    for (int i = 0; i < 500; ++i)
        rtf += "P\\'e1rrafo {\\b " + QByteArray::number(i) + "}\\par ";
    QVERIFY(writeFile(path, rtf + "}"));
    Answers answers;
    TFormQvNotesMain pad(nullptr);
    QTextEdit *editor = pad.NotesEditor();
    for (int round = 0; round < 2; ++round) {
        int signalsSeen = 0;
        // One counter is shared by all three signals, so the limit of 6 below covers them
        // together.
        const auto count = [&] { ++signalsSeen; };
        const QList<QMetaObject::Connection> connections{connect(editor, &QTextEdit::textChanged, this, count),
                                                         connect(editor, &QTextEdit::cursorPositionChanged, this, count),
                                                         connect(editor, &QTextEdit::currentCharFormatChanged, this, count)};
        // The second round opens the same file over the first, which must also be a single change.
        QVERIFY(pad.OpenDocument(path));
        for (const QMetaObject::Connection &connection : connections)
            disconnect(connection);
        QVERIFY2(signalsSeen <= 6, qPrintable(QString::number(signalsSeen)));
        QCOMPARE(editor->document()->blockCount(), 500);
        QCOMPARE(editor->document()->findBlockByNumber(499).text(), QStringLiteral("Párrafo 499"));
        // Reading the file must leave nothing on the undo stack.
        QVERIFY(!editor->document()->isUndoAvailable());
        QCOMPARE(pad.StatusText(2), QString());
    }
}

void TestNotesPad::openedAsReadDirectly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("fonts, styles and alignment")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0\\fs24 Hola {\\b negrita} {\\i cursiva} "
                      "{\\f1\\fs18 fija}\\par\\qc Centrado\\par\\pard\\li720 Sangrado\\tab con tabulador\\par}");
    QTest::newRow("bullets") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}"
                                           "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
                                           "\\fi-360\\li360 uno\\par{\\pntext\\f1\\'B7\\tab}dos\\par\\pard despu\\'e9s}");
    QTest::newRow("table") << QByteArray("{\\rtf1\\ansi antes\\par"
                                         "\\trowd\\trgaph108\\trleft-108\\cellx1500\\cellx3000\\pard\\intbl x\\cell y\\cell\\row\r\n"
                                         "\\trowd\\trgaph108\\trleft-108\\cellx1500\\cellx3000\\pard\\intbl z\\cell\\cell\\row\r\n"
                                         "\\pard despu\\'e9s\\par}");
    QTest::newRow("plain text") << QByteArray("uno\n\tdos con e\xc3\xb1\x65\n");
}

// A file opened in the pad, read and made ready for the editor off the window's thread, holds the
// same text and formats as the same bytes read straight into a document with the pad's font; a
// short one shows no scroll bar.
void TestNotesPad::openedAsReadDirectly()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notas.rtf"));
    QVERIFY(writeFile(path, bytes));
    Answers answers;
    TFormQvNotesMain pad(nullptr);
    pad.show();
    QTextDocument direct;
    // The direct document uses the pad's default font so that both HTML outputs start from the
    // same font.
    direct.setDefaultFont(pad.NotesEditor()->document()->defaultFont());
    parvela::rtf::readRtf(bytes, &direct);
    QVERIFY(pad.OpenDocument(path));
    QCOMPARE(pad.NotesEditor()->document()->toHtml(), direct.toHtml());
    QCOMPARE(answers.texts, QStringList());
    // The pad is shown, so a short text must fit without a vertical scroll bar.
    QVERIFY(!pad.NotesEditor()->verticalScrollBar()->isVisible());
}

// A long file is read off the window's thread and laid out a slice at a time: the window answers
// throughout and a progress window shows. Stopping the read ("Detener", Esc on the pad) leaves the
// pad as it was, bound to the file it had. Closing the pad, or the program, while it reads closes
// it at the first attempt; a pad let go of once closed goes once the read has ended. Read to the
// end, the scroll bars reach the whole text once it is laid out.
void TestNotesPad::longFileOpensWithTheWindowAnswering_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("read to the end") << "";
    QTest::newRow("stopped in the progress window") << "Detener";
    QTest::newRow("Esc on the pad") << "Esc";
    QTest::newRow("the pad closed") << "close";
    QTest::newRow("the program closed") << "close all";
}

void TestNotesPad::longFileOpensWithTheWindowAnswering()
{
    QFETCH(QString, stop);
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("antes.rtf"));
    const QString path = dir.filePath(QStringLiteral("largo.rtf"));
    QVERIFY(writeFile(earlier, "{\\rtf1\\ansi Antes\\par}"));
    QByteArray rtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    // Paragraphs are added until the RTF reaches 4 MiB, long enough for the progress window to
    // show.
    for (int i = 0; rtf.size() < 4 * 1024 * 1024; ++i)
        rtf += "Llamar a {\\b " + QByteArray::number(i) + "} por la factura de Mu\\'f1oz\\par\n";
    QVERIFY(writeFile(path, rtf + "}"));
    Answers answers;
    auto *pad = new TFormQvNotesMain(nullptr);
    // A pad that deletes itself on close is needed for the close rows. The QPointer tracks whether
    // it is still alive.
    pad->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<TFormQvNotesMain> alive(pad);
    // If the test ends with the pad still alive, the guard deletes it. Once the pad is gone, the
    // pointer is null and the delete does nothing.
    const auto cleanup = qScopeGuard([&alive] { delete alive.data(); });
    pad->show();
    QVERIFY(pad->OpenDocument(earlier));
    bool progressSeen = false;
    bool closedAtOnce = false;
    QTimer person;
    person.setInterval(20);
    // Every 20 ms the timer looks for the progress window. std::exchange marks it seen, so the
    // chosen stop action happens only once, at the first sighting.
    connect(&person, &QTimer::timeout, this, [&] {
        QProgressDialog *window = parvela::testing::shownProgressWindow(QStringLiteral("NotesReadProgress"));
        if (window == nullptr || std::exchange(progressSeen, true))
            return;
        if (stop == QLatin1String("Detener"))
            parvela::testing::pressStop(window);
        else if (stop == QLatin1String("Esc"))
            QTest::keyClick(pad, Qt::Key_Escape);
        else if (stop == QLatin1String("close"))
            closedAtOnce = pad->close();
        else if (stop == QLatin1String("close all"))
            closedAtOnce = TFormQvNotesMain::CloseAll();
    });
    person.start();
    QTextEdit *editor = pad->NotesEditor();
    // The watch measures the longest gap between event-loop ticks while the file is read, and the
    // gap must stay under 500 ms.
    parvela::testing::LoopWatch loop;
    const bool opened = pad->OpenDocument(path);
    QVERIFY(progressSeen);
    QCOMPARE(answers.texts, QStringList());
    if (!stop.isEmpty()) {
        const bool closing = stop.startsWith(QLatin1String("close"));
        QVERIFY(!opened);
        // Only the close rows record a close, and it must succeed on the first attempt while the
        // read is still running.
        QCOMPARE(closedAtOnce, closing);
        QCOMPARE(pad->isVisible(), !closing);
        QCOMPARE(pad->PlainText(), QStringLiteral("Antes"));
        QCOMPARE(pad->DocumentFile(), earlier);
        QVERIFY2(loop.longestMs() < 500, qPrintable(QString::number(loop.longestMs())));
        QVERIFY(editor->isEnabled());
        // The closed pad deletes itself once the read has ended, so the pointer turns null in
        // time.
        if (closing)
            QTRY_VERIFY(alive.isNull());
        return;
    }
    QVERIFY(opened);
    QCOMPARE(pad->DocumentFile(), path);
    QVERIFY(pad->PlainText().trimmed().endsWith(QStringLiteral(" por la factura de Muñoz")));
    // Laid out in slices, the scroll bar following, until it reaches the whole text.
    QTRY_VERIFY_WITH_TIMEOUT(!parvela::ui::SlicedTextLayout::isLayingOut(editor->document()), 20000);
    QVERIFY2(loop.longestMs() < 500, qPrintable(QString::number(loop.longestMs())));
    const qreal height = editor->document()->documentLayout()->documentSize().height();
    // The scroll range must cover the whole laid-out height beyond the viewport, give or take 2
    // pixels.
    QTRY_VERIFY(qAbs(editor->verticalScrollBar()->maximum() - (height - editor->viewport()->height())) <= 2);
    QVERIFY(editor->verticalScrollBar()->isVisible());
}

void TestNotesPad::badFontSizeRefused()
{
    Answers answers;
    TFormQvNotesMain pad(nullptr);
    pad.NotesEditor()->insertPlainText(QStringLiteral("texto"));
    pad.NotesEditor()->selectAll();
    auto *controls = pad.findChild<parvela::ui::TextFormatControls *>();
    // Each of the four bad values is refused with its own message, so four texts are counted.
    for (const QString &bad : {QStringLiteral("doce"), QStringLiteral("0"), QStringLiteral("12,5"), QStringLiteral("99999")})
        QVERIFY(!controls->applyFontSize(bad));
    QCOMPARE(answers.texts.size(), 4);
    // After the refusals, the size box goes back to the size in use.
    QCOMPARE(controls->fontSizeBox()->currentText(), QStringLiteral("10"));
    QVERIFY(controls->applyFontSize(QStringLiteral("14")));
    QCOMPARE(pad.NotesEditor()->textCursor().charFormat().fontPointSize(), 14.0);
}

void TestNotesPad::onePadPerFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.rtf"));
    QVERIFY(writeFile(path, "uno"));
    Answers answers;
    TFormQvNotesMain first(nullptr);
    QVERIFY(first.OpenDocument(path));
    // The directory is kept as it is while the file name is put in capitals, so the pad is found
    // by its file name regardless of case.
    QCOMPARE(TFormQvNotesMain::PadForFile(path.toUpper().replace(dir.path().toUpper(), dir.path())), &first);
    TFormQvNotesMain second(nullptr);
    // The second pad stays without a file.
    QVERIFY(!second.OpenDocument(path));   // the first pad is raised instead
    QCOMPARE(second.DocumentFile(), QString());
    QCOMPARE(TFormQvNotesMain::PadForFile(dir.filePath(QStringLiteral("b.rtf"))), nullptr);
}

// qvMsg with type -1: a modal pad of 600 x 400 holding the text, unchanged and without a file.
void TestNotesPad::scriptMessageShowsAPad()
{
    QString shownText;
    QSize shownSize;
    bool modified = true;
    StartupHooks hooks;
    // The showModal hook is called in place of showing the window modally. It records what the pad
    // holds at that moment.
    hooks.showModal = [&](QWidget *window) {
        auto *pad = qobject_cast<TFormQvNotesMain *>(window);
        QVERIFY(pad);
        shownText = pad->PlainText();
        shownSize = pad->size();
        modified = pad->NotesEditor()->document()->isModified();
        QCOMPARE(pad->DocumentFile(), QString());
    };
    {
        // The replaced hooks hold only within this scope.
        const auto answering = StartupHooksHook().replaceFor(hooks);
        ShowTextInNotesWindow(QStringLiteral("Resultado del cálculo: 42"));
    }
    QCOMPARE(shownText, QStringLiteral("Resultado del cálculo: 42"));
    QCOMPARE(shownSize.width(), 600);
    QVERIFY(!modified);
}

namespace {

bool spellMarksShown(QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The spell highlighter adds extra formats to a block's layout, so any block with formats
        // means marks are showing.
        if (!block.layout()->formats().isEmpty())
            return true;
    }
    return false;
}

} // namespace

// A misspelled word is underlined on the screen by the real spell checker, but the printed page
// shows no red: the page is read back from the PDF printed. The marks come back on the screen.
void TestNotesPad::printedWithoutSpellMarks()
{
    const QDir data(parvela::testing::dataFolder());
    parvela::spell::SpellChecker checker;
    checker.setDictionaries({{data.filePath(QStringLiteral("es_ES.dic")), data.filePath(QStringLiteral("es_ES.aff"))}}, QString());
    QSignalSpy loaded(&checker, &parvela::spell::SpellChecker::loaded);
    checker.load();
    // The dictionaries load in the background, so the test waits up to 30 seconds for the loaded
    // signal.
    QVERIFY(loaded.wait(30000));
    TFormQvNotesMain pad(nullptr);
    pad.NotesEditor()->setPlainText(QStringLiteral("Llamar al bnaco mañana por la tarrde"));
    QTextDocument *document = pad.NotesEditor()->document();
    parvela::spell::SpellHighlighter::attach(document, &checker);
    // Marks appear only after the highlighter has checked the text, so the check is retried.
    QTRY_VERIFY(spellMarksShown(document));

    QTemporaryDir folder;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("notas.pdf")));
    pad.PrintTo(printer);
    // pdftoppm renders the printed PDF at 100 dpi into a single pagina.png, and it must exit with
    // 0.
    QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                                            QStringLiteral("-singlefile"), printer.outputFileName(),
                                                            folder.filePath(QStringLiteral("pagina"))}),
             0);
    const QImage page(folder.filePath(QStringLiteral("pagina.png")));
    QVERIFY(!page.isNull());
    int red = 0;
    int dark = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            // A pixel counts as red with a strong red channel and weak green and blue. It counts
            // as dark when all three channels are below 100.
            red += pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110;
            dark += pixel.red() < 100 && pixel.green() < 100 && pixel.blue() < 100;
        }
    }
    QVERIFY(dark > 0);   // the text is printed
    QCOMPARE(red, 0);
    // After printing, the spell marks must show on the screen again.
    QTRY_VERIFY(spellMarksShown(document));
}

QTEST_MAIN(TestNotesPad)
#include "tst_notespad.moc"
