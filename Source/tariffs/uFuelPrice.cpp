/*
 * Loads, edits and looks up fuel prices per litre, and rewrites the rate on bookings after prices
 * change. TFuelPrice reads price rows into its dataset, pivots them into a grid with one column
 * per fuel type, and saves by reloading the rows to be replaced, deleting them and inserting the
 * grid's filled cells. Single lookups and the batch updater both go through PriceFor, so they
 * follow one order of sources. There a price of 0 means no price: the search moves on, and the
 * updater leaves the booking's rate alone.
 */
#include "Source/tariffs/uFuelPrice.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/kbmMemTable.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTime.h"

#include <QCoreApplication>
#include <QMutex>
#include <QProgressBar>

#include <memory>

namespace {

// Serialises GetInstance. As a function-local static the mutex is built on first use, so it is
// ready even for a call made during static initialisation.
QMutex& FuelLock()
{
    static QMutex lock;
    return lock;
}

// Null when there is no configuration manager; PriceFor then skips the client and site prices and
// falls to the Setup default.
TBookingConfigGroup* BookingSettings()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config ? config->BookingConfigGroup() : nullptr;
}

// The getter comes in as a member pointer, so that one null check serves every Setup price.
// Without a configuration manager the result is 0, which PriceFor treats as no price.
Currency SetupValue(Currency (TSetupTableSettingsGroup::*AGetter)())
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config ? (config->SetupTableSettingsGroup()->*AGetter)() : Currency(0);
}

// The Setup default of a fuel name: diesel, or petrol at the unleaded price.
Currency SetupDefault(const QString& AFuelName, Currency AUnleaded, Currency ADiesel)
{
    if (AFuelName == QLatin1String("diesel"))
        return ADiesel;
    if (AFuelName == QLatin1String("petrol"))
        return AUnleaded;
    // A fuel with neither name has no default. The comparisons are case-sensitive and rely on
    // callers passing the name through FuelName first, which turns "Unleaded" into "petrol".
    return Currency(0);
}

// The price of a row whose two key fields match, case-insensitive; 0 when none.
Currency PriceOf(TDataSet* APrices, const QString& AOtherField, const QString& AFuel, const QString& AOther)
{
    if (!APrices || !APrices->Active())
        return Currency(0);
    // The first match in dataset order wins and the cursor stays on it, so callers cannot count on
    // the position of APrices after a lookup.
    for (APrices->First(); !APrices->Eof(); APrices->Next()) {
        if (APrices->FieldByName(QStringLiteral("FUEL_ID"))->AsString().compare(AFuel, Qt::CaseInsensitive) != 0)
            continue;
        if (APrices->FieldByName(AOtherField)->AsString().compare(AOther, Qt::CaseInsensitive) != 0)
            continue;
        return APrices->FieldByName(QStringLiteral("PRICE"))->AsCurrency();
    }
    return Currency(0);
}

// One rule for the lookup and the batch: the client's price when prices vary by client, then
// the site's when they vary by site, then the Setup default.
Currency PriceFor(TDataSet* APrices, const QString& AClientKey, const QString& ASiteId, const QString& AFuel,
                  Currency AUnleaded, Currency ADiesel)
{
    // Each later source is tried only while the price is still 0, so a stored 0 counts the same as
    // a missing row. With both settings on, a client row of 0 and a site row of 1.45 give 1.45.
    // With both off the stored rows are not searched at all and the Setup default applies.
    TBookingConfigGroup* settings = BookingSettings();
    Currency price;
    if (settings && settings->GetBookingVaryFuelByClient())
        price = PriceOf(APrices, QStringLiteral("CLIENT_PKEY"), AFuel, AClientKey);
    if (price == Currency(0) && settings && settings->GetBookingFuelPricesBySite())
        price = PriceOf(APrices, QStringLiteral("SITE_ID"), AFuel, ASiteId);
    if (price == Currency(0))
        price = SetupDefault(AFuel, AUnleaded, ADiesel);
    return price;
}

} // namespace

// Selects the dataset by query name and opens it with AParams. An Exception from either step is
// rethrown as EFuelManager with its message kept, so callers have one type to catch for every
// load.
void TFuelPrice::Load(const QString& AQueryName, const QVariantList& AParams)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(AQueryName, QString(), false), AParams);
    } catch (const Exception& e) {
        throw EFuelManager(QStringLiteral("Unable to load Fuel : %1").arg(e.Message()));
    }
}

