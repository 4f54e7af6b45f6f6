/*
 * Runs the daily diary window: it shows the rows of a TDailyDiary in a booking grid or a VOR grid,
 * colours the cells and offers actions on the chosen rows. ShowDiary sets the criteria, loads once
 * and opens the window modally; later changes to a criterion load again. LoadDiary is the centre:
 * it refills the dataset, finds the former row again and refreshes the count panes. Row actions
 * first bring the dataset to the grid's row, because the diary's getters read the current record,
 * then call helper classes and ask for an unforced reload. m_kind decides which grid, panes and
 * actions apply.
 */
#include "AllocationChart/fDailyDiary.h"

#include "AllocationChart/uDailyDiary.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/UdmServerSettings.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSendEmailServiceHelper.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/booking-screens/uBookinglistDailyDiaryServiceHelper.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/ControlColor.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PrintDocument.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

TGeneralClientConfigGroup* ClientSettings()
{
    return QuorvelAppClientConfigManager()->GeneralClientConfigGroup();
}

// Trims as well as upper-cases, so the status tests can use upper-case literals whatever the
// stored case or padding: " On Hire " becomes "ON HIRE".
QString Upper(const QString& AText)
{
    return AText.trimmed().toUpper();
}

// The owner becomes the action's Qt parent and so deletes it; callers keep a plain pointer.
QAction* NewAction(QObject* AOwner, const char* ACaption, const char* AName)
{
    auto* action = new QAction(QString::fromLatin1(ACaption), AOwner);
    action->setObjectName(QString::fromLatin1(AName));
    return action;
}

QLabel* NewPane(QWidget* AOwner, const char* AName)
{
    auto* pane = new QLabel(AOwner);
    pane->setObjectName(QString::fromLatin1(AName));
    pane->setFrameShape(QFrame::StyledPanel);
    // A label does not fill its own background by default; without this the colours from PaintPane
    // would not show.
    pane->setAutoFillBackground(true);
    pane->setContentsMargins(6, 2, 6, 2);
    return pane;
}

void PaintPane(QLabel* APane, TColor ABackground, TColor AText)
{
    SetControlColor(APane, ABackground);
    // The palette is read only after SetControlColor. A copy taken earlier would undo any palette
    // change made there when it is written back with the new text colour.
    QPalette palette = APane->palette();
    palette.setColor(QPalette::WindowText, TColorToQColor(AText));
    APane->setPalette(palette);
}

// The clickable panes read as links.
void MakeClickable(QLabel* APane, QObject* AFilter)
{
    QFont font = APane->font();
    font.setUnderline(true);
    APane->setFont(font);
    APane->setCursor(Qt::PointingHandCursor);
    // The filter object has to be the window, whose eventFilter turns a mouse release on the pane
    // into PaneClick.
    APane->installEventFilter(AFilter);
}

// Only a count of exactly 1 takes the singular: 1 gives "1 Task", 0 gives "0 Tasks". The words
// bring their own leading blank.
QString Plural(int ACount, const char* AOne, const char* AMany)
{
    return QString::number(ACount) + QString::fromLatin1(ACount == 1 ? AOne : AMany);
}

} // namespace

