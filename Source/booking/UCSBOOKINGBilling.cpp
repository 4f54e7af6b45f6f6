#include "Source/booking/UCSBOOKING.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelBusinessObjectRetrievalServiceHelper.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uSchedule.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/billing/uSplitBillingConfiguration.h"
#include "Source/booking/uBookingScheduleHelper.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"
#include "vcl/ScopeExit.h"

#include <cmath>

namespace {

const QString BookingType = QStringLiteral("BOOKING");
const QString BillingType = QStringLiteral("BILLING");
const QString BillClient = QStringLiteral("BILL_CLIENT");
const QString BillThirdParty = QStringLiteral("BILL_THIRD_PARTY");

template <typename T, typename F>
T* Lazy(std::shared_ptr<T>& AObject, F AMake)
{
    if (!AObject) AObject.reset(AMake());
    return AObject.get();
}

bool IsEmptyObject(TQuorvelBusinessObject* AObject) { return !AObject || AObject->IsEmpty(); }

}  // namespace

// ---------------------------------------------------------------- the billing objects

TSchedule* TCSBOOKING::GetBillingSchedule() { return Lazy(m_billingSchedule, [] { return TScheduleComponentsManager::NewSchedule(); }); }

TScheduleConfiguration* TCSBOOKING::GetBookingScheduleConfiguration()
{
    return Lazy(m_bookingScheduleConfiguration, [] { return TScheduleComponentsManager::NewScheduleConfiguration(); });
}

TScheduleConfiguration* TCSBOOKING::GetClientScheduleConfiguration()
{
    return Lazy(m_clientScheduleConfiguration, [] { return TScheduleComponentsManager::NewScheduleConfiguration(); });
}

TScheduleConfiguration* TCSBOOKING::GetDefaultScheduleConfiguration()
{
    return Lazy(m_defaultScheduleConfiguration, [] { return TScheduleComponentsManager::NewScheduleConfiguration(); });
}

TBillingConfiguration* TCSBOOKING::GetBookingBillingConfiguration()
{
    return Lazy(m_bookingBillingConfiguration, [] { return TBillingComponentsManager::NewBillingConfiguration(); });
}

TBillingConfiguration* TCSBOOKING::GetClientBillingConfiguration()
{
    return Lazy(m_clientBillingConfiguration, [] { return TBillingComponentsManager::NewBillingConfiguration(); });
}

TBillingConfiguration* TCSBOOKING::GetDefaultBillingConfiguration()
{
    return Lazy(m_defaultBillingConfiguration, [] { return TBillingComponentsManager::NewBillingConfiguration(); });
}

TSplitBillingBookingConfiguration* TCSBOOKING::GetSplitBillingBookingConfiguration()
{
    return Lazy(m_splitBookingConfiguration, [] { return new TSplitBillingBookingConfiguration(); });
}

TSplitBillingClientConfiguration* TCSBOOKING::GetSplitBillingClientConfiguration()
{
    return Lazy(m_splitClientConfiguration, [] { return new TSplitBillingClientConfiguration(); });
}

TSplitBillingBookingChargesConfiguration* TCSBOOKING::GetSplitBillingChargesConfiguration()
{
    return Lazy(m_splitChargesConfiguration, [] { return new TSplitBillingBookingChargesConfiguration(); });
}

TBillingConfiguration* TCSBOOKING::GetBillingConfiguration()
{
    TBillingConfiguration* own = GetBookingBillingConfiguration();
    return own->IsEmpty() ? GetClientBillingConfiguration() : own;
}

TScheduleConfiguration* TCSBOOKING::GetScheduleConfiguration()
{
    TScheduleConfiguration* own = GetBookingScheduleConfiguration();
    return own->IsEmpty() ? GetClientScheduleConfiguration() : own;
}

int TCSBOOKING::GetContractAs() { return GetBillingConfiguration()->GetContractAs(); }

bool TCSBOOKING::GetUsesBillingSchedule()
{
    return GetBillingConfiguration()->IsEmpty() || !GetTariffPeriodIsBlank() || GetContractAs() == 1;
}

