#pragma once

#include "contracts/ServiceContract.h"

// The broker network's services on the server, each a service of its own (empty version and
// function).
namespace BrokerNetworkContract {

// Standard tariffs converted to one new rate card in one transaction: [true, its key], or
// [false, why not].
namespace ConvertTariffs {
inline constexpr TServiceFunction Call{"CONVERT_TARIFFS_TO_KTN_TARIFF_SERVICE", ""};
enum class Arg { Name, RegionKey, StartDate, TariffNos, Count };
enum class Reply { Ok, RateCardKeyOrError, Count };
} // namespace ConvertTariffs

// The rate card queued for upload; false for an unknown card.
namespace UploadTariffs {
inline constexpr TServiceFunction Call{"KTN_UPLOAD_TARIFFS", ""};
enum class Arg { RateCardKey, Count };
inline QVariantList Args(const QString& ARateCardKey)
{
    return Packed<Arg>({{Arg::RateCardKey, ARateCardKey}});
}
} // namespace UploadTariffs

// A request of the kind queued for the network; false for a kind it does not take.
namespace AddToUpload {
inline constexpr TServiceFunction Call{"KTN_ADD_TO_UPLOAD", ""};
enum class Arg { Kind, Data, Count };
inline QVariantList Args(const QString& AKind, const QString& AData)
{
    return Packed<Arg>({{Arg::Kind, AKind}, {Arg::Data, AData}});
}
} // namespace AddToUpload

// The company registered with the network: [success, error text].
namespace Register {
inline constexpr TServiceFunction Call{"KTN_REGISTER", ""};
enum class Reply { Ok, Error, Count };
} // namespace Register

// A network quote: [success, header, lines], the tables as dataset streams.
enum class QuoteReply { Ok, Header, Lines, Count };
namespace CreateQuote {
inline constexpr TServiceFunction Call{"CREATE_KTN_BOOKING_QUOTE_SERVICE", ""};
enum class Arg { InvoiceSite, Group, Rate, CheckOut, CheckIn, GraceMinutes, ChargeVat, Reserved, ReservedText, Count };
} // namespace CreateQuote
namespace RecreateQuote {
inline constexpr TServiceFunction Call{"RECREATE_KTN_BOOKING_QUOTE_SERVICE", ""};
// AlwaysFalse is sent false; the fixed gross value travels as a float.
enum class Arg {
    Items,
    TariffNo,
    Group,
    CheckOut,
    CheckIn,
    GraceMinutes,
    ChargeVat,
    ExcessMileage,
    AlwaysFalse,
    FixedGrossTotal,
    FixedGrossValue,
    ClientNo,
    ForceVatPeriodId,
    KtnResRef,
    DatesChanged,
    KtnSchemePkey,
    Count
};
} // namespace RecreateQuote

} // namespace BrokerNetworkContract
