#pragma once

#include "vcl/Classes.h"
#include "vcl/Exceptions.h"

#include <QMetaObject>
#include <QString>

class QWidget;

VCL_DECLARE_EXCEPTION(EQuorvelApplication, Exception)
// Delphi's failed Assert.
VCL_DECLARE_EXCEPTION(EAssertionFailed, Exception)

// The framework's application object: what differs between programs built on the
// framework. One instance per process, made from the registered class on first use.
class TQuorvelApplication : public TComponent
{
    Q_OBJECT
public:
    // EQuorvelApplication "Singleton violation for TQuorvelApplication" for a second one.
    Q_INVOKABLE explicit TQuorvelApplication(TComponent* AOwner = nullptr);
    ~TQuorvelApplication() override;

    // A new lower-case GUID with dashes, made at construction.
    QString InstanceID() const { return m_instanceID; }

    virtual QString GetTitle() const;
    virtual QString GetCurrentSiteID() const;
    // The next numeric key text; none in the base.
    virtual QString GetNextID(const QString& ADefaultPrefix);

    // major.minor.release.build of the executable, "0.0.0.0" without a version.
    static QString GetVersion();
    // EAssertionFailed unless the version is 4.12.0.109.
    static void CheckVersion();

private:
    QString m_instanceID;
};

// The intermediate client class; its own site accessor is empty here.
class TQuorvelClientApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelClientApplication(TComponent* AOwner = nullptr);

    virtual QString GetClientCurrentSiteID() const;
};

// A later registration replaces an earlier one. The class needs a Q_INVOKABLE
// constructor taking the owner.
void RegisterQuorvelApplicationClass(const QMetaObject* AClass);
const QMetaObject* QuorvelApplicationClass();
// EQuorvelApplication "No QuorvelApplicationClass registered for Application." when no
// class is registered.
TQuorvelApplication* QuorvelApplication();
// The singleton as one of its classes; EInvalidCast when it is of another class.
template <class T>
T* QuorvelApplicationAs()
{
    T* application = qobject_cast<T*>(QuorvelApplication());
    if (!application)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return application;
}
TQuorvelClientApplication* QuorvelClientApplication();
// Frees the singleton (unit shutdown); the next QuorvelApplication makes a new one.
void FreeQuorvelApplication();

// The user's documents folder; Exception "Could not get Personal folder." when there is none.
QString GetPersonalFolder();
// The four parts of the executable's version, all 0 without one.
void GetExeVersionParts(int& AMajor, int& AMinor, int& ARelease, int& ABuild);
// Brings a window to the front.
void SwitchToWindow(QWidget* AWindow, bool AAltTab);
