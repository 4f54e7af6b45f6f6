/*
 * Drives a monitor window in which a list of sites selects whose bookings are loaded beside it.
 * The current record of the owner's Sites dataset links the two: the site grid's focus moves it,
 * FocusedSite reads it and LoadFocusedSiteBookings loads by it. A load starts from a mouse click,
 * from a pause after key presses, or from RefreshMonitor, which the constructor calls once and the
 * refresh timer repeats. View, RejectReason and Reassign run through Paused, so neither timer
 * reloads the bookings while they work on them.
 */
#include "UfrmCResMonitor.h"

#include "UdmCResMonitor.h"
#include "uBookingScreenCommands.h"
#include "UfrmReassign.h"

#include "Common/qmUtils.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Calls back when a key is released over the watched widget.
class TKeyReleaseWatch : public QObject
{
public:
    // The parent owns the watch, so it is deleted with the window. The caller still has to install
    // it on the widget to be watched.
    TKeyReleaseWatch(QObject* AParent, std::function<void()> AOnRelease)
        : QObject(AParent), m_onRelease(std::move(AOnRelease))
    {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::KeyRelease)
            m_onRelease();
        // The base filter answers false, so the key event still reaches the watched widget.
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> m_onRelease;
};

} // namespace

TfrmCResMonitor::TfrmCResMonitor(TdmCResMonitor* AOwner, const QString& ASiteID, QWidget* AParent)
    : TfrmQuorvelForm(AParent),
      m_owner(AOwner),
      m_sitesSource(std::make_unique<TDataSource>()),
      m_bookingsSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmCResMonitor"));
    SetCaption(QStringLiteral("Central Reservation Monitor"));
    Reference = ASiteID;
    resize(1100, 600);
    m_clock.start();
    // Booking clicks are timed through this replaceable function. The clock is started first
    // because elapsed() is undefined on a QElapsedTimer that is not running.
    TickCount = [this] { return m_clock.elapsed(); };

    grdSites = new TDataGrid(this);
    grdSites->setObjectName(QStringLiteral("grdSites"));
    grdSites->SetEditing(false);
    grdSites->AddColumn(QStringLiteral("SITE_NAME"), QStringLiteral("Site Name"), 160)->SetSortOrder(soDescending);
    grdSites->AddColumn(QStringLiteral("REJECTED_COUNT"), QStringLiteral("Rejected"), 70);
    grdSites->AddColumn(QStringLiteral("TIMED_OUT_COUNT"), QStringLiteral("Timed Out"), 70);
    grdSites->AddColumn(QStringLiteral("PENDING_COUNT"), QStringLiteral("Pending"), 70);
    m_sitesSource->SetDataSet(m_owner->Sites());
    grdSites->SetDataSource(m_sitesSource.get());
    grdSites->OnGetCellStyle = [](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        if (!ACell.Column)
            return;
        try {
            // Text that is not a number converts to 0, for which CountColour answers clNone, so
            // such a cell keeps its own background.
            if (const TColor colour = CountColour(ACell.Column->FieldName(), ACell.Text.toInt()); colour != clNone)
                ABackground = colour;
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    };

    grdBookings = new TDataGrid(this);
    grdBookings->setObjectName(QStringLiteral("grdBookings"));
    grdBookings->SetEditing(false);
    // Reassign works on the whole selection, while View and RejectReason take just the focused
    // record.
    grdBookings->SetMultiSelect(true);
    // Caption first and dataset field second, the reverse of the order in which AddColumn takes
    // them. The field names are passed on as spelled here, so they have to match the dataset
    // letter for letter.
    const std::pair<const char*, const char*> columns[] = {
        {"Booking No", "Booking No"},
        {"Rental No", "Rental No"},
        {"CO Date", "Required CO Date"},
        {"CO Time", "Required CO Time"},
        {"Group", "Required Group"},
        {"Assign Original Time", "CResAssignOrriginalTime"},
        {"Assign Last Time", "CResAssignLastTime"},
    };
    for (const auto& [caption, field] : columns)
        grdBookings->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption), 110);
    TGridColumn* status =
        grdBookings->AddColumn(QStringLiteral("CResAssignStatus"), QStringLiteral("Status"), 90, false);
    // The column holds the raw status; the text is swapped for its wording when a cell is
    // displayed.
    status->OnGetDisplayText = [](TGridColumn*, int, QString& AText) { AText = TdmCResMonitor::CResStatusText(AText); };
    status->SetGroupIndex(0);
    status->SetSortOrder(soDescending);
    // The grid itself is not attached yet; LoadFocusedSiteBookings does that once the rows are
    // loaded.
    m_bookingsSource->SetDataSet(m_owner->Bookings());

    cbShowPending = new QCheckBox(QStringLiteral("Show Pending"), this);
    cbShowPending->setObjectName(QStringLiteral("cbShowPending"));
    btnView = NewCommandButton(this, "View", "btnView");
    btnReassign = NewCommandButton(this, "Reassign", "btnReassign");
    btnRejectReason = NewCommandButton(this, "Reject Reason", "btnRejectReason");
    btnDone = NewCommandButton(this, "Done", "btnDone");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbShowPending);
    buttons->addStretch(1);
    for (TQuorvelButton* b : {btnView, btnReassign, btnRejectReason, btnDone})
        buttons->addWidget(b);
    auto* grids = new QHBoxLayout;
    grids->addWidget(grdSites, 1);
    grids->addWidget(grdBookings, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);

    tmrRefresh = new QTimer(this);
    tmrRefresh->setInterval(RefreshInterval);
    tmrSiteKey = new QTimer(this);
    tmrSiteKey->setInterval(SiteKeyDelay);
    tmrSiteKey->setSingleShot(true);
    connect(tmrRefresh, &QTimer::timeout, this, [this] { RefreshMonitor(); });
    connect(tmrSiteKey, &QTimer::timeout, this, [this] {
        // The load goes ahead if the focus is still on the site noted at the last key release. If
        // a click or a refresh has moved it since, this timeout does nothing.
        if (FocusedSite() == m_keySite)
            RunCommand([this] { LoadFocusedSiteBookings(); });
    });
    connect(grdSites, &TDataGrid::FocusedRecordChanged, this, [this](int, int ARecord) {
        // The grid counts records from 0 and the dataset from 1, so grid record 0 becomes RecNo 1.
        // The range check drops a focus change that has no matching row.
        if (ARecord >= 0 && ARecord < m_owner->Sites()->RecordCount())
            m_owner->Sites()->SetRecNo(ARecord + 1);
    });
    connect(grdSites->View(), &QAbstractItemView::clicked, this,
            [this](const QModelIndex&) { RunCommand([this] { LoadFocusedSiteBookings(); }); });
    // A key moves through the sites; the bookings follow once the user stops on one.
    grdSites->View()->installEventFilter(new TKeyReleaseWatch(this, [this] {
        // Starting a running timer begins its delay again, so holding a quick pace through ten
        // sites loads bookings once, a second after the last key.
        m_keySite = FocusedSite();
        tmrSiteKey->start();
    }));
    // Moving through the bookings begins the full minute again, so the list is not reloaded under
    // a user who is working in it.
    connect(grdBookings, &TDataGrid::FocusedRecordChanged, this, [this](int, int) { tmrRefresh->start(); });
    connect(grdBookings->View(), &QAbstractItemView::clicked, this, [this](const QModelIndex& AIndex) {
        // A display row need not stand for a record, since the rows are grouped by status; a
        // negative answer is ignored.
        const int record = grdBookings->DisplayRowRecord(AIndex.row());
        if (record >= 0)
            BookingClicked(record);
    });
    connect(grdBookings, &TDataGrid::RecordDoubleClicked, this, [this](int) { View(); });
    connect(cbShowPending, &QCheckBox::toggled, this, [this](bool AOn) { m_owner->SetShowPending(AOn); });
    connect(btnView, &TQuorvelButton::Click, this, [this] { View(); });
    connect(btnReassign, &TQuorvelButton::Click, this, [this] { Reassign(); });
    connect(btnRejectReason, &TQuorvelButton::Click, this, [this] { RejectReason(); });
    connect(btnDone, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });

    RefreshMonitor();
    tmrRefresh->start();
}

