/*
 * Shows the bookings of the data module's list query in a grid and turns buttons, double clicks
 * and menu entries into commands on the picked rows. Extending, summary printing and check-in walk
 * the grid's selection, viewing uses the dataset's current record, and accepting uses the focused
 * row. Grid record indexes count from 0 but RecNo from 1, so handlers add one when they move the
 * dataset. Viewing, accepting and check-in share an order: act, call UpdateBookList, refresh
 * through the module, then show the returned message. The module is not owned here and must
 * outlive the form.
 */
#include "BookListForm.h"

#include "BookListSearchForm.h"
#include "uBookingScreenCommands.h"
#include "fExtendBooking.h"

#include "Common/qmUtils.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking/UdmBookingFuncs.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/PrintDocument.h"
#include "ui/DataGridParts.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/StrUtils.h"

#include <QFile>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These two are compared with the stored status after trimming but without changing case, so " ON
// HIRE " matches and "On Hire" does not.
const QString OnHire = QStringLiteral("ON HIRE");
const QString Finalised = QStringLiteral("FINALISED");

// Runs while the form is being built, so an exception from missing settings has to end here or the
// list could not open.
bool BrokerNetworkAbove4()
{
    try {
        return QuorvelConfigManager()->KTNSettingsConfigGroup()->IsKTNStatusAbove4();
    } catch (const std::exception&) {
        // Without settings the network's columns stay hidden.
        return false;
    }
}

} // namespace