// Takes ownership of ADiary. The order matters: the actions come first because the toolbar, the
// button row and the booking grid's context menu use them, and the grids must exist before the
// layout is filled. No rows are loaded here; that waits for ShowDiary.
TfrmDailyDiaryNew::TfrmDailyDiaryNew(QWidget* AOwner, TDailyDiary* ADiary)
    : TfrmToolBarForm(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmDailyDiaryNew"));
    SetCaption(QStringLiteral("Daily Diary"));
    resize(1200, 700);

    actClose = NewAction(this, "Close", "actClose");
    actRefresh = NewAction(this, "Refresh", "actRefresh");
    actViewBooking = NewAction(this, "View Booking", "actViewBooking");
    actViewVehicle = NewAction(this, "View Vehicle", "actViewVehicle");
    actExportToExcel = NewAction(this, "Export to Excel", "actExportToExcel");
    actEmail = NewAction(this, "Email", "actEmail");
    actPrintDiary = NewAction(this, "Print Diary", "actPrintDiary");
    actPrintGrid = NewAction(this, "Print Grid", "actPrintGrid");
    // The doubled ampersand shows as a single "&"; one alone would be taken by Qt as the mark of a
    // shortcut letter.
    actPrintDeliveryCollection = NewAction(this, "Print Delivery && Collection Report", "actPrintDeliveryCollection");
    actPrintDailyDiary = NewAction(this, "Print Daily Diary", "actPrintDailyDiary");
    actShowLegend = NewAction(this, "Show Legend", "actShowLegend");
    actViewTracker = NewAction(this, "View Tracker", "actViewTracker");
    actPreRentalCheck = NewAction(this, "PreRental Check", "actPreRentalCheck");
    actReturnBooking = NewAction(this, "Return Booking", "actReturnBooking");
    actInspectVehicle = NewAction(this, "Inspect Vehicle", "actInspectVehicle");
    actCreateMobileJob = NewAction(this, "Create Mobile Job", "actCreateMobileJob");
    // The tracker details window belongs to the trackers' subsystem.
    actViewTracker->setEnabled(false);
    actViewTracker->setToolTip(QStringLiteral("The tracker details are not available yet"));

    // actPrintDiary has no handler of its own: it only carries this menu, and the printing hangs
    // on the three actions inside it.
    auto* printMenu = new QMenu(this);
    printMenu->addAction(actPrintGrid);
    printMenu->addAction(actPrintDeliveryCollection);
    printMenu->addAction(actPrintDailyDiary);
    for (QAction* action : {actClose, actRefresh, actViewBooking, actViewVehicle, actExportToExcel, actEmail})
        ToolBar1->AddToolButton(action);
    ToolBar1->AddMenuButton(actPrintDiary, printMenu);
    ToolBar1->AddToolButton(actShowLegend);
    ToolBar1->AddToolButton(actViewTracker);

    dtDate = new TDateTimePicker(this);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    cbAllToDate = new QCheckBox(QStringLiteral("All to Date"), this);
    cbAllToDate->setObjectName(QStringLiteral("cbAllToDate"));
    fraSite = new TframeQuorvelCriteriaSiteMultiSelector(this);
    fraSite->setObjectName(QStringLiteral("fraSite"));
    cbAutoRefresh = new QCheckBox(QStringLiteral("Auto Refresh"), this);
    cbAutoRefresh->setObjectName(QStringLiteral("cbAutoRefresh"));

    barActions = new QWidget(this);
    barActions->setObjectName(QStringLiteral("barActions"));
    auto* actionsRow = new QHBoxLayout(barActions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->addWidget(new QLabel(QStringLiteral("Actions:"), barActions));
    // actCreateMobileJob is not given a button; it is reached through the booking grid's context
    // menu.
    for (QAction* action : {actPreRentalCheck, actReturnBooking, actInspectVehicle}) {
        auto* button = new QToolButton(barActions);
        button->setDefaultAction(action);
        actionsRow->addWidget(button);
    }
    actionsRow->addStretch();

    BuildBookingGrid();
    BuildVORGrid();

    pnlRowCount = NewPane(this, "pnlRowCount");
    pnlInterimBills = NewPane(this, "pnlInterimBills");
    pnlUnprinted = NewPane(this, "pnlUnprinted");
    pnlUnposted = NewPane(this, "pnlUnposted");
    pnlTasks = NewPane(this, "pnlTasks");
    pnlTrackerAlerts = NewPane(this, "pnlTrackerAlerts");
    pnlEnquiries = NewPane(this, "pnlEnquiries");
    pnlUnallocated = NewPane(this, "pnlUnallocated");
    pnlCResBookings = NewPane(this, "pnlCResBookings");
    // The unresolved tracker alerts are counted by the trackers' subsystem, not built yet.
    pnlTrackerAlerts->hide();
    for (QLabel* pane : {pnlInterimBills, pnlUnprinted, pnlUnposted, pnlTasks, pnlEnquiries, pnlUnallocated,
                         pnlCResBookings})
        MakeClickable(pane, this);

    auto* criteria = new QHBoxLayout;
    criteria->addWidget(new QLabel(QStringLiteral("Date"), this));
    criteria->addWidget(dtDate);
    criteria->addWidget(cbAllToDate);
    criteria->addWidget(new QLabel(QStringLiteral("Site"), this));
    criteria->addWidget(fraSite, 1);
    criteria->addWidget(cbAutoRefresh);
    criteria->addStretch();
    auto* status = new QHBoxLayout;
    for (QLabel* pane : {pnlRowCount, pnlInterimBills, pnlUnprinted, pnlUnposted})
        status->addWidget(pane);
    status->addStretch();
    for (QLabel* pane : {pnlTasks, pnlTrackerAlerts, pnlEnquiries, pnlUnallocated, pnlCResBookings})
        status->addWidget(pane);
    auto* layout = new QVBoxLayout(this);
    // The toolbar is not part of this layout, so the top margin of 60 pixels keeps a band free
    // above the criteria row.
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addLayout(criteria);
    layout->addWidget(barActions);
    layout->addWidget(grdBookings, 1);
    layout->addWidget(grdVOR, 1);
    layout->addLayout(status);

    // The handlers that load, print or open something go through Run, because an exception must
    // not travel out of a Qt slot into the event loop. Closing only sets the modal result and
    // needs no guard.
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(actRefresh, &QAction::triggered, this, [this] { Run([this] { LoadDiary(true); }); });
    connect(actViewBooking, &QAction::triggered, this, [this] { Run([this] { ViewBooking(); }); });
    connect(actViewVehicle, &QAction::triggered, this, [this] { Run([this] { ViewVehicle(); }); });
    connect(actExportToExcel, &QAction::triggered, this, [this] { Run([this] { ExportToExcel(); }); });
    connect(actEmail, &QAction::triggered, this, [this] { Run([this] { Email(); }); });
    connect(actPrintGrid, &QAction::triggered, this, [this] { Run([this] { PrintGrid(); }); });
    connect(actPrintDailyDiary, &QAction::triggered, this, [this] { Run([this] { PrintDailyDiary(); }); });
    connect(actPrintDeliveryCollection, &QAction::triggered, this,
            [this] { Run([] { TDailyDiaryUIHelper::PrintDeliveryCollectionReport(); }); });
    connect(actShowLegend, &QAction::triggered, this, [this] { Run([this] { ShowLegend(); }); });
    connect(actPreRentalCheck, &QAction::triggered, this, [this] { Run([this] { PreRentalCheck(); }); });
    connect(actReturnBooking, &QAction::triggered, this, [this] { Run([this] { ReturnBooking(); }); });
    connect(actInspectVehicle, &QAction::triggered, this, [this] { Run([this] { InspectVehicle(false); }); });
    connect(actCreateMobileJob, &QAction::triggered, this, [this] { Run([this] { InspectVehicle(true); }); });
    // ShowDiary sets the date and the check boxes itself, which also fires these signals.
    // m_showing is still false then, so the preparation does not start a load for each control;
    // only changes made while the window is open do.
    connect(dtDate, &QDateEdit::dateChanged, this, [this] {
        if (m_showing)
            Run([this] { LoadDiary(true); });
    });
    connect(cbAllToDate, &QCheckBox::toggled, this, [this] {
        if (m_showing)
            Run([this] { LoadDiary(true); });
    });
    // After the selector's own handler has taken the chosen sites.
    connect(fraSite->btnSelect, &TQuorvelButton::Click, this, [this] {
        if (m_showing)
            Run([this] { LoadDiary(true); });
    });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] { Run([this] { LoadDiary(false); }); });
    timRefresh = new QTimer(this);
    timRefresh->setObjectName(QStringLiteral("timRefresh"));
    // The timer ticks every 30 seconds from construction on, whether or not refreshing is wanted.
    // LoadDiary(false) drops the tick while Auto Refresh is unticked, so the box can be switched
    // without touching the timer.
    timRefresh->setInterval(30000);
    connect(timRefresh, &QTimer::timeout, this, [this] { Run([this] { LoadDiary(false); }); });
    timRefresh->start();

    SetDiary(ADiary);
    // The initial state of the two mobile actions.
    UpdateActions();
}

// The VOR legend is created without a parent, so Qt would not delete it with this window. The
// booking legend is a child of the window and needs no line here.
TfrmDailyDiaryNew::~TfrmDailyDiaryNew()
{
    delete m_vorLegend.data();
    delete m_diary;
}

// Hands the diary and its ownership to the caller. Clearing m_diary keeps the destructor from
// deleting it, and detaching the source keeps the grids off a dataset this window no longer
// controls.
TDailyDiary* TfrmDailyDiaryNew::TakeDiary()
{
    TDailyDiary* diary = m_diary;
    m_diary = nullptr;
    m_source->SetDataSet(nullptr);
    return diary;
}

// Takes over ADiary but does not delete the diary held before, so a caller that swaps diaries
// first gets the old one back through TakeDiary. The source stays detached until LoadDiary or
// SetUpView attaches the new dataset. Without a diary the window behaves as a booking diary.
void TfrmDailyDiaryNew::SetDiary(TDailyDiary* ADiary)
{
    m_source->SetDataSet(nullptr);
    m_diary = ADiary;
    m_kind = m_diary ? m_diary->GetDiaryKind() : TDailyDiary::dkBooking;
}

