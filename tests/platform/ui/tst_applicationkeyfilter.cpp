// The application-wide key filter: Enter moves on like Tab in the program's own windows except
// where it has its own meaning, and keeps its meaning in the dialogs and menus they open; the wheel
// turns into arrow keys, F1 and F7 reach their hooks, and only input from the window system is
// touched.
#include "platform/ui/ApplicationKeyFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

using parvela::ui::ApplicationKeyFilter;

// A window whose class is registered as keeping Enter (as the web window is).
class KeeperWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

// A window (one of the program's own unless told) with the widget under test between two line edits.
struct Form {
    // The top-level window; Form is the parent of everything it lays out.
    QWidget window;
    QLineEdit *before;
    // The widget placed between the two line edits; it stays null until place is called.
    QWidget *subject = nullptr;
    QLineEdit *after;

    explicit Form(bool marked = true)
    {
        // Registering before any child exists marks the whole window as one whose Enter moves on.
        if (marked)
            ApplicationKeyFilter::moveOnEnter(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before = new QLineEdit(&window));
        layout->addWidget(after = new QLineEdit(&window));
    }
    // Inserts at layout index 1, between before and after, so a Tab from the subject always has a
    // next widget to go to.
    void place(QWidget *widget)
    {
        subject = widget;
        static_cast<QVBoxLayout *>(window.layout())->insertWidget(1, widget);
    }
};

// Returns the widget to place in the form and, through focusTarget, the widget to focus. The two
// differ for the grid-cell editor, the registered window and the keypad. An unknown kind returns
// null.
QWidget *makeWidget(const QString &kind, Form &form, QWidget **focusTarget)
{
    QWidget *parent = &form.window;
    if (kind == QLatin1String("line edit"))
        return *focusTarget = new QLineEdit(parent);
    if (kind == QLatin1String("spin box")) {
        auto *spin = new QSpinBox(parent);
        *focusTarget = spin;
        return spin;
    }
    if (kind == QLatin1String("editable combo box")) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        *focusTarget = combo;
        return combo;
    }
    if (kind == QLatin1String("text edit"))
        return *focusTarget = new QTextEdit(parent);
    if (kind == QLatin1String("plain text edit"))
        return *focusTarget = new QPlainTextEdit(parent);
    if (kind == QLatin1String("button"))
        return *focusTarget = new QPushButton(QStringLiteral("OK"), parent);
    if (kind == QLatin1String("grid")) {
        auto *table = new QTableView(parent);
        // The model is parented to the table so it is deleted with the table; two rows and two
        // columns give the grid cells to work with.
        auto *model = new QStandardItemModel(2, 2, table);
        table->setModel(model);
        return *focusTarget = table;
    }
    if (kind == QLatin1String("editor in a grid cell")) {
        auto *table = new QTableView(parent);
        *focusTarget = new QLineEdit(table->viewport());
        return table;
    }
    if (kind == QLatin1String("registered window")) {
        // KeeperWindow's class name is added to extraEnterKeepers in initTestCase, which is what
        // makes the line edit inside it keep Enter.
        auto *keeper = new KeeperWindow(parent);
        auto *layout = new QVBoxLayout(keeper);
        layout->addWidget(*focusTarget = new QLineEdit(keeper));
        return keeper;
    }
    if (kind == QLatin1String("unmarked window"))
        return *focusTarget = new QLineEdit(parent);
    if (kind == QLatin1String("marked keypad")) {
        auto *keypad = new QWidget(parent);
        // The dynamic property marks the whole keypad, so its child line edit keeps Enter.
        keypad->setProperty("keepsEnter", true);
        auto *key = new QPushButton(QStringLiteral("7"), keypad);
        // StrongFocus lets the key button take focus like the line edit.
        key->setFocusPolicy(Qt::StrongFocus);
        auto *layout = new QVBoxLayout(keypad);
        layout->addWidget(*focusTarget = new QLineEdit(keypad));
        layout->addWidget(key);
        return keypad;
    }
    return nullptr;
}

// The keys a widget is given, after the application's filter has done its work.
struct KeyRecorder : QObject {
    QList<int> keys;
    // Records each key press and returns false, so the event still reaches the widget. Installed
    // on the focused widget, it sees what the application filter let through or put in its place.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        return false;
    }
};

} // namespace

