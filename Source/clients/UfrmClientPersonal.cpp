#include "UfrmClientPersonal.h"

#include "IClientNeighbours.h"
#include "UdmClient.h"
#include "fClientOverrideMinimumAge.h"
#include "fRegisterPortalUser.h"
#include "uClientAttachment.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/qmUtils.h"
#include "ClientCommon/uUser.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/organisation/uValidateEmail.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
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
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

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

const QString LicenceTip = QStringLiteral(" TIP: if it is an overseas licence, amend the issuing authority before re-entering");

TDateTime DateOf(TDataSet* ADataSet, const char* AField)
{
    TField* field = ADataSet->FieldByName(QString::fromLatin1(AField));
    return field->IsNull() ? TDateTime(0) : field->AsDateTime();
}

} // namespace

TfrmClientPersonal::TfrmClientPersonal(TdmClient* ADataModule, QWidget* AParent)
    : TfrmClient(ADataModule, AParent), m_points(std::make_unique<TDataSource>()), m_documents(std::make_unique<TDataSource>()), m_sources(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientPersonal"));
    SetCaption(QStringLiteral("Client Private"));
    Opener = [](const QString& AUrl) { return QDesktopServices::openUrl(QUrl(AUrl)); };
    dsClient()->SetDataSet(ADataModule->qPersonalClient());
    dsClient()->SetAutoEdit(true);
    m_points->SetDataSet(ADataModule->qConvictions());
    m_points->SetAutoEdit(true);
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();

    edtClientNo = Edit("edtClientNo", "Client No");
    edtClientNo->SetReadOnly(true);
    edtAccountNo = Edit("edtAccountNo", "Account No");
    edtAccountNo->SetReadOnly(true);
    seDiscount = new QDoubleSpinBox(this);
    seDiscount->setObjectName(QStringLiteral("seDiscount"));
    seDiscount->setRange(0, 100);
    btnOnStop = new QPushButton(QStringLiteral("On Stop"), this);
    btnOnStop->setObjectName(QStringLiteral("btnOnStop"));
    edtSurname = Edit("edtSurname", "Name");
    edtForename = Edit("edtForename", "Name2");
    edtLicenceNo = Edit("edtLicenceNo", "Licence No");
    deDOB = DateEdit("deDOB", "DOB");
    lblAge = new QLabel(QStringLiteral("0"), this);
    lblAge->setObjectName(QStringLiteral("lblAge"));
    cbTitle = new TDBComboBox(this);
    cbTitle->setObjectName(QStringLiteral("cbTitle"));
    cbTitle->SetItems({QStringLiteral("MR."), QStringLiteral("MRS."), QStringLiteral("MISS"), QStringLiteral("MS."), QStringLiteral("DR."),
                       QStringLiteral("REV.")});
    cbTitle->SetDataField(QStringLiteral("Title"));
    cbTitle->SetDataSource(dsClient());
    cbSex = new TDBComboBox(this);
    cbSex->setObjectName(QStringLiteral("cbSex"));
    cbSex->SetItems({QStringLiteral("MALE"), QStringLiteral("FEMALE")});
    cbSex->SetDataField(QStringLiteral("Sex"));
    cbSex->SetDataSource(dsClient());
    edtOccupation = Edit("edtOccupation", "Occupation");
    edtEmail = Edit("edtEmail", "EMail", false);
    imgPhoto = new TDBImage(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->SetDataField(QStringLiteral("Mug Shot"));
    imgPhoto->SetDataSource(dsClient());
    imgPhoto->setMinimumSize(120, 140);

    auto* personal = new QGroupBox(QStringLiteral("Personal"), this);
    auto* personalForm = new QFormLayout(personal);
    personalForm->addRow(QStringLiteral("Surname"), edtSurname);
    personalForm->addRow(QStringLiteral("Forename"), edtForename);
    auto* source = new TDBLookupComboBox(this);
    source->setObjectName(QStringLiteral("lcbSource"));
    m_sources->SetDataSet(ADataModule->qSource());
    source->SetListSource(m_sources.get());
    source->SetKeyField(QStringLiteral("SourcePKey"));
    source->SetListField(QStringLiteral("Description"));
    source->SetDataField(QStringLiteral("Source Abrev"));
    source->SetDataSource(dsClient());
    personalForm->addRow(QStringLiteral("Source"), source);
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
    personalForm->addRow(QStringLiteral("Home Tel. No."), Edit("edtHomeTel", "Contact Telephone No"));
    personalForm->addRow(QStringLiteral("Business Tel. No."), Edit("edtBusinessTel", "Telephone No"));
    personalForm->addRow(QStringLiteral("Mobile"), Edit("edtMobile", "Contact Mobile No"));
    personalForm->addRow(QStringLiteral("Ext"), Edit("edtExt", "Contact Ext No"));
    personalForm->addRow(QStringLiteral("Nationality"), Edit("edtNationality", "nationality"));
    TDBEdit* niNo = Edit("edtNINo", "NATIONAL_INSURANCE_NO");
    niNo->setVisible(settings->GetClientDetailsNationalInsuranceNoVisible());
    personalForm->addRow(QStringLiteral("N.I. No"), niNo);
    personalForm->addRow(QStringLiteral("Email"), edtEmail);

    // Contact / Licence / Settings
    pcClient = new QTabWidget(this);
    pcClient->setObjectName(QStringLiteral("pcClient"));
    tsContact = new QWidget(pcClient);
    auto* contactGrid = new QGridLayout(tsContact);
    auto* contact = new QGroupBox(QStringLiteral("Contact Address"), tsContact);
    auto* contactForm = new QFormLayout(contact);
    contactForm->addRow(QStringLiteral("Address1"), Edit("edtContactAddress1", "Contact Address1"));
    contactForm->addRow(QStringLiteral("Address2"), Edit("edtContactAddress2", "Contact Address2"));
    contactForm->addRow(QStringLiteral("Town"), Edit("edtContactTown", "Contact Town"));
    contactForm->addRow(QStringLiteral("County"), Edit("edtContactCounty", "Contact County"));
    contactForm->addRow(QStringLiteral("Postcode"), Edit("edtContactPostCode", "Contact Post Code"));
    auto* temporary = new TDBCheckBox(contact);
    temporary->setObjectName(QStringLiteral("chkTemporaryContact"));
    temporary->setText(QStringLiteral("Temporary"));
    temporary->SetValueChecked(-1);
    temporary->SetValueUnchecked(0);
    temporary->SetDataField(QStringLiteral("Temporary Contact"));
    temporary->SetDataSource(dsClient());
    contactForm->addRow(temporary);
    auto* copy = new QPushButton(QStringLiteral("Copy"), contact);
    copy->setObjectName(QStringLiteral("btnCopyContact"));
    connect(copy, &QPushButton::clicked, this, [this] { ClientModule()->CopyContactToLicenceAddress(); });
    contactForm->addRow(copy);
    auto* licenceAddress = new QGroupBox(QStringLiteral("Licence Address"), tsContact);
    auto* licenceAddressForm = new QFormLayout(licenceAddress);
    licenceAddressForm->addRow(QStringLiteral("Address1"), Edit("edtLicenceAddress1", "Address 1"));
    licenceAddressForm->addRow(QStringLiteral("Address2"), Edit("edtLicenceAddress2", "Address 2"));
    licenceAddressForm->addRow(QStringLiteral("Town"), Edit("edtLicenceTown", "Town"));
    licenceAddressForm->addRow(QStringLiteral("County"), Edit("edtLicenceCounty", "County"));
    licenceAddressForm->addRow(QStringLiteral("Postcode"), Edit("edtLicencePostCode", "Post Code"));
    auto* licence = new QGroupBox(QStringLiteral("Licence Details"), tsContact);
    auto* licenceForm = new QFormLayout(licence);
    edtIssuedBy = Edit("edtIssuedBy", "Issued By");
    licenceForm->addRow(QStringLiteral("Issued by"), edtIssuedBy);
    licenceForm->addRow(QStringLiteral("Issue No"), Edit("edtIssueNo", "IssueNo"));
    deDateOfTest = DateEdit("deDateOfTest", "Date of Test");
    licenceForm->addRow(QStringLiteral("Date of Test"), deDateOfTest);
    TDBEdit* held = Edit("edtHeldYears", "Held Years");
    held->SetReadOnly(true);
    licenceForm->addRow(QStringLiteral("Held (Years)"), held);
    deExpiryDate = DateEdit("deExpiryDate", "Expiry Date");
    licenceForm->addRow(QStringLiteral("Expiry Date"), deExpiryDate);
    licenceForm->addRow(QStringLiteral("Validity Groups"), Edit("edtValidityGroups", "Validity Groups"));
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
    auto check = [&](const char* AName, const QString& ACaption, const char* AField) {
        auto* box = new TDBCheckBox(settingsBox);
        box->setObjectName(QString::fromLatin1(AName));
        box->setText(ACaption);
        box->SetValueChecked(-1);
        box->SetValueUnchecked(0);
        box->SetDataField(QString::fromLatin1(AField));
        box->SetDataSource(dsClient());
        settingsForm->addRow(box);
        return box;
    };
    check("chkExcludeUtilisation", QStringLiteral("Exclude from Utilisation"), "VOR Type");
    check("chkNoVAT", QStringLiteral("Internal Client (No VAT)"), "NoVATClient");
    check("chkDefaultCOI", QStringLiteral("Default COI"), "DEFAULT_COI");
    check("chkRetailClient", QStringLiteral("Pass Control to Site"), "RETAIL_CLIENT");
    check("chkOrderRefMandatory", QStringLiteral("Order Ref Mandatory"), "ORDER_REF_MANDATORY");
    chkGraceOverride = new QCheckBox(QStringLiteral("Override"), settingsBox);
    chkGraceOverride->setObjectName(QStringLiteral("chkGraceOverride"));
    edtGraceMinutes = Edit("edtGraceMinutes", "GRACE_MINUTES");
    auto* grace = new QHBoxLayout;
    grace->addWidget(chkGraceOverride);
    grace->addWidget(edtGraceMinutes);
    settingsForm->addRow(QStringLiteral("Grace Minutes"), grace);
    edtAccountRef = Edit("edtAccountRef", "account_ref");
    edtAccountRef->SetReadOnly(true);
    edtAccountRef->setVisible(settings->GetClientAccountRefEnabled());
    settingsForm->addRow(QStringLiteral("Account Ref"), edtAccountRef);
    contactGrid->addWidget(contact, 0, 0);
    contactGrid->addWidget(licenceAddress, 0, 1);
    contactGrid->addWidget(licence, 1, 0);
    contactGrid->addWidget(settingsBox, 1, 1);
    pcClient->addTab(tsContact, QStringLiteral("Contact / Licence / Settings"));

    // User defined fields, labelled by the Setup row's titles.
    tsUserDefined = new QWidget(pcClient);
    auto* userForm = new QFormLayout(tsUserDefined);
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    for (int i = 1; i <= 15; ++i) {
        const QByteArray name = "edtDefField" + QByteArray::number(i);
        const QByteArray field = "DefField_Text_" + QByteArray::number(i);
        userForm->addRow(setup->ReadString(QStringLiteral("Cli_DefField_Title_%1").arg(i)), Edit(name.constData(), field.constData(), false));
    }
    pcClient->addTab(tsUserDefined, QStringLiteral("User Defined Fields"));

    tsEmployer = new QWidget(pcClient);
    auto* employerForm = new QFormLayout(tsEmployer);
    const std::pair<const char*, const char*> employer[] = {
        {"Employer Name", "Name"},           {"Employer Contact", "Contact"},     {"Employer Address1", "Address1"},
        {"Employer Address2", "Address2"},   {"Employer Town", "Town"},           {"Employer County", "County"},
        {"Employer Post Code", "Postcode"},  {"Employer Telephone No", "Tel. No."}, {"Employer Ext No", "Ext"},
        {"Employer Fax No", "Fax No."}};
    for (const auto& [field, caption] : employer) {
        QByteArray name = QByteArray("edt") + QByteArray(field).replace(' ', "");
        employerForm->addRow(QString::fromLatin1(caption), Edit(name.constData(), field));
    }
    pcClient->addTab(tsEmployer, QStringLiteral("Employers Details"));
    AddWebAccessTab(pcClient);

    // Documents of the client, shown only when the hire company asks for them.
    tsAttachments = new QWidget(pcClient);
    grdAttachments = new TDataGrid(tsAttachments);
    grdAttachments->setObjectName(QStringLiteral("grdAttachments"));
    grdAttachments->SetEditing(false);
    grdAttachments->SetFilterRowVisible(false);
    TGridColumn* typeColumn = grdAttachments->AddColumn(QStringLiteral("ATTACHMENT_TYPE_ID"), QStringLiteral("Attachment Type"), 200);
    typeColumn->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        TClientAttachmentType* types = DocumentTypes();
        if (types->Locate(QStringLiteral("CLIENT_ATTACHMENT_TYPE_ID"), AText))
            AText = types->GetFieldAsString(QStringLiteral("CLIENT_ATTACHMENT_TYPE_NAME"));
    };
    grdAttachments->AddColumn(QStringLiteral("EXPIRES_ON"), QStringLiteral("Expires On"), 120);
    grdAttachments->AddColumn(QStringLiteral("EXPIRED"), QStringLiteral("Expired"), 70)->SetKind(gckCheckBox);
    grdAttachments->AddColumn(QStringLiteral("FORCE_EXPIRY"), QStringLiteral("Enforce"), 70)->SetKind(gckCheckBox);
    auto* view = new QPushButton(QStringLiteral("View Attachment"), tsAttachments);
    view->setObjectName(QStringLiteral("btnViewAttachment"));
    auto* browse = new QPushButton(QStringLiteral("Browse to Attachment"), tsAttachments);
    browse->setObjectName(QStringLiteral("btnBrowseAttachment"));
    auto* enforce = new QPushButton(QStringLiteral("Change Enforce"), tsAttachments);
    enforce->setObjectName(QStringLiteral("btnChangeEnforce"));
    connect(view, &QPushButton::clicked, this, &TfrmClientPersonal::ViewAttachment);
    connect(grdAttachments, &TDataGrid::RecordDoubleClicked, this, [this](int) { ViewAttachment(); });
    connect(browse, &QPushButton::clicked, this, &TfrmClientPersonal::BrowseAttachment);
    connect(enforce, &QPushButton::clicked, this, &TfrmClientPersonal::ChangeEnforce);
    auto* documentButtons = new QHBoxLayout;
    documentButtons->addWidget(view);
    documentButtons->addWidget(browse);
    documentButtons->addWidget(enforce);
    documentButtons->addStretch();
    auto* documentsLayout = new QVBoxLayout(tsAttachments);
    documentsLayout->addLayout(documentButtons);
    documentsLayout->addWidget(grdAttachments);
    pcClient->addTab(tsAttachments, QStringLiteral("Attachments"));
    const bool documents = settings->GetClientAttachmentsEnabled();
    pcClient->setTabVisible(pcClient->indexOf(tsAttachments), documents);
    if (documents) {
        ClientModule()->GetClientAttachment()->LoadAttachments(GetClientNo(), TdmClient::IsStored(Client()));
        m_documents->SetDataSet(ClientModule()->GetClientAttachment()->GetDataset());
        grdAttachments->SetDataSource(m_documents.get());
    }

    // Penalty points.
    grdPoints = new TDataGrid(this);
    grdPoints->setObjectName(QStringLiteral("grdPoints"));
    grdPoints->AddColumn(QStringLiteral("CONVICTION_DATE"), QStringLiteral("Date"), 90);
    grdPoints->AddColumn(QStringLiteral("Code"), QStringLiteral("Code"), 80);
    grdPoints->AddColumn(QStringLiteral("Fine"), QStringLiteral("Fine"), 70);
    grdPoints->AddColumn(QStringLiteral("Points"), QStringLiteral("Points"), 60);
    grdPoints->AddColumn(QStringLiteral("BAN"), QStringLiteral("Ban (months)"), 80);
    grdPoints->SetDataSource(m_points.get());
    grdPoints->setMaximumHeight(140);

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnBookingHistory = new QPushButton(QStringLiteral("Booking History"), this);
    btnBookingHistory->setObjectName(QStringLiteral("btnBookingHistory"));
    // The booking list comes with the booking screens; until then the button says so by being off.
    btnBookingHistory->setEnabled(TUIManagerRegistry::Find<IClientBookingHistory>() != nullptr && !GetClientNo().isEmpty());
    connect(btnSave, &QPushButton::clicked, this, &TfrmClientPersonal::Save);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnBookingHistory, &QPushButton::clicked, this, [this] { ClientModule()->ShowBookingHistory(GetClientNo()); });
    btnRegisterPortalUser = new QPushButton(QStringLiteral("Register Portal User"), this);
    btnRegisterPortalUser->setObjectName(QStringLiteral("btnRegisterPortalUser"));
    connect(btnRegisterPortalUser, &QPushButton::clicked, this, [this] {
        TDataSet* ds = Client();
        TfrmRegisterPortalUser::Execute(GetClientNo(), ds->FieldByName(QStringLiteral("EMail"))->AsString(),
                                        ds->FieldByName(QStringLiteral("Contact Mobile No"))->AsString(),
                                        ds->FieldByName(QStringLiteral("Name"))->AsString(), ds->FieldByName(QStringLiteral("Name2"))->AsString());
    });
    connect(btnCheckLicence, &QPushButton::clicked, this, &TfrmClientPersonal::CheckLicence);
    connect(btnOnStop, &QPushButton::clicked, this, [this] {
        ToggleOnStop();
        PaintOnStop(btnOnStop);
    });
    connect(chkGraceOverride, &QCheckBox::clicked, this, &TfrmClientPersonal::OverrideGraceClicked);
    connect(edtLicenceNo, &TDBEdit::editingFinished, this, [this] {
        if (!edtLicenceNo->text().isEmpty())
            CheckLicenceNumber();
    });
    connect(deDOB, &TDBEdit::editingFinished, this, [this] {
        if (Client()->Active())
            ClientModule()->UpdateExpiryFromDOB(Client());
        UpdateAge();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Client No"), this));
    top->addWidget(edtClientNo);
    top->addWidget(new QLabel(QStringLiteral("Account No"), this));
    top->addWidget(edtAccountNo);
    top->addWidget(new QLabel(QStringLiteral("Discount (%age)"), this));
    top->addWidget(seDiscount);
    top->addWidget(btnOnStop);
    top->addStretch();
    top->addWidget(btnRegisterPortalUser);
    top->addWidget(btnBookingHistory);
    top->addWidget(btnSave);
    top->addWidget(btnCancel);
    auto* middle = new QHBoxLayout;
    middle->addWidget(personal, 2);
    middle->addWidget(imgPhoto, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addWidget(grdPoints);
    layout->addWidget(pcClient);
    resize(1000, 900);

    LoadGraceAndDiscount(chkGraceOverride, edtGraceMinutes, seDiscount);
    MarkRequiredFields();
    // As in the driver window: a required occupation must be one picked from the list.
    if (TField* occupationId = Client()->Active() ? Client()->FindField(QStringLiteral("OccupationID")) : nullptr;
        occupationId && occupationId->Required())
        SetControlColor(btnPickOccupation, clYellow);
    PaintOnStop(btnOnStop);
    PaintLicenceCheck();
    UpdateAge();
}

TfrmClientPersonal::~TfrmClientPersonal()
{
    m_points->SetDataSet(nullptr);
    m_documents->SetDataSet(nullptr);
}

TDBEdit* TfrmClientPersonal::Edit(const char* AName, const char* AField, bool AUpper)
{
    auto* edit = new TDBEdit(this);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetDataField(QString::fromLatin1(AField));
    edit->SetDataSource(dsClient());
    if (AUpper)
        edit->SetCharCase(ecUpperCase);
    return edit;
}

TDBDateTimeEdit* TfrmClientPersonal::DateEdit(const char* AName, const char* AField)
{
    auto* edit = new TDBDateTimeEdit(this);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetDataField(QString::fromLatin1(AField));
    edit->SetDataSource(dsClient());
    return edit;
}

TDataSet* TfrmClientPersonal::Client() const
{
    return dsClient()->DataSet();
}

TClientAttachmentType* TfrmClientPersonal::DocumentTypes()
{
    if (!m_types) {
        m_types.reset(ClientAttachmentManager()->NewClientAttachmentType());
        m_types->Load();
    }
    return m_types.get();
}

void TfrmClientPersonal::SetValidation(int AMinimumAge)
{
    m_minimumAge = AMinimumAge;
    m_validationMode = true;
    const bool photo = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientPhotoMandatory();
    SetControlColor(imgPhoto, photo ? clYellow : clWhite);
}

QString TfrmClientPersonal::GetChangeAuditText()
{
    return TfrmClient::GetChangeAuditText() + ChangeLines(Client(), TrackedFields);
}

bool TfrmClientPersonal::HasTrackedChanges()
{
    return TrackedChanged(Client(), TrackedFields);
}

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

bool TfrmClientPersonal::CheckLicenceNumber()
{
    Client()->UpdateRecord();
    const QString message = LicenceCheckMessage(ClientModule()->CheckDvlaLicence(edtLicenceNo->text(), TdmClient::ckPrivate));
    if (message.isEmpty())
        return true;
    ShowMessage(message);
    return false;
}

void TfrmClientPersonal::UpdateAge()
{
    TDataSet* ds = Client();
    const TDateTime dob = ds && ds->Active() ? DateOf(ds, "DOB") : TDateTime(0);
    // A date not after 31/12/1899 is no date of birth.
    lblAge->setText(dob.Value() <= 1 ? QStringLiteral("0") : QString::number(WholeYears(dob, ClientModule()->Clock())));
}

void TfrmClientPersonal::PaintLicenceCheck()
{
    TDataSet* ds = Client();
    if (!ds || !ds->Active())
        return;
    // The setting counts weeks; the check is in whole days.
    const int weeks = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientDetailsLicenceCheckLastsForWeeks();
    const TDateTime checked = DateOf(ds, "LICENCE_CHECKED_DT");
    const bool due = weeks >= 0 && WholeDays(checked, ClientModule()->Clock()) >= weeks * 7;
    lblLicenceChecked->setText(checked.Value() == 0 ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), checked));
    SetControlColor(lblLicenceChecked, due ? clYellow : clBtnFace);
}

