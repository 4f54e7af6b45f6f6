/*
 * Runs the allocation chart window: it builds its controls in code and lets
 * TAllocationChartController fill and drive the chart RAC. The filter controls are turned into one
 * TDataProviderFilter, which is set on the data provider under lock before the chart is rebuilt.
 * The lower panel shows either those filters or a bookings list, whose focused row feeds the move
 * and view actions, and a timer renews the counters. Set-up has a fixed order: controls, chart,
 * filters, then the saved view. Closing stores the settings while the controller and the chart
 * still exist.
 */
#include "AllocationChart/UformNewAllocationChart.h"

#include "AllocationChart/uAllocationChartClient.h"
#include "AllocationChart/uAllocationChartController.h"
#include "AllocationChart/uCXSettings.h"
#include "AllocationChart/uCustomPainter.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/UdmServerSettings.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uVehicleAllocationChartConfigGroup.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uAllocationChartSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking-screens/BookListDataMod.h"
#include "Source/vehicleops/UfrmTrackerDetails.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"
#include "planningboard/GkResource.h"
#include "planningboard/GkResourceAllocationChart.h"
#include "ui/DataGrid.h"
#include "ui/ShowingErrors.h"
#include "ui/StdCtrls.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableView>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Serves the handlers that carry on after a failure, such as the timer tick, a filter change or
// the closing of the window.
void Log(const QString& AWhat, const std::exception& AError)
{
    TQuorvelLogger::GetLogger()->Error(AWhat + QStringLiteral(": ") + QString::fromUtf8(AError.what()));
}

QString ShortValue(const TCheckComboBox* ACombo, int AIndex)
{
    // Model row 0 of the combo is not a check item, so check item 1 has its value in row 2. The
    // activated handler in BuildControls takes the same one off.
    return ACombo->itemData(AIndex + 1, Qt::UserRole).toString();
}

// Items "description" or "description,short" each, once; "All" first and checked.
void FillCombo(TCheckComboBox* ACombo, const QStringList& AItems)
{
    for (const QString& item : AItems) {
        // "LON: London,LON" shows "LON: London" and keeps LON as its value; "All" has no comma and
        // serves as both.
        const int comma = item.indexOf(u',');
        ACombo->AddCheckItem(comma < 0 ? item : item.left(comma), comma < 0 ? item : item.mid(comma + 1));
    }
    ACombo->SetChecked(0, true);
}

QString CompanyName()
{
    TQuorvelDataLayer* dataLayer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(dataLayer->CreateRawQuery(true));
    dataLayer->SetSQL(query.get(), QStringLiteral("select COMPANY_NAME from COMPANY_DETAILS"));
    dataLayer->OpenQuery(query.get(), {}, true, rlkFromComment);
    return query->IsEmpty() ? QString() : FieldText(query.get(), "COMPANY_NAME");
}

QString ThisSite()
{
    return GlobalCC() ? GlobalCC()->GetThisSiteID() : QString();
}

} // namespace

TformNewAllocationChart::TformNewAllocationChart(QWidget* AParent, TAllocationChartClient* AEngine)
    : TfrmQuorvelForm(AParent), srcBookings(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("formNewAllocationChart"));
    setWindowTitle(QStringLiteral("Allocation Chart"));
    RACController = new TAllocationChartController(this);
    // Without a given engine the controller keeps the one it gets for itself.
    if (AEngine)
        RACController->SetEngine(AEngine);
    // pnlStatus and RAC are created in this call, so the status callback and SetAllocationChart
    // have to follow it.
    BuildControls();
    RACController->OnStatusChange = [this](const QString& AText) { pnlStatus->setText(AText); };
    RACController->SetAllocationChart(RAC);
    edtDate->setDate(QDate::currentDate());
    ShowList(false);
    // Checked before SetUpFilters turns change handling on, so that the toggle does not ask for a
    // rebuild while the combos are still empty.
    rbAll->setChecked(true);
    SetUpFilters();
    DrawLegend();
    // Feedback of 100 brings the filters back in place of the list, and other values are ignored.
    // The callback is set after SetUpFilters, so feedback given during activation does not reach
    // it.
    RACController->OnFeedback = [this](int AValue) {
        if (AValue == 100)
            ShowList(false);
    };
    // Comes after the activation in SetUpFilters, so the saved number of days and row height
    // decide what the window first shows.
    ResetView();
    if (RACController->IsPollMode())
        setWindowTitle(QStringLiteral("Allocation Chart, polling"));
    TAllocationChartSettingsConfigGroup* chart = QuorvelConfigManager()->AllocationChartSettingsConfigGroup();
    tbEmailSupport->setVisible(!chart->GetAllocationChartSupportEmailAddress().trimmed().isEmpty());
    tbBestFit->setVisible(chart->GetAllocationChartAllowBestFit());
    actCreateVehicleInspection->setEnabled(TWEXMobile::GetInstance()->IsSiteMobileEnabled(ThisSite()));
}

TformNewAllocationChart::~TformNewAllocationChart()
{
    // Saving reads the slider, the chart and the provider, so it must come before the controller
    // is deleted. After a normal close it does nothing, because closeEvent has already saved.
    SaveSettings();
    // A tick runs RefreshCounters, which goes through RACController, so the timer stops before
    // that pointer is deleted.
    timAutoRefresh->stop();
    // The controller unsubscribes and lets go of the chart while both still exist.
    delete RACController;
    RACController = nullptr;
    // The members of this class are destroyed before QWidget deletes its child widgets, so
    // srcBookings goes before the grid does. The grid has to let go of it here.
    gvBookings->SetDataSource(nullptr);
}

