#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// What a registry hands back for one registration. Destroying it (or Reset) removes what was
// registered, exactly once; moving it hands that duty on. Discarding it would remove the
// registration at once, so the compiler refuses to let it go unused.
class [[nodiscard]] TRegistration
{
public:
    TRegistration() = default;
    explicit TRegistration(std::function<void()> AUndo) : m_undo(std::move(AUndo)) {}
    TRegistration(TRegistration&& AOther) noexcept : m_undo(std::exchange(AOther.m_undo, nullptr)) {}
    TRegistration& operator=(TRegistration&& AOther) noexcept
    {
        if (this != &AOther) {
            Reset();
            m_undo = std::exchange(AOther.m_undo, nullptr);
        }
        return *this;
    }
    TRegistration(const TRegistration&) = delete;
    TRegistration& operator=(const TRegistration&) = delete;
    ~TRegistration() { Reset(); }

    void Reset()
    {
        if (std::function<void()> undo = std::exchange(m_undo, nullptr))
            undo();
    }
    bool Active() const { return static_cast<bool>(m_undo); }

private:
    std::function<void()> m_undo;
};

// Registrations kept together and removed together, the last made first: what a fixture or
// the composition root holds.
class TRegistrationList
{
public:
    TRegistrationList() = default;
    TRegistrationList(const TRegistrationList&) = delete;
    TRegistrationList& operator=(const TRegistrationList&) = delete;
    ~TRegistrationList() { Clear(); }

    void Add(TRegistration ARegistration) { m_items.push_back(std::move(ARegistration)); }
    // A step run when the list is cleared, in the same reverse order (a helper freed, a hook reset).
    void OnClear(std::function<void()> AStep) { Add(TRegistration(std::move(AStep))); }
    void Clear()
    {
        while (!m_items.empty()) {
            TRegistration last = std::move(m_items.back());
            m_items.pop_back();
            last.Reset();
        }
    }
    std::size_t Count() const { return m_items.size(); }

private:
    std::vector<TRegistration> m_items;
};
