#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/uQuorvelBusinessObject.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <memory>

class QProgressBar;

VCL_DECLARE_EXCEPTION(EFuelManager, Exception)

// The sites of the shared records, for the site price grid. Registered in the composition root.
class IFuelPriceSites
{
public:
    virtual ~IFuelPriceSites() = default;
    struct TSiteEntry
    {
        QString Id, Name;
    };
    virtual QList<TSiteEntry> GetAllSites() = 0;
};

// Prices per litre by fuel type, for a site or for a client.
class TFuelPrice : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;
    QString GetKeyFieldName() override { return QStringLiteral("FUEL_PRICE_ID"); }

    // EFuelManager "Unable to load Fuel : %s" on failure.
    void LoadAll();
    void LoadALLForSite();
    void LoadForClient(const QString& AClientKey);
    void DeleteAll();

    Currency GetPrice();
    void SetFuelId(const QString& AValue);
    void SetSiteId(const QString& AValue);
    void SetClientPkey(const QString& AValue);
    void SetPrice(Currency AValue);
    QString LoadedClientKey() const { return m_clientKey; }

    // One row per site (SITE_ID, SITE_NAME) and one currency column per fuel type, built on
    // first call and kept: stored prices, else the Setup defaults (which mark the grid modified).
    TkbmMemTable* GetSiteFuelPriceGrid();
    // One row of the loaded client's prices; marked modified.
    TkbmMemTable* GetClientFuelPriceGrid();
    // Replace the stored site (or the client's) rows by the grid's non-null cells, in one resolve.
    void SaveSitePrices();
    void SaveClientPrices(const QString& AClientKey);
    void ZeroClientPrices();
    // Empties every cell of the client grid, so that saving it leaves the client no price.
    void ClearClientPrices();

private:
    void Load(const QString& AQueryName, const QVariantList& AParams);
    TkbmMemTable* NewFuelGrid();
    void SaveGrid(TkbmMemTable* AGrid, const QString& AClientKey);
    QString m_clientKey;
    std::unique_ptr<TkbmMemTable> m_siteGrid, m_clientGrid;
};

// The entry to fuel prices: the price per litre of a client, site and fuel type or of a
// booking, and the rewrite of the price on open bookings after prices changed.
class TFuelPriceManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TFuelPriceManager(TComponent* AOwner = nullptr);

    static TFuelPriceManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TFuelPrice(); }
    std::unique_ptr<TFuelPrice> NewFuelPrice();

    // The client's price (BOOKING_VARY_FUEL_BY_CLIENT), else the site's (BOOKING_FUEL_PRICES_BY
    // _SITE), else the Setup default of diesel or petrol ("unleaded" and "leaded" are petrol).
    Currency GetFuelPricePerLitre(const QString& AClientKey, const QString& ASiteId, const QString& AFuelType);
    Currency GetBookingFuelPricePerLitre(const QString& ABookingNo);
    // Rewrite Fuel_Rate_Per_Litre on the bookings whose charge-from is within the last month.
    void UpdateOpenBookings(QProgressBar* AProgress = nullptr);
    void UpdateOpenAndOnHireBookings(QProgressBar* AProgress = nullptr);
    void UpdateClientOpenBookings(QProgressBar* AProgress, const QString& AClientKey);
    void UpdateClientOpenAndOnHireBookings(QProgressBar* AProgress, const QString& AClientKey);

    // "unleaded" and "leaded" count as "petrol"; lower case.
    static QString FuelName(const QString& AFuelType);
};

// One batch rewrite of booking fuel prices.
class TFuelPriceUpdater
{
public:
    TFuelPriceUpdater();
    ~TFuelPriceUpdater();
    // AClientKey empty: every booking; AOnHire: ON HIRE bookings too.
    void Run(QProgressBar* AProgress, const QString& AClientKey, bool AOnHire);

private:
    std::unique_ptr<TFuelPrice> m_prices;
    Currency m_unleaded, m_diesel;
};
