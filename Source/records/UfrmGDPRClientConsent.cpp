/*
 * Runs the window where clients are listed with their consent reason and their redaction is
 * scheduled. The data module fills one in-memory table, the grid shows it through a data source,
 * and a selection change recomputes which buttons are enabled. Scheduling passes on just the
 * selected clients without a reason and then closes the table, so the list has to be loaded again
 * afterwards. The entry function asks for the retention policy first if it has not been accepted.
 */
#include "Source/records/UfrmGDPRClientConsent.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uRetentionPolicyConfigGroup.h"
#include "Source/clients/IClientUIManager.h"
#include "Source/records/UdmGDPRConsent.h"
#include "Source/records/UfrmGDPRRetentionPolicy.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

// The data module is borrowed and has to outlive the form, whose grid stays bound to its table.
TfrmGDPRClientConsent::TfrmGDPRClientConsent(TdmGDPRConsent* ADataModule, QWidget* AOwner)
    : TfrmToolBarForm(AOwner), m_dm(ADataModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmGDPRClientConsent"));
    SetCaption(QStringLiteral("GDPR Data Management"));
    rbWithoutReason = new QRadioButton(QStringLiteral("Clients without reason for processing"), this);
    rbWithoutReason->setObjectName(QStringLiteral("rbWithoutReason"));
    // Set before the signal is connected below; otherwise it would start a load while the grid and
    // the label do not exist yet.
    rbWithoutReason->setChecked(true);
    rbAllClients = new QRadioButton(QStringLiteral("All Clients"), this);
    rbAllClients->setObjectName(QStringLiteral("rbAllClients"));
    // Binding once is enough, as the data module refills this same table on each load.
    m_source->SetDataSet(m_dm->mtConsent());
    grdClients = new TDataGrid(this);
    grdClients->setObjectName(QStringLiteral("grdClients"));
    grdClients->SetEditing(false);
    grdClients->SetMultiSelect(true);
    grdClients->AddColumn(QStringLiteral("CLIENT_NO"), QStringLiteral("Client No"), 80);
    grdClients->AddColumn(QStringLiteral("CLIENT_NAME"), QStringLiteral("Name"), 160);
    grdClients->AddColumn(QStringLiteral("INVOICE_DATE"), QStringLiteral("Last Invoice Date"), 100);
    grdClients->AddColumn(QStringLiteral("OLD_BOOKING"), QStringLiteral("Existing Booking"), 100);
    grdClients->AddColumn(QStringLiteral("BOOKING_DATE"), QStringLiteral("Last Booking Date"), 100);
    grdClients->AddColumn(QStringLiteral("ENQUIRY_DATE"), QStringLiteral("Last Enquiry Date"), 100);
    grdClients->AddColumn(QStringLiteral("CONSENT_METHOD"), QStringLiteral("GDPR Marketing Consent"), 80);
    grdClients->AddColumn(QStringLiteral("CONSENT_REASON"), QStringLiteral("Consent Reason"), 140);
    TGridColumn* planned =
        grdClients->AddColumn(QStringLiteral("EVENT_EXISTS"), QStringLiteral("Redaction Planned"), 70);
    planned->SetKind(gckCheckBox);
    planned->SetCheckedValue(1);
    planned->SetUncheckedValue(0);
    grdClients->SetDataSource(m_source.get());
    auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnRefresh = button("btnRefresh", QStringLiteral("Refresh"));
    btnViewClient = button("btnViewClient", QStringLiteral("View Client"));
    btnSchedule = button("btnSchedule", QStringLiteral("Schedule Redaction"));
    btnClose = button("btnClose", QStringLiteral("Close"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Radio buttons under one parent exclude each other, so this one toggles on a change in either
    // direction; connecting the second as well would load the list twice.
    connect(rbWithoutReason, &QRadioButton::toggled, this, &TfrmGDPRClientConsent::RefreshList);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmGDPRClientConsent::RefreshList);
    connect(btnViewClient, &QPushButton::clicked, this, &TfrmGDPRClientConsent::ViewClient);
    connect(btnSchedule, &QPushButton::clicked, this, &TfrmGDPRClientConsent::ScheduleRedaction);
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(grdClients, &TDataGrid::SelectionChanged, this, &TfrmGDPRClientConsent::UpdateActions);
    connect(grdClients, &TDataGrid::RecordDoubleClicked, this, [this] {
        // A double click bypasses the button, so its enabled state is checked here.
        if (btnViewClient->isEnabled())
            ViewClient();
    });
    auto* choice = new QHBoxLayout;
    choice->addWidget(rbWithoutReason);
    choice->addWidget(rbAllClients);
    choice->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnRefresh, btnViewClient, btnSchedule})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* body = new QVBoxLayout;
    body->addLayout(choice);
    body->addLayout(buttons);
    body->addWidget(grdClients);
    body->addWidget(lblStatus);
    // Below the tool bar, which sits on the form itself.
    body->setContentsMargins(9, 60, 9, 9);
    setLayout(body);
    resize(1100, 560);
    RefreshList();
}

