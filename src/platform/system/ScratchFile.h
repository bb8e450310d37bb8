#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace parvela::system {

// Scratch files are named "<target>.~tmp" and six characters: a marker no name a person gives is
// likely to have, so that a clean-up can tell them from the person's own files ("DB.mdb.backup").
inline const QString scratchMarker = QStringLiteral(".~tmp");
// The name QTemporaryFile fills in for a scratch file beside that target.
inline QString scratchTemplate(const QString &target)
{
    return target + scratchMarker + QStringLiteral("XXXXXX");
}

// A file written under a scratch name beside its target, which commit() checks and puts in the
// target's place in one step. Until then, and after any failure (a full disk, a folder that cannot be
// written, the program ending half-way), the target keeps what it held; the scratch file is removed
// unless it was committed.
//
// Write through device(), whose every write goes through whole or is remembered as failed (QSaveFile
// lets a short write on a full disk pass), or let a library that opens files itself write to path().
class ScratchFile {
public:
    explicit ScratchFile(const QString &target);
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // False when the scratch file could not be made (errorString() says why).
    bool isOpen() const { return bool(m_file); }
    QIODevice *device() const;
    QString path() const;
    // Checks that every write went through and the file is on the disk; false, with errorString(),
    // otherwise. Files that must all replace their targets or none are checked before any is committed.
    bool verify();
    // Verifies the file, then moves it over the target, with the target's permissions when it had
    // one. False, with errorString(), otherwise.
    bool commit();
    QString errorString() const { return m_error; }

private:
    class CheckedFile;
    QString m_target;
    std::unique_ptr<CheckedFile> m_file;
    QString m_error;
};

// Puts a finished file written elsewhere under a scratch name in the target's place, as commit()
// does; false with the reason when it cannot be put on disk or moved.
bool moveOver(const QString &scratch, const QString &target, QString *reason);

// Writes the bytes to the file through a scratch file; false with the reason when they could not be.
bool writeFileReplacing(const QString &path, const QByteArray &bytes, QString *reason);

// "No se puede escribir el archivo «path»: reason", in the person's language.
QString cannotWriteMessage(const QString &path, const QString &reason);

} // namespace parvela::system
