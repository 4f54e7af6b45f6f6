/*
 * Builds the window for one private client and guards its saving. The constructor binds the
 * controls to the data module's personal client row, lays out the tabs and ends by painting the
 * required fields, the licence check and the age. From then on signals refresh the age, the expiry
 * date and the licence messages. Save calls FinishSave only after PassesSaveChecks returns true,
 * and AddClientToSave passes the batch on to the data module. SetValidation, called on the
 * finished window, switches on the photo and document checks and sets the minimum age.
 */
#include "UfrmClientPersonal.h"

#include "IClientNeighbours.h"
#include "UdmClient.h"
#include "fClientOverrideMinimumAge.h"
#include "fraClientBillingSchedule.h"
#include "fraClientDocuments.h"
#include "uShowErrors.h"
#include "Source/billing/fraScheduleConfiguration.h"
#include "fRegisterPortalUser.h"
#include "uClientAttachment.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/qmUtils.h"
#include "ClientCommon/uUser.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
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
#include "vcl/DateTimeFormat.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Pairs a field of the client row with the start of its audit line; the text ends in an opening
// quote for the value to follow. HasTrackedChanges and GetChangeAuditText both use this list, so a
// field added here is both noticed and reported.
const QList<TfrmClient::TTrackedField> TrackedFields = {
    {"Name", "Changed Client Surname from \""},
    {"Name2", "Changed Client Forenames from \""},
    {"Contact Telephone No", "Changed Client Home Tel. No. from \""},
    {"Telephone No", "Changed Client Business Tel. No. from \""},
    {"Contact Mobile No", "Changed Client Mobile Tel. No. from \""},
    {"Contact Address1", "Changed Client Contact Address1 from \""},
    {"Contact Address2", "Changed Client Contact Address2 from \""},
    {"Contact Town", "Changed Client Contact Town from \""},
    {"Contact County", "Changed Client Contact County from \""},
    {"Contact Post Code", "Changed Client Contact Post Code from \""},
    {"CONTACT_COUNTRY", "Changed Client Contact Country from \""},
};

// Starts with a space because it is appended directly after the full stop of a message.
const QString LicenceTip =
    QStringLiteral(" TIP: if it is an overseas licence, amend the issuing authority before re-entering");

} // namespace