TfrmCResMonitor::~TfrmCResMonitor()
{
    // The data sources are members and are destroyed before the base class deletes the child
    // grids. Detaching them here keeps the grids from holding pointers to sources that are gone.
    grdSites->SetDataSource(nullptr);
    grdBookings->SetDataSource(nullptr);
}

// Both the field and the count decide: 3 in PENDING_COUNT gives clLime, 3 in TIMED_OUT_COUNT gives
// clRed, and 0 in either gives clNone, which the caller takes as no change of colour.
TColor TfrmCResMonitor::CountColour(const QString& AField, int ACount)
{
    if (ACount <= 0)
        return clNone;
    if (AField == QLatin1String("REJECTED_COUNT") || AField == QLatin1String("TIMED_OUT_COUNT"))
        return clRed;
    if (AField == QLatin1String("PENDING_COUNT"))
        return clLime;
    return clNone;
}

QString TfrmCResMonitor::FocusedSite() const
{
    // Reads the dataset's current record, not the grid. The answer is an empty string when the
    // dataset is closed or has no rows, and callers test for that.
    TkbmMemTable* sites = m_owner->Sites();
    return sites->Active() && !sites->IsEmpty() ? sites->FieldByName(QStringLiteral("SITE_ID"))->AsString() : QString();
}

