#pragma once

#include "Source/vehicleops/uDisplayDBData.h"
#include "vcl/DateTime.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class TAttributeValue;
class TDataSet;
class TField;
class TUnitConverter;

// The pre-rental check sheet of a vehicle: one "Pre Rental" record filled from the vehicle
// row's "PR" columns and the vehicle's "VEHICLE_CHECK" attribute values, and written back to
// them. Nothing is sent to the server here: the vehicle module saves the rows it changed.
class TPreRentalCheck : public TDisplayDBData
{
public:
    enum TCheckType { ctPreRental = 0, ctCheckIn = 1 };

    TPreRentalCheck();
    ~TPreRentalCheck() override;

    // The moment of the check; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock;

    // The fixed fields, then one "Misc" field per "VEHICLE_CHECK" attribute definition.
    void BuildFields();
    // The record from the vehicle's "PR" columns and its attribute values.
    void Load(TDataSet* AVehicle, TDataSet* AStats);
    // EDisplayDataList naming every empty mandatory field.
    void Validate() override;
    // The values into the vehicle and statistics rows and into AttributeValues(), stamped
    // with the date and time of the check.
    void SaveValues();
    void SortCategories() override;

    // The vehicle's check values as SaveValues left them, for the vehicle's own save.
    TAttributeValue* AttributeValues();
    // The rows shown as mandatory.
    bool IsMarked(const QString& AFieldName) const { return m_marked.contains(AFieldName.toLower()); }
    // A vehicle column's field: upper case, "PR " removed, blanks as "_".
    static QString ColumnFieldName(const QString& AColumn);
    // MEASUREMENT_MILEAGE_UNIT: 0 miles, 1 kilometres.
    static int MileageUnit();

private:
    TDisplayDataVehicleCheck* AddCheckField(const QString& ACategory, const QString& AFieldName,
                                            const QString& ACaption, int AKind, int ASize, bool AMandatory,
                                            const QString& APickList, const QString& ASecond,
                                            TDisplayDBDataFieldSourceType ASource);
    void AddAttributeFields();
    void MilesChanged(TField* AField);
    void KmsChanged(TField* AField);
    TUnitConverter* Converter();
    QString StockCode() const;

    TDataSet* m_vehicle = nullptr;
    TDataSet* m_stats = nullptr;
    std::unique_ptr<TUnitConverter> m_converter;
    std::unique_ptr<TAttributeValue> m_values;
    QSet<QString> m_marked;
    QStringList m_attributeFields;
};
