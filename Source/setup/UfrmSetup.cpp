/*
 * Builds the system setup window and connects its buttons to the fuel prices, VAT rates, payment
 * methods, recharge categories and vehicle sales picture sizes. The first page is filled by the
 * constructor, while the recharge and sales pages are filled when their tab is selected. The
 * recharge page shares one data module between its grid and its edit window, and that module is
 * created on first need. A flag remembers whether the site fuel prices were ever loaded, because
 * saving or deleting them depends on it. Picture sizes and the fuel setting go straight to the
 * configuration groups.
 */
#include "Source/setup/UfrmSetup.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uVehicleSalesConfigGroup.h"
#include "Source/billing/fRechargeCategory.h"
#include "Source/billing/uPaymentUIManager.h"
#include "Source/catalogue/uQuorvelImage.h"
#include "Source/setup/ISetupNeighbours.h"
#include "Source/setup/UdmSetup.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "Source/setup/UfrmVatPeriodsAndRates.h"
#include "Source/tariffs/uFuelPrice.h"
#include "Source/tariffs/uFuelPriceGridFrame.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "ui/ShowingErrors.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

TfrmSetup::TfrmSetup(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmSetup"));
    SetCaption(QStringLiteral("System Setup"));
    resize(820, 560);

    pcSetup = new QTabWidget(this);
    auto* page = new QWidget(pcSetup);
    page->setObjectName(QStringLiteral("tsDefaultCharges"));
    ckFuelPricesBySite = new QCheckBox(QStringLiteral("Fuel Prices By Site"), page);
    ckFuelPricesBySite->setObjectName(QStringLiteral("ckFuelPricesBySite"));
    grpSiteFuelPrices = new QGroupBox(QStringLiteral("Site Specific Fuel Prices"), page);
    grpSiteFuelPrices->setObjectName(QStringLiteral("grpSiteFuelPrices"));
    fraFuelPrices = new TFuelPriceGridFrame(grpSiteFuelPrices);
    auto* group = new QVBoxLayout(grpSiteFuelPrices);
    group->addWidget(fraFuelPrices);
    pbUpdateFuelPrices = new QPushButton(QStringLiteral("Update Fuel Prices"), page);
    pbUpdateFuelPrices->setObjectName(QStringLiteral("pbUpdateFuelPrices"));
    btnVatPeriodsAndRates = new QPushButton(QStringLiteral("Show &Vat Periods And Rates"), page);
    btnVatPeriodsAndRates->setObjectName(QStringLiteral("btnVatPeriodsAndRates"));
    btnMethodsOfPayment = new QPushButton(QStringLiteral("View Methods Of &Payment"), page);
    btnMethodsOfPayment->setObjectName(QStringLiteral("btnMethodsOfPayment"));
    btnDefaultChargesSave = new QPushButton(QStringLiteral("Save"), page);
    btnDefaultChargesSave->setObjectName(QStringLiteral("btnDefaultChargesSave"));
    pbFuel = new QProgressBar(page);
    pbFuel->setObjectName(QStringLiteral("pbFuel"));
    pbFuel->setValue(0);
    // The page's bar under the fuel groups serves every booking update started here.
    fraFuelPrices->SetProgressBar(pbFuel);
    // The frame's own Save is hidden because the Save button of this page calls the frame's
    // SaveSitePrices.
    fraFuelPrices->SetOwnSaveVisible(false);

    auto* commands = new QHBoxLayout;
    commands->addWidget(pbUpdateFuelPrices);
    commands->addWidget(btnVatPeriodsAndRates);
    commands->addWidget(btnMethodsOfPayment);
    commands->addStretch(1);
    commands->addWidget(btnDefaultChargesSave);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(ckFuelPricesBySite);
    pageLayout->addWidget(grpSiteFuelPrices, 1);
    pageLayout->addWidget(pbFuel);
    pageLayout->addLayout(commands);
    // Takes up the spare height when the site price group is hidden, so that the other controls
    // stay at the top.
    pageLayout->addStretch();
    // The doubled ampersand shows as a single one; a lone one would mark a shortcut key.
    pcSetup->addTab(page, QStringLiteral("Default charges && Fuel"));

    auto* invoices = new QWidget(pcSetup);
    invoices->setObjectName(QStringLiteral("tsLogo"));
    auto* recharge = new QGroupBox(QStringLiteral("Recharge Categories"), invoices);
    grdRechargeCategories = new TDataGrid(recharge);
    grdRechargeCategories->setObjectName(QStringLiteral("grdRechargeCategories"));
    // Rows are not edited in the grid: New and Edit open the recharge category window, which has
    // its own cancel and save.
    grdRechargeCategories->SetEditing(false);
    grdRechargeCategories->SetFilterRowVisible(false);
    grdRechargeCategories->AddColumn(QStringLiteral("RECHARGE_CATEGORY_NAME"), QStringLiteral("Name"), 160);
    grdRechargeCategories->AddColumn(QStringLiteral("RECHARGE_CATEGORY_DECSRIPTION"), QStringLiteral("Description"),
                                     300);
    btnNewRechargeCategory = new QPushButton(QStringLiteral("&New"), recharge);
    btnNewRechargeCategory->setObjectName(QStringLiteral("btnNewRechargeCategory"));
    btnEditRechargeCategory = new QPushButton(QStringLiteral("&Edit"), recharge);
    btnEditRechargeCategory->setObjectName(QStringLiteral("btnEditRechargeCategory"));
    auto* rechargeButtons = new QVBoxLayout;
    rechargeButtons->addWidget(btnNewRechargeCategory);
    rechargeButtons->addWidget(btnEditRechargeCategory);
    rechargeButtons->addStretch(1);
    auto* rechargeLayout = new QHBoxLayout(recharge);
    rechargeLayout->addWidget(grdRechargeCategories, 1);
    rechargeLayout->addLayout(rechargeButtons);
    (new QVBoxLayout(invoices))->addWidget(recharge);
    pcSetup->addTab(invoices, QStringLiteral("R.A. && Invoices"));

    auto* sales = new QWidget(pcSetup);
    sales->setObjectName(QStringLiteral("tsVehicleSales"));
    auto spin = [sales](const char* AName) {
        auto* edit = new QSpinBox(sales);
        edit->setObjectName(QString::fromLatin1(AName));
        // A spin box pulls a value outside its range to the nearest end: a stored width of 0 shows
        // as 1 and one of 12000 as 10000. SaveVehicleSales then writes the value shown, not the
        // one read.
        edit->setRange(1, 10000);
        return edit;
    };
    seImageWidth = spin("seImageWidth");
    seImageHeight = spin("seImageHeight");
    seThumbnailWidth = spin("seThumbnailWidth");
    seThumbnailHeight = spin("seThumbnailHeight");
    auto* sizes = new QGroupBox(QStringLiteral("WebSite Picture Size"), sales);
    auto* sizesLayout = new QHBoxLayout(sizes);
    // Each pass puts one width and height pair in a box of its own, first the standard picture,
    // then the thumbnail.
    for (const auto& [caption, width, height] : {std::tuple{"Standard", seImageWidth, seImageHeight},
                                                 std::tuple{"Thumbnail", seThumbnailWidth, seThumbnailHeight}}) {
        auto* box = new QGroupBox(QString::fromLatin1(caption), sizes);
        auto* form = new QFormLayout(box);
        form->addRow(QStringLiteral("Width"), width);
        form->addRow(QStringLiteral("Height"), height);
        sizesLayout->addWidget(box);
    }
    btnVehicleSalesSave = new QPushButton(QStringLiteral("&Save"), sales);
    btnVehicleSalesSave->setObjectName(QStringLiteral("btnVehicleSalesSave"));
    btnResizeVehicleSalesImages = new QPushButton(QStringLiteral("Resize All Images"), sales);
    btnResizeVehicleSalesImages->setObjectName(QStringLiteral("btnResizeVehicleSalesImages"));
    btnVehicleSalesCancel = new QPushButton(QStringLiteral("&Cancel"), sales);
    btnVehicleSalesCancel->setObjectName(QStringLiteral("btnVehicleSalesCancel"));
    auto* salesButtons = new QHBoxLayout;
    salesButtons->addWidget(btnResizeVehicleSalesImages);
    salesButtons->addStretch(1);
    salesButtons->addWidget(btnVehicleSalesSave);
    salesButtons->addWidget(btnVehicleSalesCancel);
    auto* salesLayout = new QVBoxLayout(sales);
    salesLayout->addWidget(sizes);
    salesLayout->addLayout(salesButtons);
    salesLayout->addStretch(1);
    pcSetup->addTab(sales, QStringLiteral("Vehicle Sales"));

    // The pages of the records above this window, when the program provides them.
    if (ISetupNeighbours* neighbours = TUIManagerRegistry::Find<ISetupNeighbours>()) {
        // Without a provider these three pages are not built and btnSetupSiteDetails stays null,
        // which the connect further down tests for.
        auto* site = new QWidget(pcSetup);
        site->setObjectName(QStringLiteral("tsSiteDetails"));
        btnSetupSiteDetails = new QPushButton(QStringLiteral("Setup Site Details"), site);
        btnSetupSiteDetails->setObjectName(QStringLiteral("btnSetupSiteDetails"));
        auto* siteLayout = new QVBoxLayout(site);
        siteLayout->addWidget(btnSetupSiteDetails, 0, Qt::AlignLeft);
        siteLayout->addStretch(1);
        pcSetup->addTab(site, QStringLiteral("Site Details"));
        QWidget* corporate = neighbours->NewCorporateAssociationsPage(pcSetup);
        corporate->setObjectName(QStringLiteral("tsCorporateReporting"));
        pcSetup->addTab(corporate, QStringLiteral("Corporate Reporting"));
        QWidget* attachments = neighbours->NewClientAttachmentTypesPage(pcSetup);
        attachments->setObjectName(QStringLiteral("tsClientAttachments"));
        pcSetup->addTab(attachments, QStringLiteral("Client Attachments"));
    }

    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcSetup, 1);
    layout->addLayout(bottom);

    connect(ckFuelPricesBySite, &QCheckBox::toggled, this, ShowingErrors([this] { FuelPricesBySiteChanged(); }));
    connect(pbUpdateFuelPrices, &QPushButton::clicked, this, ShowingErrors([this] { UpdateFuelPrices(); }));
    connect(btnDefaultChargesSave, &QPushButton::clicked, this, ShowingErrors([this] { SaveDefaultCharges(); }));
    connect(btnVatPeriodsAndRates, &QPushButton::clicked, this,
            [] { TfrmVatPeriodsAndRates::ShowVatPeriodsAndRates(); });
    connect(btnMethodsOfPayment, &QPushButton::clicked, this,
            ShowingErrors([] { TPaymentUIManager::GetInstance()->ShowMethodsOfPaymentList(); }));
    connect(btnNewRechargeCategory, &QPushButton::clicked, this, ShowingErrors([this] { NewRechargeCategory(); }));
    connect(btnEditRechargeCategory, &QPushButton::clicked, this, ShowingErrors([this] { EditRechargeCategory(); }));
    // A double click does the same as the Edit button, on the focused record.
    connect(grdRechargeCategories, &TDataGrid::RecordDoubleClicked, this,
            ShowingErrors([this] { EditRechargeCategory(); }));
    connect(btnVehicleSalesSave, &QPushButton::clicked, this, ShowingErrors([this] { SaveVehicleSales(); }));
    connect(btnResizeVehicleSalesImages, &QPushButton::clicked, this, ShowingErrors([this] { ResizeAllImages(); }));
    // Connected after the pages are added, so adding the first tab, which makes it current, does
    // not run this. The two page pointers are captured by value because they are local to the
    // constructor.
    connect(pcSetup, &QTabWidget::currentChanged, this, ShowingErrors([this, invoices, sales] {
                if (pcSetup->currentWidget() == invoices)
                    ShowRechargeCategories();
                if (pcSetup->currentWidget() == sales)
                    ShowVehicleSales();
            }));
    if (btnSetupSiteDetails)
        connect(btnSetupSiteDetails, &QPushButton::clicked, this,
                ShowingErrors([] { TUIManagerRegistry::Require<ISetupNeighbours>()->EditSiteDetails(); }));
    SetModalResultOnClick(btnClose, mrOk);

    // The stored setting decides whether the site price group is visible when the window opens.
    const bool bySite = QuorvelConfigManager()->BookingConfigGroup()->GetBookingFuelPricesBySite();
    ckFuelPricesBySite->setChecked(bySite);
    // Called directly because setChecked sends no toggled signal when the state stays the same:
    // with the setting off, the new box is already unticked and the group would otherwise stay
    // visible.
    FuelPricesBySiteChanged();
}

