#pragma once

#include <exception>
#include <utility>

// Runs its action when the scope ends, on every path: the finally block of the platform.
// Dismissed, it runs nothing: the undo of a step that succeeded.
// On the normal path an exception of the action reaches the caller; while another exception
// unwinds, that first exception is the one the caller sees and the action's own is dropped.
template <class F>
class TScopeExit
{
public:
    explicit TScopeExit(F AAction) : m_action(std::move(AAction)), m_unwinding(std::uncaught_exceptions()) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    void Dismiss() { m_active = false; }
    ~TScopeExit() noexcept(false)
    {
        if (!m_active)
            return;
        if (std::uncaught_exceptions() == m_unwinding) {
            m_action();
            return;
        }
        try {
            m_action();
        } catch (...) {
            // The exception already under way stays the one reported.
        }
    }

private:
    F m_action;
    int m_unwinding;
    bool m_active = true;
};

template <class F>
[[nodiscard]] TScopeExit<F> ScopeExit(F AAction)
{
    return TScopeExit<F>(std::move(AAction));
}
