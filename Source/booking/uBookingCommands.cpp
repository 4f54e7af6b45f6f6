/*
 * Works out which commands the booking window offers from a plain TBookingCommandState, without
 * touching a dataset or a screen. BookingCommands picks between a set for central-reservation
 * sites, a set by status and the Accept and Reject set, then adds the risk commands where they
 * apply. The sets are bit sets, so adding a command twice changes nothing. Statuses are compared
 * as exact text, and a status that no rule names still gets the base commands of ForStatus.
 */
#include "uBookingCommands.h"

#include <initializer_list>

namespace {

using C = TBookingCommand;

bool IsOneOf(const QString& AStatus, std::initializer_list<const char*> AStatuses)
{
    for (const char* s : AStatuses)
        if (AStatus == QLatin1String(s))
            return true;
    return false;
}

// CHECKING OUT is in none of the three status groups, so the code below tests for it by name.
bool Booked(const QString& AStatus)
{
    return IsOneOf(AStatus, {"BOOKING", "OVERDUE_PU"});
}
bool DuringHire(const QString& AStatus)
{
    return IsOneOf(AStatus, {"ON HIRE", "OVERDUE_CI"});
}
bool AfterHire(const QString& AStatus)
{
    return IsOneOf(AStatus, {"RETURNED", "CHECKED IN", "TRANSFER", "FINALISED"});
}

// A central-reservation booking at a central-reservation site.
TBookingCommands AtCResSite(const TBookingCommandState& AState)
{
    const QString& status = AState.Status;
    TBookingCommands on{C::Cancel};
    if (status == u"CENTRAL" || status == u"ENQUIRY") {
        on << C::SaveAsBooking;
        if (!AState.ClassicLayout)
            on << C::SaveAsEnquiry;
    } else {
        on << C::OK;
    }
    on << C::Print;
    if (status == u"CHECKING OUT")
        on << C::CancelBooking;
    if (Booked(status)) {
        on << C::CancelBooking;
    } else if (status == u"CHECKING OUT") {
        if (!AState.ClassicLayout)
            on << C::Back;
    } else if (DuringHire(status)) {
        if (!AState.BrokerAccountBooking)
            on << C::ExtendHire;
        on << C::CheckIn;
        if (!AState.ChangedOver)
            on << C::Back;
    } else if (AfterHire(status)) {
        on << C::CheckIn;
    }
    return on;
}

// Starts from Cancel, OK and Print and adds by status. For example, ON HIRE in the new layout with
// no other flag set adds ViewMobileJobs, ViewDocuments, CreateMobileJob, ExtendHire, CheckIn and
// Back.
TBookingCommands ForStatus(const TBookingCommandState& AState)
{
    const QString& status = AState.Status;
    const bool classic = AState.ClassicLayout;
    TBookingCommands on{C::Cancel, C::OK, C::Print};
    if (!classic)
        on << C::ViewMobileJobs << C::ViewDocuments;
    if (status == u"UNCONFIRMED")
        on << C::CancelBooking;
    if (status == u"ENQUIRY")
        on << C::Unconfirmed;
    if (status == u"ENQUIRY" || status == u"UNCONFIRMED")
        return on << C::Confirm;
    if (Booked(status) || status == u"CHECKING OUT") {
        // Exactly one of CompleteBooking and CheckOut goes in; the classic layout keeps CheckOut
        // even for a booking placed with a supplier.
        on << (AState.PlacedWithSupplier && !classic ? C::CompleteBooking : C::CheckOut) << C::CancelBooking;
        if (status == u"CHECKING OUT" && !classic)
            on << C::Back;
    } else if (DuringHire(status)) {
        if (!classic)
            on << C::CreateMobileJob;
        // A central-reservation booking can be extended only from a central-reservation site, and
        // a broker account booking from none.
        if (!AState.BrokerAccountBooking && (!AState.CResBooking || AState.CResSite))
            on << C::ExtendHire;
        on << C::CheckIn;
        if (AState.VISInsured && !classic)
            on << C::VISClaim;
        if (!AState.ChangedOver && !AState.PastBackUpDayAfterPickUp)
            on << C::Back;
    } else if (IsOneOf(status, {"RETURNED", "CHECKED IN", "FINALISED"})) {
        const bool supplier = AState.PlacedWithSupplier && !classic;
        if (status == u"RETURNED" && !classic)
            on << C::CreateMobileJob;
        if (!supplier && !AState.PastBackUpDayAfterReturn)
            on << C::Back;
        if (!supplier)
            on << C::CheckIn;
        if (AState.VISInsured && !classic)
            on << C::VISClaim;
    }
    return on;
}

} // namespace

