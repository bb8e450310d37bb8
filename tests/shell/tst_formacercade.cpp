// The about box: memory figures from the injected readings, grouped by the locale, the version
// line in the current language, and the licence text of the data folder.
#include "shell/FormAcercaDe.h"
#include "core/FormMainHelpers.h"
#include "platform/system/SystemMemory.h"
#include "support/TestMainWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using parvela::testing::TestMainWindow;

namespace {
// Bytes in a mebibyte (1024 × 1024); the byte totals below are built from it so that they divide
// evenly into the megabytes the box shows.
constexpr quint64 MiB = 1048576;
}

class TestFormAcercaDe : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // memoryFigures sets a default locale for each row, so it is put back to C here; otherwise
        // later rows and tests would group digits the way the last row did.
        QLocale::setDefault(QLocale::c());
        // versionLineAndLicenceText registers a host that lives on its stack; clearing it here
        // keeps the box from reaching a destroyed host afterwards.
        SetMainWindowHost(nullptr, nullptr);
    }

    void memoryFigures_data();
    void memoryFigures();
    void figuresWaitForTheFirstTick();
    void memInfoGivesTotalAndLoad();
    void versionLineAndLicenceText_data();
    void versionLineAndLicenceText();
};

void TestFormAcercaDe::memoryFigures_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<quint64>("totalBytes");
    QTest::addColumn<int>("load");
    QTest::addColumn<QString>("physical");
    QTest::addColumn<QString>("inUse");
    // The same 8192 MB is grouped with a dot in Spanish and with a comma in English; the load is
    // shown as given, followed by a space and a percent sign.
    QTest::newRow("8 GiB, Spanish") << "es_ES" << 8192 * MiB << 57 << "8.192 MB" << "57 %";
    QTest::newRow("8 GiB, English") << "en_US" << 8192 * MiB << 57 << "8,192 MB" << "57 %";
    QTest::newRow("64 GiB, Spanish") << "es_ES" << 65536 * MiB << 3 << "65.536 MB" << "3 %";
    // 999 MiB plus 12345 bytes is still shown as 999 MB: the leftover bytes, less than a megabyte,
    // are dropped rather than rounded up, and three digits get no separator.
    QTest::newRow("under 1000 MB has no separator") << "es_ES" << 999 * MiB + 12345 << 100 << "999 MB" << "100 %";
    // 1048576 MiB gives two group separators in German; a load of 0 is still written out as "0 %".
    QTest::newRow("a million megabytes") << "de_DE" << 1048576 * MiB << 0 << "1.048.576 MB" << "0 %";
}

void TestFormAcercaDe::memoryFigures()
{
    QFETCH(QString, locale);
    QFETCH(quint64, totalBytes);
    QFETCH(int, load);
    QFETCH(QString, physical);
    QFETCH(QString, inUse);
    QLocale::setDefault(QLocale(locale));
    // The replacement is held in a named local, so it stays in place until the function returns
    // and covers the box's reading.
    const auto memory = TFormAcercaDe::memorySourceHook().replaceFor([&] { return SystemMemory{totalBytes, load}; });
    TFormAcercaDe box(nullptr);
    // Calling the timer's slot directly fills the figures at once instead of waiting for the timer
    // to fire.
    box.TimerSystemTimer();
    QCOMPARE(box.physicalMemoryText(), physical);
    QCOMPARE(box.memoryLoadText(), inUse);
}

void TestFormAcercaDe::figuresWaitForTheFirstTick()
{
    const auto memory = TFormAcercaDe::memorySourceHook().replaceFor([] { return SystemMemory{8192 * MiB, 40}; });
    TFormAcercaDe box(nullptr);
    // Until the first tick the physical memory label still holds "0".
    QCOMPARE(box.physicalMemoryText(), QStringLiteral("0"));
    // Waits up to three seconds for the box's own timer to tick and show the injected load.
    QTRY_COMPARE_WITH_TIMEOUT(box.memoryLoadText(), QStringLiteral("40 %"), 3000);
}

void TestFormAcercaDe::memInfoGivesTotalAndLoad()
{
    const QByteArray text = "MemTotal:        8388608 kB\n"
                            "MemFree:          100000 kB\n"
                            "MemAvailable:    3607102 kB\n"
                            "Buffers:           12000 kB\n";
    // Total: 8388608 kB × 1024 = 8192 MiB. Load uses MemAvailable, not MemFree: (8388608 −
    // 3607102) / 8388608 ≈ 56.99993 %, so 57 here means the figure is rounded; with MemFree it
    // would be about 99.
    const SystemMemory memory = parseMemInfo(text);
    QCOMPARE(memory.totalBytes, 8192 * MiB);
    QCOMPARE(memory.loadPercent, 57);
    // Text without a MemTotal line yields a total of zero.
    QCOMPARE(parseMemInfo("nothing here").totalBytes, quint64(0));
}

void TestFormAcercaDe::versionLineAndLicenceText_data()
{
    QTest::addColumn<QByteArray>("eula");
    QTest::addColumn<QString>("shown");
    // No file is written for this row; an empty expected text means the notice already in the box
    // stays, checked by its line count.
    QTest::newRow("no licence file keeps the notice") << QByteArray() << QString();
    // The three leading bytes are a UTF-8 byte order mark; the expected text shows they are
    // dropped and the rest is read as UTF-8.
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xEF\xBB\xBF" "Licencia de uso: año 2014")
                                                  << QStringLiteral("Licencia de uso: año 2014");
    // These bytes are not valid UTF-8; the expected text shows them read in the single-byte code
    // page instead.
    QTest::newRow("Windows code page") << QByteArray("Licencia de uso: a\xF1o 2014 \x80")
                                       << QStringLiteral("Licencia de uso: año 2014 €");
}

void TestFormAcercaDe::versionLineAndLicenceText()
{
    QFETCH(QByteArray, eula);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    if (!eula.isEmpty()) {
        // The licence is looked for under this name in the folder the host gives as its data
        // folder.
        QFile file(dir.filePath(QStringLiteral("eula.es.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(eula);
    }
    TestMainWindow host(dir.path());
    // The box reads the host through this global; cleanup sets it back to null once this host goes
    // out of scope.
    SetMainWindowHost(&host, nullptr);
    TFormAcercaDe box(host.window());
    // The version line is in Spanish, the language in effect when no other is chosen.
    QCOMPARE(box.versionText(), QStringLiteral("Versión 2014 vol 1"));
    if (shown.isEmpty())
        QVERIFY(box.commentsText().count(QLatin1Char('\n')) == 4);
    else
        QCOMPARE(box.commentsText(), shown);
}

QTEST_MAIN(TestFormAcercaDe)
#include "tst_formacercade.moc"
