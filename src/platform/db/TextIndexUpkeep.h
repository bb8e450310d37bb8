#pragma once

#include "platform/db/ConnectionSpec.h"
#include "platform/db/TextIndexFill.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace parvela::db {

class Database;
class UpkeepConnection;

// Keeps a SQLite text index on a thread of its own, over a connection of its own to the database:
// brings it to complete when it is still being filled, then merges the pieces the program's saves
// add to it, as long as it lives. It works in transactions of a few milliseconds with a pause after
// each as long as the transaction took, and waits for the file to change when there is nothing to
// merge. The program's own writes to the file go first: a write that finds the file locked by a
// step breaks the step off (its transaction rolls back whole) and the work goes on after a pause.
// Stopping (or destroying it) ends the work after the transaction under way; what was done stays,
// and the next upkeep goes on from there.
class TextIndexUpkeep {
public:
    // report is called on the worker's thread after each step of the fill with the progress and
    // whether the fill has ended (the index is complete, or an error stopped the work: logged, left
    // for later). After the fill has ended it is not called again.
    using Report = std::function<void(const TextIndexProgress &progress, bool ended)>;

    TextIndexUpkeep(const ConnectionSpec &spec, TextIndexSource source, Report report);
    ~TextIndexUpkeep();

    TextIndexUpkeep(const TextIndexUpkeep &) = delete;
    TextIndexUpkeep &operator=(const TextIndexUpkeep &) = delete;

    // Stops after the transaction under way and waits for it.
    void stop();

private:
    void run();
    // Brings the index to complete; false when stopped first.
    bool fill(UpkeepConnection &connection);
    // Merges the index's pieces whenever the file has changed, until stopped.
    void keepMerged(UpkeepConnection &connection);
    // Sleeps that long unless stopped meanwhile; false when stopped.
    bool pause(std::chrono::microseconds length);

    ConnectionSpec m_spec;
    TextIndexSource m_source;
    Report m_report;
    bool m_filling = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace parvela::db
