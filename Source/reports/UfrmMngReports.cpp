/*
 * Gathers a selection for the rental agreement register and hands it to the data module, which
 * runs one of two reports on it. The constructor builds the widgets, connects the buttons and sets
 * the dates to the current month; the first show then puts this site's text into the site edit.
 * From there the widgets are the sole store of the selection: both report buttons read them afresh
 * through SelectionOf at the click, so nothing has to be kept in step while the user edits.
 */
#include "Source/reports/UfrmMngReports.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/organisation/UdmSite.h"
#include "Source/reports/UdmMngReports.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

TSecurityButton* NewButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* b = new TSecurityButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setText(ACaption);
    return b;
}

QComboBox* NewList(QWidget* AParent, const char* AName, const QStringList& AItems)
{
    auto* list = new QComboBox(AParent);
    list->setObjectName(QLatin1String(AName));
    list->addItems(AItems);
    return list;
}

QLineEdit* NewEdit(QWidget* AParent, const char* AName, const QString& AText = QString())
{
    auto* edit = new QLineEdit(AText, AParent);
    edit->setObjectName(QLatin1String(AName));
    return edit;
}

TDateTimePicker* NewPicker(QWidget* AParent, const char* AName)
{
    auto* picker = new TDateTimePicker(AParent);
    picker->setObjectName(QLatin1String(AName));
    return picker;
}

// Rounds the day number down, which drops the time of day held in the fraction: 45292.75 becomes
// 45292.0. SelectionOf uses it for both ends of the range, so a time left in a picker does not
// reach the reports.
TDateTime WholeDay(double ADate)
{
    return TDateTime(std::floor(ADate));
}

// Copies the widgets into a plain value, so the data module needs no knowledge of the form. The
// lists and edits are passed as their visible text, which means an untouched field goes out as the
// word "All" and not as an empty string. The site is the exception: its edit shows display text,
// from which the id is taken out again.
TdmMngReports::TSelection SelectionOf(const TfrmMngReports& F)
{
    TdmMngReports::TSelection s;
    s.Site = ExtractSiteIdFromDisplayText(F.edSite->text());
    s.AgreementStatus = F.rrAgreementStatus->currentText();
    s.From = WholeDay(F.rrFromDate->DateValue());
    s.To = WholeDay(F.rrToDate->DateValue());
    s.InsuranceType = F.rrInsuranceType->currentText();
    s.ClientType = F.rrClientType->currentText();
    s.AccountNumber = F.rrAccountNumber->text();
    s.ClientID = F.rrClientID->text();
    s.IncludeEnquiries = F.dckIncludeEnquiries->isChecked();
    s.Exclude = F.edExclude->text();
    return s;
}

} // namespace

