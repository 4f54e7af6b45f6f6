/*
 * Two billing lists built on one base form: bookings due to be billed, and bookings with the date
 * they were last billed up to. Each supplies its own query text and grid columns, and both build
 * the columns through AddColumns. The due list also has a Reset action, which turns the selected
 * rows into a quoted ID list, hands it to the schedule service and searches again. That action is
 * enabled only while rows are selected.
 */
#include "Source/booking-screens/fBillingScheduleList.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uSchedulesConfigGroup.h"
#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uBillingDialogs.h"
#include "Source/billing/uSchedule.h"
#include "Source/billing/uScheduleComponentsManager.h"
#include "Source/billing/uScheduleServiceHelper.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QHBoxLayout>

namespace {

// One grid column as a table row, so each list can state its layout in one place.
struct TColumn
{
    const char* Caption;
    const char* Field;
    bool Visible;
    int Width;
    int Group; // -1: not grouped
};

// A state code shown as its name; one that is not a number reads as CLOSED.
void ShowStateName(TGridColumn*, int, QString& AText)
{
    bool isNumber = false;
    // The flag is needed because toInt gives 0 for text it cannot read. Without it, "abc" would be
    // shown as the state with code 0 instead of CLOSED.
    const int code = AText.toInt(&isNumber);
    AText = TScheduleComponentsManager::GetScheduleStateNameByCode(isNumber ? code : int(TSchedule::ssClosed));
}

void AddColumns(TDataGrid* AGrid, std::initializer_list<TColumn> AColumns)
{
    // The grid is detached while its columns change, and this function does not attach it again.
    AGrid->SetDataSource(nullptr);
    // Old columns go first, so building twice does not show each column twice.
    AGrid->ClearColumns();
    for (const TColumn& c : AColumns) {
        TGridColumn* column =
            AGrid->AddColumn(QString::fromLatin1(c.Field), QString::fromLatin1(c.Caption), c.Width, c.Visible);
        // A group of -1 leaves the column ungrouped and its sort order untouched; 0 and above
        // group it and sort it ascending.
        if (c.Group >= 0) {
            column->SetGroupIndex(c.Group);
            column->SetSortOrder(soAscending);
        }
    }
    // The column found is used without a test, so each list passed in must contain SCHEDULE_STATE,
    // even if hidden.
    AGrid->ColumnForField(QStringLiteral("SCHEDULE_STATE"))->OnGetDisplayText = ShowStateName;
}

} // namespace

TfrmBillingScheduleList::TfrmBillingScheduleList(QWidget* AParent)
    : TBillingDueListForm(QStringLiteral("Bookings Due To Be Billed"), QStringLiteral("BillingScheduleSearch"), true,
                          AParent),
      m_billingConfiguration(TBillingComponentsManager::NewBillingConfiguration())
{
    setObjectName(QStringLiteral("frmBillingScheduleList"));
    actReset = new QAction(QStringLiteral("&Reset"), this);
    actReset->setObjectName(QStringLiteral("actReset"));
    auto* b = new QToolButton(ToolBar());
    b->setDefaultAction(actReset);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Index 2 makes the button the third item of the toolbar. The cast is unchecked and relies on
    // the base form giving the toolbar a QHBoxLayout.
    static_cast<QHBoxLayout*>(ToolBar()->layout())->insertWidget(2, b);
    connect(actReset, &QAction::triggered, this, ShowingErrors([this] { Reset(); }));
    connect(grdSchedules, &TDataGrid::SelectionChanged, this, [this] { UpdateResetAction(); });
    // The offset is read once here, so a changed setting shows only in a window opened later.
    StatusPanel1->setText(
        QStringLiteral("  Billing Delay Offset: %1 Days")
            .arg(QuorvelAppClientConfigManager()->SchedulesConfigGroup()->GetBillingScheduleDelayOffset()));
    StatusPanel2->setText(QStringLiteral("  0 ") + ListName() + QStringLiteral(" Found"));
    // Sets the starting state, since no selection change has been signalled yet.
    UpdateResetAction();
}

// Defined here and not in the header, where TBillingConfiguration is only declared: the unique_ptr
// needs the full type to delete it.
TfrmBillingScheduleList::~TfrmBillingScheduleList() = default;

void TfrmBillingScheduleList::LoadQueryText()
{
    Schedules()->ResetSearchDueBookingsQuery();
}

