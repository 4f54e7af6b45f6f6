#include "Common/uSingleton.h"

#include "vcl/StringList.h"

#include <cstdlib>
#include <cxxabi.h>
#include <mutex>

namespace {

// Both made on first use under the guarantees of local statics, so no registration order
// is involved; the list lives to the end of the process with the instances it holds.
std::recursive_mutex& SingletonLock()
{
    static std::recursive_mutex lock;
    return lock;
}

TStringList& Instances()
{
    static TStringList* list = new TStringList();
    return *list;
}

} // namespace

TSingleton::~TSingleton() = default;

QString TSingleton::ClassNameOf(const std::type_info& Type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(Type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : Type.name());
    std::free(demangled);
    return name;
}

TSingleton* TSingleton::GetInstanceByClassName(const QString& AClassName,
                                               const std::function<TSingleton*()>& CreateInstance)
{
    std::lock_guard<std::recursive_mutex> guard(SingletonLock());
    TStringList& instances = Instances();
    const int index = instances.IndexOf(AClassName);
    if (index != -1)
        return static_cast<TSingleton*>(instances.Objects(index));
    TSingleton* instance = CreateInstance();
    instances.AddObject(AClassName, instance);
    return instance;
}
