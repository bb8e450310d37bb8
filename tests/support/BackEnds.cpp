/*
 * Supplies the database back ends the tests run on and the folders they start from. backEnds lists
 * SQLite always and MariaDB only when PARVELA_TEST_MARIADB is set. addBackEndRows turns that list
 * into QTest rows, and currentBackEnd maps the current row's name back to its entry.
 * ScratchDatabase makes an empty database for one test and, on MariaDB, drops it again in its
 * destructor. copyDeliveredFiles fills a test folder from PARVELA_DATA_DIR.
 */
#include "support/BackEnds.h"

#include "platform/db/ConnectionSpec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include <stdexcept>

namespace parvela::testing {

db::ConnectionSpec mariaDbServerSpec()
{
    const QString server = qEnvironmentVariable("PARVELA_TEST_MARIADB");
    db::ConnectionSpec spec = db::ConnectionSpec::parse(QStringLiteral("MYSQL"), server, QString());
    // An unset variable gives an empty string, and a string that names no host falls back to the
    // local address.
    if (spec.host.isEmpty())
        spec.host = QStringLiteral("127.0.0.1");
    return spec;
}

QList<BackEnd> backEnds()
{
    QList<BackEnd> list{{QStringLiteral("sqlite"), db::Engine::Sqlite}};
    if (!qEnvironmentVariableIsEmpty("PARVELA_TEST_MARIADB"))
        list.append({QStringLiteral("mariadb"), db::Engine::MariaDb});
    return list;
}

void addBackEndRows()
{
    QTest::addColumn<QString>("backEnd");
    for (const BackEnd &backEnd : backEnds())
        QTest::newRow(qPrintable(backEnd.name)) << backEnd.name;
}

BackEnd currentBackEnd()
{
    // Reads the backEnd column of the current data row; a name not in the list throws.
    const QString name = *static_cast<const QString *>(QTest::qData("backEnd", qMetaTypeId<QString>()));
    for (const BackEnd &backEnd : backEnds()) {
        if (backEnd.name == name)
            return backEnd;
    }
    throw std::runtime_error("unknown back end");
}

ScratchDatabase::ScratchDatabase(const BackEnd &backEnd, const QString &tag)
{
    if (backEnd.engine == db::Engine::Sqlite) {
        const QString path = m_dir.filePath(tag + QStringLiteral(".mdb"));
        // An empty file is a valid empty SQLite database.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create the scratch database");
        file.close();
        m_spec = db::ConnectionSpec::sqliteFile(path);
    } else {
        const db::ConnectionSpec server = mariaDbServerSpec();
        m_spec = server;
        // A name unique to this object: "t_", at most 20 characters of the tag, "_" and the first
        // 12 hex digits of a random UUID. For tag "startup" that is "t_startup_" followed by 12
        // hex digits.
        m_spec.database = QStringLiteral("t_%1_%2")
                              .arg(tag.left(20), QUuid::createUuid().toString(QUuid::Id128).left(12));
        auto admin = db::Database::open(server);
        admin->execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                           .arg(m_spec.database));
    }
    m_database = db::Database::open(m_spec);
}

ScratchDatabase::~ScratchDatabase()
{
    // The test's own connection is closed before the database is dropped.
    m_database.reset();
    if (m_spec.engine == db::Engine::MariaDb) {
        // Errors are swallowed, so a server that cannot be reached leaves the database behind and
        // the destructor does not throw.
        try {
            auto admin = db::Database::open(mariaDbServerSpec());
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_spec.database));
        } catch (...) {
        }
    }
}

std::unique_ptr<db::Database> ScratchDatabase::openAnother() const
{
    return db::Database::open(m_spec);
}

QString sourceDir()
{
    return qEnvironmentVariable("PARVELA_SOURCE_DIR");
}

QString dataFolder()
{
    return qEnvironmentVariable("PARVELA_DATA_DIR");
}

bool copyDeliveredFiles(const QString &folder)
{
    static const QRegularExpression workingFile(QStringLiteral("-(wal|shm|journal)$"));
    const QDir source(dataFolder());
    bool copied = true;
    for (const QString &name : source.entryList(QDir::Files)) {
        if (!workingFile.match(name).hasMatch())
            copied = QFile::copy(source.filePath(name), QDir(folder).filePath(name)) && copied;
    }
    return copied;
}

} // namespace parvela::testing
