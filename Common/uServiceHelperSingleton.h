#pragma once

#include <QString>

// The process-wide instance of a service helper class T: made with no owner on first use,
// freed by FreeInstance. A second instance raises E "Singleton violation for <class>", the class
// named by T::SingletonName where T gives one (a helper known by an older name).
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
            throw E(QStringLiteral("Singleton violation for ") + ClassName());
        s_instance = AHelper;
    }
    static void Release(T* AHelper)
    {
        if (s_instance == AHelper)
            s_instance = nullptr;
    }

private:
    static QString ClassName()
    {
        if constexpr (requires { T::SingletonName; })
            return QString::fromLatin1(T::SingletonName);
        else
            return QString::fromLatin1(T::staticMetaObject.className());
    }

    static inline T* s_instance = nullptr;
};
