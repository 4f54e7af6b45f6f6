#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uValidationResult.h"
#include "vcl/DateTime.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TDataSet;
class TMWClientQuery;

VCL_DECLARE_EXCEPTION(EPersonalInjuryClaimManager, EqmBusinessComponentManager)

// The retry-later message of a claim that no HTTP reply answered (two blanks after each stop).
extern const char* const PersonalInjuryClaimRetryLaterText;
// A claim another client holds for sending (its resender posts it).
extern const char* const PersonalInjuryClaimBeingSentText;

// One accident details report (personal-injury claim) of a booking: the rows of
// PERSONAL_INJURY_CLAIM, with the booking's additional drivers as a second dataset. Load
// failures raise EAddressManager "Unable to load PersonalInjuryClaim : <reason>".
class TPersonalInjuryClaim : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;
    ~TPersonalInjuryClaim() override;

    QString GetKeyFieldName() override { return QStringLiteral("PERSONAL_INJURY_CLAIM_PKEY"); }

    // Appends a claim of the booking (new key, CLAIM_DATE now, no passengers) to the opened
    // claim rows and marks the fields a report needs as required.
    void NewClaim(const QString& ABookingNo);
    void LoadSingle(const QString& AClaimKey);
    void LoadAll();
    // Every driver field from the client's name, contact address and details, empty ones too.
    void PopulateFromClient(const QString& AClientNo);
    void PopulateFromVehicle(const QString& ARegistrationNo);
    void LoadAdditionalDrivers(const QString& ABookingNo);
    // "Client No", "Name2", "Name"; nullptr before LoadAdditionalDrivers.
    TDataSet* GetAdditionalDrivers() const;

    // Posts pending edits, then the checks before sending, their messages joined by CR LF.
    void Validate(TValidationResult& AResult);
    // Stores the row as unsent (SYSTEM_STATUS 1), takes it for sending from the server (refused
    // with PersonalInjuryClaimBeingSentText while another client holds it), posts the message
    // to the claim address and marks it sent (2). No HTTP reply: EHTTP404Exception with the retry-later text; any other
    // failure passes unchanged. The row stays unsent on every failure.
    void Send();
    // The message of the current row in the single-byte code page, without declaration.
    void BuildClaimXML(QByteArray& AMessage);
    // True when the reply holds the word "success" itself, whatever its case.
    static bool IsSuccessReply(const QString& AReply);
    // While a claim's POST runs, the event loop turns: the resender waits for its next round
    // rather than send the same stored claim a second time.
    static bool SendingUnderWay();

    // The fields, plain: text getters give "" for null, dates 0.
    QString GetPersonalInjuryClaimPkey() { return Text("PERSONAL_INJURY_CLAIM_PKEY"); }
    QString GetBookingNo() { return Text("BOOKING_NO"); }
    TDateTime GetClaimDate() { return GetFieldAsDateTime(QStringLiteral("CLAIM_DATE")); }
    TDateTime GetAccidentDate() { return GetFieldAsDateTime(QStringLiteral("ACCIDENT_DATE")); }
    void SetAccidentDate(TDateTime AValue) { SetFieldValue(QStringLiteral("ACCIDENT_DATE"), QVariant::fromValue(AValue)); }
    QString GetAccidentLocation() { return Text("ACCIDENT_LOCATION"); }
    void SetAccidentLocation(const QString& AValue) { SetText("ACCIDENT_LOCATION", AValue); }
    QString GetAccidentCircumstances() { return Text("ACCIDENT_CIRCUMSTANCES"); }
    void SetAccidentCircumstances(const QString& AValue) { SetText("ACCIDENT_CIRCUMSTANCES", AValue); }
    bool GetPassengersInVehicle() { return GetFieldAsBoolean(QStringLiteral("PASSENGERS_IN_VEHICLE")); }
    void SetPassengersInVehicle(bool AValue) { SetFieldValue(QStringLiteral("PASSENGERS_IN_VEHICLE"), AValue ? -1 : 0); }
    QString GetDriverFirstName() { return Text("DRIVER_FIRST_NAME"); }
    QString GetDriverSurname() { return Text("DRIVER_SURNAME"); }
    QString GetDriverAddressLine1() { return Text("DRIVER_ADDRESS_LINE_1"); }
    QString GetDriverAddressLine2() { return Text("DRIVER_ADDRESS_LINE_2"); }
    QString GetDriverAddressTown() { return Text("DRIVER_ADDRESS_TOWN"); }
    QString GetDriverAddressCounty() { return Text("DRIVER_ADDRESS_COUNTY"); }
    QString GetDriverAddressPostcode() { return Text("DRIVER_ADDRESS_POSTCODE"); }
    QString GetDriverTelNo() { return Text("DRIVER_TEL_NO"); }
    QString GetDriverMobileNo() { return Text("DRIVER_MOBILE_NO"); }
    QString GetDriverEmail() { return Text("DRIVER_EMAIL"); }
    TDateTime GetDriverDOB() { return GetFieldAsDateTime(QStringLiteral("DRIVER_DOB")); }
    QString GetDriverInjuries() { return Text("DRIVER_INJURIES"); }
    void SetDriverInjuries(const QString& AValue) { SetText("DRIVER_INJURIES", AValue); }
    QString GetVehicleMake() { return Text("VEHICLE_MAKE"); }
    QString GetVehicleModel() { return Text("VEHICLE_MODEL"); }
    QString GetVehicleRegNo() { return Text("VEHICLE_REG_NO"); }
    QString GetVehicleDamageDetails() { return Text("VEHICLE_DAMAGE_DETAILS"); }
    void SetVehicleDamageDetails(const QString& AValue) { SetText("VEHICLE_DAMAGE_DETAILS", AValue); }
    QString GetReportingSite() { return Text("REPORTING_SITE"); }
    void SetReportingSite(const QString& AValue) { SetText("REPORTING_SITE", AValue); }
    QString GetSalesPersonID() { return Text("SALES_PERSON_ID"); }
    void SetSalesPersonID(const QString& AValue) { SetText("SALES_PERSON_ID", AValue); }
    int GetSystemStatus() { return GetFieldAsInteger(QStringLiteral("SYSTEM_STATUS")); }

