/*
 * Builds and runs the shared parts of a client window: top bar, action bar, tabs, right checks,
 * change note and save. The widgets are bound through m_dsClient to one client record, and most
 * methods read or edit that same record. Tabs are built first and filled later, either when the
 * window shows or when a tab is first opened. Saving goes through FinishSave, which runs the
 * checks, collects the client, its note and the pages' data in one TResolveBatch, and closes the
 * window once that batch has resolved. Several pages work only for a stored client, so an empty
 * client number or an unstored record hides, disables or skips them.
 */
#include "fClient.h"

#include "Source/billing/uDateFuncs.h"

#include "IClientNeighbours.h"
#include "IClientWindowPages.h"
#include "fraClientBillingSchedule.h"
#include "uClientAttachment.h"
#include "UdmClient.h"
#include "fraClientConsolidatedInvoices.h"
#include "fraClientGraceDayConfigurations.h"
#include "fraSplitBillingClientConfiguration.h"
#include "UfrmGrabber.h"
#include "fViewMugshot.h"
#include "fraWebAccess.h"
#include "uClientRiskButton.h"
#include "uHireCompanySender.h"
#include "uShowErrors.h"

#include "Common/uResolveBatch.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uHTTPServiceCall.h"
#include "ClientCommon/uUser.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/GlobConfig.h"
#include "Common/qmUtils.h"
#include "Source/organisation/uValidateEmail.h"
#include "Source/attributes/fraEntityAttributeEditor.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeNodeList.h"
#include "Source/attributes/uAttributeValueReadWriter.h"
#include "Source/insurance/fraInsuranceQuestions.h"
#include "Source/risk/uRiskCheck.h"
#include "Source/tariffs/uFuelPriceGridFrame.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Variants.h"

#include <QDesktopServices>
#include <QEvent>
#include <QUrl>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

TfrmClient::TfrmClient(TdmClient* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent),
      m_clients(ADataModule),
      m_dsClient(std::make_unique<TDataSource>()),
      m_referrers(std::make_unique<TDataSource>()),
      m_countries(std::make_unique<TDataSource>()),
      m_fields(this, m_dsClient.get())
{
    // The client number is read when the check runs, not when the window is built, so the hook can
    // be set here before any record is attached. Without a security module the right is refused.
    CheckSwitchRight = [this](const QString& AItem, const QString& ACaption, const QString& AFormCaption,
                              const QString& ATopic, const QString& AAction) {
        TdmSecurity* security = GetSecurity();
        return security
               && security->CheckSecurityItem(AItem, QString(), AAction, ATopic, GetClientNo(), QString(), false, false,
                                              false, AFormCaption, ACaption);
    };
    // Asks for the right to save and, when it is given, hands back the name that goes into the
    // change note. AUserName is left untouched on a refusal, so callers must look at the result
    // first.
    CheckSaveRight = [](const QString& AClientNo, QString& AUserName) {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return false;
        if (!security->CheckSecurityItem(
                QStringLiteral("frmClient.OK"), QString(), QStringLiteral("Save Client Details"),
                QStringLiteral("Client Details/Save"), AClientNo, QString(), false, false, false,
                QStringLiteral("Save Client Details"), QStringLiteral("Save Client Details Changes")))
            return false;
        // The remembered user comes first; the logged-in user stands in when there is none or its
        // name is empty. With neither, the name is empty but the right still holds.
        TIntf<IUser> user = security->GetRememberedUser();
        if (!user || user->GetUserName().isEmpty())
            user = security->GetLoggedInUser();
        AUserName = user ? user->GetUserName() : QString();
        return true;
    };
}

// The sources drop their data sets before the members are destroyed, because the data sets are not
// owned here: the referrers, for one, belong to the global cache and outlive the window.
TfrmClient::~TfrmClient()
{
    m_dsClient->SetDataSet(nullptr);
    m_referrers->SetDataSet(nullptr);
    m_countries->SetDataSet(nullptr);
}

// Without a global cache the combo box is still built, but this call gives it no list to choose
// from.
TDBLookupComboBox* TfrmClient::ReferrerLookup()
{
    if (TGlobalCC* cache = GlobalCC())
        m_referrers->SetDataSet(cache->mtReferrer);
    return m_fields.ReferrerLookup(m_referrers.get());
}

TDBLookupComboBox* TfrmClient::CountryLookup()
{
    // An error while fetching the countries is shown to the user and goes no further, so the combo
    // box is returned either way and the window can still open.
    if (TGlobalCC* cache = GlobalCC())
        RunShowingErrors([&] { m_countries->SetDataSet(cache->GetISOCountries()); });
    return m_fields.CountryLookup(m_countries.get());
}

// The data module loads the account and web users even when the window has no web access page. The
// page is bound only after that load, and the offer of account access depends on whether the
// client has an account.
void TfrmClient::LoadWebAccess()
{
    const QString clientNo = GetClientNo();
    m_clients->LoadAccountAndWebUsers(clientNo);
    if (!m_webAccess)
        return;
    m_webAccess->Bind(m_clients->WebUsers(), m_dsClient->DataSet());
    m_webAccess->SetAccountAccessOffered(m_clients->HasAccount(clientNo));
}

// Adds the page in every case but hides it for a client that is not stored. That visibility is
// more than looks: WebAccessShown reads it back to decide whether the page is checked and saved.
void TfrmClient::AddWebAccessTab(QTabWidget* ATabs)
{
    m_tabs = ATabs;
    m_webAccessTab = new QWidget(ATabs);
    m_webAccessTab->setObjectName(QStringLiteral("tsWebAccess"));
    m_webAccess = new TframeWebAccess(m_webAccessTab);
    auto* layout = new QVBoxLayout(m_webAccessTab);
    layout->addWidget(m_webAccess);
    layout->addStretch();
    ATabs->addTab(m_webAccessTab, QStringLiteral("Web Access"));
    // A client not stored yet has no log-in to give: its web user would hang off nothing.
    const bool shown = !GetClientNo().isEmpty() && TdmClient::IsStored(m_dsClient->DataSet());
    ATabs->setTabVisible(ATabs->indexOf(m_webAccessTab), shown);
    if (shown)
        LoadWebAccess();
}

// False until AddWebAccessTab has run, and false while the tab is hidden. CheckDependents and
// AddWebAccessToSave both ask here, so a hidden page can neither block a save nor add to it.
bool TfrmClient::WebAccessShown() const
{
    return m_webAccess && m_tabs && m_tabs->isTabVisible(m_tabs->indexOf(m_webAccessTab));
}

// Saves the web access page alone in a batch of its own. FinishSave does not use this; it adds the
// page to the shared batch instead.
void TfrmClient::SaveWebAccess()
{
    TResolveBatch batch;
    AddWebAccessToSave(batch);
    batch.Resolve();
}

void TfrmClient::AddWebAccessToSave(TResolveBatch& ABatch)
{
    if (WebAccessShown())
        m_webAccess->AddToSave(ABatch, QString());
}

