#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Source/vehicleops/uDisplayDBData.h"

#include <QString>

#include <functional>
#include <memory>

class TAttributeValue;
class TCSBOOKING;
class TDataSet;
class TField;
class TUnitConverter;

// The data sheet of a check-in: one record of the vehicle as it went out ("Pre Rental") and,
// after the hire, one as it came back ("Check In"), filled from a booking-vehicle row and its
// "BOOK_VEHICLE" attribute values and written back to them.
class TCheckInItem : public TDisplayDBData
{
public:
    enum TCheckType { ctPreRental = 0, ctCheckIn = 1 };

    TCheckInItem(TCSBOOKING* ABooking, const QString& ARegistrationNo);
    ~TCheckInItem() override;

    TCSBOOKING* Booking() const { return m_booking; }
    QString RegistrationNo() const { return m_registrationNo; }

    // The field set for the row's current record: the standard fields, the attribute pairs and
    // the secondary fuel level.
    void CreateFields(TDataSet* ABookVehicle);
    // The records from the row and its attribute values; only the pre-rental one when asked.
    void PopulateData(TDataSet* ABookVehicle, bool APreRentalOnly);
    // The values back into the row and its attribute values (those resolved in one call).
    void SaveValues();
    // EDisplayDataList naming the mandatory fields empty on the "Check In" record.
    void Validate() override;
    void SortCategories() override;
    // In the unit of MEASUREMENT_MILEAGE_UNIT: 0 miles, 1 kilometres, any other 0.
    int GetMilesDriven();
    void CalcMilesDriven();

    int PreRentalMileage() const { return m_preRentalMileage; }
    int CheckInMileage() const { return m_checkInMileage; }
    int MilesDriven() const { return m_milesDriven; }
    // After each recalculation of the distance driven (not while filling).
    std::function<void()> OnChange;

    // A definition key without its "PR"/"CI" prefix and without "/", "\", "?" and blanks.
    static QString AttributeFieldName(const QString& ADefinitionKey);
    // A row column's field: upper case, "PR "/"PR_" (or "CI "/"CI_") removed, blanks as "_".
    static QString ColumnFieldName(const QString& AColumn, const QString& APrefix);
    // The vehicle's secondary fuel type; a caller may give it (tests, the vehicle module).
    void SetSecondaryFuelType(const QString& AFuelType);

private:
    TDisplayDataVehicleCheck* AddCheckField(const QString& ACategory, const QString& AFieldName,
                                            const QString& ADisplayName, int AKind, int ASize, bool AMandatory,
                                            const QString& APickList, const QString& AFirst, const QString& ASecond,
                                            TDisplayDBDataFieldSourceType ASource);
    void OpenDataSetAndCreateRecords(bool APreRentalOnly);
    void PopulateFieldsFromBookVehicle(TDataSet* ABookVehicle);
    void PopulateFieldsFromAttribute();
    void WriteBackValues();
    void MilesChanged(TField* AField);
    void KmsChanged(TField* AField);
    void SetMileage(int ACheckType, int AMiles, int AKms);
    QString SecondaryFuelType();
    TAttributeValue* AttributeValues();
    QString BKVeh() const;
    static int MileageUnit();
    // MileageUnit when it is miles (0) or kilometres (1); raises naming the setting otherwise.
    static int KnownMileageUnit();

    TCSBOOKING* m_booking;
    QString m_registrationNo;
    TDataSet* m_bookVehicle = nullptr;
    std::unique_ptr<TUnitConverter> m_converter;
    std::unique_ptr<TAttributeValue> m_values;
    int m_preRentalMileage = 0;
    int m_checkInMileage = 0;
    int m_milesDriven = 0;
    // The readings as kilometres, kept in step with the miles.
    int m_preRentalKms = 0;
    int m_checkInKms = 0;
    bool m_populating = false;
    bool m_fuelTypeRead = false;
    QString m_secondaryFuelType;
};

// Makes the check-in items of the booking module.
class TCheckInManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TCheckInManager(TComponent* AOwner = nullptr);
    static TCheckInManager* GetInstance();
    // The caller owns the item.
    std::unique_ptr<TCheckInItem> CreateCheckInItem(TCSBOOKING* ABooking, const QString& ARegistrationNo);
};
