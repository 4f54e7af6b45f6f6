#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TEdit;
class TQuorvelDateTimeEdit;
class TdmVehicle;
class TframeMileage;
class TframeQuorvelCriteriaGroupMultiSelector;
class TframeQuorvelCriteriaSiteMultiSelector;
class IVehicleAttributeSearchPanel;
struct TSearchVehicle;

// "Vehicle Search": collects the criteria of one search into the data module's criteria
// object. "Search" ends with 10100, "New Vehicle" with 10101.
class TfrmVehicleSearch : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr TModalResult mrSearch = 10100, mrNewVehicle = 10101;

    // A check box with its two editors: a date range, or a number range.
    struct TRangeRow
    {
        QCheckBox* Use = nullptr;
        TQuorvelDateTimeEdit *From = nullptr, *To = nullptr;
    };

    explicit TfrmVehicleSearch(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmVehicleSearch() override;

    void SetCriteria(TSearchVehicle* ACriteria) { m_criteria = ACriteria; }
    // "name=value" texts: each group selector whose name is listed takes the value.
    void PresetCriteria(const QStringList& APresets);
    // Copies every control into the criteria object; a range left unticked is not marked active.
    void CollectCriteria();

    TEdit *edtRegNo, *edtMake, *edtModel, *edtFleetID, *edtChassisNo, *edtJobNo, *edtKeyNo;
    TframeQuorvelCriteriaGroupMultiSelector* frameGroup;
    TframeQuorvelCriteriaSiteMultiSelector *frameBaseSite, *frameCurrentSite;
    QComboBox *cbVOR, *cbCrossHire, *cbPoolHire;
    QCheckBox *chkAvailable, *chkReturned, *chkReady, *chkOnHire, *chkOffFleet, *chkCheckingOut;
    QSpinBox* edtNoRecs;
    QPushButton* btnOverride;
    TRangeRow rngEntry, rngExit, rngActualExit, rngTacho, rngNextInspection, rngRegistration;
    QCheckBox* chkCO2;
    QSpinBox *edtCO2From, *edtCO2To;
    QCheckBox* chkServiceDistance;
    TframeMileage *frameServiceFrom, *frameServiceTo;
    TRangeRow rngNextService, rngWarranty, rngRoadTax, rngMOT, rngRPC, rngTailLift, rngLOLER, rngFridge, rngWeightTest,
        rngRecovery;
    QRadioButton *rbSaleAny, *rbForSale, *rbSold;
    TRangeRow rngForSaleFrom, rngSoldDate;
    QTabWidget* pcSearch;
    QPushButton *btnSearch, *btnNewVehicle, *btnCancel;

protected:
    void FormShow() override;

private:
    TRangeRow AddRange(class QFormLayout* AForm, const QString& ACaption, const char* AName);
    QList<TRangeRow*> DateRanges();
    void ShowAttributes();

    TdmVehicle* m_dm;
    TSearchVehicle* m_criteria = nullptr;
    std::unique_ptr<IVehicleAttributeSearchPanel> m_attributes;
    QWidget* m_attributesPage = nullptr;
};
