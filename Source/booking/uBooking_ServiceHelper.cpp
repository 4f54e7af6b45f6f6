#include "Source/booking/uBooking_ServiceHelper.h"

#include "Common/uQuorvelDataLayer.h"
#include "contracts/BookingServiceContract.h"
#include "memtable/kbmMemTable.h"

namespace {

namespace Booking = BookingServiceContract;
const QString InvoiceManagerService = QStringLiteral("SVC_BKINVMAN");

}  // namespace

TBooking_ServiceHelper::TBooking_ServiceHelper() { Claim(this); }

TBooking_ServiceHelper::~TBooking_ServiceHelper() { Release(this); }

TBooking_ServiceHelper* BookingServiceHelper() { return TBooking_ServiceHelper::GetInstance(); }

QString TBooking_ServiceHelper::QuotedList(const QStringList& AValues)
{
    QString quoted;
    for (const QString& v : AValues) TQuorvelDataLayer::AppendQuotedValue(quoted, v);
    return quoted;
}

QString TBooking_ServiceHelper::GetNextRANumber(const QString& ASite)
{
    return Call(Booking::NextRANumber::Call, Booking::NextNumber::Args(ASite)).toString();
}

QString TBooking_ServiceHelper::GetNextInvoiceNumber(const QString& ASite)
{
    return Call(Booking::NextInvoiceNumber::Call, Booking::NextNumber::Args(ASite)).toString();
}

void TBooking_ServiceHelper::LoadErroredBookings(TkbmMemTable* AErroredBookings)
{
    const QVariantList reply = Call(InvoiceManagerService, QString(), QStringLiteral("LoadErroredBookings"), {}).toList();
    AErroredBookings->Close();
    if (reply.value(0).toString() == QLatin1String("ERR")) return;
    QuorvelDataLayer()->LoadDatasetFromVariant(AErroredBookings, reply.value(1));
}

QVariant TBooking_ServiceHelper::CreateFinalBookingInvoice(const QString& ABookingNo, const QString& AFinalInvoiceNo)
{
    return Call(InvoiceManagerService, QString(), QStringLiteral("CreateFinalBookingInvoice"), {ABookingNo, AFinalInvoiceNo});
}

void TBooking_ServiceHelper::CheckInFinaliseBooking(const QStringList& ABookingNos, const QStringList& ABookVehicleKeys)
{
    Call(Booking::CheckInFinaliseBooking::Call, Booking::CheckInFinaliseBooking::Args(QuotedList(ABookingNos), QuotedList(ABookVehicleKeys)));
}

void TBooking_ServiceHelper::CreateBookingInvoiceForSumOfInterimBills(const QString& ABookingNo)
{
    Call(InvoiceManagerService, QString(), QStringLiteral("CreateBookingInvoiceForSumOfInterimBills"), {ABookingNo});
}

bool TBooking_ServiceHelper::RecalcBooking(const QString& ABookingNo, bool AFlag)
{
    const QVariantList reply = Call(QStringLiteral("RECALC_BOOKING_SERVICE"), QString(), QString(), {ABookingNo, AFlag}).toList();
    // An empty reply is no success.
    if (reply.isEmpty()) return false;
    bool numeric = false;
    const int code = reply[0].toInt(&numeric);
    return numeric && code == 0;
}

int TBooking_ServiceHelper::GetBookingContractAs(const QString& ABookingNo)
{
    return Call(QStringLiteral("BOOKING_CONTRACT_AS_SERVICE"), QString(), QString(), {ABookingNo}).toInt();
}

bool TBooking_ServiceHelper::UpdateTotalsToSumOfInterimBills(const QString& ABookingNo)
{
    return Call(QStringLiteral("BOOKING_UPDATE_TOTALS_TO_SUM_OF_ITERIM_BILLS_SERVICE"), QString(), QString(), {ABookingNo}).toBool();
}

bool TBooking_ServiceHelper::CreateSplitInvoiceForClient(const QString& ABookingNo, const QString& AThirdPartyClientNo)
{
    return Call(InvoiceManagerService, QString(), QStringLiteral("CreateSplitInvoiceForClient"), {ABookingNo, AThirdPartyClientNo})
        .toBool();
}
