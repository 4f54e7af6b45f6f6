/*
 * Shows fuel prices in an editable grid, either one row per site or a single row for one client,
 * and carries edits through to the bookings. Each Show call takes a new TFuelPrice, whose grid
 * ShowGrid binds to the data source. The actions then follow a fixed order: post the open edit,
 * save the prices, update the bookings. The updater reads stored prices, so an update before the
 * save would use the old ones. An empty m_clientKey marks the site view and turns the client
 * actions off.
 */
#include "Source/tariffs/uFuelPriceGridFrame.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uCurrencyConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/tariffs/uFuelPrice.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// False without a configuration manager, so a missing setting and one switched off lead to the
// same branch.
bool Setting(bool (TBookingConfigGroup::*AGetter)() const)
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config && (config->BookingConfigGroup()->*AGetter)();
}

// The fuel type's name from the lookup cache; the id itself when the cache has no such row.
QString FuelName(const QString& AFuelId)
{
    TGlobalCC* cache = GlobalCC();
    TDataSet* fuels = cache ? cache->mtFuel : nullptr;
    if (!fuels || !fuels->Active())
        return AFuelId;
    // The cache may name its columns either way, so the second name is tried when the first is
    // absent. If neither is found for the id or the name, the caller gets the id back.
    TField* id = fuels->FindField(QStringLiteral("FUEL_ID")) ? fuels->FindField(QStringLiteral("FUEL_ID"))
                                                             : fuels->FindField(QStringLiteral("FUEL"));
    TField* name = fuels->FindField(QStringLiteral("FUEL_NAME")) ? fuels->FindField(QStringLiteral("FUEL_NAME"))
                                                                 : fuels->FindField(QStringLiteral("DESCRIPTION"));
    if (!id || !name)
        return AFuelId;
    // A matching row with an empty name is passed over, so a heading is not left blank while the
    // id can be shown. The scan moves the cursor of the shared cache dataset.
    for (fuels->First(); !fuels->Eof(); fuels->Next())
        if (id->AsString() == AFuelId && !name->AsString().isEmpty())
            return name->AsString();
    return AFuelId;
}

} // namespace

TFuelPriceGridFrame::TFuelPriceGridFrame(QWidget* AParent) : QWidget(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("fraFuelPrices"));
    grdFuelPrices = new TDataGrid(this);
    grdFuelPrices->setObjectName(QStringLiteral("grdFuelPrices"));
    grdFuelPrices->SetEditing(true);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnUpdateFuelCharges = new QPushButton(QStringLiteral("Update Fuel Charges"), this);
    btnUpdateFuelCharges->setObjectName(QStringLiteral("btnUpdateFuelCharges"));
    btnNoLongerVary = new QPushButton(QStringLiteral("No Longer Vary by this Client"), this);
    btnNoLongerVary->setObjectName(QStringLiteral("btnNoLongerVary"));
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveSitePrices(); });
    connect(btnUpdateFuelCharges, &QPushButton::clicked, this, [this] { UpdateClientFuelCharges(); });
    connect(btnNoLongerVary, &QPushButton::clicked, this, [this] { StopVaryingByClient(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnUpdateFuelCharges);
    buttons->addWidget(btnNoLongerVary);
    pbFuelUpdate = new QProgressBar(this);
    pbFuelUpdate->setObjectName(QStringLiteral("pbFuelUpdate"));
    pbFuelUpdate->setValue(0);
    m_progress = pbFuelUpdate;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdFuelPrices, 1);
    layout->addWidget(pbFuelUpdate);
    layout->addLayout(buttons);
    // Hidden until ShowGrid knows whether sites or a client are shown, since each view has its own
    // buttons.
    btnSave->setVisible(false);
    btnUpdateFuelCharges->setVisible(false);
    btnNoLongerVary->setVisible(false);
}

TFuelPriceGridFrame::~TFuelPriceGridFrame()
{
    // The grid widget is a child and is destroyed by the QWidget base, after m_source and m_prices
    // are gone. Detaching it here keeps it from reaching a data source that no longer exists.
    grdFuelPrices->SetDataSource(nullptr);
}

void TFuelPriceGridFrame::SetProgressBar(QProgressBar* AProgress)
{
    // Null brings back the frame's own bar, which is hidden while another is in use. A bar passed
    // in is not owned and has to outlive the updates that advance it.
    m_progress = AProgress ? AProgress : pbFuelUpdate;
    pbFuelUpdate->setVisible(m_progress == pbFuelUpdate);
}

void TFuelPriceGridFrame::SetOwnSaveVisible(bool AVisible)
{
    m_ownSave = AVisible;
    // A visible Update button marks the client view, where Save does not belong. isVisibleTo asks
    // about visibility relative to the frame, so the answer also holds before the frame itself is
    // on screen. With no grid bound yet, m_ownSave carries the wish to ShowGrid.
    btnSave->setVisible(AVisible && m_source->DataSet() && !btnUpdateFuelCharges->isVisibleTo(this));
}

