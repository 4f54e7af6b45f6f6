/*
 * Runs a modal form that collects one job, optionally with a linked second one, and sends both in
 * a single CreateJob call. ShowCreateJob fills the controls through Prepare; choosing a type runs
 * JobChosen, which loads the possible takers and, through SetLinkedMode, the linked jobs of that
 * type. Choosing a linked job then runs LinkedJobChosen. The two job tables belong to the caller,
 * and these steps share their current record, so a name must be located before fields are read.
 * The chosen type codes wait in members until CreateJob builds the requests.
 */
#include "Source/vehicleops/UfrmCreateMobileJob.h"

#include "Common/uQuorvelApplication.h"
#include "Source/vehicleops/uMobileJob.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Prepare writes the boxes and DueOf reads them back with the same two formats, so a change here
// keeps both sides in step.
const QString DateFormat = QStringLiteral("dd/MM/yyyy");
const QString TimeFormat = QStringLiteral("HH:mm");
// The user id that stands for a guest. It is the item data of the guest entry in the user lists,
// and selecting it brings up the e-mail row.
const QString Guest = QStringLiteral("GUEST");

QLineEdit* NewEdit(QWidget* AParent, const char* AName)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    return e;
}

QComboBox* NewCombo(QWidget* AParent, const char* AName, bool AEditable)
{
    auto* c = new QComboBox(AParent);
    c->setObjectName(QString::fromLatin1(AName));
    c->setEditable(AEditable);
    return c;
}

// Expects a combo box whose model is a QStandardItemModel with the address in the first column and
// the name in the second, as BuildAssignee sets it up. The model takes ownership of the new items.
void AddContactRow(QComboBox* ACombo, const QString& AEmail, const QString& AName)
{
    auto* contacts = static_cast<QStandardItemModel*>(ACombo->model());
    contacts->appendRow({new QStandardItem(AEmail), new QStandardItem(AName)});
}

// The Tag value 1 is what MandatoryFilled searches for; the colour is just the cue for the user.
// Both are set here so that they can't drift apart.
void Mandatory(QWidget* AControl)
{
    AControl->setProperty("Tag", 1);
    SetControlColor(AControl, clYellow);
}

} // namespace

