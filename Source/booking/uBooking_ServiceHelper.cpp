/*
 * Turns booking actions into server calls: a method packs its arguments with the contract's Args,
 * sends them through Call and converts the QVariant reply to the type its caller needs. These
 * methods keep no results between calls, so the order of calls is up to the caller. Callers reach
 * the shared instance through BookingServiceHelper().
 */
#include "Source/booking/uBooking_ServiceHelper.h"

#include "Common/uQuorvelDataLayer.h"
#include "contracts/BookingContractAsContract.h"
#include "contracts/BookingInvoiceContract.h"
#include "contracts/BookingQuoteContract.h"
#include "contracts/BookingServiceContract.h"
#include "contracts/BookingTotalsContract.h"
#include "memtable/kbmMemTable.h"

namespace {

namespace BookingSvc = BookingServiceContract;
namespace InvoiceMgr = BookingInvoiceContract;

} // namespace

TBooking_ServiceHelper::TBooking_ServiceHelper()
{
    Claim(this);
}

TBooking_ServiceHelper::~TBooking_ServiceHelper()
{
    Release(this);
}

TBooking_ServiceHelper* BookingServiceHelper()
{
    return TBooking_ServiceHelper::GetInstance();
}

QString TBooking_ServiceHelper::QuotedList(const QStringList& AValues)
{
    // Order and duplicates are kept: A1 and B2 become 'A1', 'B2'. An empty list gives an empty
    // text.
    QString quoted;
    for (const QString& v : AValues)
        TQuorvelDataLayer::AppendQuotedValue(quoted, v);
    return quoted;
}

QString TBooking_ServiceHelper::GetNextRANumber(const QString& ASite)
{
    return Call(BookingSvc::NextRANumber::Call, BookingSvc::NextNumber::Args(ASite)).toString();
}

QString TBooking_ServiceHelper::GetNextInvoiceNumber(const QString& ASite)
{
    return Call(BookingSvc::NextInvoiceNumber::Call, BookingSvc::NextNumber::Args(ASite)).toString();
}

void TBooking_ServiceHelper::LoadErroredBookings(TkbmMemTable* AErroredBookings)
{
    using Reply = InvoiceMgr::LoadErroredBookings::Reply;
    // The call comes before Close, so when it throws the table still holds its earlier rows.
    const QVariantList reply = Call(InvoiceMgr::LoadErroredBookings::Call, {}).toList();
    AErroredBookings->Close();
    if (At(reply, Reply::Status).toString() == QLatin1String(InvoiceMgr::StatusFailed))
        return;
    QuorvelDataLayer()->LoadDatasetFromVariant(AErroredBookings, At(reply, Reply::Errors));
}

QVariant TBooking_ServiceHelper::CreateFinalBookingInvoice(const QString& ABookingNo, const QString& AFinalInvoiceNo)
{
    // A refusal comes back as an ordinary value, not an exception, so the caller has to look at
    // the first element.
    return Call(InvoiceMgr::CreateFinalBookingInvoice::Call,
                InvoiceMgr::CreateFinalBookingInvoice::Args(ABookingNo, AFinalInvoiceNo));
}

void TBooking_ServiceHelper::CheckInFinaliseBooking(const QStringList& ABookingNos, const QStringList& ABookVehicleKeys)
{
    // The rows are paired by position, and nothing here compares the lengths of the two lists. The
    // reply is dropped, so only an exception tells the caller of a failure.
    Call(BookingSvc::CheckInFinaliseBooking::Call,
         BookingSvc::CheckInFinaliseBooking::Args(QuotedList(ABookingNos), QuotedList(ABookVehicleKeys)));
}

void TBooking_ServiceHelper::CreateBookingInvoiceForSumOfInterimBills(const QString& ABookingNo)
{
    Call(InvoiceMgr::CreateInvoiceForSumOfInterimBills::Call,
         InvoiceMgr::CreateInvoiceForSumOfInterimBills::Args(ABookingNo));
}

bool TBooking_ServiceHelper::RecalcBooking(const QString& ABookingNo, bool AFlag)
{
    namespace Recalc = BookingQuoteContract::RecalcBooking;
    const QVariantList reply = Call(Recalc::Call, Recalc::Args(ABookingNo, AFlag)).toList();
    // An empty reply is no success.
    if (reply.isEmpty())
        return false;
    // toInt gives 0 for a text that is no number, and 0 is also the success code. Without this
    // flag a reply starting with "ERR" would count as done.
    bool numeric = false;
    const int code = At(reply, Recalc::Reply::Code).toInt(&numeric);
    return numeric && code == Recalc::Done;
}

int TBooking_ServiceHelper::GetBookingContractAs(const QString& ABookingNo)
{
    return Call(BookingContractAsContract::Call, BookingContractAsContract::Args(ABookingNo)).toInt();
}

bool TBooking_ServiceHelper::UpdateTotalsToSumOfInterimBills(const QString& ABookingNo)
{
    // A reply without a value converts to false, so it reads as "not updated".
    return Call(BookingTotalsContract::Call, BookingTotalsContract::Args(ABookingNo)).toBool();
}

bool TBooking_ServiceHelper::CreateSplitInvoiceForClient(const QString& ABookingNo, const QString& AThirdPartyClientNo)
{
    return Call(InvoiceMgr::CreateSplitInvoiceForClient::Call,
                InvoiceMgr::CreateSplitInvoiceForClient::Args(ABookingNo, AThirdPartyClientNo))
        .toBool();
}
