/*
 * Asks the broker network service to create or recreate a booking quote and puts the answer into
 * the caller's tables. Both methods pair their values with the contract's argument names, make one
 * call and pass the reply to ApplyReply, which loads the header and the lines and returns the
 * service's success flag. The tables stay the caller's, and either may be null.
 */
#include "Source/tariffs/uKTNBookingQuoteServiceHelper.h"

#include "Common/uQuorvelDataLayer.h"
#include "contracts/BrokerNetworkContract.h"
#include "memtable/kbmMemTable.h"

TKTNBookingQuoteServiceHelper::TKTNBookingQuoteServiceHelper()
{
    // Paired with the Release in the destructor; the two have to stay together.
    Claim(this);
}

TKTNBookingQuoteServiceHelper::~TKTNBookingQuoteServiceHelper()
{
    Release(this);
}

bool TKTNBookingQuoteServiceHelper::CreateBookingQuote(const QString& AInvoiceSite, const QString& AGroup,
                                                       const QString& ARate, TDateTime ACheckOut, TDateTime ACheckIn,
                                                       int AGraceMinutes, bool AChargeVat, int AReserved,
                                                       const QString& AReservedText, TkbmMemTable* AHeader,
                                                       TkbmMemTable* ALines)
{
    using Arg = BrokerNetworkContract::CreateQuote::Arg;
    // The two moments are wrapped with fromValue so that they travel in the variant as TDateTime.
    const QVariant reply =
        Call(BrokerNetworkContract::CreateQuote::Call, Packed<Arg>({{Arg::InvoiceSite, AInvoiceSite},
                                                                    {Arg::Group, AGroup},
                                                                    {Arg::Rate, ARate},
                                                                    {Arg::CheckOut, QVariant::fromValue(ACheckOut)},
                                                                    {Arg::CheckIn, QVariant::fromValue(ACheckIn)},
                                                                    {Arg::GraceMinutes, AGraceMinutes},
                                                                    {Arg::ChargeVat, AChargeVat},
                                                                    {Arg::Reserved, AReserved},
                                                                    {Arg::ReservedText, AReservedText}}));
    return ApplyReply(reply, AHeader, ALines);
}

bool TKTNBookingQuoteServiceHelper::RecreateBookingQuote(const TRecreateArgs& AArgs, TkbmMemTable* AHeader,
                                                         TkbmMemTable* ALines)
{
    // Stays an invalid variant when there is no item table or it is closed; the argument is still
    // sent in its place. An open table is sent as its saved bytes, even when it holds no rows.
    QVariant items;
    if (AArgs.Items && AArgs.Items->Active())
        items = AArgs.Items->SaveToByteArray();
    using Arg = BrokerNetworkContract::RecreateQuote::Arg;
    // AlwaysFalse is sent as a constant and cannot be set through TRecreateArgs. The fixed gross
    // value is converted to a double for the call.
    const QVariant reply = Call(BrokerNetworkContract::RecreateQuote::Call,
                                Packed<Arg>({{Arg::Items, items},
                                             {Arg::TariffNo, AArgs.TariffNo},
                                             {Arg::Group, AArgs.Group},
                                             {Arg::CheckOut, QVariant::fromValue(AArgs.CheckOut)},
                                             {Arg::CheckIn, QVariant::fromValue(AArgs.CheckIn)},
                                             {Arg::GraceMinutes, AArgs.GraceMinutes},
                                             {Arg::ChargeVat, AArgs.ChargeVat},
                                             {Arg::ExcessMileage, AArgs.ExcessMileage},
                                             {Arg::AlwaysFalse, false},
                                             {Arg::FixedGrossTotal, AArgs.FixedGrossTotal},
                                             {Arg::FixedGrossValue, AArgs.FixedGrossValue.ToDouble()},
                                             {Arg::ClientNo, AArgs.ClientNo},
                                             {Arg::ForceVatPeriodId, AArgs.ForceVatPeriodId},
                                             {Arg::KtnResRef, AArgs.KtnResRef},
                                             {Arg::DatesChanged, AArgs.DatesChanged},
                                             {Arg::KtnSchemePkey, AArgs.KtnSchemePkey}}));
    return ApplyReply(reply, AHeader, ALines);
}

// Both tables are loaded whatever the success flag says, so a refused quote can still bring rows.
// The result is the flag alone: true does not prove that a table was filled.
bool TKTNBookingQuoteServiceHelper::ApplyReply(const QVariant& AReply, TkbmMemTable* AHeader, TkbmMemTable* ALines)
{
    const QVariantList reply = AReply.toList();
    auto load = [](TkbmMemTable* ATable, const QVariant& AElement) {
        // A missing, empty or differently typed element leaves the table as it was, with any rows
        // of an earlier quote, because this return comes before the emptying.
        if (!ATable || AElement.typeId() != QMetaType::QByteArray || AElement.toByteArray().isEmpty())
            return;
        // Old rows are removed before the load so that they cannot mix with the new ones; a closed
        // table is passed on as it is.
        if (ATable->Active())
            ATable->EmptyTable();
        QuorvelDataLayer()->LoadDatasetFromVariant(ATable, AElement);
    };
    using Reply = BrokerNetworkContract::QuoteReply;
    load(AHeader, At(reply, Reply::Header));
    load(ALines, At(reply, Reply::Lines));
    return At(reply, Reply::Ok).toBool();
}