// The two job lists are kept as plain pointers and read until the window closes, so they must
// outlive it.
TfrmCreateMobileJob::TfrmCreateMobileJob(const QString& AEntityId, const QString& ASchemeId, TMobileJob* ALinkedJobs,
                                         TMobileJob* AJobTypes, QWidget* AParent)
    : TfrmToolBarForm(AParent),
      m_entityId(AEntityId),
      m_schemeId(ASchemeId),
      m_linkedJobs(ALinkedJobs),
      m_jobTypes(AJobTypes)
{
    setObjectName(QStringLiteral("frmCreateMobileJob"));
    SetCaption(AEntityId);
    acCreateMobileJob = new QAction(QStringLiteral(" Create Mobile Job"), this);
    acCreateMobileJob->setObjectName(QStringLiteral("acCreateMobileJob"));
    acCancel = new QAction(QStringLiteral("Cancel"), this);
    acCancel->setObjectName(QStringLiteral("acCancel"));
    // Dropping the two-letter prefix names the button after its action: acCancel gives btnCancel.
    for (QAction* a : {acCreateMobileJob, acCancel})
        ToolBar1->AddToolButton(a)->setObjectName(QStringLiteral("btn") + a->objectName().mid(2));
    connect(acCreateMobileJob, &QAction::triggered, this, &TfrmCreateMobileJob::CreateJob);
    connect(acCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });

    cbSelectJob = NewCombo(this, "cbSelectJob", false);
    Mandatory(cbSelectJob);
    grpJob = new QWidget(this);
    grpJob->setObjectName(QStringLiteral("grpJob"));
    edJobName = NewEdit(grpJob, "edJobName");
    Mandatory(edJobName);
    edDate = NewEdit(grpJob, "edDate");
    edTime = NewEdit(grpJob, "edTime");
    cbDuration = NewCombo(grpJob, "cbDuration", false);
    FillDurations(cbDuration);
    ckCreateLinkedJob = new QCheckBox(QStringLiteral("Create Linked Job"), grpJob);
    ckCreateLinkedJob->setObjectName(QStringLiteral("ckCreateLinkedJob"));
    auto* jobForm = new QFormLayout(grpJob);
    jobForm->addRow(QStringLiteral("Job Name"), edJobName);
    // BuildAssignee appends its own two rows to the form, so the place of this call puts them
    // between the job name and the due date.
    BuildAssignee(m_job, grpJob, jobForm, "cbUsers", "acAssignToGuest", "edGuestEmail", "pbNewGuest");
    // The public pointers are second names for the widgets held in m_job; the form and its
    // assignee record work on the same objects.
    cbUsers = m_job.Users;
    acAssignToGuest = m_job.AssignToGuest;
    liGuestEmail = m_job.GuestRow;
    edGuestEmail = m_job.GuestEmail;
    pbNewGuest = m_job.NewGuest;
    jobForm->addRow(QStringLiteral("Due Date"), edDate);
    jobForm->addRow(QStringLiteral("Due Time"), edTime);
    jobForm->addRow(QStringLiteral("Expected Duration"), cbDuration);
    jobForm->addRow(QString(), ckCreateLinkedJob);

    lcgLinkedJobs = new QGroupBox(QStringLiteral("Linked Job"), this);
    lcgLinkedJobs->setObjectName(QStringLiteral("lcgLinkedJobs"));
    cbSelectLinkedJob = NewCombo(lcgLinkedJobs, "cbSelectLinkedJob", false);
    Mandatory(cbSelectLinkedJob);
    edLinkedJobName = NewEdit(lcgLinkedJobs, "edLinkedJobName");
    Mandatory(edLinkedJobName);
    edLinkedJobDate = NewEdit(lcgLinkedJobs, "edLinkedJobDate");
    edLinkedJobTime = NewEdit(lcgLinkedJobs, "edLinkedJobTime");
    cbLinkedJobDuration = NewCombo(lcgLinkedJobs, "cbLinkedJobDuration", false);
    FillDurations(cbLinkedJobDuration);
    auto* linkedForm = new QFormLayout(lcgLinkedJobs);
    linkedForm->addRow(QStringLiteral("Select"), cbSelectLinkedJob);
    linkedForm->addRow(QStringLiteral("Job Name"), edLinkedJobName);
    BuildAssignee(m_linked, lcgLinkedJobs, linkedForm, "cbLinkedJobAssignedTo", "acLinkedAssignToJob",
                  "edLinkedGuestEmail", "pbLinkedNewGuest");
    cbLinkedJobAssignedTo = m_linked.Users;
    acLinkedAssignToJob = m_linked.AssignToGuest;
    liLinkedGuestEmail = m_linked.GuestRow;
    edLinkedGuestEmail = m_linked.GuestEmail;
    pbLinkedNewGuest = m_linked.NewGuest;
    linkedForm->addRow(QStringLiteral("Due Date"), edLinkedJobDate);
    linkedForm->addRow(QStringLiteral("Due Time"), edLinkedJobTime);
    linkedForm->addRow(QStringLiteral("Duration"), cbLinkedJobDuration);

    auto* top = new QFormLayout();
    top->addRow(QStringLiteral("Select"), cbSelectJob);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addLayout(top);
    layout->addWidget(grpJob);
    layout->addWidget(lcgLinkedJobs);
    layout->addStretch();

    // Both choosers run under ShowingFailure because an exception must not leave a slot and pass
    // through Qt's event loop.
    connect(cbSelectJob, &QComboBox::currentTextChanged, this, [this] { ShowingFailure([this] { JobChosen(); }); });
    connect(cbSelectLinkedJob, &QComboBox::currentTextChanged, this,
            [this] { ShowingFailure([this] { LinkedJobChosen(); }); });
    // Unticking the box disables the whole group, and with it the group's mandatory fields, which
    // MandatoryFilled then leaves out.
    connect(ckCreateLinkedJob, &QCheckBox::toggled, lcgLinkedJobs, &QWidget::setEnabled);
}

