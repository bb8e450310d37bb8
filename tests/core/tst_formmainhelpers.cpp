// The main window's helpers: quoting for SQL literals, finding a working window by caption, and
// skins by name, including the shipped ones.
#include "core/FormMainHelpers.h"
#include "platform/ui/Skin.h"
#include "support/TestMainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

using parvela::testing::TestMainWindow;

namespace {
// A skin in its smallest accepted form: the Skin section with Format=1, one palette colour and a
// style sheet. The Window colour #102030 is what applySkinByName compares with QColor(0x10, 0x20,
// 0x30), and the style sheet text is what qApp->styleSheet() must equal after a successful load.
const QByteArray MinimalSkin = "[Skin]\nFormat=1\n[Palette]\nWindow=#102030\n[StyleSheet]\nQLabel { color: red; }\n";

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper only, so a failed open records the failure while the
    // calling test goes on without that skin file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString shippedSkinFolder()
{
    // The shipped skins are read from the source tree named by PARVELA_SOURCE_DIR; when that
    // variable is unset the path becomes /data/files from the root.
    return qEnvironmentVariable("PARVELA_SOURCE_DIR") + QStringLiteral("/data/files");
}
} // namespace

class TestFormMainHelpers : public QObject {
    Q_OBJECT
private slots:
    // Runs after every data row, so one row's skin or main window host never reaches the next; the
    // host is a stack object that is gone once the test function returns.
    void cleanup()
    {
        parvela::ui::clearSkin();
        SetMainWindowHost(nullptr, nullptr);
    }

    void quoteSqlDoublesEverySingleQuote_data();
    void quoteSqlDoublesEverySingleQuote();
    void mdiChildExistsByExactCaption();
    void applySkinByName_data();
    void applySkinByName();
    void everyShippedSkinLoads_data();
    void everyShippedSkinLoads();
};

void TestFormMainHelpers::quoteSqlDoublesEverySingleQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("one quote") << "O'Brien" << "O''Brien";
    QTest::newRow("no quote") << "Ana" << "Ana";
    // Each of the four quotes is doubled, whether at an end or next to another quote, giving
    // eight.
    QTest::newRow("several and at the ends") << "'a''b'" << "''a''''b''";
    // Only single quotes change: a backslash before a quote is left as it is, so \' becomes \''.
    QTest::newRow("backslash kept") << "\\' OR 1=1" << "\\'' OR 1=1";
}

void TestFormMainHelpers::quoteSqlDoublesEverySingleQuote()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(QuoteSQL(text), quoted);
}

void TestFormMainHelpers::mdiChildExistsByExactCaption()
{
    TestMainWindow host;
    SetMainWindowHost(&host, nullptr);
    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("Cuentas"));
    host.mdiArea()->addSubWindow(window);
    // The caption must match exactly; a difference in case or a trailing space counts as another
    // window.
    QVERIFY(MDIChildExists(QStringLiteral("Cuentas")));
    QVERIFY(!MDIChildExists(QStringLiteral("cuentas")));
    QVERIFY(!MDIChildExists(QStringLiteral("Cuentas ")));
}

void TestFormMainHelpers::applySkinByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("apariencia");
    QTest::addColumn<bool>("native");
    QTest::addColumn<QString>("styleSheet");
    const QString minimal = QStringLiteral("QLabel { color: red; }");
    const QString previous = QStringLiteral("QWidget { color: blue; }");
    QTest::newRow("named file") << "Mine" << "" << false << minimal;
    QTest::newRow("file names match without regard to case") << "MINE" << "" << false << minimal;
    // An empty name falls back to the Apariencia setting, and AparienciaNativa set to true clears
    // any skin even when the named file exists.
    QTest::newRow("empty name takes Apariencia") << "" << "Mine" << false << minimal;
    QTest::newRow("empty name and empty Apariencia: no skin") << "" << "" << false << "";
    QTest::newRow("missing file: no skin") << "Absent" << "" << false << "";
    // A file that parses as no skin leaves the earlier style sheet in place, while a missing file,
    // or an empty name with an empty setting, clears it.
    QTest::newRow("file without a valid skin keeps the current one") << "Broken" << "" << false << previous;
    QTest::newRow("native look: no skin") << "Mine" << "" << true << "";
}

void TestFormMainHelpers::applySkinByName()
{
    QFETCH(QString, name);
    QFETCH(QString, apariencia);
    QFETCH(bool, native);
    QFETCH(QString, styleSheet);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Mine.skinres")), MinimalSkin);
    writeFile(dir.filePath(QStringLiteral("Broken.skinres")), "a skin of another program");
    TestMainWindow host(dir.path());
    host.settings.insert(QStringLiteral("Apariencia"), apariencia);
    host.settings.insert(QStringLiteral("AparienciaNativa"), native);
    SetMainWindowHost(&host, nullptr);
    // Setting a known style sheet first lets each row tell replaced, cleared and kept apart.
    qApp->setStyleSheet(QStringLiteral("QWidget { color: blue; }"));

    ApplySkin(name);
    QCOMPARE(qApp->styleSheet(), styleSheet);
    if (styleSheet.startsWith(QLatin1String("QLabel")))
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
}

void TestFormMainHelpers::everyShippedSkinLoads_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"Parvela", "Noche", "Oceano", "Pizarra"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestFormMainHelpers::everyShippedSkinLoads()
{
    QFETCH(QString, name);
    QFile file(QDir(shippedSkinFolder()).filePath(name + QStringLiteral(".skinres")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const auto skin = parvela::ui::parseSkin(file.readAll());
    QVERIFY(skin);
    QVERIFY(skin->styleSheet.contains(QLatin1String("ribbonRole")));
    // An icon theme is optional, but a named one must be installed under /usr/share/icons.
    QVERIFY(skin->iconTheme.isEmpty() || QDir(QStringLiteral("/usr/share/icons/") + skin->iconTheme).exists());
    // Text stays readable on every surface the palette gives.
    const QPalette &palette = skin->palette;
    // QColor::lightness runs from 0 to 255, so black text on a white base gives a difference of
    // 255.
    const auto contrast = [](const QColor &a, const QColor &b) { return qAbs(a.lightness() - b.lightness()); };
    QVERIFY(contrast(palette.color(QPalette::Text), palette.color(QPalette::Base)) > 120);
    QVERIFY(contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)) > 120);
    QVERIFY(contrast(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)) > 80);
}

QTEST_MAIN(TestFormMainHelpers)
#include "tst_formmainhelpers.moc"