TfrmMngReports::TfrmMngReports(TdmMngReports* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmMngReports"));
    SetCaption(QStringLiteral("Management Reports"));
    auto* outer = new QVBoxLayout(this);

    auto* balances = new QGroupBox(QStringLiteral("Client Outstanding Balances"), this);
    balances->setObjectName(QStringLiteral("gbOutstandingBalances"));
    auto* balancesLayout = new QVBoxLayout(balances);
    auto* note = new QLabel(
        QStringLiteral("Please use the Outstanding balance report from the Main Screen, Management | Run Reports"),
        balances);
    note->setObjectName(QStringLiteral("lblOutstandingBalances"));
    note->setWordWrap(true);
    balancesLayout->addWidget(note);
    outer->addWidget(balances);

    auto* register_ = new QGroupBox(QStringLiteral("RA Register"), this);
    register_->setObjectName(QStringLiteral("gbRARegister"));
    auto* form = new QFormLayout(register_);
    rrFromDate = NewPicker(register_, "rrFromDate");
    rrToDate = NewPicker(register_, "rrToDate");
    form->addRow(QStringLiteral("From Date"), rrFromDate);
    form->addRow(QStringLiteral("To Date"), rrToDate);
    auto* siteRow = new QHBoxLayout;
    edSite = NewEdit(register_, "edSite");
    // SelectionOf parses the site id out of this text, so the user may not type here; the text
    // comes from GetSiteDisplayText, in FormShow and pbSelectSiteClick.
    edSite->setReadOnly(true);
    pbSelectSite = NewButton(register_, "pbSelectSite", QStringLiteral("..."));
    pbSelectSite->setMaximumWidth(40);
    siteRow->addWidget(edSite, 1);
    siteRow->addWidget(pbSelectSite);
    form->addRow(QStringLiteral("Site ID"), siteRow);
    // The captions of these three lists double as the values given to the reports, since
    // SelectionOf sends currentText. Rewording or translating one changes what the data module
    // receives. The first item, "All", is current from the start.
    rrAgreementStatus = NewList(register_, "rrAgreementStatus", {QStringLiteral("All"), QStringLiteral("Open"), QStringLiteral("Closed")});
    rrInsuranceType = NewList(register_, "rrInsuranceType", {QStringLiteral("All"), QStringLiteral("Clients"), QStringLiteral("Ours")});
    rrClientType = NewList(register_, "rrClientType", {QStringLiteral("All"), QStringLiteral("Cash"), QStringLiteral("Account")});
    form->addRow(QStringLiteral("Agreement Status"), rrAgreementStatus);
    form->addRow(QStringLiteral("Insurance Type"), rrInsuranceType);
    form->addRow(QStringLiteral("Client Type"), rrClientType);
    rrAccountNumber = NewEdit(register_, "rrAccountNumber", QStringLiteral("All"));
    rrClientID = NewEdit(register_, "rrClientID", QStringLiteral("All"));
    form->addRow(QStringLiteral("Account Number"), rrAccountNumber);
    form->addRow(QStringLiteral("Client ID"), rrClientID);
    // A doubled ampersand shows as one.
    dckIncludeEnquiries = new QCheckBox(QStringLiteral("Include Enquiries && Unconfirmed"), register_);
    dckIncludeEnquiries->setObjectName(QStringLiteral("dckIncludeEnquiries"));
    form->addRow(QString(), dckIncludeEnquiries);
    auto* excludeLabel = new QLabel(QStringLiteral("Exclude These Accounts (separate Account No.s with a comma)"), register_);
    excludeLabel->setWordWrap(true);
    edExclude = NewEdit(register_, "edExclude");
    form->addRow(excludeLabel);
    form->addRow(edExclude);
    auto* reports = new QHBoxLayout;
    btnViewRA_Register = NewButton(register_, "btnViewRA_Register", QStringLiteral("View RA Register Report"));
    rzbtnRARegSiteSum = NewButton(register_, "rzbtnRARegSiteSum", QStringLiteral("View RA Register Site Summary"));
    reports->addWidget(btnViewRA_Register);
    reports->addWidget(rzbtnRARegSiteSum);
    form->addRow(reports);
    outer->addWidget(register_);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnDone = NewButton(this, "btnDone", QStringLiteral("Done"));
    bottom->addWidget(btnDone);
    outer->addLayout(bottom);

    connect(pbSelectSite, &TQuorvelButton::Click, this, [this] { pbSelectSiteClick(); });
    connect(btnViewRA_Register, &TQuorvelButton::Click, this, [this] { btnViewRA_RegisterClick(); });
    connect(rzbtnRARegSiteSum, &TQuorvelButton::Click, this, [this] { rzbtnRARegSiteSumClick(); });
    connect(btnDone, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });

    // The current month, whole days.
    const QDate today = QDate::currentDate();
    // The range runs from day 1 to daysInMonth, so in February of a leap year it is the 1st to the
    // 29th. It is set in the constructor and so is ready before the first show.
    rrFromDate->SetDateValue(TDateTime::FromQDate(QDate(today.year(), today.month(), 1)).Value());
    rrToDate->SetDateValue(TDateTime::FromQDate(QDate(today.year(), today.month(), today.daysInMonth())).Value());
}

void TfrmMngReports::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    // Qt sends a show event each time the form is shown again, for instance after being hidden.
    // The flag keeps FormShow to the first one, so a site the user has picked is not replaced by
    // this site.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmMngReports::FormShow()
{
    // Goes through GetSiteDisplayText, as pbSelectSiteClick does, because the text must have the
    // form that ExtractSiteIdFromDisplayText reads.
    edSite->setText(GetSiteDisplayText(GlobalCC()->GetThisSiteID()));
}

void TfrmMngReports::pbSelectSiteClick()
{
    QString site = SelectSiteFromList(false, true);
    // An empty answer from the site list does not keep the former choice: the edit goes back to
    // this site.
    if (site.isEmpty())
        site = GlobalCC()->GetThisSiteID();
    edSite->setText(GetSiteDisplayText(site));
}

void TfrmMngReports::btnViewRA_RegisterClick()
{
    m_dm->RunRARegisterReport(SelectionOf(*this));
}

void TfrmMngReports::rzbtnRARegSiteSumClick()
{
    m_dm->RunRARegisterSiteSummaryReport(SelectionOf(*this));
}
