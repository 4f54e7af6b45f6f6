/*
 * Builds the packed tables and replies that the chart's client code would receive, and turns a
 * table back into text for comparison. Bookings and Vehicles each fill an in-memory table and save
 * it to a variant; Reply packs two such variants with a kind and two stamps. Rows goes the other
 * way and gives one comparable string per table.
 */
#pragma once

#include "contracts/AllocationChartContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTime.h"

#include <QStringList>
#include <QVariantList>

// Tables and replies as the server sends them, written by hand for the cases.
namespace ChartTables {

// A bookings table: rows of key, status, name and stamp (a day count; 0 for none).
struct TBooking
{
    // The text fields are bare pointers and copy nothing; string literals suit them because they
    // outlive every call.
    const char* Key;
    const char* Status;
    const char* Name;
    double Stamp;
};
struct TVehicle
{
    const char* Registration;
    const char* Status;
    double Stamp;
};

// AExtraField adds a column for which the rows give no value, so the same bookings arrive with a
// different table layout.
inline QVariant Bookings(const QList<TBooking>& ARows, bool AExtraField = false)
{
    TkbmMemTable t;
    t.FieldDefs().Add(QStringLiteral("O_BKVEH"), ftString, 10);
    t.FieldDefs().Add(QStringLiteral("O_Status"), ftString, 15);
    t.FieldDefs().Add(QStringLiteral("O_Name"), ftString, 50);
    t.FieldDefs().Add(QStringLiteral("O_UPDATEDAT"), ftDateTime);
    if (AExtraField)
        t.FieldDefs().Add(QStringLiteral("O_EXTRA"), ftString, 10);
    t.Open();
    for (const TBooking& r : ARows)
        t.AppendRecord({QString::fromLatin1(r.Key), QString::fromLatin1(r.Status), QString::fromLatin1(r.Name),
                        r.Stamp ? QVariant::fromValue(TDateTime(r.Stamp)) : QVariant()});
    return t.SaveToVariant();
}

inline QVariant Vehicles(const QList<TVehicle>& ARows)
{
    TkbmMemTable t;
    t.FieldDefs().Add(QStringLiteral("RegistrationNo"), ftString, 20);
    t.FieldDefs().Add(QStringLiteral("VStatus"), ftString, 12);
    t.FieldDefs().Add(QStringLiteral("CacheDT"), ftDateTime);
    t.Open();
    for (const TVehicle& r : ARows)
        t.AppendRecord({QString::fromLatin1(r.Registration), QString::fromLatin1(r.Status),
                        r.Stamp ? QVariant::fromValue(TDateTime(r.Stamp)) : QVariant()});
    return t.SaveToVariant();
}

// A variant that holds a null pointer is null but still valid, unlike a default QVariant(), which
// is invalid.
inline QVariant Null()
{
    return QVariant::fromValue(nullptr);
}

inline QVariant Reply(int AKind, double ABookingsStamp, double AVehiclesStamp, const QVariant& ABookings,
                      const QVariant& AVehicles)
{
    using R = AllocationChartContract::Reply;
    // A stamp of 0 is sent here as a real date value, whereas in a table row 0 leaves the field
    // empty.
    return Packed<R>({{R::Kind, AKind},
                      {R::BookingsStamp, QVariant::fromValue(TDateTime(ABookingsStamp))},
                      {R::VehiclesStamp, QVariant::fromValue(TDateTime(AVehiclesStamp))},
                      {R::Bookings, ABookings},
                      {R::Vehicles, AVehicles}});
}

// The rows of a table as "key=field" in key order, "key=field" for each of the given fields.
inline QString Rows(TDataSet* ATable, const QString& AKey, const QString& AField)
{
    // Keeps a missing or closed table apart from an open one without rows, which gives an empty
    // string.
    if (!ATable || !ATable->Active())
        return QStringLiteral("<closed>");
    QStringList rows;
    for (int r = 0; r < ATable->RecordCount(); ++r)
        rows.append(ATable->RowValue(r, ATable->FieldByName(AKey)).toString() + u'='
                    + ATable->RowValue(r, ATable->FieldByName(AField)).toString());
    // Sorted as text, so the key K10 comes before K2; expected strings must use that order.
    rows.sort();
    return rows.join(u',');
}

} // namespace ChartTables
