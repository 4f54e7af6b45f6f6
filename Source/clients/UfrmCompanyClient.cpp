/*
 * Builds the edit window of a company client and ties its controls to the data module's company
 * record. The constructor puts together the contact block and the tabs, then loads the settings
 * and marks the mandatory fields, and last turns the inputs off when the record is the read-only
 * pseudo client. Contacts live in a data set of their own, which is opened when their tab is
 * shown. A save first brings the controls' text into the record, then checks the e-mail and passes
 * on to the save steps shared through TfrmClient.
 */
#include "UfrmCompanyClient.h"

#include "IClientNeighbours.h"
#include "UdmClient.h"
#include "fRegisterPortalUser.h"

#include "Common/uBookingConfigGroup.h"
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

namespace {

// One list drives both the audit text and the test for tracked changes, so a field added here
// counts in both. The first text must be the field's exact name in the record. The second is the
// start of an audit line and stops after an opening quote, leaving the rest of the line to
// ChangeLines.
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

} // namespace

// ADataModule must not be null, as its data sets are fetched without a check. The client record
// should be current before the window is built, because the billing tab and the read-only state
// are decided here once and not again when the record moves.
TfrmCompanyClient::TfrmCompanyClient(TdmClient* ADataModule, QWidget* AParent)
    : TfrmClient(ADataModule, AParent),
      m_contacts(std::make_unique<TDataSource>()),
      m_sources(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmCompanyClient"));
    SetCaption(QStringLiteral("Company Details"));
    dsClient()->SetDataSet(ADataModule->qCompanyClient());
    dsClient()->SetAutoEdit(true);
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();

    QHBoxLayout* top = BuildTopBar(QStringLiteral("Discount Percentage"));

    auto* company = new QGroupBox(QStringLiteral("Company"), this);
    auto* companyForm = new QFormLayout(company);
    edtName = Fields().Edit("edtName", "Name");
    companyForm->addRow(QStringLiteral("Name"), edtName);
    // The lookup works with two data sets: qSource supplies the choices through m_sources, while
    // the choice belongs to the client record. The lookup gets a bare pointer, so the window keeps
    // ownership of m_sources.
    m_sources->SetDataSet(ADataModule->qSource());
    companyForm->addRow(QStringLiteral("Source"), Fields().SourceLookup(m_sources.get()));
    companyForm->addRow(QStringLiteral("Referrer"), ReferrerLookup());
    // Each row gives the caption, the control's object name and the record field, in that order.
    Fields().AddEdits(companyForm, {{"Address 1", "edtContactAddress1", "Contact Address1"},
                                    {"Address 2", "edtContactAddress2", "Contact Address2"},
                                    {"Town", "edtContactTown", "Contact Town"},
                                    {"County", "edtContactCounty", "Contact County"},
                                    {"Postcode", "edtContactPostCode", "Contact Post Code"},
                                    {"Phone", "edtContactTelephone", "Contact Telephone No"},
                                    {"Ext", "edtContactExt", "Contact Ext No"},
                                    {"Fax No.", "edtContactFax", "Contact Fax No"},
                                    {"Contact Name", "edtContactName", "Contact Name"}});
    edtEmail = Fields().Edit("edtEmail", "EMail", false);
    companyForm->addRow(QStringLiteral("Email"), TfrmClient::EmailRow(this, edtEmail));
    btnCopyToHeadOffice = new QPushButton(QStringLiteral("Copy to Head Office"), company);
    btnCopyToHeadOffice->setObjectName(QStringLiteral("btnCopyToHeadOffice"));
    // The copy is done by the data module on the record, not from edit to edit. The head office
    // edits on the Misc tab show the result because they are bound to the same record.
    connect(btnCopyToHeadOffice, &QPushButton::clicked, this,
            [this] { ClientModule()->CopyContactToHeadOfficeAddress(); });
    companyForm->addRow(btnCopyToHeadOffice);
    // The last argument tells the two address blocks apart: 1 for this contact address, 2 for the
    // head office further down.
    AddAddressButtons(this, companyForm, ADataModule, TdmClient::ckCompany, 1);

    pcCompany = new QTabWidget(this);
    pcCompany->setObjectName(QStringLiteral("pcCompany"));
    auto* misc = new QWidget(pcCompany);
    auto* miscGrid = new QGridLayout(misc);
    auto* headOffice = new QGroupBox(QStringLiteral("Head Office"), misc);
    auto* headForm = new QFormLayout(headOffice);
    // A company's head office is kept in the record's Employer fields. Code that reads those
    // fields for a company therefore gets the head office, not an employer.
    Fields().AddEdits(headForm, {{"Address 1", "edtEmployerAddress1", "Employer Address1"},
                                 {"Address 2", "edtEmployerAddress2", "Employer Address2"},
                                 {"Town", "edtEmployerTown", "Employer Town"},
                                 {"County", "edtEmployerCounty", "Employer County"},
                                 {"Postcode", "edtEmployerPostCode", "Employer Post Code"},
                                 {"Phone", "edtEmployerTelephone", "Employer Telephone No"},
                                 {"Ext", "edtEmployerExt", "Employer Ext No"},
                                 {"Fax No", "edtEmployerFax", "Employer Fax No"},
                                 {"Contact Name", "edtEmployerContact", "Employer Contact"}});
    AddAddressButtons(this, headForm, ADataModule, TdmClient::ckCompany, 2);
    auto* settingsBox = new QGroupBox(QStringLiteral("Settings"), misc);
    auto* settingsForm = new QFormLayout(settingsBox);
    // Captions and field names differ widely here: "Exclude from Utilisation" is stored in "VOR
    // Type" and "Pass Control to Site" in "RETAIL_CLIENT". Search by field name when tracing what
    // a box affects.
    Fields().AddCheckBoxes(settingsForm,
                           {{"chkZeroAuthorisedDrivers", "Make Authorised Drivers Optional", "Zero Authorised Drivers"},
                            {"chkID2NotMandatory", "2nd Identification not Required", "ID2 Not Mandatory"},
                            {"chkNoVAT", "Internal Client (No VAT)", "NoVATClient"},
                            {"chkDefaultCOI", "Default COI", "DEFAULT_COI"},
                            {"chkExcludeUtilisation", "Exclude from Utilisation", "VOR Type"},
                            {"chkNeedCres", "Need Central Res Info", "Need_CRES"},
                            {"chkRetailClient", "Pass Control to Site", "RETAIL_CLIENT"},
                            {"chkOrderRefMandatory", "Order Ref Mandatory", "ORDER_REF_MANDATORY"}});
    AddGraceAndAccountRef(settingsForm);
    miscGrid->addWidget(headOffice, 0, 0);
    miscGrid->addWidget(settingsBox, 0, 1);
    pcCompany->addTab(misc, QStringLiteral("Misc"));

    // The page is made now but added only after the billing and invoicing tabs, since tabs appear
    // in the order they are added.
    QWidget* userDefined = Fields().UserDefinedFields(pcCompany);
    // A broker-network account client is billed by the network, not here.
    QWidget* billing = AddBillingTab(pcCompany);
    // The client is asked about only when the data set is open. The tab is hidden rather than
    // removed, so its page still exists and the indexes of the later tabs do not shift.
    if (ADataModule->qCompanyClient()->Active() && ADataModule->IsKtnClient())
        pcCompany->setTabVisible(pcCompany->indexOf(billing), false);
    AddConsolidatedInvoicingTab(pcCompany);
    pcCompany->addTab(userDefined, QStringLiteral("User Definable Fields"));

    auto* operators = new QWidget(pcCompany);
    auto* operatorsForm = new QFormLayout(operators);
    operatorsForm->addRow(QStringLiteral("Operators Licence No"), Fields().Edit("edtOLicence", "O_Licence"));
    operatorsForm->addRow(QStringLiteral("Internal Review Date"),
                          Fields().DateEdit("deInternalReview", "OL_Internal_ReviewDate"));
    operatorsForm->addRow(QStringLiteral("Traffic Office Review Date"),
                          Fields().DateEdit("deTrafficOfficeReview", "OL_TrafficOffice_ReviewDate"));
    Fields().AddCheckBoxes(operatorsForm, {{"chkOLExempt", "Client Is Exempt", "OL_Exempt"}});
    pcCompany->addTab(operators, QStringLiteral("Operators"));
    AddWebAccessTab(pcCompany);
    AddGraceDayAndSplitBillingTabs(pcCompany);
    AddAttributesTab(pcCompany, QStringLiteral("C"));

    // The second argument is true only when the booking setting lets fuel vary by client and the
    // data module also allows account edits; either one alone gives false.
    AddFuelTab(pcCompany, QuorvelConfigManager()->BookingConfigGroup()->GetBookingVaryFuelByClient()
                              && ADataModule->AllowAccountEdit);
    // The grid gets its columns here but no data source, so it stays empty until OpenContacts
    // links it.
    tsContacts = new QWidget(pcCompany);
    grdContacts = new TDataGrid(tsContacts);
    grdContacts->setObjectName(QStringLiteral("grdContacts"));
    grdContacts->AddColumn(QStringLiteral("CONTACT_NAME"), QStringLiteral("Name"), 200);
    grdContacts->AddColumn(QStringLiteral("CONTACT_EMAIL"), QStringLiteral("Email"), 200);
    grdContacts->AddColumn(QStringLiteral("CONTACT_PHONE"), QStringLiteral("Phone"), 120);
    grdContacts->AddColumn(QStringLiteral("COMPANION_CONTACT"), QStringLiteral("Companion Contact"), 120)
        ->SetKind(gckCheckBox);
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
    // Compares the page itself and not a fixed index, so adding or moving tabs does not break it.
    // Contacts are opened again whenever the user turns back to this tab. With no current tab the
    // index is -1, the page is null and nothing happens.
    connect(pcCompany, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (pcCompany->widget(AIndex) == tsContacts)
            OpenContacts();
    });

    // The e-mail, phone and name are read from the record at the moment of the click, so changes
    // that have reached the record since the window opened are passed on.
    connect(btnRegisterPortalUser, &QPushButton::clicked, this, [this] {
        TDataSet* ds = Client();
        TfrmRegisterPortalUser::ExecuteWithContactName(GetClientNo(),
                                                       ds->FieldByName(QStringLiteral("EMail"))->AsString(),
                                                       ds->FieldByName(QStringLiteral("Contact Mobile No"))->AsString(),
                                                       ds->FieldByName(QStringLiteral("Contact Name"))->AsString());
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(BuildActionBar());
    layout->addWidget(company);
    layout->addWidget(pcCompany);
    resize(900, 800);

    LoadSettings(QStringLiteral("frmCompanyClient"), QStringLiteral("Company Details"),
                 QStringLiteral("Client Company"));
    // Comes after the tabs are built, because a control has to exist before it can be marked.
    MarkRequiredFields();
    PaintOnStop(btnOnStop);
    // Has to stay the last step: findChildren sees only the widgets that exist now, so an input
    // created after this loop would stay usable for the pseudo client.
    if (ReadOnlyClient()) {
        // The pseudo client of vehicle transfers is looked at, never changed: every input is
        // off and only Cancel answers; the tabs still turn.
        for (QWidget* w : findChildren<QWidget*>())
            if (w != btnCancel
                && (dynamic_cast<TDBControl*>(w) || qobject_cast<QAbstractButton*>(w)
                    || qobject_cast<QAbstractSpinBox*>(w)))
                w->setEnabled(false);
    }
}

// Lets go of the contacts data set, which comes from the data module and not from this window.
// This also works when the Contacts tab was never shown, as the source then has no data set
// anyway.
TfrmCompanyClient::~TfrmCompanyClient()
{
    m_contacts->SetDataSet(nullptr);
}

// The tests run from left to right, so the field is read only from an open data set that has a
// row; a null, closed or empty one counts as editable. The match is exact and case-sensitive:
// "#VT1" is read-only, "#VT10" and "#vt1" are not.
bool TfrmCompanyClient::ReadOnlyClient() const
{
    TDataSet* ds = Client();
    return ds && ds->Active() && !ds->IsEmpty()
           && ds->FieldByName(QStringLiteral("Client No"))->AsString() == QLatin1String("#VT1");
}

// The shared lines of TfrmClient come first, followed by those for the company fields in
// TrackedFields.
QString TfrmCompanyClient::GetChangeAuditText()
{
    return TfrmClient::GetChangeAuditText() + ChangeLines(Client(), TrackedFields);
}

// Looks at the fields in TrackedFields alone, so a change to the head office address, for example,
// does not make this true.
bool TfrmCompanyClient::HasTrackedChanges()
{
    return TrackedChanged(Client(), TrackedFields);
}

// The pseudo client is turned away silently before the record is touched, which also covers calls
// that do not come from a button. UpdateRecord must come before the e-mail check, or an address
// still being typed would be checked in its old form. Validate's outcome is not looked at here, so
// it can stop the save only by raising, and FinishSave is then not reached.
void TfrmCompanyClient::Save()
{
    if (ReadOnlyClient())
        return;
    TDataSet* ds = Client();
    ds->UpdateRecord();
    TValidateEmail::Validate(ds->FieldByName(QStringLiteral("EMail"))->AsString());
    FinishSave();
}

// This is where the company window differs from the other client windows in a save: it puts the
// company record into the batch it is handed.
void TfrmCompanyClient::AddClientToSave(TResolveBatch& ABatch)
{
    ClientModule()->AddCompanyClientToSave(ABatch);
}

// The data set is opened before it is linked to the grid. Calling this repeatedly is expected: it
// runs on each turn to the tab and before each added contact.
void TfrmCompanyClient::OpenContacts()
{
    ClientModule()->OpenClientContacts();
    m_contacts->SetDataSet(ClientModule()->qClientContacts());
    grdContacts->SetDataSource(m_contacts.get());
}

// Opens the contacts first because this method is public and may be called without the tab ever
// having been shown.
void TfrmCompanyClient::AddContact()
{
    OpenContacts();
    ClientModule()->AddClientContact();
}

// Does not open the contacts itself. The button sits on the Contacts tab, and turning to that tab
// has already opened them.
void TfrmCompanyClient::DeleteContact()
{
    ClientModule()->DeleteClientContact();
}
