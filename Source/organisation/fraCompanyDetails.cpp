/*
 * Lays out and binds the editors for a company, its head office, its contact and its bank, then
 * validates and saves them together. The constructor ties the editors to five data sources that
 * have no datasets yet. Setup supplies the datasets from one TCompanyDetails and tells the two
 * address frames which columns to use. Validate gathers the results of the frames and the e-mail
 * checks into one message, and Save hands over to the details object. Setup therefore has to come
 * before Save.
 */
#include "Source/organisation/fraCompanyDetails.h"

#include "Source/organisation/UfrmContactDetails.h"
#include "Source/organisation/fraAddressSevenLine.h"
#include "Source/organisation/uAddress.h"
#include "Source/organisation/uCompanyDetails.h"
#include "Source/organisation/uContact.h"
#include "Source/organisation/uSite.h"
#include "Source/organisation/uValidateEmail.h"
#include "Source/security/uCheckMandatory.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

TframeCompanyDetails::TframeCompanyDetails(QWidget* AParent)
    : TQuorvelFrame(AParent),
      m_company(std::make_unique<TDataSource>()),
      m_site(std::make_unique<TDataSource>()),
      m_contact(std::make_unique<TDataSource>()),
      m_bank(std::make_unique<TDataSource>()),
      m_bankAddress(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameCompanyDetails"));
    // Auto-edit lets typing in a bound editor start the edit of its record, so no separate edit
    // button is needed.
    for (TDataSource* s : {m_company.get(), m_site.get(), m_contact.get(), m_bank.get(), m_bankAddress.get()})
        s->SetAutoEdit(true);
    // The editors are created with the frame as parent; adding them to a group's form layout later
    // moves them under that group box.
    auto edit = [this](const char* AName, TDataSource* ASource, const char* AField) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataSource(ASource);
        e->SetDataField(QString::fromLatin1(AField));
        return e;
    };
    auto* company = new QGroupBox(QStringLiteral("Company Details"), this);
    auto* companyForm = new QFormLayout(company);
    edtCompanyName = edit("edtCompanyName", m_company.get(), "COMPANY_NAME");
    edtCompanyNo = edit("edtCompanyNo", m_company.get(), "COMPANY_NO");
    edtVATNo = edit("edtVATNo", m_company.get(), "VAT_NO");
    edtEmailAddress = edit("edtEmailAddress", m_company.get(), "COMPANY_EMAIL_ADDRESS");
    edtWebSite = edit("edtWebSite", m_company.get(), "COMPANY_WEBSITE_ADDRESS");
    companyForm->addRow(QStringLiteral("Company Name"), edtCompanyName);
    companyForm->addRow(QStringLiteral("Company No"), edtCompanyNo);
    companyForm->addRow(QStringLiteral("VAT No"), edtVATNo);
    companyForm->addRow(QStringLiteral("Email Address"), edtEmailAddress);
    companyForm->addRow(QStringLiteral("WebSite"), edtWebSite);

    auto* address = new QGroupBox(QStringLiteral("Address"), this);
    frameAddress = new TframeAddressWithPhone(address);
    (new QVBoxLayout(address))->addWidget(frameAddress);

    auto* contact = new QGroupBox(QStringLiteral("Contact"), this);
    auto* contactForm = new QFormLayout(contact);
    // The title is a combo box, so the helper above cannot build it and its binding is written
    // out.
    cbTitle = new TDBComboBox(this);
    cbTitle->setObjectName(QStringLiteral("cbTitle"));
    cbTitle->SetItems(ContactTitles());
    cbTitle->SetDataSource(m_contact.get());
    cbTitle->SetDataField(QStringLiteral("PREFIX"));
    edtFirstName = edit("edtFirstName", m_contact.get(), "FIRST_NAME");
    edtLastName = edit("edtLastName", m_contact.get(), "LAST_NAME");
    edtJobTitle = edit("edtJobTitle", m_contact.get(), "JOB_TITLE");
    edtMobileNo = edit("edtMobileNo", m_contact.get(), "MOBILE_NO");
    edtPhoneNo = edit("edtPhoneNo", m_contact.get(), "PHONE_NO");
    edtContactEmail = edit("edtContactEmail", m_contact.get(), "EMAIL_ADDRESS");
    contactForm->addRow(QStringLiteral("Title"), cbTitle);
    contactForm->addRow(QStringLiteral("First Name"), edtFirstName);
    contactForm->addRow(QStringLiteral("Last Name"), edtLastName);
    contactForm->addRow(QStringLiteral("Job Title"), edtJobTitle);
    contactForm->addRow(QStringLiteral("Mobile No"), edtMobileNo);
    contactForm->addRow(QStringLiteral("Phone No"), edtPhoneNo);
    contactForm->addRow(QStringLiteral("Email Address"), edtContactEmail);

    gbBankDetails = new QGroupBox(QStringLiteral("Bank Details"), this);
    gbBankDetails->setObjectName(QStringLiteral("gbBankDetails"));
    auto* bankForm = new QFormLayout(gbBankDetails);
    edtBankName = edit("edtBankName", m_bank.get(), "BANK_NAME_DECODED");
    edtAccountName = edit("edtAccountName", m_bank.get(), "ACCOUNT_NAME_DECODED");
    edtSortCode = edit("edtSortCode", m_bank.get(), "SORT_CODE_DECODED");
    edtAccountNo = edit("edtAccountNo", m_bank.get(), "ACCOUNT_NO_DECODED");
    frameBankAddress = new TframeAddressSevenLine(gbBankDetails);
    // Replaces the name set by the frame's own constructor, so that the bank address can be told
    // from other address frames by object name.
    frameBankAddress->setObjectName(QStringLiteral("frameBankAddress"));
    bankForm->addRow(QStringLiteral("Bank Name"), edtBankName);
    bankForm->addRow(QStringLiteral("Account Name"), edtAccountName);
    bankForm->addRow(QStringLiteral("Sort Code"), edtSortCode);
    bankForm->addRow(QStringLiteral("Account No."), edtAccountNo);
    bankForm->addRow(QStringLiteral("Bank Address"), frameBankAddress);
    // The bank group starts hidden, but its editors are created and bound like the others, so
    // showing the group is all an owner has to do.
    gbBankDetails->setVisible(false);

    auto* left = new QVBoxLayout;
    left->addWidget(company);
    left->addWidget(contact);
    auto* right = new QVBoxLayout;
    right->addWidget(address);
    right->addWidget(gbBankDetails);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
}

