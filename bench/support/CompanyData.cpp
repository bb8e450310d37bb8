/*
 * Generates the benchmark company deterministically and caches it beside the binary. forEachEntry
 * draws every journal entry from a seeded generator. insertCatalogues supplies the catalogue rows
 * through a callback, so the SQLite and MariaDB loaders share them, and the name functions turn
 * numbers into keys and texts. sqliteCompanyFile builds the base file once per entry count;
 * sqliteCurrentCompanyFile copies it, upgrades it and fills the journal's text index;
 * loadMariaDbCompany loads the same data into a server. Cached files are reused by name alone, so
 * a change to the generator shows only once they are removed.
 */
#include "support/CompanyData.h"

#include "ledgers/search/TextIndex.h"
#include "platform/db/Database.h"
#include "platform/db/TransactionGuard.h"
#include "shell/DatabaseMaintenance.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <random>
#include <stdexcept>

namespace parvela::bench {

namespace {

const char *const ShopWords[] = {"Supermercado", "Farmacia", "Ferretería", "Panadería", "Gasolinera", "Librería",
                                 "Frutería",     "Taller",   "Academia",   "Clínica",   "Restaurante", "Óptica"};
const char *const PlaceWords[] = {"Norte", "Sur", "del Centro", "La Plaza", "San Juan", "El Puerto", "Mayor",
                                  "Nueva", "Los Olivos", "Río"};
const char *const ConceptWords[] = {"Compra", "Nómina", "Recibo luz", "Recibo agua", "Alquiler", "Seguro hogar",
                                    "Gasolina", "Material oficina", "Cuota gimnasio", "Comida", "Teléfono",
                                    "Venta", "Intereses", "Reparación", "Impuestos", "Farmacia", "Ropa", "Libros",
                                    "Viaje", "Regalo"};

// More entries spread over more years, from one year to twenty.
int yearsFor(int entries)
{
    // 10^6 entries give 20 years, 120000 give 2, and anything below 100000 gives 1.
    return std::clamp(entries / 50000, 1, 20);
}

void check(sqlite3 *handle, int rc, const char *what)
{
    // SQLITE_DONE and SQLITE_ROW count as success too, so step results can pass through the same
    // check. Any other code throws with what and SQLite's message.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(handle));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Throws rather than returning empty data, so a missing schema file stops the build instead of
    // producing an empty database.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// The catalogue rows every back end gets, as SQL with bound values.
void insertCatalogues(const std::function<void(const char *, const QVariantList &)> &exec)
{
    // Values are passed as QVariants holding ints, doubles or strings, and each back end's
    // callback binds them by that type.
    for (int a = 0; a < CompanyData::Accounts; ++a)
        exec("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES (?, ?)",
             {QString::fromUtf8(CompanyData::accountKey(a)), QStringLiteral("Cuenta %1").arg(a)});
    for (int c = 1; c <= CompanyData::Concepts; ++c)
        exec("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto, Detalle) VALUES (?, ?, ?, ?)",
             {c, CompanyData::conceptIsIncome(c) ? "+" : "-", QString::fromUtf8(CompanyData::conceptName(c)),
              QString::fromUtf8(CompanyData::conceptDetail(c))});
    for (int t = 1; t <= CompanyData::ThirdParties; ++t) {
        const int conceptId = CompanyData::conceptOfThirdParty(t);
        // The phone is 9 followed by t * 7919 modulo 10^8, padded to eight digits; t = 1 gives
        // 900007919.
        exec("INSERT INTO REMITENTES (ID_REMITENTES, Nombre, Ciudad, Telefono, ID_CONCEPTOS, ID_CONCEPTOS_BASE, "
             "CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {QString::fromUtf8(CompanyData::thirdPartyKey(t)), QString::fromUtf8(CompanyData::thirdPartyName(t)),
              QString::fromUtf8(PlaceWords[t % 10]), QStringLiteral("9%1").arg(t * 7919 % 100000000, 8, 10, QLatin1Char('0')),
              conceptId, CompanyData::conceptIsIncome(conceptId) ? "+" : "-", QString::fromUtf8(CompanyData::conceptName(conceptId)),
              QString::fromUtf8(CompanyData::conceptDetail(conceptId)), QString::fromUtf8(CompanyData::accountOfThirdParty(t))});
    }
    // Periodicity cycles by p % 5, so p = 1 is Mensual and p = 5 is Semanal.
    const char *const periods[] = {"Semanal", "Mensual", "Trimestral", "Anual", "Una vez"};
    for (int p = 1; p <= CompanyData::PeriodicEntries; ++p) {
        const int conceptId = CompanyData::conceptOfThirdParty(p);
        exec("INSERT INTO DIARIO_PROGRAMADO (ID_DIARIO, Fecha, Importe, ID_REMITENTES, REMITENTESNombre, ID_CONCEPTOS, "
             "ID_CONCEPTOS_BASE, CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS, Periodicidad, FechaInicio) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {QStringLiteral("%1").arg(p, 6, 10, QLatin1Char('0')), QStringLiteral("2026-01-%1 00:00:00").arg(p, 2, 10, QLatin1Char('0')),
              -10.0 * p, QString::fromUtf8(CompanyData::thirdPartyKey(p)), QString::fromUtf8(CompanyData::thirdPartyName(p)),
              conceptId, CompanyData::conceptIsIncome(conceptId) ? "+" : "-", QString::fromUtf8(CompanyData::conceptName(conceptId)),
              QString::fromUtf8(CompanyData::conceptDetail(conceptId)), QString::fromUtf8(CompanyData::accountOfThirdParty(p)),
              periods[p % 5], QStringLiteral("2025-01-%1 00:00:00").arg(p, 2, 10, QLatin1Char('0'))});
    }
}

} // namespace

