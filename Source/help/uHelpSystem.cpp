/*
 * Turns a screen's component name into a help page address and opens it in the browser, and also
 * opens the two addresses set in the general configuration. A single instance is created on demand
 * under a mutex, which guards just its creation and deletion. The instance keeps the base address
 * and the help table after their first read, so later lookups need neither configuration nor
 * server. ShowHelp relies on HelpAddress, which fetches the base address before it searches the
 * table.
 */
#include "uHelpSystem.h"

#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uWEX.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QMutex>

namespace {
QMutex HelpLock;
THelpSystem* HelpInstance = nullptr;
} // namespace

THelpSystem* HelpSystem()
{
    QMutexLocker lock(&HelpLock);
    if (!HelpInstance)
        HelpInstance = new THelpSystem();
    return HelpInstance;
}

void FreeHelpSystem()
{
    QMutexLocker lock(&HelpLock);
    delete HelpInstance;
    HelpInstance = nullptr;
}

namespace {

void OpenAddress(const QString& AAddress, const QString& AKey, const QString& AWhat)
{
    if (AAddress.trimmed().isEmpty())
        throw EQVException(QStringLiteral("No address is set for the %1 (setting %2).").arg(AWhat, AKey));
    TWEXBrowser::Open(AAddress.trimmed());
}

} // namespace

void THelpSystem::OpenWebsite()
{
    OpenAddress(QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralWebsiteAddress(),
                QStringLiteral("GENERAL_WEBSITE_ADDRESS"), QStringLiteral("website"));
}

void THelpSystem::OpenUpdates()
{
    OpenAddress(QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralUpdatesAddress(),
                QStringLiteral("GENERAL_UPDATES_ADDRESS"), QStringLiteral("updates page"));
}

THelpSystem::THelpSystem() = default;
// Defined here because the unique_ptr member needs TMWClientQuery as a complete type to delete it,
// and the header only forward-declares that class.
THelpSystem::~THelpSystem() = default;

QString THelpSystem::BaseAddress()
{
    // A separate flag, not a test on m_base, so that an empty location is also read just once.
    if (!m_baseRead) {
        TGeneralClientConfigGroup* general = QuorvelAppClientConfigManager()->GeneralClientConfigGroup();
        m_base = general->GetHelpRootLocation();
        general->SetHelpRootLocation(m_base);
        m_baseRead = true;
    }
    return m_base;
}

QString THelpSystem::HelpAddress(const QString& AComponentName)
{
    const QString base = BaseAddress();
    if (!m_helpTable) {
        TQuorvelDataLayer* dataLayer = QuorvelDataLayer();
        std::unique_ptr<TMWClientQuery> query(dataLayer->CreateRawQuery(true));
        dataLayer->SetSQL(query.get(), QStringLiteral("select * from help_system"));
        dataLayer->OpenQuery(query.get(), {}, true, rlkTenThousand);
        // Kept only after the query has opened: an exception from OpenQuery leaves m_helpTable
        // null, and the next call tries again.
        m_helpTable = std::move(query);
    }
    // The first row whose name matches exactly, case included, wins: base "B" and address "p7"
    // give "B?p7". An unknown component gets the bare base address.
    for (m_helpTable->First(); !m_helpTable->Eof(); m_helpTable->Next())
        if (m_helpTable->FieldByName(QStringLiteral("component_name"))->AsString() == AComponentName)
            return base + u'?' + m_helpTable->FieldByName(QStringLiteral("address"))->AsString();
    return base;
}

void THelpSystem::ShowHelp(const QString& AComponentName)
{
    TWEXBrowser::Open(HelpAddress(AComponentName));
}
