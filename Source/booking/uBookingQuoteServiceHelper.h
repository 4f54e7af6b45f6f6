#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QVariantList>

class TkbmMemTable;

// The arguments of a re-pricing of a booking's lines by the hire company's tariffs.
struct TBookingQuoteRecreateArgs
{
    TkbmMemTable* Items = nullptr; // sent empty when not open
    QString TariffNo;
    TDateTime ChargeFrom, ChargeTo;
    int GraceMinutes = 0;
    bool ChargeVat = true;
    int MilesDriven = 0;
    bool ReRate = false;
    bool FixedGross = false;
    Currency FixedGrossValue;
    QString ClientNo, ForceVatPeriodId, BookingNo;
    bool Extension = false;
};

// The quotes of bookings priced by the server's own tariffs. Each answers the reply's
// element 0 and loads elements 1 and 2 into the header and line tables. A second instance
// raises EQuorvelServiceHelper "Singleton violation for TBookingQuoteServiceHelper".
class TBookingQuoteServiceHelper : public TQuorvelServiceHelper,
                                   public TServiceHelperSingleton<TBookingQuoteServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TBookingQuoteServiceHelper();
    ~TBookingQuoteServiceHelper() override;

    // "CreateBookingQuoteService", nine arguments.
    bool CreateBookingQuote(const QString& AInvoiceSite, const QString& AGroup, const QString& ARate,
                            TDateTime AChargeFrom, TDateTime AChargeTo, TkbmMemTable* AHeader, TkbmMemTable* ALines,
                            int AGraceMinutes, bool AChargeVat, int AReserved = 0, const QString& AReservedText = {});
    // "RecreateBookingQuoteService", fourteen arguments; never asks the user.
    bool RecreateBookingQuote(const TBookingQuoteRecreateArgs& AArgs, TkbmMemTable* AHeader, TkbmMemTable* ALines);

    // The recreate call's arguments; the extension start makes the fifteen-element form.
    static QVariantList RecreateArguments(const TBookingQuoteRecreateArgs& AArgs, const QVariant& AExtensionStart = {});
    // Loads a stream element into a table (emptied first); anything else leaves it as it is.
    static void LoadElement(TkbmMemTable* ATable, const QVariant& AElement);
};