// AOwnerDataMod must not be null, because the grid is bound to its data source here and
// UpdateActions and UpdatePopupMenu run before the constructor ends.
TfrmBookList::TfrmBookList(TdmBookList* AOwnerDataMod, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_owner(AOwnerDataMod)
{
    setObjectName(QStringLiteral("frmBookList"));
    SetCaption(QStringLiteral("Booking List"));
    setWindowState(windowState() | Qt::WindowMaximized);
    m_criteria = TdmBookList::GetDefaultSearchCriteria();

    grdBookings = new TDataGrid(this);
    grdBookings->setObjectName(QStringLiteral("grdBookings"));
    grdBookings->SetEditing(false);
    grdBookings->SetMultiSelect(true);
    Grid = grdBookings;
    struct TColumn
    {
        const char* Caption;
        const char* Field;
        int Width;
    };
    // The order here is the initial column order. "Reg No" appears twice on purpose of the data:
    // one column reads RegistrationNo and the other CURRENT_REG_NO, and hiding the first below
    // leaves a single "Reg No" in view.
    const TColumn columns[] = {
        {"Rental No", "Rental No", 70},
        {"Order Ref", "Order Ref", 80},
        {"Reg No", "RegistrationNo", 80},
        {"Reg No", "CURRENT_REG_NO", 80},
        {"Fleet ID", "FleetID", 60},
        {"PU Site", "PUSite", 55},
        {"Return Site", "ReturnSite", 70},
        {"PU Date", "PUDate", 95},
        {"Return Date", "ReturnDate", 95},
        {"Status", "Status", 110},
        {"Name", "Name", 170},
        {"Booking No", "BookingNo", 75},
        {"QVN Res. Ref.", "KTN_RES_REF", 90},
        {"Client No", "Client No", 70},
        {"Account No", "Account No", 75},
        {"BookVehicleID", "BookVehicleID", 70},
        {"Forename", "Name2", 90},
        {"EP", "EP_STATUS", 35},
        {"Contact Post Code", "Contact Post Code", 80},
        {"Required Group", "Required Group", 60},
        {"Supplied Group", "SUPPLIED_GROUP", 60},
        {"PU Time", "PUTime", 55},
        {"Return Time", "ReturnTime", 55},
        {"Add Driver Names", "AddDriverNames", 120},
        {"Add Driver PostCodes", "AddDriverPostCodes", 100},
        {"Booked By", "BOOKED_BY", 70},
        {"Booked On", "BOOKED_ON", 110},
        {"CO Miles", "PR Current Mileage", 65},
        {"CI Miles", "CI Mileage", 65},
        {"Rental Total", "RENTAL_TOTAL", 80},
        {"Sub Total", "SUB_TOTAL", 80},
        {"Outstanding Balance", "outstanding_balance", 80},
        {"Make", "Make", 80},
        {"Model", "Model", 90},
        {"Second Id", "Second Id", 70},
        {"Rate", "rate", 60},
        {"VOR", "vor", 40},
    };
    for (const TColumn& c : columns)
        grdBookings->AddColumn(QString::fromLatin1(c.Field), QString::fromLatin1(c.Caption), c.Width);
    // The vehicle row's first registration and the row key are kept for layouts, not shown.
    grdBookings->ColumnForField(QStringLiteral("RegistrationNo"))->SetVisible(false);
    // Hiding this column does not affect check-in, which reads BookVehicleID from the dataset and
    // not from the grid.
    grdBookings->ColumnForField(QStringLiteral("BookVehicleID"))->SetVisible(false);
    grdBookings->ColumnForField(QStringLiteral("KTN_RES_REF"))->SetVisible(BrokerNetworkAbove4());
    // Only the displayed text changes. The dataset keeps the stored status, which is what the
    // FINALISED and ON HIRE checks read.
    grdBookings->ColumnForField(QStringLiteral("Status"))->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = StatusCaption(AText);
    };
    // The widths above were taken for a smaller font: the status column fits its longest caption.
    TGridColumn* status = grdBookings->ColumnForField(QStringLiteral("Status"));
    const QFontMetrics metrics(grdBookings->View()->font());
    // The configured width of 110 is the lower bound. A caption that measures 120 pixels, for
    // example, raises it to 120 plus the padding on both sides plus 2. The overdue states are
    // measured in their caption form, since that is what the cell draws.
    int needed = status->Width();
    for (const char* caption :
         {"Overdue Checkin", "Overdue Pickup", "UNCONFIRMED", "CHECKING OUT", "POSSIBLE EXT", "CHECKED IN"})
        needed = std::max(needed, metrics.horizontalAdvance(QString::fromLatin1(caption)) + 2 * kGridCellPadding + 2);
    status->SetWidth(needed);
    grdBookings->SetDataSource(m_owner->ds1());
    // Leaves the background alone for other columns and for statuses without a colour. Errors are
    // reported here so that they do not escape into the grid's painting.
    grdBookings->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        if (!ACell.Column || ACell.Column->FieldName() != QLatin1String("Status"))
            return;
        try {
            if (const TColor colour = StatusColour(ACell.Text); colour != clNone)
                ABackground = colour;
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    };

    pbSearch = NewCommandButton(this, "Search", "pbSearch");
    pbView = NewCommandButton(this, "View", "pbView");
    pbPrintReport = NewCommandButton(this, "Print Report", "pbPrintReport");
    pbExportToExcel = NewCommandButton(this, "Export to Excel", "pbExportToExcel");
    pbShowTotals = NewCommandButton(this, "Show Totals", "pbShowTotals");
    pbPrintGrid = NewCommandButton(this, "Print Grid", "pbPrintGrid");
    pbExtend = NewCommandButton(this, "Extend", "pbExtend");
    pbDone = NewCommandButton(this, "Done", "pbDone");
    pbAccept = NewCommandButton(this, "Accept", "pbAccept");
    // Stays hidden until ShowAcceptCommand is called. It already has its place in the button row,
    // and Qt layouts give a hidden widget no space.
    pbAccept->setVisible(false);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    miPrintSummaryReport = pmGrid->addAction(QStringLiteral("Print Summary Report"));
    miPrintSummaryReport->setObjectName(QStringLiteral("miPrintSummaryReport"));
    miCheckInFinalisedBooking = pmGrid->addAction(QStringLiteral("Check In Finalised Booking"));
    miCheckInFinalisedBooking->setObjectName(QStringLiteral("miCheckInFinalisedBooking"));
    // With this policy Qt emits customContextMenuRequested instead of handling the menu itself.
    // The entries are recalculated right before the menu opens, because focus changes and
    // refreshes do not update them.
    grdBookings->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdBookings, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        UpdatePopupMenu();
        pmGrid->popup(grdBookings->mapToGlobal(APos));
    });

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto* buttons = new QHBoxLayout;
    for (TQuorvelButton* b :
         {pbSearch, pbView, pbAccept, pbPrintReport, pbExportToExcel, pbShowTotals, pbPrintGrid, pbExtend})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(pbDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdBookings, 1);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus);

    connect(pbSearch, &TQuorvelButton::Click, this, [this] { RunCommand([this] { RunSearch(); }); });
    connect(pbView, &TQuorvelButton::Click, this, [this] { RunCommand([this] { ViewBooking(); }); });
    connect(grdBookings, &TDataGrid::RecordDoubleClicked, this, [this](int ARecord) {
        RunCommand([this, ARecord] {
            // The current record has to move before ViewBooking runs, as that method takes the
            // booking from it. Grid record 0 is RecNo 1.
            List()->SetRecNo(ARecord + 1);
            ViewBooking();
        });
    });
    connect(pbExportToExcel, &TQuorvelButton::Click, this, [this] { RunCommand([this] { ExportToExcel(); }); });
    connect(pbShowTotals, &TQuorvelButton::Click, this, [this] { ToggleTotals(); });
    connect(pbPrintReport, &TQuorvelButton::Click, this, [this] { RunCommand([this] { m_owner->PrintBookingList(); }); });
    connect(pbPrintGrid, &TQuorvelButton::Click, this, [this] {
        RunCommand([this] { PreviewGridPrint(*grdBookings, QStringLiteral("Booking List"), false, this); });
    });
    connect(pbExtend, &TQuorvelButton::Click, this, [this] { RunCommand([this] { ExtendSelected(); }); });
    connect(pbAccept, &TQuorvelButton::Click, this, [this] { RunCommand([this] { AcceptFocusedBooking(); }); });
    connect(pbDone, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
    connect(miPrintSummaryReport, &QAction::triggered, this,
            [this] { RunCommand([this] { PrintFinalisedSummary(); }); });
    connect(miCheckInFinalisedBooking, &QAction::triggered, this,
            [this] { RunCommand([this] { CheckInFinalisedBookings(); }); });
    connect(grdBookings, &TDataGrid::SelectionChanged, this, [this] { UpdateActions(); });
    // The current row follows the grid's focus, so View and the module see the row in front.
    connect(grdBookings, &TDataGrid::FocusedRecordChanged, this, [this](int, int ARecord) {
        // The index is checked against the dataset because the grid can report no row or one the
        // query does not hold. With 10 records, index 9 becomes RecNo 10 and index 10 is ignored.
        if (ARecord >= 0 && List()->Active() && ARecord < List()->RecordCount())
            List()->SetRecNo(ARecord + 1);
    });
    UpdateActions();
    UpdatePopupMenu();
}

