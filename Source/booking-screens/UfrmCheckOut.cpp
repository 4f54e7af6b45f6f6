/*
 * Shows a booking for a last look before its vehicle goes out, and takes the second ID and, where
 * numbers are not automatic, the rental number. ShowCheckOut runs Prepare and then the modal
 * window, for which FormShow marks the mandatory fields. Each way of proceeding first passes
 * ReadyToProceed, which stores the second ID and checks those fields. The modal result tells the
 * caller which way was chosen, and m_printLocally, reset by Prepare, tells it whether to print the
 * agreement. The mobile job is the one route that saves the booking from here.
 */
#include "Source/booking-screens/UfrmCheckOut.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"

#include <QAction>
#include <QGridLayout>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace BookingScreenControls;

namespace {

TDBEdit* Shown(TLayoutGroup* AGroup, const char* AName, TDataSource* ASource, const char* AField,
               const QString& ACaption)
{
    // The last argument makes the edit read-only. DBEdit1, which the user may type in, is made by
    // BoundEdit directly with false.
    TDBEdit* e = BoundEdit(AGroup, AName, ASource, QString::fromLatin1(AField), true);
    AGroup->AddItem(e, ACaption);
    return e;
}

// A date and its time side by side under one caption.
void ShownMoment(TLayoutGroup* AGroup, const char* AName, TDataSource* ASource, const char* ADate, const char* ATime,
                 const QString& ACaption)
{
    // A horizontal group of its own keeps the pair together; just the date carries the caption.
    TLayoutGroup* row = AGroup->AddGroup(QString(), Qt::Horizontal);
    auto* date = new TDBDateTimeEdit(row, dtkDate);
    date->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Date"));
    date->SetDataSource(ASource);
    date->SetDataField(QString::fromLatin1(ADate));
    date->SetReadOnly(true);
    row->AddItem(date, ACaption);
    TDBEdit* time = BoundEdit(row, AName, ASource, QString::fromLatin1(ATime), true);
    // BoundEdit was given the bare name, so the suffix is added here. A name of edtPickup ends up
    // as edtPickupDate and edtPickupTime.
    time->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Time"));
    time->setMaximumWidth(80);
    row->AddItem(time);
}

// The first of the two names that exists in the list wins. When neither does, the empty answer
// makes the caller leave the choices empty.
QString IdentificationColumn(TDataSet* AList)
{
    for (const char* name : {"CHECKOUT_IDENTIFICATION", "IDENTIFICATION"})
        if (AList->FindField(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return QString();
}

} // namespace

TfrmCheckOut::TfrmCheckOut(TCSBOOKING* ABooking, QWidget* AParent) : TfrmToolBarForm(AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmCheckOut"));
    SetCaption(QStringLiteral("Check Out"));
    // Lets the form see a key before the focused control does, which FormKeyDown relies on for
    // Enter.
    SetKeyPreview(true);
    // The four sources have to exist before BuildView, which binds its controls to them.
    dsBooking = Source(this, "dsBooking", m_booking->qryBooking());
    dsBookVehicle = Source(this, "dsBookVehicle", m_booking->qryBookVehicle());
    dsClient = Source(this, "dsClient", m_booking->qryBKClient());
    dsSummary = Source(this, "dsSummary", m_booking->mtSummaryDetails());

    const auto action = [this](const char* AName, const QString& ACaption) { return NewAction(this, AName, ACaption); };
    acPrintRAAndPutOnHire = action("acPrintRAAndPutOnHire", QStringLiteral("Proceed"));
    acClose = action("acClose", QStringLiteral("Cancel Checkout"));
    acCreateMobileJob = action("acCreateMobileJob", QStringLiteral("Proceed with Mobile Job"));
    acDeliver = action("acDeliver", QStringLiteral("Deliver"));
    // acDeliver is left out here because its button depends on the booking; Prepare adds it for
    // deliveries. Button names follow the actions, so acClose gives btnClose.
    for (QAction* a : {acPrintRAAndPutOnHire, acClose, acCreateMobileJob})
        ToolBar1->AddToolButton(a)->setObjectName(QStringLiteral("btn") + a->objectName().mid(2));
    connect(acPrintRAAndPutOnHire, &QAction::triggered, this, &TfrmCheckOut::acPrintRAAndPutOnHireExecute);
    connect(acClose, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(acCreateMobileJob, &QAction::triggered, this, &TfrmCheckOut::acCreateMobileJobExecute);
    connect(acDeliver, &QAction::triggered, this, &TfrmCheckOut::acDeliverExecute);
    BuildView();
}

std::unique_ptr<TfrmCheckOut> TfrmCheckOut::CreateForBooking(TCSBOOKING* ABooking)
{
    return std::make_unique<TfrmCheckOut>(ABooking);
}

void TfrmCheckOut::BuildView()
{
    auto* grid = new QGridLayout();
    auto* requirements = new TLayoutGroup(this, QStringLiteral("Client Requirements"));
    ShownMoment(requirements, "edtChargeFrom", dsBooking, "Required CO Date", "Required CO Time",
                QStringLiteral("Charge from "));
    ShownMoment(requirements, "edtChargeTo", dsBooking, "Required CI Date", "Required CI Time",
                QStringLiteral("Charge to"));
    ShownMoment(requirements, "edtPickup", dsBookVehicle, "PUDate", "PUTime", QStringLiteral("Pickup"));
    ShownMoment(requirements, "edtReturn", dsBookVehicle, "ReturnDate", "ReturnTime", QStringLiteral("Return"));
    Shown(requirements, "edtExpectedMileage", dsBookVehicle, "Expected Mileage", QStringLiteral("Expected Mileage"));

    auto* charges = new TLayoutGroup(this, QStringLiteral("Charges && Payments"));
    Shown(charges, "edtChargeGroup", dsBooking, "Required Group", QStringLiteral("Charge Group"));
    // The gross total is the booking's own total, not its balance.
    Shown(charges, "edtGrossTotal", dsBooking, "Gross Total", QStringLiteral("Gross Total"));
    Shown(charges, "edtBalance", dsBooking, "OUTSTANDING_BALANCE", QStringLiteral("Balance"));
    Shown(charges, "edtTotalPayments", dsBooking, "Total Payment", QStringLiteral("Total Payments"));
    Shown(charges, "edtTotalDeposits", dsBooking, "Total Deposit", QStringLiteral("Total Deposits"));

    auto* client = new TLayoutGroup(this, QStringLiteral("Client Details"));
    Shown(client, "edtClientName", dsClient, "Name", QStringLiteral("Name"));
    Shown(client, "edtAccountNo", dsClient, "Account No", QStringLiteral("Account No"));
    Shown(client, "edtPhoneNo", dsBooking, "Contact Telephone No", QStringLiteral("Phone No"));
    lcgSecondID = client->AddGroup(QString(), Qt::Vertical);
    lcgSecondID->setObjectName(QStringLiteral("lcgSecondID"));
    dedSecondID = new TDBComboBox(lcgSecondID);
    dedSecondID->setObjectName(QStringLiteral("dedSecondID"));
    // This style allows free typing, so the user is not bound to the listed kinds of
    // identification.
    dedSecondID->SetStyle(csDropDown);
    dedSecondID->SetDataSource(dsBooking);
    dedSecondID->SetDataField(QStringLiteral("Second Id"));
    // The choices come from a shared cache that may be absent or not loaded; the box then has no
    // list but still takes typed text.
    if (TGlobalCC* cache = GlobalCC(); cache && cache->mtCheckOutID && cache->mtCheckOutID->Active()) {
        TkbmMemTable* list = cache->mtCheckOutID;
        const QString column = IdentificationColumn(list);
        QStringList items;
        // The choices are put in capitals, as PostSecondID stores whatever was chosen or typed.
        if (!column.isEmpty())
            for (list->First(); !list->Eof(); list->Next())
                items << list->FieldByName(column)->AsString().toUpper();
        dedSecondID->SetItems(items);
    }
    lcgSecondID->AddItem(dedSecondID, QStringLiteral("Second ID"));
    dtpSecondIDDate = new TDBDateTimeEdit(lcgSecondID, dtkDate);
    dtpSecondIDDate->setObjectName(QStringLiteral("dtpSecondIDDate"));
    dtpSecondIDDate->SetDataSource(dsBooking);
    dtpSecondIDDate->SetDataField(QStringLiteral("CLIENT_IDENTIFICATION_DATE"));
    lcgSecondID->AddItem(dtpSecondIDDate, QStringLiteral("Second ID Date"));
    // Bound directly and not read-only. The layout item is kept so that FormShow can hide the edit
    // together with its caption.
    DBEdit1 = BoundEdit(client, "DBEdit1", dsBooking, QStringLiteral("Rental No"), false);
    liRentalNo = client->AddItem(DBEdit1, QStringLiteral("Rental No"));

    auto* vehicle = new TLayoutGroup(this, QStringLiteral("Vehicle Details"));
    Shown(vehicle, "edtRegNo", dsSummary, "RegNo", QStringLiteral("Reg No"));
    Shown(vehicle, "edtMake", dsSummary, "Make", QStringLiteral("Make / Model"));
    Shown(vehicle, "edtDelCol", dsSummary, "DelColRequired", QStringLiteral("Delivery / Collection"));
    Shown(vehicle, "edtMileageAllowance", dsBooking, "MILEAGE_ALLOWANCE_DISPLAY", QStringLiteral("Mileage Allowance"));

    auto* insurance = new TLayoutGroup(this, QStringLiteral("Insurance"));
    Shown(insurance, "edtInsuranceType", dsSummary, "InsuranceType", QStringLiteral("Type"));
    Shown(insurance, "edtExcess", dsSummary, "COIExcess", QStringLiteral("Excess"));
    Shown(insurance, "edtExpiry", dsSummary, "COIExpiry", QStringLiteral("Expiry"));

    grid->addWidget(requirements, 0, 0);
    grid->addWidget(charges, 0, 1);
    grid->addWidget(client, 1, 0);
    grid->addWidget(vehicle, 1, 1);
    grid->addWidget(insurance, 2, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addLayout(grid);
}

// The Tag value of 1 is what FormShow passes to MarkTaggedMandatoryFields; the colour is the sign
// for the user. Passing false undoes both, so the method can be called again when the form is
// shown again.
void TfrmCheckOut::SetMandatory(QWidget* AControl, bool AMandatory)
{
    AControl->setProperty("Tag", AMandatory ? 1 : 0);
    SetControlColor(AControl, AMandatory ? clYellow : clWindow);
}

void TfrmCheckOut::Prepare()
{
    // Local printing is assumed until a mobile job puts the agreement on the device.
    m_printLocally = true;
    if (m_booking->mtSummaryDetails())
        m_booking->BuildSummaryDataSet();
    // The hidden state of this group is used later: FormShow decides the focus by it and
    // PostSecondID whether there is anything to store.
    lcgSecondID->setVisible(m_booking->GetSecondIDRequired());
    // The test for an existing button keeps a second call from adding another one to the toolbar.
    if (m_booking->GetIsDelivery() && !btnDeliver) {
        btnDeliver = ToolBar1->AddToolButton(acDeliver, 100);
        btnDeliver->setObjectName(QStringLiteral("btnDeliver"));
    }
    const bool mobile = m_booking->GetIsMobileAvailable();
    SetToolButtonVisible(ToolBar1, acCreateMobileJob, mobile);
}

// The print flag is copied out after the window has closed, because the mobile job may change it
// while the window is open. It is set for every result, including a cancelled checkout.
int TfrmCheckOut::ShowCheckOut(bool& APrintLocally)
{
    Prepare();
    const int result = ShowModal();
    APrintLocally = m_printLocally;
    return result;
}

void TfrmCheckOut::FormShow()
{
    TfrmToolBarForm::FormShow();
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    // The number is typed when the setup does not hand out the next one. Otherwise the edit is
    // hidden, disabled and not mandatory, so the user is not held up by a field that cannot be
    // seen.
    const bool typedRentalNo = !setup->GetNextRentalNo();
    liRentalNo->SetVisible(typedRentalNo);
    DBEdit1->setEnabled(typedRentalNo);
    SetMandatory(DBEdit1, typedRentalNo);
    SetMandatory(dedSecondID, m_booking->GetSecondIDRequired());
    SetMandatory(dtpSecondIDDate, false);
    // Comes after the SetMandatory calls, since it goes by the tags they set.
    MarkTaggedMandatoryFields(1);
    // isHidden tells whether the group itself was hidden, whereas isVisible would also depend on
    // its parents being on the screen.
    if (!lcgSecondID->isHidden())
        dedSecondID->setFocus();
}

void TfrmCheckOut::FormKeyDown(int& AKey, Qt::KeyboardModifiers AShift)
{
    TfrmToolBarForm::FormKeyDown(AKey, AShift);
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) {
        // The key is cleared before the action runs, so Enter is used up here and not handled a
        // second time by the focused control.
        AKey = 0;
        acPrintRAAndPutOnHire->trigger();
    }
}

void TfrmCheckOut::EnableActions(bool AEnabled)
{
    acPrintRAAndPutOnHire->setEnabled(AEnabled);
    acClose->setEnabled(AEnabled);
    // Enabling again must not switch on the mobile job for a booking that cannot have one, so its
    // condition is tested each time.
    acCreateMobileJob->setEnabled(AEnabled && m_booking->GetIsMobileAvailable());
}

// Copies the second ID and its date from the controls into the booking, so that text still being
// typed counts too. Does nothing when the group is hidden, which leaves stored values alone.
void TfrmCheckOut::PostSecondID()
{
    if (lcgSecondID->isHidden())
        return;
    TDataSet* booking = m_booking->qryBooking();
    // A row that was already being edited stays in that state for whoever began it. It is opened
    // and posted here only when it was not.
    const bool wasEditing = booking->State() == dsEdit || booking->State() == dsInsert;
    if (!wasEditing)
        booking->Edit();
    booking->FieldByName(QStringLiteral("Second Id"))->SetAsString(dedSecondID->currentText().trimmed().toUpper());
    TField* date = booking->FieldByName(QStringLiteral("CLIENT_IDENTIFICATION_DATE"));
    const TDateTime chosen = dtpSecondIDDate->Value();
    // A value of 0 stands for no date and is stored as null, not as the day that number 0 denotes.
    // For a real date the floor drops the time of day, so 45292.75 is stored as 45292.
    if (chosen.Value() == 0)
        date->Clear();
    else
        date->SetAsDateTime(TDateTime(std::floor(chosen.Value())));
    if (!wasEditing)
        booking->Post();
}

bool TfrmCheckOut::ReadyToProceed()
{
    // Storing comes before the check, so the second ID is kept in the booking even when a missing
    // field then stops the user.
    PostSecondID();
    return CheckMandatoryFields();
}

void TfrmCheckOut::acPrintRAAndPutOnHireExecute()
{
    // This route changes nothing further in the booking; the result leaves the rest to the caller
    // of ShowCheckOut.
    if (ReadyToProceed())
        SetModalResult(ResultPutOnHire);
}

void TfrmCheckOut::acDeliverExecute()
{
    if (!ReadyToProceed())
        return;
    // The window closes with its result only if the booking accepted the change; a failure is
    // shown and the user can choose another way.
    if (ShowingFailure([this] { m_booking->SetCheckingOutForDelivery(); }))
        SetModalResult(ResultDeliver);
}

// Checks the vehicle, numbers and saves the booking, gathers the recipients and asks the mobile
// job service for a job. The window closes only when a job was created; an exception on the way is
// shown and leaves it open.
void TfrmCheckOut::acCreateMobileJobExecute()
{
    if (!ReadyToProceed())
        return;
    EnableActions(false);
    // The guard turns the actions on again however the method ends, including the early return for
    // a job that was not created.
    auto enableAgain = qScopeGuard([this] { EnableActions(true); });
    ShowingFailure([this] {
        // The pickup site below is read from the current vehicle row, so the dataset has to be on
        // the first one before that.
        m_booking->GotoFirstBookVehicle();
        TDataSet* row = m_booking->qryBookVehicle();
        // Comes before the rental number and the save, so an exception from the check leaves both
        // undone.
        m_booking->Vehicle()->ValidateVehicleForCheckOut(m_booking->GetRowRegistrationNo().trimmed(),
                                                         m_booking->GetBookingNo(),
                                                         FieldText(row, QStringLiteral("PUSite")));
        m_booking->GenerateRentalNo(false, false);
        m_booking->SaveBooking();
        ICheckOutMobileJobs* jobs = TUIManagerRegistry::Find<ICheckOutMobileJobs>();
        // No registered service is reported as an ordinary error through ShowingFailure.
        if (!jobs)
            throw EQVException(QStringLiteral("There are no mobile jobs available"));
        // The request holds a pointer to this local table, so it has to live until CreateJob has
        // returned.
        TkbmMemTable recipients;
        recipients.FieldDefs().Add(QStringLiteral("NAME"), ftString, 100);
        recipients.FieldDefs().Add(QStringLiteral("EMAIL"), ftString, 250);
        recipients.Open();
        TDataSet* client = m_booking->qryBKClient();
        // A company by its contact (else its name), a person by forename and surname.
        const bool company = FieldText(client, QStringLiteral("Client Type")).trimmed() == u"C";
        const QString contact = FieldText(client, QStringLiteral("Contact Name")).trimmed();
        // A person with Name2 "Ann" and Name "Lee" becomes "Ann Lee". Without a Name2 the joining
        // space would lead the text, which is why the name is trimmed when it is added.
        const QString name = company ? (contact.isEmpty() ? FieldText(client, QStringLiteral("Name")) : contact)
                                     : FieldText(client, QStringLiteral("Name2")).trimmed() + u' '
                                           + FieldText(client, QStringLiteral("Name"));
        recipients.AppendRecord({name.trimmed(), FieldText(client, QStringLiteral("EMail"))});
        m_booking->OpenBookingContacts();
        // The client is already the first recipient; contacts follow in dataset order, limited to
        // those whose COMPANION_CONTACT is exactly -1. A missing or empty contact list leaves the
        // client alone in the table.
        if (TDataSet* contacts = m_booking->qBookingContacts(); HasRows(contacts))
            for (contacts->First(); !contacts->Eof(); contacts->Next())
                if (FieldInt(contacts, QStringLiteral("COMPANION_CONTACT")) == -1)
                    recipients.AppendRecord({FieldText(contacts, QStringLiteral("CONTACT_NAME")),
                                             FieldText(contacts, QStringLiteral("CONTACT_EMAIL"))});
        ICheckOutMobileJobs::TJobRequest request;
        request.BookingNo = m_booking->GetBookingNo();
        request.SchemeKey = m_booking->GetKtnSchemePKey();
        request.Stage = QStringLiteral("CHECK_OUT");
        // A delivery is due at its pickup time, anything else at once by the booking's own clock.
        request.Due = m_booking->GetIsDelivery() ? m_booking->GetPickupDateTime() : m_booking->Clock();
        request.Recipients = &recipients;
        const ICheckOutMobileJobs::TJobResult job = jobs->CreateJob(request);
        // No job and no exception means there is nothing to report, so the window simply stays
        // open.
        if (!job.Created)
            return;
        m_booking->SetCheckingOutForMobileJob(job.AgreementOnDevice);
        // An agreement handled on the device must not be printed here as well; ShowCheckOut passes
        // this on to its caller.
        m_printLocally = !job.AgreementOnDevice;
        SetModalResult(ResultMobileJob);
    });
}