// Throws instead of returning a result, so a caller that gets past this call may go on. The web
// access page is checked first, then the mandatory attributes.
void TfrmClient::CheckDependents()
{
    if (WebAccessShown())
        m_webAccess->CheckSave(QString());
    // m_attributeDefinitions is created together with m_attributes, so one null test covers both.
    // Definitions that did not load are not active, and then no attribute is demanded.
    if (!m_attributes || !m_attributeDefinitions->IsActive())
        return;
    QString missing;
    for (int i = 0; i < m_attributes->Nodes().Count(); ++i) {
        const TAttributeNode* node = m_attributes->Nodes().At(i);
        // Only attribute nodes count, not other kinds of node in the tree. A value is missing when
        // its text is empty, and the missing captions are gathered so that the user sees them all
        // in one message.
        if (node->Kind == TAttributeNode::nkAttribute && node->Mandatory
            && VarToStr(m_attributes->RowValue(node)).isEmpty())
            missing += node->GridRow->text(0) + u'\n';
    }
    if (!missing.isEmpty())
        throw EAttributeNodeList(QStringLiteral("Please make sure you have filled in the following: ")
                                 + QStringLiteral("\n\n") + missing);
}

// An empty result means no client: no data set, a closed one or a number not given yet. Many
// methods use it as their test before loading anything.
QString TfrmClient::GetClientNo()
{
    TDataSet* ds = m_dsClient->DataSet();
    return ds && ds->Active() ? ds->FieldByName(QStringLiteral("Client No"))->AsString() : QString();
}

// Fills the pages that need data as soon as the window shows. Errors from the billing frames and
// from the consolidated invoices are caught separately, so a failure in one still lets the other
// load.
void TfrmClient::FormShow()
{
    // The configurations are loaded before the two billing frames below and outside their error
    // handler, so an error here leaves FormShow at once.
    m_clients->LoadBillingConfigurations(GetClientNo());
    if (!GetClientNo().isEmpty())
        RunShowingErrors([this] {
            LoadBillingScheduleFrame();
            LoadBillingFrame();
        });
    if (m_consolidated && !GetClientNo().isEmpty() && TdmClient::IsStored(m_dsClient->DataSet()))
        RunShowingErrors([this] { m_consolidated->LoadForClient(GetClientNo()); });
}

// Qt sends this event each time the window is shown, so FormShow and StartRiskCheck run again on a
// later show. Only the alert notes are held to one showing.
void TfrmClient::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    FormShow();
    StartRiskCheck();
    // Once per window, as the vehicle window does: a stored client's alerts come up on opening.
    if (!m_alertsShown && TdmClient::IsStored(m_dsClient->DataSet()) && !GetClientNo().isEmpty()) {
        // Set before the notes are opened, so neither an error in them nor another show event
        // while they are up brings them a second time.
        m_alertsShown = true;
        if (auto* notes = TUIManagerRegistry::Find<IClientNoteWindows>())
            RunShowingErrors([&] { notes->ShowEntityAlertNotes(GetClientNo()); });
    }
}

QString TfrmClient::BuildChangeNoteText(const QString& AUserName, const QString& AChanges)
{
    return QStringLiteral("Client record modified by user : ") + AUserName + QStringLiteral("\r\n") + AChanges;
}

// Writes the change note in a batch of its own. FinishSave calls CheckAudit and AddAuditNote
// separately, as the text must be taken early and stored late.
void TfrmClient::AuditSave()
{
    TResolveBatch batch;
    AddAuditNote(batch, CheckAudit());
    batch.Resolve();
}

// Returns the note text, or an empty string when tracking is off or nothing tracked has changed;
// AddAuditNote then adds nothing. A refused right throws, which ends the save before anything is
// stored. The user is asked for the right only when there is a change to record.
QString TfrmClient::CheckAudit()
{
    if (!QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientDetailsTrackChanges()
        || !HasTrackedChanges())
        return QString();
    QString userName;
    if (!CheckSaveRight || !CheckSaveRight(GetClientNo(), userName))
        throw EfrmClient(QStringLiteral("Client details save cancelled"));
    return BuildChangeNoteText(userName, GetChangeAuditText());
}

void TfrmClient::AddAuditNote(TResolveBatch& ABatch, const QString& ANoteText)
{
    if (ANoteText.isEmpty())
        return;
    TUIManagerRegistry::Require<IClientChangeNotes>()->AddClientNote(ABatch, ANoteText, GetClientNo(),
                                                                     QStringLiteral("CLIENT_MOD"));
}

bool TfrmClient::CanCloseWithOk()
{
    return CheckMandatoryFields();
}

// The order matters. The checks that can refuse come first, then the note text, then the last
// edits to the record, and only then the batch. A mandatory field that fails returns quietly to
// the open window, while later refusals arrive as exceptions.
void TfrmClient::FinishSave()
{
    if (!CanCloseWithOk())
        return;
    // Runs before the record is touched, so a missing attribute or a bad web access entry leaves
    // the user's edits as they were.
    CheckDependents();
    // The change text is taken while the record still holds its old values.
    const QString note = CheckAudit();
    // Moves the two values that are not fully data-bound from their controls into the record. This
    // has to happen before AddClientToSave collects the record.
    SaveGraceAndDiscount();
    // One transaction: a refusal anywhere stores none of it. The attribute values go first, as
    // an internal one writes a field of the client row.
    TResolveBatch batch;
    AddAttributeValuesToSave(batch);
    AddClientToSave(batch);
    AddAuditNote(batch, note);
    AddWebAccessToSave(batch);
    SaveBillingPage(&batch);
    AddDependentsToSave(batch);
    // An exception here skips the next line, so the window stays open with the edits still in it.
    // The modal result is set only once the whole batch has gone through.
    batch.Resolve();
    SetModalResult(mrOk);
}

int TfrmClient::WholeYears(TDateTime AFrom, TDateTime ATo)
{
    return TDateFuncs::WholeYears(AFrom, ATo);
}

// Drops the part day and ignores which date is earlier. From day 10.75 to day 12.25 is 1.5 days
// and gives 1, and swapping the two dates gives the same.
int TfrmClient::WholeDays(TDateTime AFrom, TDateTime ATo)
{
    return int(std::fabs(ATo.Value() - AFrom.Value()));
}

// Builds one entry for each changed field by comparing the old value with the current one as text.
// It can tell a difference only while the data set still keeps the old values, so it must run
// before they are replaced.
QString TfrmClient::ChangeLines(TDataSet* ADataSet, const QList<TTrackedField>& AFields)
{
    QString text;
    for (const TTrackedField& f : AFields) {
        TField* field = ADataSet->FieldByName(QString::fromLatin1(f.Field));
        const QString before = VarToStr(field->OldValue());
        const QString after = field->AsString();
        if (before == after)
            continue;
        // The prefix has to bring its own opening quote, as only the closing ones are added here.
        // A prefix of: Name changed from " with Smith and Jones gives: Name changed from "Smith"
        // to "Jones".
        text += QString::fromLatin1(f.Prefix) + before + QStringLiteral("\" to \"") + after + u'"';
        // Each entry ends with a line break except the one for CONTACT_COUNTRY, whose name is
        // matched without regard to case.
        if (QString::fromLatin1(f.Field).compare(QLatin1String("CONTACT_COUNTRY"), Qt::CaseInsensitive) != 0)
            text += QStringLiteral("\r\n");
    }
    return text;
}