TfrmBookList::~TfrmBookList()
{
    // The data source belongs to the module, while the grid is a child widget that Qt destroys
    // after this body. Unbinding first means the grid no longer refers to the module's data while
    // it is torn down.
    grdBookings->SetDataSource(nullptr);
}

TDataSet* TfrmBookList::List() const
{
    // Asked for anew on each call, so the form keeps no dataset pointer of its own.
    return m_owner->ClientQuery1();
}

void TfrmBookList::FormShow()
{
    TfrmBaseFormClass::FormShow();
    // The layout is loaded before the lines below, so the footer and the two registration columns
    // end up as set here whatever the layout holds for them.
    LoadDefaultGridLayout();
    // ToggleTotals derives its next state from the footer's visibility, so hiding the footer keeps
    // it in step with a button that starts as "Show Totals".
    grdBookings->SetFooterVisible(false);
    if (TGridColumn* reg = grdBookings->ColumnForField(QStringLiteral("CURRENT_REG_NO")))
        reg->SetVisible(true);
    if (TGridColumn* reg = grdBookings->ColumnForField(QStringLiteral("RegistrationNo")))
        reg->SetVisible(false);
    UpdateActions();
}

bool TfrmBookList::RunSearch()
{
    if (!m_owner)
        throw Exception(QStringLiteral("TfrmBookList.pbSearchClick - fOwnerDataMod is nil"));
    // The dialog works on a local copy, so a cancelled search leaves m_criteria as the last
    // accepted one. CriteriaEntered, not the modal result, tells whether OK went through. The
    // inner block destroys the dialog before the query runs.
    TSearchCriteria criteria = TdmBookList::GetDefaultSearchCriteria();
    {
        TfrmSearchBookList search(criteria, this);
        search.ShowModal();
    }
    if (!criteria.CriteriaEntered)
        return false;
    m_criteria = criteria;
    QString message;
    m_owner->FindBookings(m_criteria, message);
    SetStatusText(message);
    SelectFirstRow();
    return true;
}