// The captions are more than labels: StyleCell passes them to BookingCellStyle, which picks its
// rule by comparing them with "Action", "Site", "Required Group", "Booking Status" and "Vehicle
// Status". Renaming one of these columns here alone would switch off its colours without any
// error.
void TfrmDailyDiaryNew::BuildBookingGrid()
{
    grdBookings = new TDataGrid(this);
    grdBookings->setObjectName(QStringLiteral("grdBookings"));
    grdBookings->SetEditing(false);
    // ReturnBooking and InspectVehicle work on several rows at once, and PreRentalCheck is
    // disabled when more than one is selected.
    grdBookings->SetMultiSelect(true);
    const struct
    {
        const char* Caption;
        const char* Field;
        bool Visible;
    } columns[] = {{"BookingNo", "BookingNo", true},
                   {"Rental No", "Rental No", true},
                   {"Name", "Name", true},
                   {"Booking Status", "Status", true},
                   {"Date", "Current Date", true},
                   {"Time", "Current Time", true},
                   {"Action", "CURRENTACTION", true},
                   {"Reg No", "CURRENT_REG_NO", true},
                   {"Reg No", "RegistrationNo", false},
                   {"Vehicle Status", "VEHICLE_STATUS", true},
                   {"Vehicle Locked", "locked", true},
                   {"Site", "SITE", true},
                   {"Required Group", "Required Group", true},
                   {"Supplied Group", "group", true},
                   {"Additional Drivers", "AddDriverNames", true},
                   {"Model", "VEHICLE_MODEL", true},
                   {"Current Mileage", "Miles to Date", true},
                   {"Client No.", "Client No", true},
                   {"Vehicle Colour", "COLOUR", true},
                   {"Outstanding Balance", "outstanding_balance", true},
                   {"Delivery Postcode", "delivery_postcode", true},
                   {"Collection Postcode", "collection_postcode", true},
                   {"Job Exists", "job_exists", false},
                   {"Booking Status Reason", "BOOKING_STATUS_REASON", false},
                   {"CResBooking", "CResBooking", false},
                   {"VEHICLE_CURRENT_SITE", "VEHICLE_CURRENT_SITE", false}};
    for (const auto& c : columns) {
        TGridColumn* column = grdBookings->AddColumn(QString::fromLatin1(c.Field), QString::fromLatin1(c.Caption), 0,
                                                     c.Visible);
        if (qstrcmp(c.Field, "locked") == 0)
            column->SetKind(gckCheckBox);
    }
    // The seven field names are positional: StyleCell fills TDiaryRowValues from them in this
    // order. Their texts are read from the grid's own columns, which is why CResBooking has a
    // column although it is hidden; a field without a column would read as empty.
    grdBookings->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText, QFont&) {
        StyleCell(grdBookings, ACell,
                  {"CResBooking", "group", "Required Group", "Status", "VEHICLE_STATUS", "Current Date", "Current Time"},
                  CellBackground, ACell.Column ? ACell.Column->Caption() : QString(), ClockNow(), TDiaryPalette(),
                  ABackground, AText);
    };
    // FollowFocus must run first: UpdateActions asks the diary for the status of the current
    // record, which would otherwise still be the row left behind.
    connect(grdBookings, &TDataGrid::FocusedRecordChanged, this, [this] {
        FollowFocus();
        UpdateActions();
    });
    // Selecting more rows can leave the focus where it is, yet it changes whether a pre-rental
    // check is allowed.
    connect(grdBookings, &TDataGrid::SelectionChanged, this, [this] { UpdateActions(); });
    connect(grdBookings, &TDataGrid::RecordDoubleClicked, this, [this] { Run([this] { ViewBooking(); }); });
    // With this policy Qt builds the context menu from the widget's own action list, so the
    // actions have to be added to the grid itself.
    grdBookings->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdBookings->addActions({actPreRentalCheck, actReturnBooking, actInspectVehicle, actCreateMobileJob});
}

void TfrmDailyDiaryNew::BuildVORGrid()
{
    grdVOR = new TDataGrid(this);
    grdVOR->setObjectName(QStringLiteral("grdVOR"));
    grdVOR->SetEditing(false);
    grdVOR->SetCellHints(true);
    const char* const columns[][2] = {
        {"Rental No", "rental_no"},       {"Reg No", "current_reg_no"},     {"Damage", "damage_present"},
        {"VOR Band", "banding_name"},     {"VOR Reason", "reason_name"},    {"Pickup Date", "pu_dt"},
        {"Return Date", "rt_dt"},         {"VOR Days", "hire_length"},      {"PU Site", "pu_site"},
        {"Client Name", "client_name"},   {"Booking No", "booking_no"},     {"Group", "required_group"},
        {"Booked By", "booked_by"},       {"Booked On", "booked_on"},       {"CO Miles", "co_miles"},
        {"Make ", "Make"},                {"Model ", "Model"},              {"Booking Comments", "comments"},
        {"Last Note", "last_note"},       {"Repairer ", "repairer"}};
    for (const auto& c : columns) {
        TGridColumn* column = grdVOR->AddColumn(QString::fromLatin1(c[1]), QString::fromLatin1(c[0]));
        if (qstrcmp(c[1], "damage_present") == 0)
            column->SetKind(gckCheckBox);
    }
    // The two colour columns stay hidden and exist only so that the style handler below can read
    // their values through the grid.
    grdVOR->AddColumn(QStringLiteral("alloc_chart_colour"), QStringLiteral("alloc_chart_colour"), 0, false);
    grdVOR->AddColumn(QStringLiteral("banding_colour"), QStringLiteral("banding_colour"), 0, false);
    // Group index 0 makes the hidden status column the first grouping level of the grid.
    grdVOR->AddColumn(QStringLiteral("status"), QStringLiteral("status"), 0, false)->SetGroupIndex(0);
    grdVOR->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        if (ACell.Record < 0 || !ACell.Column)
            return;
        // The choice goes by field name, so the captions of this grid can be changed freely. A
        // band cell takes its background from banding_colour and a reason cell from
        // alloc_chart_colour; cells of other columns keep their colours.
        const char* source = ACell.Column->FieldName() == u"banding_name"  ? "banding_colour"
                             : ACell.Column->FieldName() == u"reason_name" ? "alloc_chart_colour"
                                                                           : nullptr;
        if (!source)
            return;
        const QVariant colour = grdVOR->CellValue(ACell.Record, grdVOR->ColumnForField(QString::fromLatin1(source)));
        // A row without a colour of its own keeps the grid's background; converting an empty value
        // would give 0, which is black.
        if (colour.isValid() && !colour.isNull() && !colour.toString().isEmpty())
            ABackground = colour.toInt();
    };
    connect(grdVOR, &TDataGrid::FocusedRecordChanged, this, [this] {
        FollowFocus();
        UpdateActions();
    });
    connect(grdVOR, &TDataGrid::RecordDoubleClicked, this, [this] { Run([this] { ViewBooking(); }); });
}

// Only dkVOR uses the VOR grid; every other kind, dkTasks included, is answered with the booking
// grid.
TDataGrid* TfrmDailyDiaryNew::CurrentGrid() const
{
    return m_kind == TDailyDiary::dkVOR ? grdVOR : grdBookings;
}