// Builds the user list, guest button and e-mail row for one of the two jobs and wires them
// together. The connections keep the address of AAssignee, so it must be a member of the window
// and not a local or a temporary.
void TfrmCreateMobileJob::BuildAssignee(TAssignee& AAssignee, QWidget* AParent, QFormLayout* AForm, const char* AUsers,
                                        const char* AAssignToGuest, const char* AGuestEmail, const char* ANewGuest)
{
    AAssignee.Table = std::make_unique<TkbmMemTable>();
    AAssignee.Form = AForm;
    AAssignee.Users = NewCombo(AParent, AUsers, false);
    AAssignee.AssignToGuest = new QAction(QStringLiteral("Assign to Guest"), this);
    AAssignee.AssignToGuest->setObjectName(QString::fromLatin1(AAssignToGuest));
    auto* assignButton = new QPushButton(QStringLiteral("Assign to Guest"), AParent);
    assignButton->setObjectName(QStringLiteral("btn") + QString::fromLatin1(AAssignToGuest).mid(2));
    AAssignee.GuestRow = new QWidget(AParent);
    AAssignee.GuestEmail = NewCombo(AAssignee.GuestRow, AGuestEmail, true);
    AAssignee.GuestEmail->setMinimumWidth(260);
    // The contacts drop down with their addresses and names side by side.
    auto* contacts = new QStandardItemModel(0, 2, AAssignee.GuestEmail);
    contacts->setHorizontalHeaderLabels({QStringLiteral("EMAIL"), QStringLiteral("NAME")});
    auto* list = new QTableView(AAssignee.GuestEmail);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setShowGrid(false);
    // The model goes in before the view, since setView hands the combo box's current model to the
    // table; the column widths below need those columns to exist.
    AAssignee.GuestEmail->setModel(contacts);
    AAssignee.GuestEmail->setView(list);
    // Column 0 is the address, so the address is what the edit box shows and what findText
    // compares in NewGuest.
    AAssignee.GuestEmail->setModelColumn(0);
    list->setMinimumWidth(400);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setColumnWidth(0, 240);
    AAssignee.NewGuest = new QPushButton(QStringLiteral("New Guest"), AAssignee.GuestRow);
    AAssignee.NewGuest->setObjectName(QString::fromLatin1(ANewGuest));
    auto* guestRow = new QHBoxLayout(AAssignee.GuestRow);
    guestRow->setContentsMargins(0, 0, 0, 0);
    guestRow->addWidget(AAssignee.GuestEmail, 1);
    guestRow->addWidget(AAssignee.NewGuest);
    auto* assignRow = new QHBoxLayout();
    assignRow->addWidget(AAssignee.Users, 1);
    assignRow->addWidget(assignButton);
    AForm->addRow(QStringLiteral("Assign To"), assignRow);
    AForm->addRow(QStringLiteral("Guest Email"), AAssignee.GuestRow);

    TAssignee* assignee = &AAssignee;
    connect(assignButton, &QPushButton::clicked, AAssignee.AssignToGuest, &QAction::trigger);
    // A push button does not follow an action's visibility by itself. Hiding the action in
    // LoadUsers or Prepare emits changed, and this hides the button as well.
    connect(AAssignee.AssignToGuest, &QAction::changed, assignButton,
            [assignee, assignButton] { assignButton->setVisible(assignee->AssignToGuest->isVisible()); });
    connect(AAssignee.AssignToGuest, &QAction::triggered, this, [this, assignee] {
        // The selection comes first because changing it runs the index handler below. Should the
        // guest entry be missing, findData gives -1 and that handler hides the row, so the row is
        // shown afterwards.
        assignee->Users->setCurrentIndex(assignee->Users->findData(Guest));
        ShowGuestRow(*assignee, true);
    });
    connect(AAssignee.Users, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, assignee] { ShowGuestRow(*assignee, assignee->Users->currentData().toString() == Guest); });
    connect(AAssignee.NewGuest, &QPushButton::clicked, this, [this, assignee] { NewGuest(*assignee); });
}

