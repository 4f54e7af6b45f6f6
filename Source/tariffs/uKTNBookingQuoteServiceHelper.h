#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

class TkbmMemTable;

// The booking quotes of bookings priced by the broker network. Each answers the reply's
// success flag and loads elements 1 and 2 into the header and line tables when they are
// byte arrays (anything else leaves a table as it is). A second instance raises
// EQuorvelServiceHelper "Singleton violation for TKTNBookingQuoteServiceHelper".
class TKTNBookingQuoteServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TKTNBookingQuoteServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TKTNBookingQuoteServiceHelper();
    ~TKTNBookingQuoteServiceHelper() override;

    // "CREATE_KTN_BOOKING_QUOTE_SERVICE", nine arguments.
    bool CreateBookingQuote(const QString& AInvoiceSite, const QString& AGroup, const QString& ARate,
                            TDateTime ACheckOut, TDateTime ACheckIn, int AGraceMinutes, bool AChargeVat, int AReserved,
                            const QString& AReservedText, TkbmMemTable* AHeader, TkbmMemTable* ALines);

    struct TRecreateArgs
    {
        TkbmMemTable* Items = nullptr; // sent empty when not open
        QString TariffNo, Group;
        TDateTime CheckOut, CheckIn;
        int GraceMinutes = 0;
        bool ChargeVat = true;
        int ExcessMileage = 0;
        bool FixedGrossTotal = false;
        Currency FixedGrossValue;
        QString ClientNo, ForceVatPeriodId, KtnResRef;
        bool DatesChanged = false;
        QString KtnSchemePkey;
    };
    // "RECREATE_KTN_BOOKING_QUOTE_SERVICE", sixteen arguments (element 8 always false).
    bool RecreateBookingQuote(const TRecreateArgs& AArgs, TkbmMemTable* AHeader, TkbmMemTable* ALines);

private:
    static bool ApplyReply(const QVariant& AReply, TkbmMemTable* AHeader, TkbmMemTable* ALines);
};
