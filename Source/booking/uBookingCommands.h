#pragma once

#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>

#include <bitset>

// The commands of the booking window's command bar. Each layout maps them to its own buttons;
// the classic layout shows SaveAsBooking as "Submit C.Res".
enum class TBookingCommand {
    OK,
    Cancel,
    Print,
    CancelBooking,
    Unconfirmed,
    Confirm,
    SaveAsBooking,
    SaveAsEnquiry,
    CheckOut,
    CompleteBooking,
    Back,
    ExtendHire,
    CheckIn,
    CreateMobileJob,
    VISClaim,
    Accept,
    Reject,
    RiskCheck,
    MakeRiskReport,
    ViewMobileJobs,
    ViewDocuments,
    Count_
};

// The command's name as the command bar captions it (the new layout's caption).
QString BookingCommandName(TBookingCommand ACommand);

// A set of commands, listed in the enum's order.
class TBookingCommands
{
public:
    TBookingCommands() = default;
    TBookingCommands(std::initializer_list<TBookingCommand> ACommands);
    bool Contains(TBookingCommand ACommand) const { return m_bits.test(Index(ACommand)); }
    TBookingCommands& operator<<(TBookingCommand ACommand);
    void Remove(TBookingCommand ACommand) { m_bits.reset(Index(ACommand)); }
    QStringList Names() const;
    bool operator==(const TBookingCommands& AOther) const { return m_bits == AOther.m_bits; }

private:
    static std::size_t Index(TBookingCommand ACommand) { return static_cast<std::size_t>(ACommand); }
    std::bitset<static_cast<std::size_t>(TBookingCommand::Count_)> m_bits;
};

// Everything the offer of commands depends on, as plain values the window reads off the booking.
struct TBookingCommandState
{
    QString Status;                        // the booking's status, e.g. "ON HIRE"
    bool ClassicLayout = false;            // the group-box layout, with fewer commands
    bool CResBooking = false;              // a central-reservation booking
    bool CResSite = false;                 // the current site is a central-reservation site
    bool BrokerAccountBooking = false;     // a broker-network account booking
    bool ChangedOver = false;              // the vehicle has been changed over at least once
    bool PlacedWithSupplier = false;       // central reservations placed the booking with a supplier
    bool VISInsured = false;               // insured through the VIS scheme
    bool PastBackUpDayAfterPickUp = false; // Rival cover and more than a day since the pick-up
    bool PastBackUpDayAfterReturn = false; // Rival cover and more than a day since the return
    bool DriverRiskEnabled = false;        // the network driver-risk service is on
};

// The commands the booking window offers (enables and shows) for the state.
TBookingCommands BookingCommands(const TBookingCommandState& AState);

// A central-reservation booking still CENTRAL seen from another site: the site may accept or
// reject it, and the window refreshes its balance and drops a pending recalculation.
bool AwaitsCResAcceptance(const TBookingCommandState& AState);

// Rival cover (1 or -1) lets a hire be backed up only until a whole day (1,440 minutes) has passed
// since the moment.
bool PastRivalBackUpDay(int ARivalInsurance, TDateTime AMoment, TDateTime ANow);