// Fetches the users for a job type into the assignee's own table, makes the guest entry match
// AGuests, and refills the drop-down sorted and with nobody chosen.
void TfrmCreateMobileJob::LoadUsers(TAssignee& AAssignee, const QString& AJobType, bool AGuests)
{
    TkbmMemTable* users = AAssignee.Table.get();
    TWEXMobile::GetInstance()->GetUsersForJob(AJobType, *users);
    users->First();
    // Delete leaves the cursor on the following record, so Next is called just when the record
    // stays; calling it after a delete would skip one.
    while (!users->Eof()) {
        if (FieldText(users, "ID").compare(Guest, Qt::CaseInsensitive) == 0 && !AGuests)
            users->Delete();
        else
            users->Next();
    }
    // Where guests are allowed but the fetched list has no such entry, one is added, so that
    // Assign to Guest has something to select.
    if (AGuests && !users->Locate(QStringLiteral("ID"), Guest, {loCaseInsensitive}))
        users->AppendRecord({Guest, QStringLiteral("Guest")});
    QList<std::pair<QString, QString>> sorted;
    for (users->First(); !users->Eof(); users->Next())
        sorted.append({FieldText(users, "VALUE"), FieldText(users, "ID")});
    // Pairs compare by the displayed value first and by id when two values are equal. The
    // comparison goes by character code, so "Zoe" comes before "adam".
    std::sort(sorted.begin(), sorted.end());
    // Clearing and filling would otherwise run the index handler for half-built lists. As it stays
    // silent here, the guest row is set explicitly at the end.
    AAssignee.Users->blockSignals(true);
    AAssignee.Users->clear();
    for (const auto& [value, id] : sorted)
        AAssignee.Users->addItem(value, id);
    // Adding the first item to an empty combo box selects it; -1 undoes that, so no user is
    // assigned without a choice.
    AAssignee.Users->setCurrentIndex(-1);
    AAssignee.Users->blockSignals(false);
    AAssignee.AssignToGuest->setVisible(AGuests);
    ShowGuestRow(AAssignee, false);
}

QString TfrmCreateMobileJob::GuestAddress(const TAssignee& AAssignee) const
{
    // A filled-in address sends the job to the guest whatever the drop-down says.
    return AAssignee.GuestEmail->currentText().trimmed();
}

// Defined here because the assignee records own TkbmMemTable objects through unique_ptr, and the
// header just forward-declares that type; deleting it needs the full definition.
TfrmCreateMobileJob::~TfrmCreateMobileJob() = default;