void TformNewAllocationChart::ShowChart(QWidget* AParent)
{
    TformNewAllocationChart window(AParent);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.ShowModal();
}

int TformNewAllocationChart::RowHeightOf(int APosition)
{
    // Positions outside the slider's range are clamped: 2 gives 25, and 7 gives 35 like 3.
    static const int heights[] = {15, 20, 25, 35};
    return heights[std::clamp(APosition, 0, 3)];
}

QString TformNewAllocationChart::CountText(int ACount, const QString& ASingular, const QString& APlural)
{
    // The words carry their own leading space: 1 gives "1 Task", while 0 and 5 give "0 Tasks" and
    // "5 Tasks".
    return QString::number(ACount) + (ACount == 1 ? ASingular : APlural);
}

QString TformNewAllocationChart::SupportMailURL(const QString& AAddress, const QString& ACompanyName)
{
    // The "@" stays readable and everything else is percent-encoded. A company called "A & B" ends
    // the subject with "A%20%26%20B", so its "&" cannot start another field of the mail link.
    return QStringLiteral("mailto:") + QString::fromUtf8(QUrl::toPercentEncoding(AAddress.trimmed(), "@"))
           + QStringLiteral("?subject=")
           + QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("Support Request from ") + ACompanyName));
}

void TformNewAllocationChart::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Sets the member through the reference and also returns the button, so that creating and
    // connecting fit in one statement. The helper lambdas of this method capture by reference
    // because they run only while it does; the signal handlers outlive it and capture this or
    // copies.
    const auto button = [&](QToolButton*& AButton, const char* AName, const QString& AText) {
        AButton = new QToolButton(toolbar);
        AButton->setObjectName(QString::fromLatin1(AName));
        AButton->setText(AText);
        AButton->setAutoRaise(true);
        toolbar->addWidget(AButton);
        return AButton;
    };
    const auto repeating = [&](QToolButton*& AButton, const char* AName, const QString& AText,
                               TAllocationChartController::TRepeatMode AMode) {
        button(AButton, AName, AText);
        connect(AButton, &QToolButton::pressed, this, [this, AMode] { RACController->StartRepeat(AMode); });
        // The date box is not touched while the button is held, and catches up with the chart on
        // release. Its signal is blocked because dateChanged would set the range again from
        // midnight: a chart scrolled to 45000.5 would jump back to 45000.
        connect(AButton, &QToolButton::released, this, [this] {
            RACController->StopRepeat();
            const QSignalBlocker quiet(edtDate);
            edtDate->setDate(RAC->StartAt().ToQDateTime().date());
        });
    };
    repeating(tbScrollLeft, "tbScrollLeft", QStringLiteral("Scroll &Left"), TAllocationChartController::rmScrollLeft);
    repeating(tbScrollRight, "tbScrollRight", QStringLiteral("Scroll &Right"), TAllocationChartController::rmScrollRight);
    repeating(tbZoomIn, "tbZoomIn", QStringLiteral("Zoom &In"), TAllocationChartController::rmZoomIn);
    repeating(tbZoomOut, "tbZoomOut", QStringLiteral("Zoom &Out"), TAllocationChartController::rmZoomOut);
    toolbar->addSeparator();
    connect(button(tbDialyDiary, "tbDialyDiary", QStringLiteral("Daily Diary")), &QToolButton::clicked, this,
            ShowingErrors([this] { RACController->ShowDailyDiary(TDateTime::FromQDateTime(edtDate->date().startOfDay())); }));
    connect(button(tbViewFleet, "tbViewFleet", QStringLiteral("View Fleet")), &QToolButton::clicked, this,
            ShowingErrors([this] { ViewFleet(); }));
    connect(button(tbVehicle, "tbVehicle", QStringLiteral("Vehicle")), &QToolButton::clicked, this,
            ShowingErrors([this] {
                // Without a current row an empty name is passed on, and the controller decides
                // what to do with it.
                TgkResource* row = RACController->CurrentResource();
                RACController->ShowVehicle(row ? row->Name() : QString());
            }));
    connect(button(tbBookingList, "tbBookingList", QStringLiteral("Booking List")), &QToolButton::clicked, this,
            ShowingErrors([this] { TdmBookList().ShowBookingList(this); }));
    connect(button(tbResetView, "tbResetView", QStringLiteral("Reset View")), &QToolButton::clicked, this,
            ShowingErrors([this] { ResetView(); }));
    connect(button(tbRefresh, "tbRefresh", QStringLiteral("Refresh")), &QToolButton::clicked, this,
            ShowingErrors([this] { RACController->Refresh(); }));
    connect(button(tbEmailSupport, "tbEmailSupport", QStringLiteral("Support")), &QToolButton::clicked, this,
            ShowingErrors([this] { EmailSupport(); }));
    connect(button(tbBestFit, "tbBestFit", QStringLiteral("Best Fit")), &QToolButton::clicked, this,
            ShowingErrors([this] {
                // A click flips the button's own check mark and this line flips the controller's
                // setting, so the two stay in step as long as both change here. The refresh
                // applies the new setting to the chart.
                RACController->SetBestFit(!RACController->BestFit());
                RACController->Refresh();
            }));
    tbBestFit->setCheckable(true);
    toolbar->addSeparator();
    cxTrackBarRowHeight = new QSlider(Qt::Horizontal, toolbar);
    cxTrackBarRowHeight->setObjectName(QStringLiteral("cxTrackBarRowHeight"));
    cxTrackBarRowHeight->setRange(0, 3);
    cxTrackBarRowHeight->setPageStep(1);
    cxTrackBarRowHeight->setTickPosition(QSlider::TicksBelow);
    cxTrackBarRowHeight->setFixedWidth(90);
    cxTrackBarRowHeight->setToolTip(QStringLiteral("Change Row Height"));
    toolbar->addWidget(cxTrackBarRowHeight);
    connect(cxTrackBarRowHeight, &QSlider::valueChanged, this,
            [this](int AValue) { RAC->ChartAppearance()->SetRowHeight(RowHeightOf(AValue)); });
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    connect(button(ToolButton9, "ToolButton9", QStringLiteral("      &Close      ")), &QToolButton::clicked, this,
            [this] {
                SetModalResult(mrCancel);
                close();
            });
    layout->addWidget(toolbar);

    RAC = new TgkResourceAllocationChart(this);
    RAC->setObjectName(QStringLiteral("RAC"));
    RAC->SetBorderWidth(1);
    RAC->SetOptions({racAllowDragScroll, racAutoHint, racShowFocusRect, racDateAxisAtTop, racScrollBarOnlyIfNecessary});
    // Chart times are counted in days, so 15 / (24 * 60), about 0.0104, rounds to quarter hours.
    RAC->SetRoundTo(15.0 / (24 * 60));
    auto* look = RAC->ChartAppearance();
    look->SetResourceLineWidth(0);
    look->SetRowGap(0);
    look->SetRowHeight(25);
    // These fonts are copies, so a change takes effect when the copy is set back on the
    // appearance.
    TgkFont font = look->ResourceNameFont();
    font.Font = QFont(QStringLiteral("Tahoma"));
    font.Font.setPixelSize(11);
    look->SetResourceNameFont(font);
    TgkFont dates = look->DateTimeFont();
    dates.Font = font.Font;
    look->SetDateTimeFont(dates);
    RAC->setMinimumHeight(200);
    RAC->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(RAC, 1);
    RAC->OnAllocationDblClick = [this](QObject*, TgkResource*, TgkResourceAllocation*) {
        // The chart's event carries no position, so the controller's last mouse point tells where
        // the double click was. ShowingErrors returns a callable, and the trailing brackets run it
        // at once.
        const TPoint at = RACController->LastMousePoint();
        ShowingErrors([this, at] { ShowBookingsAt(at.X, at.Y); })();
    };

    popupMenuSortOptions = new QMenu(this);
    popupMenuSortOptions->setObjectName(QStringLiteral("popupMenuSortOptions"));
    const char* const sorts[] = {"RegNo", "Site", "Group", "Model", "Priority"};
    // The position in the array fixes the sort code: twice the index for ascending and one more
    // for descending, so Group (index 2) has 4 and 5. Reordering the names would change what the
    // menus sort by.
    for (int i = 0; i < 5; ++i) {
        QMenu* sub = popupMenuSortOptions->addMenu(QString::fromLatin1(sorts[i]));
        connect(sub->addAction(QStringLiteral("Ascending")), &QAction::triggered, this,
                [this, i] { RACController->SetSortOrder(2 * i); });
        connect(sub->addAction(QStringLiteral("Descending")), &QAction::triggered, this,
                [this, i] { RACController->SetSortOrder(2 * i + 1); });
    }
    actCreateVehicleInspection = popupMenuSortOptions->addAction(QStringLiteral("Create Vehicle Inspection"));
    connect(actCreateVehicleInspection, &QAction::triggered, this, ShowingErrors([this] {
                // The row may be missing or its data may not describe a vehicle. The cast then
                // gives null and the action does nothing, as in the tracker action below.
                const TgkResource* row = RACController->CurrentResource();
                const auto* vehicle = row ? qobject_cast<TVehicleResourceData*>(row->Data()) : nullptr;
                if (vehicle)
                    RACController->CreateVehicleInspection(vehicle->RegistrationNo, vehicle->CurrentRegNo);
            }));
    actViewTracker = popupMenuSortOptions->addAction(QStringLiteral("View Tracker"));
    connect(actViewTracker, &QAction::triggered, this, ShowingErrors([this] {
                const TgkResource* row = RACController->CurrentResource();
                if (const auto* vehicle = row ? qobject_cast<TVehicleResourceData*>(row->Data()) : nullptr)
                    TfrmTrackerDetails::ShowTrackerDetails(vehicle->CurrentSite, vehicle->RegistrationNo);
            }));
    connect(RAC, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        // The current row changes between clicks, so whether the tracker entry shows is decided
        // each time the menu opens.
        const TgkResource* row = RACController->CurrentResource();
        const auto* vehicle = row ? qobject_cast<TVehicleResourceData*>(row->Data()) : nullptr;
        actViewTracker->setVisible(vehicle && vehicle->TrackerFitted);
        popupMenuSortOptions->popup(RAC->mapToGlobal(APos));
    });

    // Filters, or the bookings list in their place.
    pnlFilters = new QWidget(this);
    pnlFilters->setObjectName(QStringLiteral("pnlFilters"));
    auto* filters = new QHBoxLayout(pnlFilters);
    filters->setContentsMargins(0, 0, 0, 0);
    const auto labelled = [&](const char* ACaption, QWidget* AControl) {
        auto* box = new QVBoxLayout;
        box->setSpacing(1);
        box->addWidget(new QLabel(QString::fromLatin1(ACaption), pnlFilters));
        box->addWidget(AControl);
        filters->addLayout(box);
    };
    edtDate = new QDateEdit(pnlFilters);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setCalendarPopup(true);
    edtDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    labelled("Date", edtDate);
    const auto combo = [&](TCheckComboBox*& ACombo, const char* AName, const char* ACaption) {
        ACombo = new TCheckComboBox(pnlFilters);
        ACombo->setObjectName(QString::fromLatin1(AName));
        ACombo->setMinimumWidth(120);
        labelled(ACaption, ACombo);
        // Qt sends activated for the user's choices, not for changes made by code, so filling a
        // combo does not come through here. The capture copies the pointer, which keeps it valid
        // after this method ends.
        connect(ACombo, qOverload<int>(&QComboBox::activated), this, [this, ACombo](int ARow) {
            if (!m_changeHandling || ARow <= 0)
                return;
            // The "All" rule has to settle the check marks before FilterChanged reads them.
            ApplyAllRule(ACombo, ARow - 1);
            FilterChanged();
        });
    };
    combo(cbCurrentSite, "cbCurrentSite", "Current Site");
    combo(cbBaseSite, "cbBaseSite", "Base Site");
    combo(cbGroup, "cbGroup", "Group");
    combo(cbModel, "cbModel", "Model");
    combo(cbCategory, "cbCategory", "Category");
    edtVehicleReg = new QLineEdit(pnlFilters);
    edtVehicleReg->setObjectName(QStringLiteral("edtVehicleReg"));
    labelled("Reg No", edtVehicleReg);
    // textEdited comes from typing only. Setting the text would move the cursor to the end, so its
    // place is kept: a "b" typed between A and C gives "ABC" with the cursor still after the B.
    connect(edtVehicleReg, &QLineEdit::textEdited, this, [this](const QString& AText) {
        const QSignalBlocker quiet(edtVehicleReg);
        const int at = edtVehicleReg->cursorPosition();
        edtVehicleReg->setText(AText.toUpper());
        edtVehicleReg->setCursorPosition(at);
        FilterChanged();
    });
    rgStatus = new QGroupBox(QStringLiteral("Status"), pnlFilters);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    auto* statuses = new QHBoxLayout(rgStatus);
    statuses->setContentsMargins(4, 0, 4, 0);
    rbAll = new QRadioButton(QStringLiteral("All"), rgStatus);
    rbAvailable = new QRadioButton(QStringLiteral("Available"), rgStatus);
    rbVOR = new QRadioButton(QStringLiteral("VOR"), rgStatus);
    for (QRadioButton* radio : {rbAll, rbAvailable, rbVOR}) {
        statuses->addWidget(radio);
        // Switching from one button to another toggles both. Reacting to the one that goes on
        // gives one rebuild instead of two.
        connect(radio, &QRadioButton::toggled, this, [this](bool AOn) {
            if (AOn)
                FilterChanged();
        });
    }
    filters->addWidget(rgStatus);
    filters->addStretch(1);
    connect(edtDate, &QDateEdit::dateChanged, this, [this](const QDate& ADate) {
        try {
            // A new date moves the chart and keeps its length in whole days, at least one: 14.3
            // days shown become 14, and half a day becomes 1.
            const double days = std::max(1.0, std::floor(RAC->EndAt().Value() - RAC->StartAt().Value()));
            const TDateTime start = TDateTime::FromQDateTime(ADate.startOfDay());
            RAC->SetDateRange(start, TDateTime(start.Value() + days));
        } catch (const std::exception& e) {
            Log(QStringLiteral("Allocation chart date"), e);
        }
    });
    layout->addWidget(pnlFilters);

    pnlList = new QWidget(this);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    auto* list = new QHBoxLayout(pnlList);
    list->setContentsMargins(0, 0, 0, 0);
    gvBookings = new TDataGrid(pnlList);
    gvBookings->setObjectName(QStringLiteral("gvBookings"));
    gvBookings->SetEditing(false);
    gvBookings->SetGroupByBoxVisible(false);
    gvBookings->SetFilterRowVisible(false);
    gvBookings->SetDataSource(srcBookings.get());
    gvBookings->setMinimumHeight(140);
    gvBookings->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText, QFont&) {
        // Only cells of real records in the Status column are coloured; the rest keep the grid's
        // own colours.
        if (!ACell.Column || ACell.Column->FieldName() != u"Status" || ACell.Record < 0)
            return;
        const QString status = ACell.Text.trimmed().toUpper();
        ABackground = TChartStatuses::StatusColor(status);
        AText = TChartStatuses::StatusTextColor(status);
    };
    list->addWidget(gvBookings, 1);
    auto* buttons = new QVBoxLayout;
    btnMoveBooking = new QPushButton(QStringLiteral("&Move"), pnlList);
    btnMoveBooking->setObjectName(QStringLiteral("btnMoveBooking"));
    btnViewBooking = new QPushButton(QStringLiteral("&View"), pnlList);
    btnViewBooking->setObjectName(QStringLiteral("btnViewBooking"));
    btnCancelGrid = new QPushButton(QStringLiteral("&Cancel"), pnlList);
    btnCancelGrid->setObjectName(QStringLiteral("btnCancelGrid"));
    for (QPushButton* b : {btnMoveBooking, btnViewBooking, btnCancelGrid})
        buttons->addWidget(b);
    buttons->addStretch(1);
    list->addLayout(buttons);
    connect(btnMoveBooking, &QPushButton::clicked, this, ShowingErrors([this] { StartMove(); }));
    connect(btnViewBooking, &QPushButton::clicked, this, ShowingErrors([this] { ViewSelectedBooking(); }));
    connect(btnCancelGrid, &QPushButton::clicked, this, [this] { ShowList(false); });
    connect(gvBookings, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { ViewSelectedBooking(); }));
    connect(gvBookings, &TDataGrid::FocusedRecordChanged, this, [this] {
        // A list that is missing, closed or empty leaves the status blank, which turns the Move
        // button off.
        TDataSet* row = srcBookings->DataSet();
        // The statuses the move rules take from a list; "CHECKING OUT" as the chart writes it.
        const QString status = row && row->Active() && !row->IsEmpty() ? FieldText(row, "Status").trimmed().toUpper()
                                                                        : QString();
        btnMoveBooking->setEnabled(status == u"BOOKING" || status == u"UNCONFIRMED" || status == u"CHECKING OUT");
    });
    layout->addWidget(pnlList);

    // Status line: the drawing times, the counters and the colour key.
    auto* bottom = new QHBoxLayout;
    pnlStatus = new QLabel(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setMinimumWidth(260);
    pnlStatus->setFrameShape(QFrame::Panel);
    pnlStatus->setFrameShadow(QFrame::Sunken);
    bottom->addWidget(pnlStatus);
    auto* counters = new QVBoxLayout;
    counters->setSpacing(2);
    const auto counter = [&](QLabel*& APanel, const char* AName) {
        APanel = new QLabel(this);
        APanel->setObjectName(QString::fromLatin1(AName));
        APanel->setAutoFillBackground(true);
        APanel->setFrameShape(QFrame::Panel);
        APanel->setFrameShadow(QFrame::Raised);
        APanel->setAlignment(Qt::AlignCenter);
        APanel->setMinimumWidth(170);
        // A QLabel has no signal for a double click, so the window watches these panels and
        // eventFilter picks the action by panel.
        APanel->installEventFilter(this);
        counters->addWidget(APanel);
    };
    counter(pnlTrackerAlertCount, "pnlTrackerAlertCount");
    counter(pnlUnallocated, "pnlUnallocated");
    counter(pnlCentralRes, "pnlCentralRes");
    counter(pnlEnquiry, "pnlEnquiry");
    counter(pnlTasks, "pnlTasks");
    bottom->addLayout(counters);
    auto* key = new QGroupBox(QStringLiteral("Colour Key"), this);
    key->setObjectName(QStringLiteral("gbColourKey"));
    auto* keyLayout = new QVBoxLayout(key);
    keyLayout->setContentsMargins(2, 2, 2, 2);
    imageLegend = new QLabel(key);
    imageLegend->setObjectName(QStringLiteral("imageLegend"));
    // The fixed size also sets the size of the picture in DrawLegend, which is drawn before the
    // window has been laid out.
    imageLegend->setFixedSize(700, 84);
    keyLayout->addWidget(imageLegend);
    bottom->addWidget(key);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    timAutoRefresh = new QTimer(this);
    timAutoRefresh->setObjectName(QStringLiteral("timAutoRefresh"));
    timAutoRefresh->setInterval(AutoRefreshMs);
    connect(timAutoRefresh, &QTimer::timeout, this, [this] { RefreshCounters(); });
}

