/*
 * Shows a read-only list of accident claims, either for one booking or for all, and opens the
 * claim or booking behind the current row. PrepareForBooking and PrepareAll choose the query and
 * its values, Open runs it and ties the result to the grid, and the Show methods then present the
 * form as a modal dialog. The booking, client and registration numbers kept by PrepareForBooking
 * are what NewAccident uses for a new claim and for reloading the list.
 */
#include "UfrmPersonalInjuryClaimReportedList.h"

#include "uPersonalInjuryClaimReportingUIManager.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/UCSBOOKING.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

TfrmPersonalInjuryClaimReportedList::TfrmPersonalInjuryClaimReportedList(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmPersonalInjuryClaimReportedList"));
    SetCaption(QStringLiteral("Submitted Accident Details Report"));
    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action gets an object name besides its caption, so it can be found by name whatever the
    // caption says.
    const auto action = [this](const char* AName, const QString& ACaption) {
        QAction* a = tbMain->addAction(ACaption);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    acViewAccident = action("acViewAccident", QStringLiteral("View Accident"));
    acViewBooking = action("acViewBooking", QStringLiteral("View Booking"));
    acNewAccident = action("acNewAccident", QStringLiteral("New Accident"));
    acClose = action("acClose", QStringLiteral("&Close"));

    grdReports = new TDataGrid(this);
    grdReports->setObjectName(QStringLiteral("grdReports"));
    grdReports->AddColumn(QStringLiteral("booking_no"), QStringLiteral("Booking No"), 90);
    grdReports->AddColumn(QStringLiteral("DRIVER_FIRST_NAME"), QStringLiteral("First Name"), 120);
    grdReports->AddColumn(QStringLiteral("DRIVER_SURNAME"), QStringLiteral("Surname"), 120);
    grdReports->AddColumn(QStringLiteral("VEHICLE_REG_NO"), QStringLiteral("Reg No"), 90);
    grdReports->AddColumn(QStringLiteral("Status"), QStringLiteral("Status"), 130);
    // The two moments are shown as dates.
    for (TGridColumn* date : {grdReports->AddColumn(QStringLiteral("accident_date"), QStringLiteral("Accident Date"), 100),
                              grdReports->AddColumn(QStringLiteral("claim_date"), QStringLiteral("Reported Date"), 100)})
        date->OnGetDisplayText = [this](TGridColumn* AColumn, int ARecord, QString& AText) {
            // Only the displayed text changes; the field keeps its full value with the time. A
            // null date shows as blank rather than as a zero date, and 5 March 2024 at 14:30 shows
            // as 05/03/2024.
            const QVariant value = grdReports->CellValue(ARecord, AColumn);
            AText = value.isNull() || !value.isValid()
                        ? QString()
                        : FormatDateTime(QStringLiteral("dd/mm/yyyy"), value.value<TDateTime>());
        };
    grdReports->AddColumn(QStringLiteral("fullname"), QStringLiteral("Reported By User"), 150);
    // Rows cannot be changed in the grid; claims are opened through the actions or a double click.
    grdReports->SetEditing(false);
    Grid = grdReports;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbMain);
    layout->addWidget(grdReports, 1);
    resize(900, 420);

    connect(acViewAccident, &QAction::triggered, this, ShowingErrors([this] { ViewAccident(); }));
    connect(acViewBooking, &QAction::triggered, this, ShowingErrors([this] { ViewBooking(); }));
    connect(acNewAccident, &QAction::triggered, this, ShowingErrors([this] { NewAccident(); }));
    // Closing only sets the modal result, which ends the dialog; the list has nothing to save.
    connect(acClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    // A double click takes the same path as View Accident, including its check for an empty list.
    connect(grdReports, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { ViewAccident(); }));
}

TfrmPersonalInjuryClaimReportedList::~TfrmPersonalInjuryClaimReportedList() = default;