void TfrmClientPersonal::CheckLicence()
{
    TdmSecurity* security = GetSecurity();
    if (!security)
        throw Exception(QStringLiteral("User not authorised"));
    TIntf<IUser> user = security->PromptForUser(QStringLiteral("Please enter your password"));
    if (!user)
        throw Exception(QStringLiteral("User not authorised"));
    ClientModule()->RecordLicenceCheck(TdmClient::ckPrivate, user->GetId());
    security->WriteAudit(user, QStringLiteral("frmClientPersonal.pbCheckLicence"), QuorvelApplication()->GetCurrentSiteID(),
                         QStringLiteral("Client/Personal"), GetClientNo(), QStringLiteral("Licence Checked"), 0, QString(), QString());
    PaintLicenceCheck();
}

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

void TfrmClientPersonal::Save()
{
    TDataSet* ds = Client();
    ds->UpdateRecord();
    TdmClient* dm = ClientModule();
    if (m_newClient
        && !TUIManagerRegistry::Require<INewClientTagCheck>()->CheckNewClientTags(
            GetClientNo(), ds->FieldByName(QStringLiteral("Name2"))->AsString() + u' ' + ds->FieldByName(QStringLiteral("Name"))->AsString()))
        throw EfrmClient(QStringLiteral("Failed to Create New Client, GDPR checks failed"));
    edtSurname->setFocus();
    TValidateEmail::Validate(ds->FieldByName(QStringLiteral("EMail"))->AsString());
    if (GetControlColor(edtLicenceNo) == clYellow && !CheckLicenceNumber())
        return;
    const TDateTime dob = DateOf(ds, "DOB");
    if (m_minimumAge != 0 && GetControlColor(deDOB) == clYellow && WholeYears(dob, dm->Clock()) < m_minimumAge
        && !TfrmClientOverrideMinimumAge::Execute(dm->CheckBookingNo, GetClientNo(), dob, m_minimumAge))
        return;
    const TDateTime test = DateOf(ds, "Date of Test");
    if (test.Value() != 0 && dob.Value() != 0 && WholeYears(dob, test) < 16
        && ds->FieldByName(QStringLiteral("Issued By"))->AsString() == QLatin1String("DVLA")) {
        ShowMessage(QStringLiteral("The client must have been at least 16 years of age when passing a DVLA driving test! "));
        return;
    }
    if (GetControlColor(btnPickOccupation) == clYellow && ds->FieldByName(QStringLiteral("OccupationID"))->AsInteger() == 0) {
        MessageDlg(QStringLiteral("Please ensure that you have picked an occupation from the list"), mtWarning, {mbOK});
        return;
    }
    if (m_validationMode && !dm->GetClientAttachment()->HasRequiredAttachments(TClientAttachment::roleHirer)) {
        pcClient->setCurrentWidget(tsAttachments);
        ShowMessage(QStringLiteral("Ensure you have attached the required documents and that they have not expired."));
        return;
    }
    FinishSave();
}