void TfrmBookList::SetStatusText(const QString& AText)
{
    lblStatus->setText(AText);
}

QString TfrmBookList::StatusText() const
{
    return lblStatus->text();
}

// Matching ignores case and surrounding spaces, but any other status comes back exactly as given:
// " overdue_ci " gives "Overdue Checkin", while " booking " keeps its spaces.
QString TfrmBookList::StatusCaption(const QString& AStatus)
{
    const QString status = AStatus.trimmed().toUpper();
    if (status == QLatin1String("OVERDUE_CI"))
        return QStringLiteral("Overdue Checkin");
    if (status == QLatin1String("OVERDUE_PU"))
        return QStringLiteral("Overdue Pickup");
    return AStatus;
}

// Takes either form of an overdue status. "Overdue Checkin" is upper-cased, mapped back to
// OVERDUE_CI and gives clRed. A status without an entry, such as FINALISED, gives clNone and keeps
// the grid's own background.
TColor TfrmBookList::StatusColour(const QString& AStatus)
{
    // The cell shows the caption; its colour is the stored status's.
    QString status = AStatus.trimmed().toUpper();
    if (status == QLatin1String("OVERDUE CHECKIN"))
        status = QStringLiteral("OVERDUE_CI");
    if (status == QLatin1String("OVERDUE PICKUP"))
        status = QStringLiteral("OVERDUE_PU");
    if (status == QLatin1String("OVERDUE_CI"))
        return clRed;
    if (status == QLatin1String("ON HIRE"))
        return clAqua;
    if (status == QLatin1String("UNKNOWN"))
        return clOlive;
    if (status == QLatin1String("UNCONFIRMED") || status == QLatin1String("RETURNED"))
        return clFuchsia;
    if (status == QLatin1String("BOOKING") || status == QLatin1String("ENQUIRY"))
        return clWhite;
    // TColor holds red in the lowest byte, then green, then blue, so this is red 0, green 255 and
    // blue 128, or 0x80FF00.
    if (status == QLatin1String("OVERDUE_PU") || status == QLatin1String("CHECKING OUT"))
        return TColor(0 | (255 << 8) | (128 << 16));
    if (status == QLatin1String("POSSIBLE EXT"))
        return clYellow;
    if (status == QLatin1String("CHECKED IN"))
        return clGray;
    return clNone;
}

// With an inactive or empty dataset this clears the selection, and UpdateActions then disables
// View, Extend and Accept. Otherwise focusing record 0 also lets the focus handler move the
// dataset to it.
void TfrmBookList::SelectFirstRow()
{
    // The row in front is the one View opens, so it starts selected.
    grdBookings->SelectRecords(List()->Active() && !List()->IsEmpty() ? QList<int>{0} : QList<int>{});
    if (List()->Active() && !List()->IsEmpty())
        grdBookings->SetFocusedRecord(0);
    UpdateActions();
}

// Depends on the number of selected rows and not on their status: with three rows selected only
// Extend is enabled, and ExtendSelected then checks the statuses itself.
void TfrmBookList::UpdateActions()
{
    const qsizetype selected = grdBookings->SelectedRecords().size();
    pbView->setEnabled(selected == 1);
    pbExtend->setEnabled(selected >= 1);
    pbAccept->setEnabled(selected == 1);
}

