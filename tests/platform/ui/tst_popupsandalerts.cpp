// The drop-down memo editor and the alert windows.
#include "platform/ui/AlertWindow.h"
#include "platform/ui/PopupTextEditor.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace parvela::ui;

class TestPopupsAndAlerts : public QObject {
    Q_OBJECT
private slots:
    void popupCoversTheEditorAndConfirmsOnClose();
    void alertClosesByItselfUnlessPinned();
    void alertButtonsReportTheirIndex();
};

namespace {
// Counts the Enter presses an editor receives.
class EnterCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only Return key presses are counted; every event is passed on unchanged.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            ++count;
        return false;
    }
};
} // namespace

void TestPopupsAndAlerts::popupCoversTheEditorAndConfirmsOnClose()
{
    QWidget window;
    auto *editor = new PopupTextEditor(&window);
    editor->setGeometry(10, 40, 120, 24);
    editor->setPopupWidth(500);
    editor->setFullText(QStringLiteral("uno\ndos"));
    // The one-line editor shows the line break as a space.
    QCOMPARE(editor->text(), QStringLiteral("uno dos"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EnterCounter enters;
    editor->installEventFilter(&enters);

    editor->showPopup();
    QWidget *popup = editor->popup();
    QVERIFY(popup);
    // The popup's top sits at the editor's top in global coordinates, so it covers the editor.
    QCOMPARE(popup->geometry().top(), editor->mapToGlobal(QPoint(0, 0)).y());
    QCOMPARE(popup->width(), 500);
    popup->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("tres\ncuatro"));
    editor->closePopup();
    QVERIFY(!editor->popup());
    QCOMPARE(editor->fullText(), QStringLiteral("tres\ncuatro"));
    // Closing the popup gives the editor exactly one Return press, which is how the edit is
    // confirmed.
    QCOMPARE(enters.count, 1);
}

void TestPopupsAndAlerts::alertClosesByItselfUnlessPinned()
{
    AlertWindowManager manager;
    // A short display time keeps the test quick.
    manager.displayTimeMs = 50;
    QPointer<AlertWindow> first = manager.show(QStringLiteral("Aviso"), QStringLiteral("Texto"));
    QPointer<AlertWindow> pinned = manager.show(QStringLiteral("Aviso"), QStringLiteral("Fijado"));
    pinned->findChild<QToolButton *>(QStringLiteral("pin"))->click();
    // The second alert is placed below the first.
    QVERIFY(pinned->geometry().top() > first->geometry().top());
    // QPointer turns null once the unpinned alert closes by itself and is deleted.
    QTRY_VERIFY(!first);
    // Waiting past the display time shows that the pinned alert stays open.
    QTest::qWait(100);
    QVERIFY(pinned);
    pinned->findChild<QToolButton *>(QStringLiteral("close"))->click();
    QTRY_VERIFY(!pinned);
}

void TestPopupsAndAlerts::alertButtonsReportTheirIndex()
{
    AlertWindowManager manager;
    // Two button icons give the alert two tool buttons; button1 is the second.
    manager.buttons = {QIcon(), QIcon()};
    AlertWindow *window = manager.show(QStringLiteral("Versión"), QStringLiteral("Hay una versión nueva"));
    QSignalSpy clicked(&manager, &AlertWindowManager::buttonClicked);
    window->findChild<QToolButton *>(QStringLiteral("button1"))->click();
    QCOMPARE(clicked.size(), 1);
    // The signal's second argument is the button's index.
    QCOMPARE(clicked.first().at(1).toInt(), 1);
    window->close();
}

QTEST_MAIN(TestPopupsAndAlerts)
#include "tst_popupsandalerts.moc"
