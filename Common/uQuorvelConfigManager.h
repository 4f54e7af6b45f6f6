#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include <QPointer>

#include <functional>

class TAllocationChartSettingsConfigGroup;
class TBookingConfigGroup;
class TClientDetailsSettingsConfigGroup;
class TCurrencyConfigGroup;
class TDaySheetConfigGroup;
class TEmailConfigGroup;
class TFleetOnDemandEDIConfigGroup;
class TGeneralCommonClientConfigGroup;
class TGeneralSettingsConfigGroup;
class TInterimBillingConfigGroup;
class TInvoiceConfigGroup;
class TKTNSettingsConfigGroup;
class TKTNTariffConfigGroup;
class TKbmmwServerClientConfigGroup;
class TMeasurementConfigGroup;
class TMobileConfigGroup;
class TPaymentSettingsConfigGroup;
class TPersonalInjuryClaimConfigGroup;
class TQuorvelNetworkConfigGroup;
class TQuorvelReportServerClientConfigGroup;
class TQuorvelSitesConfigGroup;
class TRAConfigGroup;
class TReportConfigGroup;
class TRetentionPolicyConfigGroup;
class TRivalConfigGroup;
class TSharedConfigGroup;
class TSunAccountsConfigGroup;
class TTariffConfigGroup;
class TVISSettingsConfigGroup;
class TVehicleLookupConfigGroup;
class TVehicleSalesConfigGroup;
class TWebBookingsConfigGroup;
class TZDTConfigGroup;
class TSetupTableSettingsGroup;

class EQuorvelConfigManagerException : public EqmConfigManagerException
{
public:
    using EqmConfigManagerException::EqmConfigManagerException;
};

// The program's configuration manager: the shared setting groups and the installation's
// ini file and the server's configuration table. One instance per process, made by
// GetInstance from the registered class.
//
// Each group is made on its own: a group whose creation fails is logged and left out, the
// others are made, and its accessor raises a configuration error naming it.
class TQuorvelConfigManager : public TqmConfigManager
{
    Q_OBJECT
public:
    // EQuorvelConfigManagerException "Singleton violation for TQuorvelConfigManager" when
    // an instance exists.
    explicit TQuorvelConfigManager(TComponent* AOwner = nullptr);
    ~TQuorvelConfigManager() override;

    using TFactory = std::function<TQuorvelConfigManager*()>;
    // Allowed once: EQuorvelConfigManagerException "A QuorvelConfigManagerClass has
    // already been registered." for a second.
    static void RegisterConfigManagerClass(TFactory AClass);
    // Forgets the registration (unit shutdown; tests).
    static void UnregisterConfigManagerClass();
    // EQuorvelConfigManagerException "No QuorvelConfigManagerClass registered for
    // Application." without a registration. A failed creation leaves no instance.
    static TQuorvelConfigManager* GetInstance();
    static TQuorvelConfigManager* Instance(); // nullptr when none exists
    template <class T>
    static TFactory ClassOf()
    {
        return []() -> TQuorvelConfigManager* { return new T(); };
    }

    TEmailConfigGroup* EmailConfigGroup() const;
    TTariffConfigGroup* TariffConfigGroup() const;
    TKTNTariffConfigGroup* KTNTariffConfigGroup() const;
    TDaySheetConfigGroup* DaySheetConfigGroup() const;
    TQuorvelReportServerClientConfigGroup* QuorvelReportServerClientConfigGroup() const;
    TVehicleSalesConfigGroup* VehicleSalesConfigGroup() const;
    TSharedConfigGroup* SharedConfigGroup() const;
    TRivalConfigGroup* RivalConfigGroup() const;
    TInterimBillingConfigGroup* InterimBillingConfigGroup() const;
    TMeasurementConfigGroup* MeasurementConfigGroup() const;
    TWebBookingsConfigGroup* WebBookingsConfigGroup() const;
    TClientDetailsSettingsConfigGroup* ClientDetailsSettingsConfigGroup() const;
    TGeneralSettingsConfigGroup* GeneralSettingsConfigGroup() const;
    TSetupTableSettingsGroup* SetupTableSettingsGroup() const;
    TReportConfigGroup* ReportConfigGroup() const;
    TCurrencyConfigGroup* CurrencyConfigGroup() const;
    TKTNSettingsConfigGroup* KTNSettingsConfigGroup() const;
    TPaymentSettingsConfigGroup* PaymentSettingsConfigGroup() const;
    TQuorvelSitesConfigGroup* QuorvelSitesConfigGroup() const;
    TPersonalInjuryClaimConfigGroup* PersonalInjuryClaimConfigGroup() const;
    TInvoiceConfigGroup* InvoiceConfigGroup() const;
    TVISSettingsConfigGroup* VISSettingsConfigGroup() const;
    TVehicleLookupConfigGroup* VehicleLookupConfigGroup() const;
    TAllocationChartSettingsConfigGroup* AllocationChartSettingsConfigGroup() const;
    TQuorvelNetworkConfigGroup* QuorvelNetworkConfigGroup() const;
    TZDTConfigGroup* ZDTConfigGroup() const;
    TSunAccountsConfigGroup* SunAccountsConfigGroup() const;
    TBookingConfigGroup* BookingConfigGroup() const;
    TMobileConfigGroup* MobileConfigGroup() const;
    TFleetOnDemandEDIConfigGroup* FleetOnDemandEDIConfigGroup() const;
    TRAConfigGroup* RAConfigGroup() const;
    TRetentionPolicyConfigGroup* RetentionPolicyConfigGroup() const;

protected:
    void InitializeConfigGroups() override;
    void InitializeRepositories() override;

