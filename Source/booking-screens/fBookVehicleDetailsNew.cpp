/*
 * Shows and finishes the check-in sheet of one vehicle row of a booking. The constructor remembers
 * the key of the row that is current when the window is built, and Prepare fills the sheet from
 * that row and decides whether it may be changed, so Prepare has to run before the window is
 * shown. Finish and OkClicked both end a litres entry, write the sheet back to the remembered row
 * and save the booking; Finish also checks the vehicle in. The window closes with mrOk only if
 * those steps went through.
 */
#include "Source/booking-screens/fBookVehicleDetailsNew.h"

#include "Source/booking-screens/fraCheckIn.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uChangeoverDetails.h"
#include "Source/booking-screens/uCheckInItem.h"
#include "Source/booking/UCSBOOKING.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "vcl/Exceptions.h"
#include "vcl/Graphics.h"

#include <QAction>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace BookingScreenControls;

TfrmBookVehicleDetailsNew::TfrmBookVehicleDetailsNew(TCSBOOKING* ABooking, TCheckInItem* AItem, QWidget* AParent)
    : TfrmToolBarForm(AParent), m_booking(ABooking), m_item(AItem)
{
    setObjectName(QStringLiteral("frmBookVehicleDetailsNew"));
    SetCaption(QStringLiteral("Vehicle Changeover Details"));
    // The row must already be the current one here. LocateRow compares against this key for the
    // life of the window, since other code can move the same query.
    m_bookVehicleId = FieldText(ABooking->qryBookVehicle(), QStringLiteral("BKVeh"));
    dsBooking = Source(this, "dsBooking", ABooking->qryBooking());
    dsBookVehicle = Source(this, "dsBookVehicle", ABooking->qryBookVehicle());
    const auto action = [this](const char* AName, const QString& ACaption) {
        QAction* a = NewAction(this, AName, ACaption);
        // Dropping the first two letters turns acOK into the button name btnOK and acFinish into
        // btnFinish.
        ToolBar1->AddToolButton(a)->setObjectName(QStringLiteral("btn") + QString::fromLatin1(AName).mid(2));
        return a;
    };
    acOK = action("acOK", QStringLiteral("OK"));
    acFinish = action("acFinish", QStringLiteral("Finish"));
    acCancel = action("acCancel", QStringLiteral("   Cancel   "));

    auto* header = new QHBoxLayout();
    const auto headerEdit = [this, header](const QString& ACaption, const char* AName, const QString& AText) {
        header->addWidget(new QLabel(ACaption, this));
        auto* e = new QLineEdit(AText, this);
        e->setObjectName(QString::fromLatin1(AName));
        e->setReadOnly(true);
        header->addWidget(e);
        return e;
    };
    edBookingNo = headerEdit(QStringLiteral("Booking No"), "edBookingNo", ABooking->GetBookingNo());
    edRegNo = headerEdit(QStringLiteral("Reg No"), "edRegNo",
                         FieldText(ABooking->qryBookVehicle(), QStringLiteral("current_reg_no")));
    edStatus = headerEdit(QStringLiteral("Status"), "edStatus", ABooking->GetStatus());
    header->addStretch();

    auto* middle = new QHBoxLayout();
    fraCheckIn = new TframeCheckIn(this);
    fraCheckIn->setObjectName(QStringLiteral("fraCheckIn"));
    middle->addWidget(fraCheckIn, 3);
    gbCompare = NewComparePanel(
        this, [this] { return m_booking->GetBookingNo(); }, lblCompareNotAvailable);
    middle->addWidget(gbCompare, 1);

    auto* below = new QFormLayout();
    dedReturnDate = BoundEdit(this, "dedReturnDate", dsBookVehicle, QStringLiteral("ReturnDate"), true);
    dedReturnTime = BoundEdit(this, "dedReturnTime", dsBookVehicle, QStringLiteral("ReturnTime"), true);
    dedReturnSite = BoundEdit(this, "dedReturnSite", dsBookVehicle, QStringLiteral("ReturnSite"), true);
    dedLitres = BoundEdit(this, "dedLitres", dsBookVehicle, QStringLiteral("Fuel_No_Litres"), false);
    SetControlColor(dedLitres, clYellow);
    auto* returnMoment = new QHBoxLayout();
    returnMoment->addWidget(dedReturnDate);
    returnMoment->addWidget(dedReturnTime);
    below->addRow(QStringLiteral("Return Date/Time"), returnMoment);
    below->addRow(QStringLiteral("Return Site"), dedReturnSite);
    below->addRow(QStringLiteral("Charge Fuel (No. of litres)"), dedLitres);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addLayout(header);
    layout->addLayout(middle, 1);
    layout->addLayout(below);
    resize(1000, 640);

    // The signal fires on Enter as well as on leaving the field. The wrapper is needed because Qt
    // does not support exceptions that escape from a slot.
    connect(dedLitres, &QLineEdit::editingFinished, this, [this] { ShowingFailure([this] { LitresLeft(); }); });
    connect(acFinish, &QAction::triggered, this, &TfrmBookVehicleDetailsNew::Finish);
    connect(acOK, &QAction::triggered, this, &TfrmBookVehicleDetailsNew::OkClicked);
    connect(acCancel, &QAction::triggered, this, &TfrmBookVehicleDetailsNew::CancelClicked);
}