// Returns true when AAction ran to its end. Only Exception and types derived from it are caught;
// anything else goes on to the caller.
bool TfrmCreateMobileJob::ShowingFailure(const std::function<void()>& AAction)
{
    try {
        AAction();
        return true;
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    return false;
}

// The label is for the eye; the minutes travel as item data, which SelectDuration searches and
// CreateJob sends.
void TfrmCreateMobileJob::FillDurations(QComboBox* ACombo)
{
    const std::pair<const char*, int> rows[] = {
        {"5 minutes", 5},   {"10 minutes", 10}, {"15 minutes", 15},  {"20 minutes", 20}, {"30 minutes", 30},
        {"45 minutes", 45}, {"1 hour", 60},     {"1 1/2 hours", 90}, {"2 hours", 120},   {"4 hours", 240}};
    for (const auto& [label, value] : rows)
        ACombo->addItem(QString::fromLatin1(label), value);
}

// Minutes that are not in the list, such as 25, give index -1 and leave the box without a
// selection, which CreateJob reads as 0.
void TfrmCreateMobileJob::SelectDuration(QComboBox* ACombo, int AMinutes)
{
    ACombo->setCurrentIndex(ACombo->findData(AMinutes));
}

// Counts half hours since midnight. At 10:15 the sum is 36900 + 1860 = 38760 seconds, which is 21
// half hours and a rest of 960; that is over 900, so it becomes 22, or 11:00. At 23:50 it is 87660
// seconds, 48 and a rest of 1260, so 49, which is 00:30 on the next day.
TDateTime TfrmCreateMobileJob::ProposedDue(TDateTime ANow)
{
    // In whole seconds, so that a time exactly between two half hours is seen as such.
    const double day = std::floor(ANow.Value());
    const qint64 seconds = std::llround((ANow.Value() - day) * 86400) + 31 * 60;
    qint64 halfHours = seconds / 1800;
    // A rest of exactly 900 is the tie. 10:14 gives 21 and 900, and the odd 21 goes up to 22;
    // 10:44 gives 22 and 900, and the even 22 stays. Both propose 11:00.
    const qint64 rest = seconds % 1800;
    if (rest > 900 || (rest == 900 && halfHours % 2 != 0))
        ++halfHours;
    // A rounded time past midnight is the next day's.
    return TDateTime(day + double(halfHours) / 48);
}

// A date that can't be read gives 0, whatever the time box says. A readable date with an empty or
// unreadable time gives midnight at the start of that day.
TDateTime TfrmCreateMobileJob::DueOf(QLineEdit* ADate, QLineEdit* ATime)
{
    const QDate date = QDate::fromString(ADate->text().trimmed(), DateFormat);
    if (!date.isValid())
        return TDateTime(0);
    const QTime time = QTime::fromString(ATime->text().trimmed(), TimeFormat);
    return TDateTime::FromQDateTime(QDateTime(date, time.isValid() ? time : QTime(0, 0)));
}

// Meant to run once per window: the contact rows are appended to what the guest boxes already
// hold, so a second run would list them twice.
void TfrmCreateMobileJob::Prepare()
{
    SetLinkedMode(false);
    // A due time given through SetDue wins; the value 0 counts as none and brings in the proposal.
    const TDateTime due = m_due.Value() != 0 ? m_due : ProposedDue(Now());
    const QDateTime moment = due.ToQDateTime();
    edDate->setText(moment.date().toString(DateFormat));
    edTime->setText(moment.time().toString(TimeFormat));
    // The linked job starts with the same date and time, but later edits to one pair of boxes are
    // not carried over to the other.
    edLinkedJobDate->setText(edDate->text());
    edLinkedJobTime->setText(edTime->text());
    for (TAssignee* assignee : {&m_job, &m_linked}) {
        assignee->AssignToGuest->setVisible(false);
        ShowGuestRow(*assignee, false);
        if (m_contacts && m_contacts->Active())
            for (m_contacts->First(); !m_contacts->Eof(); m_contacts->Next())
                AddContactRow(assignee->GuestEmail, FieldText(m_contacts, "EMAIL"), FieldText(m_contacts, "NAME"));
        // The first row added to an empty combo box becomes its current text. Left there,
        // GuestAddress would return that contact and the job would go out with an address nobody
        // picked.
        assignee->GuestEmail->setCurrentText(QString());
    }
    cbSelectJob->blockSignals(true);
    cbSelectJob->clear();
    TkbmMemTable* types = m_jobTypes->Table();
    for (types->First(); !types->Eof(); types->Next())
        cbSelectJob->addItem(FieldText(types, "JOB_NAME"));
    // Filling has silently selected the first type. Going back to -1 makes the selection below a
    // real change, so that its signal fires.
    cbSelectJob->setCurrentIndex(-1);
    cbSelectJob->blockSignals(false);
    types->First();
    if (!types->Eof())
        cbSelectJob->setCurrentText(FieldText(types, "JOB_NAME"));
    // With an empty type list no selection signal fires, and this call brings the controls into
    // their state for that case. It is not wrapped in ShowingFailure, so an exception here reaches
    // the caller of Prepare.
    JobChosen();
}

// AReply is overwritten in either case: it holds the portal's answer after a successful create and
// is empty after a cancel.
int TfrmCreateMobileJob::ShowCreateJob(QString& AReply)
{
    Prepare();
    const int result = ShowModal();
    AReply = m_reply;
    return result;
}

// When AOn is true, the job types table must stand on the chosen type, whose ID picks the linked
// jobs, and m_jobType must already be set. JobChosen sees to both.
void TfrmCreateMobileJob::SetLinkedMode(bool AOn)
{
    ckCreateLinkedJob->setEnabled(AOn);
    lcgLinkedJobs->setVisible(AOn);
    // The proposed heights, or what the shown rows need when that is more.
    if (layout())
        layout()->activate();
    // Activating the layout first makes the minimum height count the rows as they are shown now,
    // not as they were before the group changed visibility.
    resize(520, std::max(AOn ? 495 : 295, minimumSizeHint().height()));
    if (!AOn) {
        // Unticking here keeps a tick made for an earlier type from adding a linked job to this
        // one.
        ckCreateLinkedJob->setChecked(false);
        return;
    }
    // The toggled signal fires just on a change, so the group's state is also set directly from
    // the box.
    lcgLinkedJobs->setEnabled(ckCreateLinkedJob->isChecked());
    // Only the linked jobs of the chosen type are offered.
    const QString parent = FieldText(m_jobTypes->Table(), "ID");
    // Silent while filling, so that LinkedJobChosen, which fetches users, runs for the final
    // selection and not for the intermediate ones.
    cbSelectLinkedJob->blockSignals(true);
    cbSelectLinkedJob->clear();
    TkbmMemTable* linked = m_linkedJobs->Table();
    for (linked->First(); !linked->Eof(); linked->Next())
        if (FieldText(linked, "LINKED_ID") == parent)
            cbSelectLinkedJob->addItem(FieldText(linked, "JOB_NAME"));
    cbSelectLinkedJob->setCurrentIndex(-1);
    cbSelectLinkedJob->blockSignals(false);
    if (cbSelectLinkedJob->count() > 0)
        cbSelectLinkedJob->setCurrentIndex(0);
}

// The form layout keeps the row's label as a separate widget; hiding the field alone would leave
// "Guest Email" standing beside nothing.
void TfrmCreateMobileJob::ShowGuestRow(TAssignee& AAssignee, bool AShown)
{
    AAssignee.GuestRow->setVisible(AShown);
    if (QWidget* label = AAssignee.Form->labelForField(AAssignee.GuestRow))
        label->setVisible(AShown);
}

// Brings the form in line with the selected type. A name that isn't found empties the job name,
// disables the job fields and puts the linked part away.
void TfrmCreateMobileJob::JobChosen()
{
    if (!m_jobTypes->LocateJobName(cbSelectJob->currentText())) {
        edJobName->clear();
        grpJob->setEnabled(false);
        cbSelectLinkedJob->setEnabled(false);
        SetLinkedMode(false);
        ckCreateLinkedJob->setEnabled(false);
        return;
    }
    TkbmMemTable* types = m_jobTypes->Table();
    grpJob->setEnabled(true);
    cbSelectLinkedJob->setEnabled(true);
    // Stored before SetLinkedMode, because that call selects the first linked job and so runs
    // LinkedJobChosen, which loads its users with m_jobType. Set later, it would fetch them for
    // the previous type.
    m_jobType = FieldText(types, "JOB_TYPE");
    m_customJobType = FieldText(types, "CUSTOM_JOB_TYPE");
    edJobName->setText(FieldText(types, "JOB_NAME"));
    SelectDuration(cbDuration, types->FieldByName(QStringLiteral("EXPECTED_DURATION_MINUTES"))->AsInteger());
    const bool hasLinked = FieldBool(types, "HAS_LINKED_JOB");
    const bool guests = FieldBool(types, "GUEST_USER_ALLOWED");
    SetLinkedMode(hasLinked);
    ckCreateLinkedJob->setEnabled(hasLinked);
    LoadUsers(m_job, m_jobType, guests);
}

void TfrmCreateMobileJob::LinkedJobChosen()
{
    TkbmMemTable* linked = m_linkedJobs->Table();
    if (!m_linkedJobs->LocateJobName(cbSelectLinkedJob->currentText())) {
        // The linked name is mandatory while its group is enabled, so leaving it empty holds back
        // the create until a linked job is chosen or a name typed.
        edLinkedJobName->clear();
        return;
    }
    // The portal offers the linked job's takers by the main job's type.
    LoadUsers(m_linked, m_jobType, FieldBool(linked, "GUEST_USER_ALLOWED"));
    m_linkedJobType = FieldText(linked, "JOB_TYPE");
    m_linkedCustomJobType = FieldText(linked, "CUSTOM_JOB_TYPE");
    edLinkedJobName->setText(FieldText(linked, "JOB_NAME"));
    SelectDuration(cbLinkedJobDuration, linked->FieldByName(QStringLiteral("EXPECTED_DURATION_MINUTES"))->AsInteger());
}

// Cancelling the question or entering blanks changes nothing.
void TfrmCreateMobileJob::NewGuest(TAssignee& AAssignee)
{
    QString address;
    if (!InputQuery(QStringLiteral("New Guest Email"), QStringLiteral("Email"), address) || address.trimmed().isEmpty())
        return;
    // The values go in by position, name first and address second. The table is the caller's, so
    // the new contact stays in it after the window closes.
    if (m_contacts && m_contacts->Active())
        m_contacts->AppendRecord({QStringLiteral("New"), address.trimmed()});
    // The address is offered for both jobs, whichever button was pressed. findText is
    // case-sensitive by default, so spellings that differ in case count as different addresses.
    for (TAssignee* assignee : {&m_job, &m_linked})
        if (assignee->GuestEmail->findText(address.trimmed()) < 0)
            AddContactRow(assignee->GuestEmail, address.trimmed(), QStringLiteral("New"));
    AAssignee.GuestEmail->setCurrentText(address.trimmed());
}

// Stops at the first empty control, so one message appears however many are missing.
bool TfrmCreateMobileJob::MandatoryFilled()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        // A disabled or hidden parent counts too, which leaves the linked fields out while their
        // group is off. isVisibleTo asks about visibility within this window, so the test does not
        // depend on the window itself being on screen.
        if (w->property("Tag").toInt() != 1 || !w->isEnabled() || !w->isVisibleTo(this))
            continue;
        // A marked control that is neither an edit nor a combo box gets a dummy text and so counts
        // as filled.
        const QString text = qobject_cast<QLineEdit*>(w)   ? qobject_cast<QLineEdit*>(w)->text()
                             : qobject_cast<QComboBox*>(w) ? qobject_cast<QComboBox*>(w)->currentText()
                                                           : QStringLiteral("x");
        if (text.trimmed().isEmpty()) {
            ShowMessage(QStringLiteral("Check Mandatory Fields"));
            return false;
        }
    }
    return true;
}

