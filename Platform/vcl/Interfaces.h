#pragma once

#include "vcl/Exceptions.h"

#include <QString>
#include <atomic>
#include <utility>

// Delphi's reference-counted interfaces.
//
// An interface is an abstract class deriving virtually from IInterface:
//     class IVehicleSource : public virtual IInterface { public: virtual int Count() = 0; };
// and an implementation derives from TInterfacedObject and its interfaces:
//     class TVehicleSource : public TInterfacedObject, public IVehicleSource { … };
// References are held in TIntf<T>, which counts them; the object frees itself at its last
// release. The count starts at 0: a new object lives until the first TIntf that held it
// lets go, as a Delphi object assigned to an interface variable does.
class IInterface
{
public:
    virtual int _AddRef() = 0;
    virtual int _Release() = 0;

protected:
    virtual ~IInterface() = default;
};

class TInterfacedObject : public virtual IInterface
{
public:
    TInterfacedObject() = default;
    TInterfacedObject(const TInterfacedObject&) = delete;
    TInterfacedObject& operator=(const TInterfacedObject&) = delete;

    int _AddRef() override { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    int _Release() override
    {
        const int count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    int RefCount() const { return m_refCount.load(std::memory_order_relaxed); }

protected:
    ~TInterfacedObject() override = default;

private:
    std::atomic<int> m_refCount{0};
};

// A counted reference to an interface (or to any class deriving from IInterface).
template <class T>
class TIntf
{
public:
    TIntf() = default;
    TIntf(std::nullptr_t) {}
    TIntf(T* p) : m_p(p) { AddRef(); }
    TIntf(const TIntf& o) : m_p(o.m_p) { AddRef(); }
    TIntf(TIntf&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    // Upcasts: TIntf<IBase> from TIntf<IDerived>.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TIntf(const TIntf<U>& o) : m_p(o.get())
    {
        AddRef();
    }
    ~TIntf() { Release(); }

    TIntf& operator=(const TIntf& o)
    {
        TIntf(o).swap(*this);
        return *this;
    }
    TIntf& operator=(TIntf&& o) noexcept
    {
        TIntf(std::move(o)).swap(*this);
        return *this;
    }
    TIntf& operator=(T* p)
    {
        TIntf(p).swap(*this);
        return *this;
    }
    TIntf& operator=(std::nullptr_t)
    {
        Release();
        m_p = nullptr;
        return *this;
    }

    void swap(TIntf& o) noexcept { std::swap(m_p, o.m_p); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Delphi's "as": EIntfCastError "Interface not supported" when the object lacks U.
    // A nil reference casts to nil.
    template <class U>
    TIntf<U> As() const
    {
        if (!m_p)
            return TIntf<U>();
        U* u = dynamic_cast<U*>(m_p);
        if (!u)
            throw EIntfCastError(QStringLiteral("Interface not supported"));
        return TIntf<U>(u);
    }

    friend bool operator==(const TIntf& a, const TIntf& b) { return a.m_p == b.m_p; }
    friend bool operator==(const TIntf& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    void AddRef()
    {
        if (m_p)
            m_p->_AddRef();
    }
    void Release()
    {
        if (m_p)
            std::exchange(m_p, nullptr)->_Release();
    }

    T* m_p = nullptr;
};

// Delphi's Supports: true, with Intf set, when the object behind Instance implements T.
template <class T, class U>
bool Supports(const TIntf<U>& Instance, TIntf<T>& Intf)
{
    T* t = Instance ? dynamic_cast<T*>(Instance.get()) : nullptr;
    Intf = t;
    return t != nullptr;
}

template <class T, class U>
bool Supports(U* Instance, TIntf<T>& Intf)
{
    T* t = Instance ? dynamic_cast<T*>(Instance) : nullptr;
    Intf = t;
    return t != nullptr;
}

template <class T, class U>
bool Supports(const TIntf<U>& Instance)
{
    return Instance && dynamic_cast<T*>(Instance.get()) != nullptr;
}
