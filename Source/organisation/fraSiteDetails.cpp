/*
 * Edits the sites of the company: a grid picks the site, and the editors below it, bound to the
 * same source, show that row. Setup connects the site object, its contacts and the region list,
 * and must run before Validate, Save or a postcode lookup. Moving to another row reaches
 * FocusedSiteChanged, which refreshes the parts that are not data-bound: the contact filter, the
 * KTN status and the two rate combos. Validate posts the pending edit before the site checks
 * itself.
 */
#include "Source/organisation/fraSiteDetails.h"

#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/organisation/fraContacts.h"
#include "Source/organisation/uContact.h"
#include "Source/organisation/uRegion.h"
#include "Source/organisation/uSite.h"
#include "Source/security/uCheckMandatory.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TframeSiteDetails::TframeSiteDetails(QWidget* AParent)
    : TQuorvelFrame(AParent),
      m_siteSource(std::make_unique<TDataSource>()),
      m_regionSource(std::make_unique<TDataSource>()),
      m_postcodes(std::make_unique<TDMPostcodes>())
{
    setObjectName(QStringLiteral("frameSiteDetails"));
    // Typing in any bound editor starts the edit of the current site.
    m_siteSource->SetAutoEdit(true);
    grdSites = new TDataGrid(this);
    grdSites->setObjectName(QStringLiteral("grdSites"));
    grdSites->SetFilterRowVisible(false);
    grdSites->AddColumn(QStringLiteral("Site ID"), QStringLiteral("Site ID"))->SetReadOnly(true);
    grdSites->AddColumn(QStringLiteral("Site Name"), QStringLiteral("Site Name"))->SetReadOnly(true);
    // Check columns of the grid, stored as -1 for ticked and 0 for clear. Head office and virtual
    // are shown for information only, while billing and vehicle supply can be ticked in the grid
    // itself.
    const struct
    {
        const char* Field;
        const char* Caption;
        bool ReadOnly;
    } checks[] = {{"HQ", "Head Office", true},
                  {"Virtual", "Virtual Site", true},
                  {"BILLING_OFFICE", "Billing Site", false},
                  {"VEHICLE_SUPPLY", "Vehicle Supply", false}};
    for (const auto& c : checks) {
        TGridColumn* column = grdSites->AddColumn(QString::fromLatin1(c.Field), QString::fromLatin1(c.Caption));
        column->SetKind(gckCheckBox);
        column->SetCheckedValue(-1);
        column->SetUncheckedValue(0);
        column->SetReadOnly(c.ReadOnly);
    }
    grdSites->SetDataSource(m_siteSource.get());

    auto edit = [this](const char* AName, const char* AField) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataSource(m_siteSource.get());
        e->SetDataField(QString::fromLatin1(AField));
        return e;
    };
    edtSiteName = edit("edtSiteName", "Site Name");
    edtAddress1 = edit("edtAddress1", "Address 1");
    edtAddress2 = edit("edtAddress2", "Address 2");
    edtAddress3 = edit("edtAddress3", "Address 3");
    edtAddress4 = edit("edtAddress4", "Address 4");
    // The postcode lives in the fifth address column; LookupPostcode writes to the same one.
    edtPostcode = edit("edtPostcode", "Address 5");
    btnPostcode = new QPushButton(QStringLiteral("Lookup"), this);
    btnPostcode->setObjectName(QStringLiteral("btnPostcode"));
    connect(btnPostcode, &QPushButton::clicked, this, &TframeSiteDetails::LookupPostcode);
    // Column names do not always match the captions: "Company Name" on screen edits "Contact
    // Name", and the VAT number below is kept in "Modem No". Rely on the field name given here
    // when tracing data.
    edtCompanyName = edit("edtCompanyName", "Contact Name");
    edtTelephoneNo = edit("edtTelephoneNo", "Telephone No");
    edtFaxNo = edit("edtFaxNo", "Fax No");
    edtVatNo = edit("edtVatNo", "Modem No");
    edtDeptCode = edit("edtDeptCode", "DeptCode");
    edtCashNomCode = edit("edtCashNomCode", "CashAccount_Nom_Code");
    edtEmailAddress = edit("edtEmailAddress", "EMAIL_ADDRESS");
    edtWebSiteAddress = edit("edtWebSiteAddress", "WEBSITE_ADDRESS");
    edtCreditCardNom = edit("edtCreditCardNom", "CREDIT_CARD_NOM_CODE");
    memSpecialDetails = new TDBMemo(this);
    memSpecialDetails->setObjectName(QStringLiteral("memSpecialDetails"));
    memSpecialDetails->SetDataSource(m_siteSource.get());
    memSpecialDetails->SetDataField(QStringLiteral("SPECIAL_DETAILS"));
    cbDefaultWebRate = new QComboBox(this);
    cbDefaultWebRate->setObjectName(QStringLiteral("cbDefaultWebRate"));
    cbDefaultTariffRate = new QComboBox(this);
    cbDefaultTariffRate->setObjectName(QStringLiteral("cbDefaultTariffRate"));
    // The rate chosen is the site's own, saved with it.
    for (const auto& [combo, field] :
         {std::pair{cbDefaultWebRate, "DEFAULT_WEB_RATE"}, std::pair{cbDefaultTariffRate, "Default_Tar_Rate"}})
        connect(combo, &QComboBox::activated, this, [this, combo, name = QString::fromLatin1(field)] {
            // The activated signal comes from a choice by the user and not from setCurrentIndex,
            // so refilling the combos on a scroll never writes to the site. Comparing first keeps
            // a site out of edit when the same rate is picked again.
            if (m_site && m_site->IsActive() && m_site->GetFieldAsString(name) != combo->currentText())
                m_site->SetFieldValue(name, combo->currentText());
        });
    cbRegions = new TDBLookupComboBox(this);
    cbRegions->setObjectName(QStringLiteral("cbRegions"));
    // The data source is the site being edited and the list source is the region table. Both call
    // their key REGION_PKEY, so the site stores the key while the user sees REGION_NAME.
    cbRegions->SetDataSource(m_siteSource.get());
    cbRegions->SetDataField(QStringLiteral("REGION_PKEY"));
    cbRegions->SetListSource(m_regionSource.get());
    cbRegions->SetKeyField(QStringLiteral("REGION_PKEY"));
    cbRegions->SetListField(QStringLiteral("REGION_NAME"));
    chkBillingSite = new TDBCheckBox(this);
    chkBillingSite->setObjectName(QStringLiteral("chkBillingSite"));
    chkBillingSite->setText(QStringLiteral("Billing Site"));
    // Bound to the same column as the grid's check box, so either control changes the same value;
    // this holds for vehicle supply too.
    chkBillingSite->SetDataSource(m_siteSource.get());
    chkBillingSite->SetDataField(QStringLiteral("BILLING_OFFICE"));
    chkVehicleSupply = new TDBCheckBox(this);
    chkVehicleSupply->setObjectName(QStringLiteral("chkVehicleSupply"));
    chkVehicleSupply->setText(QStringLiteral("Vehicle Supply"));
    chkVehicleSupply->SetDataSource(m_siteSource.get());
    chkVehicleSupply->SetDataField(QStringLiteral("VEHICLE_SUPPLY"));
    lblKTNStatus = new QLabel(QStringLiteral("KTN Status"), this);
    lblKTNStatus->setObjectName(QStringLiteral("lblKTNStatus"));
    edtKTNStatus = new QLineEdit(this);
    edtKTNStatus->setObjectName(QStringLiteral("edtKTNStatus"));
    // The status is text worked out by the site and is filled in by FocusedSiteChanged, not bound
    // to a field.
    edtKTNStatus->setReadOnly(true);
    frameContacts = new TframeContacts(this);

    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("Site Name"), edtSiteName);
    details->addRow(QStringLiteral("Address 1"), edtAddress1);
    details->addRow(QStringLiteral("Address 2"), edtAddress2);
    details->addRow(QStringLiteral("Address 3"), edtAddress3);
    details->addRow(QStringLiteral("Address 4"), edtAddress4);
    auto* postcode = new QHBoxLayout;
    postcode->addWidget(edtPostcode);
    postcode->addWidget(btnPostcode);
    details->addRow(QStringLiteral("Postcode"), postcode);
    details->addRow(QStringLiteral("Company Name"), edtCompanyName);
    details->addRow(QStringLiteral("Telephone No"), edtTelephoneNo);
    details->addRow(QStringLiteral("Fax No"), edtFaxNo);
    details->addRow(QStringLiteral("Vat No"), edtVatNo);
    auto* more = new QFormLayout;
    more->addRow(QStringLiteral("DeptCode"), edtDeptCode);
    more->addRow(QStringLiteral("Cash Nom Code"), edtCashNomCode);
    more->addRow(QStringLiteral("Email Address"), edtEmailAddress);
    more->addRow(QStringLiteral("WebSite Address"), edtWebSiteAddress);
    more->addRow(QStringLiteral("Credit Card Nom"), edtCreditCardNom);
    more->addRow(QStringLiteral("Special Details"), memSpecialDetails);
    more->addRow(QStringLiteral("Default Web Rate"), cbDefaultWebRate);
    more->addRow(QStringLiteral("Default Tariff Rate"), cbDefaultTariffRate);
    more->addRow(QStringLiteral("Regions"), cbRegions);
    more->addRow(chkBillingSite, chkVehicleSupply);
    more->addRow(lblKTNStatus, edtKTNStatus);
    auto* contacts = new QGroupBox(QStringLiteral("Contacts"), this);
    (new QVBoxLayout(contacts))->addWidget(frameContacts);
    auto* lower = new QHBoxLayout;
    lower->addLayout(details);
    lower->addLayout(more);
    lower->addWidget(contacts);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdSites);
    layout->addLayout(lower);
}