void TFuelPrice::LoadAll()
{
    Load(QStringLiteral("TFuelPrice.LoadAll"), {});
}
void TFuelPrice::LoadALLForSite()
{
    Load(QStringLiteral("TFuelPrice.LoadALLForSite"), {});
}

void TFuelPrice::LoadForClient(const QString& AClientKey)
{
    // Set before the query runs, so LoadedClientKey names the client last asked for even when the
    // load throws.
    m_clientKey = AClientKey;
    Load(QStringLiteral("TFuelPrice.LoadForClient"), {AClientKey});
}

// Runs the named statement directly through the data layer, past this object's dataset. Grids
// already built keep their cells, so showing the result takes a new TFuelPrice.
void TFuelPrice::DeleteAll()
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> command(dl->CreateQuery(nullptr, QStringLiteral("TFuelPrice.DeleteAll")));
    dl->ExecQuery(command.get(), {}, false, 0);
}

// Returns an empty, open grid that the caller owns. The fixed fields are defined first and the
// fuel types follow in query order, which is why the price loops start at column 2, after SITE_ID
// and SITE_NAME. Each fuel column is named by its FUEL_ID, and that name is what ties a cell to
// its price row. The columns have to be in place before Open.
TkbmMemTable* TFuelPrice::NewFuelGrid()
{
    std::unique_ptr<TkbmMemTable> grid(MemTableManager()->NewMemTable(true));
    TKindMemTableDefinition(54).DefineFields(grid.get());
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> types(dl->CreateQuery(nullptr, QStringLiteral("TFuel.LoadAllFuelTypes")));
    dl->OpenQuery(types.get(), {}, true, 0);
    for (types->First(); !types->Eof(); types->Next())
        MemTableManager()->AddFieldDef(grid.get(), types->FieldByName(QStringLiteral("FUEL_ID"))->AsString(), 0,
                                       ftCurrency);
    grid->Open();
    return grid.release();
}

TkbmMemTable* TFuelPrice::GetSiteFuelPriceGrid()
{
    if (m_siteGrid)
        return m_siteGrid.get();
    // Filled as a local and moved to m_siteGrid at the end, so an exception on the way leaves no
    // half-built grid for the next call to return.
    std::unique_ptr<TkbmMemTable> grid(NewFuelGrid());
    for (const IFuelPriceSites::TSiteEntry& site : TUIManagerRegistry::Require<IFuelPriceSites>()->GetAllSites()) {
        grid->Append();
        grid->FieldByName(QStringLiteral("SITE_ID"))->SetAsString(site.Id);
        grid->FieldByName(QStringLiteral("SITE_NAME"))->SetAsString(site.Name);
        grid->Post();
    }
    // A dataset that is already open is used as it stands, whichever query filled it.
    if (!GetDataset() || !GetDataset()->Active())
        LoadAll();
    TDataSet* prices = GetDataset();
    const Currency unleaded = SetupValue(&TSetupTableSettingsGroup::GetUnleadedPencePerLitre);
    const Currency diesel = SetupValue(&TSetupTableSettingsGroup::GetDieselPencePerLitre);
    const Currency leaded = SetupValue(&TSetupTableSettingsGroup::GetLeadedPencePerLitre);
    bool usedDefault = false;
    for (grid->First(); !grid->Eof(); grid->Next()) {
        grid->Edit();
        const QString site = grid->FieldByName(QStringLiteral("SITE_ID"))->AsString();
        for (int i = 2; i < grid->FieldCount(); ++i) {
            TField* cell = grid->Fields()[i];
            // A stored row wins even when its price is 0, because Locate asks only whether the row
            // exists. Defaults fill the other cells: for a site with a diesel row of 1.50 and no
            // petrol row, diesel shows 1.50 and petrol the unleaded default.
            if (prices->Locate(QStringLiteral("SITE_ID;FUEL_ID"), QVariantList{site, cell->FieldName()})) {
                cell->SetAsCurrency(prices->FieldByName(QStringLiteral("PRICE"))->AsCurrency());
                continue;
            }
            // A fuel type outside these names has no default; its cell stays null and SaveGrid
            // passes over it.
            const QString fuel = cell->FieldName().toLower();
            if (fuel == QLatin1String("unleaded") || fuel == QLatin1String("petrol"))
                cell->SetAsCurrency(unleaded);
            else if (fuel == QLatin1String("diesel"))
                cell->SetAsCurrency(diesel);
            else if (fuel == QLatin1String("leaded"))
                cell->SetAsCurrency(leaded);
            else
                continue;
            usedDefault = true;
        }
        grid->Post();
    }
    // Offered for saving only when defaults filled cells.
    if (!usedDefault)
        grid->ClearModified();
    m_siteGrid = std::move(grid);
    return m_siteGrid.get();
}