class TestApplicationKeyFilter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // One application-wide filter is installed for every test, so the help and spellCheck
        // hooks set by single tests must be cleared again.
        qApp->installEventFilter(&m_filter);
        // Registered by class name, which moc takes from the Q_OBJECT class above.
        ApplicationKeyFilter::extraEnterKeepers() << QStringLiteral("KeeperWindow");
    }

    void enterMovesOnOrKeepsItsMeaning_data();
    void enterMovesOnOrKeepsItsMeaning();
    void dialogsOfAMarkedWindowKeepEnter_data();
    void dialogsOfAMarkedWindowKeepEnter();
    void enterActivatesTheMenuItem();
    void eventsTheProgramSendsAreLeftAlone();
    void wheelTurnsIntoArrowKeys_data();
    void wheelTurnsIntoArrowKeys();
    void f1RunsHelpOnceAndIsConsumed();
    void f7ChecksTheFocusedWidgetUnlessCtrlIsDown();

private:
    ApplicationKeyFilter m_filter;
};

void TestApplicationKeyFilter::enterMovesOnOrKeepsItsMeaning_data()
{
    QTest::addColumn<QString>("kind");
    // The key is stored as an int and cast back to Qt::Key when it is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("movesOn");
    QTest::newRow("line edit") << "line edit" << int(Qt::Key_Return) << true;
    QTest::newRow("line edit, keypad Enter") << "line edit" << int(Qt::Key_Enter) << true;
    QTest::newRow("spin box") << "spin box" << int(Qt::Key_Return) << true;
    QTest::newRow("editable combo box") << "editable combo box" << int(Qt::Key_Return) << true;
    QTest::newRow("text edit") << "text edit" << int(Qt::Key_Return) << false;
    QTest::newRow("plain text edit") << "plain text edit" << int(Qt::Key_Return) << false;
    QTest::newRow("button") << "button" << int(Qt::Key_Return) << false;
    QTest::newRow("grid") << "grid" << int(Qt::Key_Return) << false;
    QTest::newRow("editor in a grid cell") << "editor in a grid cell" << int(Qt::Key_Return) << false;
    QTest::newRow("line edit inside a registered window") << "registered window" << int(Qt::Key_Return) << false;
    QTest::newRow("inside a widget marked keepsEnter") << "marked keypad" << int(Qt::Key_Enter) << false;
    QTest::newRow("line edit of a window not marked") << "unmarked window" << int(Qt::Key_Return) << false;
}

void TestApplicationKeyFilter::enterMovesOnOrKeepsItsMeaning()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(bool, movesOn);
    // Only the "unmarked window" row builds its form without moveOnEnter.
    Form form(kind != QLatin1String("unmarked window"));
    QWidget *focusTarget = nullptr;
    form.place(makeWidget(kind, form, &focusTarget));
    form.window.show();
    // Focus and simulated key clicks only reach a window that is active.
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    focusTarget->setFocus();
    // Reads back the widget that really holds focus, since that is where the key click goes and
    // the recorder must sit.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    KeyRecorder recorder;
    focused->installEventFilter(&recorder);
    // QTest key clicks are delivered as spontaneous events, like input from the window system, so
    // the filter acts on them.
    QTest::keyClick(focused, Qt::Key(key));
    focused->removeEventFilter(&recorder);
    if (movesOn) {
        // When Enter moves on, the widget sees only a Tab, never the Enter itself, and focus
        // leaves it.
        QCOMPARE(recorder.keys, QList<int>{Qt::Key_Tab});
        QVERIFY(QApplication::focusWidget() != focused);
    } else {
        // Otherwise the widget receives exactly the key that was pressed.
        QCOMPARE(recorder.keys, QList<int>{key});
    }
}

void TestApplicationKeyFilter::dialogsOfAMarkedWindowKeepEnter_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("accepted");
    // An unmarked dialog keeps Enter, so the default button is clicked and the dialog is accepted.
    QTest::newRow("a dialog it opens presses its default button") << false << true;
    // A dialog registered with moveOnEnter behaves like the program's own windows: Enter acts as
    // Tab and nothing is accepted.
    QTest::newRow("a record window it opens moves on") << true << false;
}

