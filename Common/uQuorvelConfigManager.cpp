/*
 * Keeps the process-wide configuration manager and fills it with setting groups and the
 * repositories behind them. A factory is registered first; the first GetInstance call builds the
 * manager through it and runs Setup, and later calls return the same object. Groups are created
 * one by one with failures logged, so a failed group shows up when its accessor is called. The
 * client subclass adds its own groups and a user ini file whose location is read from one of those
 * groups, so groups have to exist before repositories are added.
 */
#include "Common/uQuorvelConfigManager.h"

#include "Common/qmIniFileConfigRepository.h"
#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "Common/VehicleLookup.ConfigGroup.h"
#include "Common/uAllocationChartSettingsConfigGroup.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uCurrencyConfigGroup.h"
#include "Common/uDaySheetConfigGroup.h"
#include "Common/uEmailConfigGroup.h"
#include "Common/uFleetOnDemandEDIConfigGroup.h"
#include "Common/uGeneralCommonClientConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uInterimBillingConfigGroup.h"
#include "Common/uInvoiceConfigGroup.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uKTNTariffConfigGroup.h"
#include "Common/uKbmmwServerClientConfigGroup.h"
#include "Common/uMeasurementsConfigGroup.h"
#include "Common/uMobileConfigGroup.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uPersonalInjuryClaimConfigGroup.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Common/uQuorvelReportServerClientConfigGroup.h"
#include "Common/uQuorvelSitesConfigGroup.h"
#include "Common/uRAConfigGroup.h"
#include "Common/uRetentionPolicyConfigGroup.h"
#include "Common/uRivalConfigGroup.h"
#include "Common/uSharedConfig.h"
#include "Common/uSunAccountsConfigGroup.h"
#include "Common/uTariffConfigGroup.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Common/uVehicleSalesConfigGroup.h"
#include "Common/uWebBookingsConfigGroup.h"
#include "Common/uZDTConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uReportConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Set by the constructor and cleared by the destructor, so it also covers a manager constructed
// directly rather than through GetInstance.
TQuorvelConfigManager* instance = nullptr;
// A function-local static is constructed on first use, so a registration made while another source
// file's statics are initialized still finds a usable factory.
TQuorvelConfigManager::TFactory& RegisteredClass()
{
    static TQuorvelConfigManager::TFactory factory;
    return factory;
}

const QString IniFileName = QStringLiteral("quorvel.ini");

QString WithTrailingSeparator(const QString& AFolder)
{
    // Accepts either separator as already present: "C:\Data\" stays as it is, while "/srv/data"
    // becomes "/srv/data/".
    return AFolder.endsWith(u'/') || AFolder.endsWith(u'\\') ? AFolder : AFolder + u'/';
}

} // namespace

TQuorvelConfigManager::TQuorvelConfigManager(TComponent* AOwner) : TqmConfigManager(AOwner)
{
    // Throwing from the constructor body means this class's destructor does not run for the
    // rejected object, so the existing instance stays in place.
    if (instance)
        throw EQuorvelConfigManagerException(QStringLiteral("Singleton violation for TQuorvelConfigManager"));
    // Set during construction, before Setup runs, so configuration code called from Setup can
    // already reach this manager.
    instance = this;
}

TQuorvelConfigManager::~TQuorvelConfigManager()
{
    if (instance == this)
        instance = nullptr;
}

void TQuorvelConfigManager::RegisterConfigManagerClass(TFactory AClass)
{
    // An empty std::function tests false, so registering an empty factory leaves the slot free for
    // another registration.
    if (RegisteredClass())
        throw EQuorvelConfigManagerException(
            QStringLiteral("A QuorvelConfigManagerClass has already been registered."));
    RegisteredClass() = std::move(AClass);
}

void TQuorvelConfigManager::UnregisterConfigManagerClass()
{
    // Drops the factory only. A manager that already exists stays alive and GetInstance keeps
    // returning it; the missing registration matters once that manager is gone.
    RegisteredClass() = nullptr;
}

