#include "UfrmCompanyClient.h"

#include "IClientNeighbours.h"
#include "UdmClient.h"
#include "fRegisterPortalUser.h"

#include "Common/uClientDetailsSettingsConfigGroup.h"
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

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

const QList<TfrmClient::TTrackedField> TrackedFields = {
    {"Name", "Changed Client Surname from \""},
    {"Contact Telephone No", "Changed Client Home Tel. No. from \""},
    {"Contact Address1", "Changed Client Contact Address1 from \""},
    {"Contact Address2", "Changed Client Contact Address2 from \""},
    {"Contact Town", "Changed Client Contact Town from \""},
    {"Contact County", "Changed Client Contact County from \""},
    {"Contact Post Code", "Changed Client Contact Post Code from \""},
    {"CONTACT_COUNTRY", "Changed Client Contact Country from \""},
};

// 18 February 1982: the first date this window takes as filled in.
constexpr double FirstFilledDate = 30000;

} // namespace

TfrmCompanyClient::TfrmCompanyClient(TdmClient* ADataModule, QWidget* AParent)
    : TfrmClient(ADataModule, AParent), m_contacts(std::make_unique<TDataSource>()), m_sources(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmCompanyClient"));
    SetCaption(QStringLiteral("Company Details"));
    dsClient()->SetDataSet(ADataModule->qCompanyClient());
    dsClient()->SetAutoEdit(true);
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();

    TDBEdit* clientNo = Edit("edtClientNo", "Client No");
    clientNo->SetReadOnly(true);
    TDBEdit* accountNo = Edit("edtAccountNo", "Account No");
    accountNo->SetReadOnly(true);
    seDiscount = new QDoubleSpinBox(this);
    seDiscount->setObjectName(QStringLiteral("seDiscount"));
    seDiscount->setRange(0, 100);
    btnOnStop = new QPushButton(QStringLiteral("On Stop"), this);
    btnOnStop->setObjectName(QStringLiteral("btnOnStop"));

    auto* company = new QGroupBox(QStringLiteral("Company"), this);
    auto* companyForm = new QFormLayout(company);
    edtName = Edit("edtName", "Name");
    companyForm->addRow(QStringLiteral("Name"), edtName);
    auto* source = new TDBLookupComboBox(this);
    source->setObjectName(QStringLiteral("lcbSource"));
    m_sources->SetDataSet(ADataModule->qSource());
    source->SetListSource(m_sources.get());
    source->SetKeyField(QStringLiteral("SourcePKey"));
    source->SetListField(QStringLiteral("Description"));
    source->SetDataField(QStringLiteral("Source Abrev"));
    source->SetDataSource(dsClient());
    companyForm->addRow(QStringLiteral("Source"), source);
    companyForm->addRow(QStringLiteral("Address 1"), Edit("edtContactAddress1", "Contact Address1"));
    companyForm->addRow(QStringLiteral("Address 2"), Edit("edtContactAddress2", "Contact Address2"));
    companyForm->addRow(QStringLiteral("Town"), Edit("edtContactTown", "Contact Town"));
    companyForm->addRow(QStringLiteral("County"), Edit("edtContactCounty", "Contact County"));
    companyForm->addRow(QStringLiteral("Postcode"), Edit("edtContactPostCode", "Contact Post Code"));
    companyForm->addRow(QStringLiteral("Phone"), Edit("edtContactTelephone", "Contact Telephone No"));
    companyForm->addRow(QStringLiteral("Ext"), Edit("edtContactExt", "Contact Ext No"));
    companyForm->addRow(QStringLiteral("Fax No."), Edit("edtContactFax", "Contact Fax No"));
    companyForm->addRow(QStringLiteral("Contact Name"), Edit("edtContactName", "Contact Name"));
    edtEmail = Edit("edtEmail", "EMail", false);
    companyForm->addRow(QStringLiteral("Email"), edtEmail);
    btnCopyToHeadOffice = new QPushButton(QStringLiteral("Copy to Head Office"), company);
    btnCopyToHeadOffice->setObjectName(QStringLiteral("btnCopyToHeadOffice"));
    connect(btnCopyToHeadOffice, &QPushButton::clicked, this, [this] { ClientModule()->CopyContactToHeadOfficeAddress(); });
    companyForm->addRow(btnCopyToHeadOffice);

    pcCompany = new QTabWidget(this);
    pcCompany->setObjectName(QStringLiteral("pcCompany"));
    auto* misc = new QWidget(pcCompany);
    auto* miscGrid = new QGridLayout(misc);
    auto* headOffice = new QGroupBox(QStringLiteral("Head Office"), misc);
    auto* headForm = new QFormLayout(headOffice);
    headForm->addRow(QStringLiteral("Address 1"), Edit("edtEmployerAddress1", "Employer Address1"));
    headForm->addRow(QStringLiteral("Address 2"), Edit("edtEmployerAddress2", "Employer Address2"));
    headForm->addRow(QStringLiteral("Town"), Edit("edtEmployerTown", "Employer Town"));
    headForm->addRow(QStringLiteral("County"), Edit("edtEmployerCounty", "Employer County"));
    headForm->addRow(QStringLiteral("Postcode"), Edit("edtEmployerPostCode", "Employer Post Code"));
    headForm->addRow(QStringLiteral("Phone"), Edit("edtEmployerTelephone", "Employer Telephone No"));
    headForm->addRow(QStringLiteral("Ext"), Edit("edtEmployerExt", "Employer Ext No"));
    headForm->addRow(QStringLiteral("Fax No"), Edit("edtEmployerFax", "Employer Fax No"));
    headForm->addRow(QStringLiteral("Contact Name"), Edit("edtEmployerContact", "Employer Contact"));
    auto* settingsBox = new QGroupBox(QStringLiteral("Settings"), misc);
    auto* settingsForm = new QFormLayout(settingsBox);
    const std::tuple<const char*, const char*, const char*> checks[] = {
        {"chkZeroAuthorisedDrivers", "Make Authorised Drivers Optional", "Zero Authorised Drivers"},
        {"chkID2NotMandatory", "2nd Identification not Required", "ID2 Not Mandatory"},
        {"chkNoVAT", "Internal Client (No VAT)", "NoVATClient"},
        {"chkDefaultCOI", "Default COI", "DEFAULT_COI"},
        {"chkExcludeUtilisation", "Exclude from Utilisation", "VOR Type"},
        {"chkNeedCres", "Need Central Res Info", "Need_CRES"},
        {"chkRetailClient", "Pass Control to Site", "RETAIL_CLIENT"},
        {"chkOrderRefMandatory", "Order Ref Mandatory", "ORDER_REF_MANDATORY"}};
    for (const auto& [name, caption, field] : checks) {
        auto* box = new TDBCheckBox(settingsBox);
        box->setObjectName(QString::fromLatin1(name));
        box->setText(QString::fromLatin1(caption));
        box->SetValueChecked(-1);
        box->SetValueUnchecked(0);
        box->SetDataField(QString::fromLatin1(field));
        box->SetDataSource(dsClient());
        settingsForm->addRow(box);
    }
    chkGraceOverride = new QCheckBox(QStringLiteral("Override"), settingsBox);
    chkGraceOverride->setObjectName(QStringLiteral("chkGraceOverride"));
    edtGraceMinutes = Edit("edtGraceMinutes", "GRACE_MINUTES");
    auto* grace = new QHBoxLayout;
    grace->addWidget(chkGraceOverride);
    grace->addWidget(edtGraceMinutes);
    settingsForm->addRow(QStringLiteral("Grace Minutes"), grace);
    TDBEdit* accountRef = Edit("edtAccountRef", "account_ref");
    accountRef->SetReadOnly(true);
    accountRef->setVisible(settings->GetClientAccountRefEnabled());
    settingsForm->addRow(QStringLiteral("Account Ref"), accountRef);
    miscGrid->addWidget(headOffice, 0, 0);
    miscGrid->addWidget(settingsBox, 0, 1);
    pcCompany->addTab(misc, QStringLiteral("Misc"));

    auto* userDefined = new QWidget(pcCompany);
    auto* userForm = new QFormLayout(userDefined);
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    for (int i = 1; i <= 15; ++i) {
        const QByteArray name = "edtDefField" + QByteArray::number(i);
        const QByteArray field = "DefField_Text_" + QByteArray::number(i);
        userForm->addRow(setup->ReadString(QStringLiteral("Cli_DefField_Title_%1").arg(i)), Edit(name.constData(), field.constData(), false));
    }
    pcCompany->addTab(userDefined, QStringLiteral("User Definable Fields"));

    auto* operators = new QWidget(pcCompany);
    auto* operatorsForm = new QFormLayout(operators);
    operatorsForm->addRow(QStringLiteral("Operators Licence No"), Edit("edtOLicence", "O_Licence"));
    auto date = [this](const char* AName, const char* AField) {
        auto* edit = new TDBDateTimeEdit(this);
        edit->setObjectName(QString::fromLatin1(AName));
        edit->SetDataField(QString::fromLatin1(AField));
        edit->SetDataSource(dsClient());
        return edit;
    };
    operatorsForm->addRow(QStringLiteral("Internal Review Date"), date("deInternalReview", "OL_Internal_ReviewDate"));
    operatorsForm->addRow(QStringLiteral("Traffic Office Review Date"), date("deTrafficOfficeReview", "OL_TrafficOffice_ReviewDate"));
    auto* exempt = new TDBCheckBox(operators);
    exempt->setObjectName(QStringLiteral("chkOLExempt"));
    exempt->setText(QStringLiteral("Client Is Exempt"));
    exempt->SetValueChecked(-1);
    exempt->SetValueUnchecked(0);
    exempt->SetDataField(QStringLiteral("OL_Exempt"));
    exempt->SetDataSource(dsClient());
    operatorsForm->addRow(exempt);
    pcCompany->addTab(operators, QStringLiteral("Operators"));
    AddWebAccessTab(pcCompany);

    tsContacts = new QWidget(pcCompany);
    grdContacts = new TDataGrid(tsContacts);
    grdContacts->setObjectName(QStringLiteral("grdContacts"));
    grdContacts->AddColumn(QStringLiteral("CONTACT_NAME"), QStringLiteral("Name"), 200);
    grdContacts->AddColumn(QStringLiteral("CONTACT_EMAIL"), QStringLiteral("Email"), 200);
    grdContacts->AddColumn(QStringLiteral("CONTACT_PHONE"), QStringLiteral("Phone"), 120);
    grdContacts->AddColumn(QStringLiteral("COMPANION_CONTACT"), QStringLiteral("Companion Contact"), 120)->SetKind(gckCheckBox);
    auto* addContact = new QPushButton(QStringLiteral("Add Contact"), tsContacts);
    addContact->setObjectName(QStringLiteral("btnAddContact"));
    auto* deleteContact = new QPushButton(QStringLiteral("Delete Contact"), tsContacts);
    deleteContact->setObjectName(QStringLiteral("btnDeleteContact"));
    connect(addContact, &QPushButton::clicked, this, &TfrmCompanyClient::AddContact);
    connect(deleteContact, &QPushButton::clicked, this, &TfrmCompanyClient::DeleteContact);
    auto* contactButtons = new QHBoxLayout;
    contactButtons->addWidget(addContact);
    contactButtons->addWidget(deleteContact);
    contactButtons->addStretch();
    auto* contactsLayout = new QVBoxLayout(tsContacts);
    contactsLayout->addLayout(contactButtons);
    contactsLayout->addWidget(grdContacts);
    pcCompany->addTab(tsContacts, QStringLiteral("Contacts"));
    connect(pcCompany, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (pcCompany->widget(AIndex) == tsContacts)
            OpenContacts();
    });

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnRegisterPortalUser = new QPushButton(QStringLiteral("Register Portal User"), this);
    btnRegisterPortalUser->setObjectName(QStringLiteral("btnRegisterPortalUser"));
    connect(btnRegisterPortalUser, &QPushButton::clicked, this, [this] {
        TDataSet* ds = Client();
        TfrmRegisterPortalUser::ExecuteWithContactName(GetClientNo(), ds->FieldByName(QStringLiteral("EMail"))->AsString(),
                                                       ds->FieldByName(QStringLiteral("Contact Mobile No"))->AsString(),
                                                       ds->FieldByName(QStringLiteral("Contact Name"))->AsString());
    });
    connect(btnSave, &QPushButton::clicked, this, &TfrmCompanyClient::Save);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnOnStop, &QPushButton::clicked, this, [this] {
        ToggleOnStop();
        PaintOnStop(btnOnStop);
    });
    connect(chkGraceOverride, &QCheckBox::clicked, this, &TfrmCompanyClient::OverrideGraceClicked);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Client No"), this));
    top->addWidget(clientNo);
    top->addWidget(new QLabel(QStringLiteral("Account No"), this));
    top->addWidget(accountNo);
    top->addWidget(new QLabel(QStringLiteral("Discount Percentage"), this));
    top->addWidget(seDiscount);
    top->addWidget(btnOnStop);
    top->addStretch();
    top->addWidget(btnRegisterPortalUser);
    top->addWidget(btnSave);
    top->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(company);
    layout->addWidget(pcCompany);
    resize(900, 800);

    LoadGraceAndDiscount(chkGraceOverride, edtGraceMinutes, seDiscount);
    MarkRequiredFields();
    PaintOnStop(btnOnStop);
    if (ReadOnlyClient()) {
        // The pseudo client of vehicle transfers is looked at, never changed: every input is
        // off and only Cancel answers; the tabs still turn.
        for (QWidget* w : findChildren<QWidget*>())
            if (w != btnCancel && (dynamic_cast<TDBControl*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w)))
                w->setEnabled(false);
    }
}

