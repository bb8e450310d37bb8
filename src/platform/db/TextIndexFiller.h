#pragma once

#include "platform/db/ConnectionSpec.h"
#include "platform/db/TextIndexFill.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace parvela::db {

// Brings a text index to complete on a thread of its own, over a connection of its own to the
// database, in transactions of a few milliseconds with a pause after each as long as the
// transaction took. The program's own writes to the file go first: a write that finds the file
// locked by a step breaks the step off (its transaction rolls back whole) and the fill does it
// again after a pause. Stopping
// (or destroying it) ends the work after the transaction under way; what was done stays, and
// the next filler goes on from there.
class TextIndexFiller {
public:
    // report is called on the worker's thread after each step with the progress and whether
    // the work has ended (the index is complete, or an error stopped it: logged, left for later).
    using Report = std::function<void(const TextIndexProgress &progress, bool ended)>;

    TextIndexFiller(const ConnectionSpec &spec, TextIndexSource source, Report report);
    ~TextIndexFiller();

    TextIndexFiller(const TextIndexFiller &) = delete;
    TextIndexFiller &operator=(const TextIndexFiller &) = delete;

    // Stops after the transaction under way and waits for it.
    void stop();

private:
    void run();
    void work();
    // Sleeps that long unless stopped meanwhile; false when stopped.
    bool pause(std::chrono::microseconds length);

    ConnectionSpec m_spec;
    TextIndexSource m_source;
    Report m_report;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace parvela::db