// Each kind has a separate name because the grids have different columns, and a layout saved for
// one would not fit another.
QString TfrmDailyDiaryNew::GetGridLayoutFileName()
{
    switch (m_kind) {
    case TDailyDiary::dkVOR: return QStringLiteral("vor_gl_dailydiary.dgd");
    case TDailyDiary::dkTasks: return QStringLiteral("tasks_gl_dailydiary.dgd");
    default: return QStringLiteral("gl_dailydiary.dgd");
    }
}

QString TfrmDailyDiaryNew::GetGridLayoutFileFilter()
{
    return QStringLiteral("Daily Diary grid files (*.dgd)|*.DGD");
}

// m_clock, when set, replaces the system time, so the overdue colours can be worked out for a
// chosen moment.
TDateTime TfrmDailyDiaryNew::ClockNow() const
{
    return m_clock ? m_clock() : Now();
}

QString TfrmDailyDiaryNew::SignedInSite() const
{
    return GlobalCC() ? GlobalCC()->GetThisSiteID() : QString();
}

QString TfrmDailyDiaryNew::SitesValue() const
{
    return fraSite->Value();
}

// The order of the handlers matters: Exception comes first so that its own Message() is shown,
// even where it could also be caught as a std::exception. Anything thrown that is neither passes
// through to the caller.
void TfrmDailyDiaryNew::RunGuarded(TfrmBaseFormClass* AWindow, const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        AWindow->ShowError(e.Message());
    } catch (const std::exception& e) {
        AWindow->ShowError(QString::fromUtf8(e.what()));
    }
}

void TfrmDailyDiaryNew::Run(const std::function<void()>& AAction)
{
    RunGuarded(this, AAction);
}

// Gathers the texts of one row from the grid and lets BookingCellStyle decide the colours. AFields
// must hold seven names in the order of the members of TDiaryRowValues.
void TfrmDailyDiaryNew::StyleCell(TDataGrid* AGrid, const TGridCellInfo& ACell, const TRowFields& AFields,
                                  TColor AStart, const QString& ACaption, TDateTime ANow, const TDiaryPalette& APalette,
                                  TColor& ABackground, TColor& AText)
{
    if (ACell.Record < 0 || !ACell.Column)
        return;
    // The start colour is set before the test for empty text, so blank cells get the common
    // background too but skip the rules.
    ABackground = AStart;
    if (ACell.Text.isEmpty())
        return;
    // A missing column yields an empty text instead of a failure, so a grid may leave out fields
    // and merely lose the rules that need them.
    auto text = [AGrid, &ACell](const char* AField) {
        TGridColumn* column = AGrid->ColumnForField(QString::fromLatin1(AField));
        return column ? AGrid->CellText(ACell.Record, column) : QString();
    };
    const TDiaryRowValues row{text(AFields[0]), text(AFields[1]), text(AFields[2]), text(AFields[3]),
                              text(AFields[4]), text(AFields[5]), text(AFields[6])};
    // This runs while cells are being painted. A failing rule is reported here and the cell keeps
    // the colours set so far, so the exception does not reach the paint code.
    try {
        BookingCellStyle(ACaption, ACell.Text, row, ANow, ABackground, AText, APalette);
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    }
}

// Starts with every site of the cache only if the client setting asks for it and the cache exists;
// otherwise the signed-in site is used, which is an empty string without a cache.
void TfrmDailyDiaryNew::PrepareSites()
{
    TGlobalCC* cache = GlobalCC();
    if (ClientSettings()->GetDefaultAllSitesOnDailyDiary() && cache)
        fraSite->SetValue(cache->GetSiteIDList());
    else
        fraSite->SetValue(SignedInSite());
}

// Everything up to the first load happens before the window opens and outside Run, so a failing
// load is thrown to the caller and the window is not shown.
TModalResult TfrmDailyDiaryNew::ShowDiary(TDateTime ADate)
{
    // Drops the time of day: 45000.75 becomes day 45000.
    dtDate->SetDateValue(std::floor(ADate.Value()));
    PrepareSites();
    grdBookings->ClearSorting();
    grdVOR->ClearSorting();
    // The layout name depends on m_kind, so the grid chosen here and the file from
    // GetGridLayoutFileName belong to the same kind.
    Grid = CurrentGrid();
    LoadDefaultGridLayout();
    cbAutoRefresh->setChecked(ClientSettings()->GetDailyDiaryAutoRefresh());
    cbAllToDate->setChecked(ClientSettings()->GetDailyDiaryAllToDate());
    TWEXConfigGroup* wex = QuorvelAppClientConfigManager()->WEXConfigGroup();
    // Set before the first load on purpose: ShowFlashCounts may hide the pane again during that
    // load, and that decision has to stand.
    pnlEnquiries->setVisible(wex && wex->GetWEXEnquiryEnabled());
    // One forced load replaces those the control signals would have caused. It is forced because
    // Auto Refresh may be off, and the window would then open without rows.
    LoadDiary(true);
    SetUpView();
    setWindowState(windowState() | Qt::WindowMaximized);
    // From here on the criteria react to the user; the flag is cleared after the modal loop so
    // that preparing the next showing is silent again.
    m_showing = true;
    const TModalResult result = ShowModal();
    m_showing = false;
    return result;
}

// Fits the window to m_kind. The date controls, the booking panes and the action row are hidden
// for a VOR diary, and the source goes only to the grid that is on show.
void TfrmDailyDiaryNew::SetUpView()
{
    m_source->SetDataSet(m_diary ? m_diary->GetDataset() : nullptr);
    const bool booking = m_kind == TDailyDiary::dkBooking;
    const bool vor = m_kind == TDailyDiary::dkVOR;
    // The grid not in use gets a null source, so it does not follow a dataset whose fields it has
    // no columns for.
    grdBookings->SetDataSource(booking ? m_source.get() : nullptr);
    grdVOR->SetDataSource(vor ? m_source.get() : nullptr);
    grdBookings->setVisible(booking);
    grdVOR->setVisible(vor);
    for (QAction* action : {actInspectVehicle, actCreateMobileJob, actPreRentalCheck, actReturnBooking})
        action->setVisible(booking);
    dtDate->setVisible(!vor);
    cbAllToDate->setVisible(!vor);
    pnlUnallocated->setVisible(!vor);
    pnlCResBookings->setVisible(!vor);
    barActions->setVisible(!vor);
    SetCaption(vor ? QStringLiteral("VOR Daily Diary") : QStringLiteral("Daily Diary"));
    UpdateActions();
}

// Exactly 2000 rows is read as the limit having been reached: 1999 gives "1999 records returned.",
// 2000 gives the maximum text.
QString TfrmDailyDiaryNew::RowCountText(int ARows)
{
    return ARows == 2000 ? QStringLiteral("Maximum records (2000) returned.")
                         : QString::number(ARows) + QStringLiteral(" records returned.");
}

// AKey is left untouched when there is no current row, so a caller starting with an empty string
// can tell that there is nothing to restore.
void TfrmDailyDiaryNew::RememberKey(QString& AKey)
{
    TDataSet* ds = m_diary ? m_diary->GetDataset() : nullptr;
    if (ds && ds->Active() && !ds->IsEmpty())
        AKey = m_diary->GetBookVehicleID();
}

