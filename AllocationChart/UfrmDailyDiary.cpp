/*
 * Shows one day's diary of bookings as a modal window, with actions on the focused row and counts
 * of work still to be done. ShowDiary prepares the grid, date and colours, loads the rows through
 * Reload, and keeps a timer running for the counts while the window is open. The data module m_dm
 * does the loading, the checks in and out and the reports; its calls act on the current row of its
 * query. FollowFocus therefore moves the query to the grid's focused row before a status is read
 * or an action starts. Button, timer and label handlers pass their work through Run.
 */
#include "AllocationChart/UfrmDailyDiary.h"

#include "AllocationChart/UdmDailyDiary.h"
#include "AllocationChart/fDailyDiary.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uWEX.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking-screens/uColourLegend.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PrintDocument.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"

#include <QScopeGuard>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Statuses are compared through this, so case and surrounding blanks make no difference.
QString Upper(const QString& AText)
{
    return AText.trimmed().toUpper();
}

QPushButton* NewButton(QWidget* AOwner, const char* ACaption, const char* AName)
{
    auto* button = new QPushButton(QString::fromLatin1(ACaption), AOwner);
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}

QLabel* NewLabel(QWidget* AOwner, const char* AText, const char* AName)
{
    auto* label = new QLabel(QString::fromLatin1(AText), AOwner);
    label->setObjectName(QString::fromLatin1(AName));
    // Without this the label would not fill its background, and the colours given by Paint would
    // not show.
    label->setAutoFillBackground(true);
    label->setContentsMargins(6, 2, 6, 2);
    return label;
}

void Paint(QLabel* ALabel, TColor ABackground, TColor AText)
{
    SetControlColor(ALabel, ABackground);
    // The palette is read after SetControlColor, so that a background set there is kept when the
    // text colour is added.
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText, TColorToQColor(AText));
    ALabel->setPalette(palette);
}

// The names the legend is loaded with. ColourOf is later asked for UnConfirmed, OverDue_PU and
// Overdue_CI, so those spellings must stay the same in both places.
const QStringList LegendItems = {"VOR",       "Unknown",     "UnConfirmed", "Booking",    "OverDue_PU",  "CheckingOut",
                                 "OnHire",    "PossibleExt", "Overdue_CI",  "Returned",   "CheckedIn",   "Off_Fleet"};

// Decides both whether the pre-rental button is enabled and whether PreRentalCheck goes ahead, so
// the two cannot disagree on the rule. An empty status is not checkable.
bool IsCheckable(const QString& AVehicleStatus)
{
    const QString status = Upper(AVehicleStatus);
    return status == u"READY" || status == u"AVAILABLE" || status == u"RETURNED";
}

// The two statuses are spelt differently, one with a blank and one with an underscore. "On Hire"
// passes, "On_Hire" does not.
bool IsOnHire(const QString& AStatus)
{
    const QString status = Upper(AStatus);
    return status == u"ON HIRE" || status == u"OVERDUE_CI";
}

} // namespace

