#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "Source/booking/IdmChangeover.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <functional>
#include <memory>

class TBookVehicle;
class TBooking;
class TDMPostcodes;
class TMWClientQuery;
class TdmVehicle;

VCL_DECLARE_EXCEPTION(EChangeover, Exception)

// What a changeover hands back to the booking engine.
struct TChangeoverResult
{
    bool Done = false;
    // The replaced vehicle is to be checked in fully at once.
    bool FullyCheckInPrevious = false;
    // BKVeh of the replaced row.
    QString BookVehicleId;
    // BKVeh of the row that now carries the hire (or waits as the planned changeover).
    QString NewBookVehicleId;
};

// A changeover of a booking's vehicle: the replaced row ends at the changeover moment and a new
// row with the new vehicle begins there; now or in the past at once, in the future as a
// planned row locked to its vehicle. Every refusal comes before the one transaction.
class TdmChangeover : public TdmBaseDataClass
{
    Q_OBJECT
public:
    static constexpr int ResultCheckInPrevious = 1001;
    static constexpr int ResultChangedOver = 1002;

    explicit TdmChangeover(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmChangeover() override;

    // The moment "now" of the changeover; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    // A new row after AReplacedKey, shown in the changeover window.
    void NewChangeover(const QString& AReplacedKey, bool ACopyDeliveryAndCollection, TChangeoverResult& AResult);
    // The booking's next planned row and its vehicle, shown in the window in planned mode.
    void DoPlannedChangeover(const QString& AReplacedKey, TChangeoverResult& AResult);
    // What the two above prepare before the window.
    void PrepareNewChangeover(const QString& AReplacedKey, bool ACopyDeliveryAndCollection);
    void PreparePlannedChangeover(const QString& AReplacedKey);
    // The window's answer as the engine's result.
    void SetResult(int AModalResult, TChangeoverResult& AResult);

    // Refuses a moment not after the replaced row's pick-up, then PerformChangeover.
    void ChangeoverAt(bool APlanned, TDateTime AMoment);
    void PerformChangeover(bool APlanned, TDateTime AMoment);
    // The stored planned row removed again and the replaced row's return as it was before the
    // plan (its date, time and site at AReturnDate, AReturnTime, AReturnSite), in one save.
    void RemovePlannedRow(const QVariant& AReturnDate, const QVariant& AReturnTime, const QVariant& AReturnSite);
    // The vehicle of a plate; "The vehicle %s cannot be found" when none.
    void LoadNewVehicle(const QString& ACurrentRegNo);
    bool IsNewVehicleLoaded();
    bool IsPlannedMode() const { return m_plannedMode; }
    // The new row's address from its postcode (or first line); EPostcodeException when the
    // lookup fails. A delivery address may also fill an empty collection address.
    void LookupDeliveryPostcode();
    void LookupCollectionPostcode();

    TBookVehicle* OldRow() const { return m_oldRow.get(); }
    TBookVehicle* NewRow() const { return m_newRow.get(); }
    TBooking* Booking() const { return m_booking.get(); }
    TdmVehicle* NewVehicle();
    TMWClientQuery* qDataSync() const { return m_dataSync; }
    TDateTime OldPickup();
    TDateTime OldReturn();

private:
    void LoadRowAndBooking(const QString& AReplacedKey);
    void CheckOutNewVehicle(TDataSet* ANew, TDataSet* AOld);
    // The new vehicle's check-out checks for this booking (a transfer to the pick-up site among them).
    void PrepareNewVehicle(TDateTime AMoment);

    std::unique_ptr<TBookVehicle> m_oldRow;
    std::unique_ptr<TBookVehicle> m_newRow;
    std::unique_ptr<TBooking> m_booking;
    TdmVehicle* m_vehicle = nullptr;
    TMWClientQuery* m_dataSync;
    TDMPostcodes* m_postcodes;
    bool m_plannedMode = false;
};

// The changeovers as the booking engine asks for them, one changeover module per call.
class TChangeoverService : public IdmChangeover
{
public:
    static TChangeoverService* GetInstance();
    TResult NewVehicleChangeover(const QString& ABKVeh, bool ACopyCollection) override;
    TResult PerformPlannedChangeover(const QString& ABKVeh) override;
};
