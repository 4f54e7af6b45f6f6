#pragma once

#include "Common/uQuorvelBusinessObject.h"

// Split billing of a booking: whether it is split and which client pays the split charges.
class TSplitBillingBookingConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("BOOKING_ID"); }
    bool GetSplitBillBooking() { return GetFieldAsBoolean(QStringLiteral("SPLIT_BILL_BOOKING")); }
    QString GetThirdPartyID() { return GetFieldAsString(QStringLiteral("THIRD_PARTY_ID")); }
};

// The chargeable items ("DESC_ITEM_ID") a client pays itself on a split-billed booking.
class TSplitBillingClientConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ID"); }
};

// Which client pays each charge line of a split-billed booking.
class TSplitBillingBookingChargesConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ID"); }
    // Finds the line's row or appends one (new key), then sets its CLIENT_ID; the caller saves.
    void AssignChargeLineToClient(const QString& ABookingID, const QString& AClientID, const QString& AChargeLineID);
};
