#include "platform/system/ScratchFile.h"

#include "platform/text/Translate.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvela::system {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The permissions a new file gets from the process's umask, as any other file the program writes.
QFileDevice::Permissions newFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if (!(mask & S_IRGRP))
        permissions |= QFileDevice::ReadGroup;
    if (!(mask & S_IWGRP))
        permissions |= QFileDevice::WriteGroup;
    if (!(mask & S_IROTH))
        permissions |= QFileDevice::ReadOther;
    if (!(mask & S_IWOTH))
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

// Flushes the file's data to the disk, so that a full or failing disk shows before the file replaces another.
bool syncToDisk(const QString &path, QString *reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        *reason = systemError(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// Renames the file over the target in one step, with the target's permissions when it had one.
bool putInPlace(const QString &scratch, const QString &target, QString *reason)
{
    QFile::setPermissions(scratch, QFileInfo::exists(target) ? QFile::permissions(target) : newFilePermissions());
    if (::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(target).constData()) != 0) {
        *reason = systemError(errno);
        return false;
    }
    return true;
}

} // namespace

// Unbuffered, so that each write reaches the file at once; a short write is carried on until the
// whole went through or the file refused it, and the first refusal is kept.
class ScratchFile::CheckedFile : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    bool openUnbuffered() { return QTemporaryFile::open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    QString failure() const { return m_failure; }
    qint64 written() const { return m_written; }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            const qint64 written = QTemporaryFile::writeData(data + done, length - done);
            if (written <= 0) {
                if (m_failure.isEmpty())
                    m_failure = error() != QFileDevice::NoError ? errorString() : systemError(ENOSPC);
                break;
            }
            done += written;
        }
        m_written += done;
        return done > 0 || length == 0 ? done : -1;
    }

private:
    QString m_failure;
    qint64 m_written = 0;
};

// A link is followed: the file it names is replaced, the link stays.
ScratchFile::ScratchFile(const QString &target)
    : m_target(QFileInfo(target).isSymLink() ? QFileInfo(target).symLinkTarget() : QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(m_target);
    m_file = std::make_unique<CheckedFile>(scratchTemplate(info.dir().filePath(info.fileName())));
    if (!m_file->openUnbuffered()) {
        m_error = m_file->errorString();
        m_file.reset();
    }
}

ScratchFile::~ScratchFile() = default;   // the temporary file removes itself unless committed

QIODevice *ScratchFile::device() const
{
    return m_file.get();
}

QString ScratchFile::path() const
{
    return m_file ? m_file->fileName() : QString();
}

bool ScratchFile::verify()
{
    if (!m_file)
        return false;
    const QString scratch = m_file->fileName();
    m_file->close();
    if (!m_file->failure().isEmpty()) {
        m_error = m_file->failure();
        return false;
    }
    const QFileInfo written(scratch);
    if (!written.exists() || (m_file->written() > 0 && written.size() != m_file->written())) {
        m_error = systemError(written.exists() ? EIO : ENOENT);
        return false;
    }
    return syncToDisk(scratch, &m_error);
}

bool ScratchFile::commit()
{
    if (!verify())
        return false;
    if (!putInPlace(m_file->fileName(), m_target, &m_error))
        return false;
    m_file->setAutoRemove(false);
    m_file.reset();
    return true;
}

bool moveOver(const QString &scratch, const QString &target, QString *reason)
{
    return syncToDisk(scratch, reason) && putInPlace(scratch, target, reason);
}

bool writeFileReplacing(const QString &path, const QByteArray &bytes, QString *reason)
{
    ScratchFile file(path);
    if (file.isOpen()) {
        file.device()->write(bytes);
        if (file.commit())
            return true;
    }
    if (reason)
        *reason = file.errorString();
    return false;
}

QString cannotWriteMessage(const QString &path, const QString &reason)
{
    return text::translate(QStringLiteral("No se puede escribir el archivo «%1»: %2")).arg(QDir::toNativeSeparators(path), reason);
}

} // namespace parvela::system
