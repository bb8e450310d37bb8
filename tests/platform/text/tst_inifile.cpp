// The INI reader and writer by the rules of cfg.ini: encodings, trimming, comments, case, rewrite.
#include "platform/text/IniFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using parvela::text::IniFile;

namespace {

// Builds a UTF-16 file image. The BOM is passed in and prepended by hand because a QStringEncoder
// made with default flags writes no BOM of its own.
QByteArray utf16(const QString &text, QStringConverter::Encoding encoding, const char *bom)
{
    QStringEncoder encoder(encoding);
    return QByteArray(bom) + QByteArray(encoder(text));
}

// Uses CRLF line ends and a non-ASCII letter so each encoding row checks decoding and line
// splitting together; the trailing key has an empty value.
const QString Sample = QStringLiteral("[Server]\r\nType=MSACCESS\r\nIdiom=Español\r\n[Directory]\r\nPath=\r\n");

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void missingFileIsEmpty();
    void rewriteFormat();
    void setValueKeepsOrderAndCase();
    void readOnlyFileIsRefused();
};

void TestIniFile::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");   // "<none>" for a missing key

    // No bytes at all parse to an empty file, so the lookup falls back to the default.
    QTest::newRow("empty file") << QByteArray() << "Server" << "Type" << "<none>";
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + Sample.toUtf8() << "Server" << "Idiom" << "Español";
    QTest::newRow("utf-16 le") << utf16(Sample, QStringConverter::Utf16LE, "\xFF\xFE") << "Server" << "Idiom"
                               << "Español";
    // The lower-case section and key on this row show that lookups ignore case.
    QTest::newRow("utf-16 be") << utf16(Sample, QStringConverter::Utf16BE, "\xFE\xFF") << "server" << "idiom"
                               << "Español";
    // These bytes are not valid UTF-8, and the expected text shows they are read as Windows-1252.
    // The space inside the value survives trimming.
    QTest::newRow("windows-1252") << QByteArray("[Server]\nIdiom=Espa\xF1ol \x80\n") << "Server" << "Idiom"
                                  << QStringLiteral("Español €");
    // Spaces around and inside the brackets, around the key, around the '=' and after the value
    // are all trimmed, and the case of the names differs from the lookup.
    QTest::newRow("odd case and spaces") << QByteArray("  [ server ]  \n  TYPE   =  MYSQL  \n") << "Server" << "Type"
                                         << "MYSQL";
    // Only the first '=' splits key from value, so "cs = a=1;b=2" gives the value "a=1;b=2".
    QTest::newRow("value keeps later =") << QByteArray("[S]\ncs = a=1;b=2\n") << "s" << "CS" << "a=1;b=2";
    // A line starting with ';' is a comment, so only K=2 counts.
    QTest::newRow("comment ignored") << QByteArray("[S]\n;K=1\nK=2\n") << "S" << "K" << "2";
    // Keys that come before any section header belong to no section and are dropped.
    QTest::newRow("before first section ignored") << QByteArray("K=1\n[S]\n") << "S" << "K" << "<none>";
    // K and k are the same key ignoring case, and the first one read wins.
    QTest::newRow("first of repeated keys") << QByteArray("[S]\nK=1\nk=2\n") << "S" << "K" << "1";
    // A section header seen again, in any case, adds its keys to the earlier section.
    QTest::newRow("repeated section joins") << QByteArray("[S]\nA=1\n[T]\n[s]\nB=2\n") << "S" << "B" << "2";
    // A line with no '=' is neither a key nor a header and is skipped.
    QTest::newRow("line without = ignored") << QByteArray("[S]\nK\n") << "S" << "K" << "<none>";
    // A lone CR counts as a line break, and the last line needs no break at all.
    QTest::newRow("mac line breaks") << QByteArray("[S]\rA=1\rB=2") << "S" << "B" << "2";
    // A key with nothing after '=' reads as an empty string, not as the default.
    QTest::newRow("empty value") << QByteArray("[Directory]\nPath=\n") << "Directory" << "Path" << "";
}

void TestIniFile::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini = IniFile::parse(bytes);
    QCOMPARE(ini.value(section, key, QStringLiteral("<none>")), expected);
}

void TestIniFile::missingFileIsEmpty()
{
    QTemporaryDir dir;
    // The directory is new and the file is never created, so load returns an empty IniFile rather
    // than an error.
    const IniFile ini = IniFile::load(dir.filePath("cfg.ini"));
    QVERIFY(ini.isEmpty());
    QCOMPARE(ini.value("Server", "Idiom", "Español"), QStringLiteral("Español"));
}

void TestIniFile::rewriteFormat()
{
    // The input holds comments, a key before any section, a blank line and spaces around '='.
    IniFile ini = IniFile::parse("; comment\nstray=1\n[Server]\n\nType = MSACCESS\n; note\n[Directory]\nPath=\n");
    // The section and key are given in lower case, so the existing Directory/Path entry is updated
    // and keeps its stored spelling.
    ini.setValue("directory", "path", "/home/ana/Parvela");
    // Output starts with a UTF-8 BOM and uses LF line ends. Comments and the stray key are
    // dropped, each pair is written as key=value with no spaces, and every section ends with a
    // blank line.
    QCOMPARE(ini.toBytes(), QByteArray("\xEF\xBB\xBF[Server]\nType=MSACCESS\n\n[Directory]\nPath=/home/ana/Parvela\n\n"));
    // What is written reads back the same.
    QCOMPARE(IniFile::parse(ini.toBytes()).toBytes(), ini.toBytes());
}

void TestIniFile::setValueKeepsOrderAndCase()
{
    IniFile ini = IniFile::parse("[Server]\nType=MSACCESS\n");
    // SERVER matches the existing Server section, so Look is appended to it rather than starting a
    // new section.
    ini.setValue("SERVER", "Look", "Noche");
    ini.setValue("Directory", "Path", "x");
    // Sections keep their first spelling and their insertion order.
    QCOMPARE(ini.sections(), QStringList({"Server", "Directory"}));
    // Keys come back in insertion order with the case they were added in.
    QCOMPARE(ini.keys("server"), QStringList({"Type", "Look"}));
    QVERIFY(ini.hasKey("Server", "look"));
}

void TestIniFile::readOnlyFileIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cfg.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Server]\n");
    file.close();
    // The owner may only read the file, so writing over it has to fail.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
    QString error;
    // save reports failure through its return value and fills the error text.
    QVERIFY(!IniFile::parse("[Directory]\nPath=x\n").save(path, &error));
    QVERIFY(!error.isEmpty());
    // The failed save leaves the old contents in place.
    QCOMPARE(IniFile::load(path).sections(), QStringList({"Server"}));

    const QString fresh = dir.filePath("new.ini");
    // In the writable directory save creates the missing file.
    QVERIFY(IniFile::parse("[Directory]\nPath=x\n").save(fresh, &error));
    QCOMPARE(IniFile::load(fresh).value("Directory", "Path"), QStringLiteral("x"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
