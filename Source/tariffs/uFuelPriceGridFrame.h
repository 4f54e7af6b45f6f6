#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QProgressBar;
class QPushButton;
class TDataGrid;
class TDataSource;
class TFuelPrice;

// The fuel price grid of the system setup (prices per site) and of the client window (one
// client's prices), with the saves and the booking updates that follow them.
class TFuelPriceGridFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TFuelPriceGridFrame(QWidget* AParent = nullptr);
    ~TFuelPriceGridFrame() override;

    void ShowSitePrices();
    void ShowClientPrices(const QString& AClientKey);
    // Setup: stores the grid (or drops every price when prices do not vary by site), then
    // offers to update the bookings.
    void SaveSitePrices();
    // "Update Fuel Charges" and "No Longer Vary by this Client".
    void UpdateClientFuelCharges();
    void StopVaryingByClient();

    // The bar the booking updates advance; the frame's own until another is given.
    void SetProgressBar(QProgressBar* AProgress);
    // A host with a Save of its own hides the frame's.
    void SetOwnSaveVisible(bool AVisible);
    QProgressBar* ProgressBar() const { return m_progress; }
    // The booking update of the setup (open bookings, and those on hire when the setting says so).
    void UpdateSiteBookings();

    TDataGrid* Grid() const { return grdFuelPrices; }
    TFuelPrice* Prices() const { return m_prices.get(); }

private:
    void ShowGrid(bool ASites);
    void PostGrid();
    void UpdateClientBookings();

    TDataGrid* grdFuelPrices;
    QPushButton* btnSave;
    QPushButton* btnUpdateFuelCharges;
    QPushButton* btnNoLongerVary;
    QProgressBar* pbFuelUpdate;
    QProgressBar* m_progress;
    bool m_ownSave = true;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TFuelPrice> m_prices;
    QString m_clientKey;
};