// Builds one or two requests from the controls and sends them. A refusal or a caught exception
// leaves the window open with its entries, ready for another try.
void TfrmCreateMobileJob::CreateJob()
{
    if (!MandatoryFilled())
        return;
    ShowingFailure([this] {
        // Once per window: a retry after a refused create must not apply it again.
        if (m_beforeCreate && !m_beforeCreateRan) {
            m_beforeCreate(m_payload);
            // Set after the step has returned, so a step that throws is run again on the next
            // attempt.
            m_beforeCreateRan = true;
        }
        TkbmMemTable* types = m_jobTypes->Table();
        QString secondary;
        // Found again by the selected type, not by the editable job name, since the caller's table
        // may have moved in the meantime. When it isn't found, the secondary id stays empty.
        if (m_jobTypes->LocateJobName(cbSelectJob->currentText())) {
            secondary = FieldText(types, "SECONDARY_ENTITY_ID");
            m_hasRentalAgreement = FieldBool(types, "HAS_RA");
        }
        const QString site = QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
        // The name is taken as the user left it, while the type codes are those JobChosen stored.
        TCreateJobRequest job(edJobName->text().trimmed(), m_entityId, m_schemeId, secondary, m_jobType, site,
                              cbUsers->currentData().toString(), DueOf(edDate, edTime),
                              cbDuration->currentData().toInt(), m_customJobType);
        job.AssignToGuestUser(GuestAddress(m_job));
        std::unique_ptr<TCreateJobRequest> linked;
        // Both tests are needed: the user must have ticked the box and the chosen type must offer
        // a linked job.
        if (ckCreateLinkedJob->isChecked() && ckCreateLinkedJob->isEnabled()) {
            if (!m_hasRentalAgreement && m_linkedJobs->LocateJobName(edLinkedJobName->text()))
                m_hasRentalAgreement = FieldBool(m_linkedJobs->Table(), "HAS_RA");
            // The linked request shares the entity, scheme, secondary id and site with the main
            // one; its name, type, taker, due time and duration are its own.
            linked = std::make_unique<TCreateJobRequest>(
                edLinkedJobName->text().trimmed(), m_entityId, m_schemeId, secondary, m_linkedJobType, site,
                cbLinkedJobAssignedTo->currentData().toString(), DueOf(edLinkedJobDate, edLinkedJobTime),
                cbLinkedJobDuration->currentData().toInt(), m_linkedCustomJobType);
            linked->AssignToGuestUser(GuestAddress(m_linked));
        }
        TMobileJobCreateResult result;
        // Without a linked job the second argument is null. The linked request stays owned here
        // and lives until the call is over.
        TWEXMobile::GetInstance()->CreateJob(job, linked.get(), result);
        if (!result.Success) {
            MessageDlg(QStringLiteral("Failed to create mobile job."), mtError, {mbOK});
            return;
        }
        // Stored before the window closes, because ShowCreateJob copies m_reply as soon as
        // ShowModal returns.
        m_reply = result.Reply;
        SetModalResult(mrOk);
    });
}
