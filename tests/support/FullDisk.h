#pragma once

#include <csignal>
#include <sys/resource.h>

namespace parvela::testing {

// For the length of a scope every file the process writes stops growing at a few bytes, as on a
// disk that is full: writes past them fail (EFBIG) instead of ending the process.
class DiskFull {
public:
    explicit DiskFull(rlim_t bytes = 64)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

} // namespace parvela::testing
