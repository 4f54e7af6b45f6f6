/*
 * Shows and edits a client's credit account through data-bound controls over three datasets: the
 * account and the account types from the client module, and the client record passed in by the
 * caller. The bound controls write to the account record themselves, but PRINT_CHARGES is a single
 * number that the constructor spreads over three check boxes and Confirm folds back. OK brings the
 * account record up to date and closes with mrOk, without posting it here. The outstanding totals
 * are plain labels, filled by ShowTotals on opening and again after Refresh.
 */
#include "UfrmClientAccount.h"

#include "UdmClient.h"

#include "Source/controls/uQuorvelMessage.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/StdCtrls.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

#include <cmath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds an edit bound to one field of ASource. AOwner is its Qt parent and so deletes it.
TDBEdit* NewEdit(QWidget* AOwner, const char* AName, TDataSource* ASource, const char* AField)
{
    auto* edit = new TDBEdit(AOwner);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetDataField(QString::fromLatin1(AField));
    edit->SetDataSource(ASource);
    return edit;
}

// Whole units with thousands separators, negatives in brackets.
QString MoneyText(TField* AField)
{
    // A missing column (nullptr) and a null value both count as 0 and show as "0".
    const double value = AField && !AField->IsNull() ? AField->AsFloat() : 0.0;
    // The sign is dropped here and comes back as brackets: 1234.6 gives "1,235" and -1234.6 gives
    // "(1,235)".
    const QString text = QLocale(QLocale::English).toString(std::abs(value), 'f', 0);
    return value < 0 ? u'(' + text + u')' : text;
}

} // namespace