void TfrmBillingScheduleList::BuildColumns()
{
    // The grouping columns are not shown as columns of their own: Due Date has group index 0,
    // Schedule State 1 and Will Run 2.
    AddColumns(grdSchedules, {{"Client Name", "Name", false, 278, -1},
                              {"Booking No.", "RELATED_ITEM_ID", true, 78, -1},
                              {"Schedule State", "SCHEDULE_STATE", false, 84, 1},
                              {"Booking Status", "Status", true, 94, -1},
                              {"Booking Checkout Date", "Required CO Date", true, 140, -1},
                              {"Booking Checkin Date", "Required CI Date", true, 140, -1},
                              {"Due Date", "SCHEDULE_DATE", false, 110, 0},
                              {"Account No.", "Account No", true, 70, -1},
                              {"Client No.", "Client No", true, 70, -1},
                              {"Booking Rate", "Required Rate", true, 82, -1},
                              {"Registration No.", "RegistrationNo", true, 94, -1},
                              {"Order No.", "Order Ref", true, 75, -1},
                              {"Net Total", "Sub Total", true, 75, -1},
                              {"Schedule ID", "SCHEDULE_ID", false, 64, -1},
                              {"Will Run", "WILL_RUN", false, 78, 2},
                              {"Additional Information", "ADDITIONAL_INFORMATION", true, 200, -1}});
}

QString TfrmBillingScheduleList::SelectedScheduleIDs()
{
    // SCHEDULE_ID comes from the query by record number, not from the grid, so its hidden column
    // does not matter. A closed query gives no IDs.
    TMWClientQuery* q = Schedules()->GetQuery();
    QStringList ids;
    if (q->Active())
        for (int record : grdSchedules->SelectedRecords())
            ids << q->RowValue(record, q->FieldByName(QStringLiteral("SCHEDULE_ID"))).toString();
    // With nothing selected the result is an empty string, which Reset tests for. Records 12 and
    // 15 give both IDs, each in single quotes.
    return ids.isEmpty() ? QString() : TScheduleServiceHelper::QuotedIDList(ids);
}

void TfrmBillingScheduleList::UpdateResetAction()
{
    actReset->setEnabled(!grdSchedules->SelectedRecords().isEmpty());
}

void TfrmBillingScheduleList::Reset()
{
    // The IDs are taken before the question is asked, so the reset covers the rows that were
    // selected when the user started it.
    const QString ids = SelectedScheduleIDs();
    if (ids.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you want to Reset the Selected Billing Schedules?"), mtConfirmation,
                   mbYesNo)
        != mrYes)
        return;
    TScheduleServiceHelper helper;
    if (helper.ResetSchedule(ids)) {
        MessageDlg(QStringLiteral("Billing Schedules Reset"), mtInformation, {mbOK});
        // Searches again so the list shows the schedules after the reset. On failure the list is
        // left as it was.
        Search();
    } else {
        MessageDlg(QStringLiteral("Unable To Reset Billing Schedules"), mtError, {mbOK});
    }
}

TfrmLastBilledUpToList::TfrmLastBilledUpToList(QWidget* AParent)
    : TBillingDueListForm(QStringLiteral("Bookings Last Billed Up To"), QStringLiteral("BookingsLastBilledUpToSearch"),
                          false, AParent)
{
    setObjectName(QStringLiteral("frmLastBilledUpToList"));
    // The count stands in the first panel here, matching CountPanel; the due list uses that panel
    // for the delay offset and counts in the second.
    StatusPanel1->setText(QStringLiteral("  0 ") + ListName() + QStringLiteral(" Found"));
}

void TfrmLastBilledUpToList::LoadQueryText()
{
    Schedules()->ResetSearchBookingsLastBilledUpToQuery();
}

void TfrmLastBilledUpToList::BuildColumns()
{
    // Only Will Run is grouped. Schedule State is an ordinary visible column here and still gets
    // its name text from AddColumns.
    AddColumns(grdSchedules, {{"Client Name", "Name", true, 278, -1},
                              {"Booking No.", "RELATED_ITEM_ID", true, 78, -1},
                              {"Schedule State", "SCHEDULE_STATE", true, 110, -1},
                              {"Booking Status", "Status", true, 94, -1},
                              {"Booking Checkout Date", "Required CO Date", true, 140, -1},
                              {"Booking Checkin Date", "Required CI Date", true, 140, -1},
                              {"Last Billed Up To Date", "ToDate", true, 140, -1},
                              {"Next Date To Be Billed", "SCHEDULE_DATE", true, 140, -1},
                              {"Account No.", "Account No", true, 70, -1},
                              {"Client No.", "Client No", true, 70, -1},
                              {"Order No.", "Order Ref", true, 75, -1},
                              {"Schedule ID", "SCHEDULE_ID", false, 64, -1},
                              {"Will Run", "WILL_RUN", false, 78, 0}});
}