void TfrmCResMonitor::RefreshMonitor()
{
    RunCommand([this] {
        // The site is remembered by its ID because loading replaces the rows and their positions.
        // If it is no longer listed, the bookings shown are those of whichever record is current
        // after the load.
        const QString focused = FocusedSite();
        m_owner->LoadSites();
        if (!focused.isEmpty())
            m_owner->Sites()->Locate(QStringLiteral("SITE_ID"), focused);
        LoadFocusedSiteBookings();
    });
}

void TfrmCResMonitor::LoadFocusedSiteBookings()
{
    // The grid is detached during the load, so it does not follow the dataset while its rows are
    // being replaced.
    grdBookings->SetDataSource(nullptr);
    m_owner->LoadBookings(FocusedSite());
    grdBookings->SetDataSource(m_bookingsSource.get());
    // The rows sit under status groups, which are opened again after each attachment.
    grdBookings->FullExpand();
}

QStringList TfrmCResMonitor::SelectedBookings() const
{
    TMWClientQuery* bookings = m_owner->Bookings();
    QStringList numbers;
    // The field lookup below needs an open dataset; a closed one counts as nothing selected.
    if (!bookings->Active())
        return numbers;
    for (int record : grdBookings->SelectedRecords())
        numbers.append(bookings->RowValue(record, bookings->FieldByName(QStringLiteral("Booking No"))).toString());
    return numbers;
}

void TfrmCResMonitor::BookingClicked(int ARecord)
{
    const qint64 now = TickCount();
    // With clicks on record 4 at 1000 and 1300 the difference is 300, which still counts as a
    // second click; at 1301 it would be a new first click. The stored record starts at -1, which
    // matches no real record.
    const bool second = ARecord == m_lastClickRecord && now - m_lastClickTick <= SecondClickWindow;
    m_lastClickRecord = ARecord;
    m_lastClickTick = now;
    if (second) {
        // Forgetting the record makes a quick third click start a new pair instead of opening the
        // booking again.
        m_lastClickRecord = -1;
        View();
    }
}

void TfrmCResMonitor::Paused(const std::function<void()>& ACommand)
{
    tmrRefresh->stop();
    // The key timer is not started again afterwards, so a bookings load that was waiting on it is
    // dropped.
    tmrSiteKey->stop();
    RunCommand(ACommand);
    tmrRefresh->start();
}

void TfrmCResMonitor::View()
{
    Paused([this] {
        TMWClientQuery* bookings = m_owner->Bookings();
        const int focused = grdBookings->FocusedRecord();
        // The focused position is checked against the present record count before a row is read,
        // so a missing or outdated focus does nothing.
        if (bookings->Active() && focused >= 0 && focused < bookings->RecordCount())
            m_owner->ViewBooking(
                bookings->RowValue(focused, bookings->FieldByName(QStringLiteral("Booking No"))).toString());
    });
}

void TfrmCResMonitor::RejectReason()
{
    Paused([this] {
        TMWClientQuery* bookings = m_owner->Bookings();
        const int focused = grdBookings->FocusedRecord();
        if (bookings->Active() && focused >= 0 && focused < bookings->RecordCount())
            m_owner->ShowRejectReasons(
                bookings->RowValue(focused, bookings->FieldByName(QStringLiteral("Booking No"))).toString(), this);
    });
}

void TfrmCResMonitor::Reassign()
{
    Paused([this] {
        // The selection is turned into booking numbers before the dialog opens, so the loop below
        // depends on neither grid positions nor the current record.
        const QStringList bookings = SelectedBookings();
        if (bookings.isEmpty())
            return;
        const QString current = FocusedSite();
        if (current.isEmpty()) {
            ShowMessage(QStringLiteral("Nothing to Reassign"));
            return;
        }
        QString site;
        {
            // The inner block destroys the dialog before any booking is reassigned; only the
            // chosen site outlives it.
            TfrmReassign dialog(m_owner->AssignableSites(), current, this);
            dialog.ShowModal();
            site = dialog.Result();
        }
        if (site.isEmpty())
            return;
        // Each booking with its vehicle rows in a transaction of its own, last selected first.
        for (auto it = bookings.crbegin(); it != bookings.crend(); ++it)
            m_owner->ReassignBooking(*it, site);
        // One reload after the whole loop brings both the site counts and the bookings up to date.
        RefreshMonitor();
    });
}