TframeSiteDetails::~TframeSiteDetails() = default;

// Only a status of exactly 5 counts as active; any other value hides the KTN label and box in
// Setup.
bool TframeSiteDetails::BrokerNetworkActive()
{
    return QuorvelConfigManager()->KTNSettingsConfigGroup()->GetKTNStatus() == 5;
}

// ASite must not be null and is not owned. The order matters: contacts are loaded before their
// frame gets them, and the region is made required before the required fields are marked at the
// end.
void TframeSiteDetails::Setup(TSite* ASite)
{
    m_site = ASite;
    m_siteSource->SetDataSet(ASite->GetDataset());
    // The company key comes from the stored settings; when the setting is absent, the default is
    // an empty key.
    const QString company = TQuorvelDBConfigRepositoryServiceHelper::GetInstance()
                                ->ReadSetting(QStringLiteral("COMPANY_DETAILS_PKEY"), QString())
                                .toString();
    ASite->Contact()->LoadForCompany(company);
    frameContacts->SetContact(ASite->Contact(), company);
    // The dataset itself is told that a site needs a region, so that the marking step at the end
    // can take it into account.
    TQuorvelDataLayer::SetFieldRequired(ASite->GetDataset(), QStringLiteral("REGION_PKEY"), true);
    // Regions are loaded once and reused if Setup is called again, so regions added in the
    // meantime do not show up in this frame.
    if (!m_regions) {
        m_regions = RegionManager()->NewRegion();
        m_regions->LoadAll();
    }
    m_regionSource->SetDataSet(m_regions->GetDataset());
    // A scroll reports the whole record (no field).
    connect(m_siteSource.get(), &TDataSource::DataChange, this, [this](TField* AField) {
        if (!AField)
            FocusedSiteChanged();
    });
    // The dataset was attached before the signal was connected, so the first site has to be shown
    // by an explicit call.
    FocusedSiteChanged();
    const bool ktn = BrokerNetworkActive();
    lblKTNStatus->setVisible(ktn);
    edtKTNStatus->setVisible(ktn);
    TCheckMandatory::MarkRequiredFields(this);
}