void TformNewAllocationChart::SetUpFilters()
{
    if (RACController->IsPollMode())
        setWindowTitle(QStringLiteral("Allocation Chart, polling"));
    TDataprovider* provider = RACController->DataProvider();
    FillCombo(cbModel, provider->ListModels());
    FillCombo(cbCategory, provider->ListCategories());
    QStringList names, ids;
    provider->ListSites(names, ids, true);
    QStringList sites;
    // Names and ids run in parallel. Id LON with name London becomes "LON: London,LON", so the
    // value after the comma is the plain id that the filter needs.
    for (int i = 0; i < names.size(); ++i)
        sites << (ids[i] == u"All" ? QStringLiteral("All") : ids[i] + QStringLiteral(": ") + names[i] + u',' + ids[i]);
    FillCombo(cbCurrentSite, sites);
    FillCombo(cbBaseSite, sites);
    TDataProviderFilter filter;
    const QString site = ThisSite();
    const bool allSites = QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetDefaultAllSitesOnAllocChart();
    // Position 0 is the "All" entry and -1 means not found, so the site must stand above 0. The
    // combo was filled from the same lists in the same order, which lets the position in ids serve
    // as the check index.
    if (const int at = ids.indexOf(site); !allSites && !site.isEmpty() && at > 0) {
        cbCurrentSite->SetChecked(0, false);
        cbCurrentSite->SetChecked(at, true);
        // Kept equal to the check marks just set, because Activate takes this filter directly and
        // not from the controls.
        filter.Sites = site;
    }
    QStringList groups;
    for (const QString& group : provider->ListGroups()) {
        const int comma = group.indexOf(u',');
        // The provider gives the code first, and the combo needs it last as the value: "B1,Small
        // van" becomes "B1: Small van,B1". Without a comma the text serves as both.
        groups << (comma < 0 ? group : group.left(comma) + QStringLiteral(": ") + group.mid(comma + 1) + u',' + group.left(comma));
    }
    FillCombo(cbGroup, groups);
    RACController->BindEngineTables();
    RACController->Activate(filter);
    // Asked after Activate and guarded, as there may be no painter; hints are then shown.
    RAC->SetShowHint(!(RACController->Painter() && RACController->Painter()->Settings().NoHints));
    {
        const QSignalBlocker quiet(edtDate);
        edtDate->setDate(RAC->StartAt().ToQDateTime().date());
    }
    RefreshCounters();
    timAutoRefresh->start();
    // Turned on last, so that the changes made to the controls during set-up do not each rebuild
    // the chart.
    m_changeHandling = true;
}