// Makes the same comparison as ChangeLines but stops at the first difference. Only a record in
// edit state counts: a new client in insert state has no earlier values, and a browsing one has no
// pending change.
bool TfrmClient::TrackedChanged(TDataSet* ADataSet, const QList<TTrackedField>& AFields)
{
    if (!ADataSet || ADataSet->State() != dsEdit)
        return false;
    for (const TTrackedField& f : AFields) {
        TField* field = ADataSet->FieldByName(QString::fromLatin1(f.Field));
        if (VarToStr(field->OldValue()) != field->AsString())
            return true;
    }
    return false;
}

// Keeps the three controls for OverrideGraceClicked and SaveGraceAndDiscount, which do nothing
// with a control that was never handed over here.
void TfrmClient::LoadGraceAndDiscount(QCheckBox* AOverride, QLineEdit* AMinutes, QDoubleSpinBox* ADiscount)
{
    m_graceOverride = AOverride;
    m_graceMinutes = AMinutes;
    m_discount = ADiscount;
    TDataSet* ds = m_dsClient->DataSet();
    // Whether the client has its own grace minutes is not stored separately: a null field means no
    // override, and any value, even 0, means there is one.
    const bool hasMinutes = ds && ds->Active() && !ds->FieldByName(QStringLiteral("GRACE_MINUTES"))->IsNull();
    AOverride->setChecked(hasMinutes);
    AMinutes->setEnabled(hasMinutes);
    TField* discount = ds && ds->Active() ? ds->FieldByName(QStringLiteral("CLIENT_DISCOUNT_PERCENT")) : nullptr;
    // A null discount shows as 0. SaveGraceAndDiscount turns 0 back into null, so opening and
    // saving a client without a discount changes nothing.
    ADiscount->setValue(discount && !discount->IsNull() ? discount->AsFloat() : 0);
}

// Ticking the box on an empty field fills in the set-up's grace minutes as a starting value.
// Unticking only disables the edit; the number stays in the record until SaveGraceAndDiscount
// clears it, so ticking again before the save brings it back.
void TfrmClient::OverrideGraceClicked()
{
    if (!m_graceOverride)
        return;
    m_graceMinutes->setEnabled(m_graceOverride->isChecked());
    TDataSet* ds = m_dsClient->DataSet();
    TField* minutes = ds->FieldByName(QStringLiteral("GRACE_MINUTES"));
    if (m_graceOverride->isChecked() && minutes->IsNull()) {
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        minutes->SetAsInteger(QuorvelConfigManager()->SetupTableSettingsGroup()->GetGraceMinutes());
    }
}

void TfrmClient::SaveGraceAndDiscount()
{
    TDataSet* ds = m_dsClient->DataSet();
    // Opens the record for editing only when there is something to write. Calling it up front
    // would put an unchanged client into edit state.
    auto edit = [ds] {
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
    };
    TField* minutes = ds->FieldByName(QStringLiteral("GRACE_MINUTES"));
    // An unticked override is stored as null. When it is ticked nothing is needed here, as the
    // edit box is bound to GRACE_MINUTES and writes the field itself.
    if (m_graceOverride && !m_graceOverride->isChecked() && !minutes->IsNull()) {
        edit();
        minutes->Clear();
    }
    if (!m_discount)
        return;
    TField* discount = ds->FieldByName(QStringLiteral("CLIENT_DISCOUNT_PERCENT"));
    const double value = m_discount->value();
    // An invalid variant stands for null, the stored form of no discount.
    const QVariant wanted = value == 0 ? QVariant() : QVariant(value);
    // Null and 0 are kept apart on the record's side. A null field with 0 in the box is the same,
    // and so is 5 with 5, but a stored 0 with 0 in the box differs and is cleared to null.
    const bool same = wanted.isValid() ? !discount->IsNull() && discount->AsFloat() == value : discount->IsNull();
    if (!same) {
        edit();
        if (wanted.isValid())
            discount->SetAsFloat(value);
        else
            discount->Clear();
    }
}

// Flips the client between on stop and not on stop. If the record was already being edited, the
// new status stays pending with the other edits; otherwise the edit opened here is posted straight
// away.
void TfrmClient::ToggleOnStop()
{
    TDataSet* ds = m_dsClient->DataSet();
    const bool wasEditing = ds->State() == dsEdit || ds->State() == dsInsert;
    if (!wasEditing)
        ds->Edit();
    TField* status = ds->FieldByName(QStringLiteral("ClientStatus"));
    // 0 means not on stop and becomes -1. Any other value, not just -1, goes back to 0.
    status->SetAsInteger(status->AsInteger() == 0 ? -1 : 0);
    if (!wasEditing)
        ds->Post();
}

// Reads the status from the record and keeps no state, so it has to be called again after each
// change, as the On Stop button does after ToggleOnStop.
void TfrmClient::PaintOnStop(QPushButton* AButton)
{
    TDataSet* ds = m_dsClient->DataSet();
    const bool onStop = ds && ds->Active() && ds->FieldByName(QStringLiteral("ClientStatus"))->AsInteger() != 0;
    SetControlColor(AButton, onStop ? clRed : clBtnFace);
}

TDataSet* TfrmClient::Client() const
{
    return m_dsClient->DataSet();
}

// Creates the controls that later steps rely on: seDiscount must exist before LoadSettings reads
// the discount into it.
QHBoxLayout* TfrmClient::BuildTopBar(const QString& ADiscountCaption)
{
    edtClientNo = m_fields.ReadOnlyEdit("edtClientNo", "Client No");
    edtAccountNo = m_fields.ReadOnlyEdit("edtAccountNo", "Account No");
    seDiscount = new QDoubleSpinBox(this);
    seDiscount->setObjectName(QStringLiteral("seDiscount"));
    // Qt's default upper limit of 99.99 would clamp a discount of 100, so the range is set before
    // a value is loaded.
    seDiscount->setRange(0, 100);
    btnOnStop = new QPushButton(QStringLiteral("On Stop"), this);
    btnOnStop->setObjectName(QStringLiteral("btnOnStop"));
    btnRegisterPortalUser = new QPushButton(QStringLiteral("Register Portal User"), this);
    btnRegisterPortalUser->setObjectName(QStringLiteral("btnRegisterPortalUser"));
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnOnStop, &QPushButton::clicked, this, [this] {
        ToggleOnStop();
        PaintOnStop(btnOnStop);
    });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Client No"), this));
    top->addWidget(edtClientNo);
    top->addWidget(new QLabel(QStringLiteral("Account No"), this));
    top->addWidget(edtAccountNo);
    top->addWidget(new QLabel(ADiscountCaption, this));
    top->addWidget(seDiscount);
    top->addWidget(btnOnStop);
    top->addStretch();
    top->addWidget(btnRegisterPortalUser);
    top->addWidget(btnSave);
    top->addWidget(btnCancel);
    return top;
}

