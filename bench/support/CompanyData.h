#pragma once

#include "platform/db/ConnectionSpec.h"

#include <QString>
#include <functional>

namespace parvela::bench {

// One journal entry of the generated company, its columns as the journal holds them.
struct JournalEntry {
    QByteArray id;            // YYMMDD + a four-digit sequence of the day
    QByteArray date;          // "YYYY-MM-DD 00:00:00"
    double amount = 0;
    bool ticked = false;      // Punteado "X", else null
    int thirdParty = 0;       // 1.., its key is six digits
    int conceptId = 0;          // 1..
    bool income = false;
    QByteArray detail;        // the conceptId's detail, now and then with a reference of its own
};

// A realistic company: a journal of N entries spread over years (more years for more entries,
// up to twenty), a few hundred third parties and usual concepts, a dozen accounts and some
// periodic entries. The same N gives the same rows.
class CompanyData {
public:
    static constexpr int ThirdParties = 300;
    static constexpr int Concepts = 200;
    static constexpr int Accounts = 12;
    static constexpr int PeriodicEntries = 20;

    explicit CompanyData(int entries) : m_entries(entries) {}
    int entries() const { return m_entries; }

    void forEachEntry(const std::function<void(const JournalEntry &)> &visit) const;

    static QByteArray thirdPartyKey(int n);
    static QByteArray thirdPartyName(int n);
    static QByteArray conceptName(int n);
    static QByteArray conceptDetail(int n);
    static QByteArray accountKey(int n);
    static QByteArray accountOfThirdParty(int n) { return accountKey(n % Accounts); }
    static int conceptOfThirdParty(int n) { return 1 + (n * 7) % Concepts; }
    static bool conceptIsIncome(int n) { return n % 9 == 0; }

    // The statements that create the company's tables: data/schema/<dialect>.sql of the source tree.
    static QString schemaPath(db::Engine engine);
    static QString sourceDir();

private:
    int m_entries;
};

// Where generated databases are kept between runs: <bench build dir>/bench-cache.
QString benchCacheDir();

// A SQLite company file with N journal entries, generated once (one transaction, one prepared
// statement) and then taken from the cache. The caller must not write to it: copy it first.
QString sqliteCompanyFile(int entries);

// The data folder as the build delivers it (PARVELA_DATA_DIR, else <bench build dir>/datafolder).
QString deliveredDataFolder();

// The company of sqliteCompanyFile brought to the current schema by the delivered upgrade scripts
// (as the program's start does), kept in the cache too. The caller must not write to it.
QString sqliteCurrentCompanyFile(int entries);

// Fills a MariaDB database (which must exist and be empty) with the company of N entries; the
// journal is loaded from a tab-separated file kept in the cache.
void loadMariaDbCompany(const db::ConnectionSpec &spec, int entries);

} // namespace parvela::bench