// Does nothing while no site is open, leaving the unbound controls as they were.
void TframeSiteDetails::FocusedSiteChanged()
{
    if (!m_site || !m_site->IsActive())
        return;
    // The contacts are filtered again only when the site key differs, because a whole-record
    // notice can also arrive for the site already shown.
    if (frameContacts->BasedAtKey() != m_site->GetKTNLocationUUID())
        frameContacts->SetBasedAtKey(m_site->GetKTNLocationUUID());
    edtKTNStatus->setText(m_site->GetKTNStatusName());
    // Both combos offer the same list of rates and differ only in the one selected.
    FillRateCombo(cbDefaultTariffRate, m_site->GetDefaultTariffRate());
    FillRateCombo(cbDefaultWebRate, m_site->GetDefaultWebRate());
}

void TframeSiteDetails::FillRateCombo(QComboBox* ACombo, const QString& ARate)
{
    // The rate query is opened on first use and then read from the start for each refill, so
    // scrolling through sites does not query the server again.
    if (!m_rates) {
        m_rates.reset(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TfrmSetup.SetupDefaultWebRateCombobox")));
        QuorvelDataLayer()->OpenQuery(m_rates.get(), {}, true, rlkFromComment);
    }
    ACombo->clear();
    for (m_rates->First(); !m_rates->Eof(); m_rates->Next())
        ACombo->addItem(m_rates->FieldByName(QStringLiteral("Rate"))->AsString());
    // A rate missing from the list gives -1, which leaves the combo with nothing selected. With
    // rates A and B, "B" selects index 1 and "C" selects none; the value stored in the site is not
    // touched either way.
    ACombo->setCurrentIndex(ACombo->findText(ARate));
}

// Any lookup error ends the method quietly with the address unchanged, unlike the address frame,
// which throws.
void TframeSiteDetails::LookupPostcode()
{
    TPostcodeAddress address;
    if (m_postcodes->LookupPostcode(edtPostcode->text(), address) != pcNoError)
        return;
    TDataSet* ds = m_site->GetDataset();
    // Fields can be written only in edit or insert state; a site that is being added stays in
    // insert.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    // Town, county and postcode go into the third, fourth and fifth address columns, the same
    // order the editors are bound in. All five are overwritten, also by empty text from the
    // lookup.
    const std::pair<const char*, QString> lines[] = {{"Address 1", address.Line1},
                                                     {"Address 2", address.Line2},
                                                     {"Address 3", address.Town},
                                                     {"Address 4", address.County},
                                                     {"Address 5", address.Postcode}};
    for (const auto& [field, text] : lines)
        ds->FieldByName(QString::fromLatin1(field))->SetAsString(text);
}

TValidationResult TframeSiteDetails::Validate()
{
    // A value still in the edit buffer is posted first, so that the site validates the record as
    // the user sees it. The post stands even if validation then fails, and the user goes on from
    // the posted row.
    TDataSet* ds = m_site->GetDataset();
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    return m_site->Validate();
}

// Saves through the site object without posting or checking, so Validate is expected to have run
// before.
void TframeSiteDetails::Save()
{
    m_site->Save();
}
