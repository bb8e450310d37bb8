// The access prompt: only the exact stored password lets the user in; any other way out asks
// whether to quit.
#include "shell/FormAcceso.h"
#include "core/MessageDialogs.h"
#include "shell/WinMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <QTest>

class TestFormAcceso : public QObject {
    Q_OBJECT
private slots:
    void closing_data();
    void closing();
    void promptOnScreenAndBlocking();
};

void TestFormAcceso::closing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("answer");          // to the question, when one is asked
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("terminates");
    // The rows that end the program come last: the request cannot be taken back.
    QTest::newRow("right password") << "Secreto 1" << true << 0 << true << "" << false;
    QTest::newRow("other case") << "secreto 1" << true << 0 << false << "Aceso denegado." << false;
    QTest::newRow("trailing blank") << "Secreto 1 " << true << 0 << false << "Aceso denegado." << false;
    QTest::newRow("empty") << "" << true << 0 << false << "Aceso denegado." << false;
    QTest::newRow("cancel, no") << "" << false << int(QMessageBox::No) << false << "¿Desea salir de la aplicación?" << false;
    QTest::newRow("cancel, cancel") << "x" << false << int(QMessageBox::Cancel) << false
                                    << "¿Desea salir de la aplicación?" << false;
    QTest::newRow("cancel, yes") << "" << false << int(QMessageBox::Yes) << true << "¿Desea salir de la aplicación?" << true;
}

void TestFormAcceso::closing()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QString, message);
    QFETCH(bool, terminates);
    QStringList shown;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        shown << box.text();
        return answer ? answer : int(QMessageBox::Ok);
    });
    TFormAcceso prompt(nullptr, [] { return QStringLiteral("Secreto 1"); });
    prompt.show();
    prompt.EditPassword->setText(typed);
    if (accept)
        prompt.accept();
    else
        prompt.reject();
    QCOMPARE(!prompt.isVisible(), closes);
    QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(ApplicationTerminated(), terminates);
    if (!closes)
        QCOMPARE(prompt.EditPassword->text(), typed);   // the typed text stays for another try
}

// While the prompt's modal loop runs, its window is on the screen with the password editor inside,
// and it blocks the main window behind it: nobody gets past it without an answer.
void TestFormAcceso::promptOnScreenAndBlocking()
{
    QMainWindow owner;
    owner.resize(800, 600);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    TFormAcceso prompt(&owner, [] { return QStringLiteral("Secreto 1"); });
    bool checked = false;
    QTimer::singleShot(0, &prompt, [&] {
        checked = true;
        QWindow *window = prompt.windowHandle();
        QVERIFY(window && window->isVisible());
        QVERIFY(!prompt.size().isEmpty());
        QVERIFY(prompt.rect().contains(prompt.EditPassword->geometry()));
        QVERIFY(prompt.EditPassword->isVisible());
        QCOMPARE(QGuiApplication::modalWindow(), window);
        QCOMPARE(QApplication::activeModalWidget(), &prompt);
        prompt.EditPassword->setText(QStringLiteral("Secreto 1"));
        prompt.accept();
    });
    // A failed check leaves the loop running: the prompt is then answered here.
    QTimer::singleShot(2000, &prompt, [&] {
        prompt.EditPassword->setText(QStringLiteral("Secreto 1"));
        prompt.accept();
    });
    QCOMPARE(prompt.exec(), int(QDialog::Accepted));
    QVERIFY(checked);
}

QTEST_MAIN(TestFormAcceso)
#include "tst_formacceso.moc"
