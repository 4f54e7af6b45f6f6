#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

#include <QStringList>

class TkbmMemTable;

// The server calls that act on bookings as a whole, each in the server's own transaction.
// Server and transport errors pass on to the caller.
class TBooking_ServiceHelper : public TQuorvelServiceHelper,
                               public TServiceHelperSingleton<TBooking_ServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TBooking_ServiceHelper();
    ~TBooking_ServiceHelper() override;

    // The next number of the site's series (an empty site has its own).
    QString GetNextRANumber(const QString& ASite);
    QString GetNextInvoiceNumber(const QString& ASite);
    // The bookings whose final invoices failed (BookingNo, ErrorMsg); the table stays closed
    // when the server answers "ERR".
    void LoadErroredBookings(TkbmMemTable* AErroredBookings);
    // [ok, FINALINVOICED, final invoice number] or [false, failed bookings, message], as answered.
    QVariant CreateFinalBookingInvoice(const QString& ABookingNo, const QString& AFinalInvoiceNo);
    // The lists as quoted, comma-separated texts of the same rows in the same order.
    void CheckInFinaliseBooking(const QStringList& ABookingNos, const QStringList& ABookVehicleKeys);
    void CreateBookingInvoiceForSumOfInterimBills(const QString& ABookingNo);
    // True when the reply's first element is 0.
    bool RecalcBooking(const QString& ABookingNo, bool AFlag);
    // 1 for a contract (sum of bills) booking.
    int GetBookingContractAs(const QString& ABookingNo);
    bool UpdateTotalsToSumOfInterimBills(const QString& ABookingNo);
    bool CreateSplitInvoiceForClient(const QString& ABookingNo, const QString& AThirdPartyClientNo);

    // Each value in single quotes, separated by a comma and a blank.
    static QString QuotedList(const QStringList& AValues);
};

TBooking_ServiceHelper* BookingServiceHelper();