    // Makes a group, logging a failure instead of raising it.
    template <class G>
    void TryAddGroup(QPointer<G>& AField)
    {
        TryAdd(QString::fromLatin1(G::staticMetaObject.className()), [&] { AField = AddConfigGroup<G>(); });
    }
    template <class G>
    G* RequireGroup(const QPointer<G>& AField) const
    {
        if (!AField)
            GroupMissing(QString::fromLatin1(G::staticMetaObject.className()));
        return AField.data();
    }

private:
    void TryAdd(const QString& AGroupName, const std::function<void()>& AAdd);
    [[noreturn]] static void GroupMissing(const QString& AGroupName);

    QPointer<TEmailConfigGroup> m_emailConfigGroup;
    QPointer<TTariffConfigGroup> m_tariffConfigGroup;
    QPointer<TKTNTariffConfigGroup> m_kTNTariffConfigGroup;
    QPointer<TDaySheetConfigGroup> m_daySheetConfigGroup;
    QPointer<TQuorvelReportServerClientConfigGroup> m_quorvelReportServerClientConfigGroup;
    QPointer<TVehicleSalesConfigGroup> m_vehicleSalesConfigGroup;
    QPointer<TSharedConfigGroup> m_sharedConfigGroup;
    QPointer<TRivalConfigGroup> m_rivalConfigGroup;
    QPointer<TInterimBillingConfigGroup> m_interimBillingConfigGroup;
    QPointer<TMeasurementConfigGroup> m_measurementConfigGroup;
    QPointer<TWebBookingsConfigGroup> m_webBookingsConfigGroup;
    QPointer<TClientDetailsSettingsConfigGroup> m_clientDetailsSettingsConfigGroup;
    QPointer<TGeneralSettingsConfigGroup> m_generalSettingsConfigGroup;
    QPointer<TSetupTableSettingsGroup> m_setupTableSettingsGroup;
    QPointer<TReportConfigGroup> m_reportConfigGroup;
    QPointer<TCurrencyConfigGroup> m_currencyConfigGroup;
    QPointer<TKTNSettingsConfigGroup> m_kTNSettingsConfigGroup;
    QPointer<TPaymentSettingsConfigGroup> m_paymentSettingsConfigGroup;
    QPointer<TQuorvelSitesConfigGroup> m_quorvelSitesConfigGroup;
    QPointer<TPersonalInjuryClaimConfigGroup> m_personalInjuryClaimConfigGroup;
    QPointer<TInvoiceConfigGroup> m_invoiceConfigGroup;
    QPointer<TVISSettingsConfigGroup> m_vISSettingsConfigGroup;
    QPointer<TVehicleLookupConfigGroup> m_vehicleLookupConfigGroup;
    QPointer<TAllocationChartSettingsConfigGroup> m_allocationChartSettingsConfigGroup;
    QPointer<TQuorvelNetworkConfigGroup> m_quorvelNetworkConfigGroup;
    QPointer<TZDTConfigGroup> m_zDTConfigGroup;
    QPointer<TSunAccountsConfigGroup> m_sunAccountsConfigGroup;
    QPointer<TBookingConfigGroup> m_bookingConfigGroup;
    QPointer<TMobileConfigGroup> m_mobileConfigGroup;
    QPointer<TFleetOnDemandEDIConfigGroup> m_fleetOnDemandEDIConfigGroup;
    QPointer<TRAConfigGroup> m_rAConfigGroup;
    QPointer<TRetentionPolicyConfigGroup> m_retentionPolicyConfigGroup;
};

// Adds the client groups of every client program and the user's own ini file.
class TQuorvelClientConfigManager : public TQuorvelConfigManager
{
    Q_OBJECT
public:
    using TQuorvelConfigManager::TQuorvelConfigManager;

    TKbmmwServerClientConfigGroup* KbmmwServerClientConfigGroup() const;
    TGeneralCommonClientConfigGroup* GeneralCommonClientConfigGroup() const;

    // OverrideUserIniFilePath when it names an existing folder, else the user's documents
    // folder; then "quorvel.ini".
    QString UserIniFileName();

protected:
    void InitializeConfigGroups() override;
    void InitializeRepositories() override;

private:
    QPointer<TKbmmwServerClientConfigGroup> m_kbmmwServerClientConfigGroup;
    QPointer<TGeneralCommonClientConfigGroup> m_generalCommonClientConfigGroup;
};

TQuorvelConfigManager* QuorvelConfigManager();
// The singleton as a client manager; EInvalidCast when it is of another class.
TQuorvelClientConfigManager* QuorvelClientConfigManager();
void FreeQuorvelConfigManager();
