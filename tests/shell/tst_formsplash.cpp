// The splash window: the logo's size, on top, translucent, deaf to clicks, out of the way of
// any dialog.
#include "shell/FormSplash.h"
#include "shell/WinMain.h"

#include <QMessageBox>

#include <QPointer>
#include <QTest>

class TestFormSplash : public QObject {
    Q_OBJECT
private slots:
    void showsTheLogoOnTopAndIgnoresClicks()
    {
        FormSplash = new TFormSplash;
        QPointer<TFormSplash> splash = FormSplash;
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        QCOMPARE(splash->size(), QSize(894, 518));
        QVERIFY(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(splash->testAttribute(Qt::WA_TranslucentBackground));
        // Soft edges: the corner is transparent, the middle of the logo opaque.
        const QImage picture = splash->grab().toImage();
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(picture.pixel(447, 259)), 255);

        QTest::mouseClick(splash, Qt::LeftButton);
        QVERIFY(splash->isVisible());

        FreeSplash();
        QVERIFY(!splash);
        QVERIFY(!FormSplash);
    }

    void stepsAsideForAStartupError()
    {
        TFormSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QMessageBox error(QMessageBox::Critical, QString(), QStringLiteral("No se encuentra DB.mdb"));
        error.show();
        QVERIFY(!splash.isVisible());
    }
};

QTEST_MAIN(TestFormSplash)
#include "tst_formsplash.moc"