QString BookingCommandName(TBookingCommand ACommand)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // command without a name; Count_ ends at the null string.
    switch (ACommand) {
    case C::OK: return QStringLiteral("OK");
    case C::Cancel: return QStringLiteral("Cancel");
    case C::Print: return QStringLiteral("Print");
    case C::CancelBooking: return QStringLiteral("Cancel Booking");
    case C::Unconfirmed: return QStringLiteral("Unconfirmed");
    case C::Confirm: return QStringLiteral("Confirm");
    case C::SaveAsBooking: return QStringLiteral("Save as Booking");
    case C::SaveAsEnquiry: return QStringLiteral("Save as Enquiry");
    case C::CheckOut: return QStringLiteral("Check Out");
    case C::CompleteBooking: return QStringLiteral("Complete Booking");
    case C::Back: return QStringLiteral("Back");
    case C::ExtendHire: return QStringLiteral("Extend Hire");
    case C::CheckIn: return QStringLiteral("Check In");
    case C::CreateMobileJob: return QStringLiteral("Create Mobile Job");
    case C::VISClaim: return QStringLiteral("VIS Claim");
    case C::Accept: return QStringLiteral("Accept");
    case C::Reject: return QStringLiteral("Reject");
    case C::RiskCheck: return QStringLiteral("Risk Check");
    case C::MakeRiskReport: return QStringLiteral("Make Risk Report");
    case C::ViewMobileJobs: return QStringLiteral("View Mobile Jobs");
    case C::ViewDocuments: return QStringLiteral("View Documents");
    case C::Count_: break;
    }
    return QString();
}

TBookingCommands::TBookingCommands(std::initializer_list<TBookingCommand> ACommands)
{
    for (TBookingCommand c : ACommands)
        *this << c;
}

TBookingCommands& TBookingCommands::operator<<(TBookingCommand ACommand)
{
    m_bits.set(Index(ACommand));
    return *this;
}

QStringList TBookingCommands::Names() const
{
    QStringList names;
    // Bit i stands for enum value i, so the names follow the enum whatever order the commands were
    // added in.
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        if (m_bits.test(i))
            names << BookingCommandName(static_cast<TBookingCommand>(i));
    return names;
}

bool PastRivalBackUpDay(int ARivalInsurance, TDateTime AMoment, TDateTime ANow)
{
    constexpr qint64 MinutesPerDay = 24 * 60;
    // The comparison is needed because MinutesBetween gives a distance without direction: a moment
    // two days ahead would otherwise count as past. For a moment of Monday 10:00, Tuesday 10:00 is
    // 1,440 minutes and not yet past, while Tuesday 10:01 is 1,441 and past.
    return (ARivalInsurance == 1 || ARivalInsurance == -1) && CompareDateTime(ANow, AMoment) > 0
           && MinutesBetween(AMoment, ANow) > MinutesPerDay;
}

bool AwaitsCResAcceptance(const TBookingCommandState& AState)
{
    return AState.CResBooking && AState.Status == u"CENTRAL" && !AState.CResSite;
}

TBookingCommands BookingCommands(const TBookingCommandState& AState)
{
    const QString& status = AState.Status;
    TBookingCommands on;
    if (AState.CResBooking && AState.CResSite)
        on = AtCResSite(AState);
    // This assigns rather than adds, so the set from AtCResSite remains just for a CENTRAL status;
    // a central-reservation booking of another status takes the set by status at every site.
    if (!AState.CResBooking || status != u"CENTRAL")
        on = ForStatus(AState);
    // The set is still empty here, as neither rule above applies to a CENTRAL booking seen from
    // another site, so these three are all it offers.
    if (AwaitsCResAcceptance(AState))
        on = {C::Accept, C::Reject, C::Cancel};
    if (Booked(status) || DuringHire(status) || AfterHire(status)) {
        on << C::Print;
        if (!AState.ClassicLayout && AState.DriverRiskEnabled)
            on << C::RiskCheck << C::MakeRiskReport;
    }
    return on;
}