void TformNewAllocationChart::ApplyAllRule(TCheckComboBox* ACombo, int AIndex)
{
    if (AIndex == 0) {
        // "All" clicked: it alone stays checked.
        for (int i = 1; i < ACombo->CheckItemCount(); ++i)
            ACombo->SetChecked(i, false);
        ACombo->SetChecked(0, true);
        return;
    }
    // Runs after the click has changed its own check mark. With "All" checked, a click on LON
    // takes "All" off; a second click on LON leaves no site, so "All" comes back. The user
    // therefore cannot end with nothing chosen.
    bool any = false;
    for (int i = 1; i < ACombo->CheckItemCount(); ++i)
        any = any || ACombo->IsChecked(i);
    ACombo->SetChecked(0, !any);
}

QStringList TformNewAllocationChart::CheckedValues(const TCheckComboBox* ACombo) const
{
    // "All" wins over other check marks. The result is a list of one entry, which
    // FleetViewParameters relies on when it tests for a single real site.
    if (ACombo->CheckItemCount() > 0 && ACombo->IsChecked(0))
        return {QStringLiteral("All")};
    QStringList values;
    for (int i = 1; i < ACombo->CheckItemCount(); ++i)
        if (ACombo->IsChecked(i))
            values << ShortValue(ACombo, i);
    return values;
}

