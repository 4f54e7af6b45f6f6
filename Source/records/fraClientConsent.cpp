/*
 * Shows a client's consent rows and lets the user schedule, carry out or cancel the redaction of
 * the client's personal data. The client record's BVRLARiscMSG field is the state that drives it:
 * empty means no redaction, PENDING one that can still be cancelled, and other values show the box
 * without that option. Load must come first, as it supplies the consent module and the client
 * dataset, both borrowed. UpdateActions then turns state and current row into enabled buttons, and
 * Redact and CancelRedaction obey the same state before they act and ask the host to close.
 */
#include "fraClientConsent.h"

#include "UdmGDPRConsent.h"

#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Variants.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Pending = QStringLiteral("PENDING");
}

TframeClientConsent::TframeClientConsent(QWidget* AParent) : QWidget(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameClientConsent"));
    grdConsent = new TDataGrid(this);
    grdConsent->setObjectName(QStringLiteral("grdConsent"));
    grdConsent->SetEditing(false);
    grdConsent->SetFilterRowVisible(false);
    grdConsent->AddColumn(QStringLiteral("INVOICE_DATE"), QStringLiteral("Last Invoice Date"), 110);
    grdConsent->AddColumn(QStringLiteral("OLD_BOOKING"), QStringLiteral("Existing Booking"), 100);
    grdConsent->AddColumn(QStringLiteral("BOOKING_DATE"), QStringLiteral("Last Booking Date"), 110);
    grdConsent->AddColumn(QStringLiteral("ENQUIRY_DATE"), QStringLiteral("Last Enquiry Date"), 110);
    grdConsent->AddColumn(QStringLiteral("CONSENT_METHOD"), QStringLiteral("GDPR Marketing Consent"), 130);
    grdConsent->AddColumn(QStringLiteral("CONSENT_REASON"), QStringLiteral("Consent Reason"), 160);
    btnScheduleRedaction = new QPushButton(QStringLiteral("Schedule Redaction"), this);
    btnScheduleRedaction->setObjectName(QStringLiteral("btnScheduleRedaction"));
    btnImmediateRedaction = new QPushButton(QStringLiteral("Immediate Redaction"), this);
    btnImmediateRedaction->setObjectName(QStringLiteral("btnImmediateRedaction"));
    gbScheduled = new QGroupBox(QStringLiteral("Redaction Scheduled"), this);
    gbScheduled->setObjectName(QStringLiteral("gbScheduled"));
    btnCancelRedaction = new QPushButton(QStringLiteral("Cancel Redaction"), gbScheduled);
    btnCancelRedaction->setObjectName(QStringLiteral("btnCancelRedaction"));
    (new QHBoxLayout(gbScheduled))->addWidget(btnCancelRedaction);
    connect(btnScheduleRedaction, &QPushButton::clicked, this, [this] { Redact(false); });
    connect(btnImmediateRedaction, &QPushButton::clicked, this, [this] { Redact(true); });
    connect(btnCancelRedaction, &QPushButton::clicked, this, &TframeClientConsent::CancelRedaction);
    // Whether redaction is offered depends on the current row's CONSENT_REASON, so the buttons are
    // worked out again on each move.
    connect(grdConsent, &TDataGrid::FocusedRecordChanged, this, [this] { UpdateActions(); });

    auto* actions = new QHBoxLayout;
    actions->addWidget(btnScheduleRedaction);
    actions->addWidget(btnImmediateRedaction);
    actions->addStretch();
    actions->addWidget(gbScheduled);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdConsent);
    layout->addLayout(actions);
    // With no client loaded yet, this disables the buttons and hides the box.
    UpdateActions();
}

TframeClientConsent::~TframeClientConsent()
{
    // The grid is a child widget and is destroyed only after the members, m_source among them. It
    // must let go of the source first.
    grdConsent->SetDataSource(nullptr);
    m_source->SetDataSet(nullptr);
}

QString TframeClientConsent::ClientNo() const
{
    // Empty when there is no client or its dataset is closed, so callers need no check of their
    // own.
    return m_client && m_client->Active() ? m_client->FieldByName(QStringLiteral("Client No"))->AsString() : QString();
}

QString TframeClientConsent::RedactionState() const
{
    return m_client && m_client->Active() ? m_client->FieldByName(QStringLiteral("BVRLARiscMSG"))->AsString()
                                          : QString();
}

void TframeClientConsent::Load(TdmGDPRConsent* AConsent, TDataSet* AClient)
{
    m_consent = AConsent;
    m_client = AClient;
    // A scheduled redaction is checked again on each load. If it no longer holds, its mark and
    // date are cleared on the client record, and the box is hidden below.
    if (RedactionState() == Pending && !m_consent->RecheckScheduledRedaction(ClientNo())) {
        // An edit already under way is continued. The change is not posted here, so the record
        // stays in edit state for its owner to save or drop.
        if (m_client->State() != dsEdit && m_client->State() != dsInsert)
            m_client->Edit();
        m_client->FieldByName(QStringLiteral("BVRLARiscMSG"))->Clear();
        m_client->FieldByName(QStringLiteral("BVRLARiscDate"))->Clear();
    }
    // AConsent must not be null, whereas a null AClient merely gives an empty client number.
    m_source->SetDataSet(m_consent->LoadConsentForClient(ClientNo()));
    grdConsent->SetDataSource(m_source.get());
    UpdateActions();
}

void TframeClientConsent::UpdateActions()
{
    TDataSet* rows = m_source->DataSet();
    const bool hasRows = rows && rows->Active() && !rows->IsEmpty();
    const QString state = RedactionState();
    // Redaction is offered only when there is a consent row, no redaction state is set and the
    // current row has no consent reason.
    const bool redactable = hasRows && state.isEmpty() && rows->FieldByName(QStringLiteral("CONSENT_REASON"))->IsNull();
    btnScheduleRedaction->setEnabled(redactable);
    btnImmediateRedaction->setEnabled(redactable);
    gbScheduled->setVisible(!state.isEmpty());
    gbScheduled->setTitle(state == Pending ? QStringLiteral("Redaction Scheduled") : QStringLiteral("Redaction Date"));
    btnCancelRedaction->setEnabled(state == Pending);
}

bool TframeClientConsent::Redact(bool AImmediate)
{
    // The button's enabled state doubles as the rule, so a direct call is bound by the same
    // conditions as a click.
    if (!m_consent || !btnScheduleRedaction->isEnabled())
        return false;
    if (MessageDlg(QStringLiteral("This will delete all the Personal Data of this Client. This cannot be undone, are "
                                  "you sure you wish to continue?"),
                   mtWarning, {mbYes, mbNo})
        != mrYes)
        return false;
    QString quoted = ClientNo();
    // ScheduleRedaction is given a quoted SQL literal, so quotes inside the number are doubled:
    // A'1 becomes 'A''1'. CancelRedaction, by contrast, passes the bare number.
    quoted.replace(u'\'', QStringLiteral("''"));
    m_consent->ScheduleRedaction(u'\'' + quoted + u'\'', AImmediate);
    // The host may leave CloseWindow unset, in which case the frame stays open. Redaction closes
    // with mrCancel and cancelling with mrOk, so the host can tell them apart.
    if (CloseWindow)
        CloseWindow(mrCancel);
    return true;
}

void TframeClientConsent::CancelRedaction()
{
    // Only a pending redaction can be withdrawn. In any other state the call does nothing.
    if (!m_consent || RedactionState() != Pending)
        return;
    m_consent->CancelRedaction(ClientNo());
    if (CloseWindow)
        CloseWindow(mrOk);
}
