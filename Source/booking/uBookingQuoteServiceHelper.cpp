/*
 * Sends booking quote requests to the server and unpacks the replies into memory tables. Both
 * calls work alike: the values are packed by the contract's arguments, the reply is read as a
 * list, its header and line streams are loaded into the caller's tables, and its Ok element
 * becomes the result. The constructor and destructor claim and release the single-instance slot.
 * RecreateArguments and LoadElement are static, so other helpers can use them without an instance.
 */
#include "Source/booking/uBookingQuoteServiceHelper.h"

#include "Common/uQuorvelDataLayer.h"
#include "contracts/BookingQuoteContract.h"
#include "memtable/kbmMemTable.h"

TBookingQuoteServiceHelper::TBookingQuoteServiceHelper()
{
    Claim(this);
}

TBookingQuoteServiceHelper::~TBookingQuoteServiceHelper()
{
    Release(this);
}

bool TBookingQuoteServiceHelper::CreateBookingQuote(const QString& AInvoiceSite, const QString& AGroup,
                                                    const QString& ARate, TDateTime AChargeFrom, TDateTime AChargeTo,
                                                    TkbmMemTable* AHeader, TkbmMemTable* ALines, int AGraceMinutes,
                                                    bool AChargeVat, int AReserved, const QString& AReservedText)
{
    namespace Quote = BookingQuoteContract::CreateBookingQuote;
    using Arg = Quote::Arg;
    using Reply = Quote::Reply;
    // Each value is paired with its contract enumerator, which shows what it is for at the call.
    // The dates need fromValue because QVariant has no constructor for TDateTime.
    const QVariantList reply = Call(Quote::Call, Packed<Arg>({{Arg::InvoiceSite, AInvoiceSite},
                                                              {Arg::Group, AGroup},
                                                              {Arg::Rate, ARate},
                                                              {Arg::ChargeFrom, QVariant::fromValue(AChargeFrom)},
                                                              {Arg::ChargeTo, QVariant::fromValue(AChargeTo)},
                                                              {Arg::GraceMinutes, AGraceMinutes},
                                                              {Arg::ChargeVat, AChargeVat},
                                                              {Arg::Reserved, AReserved},
                                                              {Arg::ReservedText, AReservedText}}))
                                   .toList();
    // The tables are loaded before Ok is looked at, so a false result can still change them when
    // the reply carries streams.
    LoadElement(AHeader, At(reply, Reply::Header));
    LoadElement(ALines, At(reply, Reply::Lines));
    return At(reply, Reply::Ok).toBool();
}

bool TBookingQuoteServiceHelper::RecreateBookingQuote(const TBookingQuoteRecreateArgs& AArgs, TkbmMemTable* AHeader,
                                                      TkbmMemTable* ALines)
{
    using Reply = BookingQuoteContract::RecreateBookingQuote::Reply;
    const QVariantList reply =
        Call(BookingQuoteContract::RecreateBookingQuote::Call, RecreateArguments(AArgs)).toList();
    LoadElement(AHeader, At(reply, Reply::Header));
    LoadElement(ALines, At(reply, Reply::Lines));
    return At(reply, Reply::Ok).toBool();
}

QVariantList TBookingQuoteServiceHelper::RecreateArguments(const TBookingQuoteRecreateArgs& AArgs,
                                                           const QVariant& AExtensionStart)
{
    using Arg = BookingQuoteContract::RecreateBookingQuote::Arg;
    // Stays an invalid QVariant when there is no item table or it is closed; the element is still
    // sent, so the arguments after it keep their positions.
    QVariant items;
    if (AArgs.Items && AArgs.Items->Active())
        items = AArgs.Items->SaveToByteArray();
    // ExtensionStart has to stay last, because the short form is made by cutting the end off the
    // list: fifteen elements become fourteen when no start is given.
    QVariantList args = Packed<Arg>({{Arg::Items, items},
                                     {Arg::TariffNo, AArgs.TariffNo},
                                     {Arg::ChargeFrom, QVariant::fromValue(AArgs.ChargeFrom)},
                                     {Arg::ChargeTo, QVariant::fromValue(AArgs.ChargeTo)},
                                     {Arg::GraceMinutes, AArgs.GraceMinutes},
                                     {Arg::ChargeVat, AArgs.ChargeVat},
                                     {Arg::MilesDriven, AArgs.MilesDriven},
                                     {Arg::ReRate, AArgs.ReRate},
                                     {Arg::FixedGross, AArgs.FixedGross},
                                     {Arg::FixedGrossValue, AArgs.FixedGrossValue.ToDouble()},
                                     {Arg::ClientNo, AArgs.ClientNo},
                                     {Arg::ForceVatPeriodId, AArgs.ForceVatPeriodId},
                                     {Arg::BookingNo, AArgs.BookingNo},
                                     {Arg::Extension, AArgs.Extension},
                                     {Arg::ExtensionStart, AExtensionStart}});
    // Without an extension's start the call has its short form.
    if (!AExtensionStart.isValid())
        args.resize(BookingQuoteContract::RecreateBookingQuote::ShortCount);
    return args;
}

void TBookingQuoteServiceHelper::LoadElement(TkbmMemTable* ATable, const QVariant& AElement)
{
    // The type is checked as well as the content, since toByteArray would also turn a text element
    // into bytes.
    if (!ATable || AElement.typeId() != QMetaType::QByteArray || AElement.toByteArray().isEmpty())
        return;
    if (ATable->Active())
        ATable->EmptyTable();
    QuorvelDataLayer()->LoadDatasetFromVariant(ATable, AElement);
}
