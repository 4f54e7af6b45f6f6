/*
 * Edits the retention settings held in the shared configuration group in a modal dialog. The
 * constructor copies them into the controls, and nothing goes back until one of two paths runs:
 * OK, enabled only if the policy had been accepted when the window was built, or Accept Retention
 * Settings, shown only otherwise and asking for a confirmation and a user first. Both paths call
 * WriteValues and close with mrOk; Cancel closes without writing.
 */
#include "Source/records/UfrmGDPRRetentionPolicy.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uRetentionPolicyConfigGroup.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range is set before the value because QSpinBox clamps: its default maximum is 99, so a
// stored 120 set first would become 99. A stored value below AMinimum is raised too: 3 with a
// minimum of 7 shows 7, and the next save writes that 7 back.
QSpinBox* Spin(QWidget* AParent, const char* AName, int AValue, int AMinimum)
{
    auto* spin = new QSpinBox(AParent);
    spin->setObjectName(QString::fromLatin1(AName));
    spin->setRange(AMinimum, 10000);
    spin->setValue(AValue);
    return spin;
}

} // namespace

TfrmGDPRRetentionPolicy::TfrmGDPRRetentionPolicy(QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmGDPRRetentionPolicy"));
    SetCaption(QStringLiteral("GDPR Data Retention Settings"));
    const TRetentionPolicyConfigGroup* policy = QuorvelConfigManager()->RetentionPolicyConfigGroup();
    seInvoices =
        Spin(this, "seInvoices", policy->GetRetentionPolicyInvoiceTime(), policy->GetRetentionPolicyInvoiceMinTime());
    seBookings =
        Spin(this, "seBookings", policy->GetRetentionPolicyBookingTime(), policy->GetRetentionPolicyBookingMinTime());
    seEnquiry =
        Spin(this, "seEnquiry", policy->GetRetentionPolicyEnquiryTime(), policy->GetRetentionPolicyEnquiryMinTime());
    seRedactDays = Spin(this, "seRedactDays", policy->GetRedactAfterDays(), policy->GetRedactAfterDaysMinValue());
    edtPolicyLink = new QLineEdit(policy->GetRetentionPolicyLink(), this);
    edtPolicyLink->setObjectName(QStringLiteral("edtPolicyLink"));
    lblAcceptedBy = new QLabel(policy->GetRetentionPolicyAcceptedBy(), this);
    lblAcceptedBy->setObjectName(QStringLiteral("lblAcceptedBy"));
    memExplanation = new QPlainTextEdit(this);
    memExplanation->setObjectName(QStringLiteral("memExplanation"));
    memExplanation->setReadOnly(true);
    QString explanation = QStringLiteral(
        "Personal data of a private client is kept while there is a reason for processing it: a recent invoice, a "
        "recent or "
        "unfinished booking, a recent enquiry or the client's marketing consent. Clients without a reason can be "
        "scheduled "
        "for redaction, which takes place the given number of days later.");
    // The hint appears only when a minimum is configured. With a minimum of 30 the text names 30,
    // the same number that stops seRedactDays from going lower.
    if (policy->GetRedactAfterDaysMinValue() != 0)
        explanation +=
            QStringLiteral("\r\nTo reduce the Redact in Days value to less than %1, please contact Quorvel Support")
                .arg(policy->GetRedactAfterDaysMinValue());
    memExplanation->setPlainText(explanation);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnAccept = new QPushButton(QStringLiteral("Accept Retention Settings"), this);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    // Read once, here: the two buttons are opposites, so the user either saves with OK or has to
    // accept first. No handler updates them later, as both saving paths close the window.
    const bool accepted = policy->GetRetentionPolicyAccepted();
    btnOK->setEnabled(accepted);
    btnAccept->setVisible(!accepted);
    btnAccept->setEnabled(!accepted);
    connect(btnOK, &QPushButton::clicked, this, &TfrmGDPRRetentionPolicy::Accept);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnAccept, &QPushButton::clicked, this, &TfrmGDPRRetentionPolicy::AcceptPolicy);

    auto* reasons =
        new QGroupBox(QStringLiteral("Length of Time to be considered to be a Reason for Processing"), this);
    auto* reasonForm = new QFormLayout(reasons);
    reasonForm->addRow(QStringLiteral("Invoices (min 7 Years)"), seInvoices);
    reasonForm->addRow(QStringLiteral("Bookings (months)"), seBookings);
    reasonForm->addRow(QStringLiteral("Enquiry (months)"), seEnquiry);
    auto* scheduled = new QGroupBox(QStringLiteral("Client Scheduled for Redaction"), this);
    (new QFormLayout(scheduled))->addRow(QStringLiteral("Redact in (days)"), seRedactDays);
    auto* link = new QFormLayout;
    link->addRow(QStringLiteral("Retention Policy Link"), edtPolicyLink);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAccept);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memExplanation);
    layout->addWidget(reasons);
    layout->addWidget(scheduled);
    layout->addLayout(link);
    layout->addWidget(lblAcceptedBy);
    layout->addLayout(buttons);
    resize(520, 460);
}

// The spin boxes already hold their values within the configured ranges, so no range check is
// repeated here. The link is written as typed.
void TfrmGDPRRetentionPolicy::WriteValues()
{
    const TRetentionPolicyConfigGroup* policy = QuorvelConfigManager()->RetentionPolicyConfigGroup();
    policy->SetRetentionPolicyInvoiceTime(seInvoices->value());
    policy->SetRetentionPolicyBookingTime(seBookings->value());
    policy->SetRetentionPolicyEnquiryTime(seEnquiry->value());
    policy->SetRetentionPolicyLink(edtPolicyLink->text());
    policy->SetRedactAfterDays(seRedactDays->value());
}

void TfrmGDPRRetentionPolicy::Accept()
{
    WriteValues();
    SetModalResult(mrOk);
}

// Accepts and saves in one step. Answering No, having no security module or getting no valid user
// from the prompt returns before anything is written, and the window stays open with the values
// entered so far.
void TfrmGDPRRetentionPolicy::AcceptPolicy()
{
    if (MessageDlg(QStringLiteral("Do you accept these Retention Policy values?"), mtWarning, {mbYes, mbNo}) != mrYes)
        return;
    TdmSecurity* security = GetSecurity();
    TIntf<IUser> user =
        security ? security->PromptForUser(QStringLiteral("Accept Retention Settings")) : TIntf<IUser>();
    if (!user || !user->IsValid())
        return;
    const TRetentionPolicyConfigGroup* policy = QuorvelConfigManager()->RetentionPolicyConfigGroup();
    policy->SetRetentionPolicyAccepted(true);
    // The two-argument arg() fills both places in one pass, so a user name that itself contains %2
    // is kept as it is. The name comes from the user the prompt returned.
    policy->SetRetentionPolicyAcceptedBy(
        QStringLiteral("Accepted by %1 on %2").arg(user->GetUserName(), DateTimeToStr(Now())));
    WriteValues();
    SetModalResult(mrOk);
}

// Blocks until the window closes. A result of mrOk means that WriteValues has run, through either
// saving path.
int ShowRetentionPolicy()
{
    TfrmGDPRRetentionPolicy form;
    return form.ShowModal();
}