TQuorvelConfigManager* TQuorvelConfigManager::GetInstance()
{
    // This check comes before the one for a registration and also serves calls made while Setup is
    // running: they get the manager under construction instead of starting a second one, which the
    // constructor would reject.
    if (instance)
        return instance;
    if (!RegisteredClass())
        throw EQuorvelConfigManagerException(
            QStringLiteral("No QuorvelConfigManagerClass registered for Application."));
    // The first pair of parentheses fetches the stored factory, the second calls it.
    TQuorvelConfigManager* manager = RegisteredClass()();
    // If Setup throws, the guard deletes the manager, whose destructor clears the instance
    // pointer. The next GetInstance call then starts afresh instead of returning a half-built
    // manager.
    auto freeOnFailure = qScopeGuard([manager] { delete manager; });
    // Runs after the constructor has finished, when virtual calls reach the overrides of the
    // registered class; from the base constructor they would not.
    manager->Setup();
    freeOnFailure.dismiss();
    return manager;
}

TQuorvelConfigManager* TQuorvelConfigManager::Instance()
{
    // Reads the pointer without creating anything, so it can also return a manager whose Setup has
    // not finished yet.
    return instance;
}

void TQuorvelConfigManager::TryAdd(const QString& AGroupName, const std::function<void()>& AAdd)
{
    try {
        // When AAdd throws, the assignment inside it is not reached and the group's field stays
        // null, which is what RequireGroup later tests. Exceptions not derived from std::exception
        // are not caught here and would stop the remaining groups.
        AAdd();
    } catch (const std::exception& e) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("TQuorvelConfigManager.InitializeConfigGroups : %1 : %2")
                                               .arg(AGroupName, ExceptionMessage(e)));
    }
}

void TQuorvelConfigManager::GroupMissing(const QString& AGroupName)
{
    // Has to leave by throwing: it is declared noreturn, and RequireGroup goes on to return the
    // pointer right after the call. For the tariff group the message reads "The configuration
    // group TTariffConfigGroup could not be created".
    throw EQuorvelConfigManagerException(
        QStringLiteral("The configuration group %1 could not be created").arg(AGroupName));
}

void TQuorvelConfigManager::InitializeConfigGroups()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    log->Info(QStringLiteral("InitializeConfigGroups"));
    // Each call fills one field. A new group needs a call here as well as a field and an accessor,
    // because a field left null makes the accessor throw.
    TryAddGroup(m_setupTableSettingsGroup);
    TryAddGroup(m_emailConfigGroup);
    TryAddGroup(m_tariffConfigGroup);
    TryAddGroup(m_kTNTariffConfigGroup);
    TryAddGroup(m_daySheetConfigGroup);
    TryAddGroup(m_quorvelReportServerClientConfigGroup);
    TryAddGroup(m_vehicleSalesConfigGroup);
    TryAddGroup(m_sharedConfigGroup);
    TryAddGroup(m_rivalConfigGroup);
    TryAddGroup(m_interimBillingConfigGroup);
    TryAddGroup(m_measurementConfigGroup);
    TryAddGroup(m_webBookingsConfigGroup);
    TryAddGroup(m_clientDetailsSettingsConfigGroup);
    TryAddGroup(m_generalSettingsConfigGroup);
    TryAddGroup(m_reportConfigGroup);
    TryAddGroup(m_currencyConfigGroup);
    TryAddGroup(m_kTNSettingsConfigGroup);
    TryAddGroup(m_paymentSettingsConfigGroup);
    TryAddGroup(m_quorvelSitesConfigGroup);
    TryAddGroup(m_personalInjuryClaimConfigGroup);
    TryAddGroup(m_invoiceConfigGroup);
    TryAddGroup(m_vISSettingsConfigGroup);
    TryAddGroup(m_vehicleLookupConfigGroup);
    TryAddGroup(m_allocationChartSettingsConfigGroup);
    TryAddGroup(m_quorvelNetworkConfigGroup);
    TryAddGroup(m_zDTConfigGroup);
    TryAddGroup(m_sunAccountsConfigGroup);
    TryAddGroup(m_bookingConfigGroup);
    TryAddGroup(m_mobileConfigGroup);
    TryAddGroup(m_fleetOnDemandEDIConfigGroup);
    TryAddGroup(m_rAConfigGroup);
    TryAddGroup(m_retentionPolicyConfigGroup);
    // Logged even when some groups failed, since TryAdd swallows their errors; look for error
    // entries between the two messages.
    log->Info(QStringLiteral("InitializeConfigGroups Done"));
}

