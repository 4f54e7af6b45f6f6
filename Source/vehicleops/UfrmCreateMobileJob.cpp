#include "Source/vehicleops/UfrmCreateMobileJob.h"

#include "Common/uQuorvelApplication.h"
#include "Source/vehicleops/uMobileJob.h"
#include "Source/vehicleops/uWEXMobile.h"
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
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString DateFormat = QStringLiteral("dd/MM/yyyy");
const QString TimeFormat = QStringLiteral("HH:mm");
const QString Guest = QStringLiteral("GUEST");

QString FieldText(TDataSet* ADataSet, const char* AName)
{
    return ADataSet->FieldByName(QString::fromLatin1(AName))->AsString();
}

bool FieldFlag(TDataSet* ADataSet, const char* AName)
{
    TField* f = ADataSet->FieldByName(QString::fromLatin1(AName));
    return !f->IsNull() && f->AsBoolean();
}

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

void Mandatory(QWidget* AControl)
{
    AControl->setProperty("Tag", 1);
    SetControlColor(AControl, clYellow);
}

} // namespace

TfrmCreateMobileJob::TfrmCreateMobileJob(const QString& AEntityId, const QString& ASchemeId, TMobileJob* ALinkedJobs,
                                         TMobileJob* AJobTypes, QWidget* AParent)
    : TfrmToolBarForm(AParent), m_entityId(AEntityId), m_schemeId(ASchemeId), m_linkedJobs(ALinkedJobs), m_jobTypes(AJobTypes),
      m_users(std::make_unique<TkbmMemTable>())
{
    setObjectName(QStringLiteral("frmCreateMobileJob"));
    SetCaption(AEntityId);
    acCreateMobileJob = new QAction(QStringLiteral(" Create Mobile Job"), this);
    acCreateMobileJob->setObjectName(QStringLiteral("acCreateMobileJob"));
    acCancel = new QAction(QStringLiteral("Cancel"), this);
    acCancel->setObjectName(QStringLiteral("acCancel"));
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
    cbUsers = NewCombo(grpJob, "cbUsers", false);
    acAssignToGuest = new QAction(QStringLiteral("Assign to Guest"), this);
    acAssignToGuest->setObjectName(QStringLiteral("acAssignToGuest"));
    auto* assignToGuest = new QPushButton(QStringLiteral("Assign to Guest"), grpJob);
    assignToGuest->setObjectName(QStringLiteral("btnAssignToGuest"));
    connect(assignToGuest, &QPushButton::clicked, acAssignToGuest, &QAction::trigger);
    connect(acAssignToGuest, &QAction::changed, assignToGuest, [this, assignToGuest] { assignToGuest->setVisible(acAssignToGuest->isVisible()); });
    liGuestEmail = new QWidget(grpJob);
    edGuestEmail = NewCombo(liGuestEmail, "edGuestEmail", true);
    edGuestEmail->setMinimumWidth(260);
    pbNewGuest = new QPushButton(QStringLiteral("New Guest"), liGuestEmail);
    pbNewGuest->setObjectName(QStringLiteral("pbNewGuest"));
    auto* guestRow = new QHBoxLayout(liGuestEmail);
    guestRow->setContentsMargins(0, 0, 0, 0);
    guestRow->addWidget(edGuestEmail, 1);
    guestRow->addWidget(pbNewGuest);
    edDate = NewEdit(grpJob, "edDate");
    edTime = NewEdit(grpJob, "edTime");
    cbDuration = NewCombo(grpJob, "cbDuration", false);
    FillDurations(cbDuration);
    ckCreateLinkedJob = new QCheckBox(QStringLiteral("Create Linked Job"), grpJob);
    ckCreateLinkedJob->setObjectName(QStringLiteral("ckCreateLinkedJob"));
    auto* assignRow = new QHBoxLayout();
    assignRow->addWidget(cbUsers, 1);
    assignRow->addWidget(assignToGuest);
    auto* jobForm = new QFormLayout(grpJob);
    jobForm->addRow(QStringLiteral("Job Name"), edJobName);
    jobForm->addRow(QStringLiteral("Assign To"), assignRow);
    jobForm->addRow(QStringLiteral("Guest Email"), liGuestEmail);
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

    connect(cbSelectJob, &QComboBox::currentTextChanged, this, [this] { ShowingFailure([this] { JobChosen(); }); });
    connect(cbSelectLinkedJob, &QComboBox::currentTextChanged, this, [this] { ShowingFailure([this] { LinkedJobChosen(); }); });
    connect(ckCreateLinkedJob, &QCheckBox::toggled, lcgLinkedJobs, &QWidget::setEnabled);
    connect(acAssignToGuest, &QAction::triggered, this, [this] {
        cbUsers->setCurrentIndex(cbUsers->findData(Guest));
        ShowGuestRow(true);
    });
    connect(cbUsers, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { ShowGuestRow(cbUsers->currentData().toString() == Guest); });
    connect(pbNewGuest, &QPushButton::clicked, this, &TfrmCreateMobileJob::NewGuest);
}