TfrmSetup::~TfrmSetup()
{
    // The grid goes before the source it reads.
    delete grdRechargeCategories;
    // The source goes while m_setup still holds the query it reads; m_setup is a member and is
    // destroyed after this body.
    delete m_rechargeSource;
}

void TfrmSetup::ShowRechargeCategories()
{
    // Creates the data module, then the source, once each. Later calls, such as coming back to the
    // page, change nothing and keep the grid's rows and position.
    if (!m_setup)
        m_setup = std::make_unique<TdmSetup>();
    if (!m_rechargeSource) {
        m_rechargeSource = new TDataSource();
        m_rechargeSource->SetDataSet(m_setup->RechargeCategory());
        grdRechargeCategories->SetDataSource(m_rechargeSource);
    }
}

void TfrmSetup::NewRechargeCategory()
{
    // Makes sure that m_setup exists, as the next two calls use it without a test.
    ShowRechargeCategories();
    m_setup->NewRechargeCategory();
    // The new row is already in insert state with its key when the window opens on it.
    RunRechargeCategory();
}

void TfrmSetup::EditRechargeCategory()
{
    ShowRechargeCategories();
    TMWClientQuery* categories = m_setup->RechargeCategory();
    // With no categories there is no row to edit, so no window opens.
    if (categories->IsEmpty())
        return;
    const int record = grdRechargeCategories->FocusedRecord();
    // The grid counts records from 0 and the dataset from 1: focused record 2 is record number 3.
    // A negative index means no focused record, and the dataset then stays where it is.
    if (record >= 0)
        categories->SetRecNo(record + 1);
    RunRechargeCategory();
}