TfrmClientAccount::TfrmClientAccount(TdmClient* ADataModule, TDataSet* AClientDataSet, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_dm(ADataModule),
      m_accountSource(std::make_unique<TDataSource>()),
      m_clientSource(std::make_unique<TDataSource>()),
      m_typeSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientAccount"));
    SetCaption(QStringLiteral("Client Account"));
    m_accountSource->SetDataSet(m_dm->qAccount());
    // With auto-edit, typing in a bound control puts the account into edit mode, so those controls
    // need no Edit call in this window.
    m_accountSource->SetAutoEdit(true);
    // The client is for display only: both edits on this source are disabled below.
    m_clientSource->SetDataSet(AClientDataSet);
    m_typeSource->SetDataSet(m_dm->qAccountType());

    edtClientNo = NewEdit(this, "edtClientNo", m_clientSource.get(), "Client No");
    edtClientNo->setEnabled(false);
    edtName = NewEdit(this, "edtName", m_clientSource.get(), "Name");
    edtName->setEnabled(false);
    edtAccountNo = NewEdit(this, "edtAccountNo", m_accountSource.get(), "Account No");
    edtAccountNo->SetColor(clYellow);
    cmbAccountType = new TDBLookupComboBox(this);
    cmbAccountType->setObjectName(QStringLiteral("cmbAccountType"));
    // The list side reads the types, keyed by ACCOUNTTYPE and shown as ACCOUNTTYPEDESC. The data
    // side stores the chosen key in the account's own ACCOUNTTYPE field.
    cmbAccountType->SetListSource(m_typeSource.get());
    cmbAccountType->SetKeyField(QStringLiteral("ACCOUNTTYPE"));
    cmbAccountType->SetListField(QStringLiteral("ACCOUNTTYPEDESC"));
    cmbAccountType->SetDataField(QStringLiteral("ACCOUNTTYPE"));
    cmbAccountType->SetDataSource(m_accountSource.get());
    edtTerms = NewEdit(this, "edtTerms", m_accountSource.get(), "Terms");
    edtContactName = NewEdit(this, "edtContactName", m_accountSource.get(), "CONTACT_NAME");
    edtEmailAddress = NewEdit(this, "edtEmailAddress", m_accountSource.get(), "EMAIL_ADDRESS");
    edtCCEmailAddress = NewEdit(this, "edtCCEmailAddress", m_accountSource.get(), "CC_EMAIL_ADDRESS");
    chkEnforceCreditCheck = new TDBCheckBox(this);
    chkEnforceCreditCheck->setObjectName(QStringLiteral("chkEnforceCreditCheck"));
    chkEnforceCreditCheck->setText(QStringLiteral("Enforce Credit Management"));
    // The field holds -1 for ticked and 0 for unticked, so code reading it should not compare with
    // 1.
    chkEnforceCreditCheck->SetValueChecked(-1);
    chkEnforceCreditCheck->SetValueUnchecked(0);
    chkEnforceCreditCheck->SetDataField(QStringLiteral("ENFORCE_CREDIT_CHECK"));
    chkEnforceCreditCheck->SetDataSource(m_accountSource.get());
    edtCreditLimit = NewEdit(this, "edtCreditLimit", m_accountSource.get(), "Credit Limit");
    edtBalance = NewEdit(this, "edtBalance", m_accountSource.get(), "Balance");
    lblBookedTotal = new QLabel(this);
    lblOnHireTotal = new QLabel(this);
    lblInvoicedNotPosted = new QLabel(this);
    for (QLabel* label : {lblBookedTotal, lblOnHireTotal, lblInvoicedNotPosted})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBookedTotal->setObjectName(QStringLiteral("lblBookedTotal"));
    lblOnHireTotal->setObjectName(QStringLiteral("lblOnHireTotal"));
    lblInvoicedNotPosted->setObjectName(QStringLiteral("lblInvoicedNotPosted"));
    btnRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));

    chkUseSystemSetting = new TCheckBox(this);
    chkUseSystemSetting->setObjectName(QStringLiteral("chkUseSystemSetting"));
    chkUseSystemSetting->setText(QStringLiteral("Use System Setting"));
    grpAccountSettings = new QGroupBox(QStringLiteral("Account Settings"), this);
    grpAccountSettings->setObjectName(QStringLiteral("grpAccountSettings"));
    // Both boxes are children of the group box, so enabling or disabling the group does the same
    // to them.
    chkPreHire = new TCheckBox(grpAccountSettings);
    chkPreHire->setObjectName(QStringLiteral("chkPreHire"));
    chkPreHire->setText(QStringLiteral("Pre Hire"));
    chkPostHire = new TCheckBox(grpAccountSettings);
    chkPostHire->setObjectName(QStringLiteral("chkPostHire"));
    chkPostHire->setText(QStringLiteral("Post Hire"));
    auto* settingsLayout = new QHBoxLayout(grpAccountSettings);
    settingsLayout->addWidget(chkPreHire);
    settingsLayout->addWidget(chkPostHire);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnDeleteAccount = new QPushButton(QStringLiteral("Delete Account"), this);
    btnDeleteAccount->setObjectName(QStringLiteral("btnDeleteAccount"));

    auto* toolBar = new QHBoxLayout;
    toolBar->addWidget(btnOK);
    toolBar->addWidget(btnCancel);
    toolBar->addWidget(btnDeleteAccount);
    toolBar->addStretch();
    auto* client = new QGroupBox(QStringLiteral("Client"), this);
    auto* clientLayout = new QFormLayout(client);
    clientLayout->addRow(QStringLiteral("Client No"), edtClientNo);
    clientLayout->addRow(QStringLiteral("Name"), edtName);
    clientLayout->addRow(QStringLiteral("Account No"), edtAccountNo);
    auto* account = new QGroupBox(QStringLiteral("Account"), this);
    auto* accountLayout = new QFormLayout(account);
    accountLayout->addRow(QStringLiteral("Account Type"), cmbAccountType);
    accountLayout->addRow(QStringLiteral("Terms"), edtTerms);
    accountLayout->addRow(QStringLiteral("Contact Name"), edtContactName);
    accountLayout->addRow(QStringLiteral("Email Address"), edtEmailAddress);
    accountLayout->addRow(QStringLiteral("CC Email Address"), edtCCEmailAddress);
    auto* credit = new QGroupBox(QStringLiteral("Credit Management"), this);
    auto* creditLayout = new QFormLayout(credit);
    creditLayout->addRow(chkEnforceCreditCheck);
    creditLayout->addRow(QStringLiteral("Limit"), edtCreditLimit);
    creditLayout->addRow(QStringLiteral("Balance"), edtBalance);
    auto* outstanding = new QGroupBox(QStringLiteral("Outstanding Balances"), this);
    auto* outstandingLayout = new QFormLayout(outstanding);
    outstandingLayout->addRow(QStringLiteral("'Booked' Net"), lblBookedTotal);
    outstandingLayout->addRow(QStringLiteral("'On Hire' Net"), lblOnHireTotal);
    outstandingLayout->addRow(QStringLiteral("Invoiced but Unposted Net"), lblInvoicedNotPosted);
    outstandingLayout->addRow(btnRefresh);
    auto* print = new QGroupBox(QStringLiteral("Print Charges on Rental Agreement"), this);
    auto* printLayout = new QVBoxLayout(print);
    printLayout->addWidget(chkUseSystemSetting);
    printLayout->addWidget(grpAccountSettings);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolBar);
    for (QWidget* group : {static_cast<QWidget*>(client), static_cast<QWidget*>(account), static_cast<QWidget*>(credit),
                           static_cast<QWidget*>(outstanding), static_cast<QWidget*>(print)})
        layout->addWidget(group);

    connect(btnOK, &QPushButton::clicked, this, &TfrmClientAccount::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnDeleteAccount, &QPushButton::clicked, this, &TfrmClientAccount::DeleteAccount);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmClientAccount::RefreshTotals);
    // toggled fires for setChecked as well as for a click, so this slot can also run while the
    // constructor loads the stored value below.
    connect(chkUseSystemSetting, &QCheckBox::toggled, this, &TfrmClientAccount::UseSystemSettingChanged);

    btnDeleteAccount->setVisible(m_dm->AllowAccountEdit);
    // PRINT_CHARGES is not bound to a control and is read by hand. A closed account query or a
    // missing column gives nullptr, which the next step treats like a null value, as 0.
    TField* printCharges =
        m_dm->qAccount()->Active() ? m_dm->qAccount()->FindField(QStringLiteral("PRINT_CHARGES")) : nullptr;
    const int stored = printCharges && !printCharges->IsNull() ? printCharges->AsInteger() : 0;
    // 0, 5 and anything outside 1 to 5 mean the system setting. Of the rest, 1 is neither box, 2
    // is Pre Hire, 3 is Post Hire and 4 is both: a stored 3 leaves this false and ticks Post Hire
    // alone.
    const bool system = stored == 0 || stored == 5 || stored < 0 || stored > 5;
    // Ticking this box runs UseSystemSettingChanged, which clears the other two. Setting it first
    // keeps that clearing ahead of the values loaded next.
    chkUseSystemSetting->setChecked(system);
    chkPreHire->setChecked(stored == 2 || stored == 4);
    chkPostHire->setChecked(stored == 3 || stored == 4);
    // For 1 to 4 the slot has not run, as the box was already unticked and toggled reports changes
    // only, so the group's state is set here explicitly.
    grpAccountSettings->setEnabled(!system);
    ShowTotals();
}