void TfrmBookList::ShowAcceptCommand()
{
    pbAccept->setVisible(true);
    UpdateActions();
}

// Works on the focused row by index and leaves quietly when there is none, when the index lies
// beyond the dataset or when the row has no booking number.
void TfrmBookList::AcceptFocusedBooking()
{
    const int focused = grdBookings->FocusedRecord();
    if (focused < 0 || !List()->Active() || focused >= List()->RecordCount())
        return;
    const QString bookingNo =
        List()->RowValue(focused, List()->FieldByName(QStringLiteral("BookingNo"))).toString().trimmed();
    if (bookingNo.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you wish Accept this Central Res booking?"), mtConfirmation, mbYesNo)
        != mrYes)
        return;
    // A refused accept has said why and leaves its row where it is.
    if (!TdmBookingFuncs::AcceptCResBookingByNumber(bookingNo))
        return;
    TdmBookList::UpdateBookList();
    QString message;
    m_owner->RefreshList(message);
    SetStatusText(message);
    // The list has been read again and the accepted row is expected to be gone, so there is no old
    // position to return to and the first row is taken.
    SelectFirstRow();
}

void TfrmBookList::ViewBooking()
{
    TDataSet* list = List();
    if (!list->Active() || list->IsEmpty())
        return;
    // Read before the booking opens, because the refresh afterwards replaces the rows and the
    // current record can no longer identify the booking.
    const QString bookingNo = list->FieldByName(QStringLiteral("BookingNo"))->AsString();
    m_owner->ViewSelectedBooking();
    TdmBookList::UpdateBookList();
    QString message;
    m_owner->RefreshList(message);
    SetStatusText(message);
    // If the booking no longer matches the search after the refresh, the first row becomes
    // current. The dataset is checked again because the refresh may leave it inactive.
    if (List()->Active() && !List()->Locate(QStringLiteral("BookingNo"), bookingNo))
        List()->First();
    UpdateActions();
}

// Looks at the focused row alone, whereas the two commands check the whole selection. An enabled
// entry can therefore still end in the message from CheckSelectedFinalised.
void TfrmBookList::UpdatePopupMenu()
{
    bool finalised = false;
    const int focused = grdBookings->FocusedRecord();
    if (focused >= 0 && List()->Active() && focused < List()->RecordCount())
        finalised =
            List()->RowValue(focused, List()->FieldByName(QStringLiteral("Status"))).toString().trimmed() == Finalised;
    miPrintSummaryReport->setEnabled(finalised);
    miCheckInFinalisedBooking->setEnabled(finalised);
}

void TfrmBookList::SelectAll()
{
    grdBookings->SelectAll();
    UpdateActions();
}

// Repeated values are kept, so two selected rows of one booking give its number twice.
QString TfrmBookList::SelectedValues(const QString& AFieldName)
{
    TField* field = List()->FieldByName(AFieldName);
    QStringList values;
    for (int record : grdBookings->SelectedRecords())
        values.append(List()->RowValue(record, field).toString());
    return TBooking_ServiceHelper::QuotedList(values);
}

// The statuses are checked row by row before the dialog exists, so one wrong row raises and
// nothing is extended, even if the rows before it were ON HIRE. The dialog's message is shown only
// when it closes with OK.
void TfrmBookList::ExtendSelected()
{
    TField* status = List()->FieldByName(QStringLiteral("Status"));
    TField* bookingNo = List()->FieldByName(QStringLiteral("BookingNo"));
    QStringList bookings;
    for (int record : grdBookings->SelectedRecords()) {
        if (List()->RowValue(record, status).toString().trimmed() != OnHire)
            throw EQVException(
                QStringLiteral("Can only extend ON HIRE bookings, please ensure you select ON HIRE Bookings only"));
        bookings.append(List()->RowValue(record, bookingNo).toString());
    }
    if (bookings.isEmpty())
        return;
    TfrmExtendBooking dialog(bookings, m_owner, this);
    if (dialog.ShowModal() == mrOk)
        SetStatusText(dialog.Message());
    UpdateActions();
}

