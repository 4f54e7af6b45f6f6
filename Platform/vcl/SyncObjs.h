#pragma once

#include <QRecursiveMutex>

// Delphi's TCriticalSection: re-entrant, so the thread that holds it may enter again.
class TCriticalSection
{
public:
    TCriticalSection() = default;
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;

    void Enter();
    void Leave();
    bool TryEnter();
    void Acquire() { Enter(); }
    void Release() { Leave(); }

private:
    QRecursiveMutex m_mutex;
};

// Holds a critical section for the guard's scope.
class TCriticalSectionGuard
{
public:
    explicit TCriticalSectionGuard(TCriticalSection& Section) : m_section(Section) { m_section.Enter(); }
    ~TCriticalSectionGuard() { m_section.Leave(); }
    TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
    TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
    TCriticalSection& m_section;
};