// Locates rows by FUEL_ID alone, so the dataset should hold just one client's rows, loaded with
// LoadForClient before the first call. The grid is then kept, and a later load does not refresh
// it. Fuel types without a row stay null, and with no open dataset the whole row does.
TkbmMemTable* TFuelPrice::GetClientFuelPriceGrid()
{
    if (m_clientGrid)
        return m_clientGrid.get();
    std::unique_ptr<TkbmMemTable> grid(NewFuelGrid());
    TDataSet* prices = GetDataset();
    grid->Append();
    for (int i = 2; i < grid->FieldCount(); ++i) {
        TField* cell = grid->Fields()[i];
        if (prices && prices->Active() && prices->Locate(QStringLiteral("FUEL_ID"), cell->FieldName()))
            cell->SetAsCurrency(prices->FieldByName(QStringLiteral("PRICE"))->AsCurrency());
    }
    grid->Post();
    m_clientGrid = std::move(grid);
    return m_clientGrid.get();
}

// Writes 0 rather than null, so a save afterwards stores a row with price 0 for each fuel type,
// whereas cleared cells store none.
void TFuelPrice::ZeroClientPrices()
{
    TkbmMemTable* grid = GetClientFuelPriceGrid();
    for (grid->First(); !grid->Eof(); grid->Next())
        for (int i = 2; i < grid->FieldCount(); ++i) {
            grid->Edit();
            grid->Fields()[i]->SetAsCurrency(Currency(0));
            grid->Post();
        }
}

void TFuelPrice::ClearClientPrices()
{
    TkbmMemTable* grid = GetClientFuelPriceGrid();
    for (grid->First(); !grid->Eof(); grid->Next())
        for (int i = 2; i < grid->FieldCount(); ++i) {
            grid->Edit();
            grid->Fields()[i]->Clear();
            grid->Post();
        }
}

void TFuelPrice::SaveSitePrices()
{
    TkbmMemTable* grid = GetSiteFuelPriceGrid();
    // The grid is fetched before this load, because building it may read the same dataset. The
    // rows loaded here are the ones SaveGrid deletes.
    LoadALLForSite();
    SaveGrid(grid, QString());
}

void TFuelPrice::SaveClientPrices(const QString& AClientKey)
{
    TkbmMemTable* grid = GetClientFuelPriceGrid();
    // Reloads the stored rows of AClientKey, so that SaveGrid replaces those and not whatever the
    // dataset held before.
    LoadForClient(AClientKey);
    SaveGrid(grid, AClientKey);
}

// Replaces rows wholesale instead of matching cells to them. Every row in the dataset is deleted,
// so the caller must first load exactly the rows to be replaced. An empty AClientKey leaves
// CLIENT_PKEY unset on the new rows.
void TFuelPrice::SaveGrid(TkbmMemTable* AGrid, const QString& AClientKey)
{
    TDataSet* prices = GetDataset();
    // Deleting moves the cursor, so each pass returns to the first row until none is left.
    while (!prices->IsEmpty()) {
        prices->First();
        prices->Delete();
    }
    for (AGrid->First(); !AGrid->Eof(); AGrid->Next())
        for (int i = 2; i < AGrid->FieldCount(); ++i) {
            TField* cell = AGrid->Fields()[i];
            // Null means no price and gets no row, while 0 is stored. Two sites with three fuel
            // columns and one empty cell give five rows, each with a new key.
            if (cell->IsNull())
                continue;
            QString key;
            TQuorvelDataLayer::NewGuidKey(key);
            prices->Append();
            prices->FieldByName(QStringLiteral("FUEL_PRICE_ID"))->SetAsString(key);
            prices->FieldByName(QStringLiteral("FUEL_ID"))->SetAsString(cell->FieldName());
            prices->FieldByName(QStringLiteral("SITE_ID"))
                ->SetAsString(AGrid->FieldByName(QStringLiteral("SITE_ID"))->AsString());
            if (!AClientKey.isEmpty())
                prices->FieldByName(QStringLiteral("CLIENT_PKEY"))->SetAsString(AClientKey);
            prices->FieldByName(QStringLiteral("PRICE"))->SetAsCurrency(cell->AsCurrency());
            prices->Post();
        }
    // Deletions and insertions in one resolve.
    Save();
}