// ---------------------------------------------------------------- interim billing

void TCSBOOKING::LoadBillingConfiguration()
{
    TQuorvelBusinessObjectRetrievalServiceHelper::GetInstance()->RetrieveBookingBillingSchedule(
        BookingNo(), GetTrimmedClientNo(), GetBillingSchedule(), GetBookingScheduleConfiguration(),
        GetClientScheduleConfiguration(), GetDefaultScheduleConfiguration(), GetBookingBillingConfiguration(),
        GetClientBillingConfiguration(), GetDefaultBillingConfiguration());
}

bool TCSBOOKING::GetIsPartBill() { return BookingInt(QStringLiteral("PartBill")) == -1; }

int TCSBOOKING::GetBookingContractAs()
{
    if (GetTariffPeriodIsBlank()) return 1;
    TSchedule* schedule = GetBillingSchedule();
    if (GetIsPartBill() || !schedule->IsActive() || schedule->IsEmpty()) return 0;
    TBillingConfiguration* configuration = GetBillingConfiguration();
    if (configuration->IsEmpty()) return 0;
    return configuration->GetContractAs();
}

bool TCSBOOKING::GetIsContractBilling() { return GetBookingContractAs() == 1; }

void TCSBOOKING::SaveBillingSchedule(QList<TDataSet*>* ADataSets)
{
    TSchedule* schedule = GetBillingSchedule();
    if (!GetIsPartBill() && GetUsesBillingSchedule()) {
        if (schedule->IsActive() && !schedule->IsEmpty())
            RefreshBillingSchedule();
        else if (GetStatusIsDuringHire() && !GetOptOutOfInterimBilling()) {
            // A schedule made elsewhere is updated rather than made twice.
            RefreshBillingSchedule();
            if (schedule->IsEmpty()) StartBillingSchedule();
        }
    }
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    if (ADataSets) {
        if (schedule->IsActive()) layer->AddChangedToResolveArray(schedule->GetDataset(), *ADataSets, true);
        TSplitBillingBookingConfiguration* split = GetSplitBillingBookingConfiguration();
        if (split->IsActive()) layer->AddChangedToResolveArray(split->GetDataset(), *ADataSets, true);
        TSplitBillingBookingChargesConfiguration* charges = GetSplitBillingChargesConfiguration();
        if (charges->IsActive()) layer->AddChangedToResolveArray(charges->GetDataset(), *ADataSets, true);
    } else if (schedule->IsActive() && schedule->IsModified()) {
        schedule->Save();
    }
}

void TCSBOOKING::StartBillingSchedule()
{
    TSchedule* schedule = GetBillingSchedule();
    if (schedule->IsActive() && !schedule->IsEmpty()) return;
    if (GetTrimmedClientNo().isEmpty() || GetIsVehicleVOR()) return;
    if (!schedule->IsActive()) schedule->LoadScheduleByRelatedItemID(BookingNo(), BookingType, BillingType);
    const TDateTime from = GetChargeFromDateTime();
    const TDateTime to = GetChargeToDateTime();
    TBookingScheduleHelper::CreateBillingSchedule(BookingNo(), schedule, to.TimePart(), from.TimePart(), to.DatePart(),
                                                  from.DatePart(), GetBilledUpToDate(), GetClientScheduleConfiguration(),
                                                  GetBookingScheduleConfiguration());
}

void TCSBOOKING::RefreshBillingSchedule()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    TSchedule* schedule = GetBillingSchedule();
    if (!schedule->IsActive() || schedule->IsEmpty()) {
        log->Info(QStringLiteral("Load Schedule"));
        schedule->LoadScheduleByRelatedItemID(BookingNo(), BookingType, BillingType);
    }
    if (schedule->IsEmpty()) return;
    log->Info(QStringLiteral("Update Schedule"));
    const TDateTime from = GetChargeFromDateTime();
    const TDateTime to = GetChargeToDateTime();
    TBookingScheduleHelper::UpdateBillingSchedule(BookingNo(), schedule, GetStatus(), GetOptOutOfInterimBilling(), GetIsVehicleVOR(),
                                                  GetBilledUpToDate() == 0, GetIsPartBill2(), to.TimePart(), from.TimePart(),
                                                  to.DatePart(), from.DatePart(), GetClientScheduleConfiguration(),
                                                  GetBookingScheduleConfiguration());
}

