// The scratch file every saved file goes through: a write cut short on a full disk is caught (the
// reason QSaveFile is not used), a link is followed, the target keeps its permissions, and nothing
// is left behind when the file is not committed.
#include "platform/system/ScratchFile.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using parvela::system::ScratchFile;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestScratchFile : public QObject {
    Q_OBJECT
private slots:
    void shortWriteIsCaughtAndTheTargetKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("datos.txt"));
        QVERIFY(parvela::system::writeFileReplacing(path, "anterior", nullptr));
        QString reason;
        {
            const parvela::testing::DiskFull full(100);
            // Small writes that a buffered file would pass on as whole.
            ScratchFile file(path);
            QVERIFY(file.isOpen());
            for (int i = 0; i < 10; ++i)
                file.device()->write(QByteArray(30, 'x'));
            QVERIFY(!file.commit());
            reason = file.errorString();
        }
        QVERIFY(!reason.isEmpty());
        QCOMPARE(bytesOf(path), QByteArray("anterior"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("datos.txt")});
    }

    void linkFollowedAndPermissionsKept()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("real.txt"));
        const QString link = dir.filePath(QStringLiteral("enlace.txt"));
        QVERIFY(parvela::system::writeFileReplacing(file, "uno", nullptr));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
        QVERIFY(QFile::link(file, link));
        QVERIFY(parvela::system::writeFileReplacing(link, "dos", nullptr));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(bytesOf(file), QByteArray("dos"));
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
};

QTEST_MAIN(TestScratchFile)
#include "tst_scratchfile.moc"