TfrmCreateMobileJob::~TfrmCreateMobileJob() = default;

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

void TfrmCreateMobileJob::FillDurations(QComboBox* ACombo)
{
    const std::pair<const char*, int> rows[] = {{"5 minutes", 5},   {"10 minutes", 10}, {"15 minutes", 15},   {"20 minutes", 20},
                                                {"30 minutes", 30}, {"45 minutes", 45}, {"1 hour", 60},       {"1 1/2 hours", 90},
                                                {"2 hours", 120},   {"4 hours", 240}};
    for (const auto& [label, value] : rows)
        ACombo->addItem(QString::fromLatin1(label), value);
}

void TfrmCreateMobileJob::SelectDuration(QComboBox* ACombo, int AMinutes)
{
    ACombo->setCurrentIndex(ACombo->findData(AMinutes));
}

TDateTime TfrmCreateMobileJob::ProposedDue(TDateTime ANow)
{
    // In whole seconds, so that a time exactly between two half hours is seen as such.
    const double day = std::floor(ANow.Value());
    const qint64 seconds = std::llround((ANow.Value() - day) * 86400) + 31 * 60;
    qint64 halfHours = seconds / 1800;
    const qint64 rest = seconds % 1800;
    if (rest > 900 || (rest == 900 && halfHours % 2 != 0))
        ++halfHours;
    // A rounded time past midnight is the next day's.
    return TDateTime(day + double(halfHours) / 48);
}

TDateTime TfrmCreateMobileJob::DueOf(QLineEdit* ADate, QLineEdit* ATime)
{
    const QDate date = QDate::fromString(ADate->text().trimmed(), DateFormat);
    if (!date.isValid())
        return TDateTime(0);
    const QTime time = QTime::fromString(ATime->text().trimmed(), TimeFormat);
    return TDateTime::FromQDateTime(QDateTime(date, time.isValid() ? time : QTime(0, 0)));
}

void TfrmCreateMobileJob::Prepare()
{
    SetLinkedMode(false);
    const TDateTime due = m_due.Value() != 0 ? m_due : ProposedDue(Now());
    const QDateTime moment = due.ToQDateTime();
    edDate->setText(moment.date().toString(DateFormat));
    edTime->setText(moment.time().toString(TimeFormat));
    edLinkedJobDate->setText(edDate->text());
    edLinkedJobTime->setText(edTime->text());
    acAssignToGuest->setVisible(false);
    ShowGuestRow(false);
    if (m_contacts && m_contacts->Active())
        for (m_contacts->First(); !m_contacts->Eof(); m_contacts->Next())
            edGuestEmail->addItem(FieldText(m_contacts, "EMAIL"));
    edGuestEmail->setCurrentText(QString());
    cbSelectJob->blockSignals(true);
    cbSelectJob->clear();
    TkbmMemTable* types = m_jobTypes->Table();
    for (types->First(); !types->Eof(); types->Next())
        cbSelectJob->addItem(FieldText(types, "JOB_NAME"));
    cbSelectJob->setCurrentIndex(-1);
    cbSelectJob->blockSignals(false);
    types->First();
    if (!types->Eof())
        cbSelectJob->setCurrentText(FieldText(types, "JOB_NAME"));
    JobChosen();
}

int TfrmCreateMobileJob::ShowCreateJob(QString& AReply)
{
    Prepare();
    const int result = ShowModal();
    AReply = m_reply;
    return result;
}