void TCSBOOKING::CloseBillingSchedule()
{
    TSchedule* schedule = GetBillingSchedule();
    if (!schedule->IsActive() || schedule->IsEmpty())
        schedule->LoadScheduleByRelatedItemID(BookingNo(), BookingType, BillingType);
    if (schedule->IsEmpty()) return;
    schedule->Edit();
    schedule->SetScheduleState(TSchedule::ssClosed);
    schedule->SetAdditionalInformation(QStringLiteral("Booking Checked In"));
    schedule->Post();
}

bool TCSBOOKING::GetOptOutOfInterimBilling() { return BookingInt(QStringLiteral("OPT_OUT_OF_INTERIM_BILLING")) == -1; }

void TCSBOOKING::SetOptOutOfInterimBilling(bool AValue)
{
    CheckBookingOpen();
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("OPT_OUT_OF_INTERIM_BILLING"), AValue ? -1 : 0, false);
}

TDateTime TCSBOOKING::GetBilledUpToDate()
{
    CheckBookingOpen();
    return qryBooking()->FieldByName(QStringLiteral("BILLED_UP_TO_DATE"))->AsDateTime();
}

bool TCSBOOKING::GetIsPartBill2()
{
    CheckBookingOpen();
    TField* f = qryBooking()->FieldByName(QStringLiteral("PartBill"));
    return !f->IsNull() && f->AsInteger() == 2;
}

bool TCSBOOKING::GetIsVehicleVOR()
{
    TMWClientQuery* rows = qryBookVehicle();
    if (!rows->Active() || rows->IsEmpty()) return false;
    TField* vor = rows->FindField(QStringLiteral("VOR"));
    return vor && !vor->IsNull() && vor->AsInteger() == -1;
}

bool TCSBOOKING::GetIsScheduledForInterimBilling()
{
    return !IsEmptyObject(GetScheduleConfiguration()) && !GetOptOutOfInterimBilling();
}

// ---------------------------------------------------------------- split billing

void TCSBOOKING::LoadSplitBillingConfiguration()
{
    TQuorvelBusinessObjectRetrievalServiceHelper::GetInstance()->RetrieveSplitBillingConfigurations(
        BookingNo(), GetTrimmedClientNo(), GetSplitBillingBookingConfiguration(), GetSplitBillingClientConfiguration(),
        GetSplitBillingChargesConfiguration());
    ApplySplitBillingToChargeLines();
    CalculateSplitTotals();
}

void TCSBOOKING::ApplyClientDefaultSplitBilling()
{
    if (!qryBooking()->Active() || qryBooking()->IsEmpty()) return;
    TMWClientQuery* client = qryBKClient();
    TField* byDefault = client->Active() && !client->IsEmpty() ? client->FindField(QStringLiteral("DEFAULT_TO_SPLIT_BILLING")) : nullptr;
    if (!byDefault || byDefault->IsNull() || byDefault->AsInteger() == 0) return;
    TSplitBillingBookingConfiguration* configuration = GetSplitBillingBookingConfiguration();
    if (!configuration->IsActive()) {
        // The retrieval leaves a booking without any split rows unopened: its row is read on its own.
        TMWClientQuery* query = configuration->GetQuery();
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TSplitBillingBookingConfiguration.LoadByBookingID"), query);
        QuorvelDataLayer()->OpenQuery(query, {BookingNo()}, true, 0);
    }
    if (!configuration->IsActive() || !configuration->IsEmpty()) return;
    configuration->Append();
    configuration->SetFieldAsString(QStringLiteral("BOOKING_ID"), BookingNo());
    configuration->SetFieldValue(QStringLiteral("SPLIT_BILL_BOOKING"), TQuorvelDataLayer::BoolToDBBool(true));
    configuration->Post();
    // Stored with the booking, in its save: a booking never saved leaves no split row.
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("OPT_OUT_OF_INTERIM_BILLING"), -1, true);
    // As in client assignment: a booking that cannot be priced yet keeps its new split.
    try {
        RecalcQuote(false, false, false, TDateTime(0));
    } catch (const std::exception& e) {
        ReportRecalcFailure(e);
    }
}

