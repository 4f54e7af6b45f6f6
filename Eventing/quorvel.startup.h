#pragma once

#include "vcl/Interfaces.h"

#include <QList>
#include <QMutex>

// Something the program can start and stop.
class IStartup : public virtual IInterface
{
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

// The registry of startable objects; the process-wide instance is made on first use.
class TStartupManager
{
public:
    struct TEntry
    {
        TIntf<IStartup> Startup;
    };

    static TStartupManager* GetInstance();
    void Register(const TIntf<IStartup>& AStartup);
    // Drops every entry, from the front of the list.
    void Clear();
    int Count() const;
    TIntf<IStartup> Item(int AIndex) const;

private:
    mutable QMutex m_mutex;
    QList<TEntry*> m_entries;
};