TDataProviderFilter TformNewAllocationChart::BuildFilter() const
{
    TDataProviderFilter filter;
    // Values are joined with plain commas and no quotes: LON and MAN checked give "LON,MAN", and
    // an unrestricted combo gives "All".
    filter.Sites = CheckedValues(cbCurrentSite).join(u',');
    filter.Groups = CheckedValues(cbGroup).join(u',');
    filter.Models = CheckedValues(cbModel).join(u',');
    filter.Categories = CheckedValues(cbCategory).join(u',');
    filter.BaseSites = CheckedValues(cbBaseSite).join(u',');
    filter.Registration = edtVehicleReg->text();
    filter.Status = rbAvailable->isChecked() ? QStringLiteral("Available")
                    : rbVOR->isChecked()     ? QStringLiteral("VOR")
                                             : QStringLiteral("All");
    return filter;
}

void TformNewAllocationChart::FilterChanged()
{
    if (!m_changeHandling)
        return;
    try {
        TAllocationChartClient* engine = RACController->Engine();
        TDataprovider* provider = RACController->DataProvider();
        // The engine is locked before the provider, and the guard releases them in reverse, also
        // when SetFilter or Rebuild throws. Code that takes both locks must keep this order, or
        // two threads could wait for each other.
        engine->Lock();
        provider->Lock();
        const auto unlock = qScopeGuard([engine, provider] {
            provider->Unlock();
            engine->Unlock();
        });
        provider->SetFilter(BuildFilter());
        RACController->Rebuild();
    } catch (const std::exception& e) {
        // Called from Qt signal handlers, which an exception must not leave, so a failure is
        // logged here and goes no further.
        Log(QStringLiteral("Allocation chart filter"), e);
    }
}

