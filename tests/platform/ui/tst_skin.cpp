// The skin file format: what makes a valid skin, and a missing file as no skin; under each
// delivered skin a read-only editor looks different from one that takes input.
#include "platform/ui/Skin.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using parvela::ui::parseSkin;

// Each row gives the raw bytes of a file and whether parseSkin must return a skin for them.
class TestSkin : public QObject {
    Q_OBJECT
private slots:
    void parsing_data();
    void parsing();
    void styleSheetKeepsItsLinesAndColours();
    void missingFileIsNoSkin();
    void disabledEditorsLookDisabled_data();
    void disabledEditorsLookDisabled();
};

void TestSkin::parsing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("minimal") << QByteArray("[Skin]\nFormat=1\n") << true;
    // Lines that start with # or ; are skipped, CRLF endings are accepted and spaces around = are
    // allowed.
    QTest::newRow("comments and CRLF") << QByteArray("# mine\r\n[Skin]\r\nFormat = 1\r\n; note\r\n[Palette]\r\nBase=#fff\r\n") << true;
    // A Group.Role key sets the role in that one colour group only.
    QTest::newRow("one colour group") << QByteArray("[Skin]\nFormat=1\n[Palette]\nDisabled.Text=#808080\n") << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("no format") << QByteArray("[Palette]\nBase=#ffffff\n") << false;
    QTest::newRow("unknown format") << QByteArray("[Skin]\nFormat=2\n") << false;
    QTest::newRow("unknown role") << QByteArray("[Skin]\nFormat=1\n[Palette]\nSky=#ffffff\n") << false;
    QTest::newRow("unknown group") << QByteArray("[Skin]\nFormat=1\n[Palette]\nSleeping.Text=#ffffff\n") << false;
    QTest::newRow("colour that cannot be read") << QByteArray("[Skin]\nFormat=1\n[Palette]\nBase=#ggg\n") << false;
    // The length is passed because the bytes hold a zero byte. Built from the pointer alone, the
    // array would end at that byte and the row would test an empty file instead.
    QTest::newRow("binary of another program") << QByteArray("\x00\x01PK\x03\x04", 6) << false;
}

void TestSkin::parsing()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    // Only whether a skin came back is compared; the next test checks what the skin holds.
    QCOMPARE(parseSkin(text).has_value(), valid);
}

void TestSkin::styleSheetKeepsItsLinesAndColours()
{
    // After [StyleSheet], a CSS comment holds a bracketed section name and a key=value pair. This
    // checks that both are kept as style sheet text and not read as a bad [Palette] entry.
    const auto skin = parseSkin("[Skin]\nFormat=1\n[Palette]\nWindow=#102030\nDisabled.Text=#808080\n"
                                "[StyleSheet]\nQLabel {\n  color: red; /* [Palette] Base=x */\n}\n");
    QVERIFY(skin);
    // The final newline is dropped, while the line breaks inside the text stay.
    QCOMPARE(skin->styleSheet, QStringLiteral("QLabel {\n  color: red; /* [Palette] Base=x */\n}"));
    // A role with no group prefix is read back from the Active group.
    QCOMPARE(skin->palette.color(QPalette::Active, QPalette::Window), QColor(0x10, 0x20, 0x30));
    QCOMPARE(skin->palette.color(QPalette::Disabled, QPalette::Text), QColor(0x80, 0x80, 0x80));
}

void TestSkin::missingFileIsNoSkin()
{
    QTemporaryDir dir;
    // The flag starts true, so the check below proves that readSkinFile writes false for a missing
    // file. That tells a missing file apart from a file that exists but is no skin.
    bool invalid = true;
    QVERIFY(!parvela::ui::readSkinFile(dir.filePath(QStringLiteral("none.skinres")), &invalid));
    QVERIFY(!invalid);
}

void TestSkin::disabledEditorsLookDisabled_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"Parvela", "Oceano", "Pizarra", "Noche"})
        QTest::newRow(name) << QStringLiteral("%1/data/files/%2.skinres").arg(qEnvironmentVariable("PARVELA_SOURCE_DIR"), name);
}

void TestSkin::disabledEditorsLookDisabled()
{
    QFETCH(QString, file);
    const auto skin = parvela::ui::readSkinFile(file);
    QVERIFY(skin);
    parvela::ui::applySkin(*skin);
    // The applied skin is cleared when the test leaves, even through a failing QVERIFY, so later
    // rows start from the default look.
    const auto unskin = qScopeGuard([] { parvela::ui::clearSkin(); });
    QLineEdit input(QStringLiteral("x")), readOnly(QStringLiteral("x"));
    readOnly.setEnabled(false);
    for (QLineEdit *editor : {&input, &readOnly}) {
        editor->resize(120, 24);
        // Polishing now applies the style sheet before grab paints the widget.
        editor->ensurePolished();
    }
    const QPoint inside(100, 12);   // past the text
    // The point lies past the one-character text, so this compares the two editors' backgrounds.
    QVERIFY(input.grab().toImage().pixel(inside) != readOnly.grab().toImage().pixel(inside));
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