bool TCSBOOKING::GetSplitBillBooking()
{
    TSplitBillingBookingConfiguration* c = GetSplitBillingBookingConfiguration();
    return c->IsActive() && !c->IsEmpty() && c->GetSplitBillBooking();
}

bool TCSBOOKING::GetHasSplitThirdParty()
{
    TSplitBillingBookingConfiguration* c = GetSplitBillingBookingConfiguration();
    return c->IsActive() && !c->IsEmpty() && !c->GetThirdPartyID().trimmed().isEmpty();
}

bool TCSBOOKING::GetHasThirdPartyInvoice()
{
    if (!GetSplitBillBooking() || !GetHasSplitThirdParty()) return false;
    const QString thirdParty = GetSplitBillingBookingConfiguration()->GetThirdPartyID().trimmed();
    GetInvoices(true);
    for (m_invoices->First(); !m_invoices->Eof(); m_invoices->Next())
        if (m_invoices->FieldByName(QStringLiteral("ClientNo"))->AsString().trimmed().compare(thirdParty, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TCSBOOKING::GetSplitBillingAllowed()
{
    TMWClientQuery* client = qryBKClient();
    if (!client->Active() || client->IsEmpty()) return false;
    TField* f = client->FindField(QStringLiteral("SPLIT_BILLING_ALLOWED"));
    return f && !f->IsNull() && f->AsInteger() == -1;
}

void TCSBOOKING::CheckCanSplitBill()
{
    if (GetIsScheduledForInterimBilling())
        throw Exception(QStringLiteral(
            "Cannot Split Bill a Booking that is Scheduled for Interim Billing. Please Opt Out if you wish to Split Bill"));
}

void TCSBOOKING::ApplySplitBillingToChargeLines()
{
    if (!GetSplitBillBooking()) return;
    OpenChargeLines();
    TMWClientQuery* lines = qryCHRGLINE();
    TSplitBillingBookingChargesConfiguration* charges = GetSplitBillingChargesConfiguration();
    TSplitBillingClientConfiguration* clientItems = GetSplitBillingClientConfiguration();
    const QString client = GetTrimmedClientNo();
    const QString thirdParty = GetSplitBillingBookingConfiguration()->GetThirdPartyID();
    const QString assignmentKey = QStringLiteral("CHARGE_LINE_ID;CLIENT_ID");
    lines->DisableControls();
    m_applyingSplitBilling = true;
    auto restore = ScopeExit([&] {
        m_applyingSplitBilling = false;
        lines->EnableControls();
    });
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const QString lineId = lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
        bool clientPays;
        if (charges->IsActive() && charges->Locate(assignmentKey, QVariantList{lineId, client}))
            clientPays = true;
        else if (charges->IsActive() && charges->Locate(assignmentKey, QVariantList{lineId, thirdParty}))
            clientPays = false;
        else
            clientPays = clientItems->IsActive()
                         && clientItems->Locate(QStringLiteral("DESC_ITEM_ID"), lines->FieldByName(QStringLiteral("Item_Ref"))->AsString());
        lines->Edit();
        lines->FieldByName(BillClient)->SetAsBoolean(clientPays);
        lines->FieldByName(BillThirdParty)->SetAsBoolean(!clientPays);
        lines->Post();
    }
}

void TCSBOOKING::CalculateSplitTotals()
{
    TMWClientQuery* lines = qryCHRGLINE();
    if (!lines->Active()) OpenChargeLines();
    if (!lines->Active()) return;
    ClientSplitNet = ClientSplitVAT = ClientSplitGross = Currency(0);
    ThirdPartySplitNet = ThirdPartySplitVAT = ThirdPartySplitGross = Currency(0);
    const TBookmark here = lines->GetBookmark();
    lines->DisableControls();
    auto restore = ScopeExit([&] {
        // Lines without a current row (none at all) have no place to go back to.
        if (lines->BookmarkValid(here))
            lines->GotoBookmark(here);
        lines->EnableControls();
    });
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const Currency net = lines->FieldByName(QStringLiteral("Net"))->AsCurrency();
        const Currency vat = lines->FieldByName(QStringLiteral("VAT"))->AsCurrency();
        if (lines->FieldByName(BillClient)->AsBoolean()) {
            ClientSplitNet = ClientSplitNet + net;
            ClientSplitVAT = ClientSplitVAT + vat;
        } else {
            ThirdPartySplitNet = ThirdPartySplitNet + net;
            ThirdPartySplitVAT = ThirdPartySplitVAT + vat;
        }
    }
    ClientSplitGross = ClientSplitNet + ClientSplitVAT;
    ThirdPartySplitGross = ThirdPartySplitNet + ThirdPartySplitVAT;
}

void TCSBOOKING::SetThirdPartyOnCharges()
{
    TSplitBillingBookingChargesConfiguration* charges = GetSplitBillingChargesConfiguration();
    if (!charges->IsActive()) return;
    const QString client = GetTrimmedClientNo();
    const QString thirdParty = GetSplitBillingBookingConfiguration()->GetThirdPartyID();
    TDataSet* ds = charges->GetDataset();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString assigned = ds->FieldByName(QStringLiteral("CLIENT_ID"))->AsString();
        if (assigned.isEmpty() || assigned != client) {
            ds->Edit();
            ds->FieldByName(QStringLiteral("CLIENT_ID"))->SetAsString(thirdParty);
            ds->Post();
        }
    }
}

