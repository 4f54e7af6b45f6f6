#pragma once

#include "Common/qmComponentManager.h"
#include "vcl/StringList.h"

#include <exception>

// Collects the error descriptions of one component. The class is pluggable: one class is
// registered per program and every controller is made from it.
class TqmErrorController
{
public:
    // The name is accepted and not kept.
    explicit TqmErrorController(const QString& AName);
    virtual ~TqmErrorController();

    virtual void ReportErrors(const QString& AText, bool AFlag) = 0;

    // Appends the message, followed, when E is given, by
    // ": With Exception '<class>' having message: <message>".
    void AddError(const QString& AMessage, const std::exception* E);

    TStringList& Errors() { return m_errors; }
    const TStringList& Errors() const { return m_errors; }

private:
    TStringList m_errors;
};

// The class reference of a controller class: its constructor by name.
using TqmErrorControllerClass = TqmErrorController* (*)(const QString& AName);

template <class T>
TqmErrorController* ErrorControllerClassOf(const QString& AName)
{
    return new T(AName);
}

class TqmErrorControllerManager : public TQmComponentManager
{
    Q_OBJECT
public:
    explicit TqmErrorControllerManager(TComponent* AOwner = nullptr);

    static TqmErrorControllerManager* GetInstance();

    // EErrorControllerManager "ErrorControllerClass already registered." for a second one.
    void RegisterErrorControllerClass(TqmErrorControllerClass AClass);
    TqmErrorControllerClass ErrorControllerClass() const { return m_errorControllerClass; }
    // A new controller of the registered class, owned by the caller;
    // EErrorControllerManager "An ErrorControllerClass has not been registered." without one.
    TqmErrorController* CreateErrorController(const QString& AName) const;

protected:
    TqmErrorControllerManager(TComponent* AOwner, const QMetaObject& AClass);

private:
    TqmErrorControllerClass m_errorControllerClass = nullptr;
};