QByteArray CompanyData::thirdPartyKey(int n)
{
    // Six digits, zero-padded: 42 becomes 000042.
    return QByteArray::number(n).rightJustified(6, '0');
}

QByteArray CompanyData::thirdPartyName(int n)
{
    // n = 30 picks ShopWords[6] and PlaceWords[2], giving Frutería del Centro 30.
    return QByteArray(ShopWords[n % 12]) + ' ' + PlaceWords[(n / 12) % 10] + ' ' + QByteArray::number(n);
}

QByteArray CompanyData::conceptName(int n)
{
    // n = 23 picks ConceptWords[3], giving Recibo agua 23.
    return QByteArray(ConceptWords[n % 20]) + ' ' + QByteArray::number(n);
}

QByteArray CompanyData::conceptDetail(int n)
{
    return "Detalle habitual de " + conceptName(n);
}

QByteArray CompanyData::accountKey(int n)
{
    static const char *const names[] = {"Caja", "Banco Norte", "Banco Sur", "Tarjeta", "Ahorro", "Inversión",
                                        "Hipoteca", "Préstamo", "Nómina", "Gastos casa", "Vacaciones", "Otros"};
    // The index wraps by Accounts, so account keys repeat in cycles of Accounts.
    return names[n % Accounts];
}

void CompanyData::forEachEntry(const std::function<void(const JournalEntry &)> &visit) const
{
    // The seed depends on the entry count, so each size is its own fixed data set and a rerun
    // reproduces it exactly.
    std::mt19937 random(20240229u + uint32_t(m_entries));
    const QDate first(2026 - yearsFor(m_entries), 1, 1);
    const qint64 days = first.daysTo(QDate(2026, 1, 1));
    JournalEntry entry;
    QDate day;
    int sequence = 0;
    for (int i = 0; i < m_entries; ++i) {
        // Spreads entries evenly over the span. The product is taken in 64 bits because, with 10^6
        // entries over about 7305 days, i * days reaches about 7.3 * 10^9, past the range of int.
        const QDate date = first.addDays(qint64(i) * days / m_entries);
        // Dates never decrease, so the sequence counts entries within one day and restarts at 1 on
        // each new day. With 10^6 entries over about 7305 days, some 137 entries share a day.
        sequence = date == day ? sequence + 1 : 1;
        day = date;
        // The id is the date as yyMMdd followed by the day's sequence, padded to four digits.
        entry.id = date.toString(QStringLiteral("yyMMdd")).toLatin1() + QByteArray::number(sequence).rightJustified(4, '0');
        entry.date = date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 00:00:00";
        // Each entry takes four draws in a fixed order: third party, cents, ticked and the ref
        // suffix. Reordering them changes every later entry.
        entry.thirdParty = 1 + int(random() % ThirdParties);
        entry.conceptId = conceptOfThirdParty(entry.thirdParty);
        entry.income = conceptIsIncome(entry.conceptId);
        // Cents run from 100 to 200099, so amounts lie between 1.00 and 2000.99, signed by whether
        // the concept is income.
        const double cents = double(100 + random() % 200000);
        entry.amount = (entry.income ? cents : -cents) / 100.0;
        // About one entry in five is ticked, and about one in ten gets a ref suffix.
        entry.ticked = random() % 5 == 0;
        entry.detail = conceptDetail(entry.conceptId);
        if (random() % 10 == 0)
            entry.detail += " ref. " + QByteArray::number(i);
        visit(entry);
    }
}

QString CompanyData::sourceDir()
{
    // make bench runs from the top of the source tree and says so.
    const QString fromEnv = qEnvironmentVariable("PARVELA_SOURCE_DIR");
    // Falls back to the working directory when the variable is unset or empty.
    return fromEnv.isEmpty() ? QDir::currentPath() : fromEnv;
}