// The remembered key is sought in booking_no for a VOR diary and in BookVehicleID for the others.
// An empty key is skipped, which leaves the dataset where the load put it.
void TfrmDailyDiaryNew::LocateKey(const QString& AKey)
{
    TDataSet* ds = m_diary ? m_diary->GetDataset() : nullptr;
    if (!AKey.isEmpty() && ds && ds->Active())
        ds->Locate(m_kind == TDailyDiary::dkVOR ? QStringLiteral("booking_no") : QStringLiteral("BookVehicleID"),
                   AKey);
}

// Unforced calls come from the timer and after actions, and do nothing unless Auto Refresh is
// ticked. Forced calls come from the Refresh action, a changed criterion and ShowDiary.
void TfrmDailyDiaryNew::LoadDiary(bool AForced)
{
    if (!AForced && !cbAutoRefresh->isChecked())
        return;
    if (!m_diary)
        return;
    TBookinglistDailyDiaryServiceHelper::GetInstance()->UpdateBookList();
    // The key has to be read before Load, since the old rows are gone afterwards and record
    // numbers may have shifted.
    QString key;
    RememberKey(key);
    // Detached while the dataset is refilled, so that the grid does not react to rows half loaded.
    // The dataset is then asked for afresh before it is attached again.
    m_source->SetDataSet(nullptr);
    m_diary->Load(SitesValue(), cbAllToDate->isChecked(), TDateTime(dtDate->DateValue()));
    m_source->SetDataSet(m_diary->GetDataset());
    TDataSet* ds = m_diary->GetDataset();
    pnlRowCount->setText(RowCountText(ds && ds->Active() ? ds->RecordCount() : 0));
    ShowCounts();
    LocateKey(key);
    // RecNo counts from 1 and grid records from 0, so RecNo 5 focuses record 4. RecNo 0 means
    // there is no current row and the focus is left alone.
    if (TDataGrid* grid = CurrentGrid(); grid && ds && ds->Active() && ds->RecNo() > 0)
        grid->SetFocusedRecord(ds->RecNo() - 1);
    UpdateActions();
}

// The counts are fetched for booking diaries only; other kinds are spared both service calls.
void TfrmDailyDiaryNew::ShowCounts()
{
    if (m_kind != TDailyDiary::dkBooking)
        return;
    ShowFlashCounts(true);
    ShowGroupedCounts();
}

// Fills the panes from one helper call. A count above zero gets a signal colour and zero goes back
// to the plain button colour, so a pane painted by an earlier load does not keep its warning.
void TfrmDailyDiaryNew::ShowFlashCounts(bool AWithTasks)
{
    // The enquiry count starts at -1, which stands for no count at all and hides the pane; 0 is a
    // real count and shows "0 Enquiries".
    int requested = 0, unallocated = 0, tasks = 0, enquiries = -1;
    try {
        TDailyDiaryUIHelper::GetFlashCounts(false, requested, unallocated, tasks, enquiries);
    } catch (const Exception&) {
        // The counts are a hint: a failed call leaves the panes as they were.
        return;
    }
    pnlCResBookings->setText(QString::number(requested) + QStringLiteral(" Requested Bookings"));
    if (requested > 0)
        PaintPane(pnlCResBookings, clRed, clWhite);
    else
        PaintPane(pnlCResBookings, clBtnFace, clBlack);
    pnlUnallocated->setText(QString::number(unallocated) + QStringLiteral(" Unallocated Bookings"));
    if (unallocated > 0)
        PaintPane(pnlUnallocated, clGreen, clWhite);
    else
        PaintPane(pnlUnallocated, clBtnFace, clBlack);
    if (enquiries == -1) {
        pnlEnquiries->hide();
    } else {
        pnlEnquiries->setText(Plural(enquiries, " Enquiry", " Enquiries"));
        if (enquiries > 0)
            PaintPane(pnlEnquiries, clFuchsia, clWhite);
        else
            PaintPane(pnlEnquiries, clBtnFace, clBlack);
    }
    // With AWithTasks false the task pane keeps its former text and colour, although the count was
    // fetched with the others.
    if (AWithTasks) {
        pnlTasks->setText(Plural(tasks, " Task", " Tasks"));
        if (tasks > 0)
            PaintPane(pnlTasks, clLime, clBlack);
        else
            PaintPane(pnlTasks, clBtnFace, clBlue);
    }
}

// Counts for the signed-in site, not for the sites chosen in the selector. If the call fails, both
// the texts and the click flags stay as they were.
void TfrmDailyDiaryNew::ShowGroupedCounts()
{
    int interim = 0, unposted = 0, unprinted = 0;
    try {
        TDailyDiaryUIHelper::GetGroupedDailyDiaryCounts(SignedInSite(), interim, unposted, unprinted);
    } catch (const Exception&) {
        return;
    }
    // The row order is fixed: 0 interim bills, 1 unprinted, 2 unposted. PaneClick reads
    // m_groupedCountsShown by these same numbers. The helper call above delivers unposted before
    // unprinted, so the two orders must not be confused.
    const struct
    {
        QLabel* Pane;
        bool Shown;
        int Count;
        const char* Text;
    } panes[] = {{pnlInterimBills, ClientSettings()->GetDailyDiaryDisplayOutstandingInterimBills(), interim,
                  " Outstanding Interim Bills"},
                 {pnlUnprinted, ClientSettings()->GetDailyDiaryDisplayUnprintedUnemailedInvoices(), unprinted,
                  " Unprinted & UnEmailed Invoices"},
                 {pnlUnposted, ClientSettings()->GetDailyDiaryDisplayUnpostedInvoices(), unposted,
                  " Unposted Invoices"}};
    for (int i = 0; i < 3; ++i) {
        // A pane switched off in the settings loses its text and, through this flag, its click as
        // well.
        m_groupedCountsShown[i] = panes[i].Shown;
        panes[i].Pane->setText(panes[i].Shown ? QString::number(panes[i].Count) + QString::fromLatin1(panes[i].Text)
                                              : QString());
    }
}