TframeCompanyDetails::~TframeCompanyDetails() = default;

// ADetails must not be null and is kept as a plain pointer, not owned, so it has to outlive the
// use of this frame. The datasets are attached first, then the address columns are bound, and the
// mandatory colours come last because they are worked out for controls that are already bound.
void TframeCompanyDetails::Setup(TCompanyDetails* ADetails)
{
    m_details = ADetails;
    m_company->SetDataSet(ADetails->GetDataset());
    m_site->SetDataSet(ADetails->HeadOffice()->GetDataset());
    m_contact->SetDataSet(ADetails->Contact()->GetDataset());
    m_bank->SetDataSet(ADetails->BankDetails());
    m_bankAddress->SetDataSet(ADetails->BankAddress()->GetDataset());
    frameAddress->Bind(
        m_site.get(), {QStringLiteral("Address 1"), QStringLiteral("Address 2"), QString(), QStringLiteral("Address 3"),
                       QStringLiteral("Address 4"), QStringLiteral("Address 5"), QString()});
    frameAddress->BindPhones(m_site.get(), QStringLiteral("Telephone No"), QStringLiteral("Fax No"), QString());
    // The bank address uses the same five-column order under other names, and it has a country, so
    // the country combo stays enabled and mandatory.
    frameBankAddress->Bind(
        m_bankAddress.get(),
        {QStringLiteral("ADDRESS_LINE1"), QStringLiteral("ADDRESS_LINE2"), QString(), QStringLiteral("ADDRESS_LINE3"),
         QStringLiteral("ADDRESS_LINE4"), QStringLiteral("ADDRESS_LINE5"), QStringLiteral("COUNTRY_PKEY")});
    SetMandatoryColours();
}

void TframeCompanyDetails::SetMandatoryColours()
{
    TCheckMandatory::MarkRequiredFields(this);
}

// Runs every check before judging, so the user sees all the problems at once and not just the
// first. The bank address is checked even while its group is hidden.
TValidationResult TframeCompanyDetails::Validate()
{
    TValidationResult own;
    TCheckMandatory::CheckControls(this, own);
    const TValidationResult checks[] = {frameAddress->Validate(), frameBankAddress->Validate(), own};
    const bool companyEmail = TValidateEmail::IsValid(edtEmailAddress->text());
    const bool contactEmail = TValidateEmail::IsValid(edtContactEmail->text());
    QString message;
    // Joins messages with a comma and skips empty text. Text equal to the whole message so far is
    // also skipped: if both address frames report "X", the result is "X", and a bad company e-mail
    // then makes it "X, Company Email Address is invalid".
    const auto add = [&message](const QString& AText) {
        if (AText.isEmpty() || AText == message)
            return;
        message = message.isEmpty() ? AText : message + QStringLiteral(", ") + AText;
    };
    bool ok = companyEmail && contactEmail;
    for (const TValidationResult& r : checks) {
        // A failed check counts even when its message is empty, because the flag is kept apart
        // from the text.
        ok = ok && r.Ok;
        if (!r.Ok)
            add(r.Message);
    }
    if (!companyEmail)
        add(QStringLiteral("Company Email Address is invalid"));
    if (!contactEmail)
        add(QStringLiteral("Contact Email Address is invalid"));
    return {ok, message};
}

// Does not validate, so a caller that needs valid data runs Validate first.
void TframeCompanyDetails::Save()
{
    m_details->Save();
}