void TfrmClient::AddGraceAndAccountRef(QFormLayout* AForm)
{
    chkGraceOverride = new QCheckBox(QStringLiteral("Override"), this);
    chkGraceOverride->setObjectName(QStringLiteral("chkGraceOverride"));
    edtGraceMinutes = m_fields.Edit("edtGraceMinutes", "GRACE_MINUTES");
    // Qt emits clicked only for the user's own action. LoadGraceAndDiscount can therefore tick the
    // box from the record without running OverrideGraceClicked, which could put the record into
    // edit state.
    connect(chkGraceOverride, &QCheckBox::clicked, this, &TfrmClient::OverrideGraceClicked);
    auto* grace = new QHBoxLayout;
    grace->addWidget(chkGraceOverride);
    grace->addWidget(edtGraceMinutes);
    AForm->addRow(QStringLiteral("Grace Minutes"), grace);
    edtAccountRef = m_fields.ReadOnlyEdit("edtAccountRef", "account_ref");
    AForm->addRow(QStringLiteral("Account Ref"), edtAccountRef);
    // Hiding the form row takes its label away along with the edit; hiding only the edit's own
    // widget is not relied on here.
    AForm->setRowVisible(edtAccountRef,
                         QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAccountRefEnabled());
}

// Gives 0 for a closed data set or a missing birth date. DateOf returns day 0 for null, and day 1
// is treated as no date as well, so neither shows as an age of more than a century.
QString TfrmClient::AgeText(TDataSet* ADataSet, TDateTime ANow)
{
    const TDateTime dob = ADataSet && ADataSet->Active() ? DateOf(ADataSet, "DOB") : TDateTime(0);
    return dob.Value() <= 1 ? QStringLiteral("0") : QString::number(WholeYears(dob, ANow));
}

// Turns null into day 0, the value that the callers here test for as no date.
TDateTime TfrmClient::DateOf(TDataSet* ADataSet, const char* AField)
{
    TField* field = ADataSet->FieldByName(QString::fromLatin1(AField));
    return field->IsNull() ? TDateTime(0) : field->AsDateTime();
}

// True means there is no objection, which includes the cases that cannot be judged: either date
// missing, or a licence not issued by exactly DVLA. If both dates are there and WholeYears gives
// 15, the message appears and the result is false; 16 passes.
bool TfrmClient::PassesDvlaTestAge(TDataSet* ADataSet)
{
    const TDateTime dob = DateOf(ADataSet, "DOB");
    const TDateTime test = DateOf(ADataSet, "Date of Test");
    if (test.Value() == 0 || dob.Value() == 0 || WholeYears(dob, test) >= 16
        || ADataSet->FieldByName(QStringLiteral("Issued By"))->AsString() != QLatin1String("DVLA"))
        return true;
    ShowMessage(
        QStringLiteral("The client must have been at least 16 years of age when passing a DVLA driving test! "));
    return false;
}

// The button's colour carries the state: yellow marks that an occupation must still be picked. A
// button of another colour passes without a look at the record, and a yellow one passes once
// OccupationID is not 0.
bool TfrmClient::PassesOccupationPick(QWidget* AButton, TDataSet* ADataSet)
{
    if (GetControlColor(AButton) != clYellow || ADataSet->FieldByName(QStringLiteral("OccupationID"))->AsInteger() != 0)
        return true;
    MessageDlg(QStringLiteral("Please ensure that you have picked an occupation from the list"), mtWarning, {mbOK});
    return false;
}

// Shows when the licence was last checked and turns the label yellow when a new check is due. A
// closed data set leaves the label as it is.
void TfrmClient::PaintLicenceCheck(QLabel* ALabel, TDataSet* ADataSet, TDateTime ANow)
{
    if (!ADataSet || !ADataSet->Active())
        return;
    // The setting counts weeks; the check is in whole days.
    const int weeks =
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientDetailsLicenceCheckLastsForWeeks();
    const TDateTime checked = DateOf(ADataSet, "LICENCE_CHECKED_DT");
    // With 4 weeks the limit is 28 days: 27 days and 23 hours count as 27 and are not due, 28 days
    // are. A negative setting turns the reminder off, and 0 makes it due at once. A licence never
    // checked has day 0, tens of thousands of days back, so it is due under any ordinary setting
    // while its text stays empty.
    const bool due = weeks >= 0 && WholeDays(checked, ANow) >= weeks * 7;
    ALabel->setText(checked.Value() == 0 ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), checked));
    SetControlColor(ALabel, due ? clYellow : clBtnFace);
}

// Records the check under the user who enters a password at this moment, not under whoever is
// logged in. No security module and no user from the prompt both end in the same exception, before
// anything is recorded.
void TfrmClient::RecordLicenceCheck(TdmClient* AClients, int AClientKind, const QString& AItem, const QString& ATopic,
                                    const QString& AClientNo)
{
    TdmSecurity* security = GetSecurity();
    if (!security)
        throw Exception(QStringLiteral("User not authorised"));
    TIntf<IUser> user = security->PromptForUser(QStringLiteral("Please enter your password"));
    if (!user)
        throw Exception(QStringLiteral("User not authorised"));
    // The check is recorded before the audit entry, so an exception here leaves no audit line for
    // a check that did not happen.
    AClients->RecordLicenceCheck(AClientKind, user->GetId());
    security->WriteAudit(user, AItem, QuorvelApplication()->GetCurrentSiteID(), ATopic, AClientNo,
                         QStringLiteral("Licence Checked"), 0, QString(), QString());
}

// Builds a mail link with the company name in the subject and, after three line breaks, below the
// empty body.
QString TfrmClient::MailToUrl(const QString& AAddress, const QString& ACompanyName)
{
    // Without encoding, an ampersand in the company name would end the subject early and start a
    // new parameter. A & B becomes A%20%26%20B.
    auto encoded = [](const QString& AText) { return QString::fromLatin1(QUrl::toPercentEncoding(AText)); };
    return QStringLiteral("mailto:") + AAddress + QStringLiteral("?subject=")
           + encoded(QStringLiteral("Email from ") + ACompanyName) + QStringLiteral("&body=")
           + encoded(QStringLiteral("\r\n\r\n\r\n") + ACompanyName);
}

// Puts the given edit in a row beside a button that opens the user's mail program. The address is
// read at the click, so it is the text as it then stands, even if not saved.
QHBoxLayout* TfrmClient::EmailRow(QWidget* AOwner, QLineEdit* AEmail)
{
    auto* mail = new QToolButton(AOwner);
    mail->setObjectName(QStringLiteral("btnMail"));
    mail->setText(QStringLiteral("Mail"));
    mail->setToolTip(QStringLiteral("Write to this address"));
    // Keeps the button in step with the edit. The test for empty text is separate, so a blank
    // address disables the button whatever the validator says about it.
    auto follow = [mail, AEmail] {
        mail->setEnabled(TValidateEmail::IsValid(AEmail->text().trimmed()) && !AEmail->text().trimmed().isEmpty());
    };
    connect(AEmail, &QLineEdit::textChanged, mail, follow);
    // textChanged reports only later changes, so the text already in the edit needs this first
    // call.
    follow();
    connect(mail, &QToolButton::clicked, AOwner,
            [AEmail] { QDesktopServices::openUrl(QUrl(MailToUrl(AEmail->text().trimmed(), HireCompanyName()))); });
    auto* row = new QHBoxLayout;
    row->addWidget(AEmail, 1);
    row->addWidget(mail);
    return row;
}