int TfrmBookVehicleDetailsNew::ShowForBooking(TCSBOOKING* ABooking, TCheckInItem* AItem)
{
    const auto window = std::make_unique<TfrmBookVehicleDetailsNew>(ABooking, AItem);
    window->Prepare();
    return window->ShowModal();
}

// The order matters: frame setup and the search for a planned row come first, then the window's
// row is found again, and only after that are values read from it.
void TfrmBookVehicleDetailsNew::Prepare()
{
    const QString bookingNo = m_booking->GetBookingNo();
    Reference = bookingNo;
    TopicId = bookingNo;
    Topic = QStringLiteral("Booking/ChangeoverCheckIn");
    fraCheckIn->Setup(m_booking, m_item, TframeCheckIn::ReadOnlyRecordForSetting(), 0);
    // Looking for a planned row walks the rows.
    const bool newRowPending = m_booking->GetHasPlannedChangeover();
    // Status, SeqNo and CI_INSPECTION_ID below are read from the current row, so they would
    // describe another vehicle without this.
    LocateRow();
    TMWClientQuery* rows = m_booking->qryBookVehicle();
    const QString status = FieldText(rows, QStringLiteral("Status"));
    acFinish->setEnabled(ChangeoverDetails::NewLayoutFinishOffered(status, FieldInt(rows, QStringLiteral("SeqNo")),
                                                                   rows->RecordCount(), newRowPending));
    // Trimming and upper-casing let " Checked In " count as well. The flag also makes OkClicked
    // skip the write-back.
    m_readOnly = status.trimmed().toUpper() == u"CHECKED IN";
    fraCheckIn->setEnabled(!m_readOnly);
    dedLitres->SetReadOnly(m_readOnly);
    dedLitres->setEnabled(!m_readOnly);
    if (m_readOnly)
        SetControlColor(dedLitres, clBtnFace);
    // The portal takes whole litres only.
    if (m_booking->GetTariffSystem() == 2)
        dedLitres->setValidator(new QIntValidator(0, 99999, dedLitres));
    else
        dedLitres->setValidator(new QDoubleValidator(0, 99999, 2, dedLitres));
    // A blank or missing inspection number hides the whole compare panel.
    const bool inspected = !FieldText(rows, QStringLiteral("CI_INSPECTION_ID")).trimmed().isEmpty();
    gbCompare->setVisible(inspected);
    // The portal's list of inspection changes is not read by this client yet.
    lblCompareNotAvailable->setVisible(inspected);
}

// Moves the query only if it stands on another row. A row that has gone raises an exception, so
// the callers never go on with the wrong vehicle.
void TfrmBookVehicleDetailsNew::LocateRow()
{
    TMWClientQuery* rows = m_booking->qryBookVehicle();
    if (FieldText(rows, QStringLiteral("BKVeh")) != m_bookVehicleId
        && !rows->Locate(QStringLiteral("BKVeh"), m_bookVehicleId))
        throw Exception(QStringLiteral("BookVehicle not found"));
}

void TfrmBookVehicleDetailsNew::LitresLeft()
{
    // Text that is not a number, such as a blank field, asks nothing; "12" passes 12.0 on.
    bool ok = false;
    const double litres = dedLitres->text().trimmed().toDouble(&ok);
    if (ok)
        ChangeoverDetails::LitresLeft(m_booking, litres, true);
}

// A click on a tool bar button need not take the focus from the field. Clearing it here makes
// editingFinished fire, so the fuel question comes before the window goes on.
void TfrmBookVehicleDetailsNew::LeaveLitres()
{
    if (dedLitres->hasFocus())
        dedLitres->clearFocus();
}

// The row is found before anything is written, so the sheet's values and the post go to the row
// the window was opened for. An exception in any step leaves the later ones undone.
void TfrmBookVehicleDetailsNew::WriteBack()
{
    LocateRow();
    m_item->SaveValues();
    TCSBOOKING::PostIfEditing(m_booking->qryBookVehicle());
}

void TfrmBookVehicleDetailsNew::Finish()
{
    // This comes before the mandatory check and the write-back, so that an answer about the litres
    // is already in place for both.
    LeaveLitres();
    if (!CheckMandatoryFields())
        return;
    // The steps depend on their order: the values are posted, then the vehicle is checked in, then
    // the booking is saved. If one throws, the rest are skipped and the window stays open.
    if (ShowingFailure([this] {
            WriteBack();
            TMWClientQuery* row = m_booking->qryBookVehicle();
            // WriteBack has just put the query on the window's row, so this registration belongs
            // to m_bookVehicleId.
            const QString registration = FieldText(row, QStringLiteral("RegistrationNo"));
            m_booking->CheckInChangedVehicle(m_bookVehicleId, registration);
            m_booking->SaveBooking();
        }))
        SetModalResult(mrOk);
}

// Unlike Finish, this neither tests the mandatory fields nor checks the vehicle in, so a
// half-filled sheet can be kept for later.
void TfrmBookVehicleDetailsNew::OkClicked()
{
    LeaveLitres();
    if (ShowingFailure([this] {
            // A checked-in row's sheet is only shown.
            if (!m_readOnly)
                WriteBack();
            // The booking is saved for a read-only row too.
            m_booking->SaveBooking();
        }))
        SetModalResult(mrOk);
}

void TfrmBookVehicleDetailsNew::CancelClicked()
{
    LeaveLitres();
    SetModalResult(mrCancel);
}
