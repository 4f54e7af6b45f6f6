#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDataGrid;
class TDataSource;
class TdmSetup;
class TFuelPriceGridFrame;

// "System Setup". Of its pages the program builds "Default charges && Fuel": the site fuel
// prices with their booking update, and the VAT periods and rates; "R.A. && Invoices",
// "Vehicle Sales", and the pages of the records above it (ISetupNeighbours).
class TfrmSetup : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmSetup(QWidget* AOwner = nullptr);
    ~TfrmSetup() override;

    static void ShowSetup();

    // "Fuel Prices By Site" changed: the site grid shows, and is loaded, while it is ticked.
    void FuelPricesBySiteChanged();
    // "Update Fuel Prices": the site prices stored (all dropped when they no longer vary by
    // site and the grid was loaded), then the open bookings, with progress.
    void UpdateFuelPrices();
    // The page's Save: the setting, then the fuel prices with their booking question.
    void SaveDefaultCharges();

    QTabWidget* pcSetup;
    QCheckBox* ckFuelPricesBySite;
    QGroupBox* grpSiteFuelPrices;
    TFuelPriceGridFrame* fraFuelPrices;
    QPushButton *pbUpdateFuelPrices, *btnDefaultChargesSave, *btnVatPeriodsAndRates, *btnClose;
    QProgressBar* pbFuel;
    // The methods of payment the payments window offers.
    QPushButton* btnMethodsOfPayment;

    // "R.A. && Invoices": the recharge categories of purchase invoice lines, each edited in
    // the "Recharge Category" window.
    TDataGrid* grdRechargeCategories;
    QPushButton *btnNewRechargeCategory, *btnEditRechargeCategory;
    // The list, read when its page is first shown.
    void ShowRechargeCategories();
    void NewRechargeCategory();
    void EditRechargeCategory();
    TdmSetup* Setup() const { return m_setup.get(); }

    // "Vehicle Sales": the sizes of the sales pictures, read when the page is shown.
    QSpinBox *seImageWidth, *seImageHeight, *seThumbnailWidth, *seThumbnailHeight;
    QPushButton *btnVehicleSalesSave, *btnResizeVehicleSalesImages, *btnVehicleSalesCancel;
    void ShowVehicleSales();
    void SaveVehicleSales();
    // The sizes saved, then every model picture and thumbnail larger than its box fitted into
    // it, in one save; pictures that fit are left as stored.
    void ResizeAllImages();

    // "Site Details": opens "Setup Site Details"; with "Corporate Reporting" and "Client
    // Attachments" there only when the program provides them.
    QPushButton* btnSetupSiteDetails = nullptr;

private:
    void RunRechargeCategory();

    bool m_gridLoaded = false;
    std::unique_ptr<TdmSetup> m_setup;
    TDataSource* m_rechargeSource = nullptr;
};
