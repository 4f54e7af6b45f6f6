#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

VCL_DECLARE_EXCEPTION(ESplitBillingManager, EQuorvelBusinessObjectManager)

// Split billing of a booking: whether it is split and which client pays the split charges.
class TSplitBillingBookingConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("BOOKING_ID"); }
    bool GetSplitBillBooking() { return GetFieldAsBoolean(QStringLiteral("SPLIT_BILL_BOOKING")); }
    QString GetThirdPartyID() { return GetFieldAsString(QStringLiteral("THIRD_PARTY_ID")); }
    void SetSplitBillBooking(bool AValue) { SetFieldValue(QStringLiteral("SPLIT_BILL_BOOKING"), AValue ? -1 : 0); }
    void SetThirdPartyID(const QString& AValue) { SetFieldAsString(QStringLiteral("THIRD_PARTY_ID"), AValue); }
    void SetBookingID(const QString& AValue) { SetFieldAsString(QStringLiteral("BOOKING_ID"), AValue); }
};

// The chargeable items ("DESC_ITEM_ID") of a client billed to the third party of a split-billed
// booking.
class TSplitBillingClientConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ID"); }
    // ESplitBillingManager "Unable to load Split Billing Client Configuration By ClientID "%s": %s".
    void LoadByClientID(const QString& AClientID);
    // Each loads the client's rows first when none are open. Adding does not look for an
    // existing pair; finding makes the pair's first row current; removing a missing pair does nothing.
    void AddChargeableItem(const QString& AClientID, const QString& AItemID);
    bool FindChargeableItem(const QString& AClientID, const QString& AItemID);
    void RemoveChargeableItem(const QString& AClientID, const QString& AItemID);

private:
    void EnsureLoaded(const QString& AClientID);
};

// Which client pays each charge line of a split-billed booking.
class TSplitBillingBookingChargesConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ID"); }
    // Finds the booking's row of the line or appends one (new key), then sets its CLIENT_ID; the caller saves.
    void AssignChargeLineToClient(const QString& ABookingID, const QString& AClientID, const QString& AChargeLineID);
    QString GetClientID() { return GetFieldAsString(QStringLiteral("CLIENT_ID")); }
    void SetBookingID(const QString& AValue) { SetFieldAsString(QStringLiteral("BOOKING_ID"), AValue); }
    void SetChargeLineID(const QString& AValue) { SetFieldAsString(QStringLiteral("CHARGE_LINE_ID"), AValue); }
    void SetClientID(const QString& AValue) { SetFieldAsString(QStringLiteral("CLIENT_ID"), AValue); }
};

// The factory of the split-billing records; one per process.
class TSplitBillingManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TSplitBillingManager(TComponent* AOwner = nullptr);

    static TSplitBillingManager* GetInstance();
    // Each new record is owned by the caller.
    static TSplitBillingClientConfiguration* NewSplitBillingClientConfiguration()
    {
        return new TSplitBillingClientConfiguration();
    }
    static TSplitBillingBookingConfiguration* NewSplitBillingBookingConfiguration()
    {
        return new TSplitBillingBookingConfiguration();
    }
    static TSplitBillingBookingChargesConfiguration* NewSplitBillingBookingChargesConfiguration()
    {
        return new TSplitBillingBookingChargesConfiguration();
    }
};