void TCSBOOKING::RefreshSplitChargeClients()
{
    SetThirdPartyOnCharges();
    ApplySplitBillingToChargeLines();
    CalculateSplitTotals();
}

void TCSBOOKING::OpenChargeLines()
{
    TMWClientQuery* lines = qryCHRGLINE();
    if (!lines->Active()) {
        lines->ParamByName(QStringLiteral("BOOKNO")).Value = BookingNo();
        lines->Open();
    }
    lines->SortOn(QStringLiteral("Item_Ref"));
    if (TField* f = lines->FindField(BillClient)) f->OnChange = [this](TField* AField) { BillClientChanged(AField); };
    if (TField* f = lines->FindField(BillThirdParty)) f->OnChange = [this](TField* AField) { BillThirdPartyChanged(AField); };
}

void TCSBOOKING::BillClientChanged(TField* AField)
{
    TMWClientQuery* lines = qryCHRGLINE();
    TField* other = lines->FieldByName(BillThirdParty);
    const QString lineId = lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
    if (AField->AsBoolean()) {
        GetSplitBillingChargesConfiguration()->AssignChargeLineToClient(BookingNo(), GetTrimmedClientNo(), lineId);
        if (!m_applyingSplitBilling) {
            // The opposite flag is written without its own handler.
            TFieldNotifyEvent handler = std::move(other->OnChange);
            auto reattach = ScopeExit([&] { other->OnChange = std::move(handler); });
            other->SetAsBoolean(false);
        }
    } else if (!m_applyingSplitBilling) {
        other->SetAsBoolean(true);
    }
}

void TCSBOOKING::BillThirdPartyChanged(TField* AField)
{
    TMWClientQuery* lines = qryCHRGLINE();
    TField* other = lines->FieldByName(BillClient);
    const QString lineId = lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
    if (AField->AsBoolean()) {
        GetSplitBillingChargesConfiguration()->AssignChargeLineToClient(
            BookingNo(), GetSplitBillingBookingConfiguration()->GetThirdPartyID(), lineId);
        if (!m_applyingSplitBilling) {
            TFieldNotifyEvent handler = std::move(other->OnChange);
            auto reattach = ScopeExit([&] { other->OnChange = std::move(handler); });
            other->SetAsBoolean(false);
        }
    } else if (!m_applyingSplitBilling) {
        other->SetAsBoolean(true);
    }
}
