/*
 * Moves a booking to RETURNED or CHECKED IN by copying its check-out data over its check-in data,
 * so the hire ends when it began. The public methods differ in what they do about payments,
 * charges and deposit, then share the same private steps. These steps write to the current rows of
 * the booking module's booking and vehicle datasets, so the vehicle dataset is put on its first
 * row before them.
 */
#include "Source/booking/uAutoCheckInBooking.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/vehicles/UdmVehicle.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

using namespace CheckInSupport;

namespace {

// Check-out field, check-in field.
const std::pair<const char*, const char*> CheckedItems[] = {
    {"PR Condition", "CI Condition"},   {"PR Damage and Condition", "CI Damage and Condition"},
    {"PR Fuel Level", "ci_fuel_level"}, {"PR Spare Wheel", "CI Spare Wheel"},
    {"PR Radio", "CI Radio"},           {"PR Tools", "CI Tools"},
    {"PR Others", "CI Others"},         {"PR Current Mileage", "CI Mileage"},
};

// Shared shorthand for a field write through the data layer, which keeps the steps below to one
// line per field.
void Set(TDataSet* ADataSet, const QString& AField, const QVariant& AValue)
{
    TQuorvelDataLayer::SetFieldValue(ADataSet, AField, AValue, false);
}

} // namespace

TAutoCheckInBooking::TAutoCheckInBooking(TCSBOOKING* ABooking) : m_booking(ABooking)
{
    if (!m_booking)
        throw Exception(QStringLiteral("Booking is null - aborting"));
}

void TAutoCheckInBooking::CheckInWithoutCharge()
{
    // Comes first because it raises when money has been paid, before any field has been changed.
    CheckNoPayments();
    m_booking->GotoFirstBookVehicle();
    CopyDates();
    ClearCharges();
    // RETURNED is written before the check-in fields and CHECKED IN only after them, so the
    // booking passes through both statuses in order.
    SetStatus(QStringLiteral("RETURNED"));
    CopyCresSite();
    CopyCheckOutToCheckIn();
    SetStatus(QStringLiteral("CHECKED IN"));
}

// The steps common to the two charge-keeping paths; neither payments nor charge lines are looked
// at here.
void TAutoCheckInBooking::Return()
{
    m_booking->GotoFirstBookVehicle();
    CopyDates();
    SetStatus(QStringLiteral("RETURNED"));
    CopyCresSite();
    CopyCheckOutToCheckIn();
}

void TAutoCheckInBooking::ReturnWithCharges()
{
    Return();
}

void TAutoCheckInBooking::ReturnWithoutDeposit()
{
    // Only the deposit is zeroed; the charge lines keep their amounts.
    Set(m_booking->qryBooking(), QStringLiteral("Required Deposit"), 0);
    Return();
}

void TAutoCheckInBooking::CheckNoPayments()
{
    TCSBOOKING::TPaymentSummary summary;
    m_booking->GetPaymentSummary(summary);
    if (Units(summary.TotalPaid) != 0)
        throw Exception(
            QStringLiteral("There is a payment that needs to be refunded before this booking can be cancelled"));
}

void TAutoCheckInBooking::CopyDates()
{
    TDataSet* booking = m_booking->qryBooking();
    TDataSet* vehicle = m_booking->qryBookVehicle();
    // The required check-in moment becomes the required check-out moment, which leaves a hire of
    // no length.
    Set(booking, QStringLiteral("Required CI Date"), booking->FieldByName(QStringLiteral("Required CO Date"))->Value());
    Set(booking, QStringLiteral("Required CI Time"), booking->FieldByName(QStringLiteral("Required CO Time"))->Value());
    Set(vehicle, QStringLiteral("ReturnDate"), vehicle->FieldByName(QStringLiteral("PUDate"))->Value());
    Set(vehicle, QStringLiteral("ReturnTime"), vehicle->FieldByName(QStringLiteral("PUTime"))->Value());
    // Reads ReturnDate after it was overwritten above, so Current Date ends up equal to PUDate
    // too.
    Set(vehicle, QStringLiteral("Current Date"), vehicle->FieldByName(QStringLiteral("ReturnDate"))->Value());
    const QString time = RowText(vehicle, QStringLiteral("ReturnTime"));
    // An empty time falls back to 9.0 / 24 = 0.375 of a day, which is 09:00.
    Set(vehicle, QStringLiteral("Current Time"), time.isEmpty() ? TimeToStr(TDateTime(9.0 / 24)) : time);
}