Currency TFuelPrice::GetPrice()
{
    return Currency(GetFieldAsFloat(QStringLiteral("PRICE")));
}
void TFuelPrice::SetFuelId(const QString& AValue)
{
    SetFieldValue(QStringLiteral("FUEL_ID"), AValue);
}
void TFuelPrice::SetSiteId(const QString& AValue)
{
    SetFieldValue(QStringLiteral("SITE_ID"), AValue);
}
void TFuelPrice::SetClientPkey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("CLIENT_PKEY"), AValue);
}
void TFuelPrice::SetPrice(Currency AValue)
{
    SetFieldValue(QStringLiteral("PRICE"), AValue.ToDouble());
}

TFuelPriceManager::TFuelPriceManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject, [](const QString&) {
          throw EFuelManager(QStringLiteral("Singleton violation for TFuelPriceManager"));
      })
{}

TFuelPriceManager* TFuelPriceManager::GetInstance()
{
    // Held over the whole lookup, so two threads making the first call cannot run it at the same
    // time.
    QMutexLocker locker(&FuelLock());
    return TQmComponentManager::GetInstance<TFuelPriceManager>();
}

// The static_cast relies on CreateBusinessComponent returning a TFuelPrice, so an override that
// makes another type would break it. The caller owns the result.
std::unique_ptr<TFuelPrice> TFuelPriceManager::NewFuelPrice()
{
    return std::unique_ptr<TFuelPrice>(static_cast<TFuelPrice*>(CreateBusinessComponent()));
}

QString TFuelPriceManager::FuelName(const QString& AFuelType)
{
    // Trimmed and lowered before comparing, so " Leaded " gives "petrol" and "Diesel" gives
    // "diesel". Any other type keeps its own name.
    const QString name = AFuelType.trimmed().toLower();
    return name == QLatin1String("unleaded") || name == QLatin1String("leaded") ? QStringLiteral("petrol") : name;
}

// Reads the stored prices anew on each call, so it sees the latest save. TFuelPriceUpdater loads
// them once for a whole run and suits many bookings better.
Currency TFuelPriceManager::GetFuelPricePerLitre(const QString& AClientKey, const QString& ASiteId,
                                                 const QString& AFuelType)
{
    std::unique_ptr<TFuelPrice> prices = NewFuelPrice();
    prices->LoadAll();
    return PriceFor(prices->GetDataset(), AClientKey, ASiteId, FuelName(AFuelType),
                    SetupValue(&TSetupTableSettingsGroup::GetUnleadedPencePerLitre),
                    SetupValue(&TSetupTableSettingsGroup::GetDieselPencePerLitre));
}

// Uses the updater's base query, so both take the client, site and fuel type from the same fields.
// A booking number that finds nothing gives 0, the same result as a booking without a price.
Currency TFuelPriceManager::GetBookingFuelPricePerLitre(const QString& ABookingNo)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> booking(dl->CreateRawQuery(false));
    booking->SetSQL(dl->GetQueryText(QStringLiteral("TFuelPriceUpdater.BaseQuery"))
                    + QStringLiteral(" where (b.\"Booking No\" = :bookingNo)"));
    dl->ConfigureClientQuery(booking.get());
    dl->OpenQuery(booking.get(), {ABookingNo}, true, 0);
    auto text = [&](const char* AField) {
        return booking->IsEmpty() ? QString() : booking->FieldByName(QLatin1String(AField))->AsString();
    };
    if (booking->IsEmpty())
        return Currency(0);
    return GetFuelPricePerLitre(text("Client No"), text("InvoiceSite"), text("fuel_type"));
}

void TFuelPriceManager::UpdateOpenBookings(QProgressBar* AProgress)
{
    TFuelPriceUpdater().Run(AProgress, QString(), false);
}
void TFuelPriceManager::UpdateOpenAndOnHireBookings(QProgressBar* AProgress)
{
    TFuelPriceUpdater().Run(AProgress, QString(), true);
}

