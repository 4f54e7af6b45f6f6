#pragma once

#include "Source/booking/uBookingQuoteServiceHelper.h"

// The re-pricing that may let the user choose between the recalculated quote and the one at
// the original daily rate of an extension. A second instance raises EQuorvelServiceHelper
// "Singleton violation for TBookingQuoteUIServiceHelper".
class TBookingQuoteUIServiceHelper : public TQuorvelServiceHelper,
                                     public TServiceHelperSingleton<TBookingQuoteUIServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TBookingQuoteUIServiceHelper();
    ~TBookingQuoteUIServiceHelper() override;

    // "RecreateBookingQuoteService", fifteen arguments. With BOOKING_ASK_WHETHER_TO_HONOUR_
    // ORIGINAL_RATE_ON_EXTENSION on and a second quote of another gross total, the quote
    // chooser decides: 10001 keeps the recalculated quote, anything else the original rate's.
    bool RecreateBookingQuote(const TBookingQuoteRecreateArgs& AArgs, TDateTime AExtensionStart, TkbmMemTable* AHeader,
                              TkbmMemTable* ALines);
};