// Defined here because the header only forward-declares TDataSource, and unique_ptr needs the
// complete type to delete the three sources.
TfrmClientAccount::~TfrmClientAccount() = default;

// Clears both boxes whichever way the setting was switched. Turning the system setting on and off
// again therefore ends at neither box, value 1, and not at the earlier choice.
void TfrmClientAccount::UseSystemSettingChanged()
{
    grpAccountSettings->setEnabled(!chkUseSystemSetting->isChecked());
    chkPreHire->setChecked(false);
    chkPostHire->setChecked(false);
}

// The reverse of the constructor's decoding. The system box wins over the others, and both boxes
// together are tested before either alone, since a test for Post Hire first would return 3 where 4
// is meant.
int TfrmClientAccount::PrintChargesFromBoxes() const
{
    if (chkUseSystemSetting->isChecked())
        return 5;
    if (chkPreHire->isChecked() && chkPostHire->isChecked())
        return 4;
    if (chkPostHire->isChecked())
        return 3;
    if (chkPreHire->isChecked())
        return 2;
    return 1;
}

void TfrmClientAccount::Confirm()
{
    TMWClientQuery* account = m_dm->qAccount();
    // Text still sitting in a control has to reach the record before the mandatory fields are
    // checked.
    account->UpdateRecord();
    if (!CheckMandatoryFields())
        return;
    const int value = PrintChargesFromBoxes();
    TField* printCharges = account->FieldByName(QStringLiteral("PRINT_CHARGES"));
    // The field is written only when its value changes, so an unchanged setting does not put the
    // account into edit mode. A null, 0 or out-of-range value that was shown as the system setting
    // is replaced by 5 here if the box is still ticked.
    if (printCharges->IsNull() || printCharges->AsInteger() != value) {
        // A field can be set only while its record is being edited or inserted. A new account is
        // already in dsInsert and must stay there, so Edit is called only outside those two
        // states.
        if (account->State() != dsEdit && account->State() != dsInsert)
            account->Edit();
        printCharges->SetAsInteger(value);
    }
    SetModalResult(mrOk);
}

// Closes with mrCancel, not mrOk, after the deletion, as there is no longer an account whose edits
// the caller could take over. If the module's DeleteAccount throws, the window stays open.
void TfrmClientAccount::DeleteAccount()
{
    if (TQuorvelMessage::MessageDlg(QStringLiteral("Are you sure you wish to delete this account?"), mtConfirmation,
                                    mbYesNo)
        != mrYes)
        return;
    m_dm->DeleteAccount();
    SetModalResult(mrCancel);
}

void TfrmClientAccount::RefreshTotals()
{
    // The module updates the totals first; the labels are not bound, so they keep the old figures
    // until ShowTotals runs.
    m_dm->UpdateAccountTotals();
    ShowTotals();
}

void TfrmClientAccount::ShowTotals()
{
    TMWClientQuery* account = m_dm->qAccount();
    // With the account query closed the labels are left as they are.
    if (!account->Active())
        return;
    // FindField is used and not FieldByName, so a column the query lacks shows as "0" through
    // MoneyText and raises no error.
    lblBookedTotal->setText(MoneyText(account->FindField(QStringLiteral("BOOKED_TOTAL"))));
    lblOnHireTotal->setText(MoneyText(account->FindField(QStringLiteral("ON_HIRE_TOTAL"))));
    lblInvoicedNotPosted->setText(MoneyText(account->FindField(QStringLiteral("INVOICED_NOT_POSTED"))));
}