void TformNewAllocationChart::SetCounter(QLabel* APanel, int ACount, const QString& AText, TColor AColour,
                                         TColor ATextColour)
{
    APanel->setText(AText);
    QPalette palette = APanel->palette();
    // The colours mark work that is waiting. Zero, or the -1 used for enquiries, falls back to the
    // plain panel colours, which also clears the colour left by an earlier count.
    palette.setColor(QPalette::Window, TColorToQColor(ACount > 0 ? AColour : clBtnFace));
    palette.setColor(QPalette::WindowText, TColorToQColor(ACount > 0 ? ATextColour : clWindowText));
    APanel->setPalette(palette);
}

void TformNewAllocationChart::RefreshCounters()
{
    try {
        int requested = 0, unallocated = 0, tasks = 0, enquiries = 0;
        RACController->DataProvider()->GetFlashCounts(requested, unallocated, tasks, enquiries);
        SetCounter(pnlCentralRes, requested, QString::number(requested) + QStringLiteral(" Requested Bookings"), clRed,
                   clWhite);
        SetCounter(pnlUnallocated, unallocated, QString::number(unallocated) + QStringLiteral(" Unallocated bookings"),
                   clGreen, clWhite);
        // A count of -1 means there is no enquiry figure to show, so the panel is hidden; zero
        // keeps it visible and grey.
        pnlEnquiry->setVisible(enquiries != -1);
        SetCounter(pnlEnquiry, enquiries, CountText(enquiries, QStringLiteral(" Enquiry"), QStringLiteral(" Enquiries")),
                   clFuchsia, clWhite);
        SetCounter(pnlTasks, tasks, CountText(tasks, QStringLiteral(" Task"), QStringLiteral(" Tasks")), clLime, clBlack);
    } catch (const std::exception& e) {
        // The counters keep what they showed; the next tick asks again.
        Log(QStringLiteral("Allocation chart counts"), e);
    }
    // A separate block, so that a failure in the booking counts does not stop the tracker alerts
    // from being renewed.
    try {
        const QString sites = GlobalCC() ? GlobalCC()->GetManagedSiteIDs(false) : ThisSite();
        const int alerts = QuorvelAppClientConfigManager()->WEXConfigGroup()->GetUnresolvedTrackerAlertCount(sites);
        SetCounter(pnlTrackerAlertCount, alerts,
                   CountText(alerts, QStringLiteral(" Tracker Alert"), QStringLiteral(" Tracker Alerts")), clBlue, clWhite);
    } catch (const std::exception& e) {
        Log(QStringLiteral("Allocation chart tracker alerts"), e);
    }
}

