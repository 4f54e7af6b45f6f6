/*
 * Gives typed access to one BookVehicle row, so that callers need not spell column names. Getters
 * and setters pass a column name to a few private helpers, which convert it and call the field
 * access of TQuorvelBusinessObject. A load must come first, since the accessors work on the loaded
 * dataset's current row. Dates and times sit in separate columns and are joined only by the two
 * date-time getters. The manager class is the singleton that creates these objects.
 */
#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"
#include "vcl/DateTime.h"

#include <memory>

// Raised by the loads and also by the manager, which has no exception type of its own.
VCL_DECLARE_EXCEPTION(EBookVehicle, EQuorvelBusinessObject)

// One row of "BookVehicle" outside the booking module: the replaced and the new row of a
// vehicle changeover or transfer.
class TBookVehicle : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // The same column that LoadById takes its value for.
    QString GetKeyFieldName() override { return QStringLiteral("BKVeh"); }

    // Each load: EBookVehicle "Unable to load empty BookVehicle: %s".
    void LoadById(const QString& ABKVeh);
    // A row set to append to, opened only when AOpen.
    void LoadEmptyBookVehicle(bool AOpen);
    // The booking's next planned changeover row (the highest negative "SeqNo").
    void LoadNextPlannedVehicleChangeover(const QString& ABookingNo);

    // The strings below are column names and must match the table exactly, including the mix of
    // underscores, spaces and capitals.
    QString GetBookingNo() { return Text("BookingNo"); }
    QString GetCOLLECTION_ADDRESS_LINE_1() { return Text("COLLECTION_ADDRESS_LINE_1"); }
    QString GetCOLLECTION_ADDRESS_LINE_2() { return Text("COLLECTION_ADDRESS_LINE_2"); }
    QString GetCOLLECTION_ADDRESS_COUNTY() { return Text("COLLECTION_ADDRESS_COUNTY"); }
    QString GetCOLLECTION_ADDRESS_POSTCODE() { return Text("COLLECTION_ADDRESS_POSTCODE"); }
    QString GetCOLLECTION_ADDRESS_TOWN() { return Text("COLLECTION_ADDRESS_TOWN"); }
    // This column is spelled with a space, unlike the address columns above, so the name cannot be
    // derived from the method's.
    QString GetCollectionComments() { return Text("Collection Comments"); }
    QString GetDELIVERY_ADDRESS_LINE_1() { return Text("DELIVERY_ADDRESS_LINE_1"); }
    QString GetDELIVERY_ADDRESS_LINE_2() { return Text("DELIVERY_ADDRESS_LINE_2"); }
    QString GetDELIVERY_ADDRESS_COUNTY() { return Text("DELIVERY_ADDRESS_COUNTY"); }
    QString GetDELIVERY_ADDRESS_POSTCODE() { return Text("DELIVERY_ADDRESS_POSTCODE"); }
    QString GetDELIVERY_ADDRESS_TOWN() { return Text("DELIVERY_ADDRESS_TOWN"); }
    QString GetDeliveryComments() { return Text("Delivery Comments"); }
    QString GetPUSite() { return Text("PUSite"); }
    // Time of day as text, not a date-time value; GetPUDateTime parses it.
    QString GetPUTime() { return Text("PUTime"); }
    QString GetRegistrationNo() { return Text("RegistrationNo"); }
    QString GetReturnSite() { return Text("ReturnSite"); }
    QString GetReturnTime() { return Text("ReturnTime"); }
    // Read as a boolean here but written as -1 or 0 by SetFlag.
    bool GetCollection() { return GetFieldAsBoolean(QStringLiteral("Collection")); }
    bool GetDelivery() { return GetFieldAsBoolean(QStringLiteral("Delivery")); }
    // Negative for planned changeovers, which is how LoadNextPlannedVehicleChangeover tells them
    // apart.
    int GetSeqNo() { return GetFieldAsInteger(QStringLiteral("SeqNo")); }
    // The date parts only.
    TDateTime GetPUDate() { return GetFieldAsDateTime(QStringLiteral("PUDate")).DatePart(); }
    // Any time of day stored in the column is cut off, so 45000.75 reads as 45000.
    TDateTime GetReturnDate() { return GetFieldAsDateTime(QStringLiteral("ReturnDate")).DatePart(); }
    // The date part plus the time text; a time that does not parse raises EConvertError.
    TDateTime GetPUDateTime();
    TDateTime GetReturnDateTime();

    // The setters change only the loaded dataset's row; nothing here saves it.
    void SetBookingNo(const QString& AValue) { SetText("BookingNo", AValue); }
    void SetCOLLECTION_ADDRESS_LINE_1(const QString& AValue) { SetText("COLLECTION_ADDRESS_LINE_1", AValue); }
    void SetCOLLECTION_ADDRESS_LINE_2(const QString& AValue) { SetText("COLLECTION_ADDRESS_LINE_2", AValue); }
    void SetCOLLECTION_ADDRESS_COUNTY(const QString& AValue) { SetText("COLLECTION_ADDRESS_COUNTY", AValue); }
    void SetCOLLECTION_ADDRESS_POSTCODE(const QString& AValue) { SetText("COLLECTION_ADDRESS_POSTCODE", AValue); }
    void SetCOLLECTION_ADDRESS_TOWN(const QString& AValue) { SetText("COLLECTION_ADDRESS_TOWN", AValue); }
    void SetDELIVERY_ADDRESS_LINE_1(const QString& AValue) { SetText("DELIVERY_ADDRESS_LINE_1", AValue); }
    void SetDELIVERY_ADDRESS_LINE_2(const QString& AValue) { SetText("DELIVERY_ADDRESS_LINE_2", AValue); }
    void SetDELIVERY_ADDRESS_COUNTY(const QString& AValue) { SetText("DELIVERY_ADDRESS_COUNTY", AValue); }
    void SetDELIVERY_ADDRESS_POSTCODE(const QString& AValue) { SetText("DELIVERY_ADDRESS_POSTCODE", AValue); }
    void SetDELIVERY_ADDRESS_TOWN(const QString& AValue) { SetText("DELIVERY_ADDRESS_TOWN", AValue); }
    void SetCollectionComments(const QString& AValue) { SetText("Collection Comments", AValue); }
    void SetDeliveryComments(const QString& AValue) { SetText("Delivery Comments", AValue); }
    // A column separate from RegistrationNo: setting one does not change the other, so a caller
    // that wants both has to set both.
    void SetCURRENT_REG_NO(const QString& AValue) { SetText("CURRENT_REG_NO", AValue); }
    void SetPUSite(const QString& AValue) { SetText("PUSite", AValue); }
    // The text must be one that StrToTime accepts, or GetPUDateTime raises later, far from the
    // place that wrote it.
    void SetPUTime(const QString& AValue) { SetText("PUTime", AValue); }
    void SetReturnSite(const QString& AValue) { SetText("ReturnSite", AValue); }
    void SetReturnTime(const QString& AValue) { SetText("ReturnTime", AValue); }
    void SetRegistrationNo(const QString& AValue) { SetText("RegistrationNo", AValue); }
    // Lower-case column name, unlike its neighbours.
    void SetRivalRef(const QString& AValue) { SetText("rival_ref", AValue); }
    // Writes this row only. The status of the booking itself is a different field, which
    // TAutoCheckInBooking::SetStatus keeps in step on its own path.
    void SetStatus(const QString& AValue) { SetText("Status", AValue); }
    // The PR columns hold the check-out side; TAutoCheckInBooking copies several of them into
    // their check-in counterparts.
    void SetPRCondition(const QString& AValue) { SetText("PR Condition", AValue); }
    void SetPRDamageAndCondition(const QString& AValue) { SetText("PR Damage and Condition", AValue); }
    void SetPRFuelLevel(const QString& AValue) { SetText("PR Fuel Level", AValue); }
    // Goes through SetFlag, because the column takes -1 rather than 1 for true.
    void SetCollection(bool AValue) { SetFlag("Collection", AValue); }
    void SetDelivery(bool AValue) { SetFlag("Delivery", AValue); }
    void SetSeqNo(int AValue) { SetInt("SeqNo", AValue); }
    // The PR item columns take the number as given, with no conversion to a database boolean, so a
    // caller that means a flag has to pass -1 or 0 itself.
    void SetPRCleaned(int AValue) { SetInt("PR Cleaned", AValue); }
    // TBookingManager::GetMilesDriven subtracts this from CI Mileage and ignores the row unless CI
    // Mileage is higher.
    void SetPRCurrentMileage(int AValue) { SetInt("PR Current Mileage", AValue); }
    void SetPROthers(int AValue) { SetInt("PR Others", AValue); }
    void SetPRRadio(int AValue) { SetInt("PR Radio", AValue); }
    void SetPRSpareWheel(int AValue) { SetInt("PR Spare Wheel", AValue); }
    void SetPRTools(int AValue) { SetInt("PR Tools", AValue); }
    // The moment as given.
    void SetPUDate(TDateTime AValue);
    // Midnight of the day.
    void SetReturnDate(TDateTime AValue);