void TFuelPriceGridFrame::ShowSitePrices()
{
    // A fresh price object: the grids are built once per object.
    m_prices = TFuelPriceManager::GetInstance()->NewFuelPrice();
    // With the key empty, UpdateClientFuelCharges and StopVaryingByClient return at once in the
    // site view.
    m_clientKey.clear();
    ShowGrid(true);
}

void TFuelPriceGridFrame::ShowClientPrices(const QString& AClientKey)
{
    m_prices = TFuelPriceManager::GetInstance()->NewFuelPrice();
    m_clientKey = AClientKey;
    m_prices->LoadForClient(AClientKey);
    ShowGrid(false);
}

// Detaches the grid widget before its columns are rebuilt and binds it again once they match the
// new dataset. Columns start at field 2; of the two before it only SITE_NAME is shown, read-only
// and just for sites.
void TFuelPriceGridFrame::ShowGrid(bool ASites)
{
    TkbmMemTable* grid = ASites ? m_prices->GetSiteFuelPriceGrid() : m_prices->GetClientFuelPriceGrid();
    grdFuelPrices->SetDataSource(nullptr);
    grdFuelPrices->ClearColumns();
    if (ASites)
        grdFuelPrices->AddColumn(QStringLiteral("SITE_NAME"), QStringLiteral("Site"))->SetReadOnly(true);
    // Goes into both halves of the display format, for positive and negative prices. With "£" the
    // format is "£,0.0000;-£,0.0000", so 1.45 shows as £1.4500.
    const QString currency =
        QuorvelConfigManager() ? QuorvelConfigManager()->CurrencyConfigGroup()->GetCurrencyString() : QString();
    for (int i = 2; i < grid->FieldCount(); ++i) {
        TField* price = grid->Fields()[i];
        // Prices per litre carry four decimals.
        price->SetDisplayFormat(QStringLiteral("%1,0.0000;-%1,0.0000").arg(currency));
        grdFuelPrices->AddColumn(price->FieldName(), FuelName(price->FieldName()));
    }
    m_source->SetDataSet(grid);
    grdFuelPrices->SetDataSource(m_source.get());
    btnSave->setVisible(ASites && m_ownSave);
    btnUpdateFuelCharges->setVisible(!ASites);
    btnNoLongerVary->setVisible(!ASites);
}

// A value still being typed belongs to an open edit; posting it puts it in the row before a save
// walks the grid.
void TFuelPriceGridFrame::PostGrid()
{
    TDataSet* grid = m_source->DataSet();
    if (grid && (grid->State() == dsEdit || grid->State() == dsInsert))
        grid->Post();
}

void TFuelPriceGridFrame::SaveSitePrices()
{
    if (!m_prices)
        return;
    PostGrid();
    if (Setting(&TBookingConfigGroup::GetBookingFuelPricesBySite))
        m_prices->SaveSitePrices();
    else
        m_prices->DeleteAll();
    // Asked after the prices are stored, so answering No skips the booking update but keeps the
    // save.
    if (MessageDlg(QStringLiteral("Do you wish to update the fuel prices on bookings?"), mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    UpdateSiteBookings();
    ShowMessage(QStringLiteral("Updated!"));
}

void TFuelPriceGridFrame::UpdateSiteBookings()
{
    if (Setting(&TBookingConfigGroup::GetBookingUpdateOnHireBookingsFuelPrices))
        TFuelPriceManager::GetInstance()->UpdateOpenAndOnHireBookings(m_progress);
    else
        TFuelPriceManager::GetInstance()->UpdateOpenBookings(m_progress);
}

void TFuelPriceGridFrame::UpdateClientBookings()
{
    if (Setting(&TBookingConfigGroup::GetBookingUpdateOnHireBookingsFuelPrices))
        TFuelPriceManager::GetInstance()->UpdateClientOpenAndOnHireBookings(m_progress, m_clientKey);
    else
        TFuelPriceManager::GetInstance()->UpdateClientOpenBookings(m_progress, m_clientKey);
    ShowMessage(QStringLiteral("Finished"));
}

void TFuelPriceGridFrame::UpdateClientFuelCharges()
{
    // The empty key has to stop here: passed on, it would make the updater take in the bookings of
    // every client.
    if (!m_prices || m_clientKey.isEmpty())
        return;
    PostGrid();
    m_prices->SaveClientPrices(m_clientKey);
    UpdateClientBookings();
}

void TFuelPriceGridFrame::StopVaryingByClient()
{
    if (!m_prices || m_clientKey.isEmpty())
        return;
    PostGrid();
    // A stored price of 0 would still be a price of the client's; none is kept.
    m_prices->ClearClientPrices();
    // With the grid cleared this deletes the client's rows and inserts none. The update that
    // follows then prices the bookings from their site or the Setup default.
    m_prices->SaveClientPrices(m_clientKey);
    UpdateClientBookings();
}