TfrmDailyDiary::TfrmDailyDiary(TdmDailyDiary* ADiary, const QString& ASiteID, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_dm(ADiary), m_source(std::make_unique<TDataSource>()),
      m_legend(std::make_unique<TColourLegend>(this, QStringLiteral("VehAllocLegend")))
{
    setObjectName(QStringLiteral("frmDailyDiary"));
    SetCaption(QStringLiteral("Daily Diary"));
    resize(1200, 700);

    fraSite = new TframeQuorvelCriteriaSiteMultiSelector(this);
    fraSite->setObjectName(QStringLiteral("fraSite"));
    TGlobalCC* cache = GlobalCC();
    // All sites are chosen only when the setting is on and the cache exists; without a cache the
    // form falls back to the site it was given.
    if (QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetDefaultAllSitesOnDailyDiary() && cache)
        fraSite->SetValue(cache->GetSiteIDList());
    else
        fraSite->SetValue(ASiteID);
    dtpDate = new TDateTimePicker(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    cbAllToDate = new QCheckBox(QStringLiteral("All to date"), this);
    cbAllToDate->setObjectName(QStringLiteral("cbAllToDate"));
    cbAllToDate->setChecked(true);

    btnRefresh = NewButton(this, "Refresh", "btnRefresh");
    btnPreRental = NewButton(this, "Pre-rental Check", "btnPreRental");
    btnReturn = NewButton(this, "Return", "btnReturn");
    btnView = NewButton(this, "View", "btnView");
    btnInspect = NewButton(this, "Inspect Vehicle", "btnInspect");
    btnPrint = NewButton(this, "Print", "btnPrint");
    btnPrintGrid = NewButton(this, "Print Grid", "btnPrintGrid");
    // Qt reads a single ampersand in a button caption as a shortcut mark, so it is doubled to show
    // one.
    btnPrintDeliveryCollection = NewButton(this, "Print Delivery && Collection Report", "btnPrintDeliveryCollection");
    btnExport = NewButton(this, "Export To Excel", "btnExport");
    btnDone = NewButton(this, "Done", "btnDone");
    actPreRentalCheck = new QAction(QStringLiteral("Pre-rental Check"), this);
    actPreRentalCheck->setObjectName(QStringLiteral("actPreRentalCheck"));
    actReturnBooking = new QAction(QStringLiteral("Return Booking"), this);
    actReturnBooking->setObjectName(QStringLiteral("actReturnBooking"));
    actInspectVehicle = new QAction(QStringLiteral("Inspect Vehicle"), this);
    actInspectVehicle->setObjectName(QStringLiteral("actInspectVehicle"));

    grdDiary = new TDataGrid(this);
    grdDiary->setObjectName(QStringLiteral("grdDiary"));
    grdDiary->SetEditing(false);
    Grid = grdDiary;
    // Captions are more than display text here: the hint and style handlers find the group column
    // by "Req. Group", so a new caption must be changed there too. Hidden columns still matter, as
    // CRES_BOOKING is among the fields handed to StyleCell.
    const struct
    {
        const char* Caption;
        const char* Field;
        bool Visible;
    } columns[] = {{"Booking No.", "BOOKING_NO", true},        {"Rental No.", "RENTAL_NO", true},
                   {"Name", "NAME", true},                     {"Booking Status", "BOOKING_STATUS", true},
                   {"Date", "CURRENTDATE", true},              {"Time", "CURRENTTIME", true},
                   {"Action", "CURRENTACTION", true},          {"Reg No", "CURRENT_REG_NO", true},
                   {"Reg. No", "REGISTRATION_NO", false},      {"Vehicle Status", "VEHICLE_STATUS", true},
                   {"Locked Vehicle", "LOCKED", true},         {"Site", "Site", true},
                   {"Req. Group", "REQUIRED_GROUP", true},     {"Supplied Group", "Group", true},
                   {"Additional Drivers", "DISPLAY_DRIVERS", true}, {"Model", "VEHICLE_MODEL", true},
                   {"Current Mileage", "Miles to Date", true}, {"Client No.", "CLIENTNO", true},
                   {"Vehicle Colour", "Colour", true},         {"Go Get", "GoBack", true},
                   {"Outstanding Balance", "OUTSTANDING_BALANCE", true}, {"CRES_BOOKING", "CRES_BOOKING", false},
                   {"Cres Status", "CRES_STATUS", false},      {"BOOK_VEHICLE_ID", "BOOK_VEHICLE_ID", false},
                   {"XS Shield", "EP_SOLD", false}};
    for (const auto& c : columns) {
        TGridColumn* column =
            grdDiary->AddColumn(QString::fromLatin1(c.Field), QString::fromLatin1(c.Caption), 0, c.Visible);
        // LOCKED is the one column drawn as a check box instead of text.
        if (qstrcmp(c.Field, "LOCKED") == 0)
            column->SetKind(gckCheckBox);
    }
    // A date the server sent as a day count reads as a date.
    grdDiary->ColumnForField(QStringLiteral("CURRENTDATE"))->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        bool number = false;
        // Text that is not a plain number, such as 15/03/2023, fails the conversion and is left as
        // it is. A day count of 45000 becomes 15 March 2023 in the short date format, and a
        // fraction for the time of day is not shown.
        const double day = AText.toDouble(&number);
        if (number)
            AText = FormatDateTime(QStringLiteral("ddddd"), TDateTime(day));
    };
    grdDiary->SetCellHints(true);
    grdDiary->OnGetCellHint = [this](const TGridCellInfo& ACell, QString& AHint) {
        // The hint is emptied first, so a cell that leaves early has no text left over from
        // another one.
        AHint.clear();
        if (ACell.Record < 0 || !ACell.Column || ACell.Column->Caption() != u"Req. Group")
            return;
        // The supplied group comes from the Group column of the same record, so the hint compares
        // what was asked for with what the row's vehicle is.
        AHint = GroupHint(ACell.Text, grdDiary->CellText(ACell.Record, grdDiary->ColumnForField(QStringLiteral("Group"))));
    };
    grdDiary->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText, QFont&) {
        // The palette is built anew at each call because the legend colours are loaded in
        // ShowDiary, after this handler is set. Values taken once in the constructor would be too
        // early.
        TDiaryPalette palette;
        palette.OnHire = clAqua;
        palette.Unconfirmed = m_legend->ColourOf(QStringLiteral("UnConfirmed"));
        palette.OverduePickUp = m_legend->ColourOf(QStringLiteral("OverDue_PU"));
        palette.OverdueCheckIn = m_legend->ColourOf(QStringLiteral("Overdue_CI"));
        palette.CheckingOut = clBtnFace;
        palette.Returned = clFuchsia;
        palette.Vor = clMaroon;
        palette.ReadyVehicles = false;
        // StyleCell is given "Required Group" for the column this grid calls "Req. Group"; other
        // captions pass through unchanged, and a cell without a column gets an empty one.
        const QString caption = !ACell.Column ? QString()
                                : ACell.Column->Caption() == u"Req. Group" ? QStringLiteral("Required Group")
                                                                             : ACell.Column->Caption();
        TfrmDailyDiaryNew::StyleCell(grdDiary, ACell,
                                     {"CRES_BOOKING", "Group", "REQUIRED_GROUP", "BOOKING_STATUS", "VEHICLE_STATUS",
                                      "CURRENTDATE", "CURRENTTIME"},
                                     clSilver, caption, Now(), palette, ABackground, AText);
    };
    // The order matters: UpdateActions asks m_dm for the status of its current row, so the query
    // has to be on the newly focused row first.
    connect(grdDiary, &TDataGrid::FocusedRecordChanged, this, [this] {
        FollowFocus();
        UpdateActions();
    });
    connect(grdDiary, &TDataGrid::RecordDoubleClicked, this, [this] { Run([this] { m_dm->ShowBooking(); }); });
    // Several rows can be selected, and the right-click menu appears, only with this setting on.
    // The actions themselves exist either way, so UpdateActions can enable or disable them without
    // a check.
    if (QuorvelConfigManager()->BookingConfigGroup()->GetBookingDealWithFinalisedReturnsEnabled()) {
        grdDiary->SetMultiSelect(true);
        grdDiary->setContextMenuPolicy(Qt::ActionsContextMenu);
        grdDiary->addActions({actPreRentalCheck, actReturnBooking, actInspectVehicle});
    }
    grdDiary->ColumnForField(QStringLiteral("EP_SOLD"))->SetVisible(false);

    pnlRowCount = NewLabel(this, "", "pnlRowCount");
    lblRequested = NewLabel(this, "", "lblRequested");
    lblUnallocated = NewLabel(this, "", "lblUnallocated");
    // A QLabel has no click signal, so the mouse events of these labels are caught in eventFilter.
    for (QLabel* label : {lblRequested, lblUnallocated}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    grpInvoices = new QGroupBox(QStringLiteral("Invoicing"), this);
    grpInvoices->setObjectName(QStringLiteral("grpInvoices"));
    lblInterimBills = NewLabel(grpInvoices, "Outstanding Interim Bills - Click", "lblInterimBills");
    lblUnprinted = NewLabel(grpInvoices, "Unprinted Invoices - Click", "lblUnprinted");
    lblUnposted = NewLabel(grpInvoices, "Unposted Invoices - Click", "lblUnposted");
    auto* invoices = new QVBoxLayout(grpInvoices);
    for (QLabel* label : {lblInterimBills, lblUnprinted, lblUnposted}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        invoices->addWidget(label);
    }
    // The box is watched as well as its labels, so a click on the space between them also fetches
    // the counts.
    grpInvoices->installEventFilter(this);
    pnlLateOut = NewLabel(this, "Late Out", "pnlLateOut");
    pnlLateIn = NewLabel(this, "Late In", "pnlLateIn");
    pnlCResOK = NewLabel(this, "CRes - OK", "pnlCResOK");

    auto* criteria = new QHBoxLayout;
    criteria->addWidget(new QLabel(QStringLiteral("Site"), this));
    criteria->addWidget(fraSite, 1);
    criteria->addWidget(new QLabel(QStringLiteral("Date"), this));
    criteria->addWidget(dtpDate);
    criteria->addWidget(cbAllToDate);
    criteria->addWidget(btnRefresh);
    criteria->addStretch();
    for (QLabel* swatch : {pnlCResOK, pnlLateOut, pnlLateIn})
        criteria->addWidget(swatch);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnPreRental, btnReturn, btnView, btnInspect, btnPrint, btnPrintGrid,
                                btnPrintDeliveryCollection, btnExport})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnDone);
    auto* counts = new QHBoxLayout;
    counts->addWidget(pnlRowCount);
    counts->addStretch();
    counts->addWidget(lblUnallocated);
    counts->addWidget(lblRequested);
    auto* side = new QHBoxLayout;
    side->addWidget(grdDiary, 1);
    side->addWidget(grpInvoices);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addLayout(side, 1);
    layout->addLayout(counts);
    layout->addLayout(buttons);

    connect(btnRefresh, &QPushButton::clicked, this, [this] { Run([this] { Reload(); }); });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] { Run([this] { Reload(); }); });
    connect(btnPreRental, &QPushButton::clicked, this, [this] { Run([this] { PreRentalCheck(); }); });
    connect(actPreRentalCheck, &QAction::triggered, this, [this] { Run([this] { PreRentalCheck(); }); });
    connect(btnReturn, &QPushButton::clicked, this, [this] { Run([this] { ReturnBooking(false); }); });
    // The menu action forces the return while the button above does not; this argument is the only
    // difference between them.
    connect(actReturnBooking, &QAction::triggered, this, [this] { Run([this] { ReturnBooking(true); }); });
    connect(btnView, &QPushButton::clicked, this, [this] { Run([this] { m_dm->ShowBooking(); }); });
    connect(btnInspect, &QPushButton::clicked, this, [this] { Run([this] { m_dm->InspectVehicle(); }); });
    connect(actInspectVehicle, &QAction::triggered, this, [this] { Run([this] { m_dm->InspectVehicle(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { Run([this] { Print(); }); });
    connect(btnPrintGrid, &QPushButton::clicked, this,
            [this] { Run([this] { PreviewGridPrint(*grdDiary, QStringLiteral("Daily Diary"), true, this); }); });
    connect(btnPrintDeliveryCollection, &QPushButton::clicked, this,
            [this] { Run([this] { m_dm->PrintDeliveryCollectionReport(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Run([this] { ExportToExcel(); }); });
    // Setting a modal result ends ShowModal, and ShowDiary then stops the timer and returns mrOk.
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    timCresUnAlloc = new QTimer(this);
    timCresUnAlloc->setObjectName(QStringLiteral("timCresUnAlloc"));
    // Every 30 seconds, but only while the window is open: ShowDiary starts the timer before
    // ShowModal and stops it after.
    timCresUnAlloc->setInterval(30000);
    connect(timCresUnAlloc, &QTimer::timeout, this, [this] { Run([this] { ShowCResAndUnallocated(); }); });
}

TfrmDailyDiary::~TfrmDailyDiary()
{
    // The query is taken off the source before the source is destroyed with the form.
    m_source->SetDataSet(nullptr);
}

void TfrmDailyDiary::Run(const std::function<void()>& AAction)
{
    TfrmDailyDiaryNew::RunGuarded(this, AAction);
}

// Exactly 1000 rows is read as having reached the limit, so the user is told there may be more:
// 999 gives "999 records returned.", 1000 gives the maximum text.
QString TfrmDailyDiary::RowCountText(int ARows)
{
    return ARows == 1000 ? QStringLiteral("Maximum records (1000) returned.")
                         : QString::number(ARows) + QStringLiteral(" records returned.");
}

// Gives an empty hint when no vehicle group is supplied or the groups match once trimmed. Required
// B with supplied C gives "Required Group (B) does not match vehicle group (C)". Case counts, so b
// and B differ.
QString TfrmDailyDiary::GroupHint(const QString& ARequired, const QString& ASupplied)
{
    if (ASupplied.trimmed().isEmpty() || ASupplied.trimmed() == ARequired.trimmed())
        return QString();
    return QStringLiteral("Required Group (") + ARequired + QStringLiteral(") does not match vehicle group (")
           + ASupplied + u')';
}

TModalResult TfrmDailyDiary::ShowDiary(TDateTime ADate)
{
    grdDiary->ClearSorting();
    LoadDefaultGridLayout();
    // The time of day is cut off, so the picker holds a whole day.
    dtpDate->SetDateValue(std::floor(ADate.Value()));
    // The item names go in before the colours are loaded, and the swatches are painted only after
    // that, since they take their colours from the legend.
    m_legend->SetItems(LegendItems);
    m_legend->LoadColours();
    Paint(pnlLateOut, m_legend->ColourOf(QStringLiteral("OverDue_PU")), TColourLegend::TextColourFor(m_legend->ColourOf(QStringLiteral("OverDue_PU"))));
    Paint(pnlLateIn, m_legend->ColourOf(QStringLiteral("Overdue_CI")), TColourLegend::TextColourFor(m_legend->ColourOf(QStringLiteral("Overdue_CI"))));
    Paint(pnlCResOK, clLime, clBlack);
    // The first load runs outside Run, so an exception here goes to the caller and neither the
    // timer nor the window starts.
    Reload();
    ShowCResAndUnallocated();
    timCresUnAlloc->start();
    setWindowState(windowState() | Qt::WindowMaximized);
    const TModalResult result = ShowModal();
    timCresUnAlloc->stop();
    return result;
}

void TfrmDailyDiary::Reload()
{
    // The sites are kept because Print uses this value rather than the selector's, and so prints
    // for the sites last loaded.
    m_sites = fraSite->Value();
    m_date = TDateTime(dtpDate->DateValue());
    const int rows = m_dm->LoadDiary(m_sites, cbAllToDate->isChecked(), m_source.get(), m_date);
    grdDiary->SetDataSource(m_source.get());
    pnlRowCount->setText(RowCountText(rows));
    TDataSet* ds = m_dm->qryDailyDiary();
    // The query counts rows from 1 and the grid from 0, so row 5 of the query is record 4 of the
    // grid. An empty or closed query has no row to focus.
    if (ds->Active() && ds->RecNo() > 0)
        grdDiary->SetFocusedRecord(ds->RecNo() - 1);
    // Called directly, because the focused record may be the same number as before although the
    // row behind it is new.
    UpdateActions();
}

// Moves the query to the grid's focused record: record 4 becomes row 5. This counts on both being
// in the same order. With a closed query, no focus or a record beyond the last row, the query
// stays where it is.
void TfrmDailyDiary::FollowFocus()
{
    TDataSet* ds = m_dm->qryDailyDiary();
    const int record = grdDiary->FocusedRecord();
    if (ds->Active() && record >= 0 && record < ds->RecordCount() && ds->RecNo() != record + 1)
        ds->SetRecNo(record + 1);
}

// Sets each button together with its menu action from the query's current row, so the two ways to
// start an action are enabled alike.
void TfrmDailyDiary::UpdateActions()
{
    const bool checkable = IsCheckable(m_dm->GetVehicleStatus());
    btnPreRental->setEnabled(checkable);
    actPreRentalCheck->setEnabled(checkable);
    const bool onHire = IsOnHire(m_dm->GetBookingStatus());
    btnReturn->setEnabled(onHire);
    actReturnBooking->setEnabled(onHire);
    bool mobile = false;
    try {
        mobile = TWEXMobile::GetInstance()->IsSiteMobileEnabled();
    } catch (const Exception&) {
        mobile = false;
    }
    const bool inspect = mobile && !m_dm->GetRegistrationNo().isEmpty();
    btnInspect->setEnabled(inspect);
    actInspectVehicle->setEnabled(inspect);
}

void TfrmDailyDiary::ShowCResAndUnallocated()
{
    // The counts come as one text, requested first: "3,7" means 3 requested and 7 unallocated. A
    // part that is absent or not a number reads as 0.
    const QStringList counts = m_dm->GetCResAndUnallocatedCounts().split(u',');
    const int requested = counts.value(0).toInt();
    const int unallocated = counts.value(1).toInt();
    lblRequested->setText(QString::number(requested) + QStringLiteral(" Requested Bookings"));
    // The label is painted in both cases, so that the red goes away again once the count drops to
    // 0. The green below works the same way.
    if (requested > 0)
        Paint(lblRequested, clRed, clWhite);
    else
        Paint(lblRequested, clBtnFace, clBlack);
    lblUnallocated->setText(QString::number(unallocated) + QStringLiteral(" Unallocated Bookings"));
    if (unallocated > 0)
        Paint(lblUnallocated, clGreen, clWhite);
    else
        Paint(lblUnallocated, clBtnFace, clBlack);
}

// Runs only on a click in the invoicing box, not with the timer or Reload, so these figures stay
// as they were until the next click.
void TfrmDailyDiary::ShowGroupedCounts()
{
    int interim = 0, unposted = 0, unprinted = 0;
    // All three are int references of the same type, so a wrong order would compile: interim,
    // unposted, unprinted.
    m_dm->GetGroupedDailyDiaryCounts(interim, unposted, unprinted);
    lblInterimBills->setText(QString::number(interim) + QStringLiteral(" Outstanding Interim Bills"));
    lblUnposted->setText(QString::number(unposted) + QStringLiteral(" Unposted Invoices"));
    lblUnprinted->setText(QString::number(unprinted) + QStringLiteral(" Unprinted & UnEmailed Invoices"));
}

void TfrmDailyDiary::PreRentalCheck()
{
    // The status is tested again for the row that has the focus now, and not left to the button's
    // state, which dates from the last UpdateActions.
    FollowFocus();
    if (!IsCheckable(m_dm->GetVehicleStatus())) {
        ShowMessage(QStringLiteral("Only vehicles that are 'available' or 'returned' may be pre-rental checked"));
        return;
    }
    m_dm->PreRentalCheck();
}

// Works on one booking, the focused one, even when several rows are selected. The status is tested
// before the question is asked, and anything but Yes leaves the booking as it is.
void TfrmDailyDiary::ReturnBooking(bool AForce)
{
    FollowFocus();
    if (!IsOnHire(m_dm->GetBookingStatus())) {
        ShowMessage(QStringLiteral("Only bookings that are 'on hire' or 'overdue check in' may be returned"));
        return;
    }
    if (MessageDlg(QStringLiteral("Are you sure you wish to 'return' this booking?"), mtConfirmation,
                   {mbYes, mbCancel})
        != mrYes)
        return;
    if (AForce)
        m_dm->ForceReturnBooking(m_dm->GetBookingNo());
    else
        m_dm->ReturnBooking(m_dm->GetBookingNo());
    // The diary is not loaded again here, so the row keeps its old status until the user
    // refreshes, as the message says.
    ShowMessage(QStringLiteral("Booking has been 'Returned' ... Press 'Refresh' when you want to see changes on "
                               "'Daily Diary'"));
}

void TfrmDailyDiary::Print()
{
    // The grid lets go of the diary while the report walks it.
    grdDiary->SetDataSource(nullptr);
    // The guard gives the grid its data back however the method ends, also when PrintDiary throws;
    // otherwise the grid would stay empty.
    const auto reattach = qScopeGuard([this] { grdDiary->SetDataSource(m_source.get()); });
    m_dm->PrintDiary(m_sites, cbAllToDate->isChecked(), TDateTime(dtpDate->DateValue()));
}

void TfrmDailyDiary::ExportToExcel()
{
    // The folder and the name are joined without a separator, so the folder path must end in one.
    // The name is fixed, so every export goes to the same file.
    const QString file = TGlobalCC::GetUserFilesPath() + QStringLiteral("DailyDiary.xlsx");
    grdDiary->ExportToXlsx(file, true);
    // The export must be finished first, as this opens the file just written.
    TWEXBrowser::Opener()(QUrl::fromLocalFile(file));
}

bool TfrmDailyDiary::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
    // The two booking counts want a double click, while the invoicing labels below act on a single
    // one.
    if (type == QEvent::MouseButtonDblClick && (AWatched == lblRequested || AWatched == lblUnallocated)) {
        // AWatched is captured by value and tells the two labels apart inside the action.
        Run([AWatched, this] {
            if (AWatched == lblRequested)
                TBookingUIManager::GetInstance()->ShowCResPendingBookings();
            else
                TBookingUIManager::GetInstance()->ShowUnallocatedBookings();
        });
        return true;
    }
    // The release is used, whichever mouse button it was. A double click has two releases and so
    // fetches the counts twice.
    if (type == QEvent::MouseButtonRelease
        && (AWatched == grpInvoices || AWatched == lblInterimBills || AWatched == lblUnprinted
            || AWatched == lblUnposted)) {
        Run([this] { ShowGroupedCounts(); });
        // Returning true ends the event here; those not handled above go on to the base form's
        // filter.
        return true;
    }
    return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
}
