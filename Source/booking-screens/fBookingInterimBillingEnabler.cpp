/*
 * Searches for bookings that are to have interim billing enabled, lists them in a grouped grid and
 * converts the selected ones through a server call. The criteria set must be registered before the
 * window is built, because the constructor creates its search controls from it. Search, Convert,
 * ViewBooking and the grid all work on the one query held by the manager, so a new search replaces
 * the rows the others read. Convert ends by searching again.
 */
#include "fBookingInterimBillingEnabler.h"

#include "uBookingInterimBillingEnablerManager.h"
#include "uBookingScreenCommands.h"
#include "uBookingInterimBillingEnablerServiceHelper.h"

#include "Common/qmUtils.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaControlManager.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Registration and the constructor both look the criteria up by this name, so they have to share
// it.
const QString SetName = QStringLiteral("BillingInterimBillingEnablerSearch");
const QString ListName = QStringLiteral("Bookings To Be Converted");

} // namespace

// Can be called repeatedly: once the set is registered, later calls return without adding the
// items twice.
void RegisterBookingInterimBillingEnablerCriteria()
{
    TQuorvelClientCriteriaManager* manager = QuorvelClientCriteriaManager();
    if (manager->IsCriteriaRegistered(SetName))
        return;
    // Each entry holds the item name, then its caption and its SQL column. The prefixes c and b
    // have to match the table aliases in the manager's statement, or the filtered SQL will not
    // run.
    const std::pair<const char*, std::pair<const char*, const char*>> items[] = {
        {"ClientNo", {"Client No", "c.\"Client No\""}},
        {"ClientName", {"Client Name", "c.\"Name\""}},
        {"AccountNo", {"Account No", "c.\"Account No\""}},
        {"BookingNo", {"Booking No", "b.\"Booking No\""}},
    };
    // The column goes in before the caption, the reverse of their order in the table above.
    for (const auto& [item, text] : items)
        manager->RegisterItem(SetName, QString::fromLatin1(item), QString::fromLatin1(text.second),
                              QString::fromLatin1(text.first), CriteriaControlType::Edit);
}