void TfrmCreateMobileJob::SetLinkedMode(bool AOn)
{
    resize(520, AOn ? 495 : 295);
    ckCreateLinkedJob->setEnabled(AOn);
    lcgLinkedJobs->setVisible(AOn);
    if (!AOn) {
        ckCreateLinkedJob->setChecked(false);
        return;
    }
    lcgLinkedJobs->setEnabled(ckCreateLinkedJob->isChecked());
    // Only the linked jobs of the chosen type are offered.
    const QString parent = FieldText(m_jobTypes->Table(), "ID");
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

void TfrmCreateMobileJob::ShowGuestRow(bool AShown)
{
    liGuestEmail->setVisible(AShown);
    if (auto* form = qobject_cast<QFormLayout*>(grpJob->layout()))
        if (QWidget* label = form->labelForField(liGuestEmail))
            label->setVisible(AShown);
}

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
    m_jobType = FieldText(types, "JOB_TYPE");
    m_customJobType = FieldText(types, "CUSTOM_JOB_TYPE");
    edJobName->setText(FieldText(types, "JOB_NAME"));
    SelectDuration(cbDuration, types->FieldByName(QStringLiteral("EXPECTED_DURATION_MINUTES"))->AsInteger());
    const bool hasLinked = FieldFlag(types, "HAS_LINKED_JOB");
    const bool guests = FieldFlag(types, "GUEST_USER_ALLOWED");
    SetLinkedMode(hasLinked);
    ckCreateLinkedJob->setEnabled(hasLinked);
    TWEXMobile::GetInstance()->GetUsersForJob(m_jobType, *m_users);
    m_users->First();
    while (!m_users->Eof()) {
        if (FieldText(m_users.get(), "ID").compare(Guest, Qt::CaseInsensitive) == 0 && !guests)
            m_users->Delete();
        else
            m_users->Next();
    }
    if (guests && !m_users->Locate(QStringLiteral("ID"), Guest, {loCaseInsensitive}))
        m_users->AppendRecord({Guest, QStringLiteral("Guest")});
    cbUsers->blockSignals(true);
    cbUsers->clear();
    QList<std::pair<QString, QString>> users;
    for (m_users->First(); !m_users->Eof(); m_users->Next())
        users.append({FieldText(m_users.get(), "VALUE"), FieldText(m_users.get(), "ID")});
    std::sort(users.begin(), users.end());
    for (const auto& [value, id] : users)
        cbUsers->addItem(value, id);
    cbUsers->setCurrentIndex(-1);
    cbUsers->blockSignals(false);
    acAssignToGuest->setVisible(guests);
    ShowGuestRow(false);
}

void TfrmCreateMobileJob::LinkedJobChosen()
{
    TkbmMemTable* linked = m_linkedJobs->Table();
    if (!m_linkedJobs->LocateJobName(cbSelectLinkedJob->currentText())) {
        edLinkedJobName->clear();
        return;
    }
    m_linkedJobType = FieldText(linked, "JOB_TYPE");
    m_linkedCustomJobType = FieldText(linked, "CUSTOM_JOB_TYPE");
    edLinkedJobName->setText(FieldText(linked, "JOB_NAME"));
    SelectDuration(cbLinkedJobDuration, linked->FieldByName(QStringLiteral("EXPECTED_DURATION_MINUTES"))->AsInteger());
}

void TfrmCreateMobileJob::NewGuest()
{
    QString address;
    if (!InputQuery(QStringLiteral("New Guest Email"), QStringLiteral("Email"), address) || address.trimmed().isEmpty())
        return;
    if (m_contacts && m_contacts->Active())
        m_contacts->AppendRecord({QStringLiteral("New"), address.trimmed()});
    edGuestEmail->addItem(address.trimmed());
    edGuestEmail->setCurrentText(address.trimmed());
}

bool TfrmCreateMobileJob::MandatoryFilled()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->property("Tag").toInt() != 1 || !w->isEnabled() || !w->isVisibleTo(this))
            continue;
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

void TfrmCreateMobileJob::CreateJob()
{
    if (!MandatoryFilled())
        return;
    ShowingFailure([this] {
        if (m_beforeCreate)
            m_beforeCreate(m_payload);
        TkbmMemTable* types = m_jobTypes->Table();
        QString secondary;
        if (m_jobTypes->LocateJobName(cbSelectJob->currentText())) {
            secondary = FieldText(types, "SECONDARY_ENTITY_ID");
            m_hasRentalAgreement = FieldFlag(types, "HAS_RA");
        }
        const QString site = QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
        TCreateJobRequest job(edJobName->text().trimmed(), m_entityId, m_schemeId, secondary, m_jobType, site,
                              cbUsers->currentData().toString(), DueOf(edDate, edTime), cbDuration->currentData().toInt(),
                              m_customJobType);
        job.AssignToGuestUser(liGuestEmail->isVisibleTo(this) ? edGuestEmail->currentText().trimmed() : QString());
        std::unique_ptr<TCreateJobRequest> linked;
        if (ckCreateLinkedJob->isChecked() && ckCreateLinkedJob->isEnabled()) {
            if (!m_hasRentalAgreement && m_linkedJobs->LocateJobName(edLinkedJobName->text()))
                m_hasRentalAgreement = FieldFlag(m_linkedJobs->Table(), "HAS_RA");
            linked = std::make_unique<TCreateJobRequest>(edLinkedJobName->text().trimmed(), m_entityId, m_schemeId, secondary,
                                                         m_linkedJobType, site, QString(), DueOf(edLinkedJobDate, edLinkedJobTime),
                                                         cbLinkedJobDuration->currentData().toInt(), m_linkedCustomJobType);
        }
        TMobileJobCreateResult result;
        TWEXMobile::GetInstance()->CreateJob(job, linked.get(), result);
        if (!result.Success) {
            MessageDlg(QStringLiteral("Failed to create mobile job."), mtError, {mbOK});
            return;
        }
        m_reply = result.Reply;
        SetModalResult(mrOk);
    });
}