QString CompanyData::schemaPath(db::Engine engine)
{
    const QString dialect = engine == db::Engine::MariaDb ? QStringLiteral("mariadb") : QStringLiteral("sqlite");
    // MariaDb gives the mariadb.sql script under data/schema; every other engine gets the sqlite
    // script.
    return sourceDir() + QStringLiteral("/data/schema/") + dialect + QStringLiteral(".sql");
}

QString benchCacheDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-cache");
    // The folder is created first because canonicalPath returns an empty string for a path that
    // does not exist.
    QDir().mkpath(dir);
    return QDir(dir).canonicalPath();
}

QString sqliteCompanyFile(int entries)
{
    const QString path = benchCacheDir() + QStringLiteral("/company-%1.mdb").arg(entries);
    if (QFileInfo::exists(path))
        return path;
    // The file is built under a .part name and renamed only at the end, so an interrupted build
    // never leaves a file that the exists check above would accept. Any stale partial is removed
    // first.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    sqlite3 *handle = nullptr;
    check(handle, sqlite3_open(partial.toUtf8().constData(), &handle), "open");
    const auto exec = [handle](const char *sql) { check(handle, sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), sql); };
    // No rollback journal and no syncing: a failed build is thrown away, so durability is not
    // needed while loading.
    exec("PRAGMA journal_mode=OFF");
    exec("PRAGMA synchronous=OFF");
    check(handle, sqlite3_exec(handle, readFile(CompanyData::schemaPath(db::Engine::Sqlite)).constData(), nullptr, nullptr, nullptr),
          "schema");
    // All catalogue and journal inserts run in this one transaction.
    exec("BEGIN");
    insertCatalogues([handle](const char *sql, const QVariantList &values) {
        sqlite3_stmt *statement = nullptr;
        check(handle, sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr), sql);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            // Text is bound with SQLITE_TRANSIENT because the UTF-8 array from toUtf8 is a
            // temporary that dies at the end of the statement, so SQLite must copy it. The + and -
            // signs arrive as strings and take the text branch.
            if (v.typeId() == QMetaType::Int)
                sqlite3_bind_int64(statement, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(statement, i + 1, v.toDouble());
            else
                sqlite3_bind_text(statement, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        check(handle, sqlite3_step(statement), sql);
        sqlite3_finalize(statement);
    });
    // One prepared insert is reused for every entry and reset after each step.
    sqlite3_stmt *insert = nullptr;
    check(handle,
          sqlite3_prepare_v2(handle,
                             "INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, Punteado, ID_REMITENTES, REMITENTESNombre, "
                             "ID_CONCEPTOS, ID_CONCEPTOS_BASE, CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             -1, &insert, nullptr),
          "prepare");
    CompanyData(entries).forEachEntry([&](const JournalEntry &e) {
        // These arrays and the entry's fields stay alive until the lambda returns, which is after
        // the step, as SQLITE_STATIC binding requires.
        const QByteArray party = CompanyData::thirdPartyKey(e.thirdParty);
        const QByteArray name = CompanyData::thirdPartyName(e.thirdParty);
        const QByteArray conceptId = CompanyData::conceptName(e.conceptId);
        const QByteArray account = CompanyData::accountOfThirdParty(e.thirdParty);
        sqlite3_bind_text(insert, 1, e.id.constData(), int(e.id.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, e.date.constData(), int(e.date.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, e.amount);
        // Unticked entries store NULL in Punteado and ticked ones X. All eleven parameters are
        // bound for every row, so no value from the previous row carries over, even though reset
        // keeps bindings.
        if (e.ticked)
            sqlite3_bind_text(insert, 4, "X", 1, SQLITE_STATIC);
        else
            sqlite3_bind_null(insert, 4);
        sqlite3_bind_text(insert, 5, party.constData(), int(party.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 7, e.conceptId);
        sqlite3_bind_text(insert, 8, e.income ? "+" : "-", 1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 9, conceptId.constData(), int(conceptId.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 10, e.detail.constData(), int(e.detail.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 11, account.constData(), int(account.size()), SQLITE_STATIC);
        check(handle, sqlite3_step(insert), "insert");
        sqlite3_reset(insert);
    });
    sqlite3_finalize(insert);
    exec("COMMIT");
    // ANALYZE stores table and index statistics for the query planner, so later queries on copies
    // of this file are planned against the full data.
    exec("ANALYZE");
    sqlite3_close(handle);
    // Only after this rename does the exists check at the top accept the file.
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot keep the generated company file");
    return path;
}

namespace {

QString journalTsv(int entries)
{
    // Holds the same journal as the SQLite file, one tab-separated line per entry for LOAD DATA,
    // cached by entry count in the same way.
    const QString path = benchCacheDir() + QStringLiteral("/company-%1.tsv").arg(entries);
    if (QFileInfo::exists(path))
        return path;
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the journal file");
    QByteArray line;
    CompanyData(entries).forEachEntry([&](const JournalEntry &e) {
        // LOAD DATA reads \N as NULL, which matches the NULL Punteado in the SQLite file. Amounts
        // carry two decimals.
        line = e.id + '\t' + e.date + '\t' + QByteArray::number(e.amount, 'f', 2) + '\t' + (e.ticked ? "X" : "\\N") + '\t'
               + CompanyData::thirdPartyKey(e.thirdParty) + '\t' + CompanyData::thirdPartyName(e.thirdParty) + '\t'
               + QByteArray::number(e.conceptId) + '\t' + (e.income ? "+" : "-") + '\t' + CompanyData::conceptName(e.conceptId)
               + '\t' + e.detail + '\t' + CompanyData::accountOfThirdParty(e.thirdParty) + '\n';
        file.write(line);
    });
    file.close();
    // Renamed into place only after closing, so a half-written file is never taken as finished.
    QFile::rename(file.fileName(), path);
    return path;
}

} // namespace

// Schema and catalogues go through the database connection, while the journal goes through the
// mariadb client, which sends the TSV from this machine.
void loadMariaDbCompany(const db::ConnectionSpec &spec, int entries)
{
    auto database = db::Database::open(spec);
    database->executeScript(QString::fromUtf8(readFile(CompanyData::schemaPath(db::Engine::MariaDb))));
    {
        // The catalogue inserts run inside one transaction, committed by the guard.
        db::TransactionGuard guard(*database);
        insertCatalogues([&](const char *sql, const QVariantList &values) { database->execute(QString::fromUtf8(sql), values); });
        guard.commit();
    }
    const QString tsv = journalTsv(entries);
    QProcess client;
    // --no-defaults ignores option files, and --local-infile=1 lets the client send the local file
    // that LOAD DATA LOCAL INFILE names. The password follows -p with no space, as the client
    // expects.
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--local-infile=1"), QStringLiteral("-h"), spec.host,
                  QStringLiteral("-P"), QString::number(spec.port), QStringLiteral("-u"), spec.user,
                  QStringLiteral("-p") + spec.password, spec.database, QStringLiteral("-e"),
                  QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE DIARIO CHARACTER SET utf8mb4 "
                                 "(ID_DIARIO, Fecha, Importe, Punteado, ID_REMITENTES, REMITENTESNombre, ID_CONCEPTOS, "
                                 "ID_CONCEPTOS_BASE, CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS)")
                      .arg(tsv)});
    // Waits up to 600000 ms, which is ten minutes. A timeout or a nonzero exit throws with the
    // client's error output.
    if (!client.waitForFinished(600000) || client.exitCode() != 0)
        throw std::runtime_error("loading the journal into MariaDB failed: " + client.readAllStandardError().toStdString());
}

QString deliveredDataFolder()
{
    const QString named = qEnvironmentVariable("PARVELA_DATA_DIR");
    // With PARVELA_DATA_DIR unset or empty, the folder is datafolder, one level up from the
    // binary's directory.
    return named.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../datafolder") : named;
}

QString sqliteCurrentCompanyFile(int entries)
{
    // The upgraded file is cached apart from the base file, so both stay available.
    const QString path = benchCacheDir() + QStringLiteral("/company-%1-current.mdb").arg(entries);
    if (!QFileInfo::exists(path)) {
        const QString partial = path + QStringLiteral(".part");
        QFile::remove(partial);
        // Copied under a .part name and renamed, so an interrupted copy is never taken as the
        // current file. Write permission is set because the upgrade below writes to the file.
        QFile::copy(sqliteCompanyFile(entries), partial);
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
        QFile::rename(partial, path);
    }
    // A no-op once the cached file is current; a newer script runs on it here.
    const auto database = db::Database::open(db::ConnectionSpec::sqliteFile(path));
    ApplyUpgradeScripts(*database, QDir(deliveredDataFolder()).filePath(QStringLiteral("Version.mdb")));
    // The journal's index complete, as the program leaves it after its first start.
    const db::TextIndexSource journalIndex = TextIndex::forTable(QStringLiteral("DIARIO")).source();
    // Advances the index in batches until its state is no longer Filling; an already complete
    // index leaves the loop at once.
    for (auto state = db::textIndexState(*database, journalIndex.index); state == db::TextIndexState::Filling;)
        state = db::advanceTextIndex(*database, journalIndex, 200000, 100000).state;
    // Folds the write-ahead log into the main file and truncates it, so copying only the .mdb
    // file, as CompanyCopy does, carries every change.
    database->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return path;
}

} // namespace parvela::bench