// Chooses the colours of one cell from its caption, its text and the rest of the row, without
// touching a grid or the diary. The result tells whether a rule applied; if none did, both colours
// are left as the caller passed them.
bool TfrmDailyDiaryNew::BookingCellStyle(const QString& ACaption, const QString& AValue, const TDiaryRowValues& ARow,
                                         TDateTime ANow, TColor& ABackground, TColor& AText,
                                         const TDiaryPalette& APalette)
{
    // Joins the row's date and time into one day value: day 45000 at 10:30 gives 45000.4375. A
    // part that cannot be parsed counts as zero, so a row without a readable date lies far in the
    // past and is treated as overdue.
    auto due = [&ARow] {
        TDateTime date, time;
        double value = 0;
        if (TryStrToDate(ARow.Date.trimmed(), date))
            value = std::floor(date.Value());
        if (TryStrToTime(ARow.Time.trimmed(), time))
            value += time.Value() - std::floor(time.Value());
        return value;
    };
    // More than two hours past the row's moment, in whole minutes.
    auto twoHoursPast = [&] { return qRound64(ANow.Value() * 1440.0) > qRound64(due() * 1440.0) + 120; };
    bool changed = false;
    // Text goes to black unless a rule names another colour, so a light text set by an earlier
    // rule does not linger on the next background.
    auto set = [&](TColor ABack, TColor AFore = clBlack) {
        ABackground = ABack;
        AText = AFore;
        changed = true;
    };
    const QString value = AValue.trimmed();
    if (ACaption == u"Action") {
        // The tests of this branch are separate ifs, not a chain, and the last match wins. A row
        // with CResBooking "1" first gets this colour; if its action is "Collect" it ends up
        // clLime, while an action not listed below keeps it.
        const QString cres = ARow.CResBooking.trimmed();
        if (!cres.isEmpty() && cres != u"0")
            set(33023);
        if (value == u"VOR")
            set(APalette.Vor, APalette.VorText);
        if (value == u"O.B.")
            set(clRed);
        if (value == u"Deliver")
            set(clPurple, clWhite);
        if (value == u"Collect")
            set(clLime);
        if (value == u"Due Out")
            set(clSkyBlue);
        if (value == u"Due In")
            set(clGreen);
    } else if (ACaption == u"Site") {
        // An arrow in the text marks a site cell that names more than one place, as in "A->B".
        if (value.contains(QStringLiteral("->")))
            set(clAqua);
    } else if (ACaption == u"Required Group") {
        // Compares the required group in the cell with the supplied one. "B" against "C" is
        // coloured; an empty supplied group is not a mismatch.
        if (!ARow.Group.trimmed().isEmpty() && ARow.Group.trimmed() != value)
            set(clAqua);
    } else if (ACaption == u"Booking Status") {
        // ON HIRE and BOOKING also depend on the clock. For a row due at 10:00 the limit is minute
        // 600 + 120 = 720 of that day: at 12:00 it still has its normal colour, at 12:01 it turns
        // to the overdue one. A status not in the chain leaves the cell unchanged.
        const QString status = Upper(value);
        if (status == u"OVERDUE_CI")
            set(APalette.OverdueCheckIn);
        else if (status == u"ON HIRE")
            set(twoHoursPast() ? APalette.OverdueCheckIn : APalette.OnHire);
        else if (status == u"BOOKING")
            set(twoHoursPast() ? APalette.OverduePickUp : clWhite);
        else if (status == u"OVERDUE_PU")
            set(APalette.OverduePickUp);
        else if (status == u"UNCONFIRMED")
            set(APalette.Unconfirmed);
        else if (status == u"UNKNOWN")
            set(clOlive);
        else if (status == u"CHECKING OUT")
            set(APalette.CheckingOut);
        else if (status == u"POSSIBLE EXT")
            set(clYellow);
        else if (status == u"RETURNED")
            set(APalette.Returned);
        else if (status == u"CHECKED IN")
            set(clGray);
    } else if (ACaption == u"Vehicle Status") {
        // Marks a vehicle that is on hire while the row's own booking is not: vehicle "On Hire"
        // with status "BOOKING" is coloured, with "OVERDUE_CI" it is not. READY is coloured only
        // if the palette asks for it.
        const QString booking = Upper(ARow.Status);
        if (Upper(value) == u"ON HIRE" && booking != u"ON HIRE" && booking != u"OVERDUE_CI")
            set(APalette.OnHire);
        else if (APalette.ReadyVehicles && Upper(value) == u"READY")
            set(clYellow);
    }
    return changed;
}

// Moves the dataset to the grid's focused row, from base 0 to base 1: record 4 becomes RecNo 5.
// The upper bound guards against a focus left over from a longer list, and an equal RecNo is
// skipped to avoid a needless move. Callers use it before reading the row through m_diary.
void TfrmDailyDiaryNew::FollowFocus()
{
    TDataGrid* grid = CurrentGrid();
    TDataSet* ds = m_diary ? m_diary->GetDataset() : nullptr;
    const int record = grid ? grid->FocusedRecord() : -1;
    if (ds && ds->Active() && record >= 0 && record < ds->RecordCount() && ds->RecNo() != record + 1)
        ds->SetRecNo(record + 1);
}

// Derives the enabled state from the current record. Without a row the texts are empty, which
// disables the actions without a separate case. A VOR diary stops after the two view actions,
// since SetUpView hides the others.
void TfrmDailyDiaryNew::UpdateActions()
{
    TDataSet* ds = m_diary ? m_diary->GetDataset() : nullptr;
    const bool hasRow = ds && ds->Active() && !ds->IsEmpty();
    const QString booking = hasRow ? m_diary->GetBookingNo() : QString();
    const QString registration = hasRow ? m_diary->GetRegistrationNo() : QString();
    actViewBooking->setEnabled(!booking.isEmpty());
    actViewVehicle->setEnabled(!registration.isEmpty());
    if (m_kind != TDailyDiary::dkBooking)
        return;
    const QString status = hasRow ? Upper(m_diary->GetStatus()) : QString();
    const QString vehicle = hasRow ? Upper(m_diary->GetVehicleStatus()) : QString();
    // Needs a single row, a vehicle in one of three states and a booking that is not already on
    // hire. SelectedRowCount may be 0, as the focused row is then the one meant.
    actPreRentalCheck->setEnabled(hasRow && grdBookings->SelectedRowCount() <= 1
                                  && (vehicle == u"READY" || vehicle == u"AVAILABLE" || vehicle == u"RETURNED")
                                  && status != u"ON HIRE");
    // Judges the current row only; in a larger selection ReturnBooking itself leaves out the rows
    // that do not qualify.
    actReturnBooking->setEnabled(status == u"ON HIRE" || status == u"OVERDUE_CI");
    // The site check may fail, and this method runs on each change of focus. A failure therefore
    // just disables both mobile actions instead of showing an error every time.
    bool mobile = false;
    try {
        mobile = hasRow && TWEXMobile::GetInstance()->IsSiteMobileEnabled();
    } catch (const Exception&) {
        mobile = false;
    }
    const bool current = hasRow && !m_diary->GetCurrentRegNo().isEmpty();
    // The two actions exclude each other: a booking on hire offers the mobile job, any other
    // status the inspection. Both need a current registration.
    actInspectVehicle->setEnabled(mobile && current && status != u"ON HIRE");
    actCreateMobileJob->setEnabled(mobile && current && status == u"ON HIRE");
}

// Aligns the dataset before reading the number, then reloads unforced, because the booking may
// have been changed in the window just opened.
void TfrmDailyDiaryNew::ViewBooking()
{
    if (!m_diary)
        return;
    FollowFocus();
    const QString booking = m_diary->GetBookingNo();
    if (booking.isEmpty())
        return;
    TDailyDiaryUIHelper::ShowBooking(booking);
    LoadDiary(false);
}