void TAutoCheckInBooking::ClearCharges()
{
    // With no outstanding balance the lines are left alone and only the deposit below is cleared.
    if (Units(m_booking->GetOutstandingBalance()) != 0) {
        m_booking->OpenChargeLines();
        TDataSet* lines = m_booking->qryCHRGLINE();
        for (lines->First(); !lines->Eof(); lines->Next()) {
            // Lines that already have no net amount are skipped and keep their rate and item
            // count.
            if (Units(Currency(lines->FieldByName(QStringLiteral("Net"))->AsFloat())) == 0)
                continue;
            for (const char* field : {"Net", "VAT", "No_Items"})
                Set(lines, QString::fromLatin1(field), 0);
            Set(lines, QStringLiteral("Rate1"), QString());
            // Each changed line is posted before the loop moves on.
            TCSBOOKING::PostIfEditing(lines);
        }
        // Totals are rebuilt only once all lines are zeroed, so they reflect the cleared charges.
        m_booking->RecalcTotalsFromChargeLines();
    }
    Set(m_booking->qryBooking(), QStringLiteral("Required Deposit"), 0);
}

// Booking and vehicle row get the same status together, through the data layer's call for
// read-only fields.
void TAutoCheckInBooking::SetStatus(const QString& AStatus)
{
    TQuorvelDataLayer::SetReadOnlyFieldValue(m_booking->qryBooking(), QStringLiteral("Status"), AStatus, false);
    TQuorvelDataLayer::SetReadOnlyFieldValue(m_booking->qryBookVehicle(), QStringLiteral("Status"), AStatus, false);
}

void TAutoCheckInBooking::CopyCresSite()
{
    Set(m_booking->qryBookVehicle(), QStringLiteral("CRESSITE"),
        RowText(m_booking->qryBooking(), QStringLiteral("OriginatingSite")));
}

void TAutoCheckInBooking::CopyCheckOutToCheckIn()
{
    TDataSet* vehicle = m_booking->qryBookVehicle();
    // The defaults go into the check-out fields first, because the loop at the end copies those
    // into the check-in fields.
    if (RowText(vehicle, QStringLiteral("PR Condition")).isEmpty())
        Set(vehicle, QStringLiteral("PR Condition"), QStringLiteral("Spotless"));
    if (RowText(vehicle, QStringLiteral("PR Fuel Level")).isEmpty())
        Set(vehicle, QStringLiteral("PR Fuel Level"), QStringLiteral("N/A"));
    const QString registration = RowText(vehicle, QStringLiteral("RegistrationNo")).trimmed();
    // Stays 0 when the row has no registration number, as there is no vehicle to look up.
    int mileage = 0;
    if (!registration.isEmpty()) {
        m_booking->Vehicle()->GetVehicleRecs(registration, true);
        mileage = RowInt(m_booking->Vehicle()->qVehicleStats(), QStringLiteral("Miles to Date"));
    }
    // Replaces any earlier check-out mileage. The loop then copies it to CI Mileage, so with 12000
    // on both sides the booking shows no miles driven.
    Set(vehicle, QStringLiteral("PR Current Mileage"), mileage);
    for (const auto& [out, in] : CheckedItems)
        Set(vehicle, QString::fromLatin1(in), vehicle->FieldByName(QString::fromLatin1(out))->Value());
}