TfrmCompanyClient::~TfrmCompanyClient()
{
    m_contacts->SetDataSet(nullptr);
}

TDBEdit* TfrmCompanyClient::Edit(const char* AName, const char* AField, bool AUpper)
{
    auto* edit = new TDBEdit(this);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetDataField(QString::fromLatin1(AField));
    edit->SetDataSource(dsClient());
    if (AUpper)
        edit->SetCharCase(ecUpperCase);
    return edit;
}

TDataSet* TfrmCompanyClient::Client() const
{
    return dsClient()->DataSet();
}

bool TfrmCompanyClient::ReadOnlyClient() const
{
    TDataSet* ds = Client();
    return ds && ds->Active() && !ds->IsEmpty() && ds->FieldByName(QStringLiteral("Client No"))->AsString() == QLatin1String("#VT1");
}

QString TfrmCompanyClient::GetChangeAuditText()
{
    return TfrmClient::GetChangeAuditText() + ChangeLines(Client(), TrackedFields);
}

bool TfrmCompanyClient::HasTrackedChanges()
{
    return TrackedChanged(Client(), TrackedFields);
}

bool TfrmCompanyClient::CheckCompanyMandatoryFields()
{
    for (QObject* component : findChildren<QObject*>()) {
        auto* widget = qobject_cast<QWidget*>(component);
        if (!widget || GetControlColor(widget) != clYellow)
            continue;
        bool empty = false;
        if (auto* date = dynamic_cast<TDBDateTimeEdit*>(widget))
            empty = date->Value().Value() < FirstFilledDate;
        else if (auto* edit = dynamic_cast<TDBEdit*>(widget))
            empty = edit->DataSource() && edit->text().isEmpty();
        else if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(widget))
            empty = lookup->DataSource() && lookup->currentText().isEmpty();
        if (empty) {
            ShowMessage(QStringLiteral("Check Mandatory Fields"));
            return false;
        }
    }
    return true;
}

void TfrmCompanyClient::Save()
{
    if (ReadOnlyClient())
        return;
    TDataSet* ds = Client();
    ds->UpdateRecord();
    TValidateEmail::Validate(ds->FieldByName(QStringLiteral("EMail"))->AsString());
    FinishSave();
}

bool TfrmCompanyClient::CanCloseWithOk()
{
    return CheckCompanyMandatoryFields();
}

void TfrmCompanyClient::StoreClient()
{
    ClientModule()->SaveCompanyClient();
}

void TfrmCompanyClient::OpenContacts()
{
    ClientModule()->OpenClientContacts();
    m_contacts->SetDataSet(ClientModule()->qClientContacts());
    grdContacts->SetDataSource(m_contacts.get());
}

void TfrmCompanyClient::AddContact()
{
    OpenContacts();
    ClientModule()->AddClientContact();
}

void TfrmCompanyClient::DeleteContact()
{
    ClientModule()->DeleteClientContact();
}
