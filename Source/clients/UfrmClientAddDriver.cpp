/*
 * Edits an additional driver held by the client module and, on request, declares that driver on a
 * booking. Controls bound to m_source work on the driver's own record, while those bound to
 * m_details work on the booking's row for the driver, shown only once Declared finds a client
 * number there. Save runs its checks in order and closes with mrOk when all pass; Declare assigns
 * the driver and keeps the window open. SetValidation switches on the minimum age, photo and
 * document checks, so it has to be called before the user saves. Errors thrown by the main actions
 * are shown by RunShowingErrors.
 */
#include "UfrmClientAddDriver.h"

#include "IClientNeighbours.h"
#include "UdmClient.h"
#include "UfrmClientPersonal.h"
#include "fClient.h"
#include "fClientOverrideMinimumAge.h"
#include "fraClientDocuments.h"
#include "uClientAttachment.h"
#include "uClientRiskButton.h"
#include "uShowErrors.h"

#include "Common/qmUtils.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/organisation/uValidateEmail.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The driver should already be current in qAddDriver when the window is built: the on-stop colour,
// the attachments and the stored state are read from it once here and are not refreshed later.
TfrmAddDriver::TfrmAddDriver(TdmClient* ADataModule, bool ANewDriver, const QString& ABookingNo, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent),
      m_dm(ADataModule),
      m_newDriver(ANewDriver),
      m_bookingNo(ABookingNo),
      m_source(std::make_unique<TDataSource>()),
      m_details(std::make_unique<TDataSource>()),
      m_fields(this, m_source.get()),
      m_licenceTypes(std::make_unique<TDataSource>()),
      m_employmentStatuses(std::make_unique<TDataSource>()),
      m_sources(std::make_unique<TDataSource>()),
      m_points(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmAddDriver"));
    SetCaption(QStringLiteral("Additional Driver"));
    m_source->SetDataSet(ADataModule->qAddDriver());
    m_source->SetAutoEdit(true);
    // The convictions feed the points panel through a source of their own, apart from the driver's
    // record.
    m_points->SetDataSet(ADataModule->qConvictions());
    m_points->SetAutoEdit(true);
    // In a courtesy system the sex and occupation rows and both licence groups are hidden. Their
    // controls are still created, because later code such as Save uses them without asking for
    // this setting.
    const bool courtesy = QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralCourtesySystem();

    auto* personal = new QFormLayout;
    // Kept as a member because ShowDeclared later shows or hides the booking number's row in this
    // form.
    m_personalForm = personal;
    personal->addRow(QStringLiteral("Client No"), Fields().ReadOnlyEdit("edtClientNo", "Client No"));
    edtBookingNo = new TDBEdit(this);
    edtBookingNo->setObjectName(QStringLiteral("edtBookingNo"));
    edtBookingNo->SetDataField(QStringLiteral("Booking No"));
    // The booking number belongs to the booking's row and not to the driver's record. This source
    // gets its dataset further down, and the edit shows a value from then on.
    edtBookingNo->SetDataSource(m_details.get());
    edtBookingNo->SetReadOnly(true);
    personal->addRow(QStringLiteral("Booking No"), edtBookingNo);
    edtSurname = Fields().Edit("edtSurname", "Name");
    personal->addRow(QStringLiteral("Surname"), edtSurname);
    edtForename = Fields().Edit("edtForename", "Name2");
    personal->addRow(QStringLiteral("Forename"), edtForename);
    m_sources->SetDataSet(ADataModule->qSource());
    personal->addRow(QStringLiteral("Source"), Fields().SourceLookup(m_sources.get()));
    edtLicenceNo = Fields().Edit("edtLicenceNo", "Licence No");
    personal->addRow(QStringLiteral("Licence No"), edtLicenceNo);
    deDOB = Fields().DateEdit("deDOB", "DOB");
    lblAge = new QLabel(QStringLiteral("0"), this);
    lblAge->setObjectName(QStringLiteral("lblAge"));
    auto* dob = new QHBoxLayout;
    dob->addWidget(deDOB);
    dob->addWidget(new QLabel(QStringLiteral("Age"), this));
    dob->addWidget(lblAge);
    personal->addRow(QStringLiteral("Date of Birth"), dob);
    auto* title = new TDBComboBox(this);
    title->setObjectName(QStringLiteral("cbTitle"));
    title->SetItems({QStringLiteral("MR."), QStringLiteral("MRS."), QStringLiteral("MISS"), QStringLiteral("MS."),
                     QStringLiteral("DR."), QStringLiteral("REV.")});
    title->SetDataField(QStringLiteral("Title"));
    title->SetDataSource(m_source.get());
    personal->addRow(QStringLiteral("Title"), title);
    cbSex = new TDBComboBox(this);
    cbSex->setObjectName(QStringLiteral("cbSex"));
    cbSex->SetItems({QStringLiteral("MALE"), QStringLiteral("FEMALE")});
    cbSex->SetDataField(QStringLiteral("Sex"));
    cbSex->SetDataSource(m_source.get());
    personal->addRow(QStringLiteral("Sex"), cbSex);
    personal->setRowVisible(cbSex, !courtesy);
    edtOccupation = Fields().Edit("edtOccupation", "Occupation");
    btnPickOccupation = new QToolButton(this);
    btnPickOccupation->setObjectName(QStringLiteral("btnPickOccupation"));
    btnPickOccupation->setText(QStringLiteral("..."));
    // Qt does not support exceptions leaving a slot, so actions that may throw are wrapped and
    // their errors shown.
    connect(btnPickOccupation, &QToolButton::clicked, this,
            [this] { RunShowingErrors([this] { m_dm->PickOccupation(TdmClient::ckDriver); }); });
    auto* occupation = new QHBoxLayout;
    occupation->addWidget(edtOccupation);
    occupation->addWidget(btnPickOccupation);
    personal->addRow(QStringLiteral("Occupation"), occupation);
    // Hides the caption, the edit and the pick button together, as they form one row.
    personal->setRowVisible(occupation, !courtesy);
    Fields().AddEdits(personal, {{"Home Tel. No.", "edtHomeTel", "Contact Telephone No"},
                                 {"Business Tel. No.", "edtBusinessTel", "Telephone No"},
                                 {"Nationality", "edtNationality", "nationality"},
                                 {"Mobile", "edtMobile", "Contact Mobile No"},
                                 {"Ext", "edtExt", "Contact Ext No"}});
    m_employmentStatuses->SetDataSet(ADataModule->GetEmploymentStatuses());
    personal->addRow(QStringLiteral("Emp. Status"), Fields().EmploymentStatus(m_employmentStatuses.get()));
    edtEmail = Fields().Edit("edtEmail", "EMail", false);
    personal->addRow(QStringLiteral("Email"), TfrmClient::EmailRow(this, edtEmail));

    pcDriver = new QTabWidget(this);
    pcDriver->setObjectName(QStringLiteral("pcDriver"));
    auto* details = new QWidget(pcDriver);
    auto* detailsGrid = new QGridLayout(details);
    gbLicenceAddress = new QGroupBox(QStringLiteral("Licence Address"), details);
    gbLicenceAddress->setObjectName(QStringLiteral("gbLicenceAddress"));
    auto* addressForm = new QFormLayout(gbLicenceAddress);
    Fields().AddEdits(addressForm, {{"Address 1", "edtAddress1", "Address 1"},
                                    {"Address 2", "edtAddress2", "Address 2"},
                                    {"Town", "edtTown", "Town"},
                                    {"County", "edtCounty", "County"},
                                    {"Postcode", "edtPostCode", "Post Code"}});
    TfrmClient::AddAddressButtons(this, addressForm, ADataModule, TdmClient::ckDriver, 0);
    auto* copy = new QPushButton(QStringLiteral("Set As Contact Address"), gbLicenceAddress);
    copy->setObjectName(QStringLiteral("btnSetAsContactAddress"));
    connect(copy, &QPushButton::clicked, this, [this] { m_dm->CopyLicenceToContactAddress(); });
    addressForm->addRow(copy);
    gbLicenceDetails = new QGroupBox(QStringLiteral("Licence Details"), details);
    gbLicenceDetails->setObjectName(QStringLiteral("gbLicenceDetails"));
    auto* licenceForm = new QFormLayout(gbLicenceDetails);
    Fields().AddEdits(licenceForm, {{"Issued by", "edtIssuedBy", "Issued By"}});
    licenceForm->addRow(QStringLiteral("Date of Test"), Fields().DateEdit("deDateOfTest", "Date of Test"));
    licenceForm->addRow(QStringLiteral("Issue No"), Fields().Edit("edtIssueNo", "IssueNo"));
    // Read-only, as are the client and booking numbers above: the user sees the years held but
    // cannot type them.
    licenceForm->addRow(QStringLiteral("Held (Years)"), Fields().ReadOnlyEdit("edtHeldYears", "Held Years"));
    licenceForm->addRow(QStringLiteral("Expiry Date"), Fields().DateEdit("deExpiryDate", "Expiry Date"));
    licenceForm->addRow(QStringLiteral("Validity Groups"), Fields().Edit("edtValidityGroups", "Validity Groups"));
    m_licenceTypes->SetDataSet(ADataModule->qLicenceType());
    Fields().AddLicenceType(licenceForm, m_licenceTypes.get(), [this] { m_dm->PickLicenceType(TdmClient::ckDriver); });
    lblLicenceChecked = new QLabel(gbLicenceDetails);
    lblLicenceChecked->setObjectName(QStringLiteral("lblLicenceChecked"));
    // A label does not fill its own background by default, so a background colour would not show
    // without this.
    lblLicenceChecked->setAutoFillBackground(true);
    auto* check = new QPushButton(QStringLiteral("Check"), gbLicenceDetails);
    check->setObjectName(QStringLiteral("btnCheckLicence"));
    connect(check, &QPushButton::clicked, this, [this] {
        RunShowingErrors([this] {
            // The check is recorded first and the label painted from the record afterwards. If
            // recording throws, the label keeps showing the earlier state.
            TfrmClient::RecordLicenceCheck(m_dm, TdmClient::ckDriver, QStringLiteral("frmAddDriver.pbCheckLicence"),
                                           QStringLiteral("Client"), DriverClientNo());
            TfrmClient::PaintLicenceCheck(lblLicenceChecked, Driver(), m_dm->Clock());
        });
    });
    auto* checked = new QHBoxLayout;
    checked->addWidget(lblLicenceChecked, 1);
    checked->addWidget(check);
    licenceForm->addRow(QStringLiteral("Checked"), checked);
    // The courtesy-car system keeps no licence details of its drivers.
    gbLicenceAddress->setVisible(!courtesy);
    gbLicenceDetails->setVisible(!courtesy);
    m_details->SetDataSet(ADataModule->qAddDriverDets());
    m_details->SetAutoEdit(true);
    gbDetails = new QGroupBox(QStringLiteral("Details"), details);
    gbDetails->setObjectName(QStringLiteral("gbDetails"));
    auto* slotForm = new QFormLayout(gbDetails);
    // m_fields is tied to the driver's source, so the check box on the booking's row is made by a
    // separate TClientFields over m_details.
    TClientFields(this, m_details.get())
        .AddCheckBoxes(slotForm, {{"chkFullDetsRequired", "Full Details Required on Check Out", "FullDetsRequired"}});
    btnQuestions = new QPushButton(QStringLiteral("Questions"), gbDetails);
    btnQuestions->setObjectName(QStringLiteral("btnQuestions"));
    connect(btnQuestions, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { AskQuestions(); }); });
    slotForm->addRow(btnQuestions);
    const std::pair<const char*, const char*> answers[] = {{"Proposals Declined", "Proposals Declined"},
                                                           {"Physical/Mental Defects", "Physical/Mental Defects"},
                                                           {"Accidents/Claims", "Accidents/Claims"},
                                                           {"Previous Convictions", "Previous Convictions"},
                                                           {"Question 5", "Question 5"},
                                                           {"Question 6", "Question 6"}};
    // The answers are read-only here, so typing cannot change them; the Questions button above is
    // the way into the questions. Each field name also serves as the row's caption.
    for (const auto& [field, caption] : answers) {
        auto* answer = new TDBEdit(gbDetails);
        answer->SetDataField(QString::fromLatin1(field));
        answer->SetDataSource(m_details.get());
        answer->SetReadOnly(true);
        slotForm->addRow(QString::fromLatin1(caption), answer);
    }
    detailsGrid->addWidget(gbLicenceAddress, 0, 0);
    detailsGrid->addWidget(gbLicenceDetails, 0, 1);
    detailsGrid->addWidget(gbDetails, 1, 0, 1, 2);
    pcDriver->addTab(details, QStringLiteral("Details"));
    tsAttachments = new QWidget(pcDriver);
    frameDocuments = new TframeClientDocuments(ADataModule, TClientAttachment::roleAdditionalDriver, tsAttachments);
    (new QVBoxLayout(tsAttachments))->addWidget(frameDocuments);
    pcDriver->addTab(tsAttachments, QStringLiteral("Attachments"));
    const bool documents = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAttachmentsEnabled();
    // The tab and its frame exist even when attachments are switched off, so tsAttachments and
    // frameDocuments can be used without a null check. Only the tab is hidden, and loading is
    // skipped.
    pcDriver->setTabVisible(pcDriver->indexOf(tsAttachments), documents);
    if (documents)
        frameDocuments->LoadForClient(DriverClientNo(), TdmClient::IsStored(Driver()));

    btnDeclare = new QPushButton(QStringLiteral("Declare as Authorised Driver"), this);
    btnDeclare->setObjectName(QStringLiteral("btnDeclare"));
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The On Stop button of this window shows the state only.
    auto* onStop = new QPushButton(QStringLiteral("On Stop"), this);
    onStop->setObjectName(QStringLiteral("btnOnStop"));
    onStop->setEnabled(false);
    btnRiskCheck = new QPushButton(QStringLiteral("Risk Check"), this);
    btnRiskCheck->setObjectName(QStringLiteral("btnRiskCheck"));
    btnRiskCheck->setVisible(m_dm->IsDriverRiskEnabled());
    // Created even when the risk check is disabled and its button hidden, so m_risk is never null
    // after construction. What must not run while disabled is guarded separately, as in showEvent.
    m_risk = std::make_unique<TClientRiskButton>(btnRiskCheck);
    connect(btnRiskCheck, &QPushButton::clicked, this,
            [this] { RunShowingErrors([this] { m_risk->Run(DriverClientNo()); }); });
    connect(btnDeclare, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Declare(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Save(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(edtLicenceNo, &TDBEdit::editingFinished, this, [this] {
        // Leaving the licence number gives the short messages.
        static const QHash<int, QString> shortText = {{1, QStringLiteral("Please fill in the name first")},
                                                      {4, QStringLiteral("Name does not match")},
                                                      {6, QStringLiteral("Initials do not match")}};
        // Leaving the field empty is not reported here; whether a number is required is for Save
        // to decide.
        if (edtLicenceNo->text().isEmpty())
            return;
        const int code = m_dm->CheckDvlaLicence(edtLicenceNo->text(), TdmClient::ckDriver);
        // 0 means the number passed. Of the other codes, 1, 4 and 6 have a text of their own and
        // the rest show "Error": code 4 gives "Name does not match", code 2 gives "Error". Save
        // checks the number again with the texts of TfrmClientPersonal.
        if (code != 0)
            ShowMessage(shortText.value(code, QStringLiteral("Error")));
    });
    // A new date of birth also affects the licence expiry, which is updated first and only while
    // the driver's dataset is open. The age label is refreshed in either case.
    connect(deDOB, &TDBEdit::editingFinished, this, [this] {
        if (Driver()->Active())
            m_dm->UpdateExpiryFromDOB(Driver());
        UpdateAge();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDeclare);
    buttons->addWidget(onStop);
    buttons->addWidget(btnRiskCheck);
    const bool stored = TdmClient::IsStored(Driver());
    // The client number is fetched by the lambda when the button is used, whereas the stored state
    // is fixed now, at construction.
    buttons->addWidget(TfrmClient::NewTaskButton(this, stored, [this] { return DriverClientNo(); }));
    buttons->addWidget(TfrmClient::ViewNotesButton(this, stored, [this] { return DriverClientNo(); }));
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    imgPhoto = new TDBImage(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->SetDataField(QStringLiteral("Mug Shot"));
    imgPhoto->SetDataSource(m_source.get());
    imgPhoto->setMinimumSize(120, 140);
    QVBoxLayout* photo = TfrmClient::PhotoColumn(this, imgPhoto, ADataModule, TdmClient::ckDriver, btnTakePhoto);
    auto* middle = new QHBoxLayout;
    middle->addLayout(personal, 2);
    middle->addLayout(photo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(middle);
    TDataGrid* points = nullptr;
    layout->addWidget(TfrmClient::PointsPanel(this, m_points.get(), points));
    layout->addWidget(pcDriver);
    resize(820, 900);

    // The yellow of a control is more than a hint: Save tests edtLicenceNo and deDOB for clYellow
    // to decide whether the licence and age checks apply. Recolouring either one changes what is
    // checked.
    MarkRequiredFields();
    // The occupation's ID has no control of its own here, so the pick button carries the yellow
    // when the ID is required. Save hands the same button to the occupation check.
    if (TField* occupationId = Driver()->FindField(QStringLiteral("OccupationID"));
        occupationId && occupationId->Required())
        SetControlColor(btnPickOccupation, clYellow);
    TDataSet* driver = Driver();
    // Red when ClientStatus is non-zero. The dataset is tested first because FieldByName needs an
    // open one; a closed one gives the normal button colour.
    SetControlColor(onStop, driver->Active() && driver->FieldByName(QStringLiteral("ClientStatus"))->AsInteger() != 0
                                ? clRed
                                : clBtnFace);
    // The first display of the three parts that also change while the window is open: the licence
    // check, the age and the declared state.
    TfrmClient::PaintLicenceCheck(lblLicenceChecked, driver, m_dm->Clock());
    UpdateAge();
    ShowDeclared();
}

// The risk check starts when the window is shown, not when it is built, and starts again if the
// window is hidden and reshown. It needs the feature enabled as well as an existing driver.
void TfrmAddDriver::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    // A new driver has nothing on record to check yet.
    if (!m_newDriver && m_dm->IsDriverRiskEnabled())
        m_risk->Start(DriverClientNo());
}

// Empty while the driver's dataset is closed, so callers need no test of their own before asking.
QString TfrmAddDriver::DriverClientNo() const
{
    return Driver()->Active() ? Driver()->FieldByName(QStringLiteral("Client No"))->AsString() : QString();
}

void TfrmAddDriver::UpdateAge()
{
    // The age is counted against the client module's clock, the same one Save uses for the minimum
    // age, so the label and the check agree on today's date.
    lblAge->setText(TfrmClient::AgeText(Driver(), m_dm->Clock()));
}

TfrmAddDriver::~TfrmAddDriver()
{
    // The datasets come from the client module and not from this window. Each source is detached
    // before the members are destroyed, so no dataset stays linked to a source that is gone. A
    // source added to the window belongs in this list too.
    m_source->SetDataSet(nullptr);
    m_details->SetDataSet(nullptr);
    m_licenceTypes->SetDataSet(nullptr);
    m_employmentStatuses->SetDataSet(nullptr);
    m_sources->SetDataSet(nullptr);
    m_points->SetDataSet(nullptr);
}

// Switches between the two states of the window. Once declared, the button is disabled so the
// driver cannot be declared twice, and the details group and booking number appear. It is called
// at construction and after a successful Declare.
void TfrmAddDriver::ShowDeclared()
{
    const bool declared = Declared();
    btnDeclare->setEnabled(!declared);
    gbDetails->setVisible(declared);
    // The booking's number, caption and all, belongs to a driver who is on the booking.
    m_personalForm->setRowVisible(edtBookingNo, declared);
}

void TfrmAddDriver::AskQuestions()
{
    m_dm->AskDriverInsuranceQuestions();
}

// Reads the dataset back from m_source, so the checks here and the bound controls work on the same
// record.
TDataSet* TfrmAddDriver::Driver() const
{
    return m_source->DataSet();
}

QString TfrmAddDriver::DriverName() const
{
    // Forename first, then surname: Name2 "ANN" and Name "SMITH" give "ANN SMITH". The name is
    // used for the tag checks.
    return Driver()->FieldByName(QStringLiteral("Name2"))->AsString() + u' '
           + Driver()->FieldByName(QStringLiteral("Name"))->AsString();
}

// A minimum age of 0 switches the age check off. The validation mode covers the photo and the
// documents, and is passed on to the attachments frame. Without this call Save relies on the
// values the members start with.
void TfrmAddDriver::SetValidation(int AMinimumAge, bool AValidationMode)
{
    m_minimumAge = AMinimumAge;
    m_validationMode = AValidationMode;
    // The photo is required only if both the validation mode and the setting ask for it.
    // CanCloseWithOk repeats this test, so the two have to be kept in step or the yellow frame and
    // the actual check would differ.
    const bool photo =
        AValidationMode && QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetAddDriverPhotoMandatory();
    SetControlColor(imgPhoto, photo ? clYellow : clWhite);
    frameDocuments->SetValidationMode(AValidationMode);
}

bool TfrmAddDriver::Declared() const
{
    TDataSet* details = m_dm->qAddDriverDets();
    // A row on its own is not enough: its Client No must be filled. A missing, closed or empty
    // dataset counts as not declared.
    return details && details->Active() && !details->IsEmpty()
           && !details->FieldByName(QStringLiteral("Client No"))->AsString().isEmpty();
}

bool TfrmAddDriver::CanCloseWithOk()
{
    if (!CheckMandatoryFields())
        return false;
    // The photo is looked at only after the mandatory fields pass, so the user gets one complaint
    // at a time.
    if (m_validationMode && QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetAddDriverPhotoMandatory()
        && Driver()->FieldByName(QStringLiteral("Mug Shot"))->IsNull()) {
        MessageDlg(QStringLiteral("You must take a photo of the driver"), mtWarning, {mbOK});
        return false;
    }
    return true;
}

// Each failed check returns or throws and so leaves the window open with the entries kept; mrOk is
// set only at the very end. The order matters to the user, since the first failure hides the ones
// after it.
void TfrmAddDriver::Save()
{
    TDataSet* ds = Driver();
    // Text still in the controls has to reach the record first, because the email, client number
    // and date of birth are read from its fields below.
    ds->UpdateRecord();
    TValidateEmail::Validate(ds->FieldByName(QStringLiteral("EMail"))->AsString());
    const QString clientNo = ds->FieldByName(QStringLiteral("Client No"))->AsString();
    if (m_newDriver) {
        // The answers are stored with the driver at the window's OK.
        std::function<void(TResolveBatch&)> answers;
        // A refusal throws, which ends Save and is shown by RunShowingErrors. This comes before
        // the licence, age and document checks, so if one of those fails, the next Save asks for
        // the tags again.
        if (!TUIManagerRegistry::Require<INewClientTagCheck>()->CheckNewClientTags(clientNo, DriverName(), answers))
            throw EQVException(QStringLiteral("Failed to Authorize, GDPR checks failed"));
        m_dm->SetNewClientTagAnswers(std::move(answers));
    }
    // Checked only where the licence number is marked as required. An empty message means the
    // number passed.
    if (GetControlColor(edtLicenceNo) == clYellow) {
        const QString message =
            TfrmClientPersonal::LicenceCheckMessage(m_dm->CheckDvlaLicence(edtLicenceNo->text(), TdmClient::ckDriver));
        if (!message.isEmpty()) {
            ShowMessage(message);
            return;
        }
    }
    const TDateTime dob = TfrmClient::DateOf(ds, "DOB");
    // The override is asked for only when all the earlier conditions hold, and refusing it stops
    // the save. With a minimum of 25, a driver aged 24 leads to the override and one aged 25
    // passes, as the comparison is strict. The date of birth must be marked as required for the
    // check to apply.
    if (m_minimumAge != 0 && GetControlColor(deDOB) == clYellow
        && TfrmClient::WholeYears(dob, m_dm->Clock()) < m_minimumAge
        && !TfrmClientOverrideMinimumAge::Execute(m_dm->CheckBookingNo, clientNo, dob, m_minimumAge))
        return;
    // The occupation check is not reached when the test-age check fails, so at most one of them
    // complains.
    if (!TfrmClient::PassesDvlaTestAge(ds) || !TfrmClient::PassesOccupationPick(btnPickOccupation, ds))
        return;
    // Documents matter only in validation mode. The tab control and the attachments page are
    // passed along with the role, so the check has both at hand.
    if (m_validationMode
        && !TfrmClient::PassesDocumentCheck(m_dm, TClientAttachment::roleAdditionalDriver, pcDriver, tsAttachments))
        return;
    // The mandatory fields and the photo come last, after the steps that may have asked the user
    // something.
    if (CanCloseWithOk())
        SetModalResult(mrOk);
}

// Puts the driver on the booking without closing the window. Unlike Save, it runs the tag checks
// for an existing driver as well as a new one. A false result from AssignDriverToBooking leaves
// the window undeclared.
void TfrmAddDriver::Declare()
{
    if (!CheckMandatoryFields())
        return;
    const QString clientNo = Driver()->FieldByName(QStringLiteral("Client No"))->AsString();
    std::function<void(TResolveBatch&)> answers;
    // Refused checks throw before anything is assigned, so the booking's row is not touched.
    if (!TUIManagerRegistry::Require<INewClientTagCheck>()->CheckNewClientTags(clientNo, DriverName(), answers))
        throw EQVException(QStringLiteral("Failed to Authorize, GDPR checks failed"));
    // The answers are moved to the module, so the local variable must not be used after this.
    m_dm->SetNewClientTagAnswers(std::move(answers));
    // The booking's driver row waits for the window's OK, stored with the driver: Cancel
    // leaves neither.
    if (m_dm->AssignDriverToBooking(m_driverRowKey, m_bookingNo, clientNo))
        ShowDeclared();
}
