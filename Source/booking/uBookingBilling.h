#pragma once

#include "vcl/Currency.h"

#include <QList>

#include <memory>

class TBillingConfiguration;
class TCSBOOKING;
class TDataSet;
class TDateTime;
class TField;
class TSchedule;
class TScheduleConfiguration;
class TSplitBillingBookingChargesConfiguration;
class TSplitBillingBookingConfiguration;
class TSplitBillingClientConfiguration;

// The billing of one open booking: its interim-billing schedule and the billing and schedule
// configurations (the booking's own, the client's, the default), and split billing between the
// client and a third party over the charge lines. The configurations are made on first use.
class TBookingBilling
{
public:
    explicit TBookingBilling(TCSBOOKING& ABooking);
    ~TBookingBilling();

    // The charge lines' totals of the last CalculateSplitTotals, by who pays them.
    struct TSplitTotals
    {
        Currency ClientNet, ClientVAT, ClientGross, ThirdPartyNet, ThirdPartyVAT, ThirdPartyGross;
    };

    TSchedule* GetBillingSchedule();
    TScheduleConfiguration* GetBookingScheduleConfiguration();
    TScheduleConfiguration* GetClientScheduleConfiguration();
    TScheduleConfiguration* GetDefaultScheduleConfiguration();
    TBillingConfiguration* GetBookingBillingConfiguration();
    TBillingConfiguration* GetClientBillingConfiguration();
    TBillingConfiguration* GetDefaultBillingConfiguration();
    TSplitBillingBookingConfiguration* GetSplitBillingBookingConfiguration();
    TSplitBillingClientConfiguration* GetSplitBillingClientConfiguration();
    TSplitBillingBookingChargesConfiguration* GetSplitBillingChargesConfiguration();
    // The booking's own when not empty, else the client's.
    TBillingConfiguration* GetBillingConfiguration();
    TScheduleConfiguration* GetScheduleConfiguration();
    int GetContractAs();
    bool GetUsesBillingSchedule();

    void LoadBillingConfiguration();
    // 0 corrective invoice, 1 sum of bills.
    int GetBookingContractAs();
    bool GetIsContractBilling();
    // Refreshes or starts the schedule; with ADataSets the changed schedule's dataset and the
    // charge assignments join the booking's save, otherwise the schedule is saved on its own.
    void SaveBillingSchedule(QList<TDataSet*>* ADataSets = nullptr);
    void StartBillingSchedule();
    void RefreshBillingSchedule();
    void CloseBillingSchedule();
    bool GetOptOutOfInterimBilling();
    void SetOptOutOfInterimBilling(bool AValue);
    TDateTime GetBilledUpToDate();
    bool GetIsPartBill2();
    bool GetIsVehicleVOR();
    void LoadSplitBillingConfiguration();
    // A client that splits its bills by default makes a booking without a split configuration
    // split-billed and opted out of interim billing.
    void ApplyClientDefaultSplitBilling();
    bool GetSplitBillBooking();
    bool GetHasSplitThirdParty();
    // Split billing is on and one of the booking's invoices is the third party's (any letter case).
    bool GetHasThirdPartyInvoice();
    bool GetSplitBillingAllowed();
    bool GetIsScheduledForInterimBilling();
    void CheckCanSplitBill();
    void ApplySplitBillingToChargeLines();
    void CalculateSplitTotals();
    void SetThirdPartyOnCharges();
    // After the split-billing dialog: the lines re-pointed to the third party and the totals again.
    void RefreshSplitChargeClients();
    void OpenChargeLines();

    // "PartBill" is -1.
    bool GetIsPartBill();
    const TSplitTotals& SplitTotals() const { return m_splitTotals; }

private:
    void BillClientChanged(TField* AField);
    void BillThirdPartyChanged(TField* AField);

    TCSBOOKING& m_booking;
    TSplitTotals m_splitTotals;
    bool m_applyingSplitBilling = false;
    // Shared pointers: their deleters come from where the objects are made.
    std::shared_ptr<TSchedule> m_billingSchedule;
    std::shared_ptr<TScheduleConfiguration> m_bookingScheduleConfiguration, m_clientScheduleConfiguration,
        m_defaultScheduleConfiguration;
    std::shared_ptr<TBillingConfiguration> m_bookingBillingConfiguration, m_clientBillingConfiguration,
        m_defaultBillingConfiguration;
    std::shared_ptr<TSplitBillingBookingConfiguration> m_splitBookingConfiguration;
    std::shared_ptr<TSplitBillingClientConfiguration> m_splitClientConfiguration;
    std::shared_ptr<TSplitBillingBookingChargesConfiguration> m_splitChargesConfiguration;
};