// The order matters: datasets are attached first, then controls are built and bound, signals
// connected and the layout assembled. Settings and colours come last because they work on finished
// controls. The window does not own the datasets; it only holds the data sources that point at
// them.
TfrmClientPersonal::TfrmClientPersonal(TdmClient* ADataModule, QWidget* AParent)
    : TfrmClient(ADataModule, AParent),
      m_licenceTypes(std::make_unique<TDataSource>()),
      m_employmentStatuses(std::make_unique<TDataSource>()),
      m_points(std::make_unique<TDataSource>()),
      m_sources(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientPersonal"));
    SetCaption(QStringLiteral("Client Private"));
    dsClient()->SetDataSet(ADataModule->qPersonalClient());
    dsClient()->SetAutoEdit(true);
    m_points->SetDataSet(ADataModule->qConvictions());
    m_points->SetAutoEdit(true);
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();

    QHBoxLayout* top = BuildTopBar(QStringLiteral("Discount (%age)"));
    // The row keeps the surname in Name and the forenames in Name2. Code that builds a full name
    // therefore has to put Name2 first.
    edtSurname = Fields().Edit("edtSurname", "Name");
    edtForename = Fields().Edit("edtForename", "Name2");
    edtLicenceNo = Fields().Edit("edtLicenceNo", "Licence No");
    deDOB = Fields().DateEdit("deDOB", "DOB");
    lblAge = new QLabel(QStringLiteral("0"), this);
    lblAge->setObjectName(QStringLiteral("lblAge"));
    cbTitle = new TDBComboBox(this);
    cbTitle->setObjectName(QStringLiteral("cbTitle"));
    cbTitle->SetItems({QStringLiteral("MR."), QStringLiteral("MRS."), QStringLiteral("MISS"), QStringLiteral("MS."),
                       QStringLiteral("DR."), QStringLiteral("REV.")});
    cbTitle->SetDataField(QStringLiteral("Title"));
    cbTitle->SetDataSource(dsClient());
    cbSex = new TDBComboBox(this);
    cbSex->setObjectName(QStringLiteral("cbSex"));
    cbSex->SetItems({QStringLiteral("MALE"), QStringLiteral("FEMALE")});
    cbSex->SetDataField(QStringLiteral("Sex"));
    cbSex->SetDataSource(dsClient());
    edtOccupation = Fields().Edit("edtOccupation", "Occupation");
    edtEmail = Fields().Edit("edtEmail", "EMail", false);
    imgPhoto = new TDBImage(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->SetDataField(QStringLiteral("Mug Shot"));
    imgPhoto->SetDataSource(dsClient());
    imgPhoto->setMinimumSize(120, 140);

    auto* personal = new QGroupBox(QStringLiteral("Personal"), this);
    auto* personalForm = new QFormLayout(personal);
    personalForm->addRow(QStringLiteral("Surname"), edtSurname);
    personalForm->addRow(QStringLiteral("Forename"), edtForename);
    m_sources->SetDataSet(ADataModule->qSource());
    personalForm->addRow(QStringLiteral("Source"), Fields().SourceLookup(m_sources.get()));
    personalForm->addRow(QStringLiteral("Referrer"), ReferrerLookup());
    personalForm->addRow(QStringLiteral("Licence No"), edtLicenceNo);
    auto* dob = new QHBoxLayout;
    dob->addWidget(deDOB);
    dob->addWidget(new QLabel(QStringLiteral("Age"), this));
    dob->addWidget(lblAge);
    personalForm->addRow(QStringLiteral("Date of Birth"), dob);
    personalForm->addRow(QStringLiteral("Title"), cbTitle);
    personalForm->addRow(QStringLiteral("Sex"), cbSex);
    btnPickOccupation = new QToolButton(this);
    btnPickOccupation->setObjectName(QStringLiteral("btnPickOccupation"));
    btnPickOccupation->setText(QStringLiteral("..."));
    // A failure in the picker is shown here, since an exception must not leave a Qt slot.
    connect(btnPickOccupation, &QToolButton::clicked, this, [this] {
        try {
            ClientModule()->PickOccupation(TdmClient::ckPrivate);
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    auto* occupation = new QHBoxLayout;
    occupation->addWidget(edtOccupation);
    occupation->addWidget(btnPickOccupation);
    personalForm->addRow(QStringLiteral("Occupation"), occupation);
    // The courtesy-car system keeps fewer details of its drivers: no licence address, sex or
    // employment, and an occupation only where the company makes it mandatory.
    const bool courtesy = QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralCourtesySystem();
    // Hiding a form row hides its label too, but the control is still built and bound. Later code
    // can therefore use pointers such as cbSex or btnPickOccupation whichever rows are visible.
    personalForm->setRowVisible(cbSex, !courtesy);
    personalForm->setRowVisible(occupation, !courtesy || settings->GetClientDetailsOccupationMandatory());
    Fields().AddEdits(personalForm, {{"Home Tel. No.", "edtHomeTel", "Contact Telephone No"},
                                     {"Business Tel. No.", "edtBusinessTel", "Telephone No"},
                                     {"Mobile", "edtMobile", "Contact Mobile No"},
                                     {"Ext", "edtExt", "Contact Ext No"},
                                     {"Nationality", "edtNationality", "nationality"}});
    m_employmentStatuses->SetDataSet(ADataModule->GetEmploymentStatuses());
    TDBLookupComboBox* employment = Fields().EmploymentStatus(m_employmentStatuses.get());
    personalForm->addRow(QStringLiteral("Emp. Status"), employment);
    personalForm->setRowVisible(employment, !courtesy);
    TDBEdit* niNo = Fields().Edit("edtNINo", "NATIONAL_INSURANCE_NO");
    personalForm->addRow(QStringLiteral("N.I. No"), niNo);
    personalForm->setRowVisible(niNo, settings->GetClientDetailsNationalInsuranceNoVisible());
    personalForm->addRow(QStringLiteral("Email"), TfrmClient::EmailRow(this, edtEmail));

    // Contact / Licence / Settings
    pcClient = new QTabWidget(this);
    pcClient->setObjectName(QStringLiteral("pcClient"));
    tsContact = new QWidget(pcClient);
    auto* contactGrid = new QGridLayout(tsContact);
    auto* contact = new QGroupBox(QStringLiteral("Contact Address"), tsContact);
    auto* contactForm = new QFormLayout(contact);
    Fields().AddEdits(contactForm, {{"Address1", "edtContactAddress1", "Contact Address1"},
                                    {"Address2", "edtContactAddress2", "Contact Address2"},
                                    {"Town", "edtContactTown", "Contact Town"},
                                    {"County", "edtContactCounty", "Contact County"},
                                    {"Postcode", "edtContactPostCode", "Contact Post Code"}});
    contactForm->addRow(QStringLiteral("Country"), CountryLookup());
    Fields().AddCheckBoxes(contactForm, {{"chkTemporaryContact", "Temporary", "Temporary Contact"}});
    auto* copy = new QPushButton(QStringLiteral("Copy"), contact);
    copy->setObjectName(QStringLiteral("btnCopyContact"));
    copy->setToolTip(QStringLiteral("Copy the contact address into the licence address"));
    connect(copy, &QPushButton::clicked, this, [this] { ClientModule()->CopyContactToLicenceAddress(); });
    contactForm->addRow(copy);
    copy->setVisible(!courtesy);
    // The last argument tells the address blocks of this window apart: 1 is the contact address, 0
    // the licence address and 2 the employer's address.
    AddAddressButtons(this, contactForm, ADataModule, TdmClient::ckPrivate, 1);
    auto* licenceAddress = new QGroupBox(QStringLiteral("Licence Address"), tsContact);
    auto* licenceAddressForm = new QFormLayout(licenceAddress);
    Fields().AddEdits(licenceAddressForm, {{"Address1", "edtLicenceAddress1", "Address 1"},
                                           {"Address2", "edtLicenceAddress2", "Address 2"},
                                           {"Town", "edtLicenceTown", "Town"},
                                           {"County", "edtLicenceCounty", "County"},
                                           {"Postcode", "edtLicencePostCode", "Post Code"}});
    AddAddressButtons(this, licenceAddressForm, ADataModule, TdmClient::ckPrivate, 0);
    licenceAddress->setObjectName(QStringLiteral("gbLicenceAddress"));
    licenceAddress->setVisible(!courtesy);
    auto* licence = new QGroupBox(QStringLiteral("Licence Details"), tsContact);
    auto* licenceForm = new QFormLayout(licence);
    edtIssuedBy = Fields().Edit("edtIssuedBy", "Issued By");
    licenceForm->addRow(QStringLiteral("Issued by"), edtIssuedBy);
    licenceForm->addRow(QStringLiteral("Issue No"), Fields().Edit("edtIssueNo", "IssueNo"));
    deDateOfTest = Fields().DateEdit("deDateOfTest", "Date of Test");
    licenceForm->addRow(QStringLiteral("Date of Test"), deDateOfTest);
    licenceForm->addRow(QStringLiteral("Held (Years)"), Fields().ReadOnlyEdit("edtHeldYears", "Held Years"));
    deExpiryDate = Fields().DateEdit("deExpiryDate", "Expiry Date");
    licenceForm->addRow(QStringLiteral("Expiry Date"), deExpiryDate);
    licenceForm->addRow(QStringLiteral("Validity Groups"), Fields().Edit("edtValidityGroups", "Validity Groups"));
    m_licenceTypes->SetDataSet(ADataModule->qLicenceType());
    Fields().AddLicenceType(licenceForm, m_licenceTypes.get(),
                            [this] { ClientModule()->PickLicenceType(TdmClient::ckPrivate); });
    lblLicenceChecked = new QLabel(licence);
    lblLicenceChecked->setObjectName(QStringLiteral("lblLicenceChecked"));
    lblLicenceChecked->setAutoFillBackground(true);
    btnCheckLicence = new QPushButton(QStringLiteral("Check"), licence);
    btnCheckLicence->setObjectName(QStringLiteral("btnCheckLicence"));
    auto* checked = new QHBoxLayout;
    checked->addWidget(lblLicenceChecked, 1);
    checked->addWidget(btnCheckLicence);
    licenceForm->addRow(QStringLiteral("Checked"), checked);
    auto* settingsBox = new QGroupBox(QStringLiteral("Settings"), tsContact);
    auto* settingsForm = new QFormLayout(settingsBox);
    Fields().AddCheckBoxes(settingsForm, {{"chkExcludeUtilisation", "Exclude from Utilisation", "VOR Type"},
                                          {"chkNoVAT", "Internal Client (No VAT)", "NoVATClient"},
                                          {"chkDefaultCOI", "Default COI", "DEFAULT_COI"},
                                          {"chkRetailClient", "Pass Control to Site", "RETAIL_CLIENT"},
                                          {"chkOrderRefMandatory", "Order Ref Mandatory", "ORDER_REF_MANDATORY"}});
    AddGraceAndAccountRef(settingsForm);
    contactGrid->addWidget(contact, 0, 0);
    contactGrid->addWidget(licenceAddress, 0, 1);
    contactGrid->addWidget(licence, 1, 0);
    contactGrid->addWidget(settingsBox, 1, 1);
    pcClient->addTab(tsContact, QStringLiteral("Contact / Licence / Settings"));

    // User defined fields, labelled by the Setup row's titles.
    tsUserDefined = Fields().UserDefinedFields(pcClient);
    AddBillingTab(pcClient);
    AddConsolidatedInvoicingTab(pcClient);
    pcClient->addTab(tsUserDefined, QStringLiteral("User Defined Fields"));

    tsEmployer = new QWidget(pcClient);
    auto* employerForm = new QFormLayout(tsEmployer);
    const std::pair<const char*, const char*> employer[] = {
        {"Employer Name", "Name"},          {"Employer Contact", "Contact"},
        {"Employer Address1", "Address1"},  {"Employer Address2", "Address2"},
        {"Employer Town", "Town"},          {"Employer County", "County"},
        {"Employer Post Code", "Postcode"}, {"Employer Telephone No", "Tel. No."},
        {"Employer Ext No", "Ext"},         {"Employer Fax No", "Fax No."}};
    for (const auto& [field, caption] : employer) {
        // The object name is the field name without spaces after "edt": "Employer Post Code" gives
        // "edtEmployerPostCode". The local variable keeps the bytes alive while Edit uses the raw
        // pointer.
        QByteArray name = QByteArray("edt") + QByteArray(field).replace(' ', "");
        employerForm->addRow(QString::fromLatin1(caption), Fields().Edit(name.constData(), field));
    }
    AddAddressButtons(this, employerForm, ADataModule, TdmClient::ckPrivate, 2);
    pcClient->addTab(tsEmployer, QStringLiteral("Employers Details"));
    AddWebAccessTab(pcClient);
    AddGraceDayAndSplitBillingTabs(pcClient);
    AddAttributesTab(pcClient, QStringLiteral("P"));

    // Documents of the client, shown only when the hire company asks for them.
    tsAttachments = new QWidget(pcClient);
    // Created even when attachments are switched off, because SetValidation calls the frame
    // without a null test.
    frameDocuments = new TframeClientDocuments(ADataModule, TClientAttachment::roleHirer, tsAttachments);
    (new QVBoxLayout(tsAttachments))->addWidget(frameDocuments);
    pcClient->addTab(tsAttachments, QStringLiteral("Attachments"));
    AddFuelTab(pcClient, QuorvelConfigManager()->BookingConfigGroup()->GetBookingVaryFuelByClient());
    AddNeighbourTab(pcClient, QStringLiteral("GDPR Marketing"));
    AddNeighbourTab(pcClient, QStringLiteral("GDPR Data Management"));
    const bool documents = settings->GetClientAttachmentsEnabled();
    // The tab is hidden rather than left out, so tsAttachments remains a page of pcClient and can
    // be passed to the document check. The documents themselves are loaded only when the tab is
    // shown.
    pcClient->setTabVisible(pcClient->indexOf(tsAttachments), documents);
    if (documents)
        frameDocuments->LoadForClient(GetClientNo(), TdmClient::IsStored(Client()));

    QWidget* points = PointsPanel(this, m_points.get(), grdPoints);

    // The button needs both a registered IClientBookingHistory and a client number. The test runs
    // once, while the window is being built, so a number given later does not enable the button by
    // itself.
    btnBookingHistory = new QPushButton(QStringLiteral("Booking History"), this);
    btnBookingHistory->setObjectName(QStringLiteral("btnBookingHistory"));
    // The booking list comes with the booking screens; until then the button says so by being off.
    btnBookingHistory->setEnabled(TUIManagerRegistry::Find<IClientBookingHistory>() != nullptr
                                  && !GetClientNo().isEmpty());
    connect(btnBookingHistory, &QPushButton::clicked, this,
            [this] { ClientModule()->ShowBookingHistory(GetClientNo()); });
    // The button is not created in this constructor, so the base class must have made it before
    // this connect. The values are read from the row at the moment of the click, not when the
    // window opens.
    connect(btnRegisterPortalUser, &QPushButton::clicked, this, [this] {
        TDataSet* ds = Client();
        TfrmRegisterPortalUser::Execute(GetClientNo(), ds->FieldByName(QStringLiteral("EMail"))->AsString(),
                                        ds->FieldByName(QStringLiteral("Contact Mobile No"))->AsString(),
                                        ds->FieldByName(QStringLiteral("Name"))->AsString(),
                                        ds->FieldByName(QStringLiteral("Name2"))->AsString());
    });
    // CheckLicence may throw, so it runs inside RunShowingErrors, which keeps the error from
    // leaving the slot.
    connect(btnCheckLicence, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { CheckLicence(); }); });
    // Passing through an empty field brings no message. The result is ignored because this is only
    // an early warning; PassesSaveChecks repeats the check and can stop the save when the field is
    // marked as required.
    connect(edtLicenceNo, &TDBEdit::editingFinished, this, [this] {
        if (!edtLicenceNo->text().isEmpty())
            CheckLicenceNumber();
    });
    // The expiry date depends on the date of birth, so it is updated first, and only when there is
    // an active dataset to write to. The age label is refreshed in either case.
    connect(deDOB, &TDBEdit::editingFinished, this, [this] {
        if (Client()->Active())
            ClientModule()->UpdateExpiryFromDOB(Client());
        UpdateAge();
    });

    // Looking up btnSave puts the history button directly before it, wherever the base class
    // placed Save in the bar.
    top->insertWidget(top->indexOf(btnSave), btnBookingHistory);
    QVBoxLayout* photo = PhotoColumn(this, imgPhoto, ADataModule, TdmClient::ckPrivate, btnTakePhoto);
    auto* middle = new QHBoxLayout;
    middle->addWidget(personal, 2);
    middle->addLayout(photo, 1);
    // The details scroll under the two button rows, so that Save and the tabs' contents stay in
    // reach on a screen lower than the window.
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(middle);
    bodyLayout->addWidget(points);
    bodyLayout->addWidget(pcClient);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbDetails"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body grow with the scroll area. Without it the body would keep its own size and
    // leave unused space in a wider window.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(BuildActionBar());
    layout->addWidget(scroll, 1);
    resize(1040, 900);

    LoadSettings(QStringLiteral("frmClientPersonal"), QStringLiteral("Client Private"),
                 QStringLiteral("Client Private"));
    // The colours are more than decoration: PassesSaveChecks tests edtLicenceNo and deDOB for
    // clYellow to decide whether their checks apply. Repainting either control therefore also
    // switches its check on or off.
    MarkRequiredFields();
    // As in the driver window: a required occupation must be one picked from the list.
    if (TField* occupationId = Client()->Active() ? Client()->FindField(QStringLiteral("OccupationID")) : nullptr;
        occupationId && occupationId->Required())
        SetControlColor(btnPickOccupation, clYellow);
    PaintOnStop(btnOnStop);
    // The licence check and the age are painted once by hand, because the signals that refresh
    // them come only after the user does something. Until UpdateAge runs, the age label still
    // holds its initial "0".
    PaintLicenceCheck();
    UpdateAge();
}

TfrmClientPersonal::~TfrmClientPersonal()
{
    m_points->SetDataSet(nullptr);
    m_licenceTypes->SetDataSet(nullptr);
    m_employmentStatuses->SetDataSet(nullptr);
}

// Turns on the stricter mode: CanCloseWithOk may then insist on a photo, and PassesSaveChecks adds
// the document check. The minimum age is tested separately from the mode, and 0 disables that
// test. The call needs a finished window, since it uses imgPhoto and frameDocuments.
void TfrmClientPersonal::SetValidation(int AMinimumAge)
{
    m_minimumAge = AMinimumAge;
    m_validationMode = true;
    const bool photo = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientPhotoMandatory();
    // Here yellow is just a cue for the user. CanCloseWithOk asks the setting again and does not
    // look at this colour. White is set explicitly, so a repeated call also clears an earlier
    // yellow.
    SetControlColor(imgPhoto, photo ? clYellow : clWhite);
    frameDocuments->SetValidationMode(true);
}

// The base class's text comes first, followed by the lines for the fields tracked in this window.
QString TfrmClientPersonal::GetChangeAuditText()
{
    return TfrmClient::GetChangeAuditText() + ChangeLines(Client(), TrackedFields);
}

// Must use the same list as GetChangeAuditText; otherwise a change could be noticed without being
// described, or the reverse.
bool TfrmClientPersonal::HasTrackedChanges()
{
    return TrackedChanged(Client(), TrackedFields);
}

// Turns the result of CheckDvlaLicence into a message. An empty string means the number passed,
// and CheckLicenceNumber relies on that. Code 4, for example, gives the surname message plus the
// tip, while 2, 3, 5 and any other unlisted code fall to the general mismatch text. Code 1 has no
// tip, because there the name is missing and the licence is not in question.
QString TfrmClientPersonal::LicenceCheckMessage(int ACode)
{
    switch (ACode) {
    case 0: return QString();
    case 1: return QStringLiteral("Please fill in the name first");
    case 4: return QStringLiteral("Please ensure that surname matches the driving licence surname.") + LicenceTip;
    case 6: return QStringLiteral("Please ensure that forename matches the driving licence forename.") + LicenceTip;
    case 7: return QStringLiteral("Licence must be 16 chars long for DVLA.") + LicenceTip;
    default: return QStringLiteral("Licence Number does not match Surname.") + LicenceTip;
    }
}

// Returns true when the number passes. On false the user has already seen the reason, so a caller
// only has to stop.
bool TfrmClientPersonal::CheckLicenceNumber()
{
    // Writes pending input to the row first. CheckDvlaLicence is given just the number and the
    // client kind, so the name it is compared with has to come from the data module's side.
    Client()->UpdateRecord();
    const QString message =
        LicenceCheckMessage(ClientModule()->CheckDvlaLicence(edtLicenceNo->text(), TdmClient::ckPrivate));
    if (message.isEmpty())
        return true;
    ShowMessage(message);
    return false;
}

// Uses the data module's clock, as the minimum age check does, so the age shown and the age tested
// rest on the same date.
void TfrmClientPersonal::UpdateAge()
{
    lblAge->setText(AgeText(Client(), ClientModule()->Clock()));
}

void TfrmClientPersonal::PaintLicenceCheck()
{
    // The class name is needed: this method hides the base class's three-argument version, and an
    // unqualified call would not compile.
    TfrmClient::PaintLicenceCheck(lblLicenceChecked, Client(), ClientModule()->Clock());
}

// Records the check first and repaints afterwards. If recording throws, the label keeps its old
// state and the click handler shows the error.
void TfrmClientPersonal::CheckLicence()
{
    RecordLicenceCheck(ClientModule(), TdmClient::ckPrivate, QStringLiteral("frmClientPersonal.pbCheckLicence"),
                       QStringLiteral("Client/Personal"), GetClientNo());
    PaintLicenceCheck();
}

// Mandatory fields are checked first, and a failure there skips the photo test. A missing photo
// blocks closing only when SetValidation has been called and the setting makes photos mandatory;
// in other cases an empty "Mug Shot" is accepted.
bool TfrmClientPersonal::CanCloseWithOk()
{
    if (!CheckMandatoryFields())
        return false;
    TDataSet* ds = Client();
    if (m_validationMode && QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientPhotoMandatory()
        && ds->FieldByName(QStringLiteral("Mug Shot"))->IsNull()) {
        MessageDlg(QStringLiteral("You must take a photo of the client"), mtWarning, {mbOK});
        return false;
    }
    return true;
}

// Nothing is saved unless the checks return true; an exception from one of them skips FinishSave
// as well.
void TfrmClientPersonal::Save()
{
    if (PassesSaveChecks())
        FinishSave();
}

// Runs the checks in a fixed order and stops at the first that fails. A check can stop the save in
// two ways: by returning false, or by throwing, as the failed GDPR check does. Callers must allow
// for both.
bool TfrmClientPersonal::PassesSaveChecks()
{
    TDataSet* ds = Client();
    // Brings pending input into the row, because the checks below read the fields of the dataset
    // rather than the controls.
    ds->UpdateRecord();
    TdmClient* dm = ClientModule();
    if (m_newClient) {
        // The answers are stored with the client row, after every later check.
        std::function<void(TResolveBatch&)> answers;
        // The name is passed as forenames, a space and the surname, so Name2 "ANN" and Name
        // "SMITH" give "ANN SMITH". The check fills the answers callback, which is then moved to
        // the data module. As m_newClient is not changed here, a second attempt to save asks
        // again.
        if (!TUIManagerRegistry::Require<INewClientTagCheck>()->CheckNewClientTags(
                GetClientNo(),
                ds->FieldByName(QStringLiteral("Name2"))->AsString() + u' '
                    + ds->FieldByName(QStringLiteral("Name"))->AsString(),
                answers))
            throw EfrmClient(QStringLiteral("Failed to Create New Client, GDPR checks failed"));
        dm->SetNewClientTagAnswers(std::move(answers));
    }
    // Moving the focus can make the edit being left emit editingFinished, so the handlers for the
    // licence number or date of birth may run before the checks below.
    edtSurname->setFocus();
    // No result is used here, so an address can stop the save only if Validate throws.
    TValidateEmail::Validate(ds->FieldByName(QStringLiteral("EMail"))->AsString());
    // The number is checked again only when its field is marked as required. Otherwise a mismatch
    // reported while typing does not block the save.
    if (GetControlColor(edtLicenceNo) == clYellow && !CheckLicenceNumber())
        return false;
    const TDateTime dob = DateOf(ds, "DOB");
    // The cheap tests come first, so the override window opens only when it is needed. With a
    // minimum of 25, a client aged 24 whole years brings it up, and the save goes on only if
    // Execute returns true; at 25 it is never opened. A minimum of 0, or a date of birth not
    // marked yellow, skips the test.
    if (m_minimumAge != 0 && GetControlColor(deDOB) == clYellow && WholeYears(dob, dm->Clock()) < m_minimumAge
        && !TfrmClientOverrideMinimumAge::Execute(dm->CheckBookingNo, GetClientNo(), dob, m_minimumAge))
        return false;
    if (!PassesDvlaTestAge(ds) || !PassesOccupationPick(btnPickOccupation, ds))
        return false;
    // The document check comes last, so it is reached only when everything else has passed.
    // Outside validation mode the result is true without looking at any documents.
    return !m_validationMode || PassesDocumentCheck(dm, TClientAttachment::roleHirer, pcClient, tsAttachments);
}

// Lets the data module add the private client's part to the caller's batch; the batch is not
// carried out here.
void TfrmClientPersonal::AddClientToSave(TResolveBatch& ABatch)
{
    ClientModule()->AddPersonalClientToSave(ABatch);
}

void TfrmClientPersonal::LoadBillingScheduleFrame()
{
    // The page has to be loaded before the frame is asked for, and the frame may still be null
    // afterwards, hence the test below. The active box is ticked only for a new client and only
    // when the setting asks for it, so an existing client's schedule is not switched on merely by
    // opening the page.
    LoadBillingSchedulePage();
    if (m_newClient && BillingScheduleFrame()
        && QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientDefaultBillingScheduleForPrivate())
        BillingScheduleFrame()->frameScheduleConfiguration->chkActive->setChecked(true);
}