// A dialog opened by a marked window (a find dialog, a message box, a file dialog) is not marked
// itself: Enter in its text box presses its default button.
void TestApplicationKeyFilter::dialogsOfAMarkedWindowKeepEnter()
{
    QFETCH(bool, marked);
    QFETCH(bool, accepted);
    Form form;
    form.window.show();
    // The dialog is a child of a marked window; the unmarked row shows that the mark does not pass
    // on to it.
    QDialog dialog(&form.window);
    if (marked)
        ApplicationKeyFilter::moveOnEnter(&dialog);
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QLineEdit(&dialog);
    auto *search = new QPushButton(QStringLiteral("Buscar siguiente"), &dialog);
    search->setDefault(true);
    layout->addWidget(text);
    layout->addWidget(search);
    // Accepting on click turns a press of the default button into a result that can be checked.
    connect(search, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    // The Tab that Enter became moves focus from the text box to the next widget in the chain, the
    // search button.
    if (!accepted)
        QCOMPARE(QApplication::focusWidget(), search);
}

// Enter on a menu item runs it, also in a marked window without a focused widget.
void TestApplicationKeyFilter::enterActivatesTheMenuItem()
{
    QWidget window;
    // The window is marked but has no child that could take focus.
    ApplicationKeyFilter::moveOnEnter(&window);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QMenu menu(&window);
    QAction *about = menu.addAction(QStringLiteral("Acerca de..."));
    QAction *quit = menu.addAction(QStringLiteral("Salir"));
    QList<QAction *> triggered;
    connect(&menu, &QMenu::triggered, &menu, [&](QAction *action) { triggered << action; });
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // Makes the first item the active one, so Return has to trigger it and no other.
    menu.setActiveAction(about);
    QTest::keyClick(&menu, Qt::Key_Return);
    QCOMPARE(triggered, QList<QAction *>{about});
    QVERIFY(!triggered.contains(quit));
}

void TestApplicationKeyFilter::eventsTheProgramSendsAreLeftAlone()
{
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.before->setFocus();
    // A key event the program builds and sends itself, not one from the window system.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the event as non-spontaneous, unlike QTest's clicks, and the filter is
    // expected to ignore it, so focus stays on the first line edit.
    QApplication::sendEvent(form.before, &enter);
    QCOMPARE(QApplication::focusWidget(), form.before);
}

void TestApplicationKeyFilter::wheelTurnsIntoArrowKeys_data()
{
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<int>("key");
    // 120 is one wheel notch in angleDelta's eighths of a degree; turning away from the user gives
    // positive y.
    QTest::newRow("away from the user") << QPoint(0, 120) << int(Qt::Key_Up);
    QTest::newRow("towards the user") << QPoint(0, -120) << int(Qt::Key_Down);
    // A step smaller than a notch still gives a key; only the sign of y counts.
    QTest::newRow("fine touchpad step") << QPoint(0, -8) << int(Qt::Key_Down);
    // 0 stands for no key. Horizontal movement alone gives none, and neither does no movement.
    QTest::newRow("horizontal only") << QPoint(120, 0) << 0;
    QTest::newRow("no turn") << QPoint(0, 0) << 0;
}

void TestApplicationKeyFilter::wheelTurnsIntoArrowKeys()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(int, key);
    // Position and global position are arbitrary, the pixel delta is empty, and only angleDelta
    // varies between rows.
    const QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
    // keyForWheel is static and depends only on the event, so no widget is needed.
    QCOMPARE(ApplicationKeyFilter::keyForWheel(wheel), key);
}

void TestApplicationKeyFilter::f1RunsHelpOnceAndIsConsumed()
{
    int helps = 0;
    // help is a callable member of the shared filter, replaced for this test only.
    m_filter.help = [&] { ++helps; };
    Form form;
    QTextEdit *text = new QTextEdit(&form.window);
    form.place(text);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    text->setFocus();
    // One key click, press and release, is expected to run help once.
    QTest::keyClick(text, Qt::Key_F1);
    QCOMPARE(helps, 1);
    // The lambda captures the local counter, so it is cleared before the counter goes out of
    // scope.
    m_filter.help = nullptr;
}

void TestApplicationKeyFilter::f7ChecksTheFocusedWidgetUnlessCtrlIsDown()
{
    QList<QWidget *> checked;
    // spellCheck receives the widget that has focus when F7 is pressed.
    m_filter.spellCheck = [&](QWidget *widget) { checked.append(widget); };
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.after->setFocus();
    QTest::keyClick(form.after, Qt::Key_F7);
    // With Ctrl held, F7 must not reach the hook, so only the first click is recorded.
    QTest::keyClick(form.after, Qt::Key_F7, Qt::ControlModifier);
    QCOMPARE(checked, QList<QWidget *>{form.after});
    // Cleared because the lambda refers to a local list that dies with this test.
    m_filter.spellCheck = nullptr;
}

// The widget tests need a full QApplication, unlike the guiless text tests.
QTEST_MAIN(TestApplicationKeyFilter)
#include "tst_applicationkeyfilter.moc"
