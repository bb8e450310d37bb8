#include "platform/db/TextIndexFill.h"

#include "platform/db/Database.h"
#include "platform/db/SqliteGiveWay.h"
#include "platform/db/TransactionGuard.h"

#include <algorithm>
#include <limits>

namespace parvela::db {

const char *const PendingTextIndexTable = "INDICES_TEXTO_PENDIENTES";

namespace {

bool catalogHolds(const Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                     {table})
               .toInt()
           > 0;
}

QString quoted(const Database &db, const QString &name)
{
    return db.dialect().quoteIdentifier(name);
}

QString pendingTable(const Database &db)
{
    return quoted(db, QString::fromLatin1(PendingTextIndexTable));
}

// The fill point of a listed index (its Desde); nothing when the index is not listed.
std::optional<QVariant> fillPoint(const Database &db, const QString &index)
{
    if (!catalogHolds(db, QString::fromLatin1(PendingTextIndexTable)))
        return std::nullopt;
    QSqlQuery query = db.run(QStringLiteral("SELECT Desde FROM %1 WHERE Indice = ?").arg(pendingTable(db)), {index});
    if (!query.next())
        return std::nullopt;
    return query.value(0);
}

void setFillPoint(const Database &db, const QString &index, const QVariant &from)
{
    db.execute(QStringLiteral("UPDATE %1 SET Desde = ? WHERE Indice = ?").arg(pendingTable(db)), {from, index});
}

// Reads the next rows from `from` on into the index and moves the fill point past them; with no
// row left, the index is complete. The rows read in.
qint64 fillFrom(Database &db, const TextIndexSource &source, qint64 from, int rows)
{
    const QString view = quoted(db, source.view);
    const QString row = quoted(db, source.rowColumn);
    QSqlQuery batch = db.run(QStringLiteral("SELECT count(*), max(%2) FROM (SELECT %2 FROM %1 WHERE %2 >= ? ORDER BY %2 LIMIT ?)")
                                 .arg(view, row),
                             {from, rows});
    batch.next();
    const qint64 count = batch.value(0).toLongLong();
    if (count == 0) {
        markTextIndexComplete(db, source.index);
        return 0;
    }
    const qint64 last = batch.value(1).toLongLong();
    db.execute(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT %3, %2 FROM %4 WHERE %3 BETWEEN ? AND ?")
                   .arg(quoted(db, source.index), quoted(db, source.textColumn), row, view),
               {from, last});
    if (last == std::numeric_limits<qint64>::max())
        markTextIndexComplete(db, source.index);
    else
        setFillPoint(db, source.index, last + 1);
    return count;
}

// The pages one merge command of FTS5 writes at most. FTS5 does not look for an interruption while
// it merges: the command is the piece of work a writer waits for when it breaks a merge off.
constexpr int PagesPerMergeCommand = 8;

// One merge command of up to `pages` pages on a level that holds enough pieces (FTS5's 'merge'
// with a positive count); false when there was nothing to merge (it changed fewer than two rows).
bool mergeCommand(Database &db, const QString &index, int pages)
{
    const QString changes = QStringLiteral("SELECT total_changes()");
    const qint64 before = db.scalar(changes).toLongLong();
    db.execute(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('merge', ?)").arg(quoted(db, index)), {pages});
    return db.scalar(changes).toLongLong() - before >= 2;
}

// Merges up to `pages` pages of pieces, a few pages per command; false when there was nothing to
// merge.
bool mergeSome(Database &db, const QString &index, int pages)
{
    bool merged = false;
    for (int left = pages; left > 0; left -= PagesPerMergeCommand) {
        if (!mergeCommand(db, index, std::min(left, PagesPerMergeCommand)))
            break;
        merged = true;
    }
    return merged;
}

} // namespace

TextIndexState textIndexState(const Database &db, const QString &index)
{
    if (!db.dialect().isSqlite() || !catalogHolds(db, index))
        return TextIndexState::Absent;
    const std::optional<QVariant> point = fillPoint(db, index);
    return point ? TextIndexState::Filling : TextIndexState::Complete;
}

TextIndexStep advanceTextIndex(Database &db, const TextIndexSource &source, int rows, int pages, bool mayMerge)
{
    TransactionGuard transaction(db);
    TextIndexStep step;
    {
        const BreakableWork breakable(db);
        step.state = textIndexState(db, source.index);
        if (step.state != TextIndexState::Filling)
            return step;
        step.merged = mayMerge && mergeSome(db, source.index, pages);
        if (!step.merged)
            step.rows = fillFrom(db, source, fillPoint(db, source.index)->toLongLong(), rows);
    }
    transaction.commit();
    step.state = textIndexState(db, source.index);
    return step;
}

TextIndexProgress textIndexProgress(const Database &db, const TextIndexSource &source)
{
    const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(quoted(db, source.view));
    TextIndexProgress progress;
    progress.total = db.scalar(count).toLongLong();
    const std::optional<QVariant> point = fillPoint(db, source.index);
    if (!point)
        progress.done = progress.total;
    else
        progress.done = db.scalar(count + QStringLiteral(" WHERE %1 < ?").arg(quoted(db, source.rowColumn)),
                                  {point->toLongLong()})
                            .toLongLong();
    return progress;
}

bool mergeTextIndex(Database &db, const QString &index, int pages)
{
    TransactionGuard transaction(db);
    bool merged = false;
    {
        const BreakableWork breakable(db);
        merged = mergeSome(db, index, pages);
    }
    // A merge that found nothing to do leaves nothing worth a commit.
    if (merged)
        transaction.commit();
    else
        transaction.rollback();
    return merged;
}

void markTextIndexComplete(Database &db, const QString &index)
{
    if (!fillPoint(db, index))
        return;
    db.execute(QStringLiteral("DELETE FROM %1 WHERE Indice = ?").arg(pendingTable(db)), {index});
}

} // namespace parvela::db
