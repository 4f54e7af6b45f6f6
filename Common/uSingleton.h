#pragma once

#include <QString>

#include <functional>
#include <typeinfo>

// A light singleton registry keyed by class name. A subclass provides
//     static TMySingleton* CreateInstance();
// which returns a new instance with whatever it owns. Instances live to the end of the
// process.
class TSingleton
{
public:
    virtual ~TSingleton();

    template <class T>
    static T* GetInstance()
    {
        return static_cast<T*>(
            GetInstanceByClassName(ClassNameOf(typeid(T)), []() -> TSingleton* { return T::CreateInstance(); }));
    }

private:
    static QString ClassNameOf(const std::type_info& Type);
    static TSingleton* GetInstanceByClassName(const QString& AClassName,
                                              const std::function<TSingleton*()>& CreateInstance);
};