void TformNewAllocationChart::ResetView()
{
    TVehicleAllocationChartConfigGroup* settings = QuorvelAppClientConfigManager()->VehicleAllocationChartConfigGroup();
    const int days = settings->GetAllocationChartDaysDisplayed();
    const TDateTime today = Date();
    try {
        // The end moves first because a chart left on a past range would otherwise get a start
        // later than its end. If the chart refuses this step it does not matter, as SetDateRange
        // sets both ends afterwards.
        RAC->SetEndAt(TDateTime(today.Value() + days));
    } catch (const std::exception&) {
        // The range is set whole below.
    }
    RAC->SetStartAt(today);
    cxTrackBarRowHeight->setValue(std::clamp(settings->GetAllocationChartRowHeight(), 0, 3));
    // The slider signals only a changed value. When it already stands at the saved position its
    // handler does not run, so the height is set here as well.
    RAC->ChartAppearance()->SetRowHeight(RowHeightOf(cxTrackBarRowHeight->value()));
    RAC->SetDateRange(today, TDateTime(today.Value() + days));
    // Without the block, the new date would go through dateChanged and set the chart's range a
    // second time.
    const QSignalBlocker quiet(edtDate);
    edtDate->setDate(RAC->StartAt().ToQDateTime().date());
}

void TformNewAllocationChart::DrawLegend()
{
    QImage image(imageLegend->size(), QImage::Format_RGB32);
    image.fill(TColorToQColor(clBtnFace));
    RACController->DrawLockReasonLegend(image);
    imageLegend->setPixmap(QPixmap::fromImage(image));
}

bool TformNewAllocationChart::ListShown() const
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // whole window is not on screen.
    return !pnlList->isHidden();
}

void TformNewAllocationChart::ShowList(bool AShow)
{
    // Runs in both directions, so opening, reloading or closing the list drops a move that is
    // under way.
    RACController->CancelMove();
    if (AShow) {
        // The lists come from different queries, so the columns are built anew each time and a
        // field the current rows lack is left out. A list without DRIVER_NAME simply has no
        // "Driver Name" column.
        gvBookings->ClearColumns();
        const std::pair<const char*, const char*> columns[] = {
            {"BookingNo", "Booking No"},     {"Status", "Status"},           {"Group", "Vehicle Group"},
            {"PUDate", "Pickup Date"},       {"PUTime", "Pickup Time"},      {"ReturnDate", "Return Date"},
            {"ReturnTime", "Return Time"},   {"Name", "Name"},               {"Contact Telephone No", "Telephone"},
            {"Required Group", "Charge Group"}, {"DRIVER_NAME", "Driver Name"}, {"RegistrationNo", "Registration No"},
            {"Lock Allocated Reg No", "Locked"}, {"PUSite", "Pickup Site"}};
        TDataSet* rows = srcBookings->DataSet();
        for (const auto& [field, caption] : columns)
            if (rows && rows->FindField(QString::fromLatin1(field)))
                gvBookings->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
        if (rows && rows->FindField(QStringLiteral("BKVeh")))
            gvBookings->AddColumn(QStringLiteral("BKVeh"), QStringLiteral("BKVeh"), 0, false);
        // Each column as wide as its texts, so that the whole row shows without scrolling.
        gvBookings->View()->resizeColumnsToContents();
        // Sent by hand so that the Move button is set for the new rows even if the grid's focus
        // did not change while they were loaded.
        emit gvBookings->FocusedRecordChanged(-1, gvBookings->FocusedRecord());
    }
    pnlFilters->setVisible(!AShow);
    pnlList->setVisible(AShow);
}

void TformNewAllocationChart::ShowUnallocated()
{
    // The provider fills srcBookings before ShowList starts, which is what lets ShowList choose
    // columns from its fields. A result of false shows the filters instead. The other two list
    // methods work the same way.
    ShowList(RACController->DataProvider()->UnallocatedBookings(srcBookings.get()));
}

void TformNewAllocationChart::ShowCentralRes()
{
    ShowList(RACController->DataProvider()->CentralResBookings(srcBookings.get()));
}

void TformNewAllocationChart::ShowBookingsAt(int AX, int AY)
{
    // The Y position picks the vehicle's row and X is passed on for the place along it.
    ShowList(RACController->BookingsAtPoint(srcBookings.get(), RAC->ResourceAtY(AY, true), AX));
}