protected:
    // A new row starts at version 0: the column takes no Null.
    void DoAfterAppend() override;

private:
    // AWhat names the load in its failure message.
    void Load(const QString& AQueryName, const QVariantList& AParams, bool AOpen, const QString& AWhat);
    // Column names are plain ASCII literals, so the Latin-1 conversion keeps them unchanged.
    QString Text(const char* AName) { return GetFieldAsString(QString::fromLatin1(AName)); }
    void SetText(const char* AName, const QString& AValue) { SetFieldAsString(QString::fromLatin1(AName), AValue); }
    void SetInt(const char* AName, int AValue) { SetFieldValue(QString::fromLatin1(AName), AValue); }
    // Database booleans: -1 true, 0 false.
    void SetFlag(const char* AName, bool AValue) { SetFieldValue(QString::fromLatin1(AName), AValue ? -1 : 0); }
};

// Singleton factory for TBookVehicle objects.
class TBookVehicleManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // A second instance is refused by the base class through the handler that raises EBookVehicle.
    explicit TBookVehicleManager(TComponent* AOwner = nullptr);

    static TBookVehicleManager* GetInstance();
    // Returns a raw pointer that the caller must own; NewBookVehicle wraps it at once. An override
    // has to return a TBookVehicle or a descendant, because NewBookVehicle casts without a check.
    TqmBusinessComponent* CreateBusinessComponent() override { return new TBookVehicle(); }
    std::unique_ptr<TBookVehicle> NewBookVehicle();
};
