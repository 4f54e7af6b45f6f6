#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QCheckBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TFuelPriceGridFrame;

// "System Setup". Of its pages the program builds "Default charges && Fuel": the site fuel
// prices with their booking update, and the VAT periods and rates.
class TfrmSetup : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmSetup(QWidget* AOwner = nullptr);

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

private:
    bool m_gridLoaded = false;
};