TfrmBookingInterimBillingEnabler::TfrmBookingInterimBillingEnabler(QWidget* AParent)
    : TfrmQuorvelForm(AParent),
      m_manager(new TBookingInterimBillingEnablerManager(nullptr)),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmBookingInterimBillingEnabler"));
    SetCaption(ListName);
    resize(1000, 600);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setFixedHeight(100);
    auto* criteriaHost = new QWidget(pnlSearch);
    // The criteria object has to exist before its controls can be built into the host widget, and
    // Search later reads the filter from it.
    m_criteria.reset(QuorvelClientCriteriaManager()->CreateClientCriteria(SetName));
    m_criteria->BuildControls(criteriaHost, 2);
    btnSearch = NewCommandButton(pnlSearch, "&Search", "btnSearch");
    auto* searchLayout = new QHBoxLayout(pnlSearch);
    searchLayout->addWidget(criteriaHost, 1);
    searchLayout->addWidget(btnSearch, 0, Qt::AlignBottom);

    auto action = [this](const char* ACaption, const char* AName) {
        auto* a = new QAction(QString::fromUtf8(ACaption), this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actFind = action("Find", "actFind");
    actConvert = action("Convert", "actConvert");
    actViewBooking = action("View Booking", "actViewBooking");
    actExportAllToExcel = action("Export All To Excel", "actExportAllToExcel");
    actExportSelectedToExcel = action("Export Selected To Excel", "actExportSelectedToExcel");
    actClose = action("&Close", "actClose");
    auto* bar = new TToolBar(this);
    bar->SetShowCaptions(true);
    for (QAction* a : {actFind, actConvert, actViewBooking, actExportAllToExcel, actExportSelectedToExcel, actClose})
        bar->AddToolButton(a);

    grdBookings = new TDataGrid(this);
    grdBookings->setObjectName(QStringLiteral("grdBookings"));
    grdBookings->SetEditing(false);
    // Convert and the export of selected rows both work on several rows at once.
    grdBookings->SetMultiSelect(true);
    lblStatus = new QLabel(QStringLiteral("  0 ") + ListName + QStringLiteral(" Found"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(pnlSearch);
    layout->addWidget(grdBookings, 1);
    layout->addWidget(lblStatus);
    BuildColumns();

    connect(btnSearch, &TQuorvelButton::Click, this, [this] { RunCommand([this] { Search(); }); });
    // Search hides the panel to give the grid its room; this action brings it back for another
    // search.
    connect(actFind, &QAction::triggered, this, [this] { pnlSearch->setVisible(!pnlSearch->isVisible()); });
    connect(actConvert, &QAction::triggered, this, [this] { RunCommand([this] { Convert(); }); });
    connect(actViewBooking, &QAction::triggered, this, [this] { RunCommand([this] { ViewBooking(); }); });
    // The row number from the signal is not used, as ViewBooking finds the row from the grid's
    // focus.
    connect(grdBookings, &TDataGrid::RecordDoubleClicked, this, [this](int) { RunCommand([this] { ViewBooking(); }); });
    connect(actExportAllToExcel, &QAction::triggered, this, [this] { RunCommand([this] { Export(true); }); });
    connect(actExportSelectedToExcel, &QAction::triggered, this, [this] { RunCommand([this] { Export(false); }); });
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
}

// The grid is a child widget, and Qt destroys children only after this class's own members are
// gone. Detaching it first keeps it from pointing at a destroyed m_source, and at the query while
// the manager is deleted.
TfrmBookingInterimBillingEnabler::~TfrmBookingInterimBillingEnabler()
{
    grdBookings->SetDataSource(nullptr);
    delete m_manager;
}

// The window lives on the stack, so it and its search results are gone once the modal loop ends.
void TfrmBookingInterimBillingEnabler::Execute(QWidget* AParent)
{
    TfrmBookingInterimBillingEnabler window(AParent);
    window.ShowModal();
}

// "-1" is the one value shown as "Yes", with or without blanks around it. "1", "0" and an empty
// text all give "No".
QString TfrmBookingInterimBillingEnabler::LegacyPartBilledText(const QString& AValue)
{
    return AValue.trimmed() == QLatin1String("-1") ? QStringLiteral("Yes") : QStringLiteral("No");
}

void TfrmBookingInterimBillingEnabler::BuildColumns()
{
    struct TColumn
    {
        const char* Caption;
        const char* Field;
        bool Visible;
        int Width;
    };
    const TColumn columns[] = {
        {"Booking No.", "Booking No", true, 78},
        {"Check Out Date", "Required CO Date", true, 120},
        {"Check In Date", "Required CI Date", true, 120},
        {"Legacy Part Billed", "PartBill", false, 78},
        {"Rental No.", "Rental No", true, 78},
        {"Client No", "Client No", true, 78},
        {"Account No.", "Account No", true, 78},
        {"Client Name", "Name", false, 278},
        {"Booking Status", "Status", true, 78},
        {"Tariff Rate", "Tariff No Used", true, 78},
        {"Last Billed Upto", "BILLED_UP_TO_DATE", true, 120},
    };
    // The grid is unbound while its columns are replaced. Search relies on this too, as it opens
    // the query right afterwards and binds the grid again only then.
    grdBookings->SetDataSource(nullptr);
    grdBookings->ClearColumns();
    for (const TColumn& c : columns)
        grdBookings->AddColumn(QString::fromLatin1(c.Field), QString::fromLatin1(c.Caption), c.Width, c.Visible);
    // The column can only be looked up after the loop has added it.
    TGridColumn* legacy = grdBookings->ColumnForField(QStringLiteral("PartBill"));
    legacy->OnGetDisplayText = [](TGridColumn*, int, QString& AText) { AText = LegacyPartBilledText(AText); };
    // PartBill is the outer group and Name the inner one. Both columns are created hidden, since
    // their values appear in the group rows.
    legacy->SetGroupIndex(0);
    grdBookings->ColumnForField(QStringLiteral("Name"))->SetGroupIndex(1);
}

// The statement is taken from the query after the manager has prepared it, extended with the
// user's criteria and put back before opening. The grid is bound last, when the rows are there.
void TfrmBookingInterimBillingEnabler::Search()
{
    m_manager->LoadBookingToHaveInterimBillingEnabled();
    TMWClientQuery* q = m_manager->Query();
    QString sql = q->SQL();
    m_criteria->ApplyToSQL(sql);
    // Set ahead of the SQL, so that it already applies when the new text is assigned.
    q->SetParamCheck(true);
    q->SetSQL(sql);
    BuildColumns();
    q->Open();
    m_source->SetDataSet(q);
    grdBookings->SetDataSource(m_source.get());
    // Every booking in sight under its groups.
    grdBookings->FullExpand();
    // Twelve rows give "  12 Bookings To Be Converted Found", the same form as the constructor's
    // starting text with 0.
    lblStatus->setText(QStringLiteral("  ") + QString::number(q->RecordCount()) + u' ' + ListName
                       + QStringLiteral(" Found"));
    pnlSearch->setVisible(false);
}

QString TfrmBookingInterimBillingEnabler::StatusText() const
{
    return lblStatus->text();
}

// Asks first, then sends the selected booking numbers to the server in one call. Answering "No"
// leaves before the guard exists, so the list is not searched again.
void TfrmBookingInterimBillingEnabler::Convert()
{
    if (MessageDlg(QStringLiteral("Are you sure you wish to Enable Interim Billing on these Bookings?"), mtConfirmation,
                   {mbYes, mbNo})
        != mrYes)
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The list is searched again whatever the server answers.
    const auto again = qScopeGuard([this] {
        // The cursor is put back before the search, so every way out after the confirmation
        // restores it, an exception included.
        QApplication::restoreOverrideCursor();
        Search();
    });
    // The selection has to be turned into booking numbers now; the closing search replaces the
    // rows these record indexes refer to.
    TMWClientQuery* q = m_manager->Query();
    QStringList bookings;
    if (q->Active())
        for (int record : grdBookings->SelectedRecords())
            bookings.append(q->RowValue(record, q->FieldByName(QStringLiteral("Booking No"))).toString());
    // With no search done yet or no row selected, the server is not called, but the guard still
    // runs the search.
    if (bookings.isEmpty())
        return;
    if (TBookingInterimBillingEnablerServiceHelper::GetInstance()->EnableInterimBilling(
            TBooking_ServiceHelper::QuotedList(bookings)))
        ShowMessage(QStringLiteral("Interim Billing Successfully Enabled"));
    else
        MessageDlg(QStringLiteral("Interim Billing could not be enabled for the selected bookings"), mtError, {mbOK});
}

// Does nothing before the first search or without a selected row.
void TfrmBookingInterimBillingEnabler::ViewBooking()
{
    TMWClientQuery* q = m_manager->Query();
    if (!q->Active() || grdBookings->SelectedRecords().isEmpty())
        return;
    // The focused row wins over the selection: with focus on 4 and rows 2 and 3 selected, booking
    // 4 opens. A negative focus falls back to the first selected row.
    const int focused = grdBookings->FocusedRecord();
    const int record = focused >= 0 ? focused : grdBookings->SelectedRecords().first();
    const QString bookingNo = q->RowValue(record, q->FieldByName(QStringLiteral("Booking No"))).toString();
    // A row without a booking number opens nothing.
    if (bookingNo.isEmpty())
        return;
    TBookingUIManager::GetInstance()->DisplayBooking(bookingNo);
}

// Serves both export actions: true writes the whole list, false the selected rows.
void TfrmBookingInterimBillingEnabler::Export(bool AAllRows)
{
    TQuorvelUIHelper::ExportGridToExcel(grdBookings, QStringLiteral("BookingsToHaveInterimBillingEnabled"), AAllRows,
                                        false);
}