// Builds the grid of conviction points with its buttons and the code chooser, all working on the
// current row of APoints. The grid is handed back through AGrid for the caller to keep; the panel
// owns it.
QWidget* TfrmClient::PointsPanel(QWidget* AOwner, TDataSource* APoints, TDataGrid*& AGrid)
{
    auto* panel = new QWidget(AOwner);
    panel->setObjectName(QStringLiteral("pnlPoints"));
    TDataSet* codes = GlobalCC() ? GlobalCC()->mtConvictionCodes : nullptr;
    auto* grid = new TDataGrid(panel);
    grid->setObjectName(QStringLiteral("grdPoints"));
    grid->AddColumn(QStringLiteral("CONVICTION_DATE"), QStringLiteral("Date"), 90);
    // Changes only what is displayed: the row's code goes through the conviction codes to get a
    // readable text, and the field keeps its value. The codes data set is taken once, when the
    // panel is built, and is null without a global cache.
    grid->AddColumn(QStringLiteral("Code"), QStringLiteral("Code"), 220)->OnGetDisplayText = [codes](TGridColumn*, int,
                                                                                                     QString& AText) {
        AText = TframeInsuranceQuestions::ConvictionCodeText(codes, AText);
    };
    grid->AddColumn(QStringLiteral("Fine"), QStringLiteral("Fine"), 70);
    grid->AddColumn(QStringLiteral("Points"), QStringLiteral("Points"), 60);
    grid->AddColumn(QStringLiteral("BAN"), QStringLiteral("Ban (months)"), 80);
    grid->SetDataSource(APoints);
    grid->setMaximumHeight(140);
    AGrid = grid;

    // The code of the focused row is chosen from the conviction codes.
    auto* codeList = new TDataSource();
    // The panel becomes the owner, so this source lives as long as the combo box that lists from
    // it and is freed with the panel.
    codeList->setParent(panel);
    codeList->SetDataSet(codes);
    auto* code = new TDBLookupComboBox(panel);
    code->setObjectName(QStringLiteral("lcbConvictionCode"));
    code->SetListSource(codeList);
    // Two different fields are called Code here. The points row's Code receives the CODE_PKEY of
    // the chosen entry, while the list shows that entry's own Code.
    code->SetKeyField(QStringLiteral("CODE_PKEY"));
    code->SetListField(QStringLiteral("Code"));
    code->SetDataField(QStringLiteral("Code"));
    code->SetDataSource(APoints);
    auto* add = new QPushButton(QStringLiteral("New"), panel);
    add->setObjectName(QStringLiteral("btnNewPoints"));
    auto* remove = new QPushButton(QStringLiteral("Delete"), panel);
    remove->setObjectName(QStringLiteral("btnDeletePoints"));
    connect(add, &QPushButton::clicked, panel, [APoints] {
        RunShowingErrors([APoints] {
            if (TDataSet* points = APoints->DataSet(); points && points->Active())
                points->Append();
        });
    });
    connect(remove, &QPushButton::clicked, panel, [APoints] {
        RunShowingErrors([APoints] {
            TDataSet* points = APoints->DataSet();
            // Deleting needs a row to work on. A missing, closed or empty data set ends quietly,
            // before the question is asked.
            if (!points || !points->Active() || points->IsEmpty())
                return;
            if (MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, {mbYes, mbNo}) == mrYes)
                points->Delete();
        });
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(new QLabel(QStringLiteral("Code"), panel));
    buttons->addWidget(code, 1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(grid);
    return panel;
}

// On a failure it brings the documents tab to the front before the message, so the user sees where
// the documents are missing. The caller must stop its save when this returns false.
bool TfrmClient::PassesDocumentCheck(TdmClient* AClients, int ARole, QTabWidget* ATabs, QWidget* ADocumentsTab)
{
    if (AClients->GetClientAttachment()->HasRequiredAttachments(ARole))
        return true;
    ATabs->setCurrentWidget(ADocumentsTab);
    ShowMessage(QStringLiteral("Ensure you have attached the required documents and that they have not expired."));
    return false;
}

// The prices are not loaded here but when the tab is first opened, which spares the work for users
// who never look at them. The frame can be edited only if account editing was allowed when the tab
// was built.
void TfrmClient::AddFuelTab(QTabWidget* ATabs, bool AShown)
{
    m_fuelTab = new QWidget(ATabs);
    m_fuelTab->setObjectName(QStringLiteral("tsFuel"));
    m_fuelFrame = new TFuelPriceGridFrame(m_fuelTab);
    m_fuelFrame->setObjectName(QStringLiteral("frameFuelPrices"));
    m_fuelFrame->setEnabled(m_clients->AllowAccountEdit);
    auto* layout = new QVBoxLayout(m_fuelTab);
    layout->addWidget(m_fuelFrame);
    ATabs->addTab(m_fuelTab, QStringLiteral("Fuel"));
    ATabs->setTabVisible(ATabs->indexOf(m_fuelTab), AShown && TdmClient::IsStored(m_dsClient->DataSet()));
    connect(ATabs, &QTabWidget::currentChanged, this, [this, ATabs](int AIndex) {
        if (ATabs->widget(AIndex) == m_fuelTab)
            RunShowingErrors([this] { LoadFuelPrices(); });
    });
}

void TfrmClient::LoadFuelPrices()
{
    if (m_fuelLoaded || !m_fuelFrame)
        return;
    m_fuelFrame->ShowClientPrices(GetClientNo());
    // Set only after the prices have loaded. If loading throws, the flag stays false and the next
    // visit to the tab tries again.
    m_fuelLoaded = true;
}

// Adds both tabs but leaves their frames empty until each is opened. The tabs are hidden for a
// client that is not stored, so there is then no way to open and load them.
void TfrmClient::AddGraceDayAndSplitBillingTabs(QTabWidget* ATabs)
{
    const bool stored = !GetClientNo().isEmpty() && TdmClient::IsStored(m_dsClient->DataSet());
    m_graceDaysTab = new QWidget(ATabs);
    m_graceDaysTab->setObjectName(QStringLiteral("tsGraceDays"));
    m_graceDays = new TframeClientGraceDayConfigurations(m_graceDaysTab);
    (new QVBoxLayout(m_graceDaysTab))->addWidget(m_graceDays);
    ATabs->addTab(m_graceDaysTab, QStringLiteral("Grace Days"));
    ATabs->setTabVisible(ATabs->indexOf(m_graceDaysTab), stored);

    m_splitBillingTab = new QWidget(ATabs);
    m_splitBillingTab->setObjectName(QStringLiteral("tsSplitBilling"));
    auto* split = new QVBoxLayout(m_splitBillingTab);
    TDBCheckBox* allow = m_fields.CheckBox("chkAllowSplitBilling", "Allow Split Billing", "SPLIT_BILLING_ALLOWED");
    TDBCheckBox* byDefault =
        m_fields.CheckBox("chkSplitBillByDefault", "Split Bill By Default", "DEFAULT_TO_SPLIT_BILLING");
    chkAllowSplitBilling = allow;
    chkSplitBillByDefault = byDefault;
    split->addWidget(allow);
    split->addWidget(byDefault);
    m_splitBilling = new TframeSplitBillingClientConfiguration(m_splitBillingTab);
    split->addWidget(m_splitBilling, 1);
    // Uses toggled, not clicked, so the second box also follows when the record, and not the user,
    // changes the first.
    connect(allow, &QCheckBox::toggled, this, [this](bool AOn) { chkSplitBillByDefault->setVisible(AOn); });
    ATabs->addTab(m_splitBillingTab, QStringLiteral("Split Billing"));
    ATabs->setTabVisible(ATabs->indexOf(m_splitBillingTab), stored);

    connect(ATabs, &QTabWidget::currentChanged, this, [this, ATabs](int AIndex) {
        RunShowingErrors([&] {
            if (ATabs->widget(AIndex) == m_graceDaysTab)
                LoadGraceDays();
            else if (ATabs->widget(AIndex) == m_splitBillingTab)
                LoadSplitBilling();
        });
    });
}

void TfrmClient::LoadGraceDays()
{
    // Loading again for the same client is skipped, so going to another tab and back does not
    // fetch the data anew or replace what is in the frame.
    if (!m_graceDays->IsLoadedFor(GetClientNo()))
        m_graceDays->LoadForClient(GetClientNo());
}

void TfrmClient::LoadSplitBilling()
{
    if (!m_splitBilling->IsLoadedFor(GetClientNo()))
        m_splitBilling->LoadForClient(GetClientNo());
    TDataSet* ds = Client();
    // Needed besides the toggled connection: a box that starts unticked and stays so emits no
    // signal, and the default box would remain visible.
    chkSplitBillByDefault->setVisible(ds && ds->Active()
                                      && ds->FieldByName(QStringLiteral("SPLIT_BILLING_ALLOWED"))->AsInteger() != 0);
}

// Needs the definitions to be active. If they failed to load in AddAttributesTab, no attribute
// value is saved, just as CheckDependents then demands none.
void TfrmClient::AddAttributeValuesToSave(TResolveBatch& ABatch)
{
    if (m_attributes && m_attributeDefinitions->IsActive())
        m_attributes->SaveValues(m_attributeDefinitions.get(), m_attributeValues.get(), GetClientNo(), {Client()}, {},
                                 &ABatch);
}

// Adds the pages that hang off the client to the save. FinishSave calls this last, after the
// client itself is in the batch.
void TfrmClient::AddDependentsToSave(TResolveBatch& ABatch)
{
    if (IClientWindowPages* pages = TUIManagerRegistry::Find<IClientWindowPages>())
        for (QWidget* page : m_neighbourPages)
            pages->AddPageToSave(page, this, ABatch);
    if (m_graceDays)
        m_graceDays->AddToSave(ABatch);
    // The split billing page is loaded on its first visit. If it was never opened it holds nothing
    // of this client, so it is left out of the save.
    if (m_splitBilling && m_splitBilling->IsLoadedFor(GetClientNo()))
        m_splitBilling->AddToSave(ABatch);
}

// Builds the row of buttons that act on the client as a whole. They are enabled once, from whether
// the client is stored at this moment, so the client record must be attached before this runs.
QHBoxLayout* TfrmClient::BuildActionBar()
{
    const bool stored = !GetClientNo().isEmpty() && TdmClient::IsStored(m_dsClient->DataSet());
    // Gives each button the same treatment: a name, the stored-client rule, and an action whose
    // errors are shown to the user and do not escape into Qt's event loop.
    auto button = [this, stored](const char* AName, const char* ACaption, std::function<void()> AAction) {
        auto* b = new QPushButton(QString::fromLatin1(ACaption), this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setEnabled(stored);
        connect(b, &QPushButton::clicked, this, [AAction = std::move(AAction)] { RunShowingErrors(AAction); });
        return b;
    };
    btnAccount = button("btnAccount", "Account", [this] { EditAccount(); });
    // Replaces the plain stored rule set by the helper, as the account also needs the right to
    // edit accounts.
    btnAccount->setEnabled(stored && m_clients->AllowAccountEdit);
    btnInsurance = button("btnInsurance", "Insurance", [this] { EditInsurance(); });
    btnAdditionalDrivers = button("btnAdditionalDrivers", "Additional Drivers",
                                  [this] { m_clients->EditClientAdditionalDrivers(GetClientNo()); });
    btnViewNotes = ViewNotesButton(this, stored, [this] { return GetClientNo(); });
    btnNewTask = NewTaskButton(this, stored, [this] { return GetClientNo(); });
    btnRiskCheck = button("btnRiskCheck", "Risk Check", [this] { RunRiskCheck(); });
    btnRiskCheck->setVisible(m_clients->IsDriverRiskEnabled());
    // m_risk exists only once the action bar is built. StartRiskCheck and PaintRiskCheck therefore
    // test it, as a window without the bar can still be shown.
    m_risk = std::make_unique<TClientRiskButton>(btnRiskCheck);
    btnMakeRiskReport = button("btnMakeRiskReport", "Make Risk Report", [this] { MakeRiskReport(); });
    btnReports = new QToolButton(this);
    btnReports->setObjectName(QStringLiteral("btnReports"));
    btnReports->setText(QStringLiteral("Reports"));
    // The button has no action of its own, so a plain click opens the menu.
    btnReports->setPopupMode(QToolButton::InstantPopup);
    BuildReportsMenu();
    auto* bar = new QHBoxLayout;
    for (QPushButton* b :
         {btnAccount, btnInsurance, btnAdditionalDrivers, btnNewTask, btnViewNotes, btnRiskCheck, btnMakeRiskReport})
        bar->addWidget(b);
    bar->addWidget(btnReports);
    bar->addStretch();
    return bar;
}

// Offers the user-defined queries that are meant for a single client. If there are none, or if
// fetching them fails, the menu is empty and the button is disabled.
void TfrmClient::BuildReportsMenu()
{
    auto* menu = new QMenu(btnReports);
    if (IUserDefinedQueries* queries = TUIManagerRegistry::Find<IUserDefinedQueries>()) {
        QList<QPair<QString, QString>> stored;
        RunShowingErrors([&] { stored = queries->GetQueries(); });
        for (const auto& [name, text] : stored)
            if (text.startsWith(QLatin1String("@:client_id")))
                menu->addAction(name, this,
                                [this, name] { RunShowingErrors([&] { m_clients->RunClientQuery(name); }); });
    }
    btnReports->setMenu(menu);
    btnReports->setEnabled(!menu->actions().isEmpty() && !GetClientNo().isEmpty());
}

// The client number comes as a function so that it is asked for at the click, by when the window
// may hold a different number than when the button was made.
QPushButton* TfrmClient::NewTaskButton(QWidget* AOwner, bool AStored, std::function<QString()> AClientNo)
{
    auto* b = new QPushButton(QStringLiteral("New Task"), AOwner);
    b->setObjectName(QStringLiteral("btnNewTask"));
    // The button is enabled only if the note windows are registered when it is built. The click
    // then uses Require, which needs them to be registered still.
    b->setEnabled(AStored && TUIManagerRegistry::Find<IClientNoteWindows>());
    connect(b, &QPushButton::clicked, AOwner, [AClientNo = std::move(AClientNo)] {
        RunShowingErrors([&] {
            TUIManagerRegistry::Require<IClientNoteWindows>()->AddNote(QuorvelApplication()->GetCurrentSiteID(),
                                                                       AClientNo());
        });
    });
    return b;
}

QPushButton* TfrmClient::ViewNotesButton(QWidget* AOwner, bool AStored, std::function<QString()> AClientNo)
{
    // Qt takes a single ampersand as the mark of a shortcut key, so it is doubled to show one.
    auto* b = new QPushButton(QStringLiteral("View Tasks && Notes"), AOwner);
    b->setObjectName(QStringLiteral("btnViewNotes"));
    b->setEnabled(AStored && TUIManagerRegistry::Find<IClientNoteWindows>());
    connect(b, &QPushButton::clicked, AOwner, [AClientNo = std::move(AClientNo)] {
        RunShowingErrors([&] { TUIManagerRegistry::Require<IClientNoteWindows>()->ShowEntityNotes(AClientNo()); });
    });
    return b;
}

// The mandatory fields must be filled in before the account can be opened.
void TfrmClient::EditAccount()
{
    if (!CanCloseWithOk())
        return;
    m_clients->EditAccount(Client());
    // The account may have been created in the window just closed, so the offer on the web access
    // page is worked out afresh.
    if (m_webAccess)
        m_webAccess->SetAccountAccessOffered(m_clients->HasAccount(GetClientNo()));
}

void TfrmClient::EditInsurance()
{
    m_clients->EditInsurance(ClientKind());
}

// Called on each show of the window. It does nothing without the action bar, with driver risk
// switched off, or for a client that is not stored.
void TfrmClient::StartRiskCheck()
{
    if (m_risk && m_clients->IsDriverRiskEnabled() && !GetClientNo().isEmpty()
        && TdmClient::IsStored(m_dsClient->DataSet()))
        m_risk->Start(GetClientNo());
}

void TfrmClient::RunRiskCheck()
{
    m_risk->Run(GetClientNo());
}

void TfrmClient::PaintRiskCheck(bool AHasEntries)
{
    if (m_risk)
        m_risk->Paint(AHasEntries);
}

void TfrmClient::MakeRiskReport()
{
    // A report reads the client as stored; the window's edits wait for its own Save.
    m_risk->Report(GetClientNo(), QuorvelApplication()->GetCurrentSiteID());
}

// Lets the user change a box only with the right for it, and otherwise puts both the record and
// the box back. The check runs after the click, so the box has already changed by then.
void TfrmClient::GuardRightsSwitch(QCheckBox* ABox, const QString& AItem, const QString& ACaption,
                                   const QString& AFormCaption, const QString& ATopic, const QString& AAction,
                                   const QString& AField)
{
    // The texts are copied into the handler, as it runs long after this call and its arguments are
    // gone.
    connect(ABox, &QCheckBox::clicked, this, [=, this](bool AChecked) {
        // Starts as refused, so an unset hook or an error during the check also counts as a
        // refusal.
        bool allowed = false;
        RunShowingErrors(
            [&] { allowed = CheckSwitchRight && CheckSwitchRight(AItem, ACaption, AFormCaption, ATopic, AAction); });
        if (allowed)
            return;
        // The value before the click: unticked when the box now shows ticked.
        TDataSet* ds = Client();
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        ds->FieldByName(AField)->SetAsInteger(AChecked ? 0 : -1);
        ds->Post();
        // setChecked would emit toggled and pass the reset on to whatever listens to the box. The
        // record already has its old value, so the box is put back silently.
        const QSignalBlocker quiet(ABox);
        ABox->setChecked(!AChecked);
    });
}

// Only ticking is checked: the default needs insurance details to draw on, while unticking is
// free.
void TfrmClient::GuardDefaultCOI(QCheckBox* ABox)
{
    connect(ABox, &QCheckBox::clicked, this, [this, ABox](bool AChecked) {
        if (!AChecked || m_clients->HasInsurance(GetClientNo()))
            return;
        TDataSet* ds = Client();
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        ds->FieldByName(QStringLiteral("DEFAULT_COI"))->SetAsInteger(0);
        {
            // The inner block ends the silence before the message opens, so the box has its
            // signals back while the user reads it.
            const QSignalBlocker quiet(ABox);
            ABox->setChecked(false);
        }
        MessageDlg(
            QStringLiteral(
                "This client has no insurance details. Please enter some insurance details before Defaulting COI."),
            mtError, {mbOK});
    });
}

// Adds a postcode search and a copy button for one address of the client. They work through the
// data module by client kind and address type, so the same method serves several addresses.
void TfrmClient::AddAddressButtons(QWidget* AOwner, QFormLayout* AForm, TdmClient* AClients, int AClientKind,
                                   int AAddressType)
{
    auto* find = new QPushButton(QStringLiteral("Find Postcode"), AOwner);
    // The address type is part of the name so that several address blocks in one window can be
    // told apart: type 2 gives btnFindPostcode2.
    find->setObjectName(QStringLiteral("btnFindPostcode%1").arg(AAddressType));
    auto* copy = new QPushButton(QStringLiteral("Copy to Clipboard"), AOwner);
    copy->setObjectName(QStringLiteral("btnCopyAddress%1").arg(AAddressType));
    connect(find, &QPushButton::clicked, AOwner, [AClients, AClientKind, AAddressType] {
        RunShowingErrors([&] { AClients->FindPostcode(AClientKind, AAddressType); });
    });
    connect(copy, &QPushButton::clicked, AOwner, [AClients, AClientKind, AAddressType] {
        // The text is put together at the click from the data set, so it includes what has been
        // written to the record but not yet saved.
        QGuiApplication::clipboard()->setText(
            TdmClient::GetAddressText(AClients->DatasetOfKind(AClientKind), AAddressType));
    });
    auto* row = new QHBoxLayout;
    row->addWidget(find);
    row->addWidget(copy);
    row->addStretch();
    AForm->addRow(row);
}

namespace {
// An event filter that opens the photo's record in the photo window on a double-click. It is a
// child of the image it watches, so Qt frees the two together and the plain pointer to the image
// stays valid.
class TPhotoDoubleClick : public QObject
{
public:
    explicit TPhotoDoubleClick(TDBImage* AImage) : QObject(AImage), m_image(AImage) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // Other events, and a double-click on an image without a data set, go on to the usual
        // handling.
        if (AEvent->type() != QEvent::MouseButtonDblClick || !m_image->DataSource()
            || !m_image->DataSource()->DataSet())
            return QObject::eventFilter(AWatched, AEvent);
        TDataSet* dataSet = m_image->DataSource()->DataSet();
        RunShowingErrors([dataSet] { TfrmViewMugshot::ShowPhoto(dataSet); });
        // The double-click has been dealt with, so the image does not see it.
        return true;
    }

private:
    TDBImage* m_image;
};
} // namespace

// Puts the photo above its button and hands the button back through ATakePhoto. The photo may be
// any widget, but only a TDBImage gets the double-click.
QVBoxLayout* TfrmClient::PhotoColumn(QWidget* AOwner, QWidget* APhoto, TdmClient* AClients, int AClientKind,
                                     QPushButton*& ATakePhoto)
{
    ATakePhoto = new QPushButton(QStringLiteral("Take Photo"), AOwner);
    ATakePhoto->setObjectName(QStringLiteral("btnTakePhoto"));
    // The grabber's ini file can hide the button on a workstation, with ShowGrabber under AppSvr;
    // without an entry the button is shown.
    ATakePhoto->setVisible(IniReadBoolWriteDefault(TfrmGrabber::DefaultIniFileName(), QStringLiteral("AppSvr"),
                                                   QStringLiteral("ShowGrabber"), true));
    connect(ATakePhoto, &QPushButton::clicked, AOwner,
            [AClients, AClientKind] { RunShowingErrors([&] { AClients->TakePhoto(AClientKind); }); });
    // A double-click on the photo shows it at full size.
    if (auto* image = qobject_cast<TDBImage*>(APhoto))
        image->installEventFilter(new TPhotoDoubleClick(image));
    auto* column = new QVBoxLayout;
    column->addWidget(APhoto);
    column->addWidget(ATakePhoto);
    column->addStretch();
    return column;
}

// Builds the editor and loads the attributes that apply to this type of client. The definitions
// and the value reader are kept as members, because the check and the save need them long after
// this call.
void TfrmClient::AddAttributesTab(QTabWidget* ATabs, const QString& AClientType)
{
    auto* page = new QWidget(ATabs);
    page->setObjectName(QStringLiteral("tsAttributes"));
    m_attributes = new TframeEntityAttributeEditor(page);
    (new QVBoxLayout(page))->addWidget(m_attributes);
    ATabs->addTab(page, QStringLiteral("&Attributes"));
    m_attributeDefinitions = TAttributeManager::GetInstance()->NewAttributeDefinition();
    m_attributeValues = TAttributeManager::GetInstance()->NewValueReadWriter();
    const QStringList subTypes{QStringLiteral("CLIENT_TYPE")};
    // Both steps share one error handler on purpose: the editor is built from the definitions, so
    // if they fail to load it is not initialised at all.
    RunShowingErrors([&] {
        m_attributeDefinitions->LoadByEntityTypeAndSubTypes(QStringLiteral("CLIENT"), subTypes, {AClientType}, true);
        m_attributes->InitialiseWithSubTypes(QStringLiteral("CLIENT"), subTypes, {AClientType},
                                             m_attributeDefinitions.get(), m_attributeValues.get(), GetClientNo(),
                                             {Client()});
    });
}

// The enabling box is bound to the client record. The frame below it stays empty until FormShow
// loads it, and that happens only for a stored client.
void TfrmClient::AddConsolidatedInvoicingTab(QTabWidget* ATabs)
{
    auto* page = new QWidget(ATabs);
    page->setObjectName(QStringLiteral("tsConsolidatedInvoicing"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_fields.CheckBox("chkConsolidatedInvoicing", "Enabled", "CONSOLIDATED_INVOICING_ENABLED"));
    m_consolidated = new TframeClientConsolidatedInvoices(page);
    layout->addWidget(m_consolidated, 1);
    ATabs->addTab(page, QStringLiteral("Consolidated Invoicing"));
}

// Creates the page without data. LoadBillingSchedulePage and LoadBillingConfigurationPage fill its
// two halves, and both do nothing until this has run.
QWidget* TfrmClient::AddBillingTab(QTabWidget* ATabs)
{
    auto* page = new QWidget(ATabs);
    page->setObjectName(QStringLiteral("tsBilling"));
    m_billingSchedule = new TframeClientBillingSchedule(page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_billingSchedule);
    ATabs->addTab(page, QStringLiteral("Billing"));
    return page;
}

void TfrmClient::LoadBillingSchedulePage()
{
    if (m_billingSchedule && !GetClientNo().isEmpty())
        m_billingSchedule->LoadScheduleForClient(m_clients, GetClientNo());
}

void TfrmClient::LoadBillingConfigurationPage()
{
    if (m_billingSchedule && !GetClientNo().isEmpty())
        m_billingSchedule->LoadBillingForClient(m_clients, GetClientNo());
}

// A page that was never loaded has nothing to say about the client, so it is skipped and cannot
// overwrite the stored billing with blanks.
void TfrmClient::SaveBillingPage(TResolveBatch* ABatch)
{
    if (m_billingSchedule && m_billingSchedule->Loaded())
        m_billingSchedule->Save(ABatch);
}

// Adds a page supplied by another part of the program. If no provider is registered, or it has no
// page for this caption, a blank disabled tab with a hint takes its place, so the order of the
// tabs stays the same.
QWidget* TfrmClient::AddNeighbourTab(QTabWidget* ATabs, const QString& ACaption)
{
    IClientWindowPages* pages = TUIManagerRegistry::Find<IClientWindowPages>();
    QWidget* page = pages ? pages->CreatePage(ACaption, this, ATabs) : nullptr;
    const bool made = page != nullptr;
    if (!made)
        page = new QWidget(ATabs);
    else
        m_neighbourPages.append(page);
    const int index = ATabs->addTab(page, ACaption);
    ATabs->setTabEnabled(index, made);
    if (!made)
        ATabs->setTabToolTip(index, QStringLiteral("Not available in this installation yet"));
    return page;
}

// Comes after the controls are built: LoadGraceAndDiscount uses the grace controls and the
// discount box at once, so BuildTopBar and AddGraceAndAccountRef must have run, and the record
// must be attached for its values to show.
void TfrmClient::LoadSettings(const QString& AFormName, const QString& ANoVatCaption, const QString& ARetailCaption)
{
    LoadGraceAndDiscount(chkGraceOverride, edtGraceMinutes, seDiscount);
    // The boxes are looked up by object name, so renaming one in a window cuts it off from its
    // right check. The form name makes the right specific to the window: frmX gives frmX.NO_VAT.
    GuardRightsSwitch(findChild<QCheckBox*>(QStringLiteral("chkNoVAT")), AFormName + QStringLiteral(".NO_VAT"),
                      QStringLiteral("Internal Client (No Vat)"), ANoVatCaption, QStringLiteral("Client/NO_VAT"),
                      QStringLiteral("Set Internal Client"), QStringLiteral("NoVATClient"));
    GuardRightsSwitch(findChild<QCheckBox*>(QStringLiteral("chkRetailClient")),
                      AFormName + QStringLiteral(".RetailClient"), QStringLiteral("Retail Client"), ARetailCaption,
                      QStringLiteral("Client/Retail"), QStringLiteral("Set Retail Client"),
                      QStringLiteral("RETAIL_CLIENT"));
    GuardDefaultCOI(findChild<QCheckBox*>(QStringLiteral("chkDefaultCOI")));
}