void TQuorvelConfigManager::InitializeRepositories()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    // The numbered messages bracket the steps: a log that ends at 1 points to the ini file
    // repository, one that ends at 2 to the database repository. Unlike group creation, a failure
    // here is not caught and passes to the caller.
    log->Info(QStringLiteral("InitializeRepositories 1"));
    // The two parts are joined as they are, so this relies on the company directory ending with a
    // separator.
    AddRepository<TqmIniFileConfigRepository>(QuorvelIniSettings(),
                                              TQuorvelEnvironment::GetCompanyDataDirectory() + IniFileName);
    log->Info(QStringLiteral("InitializeRepositories 2"));
    AddRepository<TQuorvelDBConfigRepository>(QuorvelDBSettings(), QStringLiteral("LoadConfiguration"));
    log->Info(QStringLiteral("InitializeRepositories 3"));
}

// This accessor and the shared ones below go through RequireGroup, so callers get a usable pointer
// or an exception and need no null check. The fields are QPointers, which become null when their
// object is destroyed, so a group deleted later raises the same error as one that was not created.
TEmailConfigGroup* TQuorvelConfigManager::EmailConfigGroup() const
{
    return RequireGroup(m_emailConfigGroup);
}

TTariffConfigGroup* TQuorvelConfigManager::TariffConfigGroup() const
{
    return RequireGroup(m_tariffConfigGroup);
}

TKTNTariffConfigGroup* TQuorvelConfigManager::KTNTariffConfigGroup() const
{
    return RequireGroup(m_kTNTariffConfigGroup);
}

TDaySheetConfigGroup* TQuorvelConfigManager::DaySheetConfigGroup() const
{
    return RequireGroup(m_daySheetConfigGroup);
}

TQuorvelReportServerClientConfigGroup* TQuorvelConfigManager::QuorvelReportServerClientConfigGroup() const
{
    return RequireGroup(m_quorvelReportServerClientConfigGroup);
}

TVehicleSalesConfigGroup* TQuorvelConfigManager::VehicleSalesConfigGroup() const
{
    return RequireGroup(m_vehicleSalesConfigGroup);
}

TSharedConfigGroup* TQuorvelConfigManager::SharedConfigGroup() const
{
    return RequireGroup(m_sharedConfigGroup);
}

TRivalConfigGroup* TQuorvelConfigManager::RivalConfigGroup() const
{
    return RequireGroup(m_rivalConfigGroup);
}

TInterimBillingConfigGroup* TQuorvelConfigManager::InterimBillingConfigGroup() const
{
    return RequireGroup(m_interimBillingConfigGroup);
}

TMeasurementConfigGroup* TQuorvelConfigManager::MeasurementConfigGroup() const
{
    return RequireGroup(m_measurementConfigGroup);
}

TWebBookingsConfigGroup* TQuorvelConfigManager::WebBookingsConfigGroup() const
{
    return RequireGroup(m_webBookingsConfigGroup);
}

TClientDetailsSettingsConfigGroup* TQuorvelConfigManager::ClientDetailsSettingsConfigGroup() const
{
    return RequireGroup(m_clientDetailsSettingsConfigGroup);
}

TGeneralSettingsConfigGroup* TQuorvelConfigManager::GeneralSettingsConfigGroup() const
{
    return RequireGroup(m_generalSettingsConfigGroup);
}

TSetupTableSettingsGroup* TQuorvelConfigManager::SetupTableSettingsGroup() const
{
    return RequireGroup(m_setupTableSettingsGroup);
}

TReportConfigGroup* TQuorvelConfigManager::ReportConfigGroup() const
{
    return RequireGroup(m_reportConfigGroup);
}

TCurrencyConfigGroup* TQuorvelConfigManager::CurrencyConfigGroup() const
{
    return RequireGroup(m_currencyConfigGroup);
}

TKTNSettingsConfigGroup* TQuorvelConfigManager::KTNSettingsConfigGroup() const
{
    return RequireGroup(m_kTNSettingsConfigGroup);
}

TPaymentSettingsConfigGroup* TQuorvelConfigManager::PaymentSettingsConfigGroup() const
{
    return RequireGroup(m_paymentSettingsConfigGroup);
}

TQuorvelSitesConfigGroup* TQuorvelConfigManager::QuorvelSitesConfigGroup() const
{
    return RequireGroup(m_quorvelSitesConfigGroup);
}

TPersonalInjuryClaimConfigGroup* TQuorvelConfigManager::PersonalInjuryClaimConfigGroup() const
{
    return RequireGroup(m_personalInjuryClaimConfigGroup);
}

TInvoiceConfigGroup* TQuorvelConfigManager::InvoiceConfigGroup() const
{
    return RequireGroup(m_invoiceConfigGroup);
}

TVISSettingsConfigGroup* TQuorvelConfigManager::VISSettingsConfigGroup() const
{
    return RequireGroup(m_vISSettingsConfigGroup);
}