// An empty selection passes, which is why both callers test for it first.
void TfrmBookList::CheckSelectedFinalised()
{
    TField* status = List()->FieldByName(QStringLiteral("Status"));
    for (int record : grdBookings->SelectedRecords())
        if (List()->RowValue(record, status).toString().trimmed() != Finalised)
            throw EQVException(QStringLiteral("Please ensure that the status of all the selected bookings is ")
                               + Finalised);
}

void TfrmBookList::PrintFinalisedSummary()
{
    if (grdBookings->SelectedRecords().isEmpty())
        return;
    CheckSelectedFinalised();
    TField* bookingNo = List()->FieldByName(QStringLiteral("BookingNo"));
    QStringList bookings;
    // Rows are vehicle rows, so one booking can be selected several times. Its number is added
    // once, in selection order: rows of bookings 100, 100 and 101 give 100, 101.
    for (int record : grdBookings->SelectedRecords())
        if (const QString no = List()->RowValue(record, bookingNo).toString(); !bookings.contains(no))
            bookings.append(no);
    m_owner->PrintFinalisedSummary(bookings);
}

void TfrmBookList::CheckInFinalisedBookings()
{
    if (grdBookings->SelectedRecords().isEmpty())
        return;
    CheckSelectedFinalised();
    TField* bookingNo = List()->FieldByName(QStringLiteral("BookingNo"));
    TField* vehicleRow = List()->FieldByName(QStringLiteral("BookVehicleID"));
    // The two lists run in parallel: the same index in both comes from the same grid row.
    // Duplicates must stay, so vehicle rows 7 and 8 of booking 100 give 100, 100 and 7, 8.
    QStringList bookings, rows;
    for (int record : grdBookings->SelectedRecords()) {
        bookings.append(List()->RowValue(record, bookingNo).toString());
        rows.append(List()->RowValue(record, vehicleRow).toString());
    }
    // If this throws, neither the "Done" message nor the refresh below is reached.
    BookingServiceHelper()->CheckInFinaliseBooking(bookings, rows);
    TdmBookList::UpdateBookList();
    ShowMessage(QStringLiteral("Done"));
    QString message;
    m_owner->RefreshList(message);
    SetStatusText(message);
    UpdateActions();
}

void TfrmBookList::ToggleTotals()
{
    const bool on = !grdBookings->FooterVisible();
    // Cleared in both directions, so that switching the totals on again does not add a second set
    // of sums.
    grdBookings->ClearSummaries();
    if (on) {
        for (const auto& [field, format] :
             {std::pair{"RENTAL_TOTAL", "Rental Total = £0.00"}, std::pair{"SUB_TOTAL", "Sub Total = £0.00"}}) {
            const QString name = QString::fromLatin1(field);
            TGridColumn* column = grdBookings->ColumnForField(name);
            // The footer sum is placed under the named column, and the field name stands in when
            // the grid has no such column. The format goes through fromUtf8 because the pound sign
            // is not ASCII.
            grdBookings->AddFooterSummary(column ? column->Name() : name, name, skSum, QString::fromUtf8(format));
            grdBookings->AddGroupSummary(name, skSum, QString::fromUtf8(format));
        }
    }
    grdBookings->SetFooterVisible(on);
    // The summed columns sit far to the right: the totals come into view with them, and with the
    // column after them, which the second total runs on over.
    if (on)
        for (const char* field : {"outstanding_balance", "SUB_TOTAL", "RENTAL_TOTAL"})
            grdBookings->ScrollToColumn(grdBookings->ColumnForField(QString::fromLatin1(field)));
    // The caption names what the next press does, not the present state.
    pbShowTotals->setText(on ? QStringLiteral("Hide Totals") : QStringLiteral("Show Totals"));
}

void TfrmBookList::ExportToExcel()
{
    TQuorvelUIHelper::ExportGridToExcel(grdBookings, QStringLiteral("BookingList"), true, true);
}