void TfrmDailyDiaryNew::ViewVehicle()
{
    if (!m_diary)
        return;
    FollowFocus();
    const QString registration = m_diary->GetRegistrationNo();
    if (registration.isEmpty())
        return;
    TDailyDiaryUIHelper::ShowVehicle(registration);
    LoadDiary(false);
}

void TfrmDailyDiaryNew::PreRentalCheck()
{
    FollowFocus();
    // Tests the vehicle again on the row FollowFocus has just made current, since the enabled
    // state of the action was worked out earlier.
    const QString vehicle = Upper(m_diary->GetVehicleStatus());
    if (vehicle != u"READY" && vehicle != u"AVAILABLE" && vehicle != u"RETURNED") {
        ShowMessage(QStringLiteral("Only vehicles that are 'available' or 'returned' may be pre-rental checked"));
        return;
    }
    TDataSet* ds = m_diary->GetDataset();
    TDailyDiaryUIHelper::PreRentalCheck(m_diary->GetBookingNo(), m_diary->GetBookVehicleID(),
                                        m_diary->GetRegistrationNo(), m_diary->GetCurrentSite(),
                                        !FieldText(ds, "Current DELCOL Address").trimmed().isEmpty());
    LoadDiary(false);
}

void TfrmDailyDiaryNew::ReturnBooking()
{
    // The selection has priority; the focused row stands in only when nothing is selected. The
    // list holds grid positions from base 0, valid as long as the dataset is not reloaded.
    QList<int> records = grdBookings->SelectedRecords();
    if (records.isEmpty() && grdBookings->FocusedRecord() >= 0)
        records << grdBookings->FocusedRecord();
    if (records.isEmpty())
        return;
    const bool one = records.size() == 1;
    if (MessageDlg(one ? QStringLiteral("Are you sure you wish to return this booking?")
                       : QStringLiteral("Are you sure you wish to return these bookings?"),
                   mtConfirmation, {mbYes, mbCancel})
        != mrYes)
        return;
    // The rows are read first: a return may reload the dataset under the selection.
    QStringList bookings;
    TDataSet* ds = m_diary->GetDataset();
    // Keeps only the rows that can be returned. With three selected rows of status ON HIRE,
    // RETURNED and OVERDUE_CI, two numbers are collected and the middle row is passed over without
    // a message.
    for (int record : records) {
        ds->SetRecNo(record + 1);
        const QString status = Upper(m_diary->GetStatus());
        if (status == u"ON HIRE" || status == u"OVERDUE_CI")
            bookings << m_diary->GetBookingNo();
    }
    int returned = 0;
    // Only calls that report success are counted, so the number in the message for several rows
    // can be lower than the number selected.
    for (const QString& booking : bookings)
        if (TDailyDiaryUIHelper::ReturnBooking(booking, true))
            ++returned;
    ShowMessage(one ? QStringLiteral("The booking has been returned")
                    : QString::number(returned) + QStringLiteral(" bookings have been returned."));
    LoadDiary(false);
}

// Serves two actions: with AMobileJob it creates a job from the booking number, otherwise an
// inspection from the vehicle's registrations and site.
void TfrmDailyDiaryNew::InspectVehicle(bool AMobileJob)
{
    QList<int> records = grdBookings->SelectedRecords();
    if (records.isEmpty() && grdBookings->FocusedRecord() >= 0)
        records << grdBookings->FocusedRecord();
    TDataSet* ds = m_diary->GetDataset();
    for (int record : records) {
        // The getters and FieldText read the current record, so the dataset must be moved before
        // each call.
        ds->SetRecNo(record + 1);
        if (AMobileJob)
            TDailyDiaryUIHelper::CreateBookingMobileJob(m_diary->GetBookingNo(), QString());
        else
            TDailyDiaryUIHelper::CreateVehicleInspection(m_diary->GetRegistrationNo(), m_diary->GetCurrentRegNo(),
                                                         FieldText(ds, "VEHICLE_CURRENT_SITE"));
    }
    if (records.size() > 1)
        ShowMessage(QStringLiteral("Finished"));
    LoadDiary(false);
}

// Writes the grid on show under one fixed name in the user's files folder and returns the path,
// which ExportToExcel opens and Email attaches.
QString TfrmDailyDiaryNew::ExportFile()
{
    const QString file = TGlobalCC::GetUserFilesPath() + QStringLiteral("DailyDiary.xlsx");
    CurrentGrid()->ExportToXlsx(file, true);
    return file;
}

void TfrmDailyDiaryNew::ExportToExcel()
{
    TWEXBrowser::Opener()(QUrl::fromLocalFile(ExportFile()));
}

void TfrmDailyDiaryNew::Email()
{
    // One site chosen: that site; several: the signed-in site.
    const QStringList sites = TDailyDiary::SiteIds(SitesValue());
    const QString site = sites.size() == 1 ? sites.first() : SignedInSite();
    QString from, name;
    // Without an active site table or a matching site, both the sender address and the name stay
    // empty.
    if (TGlobalCC* cache = GlobalCC(); cache && cache->mtSite->Active()
                                       && cache->mtSite->Locate(QStringLiteral("Site ID"), site)) {
        from = FieldText(cache->mtSite, "EMAIL_ADDRESS");
        name = FieldText(cache->mtSite, "Site Name");
    }
    // The prompt starts with the site's own address. Cancelling returns before ExportFile, so no
    // file is written for a mail that is not sent.
    QString to = from;
    if (!InputQuery(QStringLiteral("Enter Email Address"), QStringLiteral("Email Address"), to))
        return;
    const QString file = ExportFile();
    QString error;
    if (!SendEmailServiceHelper()->SendEmail(
            from, to,
            QStringLiteral("Daily Diary for Site : ") + name + QStringLiteral(" Date : ")
                + FormatDateTime(QStringLiteral("ddddd"), Date()),
            QStringLiteral("Please find the Daily Diary attached"), false, file, QString(), QString(), QString(),
            QStringLiteral("DAILY_DIARY"), &error))
        // A refused e-mail says why.
        ShowMessage(error);
}

void TfrmDailyDiaryNew::PrintGrid()
{
    PreviewGridPrint(*CurrentGrid(), QStringLiteral("Daily Diary"), true, this);
}

// Passes on the criteria, not the rows in the grid, so the report follows the current controls
// even if the grid has not been reloaded since.
void TfrmDailyDiaryNew::PrintDailyDiary()
{
    if (m_kind == TDailyDiary::dkVOR)
        TDailyDiaryUIHelper::PrintVORDailyDiary(SitesValue(), cbAllToDate->isChecked(), TDateTime(dtDate->DateValue()));
    else
        TDailyDiaryUIHelper::PrintDailyDiary(SitesValue(), cbAllToDate->isChecked(), TDateTime(dtDate->DateValue()));
}