void TfrmClientPersonal::StoreClient()
{
    ClientModule()->SavePersonalClient();
}

void TfrmClientPersonal::ViewAttachment()
{
    TClientAttachment* documents = ClientModule()->GetClientAttachment();
    if (!documents->IsActive() || documents->IsEmpty())
        return;
    const QString url = documents->GetAttachmentURL();
    if (!url.isEmpty()) {
        Opener(url);
        return;
    }
    BrowseAttachment();
}

void TfrmClientPersonal::BrowseAttachment()
{
    TClientAttachment* documents = ClientModule()->GetClientAttachment();
    if (!documents->IsActive() || documents->IsEmpty())
        return;
    TClientAttachmentType* types = DocumentTypes();
    const bool known = types->Locate(QStringLiteral("CLIENT_ATTACHMENT_TYPE_ID"), documents->GetAttachmentTypeID());
    ClientModule()->AddAttachment(known ? types : nullptr, false);
}

void TfrmClientPersonal::ChangeEnforce()
{
    TClientAttachment* documents = ClientModule()->GetClientAttachment();
    if (!documents->IsActive() || documents->IsEmpty())
        return;
    documents->SetForceExpiry(!documents->GetForceExpiry());
    documents->Post();
    // The document rows are stored apart from the client, unless they wait for a new client's save.
    documents->SaveNowOrWithClient();
}
