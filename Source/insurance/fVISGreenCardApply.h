#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataGrid;
class TDataSource;
class TDBEdit;
class TDBSpinEdit;
class TkbmMemTable;
class TMWClientQuery;
class TVISRiskCheck;

// "<product> Green Card Application": the vehicle, the drivers and the countries to visit,
// sent to the scheme; a success is noted on the booking and in its scheme history.
class TfrmVISGreenCardApply : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // CreateForRiskCheck: the check is not owned.
    explicit TfrmVISGreenCardApply(TVISRiskCheck* ARiskCheck, QWidget* AOwner = nullptr);
    ~TfrmVISGreenCardApply() override;

    // Fills the window and shows it; the modal result.
    int Execute();
    void Apply();
    void AddCountry();
    // The GreenCardApplication's markup of what the window holds.
    QString BuildApplicationXML();

    TkbmMemTable* DriverList() const { return m_drivers.get(); }
    TMWClientQuery* VehicleDetails();

    QLineEdit* edtBookingNo;
    QDateTimeEdit* edtFromDate;
    QDateTimeEdit* edtToDate;
    TDBEdit* edtRegNo;
    TDBEdit* edtMakeModel;
    TDBSpinEdit* edtYear;
    TDBSpinEdit* edtGVW;
    QWidget* lblGVW;
    TDataGrid* grdDrivers;
    QComboBox* cbCountry;
    QPushButton* btnAdd;
    QPlainTextEdit* memCountries;
    QPushButton* btnApply;
    QPushButton* btnCancel;

private:
    void FillDrivers();

    TVISRiskCheck* m_check;
    std::unique_ptr<TkbmMemTable> m_drivers;
    std::unique_ptr<TMWClientQuery> m_vehicle;
    std::unique_ptr<TDataSource> m_vehicleSource;
    std::unique_ptr<TDataSource> m_driverSource;
};
