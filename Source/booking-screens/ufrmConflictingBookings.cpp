/*
 * Shows the booking's conflicting bookings in a grid with editing off and asks whether to go on.
 * The constructor ties the grid to the booking's qConflictingBookings through m_source;
 * ShowConflicts runs the window modally and turns its result into a bool. The query comes from the
 * booking and is still used in the destructor, so it must outlive the window.
 */
#include "Source/booking-screens/ufrmConflictingBookings.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace BookingScreenControls;

TfrmConflictingBookings::TfrmConflictingBookings(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_booking(ABooking), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmConflictingBookings"));
    SetCaption(QStringLiteral("Conflicting Bookings"));
    m_source->SetDataSet(ABooking->qConflictingBookings());
    grdConflicts = new TDataGrid(this);
    grdConflicts->setObjectName(QStringLiteral("grdConflicts"));
    grdConflicts->SetEditing(false);
    grdConflicts->SetFilterRowVisible(false);
    grdConflicts->AddColumn(QStringLiteral("Booking No"), QStringLiteral("Booking No"), 90);
    grdConflicts->AddColumn(QStringLiteral("PUDate"), QStringLiteral("PU Date"), 90);
    grdConflicts->AddColumn(QStringLiteral("ReturnDate"), QStringLiteral("Return Date"), 90);
    grdConflicts->AddColumn(QStringLiteral("Lock Allocated Reg No"), QStringLiteral("Locked"), 50)
        ->SetKind(gckCheckBox);
    grdConflicts->AddColumn(QStringLiteral("Name"), QStringLiteral("Name"), 140);
    grdConflicts->AddColumn(QStringLiteral("Name2"), QStringLiteral("Name2"), 120);
    grdConflicts->SetDataSource(m_source.get());
    btnOK = NewButton(this, "btnOK", QStringLiteral("OK"));
    btnCancel = NewButton(this, "btnCancel", QStringLiteral("Cancel"));
    // Enter answers Cancel by default, so going on past a conflict takes a deliberate choice of
    // OK.
    btnCancel->setDefault(true);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdConflicts, 1);
    layout->addLayout(buttons);
    connect(btnOK, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
    // The booking number goes in as both reference and topic id, which ties the window's security
    // data to this booking.
    SecurityData()->Reference = ABooking->GetBookingNo();
    SecurityData()->Topic = QStringLiteral("Booking/Conflicting");
    SecurityData()->TopicId = ABooking->GetBookingNo();
    resize(620, 260);
}

TfrmConflictingBookings::~TfrmConflictingBookings()
{
    // Lets go of the booking's query while m_source still exists; members are destroyed only after
    // this body has run.
    m_source->SetDataSet(nullptr);
}

bool TfrmConflictingBookings::ShowConflicts()
{
    // Any result other than mrOk, not just Cancel, counts as a refusal.
    return DialogPresenter().ShowModalForm(*this) == mrOk;
}
