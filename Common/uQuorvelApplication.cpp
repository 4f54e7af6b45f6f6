/*
 * Holds the process-wide application object and creates it from a registered class. A program
 * registers its class first; QuorvelApplication then builds the object through Qt's meta-object
 * system on first use, and the constructor itself records it in g_application. The base accessors
 * return empty texts for subclasses to override. The version, folder and window functions work
 * without that object.
 */
#include "Common/uQuorvelApplication.h"

#include "Common/qmUtils.h"
#include "Common/qmVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QMetaObject* g_applicationClass = nullptr;
TQuorvelApplication* g_application = nullptr;

// Runs before the base constructor, so that code reached from a constructor already finds
// the instance it belongs to.
TComponent* ClaimSingleton(TQuorvelApplication* self, TComponent* owner)
{
    if (g_application)
        throw EQuorvelApplication(QStringLiteral("Singleton violation for TQuorvelApplication"));
    // Only the address may be kept here, since the object behind self is not constructed yet.
    g_application = self;
    return owner;
}

} // namespace

// The try block spans the initializers because a failure can come from the claim, the base class
// or the GUID, none of which a try inside the body would catch.
TQuorvelApplication::TQuorvelApplication(TComponent* AOwner)
try : TComponent(ClaimSingleton(this, AOwner)), m_instanceID(CreateGUIDString(false, true)) {
} catch (...) {
    // Withdraws the claim if a later step failed. After a singleton violation the pointer refers
    // to the first instance, so the test leaves that one registered.
    if (g_application == this)
        g_application = nullptr;
    throw;
}

TQuorvelApplication::~TQuorvelApplication()
{
    if (g_application == this)
        g_application = nullptr;
}

QString TQuorvelApplication::GetTitle() const
{
    return QString();
}

QString TQuorvelApplication::GetCurrentSiteID() const
{
    return QString();
}

QString TQuorvelApplication::GetNextID(const QString&)
{
    return QString();
}

QString TQuorvelApplication::GetVersion()
{
    int major, minor, release, build;
    GetExeVersionParts(major, minor, release, build);
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

void TQuorvelApplication::CheckVersion()
{
    // Compared as numbers: 4.12.0.1 and 4.12.0.10 are other versions, not parts of it.
    if (TVersionNumber::Parse(GetVersion()) != TVersionNumber(4, 12, 0, 109))
        throw EAssertionFailed(QStringLiteral("Please ensure that your Project Options Version number is 4.12.0.109"));
}

TQuorvelClientApplication::TQuorvelClientApplication(TComponent* AOwner) : TQuorvelApplication(AOwner) {}

QString TQuorvelClientApplication::GetClientCurrentSiteID() const
{
    return QString();
}

void RegisterQuorvelApplicationClass(const QMetaObject* AClass)
{
    g_applicationClass = AClass;
}

const QMetaObject* QuorvelApplicationClass()
{
    return g_applicationClass;
}

TQuorvelApplication* QuorvelApplication()
{
    if (g_application)
        return g_application;
    if (!g_applicationClass)
        throw EQuorvelApplication(QStringLiteral("No QuorvelApplicationClass registered for Application."));
    // The result is not stored here because the constructor has already done so. A class without a
    // matching invokable constructor yields null, which ends in the cast error below.
    QObject* created = g_applicationClass->newInstance(Q_ARG(TComponent*, nullptr));
    auto* application = qobject_cast<TQuorvelApplication*>(created);
    if (!application) {
        delete created;
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    return application;
}

TQuorvelClientApplication* QuorvelClientApplication()
{
    return QuorvelApplicationAs<TQuorvelClientApplication>();
}

void FreeQuorvelApplication()
{
    // The registered class is kept, which is what lets the next QuorvelApplication build a fresh
    // object.
    delete g_application;
    g_application = nullptr;
}

QString GetPersonalFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Could not get Personal folder."));
    // A new account need not have one yet, and the user's settings are written there.
    QDir().mkpath(folder);
    return folder;
}

void GetExeVersionParts(int& AMajor, int& AMinor, int& ARelease, int& ABuild)
{
    // Zeroing first and assigning only at the end makes the result all or nothing: "4.12.x.109"
    // gives four zeros, not 4 and 12 followed by zeros.
    AMajor = AMinor = ARelease = ABuild = 0;
    // The executable states its version at start-up (QCoreApplication::applicationVersion).
    const QStringList parts = QCoreApplication::applicationVersion().split(u'.');
    // "4.12.0" has three parts and an empty version splits into one, so both leave the zeros in
    // place.
    if (parts.size() != 4)
        return;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        // Each part must fit in 16 bits: 65535 is accepted, 65536 rejects the whole version.
        if (!ok || values[i] < 0 || values[i] > 0xFFFF)
            return;
    }
    AMajor = values[0];
    AMinor = values[1];
    ARelease = values[2];
    ABuild = values[3];
}

void SwitchToWindow(QWidget* AWindow, bool)
{
    if (!AWindow)
        return;
    // Shown first, as a hidden window cannot become active; raise then changes the stacking order
    // and activateWindow asks for the focus.
    AWindow->show();
    AWindow->raise();
    AWindow->activateWindow();
}