TVehicleLookupConfigGroup* TQuorvelConfigManager::VehicleLookupConfigGroup() const
{
    return RequireGroup(m_vehicleLookupConfigGroup);
}

TAllocationChartSettingsConfigGroup* TQuorvelConfigManager::AllocationChartSettingsConfigGroup() const
{
    return RequireGroup(m_allocationChartSettingsConfigGroup);
}

TQuorvelNetworkConfigGroup* TQuorvelConfigManager::QuorvelNetworkConfigGroup() const
{
    return RequireGroup(m_quorvelNetworkConfigGroup);
}

TZDTConfigGroup* TQuorvelConfigManager::ZDTConfigGroup() const
{
    return RequireGroup(m_zDTConfigGroup);
}

TSunAccountsConfigGroup* TQuorvelConfigManager::SunAccountsConfigGroup() const
{
    return RequireGroup(m_sunAccountsConfigGroup);
}

TBookingConfigGroup* TQuorvelConfigManager::BookingConfigGroup() const
{
    return RequireGroup(m_bookingConfigGroup);
}

TMobileConfigGroup* TQuorvelConfigManager::MobileConfigGroup() const
{
    return RequireGroup(m_mobileConfigGroup);
}

TFleetOnDemandEDIConfigGroup* TQuorvelConfigManager::FleetOnDemandEDIConfigGroup() const
{
    return RequireGroup(m_fleetOnDemandEDIConfigGroup);
}

TRAConfigGroup* TQuorvelConfigManager::RAConfigGroup() const
{
    return RequireGroup(m_rAConfigGroup);
}

TRetentionPolicyConfigGroup* TQuorvelConfigManager::RetentionPolicyConfigGroup() const
{
    return RequireGroup(m_retentionPolicyConfigGroup);
}

// --- TQuorvelClientConfigManager

void TQuorvelClientConfigManager::InitializeConfigGroups()
{
    // The shared groups come first; a failure among them is logged and does not keep the two
    // client groups from being made.
    TQuorvelConfigManager::InitializeConfigGroups();
    TryAddGroup(m_kbmmwServerClientConfigGroup);
    // InitializeRepositories depends on this group through UserIniFileName. If its creation fails,
    // the error is only logged here but resurfaces there as an exception.
    TryAddGroup(m_generalCommonClientConfigGroup);
}

void TQuorvelClientConfigManager::InitializeRepositories()
{
    // The shared repositories are added first, so they are already in place when UserIniFileName
    // reads the override path.
    TQuorvelConfigManager::InitializeRepositories();
    AddRepository<TqmIniFileConfigRepository>(QuorvelUserIniSettings(), UserIniFileName());
}

QString TQuorvelClientConfigManager::UserIniFileName()
{
    const QString overridePath = GeneralCommonClientConfigGroup()->GetOverrideUserIniFilePath();
    // An override that is missing on disk or names a file fails isDir and falls back to the
    // personal folder without an error. With an existing folder "D:/Settings" the result is
    // "D:/Settings/quorvel.ini".
    const QString folder =
        !overridePath.isEmpty() && QFileInfo(overridePath).isDir() ? overridePath : GetPersonalFolder();
    return WithTrailingSeparator(folder) + IniFileName;
}

TKbmmwServerClientConfigGroup* TQuorvelClientConfigManager::KbmmwServerClientConfigGroup() const
{
    return RequireGroup(m_kbmmwServerClientConfigGroup);
}

TGeneralCommonClientConfigGroup* TQuorvelClientConfigManager::GeneralCommonClientConfigGroup() const
{
    return RequireGroup(m_generalCommonClientConfigGroup);
}

TQuorvelConfigManager* QuorvelConfigManager()
{
    // The first call may build the whole manager, so it can throw for a missing registration or a
    // failed Setup.
    return TQuorvelConfigManager::GetInstance();
}

TQuorvelClientConfigManager* QuorvelClientConfigManager()
{
    // The manager is created before its type is checked, so when the cast fails the singleton
    // stays alive and remains available through QuorvelConfigManager.
    auto* manager = qobject_cast<TQuorvelClientConfigManager*>(QuorvelConfigManager());
    if (!manager)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return manager;
}

void FreeQuorvelConfigManager()
{
    // Deleting null does nothing, and the destructor resets the pointer, so a repeated call has no
    // effect. The registration is kept, so a later QuorvelConfigManager call builds a new manager;
    // pointers obtained earlier are invalid by then.
    delete instance;
}
