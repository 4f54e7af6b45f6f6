/*
 * Passes the booking's billing calls on to the helper held in m_billing, so that callers need only
 * the booking. No rules, checks or state are kept here: results, pointers and exceptions come
 * through as the helper gives them, and m_billing must exist before any of these methods is
 * called. The split amounts are the one small difference, as each is picked from the totals the
 * helper returns. A change to billing behaviour therefore belongs in the helper.
 */
#include "Source/booking/UCSBOOKING.h"

#include "Source/booking/uBookingBilling.h"

// The pointer is handed on without a null check, here and in the configuration getters that
// follow.
TSchedule* TCSBOOKING::GetBillingSchedule()
{
    return m_billing->GetBillingSchedule();
}
TScheduleConfiguration* TCSBOOKING::GetBookingScheduleConfiguration()
{
    return m_billing->GetBookingScheduleConfiguration();
}
TScheduleConfiguration* TCSBOOKING::GetClientScheduleConfiguration()
{
    return m_billing->GetClientScheduleConfiguration();
}
TScheduleConfiguration* TCSBOOKING::GetDefaultScheduleConfiguration()
{
    return m_billing->GetDefaultScheduleConfiguration();
}
TBillingConfiguration* TCSBOOKING::GetBookingBillingConfiguration()
{
    return m_billing->GetBookingBillingConfiguration();
}
TBillingConfiguration* TCSBOOKING::GetClientBillingConfiguration()
{
    return m_billing->GetClientBillingConfiguration();
}
TBillingConfiguration* TCSBOOKING::GetDefaultBillingConfiguration()
{
    return m_billing->GetDefaultBillingConfiguration();
}
TSplitBillingBookingConfiguration* TCSBOOKING::GetSplitBillingBookingConfiguration()
{
    return m_billing->GetSplitBillingBookingConfiguration();
}
TSplitBillingClientConfiguration* TCSBOOKING::GetSplitBillingClientConfiguration()
{
    return m_billing->GetSplitBillingClientConfiguration();
}
TSplitBillingBookingChargesConfiguration* TCSBOOKING::GetSplitBillingChargesConfiguration()
{
    return m_billing->GetSplitBillingChargesConfiguration();
}
// Unlike the booking, client and default getters above, this one names no level; any choice
// between them is left to the helper.
TBillingConfiguration* TCSBOOKING::GetBillingConfiguration()
{
    return m_billing->GetBillingConfiguration();
}
TScheduleConfiguration* TCSBOOKING::GetScheduleConfiguration()
{
    return m_billing->GetScheduleConfiguration();
}
// Uses a different helper call from GetBookingContractAs, so do not swap one for the other.
int TCSBOOKING::GetContractAs()
{
    return m_billing->GetContractAs();
}
bool TCSBOOKING::GetUsesBillingSchedule()
{
    return m_billing->GetUsesBillingSchedule();
}
void TCSBOOKING::LoadBillingConfiguration()
{
    m_billing->LoadBillingConfiguration();
}
int TCSBOOKING::GetBookingContractAs()
{
    return m_billing->GetBookingContractAs();
}
// DeleteFinalInvoices relies on this answer to decide whether the quote is recalculated once the
// invoices are gone.
bool TCSBOOKING::GetIsContractBilling()
{
    return m_billing->GetIsContractBilling();
}
// The list is passed by pointer, so the helper works on the caller's own list and not on a copy.
void TCSBOOKING::SaveBillingSchedule(QList<TDataSet*>* ADataSets)
{
    m_billing->SaveBillingSchedule(ADataSets);
}
void TCSBOOKING::StartBillingSchedule()
{
    m_billing->StartBillingSchedule();
}
void TCSBOOKING::RefreshBillingSchedule()
{
    m_billing->RefreshBillingSchedule();
}
void TCSBOOKING::CloseBillingSchedule()
{
    m_billing->CloseBillingSchedule();
}
bool TCSBOOKING::GetOptOutOfInterimBilling()
{
    return m_billing->GetOptOutOfInterimBilling();
}
void TCSBOOKING::SetOptOutOfInterimBilling(bool AValue)
{
    m_billing->SetOptOutOfInterimBilling(AValue);
}
TDateTime TCSBOOKING::GetBilledUpToDate()
{
    return m_billing->GetBilledUpToDate();
}
// Separate from GetIsPartBill further down; each has its own call in the helper.
bool TCSBOOKING::GetIsPartBill2()
{
    return m_billing->GetIsPartBill2();
}
bool TCSBOOKING::GetIsVehicleVOR()
{
    return m_billing->GetIsVehicleVOR();
}
void TCSBOOKING::LoadSplitBillingConfiguration()
{
    m_billing->LoadSplitBillingConfiguration();
}
void TCSBOOKING::ApplyClientDefaultSplitBilling()
{
    m_billing->ApplyClientDefaultSplitBilling();
}
bool TCSBOOKING::GetSplitBillBooking()
{
    return m_billing->GetSplitBillBooking();
}
bool TCSBOOKING::GetHasSplitThirdParty()
{
    return m_billing->GetHasSplitThirdParty();
}
bool TCSBOOKING::GetHasThirdPartyInvoice()
{
    return m_billing->GetHasThirdPartyInvoice();
}
bool TCSBOOKING::GetSplitBillingAllowed()
{
    return m_billing->GetSplitBillingAllowed();
}
bool TCSBOOKING::GetIsScheduledForInterimBilling()
{
    return m_billing->GetIsScheduledForInterimBilling();
}
// Gives no result, so code that needs a yes or no should ask GetSplitBillingAllowed.
void TCSBOOKING::CheckCanSplitBill()
{
    m_billing->CheckCanSplitBill();
}
void TCSBOOKING::ApplySplitBillingToChargeLines()
{
    m_billing->ApplySplitBillingToChargeLines();
}
void TCSBOOKING::CalculateSplitTotals()
{
    m_billing->CalculateSplitTotals();
}
void TCSBOOKING::SetThirdPartyOnCharges()
{
    m_billing->SetThirdPartyOnCharges();
}
void TCSBOOKING::RefreshSplitChargeClients()
{
    m_billing->RefreshSplitChargeClients();
}
void TCSBOOKING::OpenChargeLines()
{
    m_billing->OpenChargeLines();
}
bool TCSBOOKING::GetIsPartBill()
{
    return m_billing->GetIsPartBill();
}
// Does not call CalculateSplitTotals itself, so reading an amount here requests no recalculation
// after charge lines change. The same holds for the five getters that follow.
Currency TCSBOOKING::ClientSplitNet() const
{
    return m_billing->SplitTotals().ClientNet;
}
Currency TCSBOOKING::ClientSplitVAT() const
{
    return m_billing->SplitTotals().ClientVAT;
}
// Gross comes from its own field and is not added up here from net and VAT, so any rounding is
// settled in the helper.
Currency TCSBOOKING::ClientSplitGross() const
{
    return m_billing->SplitTotals().ClientGross;
}
Currency TCSBOOKING::ThirdPartySplitNet() const
{
    return m_billing->SplitTotals().ThirdPartyNet;
}
Currency TCSBOOKING::ThirdPartySplitVAT() const
{
    return m_billing->SplitTotals().ThirdPartyVAT;
}
Currency TCSBOOKING::ThirdPartySplitGross() const
{
    return m_billing->SplitTotals().ThirdPartyGross;
}