protected:
    // After the inherited step, the new row's key.
    void DoAfterAppend() override;
    virtual void InitialiseNewRow();
    // POSTs the message (60 s at most, off the user-interface thread while its windows paint)
    // and gives the reply's lines joined by CR LF.
    void PostClaimXML(const QByteArray& AMessage, const QString& AURL, QString& AReply);

private:
    QString Text(const char* AField) { return GetFieldAsString(QString::fromLatin1(AField)); }
    void SetText(const char* AField, const QString& AValue) { SetFieldValue(QString::fromLatin1(AField), AValue); }
    void Open(const QString& AQueryName, const QVariantList& AParams);

    TMWClientQuery* m_additionalDrivers = nullptr;
};

// The claims still to be sent ("TPersonalInjury.Unsent"), each loaded and sent again.
class TPersonalInjuryClaimSendUnsent : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;
    ~TPersonalInjuryClaimSendUnsent() override;

    QString GetKeyFieldName() override { return QStringLiteral("PERSONAL_INJURY_CLAIM_PKEY"); }
    // Sends every unsent claim; a claim that fails is logged and the next one taken.
    void SendAll();

private:
    std::unique_ptr<TPersonalInjuryClaim> m_claim;
};

// EPersonalInjuryClaimManager "Singleton violation for TPersonalInjuryClaimManager".
class TPersonalInjuryClaimManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TPersonalInjuryClaimManager(TComponent* AOwner = nullptr);

    TqmBusinessComponent* CreateBusinessComponent() override { return new TPersonalInjuryClaim(); }
    std::unique_ptr<TPersonalInjuryClaim> NewClaim();
    std::unique_ptr<TPersonalInjuryClaimSendUnsent> NewSendUnsent();
};

// Made on first use under the manager lock.
TPersonalInjuryClaimManager* PersonalInjuryClaimManager();