// Each legend is built at its first showing and reused afterwards. Kinds other than booking and
// VOR have none.
void TfrmDailyDiaryNew::ShowLegend()
{
    if (m_kind == TDailyDiary::dkBooking) {
        if (!m_legend) {
            m_legend = new TForm(this);
            m_legend->setObjectName(QStringLiteral("frmDailyDiaryLegend"));
            m_legend->SetCaption(QStringLiteral("Daily Diary Legend"));
            auto* layout = new QVBoxLayout(m_legend);
            const struct
            {
                const char* Text;
                TColor Colour;
            } swatches[] = {{"CRes - OK", clLime}, {"CRes - TBC", 39423}, {"Alert", clAqua},
                            {"Late Out", 6205183}, {"Late In", clRed}};
            for (const auto& s : swatches) {
                auto* swatch = new QLabel(QString::fromLatin1(s.Text), m_legend);
                swatch->setAlignment(Qt::AlignCenter);
                swatch->setAutoFillBackground(true);
                swatch->setMinimumSize(140, 24);
                SetControlColor(swatch, s.Colour);
                layout->addWidget(swatch);
            }
            // The size must be settled here, because the placement below subtracts the legend's
            // width and height.
            m_legend->adjustSize();
        }
        // Puts the legend's lower right corner on that of the window. With the window's client
        // area of 1200 x 700 starting at the screen's origin and a legend of 160 x 150, it moves
        // to 1040, 550. This is worked out at every showing, so it follows a moved window.
        m_legend->move(mapToGlobal(QPoint(width(), height())) - QPoint(m_legend->width(), m_legend->height()));
        m_legend->show();
        return;
    }
    if (m_kind != TDailyDiary::dkVOR)
        return;
    // The entries come from two tables read only when the form is built; a later change to a band
    // or reason does not appear while this form is kept.
    if (!m_vorLegend) {
        m_vorLegend = new TForm(nullptr);
        m_vorLegend->setObjectName(QStringLiteral("frmVORDailyDiaryLegend"));
        m_vorLegend->SetCaption(QStringLiteral("Legend"));
        auto* layout = new QVBoxLayout(m_vorLegend);
        TQuorvelDataLayer* data = QuorvelDataLayer();
        int rows = 0;
        const struct
        {
            const char* Sql;
            const char* Title;
            const char* Name;
            const char* Colour;
        } lists[] = {{"select * from vor_banding", "VOR Bandings", "BANDING_NAME", "COLOUR"},
                     {"select * from booking_lock_reason", "Booking Lock Reasons", "REASON_NAME",
                      "ALLOC_CHART_COLOUR"}};
        for (const auto& list : lists) {
            std::unique_ptr<TMWClientQuery> query(data->CreateRawQuery(true));
            data->SetSQL(query.get(), QString::fromLatin1(list.Sql));
            data->OpenQuery(query.get(), {}, true, rlkFromComment);
            // An empty table gets no group box, so no heading stands without entries.
            if (query->IsEmpty())
                continue;
            auto* group = new QGroupBox(QString::fromLatin1(list.Title), m_vorLegend);
            auto* column = new QVBoxLayout(group);
            for (query->First(); !query->Eof(); query->Next()) {
                // The lock reasons are named by their description where the table has no name.
                TField* name = query->FindField(QString::fromLatin1(list.Name));
                if (!name)
                    name = query->FindField(QStringLiteral("DESCRIPTION"));
                auto* item = new QLineEdit(name && !name->IsNull() ? name->AsString() : QString(), group);
                item->setReadOnly(true);
                item->setAlignment(Qt::AlignCenter);
                TField* colour = query->FindField(QString::fromLatin1(list.Colour));
                // An entry without a colour stays in the list with the default look, so its name
                // can still be read.
                if (colour && !colour->IsNull())
                    SetControlColor(item, colour->AsInteger());
                column->addWidget(item);
                ++rows;
            }
            layout->addWidget(group);
        }
        // Allows 36 pixels for each entry plus 80 for headings and margins: 5 entries give 36 * 5
        // + 20 + 60 = 260. It has to come after the loop, when rows is complete.
        m_vorLegend->resize(260, 36 * rows + 20 + 60);
    }
    m_vorLegend->show();
}

bool TfrmDailyDiaryNew::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The release of any mouse button on a watched label counts as a click. Returning true ends
    // the event here; everything else goes on to the base class.
    if (AEvent->type() == QEvent::MouseButtonRelease)
        if (auto* pane = qobject_cast<QLabel*>(AWatched)) {
            Run([this, pane] { PaneClick(pane); });
            return true;
        }
    return TfrmToolBarForm::eventFilter(AWatched, AEvent);
}

// Opens the list that belongs to the pane. The billing lists get the signed-in site, the same one
// their counts were made for.
void TfrmDailyDiaryNew::PaneClick(QLabel* APane)
{
    const QString site = SignedInSite();
    // The indexes 0, 1 and 2 follow the table in ShowGroupedCounts. A pane switched off there
    // fails its test, matches none of the later ones and leaves through the final return without a
    // reload.
    if (APane == pnlInterimBills && m_groupedCountsShown[0])
        TBillingUIManager::GetInstance()->ShowOutstandingInterimBills(site);
    else if (APane == pnlUnprinted && m_groupedCountsShown[1])
        TBillingUIManager::GetInstance()->ShowUnprintedInvoices(site);
    else if (APane == pnlUnposted && m_groupedCountsShown[2])
        TBillingUIManager::GetInstance()->ShowUnpostedInvoices(site);
    else if (APane == pnlUnallocated)
        TBookingUIManager::GetInstance()->ShowUnallocatedBookings();
    else if (APane == pnlCResBookings)
        TBookingUIManager::GetInstance()->ShowCResPendingBookings();
    else if (APane == pnlEnquiries)
        TDisplayWEXUI::GetInstance()->DisplayPage(
            QStringLiteral("DISPLAY_ENQUIRIES"), QStringLiteral("Display Enquiries"), QString(),
            {QStringLiteral("siteIds"), GlobalCC() ? GlobalCC()->GetManagedSiteIDs(true) : QString()}, {});
    else if (APane == pnlTrackerAlerts)
        TDisplayWEXUI::GetInstance()->DisplayPage(QStringLiteral("DISPLAY_TRACKER_ALERTS"),
                                                  QStringLiteral("Display Tracker Alerts"), QString(), {}, {});
    else if (APane == pnlTasks)
        TDailyDiaryUIHelper::ShowTasksDailyDiary(Now());
    else
        return;
    // Work done in the opened list can change rows and counts, hence the unforced reload.
    LoadDiary(false);
}

// The event comes both when the window gains and when it loses activation, and the window itself
// is passed on in either case.
void TfrmDailyDiaryNew::changeEvent(QEvent* AEvent)
{
    TfrmToolBarForm::changeEvent(AEvent);
    // The server settings are polled while a diary is the active window.
    if (AEvent->type() == QEvent::ActivationChange)
        TdmServerSettings::PollWhileActive(this);
}
