/*
 * Runs a modal window that swaps the vehicle on a booking for another one, at once, back-dated or
 * as a plan. The constructor builds the controls on two data sources that are still empty; Prepare
 * attaches the new row, and loading a vehicle attaches its details. The choice of moment drives
 * the rest, because SetWhen sets the allowed date range, the chosen date and which actions are
 * enabled. The changeover actions check the loaded plate and the date first, throwing EChangeover
 * on failure, then call ChangeoverAt on the changeover module and set a modal result after it has
 * returned.
 */
#include "Source/booking-screens/fNewVehicleChangeover.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uReportConfigGroup.h"
#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/IServerReports.h"
#include "Source/booking-screens/dChangeover.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uVehicleRowControls.h"
#include "Source/booking/uBookVehicle.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Graphics.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace BookingScreenControls;
using namespace VehicleRowControls;

namespace {

// Splits a day count from 30 December 1899 into whole days and milliseconds: 1.5 gives 31 December
// 1899 plus 43,200,000 ms, which is noon. Rounding to the nearest millisecond keeps floating point
// noise from showing a moment just before the intended one.
QDateTime ToQt(TDateTime AMoment)
{
    const double day = std::floor(AMoment.Value());
    // A fraction that rounds up to a full 86,400,000 ms is still valid, since addMSecs carries it
    // into the next day where a QTime could not hold it.
    const qint64 ms = qint64(std::llround((AMoment.Value() - day) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(day)), QTime(0, 0)).addMSecs(ms);
}

// The inverse of ToQt, built from the date and the time of day separately: 18:00 is 64,800,000 ms,
// which adds 0.75 to the day number.
TDateTime FromQt(const QDateTime& AMoment)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(AMoment.date());
    return TDateTime(double(days) + AMoment.time().msecsSinceStartOfDay() / 86400000.0);
}

// The address of one side of the new row: line 1, line 2, town, county, postcode, notes.
QGroupBox* AddressBox(QWidget* AParent, const QString& ACaption, const QString& APrefix, const QString& ANotesField,
                      TDataSource* ASource, QList<TDBEdit**> AEdits, QPushButton*& ALookup)
{
    // Captions, field names and AEdits run in parallel, so the caller must pass six edit pointers
    // in exactly this order. Each created edit is written back through its pointer, and the lookup
    // button is returned through ALookup.
    auto* box = new QGroupBox(ACaption, AParent);
    auto* form = new QFormLayout(box);
    const QStringList captions = {QStringLiteral("Line 1"), QStringLiteral("Line 2"),   QStringLiteral("Town"),
                                  QStringLiteral("County"), QStringLiteral("Postcode"), QStringLiteral("Notes")};
    const QStringList fields = {APrefix + QStringLiteral("LINE_1"),   APrefix + QStringLiteral("LINE_2"),
                                APrefix + QStringLiteral("TOWN"),     APrefix + QStringLiteral("COUNTY"),
                                APrefix + QStringLiteral("POSTCODE"), ANotesField};
    for (int i = 0; i < captions.size(); ++i) {
        const QByteArray name = QString(QStringLiteral("edt") + ACaption + captions[i]).remove(u' ').toLatin1();
        *AEdits[i] = BoundEdit(box, name.constData(), ASource, fields[i], false);
        // The postcode shares its row with the lookup button, so it is added as a nested layout
        // and skips the plain addRow below.
        if (fields[i].endsWith(u"POSTCODE")) {
            ALookup = new QPushButton(QStringLiteral("..."), box);
            ALookup->setObjectName(QStringLiteral("btn") + ACaption + QStringLiteral("Postcode"));
            auto* postcode = new QHBoxLayout();
            postcode->addWidget(*AEdits[i]);
            postcode->addWidget(ALookup);
            form->addRow(captions[i], postcode);
            continue;
        }
        form->addRow(captions[i], *AEdits[i]);
    }
    return box;
}

} // namespace

