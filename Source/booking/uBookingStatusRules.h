#pragma once

#include <QString>

class TBookingRows;

// The booking's status groups as the booking commands read them: the status trimmed and folded
// to upper case, CHECKING OUT neither booked nor pre-hire (TBookingStatusHelper compares exactly
// and counts it in; the two differ on purpose).
class TBookingStatusRules
{
public:
    explicit TBookingStatusRules(const TBookingRows& ARows) : m_rows(ARows) {}

    // The trimmed, upper-cased "Status"; each predicate asserts that the booking is open.
    QString Status() const;
    bool IsEnquiry() const { return IsEnquiry(Status()); }
    bool IsCentral() const { return IsCentral(Status()); }
    bool IsBooked() const { return IsBooked(Status()); }
    bool IsCheckingOut() const { return IsCheckingOut(Status()); }
    bool IsPreHire() const { return IsPreHire(Status()); }
    bool IsBeforeConfirmation() const { return IsBeforeConfirmation(Status()); }
    bool IsDuringHire() const { return IsDuringHire(Status()); }
    bool IsAfterHire() const { return IsAfterHire(Status()); }
    // Asserts nothing: a closed booking is no transfer.
    bool IsTransfer() const;
    // A central-reservations booking ("CResBooking" set); asserts that the booking is open.
    bool IsCResBooking() const;

    // The groups of a status text, folded as Status() folds it.
    static QString Folded(const QString& AStatus) { return AStatus.trimmed().toUpper(); }
    static bool IsEnquiry(const QString& AStatus);
    static bool IsCentral(const QString& AStatus);
    static bool IsBooked(const QString& AStatus);
    static bool IsCheckingOut(const QString& AStatus);
    static bool IsPreHire(const QString& AStatus);
    static bool IsBeforeConfirmation(const QString& AStatus);
    static bool IsDuringHire(const QString& AStatus);
    static bool IsAfterHire(const QString& AStatus);

private:
    const TBookingRows& m_rows;
};