void TfrmPersonalInjuryClaimReportedList::Open(const QString& AQueryName, const QVariantList& AParams)
{
    // The first call creates the query; later calls load the new query text into the same object,
    // so the pointer held by m_source stays valid when the list is reloaded.
    if (!m_reports)
        m_reports.reset(QuorvelDataLayer()->CreateQuery(nullptr, AQueryName));
    else
        QuorvelDataLayer()->CreateQuery(nullptr, AQueryName, m_reports.get());
    // The query is closed before it is opened with new values, since a reload finds it still open
    // from the last time.
    m_reports->Close();
    QuorvelDataLayer()->OpenQuery(m_reports.get(), AParams, true, 1);
    // The source gets its dataset after the query is open, and the grid is then tied to the
    // source. Doing this again on a reload points both at the same objects.
    m_source->SetDataSet(m_reports.get());
    grdReports->SetDataSource(m_source.get());
}

QString TfrmPersonalInjuryClaimReportedList::CurrentText(const char* AField) const
{
    // Before the first Open, with a closed query or with no rows there is no current record to
    // read. The empty text then tells the callers to do nothing.
    if (!m_reports || !m_reports->Active() || m_reports->IsEmpty())
        return QString();
    return m_reports->FieldByName(QString::fromLatin1(AField))->AsString().trimmed();
}

void TfrmPersonalInjuryClaimReportedList::PrepareForBooking(const QString& ABookingNo, const QString& AClientNo,
                                                            const QString& ARegistrationNo)
{
    // These are stored before anything else because NewAccident reads them, and it may be called a
    // few lines further down.
    m_bookingNo = ABookingNo;
    m_clientNo = AClientNo;
    m_registrationNo = ARegistrationNo;
    Open(QStringLiteral("TPersonalInjuryClaim.ListClaimsForBooking"), {m_bookingNo});
    // A booking without claims goes straight to entering a new one, before the list itself is
    // shown. NewAccident reloads through Open and not through this method, so it asks only once,
    // even if no claim was added.
    if (m_reports->IsEmpty())
        NewAccident();
}

void TfrmPersonalInjuryClaimReportedList::PrepareAll()
{
    // A new claim needs the booking values that only PrepareForBooking sets, and NewAccident would
    // reload the list for a single booking, so the action is hidden here.
    acNewAccident->setVisible(false);
    Open(QStringLiteral("TPersonalInjuryClaim.List"), {});
}

void TfrmPersonalInjuryClaimReportedList::ShowForBooking(const QString& ABookingNo, const QString& AClientNo,
                                                         const QString& ARegistrationNo)
{
    // The list is loaded before the dialog appears, so a failing query raises its error without an
    // empty form on the screen.
    PrepareForBooking(ABookingNo, AClientNo, ARegistrationNo);
    DialogPresenter().ShowModalForm(*this);
}

void TfrmPersonalInjuryClaimReportedList::ShowAll()
{
    PrepareAll();
    DialogPresenter().ShowModalForm(*this);
}

void TfrmPersonalInjuryClaimReportedList::ViewAccident()
{
    // The key comes from the query's row, not from a grid column; it is not among the columns
    // shown.
    const QString key = CurrentText("PERSONAL_INJURY_CLAIM_PKEY");
    if (!key.isEmpty())
        PersonalInjuryClaimReportingUIManager()->ShowClaim(key);
}

void TfrmPersonalInjuryClaimReportedList::ViewBooking()
{
    const QString bookingNo = CurrentText("BOOKING_NO");
    if (bookingNo.isEmpty())
        return;
    // The booking object is local and is destroyed when DisplayBooking returns.
    TCSBOOKING booking;
    booking.DisplayBooking(bookingNo);
}

void TfrmPersonalInjuryClaimReportedList::NewAccident()
{
    PersonalInjuryClaimReportingUIManager()->ShowNewClaim(m_bookingNo, m_clientNo, m_registrationNo);
    // The list is queried again after the claim form returns, so that a claim saved there shows
    // up.
    Open(QStringLiteral("TPersonalInjuryClaim.ListClaimsForBooking"), {m_bookingNo});
}
