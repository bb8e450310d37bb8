// A window's action that fails: the failure is shown once in the common message dialog, a failure
// meant for the person with its details in the expandable part, anything else by its own text and
// logged; an action that runs through shows nothing.
#include "core/FailureMessages.h"
#include "core/MessageDialogs.h"
#include "platform/db/DbError.h"
#include "platform/system/ShownFailure.h"
#include "platform/ui/FailureBox.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <stdexcept>

namespace {

enum class Thrown { Shown, Database, Unforeseen };

struct Shown {
    int count = 0;
    QString text;
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Records every box the common dialog would show, answering it with OK.
struct ShownBoxes {
    Shown shown;
    parvela::system::HookOverride<MessageDlgAnswerer> answerer = MessageDlgAnswererHook().replaceFor([this](QMessageBox &box) {
        ++shown.count;
        shown.text = box.text();
        shown.details = box.detailedText();
        shown.icon = box.icon();
        return int(QMessageBox::Ok);
    });
};

void throwKind(Thrown kind)
{
    switch (kind) {
    case Thrown::Shown:
        throw parvela::system::ShownFailure(QStringLiteral("No se ha podido guardar «informe.pdf»."),
                                            QStringLiteral("No queda espacio en el disco"), QStringLiteral("informe.pdf"));
    case Thrown::Database:
        throw parvela::db::DbError(parvela::db::DbErrorKind::Busy, QStringLiteral("La tabla está bloqueada."));
    case Thrown::Unforeseen:
        throw std::out_of_range("índice 7 fuera de rango");
    }
}

} // namespace

class TestFailureMessages : public QObject {
    Q_OBJECT
private slots:
    void failureIsShownOnce_data();
    void failureIsShownOnce();
    void actionThatRunsThroughShowsNothing();
    void windowBelowTheApplicationShowsInTheCommonDialog();
};

void TestFailureMessages::failureIsShownOnce_data()
{
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("logged");
    QTest::newRow("meant for the person, with details")
        << Thrown::Shown << QMessageBox::Warning << QStringLiteral("No se ha podido guardar «informe.pdf».")
        << QStringLiteral("No queda espacio en el disco") << false;
    QTest::newRow("a database refusal, as an error")
        << Thrown::Database << QMessageBox::Critical << QStringLiteral("La tabla está bloqueada.") << QString() << false;
    QTest::newRow("unforeseen") << Thrown::Unforeseen << QMessageBox::Warning << QStringLiteral("índice 7 fuera de rango")
                                << QString() << true;
}

void TestFailureMessages::failureIsShownOnce()
{
    QFETCH(Thrown, thrown);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, text);
    QFETCH(QString, details);
    QFETCH(bool, logged);
    const QRegularExpression unforeseen(QStringLiteral("unforeseen error: .*7"));
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, unforeseen);
    else
        QTest::failOnWarning(unforeseen);
    ShownBoxes boxes;
    bool afterThrow = false;
    QVERIFY(!RunShowingFailures(
        [&] {
            throwKind(thrown);
            afterThrow = true;
        },
        icon));
    QVERIFY(!afterThrow);
    QCOMPARE(boxes.shown.count, 1);
    QCOMPARE(boxes.shown.text, text);
    QCOMPARE(boxes.shown.details, details);
    QCOMPARE(boxes.shown.icon, icon);
}

void TestFailureMessages::actionThatRunsThroughShowsNothing()
{
    ShownBoxes boxes;
    int runs = 0;
    QVERIFY(RunShowingFailures([&] { ++runs; }));
    QCOMPARE(runs, 1);
    QCOMPARE(boxes.shown.count, 0);
}

// A window of the platform layer (a print preview, the spelling dialog) shows in the common dialog
// once the program has said so.
void TestFailureMessages::windowBelowTheApplicationShowsInTheCommonDialog()
{
    TellFailuresByMessage();
    ShownBoxes boxes;
    QWidget window;
    QVERIFY(!parvela::ui::runShowingFailures(&window, [] { throwKind(Thrown::Shown); }));
    QCOMPARE(boxes.shown.count, 1);
    QCOMPARE(boxes.shown.details, QStringLiteral("No queda espacio en el disco"));
}

QTEST_MAIN(TestFailureMessages)
#include "tst_failuremessages.moc"
