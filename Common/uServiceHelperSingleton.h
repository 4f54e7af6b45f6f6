#pragma once

#include <QString>

// The process-wide instance of a service helper class T: made with no owner on first use,
// freed by FreeInstance. A second instance raises E "Singleton violation for <class>".
// T's constructor calls Claim and its destructor Release.
template <class T, class E>
class TServiceHelperSingleton
{
public:
    static T* GetInstance() { return s_instance ? s_instance : new T(); }
    static void FreeInstance() { delete s_instance; }

protected:
    static void Claim(T* AHelper)
    {
        if (s_instance)
            throw E(QStringLiteral("Singleton violation for ") + QString::fromLatin1(T::staticMetaObject.className()));
        s_instance = AHelper;
    }
    static void Release(T* AHelper)
    {
        if (s_instance == AHelper) s_instance = nullptr;
    }

private:
    static inline T* s_instance = nullptr;
};