// The module is kept as a plain pointer and used by nearly every method, so it has to outlive the
// window. No radio button is checked and no date range is set here; that is left to Prepare.
TfrmNewVehicleChangeover::TfrmNewVehicleChangeover(TdmChangeover* AChangeover, QWidget* AParent)
    : TfrmToolBarForm(AParent), m_changeover(AChangeover)
{
    setObjectName(QStringLiteral("frmNewVehicleChangeover"));
    SetCaption(QStringLiteral("New Vehicle Changeover"));
    // Both sources start without a dataset. ShowVehicle fills dsVehicle and Prepare fills
    // dsNewRow, so the controls below can be bound before there is a row to show.
    dsVehicle = Source(this, "dsVehicle", nullptr);
    dsNewRow = Source(this, "dsNewRow", nullptr);
    const auto action = [this](const char* AName, const QString& ACaption) {
        QAction* a = NewAction(this, AName, ACaption);
        // Dropping the two letters "ac" derives the button name from the action name, as in
        // "acCancel" to "btnCancel". Actions passed to this helper therefore need that prefix.
        ToolBar1->AddToolButton(a)->setObjectName(QStringLiteral("btn") + QString::fromLatin1(AName).mid(2));
        return a;
    };
    acChangeoverNow = action("acChangeoverNow", QStringLiteral("Changeover Now"));
    acCreateMobileChangeover = action("acCreateMobileChangeover", QStringLiteral("Create Mobile Changeover"));
    acPlanChangeover = action("acPlanChangeover", QStringLiteral("Plan Changeover"));
    acCancel = action("acCancel", QStringLiteral("Cancel"));
    // This action gets no toolbar button. It is added to the form itself, and the
    // ActionsContextMenu policy offers it on a right click.
    acChangeoverAndPrint = NewAction(this, "acChangeoverAndPrint", QStringLiteral("Changeover and Print Check Sheet"));
    addAction(acChangeoverAndPrint);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* when = new QGroupBox(QStringLiteral("When to Changeover"), this);
    auto* whenLayout = new QHBoxLayout(when);
    rbNow = new QRadioButton(QStringLiteral("Now"), when);
    rbPast = new QRadioButton(QStringLiteral("Past"), when);
    rbFuture = new QRadioButton(QStringLiteral("Future"), when);
    rbNow->setObjectName(QStringLiteral("rbNow"));
    rbPast->setObjectName(QStringLiteral("rbPast"));
    rbFuture->setObjectName(QStringLiteral("rbFuture"));
    dtDate = new QDateTimeEdit(when);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    dtDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    ckFullyCheckIn = new QCheckBox(QStringLiteral("Fully Check In Previous Vehicle"), when);
    ckFullyCheckIn->setObjectName(QStringLiteral("ckFullyCheckIn"));
    ckFullyCheckIn->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{rbNow, rbPast, rbFuture})
        whenLayout->addWidget(w);
    whenLayout->addWidget(new QLabel(QStringLiteral("Date"), when));
    whenLayout->addWidget(dtDate);
    whenLayout->addWidget(ckFullyCheckIn);

    auto* select = new QGroupBox(QStringLiteral("Select Vehicle"), this);
    auto* selectLayout = new QGridLayout(select);
    edtRegistrationNo = new TEdit(select);
    edtRegistrationNo->setObjectName(QStringLiteral("edtRegistrationNo"));
    SetControlColor(edtRegistrationNo, clYellow);
    auto* btnSearch = new QPushButton(QStringLiteral("..."), select);
    btnSearch->setObjectName(QStringLiteral("btnSearchVehicle"));
    lblMake = new QLabel(select);
    lblModel = new QLabel(select);
    lblGroup = new QLabel(select);
    lblStatus = new QLabel(select);
    selectLayout->addWidget(new QLabel(QStringLiteral("Registration No"), select), 0, 0);
    selectLayout->addWidget(edtRegistrationNo, 0, 1);
    selectLayout->addWidget(btnSearch, 0, 2);
    int column = 3;
    for (QLabel* label : {lblMake, lblModel, lblGroup, lblStatus})
        selectLayout->addWidget(label, 0, column++);

    pnlCheckSheet = new QGroupBox(QStringLiteral("Check Sheet"), this);
    pnlCheckSheet->setObjectName(QStringLiteral("pnlCheckSheet"));
    auto* sheet = new QGridLayout(pnlCheckSheet);
    // The check sheet edits the loaded vehicle's own details through dsVehicle, not the new
    // booking row, so its values are held in that dataset until StoreCheckSheet posts them.
    edtMileage = BoundEdit(pnlCheckSheet, "edtMileage", dsVehicle, QStringLiteral("PR Current Mileage"), false);
    edtFuelLevel = BoundEdit(pnlCheckSheet, "edtFuelLevel", dsVehicle, QStringLiteral("PR Fuel Level"), false);
    edtCondition = BoundEdit(pnlCheckSheet, "edtCondition", dsVehicle, QStringLiteral("PR Condition"), false);
    edtDamage = BoundEdit(pnlCheckSheet, "edtDamage", dsVehicle, QStringLiteral("PR Damage and Condition"), false);
    ckSpareWheel =
        BoundCheck(pnlCheckSheet, "ckSpareWheel", QStringLiteral("Spare Wheel"), dsVehicle, "PR Spare Wheel");
    ckTools = BoundCheck(pnlCheckSheet, "ckTools", QStringLiteral("Tools"), dsVehicle, "Tools");
    ckOthers = BoundCheck(pnlCheckSheet, "ckOthers", QStringLiteral("Others"), dsVehicle, "Other");
    ckRadio = BoundCheck(pnlCheckSheet, "ckRadio", QStringLiteral("Radio"), dsVehicle, "Radio");
    sheet->addWidget(new QLabel(QStringLiteral("Mileage"), pnlCheckSheet), 0, 0);
    sheet->addWidget(edtMileage, 0, 1);
    sheet->addWidget(new QLabel(QStringLiteral("Fuel Level"), pnlCheckSheet), 0, 2);
    sheet->addWidget(edtFuelLevel, 0, 3);
    sheet->addWidget(new QLabel(QStringLiteral("Condition"), pnlCheckSheet), 1, 0);
    sheet->addWidget(edtCondition, 1, 1);
    sheet->addWidget(new QLabel(QStringLiteral("Damage and Condition"), pnlCheckSheet), 1, 2);
    sheet->addWidget(edtDamage, 1, 3);
    column = 0;
    for (QCheckBox* box : {static_cast<QCheckBox*>(ckSpareWheel), static_cast<QCheckBox*>(ckTools),
                           static_cast<QCheckBox*>(ckOthers), static_cast<QCheckBox*>(ckRadio)})
        sheet->addWidget(box, 2, column++);

    auto* addresses = new QHBoxLayout();
    // The edits are listed in the order AddressBox expects: two lines, town, county, postcode,
    // notes. Swapping two of them would bind a member to the wrong field without a compile error.
    addresses->addWidget(AddressBox(this, QStringLiteral("Delivery"), QStringLiteral("DELIVERY_ADDRESS_"),
                                    QStringLiteral("Delivery Comments"), dsNewRow,
                                    {&edtDeliveryLine1, &edtDeliveryLine2, &edtDeliveryTown, &edtDeliveryCounty,
                                     &edtDeliveryPostcode, &edtDeliveryNotes},
                                    btnDeliveryPostcode));
    addresses->addWidget(AddressBox(this, QStringLiteral("Collection"), QStringLiteral("COLLECTION_ADDRESS_"),
                                    QStringLiteral("Collection Comments"), dsNewRow,
                                    {&edtCollectionLine1, &edtCollectionLine2, &edtCollectionTown, &edtCollectionCounty,
                                     &edtCollectionPostcode, &edtCollectionNotes},
                                    btnCollectionPostcode));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addWidget(when);
    layout->addWidget(select);
    layout->addWidget(pnlCheckSheet);
    layout->addLayout(addresses);
    resize(860, 560);

    // A change of choice emits toggled twice, once for the button going off and once for the one
    // going on. Testing AOn lets just the newly checked button call SetWhen.
    connect(rbNow, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            SetWhen(TWhen::Now);
    });
    connect(rbPast, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            SetWhen(TWhen::Past);
    });
    connect(rbFuture, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            SetWhen(TWhen::Future);
    });
    // The steps started from here report problems by throwing, so they go through Run, which hands
    // them to ShowingFailure instead of letting them run bare inside a Qt slot.
    connect(dtDate, &QDateTimeEdit::editingFinished, this, [this] { Run([this] { CheckDate(); }); });
    connect(edtRegistrationNo, &QLineEdit::returnPressed, this, [this] { Run([this] { LoadTypedVehicle(); }); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { Run([this] { SearchVehicle(); }); });
    connect(acChangeoverNow, &QAction::triggered, this, [this] { Run([this] { ChangeoverNow(); }); });
    connect(acPlanChangeover, &QAction::triggered, this, [this] { Run([this] { PlanChangeover(); }); });
    connect(acCreateMobileChangeover, &QAction::triggered, this, [this] { Run([this] { CreateMobileChangeover(); }); });
    connect(acChangeoverAndPrint, &QAction::triggered, this,
            [this] { Run([this] { ChangeoverAndPrintCheckSheet(); }); });
    connect(acCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(btnDeliveryPostcode, &QPushButton::clicked, this,
            [this] { Run([this] { m_changeover->LookupDeliveryPostcode(); }); });
    connect(btnCollectionPostcode, &QPushButton::clicked, this,
            [this] { Run([this] { m_changeover->LookupCollectionPostcode(); }); });
}

void TfrmNewVehicleChangeover::Run(const std::function<void()>& AAction)
{
    ShowingFailure(AAction);
}

// Brings the window into its starting state, and needs the module's new row to exist already. In
// planned mode the radio buttons and the plan action are hidden, which leaves the choice at Now.
void TfrmNewVehicleChangeover::Prepare()
{
    dsNewRow->SetDataSet(m_changeover->NewRow()->GetDataset());
    const bool planned = m_changeover->IsPlannedMode();
    for (QWidget* w : std::initializer_list<QWidget*>{rbNow, rbPast, rbFuture})
        w->setVisible(!planned);
    acPlanChangeover->setVisible(!planned);
    SetToolButtonVisible(ToolBar1, acPlanChangeover, !planned);
    rbNow->setChecked(true);
    // Called explicitly because setChecked emits nothing when rbNow is already checked, and the
    // range and the date would then keep the values of an earlier showing.
    SetWhen(TWhen::Now);
    // A planned changeover already has its vehicle in the module, so it is shown without a new
    // load. The plate must be put in the box too, or CheckVehicleLoaded would ask for a reload.
    if (planned) {
        edtRegistrationNo->setText(m_changeover->NewVehicle()->GetCurrentRegNo());
        ShowVehicle();
    }
}

int TfrmNewVehicleChangeover::ShowChangeover()
{
    Prepare();
    return ShowModal();
}

// Falls back to Now when no button is checked, which is the state between construction and
// Prepare.
TfrmNewVehicleChangeover::TWhen TfrmNewVehicleChangeover::When() const
{
    return rbFuture->isChecked() ? TWhen::Future : rbPast->isChecked() ? TWhen::Past : TWhen::Now;
}

// Applies a choice to the range, the date, the actions and the colours. With a pickup at day 100,
// a return at day 107 and the clock at 103.5, Now allows 103.5 alone, Past allows 100 to 103.5 and
// Future allows 100 to 107 outside planned mode.
void TfrmNewVehicleChangeover::SetWhen(TWhen AWhen)
{
    QRadioButton* radio = AWhen == TWhen::Future ? rbFuture : AWhen == TWhen::Past ? rbPast : rbNow;
    // Checking the button fires its toggled handler, which enters this method again. The inner
    // call finds the button checked and does not recurse further; the outer call then repeats the
    // same settings.
    if (!radio->isChecked())
        radio->setChecked(true);
    const TDateTime now = m_changeover->Clock();
    m_earliest = AWhen == TWhen::Now ? now : m_changeover->OldPickup();
    m_latest = AWhen == TWhen::Future ? (m_changeover->IsPlannedMode() ? now : m_changeover->OldReturn()) : now;
    dtDate->setEnabled(AWhen != TWhen::Now);
    // Each change of choice resets the date to the current moment, so a date typed under the
    // previous choice is lost.
    SetChosenMoment(now);
    acChangeoverNow->setEnabled(AWhen != TWhen::Future);
    acPlanChangeover->setEnabled(AWhen == TWhen::Future);
    // Reached only through the interfaces of vehicle operations and the reports, once registered.
    const bool mobile = TUIManagerRegistry::Find<ICheckOutMobileJobs>() != nullptr;
    // Unlike the other two changeover actions, this one depends on the registered interface and
    // not on the chosen moment.
    acCreateMobileChangeover->setEnabled(mobile);
    acCreateMobileChangeover->setToolTip(mobile ? QString() : QStringLiteral("Mobile jobs are not available"));
    const bool reports = TUIManagerRegistry::Find<IServerReports>() != nullptr;
    acChangeoverAndPrint->setEnabled(reports && AWhen != TWhen::Future);
    acChangeoverAndPrint->setToolTip(reports ? QString() : QStringLiteral("Server reports are not available"));
    ckFullyCheckIn->setEnabled(AWhen != TWhen::Future);
    // Yellow marks mileage and fuel level as required. ChangeoverNow enforces that through
    // RequireCheckSheet, while PlanChangeover accepts them empty.
    const TColor required = AWhen == TWhen::Future ? clWindow : clYellow;
    for (QWidget* w : std::initializer_list<QWidget*>{edtMileage, edtFuelLevel})
        SetControlColor(w, required);
}

TDateTime TfrmNewVehicleChangeover::ChosenMoment() const
{
    return FromQt(dtDate->dateTime());
}

// Also clears the red colour a failed CheckDate may have left. Setting the date from code does not
// emit editingFinished, so no check runs here.
void TfrmNewVehicleChangeover::SetChosenMoment(TDateTime AMoment)
{
    dtDate->setDateTime(ToQt(AMoment));
    dtDate->setStyleSheet(QString());
}

// Marks the date red and throws when it is out of range, which stops the calling action before it
// changes anything.
void TfrmNewVehicleChangeover::CheckDate()
{
    // Minutes are what the user sees and types.
    const double minute = 1.0 / 1440;
    const double moment = ChosenMoment().Value();
    // The lower bound is cut to its whole minute and the upper bound gets a minute of slack. An
    // earliest of 10:15:40 thus accepts a typed 10:15, and a latest of 10:30:20 accepts anything
    // up to 10:31:20. The 1e-9 of a day, under a tenth of a millisecond, absorbs rounding in the
    // conversions.
    const bool inside =
        moment >= std::floor(m_earliest.Value() / minute) * minute - 1e-9 && moment <= m_latest.Value() + minute;
    dtDate->setStyleSheet(inside ? QString() : QStringLiteral("color: red"));
    if (!inside)
        throw EChangeover(
            QStringLiteral("Date must be between %1 and %2").arg(DateTimeToStr(m_earliest), DateTimeToStr(m_latest)));
}

void TfrmNewVehicleChangeover::ShowVehicle()
{
    TdmVehicle* vehicle = m_changeover->NewVehicle();
    TDataSet* dets = vehicle->qVehicleDets();
    // A pending edit is posted first, so that the check sheet controls are attached to a dataset
    // that is no longer in edit state.
    if (dets->State() == dsEdit)
        dets->Post();
    dsVehicle->SetDataSet(dets);
    lblMake->setText(FieldText(dets, QStringLiteral("Make")));
    lblModel->setText(FieldText(dets, QStringLiteral("Model")));
    lblGroup->setText(FieldText(dets, QStringLiteral("Group")));
    lblStatus->setText(FieldText(vehicle->qVehicleStats(), QStringLiteral("Status")));
}

// The check sheet is detached before the load, so its controls are not bound to the details while
// they are being replaced. If the load throws, ShowVehicle is skipped and the check sheet stays
// detached.
void TfrmNewVehicleChangeover::LoadTypedVehicle()
{
    dsVehicle->SetDataSet(nullptr);
    m_changeover->LoadNewVehicle(edtRegistrationNo->text());
    ShowVehicle();
}

void TfrmNewVehicleChangeover::SearchVehicle()
{
    TBookVehicle* old = m_changeover->OldRow();
    IBookingScreens::TVehicleSearchResult chosen;
    // The search is given the old row's pickup site and plate and the booking's required group.
    // The flag is true for Now and Past and false for Future.
    TBookingUIManager::GetInstance()->SearchVehicle(m_changeover->Booking()->GetBookingNo(), old->GetPUSite(),
                                                    m_changeover->Booking()->GetRequiredGroup(),
                                                    When() != TWhen::Future, chosen, old->GetRegistrationNo());
    // An empty plate means nothing was chosen; the box and a vehicle loaded earlier stay as they
    // were.
    if (chosen.CurrentRegistrationNo.isEmpty())
        return;
    // LoadTypedVehicle reads the plate from the box, so the box has to be filled first.
    edtRegistrationNo->setText(chosen.CurrentRegistrationNo);
    LoadTypedVehicle();
}

// The second test catches a plate edited after loading. With "AB12 CDE" loaded and "AB12 CDF" in
// the box, the action stops instead of using a vehicle the user no longer sees. Outer spaces are
// ignored, but inner spaces and letter case count.
void TfrmNewVehicleChangeover::CheckVehicleLoaded()
{
    if (!m_changeover->IsNewVehicleLoaded())
        throw EChangeover(QStringLiteral("Please load a vehicle to continue"));
    if (m_changeover->NewVehicle()->GetCurrentRegNo().trimmed() != edtRegistrationNo->text().trimmed())
        throw EChangeover(QStringLiteral("Please reload the vehicle"));
}

// Posts check sheet entries still pending in the vehicle details and does nothing when the dataset
// is not being edited. The callers run it before ChangeoverAt, so the entries are in the row by
// then.
void TfrmNewVehicleChangeover::StoreCheckSheet()
{
    TDataSet* dets = m_changeover->NewVehicle()->qVehicleDets();
    if (dets->State() == dsEdit)
        dets->Post();
}

void TfrmNewVehicleChangeover::RequireCheckSheet()
{
    // Mileage is tested before fuel level, and the first empty one gets the focus. Just the text
    // is tested, so a typed 0 counts as filled.
    for (TDBEdit* edit : {edtMileage, edtFuelLevel})
        if (edit->text().trimmed().isEmpty()) {
            edit->setFocus();
            throw EChangeover(QStringLiteral("Check Mandatory Fields"));
        }
}

// All checks come before ChangeoverAt. When one throws, no modal result is set and the window
// stays open for a correction.
void TfrmNewVehicleChangeover::ChangeoverNow()
{
    CheckVehicleLoaded();
    // "Now" is the moment of the press, not of opening the window.
    if (When() == TWhen::Now) {
        // Both bounds move to the fresh clock reading along with the date. If the window had been
        // open for ten minutes, the old range from SetWhen would reject the new moment.
        m_earliest = m_latest = m_changeover->Clock();
        SetChosenMoment(m_latest);
    }
    CheckDate();
    RequireCheckSheet();
    StoreCheckSheet();
    m_changeover->ChangeoverAt(false, ChosenMoment());
    // The result carries the check box to the caller, which learns from it whether the previous
    // vehicle is to be checked in as well.
    SetModalResult(ckFullyCheckIn->isChecked() ? TdmChangeover::ResultCheckInPrevious
                                               : TdmChangeover::ResultChangedOver);
}

// Takes the same path as ChangeoverNow with the planned flag set, but leaves out the mandatory
// check sheet fields and does not ask for the previous vehicle to be checked in.
void TfrmNewVehicleChangeover::PlanChangeover()
{
    CheckVehicleLoaded();
    CheckDate();
    StoreCheckSheet();
    m_changeover->ChangeoverAt(true, ChosenMoment());
    SetModalResult(TdmChangeover::ResultChangedOver);
}

void TfrmNewVehicleChangeover::CreateMobileChangeover()
{
    CheckVehicleLoaded();
    CheckDate();
    // Looked up before anything is planned, so a missing interface leaves the booking unchanged.
    ICheckOutMobileJobs* jobs = TUIManagerRegistry::Find<ICheckOutMobileJobs>();
    if (!jobs)
        throw EChangeover(QStringLiteral("There are no mobile jobs available"));
    const TDateTime due = ChosenMoment();
    TDataSet* old = m_changeover->OldRow()->GetDataset();
    // The return values are copied before ChangeoverAt runs, because RemovePlannedRow below must
    // receive them as they stood before the plan.
    const QVariant returnDate = old->FieldByName(QStringLiteral("ReturnDate"))->Value();
    const QVariant returnTime = old->FieldByName(QStringLiteral("ReturnTime"))->Value();
    const QVariant returnSite = old->FieldByName(QStringLiteral("ReturnSite"))->Value();
    m_changeover->ChangeoverAt(true, due);
    ICheckOutMobileJobs::TJobRequest request;
    request.BookingNo = m_changeover->Booking()->GetBookingNo();
    request.SchemeKey = m_changeover->Booking()->GetFieldAsString(QStringLiteral("KTN_SCHEME_PKEY"));
    request.Stage = QStringLiteral("CHANGEOVER");
    request.Due = due;
    // The window closes once the job exists. Otherwise the plan is undone below and no result is
    // set, so the user can try another way.
    if (jobs->CreateJob(request).Created) {
        SetModalResult(TdmChangeover::ResultChangedOver);
        return;
    }
    // No job carries the plan out: the planned row goes again.
    m_changeover->RemovePlannedRow(returnDate, returnTime, returnSite);
}

void TfrmNewVehicleChangeover::ChangeoverAndPrintCheckSheet()
{
    // The reports are looked up before the changeover, so that their absence stops the action
    // while nothing has changed yet. If ChangeoverNow throws, the report is not run.
    IServerReports* reports = TUIManagerRegistry::Find<IServerReports>();
    if (!reports)
        throw EChangeover(QStringLiteral("Server reports are not available"));
    ChangeoverNow();
    // Parameter names and values are matched by position, so the two lists must keep the same
    // order and length.
    reports->RunServerReport(QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalCheckSheet(),
                             {QStringLiteral("RELATED_ITEM_ID"), QStringLiteral("BOOK_VEHICLE_ID")},
                             {FieldText(m_changeover->NewVehicle()->qVehicleDets(), QStringLiteral("Registration No")),
                              FieldText(m_changeover->OldRow()->GetDataset(), QStringLiteral("BKVeh"))});
}