void TfrmSetup::RunRechargeCategory()
{
    TdmSetup* setup = m_setup.get();
    // The window gets the query and two callbacks, one to drop the pending change and one to save.
    // They hold a plain pointer to the data module, which outlives this local dialog.
    TfrmRechargeCategory dialog({setup->RechargeCategory(), [setup] { setup->CancelRechargeCategory(); },
                                 [setup] { setup->SaveRechargeCategories(); }},
                                this);
    dialog.Execute();
}

void TfrmSetup::ShowSetup()
{
    TfrmSetup window;
    window.ShowModal();
}

void TfrmSetup::FuelPricesBySiteChanged()
{
    // Reads the box itself, so it works both from the toggled signal and from the constructor's
    // direct call.
    const bool bySite = ckFuelPricesBySite->isChecked();
    grpSiteFuelPrices->setVisible(bySite);
    if (!bySite)
        return;
    fraFuelPrices->ShowSitePrices();
    // Stays true after the box is unticked. It tells the later commands that site prices were
    // loaded in this window and may be saved or deleted.
    m_gridLoaded = true;
}

void TfrmSetup::UpdateFuelPrices()
{
    // A price still being typed is posted first, or the save below would miss it. The grid may
    // have no dataset yet when the prices were never shown.
    if (TDataSet* grid = fraFuelPrices->Grid()->DataSet();
        grid && (grid->State() == dsEdit || grid->State() == dsInsert))
        grid->Post();
    // Three cases: ticked saves the site prices; unticked after they were loaded deletes them all;
    // unticked and never loaded leaves them untouched. The setting itself is not stored here, only
    // by SaveDefaultCharges.
    if (ckFuelPricesBySite->isChecked())
        fraFuelPrices->Prices()->SaveSitePrices();
    else if (m_gridLoaded)
        fraFuelPrices->Prices()->DeleteAll();
    // This command leaves the bookings on hire alone, whatever the setting.
    TFuelPriceManager::GetInstance()->UpdateOpenBookings(pbFuel);
}

