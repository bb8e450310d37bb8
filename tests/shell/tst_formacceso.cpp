// The access prompt: only the exact stored password lets the user in; any other way out asks
// whether to quit.
#include "shell/FormAcceso.h"
#include "core/MessageDialogs.h"
#include "shell/WinMain.h"

#include <QLineEdit>
#include <QTest>

class TestFormAcceso : public QObject {
    Q_OBJECT
private slots:
    void closing_data();
    void closing();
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

QTEST_MAIN(TestFormAcceso)
#include "tst_formacceso.moc"
