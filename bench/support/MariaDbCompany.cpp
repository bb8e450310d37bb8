/*
 * Gives the benchmarks one MariaDB database per entry count on the server named by
 * PARVELA_TEST_MARIADB. It builds that database the first time this process asks for that count
 * and returns the same connection after that.
 */
#include "support/MariaDbCompany.h"

#include "platform/db/Database.h"
#include "support/CompanyData.h"

#include <QElapsedTimer>
#include <set>

namespace parvela::bench {

bool hasMariaDbServer()
{
    return !qEnvironmentVariableIsEmpty("PARVELA_TEST_MARIADB");
}

db::ConnectionSpec mariaDbCompany(int entries, double *makingMs)
{
    db::ConnectionSpec server = db::ConnectionSpec::parse(QStringLiteral("MYSQL"), qEnvironmentVariable("PARVELA_TEST_MARIADB"), {});
    // A server spec without a host is taken as the local machine.
    if (server.host.isEmpty())
        server.host = QStringLiteral("127.0.0.1");
    db::ConnectionSpec spec = server;
    spec.database = QStringLiteral("bench_company_%1").arg(entries);
    // Starts empty in each process, so a database left by an earlier run is dropped and loaded
    // again the first time its count is asked for.
    static std::set<int> made;
    if (made.count(entries) == 0) {
        auto admin = db::Database::open(server);
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(spec.database));
        admin->execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(spec.database));
        QElapsedTimer clock;
        clock.start();
        loadMariaDbCompany(spec, entries);
        // Set only when the database was built by this call; otherwise the caller's value stays as
        // it was.
        if (makingMs)
            *makingMs = double(clock.elapsed());
        made.insert(entries);
    }
    return spec;
}

} // namespace parvela::bench