void TformNewAllocationChart::StartMove()
{
    // The list stays open after this, because closing it through ShowList would cancel the move
    // that has just begun.
    RACController->StartMoveFromRow(srcBookings->DataSet());
}

void TformNewAllocationChart::ViewSelectedBooking()
{
    TDataSet* row = srcBookings->DataSet();
    if (!row || !row->Active() || row->IsEmpty())
        return;
    // Taken before the list is closed, so that opening the booking no longer depends on the grid's
    // row.
    const QString booking = FieldText(row, "BookingNo");
    ShowList(false);
    RACController->ShowBooking(booking);
}

QStringList TformNewAllocationChart::FleetViewParameters() const
{
    const QStringList sites = CheckedValues(cbCurrentSite);
    // The fleet page takes one location, so it gets a parameter when exactly one real site is
    // checked. "All", or LON together with MAN, opens it without one.
    if (sites.size() != 1 || sites.first() == u"All")
        return {};
    return {QStringLiteral("locationId"), TDisplayWEXUI::GetInstance()->EncodePkey(sites.first())};
}

void TformNewAllocationChart::ViewFleet()
{
    TDisplayWEXUI::GetInstance()->DisplayPage(QStringLiteral("DISPLAY_TRACKER_FLEET_VIEW"),
                                              QStringLiteral("Display Tracker Fleet View"), QString(),
                                              FleetViewParameters(), {});
}

void TformNewAllocationChart::OpenEnquiries()
{
    TDisplayWEXUI::GetInstance()->DisplayPage(
        QStringLiteral("DISPLAY_ENQUIRIES"), QStringLiteral("Display Enquiries"), QString(),
        {QStringLiteral("siteIds"), GlobalCC() ? GlobalCC()->GetManagedSiteIDs(true) : QString()}, {});
}

void TformNewAllocationChart::OpenTrackerAlerts()
{
    TDisplayWEXUI::GetInstance()->DisplayPage(QStringLiteral("DISPLAY_TRACKER_ALERTS"),
                                              QStringLiteral("Display Tracker Alerts"), QString(),
                                              {QStringLiteral("locationId"),
                                               TDisplayWEXUI::GetInstance()->EncodePkey(ThisSite())},
                                              {});
}

void TformNewAllocationChart::EmailSupport()
{
    const QString address = QuorvelConfigManager()->AllocationChartSettingsConfigGroup()->GetAllocationChartSupportEmailAddress();
    // StrictMode does not mend a malformed address, so the parts must already be encoded by
    // SupportMailURL. The button is hidden when the address setting is blank.
    QDesktopServices::openUrl(QUrl(SupportMailURL(address, CompanyName()), QUrl::StrictMode));
}

bool TformNewAllocationChart::eventFilter(QObject* AObject, QEvent* AEvent)
{
    // A double click on a counter panel is handled here and ends with true, so the label does not
    // see it. Other objects and events go on to the base class.
    if (AEvent->type() == QEvent::MouseButtonDblClick) {
        if (AObject == pnlUnallocated)
            ShowingErrors([this] { ShowUnallocated(); })();
        else if (AObject == pnlCentralRes)
            ShowingErrors([this] { ShowCentralRes(); })();
        else if (AObject == pnlEnquiry)
            ShowingErrors([this] { OpenEnquiries(); })();
        else if (AObject == pnlTrackerAlertCount)
            ShowingErrors([this] { OpenTrackerAlerts(); })();
        else if (AObject == pnlTasks)
            ShowingErrors([] { TDailyDiaryUIHelper::ShowTasksDailyDiary(Now()); })();
        else
            return TfrmQuorvelForm::eventFilter(AObject, AEvent);
        return true;
    }
    return TfrmQuorvelForm::eventFilter(AObject, AEvent);
}

void TformNewAllocationChart::changeEvent(QEvent* AEvent)
{
    TfrmQuorvelForm::changeEvent(AEvent);
    // Qt sends this both when the window becomes active and when it stops being so, and
    // PollWhileActive is called in either case.
    if (AEvent->type() == QEvent::ActivationChange)
        TdmServerSettings::PollWhileActive(this);
}

void TformNewAllocationChart::SaveSettings()
{
    if (m_saved)
        return;
    // closeEvent and the destructor both come here. The flag is set before the work, so a failed
    // save is logged once and not tried again.
    m_saved = true;
    try {
        TVehicleAllocationChartConfigGroup* settings = QuorvelAppClientConfigManager()->VehicleAllocationChartConfigGroup();
        settings->SetAllocationChartRowHeight(cxTrackBarRowHeight->value());
        // The small addition makes up for rounding in the day fractions: a span held as
        // 13.9999999999 is saved as 14, not 13. At least one day is stored.
        settings->SetAllocationChartDaysDisplayed(
            std::max(1, int(std::floor(RAC->EndAt().Value() - RAC->StartAt().Value() + 1e-9))));
        // The engine's shared tables are left unfiltered.
        RACController->DataProvider()->SetFilter(TDataProviderFilter());
    } catch (const std::exception& e) {
        Log(QStringLiteral("Allocation chart closing"), e);
    }
}

void TformNewAllocationChart::closeEvent(QCloseEvent* AEvent)
{
    SaveSettings();
    TfrmQuorvelForm::closeEvent(AEvent);
}