void TFuelPriceManager::UpdateClientOpenBookings(QProgressBar* AProgress, const QString& AClientKey)
{
    TFuelPriceUpdater().Run(AProgress, AClientKey, false);
}

void TFuelPriceManager::UpdateClientOpenAndOnHireBookings(QProgressBar* AProgress, const QString& AClientKey)
{
    TFuelPriceUpdater().Run(AProgress, AClientKey, true);
}

// The Setup defaults are read once here, so one run prices all its bookings from the same
// defaults.
TFuelPriceUpdater::TFuelPriceUpdater() : m_prices(TFuelPriceManager::GetInstance()->NewFuelPrice())
{
    m_unleaded = SetupValue(&TSetupTableSettingsGroup::GetUnleadedPencePerLitre);
    m_diesel = SetupValue(&TSetupTableSettingsGroup::GetDieselPencePerLitre);
}

TFuelPriceUpdater::~TFuelPriceUpdater() = default;

void TFuelPriceUpdater::Run(QProgressBar* AProgress, const QString& AClientKey, bool AOnHire)
{
    // Every price: a client's booking may take its site's price or none of the client's own.
    m_prices->LoadAll();
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    QString sql = dl->GetQueryText(QStringLiteral("TFuelPriceUpdater.BaseQuery"));
    sql += AOnHire ? QStringLiteral(" where (b.\"Status\" IN ('BOOKING', 'ENQUIRY', 'UNCONFIRMED', 'ON HIRE'))")
                   : QStringLiteral(" where (b.\"Status\" IN ('BOOKING', 'ENQUIRY', 'UNCONFIRMED'))");
    QVariantList params;
    // The client is a parameter, never part of the statement's text.
    if (!AClientKey.isEmpty()) {
        sql += QStringLiteral(" and (b.\"Client No\" = :clientno)");
        params << AClientKey;
    }
    // By the charge-to date, so that a long hire still out is updated.
    sql += QStringLiteral(" and (b.\"Required CI Date\" > :cutoffdate)");
    // Values are added in the order of their placeholders: the client first, if there is one, then
    // the cutoff. Run on 15 March, the cutoff is 15 February at the same time of day, and only
    // later dates qualify.
    params << QVariant::fromValue(IncMonth(Now(), -1));

    std::unique_ptr<TMWClientQuery> bookings(dl->CreateRawQuery(false));
    bookings->SetSQL(sql);
    // Table and key are named because the statement was put together by hand and the resolve at
    // the end has to write its rows back to Booking.
    dl->SetTableName(bookings.get(), QStringLiteral("Booking"));
    dl->SetKeyFields(bookings.get(), QStringLiteral("Booking No"));
    dl->ConfigureClientQuery(bookings.get());
    dl->OpenQuery(bookings.get(), params, true, 0);
    // Needed for pricing only, so it is kept out of the write-back.
    TQuorvelDataLayer::ExcludeFieldFromUpdates(bookings->FindField(QStringLiteral("fuel_type")));
    TDataSet* prices = m_prices->GetDataset();
    if (AProgress) {
        AProgress->setValue(0);
        AProgress->setMaximum(bookings->RecordCount());
    }
    // Every booking counts on the bar, also one whose price stays.
    auto step = [AProgress] {
        if (!AProgress)
            return;
        AProgress->setValue(AProgress->value() + 1);
        // Lets the bar repaint during the loop. Other pending events are handled here too, so
        // event handlers can run between two bookings.
        QCoreApplication::processEvents();
    };
    for (bookings->First(); !bookings->Eof(); bookings->Next()) {
        const QString fuel =
            TFuelPriceManager::FuelName(bookings->FieldByName(QStringLiteral("fuel_type"))->AsString());
        const Currency price =
            PriceFor(prices, bookings->FieldByName(QStringLiteral("Client No"))->AsString(),
                     bookings->FieldByName(QStringLiteral("InvoiceSite"))->AsString(), fuel, m_unleaded, m_diesel);
        // With no price from any source the booking keeps its present rate instead of being set to
        // 0.
        if (price != Currency(0))
            TQuorvelDataLayer::SetFieldValue(bookings.get(), QStringLiteral("Fuel_Rate_Per_Litre"),
                                             QVariant::fromValue(price), true);
        step();
    }
    // The new rates go back together once the loop is done, not booking by booking.
    dl->ResolveDatasets({bookings.get()});
}