void TfrmSetup::SaveDefaultCharges()
{
    // The setting is stored first and whatever its value. The prices follow only if they were
    // loaded, even when the box has since been unticked.
    QuorvelConfigManager()->BookingConfigGroup()->SetBookingFuelPricesBySite(ckFuelPricesBySite->isChecked());
    if (m_gridLoaded)
        fraFuelPrices->SaveSitePrices();
}

void TfrmSetup::ShowVehicleSales()
{
    // Runs each time the page is selected, so sizes typed but not saved are replaced by the stored
    // ones on coming back to it.
    TVehicleSalesConfigGroup* settings = QuorvelConfigManager()->VehicleSalesConfigGroup();
    seImageWidth->setValue(settings->GetVehicleSalesImageWidth());
    seImageHeight->setValue(settings->GetVehicleSalesImageHeight());
    seThumbnailWidth->setValue(settings->GetVehicleSalesThumbnailImageWidth());
    seThumbnailHeight->setValue(settings->GetVehicleSalesThumbnailImageHeight());
}

void TfrmSetup::SaveVehicleSales()
{
    TVehicleSalesConfigGroup* settings = QuorvelConfigManager()->VehicleSalesConfigGroup();
    // The four sizes are set one after another, each from its own spin box, with no comparison
    // against the stored values.
    settings->SetVehicleSalesImageWidth(seImageWidth->value());
    settings->SetVehicleSalesImageHeight(seImageHeight->value());
    settings->SetVehicleSalesThumbnailImageWidth(seThumbnailWidth->value());
    settings->SetVehicleSalesThumbnailImageHeight(seThumbnailHeight->value());
}

void TfrmSetup::ResizeAllImages()
{
    // Saved first, so that the stored sizes agree with the ones the pictures are fitted to.
    SaveVehicleSales();
    std::unique_ptr<TQuorvelImage> images = TQuorvelImageManager::GetInstance()->NewImage();
    images->LoadImagesByRelatedItemType(QStringLiteral("MODEL"));
    // The thumbnail size comes before the full size, each as width then height. With a thumbnail
    // of 100 by 75 and a standard picture of 800 by 600 the call is ResizeImages(100, 75, 800,
    // 600).
    images->ResizeImages(seThumbnailWidth->value(), seThumbnailHeight->value(), seImageWidth->value(),
                         seImageHeight->value());
}
