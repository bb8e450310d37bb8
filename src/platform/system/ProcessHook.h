#pragma once

#include <utility>

namespace parvela::system {

// One replaceable function the whole process shares (an opener, an answerer, a source): the program
// installs its own at start-up or keeps the default, and a test replaces it for a scope. A
// replacement is undone when its Override goes out of scope, also when a failed check leaves the
// test function early, and replacements nest.
template <class Function>
class ProcessHook {
public:
    ProcessHook() = default;
    explicit ProcessHook(Function initial) : m_function(std::move(initial)) {}
    ProcessHook(const ProcessHook &) = delete;
    ProcessHook &operator=(const ProcessHook &) = delete;

    explicit operator bool() const { return bool(m_function); }
    const Function &function() const { return m_function; }
    template <class... Args>
    decltype(auto) operator()(Args &&...args) const
    {
        return m_function(std::forward<Args>(args)...);
    }

    // The program's own, for the rest of the run.
    void install(Function function) { m_function = std::move(function); }

    class [[nodiscard]] Override {
    public:
        Override(ProcessHook &hook, Function function)
            : m_hook(&hook), m_previous(std::exchange(hook.m_function, std::move(function)))
        {
        }
        Override(Override &&other) noexcept
            : m_hook(std::exchange(other.m_hook, nullptr)), m_previous(std::move(other.m_previous))
        {
        }
        Override(const Override &) = delete;
        Override &operator=(const Override &) = delete;
        Override &operator=(Override &&) = delete;
        ~Override()
        {
            if (m_hook)
                m_hook->m_function = std::move(m_previous);
        }

    private:
        ProcessHook *m_hook;
        Function m_previous;
    };

    // Stands in for what is installed until the returned Override goes.
    Override replaceFor(Function function) { return Override(*this, std::move(function)); }

private:
    Function m_function;
};

template <class Function>
using HookOverride = typename ProcessHook<Function>::Override;

} // namespace parvela::system