TfrmGDPRClientConsent::~TfrmGDPRClientConsent() = default;

void TfrmGDPRClientConsent::RefreshList()
{
    m_dm->OpenConsentList(rbAllClients->isChecked());
    lblStatus->setText(QString::number(m_dm->mtConsent()->RecordCount()) + QStringLiteral(" Clients"));
    UpdateActions();
}

QStringList TfrmGDPRClientConsent::SelectedRedactable()
{
    QStringList numbers;
    TDataSet* rows = m_dm->mtConsent();
    // The table is closed after scheduling, and UpdateActions still calls this then.
    if (!rows->Active())
        return numbers;
    const TField* no = rows->FieldByName(QStringLiteral("CLIENT_NO"));
    const TField* reason = rows->FieldByName(QStringLiteral("CONSENT_REASON"));
    // With five rows selected of which two have a reason, three numbers are returned; a Null
    // reason reads as empty text and counts as none.
    for (int record : grdClients->SelectedRecords())
        if (rows->RowValue(record, reason).toString().isEmpty())
            numbers.append(rows->RowValue(record, no).toString());
    return numbers;
}

void TfrmGDPRClientConsent::UpdateActions()
{
    btnViewClient->setEnabled(grdClients->SelectedRecords().size() == 1);
    // One qualifying row is enough to enable the button; rows with a reason may be selected too
    // and are left out when scheduling.
    btnSchedule->setEnabled(!SelectedRedactable().isEmpty());
}

void TfrmGDPRClientConsent::ViewClient()
{
    const QList<int> selected = grdClients->SelectedRecords();
    if (selected.size() != 1)
        return;
    TDataSet* rows = m_dm->mtConsent();
    const QString clientNo =
        rows->RowValue(selected.first(), rows->FieldByName(QStringLiteral("CLIENT_NO"))).toString();
    // The comparison is with the exact message text, so a change of that wording where it is
    // raised would bring up a second message box here.
    try {
        TUIManagerRegistry::Require<IClientUIManager>()->EditClient(clientNo, true);
    } catch (const EQVException& e) {
        // The client window has shown this one already.
        if (e.Message() != QLatin1String("Failed to validate Client"))
            MessageDlg(e.Message(), mtError, {mbOK});
    }
}

void TfrmGDPRClientConsent::ScheduleRedaction()
{
    if (MessageDlg(QStringLiteral("This will delete ALL the data of these Clients. This CANNOT be undone, are you sure "
                                  "you wish to continue?"),
                   mtWarning, {mbYes, mbNo})
        != mrYes)
        return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard puts the cursor back at the end of the block, also when scheduling throws;
        // without it the wait cursor would stay on.
        auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        m_dm->ScheduleRedactionInBatches(SelectedRedactable());
    }
    // The rows were read before the schedule existed, so they are dropped instead of left on show;
    // Refresh reads them again.
    m_dm->mtConsent()->Close();
    lblStatus->clear();
    UpdateActions();
}

void ShowGDPRDataManagement()
{
    // The policy window opens only while the policy is not accepted, and any result but OK there
    // ends the call before clients are read.
    if (!QuorvelConfigManager()->RetentionPolicyConfigGroup()->GetRetentionPolicyAccepted()
        && ShowRetentionPolicy() != mrOk)
        return;
    // Declared before the form, so it is destroyed after it.
    TdmGDPRConsent dm;
    TfrmGDPRClientConsent form(&dm);
    form.ShowModal();
}
